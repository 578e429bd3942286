// The sheet frame's side of column sizing: the grid's sizing events, snapping, best fit
// and the widths of the data band's pivot slices against its own sector.
#include <algorithm>

#include "designer/sheetframe.h"
#include "designer/sizingmanager.h"
#include "formats/sheetoptions.h"
#include "foundation/guiservices.h"
#include "gui/grid.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sheet.h"
#include "query/slice.h"

// Turns the grid's sizing events into widths through the frame's TSSizingManager. Starting a drag
// links the manager to the band object under the pointer, moves recompute a width from the linked
// anchor, and the end stores the result in the column option, so the events must come in that
// order. With no band object linked, the drag sizes the row-number indicator instead. Best fit
// uses the same manager and refreshes the frame if it returns true. For pivot sheets, managers of
// their own bring the data band's width and its sector's width together.
void TSSheetFrame::ApplyBestFit(TSGridCell* AGridCell, TAnchorKind AAnchorKind) {
  if (!AGridCell || !FSizingManager->ApplyBestFit(AGridCell, AAnchorKind)) return;
  FrameChanged();
  UpdateView();
}

void TSSheetFrame::grGridCellCanSize(TSGridCell* AGridCell, TAnchorKind AAnchorKind, bool& CanSize) {
  const auto* object = AGridCell && AGridCell->Data ? static_cast<TSSheetObject*>(AGridCell->Data) : nullptr;
  // A column cell can be sized with any anchor. Another cell, or no cell at all, can be sized with
  // akLeft, which is what lets the row-number indicator be dragged.
  CanSize = (object && object->SheetObjectKind() == TSSheetObjectKind::sokColumn) || AAnchorKind == TAnchorKind::akLeft;
}

void TSSheetFrame::grGridCellStartSize(TSGridCell* AGridCell, TAnchorKind AAnchorKind) {
  FSnapToStartSizingX = false;
  // -1 stands for no snap held. Without this reset the drag would begin stuck to the snap position
  // of the one before.
  FSnapX = -1;
  FSizingManager->Clear();
  // A cell without data, or with a sheet object that is no TSBandObject, gives null here.
  auto* object = AGridCell && AGridCell->Data ? dynamic_cast<TSBandObject*>(static_cast<TSSheetObject*>(AGridCell->Data))
                                              : nullptr;
  FSizingManager->Link(object, AAnchorKind, CanEditSheetFormat());
}

bool TSSheetFrame::IsRowNumberSizing() const { return !FSizingManager->SizingBandObject; }

void TSSheetFrame::grGridCellSize(TAnchorKind AAnchorKind, int AGridX, int ASectorX, int ASize) {
  TSSizingManager& m = *FSizingManager;
  // The flag stays set through the UpdateView below, which then leaves the left offset alone and
  // skips its second scroll bar pass. The local struct clears it on leaving, also by an exception.
  States.Include(TSSheetFrameState::sfsGridSizing);
  struct EndSizing {
    TSSheetFrameStates& States;
    ~EndSizing() { States.Exclude(TSSheetFrameState::sfsGridSizing); }
  } endSizing{States};
  bool changed = false;
  if (IsRowNumberSizing()) {
    // The indicator stays between 16 and 120: with AnchorX 0, a pointer at 200 gives 120. A width
    // set by hand switches the automatic width off.
    const int width = std::clamp(AGridX - m.AnchorX, 16, 120);
    if (width != FIndicatorWidth) {
      FIndicatorWidth = width;
      States.Exclude(TSSheetFrameState::sfsAutoIndicatorWidth);
      changed = true;
    }
  } else {
    // A pointer past the visible edge counts as standing 2 pixels inside it. With Left 0 and
    // AGridX -10, ASectorX grows by 12.
    const TRect visible = grGrid->VisibleRect();
    if (AGridX < visible.Left + 2)
      ASectorX += visible.Left + 2 - AGridX;
    else if (AGridX > visible.Right - 2)
      ASectorX -= AGridX - (visible.Right - 2);
    ASectorX = std::max(0, ASectorX);
    TSBandObject* object = m.SizingBandObject;
    switch (object->SheetObjectKind()) {
      case TSSheetObjectKind::sokSection:
        // A section with an option and no slice groups holds a width of its own. Others fall
        // through and pass the difference on to their columns: ASize 130 against a width of 100
        // resizes them by 30.
        if (auto* section = static_cast<TSSection*>(object); section->SliceGroups.empty() && section->SectionOption) {
          const int width = std::max(MinColumnWidth(), ASize);
          changed = width != section->SectionOption->GridWidth;
          section->SectionOption->SetGridWidth(width);
          section->InvalidateGridWidth();
          break;
        }
        [[fallthrough]];
      case TSSheetObjectKind::sokBand:
      case TSSheetObjectKind::sokSlice: changed = m.ResizeBandColumns(ASize - object->GetGridWidth()); break;
      case TSSheetObjectKind::sokColumn: {
        if (!m.SizingColumn || m.IsRefused()) break;
        if (!m.States.Contains(TSSizingManagerState::smsCtrl) && CanEditSheetFormat() && m.CheckCtrl()) {
          // The column under the pointer itself is sized from now on, alone.
          if (object != m.SizingColumn) m.Link(object, AAnchorKind, true);
        }
        // Link may have replaced the sizing column, so it is tested again before its sector is
        // read.
        if (!m.SizingColumn) break;
        TSSector* sector = m.SizingColumn->GetSector();
        const bool ctrl = m.States.Contains(TSSizingManagerState::smsCtrl);
        // The flag is taken off the whole sector before one column gets it, since
        // grGridCellEndSize reads it to decide whether there is a dragged width to store.
        for (TSColumnOption* option : sector->GetColumnOptions()) option->OptionFlags.Exclude(TSOptionFlag::ofSizing);
        if (ctrl && m.SizingColumn->ColumnOption) m.SizingColumn->ColumnOption->OptionFlags.Include(TSOptionFlag::ofSizing);
        // Here the left edge moves, and it may not pass the columns before it in the same row: if
        // one of them ends at 80, a pointer at 60 counts as 80.
        if (m.SizingAnchorKind == TAnchorKind::akRight && ctrl) {
          const TSColumnOption* own = m.SizingColumn->ColumnOption;
          for (TSColumn* column : sector->VisibleColumns)
            if (column->ColumnOption && own && column->ColumnOption->TopPosition == own->TopPosition &&
                column->ColumnOption->LeftPosition < own->LeftPosition)
              ASectorX = std::max(ASectorX, ColumnGridRight(column));
        }
        // The width is the distance from the anchor, not below 0. With akLeft, anchor 100 and
        // pointer 160 give 60; otherwise anchor 200 and pointer 150 give 50.
        int width = m.SizingAnchorKind == TAnchorKind::akLeft ? std::max(0, ASectorX - m.AnchorX)
                                                                : std::max(0, m.AnchorX - ASectorX);
        if (std::abs(ASectorX - m.StartSizingX) > 8) FSnapToStartSizingX = true;
        // A snap holds until the pointer is more than 8 away: at 200 it still holds for 208 and
        // lets go at 209. The event that lets go follows the pointer, and the next one looks for a
        // new snap.
        if (FSnapX == -1) {
          if (m.SizingAnchorKind == TAnchorKind::akLeft) {
            for (TSSector* s : m.SizingSectors)
              if (const int snap = m.FindSnapPosition(s, ASectorX); snap >= 0) {
                FSnapX = snap;
                break;
              }
          } else {
            FSnapX = m.FindSnapPosition(sector, ASectorX);
          }
        } else if (std::abs(ASectorX - FSnapX) > 8) {
          FSnapX = -1;
        }
        if (FSnapX >= 0) width = std::abs(FSnapX - m.AnchorX);
        int increment = width - m.SizingColumn->GetGridWidth();
        changed = increment != 0 && m.ApplyIncrement(increment, true);
        break;
      }
      default: break;
    }
  }
  if (changed) {
    UpdateView();
    // Moves do not report the frame as changed; this flag makes grGridCellEndSize do it once.
    m.States.Include(TSSizingManagerState::smsModified);
  }
}

void TSSheetFrame::grGridCellEndSize() {
  TSSizingManager& m = *FSizingManager;
  if (!m.SizingColumn) return;
  TSColumnOption* option = m.SizingColumn->ColumnOption;
  if (option && option->OptionFlags.Contains(TSOptionFlag::ofSizing)) {
    option->OptionFlags.Exclude(TSOptionFlag::ofSizing);
    if (m.SizingAnchorKind == TAnchorKind::akRight) {
      // The left edge was dragged, so the column's position changes with its width: a start at 100
      // and an end at 80 add -20 to GridLeft. A hidden label column moves along with its display
      // column.
      const int moved = option->ColumnGridLeft - m.StartSizingX;
      option->GridLeft += moved;
      TSLabelColumn* label = m.SizingColumn->IsDisplayColumn() ? m.SizingColumn->GetLabelColumn() : nullptr;
      if (label && label->ColumnOption && !label->GetVisible()) label->ColumnOption->GridLeft += moved;
    }
    option->SetGridWidth(option->ColumnGridWidth);
  }
  m.SizingColumn->GetSector()->UpdateColumnsSheetBounds();
  if (TSBand* band = m.SizingColumn->GetBand()) band->InvalidateGridWidth();
  if (m.States.Contains(TSSizingManagerState::smsCtrl) || m.States.Contains(TSSizingManagerState::smsModified))
    FrameChanged();
  UpdateView();
  // With the column cleared, a second end event returns at the top.
  m.SizingColumn = nullptr;
}

// ---- the data band's pivot slices against its own sector

void TSSheetFrame::CheckPivotGridWidths() {
  if (!Sheet || !Sheet->PivotMode || !Sheet->DataBand) return;
  // B is the band's width and S its sector's. The narrower side is resized first, and equal widths
  // need nothing.
  const int B = Sheet->DataBand->GetGridWidth();
  const int S = Sheet->DataBand->Sector->GetGridWidth();
  if (B < S)
    UpdateDataBandSlicesGridWidths();
  else if (B > S)
    UpdateDataBandSectorGridWidth();
}

// The two sides are brought together in alternating passes; a pass that changes no width
// ends them, so that widths neither side can reach never loop.
void TSSheetFrame::UpdateDataBandSlicesGridWidths() {
  // With B 300 and S 340 the slices are asked for 40 more. If they reach 330, the next pass asks
  // the band's columns for -10, and so on until both agree or a pass changes nothing.
  for (bool slices = true;; slices = !slices) {
    TSBand* band = Sheet->DataBand;
    const int B = band->GetGridWidth();
    const int S = band->Sector->GetGridWidth();
    if (B == S || (slices && B <= 0)) return;
    TSSizingManager m(this);
    m.Link(band, TAnchorKind::akLeft, false);
    const bool changed = slices ? m.ResizeColumnTabs(m.SliceColumnTabs, S - B) : m.ResizeColumnTabs(m.BandColumnTabs, B - S);
    // Widths are invalidated before the next pass, which would otherwise compare the old ones.
    band->InvalidateGridWidth();
    for (const auto& section : band->Sections) section->InvalidateGridWidth();
    if (!changed) return;
  }
}

void TSSheetFrame::UpdateDataBandSectorGridWidth() {
  TSBand* band = Sheet->DataBand;
  if (band->GetGridWidth() == band->Sector->GetGridWidth()) return;
  TSSizingManager m(this);
  m.Link(band, TAnchorKind::akLeft, false);
  const bool changed = m.ResizeColumnTabs(m.BandColumnTabs, band->GetGridWidth() - band->Sector->GetGridWidth());
  band->InvalidateGridWidth();
  // If the sector reached the band's width, this call returns at its first comparison; otherwise
  // it goes on with the slices.
  if (changed) UpdateDataBandSlicesGridWidths();
}
