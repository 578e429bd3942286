// Every measure of the demo, sales and budget side by side in one request, as the sheet
// shows it: by region and category, and pivoted on the months by region; each text the
// DBMS's GROUP BY written as an Italian reader writes numbers (measures without a unit of
// their own included, counts as whole numbers), distinct documents exact at every depth
// and no message shown; on the embedded database and the PostgreSQL twin.
#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "../demo/demotarget.h"
#include "foundation/datetime.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/demomeasuregroups.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class ResponseSheetFrameMeasures : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  bool Embedded() const { return Target().Name == u"SQLite"_s; }
  TSDemoOpener Opener() {
    if (Embedded()) return {};
    return [this](TSDemoSession& ASession, const QString& AUser) -> TSDatamart* {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      if (!demo.Claim(Turn)) return nullptr;
      return ASession.OpenDatamart(demo.Folder.path(), {}, AUser);
    };
  }
  std::optional<TSDatabaseTurn> Turn;
};

// The month a pivot column's key names ("" for none).
QString PivotMonth(const QString& AKey) {
  if (AKey.isEmpty()) return {};
  QDate date = QDate::fromString(AKey.left(10), Qt::ISODate);
  if (!date.isValid()) date = ToQDate(AKey.toDouble());
  return date.toString(u"yyyy-MM"_s);
}

// Compares every data cell of the sheet's primary section with the groups: AKeyOf turns a
// cell into its group's key. Returns the number of cells compared.
int ExpectSheetEqualsGroups(TSResponseSheet& ASheet, const TSMeasureGroups& AGroups,
                            const std::function<TSMeasureGroupKey(const TSSheetCellKey&)>& AKeyOf) {
  int compared = 0;
  std::set<QString> measures;
  for (const auto& [text, entry] : TSResponseSheetReader(ASheet).Read()) {
    const auto& [key, cell] = entry;
    if ((key.DisplayKind != TSDisplayKind::dkDataCell && key.DisplayKind != TSDisplayKind::dkCalc) ||
        key.SectionKind != TSSectionKind::sckPrimary)
      continue;
    const TSMeasureGroupKey group = AKeyOf(key);
    const auto found = AGroups.find(group);
    const auto value = found == AGroups.end() ? decltype(found->second.end()){} : found->second.find(key.Value);
    if (found == AGroups.end() || value == found->second.end()) continue;  // a figure that one fact lacks
    EXPECT_TRUE(ItalianNumberMatches(cell.Text, value->second, MeasureDecimals(key.Value)))
        << cell.Text.toStdString() << " for " << value->second << " at " << text.toStdString();
    measures.insert(key.Value);
    ++compared;
  }
  EXPECT_EQ(measures, std::set<QString>(EveryDemoMeasure.begin(), EveryDemoMeasure.end()));
  return compared;
}

TEST_P(ResponseSheetFrameMeasures, EveryMeasureByRegionAndCategoryIsTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"CATEGORIA"_s}, 1600, 1000, EveryDemoMeasure,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
  TSResponseSheet& sheet = f.Sheet();
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  TSMeasureGroups groups;
  AddMeasureGroups(engine, Embedded(), false, false, false, groups);
  AddMeasureGroups(engine, Embedded(), true, false, false, groups);
  AddMeasureGroups(engine, Embedded(), true, true, false, groups);
  ASSERT_GT(groups.size(), 21u);
  const int compared = ExpectSheetEqualsGroups(sheet, groups, [](const TSSheetCellKey& AKey) {
    return TSMeasureGroupKey{AKey.Row.value(0).trimmed(), AKey.Row.value(1).trimmed(), QString()};
  });
  EXPECT_GT(compared, int(groups.size()) * 10);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
}

TEST_P(ResponseSheetFrameMeasures, EveryMeasurePivotedOnTheMonthsIsTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s}, 1600, 1000, EveryDemoMeasure,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
  format.Options.Include(TSSheetFormatOption::sfoShowTotals);
  f.ShowFrame();
  f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  f.Frame->UpdateSheet(true);
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  TSMeasureGroups groups;
  for (const bool region : {false, true})
    for (const bool month : {false, true}) AddMeasureGroups(engine, Embedded(), region, false, month, groups);
  bool totalBand = false;
  const int compared = ExpectSheetEqualsGroups(sheet, groups, [&](const TSSheetCellKey& AKey) {
    totalBand = totalBand || (AKey.Band == TSBandKind::bkTotal && AKey.Row.isEmpty());
    return TSMeasureGroupKey{AKey.Row.value(0).trimmed(), QString(),
                             AKey.Band == TSBandKind::bkTotal ? QString() : PivotMonth(AKey.Pivot)};
  });
  EXPECT_TRUE(totalBand) << "the total band's grand total";
  EXPECT_GT(compared, 12 * 20 * 10);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
}

// Months pivoted over a selection that extracts nothing: after the notice, the grid shows
// no pivot column (no column of a null month) and the data band is hidden.
TEST_P(ResponseSheetFrameMeasures, AnEmptySelectionShowsNoPivotColumn) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s}, 1600, 1000, {u"IMPORTO"_s, u"NUM_DOCUMENTI"_s},
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Ui.TakeShownTexts();
  f.Query->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2031, 1, 1), EncodeDate(2031, 12, 31) + 0.99999,
                                                            true);
  ASSERT_TRUE(f.Query->Request->Check(false));
  f.Query->Execute();
  EXPECT_FALSE(f.Ui.TakeShownTexts().isEmpty()) << "the notice that nothing was extracted";
  f.ShowFrame();
  f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  f.Frame->UpdateSheet(true);
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_NE(sheet.DataBand, nullptr);
  EXPECT_FALSE(sheet.DataBand->GetVisible());
  const TSGridReader reader(*f.Frame->grGrid, sheet);
  for (const TSGridShownRowSet& set : reader.Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells) {
        EXPECT_FALSE(cell.Column && cell.Column->GetBand() == sheet.DataBand) << cell.Text.toStdString();
        EXPECT_FALSE(cell.SectorObject && cell.SectorObject == sheet.DataBand) << cell.Text.toStdString();
      }
}

INSTANTIATE_TEST_SUITE_P(Targets, ResponseSheetFrameMeasures, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
