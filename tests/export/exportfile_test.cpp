// Export file names and the writer: the extension rules, replacement only by a complete
// file, the read-only and failed-write messages with their causes, bare names, and the
// one-member zip with an AES-256 password read back by 7-Zip, dated when it was written.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <random>

#include "export/exportfile.h"
#include "support/filesizelimit.h"
#include "support/nodacoverride.h"
#include "formats/exportprefs.h"
#include "foundation/messages.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

// A file that cannot be opened reads as empty, the same as one with no bytes. The comparisons in
// this file expect some content, so a missing target fails them instead of passing unnoticed.
QByteArray ReadAll(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing alone truncates, so whatever the file held before is gone. The assertion
// needs a function that returns void; when it fails it leaves this helper, and the calling test
// goes on. The bytes are flushed when the file object closes at the end.
void WriteAll(const QString& APath, const QByteArray& ABytes) {
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ABytes);
}

// Runs 7-Zip; its exit code, with its output in AOutput.
int Run7z(const QStringList& AArguments, QString* AOutput = nullptr) {
  QProcess process;
  process.start(QStringLiteral("7z"), AArguments);
  process.waitForFinished(60000);
  if (AOutput) *AOutput = QString::fromUtf8(process.readAllStandardOutput());
  // A crashed process has no meaningful exit code, so it becomes -1, which no check for success
  // against 0 accepts.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(ExportFileName, ExtensionRules) {
  struct Case {
    const char16_t* Name;
    TSExportKind Kind;
    TSXLSVersion Version;
    // With UseDefault off and no extension given, the name loses its suffix and gets none:
    // "Report.txt" becomes "Report".
    bool Zipped, UseDefault;
    // Empty means that the kind, or the zip, decides the extension.
    const char16_t* Extension;
    const char16_t* Expected;
  };
  // The rows fix the order of precedence: zip wins over a given extension, and a given extension
  // over the kind's own. The last suffix alone is replaced, so "a.b.c" as PNG gives "a.b.png" and
  // "Vendite.2024" loses its year. An empty name is the exception: the result is the extension
  // argument as it stands, ".x" or nothing, even when zipped.
  const Case cases[] = {
      {u"Vendite", TSExportKind::ekCSV, TSXLSVersion::xls2007, false, true, u"", u"Vendite.csv"},
      {u"Vendite.2024", TSExportKind::ekCSV, TSXLSVersion::xls2007, false, true, u"", u"Vendite.csv"},
      {u"Report", TSExportKind::ekXLS, TSXLSVersion::xls2007, false, true, u"", u"Report.xlsx"},
      {u"Report", TSExportKind::ekXLS, TSXLSVersion::xls97, false, true, u"", u"Report.xls"},
      {u"Report", TSExportKind::ekXLS, TSXLSVersion::xls2007, true, true, u"", u"Report.zip"},
      {u"Report.txt", TSExportKind::ekPDF, TSXLSVersion::xls2007, false, true, u"", u"Report.pdf"},
      {u"Report.txt", TSExportKind::ekPDF, TSXLSVersion::xls2007, true, true, u".htm", u"Report.zip"},
      {u"Report.txt", TSExportKind::ekPDF, TSXLSVersion::xls2007, false, false, u"", u"Report"},
      {u"Report", TSExportKind::ekHTM, TSXLSVersion::xls2007, false, true, u".html", u"Report.html"},
      {u"a.b.c", TSExportKind::ekPNG, TSXLSVersion::xls2007, false, true, u"", u"a.b.png"},
      {u"grafico", TSExportKind::ekJPG, TSXLSVersion::xls2007, false, true, u"", u"grafico.jpg"},
      {u"grafico", TSExportKind::ekEMF, TSXLSVersion::xls2007, false, true, u"", u"grafico.emf"},
      {u"grafico", TSExportKind::ekBMP, TSXLSVersion::xls2007, false, true, u"", u"grafico.bmp"},
      {u"", TSExportKind::ekPDF, TSXLSVersion::xls2007, true, true, u".x", u".x"},
      {u"", TSExportKind::ekPDF, TSXLSVersion::xls2007, true, true, u"", u""},
  };
  for (const Case& c : cases) {
    TSExportPrefs prefs;
    // The version decides between xls and xlsx for the ekXLS rows. The prefs are new for each row,
    // so no setting carries over from the one before.
    prefs.XLSExportFormat.XLSVersion = c.Version;
    EXPECT_EQ(GetExportFileName(QString::fromUtf16(c.Name), c.Kind, prefs, c.Zipped, c.UseDefault,
                                QString::fromUtf16(c.Extension)),
              QString::fromUtf16(c.Expected))
        << QString::fromUtf16(c.Name).toStdString();
  }
  TSExportPrefs prefs;
  // The folder already ends in a slash, and the joined path must not double it.
  EXPECT_EQ(GetExportFilePath(QStringLiteral("/dati/export/"), QStringLiteral("Vendite"), TSExportKind::ekCSV, prefs,
                              false, true),
            QStringLiteral("/dati/export/Vendite.csv"));
}

// Gives each test a temporary folder, a scripted message UI and export prefs of its own. Within
// one test the prefs and the recorded dialogs persist from one export to the next, so tests that
// export repeatedly reset them or count on what has piled up. The tests call DrainDeferredMessages
// before reading the dialogs, so that messages put off during the export are there to be compared.
class ExportFileWriter : public ::testing::Test {
 protected:
  QString Path(const QString& AName) const { return FFolder.filePath(AName); }
  // Hidden files are listed so that a leftover work file with a leading dot shows up. Subfolders
  // are not, so an "out" folder made by unpacking would not count. QDir sorts by name, which the
  // comparisons with whole lists rely on.
  QStringList FolderFiles() const { return QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir FFolder;
  TSScriptedMessageUI FUI;
  TSExportPrefs FPrefs;
};

TEST_F(ExportFileWriter, WritesAndReplacesAWritableFileAndRemembersThePath) {
  ASSERT_TRUE(WriteExportFile("primo", FFolder.path(), QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Vendite.csv"))), "primo");
  EXPECT_EQ(FPrefs.OpenFilePath, Path(QStringLiteral("Vendite.csv")));
  // "Vendite.txt" as a CSV resolves to Vendite.csv again, so this second export must replace the
  // first one and not add a file beside it.
  ASSERT_TRUE(WriteExportFile("secondo", FFolder.path(), QStringLiteral("Vendite.txt"), {}, TSExportKind::ekCSV, FPrefs));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Vendite.csv"))), "secondo");
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Vendite.csv")});
  DrainDeferredMessages();
  EXPECT_TRUE(FUI.Dialogs.isEmpty());
}

// A read-only target, by its bits or immutable (which binds root too), is said to refuse
// access, not to be held by another program; it stays as it was.
TEST_F(ExportFileWriter, AReadOnlyTargetGives9127AndStaysAsItWas) {
  const QString target = Path(QStringLiteral("Vendite.csv"));
  for (const bool immutable : {false, true}) {
    SCOPED_TRACE(immutable ? "immutable" : "read-only bits");
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), target});
    // The first pass leaves the file without its write bit, so the second must restore it before
    // WriteAll can open the file. On the first pass there is no file yet; this call and the chattr
    // before it then fail without effect, and WriteAll creates it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WriteAll(target, "vecchio");
    if (immutable) {
      // Setting the flag needs privileges and a file system that supports it. Any result but 0,
      // including a chattr that cannot be started, skips this pass alone; the loop's end and the
      // cleanup below still run.
      if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), target}) != 0) {
        std::cout << "[  SKIPPED ] chattr +i is not available here: an immutable file cannot be made\n";
        continue;
      }
    } else {
      QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    FUI.Dialogs.clear();
    // A marker value: a refused export must not touch the remembered path, so it has to be found
    // unchanged afterwards.
    FPrefs.OpenFilePath = QStringLiteral("prima");
    EXPECT_FALSE(WriteExportFile("nuovo", FFolder.path(), QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs));
    DrainDeferredMessages();
    EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(9127, {target})});
    EXPECT_EQ(ReadAll(target), "vecchio");
    EXPECT_EQ(FPrefs.OpenFilePath, QStringLiteral("prima"));
  }
  // An immutable file cannot be deleted, so the temporary folder could not be removed while the
  // flag is set.
  QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), target});
}

TEST_F(ExportFileWriter, AFailedWriteShowsThePathAndLeavesTheOldFileByteForByte) {
  const QString target = Path(QStringLiteral("Vendite.csv"));
  const QByteArray old(1000, 'v');
  WriteAll(target, old);
  for (bool zipped : {false, true}) {
    if (zipped) {
      FPrefs.Options.Include(TSExportPrefsOption::epoCompressed);
      WriteAll(Path(QStringLiteral("Vendite.zip")), old);
    }
    // Random bytes: even zipped they pass the size limit.
    std::mt19937 random(7);
    // 4 << 20 is 4,194,304 bytes, 64 times the limit of 65,536 set below. The fixed seed gives the
    // same bytes in both passes and on every run.
    QByteArray big(4 << 20, '\0');
    for (char& byte : big) byte = char(random());
    bool written = true;
    {
      // The limit has a block of its own so that it ends before the messages are drained and the
      // files are read back.
      TSFileSizeLimit limit(64 * 1024);
      written = WriteExportFile(big, FFolder.path(), QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs);
    }
    EXPECT_FALSE(written);
    const QString shown = zipped ? Path(QStringLiteral("Vendite.zip")) : target;
    DrainDeferredMessages();
    // The dialogs are not cleared between the passes, so the plain export's message is at index 0
    // and the zipped one's at 1. value() gives an empty text when the dialog is missing, which
    // fails the comparison without reading out of range.
    EXPECT_EQ(FUI.DialogTexts().value(zipped ? 1 : 0), GetEventMessage(9903, {shown}));
    EXPECT_EQ(ReadAll(shown), old);
  }
  QStringList expected{QStringLiteral("Vendite.csv"), QStringLiteral("Vendite.zip")};
  EXPECT_EQ(FolderFiles(), expected);  // no temporary file left behind
}

// A write that fails names its cause: a folder that refuses new files is access denied
// (9127), a folder that is not one names the folder (9110); only the disk or the file's size
// gives 9903 (the test above). Plain, zipped, and a finished file moved into place alike.
TEST_F(ExportFileWriter, AFailedWriteNamesItsCause) {
  const QString closed = Path(QStringLiteral("chiusa"));
  ASSERT_TRUE(QDir().mkdir(closed));
  // Read and execute without write: the folder can be entered and listed, but no file can be
  // created in it.
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  WriteAll(Path(QStringLiteral("file")), "non una cartella");
  const QString notAFolder = Path(QStringLiteral("file"));
  // Placed chooses PlaceExportFile over WriteExportFile. Argument is the path the message must
  // name: the folder itself for 9110, the full target with its final extension for 9127.
  const struct {
    const char* Name;
    QString Folder;
    bool Zipped, Placed;
    int Message;
    QString Argument;
  } cases[] = {
      {"a file as folder", notAFolder, false, false, 9110, notAFolder},
      {"a file as folder, zipped", notAFolder, true, false, 9110, notAFolder},
      // Last: where root cannot give up its rights, these are skipped.
      {"closed folder", closed, false, false, 9127, closed + QStringLiteral("/Vendite.csv")},
      {"closed folder, zipped", closed, true, false, 9127, closed + QStringLiteral("/Vendite.zip")},
      {"closed folder, zipped finished file", closed, true, true, 9127, closed + QStringLiteral("/Vendite.zip")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FUI.Dialogs.clear();
    // Cleared for each case, or the compression of a zipped case would carry over into the plain
    // one after it.
    FPrefs.Options = {};
    if (c.Zipped) FPrefs.Options.Include(TSExportPrefsOption::epoCompressed);
    bool written = true;
    {
      // Root may write into a folder whatever its bits say, so that right has to be given up while
      // the export runs. Binds() tells whether this took effect; if not, the closed folder would
      // accept the file and the case would prove nothing.
      const TSNoDacOverride noOverride;
      if (c.Folder == closed && !noOverride.Binds())
        GTEST_SKIP() << "root keeps its right to write into any folder here: a closed folder cannot be made";
      if (c.Placed) {
        // The finished file lies in the open outer folder, so the refusal can come from the closed
        // destination alone.
        const QString finished = Path(QStringLiteral(".Vendite.tmp"));
        WriteAll(finished, "finito");
        written = PlaceExportFile(finished, c.Folder, QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs);
      } else {
        written = WriteExportFile("nuovo", c.Folder, QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs);
      }
    }
    EXPECT_FALSE(written);
    DrainDeferredMessages();
    EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(c.Message, {c.Argument})});
  }
  EXPECT_TRUE(QDir(closed).isEmpty());
}

TEST_F(ExportFileWriter, NamesThatLeaveTheFolderAreRefused) {
  // The backslash is an ordinary character in a Linux file name, yet it is refused like the slash.
  // The message repeats the name as it was given, without an extension.
  for (const QString& name : {QStringLiteral("../fuori"), QStringLiteral("sotto/file"), QStringLiteral(".."),
                              QStringLiteral("a\\b")}) {
    FUI.Dialogs.clear();
    EXPECT_FALSE(WriteExportFile("x", FFolder.path(), name, {}, TSExportKind::ekCSV, FPrefs));
    DrainDeferredMessages();
    EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(9106, {name})});
  }
  EXPECT_TRUE(FolderFiles().isEmpty());
  // "../fuori" would have landed in the parent of the temporary folder, which FolderFiles does not
  // list.
  EXPECT_TRUE(QDir(FFolder.path() + QStringLiteral("/..")).entryList({QStringLiteral("fuori*")}).isEmpty());
}

TEST_F(ExportFileWriter, APasswordWithoutZipIsNotApplied) {
  // The password option is set without epoCompressed. The export still succeeds, and the file
  // holds the plain text.
  FPrefs.Options.Include(TSExportPrefsOption::epoPassword);
  ASSERT_TRUE(WriteExportFile("testo", FFolder.path(), QStringLiteral("Vendite"), QStringLiteral("segreta"),
                              TSExportKind::ekCSV, FPrefs));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Vendite.csv"))), "testo");
}

TEST_F(ExportFileWriter, AZippedExportHoldsOneMemberWithTheRealExtensionUnderAnAesPassword) {
  FPrefs.Options = {TSExportPrefsOption::epoCompressed, TSExportPrefsOption::epoPassword};
  FPrefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  const QByteArray content = QByteArray("cartella di lavoro ").repeated(200);
  // The accented letter checks that the writer and 7-Zip encode the password alike. The space
  // needs no quoting, since QProcess passes arguments without a shell.
  const QString password = QStringLiteral("pàssword segreta");
  ASSERT_TRUE(WriteExportFile(content, FFolder.path(), QStringLiteral("Report"), password, TSExportKind::ekXLS, FPrefs));
  const QString zip = Path(QStringLiteral("Report.zip"));
  EXPECT_EQ(FPrefs.OpenFilePath, zip);
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Report.zip")});

  QString listing;
  // The technical listing prints one "Path = " line for the archive and one for each member, along
  // with the encryption method, which the checks below count and search.
  ASSERT_EQ(Run7z({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + password, zip}, &listing), 0);
  EXPECT_EQ(listing.count(QStringLiteral("Path = Report.xlsx")), 1);
  EXPECT_EQ(listing.count(QStringLiteral("\nPath = ")), 2);  // the archive and one member
  EXPECT_TRUE(listing.contains(QStringLiteral("AES-256"))) << listing.toStdString();
  EXPECT_EQ(Run7z({QStringLiteral("t"), QStringLiteral("-p") + password, zip}), 0);
  // The wrong password must fail the test of the archive, which shows that the content is really
  // encrypted and not merely listed as such.
  EXPECT_NE(Run7z({QStringLiteral("t"), QStringLiteral("-psbagliata"), zip}), 0);
  ASSERT_EQ(Run7z({QStringLiteral("x"), QStringLiteral("-p") + password, QStringLiteral("-o") + Path(QStringLiteral("out")),
                   zip}),
            0);
  EXPECT_EQ(ReadAll(Path(QStringLiteral("out/Report.xlsx"))), content);
}

// The member of a zipped export carries the time it was written, as an outside reader
// (python's zipfile) reads it: local time, to the two seconds a zip keeps.
TEST_F(ExportFileWriter, AZippedExportsMemberIsDatedWhenItWasWritten) {
  FPrefs.Options = {TSExportPrefsOption::epoCompressed};
  const QDateTime before = QDateTime::currentDateTime();
  ASSERT_TRUE(WriteExportFile("testo", FFolder.path(), QStringLiteral("Vendite"), {}, TSExportKind::ekCSV, FPrefs));
  const QDateTime after = QDateTime::currentDateTime();
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, zipfile\n"
                               "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                               "    print(i.filename, '%04d-%02d-%02dT%02d:%02d:%02d' % i.date_time)"),
                Path(QStringLiteral("Vendite.zip"))});
  ASSERT_TRUE(python.waitForFinished(60000));
  // The script prints the name and the time with one space between them, so two parts also mean
  // that the archive has exactly one member.
  const QStringList listed = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u' ');
  ASSERT_EQ(listed.size(), 2) << python.readAllStandardError().constData();
  EXPECT_EQ(listed[0], QStringLiteral("Vendite.csv"));
  // The text has no offset, so Qt takes it as local time, the same as the two times it is compared
  // with.
  const QDateTime dated = QDateTime::fromString(listed[1], Qt::ISODate);
  ASSERT_TRUE(dated.isValid()) << listed[1].toStdString();
  // A zip stores even seconds, so a file written at 10:00:05 may be dated 10:00:04, before the
  // export began. The two seconds on either side allow for rounding in both directions.
  EXPECT_GE(dated, before.addSecs(-2)) << listed[1].toStdString();
  EXPECT_LE(dated, after.addSecs(2)) << listed[1].toStdString();
}

TEST_F(ExportFileWriter, AFinishedFileIsMovedOrZippedIntoPlaceAndGoesAway) {
  const QString finished = Path(QStringLiteral(".Report.tmp"));
  WriteAll(finished, "finito");
  WriteAll(Path(QStringLiteral("Report.xlsx")), "vecchio");
  ASSERT_TRUE(PlaceExportFile(finished, FFolder.path(), QStringLiteral("Report"), {}, TSExportKind::ekXLS, FPrefs));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Report.xlsx"))), "finito");
  // The finished file starts with a dot and FolderFiles lists hidden files, so this also proves
  // that it is gone.
  EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Report.xlsx")});

  // The first placement used the finished file up, so it is written again.
  WriteAll(finished, "compresso");
  FPrefs.Options.Include(TSExportPrefsOption::epoCompressed);
  ASSERT_TRUE(PlaceExportFile(finished, FFolder.path(), QStringLiteral("Report"), {}, TSExportKind::ekXLS, FPrefs));
  EXPECT_FALSE(QFile::exists(finished));
  ASSERT_EQ(Run7z({QStringLiteral("x"), QStringLiteral("-o") + Path(QStringLiteral("out")), Path(QStringLiteral("Report.zip"))}), 0);
  EXPECT_EQ(ReadAll(Path(QStringLiteral("out/Report.xlsx"))), "compresso");

  // A refused target leaves it, and the finished file goes all the same.
  WriteAll(finished, "rifiutato");
  QFile::setPermissions(Path(QStringLiteral("Report.zip")), QFileDevice::ReadOwner);
  // The compression option is still set from the step before, so the target is the Report.zip just
  // made read-only, not Report.xlsx.
  EXPECT_FALSE(PlaceExportFile(finished, FFolder.path(), QStringLiteral("Report"), {}, TSExportKind::ekXLS, FPrefs));
  EXPECT_FALSE(QFile::exists(finished));
}

}  // namespace
