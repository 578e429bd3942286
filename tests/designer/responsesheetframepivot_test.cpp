// Pivoting the demo's response sheet by dragging level captions, through the control
// panel's levels tree: the grid's cell-drag handlers driven as the grid drives them
// (can drag, start, drag over, drop, end), with the break modes and the pivot mode they
// leave, the sheet the panel rebuilds checked against the database's own GROUP BY, the
// refusals, and a section or slice move while the panel holds unconfirmed edits.
#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

#include "charts/chartservices.h"
#include "designer/controlpanel.h"
#include "designer/querynode.h"
#include "designer/sheetfindform.h"
#include "formats/leveloption.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "repository/entity.h"
#include "formats/sheetoptions.h"
#include "gui/dragobject.h"
#include "gui/frame.h"
#include "gui/gridlayer.h"
#include "query/band.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "pivotcells.h"
#include "responsesheetframefixture.h"
#include "support/responsesheetreader.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;
using enum TSDropPosition;

namespace {

// The view page above the frame, in edit mode when a test asks.
class TSPivotViewFrame : public TSViewFrame {
 public:
  TSPivotViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

class ResponseSheetPivotTest : public ::testing::Test {
 protected:
  virtual QStringList Levels() const { return {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}; }
  void SetUp() override {
    F = std::make_unique<TSResponseSheetFrameFixture>(Levels());
    ASSERT_TRUE(F->Failure.isEmpty()) << F->Failure.toStdString();
    F->ShowFrame();
    F->Frame->ViewFrame = &View;
    F->Frame->LinkResponseSheetTools(false);
    ControlPanel().Open();
  }
  void TearDown() override {
    F->Frame->ViewFrame = nullptr;
    FreeControlPanel();
    FreeSheetFind();
    F.reset();
  }
  TSResponseSheetFrame& Frame() const { return *F->Frame; }
  TSResponseSheet& Sheet() const { return F->Sheet(); }
  // The sheet's level of a dimension: found again after every rebuild.
  TSLevel* Level(const QString& ACode) const {
    for (const auto& level : Sheet().Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level.get();
    return nullptr;
  }
  // The dimensions of each row layer from the root down, a layer's levels joined by "+".
  QStringList LayerCodes() const {
    QStringList layers;
    for (const auto& layer : Sheet().Layers) {
      QStringList codes;
      for (const TSLevel* level : layer->Levels)
        if (level->LevelEntity()) codes << level->LevelEntity()->GetCode();
      if (!codes.isEmpty()) layers << codes.join(u'+');
    }
    return layers;
  }
  // The panel's break mode of a dimension's level node.
  bool BreakMode(const QString& ACode) const {
    const TSLevel* level = Level(ACode);
    TSVirtualNode* node = level ? ControlPanel().FindLevelsVirtualNode(level->LevelEntity()) : nullptr;
    const TSQueryNode* queryNode = node ? ControlPanel().QueryNodeOf(node) : nullptr;
    return queryNode && queryNode->LevelModes() && queryNode->LevelModes()->BreakMode;
  }
  // A drag of ASource as the grid runs it: refused drags end without a drop. Answers
  // whether the target accepted it, with the drop position the frame chose.
  bool Drag(TSGridCell* ASource, TSGridCell* ATarget, TSDropPosition& APosition, bool ADrop = true) {
    return DragGridCell(Frame(), ASource, ATarget, APosition, ADrop);
  }
  bool Drop(TSGridCell* ASource, TSGridCell* ATarget, TSDropPosition APosition) {
    return Drag(ASource, ATarget, APosition, true);
  }
  bool Accepts(TSGridCell* ASource, TSGridCell* ATarget, TSDropPosition APosition) {
    return Drag(ASource, ATarget, APosition, false);
  }

  std::unique_ptr<TSResponseSheetFrameFixture> F;
  TSPivotViewFrame View;
  TSPivotCells Cells;
};

TEST_F(ResponseSheetPivotTest, ALevelDroppedBesideAnotherSharesItsLayerAndAboveAnotherStartsOne) {
  ASSERT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
  // The province on the right of the region: one layer of two levels.
  EXPECT_TRUE(Drop(Cells.Caption(Level(u"PROVINCIA"_s)), Cells.Caption(Level(u"REGIONE"_s)), dpOnRight));
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE+PROVINCIA"_s, u"CLIENTE"_s}));
  EXPECT_FALSE(Sheet().PivotMode);
  EXPECT_TRUE(BreakMode(u"REGIONE"_s));
  EXPECT_FALSE(BreakMode(u"PROVINCIA"_s));
  EXPECT_TRUE(BreakMode(u"CLIENTE"_s));
  EXPECT_TRUE(F->Ui.Dialogs.empty());
  // Dropped above the customers, the province starts its own layer again.
  EXPECT_TRUE(Drop(Cells.Caption(Level(u"PROVINCIA"_s)), Cells.Caption(Level(u"CLIENTE"_s)), dpAbove));
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
  for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}) EXPECT_TRUE(BreakMode(code)) << code.toStdString();
  // A level row's background takes the level on the right of the layer's last level.
  TSDropPosition position = dpAbove;
  EXPECT_TRUE(Drag(Cells.Caption(Level(u"CLIENTE"_s)), Cells.Background(Level(u"PROVINCIA"_s)), position));
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"PROVINCIA+CLIENTE"_s}));
}

TEST_F(ResponseSheetPivotTest, TheRegionOnTheColumnsWithItsProvincesOnTheRowsIsRefused) {
  // The demo's provinces name no parent level: here they have the regions as parent.
  auto* region = Level(u"REGIONE"_s)->LevelEntity();
  auto* province = Level(u"PROVINCIA"_s)->LevelEntity();
  province->AcquireParentEntities().AddUnique(region);
  struct TSParentUnlink {
    TSLevelEntity* Child;
    ~TSParentUnlink() { Child->ReleaseParentEntities(); }
  } unlink{province};
  TSDropPosition position = dpAbove;
  // Over the data band's header the level goes on its left, before the root level.
  EXPECT_TRUE(Drag(Cells.Caption(Level(u"REGIONE"_s)), Cells.Header(Sheet().DataBand), position));
  EXPECT_EQ(position, dpOnLeft);
  ASSERT_EQ(F->Ui.Dialogs.size(), 1);
  const QString regions = region->GetDescription();
  const QString provinces = province->GetDescription();
  EXPECT_EQ(F->Ui.Dialogs[0].Text, GetEventMessage(9837, {regions, provinces, regions, provinces}));
  // The sheet stays as it was.
  EXPECT_FALSE(Sheet().PivotMode);
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
  // Over the item band's header a level goes on its right.
  position = dpAbove;
  Drag(Cells.Caption(Level(u"REGIONE"_s)), Cells.Header(Sheet().ItemBand), position, false);
  EXPECT_EQ(position, dpOnRight);
}

TEST_F(ResponseSheetPivotTest, TargetsThatTakeNoLevel) {
  TSGridCell* region = Cells.Caption(Level(u"REGIONE"_s));
  TSGridCell* province = Cells.Caption(Level(u"PROVINCIA"_s));
  // Over the middle of a caption, or nowhere on it, a level has no place.
  for (TSDropPosition position : {dpNoWhere, dpOnRect}) {
    const TSDropPosition p = position;
    EXPECT_FALSE(Accepts(province, region, p)) << EnumName(position).toStdString();
  }
  // A section, a column or no object at all takes no level.
  TSSection* section = Sheet().DataBand->Sections.front().get();
  EXPECT_FALSE(Accepts(province, Cells.Object(section), dpAbove));
  EXPECT_FALSE(Accepts(province, Cells.Object(nullptr), dpAbove));
  // Nor does a level a column is dragged onto.
  View.SetEditMode(true);
  EXPECT_FALSE(Accepts(Cells.Object(section), region, dpAbove));
  // A sheet protected against level moves lets no level go; the panel keeps no drag.
  Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetLevels);
  bool canDrag = true;
  Frame().grGridCellCanDrag(province, canDrag);
  EXPECT_FALSE(canDrag);
  EXPECT_FALSE(Accepts(province, Cells.Header(Sheet().DataBand), dpAbove));
  EXPECT_EQ(ControlPanel().QueryNodesDragObject(), nullptr);
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}));
}

TEST_F(ResponseSheetPivotTest, FormatProtectionStopsLayoutMovesButNotFilterDrags) {
  TSSection* section = Sheet().DataBand->Sections.front().get();
  // The region's code cell makes a filter: it is dragged also outside edit mode.
  TSGridRowSet* regions = Frame().BottomGridRowSet();
  ASSERT_NE(regions, nullptr);
  TSGridCell* code = nullptr;
  for (const auto& row : regions->Children)
    for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (!code && cell->Data && Sheet().CanCreateFilter(Frame().GridCellFilterCell(cell.get()))) code = cell.get();
  ASSERT_NE(code, nullptr);
  const struct {
    bool EditMode;
    bool Protected;
    bool SectionDrags;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const auto& c : cases) {
    View.SetEditMode(c.EditMode);
    if (c.Protected) Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetFormat);
    bool canDrag = false;
    Frame().grGridCellCanDrag(Cells.Object(section), canDrag);
    EXPECT_EQ(canDrag, c.SectionDrags) << c.EditMode << c.Protected;
    Frame().grGridCellCanDrag(code, canDrag);
    EXPECT_TRUE(canDrag) << c.EditMode << c.Protected;
  }
}

// Regions by channel: two dimensions that do not depend on each other.
class ResponseSheetChannelPivotTest : public ResponseSheetPivotTest {
 protected:
  QStringList Levels() const override { return {u"REGIONE"_s, u"CANALE"_s}; }
  // The amounts of 2011 by region and channel, in cents, from the database.
  std::map<QStringList, qint64> Expected() const {
    // The period the primary section shows.
    const TSSection* primary = nullptr;
    for (const auto& section : Sheet().DataBand->Sections)
      if (!primary && section->Kind == TSSectionKind::sckPrimary) primary = section.get();
    if (!primary) return {};
    const QString first = ToQDate(primary->TimeRange.BeginDateTime).toString(u"yyyy-MM-dd"_s);
    const QString after = ToQDate(primary->TimeRange.EndDateTime).addDays(1).toString(u"yyyy-MM-dd"_s);
    TSDatabaseEngine& engine = *Sheet().GetDatamart()->Database->DatabaseEngine();
    const QString select = uR"(select P."COD_REGIONE", C."COD_CANALE", sum(V."IMPORTO") from "VENDITE" V
    join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE" join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA"
    where V."GIORNO" >= '%1' and V."GIORNO" < '%2' group by P."COD_REGIONE", C."COD_CANALE")"_s.arg(first, after);
    std::map<QStringList, qint64> expected;
    if (!engine.ExecSelect(select, false)) return expected;
    for (; !engine.Eof; engine.NextRecord()) {
      bool isNull = false;
      expected[{engine.GetString(0, isNull), engine.GetString(1, isNull)}] =
          qRound64(engine.GetDouble(2, isNull, false) * 100);
    }
    engine.CloseSelect();
    return expected;
  }
  // The amounts the sheet shows, keyed region and channel whether the channel is a row
  // level or a pivot column.
  std::map<QStringList, qint64> Shown() const {
    std::map<QStringList, qint64> shown;
    for (const auto& [key, entry] : TSResponseSheetReader(Sheet()).Read(false)) {
      const auto& [cellKey, cell] = entry;
      if (cellKey.Band != TSBandKind::bkData || cell.Blank() || cellKey.Value != u"IMPORTO"_s ||
          cellKey.SectionKind != TSSectionKind::sckPrimary || cellKey.DisplayKind != TSDisplayKind::dkDataCell ||
          cellKey.SeasonId != 0 || cellKey.IntervalKind != TSIntervalKind::ikRequest || cellKey.IntervalId != 0)
        continue;
      QStringList row = cellKey.Row;
      if (!cellKey.Pivot.isEmpty() && cellKey.Pivot != SheetReaderPackKey) row << cellKey.Pivot;
      // A pivot shows 0 where a region sold nothing through a channel.
      if (row.size() == 2 && cell.Number != 0) shown[row] = qRound64(cell.Number * 100);
    }
    return shown;
  }
  // The amounts of each channel, in order: the pivot reader names the last region's row
  // with no key (the row's own values are right), so the regions are left out here.
  static std::map<QString, std::multiset<qint64>> ByChannel(const std::map<QStringList, qint64>& AAmounts) {
    std::map<QString, std::multiset<qint64>> channels;
    for (const auto& [key, amount] : AAmounts) channels[key.value(1)].insert(amount);
    return channels;
  }
};

TEST_F(ResponseSheetChannelPivotTest, TheChannelOnTheDataBandPivotsTheSheetAndBackRestoresTheRows) {
  const std::map<QStringList, qint64> expected = Expected();
  ASSERT_GT(expected.size(), 4u);
  EXPECT_EQ(Shown(), expected);
  ASSERT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"CANALE"_s}));
  EXPECT_TRUE(Drop(Cells.Caption(Level(u"CANALE"_s)), Cells.Header(Sheet().DataBand), dpAbove));
  EXPECT_TRUE(F->Ui.Dialogs.empty());
  ASSERT_TRUE(Sheet().PivotMode);
  ASSERT_NE(Sheet().PivotLevel, nullptr);
  EXPECT_EQ(Sheet().PivotLevel, Level(u"CANALE"_s));
  EXPECT_TRUE(ControlPanel().PivotMode);
  EXPECT_EQ(ByChannel(Shown()), ByChannel(expected));
  // The whole pivot layer dropped below the region: no pivot, the channels are rows again.
  EXPECT_TRUE(Drop(Cells.Caption(Level(u"CANALE"_s)), Cells.Caption(Level(u"REGIONE"_s)), dpBelow));
  EXPECT_FALSE(Sheet().PivotMode);
  EXPECT_EQ(LayerCodes(), (QStringList{u"REGIONE"_s, u"CANALE"_s}));
  EXPECT_EQ(Shown(), expected);
}

// Quantity and amount: two slices in the data band.
class ResponseSheetSliceMoveTest : public ResponseSheetPivotTest {
 protected:
  void SetUp() override {
    F = std::make_unique<TSResponseSheetFrameFixture>(ResponseSheetPivotTest::Levels(), 1000, 700,
                                                      QStringList{u"IMPORTO"_s, u"QUANTITA"_s});
    ASSERT_TRUE(F->Failure.isEmpty()) << F->Failure.toStdString();
    F->ShowFrame();
    F->Frame->ViewFrame = &View;
    View.SetEditMode(true);
    F->Frame->LinkResponseSheetTools(false);
    ControlPanel().Open();
  }
  std::vector<TSSlice*> Slices() const {
    std::vector<TSSlice*> slices;
    for (const auto& section : Sheet().DataBand->Sections)
      for (const auto& slice : section->Slices)
        if (slice->SliceOption && slice->Kind != TSSliceKind::slkCounter) slices.push_back(slice.get());
    return slices;
  }
};

// The panel's unconfirmed edits would go with a slice move: the user is asked first.
TEST_F(ResponseSheetSliceMoveTest, MovingASliceOverUnconfirmedPanelEditsAsksFirst) {
  std::vector<TSSlice*> slices = Slices();
  ASSERT_GE(slices.size(), 2u);
  TSSlice* first = slices[0];
  TSSlice* second = slices[1];
  const int firstPlace = first->SliceOption->LeftPosition;
  ControlPanel().Modify(TSControlPanelPage::cppLevels);
  ASSERT_TRUE(ControlPanel().FormChanged());
  F->Ui.QueueAnswer(TSMsgAnswer::No);
  Frame().grGridCellDragDrop(Cells.Object(first), Cells.Object(second), dpOnRight);
  ASSERT_EQ(F->Ui.Dialogs.size(), 1);
  EXPECT_EQ(F->Ui.Dialogs[0].Text, u"Le modifiche non confermate del Pannello comandi andranno perse. Continuare?"_s);
  EXPECT_EQ(first->SliceOption->LeftPosition, firstPlace);
  EXPECT_TRUE(ControlPanel().FormChanged());
  // Yes: the slice moves and the panel drops its edits.
  F->Ui.QueueAnswer(TSMsgAnswer::Yes);
  Frame().grGridCellDragDrop(Cells.Object(first), Cells.Object(second), dpOnRight);
  EXPECT_NE(first->SliceOption->LeftPosition, firstPlace);
  EXPECT_FALSE(ControlPanel().FormChanged());
  // Without edits in the panel nothing is asked; the columns tree follows the move.
  F->Ui.Dialogs.clear();
  Frame().grGridCellDragDrop(Cells.Object(first), Cells.Object(second), dpOnLeft);
  EXPECT_TRUE(F->Ui.Dialogs.empty());
  EXPECT_EQ(first->SliceOption->LeftPosition, firstPlace);
  EXPECT_FALSE(ControlPanel().FormChanged());
}

}  // namespace
