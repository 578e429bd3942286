// Regions and categories by amount, not pivoted: before and after the user drags CATEGORIA
// above REGIONE in the design page's levels tree and runs the query again, each level's block
// on the grid shows the same column header row, and the two levels alike; a level whose
// shown columns need their own headers gets its row.
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "designer/querynode.h"
#include "designer/responsesheetframe.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/virtualtree.h"
#include "query/column.h"
#include "query/level.h"
#include "query/query.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "querywindowfixture.h"
#include "repository/entity.h"
#include "requestframedriver.h"
#include "support/gridreader.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TSResponseSheetFrame* CurrentSheetFrame(const TSQueryWindowFixture& AFixture) {
  return dynamic_cast<TSResponseSheetFrame*>(AFixture.Frame().ResponseFrame->CurrentResponseSheetFrame());
}

// The user's preference "Reimposta ordine livelli ad ogni esecuzione": a run after a move in
// the levels tree shows the levels in the tree's order. Installed for the test's life.
class TSResetLevelOrderPrefs : public TSQueryModelPrefs {
 public:
  TSResetLevelOrderPrefs() : FPrevious(QueryPrefs()) { SetQueryPrefs(this); }
  ~TSResetLevelOrderPrefs() override { SetQueryPrefs(FPrevious); }
  bool ResetLevelEntities() const override { return true; }
  bool AddDatamartDescription() const override { return FPrevious && FPrevious->AddDatamartDescription(); }

 private:
  const TSQueryModelPrefs* FPrevious;
};

// The texts of the column header row the grid shows at the head of ALevel's rows; empty when
// the level has none.
QStringList LevelHeaderTexts(TSResponseSheetFrame& AFrame, const TSLevel* ALevel) {
  QStringList texts;
  const TSGridReader reader(*AFrame.grGrid, *AFrame.ResponseSheet());
  for (const TSGridShownRowSet& set : reader.Read()) {
    if (set.Level != ALevel || set.CanFocus) continue;
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells)
        if (cell.Column && dynamic_cast<TSHeaderGridCell*>(cell.Cell)) texts << cell.Text;
  }
  return texts;
}

// A double click on the first amount of the bottom level's rows, as the mouse makes it: the
// grid drills into the level below.
bool DrillIntoFirstRow(TSResponseSheetFrame& AFrame) {
  TSGrid& grid = *AFrame.grGrid;
  const TSGridReader reader(grid, *AFrame.ResponseSheet());
  for (const TSGridShownRow& row : reader.LevelRows(AFrame.BottomGridLevel()->Level))
    for (const TSGridShownCell& cell : row.Cells) {
      if (!cell.Column || cell.Column->GetKind() != TSColumnKind::ckQuantity) continue;
      const TRect r = cell.Cell->PaintRect();
      if (r.Right <= r.Left) continue;
      const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      QTest::mouseMove(&grid, at);
      QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
      QTest::mouseDClick(&grid, Qt::LeftButton, {}, at);
      QTest::mouseRelease(&grid, Qt::LeftButton, {}, at);
      return true;
    }
  return false;
}

// A mouse drag of ACode in the levels tree onto the upper edge of ATarget's row, as Qt
// delivers it: the tree starts its drag and its viewport gets the enter, move and drop.
bool DragLevelAbove(TSRequestFrame& AFrame, const QString& ACode, const QString& ATarget) {
  TSRequestFrameDriver hands(AFrame);
  TSVirtualTree& tree = hands.Tree(TSVirtualTreeKind::vtkLevels);
  const TSQueryNode* source = hands.Node(ACode);
  const TSQueryNode* target = hands.Node(ATarget);
  if (!source || !target || !source->VirtualNode(tree.Kind) || !target->VirtualNode(tree.Kind)) return false;
  tree.clearSelection();
  tree.SetSelected(source->VirtualNode(tree.Kind), true);
  bool dropped = false;
  TSVirtualTree::NodeDragRunner() = [&](TSVirtualTree*) {
    const QModelIndex index = tree.Model().IndexOf(target->VirtualNode(tree.Kind));
    tree.scrollTo(index);
    const QRect row = tree.visualRect(index);
    const QPoint at(row.center().x(), row.top());
    QMimeData data;
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &enter);
    if (!enter.isAccepted()) return;
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &move);
    if (!move.isAccepted()) return;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &drop);
    dropped = drop.isAccepted();
  };
  tree.StartNodeDrag();
  TSVirtualTree::NodeDragRunner() = nullptr;
  return dropped;
}

}  // namespace

// Regions and categories by amount: each level's block shows the same header row whichever of
// the two comes first. With redundant headers hidden (the default format) a level gets a row
// of its own only when more than one of its columns shows a header; a column the user hid
// shows none, so the regions' hidden "Area geografica" gives them no row the categories lack.
TEST(LevelOrderHeaders, EachLevelShowsTheSameHeaderRowWhicheverComesFirst) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  // The program's own preferences: its default sheet format hides redundant headers.
  f.Prefs.CreateObjects();
  const TSResetLevelOrderPrefs resetOrder;
  TSRequestFrame& design = *f.Frame().RequestFrame;
  TSRequestFrameDriver hands(design);
  ASSERT_TRUE(hands.DoubleClick(TSVirtualTreeKind::vtkEntities, u"CATEGORIA"_s));
  ASSERT_EQ(hands.Codes(TSVirtualTreeKind::vtkLevels), (QStringList{u"REGIONE"_s, u"CATEGORIA"_s}));

  // The header row of each level, the first one as the view page opens and the second one
  // after a drill into the first row.
  const auto readBoth = [&](const char* AWhen, const QString& AFirstCode) {
    SCOPED_TRACE(AWhen);
    std::map<QString, QStringList> headers;
    f.Frame().SetPageMode(TSPageMode::pmView);
    QCoreApplication::processEvents();
    TSResponseSheetFrame* frame = CurrentSheetFrame(f);
    if (!frame) {
      ADD_FAILURE() << "no sheet on the view page";
      return headers;
    }
    frame->resize(1000, 600);
    frame->UpdateView();
    TSResponseSheet& sheet = *frame->ResponseSheet();
    TSLevel* first = frame->BottomGridLevel()->Level;
    if (!first || !first->ChildLevel || !first->LevelEntity()) {
      ADD_FAILURE() << "not two levels";
      return headers;
    }
    // The sheet's column header row names the description and the amount above every level.
    const QStringList texts = TSGridReader(*frame->grGrid, sheet).AllTexts();
    for (const QString& header : {u"Descrizione"_s, u"Assoluto (Euro)"_s})
      EXPECT_TRUE(texts.contains(header)) << header.toStdString();
    EXPECT_EQ(first->LevelEntity()->GetCode(), AFirstCode) << "the levels in the tree's order";
    headers[first->LevelEntity()->GetCode()] = LevelHeaderTexts(*frame, first);
    EXPECT_TRUE(DrillIntoFirstRow(*frame));
    TSLevel* second = frame->BottomGridLevel()->Level;
    EXPECT_EQ(second, first->ChildLevel) << "the drill reaches the level below";
    if (second && second->LevelEntity()) headers[second->LevelEntity()->GetCode()] = LevelHeaderTexts(*frame, second);
    return headers;
  };
  const std::map<QString, QStringList> before = readBoth("regions first", u"REGIONE"_s);

  // CATEGORIA dragged above REGIONE in the levels tree, and the query run again.
  f.Frame().SetPageMode(TSPageMode::pmDesign);
  ASSERT_TRUE(DragLevelAbove(design, u"CATEGORIA"_s, u"REGIONE"_s));
  ASSERT_EQ(hands.Codes(TSVirtualTreeKind::vtkLevels), (QStringList{u"CATEGORIA"_s, u"REGIONE"_s}));
  const std::map<QString, QStringList> after = readBoth("categories first", u"CATEGORIA"_s);

  // The regions' "Area geografica" shown (as the column menu's Visualizza shows it): now two
  // of their columns show a header, and the regions' block gets a header row of its own.
  TSResponseSheetFrame* frame = CurrentSheetFrame(f);
  ASSERT_NE(frame, nullptr);
  TSLevel* regions = nullptr;
  for (const auto& level : frame->ResponseSheet()->Levels)
    if (level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) regions = level.get();
  ASSERT_NE(regions, nullptr);
  ASSERT_EQ(frame->BottomGridLevel()->Level, regions) << "the regions of the first category";
  TSColumn* area = nullptr;
  for (const auto& group : frame->ResponseSheet()->ItemsSection()->SliceGroups)
    if (TSSliceSector* sector = group->RightSlice ? group->RightSlice->Sector(regions->Id) : nullptr)
      for (TSColumn* column : sector->Columns)
        if (column->IsDisplayColumn() && column->GetKind() == TSColumnKind::ckOptional) area = column;
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->GetVisible());
  frame->ToggleBandObjectVisibility(area);
  frame->UpdateView();
  ASSERT_EQ(frame->BottomGridLevel()->Level, regions);
  const QStringList regionHeaders = LevelHeaderTexts(*frame, regions);
  for (const QString& header : {u"Descrizione"_s, u"Area geografica"_s, u"Assoluto (Euro)"_s})
    EXPECT_TRUE(regionHeaders.contains(header)) << regionHeaders.join(u" | "_s).toStdString();

  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  for (const auto& [code, texts] : before) {
    SCOPED_TRACE(code.toStdString());
    // Neither level shows more than its description and the amount: no row of its own.
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u" | "_s).toStdString();
    EXPECT_EQ(after.at(code), texts) << after.at(code).join(u" | "_s).toStdString();
  }
}
