// The series option of a chart in its stored form: everything the user sets for one series
// (style, colour kind, formats and styles, function period, legend script, position),
// kept in the sheet customization and keyed by value, series kind and section.
#pragma once

#include "formats/chartparts.h"
#include "formats/sheetcustomization.h"
#include "repository/script.h"

class TSSeries;

class TSSeriesOption;

// The longest period of a derived series' function the series dialogs take; a stored
// period is read into 0 to this.
inline constexpr qint32 MaxFunctionPeriod = 1000;

// What a series of each kind may be computed over: the series dialog's two calculation
// choices, the least period and whether its drawing place follows FunctionPeriodAlign.
struct TSSeriesFunctionRule {
  bool All;     // over all items: a period of 0
  bool Period;  // every so many items
  int MinimumPeriod;
  bool Align;
};
constexpr TSSeriesFunctionRule SeriesFunctionRule(TSSeriesKind AKind) {
  switch (AKind) {
    case TSSeriesKind::skData: return {true, false, 1, false};
    case TSSeriesKind::skCumulative: return {false, true, 1, true};
    case TSSeriesKind::skAverage: return {true, true, 1, true};
    case TSSeriesKind::skMovingAverage: return {false, true, 2, false};
    case TSSeriesKind::skCurveFitting: return {true, false, 0, false};
    case TSSeriesKind::skMomentum: return {false, true, 1, false};
    case TSSeriesKind::skTrend: return {true, true, 2, false};
  }
  return {true, false, 1, false};
}
// A period as one of the choices the kind offers: 0 where the kind is computed over all
// items only, at least the least period where it is computed over periods only.
constexpr qint32 FitFunctionPeriod(TSSeriesKind AKind, qint32 APeriod) {
  const TSSeriesFunctionRule rule = SeriesFunctionRule(AKind);
  if (!rule.Period) return 0;
  if (!rule.All || APeriod > 0) return APeriod < rule.MinimumPeriod ? rule.MinimumPeriod : APeriod;
  return 0;
}

// How the sheet model unlinks a series from an option that goes (the series lives above
// this library); the sheet model installs it.
using TSSeriesOptionUnlink = void (*)(TSSeries& ASeries, const TSSeriesOption& AOption);
void SetSeriesOptionUnlink(TSSeriesOptionUnlink AUnlink);

class TSSeriesOption : public TSSheetObjectOption {
  TS_TAGFILE_CLASS(TSSeriesOption, TSSheetObjectOption)

 public:
  // The customization's series options take the new option.
  explicit TSSeriesOption(TSSheetCustomization* AOwner = nullptr);
  // The series linked to the option forgets it.
  ~TSSeriesOption() override;

  TSChartSeriesStyle ChartSeriesStyle = TSChartSeriesStyle::cssBar;
  qint32 FunctionPeriod = 0;  // 0 to MaxFunctionPeriod
  TSFunctionPeriodAlign FunctionPeriodAlign = TSFunctionPeriodAlign::fpaLast;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 IntervalId = 0;
  std::unique_ptr<TSScript> LegendScript;
  qint32 Position = -1;
  qint8 SeasonId = 0;
  // Not owned, never stored: the series linked to the option while its sheet is open.
  TSSeries* Series = nullptr;
  TSSectionKind SectionKind = TSSectionKind::sckPrimary;
  TSSeriesColorKind SeriesColorKind = TSSeriesColorKind::sckAutomatic;
  TSSeriesFormat SeriesFormat;
  TSSeriesKind SeriesKind = TSSeriesKind::skData;
  TSSeriesMarkFormat SeriesMarkFormat;
  TSSeriesMarkStyle SeriesMarkStyle;
  TSSeriesStyle SeriesStyle;
  TSValue* Value = nullptr;

  TSChartSeriesFamily ChartSeriesFamily() const { return ChartSeriesStyleToFamily(ChartSeriesStyle); }
  TSChartSeriesKind ChartSeriesKind() const { return ChartSeriesStyleToKind(ChartSeriesStyle); }
  const TSValue* OptionValue() const override { return Value; }
  // Shown without a place, or shown while a Control key is held, the option goes after
  // every other option of its customization.
  void SetVisible(bool AValue) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
