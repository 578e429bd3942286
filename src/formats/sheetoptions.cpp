// Sheet-model options: construction into their customization's lists and records.
#include "formats/sheetoptions.h"

#include <algorithm>
#include <cmath>

#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"

#include "foundation/storednumber.h"
#include "formats/storedranges.h"
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/value.h"

// Creates, stores and reloads the options of a sheet's bands, sections, slices, columns and
// values, and derives widths, units and display formats from them. An option given a customization
// adds itself to the matching list there, and it reaches values, the datamart and sibling options
// through that customization. WriteTags emits a class's own tags and then its base's, while
// ReadTag takes the tags it knows and hands the rest to its base. Where older files need
// converting, ReadFromTagFile does it after the whole record is read, since the conversion may
// depend on several tags. InternalClose drops the links to the sheet's working objects and leaves
// the stored settings alone.
TS_REGISTER_TAGFILE_CLASS(TSBandOption);
TS_REGISTER_TAGFILE_CLASS(TSSectionOption);
TS_REGISTER_TAGFILE_CLASS(TSSliceOption);
TS_REGISTER_TAGFILE_CLASS(TSColumnOption);
TS_REGISTER_TAGFILE_CLASS(TSValueOption);

namespace {

// The value of a record through the customization's value references; an option outside
// a customization reads none.
void NextOptionValue(TSSheetObjectOption& AOption, TSTagFile& ATagFile, TSValue*& AValue) {
  // The option passes itself along as the object being read, so the customization knows which
  // option the reference belongs to.
  if (TSSheetCustomization* customization = AOption.GetSheetCustomization())
    customization->ReadValueFromFile(ATagFile, &AOption, AValue);
}

void AppendOptionValue(const TSSheetObjectOption& AOption, TSTagFile& ATagFile, int AFileTag, const TSValue* AValue) {
  const TSSheetCustomization* customization = AOption.GetSheetCustomization();
  // Both checks come before the tag is written, so a tag never stands in the file without a value
  // after it. An option without a value simply has no such tag.
  if (!AValue || !customization) return;
  ATagFile.AppendFileTag(AFileTag);
  customization->WriteValueToFile(ATagFile, AValue);
}
}  // namespace

// Maps a record tag to the option class that reads it. The result is already in its owner's list
// when AOwner is given, so the caller must not add it again. Tags of other records, such as custom
// values, item options, pivot entities and sheet styles, give nullptr.
TSSheetObjectOption* CreateSheetObjectOption(int AFileTag, TSSheetCustomization* AOwner) {
  switch (AFileTag) {
    case TSSheetCustomization::BandOptionFileTag: return new TSBandOption(AOwner);
    case TSSheetCustomization::ColumnOptionFileTag: return new TSColumnOption(AOwner);
    case TSSheetCustomization::SectionOptionFileTag: return new TSSectionOption(AOwner);
    case TSSheetCustomization::SliceOptionFileTag: return new TSSliceOption(AOwner);
    case TSSheetCustomization::ValueOptionFileTag: return new TSValueOption(AOwner);
    case TSSheetCustomization::LevelOptionFileTag: return new TSLevelOption(AOwner);
    case TSSheetCustomization::SeriesOptionFileTag: return new TSSeriesOption(AOwner);
    default: return nullptr;
  }
}

// ---- band objects

void TSBandObjectOption::Clear() {
  inherited::Clear();
  HeaderScript.reset();
}

void TSBandObjectOption::WriteTags(TSTagFile& ATagFile) const {
  // Of OptionFlags this class stores just ofHeaderVisible, as a boolean of its own. A new flag
  // that must survive saving needs its own tag here and in ReadTag.
  ATagFile.AppendLocaleString(147, HeaderScript.get());
  ATagFile.AppendBoolean(148, OptionFlags.Contains(TSOptionFlag::ofHeaderVisible));
  inherited::WriteTags(ATagFile);
}

bool TSBandObjectOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The script is obtained through AcquireScript because the pointer may be empty, as it is
    // after Clear.
    case 147: AcquireScript(HeaderScript)->ReadFromTagFile(ATagFile); return true;
    case 148: OptionFlags.Set(TSOptionFlag::ofHeaderVisible, ATagFile.NextBoolean()); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

TSBandOption::TSBandOption(TSSheetCustomization* AOwner) : TSBandObjectOption(AOwner) {
  // Without an owner the option joins no list, and whoever created it has to keep track of it.
  if (AOwner) AOwner->BandOptions.Add(this);
}

void TSBandOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(140, BandKind);
  inherited::WriteTags(ATagFile);
}

bool TSBandOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 140) return inherited::ReadTag(ATagFile, AFileTag);
  NextEnumInto(ATagFile, BandKind);
  return true;
}

// ---- sections

void TSSectionObjectOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(139, OptionFlags.Contains(TSOptionFlag::ofAutoWidth));
  // An empty format leaves no tag, so on reading DisplayFormat keeps whatever it held before.
  if (!DisplayFormat.isEmpty()) ATagFile.AppendString(142, DisplayFormat);
  ATagFile.AppendInteger(146, GridWidth);
  ATagFile.AppendInteger(151, LeftPosition);
  ATagFile.AppendLocaleString(152, LegendScript.get());
  // Four fields share tag 154: section kind, season, interval kind and interval id. ReadTag takes
  // them back in this same order, so the two calls have to change together.
  ATagFile.AppendFileTag(154);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  inherited::WriteTags(ATagFile);
}

bool TSSectionObjectOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 139: OptionFlags.Set(TSOptionFlag::ofAutoWidth, ATagFile.NextBoolean()); return true;
    case 142: DisplayFormat = ATagFile.NextString(); return true;
    case 146: GridWidth = NextIntegerIn(ATagFile, 0, MaxStoredGridWidth); return true;
    // The lower bound is -1 and not 0 as for the width, so a position of -1 survives saving and
    // loading.
    case 151: LeftPosition = NextIntegerIn(ATagFile, -1, MaxStoredPosition); return true;
    case 152: AcquireScript(LegendScript)->ReadFromTagFile(ATagFile); return true;
    case 154: {
      // The season and interval are read as 32-bit numbers and then narrowed to the 8-bit ids kept
      // here; the two kinds are filled in directly.
      qint32 season = 0, interval = 0;
      NextSectionInterval(ATagFile, SectionKind, season, IntervalKind, interval);
      SeasonId = static_cast<qint8>(season);
      IntervalId = static_cast<qint8>(interval);
      return true;
    }
    // This tag and the other long ones below are read but not written by this class. They fill one
    // at a time the fields that tag 154 now holds together.
    case 10700620: IntervalId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 10700630:
      // When no group kind comes back, IntervalKind keeps its current value.
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case 10700810: {
      // The number is taken from the file before the test, so reading moves past it even when it
      // is not used. It counts only while IntervalKind is ikRequest, which makes the result depend
      // on whether tag 10700630 came earlier in the record.
      const qint32 id = ATagFile.NextInteger();
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = static_cast<qint8>(id);
      return true;
    }
    case 10701050: SeasonId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 10701100: NextEnumInto(ATagFile, SectionKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// The widest text a section object keeps as its automatic width: wider texts wrap.
constexpr qint32 MaxScreenTextExtent = 200;

void TSSectionObjectOption::CheckScreenTextExtent(qint32 ATextExtent, bool ASetWidth) {
  // ScreenTextExtent keeps the widest text seen so far, capped at 200. With a stored extent of 120
  // and a grid width of 100, a text of 250 raises the extent to 200, and the width too if
  // ASetWidth and ofAutoWidth are set. A later text of 180 then returns early and changes nothing.
  const qint32 extent = std::min(ATextExtent, MaxScreenTextExtent);
  if (extent <= ScreenTextExtent) return;
  ScreenTextExtent = extent;
  if (ASetWidth && OptionFlags.Contains(TSOptionFlag::ofAutoWidth) && GridWidth < extent) GridWidth = extent;
}

void TSSectionObjectOption::ClearPrinterExtents() {
  // The base resets the single-line extent, the increment, the line height and the wrapping flags.
  // The multi-line extent exists only from this class on, so it is reset here to keep
  // GetPrintoutWidth from mixing old and new measurements.
  inherited::ClearPrinterExtents();
  PrinterMultiLineExtent = 0;
}

qint32 TSSectionObjectOption::GetPrintoutWidth(double AMultiLineWeight) const {
  // Text that cannot wrap needs its full single-line extent, whatever the weight.
  if (!OptionFlags.Contains(TSOptionFlag::ofCanWrapPrintoutText)) return PrinterExtent + PrinterExtentIncrement;
  if (OptionFlags.Contains(TSOptionFlag::ofMinimizeColumnsWidth)) return PrinterMultiLineExtent + PrinterExtentIncrement;
  // The weight moves the width from the single-line extent (0) towards the multi-line one (1).
  // With extents 100 and 60, an increment of 5 and a weight of 0.5, the width is 105 - 20 = 85; a
  // weight of 1 gives 65, the same as ofMinimizeColumnsWidth. Truncating the reduction leaves the
  // column slightly wider rather than too narrow.
  return PrinterExtent + PrinterExtentIncrement -
         qint32(std::trunc((PrinterExtent - PrinterMultiLineExtent) * AMultiLineWeight));
}

void TSSectionObjectOption::SetGridWidth(qint32 AWidth) {
  GridWidth = AWidth;
  // A width other than the measured one ends automatic sizing, so CheckScreenTextExtent no longer
  // widens the column. Setting exactly the measured width leaves the flag as it is and does not
  // switch it on again.
  if (AWidth != ScreenTextExtent) OptionFlags.Exclude(TSOptionFlag::ofAutoWidth);
}

TSSectionOption::TSSectionOption(TSSheetCustomization* AOwner) : TSSectionObjectOption(AOwner) {
  // Section options are labels by construction; the flag is not part of their record, unlike that
  // of columns, which has tag 150.
  IsLabel = true;
  if (AOwner) AOwner->SectionOptions.Add(this);
}

void TSSectionOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(138, ApplyLightAdjustment);
  ATagFile.AppendEnum(144, GridBandKind);
  inherited::WriteTags(ATagFile);
}

bool TSSectionOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 138: ApplyLightAdjustment = ATagFile.NextBoolean(); return true;
    case 144: NextEnumInto(ATagFile, GridBandKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// The sign of the id is dropped: -3 and 3 both give "Sezione 3".
QString CustomSectionDescription(int ASeasonId) { return QStringLiteral("Sezione ") + QString::number(std::abs(ASeasonId)); }

QString TSSectionOption::GetCustomSectionDescription() const { return CustomSectionDescription(SeasonId); }

void TSSectionOption::InternalClose() {
  Section = nullptr;
  inherited::InternalClose();
}

bool TSSectionOption::ReadFromTagFile(TSTagFile& ATagFile) {
  // SectionKind is final only once the whole record is read, so the conversion below has to follow
  // this call. It replaces any GridBandKind that was read.
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // The oldest files had no band style of their own per section: the kind decides.
  if (ATagFile.FileFormatVersion() < Version5000000) {
    switch (SectionKind) {
      case TSSectionKind::sckItem: GridBandKind = TSGridBandKind::gbkItem; break;
      case TSSectionKind::sckPrimary: GridBandKind = TSGridBandKind::gbkPrimary; break;
      case TSSectionKind::sckSecondary: GridBandKind = TSGridBandKind::gbkSecondary; break;
      default: GridBandKind = TSGridBandKind::gbkCompare; break;
    }
  }
  return result;
}

// ---- slices

void TSSliceObjectOption::WriteTags(TSTagFile& ATagFile) const {
  // Slices and columns share this base, so both store their value under tag 158.
  AppendOptionValue(*this, ATagFile, 158, Value);
  inherited::WriteTags(ATagFile);
}

bool TSSliceObjectOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 158) return inherited::ReadTag(ATagFile, AFileTag);
  NextOptionValue(*this, ATagFile, Value);
  return true;
}

TSSliceOption::TSSliceOption(TSSheetCustomization* AOwner) : TSSliceObjectOption(AOwner) {
  IsLabel = true;
  if (AOwner) AOwner->SliceOptions.Add(this);
}

void TSSliceOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(155, SideMode);
  ATagFile.AppendEnum(156, SliceKind);
  inherited::WriteTags(ATagFile);
}

bool TSSliceOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 155: SideMode = ATagFile.NextBoolean(); return true;
    case 156: NextEnumInto(ATagFile, SliceKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Code slices follow the datamart's presentation setting and stay hidden when there is no datamart
// or no presentation. Counter slices are hidden by default, and the remaining kinds are shown.
bool TSSliceOption::IsDefaultVisible() const {
  switch (SliceKind) {
    case TSSliceKind::slkCode: {
      const TSDatamart* datamart = GetDatamart();
      return datamart && datamart->Presentation && datamart->Presentation->ShowCodeSlice;
    }
    case TSSliceKind::slkCounter: return false;
    default: return true;
  }
}

void TSSliceOption::InternalClose() {
  Slices.clear();
  inherited::InternalClose();
}

bool TSSliceOption::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Files before version 7000000 get ofHideInvalid regardless of what the record held, so this
  // must come after the inherited read.
  if (ATagFile.FileFormatVersion() < Version7000000) OptionFlags.Include(TSOptionFlag::ofHideInvalid);
  return result;
}

// ---- columns

TSColumnOption::TSColumnOption(TSSheetCustomization* AOwner) : TSSliceObjectOption(AOwner) {
  if (AOwner) AOwner->ColumnOptions.Add(this);
}

TSColumnOption::~TSColumnOption() = default;

TSList& TSColumnOption::AcquireBlankLevelEntities() {
  // The list is made on first use, so a null pointer means no blank levels and readers must test
  // for it. It is created as not owning: the level entities come from the datamart and must
  // outlive their use here.
  if (!BlankLevelEntities) BlankLevelEntities = std::make_unique<TSList>(false);
  return *BlankLevelEntities;
}

bool TSColumnOption::IsColumnVisible() const {
  // A label column needs two flags: its own visibility and ofDisplayColumnVisible. For other
  // columns the visibility alone decides.
  return GetVisible() && (!IsLabel || OptionFlags.Contains(TSOptionFlag::ofDisplayColumnVisible));
}

bool TSColumnOption::IsDefaultVisible() const {
  // Labels are never shown by default, even when their ColumnKind would be.
  if (IsLabel) return false;
  switch (ColumnKind) {
    case TSColumnKind::ckCode:
    case TSColumnKind::ckCounter:
    case TSColumnKind::ckDescription: return true;
    case TSColumnKind::ckQuantity: return DisplayType != TSDisplayType::dtStat;
    default: return false;  // optional columns; no option is made for ckNone
  }
}

void TSColumnOption::Clear() {
  inherited::Clear();
  // The list is emptied but kept, so a reference obtained from AcquireBlankLevelEntities stays
  // usable.
  if (BlankLevelEntities) BlankLevelEntities->Clear();
}

void TSColumnOption::WriteTags(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  ATagFile.AppendLocaleString(137, AggregateTextScript.get());
  // Blank levels are stored only while ofBlanked is set, each under its own tag 141, and ReadTag
  // adds them back one by one in file order. Levels still in the list while the flag is off are
  // not saved.
  if (OptionFlags.Contains(TSOptionFlag::ofBlanked) && BlankLevelEntities && datamart)
    for (const TSObject* levelEntity : *BlankLevelEntities) {
      ATagFile.AppendFileTag(141);
      datamart->WriteDatamartObjectToFile(ATagFile, static_cast<const TSLevelEntity*>(levelEntity));
    }
  ATagFile.AppendFileTag(143);
  AddDisplayKindAndType(ATagFile, DisplayKind, DisplayType);
  ATagFile.AppendInteger(145, GridLeft);
  ATagFile.AppendBoolean(149, OptionFlags.Contains(TSOptionFlag::ofBlanked));
  ATagFile.AppendBoolean(150, IsLabel);
  if (LevelEntity && datamart) {
    ATagFile.AppendFileTag(153);
    datamart->WriteDatamartObjectToFile(ATagFile, LevelEntity);
  }
  ATagFile.AppendInteger(157, TopPosition);
  inherited::WriteTags(ATagFile);
}

bool TSColumnOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  TSDatamart* datamart = GetDatamart();
  switch (AFileTag) {
    case 137: AcquireScript(AggregateTextScript)->ReadFromTagFile(ATagFile); return true;
    case 141:
      // A blank level that is gone is dropped (the file is marked as changed); the option stays.
      if (auto* levelEntity = datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, nullptr))
                                       : nullptr)
        AcquireBlankLevelEntities().Add(levelEntity);
      return true;
    case 143: NextDisplayKindAndType(ATagFile, DisplayKind, DisplayType); return true;
    case 145: GridLeft = NextIntegerIn(ATagFile, 0, MaxStoredGridLeft); return true;
    case 149: OptionFlags.Set(TSOptionFlag::ofBlanked, ATagFile.NextBoolean()); return true;
    case 150: IsLabel = ATagFile.NextBoolean(); return true;
    // The level belongs to the option's identity, as its value does: when it is gone the
    // option is marked invalid.
    case 153:
      // LevelEntity is replaced in every case: it becomes null without a datamart, or when the
      // object read is not a level entity.
      LevelEntity = datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this)) : nullptr;
      return true;
    case 157: TopPosition = NextIntegerIn(ATagFile, -1, MaxStoredPosition); return true;
    case 10700400:
      // The old display type is only noted here. Converting it needs SectionKind, which may come
      // from a later tag, so ReadFromTagFile does that at the end.
      if (const auto legacy = ATagFile.NextEnum<TSDisplayType6XXXXXX>()) FLegacyDisplayType = Ord(*legacy);
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

bool TSColumnOption::ReadFromTagFile(TSTagFile& ATagFile) {
  // Cleared first so that a type noted in an earlier read of the same option cannot affect this
  // one; -1 means the record had none.
  FLegacyDisplayType = -1;
  const bool result = inherited::ReadFromTagFile(ATagFile);
  if (ATagFile.FileFormatVersion() < Version7000000 && FLegacyDisplayType >= 0)
    ConvertLegacyDisplayType(SectionKind, static_cast<TSDisplayType6XXXXXX>(FLegacyDisplayType), DisplayType,
                             DisplayKind);
  return result;
}

// ---- values

TSValueOption::TSValueOption(TSSheetCustomization* AOwner) : TSSheetObjectOption(AOwner) {
  // On by default, so a record without tag 975 keeps the flag set.
  OptionFlags.Include(TSOptionFlag::ofAssignMeasureCompareDelta);
  if (AOwner) AOwner->ValueOptions.Add(this);
}

TSUnitOfMeasurement* TSValueOption::GetUnitOfMeasurement() const {
  // A unit chosen on the option wins over the value's own. The result is null when there is
  // neither a chosen unit nor a value.
  if (FUnitOfMeasurement) return FUnitOfMeasurement;
  return Value ? Value->GetUnitOfMeasurement() : nullptr;
}

void TSValueOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(975, OptionFlags.Contains(TSOptionFlag::ofAssignMeasureCompareDelta));
  ATagFile.AppendBoolean(976, OptionFlags.Contains(TSOptionFlag::ofCompareDelta));
  // The unit is looked up among the value's measurement's units: the value comes first.
  AppendOptionValue(*this, ATagFile, 978, Value);
  // The tag is written even when no unit was chosen; ReadTag takes a null or empty code as no
  // choice.
  ATagFile.AppendFileTag(977);
  ATagFile.AddObjectCode(FUnitOfMeasurement);
  inherited::WriteTags(ATagFile);
}

bool TSValueOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 975: OptionFlags.Set(TSOptionFlag::ofAssignMeasureCompareDelta, ATagFile.NextBoolean()); return true;
    case 976: OptionFlags.Set(TSOptionFlag::ofCompareDelta, ATagFile.NextBoolean()); return true;
    case 978: NextOptionValue(*this, ATagFile, Value); return true;
    case 977: {
      // Only a value with a measurement has units to choose from; a unit that is gone is
      // dropped (the file is marked as changed) and the value's own serves.
      bool isNull = false;
      const QString code = ATagFile.GetString(ATagFile.NextIndex(), &isNull);
      // Value must already be set at this point, which is why WriteTags puts tag 978 before 977.
      // Without a value, a measurement or a code, FUnitOfMeasurement becomes null and
      // GetUnitOfMeasurement falls back to the value's unit.
      TSMeasurement* measurement = isNull || code.isEmpty() || !Value ? nullptr : Value->GetMeasurement();
      FUnitOfMeasurement = measurement ? static_cast<TSUnitOfMeasurement*>(
                                             measurement->UnitOfMeasurements.ReadObjectRef(ATagFile, nullptr, false))
                                       : nullptr;
      return true;
    }
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

bool TSValueOption::ReadFromTagFile(TSTagFile& ATagFile) {
  // A record that was read in full still counts as failed if the option ended up marked invalid.
  return inherited::ReadFromTagFile(ATagFile) && !States.Contains(TSObjectState::osInvalid);
}

void TSColumnOption::InternalClose() {
  Columns.clear();
  Slice = nullptr;
  inherited::InternalClose();
}

namespace {
TSUnitOfMeasurement* DatamartSystemUnit(const TSValue* AValue, TSSystemObjectKind AKind) {
  // The system units belong to the datamart of the value, so a column without a value gets no
  // count or percentage unit. The cast relies on AKind naming a slot that holds a unit of
  // measurement.
  const TSDatamart* datamart = AValue ? AValue->GetDatamart() : nullptr;
  return datamart ? static_cast<TSUnitOfMeasurement*>(datamart->SystemObjects[std::size_t(Ord(AKind))]) : nullptr;
}

using DK = TSDisplayKind;
// Shared by the choice of unit and the choice of format: averages, maxima and minima keep the
// value's unit and may show a sign.
bool IsAverageOrExtremeKind(TSDisplayKind AKind) {
  switch (AKind) {
    case DK::dkAvg: case DK::dkAvgDetail: case DK::dkAvgLower:
    case DK::dkMax: case DK::dkMaxDetail: case DK::dkMaxLower:
    case DK::dkMin: case DK::dkMinDetail: case DK::dkMinLower: return true;
    default: return false;
  }
}
}  // namespace

TSUnitOfMeasurement* TSColumnOption::GetUnitOfMeasurement() const {
  // The first value option for the same value is asked before the value itself, so a unit the user
  // chose there also applies to the columns showing that value.
  const auto valueUnit = [this]() -> TSUnitOfMeasurement* {
    const TSSheetCustomization* customization = GetSheetCustomization();
    if (customization)
      for (int i = 0; i < customization->ValueOptions.Count(); ++i) {
        // The list is typed by the base class, so this cast depends on ValueOptions holding
        // nothing but TSValueOption objects.
        const auto* option = static_cast<const TSValueOption*>(customization->ValueOptions[i]);
        if (option->Value == Value) return option->GetUnitOfMeasurement();
      }
    return Value ? Value->GetUnitOfMeasurement() : nullptr;
  };
  const auto count = [this] { return DatamartSystemUnit(Value, TSSystemObjectKind::sokCountUnitOfMeasurement); };
  const auto perc = [this] { return DatamartSystemUnit(Value, TSSystemObjectKind::sokPercUnitOfMeasurement); };
  // Amounts keep the value's unit, ratios take the percentage unit and counts the count unit. A
  // comparison shown as dkComp therefore gets the value's unit, and one shown as dkCompPerc gets
  // percent. Combinations not listed have no unit.
  switch (DisplayType) {
    case TSDisplayType::dtCompare:
      if (DisplayKind == DK::dkComp) return valueUnit();
      return DisplayKind == DK::dkCompPerc ? perc() : nullptr;
    case TSDisplayType::dtCounter: return count();
    case TSDisplayType::dtValue: return ColumnKind == TSColumnKind::ckQuantity ? valueUnit() : nullptr;
    case TSDisplayType::dtStat:
      switch (DisplayKind) {
        case DK::dkCount: case DK::dkCountDetail: case DK::dkCountLower: return count();
        case DK::dkCumPerc: case DK::dkDevPerc: case DK::dkIncNextPerc: case DK::dkIncPrevPerc:
        case DK::dkPerc: case DK::dkPercPivot: case DK::dkPercTotal: return perc();
        case DK::dkCum: case DK::dkDev: case DK::dkIncNext: case DK::dkIncPrev: return valueUnit();
        default: return IsAverageOrExtremeKind(DisplayKind) ? valueUnit() : nullptr;
      }
    default: return nullptr;
  }
}

QString TSColumnOption::GetDefaultDisplayFormat(const TSUnitOfMeasurement* AUnit) const {
  QString format;
  const TSMeasurement* measurement = nullptr;
  // A given unit decides the format alone, and the value's format is used only without one. The
  // measurement, and with it the time check, is likewise known only through the unit.
  if (AUnit) {
    format = AUnit->GetDisplayFormat();
    measurement = AUnit->GetMeasurement();
  } else if (Value) {
    format = Value->GetDisplayFormat();
  }
  // An average of whole numbers has decimals, unless it counts time.
  const bool isTime = measurement && measurement->IsTimeMeasurement();
  const bool fractional = DisplayKind == DK::dkAvg || DisplayKind == DK::dkAvgDetail ||
                          DisplayKind == DK::dkAvgLower || DisplayKind == DK::dkDev;
  // Decimals are added before the sign so that both halves of a signed format get them. For dkAvg,
  // a format of "0" becomes "0.00", and with vsShowSign then "+0.00;-0.00".
  if (!format.isEmpty() && !isTime && fractional && !format.contains(u'.')) format += QStringLiteral(".00");
  const bool signedKind = DisplayKind == DK::dkNone || DisplayKind == DK::dkComp || DisplayKind == DK::dkCompPerc ||
                          DisplayKind == DK::dkCum || IsAverageOrExtremeKind(DisplayKind);
  // A format that already contains a semicolon has its own negative part and is left alone.
  // Deviations (dkDev) get decimals above but no sign here.
  if (Value && Value->GetValueStates().Contains(TSValueState::vsShowSign) && signedKind && !format.contains(u';'))
    format = u'+' + format + QStringLiteral(";-") + format;
  return format;
}

void TSValueOption::InternalClose() {
  Slices.clear();
  inherited::InternalClose();
}

void TSGridObjectOption::ClearPrinterExtents() {
  PrinterExtent = PrinterExtentIncrement = PrinterLineHeight = 0;
  // Dropping both flags sends GetPrintoutWidth back to the plain single-line width, which is 0
  // until the texts are measured again.
  OptionFlags.Exclude(TSOptionFlag::ofCanWrapPrintoutText);
  OptionFlags.Exclude(TSOptionFlag::ofMinimizeColumnsWidth);
}
