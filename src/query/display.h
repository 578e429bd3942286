// Displays: one computed value column of a data block each (a key, a measure in one
// section, a statistic of it, a compare, a count of the grid), with the conversions that
// every consumer reads the current record's value through.
#pragma once

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstring>
#include <memory>

#include "data/datablock.h"
#include "data/datacell.h"
#include "formats/formattypes.h"
#include "foundation/types.h"
#include "query/fetcherbase.h"
#include "repository/entityparser.h"

class TSDataRecord;
class TSDataArray;
class TSItemFetcher;
class TSLookup;
class TSProgressiveFetchCache;
class TSQuantityValue;
class TSSheet;
class TSValue;

// Null and undefined numbers read as this smallest positive normal double.
inline constexpr double NullDouble = 2.2250738585072014E-308;

TS_ENUM(TSDisplayFlag,
        dfApplyConversionFactor, dfBlanked, dfCalcTextExtent, dfCheckSharing, dfCompareDelta, dfFetched, dfFullScan,
        dfHasMaxText, dfNotAvailable, dfPartialScan)
using TSDisplayFlags = TSSet<TSDisplayFlag>;

// A display's flags or states: every change touches the display setup stamp.
template <TSEnumeration E>
class TSWatchedSet : public TSSet<E> {
  using Base = TSSet<E>;

 public:
  TSWatchedSet() = default;
  TSWatchedSet(std::initializer_list<E> AValues) : Base(AValues) {}
  TSWatchedSet(const TSWatchedSet&) = default;
  TSWatchedSet& operator=(const TSWatchedSet& ASet) { return Assign(ASet); }
  TSWatchedSet& operator=(const Base& ASet) { return Assign(ASet); }
  TSWatchedSet& operator=(std::initializer_list<E> AValues) { return Assign(Base(AValues)); }

  TSWatchedSet& Include(E AValue) { return Touched(Base::Include(AValue)); }
  TSWatchedSet& Exclude(E AValue) { return Touched(Base::Exclude(AValue)); }
  void Set(E AValue, bool AOn) { Touched(AOn ? Base::Include(AValue) : Base::Exclude(AValue)); }
  void Clear() { Assign(Base()); }
  TSWatchedSet& operator|=(const Base& ASet) { return Touched(Base::operator|=(ASet)); }
  TSWatchedSet& operator-=(const Base& ASet) { return Touched(Base::operator-=(ASet)); }

 private:
  TSWatchedSet& Assign(const Base& ASet) { return Touched(Base::operator=(ASet)); }
  TSWatchedSet& Touched(Base&) {
    TouchDisplaySetup();
    return *this;
  }
};

class TSDisplay : public TSObject {
 public:
  // Joins ADataBlock's Displays (which owns it); Id is its position there.
  explicit TSDisplay(TSDataBlock* ADataBlock);
  ~TSDisplay() override;

  TSDataBlock* DataBlock;
  TSWatchedSet<TSDisplayState> DisplayStates;
  TSWatchedSet<TSDisplayFlag> DisplayFlags;
  std::unique_ptr<TSFetcher> Fetcher;
  int Id;
  TSDisplayKind Kind = TSDisplayKind::dkNone;

  // --- identity, answered per class ---
  virtual void CreateFetcher() {}
  virtual TSAggregationKind GetAggregationKind() const { return TSAggregationKind::dakNone; }
  virtual qint8 GetBandId() const { return 0; }
  virtual TSDisplay* GetChildDisplay() const { return nullptr; }
  virtual TSColumnKind GetColumnKind() const { return TSColumnKind::ckNone; }
  virtual double GetConversionFactor() const { return 1.0; }
  virtual TSDataType GetDataType() const { return TSDataType::dtDouble; }
  virtual class TSItemDisplay* GetExternalLinkDisplay() const { return nullptr; }
  virtual qint8 GetIntervalId() const { return 0; }
  virtual TSIntervalKind GetIntervalKind() const { return TSIntervalKind::ikRequest; }
  virtual TSDisplay* GetParentDisplay() const { return nullptr; }
  virtual qint8 GetSeasonId() const { return 0; }
  virtual qint16 GetSectionId() const { return 0; }
  virtual TSSectionKind GetSectionKind() const { return TSSectionKind::sckItem; }
  virtual TSSheet* GetSheet() const { return nullptr; }
  virtual qint16 GetSliceId() const { return 0; }
  virtual TSDisplay* GetTextExtentDisplay() { return this; }
  virtual TSValue* GetValue() const { return nullptr; }
  // A class keeps those of the properties it stores and ignores the others.
  virtual void SetAggregationKind(TSAggregationKind) {}
  virtual void SetBandId(qint8) {}
  virtual void SetChildDisplay(TSDisplay*) {}
  virtual void SetColumnKind(TSColumnKind) {}
  virtual void SetConversionFactor(double) {}
  virtual void SetExternalLinkDisplay(class TSItemDisplay*) {}
  virtual void SetIntervalId(qint8) {}
  virtual void SetIntervalKind(TSIntervalKind) {}
  virtual void SetMaxDouble(double) {}
  virtual void SetMinDouble(double) {}
  virtual void SetParentDisplay(TSDisplay*) {}
  virtual void SetSeasonId(qint8) {}
  virtual void SetSectionId(qint16) {}
  virtual void SetSectionKind(TSSectionKind) {}
  virtual void SetSheet(TSSheet*) {}
  virtual void SetSliceId(qint16) {}
  virtual void SetValue(TSValue*) {}
  virtual TSDisplayType DisplayType() const { return TSDisplayType::dtNone; }
  virtual bool IsLinkedTo(const TSSheet*) const { return true; }
  virtual TSDisplayKind OptionDisplayKind() const { return TSDisplayKind::dkNone; }

  // --- fetching ---
  virtual void AcquireFetcher();
  // Computes the value of the current record; a non-internal fetch does it once per record.
  // Inline: most fetches of a sheet find the value already there, and a quantity read
  // straight from its cell needs no call.
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
    if (!AIsInternal && IsFetched()) return;
    if (AIsPackRow || AIsPackPivot || !FetchRecordCell()) return Refetch(AIsPackRow, AIsPackPivot, AIsInternal);
    if (!AIsInternal) FFetchedGeneration = DataBlock->FetchGeneration;
  }
  // Whether the value of the block's current record is already fetched.
  bool IsFetched() const { return FFetchedGeneration == DataBlock->FetchGeneration; }
  // The next non-internal fetch computes again.
  void Unfetch() { FFetchedGeneration = 0; }
  bool CanFetch() const {
    return Fetcher && !DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) &&
           !DisplayStates.Contains(TSDisplayState::dsNotApplicable);
  }
  // The value of this data-cell quantity in ARecord, a real record of its block, when it is
  // plain (fixed width, not null, kept in no pile) and the display can fetch, read as its
  // fetcher would read it; nullptr when the fetcher must decide.
  const quint8* PlainRecordValue(const quint8* ARecord) const {
    const TSFetcher* fetcher = Fetcher.get();
    const TSDataCell* cell = fetcher ? fetcher->RecordCell : nullptr;
    if (!cell || cell->PileOffset >= 0 || cell->IsVarCell() ||
        TSDataBlock::TestBit(ARecord, DataBlock->IsNullOffset, cell->Id) ||
        DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) || DisplayStates.Contains(TSDisplayState::dsNotApplicable))
      return nullptr;
    return ARecord + cell->Offset;
  }
  // The current record of a block when it is a real one (not virtual, not before the first).
  static const quint8* RealRecord(const TSDataBlock* ABlock) {
    return ABlock->IsVirtualRecord || ABlock->CurrentRecordIndex < 0 ? nullptr : ABlock->CurrentRecordAddress;
  }
  bool CanRead() const;
  bool CanSort() const;
  TSFetchFlags FetchFlags() const { return Fetcher ? Fetcher->FetchFlags : TSFetchFlags{TSFetchFlag::ffUndefined}; }

  // --- reading ---
  // The value as a number; NullDouble when undefined or null (0 for a null read as zero).
  // Not virtual: item displays read their typed bytes, the others a double.
  double AsDouble() const;
  double AsConvertedDouble() const;
  virtual QString FormatDouble(double ADouble) const;
  virtual QString AsText() const;
  // For export: an invalid variant when empty, a null variant (type nullptr) when null.
  virtual QVariant AsVariant(TSExportFormatOptions AExportFormatOptions) const;
  void FillDataRecord(TSDataRecord& ADataRecord);
  void FillDataArray(TSDataArray& ADataArray);
  virtual bool CanSkipRedundantTotals() const;

 protected:
  // The base rule of redundant totals: the child display agrees on availability.
  bool BaseCanSkipRedundantTotals() const;
  // Set by item displays: their values are typed bytes, not doubles.
  bool FReadsItemBytes = false;
  // Set by compare displays: their common case is fetched inline, like a data cell's.
  bool FIsCompare = false;

 private:
  // The common fetch of a data-cell quantity (a real record's fixed-width value, not null
  // and kept in no pile, read as the fetcher would) or of a compare of two such values.
  // False when the fetcher must run.
  bool FetchRecordCell();
  void Refetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal);
  quint64 FFetchedGeneration = 0;
};

// The variant of an export's null value (distinct from the empty, invalid variant).
QVariant NullVariant();

class TSValueDisplay : public TSDisplay {
 public:
  using TSDisplay::TSDisplay;
  TSValue* GetValue() const override { return FValue; }
  void SetValue(TSValue* AValue) override { FValue = AValue; }
  TSDisplayType DisplayType() const override { return TSDisplayType::dtValue; }
  virtual TSValueKind ValueKind() const = 0;

 protected:
  TSValue* FValue = nullptr;
};

// How an item display turns its value into text.
TS_ENUM(TSItemTextKind, itkString, itkBoolean, itkDateTime, itkNumber, itkFormattedString)

class TSItemDisplay : public TSValueDisplay {
 public:
  explicit TSItemDisplay(TSDataBlock* ADataBlock) : TSValueDisplay(ADataBlock) { FReadsItemBytes = true; }

  void CreateFetcher() override {}
  TSColumnKind GetColumnKind() const override { return FColumnKind; }
  TSDataType GetDataType() const override { return FDataType; }
  TSItemDisplay* GetExternalLinkDisplay() const override { return FExternalLinkDisplay; }
  qint16 GetSliceId() const override;
  void SetColumnKind(TSColumnKind AKind) override { FColumnKind = AKind; }
  void SetExternalLinkDisplay(TSItemDisplay* ADisplay) override { FExternalLinkDisplay = ADisplay; }
  void SetValue(TSValue* AValue) override;
  TSValueKind ValueKind() const override { return TSValueKind::vkItem; }

  TSItemFetcher* ItemFetcher() const;
  // The raw text of the value; empty unless readable.
  QString GetString() const;
  QString AsString() const;
  bool AsBoolean() const;
  // AsDouble of an item: its bytes read by data type.
  double ItemAsDouble() const;
  TDateTime AsDateTime() const;
  QString AsText() const override;
  QVariant AsVariant(TSExportFormatOptions AExportFormatOptions) const override;
  // The text of the value by the current text kind.
  QString GetText() const;

  TSItemTextKind TextKind = TSItemTextKind::itkString;

 protected:
  TSColumnKind FColumnKind = TSColumnKind::ckNone;
  TSDataType FDataType = TSDataType::dtDouble;
  TSItemDisplay* FExternalLinkDisplay = nullptr;
};

inline double TSDisplay::AsDouble() const {
  if (FReadsItemBytes) return static_cast<const TSItemDisplay*>(this)->ItemAsDouble();
  if (!Fetcher) return NullDouble;
  const TSFetchFlags f = Fetcher->FetchFlags;
  if (f.Contains(TSFetchFlag::ffUndefined)) return NullDouble;
  if (f.Contains(TSFetchFlag::ffNull)) return DisplayStates.Contains(TSDisplayState::dsNullAsZero) ? 0 : NullDouble;
  return Fetcher->AddressDouble();
}

class TSSeekDisplay : public TSItemDisplay {
 public:
  explicit TSSeekDisplay(TSDataBlock* ADataBlock);
  TSDisplay* GetTextExtentDisplay() override;
};

class TSQuantityDisplay : public TSValueDisplay {
 public:
  explicit TSQuantityDisplay(TSDataBlock* ADataBlock);
  ~TSQuantityDisplay() override;

  TSAggregationKind GetAggregationKind() const override { return FAggregationKind; }
  qint8 GetBandId() const override { return FBandId; }
  TSDisplay* GetChildDisplay() const override { return FChildDisplay; }
  TSColumnKind GetColumnKind() const override { return TSColumnKind::ckQuantity; }
  double GetConversionFactor() const override { return FConversionFactor; }
  qint8 GetIntervalId() const override { return FIntervalId; }
  TSIntervalKind GetIntervalKind() const override { return FIntervalKind; }
  TSDisplay* GetParentDisplay() const override { return FParentDisplay; }
  qint8 GetSeasonId() const override { return FSeasonId; }
  qint16 GetSectionId() const override { return FSectionId; }
  TSSectionKind GetSectionKind() const override { return FSectionKind; }
  qint16 GetSliceId() const override { return FSliceId; }
  void SetAggregationKind(TSAggregationKind AKind) override { FAggregationKind = AKind; }
  void SetBandId(qint8 AId) override { FBandId = AId; }
  void SetChildDisplay(TSDisplay* ADisplay) override { FChildDisplay = ADisplay; }
  void SetConversionFactor(double AFactor) override { FConversionFactor = AFactor; }
  void SetIntervalId(qint8 AId) override { FIntervalId = AId; }
  void SetIntervalKind(TSIntervalKind AKind) override { FIntervalKind = AKind; }
  void SetParentDisplay(TSDisplay* ADisplay) override;
  void SetSeasonId(qint8 AId) override { FSeasonId = AId; }
  void SetSectionId(qint16 AId) override { FSectionId = AId; }
  void SetSectionKind(TSSectionKind AKind) override { FSectionKind = AKind; }
  void SetSliceId(qint16 AId) override { FSliceId = AId; }
  void SetValue(TSValue* AValue) override;
  QString FormatDouble(double ADouble) const override;
  bool CanSkipRedundantTotals() const override;
  TSValueKind ValueKind() const override { return TSValueKind::vkQuantity; }

  TSQuantityValue* QuantityValue() const;
  void AcquireParentDisplay();
  void InitFetcherParser();

  TSAggregationLevelKind AggregationLevelKind = TSAggregationLevelKind::alkLower;
  TSFunctionKind FunctionKind = TSFunctionKind::fkNone;
  // By aggregation depth: [0] detail, [1] down.
  TSQuantityDisplay* LowerDisplays[2] = {nullptr, nullptr};
  TSQuantityDisplay* PivotDisplay = nullptr;
  // Not owned: the level's progressive values of the display (set by the sheet).
  TSProgressiveFetchCache* ProgressiveFetchCache = nullptr;
  TSQuantityDisplay* UpDisplay = nullptr;

 protected:
  TSAggregationKind FAggregationKind = TSAggregationKind::dakNone;
  qint8 FBandId = 0;
  TSDisplay* FChildDisplay = nullptr;
  double FConversionFactor = 1.0;
  qint8 FIntervalId = 0;
  TSIntervalKind FIntervalKind = TSIntervalKind::ikRequest;
  TSDisplay* FParentDisplay = nullptr;
  qint8 FSeasonId = 0;
  qint16 FSectionId = 0;
  TSSectionKind FSectionKind = TSSectionKind::sckItem;
  qint16 FSliceId = 0;
};

// A display of one sheet (time groups and calculated fields the sheet adds).
class TSSheetDisplay : public TSQuantityDisplay {
 public:
  using TSQuantityDisplay::TSQuantityDisplay;
  TSSheet* GetSheet() const override { return FSheet; }
  void SetSheet(TSSheet* ASheet) override { FSheet = ASheet; }
  bool IsLinkedTo(const TSSheet* ASheet) const override { return ASheet == FSheet; }

 private:
  TSSheet* FSheet = nullptr;
};

// A display offered as an option of a quantity display's column.
class TSOptionDisplay : public TSDisplay {
 public:
  using TSDisplay::TSDisplay;

  qint8 GetBandId() const override { return MainDisplay ? MainDisplay->GetBandId() : 0; }
  TSDisplay* GetChildDisplay() const override;
  TSColumnKind GetColumnKind() const override { return TSColumnKind::ckQuantity; }
  double GetConversionFactor() const override { return MainDisplay ? MainDisplay->GetConversionFactor() : 1.0; }
  qint8 GetIntervalId() const override { return MainDisplay ? MainDisplay->GetIntervalId() : 0; }
  TSIntervalKind GetIntervalKind() const override {
    return MainDisplay ? MainDisplay->GetIntervalKind() : TSIntervalKind::ikRequest;
  }
  TSDisplay* GetParentDisplay() const override;
  qint8 GetSeasonId() const override { return MainDisplay ? MainDisplay->GetSeasonId() : 0; }
  TSSheet* GetSheet() const override { return MainDisplay ? MainDisplay->GetSheet() : nullptr; }
  TSValue* GetValue() const override { return MainDisplay ? MainDisplay->GetValue() : nullptr; }
  bool IsLinkedTo(const TSSheet* ASheet) const override { return !MainDisplay || MainDisplay->IsLinkedTo(ASheet); }
  QString FormatDouble(double ADouble) const override;
  TSDisplayKind OptionDisplayKind() const override { return Kind; }

  TSQuantityDisplay* MainDisplay = nullptr;

 private:
  TSDisplay* FindRelated(const TSDataBlock* ABlock) const;
};

// The difference of two compared numbers; 0 and undefined when it is not finite.
inline void StoreDifference(double A, double B, double& ABuffer, TSFetchFlags& AFetchFlags) {
  ABuffer = A - B;
  if (!std::isfinite(ABuffer)) {
    ABuffer = 0;
    AFetchFlags = {TSFetchFlag::ffUndefined};
  }
}

class TSCompareDisplay : public TSOptionDisplay {
 public:
  explicit TSCompareDisplay(TSDataBlock* ADataBlock) : TSOptionDisplay(ADataBlock) { FIsCompare = true; }

  qint8 GetSeasonId() const override { return SecondaryDisplay ? SecondaryDisplay->GetSeasonId() : 0; }
  qint16 GetSectionId() const override { return FSectionId; }
  TSSectionKind GetSectionKind() const override { return FSectionKind; }
  qint16 GetSliceId() const override { return FSliceId; }
  void SetMaxDouble(double AValue) override { FMaxDouble = AValue; }
  void SetMinDouble(double AValue) override { FMinDouble = AValue; }
  void SetSectionId(qint16 AId) override { FSectionId = AId; }
  void SetSectionKind(TSSectionKind AKind) override { FSectionKind = AKind; }
  void SetSliceId(qint16 AId) override { FSliceId = AId; }
  void CreateFetcher() override;
  bool CanSkipRedundantTotals() const override;
  TSDisplayType DisplayType() const override { return TSDisplayType::dtCompare; }

  TSQuantityDisplay* SecondaryDisplay = nullptr;
  double FMaxDouble = 0;
  double FMinDouble = 0;

  // The common compare, both operands plain values of this display's record (as
  // PlainRecordValue has them), read where the last resolution found them; false when the
  // fetcher must weigh the operands' own fetches.
  bool FetchPlainOperands(const quint8* ARecord);

 private:
  // Where an operand's value and null bit lie in a record of the block, and the display
  // they were resolved from.
  struct TSPlainOperand {
    const TSDisplay* Display = nullptr;
    int Offset = 0;
    int NullByte = 0;
    quint8 NullMask = 0;
  };
  // Resolves the operands for the current displays, fetchers, cells and states.
  void ResolveOperands();
  // The ratio kinds' compare, out of line: rarer, and a division anyway.
  void StoreRatio(double A, double B);

  qint16 FSectionId = 0;
  TSSectionKind FSectionKind = TSSectionKind::sckCompare;
  qint16 FSliceId = 0;
  // The last resolution. A cell's place in the records is fixed once its stack is
  // prepared, so the resolution holds while the operands are the displays it was made for
  // and the display setup stamp stands; only the null bits are read at every fetch.
  TSPlainOperand FMain, FSecondary;
  quint64 FResolvedStamp = 0;
  double* FResult = nullptr;
  bool FPlain = false;
};

inline bool TSCompareDisplay::FetchPlainOperands(const quint8* ARecord) {
  if (FResolvedStamp != DisplaySetupStamp.load(std::memory_order_relaxed) || MainDisplay != FMain.Display ||
      SecondaryDisplay != FSecondary.Display)
    ResolveOperands();
  if (!FPlain) return false;
  const quint8* nulls = ARecord + DataBlock->IsNullOffset;
  if ((nulls[FMain.NullByte] & FMain.NullMask) | (nulls[FSecondary.NullByte] & FSecondary.NullMask)) return false;
  double a, b;
  std::memcpy(&a, ARecord + FMain.Offset, sizeof a);
  std::memcpy(&b, ARecord + FSecondary.Offset, sizeof b);
  Fetcher->FetchFlags.Clear();
  if (Kind != TSDisplayKind::dkComp) StoreRatio(a, b);
  else StoreDifference(a, b, *FResult, Fetcher->FetchFlags);
  return true;
}

inline bool TSDisplay::FetchRecordCell() {
  const quint8* record = RealRecord(DataBlock);
  if (!record) return false;
  if (const quint8* value = PlainRecordValue(record)) {
    Fetcher->FetchFlags.Clear();
    Fetcher->Address = value;
    return true;
  }
  return FIsCompare && static_cast<TSCompareDisplay*>(this)->FetchPlainOperands(record);
}

class TSStatDisplay : public TSOptionDisplay {
 public:
  using TSOptionDisplay::TSOptionDisplay;

  TSAggregationKind GetAggregationKind() const override;
  qint16 GetSectionId() const override { return MainDisplay ? MainDisplay->GetSectionId() : 0; }
  TSSectionKind GetSectionKind() const override {
    return MainDisplay ? MainDisplay->GetSectionKind() : TSSectionKind::sckItem;
  }
  qint16 GetSliceId() const override { return MainDisplay ? MainDisplay->GetSliceId() : 0; }
  void CreateFetcher() override;
  void AcquireFetcher() override;
  bool CanSkipRedundantTotals() const override;
  TSDisplayType DisplayType() const override { return TSDisplayType::dtStat; }

  TSDisplay* AggregatedDisplay() const { return FAggregatedDisplay; }
  void SetAggregatedDisplay(TSDisplay* ADisplay);

  TSQuantityDisplay* SumDisplay = nullptr;

 private:
  TSDisplay* FAggregatedDisplay = nullptr;
};

class TSCounterDisplay : public TSDisplay {
 public:
  explicit TSCounterDisplay(TSDataBlock* ADataBlock);

  TSAggregationKind GetAggregationKind() const override { return TSAggregationKind::dakCountDistinct; }
  TSColumnKind GetColumnKind() const override { return TSColumnKind::ckCounter; }
  qint16 GetSliceId() const override { return 2; }
  void CreateFetcher() override;
  void AcquireFetcher() override;
  TSDisplayType DisplayType() const override { return TSDisplayType::dtCounter; }
};

class TSSystemDisplay : public TSDisplay {
 public:
  TSSystemDisplay(TSDataBlock* ADataBlock, TSSystemDisplayKind ASystemDisplayKind);

  TSAggregationKind GetAggregationKind() const override;
  void CreateFetcher() override;
  bool CanSkipRedundantTotals() const override { return SystemDisplayKind == TSSystemDisplayKind::sdkNull; }
  TSDisplayType DisplayType() const override { return TSDisplayType::dtSystem; }

  TSSystemDisplayKind SystemDisplayKind;
};

// The display of a block at a position of its Displays.
inline TSDisplay* BlockDisplay(const TSDataBlock* ABlock, std::size_t AIndex) {
  return static_cast<TSDisplay*>(ABlock->Displays[AIndex].get());
}
