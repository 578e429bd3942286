// Packages of the previous version: the embedded datamart becomes the package's own, the
// embedded query is bound to its template, hook days, data range and data blocks arrive,
// and the password is asked once.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formats/packageprefs.h"
#include "foundation/tagfile.h"
#include "foundation/zipcrypt.h"
#include "legacy/legacyfile.h"
#include "legacy/legacyquery.h"
#include "query/dataenginestream.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/shot.h"
#include "data/datastack.h"
#include "data/datablock.h"
#include "data/datacell.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/dimension.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "export/packageassembly.h"
#include "support/secretbytes.h"
#include "support/testenv.h"
#include "legacydatamartimage.h"
#include "support/stacktext.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class LegacyPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
    InstallLegacyFiles();
  }
  void TearDown() override { SetLegacyFileReader({}); }

  // A package case of tests/data/legacy, packed by tools/legacy_files.py as the previous
  // version's ANAME.zqp, copied into the test's folder as "mensile.zqp": an opened document
  // locks its file, and tests running side by side open the same cases. Each case holds the
  // datamart definition of mart.txt with hook days before and after it, a data range, the
  // query on its template, the lookups of a known and an unknown dimension, a record of no
  // known kind and the data of the answer.
  QString Write(const QString& AName) {
    const QString path = Folder.filePath(u"mensile.zqp"_s);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(TestDataPath(u"legacy/"_s + AName + u".zqp"_s), path)) << AName.toStdString();
    return path;
  }
  std::string Dialogs() {
    DrainDeferredMessages();
    return ui.DialogTexts().join(u" | "_s).toStdString();
  }

  TSScriptedMessageUI ui;
  TSScriptedDocumentHost Host;
  QTemporaryDir Folder;
};

TEST_F(LegacyPackage, BecomesAPackageWithItsOwnDatamartQueryAndData) {
  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"package_open"_s))) << Dialogs();
  EXPECT_EQ(Host.PasswordPrompts, 0);
  EXPECT_TRUE(file.Modified());
  EXPECT_FALSE(file.PackagePrefs->HasPassword());

  TSPackage& package = *file.Package;
  TSDatamart& datamart = *package.GetDatamart();
  EXPECT_EQ(datamart.GetCode(), u"VENDITE"_s);
  EXPECT_EQ(package.GetDatawarehouse()->GetCode(), u"DW"_s);
  EXPECT_FALSE(datamart.States.Contains(TSObjectState::osLegacy));
  EXPECT_EQ(package.ExecutionDateTime, 40000.5);
  EXPECT_EQ(package.DataUpdateDateTime, 40001.25);
  EXPECT_EQ(package.DatabaseEngineFileFormatVersion, 4000000);
  // The embedded definition converts as it does alone; the package adds its system objects.
  QFile expected(TestDataPath(u"legacy/mart_expected.txt"_s));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList converted = LegacyDatamartImage(datamart);
  converted.removeIf([](const QString& ALine) { return ALine.section(u' ', 1, 1).startsWith(u'@'); });
  EXPECT_EQ(converted.join(u'\n').toStdString(),
            QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts).join(u'\n').toStdString());

  // The query on the converted template, without any rights test.
  TSQuery& query = *package.Query;
  ASSERT_NE(query.KernelObject, nullptr);
  EXPECT_EQ(query.KernelObject->GetCode(), u"LAY1"_s);
  ASSERT_EQ(query.Request->LevelEntities.Count(), 1);
  EXPECT_EQ(static_cast<TSCodeObject*>(query.Request->LevelEntities[0])->GetCode(), u"CLIENTE"_s);
  // A package always loads, whatever the embedded query's permissions say.
  EXPECT_TRUE(file.HasPermission(TSPermission::peLoad));
  EXPECT_TRUE(file.CustomFormFilePrefs->Permissions.Contains(TSPermission::peLoad));
  const TSDataRange* range = query.KernelObject->AcquireDataRange();
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->BeginDate, 40000);
  EXPECT_EQ(range->EndDate, 40500);

  // Hook days: one made before the definition, the built-in today, and one that follows
  // the definition in the file (applied at the end).
  const struct {
    const char16_t* Code;
    TDateTime Date;
  } hookDays[] = {{u"CHIUSURA", 40100}, {u"ULTIMO", 40300}};
  for (const auto& expected : hookDays) {
    auto* hookDay = static_cast<TSHookDay*>(datamart.Library->HookDays.FindByCode(QString::fromUtf16(expected.Code)));
    ASSERT_NE(hookDay, nullptr) << QString::fromUtf16(expected.Code).toStdString();
    EXPECT_EQ(hookDay->HookDate, expected.Date);
  }
  auto* today = static_cast<TSHookDay*>(datamart.AcquireSystemObject(TSSystemObjectKind::sokTodayHookDay));
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->HookDate, 40200);
  EXPECT_EQ(datamart.Library->HookDays.FindByCode(QString::fromUtf16(LegacyTodayHookDayCode)), nullptr);

  // The lookup of a dimension the datamart lacks is skipped; the others stay as blocks.
  ASSERT_EQ(package.DataEngineStreams.size(), 2u);
  const TSDataEngineStream& lookup = *package.DataEngineStreams[0];
  EXPECT_EQ(lookup.DataEngineKind, TSDataEngineKind::dekLookup);
  EXPECT_EQ(lookup.FileFormatVersion, 4000000);
  ASSERT_EQ(lookup.LevelEntities.size(), 1u);
  EXPECT_EQ(lookup.LevelEntities[0]->GetCode(), u"CLIENTE"_s);
  EXPECT_EQ(lookup.DataStream->Bytes(), QByteArray("C1\tRossi\nC2\tBianchi\n"));
  EXPECT_EQ(package.DataEngineStreams[1]->DataEngineKind, TSDataEngineKind::dekShot);
}

// Hook days whose stored dates no calendar holds (beyond the range of a day number either
// way, or past 31 December 9999) are left out; the others keep their whole days, the last
// valid day included.
TEST_F(LegacyPackage, HookDaysWithDatesNoCalendarHoldsAreLeftOut) {
  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"package_hookdays"_s))) << Dialogs();
  TSPackage& package = *file.Package;
  TSRepositoryList& hookDays = package.GetDatamart()->Library->HookDays;
  for (const char16_t* code : {u"CHIUSURA", u"ULTIMO", u"OLTRE"})
    EXPECT_EQ(hookDays.FindByCode(QString::fromUtf16(code)), nullptr) << QString::fromUtf16(code).toStdString();
  auto* last = static_cast<TSHookDay*>(hookDays.FindByCode(u"FINE"_s));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->HookDate, 2958465);
  QStringList stored;
  for (const TSHookDayDate& date : package.HookDayDates) stored << date.Code + u'=' + QString::number(date.Date);
  EXPECT_EQ(stored.join(u' ').toStdString(), "@HOOKDAY_TODAY=40200 FINE=2958465");
}

// The password is asked once; a wrong one or a cancel gives no document, and the package
// keeps only its hash.
TEST_F(LegacyPackage, PasswordIsAskedOnce) {
  const struct {
    QStringList Typed;
    bool Loads;
  } cases[] = {{{u"segreto1"_s}, true}, {{u"sbagliata"_s}, false}, {{}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.join(u',').toStdString());
    Host.Passwords = c.Typed;
    Host.PasswordPrompts = 0;
    TSPackageFile file;
    EXPECT_EQ(file.LoadFromFile(Write(u"package_password"_s)), c.Loads) << Dialogs();
    EXPECT_EQ(Host.PasswordPrompts, 1);
    if (!c.Loads) continue;
    EXPECT_TRUE(file.PackagePrefs->Options.Contains(TSPackagePrefsOption::ppoPassword));
    EXPECT_TRUE(file.PackagePrefs->VerifyPassword(u"segreto1"_s));
  }
}

// A datamart definition that cannot be read ends the import with 9373 alone, which names the file.
TEST_F(LegacyPackage, DamagedDefinitionGivesNoDocument) {
  // A field of a table the definition does not have.
  TSPackageFile file;
  EXPECT_FALSE(file.LoadFromFile(Write(u"package_damaged"_s)));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1) << Dialogs();
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"mensile.zqp"_s)) << Dialogs();
}

// The amount of each record of each block of the answer: totals first, then one per customer.
std::vector<std::vector<double>> Amounts(TSQuery& AQuery) {
  std::vector<std::vector<double>> result;
  if (!AQuery.Response || !AQuery.Response->Shot || AQuery.Response->Shot->DataStacks.empty()) return result;
  const TSDataStack& stack = *AQuery.Response->Shot->DataStacks.front();
  for (const auto& block : stack.DataBlocks) {
    std::vector<double>& amounts = result.emplace_back();
    for (const auto& cell : block->DataCells)
      if (cell->DataType() == TSDataType::dtDouble)
        for (int r = 0; r < block->RecordCount; ++r) amounts.push_back(cell->GetDouble(block->GetRecordAddress(r)));
  }
  return result;
}

// The package replays its format-400 blocks with no database; saved before it was ever
// opened, it opens first, so that the saved streams are the current format's and give the
// same answer; the saved file holds no form of the password.
TEST_F(LegacyPackage, OpensOnItsOwnDataAndSavesTheSameAnswer) {
  InstallPackageAssembly();
  const QString password = u"segreto1"_s;
  Host.Passwords = {password, password, password};

  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"package_password"_s))) << Dialogs();
  EXPECT_EQ(file.GetSourceDatamart(), nullptr);
  const QString saved = Folder.filePath(u"mensile.spkg"_s);
  ASSERT_TRUE(file.SaveToFile(saved)) << Dialogs();
  EXPECT_TRUE(file.Package->States.Contains(TSObjectState::osOpened));
  // The customers' block holds the rows of the block as they were.
  const std::vector<std::vector<double>> answer = Amounts(*file.GetQuery());
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[1], (std::vector<double>{100, 250}));
  for (const auto& stream : file.Package->DataEngineStreams) EXPECT_EQ(stream->FileFormatVersion, PackageStreamFormatVersion);
  file.Close();

  QByteArray image;
  ASSERT_TRUE(TSZipCrypt().UnzipFileToStream(saved, image, TagFileKey, false));
  EXPECT_FALSE(BytesHoldText(image, password));
  QFile raw(saved);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(BytesHoldText(raw.readAll(), password));

  TSPackageFile again;
  ASSERT_TRUE(again.LoadFromFile(saved)) << Dialogs();
  EXPECT_FALSE(again.Flags.Contains(TSCustomFileFlag::cffLegacy));
  ASSERT_TRUE(again.Open()) << Dialogs();
  EXPECT_EQ(Amounts(*again.GetQuery()), answer);
  again.Close();
  UninstallPackageAssembly();
}

// Without the package services the data cannot be stored again: the save fails with 9976.
TEST_F(LegacyPackage, SaveWithoutPackageServicesFails) {
  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"package_open"_s))) << Dialogs();
  const QString saved = Folder.filePath(u"mensile.spkg"_s);
  EXPECT_FALSE(file.SaveToFile(saved));
  EXPECT_FALSE(QFile::exists(saved));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1) << Dialogs();
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"mensile.spkg"_s)) << Dialogs();
}

// The totals of the customers' block of the answer (the second; the first holds the grand
// total), by key.
std::map<std::string, double> BlockTotals(TSQuery& AQuery) {
  std::map<std::string, double> totals;
  if (!AQuery.Response || !AQuery.Response->Shot || AQuery.Response->Shot->DataStacks.empty()) return totals;
  const auto& blocks = AQuery.Response->Shot->DataStacks.front()->DataBlocks;
  if (blocks.size() != 2) return totals;
  for (const auto& [key, total] : StackBlockTotals(*blocks[1])) totals[key.toStdString()] = total;
  return totals;
}

// The package the fixture script wrote, whose result block holds what sqlite3 summed from
// detail rows: opened with no data warehouse, its stacks total what the script's DBMS
// found, and the same after a save and a new opening.
TEST_F(LegacyPackage, ScriptWrittenPackageTotalsWhatItsDBMSSummed) {
  InstallPackageAssembly();
  std::map<std::string, double> expected;
  QFile totals(TestDataPath(u"legacy/package_sums_totals.txt"_s));
  ASSERT_TRUE(totals.open(QIODevice::ReadOnly | QIODevice::Text));
  for (const QString& line : QString::fromUtf8(totals.readAll()).split(u'\n', Qt::SkipEmptyParts))
    expected[line.section(u'\t', 0, 0).toStdString()] = line.section(u'\t', 1, 1).toDouble();
  ASSERT_EQ(expected.size(), 2u);

  TSPackageFile file;
  ASSERT_TRUE(file.LoadFromFile(TestDataPath(u"legacy/package_sums.zqp"_s))) << Dialogs();
  EXPECT_EQ(file.GetSourceDatamart(), nullptr);
  ASSERT_TRUE(file.Open()) << Dialogs();
  EXPECT_EQ(BlockTotals(*file.GetQuery()), expected);
  const QString saved = Folder.filePath(u"pacchetto.spkg"_s);
  ASSERT_TRUE(file.SaveToFile(saved)) << Dialogs();
  file.Close();

  TSPackageFile again;
  ASSERT_TRUE(again.LoadFromFile(saved)) << Dialogs();
  ASSERT_TRUE(again.Open()) << Dialogs();
  EXPECT_EQ(BlockTotals(*again.GetQuery()), expected);
  again.Close();
  UninstallPackageAssembly();
}

}  // namespace
