// The level buffers' caches: pack pivot values per row and progressive values per
// display, row and pivot column, all made when first computed.
#include "query/levelbuffer.h"

#include <algorithm>

#include "data/pile.h"
#include "foundation/datarecord.h"
#include "query/display.h"
#include "query/fetcher.h"

// The three records are made here and only emptied later, so Clear and the merged walk can use a
// slot without testing it for null.
TSLevelBuffer::TSLevelBuffer(TSLevel* ALevel) : Level(ALevel) {
  for (auto& record : MergedPacksDataRecords) record = std::make_unique<TSDataRecord>(true);
}

TSLevelBuffer::~TSLevelBuffer() = default;

// The order matters: every link from outside into the buffer's own objects is cut before those
// objects are destroyed. Fetchers let go of their packs while the packs can still be compared, and
// displays let go of their fetch caches before the views holding them are freed.
void TSLevelBuffer::Clear() {
  MergedPacksDataBlock = nullptr;
  HasMergedPacks = {};
  for (auto& record : MergedPacksDataRecords) record->Clear();
  for (auto& types : MergedPacksDataTypes) types.clear();
  // The fetchers of the packed displays forget their packs with them.
  for (const auto& pack : Packs)
    if (pack->Display && pack->Display->Fetcher && pack->Display->Fetcher->GetPack() == pack.get())
      pack->Display->Fetcher->SetPack(nullptr);
  Packs.clear();
  // The displays point into FProgressiveViews. They are reset here because InvalidateData, called
  // below, finds the list already empty.
  for (TSQuantityDisplay* display : ProgressiveDisplays) display->ProgressiveFetchCache = nullptr;
  ProgressiveDisplays.clear();
  ProgressiveRowIndexes.clear();
  FCachesPivotPacks = false;
  FRowCount = 0;
  FPivotCount = 1;
  InvalidateData();
  FProgressiveViews.clear();
}

// Packs and views survive. The position list keeps its length, and -1 in a column means that no
// row is computed there, so the next ComputeProgressive starts at row 0.
void TSLevelBuffer::InvalidateData() {
  FPivotPackFetchCaches.Clear();
  FPivotPackRowCount = 0;
  FProgressiveColumns.clear();
  FProgressiveValueCount = 0;
  std::fill(ProgressiveRowIndexes.begin(), ProgressiveRowIndexes.end(), -1);
  for (TSQuantityDisplay* display : ProgressiveDisplays) display->ProgressiveFetchCache = nullptr;
}

// A level without pivot columns still gets column 0. FPivotCount is the stride of
// FProgressiveColumns, so columns stored under an old count have to be dropped, which
// InvalidateData does. An empty position list tells ComputeProgressive that there is nothing to
// run.
void TSLevelBuffer::Prepare(int ARowCount, int APivotCount, bool ACachesPivotPacks) {
  FRowCount = ARowCount;
  FPivotCount = std::max(APivotCount, 1);
  FCachesPivotPacks = ACachesPivotPacks && !Packs.empty();
  ProgressiveRowIndexes.assign(ProgressiveDisplays.empty() ? 0 : std::size_t(FPivotCount), -1);
  InvalidateData();
}

TSPack* TSLevelBuffer::FindPack(const TSDisplay* ADisplay) const {
  if (!ADisplay) return nullptr;
  for (const auto& pack : Packs)
    if (pack->Display == ADisplay) return pack.get();
  return nullptr;
}

bool TSLevelBuffer::HasPivotPackRow(int ARow) {
  const auto* row = FindPivotPackRow(ARow);
  return row && !row->empty();
}

// Callers test both for null and for an empty vector: a row counts as cached once
// AcquirePivotPackRow has sized it.
std::vector<std::unique_ptr<TSFetchCache>>* TSLevelBuffer::FindPivotPackRow(int ARow) {
  return ARow < 0 || ARow >= FRowCount ? nullptr : FPivotPackFetchCaches.Find(ARow);
}

std::vector<std::unique_ptr<TSFetchCache>>& TSLevelBuffer::AcquirePivotPackRow(int ARow) {
  Q_ASSERT(ARow >= 0 && ARow < FRowCount);  // the pack pivot's rows are the level's rows
  auto& row = FPivotPackFetchCaches.Acquire(ARow);
  // An empty vector marks a row that is not counted yet. The new entries are null, one per pack in
  // the order of Packs, and the caller fills them.
  if (row.empty()) {
    ++FPivotPackRowCount;
    row.resize(Packs.size());
  }
  return row;
}

TSLevelBuffer::TSProgressiveColumn* TSLevelBuffer::FindColumn(int ADisplay, int APivot) const {
  // The pivot columns of one display lie side by side: with 3 pivot columns, display 2 and column
  // 1 give index 2 * 3 + 1 = 7.
  const std::size_t index = std::size_t(ADisplay) * std::size_t(FPivotCount) + std::size_t(APivot);
  return index < FProgressiveColumns.size() ? FProgressiveColumns[index].get() : nullptr;
}

TSLevelBuffer::TSProgressiveColumn& TSLevelBuffer::AcquireColumn(int ADisplay, int APivot) {
  Q_ASSERT(APivot >= 0 && APivot < FPivotCount && ADisplay >= 0 && ADisplay < int(ProgressiveDisplays.size()));
  const std::size_t index = std::size_t(ADisplay) * std::size_t(FPivotCount) + std::size_t(APivot);
  // The first request sizes the whole grid with null pointers; a column itself is made when it is
  // asked for.
  if (index >= FProgressiveColumns.size()) FProgressiveColumns.resize(ProgressiveDisplays.size() * std::size_t(FPivotCount));
  auto& column = FProgressiveColumns[index];
  if (!column) column = std::make_unique<TSProgressiveColumn>();
  return *column;
}

TSProgressiveValues* TSLevelBuffer::FindProgressive(int ADisplay, int ARow, int APivot) {
  TSProgressiveColumn* column = FindColumn(ADisplay, APivot);
  TSProgressiveValues* values = column ? column->Rows.Find(ARow) : nullptr;
  // A slot may exist without values. Testing Computed keeps its default zeros from passing for a
  // result.
  return values && values->Computed ? values : nullptr;
}

TSProgressiveValues& TSLevelBuffer::AcquireProgressive(int ADisplay, int ARow, int APivot) {
  TSProgressiveValues& values = AcquireColumn(ADisplay, APivot).Rows.Acquire(ARow);
  // The row is counted and marked before the caller fills it. Acquiring it again for a new
  // computation leaves the count alone, so the caller must overwrite the old fields.
  if (!values.Computed) ++FProgressiveValueCount;
  values.Computed = true;
  return values;
}

TSPile* TSLevelBuffer::CumulativePile(int ADisplay, int ARow, int APivot) {
  TSProgressiveColumn* column = FindColumn(ADisplay, APivot);
  // PileRows uses -1 for an unused slot, so a negative row must not reach the comparison. The pile
  // returned still belongs to the column.
  if (!column || ARow < 0) return nullptr;
  for (std::size_t i = 0; i < 2; ++i)
    if (column->PileRows[i] == ARow) return column->Piles[i].get();
  return nullptr;
}

void TSLevelBuffer::KeepCumulativePile(int ADisplay, int ARow, int APivot, std::unique_ptr<TSPile> APile) {
  TSProgressiveColumn& column = AcquireColumn(ADisplay, APivot);
  // The older of the two goes; a row computed again replaces its own pile.
  const std::size_t slot = column.PileRows[0] == ARow   ? 0
                           : column.PileRows[1] == ARow ? 1
                           : column.PileRows[0] < column.PileRows[1] ? 0 : 1;
  // With rows 4 and 5 held, row 6 takes the slot of row 4. Unused slots hold -1 and so go first.
  // The pile replaced is destroyed, and pointers to it end here.
  column.PileRows[slot] = ARow;
  column.Piles[slot] = std::move(APile);
}

namespace {

void CopyProgressiveValues(const TSProgressiveValues* AValues, TSProgressiveFetchCache& ACache) {
  const TSFetchFlags unknown{TSFetchFlag::ffUndefined};
  // Without values the cache shows 0 flagged undefined, so numbers left from a row shown earlier
  // cannot be read.
  ACache.MainFetchCache->Buffer = AValues ? AValues->Main : 0;
  ACache.MainFetchCache->FetchFlags = AValues ? AValues->MainFlags : unknown;
  ACache.CumulativeFetchCache->Buffer = AValues ? AValues->Cumulative : 0;
  ACache.CumulativeFetchCache->FetchFlags = AValues ? AValues->CumulativeFlags : unknown;
  ACache.IncrementFetchCache->Buffer = AValues ? AValues->Increment : 0;
  ACache.IncrementFetchCache->FetchFlags = AValues ? AValues->IncrementFlags : unknown;
}

}  // namespace

TSProgressiveFetchCache* TSLevelBuffer::ShowProgressive(int ADisplay, int ARow, int APivot) {
  // Growing the vector moves the pointers and not the views, so caches already given to displays
  // stay where they are. Each call for a display overwrites its one view.
  if (FProgressiveViews.size() < ProgressiveDisplays.size()) FProgressiveViews.resize(ProgressiveDisplays.size());
  auto& view = FProgressiveViews[std::size_t(ADisplay)];
  if (!view) view = std::make_unique<TSProgressiveView>();
  CopyProgressiveValues(FindProgressive(ADisplay, ARow, APivot), view->Current);
  const TSProgressiveValues* next = FindProgressive(ADisplay, ARow + 1, APivot);
  CopyProgressiveValues(next, view->Next);
  // The link is null when the following row is not computed, as after the last row.
  view->Current.NextProgressiveFetchCache = next ? &view->Next : nullptr;
  return &view->Current;
}
