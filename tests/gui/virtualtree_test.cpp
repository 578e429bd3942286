// The virtual tree: its model under Qt's model tester, sizes, checks, visibility,
// expansion, sorting, best fit and the label click.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/dragobject.h"
#include "gui/menus.h"
#include "gui/resources.h"
#include "gui/virtualtree.h"

using namespace Qt::StringLiterals;

namespace {

// Regions with provinces with towns, all with check boxes.
void Fill(TSVirtualTree& ATree) {
  // The order is deliberately not alphabetical, so that a sort shows; unsorted, the tests find
  // Veneto, Abruzzo and Lazio at Child(0), Child(1) and Child(2). The whole is 3 regions, 6
  // provinces and 12 towns, with names such as "Veneto P1 T0".
  for (const QString& region : {u"Veneto"_s, u"Abruzzo"_s, u"Lazio"_s}) {
    TSVirtualNode* r = ATree.AddChild(nullptr, {region, u"regione"_s});
    r->CheckType = TSCheckType::ctCheckBox;
    for (int p = 0; p < 2; ++p) {
      TSVirtualNode* province = ATree.AddChild(r, {region + u" P"_s + QString::number(p), u"provincia"_s});
      province->CheckType = TSCheckType::ctCheckBox;
      for (int t = 0; t < 2; ++t) {
        TSVirtualNode* town = ATree.AddChild(province, {province->Texts[0] + u" T"_s + QString::number(t)});
        town->CheckType = TSCheckType::ctCheckBox;
      }
    }
  }
}

TEST(VirtualTree, ModelPassesTheModelTesterThroughChanges) {
  TSVirtualTree tree;
  tree.Model().SetColumns({u"Nome"_s, u"Descrizione"_s});
  // Attached before the tree is filled, so every insertion, sort, check and removal below is
  // verified as it happens. In Fatal mode the first inconsistency ends the run, which is why the
  // test itself expects so little.
  QAbstractItemModelTester tester(&tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  Fill(tree);
  tree.Init();
  tree.DefaultHeaderClick(0);
  tree.DefaultHeaderClick(0);
  tree.Model().SetCheckState(tree.RootNode()->Child(0)->Child(0), Qt::Checked);
  tree.Model().DeleteNode(tree.RootNode()->Child(1));
  tree.Clear();
  EXPECT_EQ(tree.Model().rowCount(), 0);
}

// A rebuild replaces every node in one reset: the view hears of no insertion or removal,
// shows the new nodes from their first row, and takes the hidden rows and expansions set
// after it; later insertions are told again.
TEST(VirtualTree, ARebuildReachesTheViewInOneReset) {
  TSVirtualTree tree;
  tree.Model().SetColumns({u"Nome"_s, u"Descrizione"_s});
  tree.Init();
  Fill(tree);
  QAbstractItemModelTester tester(&tree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  tree.resize(300, 400);
  tree.show();
  // Gives the view an old state to lose: an expanded Lazio and a scrolled position. Neither may
  // survive the rebuild.
  tree.SetExpanded(tree.RootNode()->Child(2), true);
  tree.scrollToBottom();
  QApplication::processEvents();
  // The spies start after the first fill, so they count only what the rebuild and the later
  // insertion announce.
  QSignalSpy inserted(&tree.Model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&tree.Model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&tree.Model(), &QAbstractItemModel::modelReset);
  tree.Model().BeginRebuild();
  EXPECT_EQ(tree.RootNode()->ChildCount(), 0) << "the old nodes are gone";
  Fill(tree);
  // A deletion within the rebuild is covered by the same reset. Abruzzo goes, so Lazio moves from
  // Child(2) to Child(1).
  tree.Model().DeleteNode(tree.RootNode()->Child(1));
  tree.Model().EndRebuild();
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(reset.count(), 1);
  ASSERT_EQ(tree.Model().rowCount(), 2);
  TSVirtualNode* veneto = tree.RootNode()->Child(0);
  TSVirtualNode* lazio = tree.RootNode()->Child(1);
  EXPECT_EQ(tree.Model().Text(lazio, 0), u"Lazio"_s);
  EXPECT_FALSE(tree.IsExpanded(lazio)) << "the new nodes start collapsed";
  tree.SetVisible(veneto, false);
  tree.SetExpanded(lazio, true);
  QApplication::processEvents();
  const QModelIndex lazioIndex = tree.Model().IndexOf(lazio);
  EXPECT_EQ(tree.visualRect(lazioIndex).top(), 0) << "the hidden row takes no room";
  // The first province lies directly below Lazio only if the view itself, and not just the node,
  // took the expansion.
  EXPECT_EQ(tree.indexBelow(lazioIndex), tree.Model().IndexOf(lazio->Child(0)));
  tree.AddChild(nullptr, {u"Molise"_s});
  EXPECT_EQ(inserted.count(), 1);
}

TEST(VirtualTree, DefaultNodeHeightFollowsFontAndDensity) {
  // The three results fit a text height plus 4 at density 96 and plus 8 at 192, with a floor of
  // 18: 15 + 4 = 19, 10 + 4 = 14 raised to 18, and 15 + 8 = 23.
  EXPECT_EQ(TSVirtualTree::ComputeDefaultNodeHeight(96, 15), 19);
  EXPECT_EQ(TSVirtualTree::ComputeDefaultNodeHeight(96, 10), 18);
  EXPECT_EQ(TSVirtualTree::ComputeDefaultNodeHeight(192, 15), 23);
  // Images must fit the row less 2 pixels: a row of 19 leaves 17, which snaps down to 16.
  EXPECT_EQ(SnapImageSize(19 - 2), 16);
  TSVirtualTree tree;
  tree.Init();
  EXPECT_EQ(tree.ImageSize(), SnapImageSize(tree.DefaultNodeHeight() - 2));
  EXPECT_EQ(tree.header()->height(), tree.DefaultNodeHeight());
}

TEST(VirtualTree, ModesSetHeaderBehaviour) {
  TSVirtualTree list;
  // Set before Init, which is what applies the mode to the header and the root decoration.
  list.Mode = TSVirtualTreeMode::vtmListBox;
  list.Init();
  EXPECT_TRUE(list.header()->sectionsClickable());
  EXPECT_TRUE(list.header()->sectionsMovable());
  EXPECT_FALSE(list.rootIsDecorated());
  TSVirtualTree tree;
  tree.Init();
  EXPECT_FALSE(tree.header()->sectionsClickable());
  EXPECT_TRUE(tree.rootIsDecorated());
}

TEST(VirtualTree, ShowCheckedOnlyShowsTheWayToCheckedNodes) {
  TSVirtualTree tree;
  Fill(tree);
  tree.Init();
  // The town "Lazio P1 T0" is the only node checked, so just its province and region have a reason
  // to stay visible.
  TSVirtualNode* town = tree.RootNode()->Child(2)->Child(1)->Child(0);
  tree.SetChecked(town, true);
  tree.ShowCheckedOnly(true);
  EXPECT_TRUE(town->Visible);
  EXPECT_TRUE(town->Parent->Visible);
  EXPECT_TRUE(town->Parent->Parent->Visible);
  EXPECT_FALSE(tree.RootNode()->Child(0)->Visible);
  EXPECT_FALSE(tree.RootNode()->Child(2)->Child(0)->Visible);
  // The node's flag and the view's hidden row are separate states and must agree, so both are
  // checked.
  EXPECT_TRUE(tree.isRowHidden(0, {}));
  EXPECT_FALSE(tree.isRowHidden(2, {}));
  tree.ShowCheckedOnly(false);
  EXPECT_TRUE(tree.RootNode()->Child(0)->Visible);
  // The one check that was set sits two levels below Lazio; showing all the nodes again has not
  // cleared it.
  EXPECT_TRUE(tree.HasCheckedChildren(tree.RootNode()->Child(2)));
  EXPECT_FALSE(tree.HasCheckedChildren(tree.RootNode()->Child(0)));
}

TEST(VirtualTree, ExpandUntilLevelOpensExactlyThatManyLevels) {
  TSVirtualTree tree;
  Fill(tree);
  tree.Init();
  tree.ExpandUntilLevel(0);
  EXPECT_FALSE(tree.IsExpanded(tree.RootNode()->Child(0)));
  // Level 1 opens the regions and leaves their provinces closed.
  tree.ExpandUntilLevel(1);
  EXPECT_TRUE(tree.IsExpanded(tree.RootNode()->Child(0)));
  EXPECT_FALSE(tree.IsExpanded(tree.RootNode()->Child(0)->Child(0)));
  int collapsed = 0;
  tree.OnFullCollapsed = [&](TSVirtualTree*, TSVirtualNode*) { ++collapsed; };
  // Refusing here stops the whole expansion: the provinces stay closed, while the regions opened
  // above are left as they are.
  tree.OnFullExpanding = [](TSVirtualTree*, TSVirtualNode*, bool& AAllowed) { AAllowed = false; };
  tree.FullExpand(nullptr);
  EXPECT_FALSE(tree.IsExpanded(tree.RootNode()->Child(0)->Child(0)));
  tree.FullCollapse(nullptr);
  // Told once for the whole call, not once for each of the 21 nodes.
  EXPECT_EQ(collapsed, 1);
}

TEST(VirtualTree, HeaderClickSortsAscendingThenDescending) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListView;
  Fill(tree);
  tree.Init();
  tree.DefaultHeaderClick(1);  // another column: ascending on it
  tree.DefaultHeaderClick(0);
  EXPECT_EQ(tree.SortDirection(), Qt::AscendingOrder);
  EXPECT_EQ(tree.RootNode()->Child(0)->Texts[0], u"Abruzzo"_s);
  // The same column again reverses the order, so the names run Veneto, Lazio, Abruzzo.
  tree.DefaultHeaderClick(0);
  EXPECT_EQ(tree.SortDirection(), Qt::DescendingOrder);
  EXPECT_EQ(tree.RootNode()->Child(0)->Texts[0], u"Veneto"_s);
}

TEST(VirtualTree, BestFitCapsTheColumns) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListView;
  tree.Model().SetColumns({u"Nome"_s, u"Descrizione"_s});
  // Texts of 300 wide letters exceed any cap, so the caps alone decide the widths: 400 for the
  // first column and at most 200 for the second. The short row after it must not pull them down.
  tree.AddChild(nullptr, {QString(300, u'M'), QString(300, u'W')});
  tree.AddChild(nullptr, {u"corto"_s, u"corto"_s});
  tree.Init();
  tree.ApplyBestFit();
  EXPECT_EQ(tree.columnWidth(0), 400);
  EXPECT_LE(tree.columnWidth(1), 200);
}

TEST(VirtualTree, BranchStatesAndQueries) {
  TSVirtualTree tree;
  Fill(tree);
  tree.Init();
  TSVirtualNode* town = tree.RootNode()->Child(0)->Child(0)->Child(0);
  tree.SetChecked(town->Parent, true);
  // Asked of the town, yet the checked state comes from its province, so the answer covers more of
  // the branch than the node itself.
  const TSCheckStates states = tree.GetBranchCheckStates(town);
  EXPECT_TRUE(states.Contains(TSCheckState::csCheckedNormal));
  EXPECT_TRUE(states.Contains(TSCheckState::csUncheckedNormal));
  EXPECT_EQ(tree.GetLastRootNode()->Texts[0], u"Lazio"_s);
  tree.SetSelected(town->Parent, true);
  EXPECT_TRUE(tree.HasSelectedParent(town));
  EXPECT_FALSE(tree.HasSelectedParent(tree.RootNode()->Child(1)));
}

// Checks travel both ways. One checked child of two makes the parent partial, and checking the
// parent checks the child that was still clear. The model does this alone, with neither Init nor a
// shown view.
TEST(VirtualTree, TriStateParentsFollowTheirChildren) {
  TSVirtualTree tree;
  TSVirtualNode* parent = tree.AddChild(nullptr, {u"Tutti"_s});
  parent->CheckType = TSCheckType::ctTriStateCheckBox;
  TSVirtualNode* a = tree.AddChild(parent, {u"A"_s});
  TSVirtualNode* b = tree.AddChild(parent, {u"B"_s});
  a->CheckType = b->CheckType = TSCheckType::ctCheckBox;
  tree.Model().SetCheckState(a, Qt::Checked);
  EXPECT_EQ(parent->CheckState, Qt::PartiallyChecked);
  tree.Model().SetCheckState(parent, Qt::Checked);
  EXPECT_EQ(b->CheckState, Qt::Checked);
}

TEST(VirtualTree, LabelClickRaisesNodeClickOnceAndNotWithCtrl) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListBox;
  tree.AddChild(nullptr, {u"Primo"_s});
  tree.AddChild(nullptr, {u"Secondo"_s});
  tree.Init();
  tree.resize(300, 200);
  tree.show();
  // The label rectangles and the mouse positions mean something only once the window is exposed
  // and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  int clicks = 0;
  tree.OnNodeClick = [&](TSVirtualTree*, TSVirtualNode*) { ++clicks; };
  const QPoint first = tree.NodeLabelRect(tree.RootNode()->Child(0)).center();
  const QPoint second = tree.NodeLabelRect(tree.RootNode()->Child(1)).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, first);
  EXPECT_EQ(clicks, 1);
  // A Ctrl click serves the selection, so the count must stay at 1.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, first);
  EXPECT_EQ(clicks, 1);
  // Pressing on one label and releasing on another is a click on neither.
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, first);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(clicks, 1);
}

TEST(VirtualTree, ClickOnEmptySpaceKeepsTheSelectionWhenAlwaysSelected) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListBox;
  tree.AlwaysSelected = true;
  tree.AddChild(nullptr, {u"Solo"_s});
  tree.Init();
  tree.resize(300, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  tree.SetSelected(tree.RootNode()->Child(0), true);
  // The point is 180 pixels down, well below the only row, where a plain Qt view would clear the
  // selection.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(150, 180));
  EXPECT_TRUE(tree.IsSelected(tree.RootNode()->Child(0)));
}

TEST(VirtualTree, IncludeAndExcludeFollowTheSelectedChecks) {
  TSVirtualTree tree;
  Fill(tree);
  tree.Init();
  QAction include, exclude;
  // Without a tree both items are hidden. A new QAction is visible, so the call has to do this
  // itself.
  UpdateIncludeExcludeItems(nullptr, &include, &exclude);
  EXPECT_FALSE(include.isVisible());
  EXPECT_FALSE(exclude.isVisible());
  tree.SetSelected(tree.RootNode()->Child(0), true);
  UpdateIncludeExcludeItems(&tree, &include, &exclude);
  // The selected region is unchecked, so it can only be included.
  EXPECT_TRUE(include.isVisible());
  EXPECT_FALSE(exclude.isVisible());
}


}  // namespace

namespace {

TEST(VirtualTree, AutoWidthSharesSpareRoomWithCutColumnsUpToTheirContent) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListView;
  tree.Model().SetColumns({u"Nome"_s, u"Descrizione"_s});
  tree.AddChild(nullptr, {u"breve"_s, QString(120, u'x')});
  tree.Init();
  tree.resize(900, 300);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  const int content = tree.fontMetrics().horizontalAdvance(QString(120, u'x')) + 40;  // text and margins
  // Guards the premise: the text alone must be wider than 200, or the column would not be cut and
  // could have nothing to gain from the spare width.
  ASSERT_GT(content, 240);
  tree.AdjustColumnsWidth();
  EXPECT_GT(tree.columnWidth(1), 200);      // took part of the spare width
  EXPECT_LE(tree.columnWidth(1), content);  // never more than it needs
  tree.ShowDescriptionColumn(false);
  EXPECT_TRUE(tree.isColumnHidden(1));
}

}  // namespace

namespace {

TEST(VirtualTree, IncrementalSearchFindsTheFirstNodeBeginningWithTheText) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListBox;
  for (const QString& name : {u"Ancona"_s, u"Bari"_s, u"Bergamo"_s}) tree.AddChild(nullptr, {name});
  tree.Init();
  // Case is ignored, and Bari is passed over because it shares only the first letter.
  tree.keyboardSearch(u"be"_s);
  EXPECT_EQ(tree.FocusedNode()->Texts[0], u"Bergamo"_s);
  // The handler takes over the comparison: 0 means the node matches and any other value that it
  // does not. This one ignores the typed text.
  tree.OnIncrementalSearch = [](const TSVirtualNode* ANode, const QString&) {
    return ANode->Texts[0] == u"Ancona"_s ? 0 : 1;
  };
  tree.setCurrentIndex(tree.Model().index(0, 0));
  tree.keyboardSearch(u"x"_s);
  EXPECT_EQ(tree.FocusedNode()->Texts[0], u"Ancona"_s);
}

}  // namespace

namespace {

// Qt's drag events over a tree from another control of ours reach the owner with the node
// and the drop mode under the pointer; a drag of outside data stays with the view.
TEST(VirtualTree, DragsOfOtherControlsReachTheOwner) {
  TSVirtualTree tree;
  tree.Mode = TSVirtualTreeMode::vtmListBox;
  for (const QString& name : {u"Ancona"_s, u"Bari"_s}) tree.AddChild(nullptr, {name});
  tree.Init();
  tree.setAcceptDrops(true);
  // The events below are sent to the viewport and not to the tree, so it must accept drops too.
  tree.viewport()->setAcceptDrops(true);
  tree.resize(200, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  TSVirtualNode* bari = tree.RootNode()->Child(1);
  QList<QPair<TSVirtualNode*, TSDropMode>> overs;
  QList<QPair<TSVirtualNode*, TSDropMode>> drops;
  tree.OnDragOver = [&](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode AMode, bool& AAccept) {
    overs << qMakePair(ATarget, AMode);
    AAccept = ATarget != nullptr;  // only onto a node
  };
  tree.OnDragDrop = [&](TSVirtualTree*, TSVirtualNode* ATarget, TSDropMode AMode) { drops << qMakePair(ATarget, AMode); };
  const QRect row = tree.visualRect(tree.Model().IndexOf(bari));
  // 20 pixels under the last row, still inside the tree but over no node.
  const QPoint below(10, row.bottom() + 20);
  QMimeData data;
  const auto send = [&](QEvent::Type AType, const QPoint& AAt) {
    // QDragMoveEvent derives from QDropEvent, so with the type passed in it can stand for a move
    // or a drop. The result tells whether the tree accepted it.
    QDragMoveEvent event(AAt, Qt::MoveAction, &data, Qt::LeftButton, {}, AType);
    QApplication::sendEvent(tree.viewport(), &event);
    return event.isAccepted();
  };

  const auto enter = [&] {
    QDragEnterEvent event(row.center(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &event);
    return event.isAccepted();
  };

  // Outside data: the owner hears nothing.
  enter();
  send(QEvent::DragMove, row.center());
  send(QEvent::Drop, row.center());
  EXPECT_TRUE(overs.isEmpty());
  EXPECT_TRUE(drops.isEmpty());

  TSDragObjectEx other(nullptr);
  // From here the tree sees a drag of ours in progress, and the same events that stayed with the
  // view above now reach the handlers.
  TSDragObjectEx::SetCurrent(&other);
  EXPECT_TRUE(enter());
  const struct {
    QPoint At;
    TSVirtualNode* Target;
    TSDropMode Mode;
    bool Accepted;
  } places[] = {
      {{row.center().x(), row.top()}, bari, TSDropMode::dmAbove, true},
      {row.center(), bari, TSDropMode::dmOnNode, true},
      {{row.center().x(), row.bottom()}, bari, TSDropMode::dmBelow, true},
      {below, nullptr, TSDropMode::dmNowhere, false},
  };
  for (const auto& place : places) {
    // Emptied for each place, so that exactly one call is expected and overs[0] belongs to this
    // move.
    overs.clear();
    EXPECT_EQ(send(QEvent::DragMove, place.At), place.Accepted);
    ASSERT_EQ(overs.size(), 1);
    EXPECT_EQ(overs[0].first, place.Target);
    EXPECT_EQ(overs[0].second, place.Mode);
  }
  // Passing over places drops nothing; a drop where the owner accepts is told once.
  EXPECT_TRUE(drops.isEmpty());
  // The last place in the table was refused, so the pointer goes back over Bari before the drop.
  EXPECT_TRUE(send(QEvent::DragMove, row.center()));
  EXPECT_TRUE(send(QEvent::Drop, row.center()));
  ASSERT_EQ(drops.size(), 1);
  EXPECT_EQ(drops[0], qMakePair(bari, TSDropMode::dmOnNode));
  // The drop also ends the marking of a target node.
  EXPECT_EQ(tree.DropTargetNode(), nullptr);
  // The drag object is a local, so the global must not keep pointing at it after the test.
  TSDragObjectEx::SetCurrent(nullptr);
}

}  // namespace

namespace {

// Destroying a tree leaves its header as it stands: at a shutdown whose display is gone
// the header must not lay its sections out again.
TEST(VirtualTree, DestructionDoesNotRebuildTheHeader) {
  // Made on the heap so that the test decides when the destructor runs.
  auto* tree = new TSVirtualTree;
  tree->Model().SetColumns({u"Codice"_s, u"Descrizione"_s, u"Importo"_s});
  tree->AddChild(nullptr, {u"01"_s, u"Piemonte"_s, u"1"_s});
  tree->show();
  QHeaderView* header = tree->header();
  ASSERT_EQ(header->count(), 3);
  int sectionChanges = 0;
  // Connected once the three sections exist, so only changes during the destruction count. The
  // counter is a local because the header is gone by the time it is read.
  QObject::connect(header, &QHeaderView::sectionCountChanged, [&] { ++sectionChanges; });
  delete tree;
  EXPECT_EQ(sectionChanges, 0);
}

}  // namespace
