// The PDF tools the tests check exported files with (qpdf and poppler-utils): whether they
// are here, what one of them prints, and the words of a PDF's pages with their places.
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ulmaro::test {

inline bool PdfToolsMissing() {
  for (const char* tool : {"qpdf", "pdfinfo", "pdffonts", "pdftotext"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return true;
  return false;
}

// The tool's standard output; its exit code in AExitCode.
inline QString PdfToolOutput(const QString& AProgram, const QStringList& AArguments, int* AExitCode = nullptr) {
  QProcess process;
  process.start(AProgram, AArguments);
  process.waitForFinished(120000);
  if (AExitCode) *AExitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of a PDF page as pdftotext -bbox reads it, its box in points from the page's top
// left corner.
struct TSPdfTextWord {
  QString Text;
  QRectF Box;
};

struct TSPdfTextPage {
  QSizeF Size;  // in points
  QList<TSPdfTextWord> Words;
  // The words whose centres lie within a rectangle, in reading order.
  QStringList WordsIn(const QRectF& ARect) const {
    QStringList result;
    for (const TSPdfTextWord& word : Words)
      if (ARect.contains(word.Box.center())) result << word.Text;
    return result;
  }
};

// Every page of a PDF with its words.
inline QList<TSPdfTextPage> PdfTextPages(const QString& APath) {
  const QString html = PdfToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), APath, QStringLiteral("-")});
  static const QRegularExpression tag(QStringLiteral(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
  QList<TSPdfTextPage> pages;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
    } else if (!pages.isEmpty()) {
      QString text = m.captured(7);
      text.replace(QStringLiteral("&#39;"), QStringLiteral("'")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      pages.last().Words.append({text, QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                              QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
  }
  return pages;
}

}  // namespace ulmaro::test

// On CI a missing tool is a failure; elsewhere the test is skipped.
#define SKIP_WITHOUT_PDF_TOOLS()                                                              \
  if (ulmaro::test::PdfToolsMissing()) {                                                      \
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "qpdf or poppler-utils is missing"; \
    GTEST_SKIP() << "qpdf or poppler-utils is not installed";                                 \
  }
