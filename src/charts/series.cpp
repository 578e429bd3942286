// The chart's side of the sheet's series: options, control series, colours, texts,
// formats and styles.
#include "charts/series.h"

#include <algorithm>
#include <iterator>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/legend.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "query/band.h"
#include "query/kernelroutines.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/script.h"

namespace {
// Ties the sheet's series to the series drawn by the control: finds or makes a series' option,
// then copies its format, style and colours to the control series. A series keeps its control
// series as positions in the control, which are checked again at each lookup. AcquireSeriesOption
// attaches the option; the colour, format and style functions only read it and do little or
// nothing while it is null. A series whose sheet is no response sheet has no chart, and the
// functions then fall back to what the option and slice alone can tell.
TSChart* ChartOfSeries(const TSSeries& ASeries) {
  const auto* sheet = dynamic_cast<const TSResponseSheet*>(ASeries.GetSheet());
  return sheet ? GetChart(*sheet) : nullptr;
}

TSResponseSheet* ResponseSheetOfSeries(const TSSeries& ASeries) {
  return dynamic_cast<TSResponseSheet*>(ASeries.GetSheet());
}

// A model for a new option: the datamart's (when the user takes the datamart's
// customization), else the primary section's for a compare or secondary section.
const TSSeriesOption* SeriesOptionModel(const TSSeries& ASeries, const TSSheetCustomization& ACustomization) {
  const TSSection& section = *ASeries.Slice->Section;
  const TSValue* value = ASeries.Slice->Value;
  const TSUserPrefs* prefs = UserPrefs();
  // The datamart's options are searched with season and interval id 0 instead of the section's
  // own. When nothing matches there, the search goes on to the primary section below.
  if (prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoUseSheetCustomization))
    if (const TSSheetCustomization* defaults = DefaultSheetCustomization(ASeries.GetSheet()))
      if (const TSSeriesOption* found = FindSeriesOption(&defaults->SeriesOptions, value, ASeries.Kind, section.Kind, 0,
                                                         section.IntervalKind, 0))
        return found;
  using enum TSSectionKind;
  // Only the section kind is swapped for the primary one; season and interval stay, so the model
  // belongs to the same period. A primary section has no model here and gets the defaults.
  if (section.Kind == sckSecondary || section.Kind == sckCompare || section.Kind == sckSeasonCompare)
    return FindSeriesOption(&ACustomization.SeriesOptions, value, ASeries.Kind, sckPrimary, section.SeasonId,
                            section.IntervalKind, section.IntervalId);
  return nullptr;
}

struct TSSeriesKindDefault {
  TSChartSeriesStyle Style;
  qint32 Period;
};

// Only a data series depends on APies; every other kind starts as a line. The kinds that break out
// of the switch share the last return, with period 0.
TSSeriesKindDefault SeriesKindDefault(TSSeriesKind AKind, bool APies) {
  using enum TSChartSeriesStyle;
  switch (AKind) {
    case TSSeriesKind::skData: return {APies ? cssPie : cssBar, 0};
    case TSSeriesKind::skCumulative:
    case TSSeriesKind::skMomentum: return {cssLine, 1};
    case TSSeriesKind::skMovingAverage: return {cssLine, 2};
    case TSSeriesKind::skAverage:
    case TSSeriesKind::skCurveFitting:
    case TSSeriesKind::skTrend: break;
  }
  return {cssLine, 0};
}

// Without a model: the kind's defaults, the style of the first series already on a
// stacked axis of the same unit, and the chart's formats and look for the style.
void InitNewSeriesOption(TSSeriesOption& AOption, const TSSeries& ASeries, TSChart* AChart) {
  const bool pies = AChart && AChart->Kind() == TSChartKind::ckPies;
  TSSeriesKindDefault defaults = SeriesKindDefault(ASeries.Kind, pies);
  if (AChart && !pies) {
    const TSAxis* axis = AChart->ValueAxisByUnitOfMeasurement(SeriesUnitOfMeasurement(ASeries));
    // Only an axis with a grouping passes on its style, so that a new series stacks with those
    // already there. On an ungrouped axis the kind's default stands.
    if (axis && axis->AxisGroup.Kind != TSAxisGroupKind::agkNone)
      for (const TSSheetObjectOption* object : AOption.GetSheetCustomization()->SeriesOptions) {
        // The cast is unchecked: the list must hold nothing but series options.
        const auto* other = static_cast<const TSSeriesOption*>(object);
        // AOption is already in this list, since its constructor added it, and must not serve as
        // its own example. Options without a series have no axis to compare.
        if (other != &AOption && other->Series && SeriesAxis(*other->Series) == axis) {
          defaults.Style = other->ChartSeriesStyle;
          break;
        }
      }
  }
  if (AChart) {
    // The style must be final by now, as it picks the entries to copy: its family selects the
    // formats and the mark style, its kind the series style.
    const TSChartSeriesFamily family = ChartSeriesStyleToFamily(defaults.Style);
    const TSChartFormat& format = *AChart->AcquireChartFormat(true);
    const TSChartStyle& style = AChart->AcquireChartLook(true)->ChartStyle;
    AOption.SeriesMarkFormat.Assign(&format.SeriesMarkFormats[Ord(family)]);
    AOption.SeriesFormat.Assign(&format.SeriesFormats[Ord(family)]);
    AOption.SeriesMarkStyle.Assign(&style.SeriesMarkStyles[Ord(family)]);
    AOption.SeriesStyle.Assign(&style.SeriesStyles[Ord(ChartSeriesStyleToKind(defaults.Style))]);
  }
  AOption.ChartSeriesStyle = defaults.Style;
  AOption.FunctionPeriod = defaults.Period;
}

TSMarksStyle SeriesMarkKindToMarksStyle(TSSeriesMarkKind AKind) {
  constexpr TSMarksStyle Styles[] = {TSMarksStyle::smsValue,      TSMarksStyle::smsPercent,
                                     TSMarksStyle::smsLabel,      TSMarksStyle::smsLabelValue,
                                     TSMarksStyle::smsLabelPercent, TSMarksStyle::smsSeriesTitle};
  // This checks the number of entries only; their order must follow TSSeriesMarkKind by hand.
  static_assert(std::size(Styles) == EnumCount<TSSeriesMarkKind>());
  return Styles[Ord(AKind)];
}

// The per-kind part of a series style on one control series.
void ApplySeriesKindStyle(const TSSeriesOption& AOption, const TSSeriesStyle& AStyle, bool AShow3D,
                          TSDrawSeries& AChartSeries, double AResolution) {
  const TSChartBackground& background = AStyle.Background;
  // AOption gives only the kind. The looks come from AStyle, which may be the look's style rather
  // than the option's own.
  switch (AOption.ChartSeriesKind()) {
    case TSChartSeriesKind::cskArea:
      AChartSeries.Transparency = AStyle.Transparency;
      Apply(background, AChartSeries.Brush, AResolution);
      Apply(background, AChartSeries.Gradient);
      Apply(AStyle.BorderPen, AChartSeries.BorderPen, AResolution, true);
      Apply(AStyle.LinePen, AChartSeries.LinePen, AResolution, true);
      Apply(AStyle.Pointer, AChartSeries.Pointer, AResolution, true);
      break;
    case TSChartSeriesKind::cskBar:
      AChartSeries.BarStyle = AStyle.BarSeriesStyle;
      // BarStyle is set first because this test reads it. Other bar shapes and backgrounds leave
      // the series' gradient as it was.
      if (AChartSeries.BarStyle == TSBarSeriesStyle::bssBar && background.Kind == TSChartBackgroundKind::cbkGradient)
        Apply(background, AChartSeries.Gradient);
      AChartSeries.BarWidthPercent = AStyle.BarWidthPercent;
      AChartSeries.DepthPercent = AStyle.BarDepthPercent;
      AChartSeries.OffsetPercent = AStyle.BarOffsetPercent;
      AChartSeries.Transparency = AStyle.Transparency;
      Apply(AStyle.BorderPen, AChartSeries.BorderPen, AResolution, true);
      Apply(background, AChartSeries.Brush, AResolution);
      break;
    case TSChartSeriesKind::cskLine:
      // In 3D the background fills the brush and the line pen is hidden; in 2D the pen draws the
      // line and the brush is reset to a plain fill.
      if (AShow3D) {
        Apply(background, AChartSeries.Brush, AResolution);
        AChartSeries.LinePen.Visible = false;
        Apply(AStyle.BorderPen, AChartSeries.BorderPen, AResolution, true);
      } else {
        Apply(AStyle.LinePen, AChartSeries.LinePen, AResolution, false);
        // Colour and visibility follow the Apply call so that they win over the style's pen: a 2D
        // line is shown, in the series colour.
        AChartSeries.LinePen.Color = AChartSeries.Color;
        AChartSeries.LinePen.Visible = true;
        // An image left in the brush, say from an earlier 3D background, would otherwise stay.
        AChartSeries.Brush.ClearImage();
        AChartSeries.Brush.Style = TSDrawBrushStyle::dbsSolid;
        Apply(AStyle.BorderPen, AChartSeries.BorderPen, AResolution, true);
      }
      Apply(AStyle.Pointer, AChartSeries.Pointer, AResolution, true);
      break;
    case TSChartSeriesKind::cskPie:
      if (background.Kind == TSChartBackgroundKind::cbkBrush) {
        Apply(background.Brush, AChartSeries.Brush);
        // Set after the copy, so the slices are filled solid whatever style the background's brush
        // has.
        AChartSeries.Brush.Style = TSDrawBrushStyle::dbsSolid;
      } else {
        AChartSeries.Brush.ClearImage();
        Apply(background, AChartSeries.Brush, AResolution);
      }
      Apply(background, AChartSeries.Gradient);
      Apply(AStyle.BorderPen, AChartSeries.BorderPen, AResolution, true);
      Apply(AStyle.Shadow, AChartSeries.Shadow, AResolution, true);
      break;
    case TSChartSeriesKind::cskPoint:
      // The pointer is the whole point: drawn, and in the series colour.
      Apply(AStyle.Pointer, AChartSeries.Pointer, AResolution, false);
      AChartSeries.Pointer.Color = AChartSeries.Color;
      AChartSeries.Pointer.Visible = true;
      break;
  }
}
}  // namespace

// Positions and axes belong to one build of the chart. Both are dropped together for every series
// of the sheet, so that no lookup reaches into a former build; SeriesAxis gives null until an axis
// is set again.
void ForgetSeriesesOfBuild(const TSResponseSheet& ASheet) {
  for (const auto& band : ASheet.Bands)
    for (const auto& section : band->Sections)
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses) {
          series->ClearChartSerieses();
          series->Axis = nullptr;
        }
}

// The cast is unchecked, so Axis may only ever be given a TSAxis or null.
TSAxis* SeriesAxis(const TSSeries& ASeries) { return static_cast<TSAxis*>(ASeries.Axis); }

// Null when the slice has no value option, so callers must allow for a series without a unit.
TSUnitOfMeasurement* SeriesUnitOfMeasurement(const TSSeries& ASeries) {
  TSValueOption* option = ASeries.Slice->AcquireValueOption();
  return option ? option->GetUnitOfMeasurement() : nullptr;
}

// The first call finds or makes the option and attaches it to the series; later calls return that
// same one. An option is identified by value, series kind, section kind, season, interval kind and
// interval id.
TSSeriesOption* AcquireSeriesOption(TSSeries& ASeries) {
  if (ASeries.SeriesOption) return ASeries.SeriesOption;
  const TSSlice& slice = *ASeries.Slice;
  const TSSection& section = *slice.Section;
  TSSheetCustomization& customization = *ASeries.GetSheet()->SheetCustomization;
  TSSeriesOption* option = FindSeriesOption(&customization.SeriesOptions, slice.Value, ASeries.Kind, section.Kind,
                                            section.SeasonId, section.IntervalKind, section.IntervalId);
  if (!option) {
    // Looked up before the new option exists, as that one joins the same list and could otherwise
    // be met in the search.
    const TSSeriesOption* model = SeriesOptionModel(ASeries, customization);
    option = new TSSeriesOption(&customization);  // joins the customization's options
    if (model) {
      option->Assign(model);
      // A series modelled on another starts hidden, whatever the model's visibility.
      option->SetVisible(false);
    } else {
      InitNewSeriesOption(*option, ASeries, ChartOfSeries(ASeries));
    }
    // The identity is written after Assign, which may have brought the model's: an option copied
    // from the primary section must become, say, a compare one, or the next search for this series
    // would miss it.
    option->Value = slice.Value;
    option->IntervalKind = section.IntervalKind;
    option->IntervalId = static_cast<qint8>(section.IntervalId);
    option->SeasonId = static_cast<qint8>(section.SeasonId);
    option->SectionKind = section.Kind;
    option->SeriesKind = ASeries.Kind;
    option->Position = -1;
    // The colours are cleared as well, so the new series does not keep those of its model or of
    // the chart style.
    option->SeriesStyle.AutomaticColor = clNone;
    option->SeriesStyle.CustomColor = clNone;
  }
  ASeries.SetSeriesOption(option);
  option->Open();
  return option;
}

// Call this right after adding a series to the control, since it records the last position: with
// five series there, it stores 4. An empty control would give -1, which GetChartSeries answers
// with null.
void AddChartSeries(TSSeries& ASeries, const TSTeeChart& ATeeChart) {
  ASeries.ChartSeriesIndexes.push_back(ATeeChart.SeriesCount() - 1);
}

// AChartSeriesIndex counts within this series, the stored number within the control. With
// positions 3 and 7 stored, index 1 means control series 7, and the result is null if the control
// holds only six. Callers must test for null.
TSDrawSeries* GetChartSeries(const TSSeries& ASeries, const TSTeeChart& ATeeChart, int AChartSeriesIndex) {
  if (AChartSeriesIndex < 0 || AChartSeriesIndex >= ASeries.ChartSeriesCount()) return nullptr;
  const int index = ASeries.ChartSeriesIndexes[std::size_t(AChartSeriesIndex)];
  return index >= 0 && index < ATeeChart.SeriesCount() ? &ATeeChart.Series(index) : nullptr;
}

int GetChartSeriesIndex(const TSSeries& ASeries, const TSTeeChart& ATeeChart, const TSDrawSeries* AChartSeries) {
  const int position = ATeeChart.IndexOfSeries(AChartSeries);
  // The reverse lookup: with positions 3 and 7 stored, control position 7 gives 1. A negative
  // position must match nothing, not even a stored -1.
  for (int i = 0; i < ASeries.ChartSeriesCount(); ++i)
    if (position >= 0 && ASeries.ChartSeriesIndexes[std::size_t(i)] == position) return i;
  return -1;
}

TColor GetChartSeriesColor(const TSSeries& ASeries, const TSTeeChart* ATeeChart, const TSDrawSeries* AChartSeries) {
  const TSSeriesOption* option = ASeries.SeriesOption;
  if (!option) return clNone;
  TSSeriesColorKind kind = option->SeriesColorKind;
  // A data series has no master to take a linked colour from (files of older versions
  // can carry one): it is coloured as an automatic one.
  if (kind == TSSeriesColorKind::sckLinked && !ASeries.MasterSeries) kind = TSSeriesColorKind::sckAutomatic;
  const TSChart* chart = ChartOfSeries(ASeries);
  // With one control series per item, an automatic colour comes from the control's palette through
  // the item in Tag. Without a control, a tag or a palette, the option's automatic colour is used.
  if (kind == TSSeriesColorKind::sckAutomatic && chart && chart->HasOneChartSeriesPerItem() && ATeeChart &&
      AChartSeries && AChartSeries->Tag && !ATeeChart->ColorPalette.isEmpty())
    return AChartSeries->Tag->GetPaletteColor(*ATeeChart);
  switch (kind) {
    case TSSeriesColorKind::sckCustom: return option->SeriesStyle.CustomColor;
    case TSSeriesColorKind::sckLinked:
      // The master is asked without a control, so its palette colour is never taken, only its
      // option's. A master that is itself linked passes the question on to its own master; a
      // hidden master gives black.
      return ASeries.MasterSeries->GetVisible() ? GetChartSeriesColor(*ASeries.MasterSeries, nullptr, nullptr)
                                                : clBlack;
    case TSSeriesColorKind::sckAutomatic: break;
  }
  return option->SeriesStyle.AutomaticColor;
}

bool SeriesColorEachPoint(const TSSeries& ASeries) {
  const TSSeriesOption* option = ASeries.SeriesOption;
  if (!option) return false;
  // A linked series follows its master here too. Without a master it goes on to the tests below,
  // like an automatic one.
  if (option->SeriesColorKind == TSSeriesColorKind::sckLinked && ASeries.MasterSeries)
    return SeriesColorEachPoint(*ASeries.MasterSeries);
  // A custom colour is one colour for the whole series, so it overrules both the legend and the
  // style.
  if (option->SeriesColorKind == TSSeriesColorKind::sckCustom) return false;
  bool colorEachPoint = false;
  // A chart legend showing data items decides before the style does: its items on rows need a
  // colour for each point, on columns they rule it out.
  if (const TSChart* chart = ChartOfSeries(ASeries);
      chart && chart->Legends[Ord(TSLegendKind::lkChart)].ForceColorEachPoint(colorEachPoint))
    return colorEachPoint;
  // The style holds one setting per family, so changing the series' family can change the answer.
  return option->SeriesStyle.ColorEachPoint[Ord(option->ChartSeriesFamily())];
}

QString GetSeriesHeader(TSSeries& ASeries, TSLegendKind ALegendKind) {
  const TSChart* chart = ChartOfSeries(ASeries);
  QString result = chart && chart->Legends[Ord(ALegendKind)].ShowLegendItems(TSLegendItemKind::likSlice)
                       ? ASeries.GetCaption()
                       : ASeries.Slice->GetHeader();
  TSSeriesOption* option = ASeries.SeriesOption;
  // The script comes last and works on the text chosen above. Without a response sheet there is no
  // script stack, and that text stands.
  if (option && option->LegendScript)
    if (TSResponseSheet* sheet = ResponseSheetOfSeries(ASeries))
      option->LegendScript->Execute(&sheet->ScriptStack, &ASeries, result, true);
  return result;
}

// At least one series must stay visible, so the last one cannot be hidden, nor can a series
// without a chart.
bool CanHideSeries(const TSSeries& ASeries) {
  const TSChart* chart = ChartOfSeries(ASeries);
  return chart && chart->VisibleSeriesCount() > 1;
}

void ChangeChartSeriesStyle(TSSeries& ASeries, TSTeeChart& ATeeChart, TSChartSeriesStyle AChartSeriesStyle,
                            bool AIsPrimary, bool AForceChange) {
  TSSeriesOption* option = AcquireSeriesOption(ASeries);
  // AForceChange is for control series that may not match the option yet; without it an equal
  // style ends the call.
  if (!AForceChange && option->ChartSeriesStyle == AChartSeriesStyle) return;
  for (int i = 0; i < ASeries.ChartSeriesCount(); ++i)
    if (TSDrawSeries* chartSeries = GetChartSeries(ASeries, ATeeChart, i))
      ATeeChart.ChangeChartSeriesStyle(*chartSeries, AChartSeriesStyle, AIsPrimary);
  // Stored before ApplySeriesStyle, which reads the kind and family from the option and would
  // otherwise style the series as its former kind.
  option->ChartSeriesStyle = AChartSeriesStyle;
  ApplySeriesStyle(ASeries, ATeeChart);
}

void ApplySeriesFormat(TSSeries& ASeries, TSTeeChart& ATeeChart) {
  const TSSeriesOption* option = ASeries.SeriesOption;
  if (!option) return;
  const TSChart* chart = ChartOfSeries(ASeries);
  // With one control series per item, the titles already on the control series are left alone.
  const bool titles = !(chart && chart->HasOneChartSeriesPerItem());
  // Worked out once before the loop, so a legend script runs once per call and not for each
  // control series.
  const QString title = titles ? GetSeriesHeader(ASeries, TSLegendKind::lkChart) : QString();
  const TSSeriesMarkFormat& markFormat = option->SeriesMarkFormat;
  for (int i = 0; i < ASeries.ChartSeriesCount(); ++i) {
    TSDrawSeries* found = GetChartSeries(ASeries, ATeeChart, i);
    if (!found) continue;
    TSDrawSeries& chartSeries = *found;
    if (titles) chartSeries.Title = title;
    if (ASeries.MasterSeries && chartSeries.Function) {
      // Momentum adds its one after the clamp: a stored period of 1 becomes 2, and the highest
      // allowed period ends one above MaxFunctionPeriod. A negative period counts as 0.
      chartSeries.Function->Period =
          std::clamp(option->FunctionPeriod, 0, MaxFunctionPeriod) + (ASeries.Kind == TSSeriesKind::skMomentum ? 1 : 0);
      chartSeries.Function->PeriodAlign = option->FunctionPeriodAlign;
    }
    TSDrawMarks& marks = chartSeries.Marks;
    marks.ArrowVisible = markFormat.Options.Contains(TSSeriesMarkFormatOption::smfoShowCallout);
    marks.MultiLine = markFormat.Options.Contains(TSSeriesMarkFormatOption::smfoMultiLine);
    marks.Style = SeriesMarkKindToMarksStyle(markFormat.SeriesMarkKind);
    marks.SymbolVisible = markFormat.Options.Contains(TSSeriesMarkFormatOption::smfoShowSymbol);
    // Whether marks show at all is an option of the series format; the settings above come from
    // the mark format.
    marks.Visible = option->SeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks);
  }
}

void ApplySeriesStyle(TSSeries& ASeries, TSTeeChart& ATeeChart) {
  const TSSeriesOption* option = ASeries.SeriesOption;
  TSChart* chart = ChartOfSeries(ASeries);
  // Hidden series are skipped here, though ApplySeriesFormat still handles them, so a series needs
  // styling again once it is shown.
  if (!option || !option->GetVisible() || !chart) return;
  // A look set on the control goes before the chart's own. It also decides whether the option's
  // part styles count or only the look's chart style, picked by kind for the series and by family
  // for the marks.
  const TSChartLook& look = ATeeChart.ChartLook ? *ATeeChart.ChartLook : *chart->AcquireChartLook(true);
  const TSSeriesStyle& style = look.ApplyChartPartStyles
                                   ? option->SeriesStyle
                                   : look.ChartStyle.SeriesStyles[Ord(option->ChartSeriesKind())];
  const TSSeriesMarkStyle& markStyle = look.ApplyChartPartStyles
                                           ? option->SeriesMarkStyle
                                           : look.ChartStyle.SeriesMarkStyles[Ord(option->ChartSeriesFamily())];
  const double resolution = ATeeChart.Resolution();
  const bool show3D = chart->AcquireChartFormat(true)->Options.Contains(TSChartFormatOption::cfoShow3D);
  const bool colorEachPoint = SeriesColorEachPoint(ASeries);
  for (int i = 0; i < ASeries.ChartSeriesCount(); ++i) {
    TSDrawSeries* found = GetChartSeries(ASeries, ATeeChart, i);
    if (!found) continue;
    TSDrawSeries& chartSeries = *found;
    // The colour must be set before ApplySeriesKindStyle, which copies it into the pen of a 2D
    // line and the pointer of a point series.
    chartSeries.Color = GetChartSeriesColor(ASeries, &ATeeChart, &chartSeries);
    Apply(markStyle, chartSeries.Marks, resolution, look.FontSizeAdjustment);
    ApplySeriesKindStyle(*option, style, show3D, chartSeries, resolution);
    chartSeries.ColorEachPoint = colorEachPoint;
  }
}
