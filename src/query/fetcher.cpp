// The fetcher base, formatters, data-cell, seek, compare, cached, system and counter
// fetches.
#include "query/fetcher.h"

#include "query/listdataengine.h"

#include <cmath>
#include <cstring>

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "foundation/ansi.h"
#include "foundation/dataformatter.h"
#include "query/fetcherparser.h"
#include "query/level.h"
#include "query/pack.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"

namespace {

// The double that a null value reads as when its display counts null as zero.
const double SharedZeroDouble = 0;

// The unit of measurement wins over the value; null when neither is given, and the formatter
// methods then leave their formatter as it was.
TSDatamart* DatamartOf(const TSUnitOfMeasurement* AUnit, const TSValue* AValue) {
  if (AUnit) return AUnit->GetDatamart();
  return AValue ? AValue->GetDatamart() : nullptr;
}

// A null cell of a record: its flags (null, then undefined or virtual) and true.
bool ReadNullFlags(const TSDataBlock* ABlock, const quint8* ARecord, int ABit, TSFetchFlags& AFlags) {
  // Flags are only added: a cell that is not null leaves AFlags as the caller passed them.
  // Undefined is tested before virtual, so a cell marked both ways reads as undefined only, and
  // ffExtendedVirtual comes only together with ffVirtual.
  if (!ABlock->IsNull(ARecord, ABit)) return false;
  AFlags.Include(TSFetchFlag::ffNull);
  if (ABlock->IsUndefined(ARecord, ABit)) {
    AFlags.Include(TSFetchFlag::ffUndefined);
  } else if (ABlock->IsVirtual(ARecord, ABit)) {
    AFlags.Include(TSFetchFlag::ffVirtual);
    if (ABlock->IsExtendedVirtual(ARecord, ABit)) AFlags.Include(TSFetchFlag::ffExtendedVirtual);
  }
  return true;
}

}  // namespace

bool CheckedDivide(double ANumerator, double ADenominator, double& AResult) {
  // A non-finite numerator is refused as well, so NaN or infinity in either operand gives false
  // and AResult keeps its old content.
  if (ADenominator == 0 || !std::isfinite(ADenominator) || !std::isfinite(ANumerator)) return false;
  const double r = ANumerator / ADenominator;
  // Finite operands can still overflow: 1e300 / 1e-300 is infinite and ends here.
  if (!std::isfinite(r)) return false;
  AResult = r;
  return true;
}

// Follows one contiguous index range down the child blocks. With current record 2 whose children
// are 5 to 7, and with records 11 to 18 below those, first goes 2, 5, 11 and last goes 2, 7, 18,
// which gives 8. When ATarget is ABlock itself, the loop does not run and a current record counts
// as 1.
int CountRecordsBelow(const TSDataBlock* ABlock, const TSDataBlock* ATarget) {
  int first = ABlock->CurrentRecordIndex, last = first;
  if (first < 0) return 0;
  for (const TSDataBlock* block = ABlock; block != ATarget; block = block->ChildDataBlock) {
    // The chain ended before ATarget was met, or the next block holds no records to index into.
    if (!block->ChildDataBlock || block->ChildDataBlock->RecordCount == 0) return 0;
    first = block->GetChildFirstRecordIndex(first);
    last = block->GetChildLastRecordIndex(last);
    // A record without children gives an empty range, which must not be carried further down as if
    // it held indexes.
    if (first > last) return 0;
  }
  return last - first + 1;
}

// --- TSFetcher ---

TSFetcher::~TSFetcher() { TouchDisplaySetup(); }

// The base takes no formatter; fetchers whose values are formatted override this.
void TSFetcher::AcquireDataFormatter(const TSUnitOfMeasurement*, const QString&) {}

// --- item fetchers ---

QString TSItemFetcher::GetString() const {
  // The bytes at Address carry no type of their own, so StringKind must match how the text was
  // stored there. A short string has its length in the first byte and its characters after it; the
  // ANSI kind is read up to its zero byte.
  if (!Address) return {};
  switch (StringKind) {
    case TSItemStringKind::iskEmpty: return {};
    case TSItemStringKind::iskShortString:
      return DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(Address) + 1, Address[0]));
    case TSItemStringKind::iskAnsiString:
      return DecodeAnsi(QByteArrayView(reinterpret_cast<const char*>(Address)));
    // UTF-16 text ended by a zero unit. The units go through memcpy because the text can start at
    // an odd address inside a record, where reading a char16_t directly would be undefined
    // behaviour. The terminator is counted out: n units, 2 * n bytes.
    case TSItemStringKind::iskPChar: {
      qsizetype n = 0;
      char16_t c;
      for (;; ++n) {
        std::memcpy(&c, Address + 2 * n, 2);
        if (c == 0) break;
      }
      QString s(n, Qt::Uninitialized);
      std::memcpy(s.data(), Address, std::size_t(2 * n));
      return s;
    }
  }
  return {};
}

void TSItemFetcher::AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement,
                                         const QString& ADisplayFormat) {
  // With no format and no formatter there is nothing to do. An empty format does go on when a
  // formatter is already set, so that the formatter of an earlier format is replaced.
  if (ADisplayFormat.isEmpty() && !DataFormatter) return;
  auto* display = static_cast<TSItemDisplay*>(Display);
  const TSValue* value = display->GetValue();
  TSDatamart* datamart = DatamartOf(AUnitOfMeasurement, value);
  if (!datamart) return;
  const int beginOfWeek = datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
  // A value with a period is formatted by the period's own scale, first month and week start,
  // whatever the data type of the display; the switch below serves the other values.
  if (const TSPeriod* period = value ? value->GetPeriod() : nullptr) {
    DataFormatter = datamart->AcquireDateTimeFormatter(ADisplayFormat, period->PeriodScale, period->GetBeginMonth(),
                                                       period->GetBeginOfWeek());
    display->TextKind = TSItemTextKind::itkDateTime;
    return;
  }
  switch (display->GetDataType()) {
    case TSDataType::dtBoolean:
      DataFormatter = datamart->AcquireDataFormatter(TSDataFormatterKind::dfkBoolean, ADisplayFormat);
      display->TextKind = TSItemTextKind::itkBoolean;
      break;
    case TSDataType::dtDate:
    case TSDataType::dtDateTime:
      // A plain date has no period to ask: day scale, a year that begins in month 1, and the
      // catalog's week start.
      DataFormatter = datamart->AcquireDateTimeFormatter(ADisplayFormat, TSPeriodScale::psDay, 1, beginOfWeek);
      display->TextKind = TSItemTextKind::itkDateTime;
      break;
    case TSDataType::dtDouble:
    case TSDataType::dtInteger:
    case TSDataType::dtSmallint:
      DataFormatter = datamart->AcquireDataFormatter(TSDataFormatterKind::dfkNumber, ADisplayFormat);
      display->TextKind = TSItemTextKind::itkNumber;
      break;
    default:
      DataFormatter = datamart->AcquireDataFormatter(TSDataFormatterKind::dfkString, ADisplayFormat);
      // The text kind follows whether a string formatter was obtained; without one the text counts
      // as plain.
      display->TextKind = DataFormatter ? TSItemTextKind::itkFormattedString : TSItemTextKind::itkString;
      break;
  }
}

void TSItemDataCellFetcher::Fetch(bool, bool, bool) {
  TSDataBlock* block = Display->DataBlock;
  // A virtual record has no bytes in the block. Its key alone is kept, at an address held by the
  // block, so only the key display has a value here; the other displays are null, undefined and
  // virtual at once.
  if (block->IsVirtualRecord || block->CurrentRecordIndex == -3) {
    if (static_cast<TSDisplay*>(block->KeyDisplay) == Display) {
      Address = block->VirtualRecordKeyAddress;
      FetchFlags = block->VirtualRecordKeyFetchFlags;
    } else {
      FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffUndefined, TSFetchFlag::ffVirtual};
    }
    return;
  }
  const PByte record = block->CurrentRecordAddress;
  if (!record || block->CurrentRecordIndex < 0) {
    FetchFlags = {TSFetchFlag::ffUndefined};
    return;
  }
  // Address is set only for a cell that is not null, so the flags have to be consulted before the
  // address.
  if (!ReadNullFlags(block, record, DataCell->Id, FetchFlags)) Address = DataCell->GetDataAddress(record);
}

TSSeekFetcher::~TSSeekFetcher() {
  if (Lookup) Lookup->RemoveSeekFetcher(this);
}

void TSSeekFetcher::Fetch(bool AIsPackRow, bool, bool AIsInternal) {
  // A pack row, or a seek without a display to look in, has no single value to point at.
  if (AIsPackRow || !LookupDisplay) {
    FetchFlags = {TSFetchFlag::ffUndefined};
    return;
  }
  // The result is the other fetcher's address, not a copy: the text stays in the storage of the
  // lookup display, and StringKind of this fetcher must suit it.
  LookupDisplay->Fetch(false, false, AIsInternal);
  Address = LookupDisplay->Fetcher ? LookupDisplay->Fetcher->Address : nullptr;
  FetchFlags = LookupDisplay->FetchFlags();
}

// --- double fetchers ---

TSDoubleFetcher::TSDoubleFetcher(TSDisplay* ADisplay) : TSTextExtentFetcher(ADisplay) {
  // Address points at the fetcher's own Buffer from the start, so a derived fetcher that computes
  // its value needs only to write Buffer. One that moves Address elsewhere has to set it back
  // itself.
  Address = reinterpret_cast<const quint8*>(&Buffer);
  ADisplay->DisplayStates.Include(TSDisplayState::dsHasMinMaxDoubles);
}

// The flags are taken in every case. Without AWithBufferWhenNull, a null or undefined cache leaves
// Buffer as it was, so a caller that needs a definite number there must pass true or set it first.
void TSDoubleFetcher::TakeCache(const TSFetchCache* ACache, bool AWithBufferWhenNull) {
  FetchFlags = ACache->FetchFlags;
  if (AWithBufferWhenNull ||
      !(FetchFlags.Contains(TSFetchFlag::ffNull) || FetchFlags.Contains(TSFetchFlag::ffUndefined)))
    Buffer = ACache->Buffer;
}

void TSQuantityFetcher::AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement,
                                             const QString& ADisplayFormat) {
  const TSValue* value = Display->GetValue();
  TSDatamart* datamart = DatamartOf(AUnitOfMeasurement, value);
  if (!datamart) return;
  // The sign is a property of the value; a display without a value shows none.
  const bool showSign = value && value->GetValueStates().Contains(TSValueState::vsShowSign);
  DataFormatter = datamart->AcquireQuantityFormatter(ADisplayFormat, AUnitOfMeasurement, showSign);
}

// As a ratio, 30 and 40 give 0.75, while 0 and 0 give 1e-9 / 1e-9 = 1 with ffDummy. As a compare
// delta, 120 and 100 give 0.2, and 5 and 0 give about 5e9 with ffDummy. A failed division goes
// through SetUndefined, which replaces the flags, so ffDummy does not survive it.
void TSQuantityFetcher::CalcRatio(double A, double B) {
  double result = 0;
  if (Display->DisplayFlags.Contains(TSDisplayFlag::dfCompareDelta)) {
    // Tested before the divisor is replaced: two zeros are no change and give a plain 0, without
    // ffDummy.
    if (A == B) {
      Buffer = 0;
      return;
    }
    if (B <= 0) {
      B = 1e-9;
      FetchFlags.Include(TSFetchFlag::ffDummy);
    }
    if (!CheckedDivide(A - B, B, result)) return SetUndefined();
  } else {
    if (A <= 0) {
      A = 1e-9;
      FetchFlags.Include(TSFetchFlag::ffDummy);
    }
    if (B <= 0) {
      B = 1e-9;
      FetchFlags.Include(TSFetchFlag::ffDummy);
    }
    if (!CheckedDivide(A, B, result)) return SetUndefined();
  }
  Buffer = result;
}

// --- compare ---

void TSCompareFetcher::AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement,
                                            const QString& ADisplayFormat) {
  TSDatamart* datamart = DatamartOf(AUnitOfMeasurement, Display->GetValue());
  if (!datamart) return;
  // Only dkComp holds a difference in the unit of its operands; the other compare kinds hold
  // ratios and are shown as percentages.
  DataFormatter = datamart->AcquireDataFormatter(
      Display->Kind == TSDisplayKind::dkComp ? TSDataFormatterKind::dfkNumber : TSDataFormatterKind::dfkPerc,
      ADisplayFormat);
}

bool TSCompareFetcher::CanSort() const {
  const auto* display = static_cast<const TSCompareDisplay*>(Display);
  // A compare is computed from both operands, so it can be sorted only when each of them can.
  return display->MainDisplay && display->SecondaryDisplay && display->MainDisplay->CanSort() &&
         display->SecondaryDisplay->CanSort();
}

void TSCompareFetcher::CompareNumbers(double A, double B) {
  // Whether the ratio is A / B or the relative change is decided in CalcRatio, by the display's
  // dfCompareDelta flag.
  if (Display->Kind != TSDisplayKind::dkComp) {
    Buffer = 0;
    return CalcRatio(A, B);
  }
  StoreDifference(A, B, Buffer, FetchFlags);
}

// The general compare, through a fetch of each operand weighing their flags. The display
// fetches the common case itself: two plain values of its record.
void TSCompareFetcher::Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  const auto* display = static_cast<const TSCompareDisplay*>(Display);
  TSDisplay* main = display->MainDisplay;
  TSDisplay* secondary = display->SecondaryDisplay;
  const auto undefined = [&] {
    Buffer = 0;
    FetchFlags = {TSFetchFlag::ffUndefined};
  };
  if (!main || !secondary) return undefined();
  // Both operands are fetched for the same row and pack position before either is read, since the
  // result weighs the two sets of flags together.
  main->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  secondary->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  if (!main->Fetcher || !secondary->Fetcher) return undefined();
  const TSFetchFlags m = main->Fetcher->FetchFlags, s = secondary->Fetcher->FetchFlags;
  if (m.IsEmpty() && s.IsEmpty())
    return CompareNumbers(main->Fetcher->AddressDouble(), secondary->Fetcher->AddressDouble());
  // The tests run from strongest to weakest: undefined on either side, virtual on both, null on
  // either, then numbers. Changing the order changes results, as a virtual operand is normally
  // null too.
  if (m.Contains(TSFetchFlag::ffUndefined) || s.Contains(TSFetchFlag::ffUndefined)) return undefined();
  Buffer = 0;
  // Two virtual operands stay virtual and null even when their displays count null as zero. If
  // only one is virtual, the null test below decides.
  if (m.Contains(TSFetchFlag::ffVirtual) && s.Contains(TSFetchFlag::ffVirtual)) {
    FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
    if (m.Contains(TSFetchFlag::ffExtendedVirtual) && s.Contains(TSFetchFlag::ffExtendedVirtual))
      FetchFlags.Include(TSFetchFlag::ffExtendedVirtual);
    return;
  }
  // One null that does not count as zero makes the compare null. If the main operand is null but
  // counts as zero and the secondary is 40, a plain ratio goes on with 0 and 40, which CalcRatio
  // turns into 1e-9 / 40 with ffDummy.
  if ((m.Contains(TSFetchFlag::ffNull) && !main->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) ||
      (s.Contains(TSFetchFlag::ffNull) && !secondary->DisplayStates.Contains(TSDisplayState::dsNullAsZero))) {
    FetchFlags = {TSFetchFlag::ffNull};
    return;
  }
  // Both operands are quantities, defined, and either not null or null read as zero: their
  // numbers are read here as AsDouble would.
  CompareNumbers(m.Contains(TSFetchFlag::ffNull) ? 0 : main->Fetcher->AddressDouble(),
                 s.Contains(TSFetchFlag::ffNull) ? 0 : secondary->Fetcher->AddressDouble());
}

// --- parser fetchers ---

TSParserFetcher::~TSParserFetcher() {
  // Fetchers whose model pile is another's drop it in their own destructors.
  if (OwnsModelPile()) delete FModelPile;
}

void TSParserFetcher::CreateFetcherParser() {
  // Repeated calls keep the first parser. Its presence matters elsewhere: the data-cell fetch
  // prefers it to the pack's cached row value.
  if (!FFetcherParser) FFetcherParser = std::make_unique<TSFetcherParser>(this);
}

TSPilesCache* TSParserFetcher::AcquirePilesCache(TSDataBlock* ADataBlock) {
  for (const auto& cache : FPilesCaches)
    if (cache->DataBlock == ADataBlock) return cache.get();
  // Each cache is held by its own pointer, so the address returned stays valid when the vector
  // grows.
  FPilesCaches.push_back(std::make_unique<TSPilesCache>());
  FPilesCaches.back()->DataBlock = ADataBlock;
  return FPilesCaches.back().get();
}

void TSParserFetcher::ClearCache() {
  // The caches are emptied but not removed, so pointers obtained from AcquirePilesCache still
  // hold.
  for (const auto& cache : FPilesCaches) cache->Clear();
}

TSPile* TSParserFetcher::CachedPile(TSDataBlock* ADataBlock, int ARecordIndex) {
  for (const auto& cache : FPilesCaches)
    if (cache->DataBlock == ADataBlock) return cache->Find(ARecordIndex);
  return nullptr;
}

void TSQuantityDataCellFetcher::Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  // An earlier fetch may have left Address inside a record, at the shared zero or at a virtual
  // key, so it goes back to Buffer before the branches choose.
  Address = reinterpret_cast<const quint8*>(&Buffer);
  TSDataBlock* block = Display->DataBlock;
  const PByte record = block->CurrentRecordAddress;
  // The common case first: a real record of the block, outside packs.
  if (!(AIsPackRow || AIsPackPivot) && !block->IsVirtualRecord && block->CurrentRecordIndex >= 0 && record) {
    const int id = RecordCell->Id;
    if (!TSDataBlock::TestBit(record, block->IsNullOffset, id)) {
      // Fixed-width cells sit at their offset: no virtual call for them.
      Address = RecordCell->IsVarCell() ? RecordCell->GetDataAddress(record) : record + RecordCell->Offset;
    } else {
      // The bit is already known to be set; the call is for the flags. ffNull stays even when the
      // address below reads as zero, so that a compare can still tell a null from a stored 0.
      ReadNullFlags(block, record, id, FetchFlags);
      if (Display->DisplayStates.Contains(TSDisplayState::dsNullAsZero))
        Address = reinterpret_cast<const quint8*>(&SharedZeroDouble);
    }
    // The record holds a pointer to its pile, copied bytewise because its offset need not be
    // aligned. A negative offset means the cell has no pile, and FCurrentPile is then left alone.
    if (RecordCell->PileOffset >= 0) std::memcpy(&FCurrentPile, record + RecordCell->PileOffset, sizeof FCurrentPile);
    return;
  }
  if (AIsPackRow || AIsPackPivot) {
    // For packs a parser computes the value; failing that, the value comes from the pack's row
    // cache, with its buffer even when null. With neither, the value is undefined.
    if (FFetcherParser) {
      FFetcherParser->InternalFetch(AIsPackRow, AIsPackPivot, AIsInternal);
    } else if (FPack) {
      TakeCache(FPack->RowFetchCache.get(), true);
    } else {
      SetUndefined();
    }
    return;
  }
  if (block->IsVirtualRecord || block->CurrentRecordIndex == -3) {
    if (static_cast<TSDisplay*>(block->KeyDisplay) == Display) {
      Address = block->VirtualRecordKeyAddress;
      FetchFlags = block->VirtualRecordKeyFetchFlags;
    } else {
      FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      // Unlike an item cell, a quantity of a virtual record is undefined only when its cell is
      // marked extended; otherwise it is just null and virtual, and can still count as zero below.
      if (RecordCell->DisplayStates.Contains(TSDisplayState::dsExtended)) FetchFlags.Include(TSFetchFlag::ffUndefined);
    }
    if (FetchFlags.Contains(TSFetchFlag::ffNull) && Display->DisplayStates.Contains(TSDisplayState::dsNullAsZero))
      Address = reinterpret_cast<const quint8*>(&SharedZeroDouble);
    return;
  }
  // There is no current record to read: Address already points at Buffer, which becomes 0.
  SetUndefined();
}

// --- cached fetch ---

TSCachedFetcher::~TSCachedFetcher() = default;

void TSCachedFetcher::SetCacheDataBlock(TSDataBlock* ADataBlock) {
  // Another block's records: the chunks sized for the old one go.
  if (ADataBlock != FCacheDataBlock) {
    FValues.Clear();
    FPiles.Clear();
  }
  // Setting the same block again keeps the chunks, but ClearCache still invalidates every value in
  // them.
  FCacheDataBlock = ADataBlock;
  ClearCache();
}

void TSCachedFetcher::ClearCache() {
  TSParserFetcher::ClearCache();
  // A wrapped counter could meet an old slot's generation: then the chunks go.
  if (++FGeneration == 0) {
    FValues.Clear();
    // 0 is the generation of a slot that was never written, so the counter must skip it, or fresh
    // slots would pass for computed ones.
    FGeneration = 1;
  }
  // The piles stay: a record's pile is emptied when its value is computed again.
}

void TSCachedFetcher::Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  // Packs and negative indexes, among them the virtual record's -3, bypass the cache and are
  // computed at each call.
  const int i = FCacheDataBlock ? FCacheDataBlock->CurrentRecordIndex : -1;
  const bool cacheable = i >= 0 && !AIsPackRow && !AIsPackPivot;
  // Kept from before the computation, because InternalFetch may itself clear the cache and move
  // FGeneration on.
  const quint32 generation = FGeneration;
  TSCachedValue* slot = nullptr;
  if (cacheable) {
    slot = FValues.Find(i);
    if (slot && slot->Generation == generation) {
      Buffer = slot->Buffer;
      FetchFlags = slot->FetchFlags;
      // A hit has to restore the record's pile with its value, or readers of the current pile
      // would get that of the record fetched before.
      if (FModelPile) {
        const std::unique_ptr<TSPile>* pile = FPiles.Find(i);
        FCurrentPile = pile ? pile->get() : nullptr;
      }
      return;
    }
    // The pile is emptied before the computation, as InternalFetch would otherwise add to what an
    // earlier generation left in it.
    if (FModelPile) FCurrentPile = AcquireEmptyPile(FPiles.Acquire(i), *FModelPile);
  }
  try {
    InternalFetch(AIsPackRow, AIsPackPivot, AIsInternal);
  } catch (...) {
    // An exception ends here as an undefined value. It is cached like any other, so the record is
    // not tried again until the cache is cleared.
    FetchFlags.Include(TSFetchFlag::ffUndefined);
  }
  if (cacheable) {
    // The slot found before serves unless the fetch cleared the cache (its chunks may be
    // gone). Field by field: a whole-struct store goes through the stack and stalls the
    // next read.
    if (!slot || FGeneration != generation) slot = &FValues.Acquire(i);
    slot->Buffer = Buffer;
    slot->FetchFlags = FetchFlags;
    // Stamped with the counter as it is now. If the fetch began at generation 7 and a clear made
    // it 8, the slot is acquired anew and marked 8, so the next fetch finds it.
    slot->Generation = FGeneration;
  }
}

void TSCachedFetcher::FetchPackRow() {
  if (!FPack) {
    // Without a pack the value is null, not undefined as in the data-cell and system fetchers.
    FetchFlags = {TSFetchFlag::ffNull};
    return;
  }
  TakeCache(FPack->RowFetchCache.get(), false);
}

// --- system and counter ---

void TSSystemFetcher::Fetch(bool AIsPackRow, bool, bool) {
  const auto* display = static_cast<const TSSystemDisplay*>(Display);
  TSDataBlock* block = Display->DataBlock;
  const TSLevel* level = block->Level;
  const bool virtualRecord = block->IsVirtualRecord || block->CurrentRecordIndex == -3;
  // Branches that only set flags rely on this 0, so a null count does not keep the number of the
  // record before.
  Buffer = 0;
  const auto fromPack = [&] {
    if (FPack)
      TakeCache(FPack->RowFetchCache.get(), true);
    else
      SetUndefined();
  };
  // A level's figures need a level; without one they are null. The argument is evaluated before
  // this test, hence the null checks in the calls.
  const auto levelValue = [&](int AValue) {
    if (level)
      Buffer = AValue;
    else
      FetchFlags = {TSFetchFlag::ffNull};
  };
  // A virtual record has nothing below it to count and is null; a missing target block counts 0.
  const auto countBelow = [&](const TSDataBlock* ATarget) {
    if (virtualRecord) {
      FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
      return;
    }
    Buffer = ATarget ? CountRecordsBelow(block, ATarget) : 0;
  };
  switch (display->SystemDisplayKind) {
    case TSSystemDisplayKind::sdkDistinctRowCount: return levelValue(level ? level->DistinctRowCount() : 0);
    case TSSystemDisplayKind::sdkDistinctRowNumber:
      // A pack row takes the last number, that of the final distinct row; other rows count from 1.
      return levelValue(!level ? 0 : AIsPackRow ? level->DistinctRowCount() : level->CurrentRowIndex() + 1);
    case TSSystemDisplayKind::sdkDownRecordCount:
      if (AIsPackRow) return fromPack();
      // Without a down level, the count falls back to the block's direct children.
      return countBelow(level && level->DownLevel ? level->DownLevel->DataBlock() : block->ChildDataBlock);
    case TSSystemDisplayKind::sdkItemCount:
      if (!AIsPackRow) {
        Buffer = 1;
        return;
      }
      // The pack row is itself one of the rows. With 10 distinct rows shown in 8 rows, 7 stand for
      // themselves and the pack row for 10 - 8 + 1 = 3.
      return levelValue(level ? level->DistinctRowCount() - level->RowCount() + 1 : 0);
    case TSSystemDisplayKind::sdkLowerRecordCount:
      if (AIsPackRow) return fromPack();
      // Counts down to the detail level's block or, without such a level, to the detail block of
      // the data stack.
      return countBelow(level && level->DetailLevel ? level->DetailLevel->DataBlock()
                        : block->DataStack            ? block->DataStack->DetailDataBlock
                                                      : nullptr);
    case TSSystemDisplayKind::sdkNull: FetchFlags = {TSFetchFlag::ffNull}; return;
    case TSSystemDisplayKind::sdkPeerRecordCount: Buffer = block->RecordCount; return;
    case TSSystemDisplayKind::sdkRecordCount:
      // With no level above to limit them, the block's own range is counted, both ends included:
      // records 4 to 9 give 6. Otherwise only the records under the current record of the level
      // above count.
      if (!level || level->LeftLevel == level || !level->UpLevel) {
        Buffer = block->LastRecordIndex - block->FirstRecordIndex + 1;
        return;
      }
      Buffer = CountRecordsBelow(level->UpLevel->DataBlock(), block);
      return;
    case TSSystemDisplayKind::sdkRowCount: return levelValue(level ? level->RowCount() : 0);
    case TSSystemDisplayKind::sdkRowNumber: return levelValue(level ? level->CurrentRowIndex() + 1 : 0);
  }
}

void TSCounterFetcher::AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement,
                                            const QString& ADisplayFormat) {
  if (TSDatamart* datamart = DatamartOf(AUnitOfMeasurement, Display->GetValue()))
    DataFormatter = datamart->AcquireDataFormatter(TSDataFormatterKind::dfkNumber, ADisplayFormat);
}

void TSCounterFetcher::Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  if (!SystemDisplay) return SetUndefined();
  SystemDisplay->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  FetchFlags = SystemDisplay->FetchFlags();
  // The value is copied into this fetcher's own Buffer, so a later fetch of the system display
  // does not change it. The cast requires the system display's fetcher to be a TSDoubleFetcher.
  Buffer = SystemDisplay->Fetcher ? static_cast<TSDoubleFetcher*>(SystemDisplay->Fetcher.get())->Buffer : 0;
  Address = reinterpret_cast<const quint8*>(&Buffer);
}
