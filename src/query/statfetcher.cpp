// Statistic fetches: percentages, running values, increments, deviations, averages,
// counts, maxima and minima of a quantity display.
#include <cmath>
#include <limits>

#include "data/datastack.h"
#include "data/pile.h"
#include "foundation/dataformatter.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/pack.h"
#include "repository/datamart.h"
#include "repository/value.h"

namespace {

using F = TSFetchFlag;

// Kinds whose result is a quotient and so takes the percent format. The plain running value,
// increment and deviation fall to the default, because they stay in the main display's own format.
bool IsPercKind(TSDisplayKind AKind) {
  switch (AKind) {
    case TSDisplayKind::dkCumPerc:
    case TSDisplayKind::dkDevPerc:
    case TSDisplayKind::dkIncNextPerc:
    case TSDisplayKind::dkIncPrevPerc:
    case TSDisplayKind::dkPerc:
    case TSDisplayKind::dkPercPivot:
    case TSDisplayKind::dkPercTotal: return true;
    default: return false;
  }
}

// On such a record there are no children to walk: FetchCount answers 0 and FetchExtreme a virtual
// null.
bool OnVirtualRecord(const TSDataBlock* ABlock) { return ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex == -3; }

// Moves a block over the children of its parent's current record; back afterwards.
class TSStatWalk {
 public:
  // The bookmark is taken before Synchronize, which may move the block. A block without a parent
  // is walked whole. A parent without a current record gives 0..-1, an empty range, so the
  // callers' loops do not run; a parentless block with no records ends up with the same range.
  explicit TSStatWalk(TSDataBlock* ABlock) : FBlock(ABlock) {
    ABlock->SaveDataBlockBookMark(FBookmark);
    if (!ABlock->ParentDataBlock) {
      First = 0;
      Last = ABlock->RecordCount - 1;
    } else if (ABlock->ParentDataBlock->CurrentRecordIndex < 0) {
      First = 0;
      Last = -1;
    } else {
      ABlock->Synchronize();
      First = ABlock->FirstRecordIndex;
      Last = ABlock->LastRecordIndex;
    }
  }
  // Restoring in the destructor brings the block back on whichever path the caller leaves. Copying
  // is deleted because a second owner would restore the same bookmark again.
  ~TSStatWalk() { FBlock->RestoreDataBlockBookMark(FBookmark); }
  TSStatWalk(const TSStatWalk&) = delete;
  TSStatWalk& operator=(const TSStatWalk&) = delete;

  int First = 0;
  int Last = -1;

 private:
  TSDataBlock* FBlock;
  TSDataBlockBookmark FBookmark;
};

}  // namespace

void TSStatFetcher::AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement,
                                         const QString& ADisplayFormat) {
  // A percentage does not take the value's own formatter, but the datamart's percent one. The
  // unit's datamart is preferred over the value's; with neither, DataFormatter keeps what it held.
  if (IsPercKind(Display->Kind)) {
    const TSValue* value = Display->GetValue();
    TSDatamart* datamart = AUnitOfMeasurement ? AUnitOfMeasurement->GetDatamart()
                           : value            ? value->GetDatamart()
                                              : nullptr;
    if (datamart) DataFormatter = datamart->AcquireDataFormatter(TSDataFormatterKind::dfkPerc, ADisplayFormat);
    return;
  }
  // The other kinds share the main display's formatter and ignore ADisplayFormat, so the main
  // fetcher must have acquired its own first. Without a main display or fetcher the result is
  // null.
  const TSQuantityDisplay* main = Stat()->MainDisplay;
  DataFormatter = main && main->Fetcher ? main->Fetcher->DataFormatter : nullptr;
}

// Running values and increments are read from the main display's progressive caches, which depend
// on neighbouring rows, so they offer no sort key. The share along the row is excluded too. The
// remaining kinds can sort exactly when their main display can.
bool TSStatFetcher::CanSort() const {
  switch (Display->Kind) {
    case TSDisplayKind::dkPercPivot:
    case TSDisplayKind::dkCum:
    case TSDisplayKind::dkCumPerc:
    case TSDisplayKind::dkIncPrev:
    case TSDisplayKind::dkIncPrevPerc:
    case TSDisplayKind::dkIncNext:
    case TSDisplayKind::dkIncNextPerc: return false;
    default: return Stat()->MainDisplay && Stat()->MainDisplay->CanSort();
  }
}

// The fetcher owns its model pile. Resetting the pointer after the delete lets Clear run again
// without deleting twice.
void TSStatFetcher::Clear() {
  TSCachedFetcher::Clear();
  delete FModelPile;
  FModelPile = nullptr;
}

// Takes over a null from a display it depends on. Just the two virtual flags are carried along, so
// the cell stays recognizable as virtual while other flags of the source are dropped.
void TSStatFetcher::SetNullFrom(const TSDisplay* ADisplay) {
  Buffer = 0;
  FetchFlags = {F::ffNull};
  const TSFetchFlags f = ADisplay->FetchFlags();
  if (f.Contains(F::ffExtendedVirtual)) FetchFlags.Include(F::ffExtendedVirtual);
  if (f.Contains(F::ffVirtual)) FetchFlags.Include(F::ffVirtual);
}

void TSStatFetcher::Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  // Results of this class are delivered through Buffer, so Address is pointed at it before a
  // branch can return, null and undefined results included.
  Address = reinterpret_cast<const quint8*>(&Buffer);
  switch (Display->Kind) {
    case TSDisplayKind::dkPerc:
    case TSDisplayKind::dkPercPivot:
    case TSDisplayKind::dkPercTotal: return FetchPerc(AIsPackRow, AIsPackPivot, AIsInternal);
    case TSDisplayKind::dkCum:
    case TSDisplayKind::dkCumPerc: return FetchCum(AIsPackRow, AIsPackPivot, AIsInternal);
    case TSDisplayKind::dkIncPrev:
    case TSDisplayKind::dkIncPrevPerc:
    case TSDisplayKind::dkIncNext:
    case TSDisplayKind::dkIncNextPerc: return FetchInc();
    case TSDisplayKind::dkDev:
    case TSDisplayKind::dkDevPerc: return FetchDev(AIsPackRow, AIsPackPivot, AIsInternal);
    case TSDisplayKind::dkAvg:
    case TSDisplayKind::dkAvgDetail:
    case TSDisplayKind::dkAvgLower: return FetchAvg(AIsPackRow, AIsPackPivot, AIsInternal);
    // Kinds without a case above, such as counts, maxima and minima, go through the cached fetcher
    // instead of being calculated directly here.
    default: return TSCachedFetcher::Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  }
}

// Divides the main display's value by the sum display's: 25 of a total of 200 gives 0.125. An
// undefined or null main value is settled before the total is fetched at all.
void TSStatFetcher::FetchPerc(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  TSStatDisplay* stat = Stat();
  TSQuantityDisplay* m = stat->MainDisplay;
  TSQuantityDisplay* s = stat->SumDisplay;
  if (!m || !s) return SetUndefined();
  m->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  const TSFetchFlags mf = m->FetchFlags();
  if (mf.Contains(F::ffUndefined)) return SetUndefined();
  if (mf.Contains(F::ffNull)) {
    Buffer = 0;
    // Virtual is tested first, so dsNullAsZero turns an ordinary null into 0 but leaves a virtual
    // cell null.
    if (mf.Contains(F::ffVirtual)) {
      FetchFlags = {F::ffNull, F::ffVirtual};
      if (mf.Contains(F::ffExtendedVirtual)) FetchFlags.Include(F::ffExtendedVirtual);
    } else if (!stat->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) {
      FetchFlags = {F::ffNull};
    }
    return;
  }
  // The two directions differ in which pack flag the total drops. A share along the row keeps the
  // row and leaves the pivot; the other kinds keep the pivot and leave the row. In a cell that is
  // both pack row and pack pivot the total is fetched with (true, false) or (false, true).
  // SharedPercPiles must follow the same choice.
  if (Display->Kind == TSDisplayKind::dkPercPivot)
    s->Fetch(AIsPackRow, false, AIsInternal);
  else
    s->Fetch(false, AIsPackPivot, AIsInternal);
  const TSFetchFlags sf = s->FetchFlags();
  if (sf.Contains(F::ffUndefined)) return SetUndefined();
  // A null total makes the share null and passes on the total's virtual flags, unlike a zero
  // total, which makes it undefined.
  if (sf.Contains(F::ffNull)) return SetNullFrom(s);
  // A zero or non-finite total gives no percentage: undefined, never an infinity.
  if (!CheckedDivide(m->AsDouble(), s->AsDouble(), Buffer)) return SetUndefined();
  // Sharing is a mark on the result and does not change Buffer. The piles are compared just for a
  // nonzero share whose total keeps a model pile.
  if (stat->DisplayFlags.Contains(TSDisplayFlag::dfCheckSharing) && Buffer != 0 && s->Fetcher->GetModelPile()) {
    TSPile* sumPile = nullptr;
    TSPile* mainPile = nullptr;
    SharedPercPiles(AIsPackRow, AIsPackPivot, sumPile, mainPile);
    if (sumPile && mainPile &&
        sumPile->GetIsShared(mainPile, stat->DisplayStates.Contains(TSDisplayState::dsExclusiveHigher)))
      FetchFlags.Include(F::ffShared);
  }
}

namespace {
// The pile a top-mode pack collected for a display's pack row or pack pivot.
TSPile* PackCachePile(const TSDisplay* ADisplay, bool AIsPivot) {
  // Null when the display has no fetcher or pack; FetchPerc then skips the sharing test.
  const TSPack* pack = ADisplay->Fetcher ? ADisplay->Fetcher->GetPack() : nullptr;
  if (!pack) return nullptr;
  return (AIsPivot ? pack->PivotFetchCache : pack->RowFetchCache)->Pile;
}
}  // namespace

// Picks the piles behind the two numbers FetchPerc divided: pack cells from the pack's caches,
// ordinary cells from the fetchers' current piles. Both displays need a fetcher here.
void TSStatFetcher::SharedPercPiles(bool AIsPackRow, bool AIsPackPivot, TSPile*& ASumPile, TSPile*& AMainPile) const {
  const TSDisplay* m = Stat()->MainDisplay;
  const TSDisplay* s = Stat()->SumDisplay;
  const TSLevel* level = Display->DataBlock->Level;
  // A share of the row's total compares along the row; at the pivot level it is a plain
  // percentage.
  if (Display->Kind == TSDisplayKind::dkPercPivot && !(level && level->IsPivotLevel)) {
    // On a pack row the total belongs to that same row, so both piles come from the row caches.
    if (AIsPackRow) {
      ASumPile = PackCachePile(s, false);
      AMainPile = PackCachePile(m, false);
    } else {
      ASumPile = s->Fetcher->GetCurrentPile();
      AMainPile = AIsPackPivot ? PackCachePile(m, true) : m->Fetcher->GetCurrentPile();
    }
    return;
  }
  if (AIsPackPivot) {
    ASumPile = PackCachePile(s, true);
    // In a cell that is pack row and pack pivot at once, the main pile comes from the row cache;
    // on an ordinary row it comes from the pivot cache.
    AMainPile = PackCachePile(m, !AIsPackRow);
    return;
  }
  ASumPile = s->Fetcher->GetCurrentPile();
  AMainPile = AIsPackRow ? PackCachePile(m, false) : m->Fetcher->GetCurrentPile();
}

// The running value is not summed here: it is read from the main display's cumulative cache, which
// must already be filled for the current row. The sum display supplies the divisor of the
// percentage: a running 30 in a total of 120 gives 0.25.
void TSStatFetcher::FetchCum(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  TSStatDisplay* stat = Stat();
  TSQuantityDisplay* m = stat->MainDisplay;
  TSQuantityDisplay* s = stat->SumDisplay;
  if (!m || !s) return SetUndefined();
  const bool perc = Display->Kind == TSDisplayKind::dkCumPerc;
  s->Fetch(false, AIsPackPivot, AIsInternal);
  const TSFetchFlags sf = s->FetchFlags();
  if (sf.Contains(F::ffUndefined)) return SetUndefined();
  // The running value of a row that starts its own run is the row itself: all of it, unless
  // the row has no value, whose share is no value either.
  const auto takeOwnRow = [&] {
    if (perc && !sf.Contains(F::ffNull)) {
      Buffer = 1;
    } else {
      Buffer = s->AsDouble();
      FetchFlags = sf;
    }
  };
  // Without a group above, every row starts its own run.
  if (s == m) return takeOwnRow();
  // May be null; the null total and the pack row below are settled without it, and after them a
  // missing cache means undefined.
  const TSFetchCache* c = m->ProgressiveFetchCache ? m->ProgressiveFetchCache->CumulativeFetchCache.get() : nullptr;
  if (sf.Contains(F::ffNull)) {
    Buffer = 0;
    FetchFlags = {F::ffNull};
    const TSFetchFlags cf = c ? c->FetchFlags : TSFetchFlags{};
    // Extended virtual from either the total or the cache is kept and brings ffVirtual with it. A
    // cache that is merely virtual adds nothing.
    if (sf.Contains(F::ffExtendedVirtual) || cf.Contains(F::ffExtendedVirtual)) FetchFlags.Include(F::ffExtendedVirtual);
    if (sf.Contains(F::ffExtendedVirtual) || cf.Contains(F::ffExtendedVirtual) || sf.Contains(F::ffVirtual))
      FetchFlags.Include(F::ffVirtual);
    return;
  }
  // The total was fetched without the pack row flag, so a pack row shows the whole total, or 1 as
  // a percentage.
  if (AIsPackRow) return takeOwnRow();
  if (!c || c->FetchFlags.Contains(F::ffUndefined)) return SetUndefined();
  Buffer = 0;
  // Must precede the dsNullAsZero test below, otherwise a virtual cell would turn into a real 0.
  if (c->FetchFlags.Contains(F::ffVirtual)) {
    FetchFlags = {F::ffNull, F::ffVirtual};
    if (c->FetchFlags.Contains(F::ffExtendedVirtual)) FetchFlags.Include(F::ffExtendedVirtual);
    return;
  }
  if (!c->FetchFlags.Contains(F::ffNull) || stat->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) {
    const double cumulative = c->FetchFlags.Contains(F::ffNull) ? 0 : c->Buffer;
    if (!perc) {
      Buffer = cumulative;
      return;
    }
    if (!CheckedDivide(cumulative, s->AsDouble(), Buffer)) SetUndefined();
    return;
  }
  FetchFlags = {F::ffNull};
}

// Fetches nothing itself: the increments are read from the main display's progressive caches, so
// those must be current for the row. Pack flags play no part.
void TSStatFetcher::FetchInc() {
  TSQuantityDisplay* m = Stat()->MainDisplay;
  const TSProgressiveFetchCache* p = m ? m->ProgressiveFetchCache : nullptr;
  if (!p) return SetUndefined();
  const bool next = Display->Kind == TSDisplayKind::dkIncNext || Display->Kind == TSDisplayKind::dkIncNextPerc;
  // The step to the next row is stored with that next row, as its increment over this one. Without
  // a next cache the result is undefined.
  const TSProgressiveFetchCache* source = next ? p->NextProgressiveFetchCache : p;
  const TSFetchCache* inc = source ? source->IncrementFetchCache.get() : nullptr;
  if (!inc || inc->FetchFlags.Contains(F::ffUndefined)) return SetUndefined();
  Buffer = 0;
  if (inc->FetchFlags.Contains(F::ffVirtual)) {
    FetchFlags = {F::ffNull, F::ffVirtual};
    if (inc->FetchFlags.Contains(F::ffExtendedVirtual)) FetchFlags.Include(F::ffExtendedVirtual);
    return;
  }
  if (inc->FetchFlags.Contains(F::ffNull)) {
    FetchFlags = {F::ffNull};
    return;
  }
  // The neighbour is rebuilt from this row's value and the increment. With rows 80 and 100 the
  // second holds 20: its previous value is 100 - 20 = 80. Seen from the first, the next value is
  // 80 + 20 = 100, and dkIncNext shows -20, this row minus the next.
  const double v = p->MainFetchCache ? p->MainFetchCache->Buffer : 0;
  switch (Display->Kind) {
    case TSDisplayKind::dkIncPrev: Buffer = inc->Buffer; break;
    case TSDisplayKind::dkIncPrevPerc: CalcRatio(v, v - inc->Buffer); break;
    case TSDisplayKind::dkIncNext: Buffer = -inc->Buffer; break;
    default: CalcRatio(v, v + inc->Buffer); break;
  }
}

// Compares the main value with the aggregated display, which is fetched without the pack row flag:
// 120 against 100 deviates by 20, and dkDevPerc hands the same pair to CalcRatio.
void TSStatFetcher::FetchDev(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  TSStatDisplay* stat = Stat();
  TSQuantityDisplay* m = stat->MainDisplay;
  TSDisplay* g = stat->AggregatedDisplay();
  if (!m || !g) return SetUndefined();
  g->Fetch(false, AIsPackPivot, AIsInternal);
  const TSFetchFlags gf = g->FetchFlags();
  if (gf.Contains(F::ffUndefined)) return SetUndefined();
  // Each operand's own dsNullAsZero decides whether its null ends the calculation, here and for
  // the main value below; the statistic's own state is not consulted.
  if (gf.Contains(F::ffNull) && !g->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) return SetNullFrom(g);
  m->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  const TSFetchFlags mf = m->FetchFlags();
  if (mf.Contains(F::ffUndefined)) return SetUndefined();
  if (mf.Contains(F::ffNull) && !m->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) return SetNullFrom(m);
  if (Display->Kind == TSDisplayKind::dkDev) {
    Buffer = m->AsDouble() - g->AsDouble();
    if (!std::isfinite(Buffer)) SetUndefined();
  } else {
    CalcRatio(m->AsDouble(), g->AsDouble());
  }
}

// Sum and count are fetched with the same pack flags so that both cover the same rows: 90 over a
// count of 4 gives 22.5. A null sum gives undefined, not null.
void TSStatFetcher::FetchAvg(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  TSStatDisplay* stat = Stat();
  TSQuantityDisplay* s = stat->SumDisplay;
  TSDisplay* g = stat->AggregatedDisplay();
  if (!s || !g) return SetUndefined();
  s->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  const TSFetchFlags sf = s->FetchFlags();
  if (sf.Contains(F::ffNull) || sf.Contains(F::ffUndefined)) return SetUndefined();
  g->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  // An undefined count and the NullDouble marker both become 0, which CheckedDivide refuses, so
  // neither can act as a divisor.
  const double count = g->FetchFlags().Contains(F::ffUndefined) ? 0 : g->AsDouble();
  // A count of 0 gives no average: undefined, not 0.
  if (!CheckedDivide(s->AsDouble(), count == NullDouble ? 0 : count, Buffer)) SetUndefined();
}

void TSStatFetcher::InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool) {
  switch (Display->GetAggregationKind()) {
    case TSAggregationKind::dakCountDistinct:
      // Pack cells are not walked; their result was collected in the pack's row cache, which
      // serves pack pivots too. Without a pack a distinct count is undefined, while the other
      // kinds give null.
      if (AIsPackRow || AIsPackPivot) {
        if (!FPack) return SetUndefined();
        Buffer = FPack->RowFetchCache->Buffer;
        FetchFlags.Clear();
        return;
      }
      return FetchCount();
    default:
      if (AIsPackRow || AIsPackPivot) {
        if (!FPack) {
          Buffer = 0;
          FetchFlags = {F::ffNull};
          return;
        }
        return TakeCache(FPack->RowFetchCache.get(), false);
      }
      return FetchExtreme(AIsPackPivot);
  }
}

// Counts the aggregated display's rows under the current record. The early returns leave a real 0
// with no flags, not a null.
void TSStatFetcher::FetchCount() {
  TSStatDisplay* stat = Stat();
  TSDisplay* g = stat->AggregatedDisplay();
  Buffer = 0;
  FetchFlags.Clear();
  if (OnVirtualRecord(Display->DataBlock)) return;
  if (!g) return;
  // The aggregated display is the main one, so there is nothing below to walk: the row counts as
  // 1, or 0 when null.
  if (g == stat->MainDisplay) {
    g->Fetch(false, false, true);
    Buffer = g->FetchFlags().Contains(F::ffNull) ? 0 : 1;
    return;
  }
  const bool detail = Display->Kind == TSDisplayKind::dkCountDetail;
  if (detail && !FCurrentPile) return;
  TSStatWalk walk(g->DataBlock);
  double count = 0;
  for (int r = walk.First; r <= walk.Last; ++r) {
    g->DataBlock->GotoRecord(r, true);
    g->Fetch(false, false, true);
    const TSFetchFlags gf = g->FetchFlags();
    if (detail) {
      // A child of the same kind has already gathered its own details, so its pile is merged;
      // saving it as one entry would lose them.
      if (g->Kind == Display->Kind && g->Fetcher->GetCurrentPile())
        FCurrentPile->MergePile(g->Fetcher->GetCurrentPile());
      else
        FCurrentPile->SaveDouble(1, 1, gf);
      continue;
    }
    if (gf.Contains(F::ffNull) || gf.Contains(F::ffUndefined)) continue;
    // Counts add up through the levels: children of the same kind with 3 and 2 give 5, whereas two
    // plain values and a null give 2.
    count += g->Kind == Display->Kind ? g->AsDouble() : 1;
  }
  Buffer = detail ? FCurrentPile->GetResult(FetchFlags) : count;
}

void TSStatFetcher::FetchExtreme(bool) {
  TSStatDisplay* stat = Stat();
  TSDisplay* g = stat->AggregatedDisplay();
  Buffer = 0;
  if (OnVirtualRecord(Display->DataBlock)) {
    FetchFlags = {F::ffNull, F::ffVirtual};
    return;
  }
  if (!g) {
    FetchFlags = {F::ffNull};
    return;
  }
  const TSDisplayKind kind = Display->Kind;
  const bool isMax = kind == TSDisplayKind::dkMax || kind == TSDisplayKind::dkMaxLower || kind == TSDisplayKind::dkMaxDetail;
  if (g == stat->MainDisplay) {
    g->Fetch(false, false, true);
    const TSFetchFlags gf = g->FetchFlags();
    // Clearing first drops flags of an earlier fetch; then just null and virtual are taken over
    // from the row.
    FetchFlags.Clear();
    if (gf.Contains(F::ffNull)) FetchFlags.Include(F::ffNull);
    if (gf.Contains(F::ffVirtual)) FetchFlags.Include(F::ffVirtual);
    if (gf.Contains(F::ffUndefined)) return SetUndefined();
    if (!FetchFlags.Contains(F::ffNull)) Buffer = g->AsDouble();
    return;
  }
  const bool detail = kind == TSDisplayKind::dkMaxDetail || kind == TSDisplayKind::dkMinDetail;
  if (detail && !FCurrentPile) return SetUndefined();
  TSStatWalk walk(g->DataBlock);
  // Starts at the far end of the range so that ordinary values replace it. It is not a result by
  // itself: Buffer takes it at the end only once ffNull has been excluded.
  double running = isMax ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  // Assumes null and virtual until a row disproves each: a value removes ffNull, a non-virtual row
  // removes ffVirtual. An empty range therefore stays a virtual null, while 4, null and 9 give a
  // maximum of 9.
  FetchFlags = {F::ffNull, F::ffVirtual};
  for (int r = walk.First; r <= walk.Last; ++r) {
    g->DataBlock->GotoRecord(r, true);
    g->Fetch(false, false, true);
    const TSFetchFlags gf = g->FetchFlags();
    if (detail) {
      if (g->Kind == kind && g->Fetcher->GetCurrentPile())
        FCurrentPile->MergePile(g->Fetcher->GetCurrentPile());
      else
        FCurrentPile->SaveDouble(g->AsDouble(), 1, gf);
      continue;
    }
    if (!gf.Contains(F::ffNull) && !gf.Contains(F::ffUndefined)) {
      const double v = g->AsDouble();
      if (isMax ? v > running : v < running) running = v;
      FetchFlags.Exclude(F::ffNull);
    }
    if (!gf.Contains(F::ffVirtual)) FetchFlags.Exclude(F::ffVirtual);
  }
  if (detail) {
    // The flags gathered before the walk must go, since the pile's GetResult is handed FetchFlags
    // along with delivering the value.
    FetchFlags.Clear();
    Buffer = FCurrentPile->GetResult(FetchFlags);
    return;
  }
  if (!FetchFlags.Contains(F::ffNull)) Buffer = running;
}
