// The legacy query import, second half: the response sheets with their levels, chart modes,
// and the slice, column, series, value and sort options of each sheet.
#include <QStringList>

#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "legacy/legacyqueryreader.h"
#include "query/kernelroutines.h"
#include "query/protectedobject.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/dimension.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

// Turns the sheet records of a legacy query into response sheets and their options.
// ReadSheetRecord sends each record code to its reader, and the readers work on shared state:
// ReadSheet makes the current sheet, ReadSliceValue then sets the current value and slice, and the
// header and column records that follow apply to those. Record order therefore decides where a
// setting lands. A setting that cannot be carried over is mostly skipped and noted through
// DropSettings, while a missing sheet, request or response that a reader needs ends the reading
// through Fail.
constexpr quint32 SheetLocaleId = 1040;

// Takes one field of the record and matches it by name; a text that names no value of E gives
// nothing, and the caller decides what that costs.
template <class E>
std::optional<E> NextSheetEnum(TSTagFile& ATagFile) {
  return EnumFromName<E>(ATagFile.NextAnsiString());
}

// Used for slice and sort values. ReadValueOption passes a narrower set of its own, without
// attributes.
const TSLegacyEntityKinds SheetValueKinds{TSEntityKind::ekDimension, TSEntityKind::ekAttribute,
                                          TSEntityKind::ekMeasure};

// The section of a data slice; nothing for the item and link sections.
std::optional<TSSectionKind> LegacyDataSection(TSLegacySectionKind AKind) {
  switch (AKind) {
    case TSLegacySectionKind::sePrimary: return TSSectionKind::sckPrimary;
    case TSLegacySectionKind::seSecondary: return TSSectionKind::sckSecondary;
    case TSLegacySectionKind::seCompare: return TSSectionKind::sckCompare;
    case TSLegacySectionKind::seItem:
    // Both kinds leave the switch and answer nothing. ReadSliceValue then makes no data slice, and
    // ReadSortOption falls back to the item section.
    case TSLegacySectionKind::seLink: break;
  }
  return std::nullopt;
}

// The display kind of a statistic column kind; dkNone for the others.
TSDisplayKind LegacyStatDisplayKind(TSLegacyColumnKind AKind) {
  switch (AKind) {
    case TSLegacyColumnKind::ckRowPerc: return TSDisplayKind::dkPerc;
    case TSLegacyColumnKind::ckProgAbs: return TSDisplayKind::dkCum;
    case TSLegacyColumnKind::ckProgPerc: return TSDisplayKind::dkCumPerc;
    case TSLegacyColumnKind::ckCompareAbs: return TSDisplayKind::dkComp;
    case TSLegacyColumnKind::ckComparePerc: return TSDisplayKind::dkCompPerc;
    default: return TSDisplayKind::dkNone;
  }
}

// Depends on the declaration order of the enumeration: ckRowPerc and whatever is declared after it
// count as statistics, so a new kind must be placed on the proper side of it.
bool IsStatColumnKind(TSLegacyColumnKind AKind) { return Ord(AKind) >= Ord(TSLegacyColumnKind::ckRowPerc); }

}  // namespace

// True means the code was dealt with, even if the record was passed over; false leaves it to the
// caller as no sheet record.
bool TSLegacyQueryReader::ReadSheetRecord(int ACode) {
  // Records about the current sheet that mean nothing before the first sheet.
  static const int SkippedWithoutSheet[] = {6320, 7000, 7010, 7100, 7200, 7300, 7500, 8000, 8200, 8300, 8310};
  // Passed over without marking settings as dropped. The level records 6200, 6210 and 6220 are not
  // in the list, so without a sheet they reach NeedSheet and end the reading.
  if (!FSheet && std::find(std::begin(SkippedWithoutSheet), std::end(SkippedWithoutSheet), ACode) !=
                     std::end(SkippedWithoutSheet))
    return true;
  switch (ACode) {
    case 6000: ReadSheet(); return true;
    case 6100: ReadCurrentSheet(); return true;
    case 6200:
    case 6210:
    case 6220: ReadSheetLevels(ACode); return true;
    case 6300: ReadChartKind(); return true;
    case 6310: ReadChartLook(); return true;
    case 6320: ReadChartPrintout(); return true;
    case 8100: ReadLevelValues(); return true;
    case 8200: ReadMarks(); return true;
    case 8300: ReadSheetPrintout(); return true;
    // Read and dropped: no setting of the current sheet report stands for its bits.
    case 8310: return true;
    case 7000: ReadSliceValue(); return true;
    case 7010: ReadSliceHeader(); return true;
    case 7100: ReadColumns(); return true;
    case 7200: ReadSeriesKinds(); return true;
    case 7300: ReadSeriesLook(); return true;
    case 7500: ReadValueOption(); return true;
    case 8000: ReadSortOption(); return true;
    default: return false;
  }
}

// Fail does not return, so a caller can use the reference without a check of its own.
TSResponseSheet& TSLegacyQueryReader::NeedSheet() {
  if (!FSheet) Fail();
  return *FSheet;
}

void TSLegacyQueryReader::ReadSheet() {
  // The sheet is created in the response and copies its levels from the request, so the records
  // that set up both must have been read before.
  if (!FResponse || !FRequest) Fail();
  FSheet = FResponse->CreateResponseSheet();
  if (!FSheet) Fail();
  FSheet->AcquireScript(FSheet->TabCaptionScript)->SetSourceCode(FTagFile.NextAnsiString(), SheetLocaleId);
  // A sheet shows the request's levels unless its level records say otherwise; left empty,
  // the first run would take it for a sheet whose levels changed and drop its marks.
  FSheet->RequestLevelEntities.Assign(&FRequest->LevelEntities);
  // Both lists start as copies of the request's levels; a later 6200 record replaces this one, a
  // 6210 record the one above.
  FSheet->LevelEntities.Assign(&FRequest->LevelEntities);
  // Takes the protection gathered up to now: a protection record read later does not change this
  // sheet.
  FSheet->ProtectionKinds = FSheetProtection;
  if (TSProtectedObject* chart = FSheet->AcquireChart()) chart->ProtectionKinds = FChartProtection;
  if (FSheet->SheetReport) FSheet->SheetReport->ProtectionKinds = FPrintoutProtection;
  // The value and slice belong to the previous sheet's records. Kept, they would let a column or
  // header record of the new sheet work on an option of the old one.
  FValue = nullptr;
  FSliceOption = nullptr;
  FDescriptionColumns = 0;
}

void TSLegacyQueryReader::ReadCurrentSheet() {
  if (!FResponse) Fail();
  const int count = FResponse->ResponseSheets.Count();
  // With no sheets the upper bound below would be -1, under the lower bound 0, which std::clamp
  // does not allow.
  if (count == 0) return;
  // An index out of range picks the nearest sheet: with three sheets, 7 becomes 2 and -1 becomes
  // 0.
  const int index = std::clamp(FTagFile.NextInteger(), 0, count - 1);
  FResponse->CurrentResponseSheet = static_cast<TSResponseSheet*>(FResponse->ResponseSheets[index]);
}

void TSLegacyQueryReader::ReadSheetLevels(int ACode) {
  TSResponseSheet& sheet = NeedSheet();
  // The record replaces the list instead of adding to it, so the copy made by ReadSheet has to go
  // first.
  if (ACode == 6200) sheet.LevelEntities.Clear();
  if (ACode == 6210) sheet.RequestLevelEntities.Clear();
  // Chart mode is switched off for the sheet's request levels first, so that among them just those
  // named in the record end up with it. The list is taken as it stands now, so a 6210 record
  // counts here only if it came earlier.
  if (ACode == 6220)
    for (TSObject* level : sheet.RequestLevelEntities)
      sheet.AcquireLevelOption(static_cast<TSRepositoryObject*>(level))->LevelModes.ChartMode = false;
  for (const QString& code : RestOfRecord(1)) {
    TSLevelEntity* level = FindLegacyLevelEntity(code, true);
    // A level that exists but is not in the request is left out too. The remaining codes of the
    // record are still read.
    if (!level || !FRequest->LevelEntities.Contains(level)) {
      DropSettings();
      continue;
    }
    switch (ACode) {
      case 6200: sheet.LevelEntities.Add(level); break;
      case 6210:
        sheet.RequestLevelEntities.Add(level);
        // Makes sure the level has an option: ReadSortOption looks one up without creating it, and
        // drops the sort when there is none.
        sheet.AcquireLevelOption(level);
        break;
      default: sheet.AcquireLevelOption(level)->LevelModes.ChartMode = true;
    }
  }
}

// ---- options

TSSliceOption* TSLegacyQueryReader::AcquireLegacySliceOption(TSValue* AValue, TSSectionKind ASectionKind,
                                                             TSSliceKind ASliceKind) {
  // Finds or creates: a second call with the same kind, value and section returns the first option
  // unchanged, so repeated records do not pile up duplicates.
  TSSheetCustomization& customization = *NeedSheet().SheetCustomization;
  if (TSSliceOption* found =
          FindSliceOption(&customization.SliceOptions, ASliceKind, AValue, ASectionKind, 0, TSIntervalKind::ikRequest, 0))
    return found;
  auto* option = new TSSliceOption(&customization);
  // Within the item section the code stands at 0, the description at 1 and the counter at 2,
  // whatever order the records name them in.
  switch (ASliceKind) {
    case TSSliceKind::slkCode: option->LeftPosition = 0; break;
    case TSSliceKind::slkCounter: option->LeftPosition = 2; break;
    case TSSliceKind::slkDescription: option->LeftPosition = 1; break;
    case TSSliceKind::slkQuantity:
      // A quantity keeps its place in the request: the second quantity gets 1. Without a value the
      // position is -1.
      option->LeftPosition = AValue ? FRequest->QuantityEntities.IndexOf(AValue->GetEntity()) : -1;
      break;
  }
  option->IntervalId = 0;
  option->SeasonId = 0;
  option->SectionKind = ASectionKind;
  option->SliceKind = ASliceKind;
  option->Value = AValue;
  option->SetVisible(true);
  return option;
}

void TSLegacyQueryReader::AcquireLegacyColumnOption(TSValue* AValue, TSSectionKind ASectionKind,
                                                    TSDisplayType ADisplayType, TSDisplayKind ADisplayKind,
                                                    int ATopPosition) {
  TSSheetCustomization& customization = *NeedSheet().SheetCustomization;
  // ATopPosition is not part of the look-up, so an option already there keeps the position it was
  // first given.
  if (FindColumnOption(&customization.ColumnOptions, AValue, nullptr, ASectionKind, 0, TSIntervalKind::ikRequest, 0,
                       ADisplayType, ADisplayKind, false))
    return;
  auto* option = new TSColumnOption(&customization);
  option->DisplayType = ADisplayType;
  option->DisplayKind = ADisplayKind;
  option->SectionKind = ASectionKind;
  option->TopPosition = ATopPosition;
  option->Value = AValue;
  // Counted after the option was created under the customization, so columns line up in the order
  // they are read: with three options in the list this gives 2.
  option->LeftPosition = customization.ColumnOptions.Count() - 1;
  option->IntervalId = 0;
  option->SeasonId = 0;
  option->IsLabel = false;
  option->SetVisible(true);
}

void TSLegacyQueryReader::ReadSliceValue() {
  NeedSheet();
  const QString code = FTagFile.NextAnsiString();
  // Passes over one field between the value code and the section.
  FTagFile.IncNextIndex();
  const auto section = NextSheetEnum<TSLegacySectionKind>(FTagFile);
  // An empty code is legal and leaves no current value; only a code that is given but not found
  // counts as a dropped setting.
  FValue = code.isEmpty() ? nullptr : FindLegacyValue(code, SheetValueKinds, true);
  // Cleared before the early return below, so that a record with an unknown section cannot leave
  // the previous slice current.
  FSliceOption = nullptr;
  if (!code.isEmpty() && !FValue) DropSettings();
  if (!section) return DropSettings();
  const auto dataSection = LegacyDataSection(*section);
  // Only the primary, secondary and compare sections get their slice here. For an item or link
  // section it stays empty until a column record creates it from FValue.
  if (dataSection && FValue) FSliceOption = AcquireLegacySliceOption(FValue, *dataSection, TSSliceKind::slkQuantity);
}

void TSLegacyQueryReader::ReadSliceHeader() {
  // The header belongs to the slice that the last slice or column record left current.
  if (!FSliceOption) return DropSettings();
  FSliceOption->AcquireScript(FSliceOption->HeaderScript)->SetSourceCode(FTagFile.NextAnsiString(), SheetLocaleId);
}

void TSLegacyQueryReader::ReadColumns() {
  TSResponseSheet& sheet = NeedSheet();
  // One record lists several column kinds, handled left to right. Each may change the current
  // slice, so a kind can depend on those before it.
  while (FTagFile.NextIndex() < FTagFile.FieldCount()) {
    const auto kind = NextSheetEnum<TSLegacyColumnKind>(FTagFile);
    if (!kind) {
      DropSettings();
      continue;
    }
    using C = TSLegacyColumnKind;
    switch (*kind) {
      case C::ckRowNumber: sheet.AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowRowNumbers); break;
      case C::ckRowCount:
        // The counter slice becomes current, so later kinds in this record and a header record
        // after it refer to it. The code and description kinds below do the same.
        FSliceOption = AcquireLegacySliceOption(FValue, TSSectionKind::sckItem, TSSliceKind::slkCounter);
        AcquireLegacyColumnOption(FValue, TSSectionKind::sckItem, TSDisplayType::dtCounter, TSDisplayKind::dkNone, 0);
        break;
      case C::ckKey:
      case C::ckDsc: {
        const TSSliceKind sliceKind = *kind == C::ckKey ? TSSliceKind::slkCode : TSSliceKind::slkDescription;
        FSliceOption = AcquireLegacySliceOption(FValue, TSSectionKind::sckItem, sliceKind);
        AcquireLegacyColumnOption(FValue, TSSectionKind::sckItem, TSDisplayType::dtValue, TSDisplayKind::dkNone, 0);
        break;
      }
      // On a quantity slice the column takes that slice's section. With no slice yet, a
      // description slice in the item section is made and the count stays as it is; on a
      // description slice already current the count goes up first, from 0 to 1 for instance.
      // ReadSheet resets the count, a new slice value does not.
      case C::ckRowAbs:
        if (!FSliceOption)
          FSliceOption = AcquireLegacySliceOption(FValue, TSSectionKind::sckItem, TSSliceKind::slkDescription);
        else if (FSliceOption->SliceKind == TSSliceKind::slkDescription)
          ++FDescriptionColumns;
        AcquireLegacyColumnOption(FValue, FSliceOption->SectionKind, TSDisplayType::dtValue, TSDisplayKind::dkNone,
                                  FDescriptionColumns);
        break;
      default:
        // A statistic needs the quantity it is computed on.
        if (!FSliceOption) Fail();
        AcquireLegacyColumnOption(FValue, FSliceOption->SectionKind, TSDisplayType::dtStat,
                                  LegacyStatDisplayKind(*kind), 0);
    }
  }
}

void TSLegacyQueryReader::ReadValueOption() {
  TSResponseSheet& sheet = NeedSheet();
  const QString valueCode = FTagFile.NextAnsiString();
  const QString unitCode = FTagFile.NextAnsiString();
  TSValue* value =
      FindLegacyValue(valueCode, TSLegacyEntityKinds{TSEntityKind::ekDimension, TSEntityKind::ekMeasure}, false);
  if (!value) return DropSettings();
  TSMeasurement* measurement = value->GetMeasurement();
  auto* unit = measurement ? static_cast<TSUnitOfMeasurement*>(measurement->UnitOfMeasurements.FindByCode(unitCode))
                           : nullptr;
  // A value without a measurement, or a unit code its measurement does not know, gets no option,
  // and this is not noted as a dropped setting.
  if (!unit) return;
  auto* option = new TSValueOption(sheet.SheetCustomization.get());
  option->SetUnitOfMeasurement(unit);
  option->Value = value;
  // The cast gives null for a dimension, so the compare flag can be set for measures alone.
  const auto* measure = dynamic_cast<const TSMeasure*>(value->GetEntity());
  if (measure && measure->Options.Contains(TSMeasureOption::moComparePerc))
    option->OptionFlags.Include(TSOptionFlag::ofCompareDelta);
}

void TSLegacyQueryReader::ReadSortOption() {
  TSResponseSheet& sheet = NeedSheet();
  // All five fields are read before any is judged, because each read moves on to the next field.
  const QString levelCode = FTagFile.NextAnsiString();
  const QString valueCode = FTagFile.NextAnsiString();
  const auto columnKind = NextSheetEnum<TSLegacyColumnKind>(FTagFile);
  const auto section = NextSheetEnum<TSLegacySectionKind>(FTagFile);
  const auto sortKind = NextSheetEnum<TSLegacySortKind>(FTagFile);
  TSLevelEntity* level = FindLegacyLevelEntity(levelCode, false);
  TSLevelOption* levelOption = level ? FindLevelOption(&sheet.SheetCustomization->LevelOptions, level) : nullptr;
  TSValue* value = nullptr;
  // A row count is sorted by the level's own value, and the value code of the record is ignored.
  if (columnKind == TSLegacyColumnKind::ckRowCount)
    value = level ? level->GetValue() : nullptr;
  else
    value = FindLegacyValue(valueCode, SheetValueKinds, false);
  // A sort is taken over whole or not at all. The level option must already exist, since the new
  // sort option is created under it.
  if (!levelOption || !value || !columnKind || !section || !sortKind) return DropSettings();

  auto* option = new TSSortOption(levelOption);
  option->IntervalId = 0;
  option->SeasonId = 0;
  // The band follows from the section: seCompare gives sckCompare and bkData, while seItem and
  // seLink both give sckItem and bkItem.
  option->SectionKind = LegacyDataSection(*section).value_or(TSSectionKind::sckItem);
  option->BandKind = option->SectionKind == TSSectionKind::sckItem ? TSBandKind::bkItem : TSBandKind::bkData;
  using C = TSLegacyColumnKind;
  switch (*columnKind) {
    case C::ckRowCount: option->DisplayType = TSDisplayType::dtCounter; break;
    case C::ckKey:
    case C::ckDsc:
    case C::ckRowAbs: option->DisplayType = TSDisplayType::dtValue; break;
    default:
      // For example, ckCompareAbs becomes dtStat with dkComp; a kind that is no statistic becomes
      // dtValue with dkNone.
      option->DisplayType = IsStatColumnKind(*columnKind) ? TSDisplayType::dtStat : TSDisplayType::dtValue;
      option->DisplayKind = LegacyStatDisplayKind(*columnKind);
  }
  option->SortOrder =
      *sortKind == TSLegacySortKind::skAscending ? TSSortOrder::soAscending : TSSortOrder::soDescending;
  option->Value = value;
  // A description sort on a dimension sorts by its first attribute, when it has one.
  if (*columnKind == C::ckDsc)
    if (auto* dimension = dynamic_cast<TSDimension*>(value->GetEntity()); dimension && dimension->DimensionAttributes.Count() > 0)
      if (auto* attribute = dynamic_cast<TSValueEntity*>(dimension->DimensionAttributes.Item(0)))
        option->Value = attribute->GetValue();
  option->Open();
}
