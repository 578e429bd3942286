// Level sorting and top mode: sort buffers from the sort options, one key per row
// extracted before sorting, the merge sort over the keys, and the top-mode cut.
#include <bit>
#include <cmath>
#include <cstring>

#include "data/datablock.h"
#include "foundation/datatable.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/column.h"
#include "query/level.h"
#include "query/sheet.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

// Each key is copied out with memcpy because it arrives as a raw address that need not be aligned
// for T. The result is 0 when neither value is smaller, which is also what a NaN gives.
template <typename T>
int CompareSortScalars(const void* AKey1, const void* AKey2) {
  T a, b;
  std::memcpy(&a, AKey1, sizeof a);
  std::memcpy(&b, AKey2, sizeof b);
  return a < b ? -1 : a > b ? 1 : 0;
}

// These wrappers give the string comparisons the untyped signature that KeyCompareFor returns.
int CompareSortShortStrings(const void* A, const void* B) {
  return CompareShortStrings(static_cast<const quint8*>(A), static_cast<const quint8*>(B));
}
int CompareSortAnsiStrings(const void* A, const void* B) {
  return CompareAnsiStrings(static_cast<const quint8*>(A), static_cast<const quint8*>(B));
}
int CompareSortWideStrings(const void* A, const void* B) {
  return CompareWideStrings(static_cast<const quint8*>(A), static_cast<const quint8*>(B));
}

// Prefixes of item keys: scalars shifted to unsigned order, texts as their first
// bytes or code units big-endian, zero-padded (a shorter text is a smaller one).
template <typename T>
quint64 SignedSortPrefix(const void* AKey) {
  T v;
  std::memcpy(&v, AKey, sizeof v);
  // Flipping the sign bit puts negatives below positives in unsigned order. For qint16, -1 is
  // 0xFFFF and becomes 0x7FFF, while 0 becomes 0x8000 and 1 becomes 0x8001. Going through the
  // unsigned type keeps the upper bits zero.
  return quint64(std::make_unsigned_t<T>(v)) ^ (quint64(1) << (8 * sizeof(T) - 1));
}
quint64 BooleanSortPrefix(const void* AKey) { return *static_cast<const quint8*>(AKey); }
quint64 DoubleSortPrefix(const void* AKey) {
  double v;
  std::memcpy(&v, AKey, sizeof v);
  return TSSortBuffer::DoublePrefix(v);
}
// The first byte lands in the highest position, so comparing two prefixes as numbers compares the
// texts byte by byte. "AB" gives 0x4142000000000000. Bytes at or past ACount are not read, and
// those after the eighth are ignored.
quint64 BytesSortPrefix(const quint8* ABytes, int ACount) {
  quint64 prefix = 0;
  for (int i = 0; i < 8; ++i) prefix = prefix << 8 | (i < ACount ? ABytes[i] : 0);
  return prefix;
}
quint64 ShortStringSortPrefix(const void* AKey) {
  const auto* key = static_cast<const quint8*>(AKey);
  // The first byte is the length and the text starts behind it, so an empty text gives prefix 0.
  return BytesSortPrefix(key + 1, key[0]);
}
// The scan stops at the terminator or after eight bytes, so nothing behind a short text is read.
quint64 AnsiStringSortPrefix(const void* AKey) {
  const auto* key = static_cast<const quint8*>(AKey);
  int n = 0;
  while (n < 8 && key[n] != 0) ++n;
  return BytesSortPrefix(key, n);
}
quint64 WideStringSortPrefix(const void* AKey) {
  const auto* key = static_cast<const quint8*>(AKey);
  quint64 prefix = 0;
  // Once the terminator is met the remaining units stay 0 without being read, as the memory behind
  // a short text is not part of the key. "AB" gives 0x0041004200000000.
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    char16_t unit = 0;
    if (!ended) std::memcpy(&unit, key + 2 * i, 2);
    ended = ended || unit == 0;
    prefix = prefix << 16 | unit;
  }
  return prefix;
}

bool IsDerivedSortDisplay(TSDisplayKind AKind) {
  return AKind == TSDisplayKind::dkDev || AKind == TSDisplayKind::dkDevPerc || AKind == TSDisplayKind::dkPerc ||
         AKind == TSDisplayKind::dkPercTotal;
}

// The null byte of a fetched key.
quint8 SortNullByte(const TSDisplay& ADisplay) {
  // Undefined is tested first, so it wins over null even when the display shows nulls as zero. A
  // null with dsNullAsZero counts as a value and is sorted among the numbers.
  const TSFetchFlags flags = ADisplay.FetchFlags();
  if (flags.Contains(TSFetchFlag::ffExtendedVirtual) || flags.Contains(TSFetchFlag::ffUndefined)) return SortKeyUndefined;
  if (!flags.Contains(TSFetchFlag::ffNull) || ADisplay.DisplayStates.Contains(TSDisplayState::dsNullAsZero))
    return SortKeyValue;
  return SortKeyNull;
}

}  // namespace

// The type chosen here must match how the fetched key is stored: dates are read as 32-bit integers
// and date-times as doubles. KeyPrefixFor has to make the same choices, or prefix and comparison
// would disagree on the order.
TSSortBuffer::TSKeyCompare TSSortBuffer::KeyCompareFor(TSDataType ADataType) {
  switch (ADataType) {
    case TSDataType::dtBoolean: return &CompareSortScalars<quint8>;
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return &CompareSortShortStrings;
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return &CompareSortScalars<qint32>;
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return &CompareSortScalars<double>;
    case TSDataType::dtLongVarChar: return &CompareSortAnsiStrings;
    case TSDataType::dtSmallint: return &CompareSortScalars<qint16>;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return &CompareSortWideStrings;
  }
  return &CompareSortScalars<qint32>;
}

// AExact tells whether equal prefixes prove equal keys. It holds for the scalars, whose whole
// value fits into 64 bits, but not for texts: "ABCDEFGH1" and "ABCDEFGH2" share one prefix and
// need the full comparison.
TSSortBuffer::TSKeyPrefix TSSortBuffer::KeyPrefixFor(TSDataType ADataType, bool& AExact) {
  AExact = true;
  switch (ADataType) {
    case TSDataType::dtBoolean: return &BooleanSortPrefix;
    case TSDataType::dtDate:
    case TSDataType::dtInteger: return &SignedSortPrefix<qint32>;
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: return &DoubleSortPrefix;
    case TSDataType::dtSmallint: return &SignedSortPrefix<qint16>;
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: AExact = false; return &ShortStringSortPrefix;
    case TSDataType::dtLongVarChar: AExact = false; return &AnsiStringSortPrefix;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: AExact = false; return &WideStringSortPrefix;
  }
  return &SignedSortPrefix<qint32>;
}

quint64 TSSortBuffer::DoublePrefix(double AValue) {
  if (AValue == 0) AValue = 0;  // -0 ties with 0
  // NaN is caught before the sign is looked at, since it may carry either sign. It gets the
  // highest prefix, above that of positive infinity.
  if (std::isnan(AValue)) return ~quint64(0);
  const quint64 bits = std::bit_cast<quint64>(AValue);
  // Negatives are inverted because their bit patterns grow with magnitude; positives get the top
  // bit so that they rank above them. So -2.0 gives 0x3FFFFFFFFFFFFFFF, -1.0 gives
  // 0x400FFFFFFFFFFFFF and 1.0 gives 0xBFF0000000000000.
  return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

quint32 TSSortBuffer::RowRank(int ARow) const {
  // Signed null bytes: undefined (-2) < null (-1) < value (0).
  const int rank = qint8(IsNullArray[std::size_t(ARow)]) + 2;
  // Ascending ranks are undefined 0, null 1, value 2; descending turns them into 2, 1, 0. The
  // result must stay below 4, because MakeSortEntries adds the filter's 4 on top.
  return quint32(SortOrder == TSSortOrder::soDescending ? 2 - rank : rank);
}

quint64 TSSortBuffer::RowPrefix(int ARow) const {
  // A row without a value has no key to read: its address in PByteArray is still null. Returning 0
  // cannot mix it with real keys, since its rank already differs from theirs.
  if (IsNullArray[std::size_t(ARow)] != SortKeyValue) return 0;
  const quint64 prefix = BufferKind == TSSortBufferKind::sbkDouble ? DoublePrefix(DoubleArray[std::size_t(ARow)])
                                                                    : KeyPrefix(PByteArray[std::size_t(ARow)]);
  // The complement reverses unsigned order, so descending keys go through the same comparison as
  // ascending ones.
  return SortOrder == TSSortOrder::soDescending ? ~prefix : prefix;
}

// Builds one entry per track position, carrying the rank and prefix of the first buffer so that
// many comparisons are decided without touching the key arrays. Key arrays must be filled
// beforehand and AFilterBits, when given, is indexed by data row and not by track position.
TSSortEntryCompare MakeSortEntries(const std::vector<int>& ATrack, const std::vector<const TSSortBuffer*>& ABuffers,
                                   const quint8* AFilterBits, std::vector<TSSortEntry>& AEntries) {
  AEntries.resize(ATrack.size());
  const TSSortBuffer* first = ABuffers.empty() ? nullptr : ABuffers.front();
  for (std::size_t i = 0; i < ATrack.size(); ++i) {
    TSSortEntry& entry = AEntries[i];
    const int row = ATrack[i];
    entry.Row = row;
    // Rows in front of the filter rank before all others; 4 clears the key's ranks.
    entry.Rank = AFilterBits && AFilterBits[row] ? 0 : 4;
    // A filtered row with a value in ascending order gets 0 + 2 = 2, and an unfiltered undefined
    // one 4 + 0 = 4, so the filter outweighs any key rank. Without buffers the filter alone
    // decides.
    if (first) {
      entry.Rank += first->RowRank(row);
      entry.Prefix = first->RowPrefix(row);
    }
  }
  // With an exact prefix, equal rank and prefix already settle the first key, hence 1. Texts pass
  // 0 because their first key may still differ behind the prefix.
  return TSSortEntryCompare(ABuffers, first && first->IsPrefixExact() ? 1 : 0);
}

// Appends one buffer to SortBuffers, so the order of calls is the priority of the keys. A column
// without a display adds nothing.
void TSLevel::MakeSortBuffer(int APivotIndex, bool AHidden, bool AIsPackPivot, TSDisplayColumn* AColumn,
                             TSSortOrder ASortOrder) {
  if (!AColumn || !AColumn->Display) return;
  auto buffer = std::make_unique<TSSortBuffer>();
  buffer->PivotIndex = APivotIndex;
  buffer->Hidden = AHidden;
  buffer->IsPackPivot = AIsPackPivot;
  buffer->DisplayColumn = AColumn;
  buffer->SortOrder = ASortOrder;
  TSDisplay* display = AColumn->Display;
  // A deviation or percentage column sorts by the values of its main display when it has one.
  // DisplayColumn keeps the column itself, which the threshold cut in UpdateTopMode reads.
  if (IsDerivedSortDisplay(display->Kind))
    if (auto* option = dynamic_cast<TSOptionDisplay*>(display); option && option->MainDisplay) display = option->MainDisplay;
  buffer->SortDisplay = display;
  const TSColumnKind kind = display->GetColumnKind();
  // Pack pivots are forced to doubles because their pass in SortKeysOfRows writes numbers into
  // DoubleArray and has no address to store.
  if (kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity || AIsPackPivot) {
    buffer->BufferKind = TSSortBufferKind::sbkDouble;
  } else {
    buffer->BufferKind = TSSortBufferKind::sbkPChar;
    buffer->KeyCompare = TSSortBuffer::KeyCompareFor(display->GetDataType());
    buffer->KeyPrefix = TSSortBuffer::KeyPrefixFor(display->GetDataType(), buffer->PrefixExact);
  }
  SortBuffers.push_back(std::move(buffer));
}

// Resolves the sort options to pivot positions, then builds the buffers from them. The flag makes
// repeated calls cheap; it has to be excluded, or AForcePrepare set, for changed options to take
// effect.
void TSLevel::PrepareSortBuffers(bool AForcePrepare) {
  if (!AForcePrepare && LevelFlags.Contains(TSLevelFlag::lfSortBuffersPrepared)) return;
  LevelFlags.Include(TSLevelFlag::lfSortBuffersPrepared);
  SortBuffers.clear();
  TSLevel* pivot = Sheet ? Sheet->PivotLevel : nullptr;
  if (LevelOption) {
    auto& options = LevelOption->SortOptions;
    // Walking backwards keeps the indexes still to be visited valid when drop deletes an option.
    for (int i = options.Count() - 1; i >= 0; --i) {
      TSSortOption* option = options[i];
      option->ShowArrow = true;
      if (!(PivotAuxMode && option->BandKind == TSBandKind::bkData)) {
        option->PivotIndex = 0;
        continue;
      }
      // The option must not be used after drop, so both callers move straight on to the next
      // index.
      const auto drop = [&] {
        option->Close();
        options.Delete(i);
      };
      // An index of -1 means unresolved: the pivot column is found again by its stored data
      // record, since its position may have changed. An option whose record is no longer found is
      // removed.
      if (option->PivotIndex == -1) {
        int position = -1;
        if (option->DataArray.DataRecord().BufferCount() > 0) {
          if (!pivot || !pivot->Layer || !pivot->Layer->SeekDataRecord(option->DataArray.DataRecord(), position)) {
            drop();
            continue;
          }
          option->PivotIndex = position;
          // With five top rows, positions 0 to 4 are visible; a key at position 5 or beyond still
          // sorts, but its arrow is hidden.
          if (pivot->TopMode && position > pivot->FTopModeRowCount - 1) option->ShowArrow = false;
        } else if (pivot && pivot->TopMode) {
          // An empty record in top mode stands for the pack pivot, which sits right behind the top
          // rows: index 5 when there are five.
          option->IsPackPivot = true;
          option->PivotIndex = pivot->FTopModeRowCount;
        } else {
          drop();
        }
        continue;
      }
      // The pack pivot is the column after the pivot level's top rows.
      option->IsPackPivot = pivot && pivot->TopMode && option->PivotIndex == pivot->FTopModeRowCount;
      // The record behind a known index is saved, so that the column can be found again once the
      // index is reset to -1. The pack pivot has no record of its own and is left alone.
      if (!option->IsPackPivot && pivot && pivot->Layer) {
        GotoPivotColumn(option->PivotIndex);
        pivot->Layer->UpdateDataArray(option->DataArray);
      }
    }
    // This loop runs forwards, as the first option must become the first key.
    for (TSSortOption* option : options)
      MakeSortBuffer(option->PivotIndex, false, option->IsPackPivot, option->DisplayColumn, option->SortOrder);
  }
  // The item key is always the last tie-break: the item column's, and the level's own item
  // after it where the item column shows the level beside it. Side by side, every row under
  // one upper item ties on that column, and the merge, which takes the right row first on a
  // tie, would turn the rows' own order around.
  const auto sortedBy = [this](const TSDisplayColumn* AColumn) {
    // The match is on SortDisplay, so a derived column that sorts by its main display counts as
    // sorting by that display.
    for (const auto& buffer : SortBuffers)
      if (buffer->SortDisplay == AColumn->Display) return true;
    return false;
  };
  if (ItemColumn && ItemColumn->Display) {
    if (!sortedBy(ItemColumn)) MakeSortBuffer(0, true, false, ItemColumn, TSSortOrder::soAscending);
    // On the pivot the level's items are those of its auxiliary level, which has every row.
    const TSDataBlock* items = PivotAuxMode && PivotAuxLevel ? PivotAuxLevel->DataBlock() : DataBlock();
    if (IsSideRightLevel && ItemColumn->Display->DataBlock != items) {
      TSDisplayColumn* own = nullptr;
      for (TSDisplayColumn* column : DisplayColumns) {
        if (!column->Display || column->Display->DataBlock != items) continue;
        const TSColumnKind kind = column->Display->GetColumnKind();
        // A description column is preferred: it replaces a code column found earlier, whereas a
        // code column is taken only while nothing has been found.
        if (kind == TSColumnKind::ckDescription || (kind == TSColumnKind::ckCode && !own)) own = column;
      }
      if (own && !sortedBy(own)) MakeSortBuffer(0, true, false, own, TSSortOrder::soAscending);
    }
  }
  // The pivot keys of the levels below the pivot are resolved again at their next sort.
  if (Sheet && Sheet->SheetModes.Contains(TSSheetMode::smPivot) && !PivotAuxMode && pivot) {
    // Pivot positions held by lower levels may no longer fit after this level is sorted. Clearing
    // the flag as well makes their next PrepareSortBuffers call seek the records instead of
    // returning early.
    for (TSLevel* level = pivot->ChildLevel; level; level = level->ChildLevel) {
      level->LevelFlags.Exclude(TSLevelFlag::lfSortBuffersPrepared);
      if (!level->LevelOption) continue;
      for (TSSortOption* option : level->LevelOption->SortOptions)
        if (option->BandKind == TSBandKind::bkData) option->PivotIndex = -1;
    }
  }
}

// Fills the key arrays for the rows in block order, leaving the level positioned on the last row
// it visited. Ordinary keys come first and pack pivots in a second pass; the result tells whether
// a dkSeek display takes part.
bool TSLevel::SortKeysOfRows(std::vector<TSSortBuffer*>& ABuffers) {
  const std::size_t n = std::size_t(FRowCount);
  bool seek = false;
  for (TSSortBuffer* buffer : ABuffers) {
    // Arrays are indexed by data row, and a row counts as undefined until its key has been
    // fetched.
    buffer->IsNullArray.assign(n, SortKeyUndefined);
    if (buffer->BufferKind == TSSortBufferKind::sbkDouble)
      buffer->DoubleArray.assign(n, 0);
    else
      buffer->PByteArray.assign(n, nullptr);
    if (!buffer->SortDisplay->Fetcher) buffer->SortDisplay->AcquireFetcher();
    seek = seek || buffer->SortDisplay->Kind == TSDisplayKind::dkSeek;
  }
  std::vector<TSSortBuffer*> packPivots;
  for (TSSortBuffer* buffer : ABuffers)
    if (buffer->IsPackPivot) packPivots.push_back(buffer);
  for (std::size_t i = 0; i < n; ++i) {
    GotoDataRow(int(i), seek, false);
    for (TSSortBuffer* buffer : ABuffers) {
      // The pack pivot's keys come after: the level buffers compute them.
      if (buffer->IsPackPivot) continue;
      // Each buffer can belong to a different pivot column, so the position is set again before
      // every fetch.
      if (PivotAuxMode) GotoPivotColumn(buffer->PivotIndex);
      TSDisplay& display = *buffer->SortDisplay;
      display.Fetch(false, false, false);
      quint8 nullByte = SortNullByte(display);
      if (nullByte == SortKeyValue) {
        if (buffer->BufferKind == TSSortBufferKind::sbkDouble) {
          buffer->DoubleArray[i] = display.AsDouble();
        } else if (display.Fetcher && display.Fetcher->Address) {
          // The address is kept, not a copy of the key, so the memory it points to must stay in
          // place until sorting is over.
          buffer->PByteArray[i] = display.Fetcher->Address;
        } else {
          // A key without an address is treated as null, which keeps RowPrefix from reading
          // through a null pointer.
          nullByte = SortKeyNull;
        }
      }
      buffer->IsNullArray[i] = nullByte;
    }
  }
  if (packPivots.empty()) return seek;
  // Rows are still in block order here, so a data row is its own sorted row.
  UpdateTopMode();
  // The level buffers supply the pack pivot's values and are prepared after UpdateTopMode has set
  // the number of top rows.
  PrepareLevelBuffers();
  FIsPackRow = false;
  for (std::size_t i = 0; i < n; ++i) {
    GotoDataRow(int(i), false, true);
    // The pack pivots share the index right behind the pivot's top rows, so one move serves the
    // whole list.
    GotoPivot(TSBandKind::bkData, packPivots.back()->PivotIndex, false);
    for (TSSortBuffer* buffer : packPivots) {
      TSDisplay& display = *buffer->SortDisplay;
      display.Fetch(false, true, true);
      const TSFetchFlags flags = display.FetchFlags();
      quint8 nullByte = SortKeyNull;
      if (flags.Contains(TSFetchFlag::ffUndefined)) {
        nullByte = SortKeyUndefined;
      } else if (!flags.Contains(TSFetchFlag::ffNull) || display.DisplayStates.Contains(TSDisplayState::dsNullAsZero)) {
        nullByte = SortKeyValue;
        // A null shown as zero is stored as 0 explicitly, without asking the display for its
        // value.
        buffer->DoubleArray[i] = flags.Contains(TSFetchFlag::ffNull) ? 0 : display.AsDouble();
      }
      buffer->IsNullArray[i] = nullByte;
    }
  }
  return seek;
}

// Reorders SortTrack: buffers are prepared, filter hits marked, keys fetched, and the entries
// sorted and written back. The filter must be counted before SortKeysOfRows, because a pack pivot
// makes that call UpdateTopMode, which reads FTopModeFilterHitsCount.
void TSLevel::Sort() {
  if (IsPivotAuxLevel) return;
  PrepareSortBuffers(false);
  const int n = FRowCount;
  // Top-mode filter: the rows it keeps sort first.
  const TSLevelModes* modes = Modes();
  const TSFilter* filter = modes && modes->TopMode && modes->TopModeKind == TSTopModeKind::tmkFilter
                               ? modes->TopModeFilter.get()
                               : nullptr;
  FTopModeFilterBits.clear();
  if (filter) {
    const bool exclude = filter->ExcludeItems;
    // A bit of 1 marks a row to keep. An excluding filter starts with every row kept and clears
    // the listed ones; an including filter starts from 0 and sets them.
    FTopModeFilterBits.assign(std::size_t(n), exclude ? 1 : 0);
    int hits = 0;
    if (filter->ValueTable && filter->ValueTable->DataTable) {
      for (const TSDataRecord* record : filter->ValueTable->DataTable->DataRecords()) {
        int row = -1;
        // Listed items that have no row in this level are skipped and do not count as hits.
        if (!MarkLevelTrack()->SeekDataRecord(*record, row) || row < 0 || row >= n) continue;
        if (FTopModeFilterBits[std::size_t(row)] == (exclude ? 0 : 1)) continue;  // an item listed twice
        FTopModeFilterBits[std::size_t(row)] = exclude ? 0 : 1;
        ++hits;
      }
    }
    // With 10 rows and 3 distinct items found, an excluding filter keeps 7 and an including one
    // keeps 3.
    FTopModeFilterHitsCount = exclude ? n - hits : hits;
  }
  std::vector<TSSortBuffer*> buffers;
  for (const auto& buffer : SortBuffers) buffers.push_back(buffer.get());
  SortKeysOfRows(buffers);
  // Without keys the rows keep the order of their block.
  if (n < 2 || (buffers.empty() && !filter)) return;
  // The entries live only while sorting: a big level keeps no second copy of its rows.
  std::vector<TSSortEntry> entries, temp;
  const TSSortEntryCompare compare = MakeSortEntries(
      SortTrack.Indexes, SortBufferList(), FTopModeFilterBits.empty() ? nullptr : FTopModeFilterBits.data(), entries);
  // The bounds are inclusive. SortTrack must already hold the level's n rows, since the entries
  // are made from it.
  MergeSortTrack(entries, temp, 0, n - 1, compare);
  for (std::size_t i = 0; i < entries.size(); ++i) SortTrack.Indexes[i] = entries[i].Row;
}

// The pointers are borrowed from SortBuffers and become invalid when PrepareSortBuffers clears it.
std::vector<const TSSortBuffer*> TSLevel::SortBufferList() const {
  std::vector<const TSSortBuffer*> buffers;
  for (const auto& buffer : SortBuffers) buffers.push_back(buffer.get());
  return buffers;
}

// Moves the level to the given sorted row and, on the pivot, to the column of the top-mode key
// before fetching, so the caller's current position is lost.
double TSLevel::TopModeDisplayValue(TSDisplay* ADisplay, int ARow) {
  GotoSortedRow(ARow, false);
  if (PivotAuxMode && TopModeSortBuffer()) GotoPivotColumn(TopModeSortBuffer()->PivotIndex);
  ADisplay->Fetch(false, false, false);
  return ADisplay->AsDouble();
}

// The values of a display in sort order for the top-mode walks. The first rows are
// fetched in sort order, which jumps between records; a walk that goes on past them
// fetches every row once in the block's order, which reads the records' memory forward,
// and reads the rest through the sort track.
class TSTopModeValues {
 public:
  // For 100000 rows the first 4096 + 3125 = 7221 are fetched directly; for 3200 rows the minimum
  // is 3200, so the block-order pass is not needed.
  TSTopModeValues(TSLevel& ALevel, TSDisplay* ADisplay, int ARowCount)
      : FLevel(ALevel), FDisplay(ADisplay), FRowCount(ARowCount), FDirectRows(std::min(ARowCount, 4096 + ARowCount / 32)) {
    if (!ADisplay->Fetcher) ADisplay->AcquireFetcher();
  }
  double operator()(int ARow) {
    const std::vector<int>& track = FLevel.SortTrack.Indexes;
    if (ARow < FDirectRows || ARow >= int(track.size())) return FLevel.TopModeDisplayValue(FDisplay, ARow);
    // The whole column is fetched at most once per walk, when the first row past the direct ones
    // is asked for.
    if (FByDataRow.empty()) FByDataRow = FLevel.TopModeDisplayValuesByDataRow(FDisplay);
    const int row = track[std::size_t(ARow)];
    return row >= 0 && row < FRowCount ? FByDataRow[std::size_t(row)] : FLevel.TopModeDisplayValue(FDisplay, ARow);
  }

 private:
  TSLevel& FLevel;
  TSDisplay* FDisplay;
  int FRowCount;
  int FDirectRows;
  std::vector<double> FByDataRow;
};

// The result is indexed by data row, so callers must translate a sorted position through SortTrack
// first.
std::vector<double> TSLevel::TopModeDisplayValuesByDataRow(TSDisplay* ADisplay) {
  std::vector<double> values(static_cast<std::size_t>(FRowCount));
  const int pivotIndex = PivotAuxMode && TopModeSortBuffer() ? TopModeSortBuffer()->PivotIndex : -1;
  for (int row = 0; row < FRowCount; ++row) {
    GotoDataRow(row, false, false);
    if (pivotIndex >= 0) GotoPivotColumn(pivotIndex);
    ADisplay->Fetch(false, false, false);
    values[std::size_t(row)] = ADisplay->AsDouble();
  }
  return values;
}

// Sets FTopModeRowCount, the number of leading sorted rows that count as top. The percentage and
// threshold kinds walk rows in sort order and stop at the first that meets the limit, so their
// result depends on the current SortTrack.
void TSLevel::UpdateTopMode() {
  if (!TopMode) {
    FTopModeRowCount = 0;
    return;
  }
  const TSLevelModes* modes = Modes();
  const TSTopModeKind kind = modes ? modes->TopModeKind : TSTopModeKind::tmkAll;
  const double limit = modes ? modes->TopModeLimit : 0;
  TSSortBuffer* buffer = TopModeSortBuffer();
  switch (kind) {
    case TSTopModeKind::tmkAll: FTopModeRowCount = FRowCount; break;
    case TSTopModeKind::tmkCount:
      // A limit that is not finite or not positive gives 0, and a fraction is cut off: 12.7 gives
      // 12. The cap is applied before the cast to int; the count may still exceed the rows
      // present.
      FTopModeRowCount = std::isfinite(limit) && limit > 0 ? int(std::min<double>(limit, MaxLevelRowCount)) : 0;
      break;
    case TSTopModeKind::tmkFilter: FTopModeRowCount = FTopModeFilterHitsCount; break;
    case TSTopModeKind::tmkPerc: {
      const double share = limit / 100;
      TSDisplay* perc = nullptr;
      if (buffer && buffer->SortDisplay) {
        const TSDisplay* key = buffer->SortDisplay;
        // Looks for the percentage display that matches the sort key in value, section, season and
        // interval.
        perc = FindDisplay(key->DataBlock, Sheet, key->GetValue(), key->GetSectionKind(), key->GetSeasonId(),
                           key->GetIntervalKind(), key->GetIntervalId(), TSDisplayKind::dkPerc);
      }
      if (!perc) {
        // Without a percentage display the limit is a share of the row count, rounded up: 10
        // percent of 25 rows is 2.5, so 3 rows.
        FTopModeRowCount = int(std::min<double>(std::ceil(FRowCount * share), FRowCount));
        break;
      }
      TSTopModeValues values(*this, perc, FRowCount);
      FTopModeRowCount = FRowCount;
      double sum = 0;
      for (int row = 0; row < FRowCount; ++row) {
        const double v = values(row);
        // A value that is not finite adds nothing to the sum, but its row still counts among the
        // top rows.
        if (std::isfinite(v)) sum += v;
        // The running share is a sum of rounded fractions: a hair below counts as reached.
        if (sum >= share - 1e-12) {
          // The row that reaches the share is included. With shares 0.5, 0.3 and 0.2 and a limit
          // of 80, the second row reaches 0.8 and the count is 2.
          FTopModeRowCount = row + 1;
          break;
        }
      }
      break;
    }
    case TSTopModeKind::tmkThreshold: {
      FTopModeRowCount = FRowCount;
      // Without a sort direction there is no side on which to cut, so every row stays.
      if (!buffer || !buffer->DisplayColumn || buffer->SortOrder == TSSortOrder::soNone) break;
      TSDisplay* display = buffer->DisplayColumn->Display;
      FTopModeUnitOfMeasurement = buffer->DisplayColumn->GetUnitOfMeasurement();
      const TSValue* value = display->GetValue();
      const TSUnitOfMeasurement* from = value ? value->GetUnitOfMeasurement() : nullptr;
      // Values are converted to the column's unit before comparing, so the limit is read in the
      // unit the column shows. A zero factor turns conversion off.
      const bool convert = FTopModeUnitOfMeasurement && from && from->ConversionFactor != 0;
      TSTopModeValues values(*this, display, FRowCount);
      for (int row = 0; row < FRowCount; ++row) {
        double v = values(row);
        if (convert) v = FTopModeUnitOfMeasurement->AsConvertedDouble(from, v);
        // The row that meets the limit is left out, even when equal. Descending values 90, 70, 50
        // with limit 70 end at the second row and keep one.
        const bool ends = buffer->SortOrder == TSSortOrder::soAscending ? v >= limit : v <= limit;
        if (ends) {
          FTopModeRowCount = row;
          break;
        }
      }
      break;
    }
  }
  // A pivot level left with no top rows switches top mode off, so later calls return early with a
  // count of 0.
  if (IsPivotLevel && FTopModeRowCount == 0) TopMode = false;
}

// Copies this level's sort options to the side-left levels directly above it, replacing theirs, so
// that levels shown side by side sort alike. The walk ends at the first parent that is not
// side-left; one without options is passed over.
void TSLevel::UpdateSideSortOptions() {
  if (!LevelOption || !Sheet) return;
  for (TSLevel* level = ParentLevel; level && level->IsSideLeftLevel; level = level->ParentLevel) {
    if (!level->LevelOption) continue;
    level->LevelOption->SortOptions.Clear();
    for (const TSSortOption* option : LevelOption->SortOptions)
      Sheet->CreateSortOption(level->LevelOption, option->PivotIndex, option->DisplayColumn, option->SortOrder);
  }
}
