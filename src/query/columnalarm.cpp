// The alarms of quantity columns: the option made on demand, its limits prepared in the
// unit of the value's data, and the text and kind of an alarmed cell.
#include <cmath>

#include "data/datablock.h"
#include "formats/leveloption.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/sector.h"
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {
// Puts a threshold's formatter in the fetcher's place for one call and always puts the
// fetcher's own back, also when formatting throws.
class TSFormatterSwap {
 public:
  TSFormatterSwap(TSFetcher& AFetcher, TSDataFormatter* AFormatter) : FFetcher(AFetcher), FSaved(AFetcher.DataFormatter) {
    FFetcher.DataFormatter = AFormatter;
  }
  ~TSFormatterSwap() { FFetcher.DataFormatter = FSaved; }
  TSFormatterSwap(const TSFormatterSwap&) = delete;
  TSFormatterSwap& operator=(const TSFormatterSwap&) = delete;

 private:
  TSFetcher& FFetcher;
  TSDataFormatter* FSaved;
};

// How many of the data's unit make one of the unit the limits were entered in. A factor
// that is 0 or not finite cannot convert: the limits are then tested as entered.
double AlarmConversionFactor(const TSUnitOfMeasurement* ADataUnit, const TSUnitOfMeasurement* AOptionUnit) {
  if (!ADataUnit || !AOptionUnit || ADataUnit == AOptionUnit) return 1.0;
  const double factor = ADataUnit->ConversionFactor / AOptionUnit->ConversionFactor;
  if (!std::isfinite(ADataUnit->ConversionFactor) || !std::isfinite(AOptionUnit->ConversionFactor) ||
      AOptionUnit->ConversionFactor == 0 || ADataUnit->ConversionFactor == 0 || !std::isfinite(factor))
    return 1.0;
  return factor;
}
}  // namespace

TSQuantityColumn::~TSQuantityColumn() {
  if (AlarmOption && AlarmOption->QuantityColumn == this) AlarmOption->QuantityColumn = nullptr;
}

bool TSQuantityColumn::CanAlarm() const {
  if (!Display || !Display->CanFetch()) return false;
  const TSDisplayType type = Display->DisplayType();
  if (type != TSDisplayType::dtCompare && type != TSDisplayType::dtValue && type != TSDisplayType::dtStat) return false;
  return Display->OptionDisplayKind() != TSDisplayKind::dkPercPivot;
}

TSAlarmOption* TSQuantityColumn::AcquireAlarmOption() {
  if (AlarmOption) return AlarmOption;
  const TSLevel* level = GetLevel();
  if (!level || !level->LevelOption || !Display) return nullptr;
  auto* option = new TSAlarmOption(level->LevelOption);
  const TSBand* band = GetBand();
  option->BandKind = band ? band->Kind : TSBandKind::bkData;
  option->QuantityColumn = this;
  option->DisplayKind = Display->OptionDisplayKind();
  option->DisplayType = Display->DisplayType();
  option->IntervalKind = Display->GetIntervalKind();
  option->IntervalId = Display->GetIntervalId();
  option->SeasonId = Display->GetSeasonId();
  option->SectionKind = Display->GetSectionKind();
  option->Value = Display->GetValue();
  option->UnitOfMeasurement = GetUnitOfMeasurement();
  option->Open();
  AlarmOption = option;
  return option;
}

void TSQuantityColumn::UpdateAlarmOption() {
  if (!AlarmOption) return;
  AlarmOption->AlarmLimits.clear();
  const TSValue* value = AlarmOption->Value ? AlarmOption->Value : (Display ? Display->GetValue() : nullptr);
  const double factor =
      AlarmConversionFactor(value ? value->GetDataUnitOfMeasurement() : nullptr, AlarmOption->UnitOfMeasurement);
  for (TSAlarmKind kind : {TSAlarmKind::akLowLow, TSAlarmKind::akLow, TSAlarmKind::akHigh, TSAlarmKind::akHighHigh}) {
    const TSAlarmThreshold& threshold = AlarmOption->Threshold(kind);
    if (threshold.Active) AlarmOption->AlarmLimits.push_back({kind, threshold.AlarmOperator, threshold.Limit * factor});
  }
  SortAlarmLimits(AlarmOption->AlarmLimits);
  const TSUnitOfMeasurement* unit = GetUnitOfMeasurement();
  if (!unit) return;
  TSDatamart* datamart = unit->GetDatamart();
  if (!datamart && value) datamart = value->GetDatamart();
  const bool showSign = value && value->GetValueStates().Contains(TSValueState::vsShowSign);
  for (const auto& threshold : AlarmOption->AlarmThresholds)
    threshold->DataFormatter =
        datamart ? datamart->AcquireQuantityFormatter(threshold->GetDisplayFormat(), unit, showSign) : nullptr;
}

QString TSQuantityColumn::GetAlarmText(TSAlarmKind& AAlarmKind) {
  AAlarmKind = TSAlarmKind::akNone;
  if (!AlarmOption || !Display || !Display->CanFetch()) return GetText();
  FetchWithPackStates();
  if (!Display->CanRead()) return GetText();
  // A null value reaches here only when null counts as zero.
  const double value = Display->FetchFlags().Contains(TSFetchFlag::ffNull) ? 0.0 : Display->AsDouble();
  for (const TSAlarmLimit& limit : AlarmOption->AlarmLimits)
    if (limit.IsPassedBy(value)) {
      AAlarmKind = limit.AlarmKind;
      break;
    }
  if (AAlarmKind == TSAlarmKind::akNone) return GetText();
  TSDataFormatter* formatter = AlarmOption->Threshold(AAlarmKind).DataFormatter;
  if (!formatter) return Display->FormatDouble(value);
  TSFormatterSwap swap(*Display->Fetcher, formatter);
  return Display->FormatDouble(value);
}
