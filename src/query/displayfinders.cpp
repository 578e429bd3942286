// Display finders over a per-block index, the display order and the kind mappings.
#include "query/displayfinders.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "data/datablock.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"

namespace {

// The identity FindDisplay matches on, but the sheet.
struct TSDisplayIdentityKey {
  // Compared by address only. Displays without a value share the null key and are told apart by
  // the packed part.
  const TSValue* Value;
  int Packed;
  bool operator==(const TSDisplayIdentityKey&) const = default;
};

struct TSDisplayIdentityHash {
  std::size_t operator()(const TSDisplayIdentityKey& AKey) const {
    return std::hash<const void*>()(AKey.Value) * 31u + std::hash<int>()(AKey.Packed);
  }
};

// Packs the five parts into one int as fields of fixed width: 8 bits for each id, 4 for the
// interval kind, 6 for the option kind, with the section kind above them. Section 1, season 2,
// interval kind 3, interval id 4 and option 5 give 258, 4131, 1057540 and finally 67682565. An
// interval kind of 16 or an option kind of 64 would spill into the neighbouring field and make
// different identities equal. The masks keep a negative id from borrowing from the field above: -1
// is packed as 255.
int PackIdentity(TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId,
                 TSDisplayKind AOptionDisplayKind) {
  return ((((Ord(ASectionKind) * 256 + (ASeasonId & 255)) * 16 + Ord(AIntervalKind)) * 256 + (AIntervalId & 255)) *
          64) +
         Ord(AOptionDisplayKind);
}

// Candidates per identity, each list in the block's order, so that the first candidate
// linked to the sheet is the first match of a walk over the whole list.
class TSDisplayIndex : public TSObject {
 public:
  // The number of displays at build time, compared with the block's present number to tell whether
  // the index still applies.
  std::size_t Count = 0;
  std::unordered_map<TSDisplayIdentityKey, std::vector<TSDisplay*>, TSDisplayIdentityHash> Map;
  std::vector<TSDisplay*> SystemDisplays;
};

// The index of sorted displays; nullptr while displays are being added (their identities
// are still being set), when finders walk the list.
const TSDisplayIndex* CurrentDisplayIndex(const TSDataBlock* ABlock) {
  // Only the number of displays is compared, so changing the identity of a display already indexed
  // goes unnoticed until SortDisplays builds the index again.
  const auto* index = static_cast<const TSDisplayIndex*>(ABlock->DisplayIndex.get());
  return index && index->Count == ABlock->Displays.size() ? index : nullptr;
}

void BuildDisplayIndex(TSDataBlock* block) {
  auto fresh = std::make_unique<TSDisplayIndex>();
  fresh->Count = block->Displays.size();
  for (std::size_t i = 0; i < block->Displays.size(); ++i) {
    TSDisplay* d = BlockDisplay(block, i);
    if (d->DisplayType() == TSDisplayType::dtSystem) fresh->SystemDisplays.push_back(d);
    // The identity is read once, here, so the value, section, season and interval of each display
    // must be set before the index is built.
    const TSDisplayIdentityKey key{d->GetValue(), PackIdentity(d->GetSectionKind(), d->GetSeasonId(),
                                                               d->GetIntervalKind(), d->GetIntervalId(),
                                                               d->OptionDisplayKind())};
    fresh->Map[key].push_back(d);
  }
  block->DisplayIndex = std::move(fresh);
}

// AAccept tests what the key leaves out, such as the sheet link or the class. The indexed path and
// the walk must return the same display, so a part added to PackIdentity also belongs in the
// walk's condition.
template <typename TAccept>
TSDisplay* FindIndexed(const TSDataBlock* ABlock, const TSValue* AValue, TSSectionKind ASectionKind, int ASeasonId,
                       TSIntervalKind AIntervalKind, int AIntervalId, TSDisplayKind AOptionDisplayKind,
                       TAccept AAccept) {
  if (!ABlock) return nullptr;
  const TSDisplayIndex* index = CurrentDisplayIndex(ABlock);
  if (!index) {
    for (std::size_t i = 0; i < ABlock->Displays.size(); ++i) {
      TSDisplay* d = BlockDisplay(ABlock, i);
      if (d->GetValue() == AValue && d->GetSectionKind() == ASectionKind && d->GetSeasonId() == ASeasonId &&
          d->GetIntervalKind() == AIntervalKind && d->GetIntervalId() == AIntervalId &&
          d->OptionDisplayKind() == AOptionDisplayKind && AAccept(d))
        return d;
    }
    return nullptr;
  }
  const auto it = index->Map.find(
      {AValue, PackIdentity(ASectionKind, ASeasonId, AIntervalKind, AIntervalId, AOptionDisplayKind)});
  if (it == index->Map.end()) return nullptr;
  // Several displays can share one identity, for example those of different sheets, so the list is
  // searched until one is accepted.
  for (TSDisplay* d : it->second)
    if (AAccept(d)) return d;
  return nullptr;
}

// A group period has no kind of its own and takes that of the display it groups, by recursion, so
// the chain of period displays must not form a loop. A display without a fetcher, or with one of
// another class, counts as days.
TSPeriodDisplayKind PeriodDisplayKindOf(const TSDisplay* ADisplay) {
  const TSFetcher* fetcher = ADisplay->Fetcher.get();
  if (const auto* period = dynamic_cast<const TSPeriodFetcher*>(fetcher)) return period->PeriodDisplayKind;
  if (const auto* group = dynamic_cast<const TSGroupPeriodFetcher*>(fetcher); group && group->PeriodDisplay)
    return PeriodDisplayKindOf(group->PeriodDisplay);
  return TSPeriodDisplayKind::pdkDays;
}

}  // namespace

// A display that belongs to no sheet accepts every sheet, while a sheet display accepts just its
// own. When both share the identity, the one earlier in the block's order wins.
TSDisplay* FindDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, const TSValue* AValue,
                       TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId,
                       TSDisplayKind AOptionDisplayKind) {
  return FindIndexed(ABlock, AValue, ASectionKind, ASeasonId, AIntervalKind, AIntervalId, AOptionDisplayKind,
                     [&](const TSDisplay* d) { return d->IsLinkedTo(ASheet); });
}

TSQuantityDisplay* FindQuantityDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, const TSValue* AValue,
                                       TSSectionKind ASectionKind, int ASeasonId, TSIntervalKind AIntervalKind,
                                       int AIntervalId) {
  // Quantity displays report dkNone as their option kind, but so do other classes. The dynamic
  // cast in the predicate rejects those and is what makes the outer static cast valid; a null
  // result passes through it unchanged.
  return static_cast<TSQuantityDisplay*>(FindIndexed(
      ABlock, AValue, ASectionKind, ASeasonId, AIntervalKind, AIntervalId, TSDisplayKind::dkNone,
      [&](const TSDisplay* d) { return dynamic_cast<const TSQuantityDisplay*>(d) && d->IsLinkedTo(ASheet); }));
}

// Walks the list even when an index is present, because the display kind and the period kind are
// not part of the indexed identity. Without AHasIntervalKind it looks for plain periods and
// ignores AIntervalKind, though the interval id must match in both cases.
TSDisplay* FindPeriodDisplay(const TSDataBlock* ABlock, const TSSheet* ASheet, TSPeriodDisplayKind APeriodDisplayKind,
                             TSSectionKind ASectionKind, int ASeasonId, bool AHasIntervalKind,
                             TSIntervalKind AIntervalKind, int AIntervalId) {
  if (!ABlock) return nullptr;
  for (std::size_t i = 0; i < ABlock->Displays.size(); ++i) {
    const TSDisplay* d = BlockDisplay(ABlock, i);
    if (d->Kind != (AHasIntervalKind ? TSDisplayKind::dkGroupPeriod : TSDisplayKind::dkPeriod)) continue;
    if (d->GetSectionKind() != ASectionKind || d->GetSeasonId() != ASeasonId || d->GetIntervalId() != AIntervalId)
      continue;
    if (AHasIntervalKind && d->GetIntervalKind() != AIntervalKind) continue;
    // The period kind is tested after the cheaper comparisons because finding it takes dynamic
    // casts and perhaps a recursion.
    if (PeriodDisplayKindOf(d) == APeriodDisplayKind && d->IsLinkedTo(ASheet)) return const_cast<TSDisplay*>(d);
  }
  return nullptr;
}

TSDisplay* FindSystemDisplay(const TSDataBlock* ABlock, TSSystemDisplayKind ASystemDisplayKind) {
  if (!ABlock) return nullptr;
  if (const TSDisplayIndex* index = CurrentDisplayIndex(ABlock)) {
    // The cast relies on BuildDisplayIndex having listed only displays of type dtSystem here; the
    // walk below makes that test itself.
    for (TSDisplay* d : index->SystemDisplays)
      if (static_cast<TSSystemDisplay*>(d)->SystemDisplayKind == ASystemDisplayKind) return d;
    return nullptr;
  }
  for (std::size_t i = 0; i < ABlock->Displays.size(); ++i) {
    TSDisplay* d = BlockDisplay(ABlock, i);
    if (d->DisplayType() == TSDisplayType::dtSystem &&
        static_cast<TSSystemDisplay*>(d)->SystemDisplayKind == ASystemDisplayKind)
      return d;
  }
  return nullptr;
}

// The first differing key decides, so a display of band 0 and season 5 comes before one of band 1
// and season 0. Id comes last and settles displays that agree in all the other keys.
int CompareDisplays(const TSDisplay* A, const TSDisplay* B) {
  if (A == B) return 0;
  const int keysA[] = {A->GetBandId(),        A->GetSeasonId(),  A->GetIntervalId(), Ord(A->GetIntervalKind()),
                       A->GetSectionId(),     A->GetSliceId(),   A->Id};
  const int keysB[] = {B->GetBandId(),        B->GetSeasonId(),  B->GetIntervalId(), Ord(B->GetIntervalKind()),
                       B->GetSectionId(),     B->GetSliceId(),   B->Id};
  for (std::size_t i = 0; i < std::size(keysA); ++i)
    if (keysA[i] != keysB[i]) return keysA[i] < keysB[i] ? -1 : 1;
  return 0;
}

// Ranks by slice, then column kind, then Id; band, season, interval and section play no part,
// unlike in CompareDisplays.
int CompareListSheetDisplays(const TSDisplay* A, const TSDisplay* B) {
  if (A == B) return 0;
  const int keysA[] = {A->GetSliceId(), ColumnKindRank(A->GetColumnKind()), A->Id};
  const int keysB[] = {B->GetSliceId(), ColumnKindRank(B->GetColumnKind()), B->Id};
  for (std::size_t i = 0; i < std::size(keysA); ++i)
    if (keysA[i] != keysB[i]) return keysA[i] < keysB[i] ? -1 : 1;
  return 0;
}

// Sorting moves the owning pointers but not the displays, so raw pointers to them stay valid while
// positions in the list change. The index is built afterwards because its candidate lists must
// follow the sorted order. Adding a display later makes the counts differ, and finders walk the
// list until the next call.
void SortDisplays(TSDataBlock* ABlock) {
  std::stable_sort(ABlock->Displays.begin(), ABlock->Displays.end(), [](const auto& A, const auto& B) {
    return CompareDisplays(static_cast<const TSDisplay*>(A.get()), static_cast<const TSDisplay*>(B.get())) < 0;
  });
  BuildDisplayIndex(ABlock);
}

// Merges the detail and lower variants into one depth: dkAvgLower and dkAvgDetail both give
// adkDetail. DisplayKindToLowerLevelKind keeps them apart, so a new statistic kind needs a case in
// both switches or it falls to none.
TSAggregationDepthKind DisplayKindToAggregationDepthKind(TSDisplayKind AKind) {
  switch (AKind) {
    case TSDisplayKind::dkAvg:
    case TSDisplayKind::dkCount:
    case TSDisplayKind::dkMax:
    case TSDisplayKind::dkMin: return TSAggregationDepthKind::adkDown;
    case TSDisplayKind::dkAvgDetail:
    case TSDisplayKind::dkAvgLower:
    case TSDisplayKind::dkCountDetail:
    case TSDisplayKind::dkCountLower:
    case TSDisplayKind::dkMaxDetail:
    case TSDisplayKind::dkMaxLower:
    case TSDisplayKind::dkMinDetail:
    case TSDisplayKind::dkMinLower: return TSAggregationDepthKind::adkDetail;
    default: return TSAggregationDepthKind::adkNone;
  }
}

// Here dkAvgLower gives llkLower and dkAvgDetail gives llkDetail. Kinds that are not one of these
// statistics give llkNone.
TSLowerLevelKind DisplayKindToLowerLevelKind(TSDisplayKind AKind) {
  switch (AKind) {
    case TSDisplayKind::dkAvg:
    case TSDisplayKind::dkCount:
    case TSDisplayKind::dkMax:
    case TSDisplayKind::dkMin: return TSLowerLevelKind::llkDown;
    case TSDisplayKind::dkAvgDetail:
    case TSDisplayKind::dkCountDetail:
    case TSDisplayKind::dkMaxDetail:
    case TSDisplayKind::dkMinDetail: return TSLowerLevelKind::llkDetail;
    case TSDisplayKind::dkAvgLower:
    case TSDisplayKind::dkCountLower:
    case TSDisplayKind::dkMaxLower:
    case TSDisplayKind::dkMinLower: return TSLowerLevelKind::llkLower;
    default: return TSLowerLevelKind::llkNone;
  }
}
