// The PDF tools the tests check exported files with (qpdf and poppler-utils): whether they
// are here, and what one of them prints.
#pragma once

#include <QProcess>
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

}  // namespace ulmaro::test

// On CI a missing tool is a failure; elsewhere the test is skipped.
#define SKIP_WITHOUT_PDF_TOOLS()                                                              \
  if (ulmaro::test::PdfToolsMissing()) {                                                      \
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "qpdf or poppler-utils is missing"; \
    GTEST_SKIP() << "qpdf or poppler-utils is not installed";                                 \
  }
