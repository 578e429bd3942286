// Fetchers: how each display kind computes its value for the current record, leaving it
// at an address (inside a block's record, in a buffer of the fetcher, or in a cache) with
// the flags that say whether it is null, virtual or undefined.
#pragma once

#include <QString>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "data/datastack.h"
#include "data/pile.h"
#include "foundation/datetime.h"
#include "foundation/types.h"
#include "query/display.h"
#include "query/fetcherbase.h"
#include "query/fetcherparser.h"
#include "query/recordslots.h"
#include "repository/entityparser.h"

class TSDataCell;
class TSDataFormatter;
class TSFetcherParser;
class TSFilter;
class TSGridCellStyle;
class TSLookup;
class TSNativeIntList;
class TSPack;
class TSPeriod;
class TSPile;
class TSPilesCache;
class TSUnitOfMeasurement;

class TSTextExtentFetcher : public TSFetcher {
 public:
  using TSFetcher::TSFetcher;
  double MaxDouble = 0;
  double MinDouble = 0;
};

// How an item fetcher reads the raw text at its address.
TS_ENUM(TSItemStringKind, iskEmpty, iskShortString, iskAnsiString, iskPChar)

class TSItemFetcher : public TSTextExtentFetcher {
 public:
  using TSTextExtentFetcher::TSTextExtentFetcher;
  void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat) override;
  QString GetString() const;

  TSItemStringKind StringKind = TSItemStringKind::iskEmpty;
};

class TSItemDataCellFetcher : public TSItemFetcher {
 public:
  TSItemDataCellFetcher(TSDisplay* ADisplay, TSDataCell* ADataCell) : TSItemFetcher(ADisplay), DataCell(ADataCell) {}
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

  TSDataCell* DataCell;
};

class TSSeekFetcher : public TSItemFetcher {
 public:
  using TSItemFetcher::TSItemFetcher;
  // Leaves the lookup's list of the fetchers it points at its displays.
  ~TSSeekFetcher() override;
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

  TSLookup* Lookup = nullptr;
  TSDisplay* LookupDisplay = nullptr;
};

class TSDoubleFetcher : public TSTextExtentFetcher {
 public:
  explicit TSDoubleFetcher(TSDisplay* ADisplay);
  double Buffer = 0;

 protected:
  // The value is Undefined: 0 with ffUndefined.
  void SetUndefined() {
    Buffer = 0;
    FetchFlags = {TSFetchFlag::ffUndefined};
  }
  // Takes a computed cache's value and flags.
  void TakeCache(const TSFetchCache* ACache, bool AWithBufferWhenNull);
};

class TSQuantityFetcher : public TSDoubleFetcher {
 public:
  using TSDoubleFetcher::TSDoubleFetcher;
  void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat) override;
  // Writes A / B into Buffer (with the compare delta: (A - B) / B); a non-positive
  // operand becomes 1e-9 and marks the value ffDummy.
  void CalcRatio(double A, double B);
};

class TSCompareFetcher : public TSQuantityFetcher {
 public:
  using TSQuantityFetcher::TSQuantityFetcher;
  void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat) override;
  bool CanSort() const override;
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;
  // Writes the compare of A and B into Buffer: their difference, or their ratio by kind.
  void CompareNumbers(double A, double B);
};

class TSParserFetcher : public TSQuantityFetcher {
 public:
  using TSQuantityFetcher::TSQuantityFetcher;
  ~TSParserFetcher() override;

  TSPile* GetCurrentPile() const override { return FCurrentPile; }
  TSFetcherParser* GetFetcherParser() const override { return FFetcherParser.get(); }
  TSPile* GetModelPile() const override { return FModelPile; }
  TSPack* GetPack() const override { return FPack; }
  void SetCurrentPile(TSPile* APile) override { FCurrentPile = APile; }
  void SetModelPile(TSPile* APile) override { FModelPile = APile; }
  void SetPack(TSPack* APack) override { FPack = APack; }
  void Clear() override { FPack = nullptr; }
  // Forgets the piles kept per record for the formulas that read this display: they hold
  // the keys of records that a new load or sort no longer has.
  void ClearCache() override;
  void CreateFetcherParser();
  // The fetcher's piles for a block, made on first use.
  TSPilesCache* AcquirePilesCache(TSDataBlock* ADataBlock);
  // The cached pile of record ARecordIndex for a block; nullptr when none is cached.
  TSPile* CachedPile(TSDataBlock* ADataBlock, int ARecordIndex);

 protected:
  TSPack* FPack = nullptr;
  TSPile* FCurrentPile = nullptr;
  std::unique_ptr<TSFetcherParser> FFetcherParser;
  TSPile* FModelPile = nullptr;
  std::vector<std::unique_ptr<TSPilesCache>> FPilesCaches;
};

class TSQuantityDataCellFetcher : public TSParserFetcher {
 public:
  TSQuantityDataCellFetcher(TSDisplay* ADisplay, TSDataCell* ADataCell) : TSParserFetcher(ADisplay) {
    RecordCell = ADataCell;
  }
  // The model pile is the cell's.
  ~TSQuantityDataCellFetcher() override { FModelPile = nullptr; }
  TSDisplay* GetFrequencyDisplay() const override { return FFrequencyDisplay; }
  void SetFrequencyDisplay(TSDisplay* ADisplay) override { FFrequencyDisplay = ADisplay; }
  bool OwnsModelPile() const override { return false; }
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

 private:
  TSDisplay* FFrequencyDisplay = nullptr;
};

// One record's cached value: computed once, kept until the cache is cleared. A slot
// holds a value only when its generation is the cache's, so that clearing the cache
// bumps a counter and keeps its chunks for the next pass.
struct TSCachedValue {
  double Buffer = 0;
  TSFetchFlags FetchFlags;
  quint32 Generation = 0;
};

class TSCachedFetcher : public TSParserFetcher {
 public:
  using TSParserFetcher::TSParserFetcher;
  ~TSCachedFetcher() override;

  TSDataBlock* CacheDataBlock() const { return FCacheDataBlock; }
  void SetCacheDataBlock(TSDataBlock* ADataBlock);
  void ClearCache() override;
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;
  virtual void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) = 0;

 protected:
  // The pack's row values (a pack row or pivot): its buffer unless null or undefined.
  void FetchPackRow();

 private:
  TSDataBlock* FCacheDataBlock = nullptr;
  // Values and piles per record of the cache block, allocated in chunks when written.
  TSRecordSlots<TSCachedValue> FValues;
  quint32 FGeneration = 1;
  TSRecordSlots<std::unique_ptr<TSPile>> FPiles;
};

class TSCalcFetcher : public TSCachedFetcher {
 public:
  explicit TSCalcFetcher(TSDisplay* ADisplay);
  bool CanSort() const override;
  bool CanSkipRedundantTotals() const override;
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;
};

TS_ENUM(TSPeriodFetcherFlag, pffCheckHigher, pffIsLastYear, pffHasHigherKey)
using TSPeriodFetcherFlags = TSSet<TSPeriodFetcherFlag>;

class TSPeriodFetcher : public TSCachedFetcher {
 public:
  using TSCachedFetcher::TSCachedFetcher;

  // The periods of PeriodScale between the dates that hold a qualifying day; each first
  // date of such a period joins APeriodKeyList (sorted, once) when given.
  int GetPeriodCount(TDateTime ABeginDate, TDateTime AEndDate, TSNativeIntList* APeriodKeyList);
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;
  // Reads the key of the cache block's current record into the key fields and the span;
  // false when there is none (AReport: the flags say why).
  bool ReadKey(bool AIsPackRow, bool AIsPackPivot, bool AReport);

  TDateTime BeginDate = NullDateTime;
  TDateTime EndDate = NullDateTime;
  TSPeriodFetcher* HigherPeriodFetcher = nullptr;
  TDateTime KeyDate = 0;
  quint16 KeyDay = 0;
  quint16 KeyMonth = 0;
  quint16 KeyYear = 0;
  TSPeriod* KeyPeriod = nullptr;
  int PeriodCount = 0;
  TSPeriodDisplayKind PeriodDisplayKind = TSPeriodDisplayKind::pdkDays;
  TSPeriodFetcherFlags PeriodFetcherFlags;
  // Not owned.
  std::vector<TSFilter*> PeriodFilters;
  TSPeriodScale PeriodScale = TSPeriodScale::psDay;
  TSTimeRange TimeRange;

 private:
  bool Qualifies(int ADay);
  int KeyBeginMonth() const;
  int KeyBeginOfWeek() const;
  TSPeriodScale KeyScale() const;

  // What a period filter answered for the days [First, Last] of one period: the days of a
  // linear period share its answer, so a walk asks the filter once per period.
  struct TSFilterSpan {
    int First = 1;
    int Last = 0;
    bool Passes = false;
  };
  // One per period filter, for the count under way.
  std::vector<TSFilterSpan> FFilterSpans;
};

class TSGroupListFetcher : public TSCachedFetcher {
 public:
  explicit TSGroupListFetcher(TSDisplay* ADisplay);
  // The model pile is a member's.
  ~TSGroupListFetcher() override { FModelPile = nullptr; }
  bool OwnsModelPile() const override { return false; }
  bool CanSort() const override;
  bool CanSkipRedundantTotals() const override;
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

  // Not owned: the member displays, in order.
  std::vector<TSDisplay*> ValueDisplays;

 private:
  void MergePackPivotPiles();
};

class TSGroupPeriodFetcher : public TSGroupListFetcher {
 public:
  using TSGroupListFetcher::TSGroupListFetcher;
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

  TDateTime BeginDate = NullDateTime;
  TDateTime EndDate = NullDateTime;
  TSValueDisplay* PeriodDisplay = nullptr;
};

class TSStatFetcher : public TSCachedFetcher {
 public:
  using TSCachedFetcher::TSCachedFetcher;
  void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat) override;
  bool CanSort() const override;
  void Clear() override;
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;
  void InternalFetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

 private:
  TSStatDisplay* Stat() const { return static_cast<TSStatDisplay*>(Display); }
  void FetchPerc(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  // The piles whose sharing a percentage tests, by where the row and column stand.
  void SharedPercPiles(bool AIsPackRow, bool AIsPackPivot, TSPile*& ASumPile, TSPile*& AMainPile) const;
  void FetchCum(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  void FetchInc();
  void FetchDev(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  void FetchAvg(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  void FetchCount();
  void FetchExtreme(bool AIsPackPivot);
  // 0 with ffNull and the operand's virtual flags.
  void SetNullFrom(const TSDisplay* ADisplay);
};

class TSSystemFetcher : public TSDoubleFetcher {
 public:
  using TSDoubleFetcher::TSDoubleFetcher;
  TSPack* GetPack() const override { return FPack; }
  void SetPack(TSPack* APack) override { FPack = APack; }
  void Clear() override { FPack = nullptr; }
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

 private:
  TSPack* FPack = nullptr;
};

class TSCounterFetcher : public TSDoubleFetcher {
 public:
  using TSDoubleFetcher::TSDoubleFetcher;
  void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat) override;
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override;

  TSSystemDisplay* SystemDisplay = nullptr;
};

// The number of records of ATarget's block under the current record of ABlock, walking
// the child ranges down; 0 when ATarget is not below.
int CountRecordsBelow(const TSDataBlock* ABlock, const TSDataBlock* ATarget);
// A division that gives false (and leaves AResult) for a zero or non-finite divisor or
// a non-finite result: such values are undefined, never an infinity in a cell.
bool CheckedDivide(double ANumerator, double ADenominator, double& AResult);
