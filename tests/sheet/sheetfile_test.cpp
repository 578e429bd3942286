// The sheet's records in query files.
#include <gtest/gtest.h>

#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/tagfile.h"
#include "query/marksbuffer.h"
#include "repository/filelocation.h"
#include "query/responsesheet.h"
#include "repositoryfixture.h"

namespace ulmaro::test {
namespace {

TEST(SheetFileTest, CodeUnderTheSheetsTagAndReadFromOlderFiles) {
  TSResponseSheet sheet;
  sheet.SetCode(QStringLiteral("7"));
  const auto image = sheet.CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  EXPECT_TRUE(tags.contains(845));
  EXPECT_FALSE(tags.contains(767));
  TSResponseSheet read;
  auto reread = Reread(*image);
  ASSERT_TRUE(read.ReadFromTagFile(*reread));
  EXPECT_EQ(read.GetCode(), QStringLiteral("7"));

  // Files of earlier builds kept the code under the repository objects' tag.
  TSClipboardFile older;
  older.AppendString(767, QStringLiteral("3"));
  older.AppendFileTag(EndFileTag);
  TSResponseSheet old;
  auto olderImage = Reread(older);
  ASSERT_TRUE(old.ReadFromTagFile(*olderImage));
  EXPECT_EQ(old.GetCode(), QStringLiteral("3"));
  EXPECT_TRUE(RecordTags(*old.CopyToClipboardFile()).contains(845));
}


TEST(SheetFileTest, SheetRecordsRoundTripByteForByte) {
  TSResponseSheet sheet;
  sheet.SetCode(QStringLiteral("2"));
  sheet.ExportFileLocation->FolderPath = QStringLiteral("/dati/export");
  sheet.ExportFileLocation->AcquireScript(sheet.ExportFileLocation->FileNameScript)->SetSourceCode(QStringLiteral("vendite"), 1040);
  sheet.AcquireExportPrefs(false).ExportMode = TSExportMode::emReport;
  sheet.AcquireSheetFormat(false).MaxTopLevelsCount = 3;
  sheet.AcquireSheetLook(false);
  sheet.SheetModes = {TSSheetMode::smAlarm, TSSheetMode::smPivot};
  sheet.IsMarked = true;
  const auto image = sheet.CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  for (int tag : {845, 1115, 848, 850, 852, 851, 853, 854}) EXPECT_TRUE(tags.contains(tag)) << tag;
  // The Part's order of the records.
  EXPECT_LT(tags.indexOf(845), tags.indexOf(1115));
  EXPECT_LT(tags.indexOf(1115), tags.indexOf(848));
  EXPECT_LT(tags.indexOf(850), tags.indexOf(852));
  EXPECT_LT(tags.indexOf(852), tags.indexOf(851));
  EXPECT_LT(tags.indexOf(853), tags.indexOf(854));

  TSResponseSheet read;
  auto reread = Reread(*image);
  ASSERT_TRUE(read.ReadFromTagFile(*reread));
  EXPECT_EQ(read.CopyToClipboardFile()->Image(), image->Image());
  EXPECT_TRUE(read.IsMarked);
  EXPECT_EQ(read.SheetModes, (TSSheetModes{TSSheetMode::smAlarm, TSSheetMode::smPivot}));
  ASSERT_NE(read.ExportPrefs, nullptr);
  EXPECT_EQ(read.ExportPrefs->ExportMode, TSExportMode::emReport);
  EXPECT_EQ(read.ExportFileLocation->FolderPath, QStringLiteral("/dati/export"));

  // An unmarked sheet stores no marks.
  read.IsMarked = false;
  EXPECT_FALSE(RecordTags(*read.CopyToClipboardFile()).contains(850));
}

TEST(SheetFileTest, OlderRecordsAreReadIntoTheirCurrentForm) {
  TSClipboardFile older;
  older.AppendInteger(19201500, 4);
  older.AppendString(847, QStringLiteral("/vecchia/cartella"));
  older.AppendString(19200600, QStringLiteral("totali"));
  older.AppendEnum(19200400, TSExportMode::emChart);
  older.AppendBoolean(19201000, true);
  older.AppendSet(854, TSSheetModes{TSSheetMode::smAlarm});
  older.AppendFileTag(EndFileTag);
  TSResponseSheet old;
  auto image = Reread(older, 6000000);
  ASSERT_TRUE(old.ReadFromTagFile(*image));
  EXPECT_EQ(old.GetCode(), QStringLiteral("4"));
  EXPECT_EQ(old.ExportFileLocation->FolderPath, QStringLiteral("/vecchia/cartella"));
  ASSERT_NE(old.ExportFileLocation->FileNameScript, nullptr);
  EXPECT_EQ(old.ExportFileLocation->FileNameScript->GetString(1040), QStringLiteral("totali"));
  ASSERT_NE(old.ExportPrefs, nullptr);
  EXPECT_EQ(old.ExportPrefs->ExportMode, TSExportMode::emChart);
  // A pivot sheet of a file before 7.0 keeps its pivot mode when its modes are read.
  EXPECT_TRUE(old.PivotMode);
  EXPECT_EQ(old.SheetModes, (TSSheetModes{TSSheetMode::smAlarm, TSSheetMode::smPivot}));
  // Written again, the current records stand in place of the older ones.
  const QList<int> tags = RecordTags(*old.CopyToClipboardFile());
  for (int tag : {19201500, 847, 19200600, 19200400, 19201000}) EXPECT_FALSE(tags.contains(tag)) << tag;
  EXPECT_TRUE(tags.contains(1115));
}

// A format of a file before 7.0 without column headers keeps its printout without them;
// from 7.0 on, or with headers, the printout is left as its report says.
TEST(SheetFileTest, OlderFormatsWithoutColumnHeadersPrintNone) {
  struct Case {
    int Version;
    bool Headers;
    bool Hidden;
  };
  for (const Case& c : {Case{6999999, false, true}, Case{6999999, true, false}, Case{7000000, false, false}}) {
    SCOPED_TRACE(c.Version);
    TSSheetFormatOptions options;
    if (c.Headers) options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
    // The format with its options alone, as older files may hold it.
    TSClipboardFile file;
    file.AppendFileTag(852);
    file.AppendSet(873, options);
    file.AppendFileTag(EndFileTag);
    file.AppendFileTag(EndFileTag);
    TSResponseSheet sheet;
    auto image = Reread(file, c.Version);
    ASSERT_TRUE(sheet.ReadFromTagFile(*image));
    ASSERT_NE(sheet.SheetFormat, nullptr);
    EXPECT_EQ(sheet.PrintoutHidesColumnHeaders, c.Hidden);
  }
}

}  // namespace
}  // namespace ulmaro::test
