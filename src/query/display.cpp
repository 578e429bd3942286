// Displays: life, the once-per-record fetch, and the reading of the fetched value.
#include "query/display.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

#include "data/datacell.h"
#include "foundation/ansi.h"
#include "foundation/dataformatter.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/perioddate.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/fetcherparser.h"
#include "repository/entity.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"

// Fetches the value behind a cell and hands it out as text, number, variant or raw record data.
// AcquireFetcher gives a display its fetcher, Refetch runs it, and the readers then interpret the
// address and flags it left, so a fetch has to come before any reading. In the variants an
// undefined value becomes an invalid QVariant, while a null becomes this valid variant holding
// nullptr, so exports can tell them apart. Displays also look to their relatives in parent and
// child data blocks to decide whether redundant totals may be skipped.
QVariant NullVariant() { return QVariant(QMetaType::fromType<std::nullptr_t>(), nullptr); }

// --- TSDisplay ---

TSDisplay::TSDisplay(TSDataBlock* ADataBlock) : DataBlock(ADataBlock), Id(int(ADataBlock->Displays.size())) {
  // Id was taken from the size before this append, so it equals the display's index: the third
  // display gets Id 2 and stands at Displays[2].
  ADataBlock->Displays.emplace_back(this);
}

TSDisplay::~TSDisplay() = default;

// Calling it again keeps the existing fetcher. A display marked not applicable gets none, which is
// why the readers test Fetcher for null.
void TSDisplay::AcquireFetcher() {
  if (!DisplayStates.Contains(TSDisplayState::dsNotApplicable) && !Fetcher) CreateFetcher();
}

// Runs the fetcher for the current record. The flags are cleared first so that a null or undefined
// state of the previous record does not linger; if CanFetch refuses, flags and value stay as they
// were.
void TSDisplay::Refetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) {
  if (CanFetch()) {
    Fetcher->FetchFlags.Clear();
    try {
      Fetcher->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
    } catch (...) {
      // Only the expression evaluator unwinds; its failure makes the value undefined.
      Fetcher->FetchFlags.Include(TSFetchFlag::ffUndefined);
    }
  }
  // Stamped even when nothing could be fetched or the expression failed, so the outcome stands for
  // this generation. An internal fetch leaves the stamp alone and so does not pass for the
  // ordinary one.
  if (!AIsInternal) FFetchedGeneration = DataBlock->FetchGeneration;
}

// Dummy and undefined values are never readable; a null is readable only when the display treats
// nulls as zero.
bool TSDisplay::CanRead() const {
  if (!Fetcher) return false;
  const TSFetchFlags f = Fetcher->FetchFlags;
  if (f.Contains(TSFetchFlag::ffDummy) || f.Contains(TSFetchFlag::ffUndefined)) return false;
  return !f.Contains(TSFetchFlag::ffNull) || DisplayStates.Contains(TSDisplayState::dsNullAsZero);
}

bool TSDisplay::CanSort() const {
  if (!Fetcher || DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
      DisplayStates.Contains(TSDisplayState::dsNotApplicable))
    return false;
  return Fetcher->CanSort();
}

// For callers that need the scaled number itself. Do not pass the result to FormatDouble of a
// quantity or option display, which applies the factor again: 2500 with factor 0.001 should be
// formatted from 2500 to show 2.5, not from 2.5.
double TSDisplay::AsConvertedDouble() const {
  const double v = AsDouble();
  return DisplayFlags.Contains(TSDisplayFlag::dfApplyConversionFactor) ? v * GetConversionFactor() : v;
}

// Empty without a fetcher or formatter, so a display that was never set up shows nothing.
QString TSDisplay::FormatDouble(double ADouble) const {
  return Fetcher && Fetcher->DataFormatter ? Fetcher->DataFormatter->FormatNumber(ADouble) : QString();
}

QString TSDisplay::AsText() const { return CanRead() ? FormatDouble(AsDouble()) : QString(); }

QVariant TSDisplay::AsVariant(TSExportFormatOptions AExportFormatOptions) const {
  const TSFetchFlags f = FetchFlags();
  if (f.Contains(TSFetchFlag::ffDummy) || f.Contains(TSFetchFlag::ffExtendedVirtual) ||
      f.Contains(TSFetchFlag::ffUndefined))
    return {};
  if (f.Contains(TSFetchFlag::ffNull))
    return DisplayStates.Contains(TSDisplayState::dsNullAsZero) ? QVariant(0.0) : NullVariant();
  // Takes the unconverted number because FormatDouble does its own scaling where a display
  // overrides it.
  if (AExportFormatOptions.Contains(TSExportFormatOption::efoTimeUnitAsString) && Fetcher->DataFormatter &&
      Fetcher->DataFormatter->DataFormatterKind() == TSDataFormatterKind::dfkTime)
    return FormatDouble(AsDouble());
  // Converted, so that the exported number agrees with the one on screen.
  return AsConvertedDouble();
}

// Passes the fetched bytes as they lie in memory together with their data type; a null pointer
// stands for a null value, a missing fetcher or a missing address.
void TSDisplay::FillDataRecord(TSDataRecord& ADataRecord) {
  Fetch(false, false, false);
  const bool isNull = !Fetcher || Fetcher->FetchFlags.Contains(TSFetchFlag::ffNull) || !Fetcher->Address;
  ADataRecord.AddData(isNull ? nullptr : Fetcher->Address, GetDataType());
}

void TSDisplay::FillDataArray(TSDataArray& ADataArray) {
  Fetch(false, false, false);
  const bool isNull = !Fetcher || Fetcher->FetchFlags.Contains(TSFetchFlag::ffNull) || !Fetcher->Address;
  ADataArray.AddData(isNull ? nullptr : Fetcher->Address, GetDataType());
}

// A total can repeat its child only if both agree on being available, extended and applicable.
// Without a child there is nothing to disagree with, and the answer is true.
bool TSDisplay::BaseCanSkipRedundantTotals() const {
  const TSDisplay* child = GetChildDisplay();
  if (!child) return true;
  return child->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ==
             DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) &&
         child->DisplayStates.Contains(TSDisplayState::dsExtended) ==
             DisplayStates.Contains(TSDisplayState::dsExtended) &&
         child->DisplayStates.Contains(TSDisplayState::dsNotApplicable) ==
             DisplayStates.Contains(TSDisplayState::dsNotApplicable);
}

bool TSDisplay::CanSkipRedundantTotals() const { return BaseCanSkipRedundantTotals(); }

// --- TSItemDisplay ---

qint16 TSItemDisplay::GetSliceId() const {
  // Description and optional columns share slice 1; the remaining kinds use slice 0.
  return FColumnKind == TSColumnKind::ckDescription || FColumnKind == TSColumnKind::ckOptional ? 1 : 0;
}

// The cast is unchecked: whatever creates the fetcher of an item display must create a
// TSItemFetcher or a class derived from it.
TSItemFetcher* TSItemDisplay::ItemFetcher() const { return static_cast<TSItemFetcher*>(Fetcher.get()); }

// Takes the data type from the value and adjusts the states and string reading to it. A null value
// is stored, but type and states then stay as they were.
void TSItemDisplay::SetValue(TSValue* AValue) {
  FValue = AValue;
  if (!AValue) return;
  FDataType = AValue->GetDataType();
  if (GetDataTypeKind(FDataType) == TSDataTypeKind::dtkNumber &&
      !DisplayStates.Contains(TSDisplayState::dsNotApplicable))
    DisplayStates.Include(TSDisplayState::dsHasMinMaxDoubles);
  // Only a fetcher that exists by now is adjusted. The string kind must match the way the column's
  // bytes are stored, and types that are not text get iskEmpty.
  if (TSItemFetcher* fetcher = ItemFetcher()) {
    switch (FDataType) {
      case TSDataType::dtChar:
      case TSDataType::dtVarChar: fetcher->StringKind = TSItemStringKind::iskShortString; break;
      case TSDataType::dtLongVarChar: fetcher->StringKind = TSItemStringKind::iskAnsiString; break;
      case TSDataType::dtWideChar:
      case TSDataType::dtWideVarChar: fetcher->StringKind = TSItemStringKind::iskPChar; break;
      default: fetcher->StringKind = TSItemStringKind::iskEmpty; break;
    }
  }
  TextKind = TSItemTextKind::itkString;
  // An abstract period has its dates exported as text: AsVariant looks at this state.
  if (const TSPeriod* period = AValue->GetPeriod(); period && period->IsAbstract())
    DisplayStates.Include(TSDisplayState::dsDateTimeAsString);
}

QString TSItemDisplay::GetString() const { return ItemFetcher() ? ItemFetcher()->GetString() : QString(); }

QString TSItemDisplay::AsString() const { return CanRead() ? GetString() : QString(); }

// Any non-zero byte is true; a missing address reads as false.
bool TSItemDisplay::AsBoolean() const { return Fetcher && Fetcher->Address && *Fetcher->Address != 0; }

// Widens the stored bytes to a double according to the data type. Missing, null and undefined
// values, and types without a number such as text, give NullDouble, which callers must tell from a
// real number.
double TSItemDisplay::ItemAsDouble() const {
  if (!Fetcher || !Fetcher->Address) return NullDouble;
  const TSFetchFlags f = Fetcher->FetchFlags;
  if (f.Contains(TSFetchFlag::ffNull) || f.Contains(TSFetchFlag::ffUndefined)) return NullDouble;
  const quint8* a = Fetcher->Address;
  switch (FDataType) {
    // Read as a signed byte, so a stored 0xFF gives -1 here, while AsBoolean calls it true.
    case TSDataType::dtBoolean: return double(qint8(*a));
    case TSDataType::dtDate:
    case TSDataType::dtInteger: {
      qint32 v;
      // Copying the bytes works at any alignment, which reading through a cast pointer would not.
      // Dates take this branch too, as 32-bit whole numbers.
      std::memcpy(&v, a, 4);
      return v;
    }
    case TSDataType::dtSmallint: {
      qint16 v;
      std::memcpy(&v, a, 2);
      return v;
    }
    case TSDataType::dtDateTime:
    case TSDataType::dtDouble: {
      double v;
      std::memcpy(&v, a, 8);
      return v;
    }
    default: return NullDouble;
  }
}

// Date types convert directly. Other types become a date only through the value's period, whose
// mask says how to read their text; without a period, or when the text does not fit the mask, the
// result is NullDateTime.
TDateTime TSItemDisplay::AsDateTime() const {
  if (!Fetcher || !Fetcher->Address) return NullDateTime;
  const TSFetchFlags f = Fetcher->FetchFlags;
  if (f.Contains(TSFetchFlag::ffNull) || f.Contains(TSFetchFlag::ffUndefined)) return NullDateTime;
  const TSPeriod* period = FValue ? FValue->GetPeriod() : nullptr;
  // Dereferences the period, so each use below tests it first.
  const auto parse = [&](const QString& AText) {
    TDateTime d = NullDateTime;
    return TryStrToPeriodDate(d, AText, period->DataMask, period->GetBeginMonth()) ? d : NullDateTime;
  };
  switch (FDataType) {
    case TSDataType::dtDate:
    case TSDataType::dtDateTime: return AsDouble();
    case TSDataType::dtBoolean: return period ? 0 : NullDateTime;
    case TSDataType::dtInteger:
    case TSDataType::dtSmallint:
    case TSDataType::dtDouble:
      // Seventeen digits keep whole numbers such as 20240315 written in full; with the default six
      // the text would be 2.02403e+07 and would not fit a date mask.
      return period ? parse(QString::number(AsDouble(), 'g', 17)) : NullDateTime;
    default: return period ? parse(GetString()) : NullDateTime;
  }
}

// TextKind picks the formatter method. Without a formatter the plain string is returned, whatever
// the kind.
QString TSItemDisplay::GetText() const {
  const TSDataFormatter* formatter = Fetcher ? Fetcher->DataFormatter : nullptr;
  if (!formatter) return GetString();
  switch (TextKind) {
    case TSItemTextKind::itkString: return GetString();
    case TSItemTextKind::itkBoolean: return formatter->FormatBoolean(AsBoolean());
    case TSItemTextKind::itkDateTime: return formatter->FormatDateTime(AsDateTime());
    case TSItemTextKind::itkNumber: return formatter->FormatNumber(AsDouble());
    case TSItemTextKind::itkFormattedString: return formatter->FormatString(GetString());
  }
  return {};
}

QString TSItemDisplay::AsText() const {
  if (CanRead()) return GetText();
  // An unreadable value still has a text when it is null but not undefined: the label the entity
  // gives to nulls.
  if (Fetcher && Fetcher->FetchFlags.Contains(TSFetchFlag::ffNull) &&
      !Fetcher->FetchFlags.Contains(TSFetchFlag::ffUndefined) && FValue && FValue->GetEntity())
    return FValue->GetEntity()->GetNullLabel();
  return {};
}

// Undefined is tested before null, so a value carrying both flags is exported as an invalid
// variant. Numbers, booleans and dates keep their type unless an option or state asks for text.
QVariant TSItemDisplay::AsVariant(TSExportFormatOptions AExportFormatOptions) const {
  const TSFetchFlags f = FetchFlags();
  if (f.Contains(TSFetchFlag::ffUndefined)) return {};
  if (f.Contains(TSFetchFlag::ffNull)) return NullVariant();
  switch (FDataType) {
    case TSDataType::dtBoolean:
      if (AExportFormatOptions.Contains(TSExportFormatOption::efoBooleanAsString)) return AsText();
      return AsBoolean();
    case TSDataType::dtDate:
    case TSDataType::dtDateTime: {
      if (AExportFormatOptions.Contains(TSExportFormatOption::efoDateTimeAsString) ||
          DisplayStates.Contains(TSDisplayState::dsDateTimeAsString))
        return AsText();
      const TDateTime d = AsDateTime();
      // Dates before the epoch have no spreadsheet serial: they go as text.
      if (d < 0 || d == NullDateTime) return AsText();
      return ToQDateTime(d);
    }
    case TSDataType::dtDouble:
    case TSDataType::dtInteger:
    case TSDataType::dtSmallint: return AsDouble();
    default: return AsText();
  }
}

// --- TSSeekDisplay ---

TSSeekDisplay::TSSeekDisplay(TSDataBlock* ADataBlock) : TSItemDisplay(ADataBlock) { Kind = TSDisplayKind::dkSeek; }

// Falls back to the display itself when there is no fetcher or no lookup display, so the result is
// never null.
TSDisplay* TSSeekDisplay::GetTextExtentDisplay() {
  auto* fetcher = static_cast<TSSeekFetcher*>(Fetcher.get());
  return fetcher && fetcher->LookupDisplay ? fetcher->LookupDisplay : this;
}

// --- TSQuantityDisplay ---

TSQuantityDisplay::TSQuantityDisplay(TSDataBlock* ADataBlock) : TSValueDisplay(ADataBlock) {
  // Assigned as a whole, replacing whatever states were there before the body runs.
  DisplayStates = {TSDisplayState::dsHasMinMaxDoubles};
}

TSQuantityDisplay::~TSQuantityDisplay() = default;

// Null when no value is set or when it is not a quantity value.
TSQuantityValue* TSQuantityDisplay::QuantityValue() const { return dynamic_cast<TSQuantityValue*>(FValue); }

// Links both directions in one step, so the parent knows its child as well. Passing null clears
// only this side.
void TSQuantityDisplay::SetParentDisplay(TSDisplay* ADisplay) {
  FParentDisplay = ADisplay;
  if (ADisplay) ADisplay->SetChildDisplay(this);
}

// Copies the value's null handling into the display's states, where CanRead and AsVariant look for
// it.
void TSQuantityDisplay::SetValue(TSValue* AValue) {
  FValue = AValue;
  if (AValue && AValue->GetValueStates().Contains(TSValueState::vsNullAsZero))
    DisplayStates.Include(TSDisplayState::dsNullAsZero);
}

QString TSQuantityDisplay::FormatDouble(double ADouble) const {
  if (DisplayFlags.Contains(TSDisplayFlag::dfApplyConversionFactor)) ADouble *= FConversionFactor;
  return TSDisplay::FormatDouble(ADouble);
}

// The comparison with the child comes first; after that the kind decides whether a total over a
// single child could differ from it.
bool TSQuantityDisplay::CanSkipRedundantTotals() const {
  if (!BaseCanSkipRedundantTotals()) return false;
  switch (Kind) {
    case TSDisplayKind::dkCalc:
      // A calculated total may be skipped only if it is aggregated by calculation, its expression
      // does not depend on the level, and the fetcher agrees.
      return FAggregationKind == TSAggregationKind::dakCalc && FValue &&
             !FValue->GetExpressionFlags().Contains(TSExpressionFlag::efLevelDependent) && Fetcher &&
             Fetcher->CanSkipRedundantTotals();
    case TSDisplayKind::dkDataCell:
      switch (FAggregationKind) {
        case TSAggregationKind::dakAvg:
        case TSAggregationKind::dakCalc:
        case TSAggregationKind::dakCountDistinct:
        case TSAggregationKind::dakMax:
        case TSAggregationKind::dakMin:
        case TSAggregationKind::dakSum:
          // For the aggregations above, skipping is allowed only when working from the lower level
          // or in the exclusive-higher state; aggregations not listed have no such condition.
          return AggregationLevelKind == TSAggregationLevelKind::alkLower ||
                 DisplayStates.Contains(TSDisplayState::dsExclusiveHigher);
        default: return true;
      }
    case TSDisplayKind::dkGroupCalc:
    case TSDisplayKind::dkGroupList: return Fetcher && Fetcher->CanSkipRedundantTotals();
    default: return true;
  }
}

// Looks in the parent block for the display with the same value, section, season and interval. A
// found parent is kept; if none is found, the next call searches again.
void TSQuantityDisplay::AcquireParentDisplay() {
  if (FParentDisplay || !DataBlock->ParentDataBlock) return;
  SetParentDisplay(FindQuantityDisplay(DataBlock->ParentDataBlock, GetSheet(), FValue, FSectionKind, FSeasonId,
                                       FIntervalKind, FIntervalId));
}

// Does nothing unless both the fetcher and the value have a parser, so it can be called for
// displays without an expression.
void TSQuantityDisplay::InitFetcherParser() {
  TSFetcherParser* parser = Fetcher ? Fetcher->GetFetcherParser() : nullptr;
  TSValueParser* valueParser = FValue ? FValue->GetValueParser() : nullptr;
  if (!parser || !valueParser) return;
  // At the exclusive level the fetcher gets the expanded parser, built by looking up the parsers
  // of other values through the function passed in. Other levels use the value's own parser as it
  // is.
  if (AggregationLevelKind == TSAggregationLevelKind::alkExclusive) {
    parser->InitParser(&valueParser->AcquireExpandedParser(
        [](const TSValue* AValue) -> const TSValueParser* { return AValue ? AValue->GetValueParser() : nullptr; }));
  } else {
    parser->InitParser(valueParser->Parser.get());
  }
}

// --- option displays ---

TSDisplay* TSOptionDisplay::FindRelated(const TSDataBlock* ABlock) const {
  // Matches on all coordinates and on Kind. The result is not stored, so every request for a
  // parent or child searches the block again; a missing block gives null.
  if (!ABlock) return nullptr;
  return FindDisplay(ABlock, GetSheet(), GetValue(), GetSectionKind(), GetSeasonId(), GetIntervalKind(),
                     GetIntervalId(), Kind);
}

TSDisplay* TSOptionDisplay::GetChildDisplay() const { return FindRelated(DataBlock->ChildDataBlock); }

TSDisplay* TSOptionDisplay::GetParentDisplay() const { return FindRelated(DataBlock->ParentDataBlock); }

QString TSOptionDisplay::FormatDouble(double ADouble) const {
  // The parameter is scaled here, so callers pass the number as AsDouble returns it.
  if (DisplayFlags.Contains(TSDisplayFlag::dfApplyConversionFactor)) ADouble *= GetConversionFactor();
  return TSDisplay::FormatDouble(ADouble);
}

void TSCompareDisplay::CreateFetcher() { Fetcher = std::make_unique<TSCompareFetcher>(this); }

// Prepares direct reading of both operands from the record. FPlain ends up true only if this
// display can fetch with a compare fetcher and both operands are plain.
void TSCompareDisplay::ResolveOperands() {
  // Noted before resolving, so a setup change that arrives meanwhile leaves an outdated stamp
  // here.
  FResolvedStamp = DisplaySetupStamp.load(std::memory_order_relaxed);
  // An operand is plain as PlainRecordValue has it, but for its null bit: an available
  // display of this block whose fetcher reads a fixed-width cell kept in no pile.
  const auto resolve = [this](const TSDisplay* ADisplay, TSPlainOperand& AOperand) {
    // Sets the display and resets the offset and null-bit fields, so nothing from an earlier
    // resolution remains when the tests below fail.
    AOperand = {ADisplay};
    const TSDataCell* cell = ADisplay && ADisplay->Fetcher ? ADisplay->Fetcher->RecordCell : nullptr;
    if (!cell || ADisplay->DataBlock != DataBlock || cell->PileOffset >= 0 || cell->IsVarCell() ||
        ADisplay->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable) ||
        ADisplay->DisplayStates.Contains(TSDisplayState::dsNotApplicable))
      return false;
    AOperand.Offset = cell->Offset;
    // One null bit per cell, eight to a byte: cell Id 13 gives byte 1 and bit 5, that is mask 32.
    AOperand.NullByte = cell->Id >> 3;
    AOperand.NullMask = quint8(1u << (cell->Id & 7));
    return true;
  };
  auto* fetcher = dynamic_cast<TSCompareFetcher*>(Fetcher.get());
  // Points into the fetcher's own buffer, so it must be resolved again whenever the fetcher is
  // replaced.
  FResult = fetcher ? &fetcher->Buffer : nullptr;
  // Both calls are made before the results are combined, so the secondary operand is filled in
  // even when the main one is not plain.
  const bool main = resolve(MainDisplay, FMain);
  const bool secondary = resolve(SecondaryDisplay, FSecondary);
  FPlain = fetcher && CanFetch() && main && secondary;
}

void TSCompareDisplay::StoreRatio(double A, double B) {
  // Needs a TSCompareFetcher in place, since the cast does not check; FPlain implies that one is
  // there.
  static_cast<TSCompareFetcher*>(Fetcher.get())->CompareNumbers(A, B);
}

// Both operands must allow the skip as well, as the comparison changes when either does. An
// operand that is not set raises no objection.
bool TSCompareDisplay::CanSkipRedundantTotals() const {
  return BaseCanSkipRedundantTotals() && (!MainDisplay || MainDisplay->CanSkipRedundantTotals()) &&
         (!SecondaryDisplay || SecondaryDisplay->CanSkipRedundantTotals());
}

// The plain, lower and detail forms of a statistic share one aggregation, and CreateFetcher relies
// on this grouping.
TSAggregationKind TSStatDisplay::GetAggregationKind() const {
  switch (Kind) {
    case TSDisplayKind::dkCount:
    case TSDisplayKind::dkCountLower:
    case TSDisplayKind::dkCountDetail: return TSAggregationKind::dakCountDistinct;
    case TSDisplayKind::dkAvg:
    case TSDisplayKind::dkAvgLower:
    case TSDisplayKind::dkAvgDetail: return TSAggregationKind::dakAvg;
    case TSDisplayKind::dkMax:
    case TSDisplayKind::dkMaxLower:
    case TSDisplayKind::dkMaxDetail: return TSAggregationKind::dakMax;
    case TSDisplayKind::dkMin:
    case TSDisplayKind::dkMinLower:
    case TSDisplayKind::dkMinDetail: return TSAggregationKind::dakMin;
    default: return TSAggregationKind::dakNone;
  }
}

void TSStatDisplay::CreateFetcher() {
  auto fetcher = std::make_unique<TSStatFetcher>(this);
  switch (GetAggregationKind()) {
    case TSAggregationKind::dakCountDistinct:
    case TSAggregationKind::dakMax:
    // Count, maximum and minimum are given the data block as their cache block; averages and the
    // remaining kinds go without.
    case TSAggregationKind::dakMin: fetcher->SetCacheDataBlock(DataBlock); break;
    default: break;
  }
  Fetcher = std::move(fetcher);
}

// Also sets up the aggregated display, which might otherwise have no fetcher when the statistic
// needs its values.
void TSStatDisplay::AcquireFetcher() {
  TSDisplay::AcquireFetcher();
  if (FAggregatedDisplay) FAggregatedDisplay->AcquireFetcher();
}

// Together with AcquireFetcher this allows either order: if the fetcher already exists, the new
// display's is acquired now, otherwise when this one's is.
void TSStatDisplay::SetAggregatedDisplay(TSDisplay* ADisplay) {
  FAggregatedDisplay = ADisplay;
  if (Fetcher && ADisplay) ADisplay->AcquireFetcher();
}

// The listed kinds refuse whatever the child looks like; the others leave it to the comparison
// with the child.
bool TSStatDisplay::CanSkipRedundantTotals() const {
  switch (Kind) {
    case TSDisplayKind::dkPercTotal:
    case TSDisplayKind::dkCountLower:
    case TSDisplayKind::dkCountDetail:
    case TSDisplayKind::dkAvgLower:
    case TSDisplayKind::dkAvgDetail:
    case TSDisplayKind::dkMaxLower:
    case TSDisplayKind::dkMaxDetail:
    case TSDisplayKind::dkMinLower:
    case TSDisplayKind::dkMinDetail: return false;
    default: return BaseCanSkipRedundantTotals();
  }
}

// --- counter and system displays ---

TSCounterDisplay::TSCounterDisplay(TSDataBlock* ADataBlock) : TSDisplay(ADataBlock) { Kind = TSDisplayKind::dkCounter; }

void TSCounterDisplay::CreateFetcher() {
  auto fetcher = std::make_unique<TSCounterFetcher>(this);
  // The search may find no such display; AcquireFetcher tests for that.
  fetcher->SystemDisplay =
      static_cast<TSSystemDisplay*>(FindSystemDisplay(DataBlock, TSSystemDisplayKind::sdkDownRecordCount));
  Fetcher = std::move(fetcher);
}

// The counter has no value of its own: it reads the record count through the system display's
// address. That display's fetcher must therefore be acquired before the address can be taken over.
void TSCounterDisplay::AcquireFetcher() {
  TSDisplay::AcquireFetcher();
  auto* fetcher = static_cast<TSCounterFetcher*>(Fetcher.get());
  if (!fetcher || !fetcher->SystemDisplay) return;
  fetcher->SystemDisplay->AcquireFetcher();
  // The pointer is copied, not followed, so it is good only as long as the system display's
  // fetcher keeps the same address.
  if (fetcher->SystemDisplay->Fetcher) fetcher->Address = fetcher->SystemDisplay->Fetcher->Address;
}

TSSystemDisplay::TSSystemDisplay(TSDataBlock* ADataBlock, TSSystemDisplayKind ASystemDisplayKind)
    : TSDisplay(ADataBlock), SystemDisplayKind(ASystemDisplayKind) {
  Kind = TSDisplayKind::dkSystem;
}

// The two record counts present themselves as distinct counts; other system displays have no
// aggregation.
TSAggregationKind TSSystemDisplay::GetAggregationKind() const {
  return SystemDisplayKind == TSSystemDisplayKind::sdkDownRecordCount ||
                 SystemDisplayKind == TSSystemDisplayKind::sdkLowerRecordCount
             ? TSAggregationKind::dakCountDistinct
             : TSAggregationKind::dakNone;
}

void TSSystemDisplay::CreateFetcher() { Fetcher = std::make_unique<TSSystemFetcher>(this); }
