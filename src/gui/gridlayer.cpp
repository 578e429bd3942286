// Layout, paint rectangles and row painting of the layer tree.
#include "gui/gridlayer.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "foundation/color.h"
#include "gui/grid.h"
#include "gui/gridcell.h"

// ---------------------------------------------------------------------------- TSGridItem

int TSGridItem::GetHeight() {
  // A stored height of -1 means not measured yet. CalcHeight then fills FHeight, and later calls
  // return the kept value without measuring again.
  if (FHeight == -1) CalcHeight();
  return FHeight;
}

int TSGridItem::GetWidth() {
  if (FWidth == -1) CalcWidth();
  return FWidth;
}

// The intersection equals the item's own rectangle only when no part of it lies outside the grid's
// visible area.
bool TSGridItem::IsFullyVisible() const {
  return FPaintRect.Intersected(FGrid->VisibleRect()) == FPaintRect;
}

// --------------------------------------------------------------------------- TSGridLayer

TSGridLayer::TSGridLayer(TSGrid* AGrid) : TSGridItem(AGrid) {}

// The new layer links to its parent but is not added to the parent's Children; the Create
// functions do that. A negative position means append: with LastChildPosition at 2, passing -1
// yields position 3. BackPosition is the depth in the tree, which BandBefore relies on.
TSGridLayer::TSGridLayer(TSGridLayer* AParent, int APosition) : TSGridItem(AParent->Grid()) {
  Parent = AParent;
  BackPosition = AParent->BackPosition + 1;
  States.Set(TSGridLayerState::glsScrollable,
             AParent->States.Contains(TSGridLayerState::glsScrollable));
  if (APosition < 0) {
    Position = ++AParent->LastChildPosition;
  } else {
    Position = APosition;
    // A position that arrives out of order makes the parent sort before it arranges.
    if (AParent->States.Contains(TSGridLayerState::glsChildrenSorted) &&
        APosition < AParent->LastChildPosition)
      AParent->States.Exclude(TSGridLayerState::glsChildrenSorted);
    AParent->LastChildPosition = APosition;
  }
}

void TSGridLayer::CalcPaintRect() {
  for (auto& child : Children) child->CalcPaintRect();
}

void TSGridLayer::Paint() {
  for (auto& child : Children) child->Paint();
}

// Clearing Children destroys the whole subtree, so raw pointers handed out by the Create functions
// dangle afterwards. The flags shrink to glsChildrenSorted alone, because an empty list is already
// in order.
void TSGridLayer::Clear() {
  Children.clear();
  FBoundsRect = TRect();
  States = {TSGridLayerState::glsChildrenSorted};
}

int TSGridLayer::GetFullyVisibleChildrenCount() const {
  return static_cast<int>(std::count_if(Children.begin(), Children.end(),
                                        [](const auto& child) { return child->IsFullyVisible(); }));
}

// Children with equal positions keep their insertion order. The flag makes repeated calls cheap,
// so code that adds a child out of order has to drop it.
void TSGridLayer::SortChildren() {
  if (States.Contains(TSGridLayerState::glsChildrenSorted)) return;
  std::stable_sort(Children.begin(), Children.end(),
                   [](const auto& a, const auto& b) { return a->Position < b->Position; });
  States.Include(TSGridLayerState::glsChildrenSorted);
}

// ---------------------------------------------------------------------------- TSGridBand

TSGridBand* TSGridBand::Create(TSGridBand* AGridBand, int APosition, int AWidth,
                               bool AApplyLightAdjustment) {
  auto band = std::unique_ptr<TSGridBand>(new TSGridBand(AGridBand, APosition));
  band->FWidth = AWidth;
  band->ApplyLightAdjustment = AApplyLightAdjustment;
  // The raw pointer is taken before the move, which leaves the unique_ptr empty. The parent band
  // owns the new band and the caller only borrows it.
  TSGridBand* result = band.get();
  AGridBand->Children.push_back(std::move(band));
  return result;
}

void TSGridBand::ArrangeChildren() {
  SortChildren();
  int x = FBoundsRect.Left;
  for (auto& child : Children) {
    const int w = child->Width();
    // Bounds are set before the recursion because a child starts laying out its own children at
    // its Left edge. From Left 0, widths 50 and 80 give 0..50 and 50..130, and this band's Right
    // becomes 130. A band without children keeps the Right its parent gave it.
    child->SetBoundsRect({x, FBoundsRect.Top, x + w, FBoundsRect.Bottom});
    child->ArrangeChildren();
    x += w;
    FBoundsRect.Right = x;
  }
  if (!Parent) {
    // The root spans the control while GridStripRight keeps the content width.
    FGrid->SetGridStripRight(FBoundsRect.Right);
    FBoundsRect.Right = FGrid->width();
  }
}

// The bottom comes from the grid strip rather than from the stored rectangle, so a band always
// reaches down to the end of the rows.
TRect TSGridBand::GetBoundsRect() const {
  return {FBoundsRect.Left, FBoundsRect.Top, FBoundsRect.Right,
          FGrid->GridStrip->BoundsRect().Bottom};
}

void TSGridBand::CalcPaintRect() {
  const TRect bounds = BoundsRect();
  if (!Parent) {
    FPaintRect = bounds;
    FVisibleRect = bounds;
  } else if (States.Contains(TSGridLayerState::glsScrollable)) {
    // With a left offset of -30 and a fixed area ending at 100, bounds of 100..180 paint at
    // 70..150 and are visible at 100..150. The fixed edge is read here, so the fixed bands must
    // have gone through IncludeInFixedRect before a scrollable band is visited.
    FPaintRect = bounds.Offset(FGrid->LeftOffset(), 0);
    FVisibleRect = FPaintRect;
    // Scrolled content is seen only right of the fixed bands.
    FVisibleRect.Left = std::max(FVisibleRect.Left, FGrid->FixedRect().Right);
  } else {
    FPaintRect = bounds;
    FVisibleRect = bounds;
    FGrid->IncludeInFixedRect(FPaintRect);
  }
  TSGridLayer::CalcPaintRect();
}

// Only the horizontal extent counts, as a band is as tall as the whole grid strip.
bool TSGridBand::IsFullyVisible() const {
  const TRect& v = FGrid->VisibleRect();
  return FPaintRect.Left >= v.Left && FPaintRect.Right <= v.Right;
}

// --------------------------------------------------------------------------- TSGridStrip

void TSGridStrip::ArrangeChildren() {
  SortChildren();
  int y = 0;
  FBoundsRect.Bottom = FBoundsRect.Top;
  for (auto& child : Children) {
    // Unlike bands, a strip arranges each child before placing it, since the child's height
    // depends on its content. Tops count from 0 inside this strip: heights 20 and 30 give 0..20
    // and 20..50.
    child->ArrangeChildren();
    const int h = child->Height();
    child->SetBoundsRect({FBoundsRect.Left, y, FBoundsRect.Right, y + h});
    y += h;
    FBoundsRect.Bottom = y;
  }
  FBoundsRect.Bottom += SeparatorHeight;
}

// The right edge is the content width that the root band stored while arranging, so the bands must
// be arranged before this value is current.
TRect TSGridStrip::GetBoundsRect() const {
  return {FBoundsRect.Left, FBoundsRect.Top, FGrid->GridStripRight(), FBoundsRect.Bottom};
}

void TSGridStrip::CalcHeight() { FHeight = FBoundsRect.Bottom - FBoundsRect.Top; }

// The separator belongs to the strip's bounds but not to its painted area. Only the right edge
// follows the horizontal scroll; the left edge stays put. A row at top 40 in a set at top 100
// under a root at 0 paints from 140.
void TSGridStrip::CalcStripPaintRect() {
  TRect r = BoundsRect();
  r.Bottom -= SeparatorHeight;
  r.Right += FGrid->LeftOffset();
  // Tops are relative to the parent strip: add every ancestor's top.
  for (TSGridLayer* p = Parent; p; p = p->Parent) r = r.Offset(0, p->BoundsRect().Top);
  FPaintRect = r;
}

void TSGridStrip::CalcPaintRect() {
  CalcStripPaintRect();
  TSGridLayer::CalcPaintRect();
}

// Only the vertical extent counts, so a row wider than the view can still be fully visible.
bool TSGridStrip::IsFullyVisible() const {
  const TRect& v = FGrid->VisibleRect();
  return FPaintRect.Top >= v.Top && FPaintRect.Bottom <= v.Bottom;
}

// -------------------------------------------------------------------------- TSGridRowSet

TSGridRowSet* TSGridRowSet::Create(TSGridStrip* AGridStrip, int APosition, int ARowCount,
                                   TSGridLayerOptions AGridLayerOptions, int AHeight) {
  auto set = std::unique_ptr<TSGridRowSet>(new TSGridRowSet(AGridStrip, APosition));
  set->Options = AGridLayerOptions;
  set->RowCount = ARowCount;
  set->FHeight = AHeight;
  TSGridRowSet* result = set.get();
  AGridStrip->Children.push_back(std::move(set));
  return result;
}

void TSGridRowSet::CalcPaintRect() {
  TSGridStrip::CalcPaintRect();
  // The page size is updated last, once the rows below have their new paint rectangles.
  UpdatePageSize();
}

// Searches by Position, which need not match the index in Children, and returns null when no row
// has that position. Row below takes the storage index instead.
TSGridRow* TSGridRowSet::GetGridRow(int ARowIndex) const {
  for (const auto& child : Children)
    if (child->Position == ARowIndex) return static_cast<TSGridRow*>(child.get());
  return nullptr;
}

TSGridRow* TSGridRowSet::Row(int AIndex) const {
  // The index is not checked, so it must lie between 0 and the child count minus one. The cast
  // relies on the children of a row set being rows.
  return static_cast<TSGridRow*>(Children[static_cast<std::size_t>(AIndex)].get());
}

// ----------------------------------------------------------------------------- TSGridRow

TSGridRow::TSGridRow(TSGridRowSet* AParent, int APosition) : TSGridStrip(AParent, APosition) {}

TSGridRow::~TSGridRow() = default;

TSGridRow* TSGridRow::Create(TSGridRowSet* AParent, int APosition) {
  auto row = std::unique_ptr<TSGridRow>(new TSGridRow(AParent, APosition));
  TSGridRow* result = row.get();
  AParent->Children.push_back(std::move(row));
  TSGrid* grid = result->Grid();
  // A newly created row of the focused set picks up its selected state from the grid's bit set.
  // Positions beyond the end of that set count as not selected.
  if (grid->CanSelect() && grid->FocusedGridRowSet() == AParent) {
    const TSBits& bits = grid->SelectedRows();
    if (result->Position >= 0 && result->Position < bits.Size() && bits.GetBit(result->Position))
      result->States.Include(TSGridLayerState::glsSelected);
  }
  return result;
}

bool TSGridRow::GetCanFocus() const {
  const TSGridRowSet* set = GridRowSet();
  return set->CanFocus() && set->RowCount > 0;
}

// A search hit is painted as selected even when the grid does not allow selection.
bool TSGridRow::IsPaintedSelected() const {
  return States.Contains(TSGridLayerState::glsSearchResult) ||
         (FGrid->CanSelect() && States.Contains(TSGridLayerState::glsSelected));
}

namespace {

// Tree order of two bands: climb to a common parent, then compare positions.
bool BandBefore(const TSGridBand* A, const TSGridBand* B) {
  // Take A at depth 2 under a group at position 0, and B at depth 1 at position 1. A climbs to its
  // group, and 0 < 1 puts A first.
  const TSGridLayer* a = A;
  const TSGridLayer* b = B;
  while (a->BackPosition > b->BackPosition) a = a->Parent;
  while (b->BackPosition > a->BackPosition) b = b->Parent;
  // For the same band on both sides this yields false, as the sort's strict ordering requires.
  if (a == b) return A->BackPosition < B->BackPosition;  // an ancestor comes first
  // Both sides now have equal depth and differ, so climbing in step ends at two siblings, whose
  // positions can be compared.
  while (a->Parent != b->Parent) {
    a = a->Parent;
    b = b->Parent;
  }
  return a->Position < b->Position;
}

}  // namespace

void TSGridRow::SortGridSectors() {
  std::stable_sort(GridSectors.begin(), GridSectors.end(), [](const auto& a, const auto& b) {
    return BandBefore(a->GridBand(), b->GridBand());
  });
}

void TSGridRow::CalcHeight() {
  FHeight = 0;
  // Alignment and painting both walk the sectors from left to right, so they are put into band
  // order before measuring.
  SortGridSectors();
  bool multiLine = false;
  for (auto& sector : GridSectors) {
    sector->ArrangeGridCells();
    FHeight = std::max(FHeight, sector->Height());
    multiLine = multiLine || sector->LastTopPosition > 0;
  }
  if (Options.Contains(TSGridLayerOption::gloAlignedHeight) && !GridSectors.empty()) {
    // Cells of the same index line up across sectors: each takes the tallest content
    // of its index.
    std::vector<int> maxima;
    bool sized = false;
    for (auto& sector : GridSectors) {
      // A sector with a single cell neither contributes to the maxima nor gets stretched. The
      // first sector with several cells fixes how many indexes take part. Content heights 10, 30
      // and 20, 15 give maxima 20, 30, so the first cell of one sector and the second cell of the
      // other grow.
      if (sector->GridCells.size() <= 1) continue;
      if (!sized) {
        maxima.assign(sector->GridCells.size(), 0);
        sized = true;
      }
      for (std::size_t j = 0; j < sector->GridCells.size() && j < maxima.size(); ++j)
        maxima[j] = std::max(maxima[j], sector->GridCells[j]->ContentHeight());
    }
    for (auto& sector : GridSectors) {
      if (sector->GridCells.size() <= 1) continue;
      for (std::size_t j = 0; j < sector->GridCells.size() && j < maxima.size(); ++j) {
        TSGridCell* cell = sector->GridCells[j].get();
        if (cell->ContentHeight() < maxima[j]) {
          cell->SetContentHeight(maxima[j]);
          // The cell's height is recalculated explicitly because Height() would return the value
          // kept from the first pass. The sector is then arranged again to move the lines below.
          cell->CalcHeight();
        }
      }
      sector->ArrangeGridCells();
      FHeight = std::max(FHeight, sector->Height());
    }
  }
  // CalcStripPaintRect subtracts SeparatorHeight again, so a single-line row has to zero it or it
  // would lose painted height.
  if (multiLine) FHeight += SeparatorHeight;
  else SeparatorHeight = 0;
}

void TSGridRow::CalcPaintRect() {
  // The row's own rectangle comes first because the sectors read it. The bands need current paint
  // rectangles by then too.
  CalcStripPaintRect();
  for (auto& sector : GridSectors) {
    sector->CalcPaintRect();
    if (!sector->States.Contains(TSGridSectorState::gssTransparent)) sector->CalcFillerRects();
  }
}

void TSGridRow::Paint() {
  TSGrid* grid = FGrid;
  if (!grid->ClipRegion().intersects(FPaintRect.ToQRect())) return;
  QPainter& canvas = grid->Canvas();
  const bool selected = IsPaintedSelected();
  const int offset = grid->CollapseBordersOffset();
  const TRect fixed = grid->FixedRect();
  const QRegion savedClip = grid->ClipRegion();
  bool excluded = false;
  bool cellPainted = false;
  for (auto& sector : GridSectors) {
    if (sector->VisibleRect().IsEmpty()) continue;
    TSGridCellPainter* painter = sector->GridCellStyle ? sector->GridCellStyle->Painter() : nullptr;
    // Sectors are in band order, so the clip is cut once, at the first visible scrollable sector,
    // and stays cut for the rest of the row.
    if (grid->LeftOffset() < 0 && !excluded &&
        sector->GridBand()->States.Contains(TSGridLayerState::glsScrollable)) {
      // Scrolled content must never overdraw the fixed columns.
      TRect cut{fixed.Left, FPaintRect.Top - offset, fixed.Right, FPaintRect.Bottom};
      // When no cell has been painted in this row yet, the cut gives up one border width, leaving
      // that strip at the fixed edge open to the scrolled sector.
      if (!cellPainted && painter && painter->GridCellBorder)
        cut.Right -= painter->GridCellBorder->PenWidth;
      grid->SetClipRegion(savedClip.subtracted(cut.ToQRect()));
      excluded = true;
    }
    // The sector's selected flag affects only its fillers; the cells below go by the row's state
    // and their own flag.
    const bool sectorSelected = selected || sector->States.Contains(TSGridSectorState::gssSelected);
    if (painter) {
      for (const TRect& filler : sector->FillerRects()) {
        const bool collapseLeft = filler.Left > 0;
        const bool collapseTop = filler.Top > 0;
        if (sectorSelected) {
          painter->PaintSelection(canvas, grid->SheetColor(TSSheetStyleColor::sscSelection),
                                  grid->SheetColor(TSSheetStyleColor::sscSelectionText), filler.ToQRect(),
                                  collapseLeft, collapseTop);
          continue;
        }
        if (sector->GridCellStyle->Options.Contains(TSGridCellStyleOption::gcsoTransparent))
          canvas.fillRect(filler.ToQRect(), ColorToQColor(grid->Color()));
        painter->PaintBackGround(canvas, filler.ToQRect(), nullptr, sector->GridBand()->ApplyLightAdjustment,
                                 ApplyLightAdjustment, collapseLeft, collapseTop);
      }
    }
    for (auto& cell : sector->GridCells) {
      const bool cellSelected = selected || cell->States.Contains(TSGridCellState::gcsSelected);
      cell->PaintCellBackground(cellSelected);
      cell->PaintCell(cellSelected);
      cellPainted = true;
    }
  }
  // The full clip returns before the focus frame is drawn, so the frame can also cross the fixed
  // columns.
  if (excluded) grid->SetClipRegion(savedClip);
  if (States.Contains(TSGridLayerState::glsFocused) && grid->hasFocus()) {
    const int shrink = grid->BorderWidth() + 1;
    TRect r = FPaintRect;
    r.Top -= offset;
    r = r.Inflated(-shrink, -shrink);
    grid->DrawFocusRect(r);
  }
}

// -------------------------------------------------------------------------- TSGridSector

TSGridSector::TSGridSector(TSGridRow* AGridRow, TSGridBand* AGridBand,
                           TSGridCellStyle* AGridCellStyle)
    : TSGridItem(AGridRow->Grid()), GridCellStyle(AGridCellStyle), FGridBand(AGridBand),
      FGridRow(AGridRow) {}

TSGridSector::~TSGridSector() = default;

TSGridSector* TSGridSector::Create(TSGridRow* AGridRow, TSGridBand* AGridBand,
                                   TSGridCellStyle* AGridCellStyle) {
  auto sector = std::unique_ptr<TSGridSector>(new TSGridSector(AGridRow, AGridBand, AGridCellStyle));
  TSGridSector* result = sector.get();
  // The row owns the sector, while the band and the style are held as plain pointers.
  AGridRow->GridSectors.push_back(std::move(sector));
  return result;
}

void TSGridSector::ArrangeGridCells() {
  std::stable_sort(GridCells.begin(), GridCells.end(), [](const auto& a, const auto& b) {
    return a->TopPosition != b->TopPosition ? a->TopPosition < b->TopPosition
                                            : a->LeftPosition < b->LeftPosition;
  });
  FHeights.assign(static_cast<std::size_t>(LastTopPosition + 1), 0);
  bool inLine = false;
  int line = 0;
  int lineTop = 0;
  int lineHeight = 0;
  int x = 0;
  FWidth = 0;
  for (std::size_t i = 0; i < GridCells.size(); ++i) {
    TSGridCell* cell = GridCells[i].get();
    const bool lastOfLine = i + 1 == GridCells.size() || GridCells[i + 1]->TopPosition != cell->TopPosition;
    if (lastOfLine && !cell->Options.Contains(TSGridCellOption::gcoCanFloat))
      cell->AddAnchor(TAnchorKind::akRight);
    if (!inLine || cell->TopPosition != line) {
      if (inLine) lineTop += lineHeight;
      const bool first = !inLine;
      inLine = true;
      line = cell->TopPosition;
      lineHeight = 0;
      x = 0;
      cell->AddAnchor(TAnchorKind::akLeft);
      if (first) cell->AddAnchor(TAnchorKind::akTop);
    } else if (GridCells[0]->TopPosition == line) {
      cell->AddAnchor(TAnchorKind::akTop);
    }
    // An explicit Left of 0 or more overrides the running position, but x still advances by the
    // cell's width alone.
    const int left = cell->Left >= 0 ? cell->Left : x;
    const int w = cell->Width();
    // The left edge is known before the height: a cell stretched to the band's edge
    // measures its text in the width that remains.
    cell->SetBoundsRect({left, lineTop, left + w, lineTop});
    const int h = cell->Height();
    cell->SetBoundsRect({left, lineTop, left + w, lineTop + h});
    x += w;
    FWidth = std::max(FWidth, x);
    lineHeight = std::max(lineHeight, h);
    if (line >= 0 && line < static_cast<int>(FHeights.size()))
      FHeights[static_cast<std::size_t>(line)] = lineHeight;
  }
  for (auto& cell : GridCells)
    if (cell->TopPosition == LastTopPosition) cell->AddAnchor(TAnchorKind::akBottom);
  FHeight = std::max(lineTop + lineHeight, FGridRow->MinHeight);
  // These bounds start at the origin; the place on screen comes from the band and the row in
  // CalcPaintRect.
  FBoundsRect = {0, 0, FWidth, FHeight};
}

void TSGridSector::CalcPaintRect() {
  const TRect& band = FGridBand->PaintRect();
  const TRect& row = FGridRow->PaintRect();
  // A sector is the crossing of its band's columns with its row's lines. Its visible part is
  // limited by the band, which hides what has scrolled behind the fixed area.
  FPaintRect = {band.Left, row.Top, band.Right, row.Bottom};
  FVisibleRect = FPaintRect.Intersected(FGridBand->VisibleRect());
  for (auto& cell : GridCells) cell->CalcPaintRect();
}

// The rectangles can only grow here. CalcPaintRect assigns both afresh, so an extension made
// before that call is lost.
void TSGridSector::IncludeCellRects(const TRect& APaintRect, const TRect& AVisibleRect) {
  FPaintRect = FPaintRect.United(APaintRect);
  FVisibleRect = FVisibleRect.United(AVisibleRect);
}

void TSGridSector::CalcFillerRects() {
  FFillerRects.clear();
  // The common case, one cell over the whole sector, needs no region arithmetic.
  for (auto& cell : GridCells)
    if (cell->VisibleRect().Intersected(FVisibleRect) == FVisibleRect) return;
  // Fillers are the visible parts no cell covers: with a sector visible over 0..100 and one
  // full-height cell over 0..60, the filler is 60..100. The cells' visible rectangles must be
  // current, which is why the row calls CalcPaintRect on the sector first.
  QRegion region(FVisibleRect.ToQRect());
  for (auto& cell : GridCells) region -= cell->VisibleRect().ToQRect();
  for (const QRect& r : region) FFillerRects.push_back(TRect::FromQRect(r));
}
