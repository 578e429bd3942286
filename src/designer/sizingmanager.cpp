// The column sizing manager: linking to the object sized, the columns that size and move
// with it, increments spread over tab lists, and best fits.
#include "designer/sizingmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designer/sheetframe.h"
#include "designer/sheetframeseams.h"
#include "formats/sheetoptions.h"
#include "foundation/guiservices.h"
#include "gui/frame.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/slice.h"

// Carries a change of width from the object being sized to the column options behind it, and keeps
// the neighbouring columns in step. Link comes first: it drops the former state and, for a column,
// collects the columns that size and the options that move; for bands, sections and slices it
// fills tab lists instead. ApplyIncrement then works on a linked column, while ResizeColumnTabs
// spreads an increment over a tab list by linking a second manager to each tab's column. Best fits
// work out an increment from the text extents and take the same path.
int ColumnGridRight(TSColumn* AColumn) { return AColumn->GetGridLeft() + AColumn->GetGridWidth(); }

namespace {

template <class T>
void AppendOnce(std::vector<T*>& AList, T* AItem) {
  if (std::find(AList.begin(), AList.end(), AItem) == AList.end()) AList.push_back(AItem);
}

// A sector's columns by their options: row, place in the row, then left edge.
std::vector<TSColumn*> SizingColumnsInOptionOrder(const TSSector& ASector) {
  std::vector<TSColumn*> columns = ASector.Columns;
  const auto key = [](const TSColumn* AColumn) {
    const TSColumnOption* o = AColumn->ColumnOption;
    // Columns without an option sort as row 0, place 0, so among themselves only the left edge
    // decides.
    return std::tuple(o ? o->TopPosition : 0, o ? o->LeftPosition : 0, AColumn->GetGridLeft());
  };
  std::stable_sort(columns.begin(), columns.end(), [&](const TSColumn* A, const TSColumn* B) { return key(A) < key(B); });
  return columns;
}

}  // namespace

// States, the anchor kind and the two edge positions are not reset here; Link sets States itself.
void TSSizingManager::Clear() {
  SizingColumns.clear();
  MovingColumnOptions.clear();
  SizingSectors.clear();
  SizingSlices.clear();
  BandColumnTabs.clear();
  SliceColumnTabs.clear();
  SizingColumn = nullptr;
  SizingBandObject = nullptr;
  FRefused = false;
}

// The flag follows the keyboard at the moment of the call, and only a column can turn it on.
// SizingBandObject must be set before.
bool TSSizingManager::CheckCtrl() {
  const bool ctrl = SizingBandObject && SizingBandObject->SheetObjectKind() == TSSheetObjectKind::sokColumn &&
                    SheetFrameKeyboardModifiers().testFlag(Qt::ControlModifier);
  States.Set(TSSizingManagerState::smsCtrl, ctrl);
  return ctrl;
}

void TSSizingManager::AddSlice(TSSlice* ASlice) {
  // A slice already listed is skipped, so it updates the shared tab list once.
  if (!ASlice || std::find(SizingSlices.begin(), SizingSlices.end(), ASlice) != SizingSlices.end()) return;
  ASlice->UpdateColumnTabs(SliceColumnTabs);
  SizingSlices.push_back(ASlice);
}

// A grouped slice is replaced by its group's right slice, so all slices of one group lead to the
// same entry; AddSlice drops the repeats.
void TSSizingManager::AddSectionSlices(TSSection* ASection) {
  if (!ASection || !ASection->GetVisible()) return;
  for (const auto& slice : ASection->Slices)
    if (slice->GetVisible()) AddSlice(slice->SliceGroup ? slice->SliceGroup->RightSlice : slice.get());
}

// Follows the columns from edge to edge: those starting at AX are taken, then those starting where
// these end. With columns at 0-50, 50-80 and 80-120, a start at 50 takes the second and, through
// the recursion, the third. ARow keeps the walk to one row; -1 lets in any row.
void TSSizingManager::CollectMovingColumns(TSSector* ASector, int AX, int ARow, bool ASort) {
  const std::vector<TSColumn*> columns = ASort ? SizingColumnsInOptionOrder(*ASector) : ASector->Columns;
  const bool ctrl = States.Contains(TSSizingManagerState::smsCtrl);
  for (TSColumn* column : columns) {
    TSColumnOption* option = column->ColumnOption;
    if (!option || column->GetGridLeft() != AX || (ARow >= 0 && option->TopPosition != ARow)) continue;
    // A column of no width would recurse on the same AX without end.
    if (column->GetGridWidth() > 0) CollectMovingColumns(ASector, ColumnGridRight(column), ctrl ? ARow : -1, false);
    // Several paths can reach the same option; listed twice, it would be shifted twice by each
    // increment.
    AppendOnce(MovingColumnOptions, option);
    // A column of another row that spans the sized edge must grow along. When the edge at 50 is
    // sized and a column at 80 moves, a column at 0-80 above them joins the sizing columns.
    if (SizingAnchorKind == TAnchorKind::akLeft && ARow < 0)
      for (TSColumn* other : ASector->VisibleColumns)
        if (other->ColumnOption && other->GetGridLeft() < StartSizingX &&
            other->GetGridLeft() + other->ColumnOption->GridWidth == AX)
          AppendOnce(SizingColumns, other);
  }
}

bool TSSizingManager::Link(TSBandObject* ABandObject, TAnchorKind AAnchorKind, bool ACheckCtrlDown) {
  Clear();
  States = {};
  if (!ABandObject) {
    // Linking to nothing succeeds, but SizingColumn stays null, so ApplyIncrement returns false.
    AnchorX = 0;
    return true;
  }
  SizingBandObject = ABandObject;
  if (ABandObject->SheetObjectKind() == TSSheetObjectKind::sokSlice) {
    auto* slice = static_cast<TSSlice*>(ABandObject);
    if (slice->SliceGroup && slice->SliceGroup->RightSlice) SizingBandObject = slice->SliceGroup->RightSlice;
  }
  // Comes after SizingBandObject is settled, as CheckCtrl looks at its kind.
  if (ACheckCtrlDown) CheckCtrl();
  switch (SizingBandObject->SheetObjectKind()) {
    case TSSheetObjectKind::sokColumn: {
      auto* column = static_cast<TSColumn*>(SizingBandObject);
      TSSector* sector = column->GetSector();
      if (!sector) {
        // Remembered beyond the return value: ApplyIncrement does nothing while it is set.
        FRefused = true;
        return false;
      }
      // The anchor is the edge that stays. With a left anchor the column's own right edge moves.
      if (AAnchorKind == TAnchorKind::akLeft) {
        SizingColumn = column;
        SizingAnchorKind = TAnchorKind::akLeft;
        if (column->ColumnOption && column->ColumnOption->OptionFlags.Contains(TSOptionFlag::ofRightAligned))
          States.Exclude(TSSizingManagerState::smsCtrl);
      } else {
        // At the left border no column can end at this edge, so the column is sized itself, as
        // with Ctrl.
        if (column->GetGridLeft() == 0) States.Include(TSSizingManagerState::smsCtrl);
        if (States.Contains(TSSizingManagerState::smsCtrl)) {
          SizingColumn = column;
          SizingAnchorKind = TAnchorKind::akRight;
        } else {
          // Without Ctrl, dragging a left edge means sizing the neighbour that ends there, so the
          // link passes to that column with a left anchor.
          for (TSColumn* other : sector->VisibleColumns)
            if (other != column && ColumnGridRight(other) == column->GetGridLeft()) {
              SizingColumn = other;
              break;
            }
          SizingAnchorKind = TAnchorKind::akLeft;
          // No column ends at this edge: the sizing is refused.
          if (!SizingColumn) {
            FRefused = true;
            return false;
          }
        }
      }
      const bool ctrl = States.Contains(TSSizingManagerState::smsCtrl);
      // In a slice that lists independent sectors, the edge is sized in all of them together;
      // otherwise in the column's own sector alone.
      TSSector* sizingSector = SizingColumn->GetSector();
      if (TSSlice* slice = sizingSector->GetSlice(); slice && !slice->IndipendentSectors.empty())
        SizingSectors.assign(slice->IndipendentSectors.begin(), slice->IndipendentSectors.end());
      else
        SizingSectors = {sizingSector};
      // AnchorX is the edge that stays and StartSizingX the one that moves: a column at 40-100
      // gives 40 and 100 with a left anchor, 100 and 40 with a right one.
      if (SizingAnchorKind == TAnchorKind::akLeft) {
        AnchorX = SizingColumn->GetGridLeft();
        StartSizingX = ColumnGridRight(SizingColumn);
      } else {
        AnchorX = ColumnGridRight(SizingColumn);
        StartSizingX = SizingColumn->GetGridLeft();
      }
      // Ctrl or a right anchor sizes the one column alone; otherwise every visible column ending
      // at the same edge in these sectors sizes with it.
      if (ctrl || SizingAnchorKind == TAnchorKind::akRight) {
        SizingColumns = {SizingColumn};
      } else {
        for (TSSector* s : SizingSectors)
          for (TSColumn* c : s->VisibleColumns)
            if (ColumnGridRight(c) == StartSizingX) AppendOnce(SizingColumns, c);
      }
      const int row = SizingColumn->ColumnOption ? SizingColumn->ColumnOption->TopPosition : 0;
      if (SizingAnchorKind == TAnchorKind::akLeft) {
        if (ctrl)
          CollectMovingColumns(sizingSector, StartSizingX, row, true);
        else
          for (TSSector* s : SizingSectors) CollectMovingColumns(s, StartSizingX, -1, true);
      } else if (ctrl) {
        // With a right anchor these are the columns beginning at the edge that stays;
        // ApplyToSizingColumns shifts them only for a negative increment.
        CollectMovingColumns(sizingSector, AnchorX, row, true);
      }
      if (SizingColumn->IsOnPivotColumns())
        for (const auto& section : SizingColumn->GetBand()->Sections) AddSectionSlices(section.get());
      return true;
    }
    case TSSheetObjectKind::sokSection: AddSectionSlices(static_cast<TSSection*>(SizingBandObject)); break;
    case TSSheetObjectKind::sokSlice: AddSlice(static_cast<TSSlice*>(SizingBandObject)); break;
    case TSSheetObjectKind::sokBand:
      for (const auto& section : static_cast<TSBand*>(SizingBandObject)->Sections) AddSectionSlices(section.get());
      break;
    default: return true;
  }
  // Columns have returned above, so only bands, sections and slices get band tabs.
  if (TSBand* band = SizingBandObject->GetBand()) {
    band->Sector->UpdateColumnTabs(BandColumnTabs);
    std::stable_sort(BandColumnTabs.begin(), BandColumnTabs.end(),
                     [](const TSColumnTab& A, const TSColumnTab& B) { return A.X < B.X; });
  }
  return true;
}

// AIncrement comes back as what was really applied. False means it came to 0 and no option was
// touched.
bool TSSizingManager::ApplyToSizingColumns(int& AIncrement) {
  const int minWidth = MinColumnWidth();
  for (TSColumn* column : SizingColumns) {
    const int width = column->GetGridWidth();
    // Each column limits the increment for all. With a minimum of 20, widths 50 and 30 and an
    // increment of -15, the second column raises it to -10. A column already below the minimum can
    // even turn it positive.
    if (width + AIncrement < minWidth) AIncrement += minWidth - (width + AIncrement);
  }
  if (AIncrement == 0) return false;
  if (SizingAnchorKind == TAnchorKind::akLeft || AIncrement < 0)
    for (TSColumnOption* option : MovingColumnOptions) option->GridLeft += AIncrement;
  // Several sizing columns can share one option, which must take the new width once.
  std::vector<TSColumnOption*> done;
  for (TSColumn* column : SizingColumns) {
    TSColumnOption* option = column->ColumnOption;
    if (!option || std::find(done.begin(), done.end(), option) != done.end()) continue;
    done.push_back(option);
    const int width = column->GetGridWidth() + AIncrement;
    // While ofSizing is set, the new bounds go to ColumnGridLeft and ColumnGridWidth instead of
    // through SetGridWidth.
    const bool sizing = option->OptionFlags.Contains(TSOptionFlag::ofSizing);
    if (SizingAnchorKind == TAnchorKind::akLeft) {
      if (sizing) {
        option->ColumnGridLeft = column->GetGridLeft();
        option->ColumnGridWidth = width;
      } else {
        option->SetGridWidth(width);
      }
    } else if (sizing) {
      // The left edge moves against the width so that the right edge stays: left 40 and width 60
      // with +10 become 30 and 70, still ending at 100.
      option->ColumnGridLeft = column->GetGridLeft() - AIncrement;
      option->ColumnGridWidth = width;
    }
  }
  std::vector<TSSector*> sectors = SizingSectors;
  if (TSBand* band = SizingBandObject ? SizingBandObject->GetBand() : nullptr) AppendOnce(sectors, band->Sector.get());
  for (TSSector* sector : sectors) sector->UpdateColumnsSheetBounds();
  for (TSSector* sector : sectors)
    if (TSBand* band = sector->GetBand()) band->InvalidateGridWidth();
  return true;
}

// Sizes the linked columns at once, or, for a left-anchored pivot column with DoResizeDataBand,
// together with the tabs of its band. Needs a Link that was not refused.
bool TSSizingManager::ApplyIncrement(int& AIncrement, bool DoResizeDataBand) {
  if (FRefused || !SizingColumn) return false;
  if (!(DoResizeDataBand && SizingColumn->GetIsOnPivot() && SizingAnchorKind == TAnchorKind::akLeft))
    return ApplyToSizingColumns(AIncrement);
  TSSizingManager band(SheetFrame);
  band.Link(SizingColumn->GetBand(), TAnchorKind::akLeft, false);
  // The counterpart depends on the pivot side: a column on the rows is paired with the band's own
  // tabs, any other with the tabs of the slices.
  TSColumnTabList& tabs = SizingColumn->IsOnPivotRows() ? band.BandColumnTabs : band.SliceColumnTabs;
  const int sign = AIncrement < 0 ? -1 : 1;
  int steps = 0;
  // Going pixel by pixel keeps both sides equal: when one side refuses, at most a single step has
  // to be undone.
  for (int i = 0, n = std::abs(AIncrement); i < n; ++i) {
    int step = sign;
    if (!ApplyToSizingColumns(step) || step != sign) {
      // A step cut short by the minimal width is taken back whole.
      if (step != 0 && step != sign) {
        int back = -step;
        ApplyToSizingColumns(back);
      }
      break;
    }
    if (!band.ResizeColumnTabs(tabs, sign)) {
      // The column has taken a pixel that the band could not, so the column gives it back.
      int back = -sign;
      ApplyToSizingColumns(back);
      break;
    }
    ++steps;
  }
  AIncrement = steps;
  return steps > 0;
}

void SortColumnTabsByShare(TSColumnTabList& ATabs) {
  const auto before = [](const TSColumnTab& A, const TSColumnTab& B) {
    return A.Share != B.Share ? A.Share > B.Share : A.X < B.X;
  };
  // A drag takes one pixel at a time: between two calls one tab gives up a whole pixel of
  // share and the others gain alike, so the list is nearly in order and an insertion pass
  // sorts it in linear time, without the merge sort's buffer. A list far from order goes
  // on with the merge sort; the insertion pass moves a tab only past tabs strictly after
  // it, so the result is the same stable order either way.
  const std::size_t budget = 4 * ATabs.size() + 16;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < ATabs.size(); ++i) {
    if (!before(ATabs[i], ATabs[i - 1])) continue;
    const TSColumnTab tab = ATabs[i];
    std::size_t j = i;
    for (; j > 0 && before(tab, ATabs[j - 1]); --j) ATabs[j] = ATabs[j - 1];
    ATabs[j] = tab;
    moves += i - j;
    // Tested after the tab is back in its place, so the list is complete when the merge sort takes
    // over. For 10 tabs the budget is 56 moves.
    if (moves > budget) {
      std::stable_sort(ATabs.begin(), ATabs.end(), before);
      return;
    }
  }
}

// Gives each tab a share in proportion to its column's width and pays out whole pixels. Shares
// outlive the call, so fractions add up over single-pixel calls. With widths 50, 30 and 20, shares
// at 0 and an increment of 1, the first round gives 0.5, 0.3 and 0.2 and pays nothing; the second
// reaches 1.0, 0.6 and 0.4, and the widest column takes the pixel.
bool TSSizingManager::ResizeColumnTabs(TSColumnTabList& AColumnTabList, int AIncrement) {
  if (AIncrement == 0) return false;
  int rest = std::abs(AIncrement);
  const int sign = AIncrement < 0 ? -1 : 1;
  const int minWidth = MinColumnWidth();
  for (TSColumnTab& tab : AColumnTabList) tab.Disabled = false;
  TSSizingManager single(SheetFrame);
  bool changed = false;
  int count = int(AColumnTabList.size());
  while (rest > 0 && count > 0) {
    // The largest shares are served first, because the payout stops as soon as rest is used up.
    SortColumnTabsByShare(AColumnTabList);
    count = 0;
    double total = 0;
    for (const TSColumnTab& tab : AColumnTabList)
      if (!tab.Disabled) {
        ++count;
        total += tab.Column->GetGridWidth();
      }
    if (total <= 0) break;
    const int roundRest = rest;
    for (TSColumnTab& tab : AColumnTabList)
      if (!tab.Disabled) tab.Share += roundRest * tab.Column->GetGridWidth() / total;
    int attempts = 0, applied = 0;
    for (TSColumnTab& tab : AColumnTabList) {
      if (tab.Disabled) continue;
      int n = 0;
      if (tab.Share > 0) {
        n = int(std::floor(tab.Share));
        const int width = tab.Column->GetGridWidth();
        // A column at its minimum gives only what it has: with width 22, a minimum of 20 and 5
        // pixels to lose, it loses 2 and sits out the later rounds. The other 3 stay in rest for
        // the remaining tabs.
        if (width + sign * n < minWidth) {
          tab.Share -= minWidth - (width + sign * n);
          n = std::max(0, int(std::floor(tab.Share)));
          tab.Disabled = true;
          --count;
        }
      }
      if (n > 0) {
        n = std::min(n, rest);
        tab.Share -= n;
        rest -= n;
        ++attempts;
        // Linking each column anew makes its neighbours move along; passing false keeps
        // ApplyIncrement from coming back to the tab lists.
        int increment = sign * n;
        if (!single.Link(tab.Column, TAnchorKind::akLeft, false) || !single.ApplyIncrement(increment, false))
          increment = 0;
        // Pixels the column did not take return to rest and are spread again in the next round.
        if (increment != sign * n) rest += n - std::abs(increment);
        if (increment == 0)
          --count;
        else {
          ++applied;
          changed = true;
        }
      }
      if (rest < 1) break;
    }
    // Columns that refuse every pixel would keep the rounds going without end.
    if (attempts > 0 && applied == 0) break;
  }
  return changed;
}

// Band and slice tabs must change by the same amount, so they advance in turn by one pixel, and
// the band's pixel is taken back when the slices refuse theirs. True as soon as one pixel went
// through.
bool TSSizingManager::ResizeBandColumns(int ADelta) {
  if (BandColumnTabs.empty()) return ResizeColumnTabs(SliceColumnTabs, ADelta);
  const int sign = ADelta < 0 ? -1 : 1;
  bool any = false;
  for (int i = 0, n = std::abs(ADelta); i < n; ++i) {
    if (!ResizeColumnTabs(BandColumnTabs, sign)) break;
    if (!ResizeColumnTabs(SliceColumnTabs, sign)) {
      ResizeColumnTabs(BandColumnTabs, -sign);
      break;
    }
    any = true;
  }
  return any;
}

bool TSSizingManager::BestFitColumn(TSColumn* AColumn, TAnchorKind AAnchorKind, bool DoResizeDataBand) {
  States.Exclude(TSSizingManagerState::smsCtrl);
  if (!Link(AColumn, AAnchorKind, false) || !SizingColumn) return false;
  // The furthest right edge that any of the columns sized together needs for its text, so that
  // none of them is cut.
  int target = 0;
  for (TSColumn* column : SizingColumns)
    if (column->GetVisible() && column->ColumnOption)
      target = std::max(target, column->GetGridLeft() + column->ColumnOption->ScreenTextExtent);
  // A column at 40-100 with a text extent of 75 has its target at 115, hence an increment of 15.
  int increment = target - (SizingColumn->GetGridLeft() + SizingColumn->GetGridWidth());
  return increment != 0 && ApplyIncrement(increment, DoResizeDataBand);
}

bool TSSizingManager::BestFitBandObject(TSBandObject* AObject, bool DoResizeDataBand) {
  // This manager only gathers the columns and slices; each column is then fitted by a manager of
  // its own, which links against the widths left by the fits before it.
  TSSizingManager linked(SheetFrame);
  linked.Link(AObject, TAnchorKind::akLeft, false);
  bool changed = false;
  std::vector<TSColumn*> columns;
  if (AObject->SheetObjectKind() == TSSheetObjectKind::sokBand)
    for (const TSColumnTab& tab : linked.BandColumnTabs) columns.push_back(tab.Column);
  for (const TSColumnTab& tab : linked.SliceColumnTabs) columns.push_back(tab.Column);
  for (TSColumn* column : columns) {
    TSSizingManager fit(SheetFrame);
    if (fit.BestFitColumn(column, TAnchorKind::akLeft, DoResizeDataBand)) changed = true;
  }
  // The flag is set on these columns whether or not a fit changed their width.
  for (TSSlice* slice : linked.SizingSlices)
    for (TSSliceSector* sector : slice->IndipendentSectors)
      for (TSColumn* column : sector->VisibleColumns)
        if (column->ColumnOption) column->ColumnOption->OptionFlags.Include(TSOptionFlag::ofAutoWidth);
  return changed;
}

bool TSSizingManager::ApplyBestFit(TSGridCell* AGridCell, TAnchorKind AAnchorKind) {
  SizingColumn = nullptr;
  // A cell without an object stands for the indicator: its width turns automatic and starts again
  // from 0. False, as no sheet object changed.
  if (!AGridCell->Data) {
    SheetFrame->States.Include(TSSheetFrameState::sfsAutoIndicatorWidth);
    SheetFrame->SetIndicatorWidth(0);
    SheetFrame->UpdateView();
    return false;
  }
  auto* object = static_cast<TSSheetObject*>(AGridCell->Data);
  bool changed = false;
  switch (object->SheetObjectKind()) {
    case TSSheetObjectKind::sokColumn: {
      auto* column = static_cast<TSColumn*>(object);
      // At a right-anchored cell of a column on the pivot columns the whole band is fitted, not
      // just this column.
      if (column->IsOnPivotColumns() && AGridCell->Anchors().Contains(TAnchorKind::akRight)) {
        changed = BestFitBandObject(column->GetBand(), false);
      } else {
        changed = BestFitColumn(column, AAnchorKind, !column->IsOnPivotColumns());
        // Only a column that was sized alone is marked; where several share the edge, none is.
        if (changed && SizingColumns.size() == 1 && SizingColumns.front()->ColumnOption)
          SizingColumns.front()->ColumnOption->OptionFlags.Include(TSOptionFlag::ofAutoWidth);
      }
      break;
    }
    case TSSheetObjectKind::sokSection: {
      auto* section = static_cast<TSSection*>(object);
      if (section->SliceGroups.empty()) {
        TSSectionOption* option = section->SectionOption;
        if (!option) break;
        const int width = std::max(MinColumnWidth(), option->ScreenTextExtent);
        // Compared before SetGridWidth replaces the old width.
        changed = width != option->GridWidth;
        option->SetGridWidth(width);
        section->InvalidateGridWidth();
      } else {
        changed = BestFitBandObject(section, true);
      }
      break;
    }
    case TSSheetObjectKind::sokBand:
    case TSSheetObjectKind::sokSlice: changed = BestFitBandObject(static_cast<TSBandObject*>(object), true); break;
    default: return false;
  }
  // Pivot widths are checked once, after the whole fit, and only when something changed.
  if (changed && object->GetIsOnPivot()) SheetFrame->CheckPivotGridWidths();
  return changed;
}

// The nearest column edge to snap to, or -1 when the format can't be edited, there is no sector or
// no edge is near enough. Needs a linked SizingColumn.
int TSSizingManager::FindSnapPosition(TSSector* ASector, int ASectorX) const {
  if (!SheetFrame->CanEditSheetFormat() || !ASector) return -1;
  const bool ctrl = States.Contains(TSSizingManagerState::smsCtrl);
  const int moving = SizingAnchorKind == TAnchorKind::akLeft ? ColumnGridRight(SizingColumn) : SizingColumn->GetGridLeft();
  // The comparison is strict, so an edge 7 pixels away still attracts and one 8 away does not; at
  // equal distance the first one found stays.
  int best = -1, bestDistance = 8;
  const auto consider = [&](int ACandidate) {
    // The moving edge would otherwise snap to itself.
    if (ACandidate == moving) return;
    if (ctrl && !SheetFrame->SnapToStartSizingX() && ACandidate == StartSizingX) return;
    // Only edges on the open side of the anchor count, as a snap at or past it would leave the
    // column no width.
    if (SizingAnchorKind == TAnchorKind::akLeft ? ACandidate <= AnchorX : ACandidate >= AnchorX) return;
    const int distance = std::abs(ACandidate - ASectorX);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = ACandidate;
    }
  };
  for (TSColumn* column : ASector->VisibleColumns) {
    consider(column->GetGridLeft());
    // Left edges count for each visible column, right edges for quantity columns alone.
    if (column->GetKind() == TSColumnKind::ckQuantity) consider(ColumnGridRight(column));
  }
  return best;
}
