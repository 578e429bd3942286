// Measures, measurements and units: kinds and functions, calculation and exclusivity
// parameters, the flags a formula passes on, and conversions between units.
#include "repository/measure.h"

#include <set>

#include "foundation/dataformatter.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entityparser.h"
#include "repository/family.h"
#include "repository/period.h"
#include "repository/value.h"

// Turns the tagged properties of measures, measurements and units into linked objects and back,
// and derives from them how values aggregate and convert. A measure takes its formula as text
// while it is read; the names in it are resolved in InternalOpen, which refuses a cycle before it
// opens the measures named and merges their flags. The presence of CalcParams or ExclusiveParams
// is itself the calculated or exclusive state, so creating or releasing them switches the measure.
// Units add themselves to the measurement that owns them, and that measurement holds the one
// pointer telling which unit is the default.
TSAggregationKind FunctionKindToAggregationKind(TSFunctionKind AFunctionKind) {
  using A = TSAggregationKind;
  switch (AFunctionKind) {
    case TSFunctionKind::fkAvg: return A::dakAvg;
    case TSFunctionKind::fkCalc: return A::dakCalc;
    case TSFunctionKind::fkCount: return A::dakSum;  // counts are summed above the base level
    case TSFunctionKind::fkCountDistinct: return A::dakCountDistinct;
    case TSFunctionKind::fkMax: return A::dakMax;
    case TSFunctionKind::fkMin: return A::dakMin;
    case TSFunctionKind::fkNone: return A::dakNone;
    case TSFunctionKind::fkSum: return A::dakSum;
  }
  // Reached by a value that matches no case, which then does not aggregate.
  return A::dakNone;
}

// ---- TSMeasure -------------------------------------------------------------------------

TSMeasure::TSMeasure(TSObject* AOwner) : TSValueEntity(AOwner) {
  SetDataType(TSDataType::dtDouble);
  SetSize(8);
  States.Include(TSObjectState::osDataTyped);
  // Any other owner, or none, leaves the measure out of every library list.
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Measures.Add(this);
}

TSMeasure::~TSMeasure() = default;

// Leaving mkCalculated discards the formula with its resolved lists. FunctionKind is not touched
// here, so a caller that changes the kind sets it separately, as ReadPropertyFromFile does.
void TSMeasure::SetKind(TSMeasureKind AKind) {
  FKind = AKind;
  if (AKind == TSMeasureKind::mkCalculated)
    AcquireCalcParams();
  else
    ReleaseCalcParams();
}

// Setting true on a measure that is already exclusive keeps its parameters; false drops them all,
// the level included.
void TSMeasure::SetExclusive(bool AExclusive) {
  if (AExclusive)
    AcquireExclusiveParams();
  else
    ReleaseExclusiveParams();
}

// Creates the parameters on the first call and returns the same object afterwards. Calling it
// makes GetCalculated true even though FKind stays as it was. The reference is valid until
// ReleaseCalcParams.
TSCalcParams& TSMeasure::AcquireCalcParams() {
  if (!CalcParams) CalcParams = std::make_unique<TSCalcParams>();
  return *CalcParams;
}

TSExclusiveParams& TSMeasure::AcquireExclusiveParams() {
  if (!ExclusiveParams) ExclusiveParams = std::make_unique<TSExclusiveParams>();
  return *ExclusiveParams;
}

// Null both for a measure that is not exclusive and for one whose level is of another class, such
// as a period.
TSDimension* TSMeasure::GetExclusiveDimension() const {
  return ExclusiveParams ? dynamic_cast<TSDimension*>(ExclusiveParams->LevelEntity) : nullptr;
}

TSPeriod* TSMeasure::GetExclusivePeriod() const {
  return ExclusiveParams ? dynamic_cast<TSPeriod*>(ExclusiveParams->LevelEntity) : nullptr;
}

// A plain measure is summable only with fkSum, so a count answers false. For a formula the stored
// setting can be overruled by efNotSummable, which InternalOpen may add; the answer can therefore
// turn from true to false when the measure opens.
bool TSMeasure::GetSummable() const {
  if (!CalcParams) return FunctionKind == TSFunctionKind::fkSum;
  return CalcParams->Summable && !CalcParams->ExpressionFlags.Contains(TSExpressionFlag::efNotSummable);
}

TSAggregationKind TSMeasure::GetAggregationKind() const {
  return FunctionKindToAggregationKind(CalcParams ? TSFunctionKind::fkCalc : FunctionKind);
}

QString TSMeasure::GetDescription() const {
  const QString description = GetTreeDescription();
  return description.isEmpty() ? GetCode() : description;
}

void TSMeasure::UpdateCalcParams() {
  TSLibrary* library = GetLibrary();
  // Without a library there is nothing to resolve the formula against, and the lists keep what
  // they held.
  if (!CalcParams || !library) return;
  library->UpdateExpressionEntities(CalcParams->Expression, CalcParams->LevelEntities, CalcParams->LevelEntitiesTags,
                                    CalcParams->Measures, CalcParams->MeasureTags, CalcParams->ExpressionFlags);
}

// Required measures come before the measures that need them; AVisiting keeps a cyclic
// formula from being followed again.
static void AddRequired(const TSMeasure& AMeasure, TSList& AMeasureList, std::set<const TSMeasure*>& AVisiting) {
  if (!AMeasure.CalcParams) return;
  // Marked before the loop, so a formula leading back here finds the measure in the set and stops.
  AVisiting.insert(&AMeasure);
  for (TSObject* item : AMeasure.CalcParams->Measures) {
    auto* measure = static_cast<TSMeasure*>(item);
    // A measure already in the list is not followed either, so a caller that fills the list
    // beforehand must also have put in what those measures need.
    if (AMeasureList.Contains(measure) || AVisiting.contains(measure)) continue;
    AddRequired(*measure, AMeasureList, AVisiting);
    // Added after the recursive call, which gives the order. With A = B + C and B = C + 1,
    // starting from A first follows B, which adds C, then adds B; the C named by A is skipped as
    // present, and the list ends as C, B.
    AMeasureList.Add(measure);
  }
}

// The measure itself is not added, even when a cycle leads back to it. The formulas are used as
// last resolved: UpdateCalcParams is not called here, so measures not yet updated contribute only
// what their lists already hold.
void TSMeasure::AddRequiredMeasures(TSList& AMeasureList) const {
  std::set<const TSMeasure*> visiting;
  AddRequired(*this, AMeasureList, visiting);
}

// Walks the formulas with an explicit stack and looks only for this measure. If A needs B, and B
// and C need each other, the answer for A is false; that loop is found when the check runs on B or
// C.
bool TSMeasure::IsCyclic() {
  std::set<const TSMeasure*> seen;
  std::vector<const TSMeasure*> pending{this};
  while (!pending.empty()) {
    const TSMeasure* measure = pending.back();
    pending.pop_back();
    // A measure without a formula needs no others, so the path ends here.
    if (!measure->CalcParams) continue;
    for (TSObject* item : measure->CalcParams->Measures) {
      auto* required = static_cast<TSMeasure*>(item);
      if (required == this) return true;
      // Each measure is pushed once at most, which ends the walk even when the formulas loop among
      // themselves without reaching this measure.
      if (!seen.insert(required).second) continue;
      // The measures named have not necessarily been opened yet.
      required->UpdateCalcParams();
      // Pushed only after its formula is resolved, because the next round reads its Measures.
      pending.push_back(required);
    }
  }
  return false;
}

bool TSMeasure::InternalOpen() {
  if (CalcParams) {
    // Must come first: IsCyclic resolves the formulas of the measures it meets but takes this
    // measure's own list as it stands, and the loop below reads the same list.
    UpdateCalcParams();
    if (IsCyclic()) {
      // Following such a formula would never end: the measure cannot be used.
      States.Include(TSObjectState::osInvalid);
      // The message goes out and the method returns before any named measure is opened and before
      // the base class opens this one.
      NotifyEvent(9838, {GetDescription()});
      return false;
    }
    for (TSObject* item : CalcParams->Measures) {
      auto* measure = static_cast<TSMeasure*>(item);
      // Opened before its flags are read, since opening is what completes them. In this way flags
      // climb from the lowest formula to the top one.
      measure->Open();
      if (measure->CalcParams) CalcParams->ExpressionFlags |= measure->CalcParams->ExpressionFlags;
      // A formula is no more summable than its parts: one average among sums is enough to rule it
      // out. An exclusive part rules it out too, unless this measure is exclusive itself.
      if (!measure->GetSummable() || (!GetExclusive() && measure->GetExclusive()))
        CalcParams->ExpressionFlags.Include(TSExpressionFlag::efNotSummable);
    }
    // Taken after the loop, so flags passed up by the named measures count as much as those of
    // this formula. Level dependence always prevents summing; efExclusive does so only when this
    // measure is not exclusive.
    const TSExpressionFlags flags = CalcParams->ExpressionFlags;
    if (flags.Contains(TSExpressionFlag::efLevelDependent) ||
        (!GetExclusive() && flags.Contains(TSExpressionFlag::efExclusive)))
      CalcParams->ExpressionFlags.Include(TSExpressionFlag::efNotSummable);
  }
  return inherited::InternalOpen();
}

std::unique_ptr<TSValue> TSMeasure::NewValue() { return std::make_unique<TSMeasureValue>(GetDatamart()); }

void TSMeasure::Clear() {
  inherited::Clear();
  ReleaseCalcParams();
  ReleaseExclusiveParams();
}

bool TSMeasure::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // The base class gets each tag first; a true result means that the tag is dealt with.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  TSLibrary* library = GetLibrary();
  TSDatamart* datamart = GetDatamart();
  const int version = ATagFile.FileFormatVersion();
  // One tag per option, at the first tag plus the option's ordinal: 631 is 629 + 2, moComparePerc.
  // Reordering the options changes the meaning of saved files, and a seventh would land on 635,
  // which is MeasureSummableFileTag.
  if (AFileTag >= MeasureFirstOptionFileTag && AFileTag < MeasureFirstOptionFileTag + int(EnumCount<TSMeasureOption>())) {
    Options.Set(static_cast<TSMeasureOption>(AFileTag - MeasureFirstOptionFileTag), ATagFile.NextBoolean());
    return true;
  }
  switch (AFileTag) {
    case MeasureKindFileTag:
      // When NextEnum yields no value the kind stays as it was, and the tag still counts as
      // handled.
      if (const auto kind = ATagFile.NextEnum<TSMeasureKind>()) {
        SetKind(*kind);
        if (*kind == TSMeasureKind::mkCalculated) FunctionKind = TSFunctionKind::fkCalc;
      }
      return true;
    case MeasureExpressionFileTag: {
      QString expression = ATagFile.NextString();
      if (version < 7000000) expression = RenameLegacySystemTags(expression);
      // Acquiring the parameters makes the measure calculated. For files up to version 7001000 an
      // empty expression is therefore passed over, so that it does not turn a plain measure into a
      // formula; for later versions an empty formula is kept as such.
      if (version > 7001000 || !expression.isEmpty()) AcquireCalcParams().Expression = expression;
      return true;
    }
    case MeasureSummableFileTag:
      if (CalcParams) CalcParams->Summable = ATagFile.NextBoolean();
      return true;
    case MeasureFamilyFileTag:
      // The reference is looked up among the library's families, so a measure outside a library
      // gets none.
      Family = library ? static_cast<TSFamily*>(library->Families.ReadObjectRef(ATagFile, this, false)) : nullptr;
      return true;
    case MeasureFunctionKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSFunctionKind>()) FunctionKind = *kind;
      return true;
    case MeasureExclusiveFileTag:
      // False releases parameters read so far, which is why the writer puts this tag ahead of the
      // individual parameters.
      SetExclusive(ATagFile.NextBoolean());
      return true;
    case MeasureAggregateHighersFileTag:
      // This tag and the other parameter tags below create the parameters if needed, so any of
      // them makes the measure exclusive by itself.
      AcquireExclusiveParams().AggregateHighers = ATagFile.NextBoolean();
      return true;
    case MeasureAggregationKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSAggregationKind>()) AcquireExclusiveParams().AggregationKind = *kind;
      return true;
    case MeasureAggregationLevelKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSAggregationLevelKind>())
        AcquireExclusiveParams().AggregationLevelKind = *kind;
      return true;
    case MeasureAllowLowersFileTag:
      AcquireExclusiveParams().AllowLowers = ATagFile.NextBoolean();
      return true;
    case MeasureExclusiveLevelFileTag:
      // An object that is not a level entity becomes null instead of being kept under the wrong
      // type.
      AcquireExclusiveParams().LevelEntity =
          datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this)) : nullptr;
      return true;
    case MeasureMeasurementFileTag:
      Measurement =
          library ? static_cast<TSMeasurement*>(library->Measurements.ReadObjectRef(ATagFile, this, false)) : nullptr;
      return true;
    case MeasureUnitFileTag:
    case MeasureDisplayUnitFileTag: {
      TSUnitOfMeasurement* unit = nullptr;
      // Units are searched in the measurement's own list, so the measurement must have been read
      // before. Without one the unit is set to null.
      if (Measurement)
        unit = static_cast<TSUnitOfMeasurement*>(Measurement->UnitOfMeasurements.ReadObjectRef(ATagFile, this, false));
      (AFileTag == MeasureUnitFileTag ? DataUnitOfMeasurement : DisplayUnitOfMeasurement) = unit;
      return true;
    }
    case MeasureScalarLevelFileTag:
      ScalarLevelEntity =
          datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this)) : nullptr;
      return true;
    case LegacyMeasureAggrFunctionFileTag:
      if (const auto kind = ATagFile.NextEnum<TSAggrFunctionKind>()) {
        // Indexed by the ordinal of TSAggrFunctionKind and so in its order: afkCount, ordinal 1,
        // gives fkCount. The two enums do not match one to one, as TSFunctionKind also has fkCalc
        // and fkNone, so a plain cast would not do.
        static constexpr TSFunctionKind Functions[] = {TSFunctionKind::fkAvg, TSFunctionKind::fkCount,
                                                       TSFunctionKind::fkCountDistinct, TSFunctionKind::fkMax,
                                                       TSFunctionKind::fkMin, TSFunctionKind::fkSum};
        FunctionKind = Functions[Ord(*kind)];
      }
      return true;
    case LegacyMeasureCalculatedFileTag:
      SetKind(ATagFile.NextBoolean() ? TSMeasureKind::mkCalculated : TSMeasureKind::mkFamily);
      // Replaces any function read before this tag. For a calculated measure it has no effect on
      // the aggregation, since GetAggregationKind looks at CalcParams first.
      if (version < 5000000) FunctionKind = TSFunctionKind::fkSum;
      return true;
    default:
      return false;
  }
}

void TSMeasure::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // Written before the formula properties because reading it creates the CalcParams that the
  // summable flag is stored in.
  ATagFile.AppendEnum(MeasureKindFileTag, FKind);
  if (CalcParams) {
    ATagFile.AppendString(MeasureExpressionFileTag, CalcParams->Expression);
    ATagFile.AppendBoolean(MeasureSummableFileTag, CalcParams->Summable);
  } else {
    // The family is saved for mkFamily only; a measure of another kind reads back without one.
    if (FKind == TSMeasureKind::mkFamily) ATagFile.AppendObject(MeasureFamilyFileTag, Family);
    ATagFile.AppendEnum(MeasureFunctionKindFileTag, FunctionKind);
  }
  ATagFile.AppendBoolean(MeasureExclusiveFileTag, GetExclusive());
  if (ExclusiveParams) {
    ATagFile.AppendBoolean(MeasureAggregateHighersFileTag, ExclusiveParams->AggregateHighers);
    // Without AggregateHighers these two are left out, and a measure read back has the defaults
    // dakSum and alkExclusive.
    if (ExclusiveParams->AggregateHighers) {
      ATagFile.AppendEnum(MeasureAggregationKindFileTag, ExclusiveParams->AggregationKind);
      ATagFile.AppendEnum(MeasureAggregationLevelKindFileTag, ExclusiveParams->AggregationLevelKind);
    }
    ATagFile.AppendBoolean(MeasureAllowLowersFileTag, ExclusiveParams->AllowLowers);
    ATagFile.AppendFileTag(MeasureExclusiveLevelFileTag);
    if (const TSDatamart* datamart = GetDatamart())
      datamart->WriteDatamartObjectToFile(ATagFile, ExclusiveParams->LevelEntity);
    else
      ATagFile.AddInteger(NullObjectRefFileTag);
  }
  // Has to precede the two unit references below, which the reader resolves through this
  // measurement.
  ATagFile.AppendObject(MeasureMeasurementFileTag, Measurement);
  // Options that are off are written as well: four of them are on in a new measure, and a missing
  // tag would leave them on when read back.
  for (const TSMeasureOption option : EnumValues<TSMeasureOption>())
    ATagFile.AppendBoolean(MeasureFirstOptionFileTag + Ord(option), Options.Contains(option));
  ATagFile.AppendObject(MeasureUnitFileTag, DataUnitOfMeasurement);
  ATagFile.AppendObject(MeasureDisplayUnitFileTag, DisplayUnitOfMeasurement);
  if (ScalarLevelEntity) {
    ATagFile.AppendFileTag(MeasureScalarLevelFileTag);
    if (const TSDatamart* datamart = GetDatamart()) datamart->WriteDatamartObjectToFile(ATagFile, ScalarLevelEntity);
  }
}

// ---- TSMeasurement ---------------------------------------------------------------------

TSMeasurement::TSMeasurement(TSObject* AOwner) : TSGuideObject(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Measurements.Add(this);
}

// The body runs before the members are destroyed, so the pointer is gone by the time the list
// releases its units.
TSMeasurement::~TSMeasurement() { FDefaultUnitOfMeasurement = nullptr; }

// Recognised by its code alone, not by the kinds of its units.
bool TSMeasurement::IsTimeMeasurement() const {
  return GetCode() == GetSystemObjectCode(TSSystemObjectKind::sokTimeMeasurement);
}

// The new unit has already joined UnitOfMeasurements through its constructor, so it belongs to the
// list and not to the caller. Other kinds give null.
TSRepositoryObject* TSMeasurement::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  return ARepositoryObjectKind == TSRepositoryObjectKind::rokUnitOfMeasurement ? new TSUnitOfMeasurement(this)
                                                                                : nullptr;
}

void TSMeasurement::Clear() {
  inherited::Clear();
  // The default points into the list emptied next, and would otherwise outlive its unit.
  FDefaultUnitOfMeasurement = nullptr;
  UnitOfMeasurements.Clear();
}

bool TSMeasurement::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != MeasurementUnitFileTag) return false;
  // The constructor hands the unit to the list. It needs its owner before it is read, because the
  // default flag in the file is stored in the measurement.
  auto* unit = new TSUnitOfMeasurement(this);
  ATagFile.NextTagFileObject(*unit);
  return true;
}

void TSMeasurement::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  for (TSObject* item : UnitOfMeasurements) {
    auto* unit = static_cast<TSUnitOfMeasurement*>(item);
    // Units marked osInternal are not saved.
    if (!unit->States.Contains(TSObjectState::osInternal)) ATagFile.AppendTagFileObject(MeasurementUnitFileTag, unit);
  }
}

// ---- TSUnitOfMeasurement ---------------------------------------------------------------

TSUnitOfMeasurement::TSUnitOfMeasurement(TSObject* AOwner) : TSLocalizedObject(AOwner) {
  if (auto* measurement = dynamic_cast<TSMeasurement*>(AOwner)) measurement->UnitOfMeasurements.Add(this);
}

TSUnitOfMeasurement::~TSUnitOfMeasurement() = default;

void TSUnitOfMeasurement::SetKind(TSUnitOfMeasurementKind AKind) {
  FKind = AKind;
  using K = TSUnitOfMeasurementKind;
  // One week is the reference quantity of the time kinds.
  switch (AKind) {
    // Each factor counts units in a week: 7 days, 7 * 24 = 168 hours, 168 * 60 = 10080 minutes,
    // 10080 * 60 = 604800 seconds.
    case K::umkDays: ConversionFactor = 7; break;
    case K::umkHours: ConversionFactor = 168; break;
    case K::umkHundredthsOfAnHour: ConversionFactor = 16800; break;
    case K::umkMinutes: ConversionFactor = 10080; break;
    case K::umkSeconds: ConversionFactor = 604800; break;
    case K::umkWeeks: ConversionFactor = 1; break;
    // Keeps the current factor, which for a generic unit comes from the file or the caller.
    case K::umkGeneric: break;
  }
}

TSMeasurement* TSUnitOfMeasurement::GetMeasurement() const { return dynamic_cast<TSMeasurement*>(Owner); }

bool TSUnitOfMeasurement::GetIsDefault() const {
  const TSMeasurement* measurement = GetMeasurement();
  return measurement && measurement->GetDefaultUnitOfMeasurement() == this;
}

void TSUnitOfMeasurement::SetIsDefault(bool AValue) {
  TSMeasurement* measurement = GetMeasurement();
  // Clearing the flag on a unit that is not the default stops here; otherwise it would take the
  // default away from another unit. Setting it needs no prior clearing, since the measurement
  // holds a single pointer.
  if (!measurement || AValue == GetIsDefault()) return;
  measurement->SetDefaultUnitOfMeasurement(AValue ? this : nullptr);
}

bool TSUnitOfMeasurement::IsCustom() const {
  // The datamart owns its custom measurement directly, not through the library.
  const TSMeasurement* measurement = GetMeasurement();
  return measurement && dynamic_cast<TSDatamart*>(measurement->Owner);
}

double TSUnitOfMeasurement::AsConvertedDouble(const TSUnitOfMeasurement* AUnitOfMeasurement, double ADouble) const {
  if (!AUnitOfMeasurement || AUnitOfMeasurement == this) return ADouble;
  // Dividing by the source factor gives reference quantities, and multiplying by this unit's
  // factor gives the result: 90 minutes in hours is 90 * 168 / 10080 = 1.5. Nothing checks that
  // both units belong to the same measurement.
  return ADouble * ConversionFactor / AUnitOfMeasurement->ConversionFactor;
}

// No space is put between the two: "12" with the symbol "kg" gives "12kg", or "kg12" as a prefix.
// A wanted space must be part of the symbol.
QString TSUnitOfMeasurement::FormatWithSymbol(const QString& AString) const {
  return Options.Contains(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix) ? GetSymbol() + AString
                                                                             : AString + GetSymbol();
}

QString TSUnitOfMeasurement::GetDisplayFormat() const {
  // A format set on the unit wins over the default built from its kind and locale.
  const QString format = GetPlayGroundStringText(DisplayFormatPlayGroundString.get());
  if (!format.isEmpty()) return format;
  using K = TSUnitOfMeasurementKind;
  using F = TSDataFormatType;
  // Indexed by the ordinal of the kind. The assertion below checks only the length, so a change in
  // the order of the enum must be repeated here by hand.
  static constexpr F FormatTypes[] = {F::dftDays, F::dftFloat, F::dftHours, F::dftHundredthsOfAnHour,
                                      F::dftMinutes, F::dftSeconds, F::dftWeeks};
  static_assert(std::size(FormatTypes) == EnumCount<K>());
  // The active locale is the fallback; the datamart's active localization replaces it when there
  // is one.
  int localeId = static_cast<int>(GetActiveLocaleId());
  if (const TSDatamart* datamart = GetDatamart())
    if (const TSLocalization* localization = datamart->GetActiveLocalization())
      localeId = static_cast<int>(localization->GetLocaleId());
  return GetDefaultDisplayFormat(FormatTypes[Ord(FKind)], localeId, 0, true, TSPeriodScale::psDay, false);
}

void TSUnitOfMeasurement::SetDisplayFormat(const QString& AFormat) {
  SetPlayGroundText(DisplayFormatPlayGroundString, AFormat);
}

QString TSUnitOfMeasurement::GetSeriesValueFormat() const {
  // Time kinds use whole numbers here even if the unit has a display format of its own.
  return FKind == TSUnitOfMeasurementKind::umkGeneric ? GetDisplayFormat() : QStringLiteral("#,##0");
}

QString TSUnitOfMeasurement::GetSymbol() const { return GetPlayGroundStringText(SymbolPlayGroundString.get()); }

void TSUnitOfMeasurement::SetSymbol(const QString& ASymbol) { SetPlayGroundText(SymbolPlayGroundString, ASymbol); }

void TSUnitOfMeasurement::UpdateSystemTexts(const TSSystemObjectTexts& ATexts, quint32 ALocaleId) {
  inherited::UpdateSystemTexts(ATexts, ALocaleId);
  // Stores the text under the given locale, whereas SetDisplayFormat and SetSymbol name none.
  SetPlayGroundText(DisplayFormatPlayGroundString, ATexts.DisplayFormat, ALocaleId);
  SetPlayGroundText(SymbolPlayGroundString, ATexts.Symbol, ALocaleId);
}

void TSUnitOfMeasurement::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(DisplayFormatPlayGroundString, false);
  ReleasePlayGroundString(SymbolPlayGroundString, false);
}

bool TSUnitOfMeasurement::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  // Points at the member a text tag fills, so that the current and legacy tags of both texts share
  // the reading code after the switch.
  std::unique_ptr<TSPlayGroundString>* text = nullptr;
  bool legacy = false;
  switch (AFileTag) {
    case UnitConversionFactorFileTag:
      ConversionFactor = ATagFile.NextDouble();
      return true;
    case UnitIsDefaultFileTag:
      SetIsDefault(ATagFile.NextBoolean());
      return true;
    case UnitKindFileTag:
      // For a time kind this also sets the factor, which is not in the file.
      if (const auto kind = ATagFile.NextEnum<TSUnitOfMeasurementKind>()) SetKind(*kind);
      return true;
    case UnitShowSymbolAsPrefixFileTag:
      Options.Set(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix, ATagFile.NextBoolean());
      return true;
    case UnitDisplayFormatFileTag: text = &DisplayFormatPlayGroundString; break;
    case UnitSymbolFileTag: text = &SymbolPlayGroundString; break;
    case LegacyUnitDisplayFormatFileTag: text = &DisplayFormatPlayGroundString; legacy = true; break;
    case LegacyUnitSymbolFileTag: text = &SymbolPlayGroundString; legacy = true; break;
    default: return false;
  }
  if (legacy)
    ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(*text));
  else
    AcquirePlayGroundString(*text)->ReadFromTagFile(ATagFile);
  ReleasePlayGroundString(*text, true);
  return true;
}

void TSUnitOfMeasurement::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // A unit saves either its factor or its kind. The kind of a time unit brings its factor back
  // through SetKind, and a unit read without a kind stays umkGeneric.
  if (FKind == TSUnitOfMeasurementKind::umkGeneric) ATagFile.AppendDouble(UnitConversionFactorFileTag, ConversionFactor);
  ATagFile.AppendLocaleString(UnitDisplayFormatFileTag, DisplayFormatPlayGroundString.get());
  // Units written with false do no harm on reading, as SetIsDefault then leaves the default of
  // another unit alone.
  ATagFile.AppendBoolean(UnitIsDefaultFileTag, GetIsDefault());
  if (FKind != TSUnitOfMeasurementKind::umkGeneric) ATagFile.AppendEnum(UnitKindFileTag, FKind);
  ATagFile.AppendBoolean(UnitShowSymbolAsPrefixFileTag, Options.Contains(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix));
  ATagFile.AppendLocaleString(UnitSymbolFileTag, SymbolPlayGroundString.get());
}
