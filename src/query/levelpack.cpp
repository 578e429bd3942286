// Pack rows, pack pivots and progressive values: what TSLevel::GotoPivot computes for
// the current row in a pivot column before the band's values are fetched there.
#include <cmath>
#include <limits>
#include <vector>

#include "data/datablock.h"
#include "data/pile.h"
#include "foundation/datarecord.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/fetcherparser.h"
#include "query/level.h"
#include "query/levelbuffer.h"
#include "query/sheet.h"

using F = TSFetchFlag;

namespace {

// A pack starts as null and virtual; the values it takes remove these flags. What is left at the
// end tells whether it met a value at all.
const TSFetchFlags PackResetFlags{F::ffExtendedVirtual, F::ffNull, F::ffVirtual};

// Where a running aggregate starts: the lowest double for a maximum, the largest for a
// minimum, 0 for the others.
double PackStartValue(TSAggregationKind AKind) {
  if (AKind == TSAggregationKind::dakMax) return std::numeric_limits<double>::lowest();
  if (AKind == TSAggregationKind::dakMin) return std::numeric_limits<double>::max();
  return 0;
}

// Period packs gather keys in a list and take its count as their value, instead of combining
// numbers.
bool IsPeriodPackDisplay(const TSDisplay* ADisplay) {
  return ADisplay->Kind == TSDisplayKind::dkGroupPeriod || ADisplay->Kind == TSDisplayKind::dkPeriod;
}

// In a merged pack these displays save 1 for each record that is not virtual, in place of a value
// read from a lower display.
bool IsCountPackDisplay(const TSDisplay* ADisplay) {
  switch (ADisplay->Kind) {
    case TSDisplayKind::dkCount:
    case TSDisplayKind::dkCountDetail:
    case TSDisplayKind::dkCountLower:
    case TSDisplayKind::dkSystem: return true;
    default: return false;
  }
}

// A new pile keyed and aggregated like AModel, without its keys.
std::unique_ptr<TSPile> PileShapedLike(const TSPile& AModel) {
  return std::make_unique<TSPile>(AModel.DataBlock, AModel.KeyDataBlocks, AModel.AggregationKind,
                                  AModel.KeyAggregationKind, AModel.SubDataBlock, AModel.SubAggregationKind,
                                  AModel.SubKeyAggregationKind);
}

// A null answer means the display has no formula, and its own pile or number is packed instead of
// its variables' piles.
TSFetcherParser* PackParser(const TSPack& APack) {
  return APack.Display && APack.Display->Fetcher ? APack.Display->Fetcher->GetFetcherParser() : nullptr;
}

// The weight of a value: the frequency display's value, nothing when it cannot be read.
double PackWeight(TSDisplay* AFrequencyDisplay) {
  // Without a frequency display each value weighs 1, so a plain row aggregation can pass through
  // the same call.
  if (!AFrequencyDisplay) return 1;
  AFrequencyDisplay->Fetch(false, false, false);
  return AFrequencyDisplay->CanRead() ? AFrequencyDisplay->AsDouble() : 0;
}

// Marks a value undefined; an open pack closes.
void MakePackUndefined(TSFetchCache& ACache, int& AOpenPacks) {
  ACache.FetchFlags.Include(F::ffUndefined);
  // AOpenPacks counts the packs that can still change, and the walks stop when it reaches 0. A
  // pack may close only once per walk, which is why callers skip packs already undefined.
  --AOpenPacks;
}

// Combines v with weight w into a pack's running value by AKind; answers false when
// the pack became undefined. AUniqueNeedsPositive: a unique sum takes only values > 0
// (on rows; on pivot columns any value).
bool CombinePackValue(TSFetchCache& ACache, TSAggregationKind AKind, double v, double w, bool APositiveOnly) {
  double& value = ACache.Buffer;
  switch (AKind) {
    case TSAggregationKind::dakSum: value += v; break;
    case TSAggregationKind::dakAvg:
      // Written as a negation so that NaN is refused too. The early return leaves the null flag in
      // place, since the value added nothing.
      if (!(w > 0)) return true;
      // Only the weighted sum is built here and the division follows later: 10 with weight 1 and
      // 20 with weight 3 give 10 + 60 = 70, then 70 / 4 = 17.5.
      value += v * w;
      break;
    case TSAggregationKind::dakCopy:
      // The last value taken wins, so the result depends on the order of the visits.
      if (!APositiveOnly || v > 0) value = v;
      break;
    case TSAggregationKind::dakMax: value = std::max(value, v); break;
    case TSAggregationKind::dakMin: value = std::min(value, v); break;
    case TSAggregationKind::dakSumUnique:
      if (APositiveOnly && !(v > 0)) break;
      // A second value on top of a non-zero one makes the pack undefined, even when both are
      // equal: 7 then 7 fails. On rows, 7 then 0 stays 7, because the test above passes over the
      // 0.
      if (value != 0) return false;
      value = v;
      break;
    case TSAggregationKind::dakNone: return false;
    default: return true;  // dakCalc, dakCountDistinct: the row adds nothing
  }
  ACache.FetchFlags.Exclude(F::ffNull);
  return true;
}

// A null value changes only the pack's virtual flags: it stays virtual only while every
// value was.
void TakeNullPackFlags(TSFetchCache& ACache, TSFetchFlags AValueFlags) {
  if (!AValueFlags.Contains(F::ffExtendedVirtual)) ACache.FetchFlags.Exclude(F::ffExtendedVirtual);
  if (!AValueFlags.Contains(F::ffVirtual)) ACache.FetchFlags.Exclude(F::ffVirtual);
}

// A checked weighted mean: a total weight of 0 or not finite makes the value undefined.
void DivideByPackWeight(TSFetchCache& ACache, double AWeight) {
  // A pack without values stays null here; its total weight of 0 would otherwise turn it
  // undefined.
  if (ACache.FetchFlags.Contains(F::ffUndefined) || ACache.FetchFlags.Contains(F::ffNull)) return;
  double result = 0;
  // The comparison also turns away a negative or NaN weight before the division is tried.
  if (AWeight > 0 && CheckedDivide(ACache.Buffer, AWeight, result)) {
    ACache.Buffer = result;
  } else {
    ACache.Buffer = 0;
    ACache.FetchFlags.Include(F::ffUndefined);
  }
}

// Keeps a block's position across a walk of its records.
class TSMergedWalkGuard {
 public:
  explicit TSMergedWalkGuard(TSDataBlock* ABlock) : FBlock(ABlock) { ABlock->SaveDataBlockBookMark(FBookmark); }
  // Values fetched on the walked records do not belong to the restored one, so the displays must
  // fetch again.
  ~TSMergedWalkGuard() {
    FBlock->RestoreDataBlockBookMark(FBookmark);
    FBlock->UnfetchDisplays();
  }
  // A copy would restore the same block twice.
  TSMergedWalkGuard(const TSMergedWalkGuard&) = delete;
  TSMergedWalkGuard& operator=(const TSMergedWalkGuard&) = delete;

 private:
  TSDataBlock* FBlock;
  TSDataBlockBookmark FBookmark;
};

}  // namespace

// The computations of GotoPivot over one level buffer.
class TSLevelPackWalk {
 public:
  // The walk has no state besides the two references. Results go into the buffer's packs and
  // caches, and the level is moved on the way, so GotoPivot has to put it back where its position
  // matters.
  TSLevelPackWalk(TSLevel& ALevel, TSLevelBuffer& ABuffer) : L(ALevel), B(ABuffer) {}

  void ResetPacks();
  void ComputePackRow(int APivotIndex);
  void ComputePackPivot(int ARow);
  void ComputeProgressive(int APivotIndex);

 private:
  bool CanPackInRecordOrder() const;
  void PackInRecordOrder(int& AOpen);
  void AddRowToPack(TSPack& APack, int& AOpen);
  void FinishPack(TSPack& APack, bool AOnPackPivot);
  void ComputePackPivotOfPackedRow();
  void AddColumnToPivot(TSPack& APack, int& AOpen);
  void WalkMergedPacks(bool AOnPackPivot);
  void WalkMergedBlock(TSDataBlock* ABlock, bool AOnPackPivot, std::vector<TSDataBlock*>& APath, bool ADown);
  void SaveMergedValues(const std::vector<TSDataBlock*>& APath, TSDataBlock* ABlock, bool AOnPackPivot, bool ADown);
  void ComputeProgressiveRow(int ARow, int APivotIndex, bool AAsPackRow);
  // Null without a sheet; the column loops then run zero times.
  TSLevel* PivotLevel() const { return L.Sheet ? L.Sheet->PivotLevel : nullptr; }

  TSLevel& L;
  TSLevelBuffer& B;
};

// Piles are left as they are: ComputePackRow clears the row piles itself, and a pivot pile may
// belong to a cached row.
void TSLevelPackWalk::ResetPacks() {
  for (const auto& pack : B.Packs) {
    pack->RowFetchCache->Buffer = 0;
    pack->RowFetchCache->FetchFlags = PackResetFlags;
    if (pack->PivotFetchCache) {
      pack->PivotFetchCache->Buffer = 0;
      pack->PivotFetchCache->FetchFlags = PackResetFlags;
    }
  }
}

// The pack row stands for the sorted rows from the current one to the last. Each pack is given its
// start value, takes the rows one by one and is finished at the end. With the current row at 3 of
// 10 rows, rows 3 to 9 are combined.
void TSLevelPackWalk::ComputePackRow(int APivotIndex) {
  ResetPacks();
  for (const auto& pack : B.Packs) {
    // A period pack starts with empty key lists. The pivot list is emptied here and not for each
    // packed row, so that it gathers keys over all rows of the walk.
    if (pack->RowPackAggregationKind == TSPackAggregationKind::pakPeriod) {
      pack->RowPeriodKeyList.Clear();
      pack->PivotPeriodKeyList.Clear();
      continue;
    }
    pack->RowFetchCache->Buffer = PackStartValue(pack->RowAggregationKind);
    if (pack->RowFetchCache->Pile) pack->RowFetchCache->Pile->Clear();
    if (TSFetcherParser* parser = PackParser(*pack))
      for (const auto& variable : parser->FetcherParserVariables)
        if (variable->PackRowPile) variable->PackRowPile->Clear();
  }
  // The walk ends early once all packs are undefined, since no later row can bring one back.
  int open = int(B.Packs.size());
  const bool onPackPivot = L.FIsPackPivot;
  L.LevelTrack->InvalidateData();
  if (CanPackInRecordOrder()) {
    PackInRecordOrder(open);
  } else {
    for (int r = L.FCurrentRowIndex; r < L.FRowCount && open > 0; ++r) {
      L.GotoSortedRow(r, false);
      // The pivot column is set after the row, so that the values read below belong to both.
      if (L.PivotAuxMode) L.GotoPivotColumn(APivotIndex);
      // Where the pack row meets the pack pivot, a row's total over the pivot columns must exist
      // before AddRowToPack reads it from the pivot caches. The merged walk likewise fills the row
      // piles first.
      if (onPackPivot)
        ComputePackPivotOfPackedRow();
      else if (B.MergedPacksDataBlock)
        WalkMergedPacks(false);
      for (const auto& pack : B.Packs) AddRowToPack(*pack, open);
    }
  }
  // Averages, formulas and piles give their result only now, when all rows are in.
  for (const auto& pack : B.Packs) FinishPack(*pack, onPackPivot);
  // The walk fetched the packed rows' own values on the records it visited: the pack
  // row, read on the record where the walk stopped, must not find them fetched.
  for (const auto& pack : B.Packs)
    if (pack->Display->DataBlock) pack->Display->DataBlock->UnfetchDisplays();
}

// A plain pack row over a level of its own records adds up the same values in any order
// but the last one a copy keeps. Visited in sorted order, the rows of a large level jump
// across its records (and their piles) at random, which costs a cache miss a row.
bool TSLevelPackWalk::CanPackInRecordOrder() const {
  // These cases need a step on every row that PackInRecordOrder does not do: the pivot total, the
  // move to the pivot column or the merged walk.
  if (L.FIsPackPivot || L.PivotAuxMode || L.IsSideRightLevel || B.MergedPacksDataBlock) return false;
  // The rows above the pack are recognised through the sort track, so it must hold one index per
  // row and the level must stand on a row.
  if (L.SortTrack.Count() != L.FRowCount || L.FCurrentRowIndex < 0) return false;
  for (const auto& pack : B.Packs)
    if (pack->RowPackAggregationKind == TSPackAggregationKind::pakMerged ||
        pack->RowAggregationKind == TSAggregationKind::dakCopy)
      return false;
  return true;
}

// The packed rows (sorted from the current one on) visited in the order of their records;
// the level then stands on the last sorted row, as after a walk in sorted order.
void TSLevelPackWalk::PackInRecordOrder(int& AOpen) {
  // Marks the rows sorted above the pack. With sort indexes 2, 0, 3, 1 and the current row 1, data
  // row 2 is marked, and rows 0, 1 and 3 are visited in that order.
  std::vector<char> above(std::size_t(L.FRowCount), 0);
  for (int r = 0; r < L.FCurrentRowIndex; ++r) above[std::size_t(L.SortTrack.Indexes[std::size_t(r)])] = 1;
  for (int row = 0; row < L.FRowCount && AOpen > 0; ++row) {
    if (above[std::size_t(row)]) continue;
    L.GotoDataRow(row, false, false);
    for (const auto& pack : B.Packs) AddRowToPack(*pack, AOpen);
  }
  L.GotoSortedRow(L.FRowCount - 1, false);
}

// Adds the row the level stands on to one pack. On the pack pivot the value comes from the pack's
// pivot cache, elsewhere from the display itself. An undefined value closes the pack, and a null
// one touches only its virtual flags.
void TSLevelPackWalk::AddRowToPack(TSPack& APack, int& AOpen) {
  TSFetchCache& row = *APack.RowFetchCache;
  const bool onPackPivot = L.FIsPackPivot;
  if (APack.RowPackAggregationKind == TSPackAggregationKind::pakMerged) {
    // The merged walk saved the values; the pack now holds real rows.
    row.FetchFlags -= PackResetFlags;
    // The pivot pile holds the merged values of this one packed row, and the row pile gathers them
    // over all rows.
    if (onPackPivot && row.Pile && APack.PivotFetchCache->Pile) row.Pile->MergePile(APack.PivotFetchCache->Pile);
    return;
  }
  // The pack is already closed. Going on could count it as closed a second time.
  if (row.FetchFlags.Contains(F::ffUndefined)) return;
  TSDisplay* display = APack.Display;
  TSFetcherParser* parser = PackParser(APack);
  TSFetchFlags flags;
  if (onPackPivot) {
    // With a formula the pivot's flags are not looked at: its result is evaluated only over the
    // collected piles, so the row is taken whatever they say.
    if (!parser) flags = APack.PivotFetchCache->FetchFlags;
  } else {
    display->Fetch(false, false, false);
    flags = display->FetchFlags();
  }
  // Undefined is tested before null, so a value carrying both flags closes the pack.
  if (flags.Contains(F::ffUndefined)) return MakePackUndefined(row, AOpen);
  if (flags.Contains(F::ffNull)) return TakeNullPackFlags(row, flags);
  if (IsPeriodPackDisplay(display)) {
    if (onPackPivot) {
      // The count replaces the earlier one instead of adding to it, because the pivot key list
      // runs on from row to row. If the first row leaves 2 keys and the second brings 1 more, the
      // value goes from 2 to 3.
      row.Buffer = APack.PivotFetchCache->Buffer;
      row.FetchFlags.Exclude(F::ffNull);
    } else if (auto* period = dynamic_cast<TSPeriodFetcher*>(display->Fetcher.get())) {
      // The keys go into the pack's list, whose count FinishPack takes as the value; the number
      // returned here only tells whether the row had a period.
      if (period->GetPeriodCount(period->BeginDate, period->EndDate, &APack.RowPeriodKeyList) > 0)
        row.FetchFlags.Exclude(F::ffNull);
    }
  } else if (!row.Pile || APack.RowPackAggregationKind != TSPackAggregationKind::pakAggregation) {
    const double v = onPackPivot ? APack.PivotFetchCache->Buffer : display->AsDouble();
    // For an average over both directions the pivot value is already divided, so its total weight
    // brings the sum back: 17.5 with weight 4 adds 70 to the row's running value.
    const double w = onPackPivot ? APack.PivotCounterDouble : PackWeight(APack.FrequencyDisplay);
    if (!CombinePackValue(row, APack.RowAggregationKind, v, w, true)) return MakePackUndefined(row, AOpen);
  } else if (parser) {
    // The formula is evaluated over the piles at the end: its variables' piles collect.
    if (!onPackPivot) display->Fetch(false, false, true);
    for (const auto& variable : parser->FetcherParserVariables) {
      // On the pack pivot the variables' piles were filled over the pivot columns; elsewhere they
      // are those of the row just fetched.
      TSPile* from = onPackPivot ? variable->PackPivotPile.get() : variable->CurrentPile;
      if (variable->PackRowPile && from) variable->PackRowPile->MergePile(from);
    }
    TSPile* own = onPackPivot ? APack.PivotFetchCache->Pile : display->Fetcher->GetCurrentPile();
    if (own) row.Pile->MergePile(own);
    row.FetchFlags.Exclude(F::ffNull);
  } else {
    TSPile* current = onPackPivot ? APack.PivotFetchCache->Pile : display->Fetcher->GetCurrentPile();
    // A display without a current pile still takes part with its plain number.
    if (current)
      row.Pile->MergePile(current);
    else
      row.Pile->SaveDouble(onPackPivot ? APack.PivotFetchCache->Buffer : display->AsDouble(), 1, {});
    row.FetchFlags.Exclude(F::ffNull);
  }
  // Only a row that gave a value gets here, and one such row is enough to make the pack real.
  row.FetchFlags.Exclude(F::ffExtendedVirtual);
  row.FetchFlags.Exclude(F::ffVirtual);
}

// Turns what a pack has collected into its shown value. A pack with a pile evaluates its formula
// or asks the pile for the result; one without takes its period count, divides by its weight or
// keeps its running value.
void TSLevelPackWalk::FinishPack(TSPack& APack, bool AOnPackPivot) {
  TSFetchCache& row = *APack.RowFetchCache;
  TSDisplay* display = APack.Display;
  if (row.Pile) {
    const bool undefined = row.FetchFlags.Contains(F::ffUndefined) ||
                           (AOnPackPivot && APack.PivotFetchCache->FetchFlags.Contains(F::ffUndefined));
    // An undefined pack shows 0 and not a result over the rows it took before it closed.
    if (undefined) {
      row.Buffer = 0;
      row.FetchFlags.Include(F::ffUndefined);
      return;
    }
    TSFetcherParser* parser = PackParser(APack);
    if (parser && parser->Parser) {
      // The formula reads its operands through the current piles, so the collected piles take
      // their place before it is evaluated. Each variable's pile has its key values prepared
      // first.
      display->Fetcher->SetCurrentPile(row.Pile);
      for (const auto& variable : parser->FetcherParserVariables)
        if (variable->PackRowPile) {
          variable->PackRowPile->PrepareKeyDoubles();
          variable->CurrentPile = variable->PackRowPile.get();
        }
      row.FetchFlags.Exclude(F::ffUndefined);
      TSFetchFlags flags = row.FetchFlags;
      parser->Parser->Evaluate(flags);
      // A result that is infinite or NaN is stored as 0 and flagged undefined below, unless the
      // formula already answered null.
      row.Buffer = std::isfinite(parser->Parser->Buffer) ? parser->Parser->Buffer : 0;
      row.FetchFlags = parser->Parser->FetchFlags;
      if (!std::isfinite(parser->Parser->Buffer) && !row.FetchFlags.Contains(F::ffNull))
        row.FetchFlags.Include(F::ffUndefined);
      return;
    }
    row.Buffer = row.Pile->GetResult(row.FetchFlags);
    // The pile may find its result undefined only while working it out, so this is asked after
    // GetResult.
    if (row.Pile->IsUndefined()) row.FetchFlags.Include(F::ffUndefined);
    return;
  }
  if (row.FetchFlags.Contains(F::ffUndefined)) {
    row.Buffer = 0;
    return;
  }
  if (IsPeriodPackDisplay(display)) {
    // On the pack pivot AddRowToPack has already stored the count, and the row key list was not
    // filled.
    if (!AOnPackPivot) row.Buffer = APack.RowPeriodKeyList.Count();
  } else if (APack.FrequencyDisplay) {
    // The total weight is the row value of the frequency display's own pack, looked up in this
    // buffer first and then through its fetcher. Without such a pack the weight is 0 and a pack
    // with values becomes undefined.
    const TSPack* frequency = B.FindPack(APack.FrequencyDisplay);
    if (!frequency && APack.FrequencyDisplay->Fetcher) frequency = APack.FrequencyDisplay->Fetcher->GetPack();
    DivideByPackWeight(row, frequency ? frequency->RowFetchCache->Buffer : 0);
  }
  // A pack without values shows no running start value.
  if (row.FetchFlags.Contains(F::ffNull)) row.Buffer = 0;
}

// Computes the pack pivot of one row over the pivot columns outside the top ones. The row caches
// serve as the running values, so what they held before is lost. Results are kept per row, and a
// second call for the row only copies them back.
void TSLevelPackWalk::ComputePackPivot(int ARow) {
  L.GotoSortedRow(ARow, false);
  if (auto* cached = B.FindPivotPackRow(ARow); cached && !cached->empty()) {
    for (std::size_t i = 0; i < B.Packs.size() && i < cached->size(); ++i) {
      TSPack& pack = *B.Packs[i];
      const TSFetchCache* cache = (*cached)[i].get();
      if (!cache) continue;
      pack.RowFetchCache->Buffer = cache->Buffer;
      pack.RowFetchCache->FetchFlags = cache->FetchFlags;
      // The pile stays with the cached row; the pack only points to it.
      pack.PivotFetchCache->Pile = cache->Pile;
    }
    return;
  }
  // Without a row there is no slot to keep results in, so the packs stay as they are.
  if (ARow < 0) return;
  auto& caches = B.AcquirePivotPackRow(ARow);
  for (std::size_t i = 0; i < B.Packs.size(); ++i) {
    TSPack& pack = *B.Packs[i];
    auto cache = std::make_unique<TSFetchCache>(true);
    TSPile* rowPile = pack.RowFetchCache->Pile;
    if (pack.PivotPackAggregationKind == TSPackAggregationKind::pakAggregation && rowPile) {
      // The raw pile is handed over to the cache entry, while the pack borrows it below. The row
      // pile serves only as a model for its shape.
      cache->Pile = PileShapedLike(*rowPile).release();
      if (TSFetcherParser* parser = PackParser(pack))
        for (const auto& variable : parser->FetcherParserVariables)
          if (variable->PackPivotPile) variable->PackPivotPile->Clear();
    } else if (pack.PivotPackAggregationKind == TSPackAggregationKind::pakMerged && pack.Display) {
      // The kind picks the key types of the merged records: no kind means slot 2, otherwise the
      // kind's own number is the slot. SaveMergedValues picks its key record in the same way, and
      // the two must agree.
      const auto& types = B.MergedPacksDataTypes[std::size_t(pack.LowerLevelKind == TSLowerLevelKind::llkNone
                                                                 ? 2
                                                                 : int(pack.LowerLevelKind))];
      cache->Pile = new TSPile(types, pack.Display->GetAggregationKind(), pack.PivotAggregationKind,
                               rowPile ? rowPile->SubDataBlock : nullptr);
    }
    pack.PivotFetchCache->Pile = cache->Pile;
    pack.RowFetchCache->Buffer = PackStartValue(pack.PivotAggregationKind);
    pack.RowFetchCache->FetchFlags = PackResetFlags;
    pack.RowPeriodKeyList.Clear();
    // The entry moves into the cached row, but the pile the pack points to stays at its address.
    caches[i] = std::move(cache);
  }
  TSLevel* pivot = PivotLevel();
  int open = int(B.Packs.size());
  // The pack pivot covers the columns after the top ones: with 5 top columns of 12, columns 5 to
  // 11 are visited. Without a pivot level the packs keep their start state.
  for (int c = pivot ? pivot->FTopModeRowCount : 0; pivot && c < pivot->DistinctRowCount() && open > 0; ++c) {
    L.GotoPivotColumn(c);
    if (B.MergedPacksDataBlock) WalkMergedPacks(true);
    for (const auto& pack : B.Packs) AddColumnToPivot(*pack, open);
  }
  for (std::size_t i = 0; i < B.Packs.size(); ++i) {
    TSPack& pack = *B.Packs[i];
    TSFetchCache& row = *pack.RowFetchCache;
    // AddColumnToPivot passes over merged packs, so their start flags are still set and must go
    // before the pile gives its result.
    if (pack.PivotPackAggregationKind == TSPackAggregationKind::pakMerged) row.FetchFlags -= PackResetFlags;
    // The columns' values are in the pivot pile: it finishes in the row pile's place.
    TSPile* rowPile = row.Pile;
    row.Pile = pack.PivotFetchCache->Pile;
    // Finished as a plain row, because here the running value, the flags and the period keys are
    // all in the row's fields.
    FinishPack(pack, false);
    // The row pile collects over rows for the pack row and must be back in place before anything
    // else uses the pack.
    row.Pile = rowPile;
    TSFetchCache& cache = *caches[i];
    const bool empty = row.FetchFlags.Contains(F::ffNull) || row.FetchFlags.Contains(F::ffUndefined);
    cache.Buffer = empty ? 0 : row.Buffer;
    cache.FetchFlags = row.FetchFlags;
  }
}

// Counterpart of AddRowToPack for the columns of one row: numbers run in the row cache, and piles
// collect in the pivot pile.
void TSLevelPackWalk::AddColumnToPivot(TSPack& APack, int& AOpen) {
  TSFetchCache& row = *APack.RowFetchCache;
  // Merged packs already got their values from WalkMergedPacks, and a closed pack must not be
  // counted again.
  if (APack.PivotPackAggregationKind == TSPackAggregationKind::pakMerged || row.FetchFlags.Contains(F::ffUndefined))
    return;
  TSDisplay* display = APack.Display;
  display->Fetch(false, false, false);
  const TSFetchFlags flags = display->FetchFlags();
  if (flags.Contains(F::ffUndefined)) return MakePackUndefined(row, AOpen);
  if (flags.Contains(F::ffNull)) return TakeNullPackFlags(row, flags);
  TSPile* pile = APack.PivotFetchCache->Pile;
  if (IsPeriodPackDisplay(display)) {
    auto* period = dynamic_cast<TSPeriodFetcher*>(display->Fetcher.get());
    if (period && period->GetPeriodCount(period->BeginDate, period->EndDate, &APack.RowPeriodKeyList) > 0)
      row.FetchFlags.Exclude(F::ffNull);
  } else if (pile) {
    if (TSPile* current = display->Fetcher->GetCurrentPile())
      pile->MergePile(current);
    else
      pile->SaveDouble(display->AsDouble(), 1, {});
    row.FetchFlags.Exclude(F::ffNull);
  } else {
    double w = 1;
    if (APack.PivotAggregationKind == TSAggregationKind::dakAvg) {
      TSDisplay* frequency = display->Fetcher->GetFrequencyDisplay();
      // A weighted mean cannot be formed without a weight, so the pack closes at its first
      // readable value.
      if (!frequency) return MakePackUndefined(row, AOpen);
      w = PackWeight(frequency);
    }
    if (!CombinePackValue(row, APack.PivotAggregationKind, display->AsDouble(), w, false))
      return MakePackUndefined(row, AOpen);
    row.FetchFlags.Exclude(F::ffNull);
  }
  row.FetchFlags.Exclude(F::ffExtendedVirtual);
  row.FetchFlags.Exclude(F::ffVirtual);
}

// Computes the pivot total of a single packed row while ComputePackRow is under way. It works in
// the pivot caches only, since the row caches hold the running values of the rows before;
// ComputePackPivot would overwrite them.
void TSLevelPackWalk::ComputePackPivotOfPackedRow() {
  for (const auto& pack : B.Packs) {
    TSFetchCache& pivot = *pack->PivotFetchCache;
    if (pivot.Pile) pivot.Pile->Clear();
    if (TSFetcherParser* parser = PackParser(*pack))
      for (const auto& variable : parser->FetcherParserVariables)
        if (variable->PackPivotPile) variable->PackPivotPile->Clear();
    // The total weight starts again for every packed row. The period keys do not, as their count
    // is to cover all rows so far.
    pack->PivotCounterDouble = 0;
    pivot.Buffer = PackStartValue(pack->PivotAggregationKind);
    pivot.FetchFlags = PackResetFlags;
  }
  TSLevel* pivotLevel = PivotLevel();
  int open = int(B.Packs.size());
  for (int c = pivotLevel ? pivotLevel->FTopModeRowCount : 0; pivotLevel && c < pivotLevel->DistinctRowCount() && open > 0;
       ++c) {
    L.GotoPivotColumn(c);
    if (B.MergedPacksDataBlock) WalkMergedPacks(true);
    for (const auto& pack : B.Packs) {
      TSFetchCache& pivot = *pack->PivotFetchCache;
      if (pack->PivotPackAggregationKind == TSPackAggregationKind::pakMerged || pivot.FetchFlags.Contains(F::ffUndefined))
        continue;
      TSDisplay* display = pack->Display;
      display->Fetch(false, false, false);
      const TSFetchFlags flags = display->FetchFlags();
      if (flags.Contains(F::ffUndefined)) {
        MakePackUndefined(pivot, open);
        continue;
      }
      if (flags.Contains(F::ffNull)) {
        TakeNullPackFlags(pivot, flags);
        continue;
      }
      if (IsPeriodPackDisplay(display)) {
        auto* period = dynamic_cast<TSPeriodFetcher*>(display->Fetcher.get());
        // A column counts as a value only when it makes the list longer. Periods already gathered
        // from earlier columns or rows leave the row null, and the pack then keeps its last count.
        const int before = pack->PivotPeriodKeyList.Count();
        if (period) period->GetPeriodCount(period->BeginDate, period->EndDate, &pack->PivotPeriodKeyList);
        if (pack->PivotPeriodKeyList.Count() > before) pivot.FetchFlags.Exclude(F::ffNull);
      } else if (pivot.Pile) {
        if (TSPile* current = display->Fetcher->GetCurrentPile())
          pivot.Pile->MergePile(current);
        else
          pivot.Pile->SaveDouble(display->AsDouble(), 1, {});
        // Checked after every column, so that a pile gone undefined closes the pack at once and
        // the walk can end early.
        if (pivot.Pile->IsUndefined()) {
          MakePackUndefined(pivot, open);
          continue;
        }
        pivot.FetchFlags.Exclude(F::ffNull);
      } else if (pack->PivotAggregationKind == TSAggregationKind::dakAvg) {
        if (!pack->FrequencyDisplay) {
          MakePackUndefined(pivot, open);
          continue;
        }
        const double w = PackWeight(pack->FrequencyDisplay);
        // The same test guards both sums, so numerator and total weight cover the same columns. A
        // zero, negative, infinite or NaN weight leaves both unchanged.
        if (w > 0 && std::isfinite(w)) {
          pack->PivotCounterDouble += w;
          pivot.Buffer += display->AsDouble() * w;
          pivot.FetchFlags.Exclude(F::ffNull);
        }
      } else if (!CombinePackValue(pivot, pack->PivotAggregationKind, display->AsDouble(), 1, true)) {
        MakePackUndefined(pivot, open);
        continue;
      }
      pivot.FetchFlags.Exclude(F::ffExtendedVirtual);
      pivot.FetchFlags.Exclude(F::ffVirtual);
    }
  }
  for (const auto& pack : B.Packs) {
    TSFetchCache& pivot = *pack->PivotFetchCache;
    if (pivot.FetchFlags.Contains(F::ffUndefined)) continue;
    // A pack with a formula gets no result here: AddRowToPack merges its piles, and the formula
    // runs once over all rows.
    if (pivot.Pile && !PackParser(*pack)) {
      pivot.Buffer = pivot.Pile->GetResult(pivot.FetchFlags);
    } else if (!pivot.Pile && !pivot.FetchFlags.Contains(F::ffNull)) {
      if (IsPeriodPackDisplay(pack->Display))
        pivot.Buffer = pack->PivotPeriodKeyList.Count();
      else if (pack->PivotAggregationKind == TSAggregationKind::dakAvg)
        DivideByPackWeight(pivot, pack->PivotCounterDouble);
    }
  }
}

// ---- merged packs: the lower records' keys under the current row

void TSLevelPackWalk::WalkMergedPacks(bool AOnPackPivot) {
  // The start block already stands on the current row, so the walk begins with its child, and the
  // path holds only blocks below the start.
  TSDataBlock* start = B.MergedPacksDataBlock;
  if (!start || !start->ChildDataBlock) return;
  std::vector<TSDataBlock*> path;
  WalkMergedBlock(start->ChildDataBlock, AOnPackPivot, path, B.HasMergedPacks[1]);
}

// Goes through the records under the parent's current one, depth first. APath lists the blocks
// from the top of the walk down to this one, each standing on its current record, which is where
// SaveMergedValues takes the keys from.
void TSLevelPackWalk::WalkMergedBlock(TSDataBlock* ABlock, bool AOnPackPivot, std::vector<TSDataBlock*>& APath,
                                      bool ADown) {
  if (!ABlock || !ABlock->Level) return;
  // The bookmark is taken before the parent index is changed, and is put back when this level of
  // the recursion ends.
  TSMergedWalkGuard guard(ABlock);
  ABlock->ParentRecordIndex = -2;  // the range follows the parent's current record
  ABlock->Synchronize();
  APath.push_back(ABlock);
  // Down merging ends at the right level of the layer below the start.
  const bool atDown = ADown && ABlock->Level == ABlock->Level->RightLevel;
  const bool last = !ABlock->ChildDataBlock || !ABlock->ChildDataBlock->Level;
  for (int r = ABlock->FirstRecordIndex; r <= ABlock->LastRecordIndex; ++r) {
    // The record is made current before its values are saved and before going deeper, because the
    // child's range depends on it.
    ABlock->GotoRecord(r, true);
    SaveMergedValues(APath, ABlock, AOnPackPivot, atDown);
    const bool down = ADown && !atDown;
    // Goes deeper while down merging has not reached its end, or while detail merging has blocks
    // left. Below the down level the flag is passed as false, so from there only detail merging
    // leads on.
    if ((down || (B.HasMergedPacks[0] && !last))) WalkMergedBlock(ABlock->ChildDataBlock, AOnPackPivot, APath, down);
  }
  // The path must be back to the caller's state before the caller moves to its next record.
  APath.pop_back();
}

void TSLevelPackWalk::SaveMergedValues(const std::vector<TSDataBlock*>& APath, TSDataBlock* ABlock, bool AOnPackPivot,
                                       bool AAtDown) {
  // Detail values are taken on the lowest block that has a level; the blocks between save nothing
  // unless the down level is there.
  const bool atDetail = B.HasMergedPacks[0] && (!ABlock->ChildDataBlock || !ABlock->ChildDataBlock->Level);
  if (!atDetail && !AAtDown) return;
  const bool isVirtual = ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex < 0;
  const auto keysOf = [&](TSDataRecord& ARecord, bool ADetailOnly) {
    // Packs share the key records, so a record is emptied and filled again for each pack before it
    // is used.
    ARecord.Clear();
    for (TSDataBlock* block : APath) {
      // A detail pack leaves out the keys of the blocks before the left detail block, so their
      // values do not split its records.
      if (ADetailOnly && block->Id < B.MergedPacksLeftDetailDataBlockId) continue;
      if (auto* key = static_cast<TSDisplay*>(block->KeyDisplay)) key->FillDataRecord(ARecord);
    }
  };
  for (const auto& pack : B.Packs) {
    const bool merged = AOnPackPivot ? pack->PivotPackAggregationKind == TSPackAggregationKind::pakMerged
                                     : pack->RowPackAggregationKind == TSPackAggregationKind::pakMerged;
    if (!merged || !pack->Display) continue;
    // A pack without a depth kind takes the values of both depths; the others only those of their
    // own.
    const bool applies = pack->AggregationDepthKind == TSAggregationDepthKind::adkNone ||
                         (pack->AggregationDepthKind == TSAggregationDepthKind::adkDetail && atDetail) ||
                         (pack->AggregationDepthKind == TSAggregationDepthKind::adkDown && AAtDown);
    if (!applies) continue;
    TSPile* pile = AOnPackPivot ? pack->PivotFetchCache->Pile : pack->RowFetchCache->Pile;
    if (!pile) continue;
    const int kind = pack->LowerLevelKind == TSLowerLevelKind::llkNone ? 2 : int(pack->LowerLevelKind);
    TSDataRecord& record = *B.MergedPacksDataRecords[std::size_t(kind)];
    keysOf(record, pack->LowerLevelKind == TSLowerLevelKind::llkDetail);
    if (IsCountPackDisplay(pack->Display)) {
      // Each real record adds 1 under its keys. A virtual one stands for no record and is not
      // counted.
      if (!isVirtual) pile->SaveDouble(1, record);
      continue;
    }
    // A lower display's value at this record: the packed display's lower display.
    TSDisplay* lower = nullptr;
    if (auto* option = dynamic_cast<TSOptionDisplay*>(pack->Display); option && option->MainDisplay)
      lower = option->MainDisplay->LowerDisplays[pack->AggregationDepthKind == TSAggregationDepthKind::adkDown ? 1 : 0];
    // The lower display is read only while its own block is the one being walked, so its value
    // belongs to this record.
    if (!lower || lower->DataBlock != ABlock) continue;
    lower->Fetch(false, false, false);
    if (lower->FetchFlags().Contains(F::ffVirtual)) continue;
    TSPile* current = lower->Fetcher ? lower->Fetcher->GetCurrentPile() : nullptr;
    // A pile with a sub block goes in as a sub pile, which keeps its own keys; otherwise the plain
    // number is saved, if there is one.
    if (current && current->SubDataBlock)
      pile->SaveSubPile(current, record);
    else if (lower->CanRead())
      pile->SaveDouble(lower->AsDouble(), record);
  }
}

// ---- progressive values

void TSLevelPackWalk::ComputeProgressive(int APivotIndex) {
  // An index outside the pivot columns falls back to column 0, which Prepare guarantees.
  const int c = APivotIndex >= 0 && APivotIndex < B.PivotCount() ? APivotIndex : 0;
  if (B.ProgressiveRowIndexes.empty()) return;
  // A reference, so the position noted at the end stays in the buffer: the last row computed
  // without a gap in this pivot column.
  int& last = B.ProgressiveRowIndexes[std::size_t(c)];
  // Copied because computing a row moves the level; the loop bound and the restore below need the
  // row asked for.
  const int current = L.FCurrentRowIndex;
  // The increment on the next row needs that row too: reading in order, the current row
  // was computed as the one after the previous row, and its next one is not yet.
  const int end = std::min(current + 1, L.RowCount() - 1);
  // From -1 with the current row 0, rows 0 and 1 are computed. Moving to row 1 adds only row 2,
  // and a jump to row 7 then fills 3 to 8, since each running total builds on the row before.
  // Going back computes nothing.
  if (last < end) {
    const bool packRow = L.FIsPackRow;
    for (int i = last + 1; i <= end; ++i) ComputeProgressiveRow(i, c, packRow && i == current);
    // The row after the current one is kept too; only a pack row that is not current
    // yet is computed again once it is.
    last = end > current && L.TopMode && end == L.FTopModeRowCount ? end - 1 : end;
    // Only the two fields are put back, not the record position. GotoPivot moves the level to its
    // row again where that is needed.
    L.FCurrentRowIndex = current;
    L.FIsPackRow = packRow;
  }
  // Done even when nothing was computed, because the displays may still show another row or
  // column.
  for (std::size_t d = 0; d < B.ProgressiveDisplays.size(); ++d)
    B.ProgressiveDisplays[d]->ProgressiveFetchCache = B.ShowProgressive(int(d), current, c);
}

// Computes main, cumulative and increment values of one row. It relies on the row before being
// done already, which the ascending loop of ComputeProgressive ensures.
void TSLevelPackWalk::ComputeProgressiveRow(int ARow, int APivotIndex, bool AAsPackRow) {
  L.GotoSortedRow(ARow, false);
  if (L.PivotAuxMode) L.GotoPivotColumn(APivotIndex);
  const bool onPackPivot = L.FIsPackPivot;
  // The pack pivot comes before the fetch, as the display then reads its value from the pack.
  if (onPackPivot) ComputePackPivot(ARow);
  for (std::size_t d = 0; d < B.ProgressiveDisplays.size(); ++d) {
    TSQuantityDisplay* display = B.ProgressiveDisplays[d];
    const int index = int(d);
    const TSProgressiveValues* previous = ARow > 0 ? B.FindProgressive(index, ARow - 1, APivotIndex) : nullptr;
    TSProgressiveValues& values = B.AcquireProgressive(index, ARow, APivotIndex);
    display->Fetch(AAsPackRow, onPackPivot, true);
    // Released at once, so that a later read fetches again instead of finding the value of this
    // row.
    display->Unfetch();
    values.MainFlags = display->FetchFlags();
    values.Main = values.MainFlags.Contains(F::ffNull) || values.MainFlags.Contains(F::ffUndefined) ? 0
                                                                                                      : display->AsDouble();
    // Comes after the main value was set to 0, so a null counts as a real 0 in the totals and
    // increments.
    if (display->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) values.MainFlags.Exclude(F::ffNull);
    const bool mainNull = values.MainFlags.Contains(F::ffNull);
    // A row without the previous one's values (never, in order) starts a run.
    if (previous) {
      // The total stays null only while all rows so far were null. The intersection would also
      // lose an undefined flag set on one side only, so that flag is put back, and it carries on
      // through the rest of the run.
      values.CumulativeFlags = previous->CumulativeFlags & values.MainFlags;
      if (previous->CumulativeFlags.Contains(F::ffUndefined) || values.MainFlags.Contains(F::ffUndefined))
        values.CumulativeFlags.Include(F::ffUndefined);
      values.IncrementFlags = previous->MainFlags & values.MainFlags;
      if (previous->MainFlags.Contains(F::ffUndefined) || values.MainFlags.Contains(F::ffUndefined))
        values.IncrementFlags.Include(F::ffUndefined);
    } else {
      values.CumulativeFlags = values.MainFlags;
      values.IncrementFlags = values.MainFlags;
      // The first row has nothing to be compared with, so its increment is flagged and stays 0.
      values.IncrementFlags.Include(F::ffNull);
      values.IncrementFlags.Include(F::ffUndefined);
    }
    values.Cumulative = 0;
    if (!values.CumulativeFlags.Contains(F::ffUndefined)) {
      TSPile* model = display->Fetcher ? display->Fetcher->GetModelPile() : nullptr;
      const TSQuantityDisplay* up = display->UpDisplay;
      // The total can run on plain numbers when there is no pile to merge, or when the upper
      // display is exclusive; in that case the upper display's aggregation decides how.
      if (!model || (up && up->DisplayStates.Contains(TSDisplayState::dsExclusiveHigher))) {
        values.Cumulative = previous ? previous->Cumulative : 0;
        const TSAggregationKind kind = (up ? up : display)->GetAggregationKind();
        if (!mainNull) {
          if (kind == TSAggregationKind::dakCalc || kind == TSAggregationKind::dakSum) {
            // Main values 5, null and 3 give totals of 5, 5 and 8: the null row carries the total
            // on.
            values.Cumulative += values.Main;
          } else if (kind == TSAggregationKind::dakCopy || !previous) {
            values.Cumulative = values.Main;
          } else {
            // Values that do not add up (a distinct count without the keys it counted)
            // have no running total beyond the run's first row.
            values.CumulativeFlags.Include(F::ffUndefined);
          }
        }
      } else {
        // Distinct keys cannot be summed: the run's keys are merged into one pile.
        std::unique_ptr<TSPile> pile = PileShapedLike(*model);
        // The earlier pile is merged into a new one and stays unchanged, so its row can still
        // serve again. With keys A, B on one row and B, C on the next, a distinct count runs 2,
        // then 3 and not 4.
        if (TSPile* before = previous ? B.CumulativePile(index, ARow - 1, APivotIndex) : nullptr)
          pile->MergePile(before);
        if (!mainNull) {
          TSPack* pack = display->Fetcher->GetPack();
          // On the pack pivot the keys lie in the pile that ComputePackPivot filled; the fetcher's
          // current pile is not used for them.
          TSPile* own = onPackPivot && pack ? pack->PivotFetchCache->Pile : display->Fetcher->GetCurrentPile();
          if (own) pile->MergePile(own);
        }
        TSFetchFlags flags = values.CumulativeFlags;
        values.Cumulative = pile->GetResult(flags);
        values.CumulativeFlags = flags;
        if (pile->IsUndefined()) values.CumulativeFlags.Include(F::ffUndefined);
        // The buffer takes the pile over for the row that follows, so the result has to be read
        // before this.
        B.KeepCumulativePile(index, ARow, APivotIndex, std::move(pile));
      }
    }
    values.Increment = 0;
    // Main values 5 and 8 give 3. A null on one side only counts as 0, so null followed by 8 gives
    // 8.
    if (!values.IncrementFlags.Contains(F::ffNull) && !values.IncrementFlags.Contains(F::ffUndefined))
      values.Increment = values.Main - (previous ? previous->Main : 0);
  }
}

// ---- the level's side

bool TSLevel::GetIsPackPivot(TSBandKind ABandKind, int APivotIndex) const {
  // The pack pivot is the column right after the top ones, in the data band of a level that
  // crosses the pivot: with 5 top columns it has index 5.
  const TSLevel* pivot = Sheet ? Sheet->PivotLevel : nullptr;
  return PivotAuxMode && pivot && pivot->TopMode && ABandKind == TSBandKind::bkData &&
         APivotIndex == pivot->FTopModeRowCount;
}

TSLevelBuffer* TSLevel::GetLevelBuffer(TSBandKind ABandKind) const {
  // The data band has a buffer of its own, and all other bands share the first one.
  return LevelBuffers[ABandKind == TSBandKind::bkData ? 1 : 0].get();
}

// To be called after the rows changed: both buffers take the new counts and drop their computed
// values, since these are stored by row position.
void TSLevel::PrepareLevelBuffers() {
  TSLevel* pivot = Sheet ? Sheet->PivotLevel : nullptr;
  const int pivotCount = pivot ? pivot->RowCount() : 1;
  const bool pivotPacks = (PivotAuxMode || IsPivotLevel) && pivot && pivot->TopMode;
  for (auto& buffer : LevelBuffers) buffer->Prepare(FRowCount, pivotCount, pivotPacks);
  // Running values cached by record belong to the old order of the rows.
  if (TSDataBlock* block = DataBlock())
    for (const auto& object : block->Displays) {
      auto* display = static_cast<TSDisplay*>(object.get());
      switch (display->Kind) {
        case TSDisplayKind::dkCum:
        case TSDisplayKind::dkCumPerc:
        case TSDisplayKind::dkIncNext:
        case TSDisplayKind::dkIncNextPerc:
        case TSDisplayKind::dkIncPrev:
        case TSDisplayKind::dkIncPrevPerc:
          if (display->Fetcher) display->Fetcher->ClearCache();
          break;
        default: break;
      }
    }
}

// Moves the level to a pivot column and makes the packs and progressive values of the band ready
// there. The path depends on whether the row is the pack row, the column is the pack pivot, or
// neither.
void TSLevel::GotoPivot(TSBandKind ABandKind, int APivotIndex, bool ASeekLookup) {
  // Set before anything else, because the walks read this flag to decide where values come from.
  FIsPackPivot = GetIsPackPivot(ABandKind, APivotIndex);
  // The levels before this one, from the root level on, are moved to the same column first,
  // without seeking a lookup.
  if (FIsPackPivot && LevelFlags.Contains(TSLevelFlag::lfCheckSharing) && Sheet)
    for (int id = Sheet->RootLevelId; id < Id && id < int(Sheet->Levels.size()); ++id)
      Sheet->Levels[std::size_t(id)]->GotoPivot(ABandKind, APivotIndex, false);
  const auto position = [&] {
    if (IsPivotLevel)
      GotoRow(APivotIndex, ASeekLookup, false);
    else if (PivotAuxMode)
      GotoPivotColumn(APivotIndex);
  };
  position();
  TSLevelBuffer* buffer = GetLevelBuffer(ABandKind);
  if (!buffer || buffer->IsEmpty()) return;
  TSLevelPackWalk walk(*this, *buffer);
  const bool progressive = !buffer->ProgressiveDisplays.empty();
  // On the pivot level APivotIndex is a row of the level itself, so its progressive values all
  // belong to column 0.
  const int pivotColumn = IsPivotLevel ? 0 : APivotIndex;
  if (FIsPackRow) {
    if (buffer->Packs.empty()) return;
    // Only the totals over the pack pivot or on the pivot level itself are kept. A pack row in an
    // ordinary column is computed each time.
    const bool cached = FIsPackPivot || IsPivotLevel;
    // On the pack pivot the result is filed under the last row, otherwise under the current one.
    // It is read before the walk, which moves the level.
    const int cacheRow = FIsPackPivot ? RowCount() - 1 : FCurrentRowIndex;
    auto* hit = cached && buffer->CachesPivotPacks() ? buffer->FindPivotPackRow(cacheRow) : nullptr;
    if (hit && !hit->empty()) {
      for (std::size_t i = 0; i < buffer->Packs.size() && i < hit->size(); ++i)
        if (const TSFetchCache* cache = (*hit)[i].get()) {
          buffer->Packs[i]->RowFetchCache->Buffer = cache->Buffer;
          buffer->Packs[i]->RowFetchCache->FetchFlags = cache->FetchFlags;
        }
    } else {
      walk.ComputePackRow(APivotIndex);
      // The range is checked again because AcquirePivotPackRow accepts only rows of the level.
      if (cached && buffer->CachesPivotPacks() && cacheRow >= 0 && cacheRow < FRowCount) {
        auto& caches = buffer->AcquirePivotPackRow(cacheRow);
        for (std::size_t i = 0; i < buffer->Packs.size(); ++i) {
          if (!caches[i]) caches[i] = std::make_unique<TSFetchCache>(true);
          const TSFetchCache& row = *buffer->Packs[i]->RowFetchCache;
          const bool empty = row.FetchFlags.Contains(F::ffNull) || row.FetchFlags.Contains(F::ffUndefined);
          // A null or undefined pack is stored as 0; its flags carry the meaning and are copied as
          // they are.
          caches[i]->Buffer = empty ? 0 : row.Buffer;
          caches[i]->FetchFlags = row.FetchFlags;
        }
      }
    }
    // The level stays where the computation left it.
    if (progressive) walk.ComputeProgressive(pivotColumn);
    return;
  }
  if (FIsPackPivot) {
    // Progressive values go first: on the pack pivot each of their rows runs ComputePackPivot,
    // which overwrites the packs. The current row is computed last, so that the packs end up
    // holding its values.
    if (progressive) walk.ComputeProgressive(pivotColumn);
    walk.ResetPacks();
    walk.ComputePackPivot(FCurrentRowIndex);
    // The walk leaves the level on the last pivot column it visited.
    position();
    return;
  }
  if (IsSideLeftLevel || !progressive) return;
  walk.ComputeProgressive(pivotColumn);
  // Computing progressive values may have moved the level to another record. The row is set first
  // and the pivot column after it, as at the start.
  GotoSortedRow(FCurrentRowIndex, false);
  position();
}
