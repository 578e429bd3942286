// The CSV export of a sheet over a small loaded stack: one line per row of the bottom
// level under its masters' codes, the header line, the export task choosing the kind from
// the sheet's prefs, and a cancel or refused settings leaving an existing
// file byte for byte.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include "csvtestsupport.h"
#include "export/csvexport.h"
#include "export/exporttask.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/messages.h"
#include "opensheetfixture.h"
#include "support/filesizelimit.h"
#include "support/scriptedtasksink.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

// Exports a fixture sheet to Vendite.csv in a temporary folder and judges the result by the rows
// Python reads back, the raw bytes and the dialogs a scripted interface recorded. SetUp fixes the
// separators and hides the section, slice and column headers, so a test starts from bare data rows
// and switches on what it examines. Row contents are compared with both sides sorted, since file
// order is not under test. Messages are deferred and must be drained before the dialogs are read.
// The byte reader returns an empty array for a file it cannot open, just as for an empty one.
QByteArray CsvFileBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CsvExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSheet.Loaded);
    ASSERT_TRUE(FSheet.Open());
    TSExportPrefs& prefs = Prefs();
    ASSERT_TRUE(prefs.CSVExportFormat.SetListSeparator(u';'));
    ASSERT_TRUE(prefs.CSVExportFormat.SetDecimalSeparator(u','));
    prefs.SetExportKind(TSExportMode::emSheet, TSExportKind::ekCSV);
    prefs.ExportMode = TSExportMode::emSheet;
    Format().Options.Exclude(TSSheetFormatOption::sfoShowSectionHeaders)
        .Exclude(TSSheetFormatOption::sfoShowSliceHeaders)
        .Exclude(TSSheetFormatOption::sfoShowColumnHeaders);
  }
  TSExportPrefs& Prefs() { return FSheet.Sheet->AcquireExportPrefs(false); }
  TSSheetFormat& Format() { return FSheet.Sheet->AcquireSheetFormat(false); }
  QString Target() const { return FFolder.filePath(QStringLiteral("Vendite.csv")); }
  bool Export() { return ExportSheetToCSV(*FSheet.Sheet, FFolder.path(), QStringLiteral("Vendite"), Prefs()); }
  // The separator and quote are fixed here, so a test that changes them in the prefs cannot read
  // its file back this way. An error from Python fails the test and leaves the list empty.
  QList<QStringList> ReadBack(const QString& AEncoding = QStringLiteral("cp1252")) {
    QString error;
    const auto rows = ReadCsvWithPython(Target(), AEncoding, u';', u'"', &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
  }
  // The rows of the fixture under their masters, as the file should give them.
  static QList<QStringList> ExpectedRows(const std::vector<TSLevelRow>& ARows) {
    // A NaN master becomes an empty code. The third value of a row is left out, as the file has
    // just two columns.
    QList<QStringList> rows;
    for (const TSLevelRow& row : ARows)
      rows << QStringList{std::isnan(row.Master) ? QString() : QString::number(row.Master), row.Detail};
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Between them the texts hold a separator, quotes, a line break and characters outside ASCII,
  // while the code 40000 would show up a thousands separator.
  std::vector<TSLevelRow> FRows{{1, QStringLiteral("Nord; \"Est\""), 5},  {1, QStringLiteral("a"), 2},
                                {2, QStringLiteral("riga\r\nnuova"), 20}, {3, QStringLiteral("€ perché"), 1},
                                {3, QStringLiteral("c"), 3},             {40000, QStringLiteral("z"), 4}};
  // Built from FRows, so it has to stay declared after it: members are initialised in declaration
  // order.
  TSOpenSheet FSheet{FRows};
  QTemporaryDir FFolder;
  TSScriptedMessageUI FUI;
};

TEST_F(CsvExport, EveryBottomRowUnderItsMastersCodesWithIntegersAndEnclosedTexts) {
  ASSERT_TRUE(Export());
  QList<QStringList> rows = ReadBack();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, ExpectedRows(FRows));
  EXPECT_EQ(Prefs().OpenFilePath, Target());
  const QByteArray bytes = CsvFileBytes(Target());
  EXPECT_TRUE(bytes.contains("40000;\"z\"\r\n"));  // integers as numbers, texts in the qualifier
  EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
  DrainDeferredMessages();
  EXPECT_TRUE(FUI.Dialogs.isEmpty());
}

TEST_F(CsvExport, UnicodeTextIsUtf16WithItsMark) {
  Prefs().CSVExportFormat.UnicodeText = true;
  ASSERT_TRUE(Export());
  EXPECT_TRUE(CsvFileBytes(Target()).startsWith("\xFF\xFE"));
  // Python's utf-16 codec takes the byte order from the mark and drops it, so the mark does not
  // end up in the first field.
  QList<QStringList> rows = ReadBack(QStringLiteral("utf-16"));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, ExpectedRows(FRows));
}

TEST_F(CsvExport, TheHeaderLineBracketsLayerAndColumnHeadersAndCanBeLeftOut) {
  Format().Options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
  ASSERT_TRUE(Export());
  // Left unsorted, so that rows[0] is still the first line of the file.
  QList<QStringList> rows = ReadBack();
  ASSERT_EQ(rows.size(), qsizetype(FRows.size()) + 1);
  ASSERT_EQ(rows[0].size(), 2);
  for (const QString& header : rows[0]) EXPECT_TRUE(header.startsWith(u'[') && header.endsWith(u']')) << header.toStdString();

  // The sheet still shows its column headers; the export option alone removes the line, taking the
  // count from 7 back to 6.
  Prefs().CSVExportFormat.Options.Include(TSExportFormatOption::efoExcludeHeaders);
  ASSERT_TRUE(Export());
  EXPECT_EQ(ReadBack().size(), qsizetype(FRows.size()));
}

TEST_F(CsvExport, TheExportTaskRunsTheKindOfTheSheetsPrefs) {
  TSTaskInputs inputs;
  inputs.Sheet = FSheet.Sheet.get();
  inputs.ExportFolderPath = FFolder.path();
  // The extension given is replaced: Vendite.old must come out as Vendite.csv.
  inputs.ExportFileName = QStringLiteral("Vendite.old");
  EXPECT_EQ(OpenTask(TSTaskKind::tkExport, inputs), 1);
  EXPECT_TRUE(QFile::exists(Target()));
  inputs.Sheet = nullptr;
  EXPECT_EQ(OpenTask(TSTaskKind::tkExport, inputs), 2);
}

TEST_F(CsvExport, ACancelRefusedSeparatorsOrAFailedWriteLeaveTheOldFileByteForByte) {
  const QByteArray old("vecchio contenuto\r\n");
  {
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  {
    TSScriptedTaskSink sink;
    // The abort raises question 7402 and the queued Yes confirms it; no second dialog may follow.
    sink.AbortAt(0);
    FUI.QueueAnswer(TSMsgAnswer::Yes);
    EXPECT_FALSE(Export());
    DrainDeferredMessages();
    EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(7402)});  // the question, then silence
  }
  EXPECT_EQ(CsvFileBytes(Target()), old);

  FUI.Dialogs.clear();
  // The setter accepts a decimal separator equal to the list separator; it is the export that
  // refuses the pair, with message 9904.
  ASSERT_TRUE(Prefs().CSVExportFormat.SetDecimalSeparator(u';'));
  EXPECT_FALSE(Export());
  DrainDeferredMessages();
  EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(9904)});
  EXPECT_EQ(CsvFileBytes(Target()), old);

  // A disk that takes no more than a few bytes: the write fails with the path.
  FUI.Dialogs.clear();
  // Without the comma back in place the export would stop at the refusal above and never reach the
  // write.
  ASSERT_TRUE(Prefs().CSVExportFormat.SetDecimalSeparator(u','));
  {
    // The six lines come to 75 bytes in Windows-1252 with inner quotes doubled, so a limit of 64
    // cuts the write short. The scope lifts the limit before the files are examined.
    ulmaro::test::TSFileSizeLimit limit(64);
    EXPECT_FALSE(Export());
  }
  DrainDeferredMessages();
  EXPECT_EQ(FUI.DialogTexts(), QStringList{GetEventMessage(9903, {Target()})});
  EXPECT_EQ(CsvFileBytes(Target()), old);
  // Hidden files are listed too, so a temporary file left behind by a failed export would show up.
  EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Vendite.csv")});
}

}  // namespace
