// Building and laying out the layer tree: positions, band and strip layout, cell lines,
// aligned heights, paint rectangles with fixed and scrolled bands, and hit tests.
#include <gtest/gtest.h>

#include "gridfixture.h"

namespace ulmaro::test {
namespace {

using enum TSGridLayerState;

TEST_F(GridTest, PositionsFollowTheOrderOfCreation) {
  TSGridBand* root = Grid->GridBand.get();
  TSGridBand* a = TSGridBand::Create(root, -1, 10, false);
  TSGridBand* b = TSGridBand::Create(root, -1, 10, false);
  EXPECT_EQ(a->Position, 0);
  EXPECT_EQ(b->Position, 1);
  EXPECT_TRUE(root->States.Contains(glsChildrenSorted));
  // A position below the last one makes the parent sort at the next arrange.
  TSGridBand* c = TSGridBand::Create(root, 5, 30, false);
  TSGridBand* d = TSGridBand::Create(root, 3, 20, false);
  EXPECT_FALSE(root->States.Contains(glsChildrenSorted));
  Grid->GridBandUpdated();
  EXPECT_TRUE(root->States.Contains(glsChildrenSorted));
  EXPECT_EQ(root->Children[2].get(), d);
  EXPECT_EQ(d->BoundsRect().Left, 20);
  EXPECT_EQ(c->BoundsRect().Left, 40);
  // After Clear, -1 goes on after the highest position handed out.
  root->Clear();
  EXPECT_TRUE(root->Children.empty());
  EXPECT_EQ(TSGridBand::Create(root, -1, 10, false)->Position, 4);
  // Children inherit scrolling and count their depth.
  TSGridBand* group = TSGridBand::Create(root, -1, 0, false);
  group->States.Include(glsScrollable);
  TSGridBand* child = TSGridBand::Create(group, -1, 10, false);
  EXPECT_TRUE(child->States.Contains(glsScrollable));
  EXPECT_EQ(child->BackPosition, 2);
}

TEST_F(GridTest, BandsAndStripsLayOutEdgeToEdge) {
  const TSSampleGrid s = Build();
  EXPECT_EQ(s.Indicator->BoundsRect().Left, 0);
  EXPECT_EQ(s.Item->BoundsRect().Left, 20);
  EXPECT_EQ(s.Group->BoundsRect().Left, 120);
  EXPECT_EQ(s.Group->BoundsRect().Right, 360);
  EXPECT_EQ(s.Columns[2]->BoundsRect().Left, 280);
  EXPECT_EQ(Grid->GridStripRight(), 360);
  // The root band spans the control; every band reaches down to the last row.
  EXPECT_EQ(Grid->GridBand->BoundsRect().Right, 400);
  const int h = LineHeight();
  EXPECT_EQ(s.Header->BoundsRect(), TRect(0, 0, 360, h));
  EXPECT_EQ(s.Body->BoundsRect().Top, h);
  EXPECT_EQ(s.Body->Height(), 8 * h);
  EXPECT_EQ(s.Body->Row(2)->BoundsRect(), TRect(0, 2 * h, 360, 3 * h));
  EXPECT_EQ(s.Columns[1]->BoundsRect().Bottom, 9 * h);
  // Row tops are relative to their set; paint rectangles are in client coordinates.
  EXPECT_EQ(s.Body->Row(2)->PaintRect(), TRect(0, 3 * h, 360, 4 * h));
  EXPECT_EQ(s.Body->TopRowIndex(), 0);
  EXPECT_EQ(s.Body->GetGridRow(3), s.Body->Row(3));
  EXPECT_EQ(s.Body->GetGridRow(30), nullptr);
}

TEST_F(GridTest, SectorLinesAnchorsAndAlignedHeights) {
  TSGridBand* band = TSGridBand::Create(Grid->GridBand.get(), -1, 200, false);
  TSGridBand* other = TSGridBand::Create(Grid->GridBand.get(), -1, 200, false);
  Grid->GridBandUpdated();
  TSGridRowSet* set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 1, {}, -1);
  TSGridRow* row = TSGridRow::Create(set, 0);
  row->Options.Include(TSGridLayerOption::gloAlignedHeight);
  row->SeparatorHeight = 4;
  TSGridSector* sector = TSGridSector::Create(row, band, &Style);
  // Two lines: a, b on line 0; c alone on line 1 and floating.
  auto* a = TSGridCell::Create<TSTextGridCell>(sector, -1, 50, 0, 0);
  auto* c = TSGridCell::Create<TSTextGridCell>(sector, -1, 70, 0, 1);
  auto* b = TSGridCell::Create<TSTextGridCell>(sector, 120, 30, 1, 0);
  c->Options.Include(TSGridCellOption::gcoCanFloat);
  c->SetContentHeight(30);
  // The other sector's second cell is taller: aligned rows give both the taller content.
  TSGridSector* second = TSGridSector::Create(row, other, &Style);
  auto* x = TSGridCell::Create<TSTextGridCell>(second, -1, 40, 0, 0);
  TSGridCell::Create<TSTextGridCell>(second, -1, 40, 1, 0);
  auto* y = TSGridCell::Create<TSTextGridCell>(second, -1, 40, 0, 1);
  y->SetContentHeight(50);
  Grid->GridStripUpdated();
  const int margins = Painter().DCTopMargin + Painter().DCBottomMargin;
  EXPECT_EQ(sector->Cell(0), a);
  EXPECT_EQ(sector->Cell(1), b);
  EXPECT_EQ(sector->Cell(2), c);
  EXPECT_EQ(a->Anchors(), (TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop}));
  EXPECT_EQ(b->Anchors(), (TAnchors{TAnchorKind::akTop, TAnchorKind::akRight}));
  EXPECT_EQ(c->Anchors(), (TAnchors{TAnchorKind::akLeft, TAnchorKind::akBottom}));
  // A fixed left keeps its place; the cursor still advances by the width.
  EXPECT_EQ(b->BoundsRect().Left, 120);
  EXPECT_EQ(sector->Width(), 80);
  EXPECT_EQ(sector->LastTopPosition, 1);
  EXPECT_EQ(c->BoundsRect().Top, margins);
  EXPECT_EQ(c->ContentHeight(), 50);
  EXPECT_EQ(x->ContentHeight(), 0);
  EXPECT_EQ(sector->Heights(), (std::vector<int>{margins, margins + 50}));
  EXPECT_EQ(row->Height(), 2 * margins + 50 + 4);
}

TEST_F(GridTest, RowsAreNeverLowerThanTheirMinimumAndSeparatorsOnlyAfterSeveralLines) {
  TSGridBand* band = TSGridBand::Create(Grid->GridBand.get(), -1, 100, false);
  Grid->GridBandUpdated();
  TSGridRowSet* set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 2, {}, 50);
  TSGridRow* row = TSGridRow::Create(set, 0);
  row->MinHeight = 40;
  row->SeparatorHeight = 6;
  TSGridCell::Create<TSTextGridCell>(TSGridSector::Create(row, band, &Style), -1, -1, 0, 0);
  Grid->GridStripUpdated();
  EXPECT_EQ(row->Height(), 40);
  EXPECT_EQ(row->SeparatorHeight, 0);
  // A row set created with a height keeps it.
  EXPECT_EQ(set->Height(), 50);
}

TEST_F(GridTest, ScrolledBandsStayRightOfTheFixedOnes) {
  const TSSampleGrid s = Build(100, 0, -100);
  EXPECT_EQ(Grid->FixedRect().Right, 120);
  EXPECT_EQ(s.Columns[0]->PaintRect().Left, 20);
  EXPECT_EQ(s.Columns[0]->VisibleRect().Left, 120);
  EXPECT_EQ(s.Columns[1]->PaintRect().Left, 100);
  EXPECT_EQ(s.Columns[1]->VisibleRect().Left, 120);
  TSGridRow* row = s.Body->Row(0);
  const int y = row->PaintRect().Top + 2;
  // Over the fixed item band the item cell is hit, never the scrolled column under it.
  TSGridCell* hit = Grid->GetGridCell({110, y});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GridBand(), s.Item);
  EXPECT_EQ(Grid->GetGridCell({125, y})->GridBand(), s.Columns[1]);
  EXPECT_EQ(Grid->GetGridSector({5, y})->GridBand(), s.Indicator);
  // The indicator sector has no cell: its whole visible area is filler.
  EXPECT_EQ(Grid->GetGridCell({5, y}), nullptr);
  EXPECT_EQ(Grid->GetGridSector({5, y})->FillerRects().size(), 1u);
  // Cells stretch to their band's right edge and cover it: no filler.
  EXPECT_TRUE(row->GridSectors[1]->FillerRects().empty());
  // A numeric text that would start under the fixed bands shows ellipses, never a cut
  // number that reads as another amount; its hint gives it whole.
  auto* cut = static_cast<TSNumericTextGridCell*>(row->GridSectors[2]->Cell(0));
  EXPECT_LT(cut->ContentRect().Right - cut->TextExtent(), 120);
  EXPECT_LT(cut->TextExtent(), cut->ContentRect().Width()) << "it would fit its cell";
  EXPECT_TRUE(cut->PaintText().startsWith(QChar(0x2026)));
  EXPECT_EQ(cut->HintText(), cut->Text());
  auto* whole = static_cast<TSNumericTextGridCell*>(row->GridSectors[3]->Cell(0));
  EXPECT_EQ(whole->PaintText(), whole->Text());
  EXPECT_EQ(whole->HintText(), QString());
  EXPECT_EQ(Grid->FindGridBand(Grid->GridBand.get(), {250, y}), s.Columns[2]);
  EXPECT_EQ(Grid->GetGridCell({450, y}), nullptr);
}

TEST_F(GridTest, CellsBeyondTheControlAreHidden) {
  Grid->resize(200, 200);
  const TSSampleGrid s = Build();
  TSGridCell* beyond = s.Body->Row(0)->GridSectors[4]->Cell(0);
  EXPECT_TRUE(beyond->States.Contains(TSGridCellState::gcsHidden));
  EXPECT_FALSE(s.Body->Row(0)->GridSectors[2]->Cell(0)->States.Contains(TSGridCellState::gcsHidden));
}

TEST_F(GridTest, SeparatorBandsLeadToTheCellBeforeThem) {
  TSGridBand* a = TSGridBand::Create(Grid->GridBand.get(), -1, 60, false);
  TSGridBand* sep1 = TSGridBand::Create(Grid->GridBand.get(), -1, 4, false);
  TSGridBand* sep2 = TSGridBand::Create(Grid->GridBand.get(), -1, 4, false);
  TSGridBand* b = TSGridBand::Create(Grid->GridBand.get(), -1, 60, false);
  sep1->Options.Include(TSGridLayerOption::gloSeparator);
  sep2->Options.Include(TSGridLayerOption::gloSeparator);
  Grid->GridBandUpdated();
  TSGridRowSet* set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 1, {}, -1);
  TSGridRow* row = TSGridRow::Create(set, 0);
  auto* cellA = TSGridCell::Create<TSTextGridCell>(TSGridSector::Create(row, a, &Style), -1, -1, 0, 0);
  TSGridCell::Create<TSTextGridCell>(TSGridSector::Create(row, b, &Style), -1, -1, 0, 0);
  Grid->GridStripUpdated();
  Grid->CalculatePaintRects();
  EXPECT_EQ(Grid->GetGridCellBeforeSeparator({66, 5}), cellA);
  EXPECT_EQ(Grid->GetGridCellBeforeSeparator({61, 5}), cellA);
  EXPECT_EQ(Grid->GetGridCellBeforeSeparator({300, 5}), nullptr);
}

}  // namespace
}  // namespace ulmaro::test

namespace ulmaro::test {
namespace {

TEST_F(GridTest, LockingNestsNeverGoesBelowZeroAndSilencesFocusEvents) {
  const TSSampleGrid s = Build();
  QStringList got;
  Grid->OnFocusedRowChanged = [&](TSGridRow*) { got << "focus"; };
  Grid->OnRowSetEnter = [&](TSGridRowSet*) { got << "enter"; };
  Grid->EndUpdate();
  EXPECT_FALSE(Grid->Locked());
  Grid->BeginUpdate();
  Grid->BeginUpdate();
  Grid->EndUpdate();
  EXPECT_TRUE(Grid->Locked());
  Grid->SetFocusedGridRow(s.Body->Row(1));
  EXPECT_EQ(Grid->FocusedGridRow(), s.Body->Row(1));
  EXPECT_TRUE(got.isEmpty());
  Grid->EndUpdate();
  Grid->SetFocusedGridRow(s.Body->Row(2));
  EXPECT_EQ(got, (QStringList{"focus"}));
  // Clear forgets every item but keeps the row index the owner is to focus next.
  Grid->SetContextGridCell(s.Body->Row(2)->GridSectors[1]->Cell(0));
  Grid->Clear();
  EXPECT_EQ(Grid->FocusedGridRow(), nullptr);
  EXPECT_EQ(Grid->FocusedGridRowSet(), nullptr);
  EXPECT_EQ(Grid->ContextGridCell(), nullptr);
  EXPECT_EQ(Grid->FocusedRowIndex(), 2);
  EXPECT_TRUE(Grid->GridStrip->Children.empty());
}

}  // namespace
}  // namespace ulmaro::test
