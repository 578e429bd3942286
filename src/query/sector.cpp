// Sectors: their visible columns and side mode, and the layout of their columns on the
// screen (rows, right alignment, left edges, filling) and on paper.
#include "query/sector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/datamartprefs.h"
#include "formats/sheetoptions.h"
#include "foundation/guiservices.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sheet.h"
#include "repository/datamart.h"

namespace {

using TSSectorOptions = std::vector<TSColumnOption*>;

// The sort is stable because UpdateColumnsSheetBounds sorts one vector several times: options that
// compare equal keep the order of the sort before.
void SortSectorOptions(TSSectorOptions& AOptions, int (*ACompare)(TSObject*, TSObject*)) {
  std::stable_sort(AOptions.begin(), AOptions.end(),
                   [&](TSColumnOption* A, TSColumnOption* B) { return ACompare(A, B) < 0; });
}

bool IsSizingOption(const TSColumnOption* AOption) { return AOption->OptionFlags.Contains(TSOptionFlag::ofSizing); }
bool IsRightAlignedOption(const TSColumnOption* AOption) {
  return AOption->OptionFlags.Contains(TSOptionFlag::ofRightAligned);
}

// The largest right edge among the options before AIndex that are not right-aligned and
// either end at or before the option's grid left or share its row; 0 when none.
template <class FRight>
qint32 SectorLeftAfter(const TSSectorOptions& AOptions, std::size_t AIndex, FRight ARight) {
  // The result depends on the sort order, since only earlier options are looked at. For an option
  // at 120 in row 0, an earlier one ending at 100 in the same row gives 100; one of row 1 ending
  // at 110 raises that to 110, while one of row 1 ending at 250 is ignored.
  const TSColumnOption* option = AOptions[AIndex];
  qint32 left = 0;
  for (std::size_t i = 0; i < AIndex; ++i) {
    const TSColumnOption* earlier = AOptions[i];
    if (IsRightAlignedOption(earlier)) continue;
    const qint32 right = ARight(earlier);
    if (right <= option->GridLeft || earlier->TopPosition == option->TopPosition) left = std::max(left, right);
  }
  return left;
}

// A visible option of the sector on paper, with the screen edges of its first column.
struct TSReportColumn {
  // Left and Right keep the screen edges throughout the layout on paper, where they tell which
  // columns touch.
  TSColumnOption* Option;
  qint32 Left;
  qint32 Right;
  // Computed from the option at each call, so it follows the moves made during
  // UpdateColumnsReportBounds.
  qint32 PrintoutRight() const { return Option->ColumnPrintoutLeft + Option->ColumnPrintoutWidth; }
};
}  // namespace

// Gives nullptr when the sheet, its customization, the datamart or its preferences are missing, so
// callers have to test the result. The defaults are kept per kind of sheet.
TSSheetCustomization* DefaultSheetCustomization(const TSSheet* ASheet) {
  const TSDatamart* datamart = ASheet && ASheet->SheetCustomization ? ASheet->SheetCustomization->GetDatamart() : nullptr;
  auto* prefs = datamart ? dynamic_cast<TSDatamartPrefs*>(datamart->DatamartPrefs.get()) : nullptr;
  return prefs ? &prefs->GetSheetCustomization(ASheet->Kind()) : nullptr;
}

QString TSSector::GetDescription() const {
  const TSLevel* level = GetLevel();
  return level ? level->Description() : QString();
}

bool TSSector::IsQuantitySector() const {
  const TSSlice* slice = GetSlice();
  return slice && slice->Kind == TSSliceKind::slkQuantity;
}

// Columns can share an option, and each option is listed once, at the place of its first column,
// so that increments and positions are not applied to it twice. Options of hidden columns are
// included.
std::vector<TSColumnOption*> TSSector::GetColumnOptions() const {
  std::vector<TSColumnOption*> options;
  for (TSColumn* column : Columns)
    if (column->ColumnOption && std::find(options.begin(), options.end(), column->ColumnOption) == options.end())
      options.push_back(column->ColumnOption);
  return options;
}

// The width is the furthest right edge and not a sum, because columns may stand in several rows.
// The columns' left edges must be up to date.
void TSSector::CalcGridWidth() {
  FGridWidth = 0;
  for (TSColumn* column : VisibleColumns)
    if (column->ColumnOption) FGridWidth = std::max(FGridWidth, column->GetGridLeft() + column->ColumnOption->GridWidth);
}

// Relative to the sector's own left edge on paper, as the report bounds place them.
void TSSector::CalcPrintoutWidth() {
  FPrintoutWidth = 0;
  for (TSColumn* column : VisibleColumns)
    if (const TSColumnOption* option = column->ColumnOption)
      FPrintoutWidth = std::max(FPrintoutWidth, option->ColumnPrintoutLeft + option->ColumnPrintoutWidth);
}

void TSSector::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int) {
  // The bounds are computed twice: first to learn the present printed widths, then to apply the
  // new increments. With ADoClear the earlier increments are dropped first; without it the new
  // ones add to them.
  const TSSectorOptions options = GetColumnOptions();
  if (ADoClear)
    for (TSColumnOption* option : options) option->PrinterExtentIncrement = 0;
  UpdateColumnsReportBounds(AMultiLineWeight);
  const qint32 width = GetPrintoutWidth();
  // Each option takes its share of the sector's width: 100 and 300 in a sector of 400 get 10 and
  // 30 of an increment of 40. Each row is widened by itself, as its columns are measured against
  // the whole width. The 64-bit product avoids overflow, and the test prevents a division by zero.
  if (width > 0)
    for (TSColumnOption* option : options)
      if (option->IsColumnVisible())
        option->PrinterExtentIncrement += qint32(qint64(option->ColumnPrintoutWidth) * AIncrement / width);
  UpdateColumnsReportBounds(AMultiLineWeight);
}

void TSSector::SetGridWidth(qint32 AWidth) {
  // The present width is computed afresh, as the difference to AWidth is what gets applied.
  CalcGridWidth();
  const qint32 delta = AWidth - FGridWidth;
  if (delta == 0) return;
  // The last visible column of each row, rows told apart by a change of top position.
  for (std::size_t i = 0; i < VisibleColumns.size(); ++i) {
    TSColumnOption* option = VisibleColumns[i]->ColumnOption;
    if (!option) continue;
    const TSColumnOption* next = i + 1 < VisibleColumns.size() ? VisibleColumns[i + 1]->ColumnOption : nullptr;
    if (next && next->TopPosition == option->TopPosition) continue;
    // Each row gets the whole difference on its last column: going from 300 to 260 takes 40 off
    // each of them. The minimum width holds, so the sector may stay wider than asked.
    option->SetGridWidth(std::max(qint32(MinColumnWidth()), option->GridWidth + delta));
  }
  UpdateColumnsSheetBounds();
}

// VisibleColumns is a filtered copy in the order of Columns and has to be rebuilt after a change
// of visibility; the layout and width methods read it.
void TSSector::RebuildVisibleColumns() {
  VisibleColumns.clear();
  for (TSColumn* column : Columns) {
    if (!column->GetVisible()) continue;
    VisibleColumns.push_back(column);
    // Fetchers are acquired only for display columns that are shown and have a display, not for
    // hidden ones.
    if (auto* displayColumn = dynamic_cast<TSDisplayColumn*>(column); displayColumn && displayColumn->Display)
      displayColumn->Display->AcquireFetcher();
  }
  InvalidateGridWidth();
}

// A plain sector refreshes only itself; TSSliceSector refreshes all sectors of its slice.
void TSSector::UpdateVisibleColumns() { RebuildVisibleColumns(); }

void TSSector::VisibleChanged() {
  TSBandObject::VisibleChanged();
  UpdateColumnsSheetBounds();
}

void TSSector::UpdateColumnsSheetBounds() {
  // The steps build on each other: positions give the rows, rows the right-aligned options, these
  // the left edges, and the left edges the filling. Each step sorts the options in the order it
  // needs.
  TSSectorOptions options = GetColumnOptions();
  if (options.empty()) return;
  const bool quantity = IsQuantitySector();

  // Positions: placed options get compact rows and compact places within their row.
  SortSectorOptions(options, CompareColumnOptions);
  qint32 row = -1, place = 0, top = 0;
  for (TSColumnOption* option : options) {
    if (option->LeftPosition == -1) continue;
    // The old top position is remembered in top, because the option's own is overwritten below.
    // Placed options with top positions 0, 2, 2, 5 get rows 0, 1, 1, 2 and places 0, 0, 1, 0.
    if (row < 0 || option->TopPosition != top) {
      top = option->TopPosition;
      ++row;
      place = 0;
    }
    option->TopPosition = row;
    option->LeftPosition = place++;
  }

  // Rows that show a column; the last visible option of each is right-aligned outside a
  // quantity sector, whose columns fill across rows instead.
  qint32 rowIndex = -1;
  TSColumnOption* lastVisible = nullptr;
  for (std::size_t i = 0; i < options.size(); ++i) {
    TSColumnOption* option = options[i];
    // The flag is worked out anew on each pass, so an option that is no longer the last of its row
    // loses it.
    option->OptionFlags.Exclude(TSOptionFlag::ofRightAligned);
    if (i > 0 && option->TopPosition != options[i - 1]->TopPosition) {
      if (lastVisible && !quantity) lastVisible->OptionFlags.Include(TSOptionFlag::ofRightAligned);
      lastVisible = nullptr;
    }
    if (!option->IsColumnVisible()) {
      option->SectorRowIndex = -1;
      continue;
    }
    // The index rises at the first visible option of a row, so rows without one are skipped: if
    // the middle one of three rows is hidden, the others get 0 and 1 and VisibleRowCount is 2.
    if (!lastVisible) ++rowIndex;
    option->SectorRowIndex = rowIndex;
    lastVisible = option;
  }
  // The last row has no change of row after it to close it, so it is handled here.
  if (lastVisible && !quantity) lastVisible->OptionFlags.Include(TSOptionFlag::ofRightAligned);
  VisibleRowCount = rowIndex + 1;

  // Grid lefts: each option starts where the columns before it in its row, and those
  // above that end before it, end; the options stacked under it move along.
  SortSectorOptions(options, CompareColumnOptionsByGridLeft);
  const auto gridRight = [](const TSColumnOption* AOption) {
    return (IsSizingOption(AOption) ? AOption->ColumnGridLeft : AOption->GridLeft) + AOption->ColumnGridWidth;
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    TSColumnOption* option = options[i];
    if (IsSizingOption(option)) {
      // For an option being sized the column's width is the source and GridWidth follows; for the
      // others it is the other way round, below. Its left edge is not moved.
      option->GridWidth = option->ColumnGridWidth;
      continue;
    }
    const qint32 left = SectorLeftAfter(options, i, gridRight);
    const qint32 delta = left - option->GridLeft;
    // Must run before GridLeft is replaced, as the options stacked below are recognised by the old
    // value: when an option moves from 100 to 130, a visible one at 100 in a lower row moves to
    // 130 too. An option at 0 takes nothing along, since 0 is shared by whatever starts at the
    // sector's edge.
    if (delta != 0 && option->GridLeft > 0)
      for (std::size_t j = i + 1; j < options.size(); ++j) {
        TSColumnOption* below = options[j];
        if (below->IsColumnVisible() && below->IsLabel == option->IsLabel && below->TopPosition > option->TopPosition &&
            below->GridLeft == option->GridLeft)
          below->GridLeft += delta;
      }
    option->GridLeft = left;
    // A hidden option keeps its GridWidth for later but takes no room in the layout.
    option->ColumnGridWidth = option->IsColumnVisible() ? option->GridWidth : 0;
  }

  // Column grid lefts, the same way over the columns' own edges.
  const auto columnRight = [](const TSColumnOption* AOption) { return AOption->ColumnGridLeft + AOption->ColumnGridWidth; };
  for (std::size_t i = 0; i < options.size(); ++i) {
    TSColumnOption* option = options[i];
    if (IsSizingOption(option)) continue;
    // Needs the column widths set by the loop above, which is why this is a second pass.
    option->ColumnGridLeft = SectorLeftAfter(options, i, columnRight);
  }

  // Filling: a column reaches to the nearest edge after it, in its row (across rows in
  // a quantity sector), so that no gap is left before the next column.
  SortSectorOptions(options, quantity ? CompareColumnOptionsByGridRight : CompareColumnOptionsByGridBounds);
  for (std::size_t i = 0; i < options.size(); ++i) {
    TSColumnOption* option = options[i];
    // Right-aligned options are the last of their row and have no later column to reach to; a
    // column being sized keeps the width it was given.
    if (!option->IsColumnVisible() || IsRightAlignedOption(option) || IsSizingOption(option)) continue;
    const qint32 right = columnRight(option);
    qint32 edge = std::numeric_limits<qint32>::max();
    for (std::size_t j = i + 1; j < options.size(); ++j) {
      const TSColumnOption* later = options[j];
      if (!quantity && later->TopPosition != option->TopPosition) continue;
      // A later column starting at or after this one's end offers its left edge, one that overlaps
      // the end offers its right edge, and the nearest wins. A column from 0 to 80 followed by one
      // at 100 is widened to 100.
      if (later->ColumnGridLeft >= right) edge = std::min(edge, later->ColumnGridLeft);
      else if (columnRight(later) >= right) edge = std::min(edge, columnRight(later));
    }
    // An edge where the column already ends changes nothing, not even its automatic width.
    if (edge == std::numeric_limits<qint32>::max() || edge == right) continue;
    option->SetGridWidth(edge - option->ColumnGridLeft);
    // Read back from the option, so that the two widths agree on what SetGridWidth stored.
    option->ColumnGridWidth = option->GridWidth;
  }

  // The edges go to each column that shares the option, so such columns stay aligned.
  for (TSColumnOption* option : options)
    for (TSColumn* column : option->Columns) {
      column->SetGridLeft(option->ColumnGridLeft);
      column->InvalidateGridWidth();
    }
  InvalidateGridWidth();
}

// The list is added to and not cleared, so calls can collect into the same one. Each right edge
// gives one tab, held by the widest column ending there: widths 80 and 120 both ending at 200
// leave one tab with the second.
void TSSector::UpdateColumnTabs(std::vector<TSColumnTab>& AColumnTabList) {
  for (TSColumn* column : VisibleColumns) {
    const qint32 width = column->GetGridWidth();
    const qint32 x = column->GetGridLeft() + width;
    auto tab = std::find_if(AColumnTabList.begin(), AColumnTabList.end(), [&](const TSColumnTab& ATab) { return ATab.X == x; });
    if (tab == AColumnTabList.end())
      AColumnTabList.push_back({column, false, 0.0, x});
    else if (!tab->Column || width > tab->Column->GetGridWidth())
      tab->Column = column;
  }
}

void TSSector::UpdateColumnsReportBounds(double AMultiLineWeight) {
  // The screen layout must be done first: its edges decide what is stacked, what follows what and
  // what ends together on paper.
  InvalidatePrintoutWidth();
  // Each visible option once, with the screen edges of its first visible column.
  std::vector<TSReportColumn> columns;
  for (TSColumn* column : VisibleColumns) {
    TSColumnOption* option = column->ColumnOption;
    // An option shared by several columns is taken once, otherwise it would be pushed right once
    // per column.
    if (!option || std::any_of(columns.begin(), columns.end(), [&](const TSReportColumn& A) { return A.Option == option; }))
      continue;
    // Reset because the lefts below are built by adding up pushes; old values would pile up from
    // call to call.
    option->ColumnPrintoutLeft = option->ColumnPrintoutWidth = 0;
    columns.push_back({option, column->GetGridLeft(), column->GetGridLeft() + column->GetGridWidth()});
  }

  // Options stacked in one grid column print as wide as the widest of them.
  TSSectorOptions stacked;
  for (const TSReportColumn& column : columns) stacked.push_back(column.Option);
  SortSectorOptions(stacked, CompareColumnOptionsByGridBounds);
  // Sorting by grid bounds puts options with the same left and width next to each other, so each
  // run is one stack. Printed widths 50 and 70 in one stack both become 70.
  for (std::size_t i = 0; i < stacked.size();) {
    std::size_t j = i;
    qint32 width = 0;
    for (; j < stacked.size() && stacked[j]->ColumnGridLeft == stacked[i]->ColumnGridLeft &&
           stacked[j]->ColumnGridWidth == stacked[i]->ColumnGridWidth;
         ++j)
      width = std::max(width, stacked[j]->GetPrintoutWidth(AMultiLineWeight));
    for (; i < j; ++i) stacked[i]->ColumnPrintoutWidth = width;
  }

  std::vector<TSColumnTab> tabs;
  UpdateColumnTabs(tabs);
  std::stable_sort(tabs.begin(), tabs.end(), [](const TSColumnTab& A, const TSColumnTab& B) { return A.X < B.X; });
  // Left to right, what ends at a tab pushes what starts there, and what follows that.
  for (const TSColumnTab& tab : tabs) {
    // Of the columns ending at the tab, the one reaching furthest right on paper sets the push.
    const TSReportColumn* widest = nullptr;
    for (const TSReportColumn& column : columns)
      if (column.Right == tab.X && (!widest || column.PrintoutRight() > widest->PrintoutRight())) widest = &column;
    if (!widest) continue;
    // The push is the column's width alone, as earlier tabs have already added theirs. With A, B
    // and C side by side, printing 60 and 50 for A and B, the tab after A moves B and C by 60 and
    // the tab after B moves C by 50 more, to 110.
    const qint32 width = widest->Option->ColumnPrintoutWidth;
    std::vector<const TSReportColumn*> taken;
    for (const TSReportColumn& column : columns)
      if (column.Left == tab.X) taken.push_back(&column);
    // The list grows while it is walked, which takes in the followers of followers; hence the
    // index instead of iterators. The search keeps a column from being pushed twice at one tab.
    for (std::size_t i = 0; i < taken.size(); ++i)
      for (const TSReportColumn& column : columns)
        if (column.Left == taken[i]->Right && std::find(taken.begin(), taken.end(), &column) == taken.end())
          taken.push_back(&column);
    for (const TSReportColumn* column : taken) column->Option->ColumnPrintoutLeft += width;
  }
  // The columns that end at one tab end at one edge on paper too.
  for (const TSColumnTab& tab : tabs) {
    // Two columns ending at the same tab, one at 0 with width 90 and one at 60 with width 50,
    // share the edge 110: the first is widened to 110, the second stays at 50.
    qint32 edge = 0;
    for (const TSReportColumn& column : columns)
      if (column.Right == tab.X) edge = std::max(edge, column.PrintoutRight());
    for (const TSReportColumn& column : columns)
      if (column.Right == tab.X) column.Option->ColumnPrintoutWidth = edge - column.Option->ColumnPrintoutLeft;
  }
  for (const TSReportColumn& column : columns)
    for (TSColumn* each : column.Option->Columns) each->InvalidatePrintoutWidth();
}

bool TSSector::ForceLabelColumnVisibility() const {
  // Without this test an empty sector would give true, as all_of does for an empty range.
  if (VisibleColumns.empty()) return false;
  return std::all_of(VisibleColumns.begin(), VisibleColumns.end(), [](const TSColumn* AColumn) {
    const TSColumn* label = AColumn->GetLabelColumn();
    return label && label->GetVisible();
  });
}

// With ASave the options are copied into the datamart's defaults; without it the matching defaults
// are removed.
void TSSector::SaveDefaultLayout(bool ASave) {
  TSSheetCustomization* defaults = DefaultSheetCustomization(GetSheet());
  if (!defaults) return;
  defaults->SetState(TSObjectState::osModified, true);
  for (const TSColumnOption* option : GetColumnOptions()) {
    // Defaults are looked up under season 0 and interval 0, whatever season and interval the
    // sector has, so one entry serves them all.
    TSColumnOption* found =
        FindColumnOption(&defaults->ColumnOptions, option->Value, option->LevelEntity, option->SectionKind, 0,
                         option->IntervalKind, 0, option->DisplayType, option->DisplayKind, option->IsLabel);
    if (!ASave) {
      if (found) defaults->ColumnOptions.Remove(found);
      continue;
    }
    if (!found) found = new TSColumnOption(defaults);
    found->Assign(option);
    found->OptionFlags = option->OptionFlags;
    // Blanking belongs to the sheet at hand and is not kept as a default: its level entities are
    // emptied here and its flag is taken out below.
    if (found->BlankLevelEntities) found->BlankLevelEntities->Clear();
    // Has to follow Assign, so that the stored entry has the ids the lookup above searches for.
    found->IntervalId = 0;
    found->SeasonId = 0;
    found->OptionFlags.Exclude(TSOptionFlag::ofBlanked);
  }
}

// Side mode is on when the columns do not all share one level entity and one slice; a sector with
// one column or none is never in it.
void TSSector::UpdateSideMode() {
  bool side = false;
  if (!Columns.empty()) {
    const TSColumn* first = Columns.front();
    for (const TSColumn* column : Columns)
      if (column->GetLevelEntity() != first->GetLevelEntity() || column->Slice != first->Slice) side = true;
  }
  SectorFlags.Set(TSSectorFlag::sfSideMode, side);
}

// The column does not enter VisibleColumns until the next rebuild.
void TSSector::AddColumn(TSColumn* AColumn) {
  Columns.push_back(AColumn);
  UpdateSideMode();
}

// Taken out of both lists, so that no pointer to a column about to go stays in VisibleColumns. The
// layout is not redone here.
void TSSector::RemoveColumn(TSColumn* AColumn) {
  std::erase(Columns, AColumn);
  std::erase(VisibleColumns, AColumn);
  UpdateSideMode();
}

TSSheet* TSBandSector::GetSheet() const { return FBand->GetSheet(); }

TSLevel* TSBandSector::GetLevel() const {
  const TSSheet* sheet = GetSheet();
  return sheet ? sheet->PivotLevel : nullptr;
}

// Widths add up from sector to band, so a change here makes the band's width out of date as well.
void TSBandSector::InvalidateGridWidth() {
  TSSector::InvalidateGridWidth();
  FBand->InvalidateGridWidth();
}

TSBand* TSSliceSector::GetBand() const { return FSlice->GetBand(); }
TSSection* TSSliceSector::GetSection() const { return FSlice->Section; }
TSSheet* TSSliceSector::GetSheet() const { return FSlice->GetSheet(); }

// The slice takes the place the band has for a band sector.
void TSSliceSector::InvalidateGridWidth() {
  TSSector::InvalidateGridWidth();
  FSlice->InvalidateGridWidth();
}

void TSSliceSector::UpdateVisibleColumns() {
  // Calls RebuildVisibleColumns and not UpdateVisibleColumns, which would come back here for each
  // slice sector without end.
  for (const auto& sector : FSlice->Sectors) sector->RebuildVisibleColumns();
}
