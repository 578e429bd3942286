// A cell of one query's response sheet dragged onto another query's request: the request
// takes the filter the cell's sheet makes (a region's row: that region), refuses it when its
// filters are protected or the sheet is its own, and its run then equals the database's
// GROUP BY under that filter. Level caption cells, which carry a level and no sheet object,
// are never read as sheet objects on the way. On the embedded database and the PostgreSQL twin.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "../demo/demotarget.h"
#include "designer/requestframe.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetframe.h"
#include "formats/sheetoptions.h"
#include "gui/dragobject.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/column.h"
#include "query/level.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/value.h"
#include "responsesheetframefixture.h"
#include "support/demosalessums.h"
#include "support/requestdesigner.h"
#include "support/responsesheetreader.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

void CollectDropCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectDropCells(*child, ACells);
}

class SheetCellDrops : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  // The demo's home on the target (empty: the embedded one the program shares), the
  // server's turn taken.
  QString Home() {
    if (Target().Name == u"SQLite"_s) return {};
    TSDemoTarget& demo = WrittenDemoTarget(Target());
    if (!demo.Claim(Turn)) {
      ADD_FAILURE() << demo.Error.toStdString();
      return {};
    }
    return demo.Folder.path();
  }
  std::optional<TSDatabaseTurn> Turn;
};

TEST_P(SheetCellDrops, ARegionsCellFiltersAnotherQueryAsTheDatabaseDoes) {
  ULMARO_REQUIRE_TARGET(Target());
  // The receiving query: provinces by amount in 2011.
  const QString home = Home();
  ASSERT_FALSE(HasFailure());
  TSRequestDesigner second(u"Admin"_s, {}, {home});
  ASSERT_TRUE(second.Ready()) << second.Failure.toStdString();
  TSLibrary& library = *second.Datamart->Library;
  TSRequest& request = second.Request();
  // The provinces are among the template's extended entities.
  request.Options.Include(TSRequestOption::roExtendedMode);
  request.LevelEntities.Add(library.Dimensions.FindByCode(u"PROVINCIA"_s));
  request.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  request.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
  request.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"ANNO"_s));
  request.IntervalCount = 1;
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
  ASSERT_TRUE(second.Frame->Open());

  // The dragging query, on the same datamart: amounts by region, its sheet in its frame.
  TSResponseSheetFrameFixture first({u"REGIONE"_s}, 1000, 700, {u"IMPORTO"_s}, u"Admin"_s, false,
                                    [&](TSDemoSession&, const QString&) { return second.Datamart; }, "ANNO");
  ASSERT_TRUE(first.Failure.isEmpty()) << first.Failure.toStdString();
  first.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowLevelLabels);
  first.ShowFrame();
  std::vector<TSGridCell*> cells;
  CollectDropCells(*first.Frame->grGrid->GridStrip, cells);
  TSGridCell* regionCell = nullptr;
  TSGridCell* levelCell = nullptr;
  for (TSGridCell* cell : cells) {
    if (!cell->Data) continue;
    if (cell->Data == &first.Level(1) && dynamic_cast<TSCaptionGridCell*>(cell)) levelCell = cell;
    if (!IsItemGridCell(cell)) continue;
    const auto* column = dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data));
    if (!regionCell && column && column->GetKind() == TSColumnKind::ckDescription && column->GetLevel() == &first.Level(1))
      regionCell = cell;
  }
  ASSERT_NE(regionCell, nullptr);
  // A level's caption cell carries the level: neither an item nor a sheet object's cell.
  ASSERT_NE(levelCell, nullptr) << "the sheet shows no level captions";
  EXPECT_FALSE(IsItemGridCell(levelCell));
  EXPECT_EQ(GetGridCellSheet(levelCell), nullptr);
  EXPECT_EQ(GetGridCellSheet(regionCell), &first.Sheet());

  // The region the cell shows, by the database's own table.
  TSDatabaseEngine& engine = *second.Datamart->Database->DatabaseEngine();
  const QString description = regionCell->EditText().trimmed();
  ASSERT_FALSE(description.isEmpty());
  ASSERT_TRUE(engine.ExecSelect(u"select \"COD_REGIONE\" from \"REGIONI\" where \"DES_REGIONE\" = '%1'"_s.arg(
                                    QString(description).replace(u'\'', u"''"_s)),
                                false))
      << engine.ErrorMessage.toStdString();
  bool isNull = false;
  ASSERT_FALSE(engine.Eof) << description.toStdString();
  const QString region = engine.GetString(0, isNull).trimmed();
  engine.CloseSelect();

  TSGridDragObject drag(first.Frame->grGrid, regionCell);
  // Refused while the filters are protected, and by the sheet's own request.
  request.ProtectionKinds.Include(TSProtectionKind::prkRequestFilters);
  EXPECT_FALSE(second.Frame->ProcessDragOver(&drag));
  request.ProtectionKinds.Exclude(TSProtectionKind::prkRequestFilters);
  TSCustomFrame ownPage;
  auto* own = new TSRequestFrame(&ownPage, &ownPage);
  own->Init();
  own->Request = first.Query->Request.get();
  EXPECT_FALSE(own->ProcessDragOver(&drag)) << "a query never takes its own cells";
  // A level's caption cell makes a filter on the level's whole column of items.
  TSGridDragObject levelDrag(first.Frame->grGrid, levelCell);
  EXPECT_TRUE(second.Frame->ProcessDragOver(&levelDrag));

  ASSERT_TRUE(second.Frame->ProcessDragOver(&drag));
  second.Frame->ProcessDragDrop(&drag);
  TSQueryNode* regionNode = second.Node(u"REGIONE"_s);
  ASSERT_NE(regionNode, nullptr);
  const TSFilter* filter = regionNode->Filter(TSValueKind::vkItem);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->FilterOperator, TSFilterOperator::foEqual);
  EXPECT_FALSE(filter->ExcludeItems);
  ASSERT_EQ(filter->GetItemCount(), 1);
  EXPECT_EQ(filter->AsString(0, 0, isNull).trimmed(), region);
  EXPECT_TRUE(second.Frame->GetCurrentScenery()->Filters.Contains(const_cast<TSFilter*>(filter)));
  EXPECT_FALSE(request.LevelEntities.Contains(library.Dimensions.FindByCode(u"REGIONE"_s)))
      << "the filter comes, the level does not";

  // The run: each province of that region with the database's sum, and no other province.
  second.Query->Response->CheckHasResponseSheets();
  ASSERT_EQ(RequestDesignerCodes(request.LevelEntities), QStringList{u"PROVINCIA"_s});
  const bool checked = request.Check(false);
  DrainDeferredMessages();
  ASSERT_TRUE(checked) << first.Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_TRUE(second.Query->Execute());
  ASSERT_GT(second.Query->Response->ResponseSheets.Count(), 0);
  auto& sheet = *static_cast<TSResponseSheet*>(second.Query->Response->ResponseSheets[0]);
  std::map<QString, std::set<double>> shown;
  for (const auto& [text, entry] : TSResponseSheetReader(sheet).Read(false)) {
    const auto& [key, cell] = entry;
    if (key.Row.size() != 1 || key.Value != u"IMPORTO"_s || key.DisplayKind != TSDisplayKind::dkDataCell ||
        key.Band != TSBandKind::bkData || cell.Blank())
      continue;
    shown[key.Row[0]].insert(cell.Number);
  }
  // The province sums of 2011 in the region, as the database gives them.
  const std::map<QString, double> expected = DemoSalesSums(
      engine, u"P.\"COD_PROVINCIA\""_s,
      DemoSales2011 + u" and P.\"COD_REGIONE\" = '%1'"_s.arg(QString(region).replace(u'\'', u"''"_s)));
  ASSERT_FALSE(expected.empty());
  std::set<QString> shownProvinces, expectedProvinces;
  for (const auto& [province, sums] : shown) shownProvinces.insert(province);
  for (const auto& [province, sum] : expected) expectedProvinces.insert(province);
  EXPECT_EQ(shownProvinces, expectedProvinces);
  for (const auto& [province, sum] : expected) {
    ASSERT_EQ(shown[province].size(), 1u) << province.toStdString();
    EXPECT_NEAR(*shown[province].begin(), sum, 0.005) << province.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, SheetCellDrops, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
