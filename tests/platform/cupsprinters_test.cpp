// The printer queues of the tests' private print server (tests/servers/start) as the
// program reads them, against what the server itself answers (ipptool, lpstat), and jobs
// submitted with a device mode's options. Skipped without the server.
#include <QDir>
#include <QPdfWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/printers.h"

namespace {

// Queue names come separated by spaces. Skipping empty parts makes an unset or blank variable an
// empty list, which the tests below take as "no server".
QStringList CupsTestQueues() {
  return qEnvironmentVariable("ULMARO_CUPS_QUEUES").split(u' ', Qt::SkipEmptyParts);
}

constexpr const char* MissingPrintServer = "ULMARO_CUPS_QUEUES not set: no print server (tests/servers/start)";

// Without the server the test skips, except in CI, where the server must run.
#define SKIP_WITHOUT_PRINT_SERVER()                                                      \
  if (CupsTestQueues().isEmpty()) {                                                      \
    if (qEnvironmentVariable("CI") == u"true") FAIL() << MissingPrintServer;             \
    GTEST_SKIP() << MissingPrintServer;                                                  \
  }

// An ipp URI on the server's local socket.
QString CupsServerUri(const QString& APath) {
  return QStringLiteral("ipp://") + QString::fromLatin1(QUrl::toPercentEncoding(qEnvironmentVariable("CUPS_SERVER"))) +
         APath;
}

// Standard output is the only result: a program that cannot start gives an empty string, and the
// exit code is not looked at. The wait is bounded at 30 seconds so that a silent server cannot
// hold up the run.
QString RunCupsTool(const QString& AProgram, const QStringList& AArguments) {
  QProcess process;
  process.start(AProgram, AArguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The attributes ipptool prints for one request: name to its values.
QMap<QString, QStringList> IppAttributes(const QString& AUri, const QString& ATest, const QStringList& AExtra = {}) {
  // Matches an indented line such as "    sides-supported (1setOf keyword) =
  // one-sided,two-sided-long-edge": the name, its type in parentheses, then the values. Lines of
  // another form, such as the test's title, are passed over.
  static const QRegularExpression line(QStringLiteral("^\\s+([a-z0-9-]+) \\([^)]*\\) = (.*)$"));
  QMap<QString, QStringList> result;
  const QString output = RunCupsTool(QStringLiteral("ipptool"), QStringList{QStringLiteral("-tv")} + AExtra +
                                                                     QStringList{AUri, ATest});
  for (const QString& text : output.split(u'\n')) {
    const QRegularExpressionMatch match = line.match(text);
    // The values are cut at every comma, even one inside a text or a collection, so callers join
    // them again with a comma before comparing such an attribute. A name printed twice keeps its
    // last values.
    if (match.hasMatch()) result.insert(match.captured(1), match.captured(2).split(u','));
  }
  return result;
}

// Writes a resolution the way ipptool prints it, so the two can be compared as text: 600 by 600 is
// "600dpi", 1200 by 600 is "1200x600dpi".
QString ResolutionText(const TSPrinterQuality& AQuality) {
  return AQuality.resx == AQuality.resY ? QStringLiteral("%1dpi").arg(AQuality.resx)
                                        : QStringLiteral("%1x%2dpi").arg(AQuality.resx).arg(AQuality.resY);
}

// Print quality is an IPP enumeration with 3, 4 and 5 for draft, normal and high. A value printed
// as a number is converted as it is, and an unknown word becomes 0.
int IppQualityNumber(const QString& AName) {
  return AName == u"draft" ? 3 : AName == u"normal" ? 4 : AName == u"high" ? 5 : AName.toInt();
}

// The reverse of the other tests: it runs only when no queue is set, and expects empty answers and
// no description for a queue name that the job test uses.
TEST(CupsPrinters, WithoutAPrintServerThereIsNoPrinter) {
  if (!CupsTestQueues().isEmpty()) GTEST_SKIP() << "the print server is running";
  EXPECT_TRUE(PrinterQuery().PrinterNames().isEmpty());
  EXPECT_TRUE(PrinterQuery().DefaultPrinterName().isEmpty());
  EXPECT_FALSE(PrinterQuery().Describe(QStringLiteral("Ufficio")).has_value());
}

TEST(CupsPrinters, QueuesAreDescribedAsTheServerAnswers) {
  SKIP_WITHOUT_PRINT_SERVER();
  // Both lists are sorted because only the set of queues matters here, not the order in which
  // either side gives them.
  QStringList names = PrinterQuery().PrinterNames(), queues = CupsTestQueues();
  names.sort();
  queues.sort();
  EXPECT_EQ(names, queues);
  // One long listing serves all queues, so the check on it below finds the description somewhere
  // in the listing, not necessarily under the queue's own entry.
  const QString lpstat = RunCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p")});
  for (const QString& queue : CupsTestQueues()) {
    SCOPED_TRACE(queue.toStdString());
    const auto description = PrinterQuery().Describe(queue);
    ASSERT_TRUE(description.has_value());
    const auto server = IppAttributes(CupsServerUri(QStringLiteral("/printers/") + queue),
                                      QStringLiteral("get-printer-attributes.test"));
    // An empty map means ipptool gave no attributes. Stopping here avoids a row of misleading
    // mismatches against empty values.
    ASSERT_FALSE(server.isEmpty());
    EXPECT_TRUE(description->CanPrint);
    EXPECT_EQ(description->DriverName, server.value("printer-make-and-model").join(u','));
    EXPECT_EQ(description->PortName, server.value("device-uri").join(u','));
    EXPECT_EQ(description->Comment, server.value("printer-info").join(u','));
    EXPECT_TRUE(lpstat.contains(QStringLiteral("Description: ") + description->Comment));
    EXPECT_EQ(description->Color, server.value("print-color-mode-supported").contains(QStringLiteral("color")));
    // A printer that prints on one side only lists a single value, so a second one means duplex.
    EXPECT_EQ(description->Duplex, server.value("sides-supported").size() > 1);

    QStringList keywords;
    for (const TSPrinterBin& bin : description->Bins) {
      keywords.append(bin.Keyword);
      EXPECT_FALSE(bin.Name.isEmpty());
      // A source that has a Windows bin number must carry exactly that number. For the rest the
      // function gives 0, and their ids must start at 256, where Windows begins the bins a driver
      // defines itself.
      const int windowsBin = WindowsBinOfMediaSource(bin.Keyword);
      if (windowsBin != 0) EXPECT_EQ(bin.Id, windowsBin) << bin.Keyword.toStdString();
      else EXPECT_GE(bin.Id, 256) << bin.Keyword.toStdString();
    }
    // Not sorted, unlike the papers: bins, resolutions and quality levels must keep the server's
    // order.
    EXPECT_EQ(keywords, server.value("media-source-supported"));

    QStringList resolutions;
    for (const TSPrinterQuality& quality : description->Resolutions) resolutions.append(ResolutionText(quality));
    EXPECT_EQ(resolutions, server.value("printer-resolution-supported"));
    QList<int> levels;
    for (const QString& level : server.value("print-quality-supported")) levels.append(IppQualityNumber(level));
    EXPECT_EQ(description->QualityLevels, levels);
    if (server.contains("printer-resolution-default")) {
      // A vertical default of 0 stands for the same resolution both ways: 600 and 0 compare as
      // "600dpi", 1200 and 600 as "1200x600dpi".
      const TSPrinterQuality quality{description->DefaultPrintQuality,
                                     description->DefaultYResolution ? description->DefaultYResolution
                                                                     : description->DefaultPrintQuality};
      EXPECT_EQ(ResolutionText(quality), server.value("printer-resolution-default").join(u','));
    }

    // Every paper has the queue's name for it, and every paper of the queue is there.
    QStringList media;
    for (const TSPrinterPaper& paper : description->Papers) {
      EXPECT_TRUE(server.value("media-supported").contains(paper.Media)) << paper.Name.toStdString();
      media.append(paper.Media);
    }
    // Comparing the sorted lists also catches a paper that is missing or listed twice, which the
    // membership check in the loop cannot see.
    QStringList supported = server.value("media-supported");
    media.sort();
    supported.sort();
    EXPECT_EQ(media, supported);
  }
}

// Follows a device mode all the way: turned into options, compared with what the queue supports,
// submitted with a small PDF, and read back from the job on the server.
TEST(CupsPrinters, JobsCarryTheDeviceModesOptionsAmongTheQueuesValues) {
  SKIP_WITHOUT_PRINT_SERVER();
  const QString queue = QStringLiteral("Ufficio");
  ASSERT_TRUE(CupsTestQueues().contains(queue));
  const auto description = PrinterQuery().Describe(queue);
  ASSERT_TRUE(description.has_value());
  TSDeviceMode mode;
  mode.dmCopies = 2;
  mode.dmCollate = 1;
  mode.dmColor = 1;
  // In a Windows device mode 3 is duplex over the short edge, and a dmColor of 1 is monochrome;
  // the job is checked for both below.
  mode.dmDuplex = 3;
  mode.dmDefaultSource = 4;  // manual feed
  mode.dmPaperSize = 1;      // Letter
  mode.dmPrintQuality = 1200;
  mode.dmYResolution = 600;
  const TSCupsOptions options = CupsOptionsOf(*description, mode);
  // The map sorts by name, so the list of expected names is alphabetical and does not depend on
  // the order in which the options were made.
  QMap<QByteArray, QByteArray> sent;
  for (const auto& [name, value] : options) sent.insert(name, value);
  EXPECT_EQ(sent.keys(), (QList<QByteArray>{"copies", "media", "media-source", "multiple-document-handling",
                                            "print-color-mode", "printer-resolution", "sides"}));
  const auto server = IppAttributes(CupsServerUri(QStringLiteral("/printers/") + queue),
                                    QStringLiteral("get-printer-attributes.test"));
  for (const auto& [name, value] : options) {
    if (name == "copies") continue;  // a range
    EXPECT_TRUE(server.value(QString::fromLatin1(name) + QStringLiteral("-supported")).contains(QString::fromUtf8(value)))
        << name.constData() << '=' << value.constData();
  }

  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("job.pdf"));
  {
    // The inner block ends the painter first and then the writer, so the PDF is complete on disk
    // before it is submitted.
    QPdfWriter writer(pdf);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Prova di stampa"));
  }
  int job = 0;
  QString error;
  ASSERT_TRUE(SubmitPdfJob(queue, pdf, QStringLiteral("Prova"), options, &job, &error)) << error.toStdString();
  ASSERT_GT(job, 0);
  // Asks the server for the job by its number, so the checks below see what arrived and not what
  // was meant to be sent.
  const auto held = IppAttributes(CupsServerUri(QStringLiteral("/jobs/%1").arg(job)),
                                  QStringLiteral("get-job-attributes.test"));
  EXPECT_EQ(held.value("copies"), QStringList{"2"});
  EXPECT_EQ(held.value("sides"), QStringList{"two-sided-short-edge"});
  EXPECT_EQ(held.value("print-color-mode"), QStringList{"monochrome"});
  EXPECT_EQ(held.value("printer-resolution"), QStringList{"1200x600dpi"});
  EXPECT_EQ(held.value("multiple-document-handling"), QStringList{"separate-documents-collated-copies"});
  // The server may report the source inside the media-col collection or as an attribute of its
  // own; either will do.
  EXPECT_TRUE(held.value("media-col").join(u',').contains(QStringLiteral("media-source=manual")) ||
              held.value("media-source") == QStringList{"manual"})
      << held.value("media-col").join(u',').toStdString();
  // Letter may appear by name or by size. Collection sizes are in hundredths of a millimetre: 8.5
  // inches times 2540 is 21590.
  EXPECT_TRUE(held.value("media").contains(QStringLiteral("na_letter_8.5x11in")) ||
              held.value("media-col").join(u',').contains(QStringLiteral("21590")))
      << held.value("media").join(u',').toStdString();

  // A queue that does not exist must make the submission fail and leave a message for the user.
  EXPECT_FALSE(SubmitPdfJob(QStringLiteral("Nessuna"), pdf, QStringLiteral("Prova"), options, &job, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
