// The displays a response sheet adds to its stack's blocks: the time groups of its interval
// kinds, the compares of their sceneries, and its calculated fields with their compares,
// each with the coordinates (season, interval, section, slice) its sections are built from.
#include <algorithm>

#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/formats.h"
#include "formats/sheetcustomization.h"
#include "foundation/periodcalendar.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/customvalue.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"

namespace {

constexpr int RsSectionKindSlots = 4;  // primary, secondary, compare, season compare
// Sized from the enum itself, so a new interval kind widens the tables below without further
// edits.
constexpr int RsIntervalKindSlots = EnumCount<TSIntervalKind>();

// Maps a section kind to its column in the tables. Any kind not listed shares slot 0 with the
// primary one, so callers must sort out foreign kinds beforehand.
int RsSectionKindSlot(TSSectionKind AKind) {
  switch (AKind) {
    case TSSectionKind::sckSecondary: return 1;
    case TSSectionKind::sckCompare: return 2;
    case TSSectionKind::sckSeasonCompare: return 3;
    default: return 0;
  }
}

// The working state of one CreateDisplays run over the request's seasons (from the root
// season) and intervals. Every table is sized by the request's interval count and written
// only within it.
struct TSRsDisplayTables {
  // Zero or negative: it drops below 0 when a calculated field asks for an earlier season, and is
  // subtracted from the season in every table index.
  int RootSeason = 0;
  int SeasonCount = 0;
  int IntervalCount = 0;
  bool UsesSecondary = false;
  bool UsesCompare = false;
  bool UsesSeasonCompare = false;
  // Sections that one interval or time group takes up: 1 for the primary scenery, 2 more for the
  // secondary and its compare, 1 more for the season compare, so 1 to 4.
  int S = 1;
  int SectionIdCount = 1;
  // The section id by season, interval, section kind and interval kind. It starts with the ids of
  // the plain request intervals; the time groups overwrite their own entries as they are numbered.
  std::vector<qint16> SectionIds;
  // The last interval id a time group reached, per season, scenery section kind and
  // interval kind; -1 where none.
  std::vector<int> LastGroupedIds;
  // The highest slice id handed out so far per season, interval and section id, -1 where none. It
  // stays empty until the calculated fields start, because its size depends on the final
  // SectionIdCount.
  std::vector<int> SliceIds;

  // The guard for the indexed tables. With RootSeason -1 and SeasonCount 2 the valid seasons are
  // -1, 0 and 1, which makes three rows.
  bool Holds(int ASeason, int AInterval) const {
    return ASeason >= RootSeason && ASeason < SeasonCount && AInterval >= 0 && AInterval < IntervalCount;
  }
  bool InUse(TSSectionKind AKind) const {
    switch (AKind) {
      case TSSectionKind::sckPrimary: return true;
      case TSSectionKind::sckSecondary: return UsesSecondary;
      case TSSectionKind::sckCompare: return UsesCompare;
      case TSSectionKind::sckSeasonCompare: return UsesSeasonCompare;
      default: return false;
    }
  }
  // nullptr outside the table.
  qint16* SectionId(int ASeason, int AInterval, TSSectionKind AKind, TSIntervalKind AIntervalKind) {
    if (!Holds(ASeason, AInterval)) return nullptr;
    // Row-major index: season, then interval, then section kind, then interval kind innermost.
    // Prepare fills the table by undoing this layout, so both must change together.
    const std::size_t i =
        ((std::size_t(ASeason - RootSeason) * std::size_t(IntervalCount) + std::size_t(AInterval)) * RsSectionKindSlots +
         std::size_t(RsSectionKindSlot(AKind))) *
            RsIntervalKindSlots +
        std::size_t(Ord(AIntervalKind));
    return &SectionIds[i];
  }
  // There are just two columns per season, so AKind must be primary or secondary; a compare kind
  // would land in the next season's row. The season isn't checked here either.
  int& LastGroupedId(int ASeason, TSSectionKind AKind, TSIntervalKind AIntervalKind) {
    const std::size_t i = (std::size_t(ASeason - RootSeason) * 2 + std::size_t(RsSectionKindSlot(AKind))) *
                              RsIntervalKindSlots +
                          std::size_t(Ord(AIntervalKind));
    return LastGroupedIds[i];
  }
  // nullptr outside the table (a section id no display used).
  int* SliceId(int ASeason, int AInterval, int ASectionId) {
    // Section ids come from displays as well as from the tables, so they are checked too, not just
    // season and interval.
    if (!Holds(ASeason, AInterval) || ASectionId < 0 || ASectionId >= SectionIdCount) return nullptr;
    return &SliceIds[(std::size_t(ASeason - RootSeason) * std::size_t(IntervalCount) + std::size_t(AInterval)) *
                         std::size_t(SectionIdCount) +
                     std::size_t(ASectionId)];
  }
};

// The time group a display's interval joins, per season, scenery section kind and interval kind.
struct TSRsTimeGroup {
  std::vector<TSQuantityDisplay*> Displays;
  // Start of the period the group covers; it stays null for totals, which never compare dates.
  TDateTime BeginDate = NullDateTime;
  int IntervalId = -1;
};

// The displays a time group may gather. Group displays are of other kinds, so a group never
// becomes the source of another group.
bool RsIsGroupSource(const TSDisplay* ADisplay) {
  return ADisplay->Kind == TSDisplayKind::dkCalc || ADisplay->Kind == TSDisplayKind::dkDataCell ||
         ADisplay->Kind == TSDisplayKind::dkPeriod;
}

bool RsIsGroupDisplay(const TSDisplay* ADisplay) {
  return ADisplay->Kind == TSDisplayKind::dkGroupCalc || ADisplay->Kind == TSDisplayKind::dkGroupList ||
         ADisplay->Kind == TSDisplayKind::dkGroupPeriod;
}

// A null value has no states and therefore doesn't compare.
bool RsCompares(const TSValue* AValue) {
  const TSValueStates states = AValue ? AValue->GetValueStates() : TSValueStates{};
  return states.Contains(TSValueState::vsCompareAbs) || states.Contains(TSValueState::vsComparePerc);
}

// Falls back to pdkDays for a null display or one without a period fetcher, so the result can be
// compared without further checks.
TSPeriodDisplayKind RsPeriodDisplayKind(const TSDisplay* ADisplay) {
  const auto* fetcher = ADisplay ? dynamic_cast<const TSPeriodFetcher*>(ADisplay->Fetcher.get()) : nullptr;
  return fetcher ? fetcher->PeriodDisplayKind : TSPeriodDisplayKind::pdkDays;
}

// The group display of AList that gathers the same source as ADisplay.
TSQuantityDisplay* RsFindGroupDisplay(const std::vector<TSQuantityDisplay*>& AList, const TSQuantityDisplay* ADisplay) {
  // Period displays carry no value to tell them apart, so they match by how the period is shown;
  // the others match by value. A null result tells the caller to create the group display.
  for (TSQuantityDisplay* group : AList) {
    if (ADisplay->Kind == TSDisplayKind::dkPeriod) {
      const auto* fetcher = dynamic_cast<const TSGroupPeriodFetcher*>(group->Fetcher.get());
      if (group->Kind == TSDisplayKind::dkGroupPeriod && fetcher &&
          RsPeriodDisplayKind(fetcher->PeriodDisplay) == RsPeriodDisplayKind(ADisplay))
        return group;
    } else if (group->Kind != TSDisplayKind::dkGroupPeriod && group->GetValue() == ADisplay->GetValue()) {
      return group;
    }
  }
  return nullptr;
}

// Holds references only, so sheet, stack and request must outlive the run. It is built for a
// single Run, whose steps fill the tables that later steps read.
class TSRsDisplayBuilder {
 public:
  TSRsDisplayBuilder(TSResponseSheet& ASheet, TSDataStack& AStack, const TSRequest& ARequest)
      : Sheet(ASheet), Stack(AStack), Request(ARequest) {}

  // The order matters: Prepare trims the interval kinds and sizes the tables, the time groups then
  // raise SectionIdCount and record their section ids, and the calculated fields need both to
  // place themselves. The final count is handed to the sheet last.
  void Run() {
    Prepare();
    if (!Sheet.IntervalKinds.IsEmpty()) CreateTimeGroups();
    if (!Sheet.SheetCustomization->CustomValues.IsEmpty()) CreateCalculatedFields();
    Sheet.SectionIdCount = T.SectionIdCount;
  }

 private:
  void Prepare() {
    // Keeps the kinds that the request has as well. They are gathered in a second set, so the
    // sheet's own set isn't changed while it is being walked.
    TSSet<TSIntervalKind> kinds;
    Sheet.IntervalKinds.ForEach([&](TSIntervalKind AKind) {
      if (Request.IntervalKinds.Contains(AKind)) kinds.Include(AKind);
    });
    Sheet.IntervalKinds = kinds;
    int root = 0;
    // Starting from 0 means that fields can only move the root season back, never forward.
    for (TSObject* item : Sheet.SheetCustomization->CustomValues)
      root = std::min<int>(root, static_cast<TSCustomValue*>(item)->SeasonId);
    Sheet.RootSeasonId = qint8(root);
    const TSKernel* kernel = Sheet.GetKernel();
    T.RootSeason = root;
    T.SeasonCount = std::max(Request.SeasonCount, 1);
    T.IntervalCount = std::max(Request.IntervalCount, 1);
    T.UsesSecondary = T.UsesCompare = Request.HasSecondaryScenery() && kernel && kernel->IsHistorical();
    T.UsesSeasonCompare = Request.HasSeasonCompare();
    // With both compares S is 4, with only the scenery compare 3, with only the season compare 2,
    // and with neither 1.
    T.S = 1 + (T.UsesCompare ? 2 : 0) + (T.UsesSeasonCompare ? 1 : 0);
    T.SectionIdCount = T.S;
    const int seasons = T.SeasonCount - T.RootSeason;
    T.SectionIds.assign(std::size_t(seasons) * std::size_t(T.IntervalCount) * RsSectionKindSlots * RsIntervalKindSlots, 0);
    // First section id per section kind slot. The season compare follows directly after the
    // sections in use: 3 behind primary, secondary and compare, or 1 behind the primary alone.
    const qint16 starts[RsSectionKindSlots] = {0, 1, 2, qint16(T.UsesCompare ? 3 : 1)};
    // Dividing by the interval kinds drops the innermost index, and the remainder then yields the
    // section kind slot, so every season, interval and interval kind starts with the same ids.
    for (std::size_t i = 0; i < T.SectionIds.size(); ++i)
      T.SectionIds[i] = starts[(i / RsIntervalKindSlots) % RsSectionKindSlots];
    T.LastGroupedIds.assign(std::size_t(seasons) * 2 * RsIntervalKindSlots, -1);
    HideNotAvailable = Sheet.SheetFormat &&
                       Sheet.SheetFormat->Options.Contains(TSSheetFormatOption::sfoHideNotAvailableGroups);
  }

  // ---- time groups

  void CreateTimeGroups() {
    const TSSectionKind sceneryKinds[2] = {TSSectionKind::sckPrimary, TSSectionKind::sckSecondary};
    const int seasons = T.SeasonCount - T.RootSeason;
    RequestRanges.assign(std::size_t(seasons) * 2, {});
    // A total has no period borders to check, so with totals alone the request ranges aren't
    // needed and stay at their defaults.
    const bool timed = !(Sheet.IntervalKinds.IsEmpty() ||
                         (Sheet.IntervalKinds.Count() == 1 && Sheet.IntervalKinds.Contains(TSIntervalKind::ikTotal)));
    if (timed)
      for (int s = 0; s < 2; ++s) {
        const TSScenery* scenery = s == 0 ? Request.PrimaryScenery() : Request.SecondaryScenery();
        if (!scenery || !scenery->TimeSet || (s == 1 && !T.UsesSecondary)) continue;
        // Only seasons from 0 on get a range; earlier ones are skipped as group sources further
        // down.
        for (int j = std::max(T.RootSeason, 0); j < T.SeasonCount; ++j)
          RequestRanges[std::size_t(j - T.RootSeason) * 2 + std::size_t(s)] = scenery->TimeSet->GetRequestTimeRange(j);
      }
    std::vector<TSRsTimeGroup> groups(std::size_t(seasons) * 2 * RsIntervalKindSlots);
    const auto group = [&](int ASeason, TSSectionKind AKind, TSIntervalKind AIntervalKind) -> TSRsTimeGroup& {
      return groups[(std::size_t(ASeason - T.RootSeason) * 2 + std::size_t(RsSectionKindSlot(AKind))) *
                        RsIntervalKindSlots +
                    std::size_t(Ord(AIntervalKind))];
    };
    for (const auto& owned : Stack.DataBlocks) {
      TSDataBlock* block = owned.get();
      // Group ids, section ids and slices start afresh in each block, while T.LastGroupedId and
      // T.SectionIdCount keep the maximum over the blocks.
      for (TSRsTimeGroup& each : groups) each = {};
      int base = 0;
      int sliceCounters[2] = {-1, -1};
      for (const TSIntervalKind L : EnumValues<TSIntervalKind>()) {
        if (!Sheet.IntervalKinds.Contains(L)) continue;
        // The count is taken before the loop because group displays are created inside it; this
        // pass handles only the displays present at its start. Access is by index, as the list may
        // grow.
        const std::size_t count = block->Displays.size();
        for (std::size_t i = 0; i < count; ++i) {
          auto* d = dynamic_cast<TSQuantityDisplay*>(BlockDisplay(block, i));
          if (!d || !RsIsGroupSource(d) || d->GetBandId() != 1 || d->GetSeasonId() < 0 || !d->IsLinkedTo(&Sheet))
            continue;
          const TSSectionKind kind = d->GetSectionKind();
          // Compare displays are not grouped from their sources; CompleteGroupDisplays builds the
          // compares between the finished groups.
          if (kind != sceneryKinds[0] && (kind != sceneryKinds[1] || !T.UsesSecondary)) continue;
          const int season = d->GetSeasonId();
          if (!T.Holds(season, d->GetIntervalId())) continue;
          // A group that can't be computed from the block is either left out or shown as not
          // applicable, depending on the sheet format option.
          bool partial = !(d->Kind == TSDisplayKind::dkPeriod || block->IsCompatibleValue(d->GetValue()));
          if (partial && HideNotAvailable) continue;
          TDateTime begin = NullDateTime;
          if (L != TSIntervalKind::ikTotal) {
            const TSPeriod* period = Request.IntervalPeriods[std::size_t(Ord(L))];
            begin = GroupBegin(season, d->GetIntervalId(), kind, period);
            if (!partial && L != TSIntervalKind::ikRequest && period && !IsNullDateTime(begin)) {
              const TDateTime end = LastDateOfPeriod(begin, period->PeriodScale, period->GetBeginMonth(),
                                                     period->GetBeginOfWeek());
              const TSTimeRange& range = RequestRanges[std::size_t(season - T.RootSeason) * 2 + std::size_t(RsSectionKindSlot(kind))];
              // A period that the request covers only in part can't stand for the whole period. If
              // the request runs from 10 March to 30 April and the groups are months, March begins
              // before the range and is partial.
              if (range.BeginDateTime > begin || range.EndDateTime < end) {
                partial = true;
                if (HideNotAvailable) continue;
              }
            }
          }
          TSRsTimeGroup& g = group(season, kind, L);
          // A total has one group per season and scenery, with id 0. Other kinds open a new group
          // whenever the begin date differs from the last one, so the displays have to arrive in
          // time order: returning to an earlier month would open a further group.
          if (L == TSIntervalKind::ikTotal) {
            g.IntervalId = 0;
          } else if (g.IntervalId < 0 || begin != g.BeginDate) {
            // Each request interval falls in one group, so the groups never outnumber them.
            Q_ASSERT(g.IntervalId + 1 < T.IntervalCount);
            if (g.IntervalId + 1 >= T.IntervalCount) continue;
            g.BeginDate = begin;
            ++g.IntervalId;
            g.Displays.clear();
          }
          int& last = T.LastGroupedId(season, kind, L);
          last = std::max(last, g.IntervalId);
          TSQuantityDisplay* groupDisplay = RsFindGroupDisplay(g.Displays, d);
          const int slot = RsSectionKindSlot(kind);
          // An empty list means the group was just opened. Its slices restart at 0, and a primary
          // group reserves the next S sections. With S = 3 the first group takes 3 to 5 and raises
          // SectionIdCount to 6, the second takes 6 to 8 and raises it to 9.
          if (g.Displays.empty()) {
            sliceCounters[slot] = -1;
            if (kind == TSSectionKind::sckPrimary) {
              base += T.S;
              T.SectionIdCount = std::max(T.SectionIdCount, base + T.S);
            }
          }
          // A secondary group takes the section after the primary group opened last, so the
          // primary displays of an interval must come before its secondary ones.
          const int sectionId = base + (kind == TSSectionKind::sckSecondary ? 1 : 0);
          if (!groupDisplay) {
            groupDisplay = CreateGroupDisplay(block, d, partial);
            // Hidden groups get -1 and use up no number, so the visible slices stay consecutive.
            groupDisplay->SetSliceId(qint16(d->DisplayStates.Contains(TSDisplayState::dsHidden) ? -1 : ++sliceCounters[slot]));
            groupDisplay->SetIntervalKind(L);
            groupDisplay->SetIntervalId(qint8(g.IntervalId));
            groupDisplay->SetSeasonId(qint8(season));
            groupDisplay->SetSectionId(qint16(sectionId));
            groupDisplay->SetSectionKind(kind);
            groupDisplay->AcquireParentDisplay();
            g.Displays.push_back(groupDisplay);
          }
          // Recorded so that calculated fields for this group land in the same section as the
          // group displays.
          if (qint16* id = T.SectionId(season, g.IntervalId, kind, L)) *id = qint16(groupDisplay->GetSectionId());
          // Only list groups collect their source displays, one by one as the loop meets them; the
          // cast fails for the other fetchers.
          if (auto* list = dynamic_cast<TSGroupListFetcher*>(groupDisplay->Fetcher.get())) list->ValueDisplays.push_back(d);
        }
      }
    }
    // CompleteGroupDisplays starts a new compare section whenever season, interval or kind
    // changes, so it needs the displays of a group side by side. It adds displays itself, hence
    // the second sort.
    for (const auto& block : Stack.DataBlocks) SortDisplays(block.get());
    for (const auto& owned : Stack.DataBlocks) CompleteGroupDisplays(owned.get());
    for (const auto& block : Stack.DataBlocks) SortDisplays(block.get());
  }

  // Start of the period that holds the given request interval, so that all intervals of one month
  // yield the same date. Without a period it is the interval's own begin, and it is null where the
  // response has no range.
  TDateTime GroupBegin(int ASeason, int AIntervalId, TSSectionKind AKind, const TSPeriod* APeriod) const {
    // The conditional yields a temporary vector, which the reference keeps alive until the method
    // returns; nothing referring into it may be passed out.
    const auto& ranges = Sheet.Response ? Sheet.Response->TimeRanges : std::vector<std::vector<TSResponseTimeRange>>{};
    if (std::size_t(ASeason) >= ranges.size() || std::size_t(AIntervalId) >= ranges[std::size_t(ASeason)].size())
      return NullDateTime;
    const TSTimeRange& range = ranges[std::size_t(ASeason)][std::size_t(AIntervalId)][std::size_t(
        RsSectionKindSlot(AKind))][std::size_t(Ord(TSIntervalKind::ikRequest))];
    if (!APeriod || IsNullDateTime(range.BeginDateTime)) return range.BeginDateTime;
    return FirstDateOfPeriod(range.BeginDateTime, APeriod->PeriodScale, APeriod->GetBeginMonth(),
                             APeriod->GetBeginOfWeek());
  }

  // The checks run from strongest to weakest: a partial or not applicable source gets a bare list
  // display whatever its kind, then come periods, calculated values and finally plain lists of
  // values.
  TSQuantityDisplay* CreateGroupDisplay(TSDataBlock* ABlock, TSQuantityDisplay* D, bool APartial) {
    using S = TSDisplayState;
    TSQuantityDisplay* g = nullptr;
    if (APartial || D->DisplayStates.Contains(S::dsNotApplicable)) {
      g = static_cast<TSQuantityDisplay*>(ABlock->CreateSheetDisplay(&Sheet, TSDisplayKind::dkGroupList));
      // Replaces the whole state set, so the states copied further down have to be added after
      // this.
      g->DisplayStates = {S::dsNotApplicable};
    } else if (D->Kind == TSDisplayKind::dkPeriod) {
      g = static_cast<TSQuantityDisplay*>(ABlock->CreateSheetDisplay(&Sheet, TSDisplayKind::dkGroupPeriod));
      // The first source display stands for the group; RsFindGroupDisplay reads its period display
      // kind to match later ones.
      static_cast<TSGroupPeriodFetcher*>(g->Fetcher.get())->PeriodDisplay = D;
    } else if (D->GetValue() && D->GetValue()->GetFunctionKind() == TSFunctionKind::fkCalc) {
      g = static_cast<TSQuantityDisplay*>(ABlock->CreateSheetDisplay(&Sheet, TSDisplayKind::dkGroupCalc));
    } else {
      g = static_cast<TSQuantityDisplay*>(ABlock->CreateSheetDisplay(&Sheet, TSDisplayKind::dkGroupList));
      if (g->Fetcher && D->Fetcher) g->Fetcher->SetModelPile(D->Fetcher->GetModelPile());
      for (S s : {S::dsEmpty, S::dsExtended, S::dsNotApplicable, S::dsShowExtendedRow})
        if (D->DisplayStates.Contains(s)) g->DisplayStates.Include(s);
    }
    g->SetAggregationKind(D->GetAggregationKind());
    for (S s : {S::dsHidden, S::dsNullAsZero})
      if (D->DisplayStates.Contains(s)) g->DisplayStates.Include(s);
    // The function kind comes from the display above the source where there is one, otherwise from
    // the source itself.
    g->FunctionKind = (D->UpDisplay ? D->UpDisplay : D)->FunctionKind;
    g->AggregationLevelKind = D->AggregationLevelKind;
    g->SetBandId(1);
    g->SetValue(D->GetValue());
    return g;
  }

  // Runs once all group displays have their coordinates. The compares are driven from the
  // secondary side: each visible secondary group whose value compares looks up its primary partner
  // and is skipped if there is none.
  void CompleteGroupDisplays(TSDataBlock* ABlock) {
    // No group display has this season, so the first compare always opens a new section.
    int lastSeason = -1000;
    int lastInterval = -1;
    TSIntervalKind lastKind = TSIntervalKind::ikRequest;
    int compareSection = 0;
    int compareSlice = 0;
    // Statistic and compare displays are created inside the loop, so the count is fixed beforehand
    // and they aren't visited.
    const std::size_t count = ABlock->Displays.size();
    for (std::size_t i = 0; i < count; ++i) {
      auto* g = dynamic_cast<TSQuantityDisplay*>(BlockDisplay(ABlock, i));
      if (!g || !RsIsGroupDisplay(g) || !g->IsLinkedTo(&Sheet)) continue;
      // Done before the hidden check, so hidden calculated groups get their parser as well, though
      // no statistics or compares.
      if (g->Kind == TSDisplayKind::dkGroupCalc) g->InitFetcherParser();
      if (g->DisplayStates.Contains(TSDisplayState::dsHidden)) continue;
      ABlock->CreateStatDisplays(g);
      if (g->GetSectionKind() != TSSectionKind::sckSecondary || !RsCompares(g->GetValue())) continue;
      TSQuantityDisplay* primary = FindQuantityDisplay(ABlock, &Sheet, g->GetValue(), TSSectionKind::sckPrimary,
                                                       g->GetSeasonId(), g->GetIntervalKind(), g->GetIntervalId());
      if (!primary) continue;
      if (g->GetSeasonId() != lastSeason || g->GetIntervalId() != lastInterval || g->GetIntervalKind() != lastKind) {
        lastSeason = g->GetSeasonId();
        lastInterval = g->GetIntervalId();
        lastKind = g->GetIntervalKind();
        // The compare section follows the secondary one: for a group with primary 3 and secondary
        // 4 it is 5, which was reserved when the group was opened. Slices count from 0 within it.
        compareSection = g->GetSectionId() + 1;
        compareSlice = 0;
        if (qint16* id = T.SectionId(lastSeason, lastInterval, TSSectionKind::sckCompare, lastKind))
          *id = qint16(compareSection);
      }
      ABlock->CreateCompareDisplays(primary, g, TSSectionKind::sckCompare, compareSection, compareSlice++);
    }
  }

  // ---- calculated fields

  void CreateCalculatedFields() {
    const int seasons = T.SeasonCount - T.RootSeason;
    // Must run after the time groups, since SectionIdCount is only final then.
    T.SliceIds.assign(std::size_t(seasons) * std::size_t(T.IntervalCount) * std::size_t(T.SectionIdCount), -1);
    // Only the first block is scanned, because a calculated field gets the same slice id in every
    // block. Hidden displays hold no visible slice and are passed over.
    if (TSDataBlock* first = Stack.DataBlocks.empty() ? nullptr : Stack.DataBlocks.front().get())
      for (std::size_t i = 0; i < first->Displays.size(); ++i) {
        const TSDisplay* d = BlockDisplay(first, i);
        if (!d->IsLinkedTo(&Sheet) || d->GetBandId() != 1 || d->DisplayStates.Contains(TSDisplayState::dsHidden))
          continue;
        if (int* slice = T.SliceId(d->GetSeasonId(), d->GetIntervalId(), d->GetSectionId()))
          *slice = std::max(*slice, int(d->GetSliceId()));
      }
    TSCodeObjectList& list = Sheet.SheetCustomization->CustomValues;
    SortCustomValues(list);
    std::vector<TSCustomValue*> values;
    for (TSObject* item : list) values.push_back(static_cast<TSCustomValue*>(item));
    Activate(values);
    // The first pass marks dependants before their displays are made, so these become not
    // applicable. Creating displays can turn further values invalid, which the second pass hands
    // on.
    InvalidatePass(values);
    for (TSCustomValue* value : values)
      if (value->States.Contains(TSObjectState::osActive)) CreateValueDisplays(*value);
    InvalidatePass(values);
    for (const auto& block : Stack.DataBlocks) SortDisplays(block.get());
  }

  // A value is active if all its variables can be read: their season is requested, their section
  // kind is in use and any calculated value they refer to is active. That state is decided in list
  // order, so a value must follow those it uses.
  void Activate(const std::vector<TSCustomValue*>& AValues) {
    const int lastSeason = T.SeasonCount - 1;
    for (TSCustomValue* value : AValues) {
      value->States.Exclude(TSObjectState::osInvalid);
      value->States.Include(TSObjectState::osActive);
      for (const TSSheetValueVariable* variable : value->SheetValueVariables) {
        const auto* used = dynamic_cast<const TSCustomValue*>(variable->Value);
        if (variable->SeasonId > lastSeason || (used && !used->States.Contains(TSObjectState::osActive)) ||
            !T.InUse(variable->SectionKind)) {
          value->States.Exclude(TSObjectState::osActive);
          break;
        }
      }
      if (value->States.Contains(TSObjectState::osActive))
        value->Open();
      else
        value->Close();
    }
    // An exclusive value needs its level entity among the request's shot level entities. Otherwise
    // it stays active but invalid, so it still gets displays.
    for (TSCustomValue* value : AValues) {
      const TSExclusiveParams* exclusive = value->GetExclusiveParams();
      if (IsLiveValue(*value) && exclusive && !Request.ShotLevelEntities.Contains(exclusive->LevelEntity))
        value->States.Include(TSObjectState::osInvalid);
    }
  }

  static bool IsLiveValue(const TSCustomValue& AValue) {
    return AValue.States.Contains(TSObjectState::osActive) && !AValue.States.Contains(TSObjectState::osInvalid);
  }

  // A value that reads an invalid value is invalid too; one pass in list order.
  static void InvalidatePass(const std::vector<TSCustomValue*>& AValues) {
    for (TSCustomValue* value : AValues) {
      if (!IsLiveValue(*value)) continue;
      for (const TSSheetValueVariable* variable : value->SheetValueVariables)
        if (variable->Value && variable->Value->States.Contains(TSObjectState::osInvalid)) {
          value->States.Include(TSObjectState::osInvalid);
          break;
        }
    }
  }

  // A multi-section value gets a display at every season, interval and scenery in use; any other
  // value gets a single position. Each position is then repeated for all data blocks.
  void CreateValueDisplays(TSCustomValue& V) {
    const bool hidden = V.States.Contains(TSObjectState::osHidden);
    const bool multi = V.GetMultiSection();
    const int lastSeason = T.SeasonCount - 1;
    const int lastInterval = T.IntervalCount - 1;
    // Positions beyond the request are pulled back to the last one: interval 11 of a request with
    // 5 intervals becomes 4. Negative seasons are kept, as the tables start at the root season.
    int seasonFrom = std::min<int>(V.SeasonId, lastSeason), seasonTo = seasonFrom;
    int intervalFrom = std::min<int>(V.IntervalId, lastInterval), intervalTo = intervalFrom;
    TSIntervalKind kindFrom = V.IntervalKind, kindTo = V.IntervalKind;
    if (multi) {
      seasonFrom = 0;
      seasonTo = lastSeason;
      intervalFrom = 0;
      intervalTo = lastInterval;
      // A value that can't be grouped keeps to its own interval kind when unavailable groups are
      // hidden; otherwise it runs through all kinds and shows as not applicable where it can't be
      // computed.
      if (V.GetValueStates().Contains(TSValueState::vsGroupable) || !HideNotAvailable) {
        kindFrom = TSIntervalKind::ikRequest;
        kindTo = TSIntervalKind::ikTotal;
      }
    }
    bool anyApplicable = false;
    bool anyDisplay = false;
    for (const TSIntervalKind L : EnumValues<TSIntervalKind>()) {
      if (Ord(L) < Ord(kindFrom) || Ord(L) > Ord(kindTo)) continue;
      // Request intervals exist even when the sheet has no time groups, so they are exempt from
      // this check.
      if (L != TSIntervalKind::ikRequest && !Sheet.IntervalKinds.Contains(L)) continue;
      for (int J = seasonFrom; J <= seasonTo; ++J)
        for (int K = intervalFrom; K <= intervalTo; ++K) {
          if (!T.Holds(J, K)) continue;
          // Displays per scenery, one per data block in stack order, so the same index in both
          // lists means the same block.
          std::vector<TSQuantityDisplay*> made[2];
          for (const TSSectionKind M : {TSSectionKind::sckPrimary, TSSectionKind::sckSecondary}) {
            if (!T.InUse(M) || (!multi && M != V.SectionKind)) continue;
            if (M == TSSectionKind::sckSecondary && J != 0 &&
                Request.Options.Contains(TSRequestOption::roPrimarySeasonOnly))
              continue;
            const qint16* sectionEntry = T.SectionId(J, K, M, L);
            if (!sectionEntry) continue;
            const int sectionId = *sectionEntry;
            // For a grouped kind, K counts groups rather than request intervals. If 90 intervals
            // fall into 3 groups, the last id is 2 and K from 3 on is skipped.
            const bool exists = L == TSIntervalKind::ikRequest || (J >= 0 && K <= T.LastGroupedId(J, M, L));
            if (!exists) continue;
            int slice = -1;
            // The slice is drawn once before the block loop, so that the field lines up across all
            // blocks. Hidden fields keep -1 and leave the counter alone.
            if (!hidden)
              if (int* entry = T.SliceId(J, K, sectionId)) slice = ++*entry;
            for (const auto& owned : Stack.DataBlocks) {
              TSQuantityDisplay* d = CreateCalcDisplay(owned.get(), V, J, K, L, M, sectionId, slice, hidden);
              anyDisplay = true;
              if (!d->DisplayStates.Contains(TSDisplayState::dsNotApplicable)) anyApplicable = true;
              made[RsSectionKindSlot(M)].push_back(d);
            }
          }
          if (multi && !hidden && RsCompares(&V) && !made[0].empty() && made[0].size() == made[1].size())
            CreateCalcCompares(V, J, K, L, made[0], made[1]);
        }
    }
    // A field that can't be shown anywhere counts as invalid, which the pass after creation hands
    // on to its dependants. A field without any display keeps its state.
    if (anyDisplay && !anyApplicable) V.States.Include(TSObjectState::osInvalid);
  }

  TSQuantityDisplay* CreateCalcDisplay(TSDataBlock* ABlock, TSCustomValue& V, int J, int K, TSIntervalKind L,
                                       TSSectionKind M, int ASectionId, int ASliceId, bool AHidden) {
    auto* d = static_cast<TSQuantityDisplay*>(ABlock->CreateSheetDisplay(&Sheet, TSDisplayKind::dkCalc));
    d->SetBandId(1);
    d->SetIntervalId(qint8(K));
    d->SetIntervalKind(L);
    d->SetSeasonId(qint8(J));
    d->SetSectionId(qint16(ASectionId));
    d->SetSectionKind(M);
    d->SetSliceId(qint16(ASliceId));
    d->SetValue(&V);
    d->AcquireParentDisplay();
    TSFunctionKind function = TSFunctionKind::fkNone;
    TSAggregationKind aggregation = TSAggregationKind::dakNone;
    TSAggregationLevelKind level = TSAggregationLevelKind::alkLower;
    bool exclusiveHigher = false;
    // The block decides whether it can aggregate the value. If not, the display remains as a not
    // applicable placeholder without a parser, so each block still contributes one entry to the
    // caller's lists.
    if (ABlock->GetAggregationParams(&V, function, aggregation, level, exclusiveHigher)) {
      d->FunctionKind = function;
      d->SetAggregationKind(aggregation);
      d->AggregationLevelKind = level;
      if (exclusiveHigher) d->DisplayStates.Include(TSDisplayState::dsExclusiveHigher);
      if (AHidden) d->DisplayStates.Include(TSDisplayState::dsHidden);
      if (V.States.Contains(TSObjectState::osInvalid)) d->DisplayStates.Include(TSDisplayState::dsNotApplicable);
      d->InitFetcherParser();
    } else {
      d->DisplayStates.Include(TSDisplayState::dsNotApplicable);
    }
    ABlock->CreateStatDisplays(d);
    return d;
  }

  // Relies on both lists having one entry per data block in stack order, since b indexes the
  // stack's blocks as well.
  void CreateCalcCompares(TSCustomValue& V, int J, int K, TSIntervalKind L, const std::vector<TSQuantityDisplay*>& APrimary,
                          const std::vector<TSQuantityDisplay*>& ASecondary) {
    const bool primarySeasonOnly = Request.Options.Contains(TSRequestOption::roPrimarySeasonOnly);
    const qint16* compareEntry = T.SectionId(J, K, TSSectionKind::sckCompare, L);
    // Follows the rule for secondary displays: with roPrimarySeasonOnly just season 0 has them, so
    // only it can be compared.
    if (T.UsesCompare && (J == 0 || !primarySeasonOnly) && compareEntry) {
      const int section = *compareEntry;
      int* entry = T.SliceId(J, K, section);
      // Continues after the compares already in this section, and falls back to 0 if the section
      // lies outside the slice table.
      const int slice = entry ? ++*entry : 0;
      for (std::size_t b = 0; b < APrimary.size(); ++b)
        Stack.DataBlocks[b]->CreateCompareDisplays(APrimary[b], ASecondary[b], TSSectionKind::sckCompare, section, slice);
    }
    const qint16* seasonCompareEntry = T.SectionId(J, K, TSSectionKind::sckSeasonCompare, L);
    // Season 0 is what the others are compared with, so it gets no season compare of its own.
    if (T.UsesSeasonCompare && J > 0 && seasonCompareEntry) {
      const int section = *seasonCompareEntry;
      int* entry = T.SliceId(J, K, section);
      const int slice = entry ? ++*entry : 0;
      for (std::size_t b = 0; b < APrimary.size(); ++b) {
        TSDataBlock* block = Stack.DataBlocks[b].get();
        // The season 0 display of the same field, interval and kind already exists, because the
        // caller walks the seasons upwards from 0. It is passed first, with the current season's
        // display as its counterpart.
        TSQuantityDisplay* first =
            FindQuantityDisplay(block, &Sheet, &V, TSSectionKind::sckPrimary, 0, L, K);
        if (first) block->CreateCompareDisplays(first, APrimary[b], TSSectionKind::sckSeasonCompare, section, slice);
      }
    }
  }

  TSResponseSheet& Sheet;
  TSDataStack& Stack;
  const TSRequest& Request;
  TSRsDisplayTables T;
  bool HideNotAvailable = false;
  // Per season (from the root season) and scenery, the request's time range.
  std::vector<TSTimeRange> RequestRanges;
};

}  // namespace

// Does nothing without a stack or a request; in that case the sheet's interval kinds and section
// count stay as they were.
void TSResponseSheet::CreateDisplays(TSDataStack* ADataStack) {
  const TSRequest* request = Response ? Response->GetRequest() : nullptr;
  if (!ADataStack || !request) return;
  TSRsDisplayBuilder(*this, *ADataStack, *request).Run();
}
