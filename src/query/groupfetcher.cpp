// Calculated, group list and group period fetches.
#include <cmath>
#include <limits>

#include "data/pile.h"
#include "query/fetcher.h"
#include "query/fetcherparser.h"
#include "query/pack.h"

// --- calculated ---

TSCalcFetcher::TSCalcFetcher(TSDisplay* ADisplay) : TSCachedFetcher(ADisplay) {
  // CanSort and InternalFetch below go straight through FFetcherParser, so the helper is created
  // with the fetcher and not on first use.
  CreateFetcherParser();
  SetCacheDataBlock(ADisplay->DataBlock);
}

bool TSCalcFetcher::CanSort() const { return FFetcherParser->CanSort(); }

bool TSCalcFetcher::CanSkipRedundantTotals() const { return true; }

void TSCalcFetcher::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  FFetcherParser->InternalFetch(AIsPackRow, AIsPackPivot, AIsInternal);
}

// --- group list ---

TSGroupListFetcher::TSGroupListFetcher(TSDisplay* ADisplay) : TSCachedFetcher(ADisplay) {
  SetCacheDataBlock(ADisplay->DataBlock);
}

bool TSGroupListFetcher::CanSort() const {
  // One member that cannot sort is enough to refuse; a group without members answers true.
  for (const TSDisplay* member : ValueDisplays)
    if (!member->CanSort()) return false;
  return true;
}

bool TSGroupListFetcher::CanSkipRedundantTotals() const {
  // The same rule as CanSort: the first member that cannot skip decides, and an empty group can.
  for (const TSDisplay* member : ValueDisplays)
    if (!member->CanSkipRedundantTotals()) return false;
  return true;
}

namespace {
// A null block answers false, so InternalFetch goes on to its members in that case.
bool OnVirtualRecord(const TSDataBlock* ABlock) { return ABlock && (ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex == -3); }
}  // namespace

// On a pack pivot a group that aggregates in piles collects its members' pack pivot
// piles into its own: the members' values over the packed columns cannot be summed
// without their keys.
void TSGroupListFetcher::MergePackPivotPiles() {
  // The caller has already checked FPack and this pile for null. The pile is kept between fetches,
  // so without the Clear values of the previous fetch would be counted again.
  TSPile* pile = FPack->PivotFetchCache->Pile;
  pile->Clear();
  // The group starts as null and virtual, and members take these flags away: one non-virtual
  // member drops ffVirtual, one member with a value drops ffNull.
  FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  for (TSDisplay* member : ValueDisplays) {
    member->Fetch(false, true, true);
    member->Unfetch();
    const TSFetchFlags mf = member->FetchFlags();
    if (mf.Contains(TSFetchFlag::ffUndefined)) return SetUndefined();
    if (mf.Contains(TSFetchFlag::ffExtendedVirtual)) {
      Buffer = 0;
      FetchFlags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      return;
    }
    // Tested before the null check on purpose of order: a member that is null but not virtual
    // still makes the group non-virtual.
    if (!mf.Contains(TSFetchFlag::ffVirtual)) FetchFlags.Exclude(TSFetchFlag::ffVirtual);
    if (mf.Contains(TSFetchFlag::ffNull)) continue;
    const TSPack* memberPack = member->Fetcher->GetPack();
    // A member without a pack pivot pile of its own takes part with its single value.
    if (TSPile* memberPile = memberPack ? memberPack->PivotFetchCache->Pile : nullptr)
      pile->MergePile(memberPile);
    else
      pile->SaveDouble(member->AsDouble(), 1, {});
    FetchFlags.Exclude(TSFetchFlag::ffNull);
  }
  Buffer = pile->GetResult(FetchFlags);
}

void TSGroupListFetcher::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool) {
  // Only a pure pivot fetch with a pile merges piles. A fetch for both row and pivot, or a pivot
  // fetch without a pile, goes to FetchPackRow.
  if (AIsPackPivot && !AIsPackRow && FPack && FPack->PivotFetchCache->Pile) return MergePackPivotPiles();
  if (AIsPackRow || AIsPackPivot) return FetchPackRow();
  Buffer = 0;
  // On a virtual record no member is fetched; the group answers null with Buffer 0.
  if (OnVirtualRecord(CacheDataBlock())) {
    FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
    return;
  }
  FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  const TSAggregationKind kind = Display->GetAggregationKind();
  // Maximum and minimum start at the opposite extreme so that the first value replaces it. For a
  // maximum of -5 and -2, a start of 0 would win wrongly; from the lowest double the result is -2.
  // With all members null the function returns before this start value reaches Buffer.
  double a = kind == TSAggregationKind::dakMax   ? -std::numeric_limits<double>::max()
             : kind == TSAggregationKind::dakMin ? std::numeric_limits<double>::max()
                                                 : 0.0;
  double n = 0;
  if (FCurrentPile) FCurrentPile->Clear();
  for (TSDisplay* member : ValueDisplays) {
    member->Fetch(false, false, true);
    const TSFetchFlags mf = member->FetchFlags();
    if (mf.Contains(TSFetchFlag::ffUndefined)) return SetUndefined();
    if (mf.Contains(TSFetchFlag::ffExtendedVirtual)) {
      FetchFlags = {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      return;
    }
    if (!mf.Contains(TSFetchFlag::ffVirtual)) FetchFlags.Exclude(TSFetchFlag::ffVirtual);
    if (mf.Contains(TSFetchFlag::ffNull)) continue;
    const double v = member->AsDouble();
    if (FCurrentPile) {
      // Merging the member's pile keeps its separate entries; its finished value is saved only
      // when it has no pile.
      if (TSPile* pile = member->Fetcher->GetCurrentPile())
        FCurrentPile->MergePile(pile);
      else
        FCurrentPile->SaveDouble(v, 1, {});
    } else {
      // The step follows the member's aggregation kind, while the start value above and the
      // division at the end follow the group's kind.
      switch (member->GetAggregationKind()) {
        // An average is weighted by the member's frequency. Averages 10 over 2 and 40 over 1 give
        // a = 60 and n = 3, so 20, where a plain mean of the two would give 25.
        case TSAggregationKind::dakAvg: {
          TSDisplay* frequency = member->Fetcher->GetFrequencyDisplay();
          if (!frequency) return SetUndefined();
          frequency->Fetch(false, false, true);
          const TSFetchFlags ff = frequency->FetchFlags();
          if (ff.Contains(TSFetchFlag::ffUndefined)) return SetUndefined();
          // This continue leaves the switch and goes to the next member, so ffNull is not dropped
          // for a member without a frequency.
          if (ff.Contains(TSFetchFlag::ffNull)) continue;
          const double weight = std::trunc(frequency->AsDouble());
          a += v * weight;
          n += weight;
          break;
        }
        case TSAggregationKind::dakCopy:
          // The last value other than zero wins: 5, 0, 7 gives 7. A zero still counts as a value
          // and drops ffNull below.
          if (v != 0) a = v;
          break;
        case TSAggregationKind::dakMax:
          if (v > a) a = v;
          break;
        case TSAggregationKind::dakMin:
          if (v < a) a = v;
          break;
        case TSAggregationKind::dakSum: a += v; break;
        case TSAggregationKind::dakSumUnique:
          if (v == 0) break;
          // A second member with a value: the members overlap, their sum means nothing.
          if (a != 0) return SetUndefined();
          a = v;
          break;
        // Other kinds add nothing and leave ffNull as it was.
        default: continue;
      }
    }
    FetchFlags.Exclude(TSFetchFlag::ffNull);
  }
  if (FCurrentPile) {
    Buffer = FCurrentPile->GetResult(FetchFlags);
    return;
  }
  if (FetchFlags.Contains(TSFetchFlag::ffNull)) return;
  if (kind != TSAggregationKind::dakAvg) {
    Buffer = a;
    return;
  }
  // Members of zero total weight have no average.
  if (!CheckedDivide(a, n, Buffer)) SetUndefined();
}

// --- group period ---

void TSGroupPeriodFetcher::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool) {
  if (AIsPackRow || AIsPackPivot) return FetchPackRow();
  // Begin starts at the largest double so that the first period found replaces it.
  TDateTime begin = std::numeric_limits<double>::max();
  TDateTime end = NullDateTime;
  TSPeriodFetcher* last = nullptr;
  for (TSDisplay* member : ValueDisplays) {
    member->Fetch(false, false, true);
    const TSFetchFlags mf = member->FetchFlags();
    if (mf.Contains(TSFetchFlag::ffUndefined)) return SetUndefined();
    if (mf.Contains(TSFetchFlag::ffNull)) continue;
    auto* period = dynamic_cast<TSPeriodFetcher*>(member->Fetcher.get());
    // Members whose fetcher is not a period fetcher are passed over, as are null ones.
    if (!period) continue;
    begin = std::min(begin, period->BeginDate);
    end = std::max(end, period->EndDate);
    last = period;
  }
  Buffer = 0;
  FetchFlags.Clear();
  // Without a usable period BeginDate and EndDate keep their former values, so ffNull has to be
  // checked before they are read.
  if (!last || begin > end) {
    FetchFlags = {TSFetchFlag::ffNull};
    return;
  }
  BeginDate = begin;
  EndDate = end;
  // The count covers the whole span from the earliest begin to the latest end, gaps included: days
  // 1 to 5 and 10 to 12 are counted as 1 to 12. The last member that gave a period does the
  // counting.
  Buffer = last->GetPeriodCount(begin, end, nullptr);
}
