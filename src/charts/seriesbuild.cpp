// Building the control's series from the response sheet's slices and series options,
// their stacking, and the switch to the columns of a drill-down level.
#include <algorithm>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "foundation/dataformatter.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {
// Pies can show data series only, while a chart with axes takes every kind. Both the numbering of
// positions and the choice of options ask here, so the two agree on which options count.
bool ChartKindShowsSeriesKind(TSChartKind AChartKind, TSSeriesKind ASeriesKind) {
  return AChartKind != TSChartKind::ckPies || ASeriesKind == TSSeriesKind::skData;
}

// Runs its action when the scope ends, also through an exception.
template <typename F>
class TSSeriesBuildClosing {
 public:
  // The action is kept by value, but a lambda that captures by reference still needs its variables
  // alive when the scope ends, so the guard has to be declared after them.
  explicit TSSeriesBuildClosing(F AAction) : FAction(std::move(AAction)) {}
  ~TSSeriesBuildClosing() { FAction(); }
  // A copy would run the action a second time.
  TSSeriesBuildClosing(const TSSeriesBuildClosing&) = delete;
  TSSeriesBuildClosing& operator=(const TSSeriesBuildClosing&) = delete;

 private:
  F FAction;
};

// The data series of the first chartable slice, nullptr when none.
TSSeries* FirstChartableDataSeries(const TSResponseSheet& ASheet) {
  // A slice is reached only when its band, its section and the slice itself can be charted. A
  // chartable slice without a data series does not end the search, which goes on with the next
  // slice.
  for (const auto& band : ASheet.Bands) {
    if (!band->CanChart()) continue;
    for (const auto& section : band->Sections) {
      if (!section->CanChart()) continue;
      for (const auto& slice : section->Slices) {
        if (!slice->CanChart()) continue;
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData) return series.get();
      }
    }
  }
  return nullptr;
}

// Gives an empty string when the display has no fetcher or the fetcher has no formatter.
// SetCurrentLevel takes an empty value format as the sign to fall back on the unit's display
// format.
QString DisplaySeriesValueFormat(const TSDisplay& ADisplay) {
  const TSDataFormatter* formatter = ADisplay.Fetcher ? ADisplay.Fetcher->DataFormatter : nullptr;
  return formatter ? formatter->GetSeriesValueFormat() : QString();
}
}  // namespace

// Hands out the lowest palette entry still free and marks it taken. With entries 0 and 1 taken,
// the caller gets palette[2] and bit 2 is cleared. UpdateChartSerieses must have sized and filled
// FreeColors before, or no entry counts as free.
TColor TSChart::TakePaletteColor(TSTeeChart& ATeeChart, const TSSeriesOption* AOption) {
  const QList<TColor>& palette = ATeeChart.ColorPalette;
  // An empty palette would also make the remainder at the end divide by zero.
  if (palette.isEmpty()) return clBlack;
  for (int i = 0; i < ATeeChart.FreeColors.Size() && i < palette.size(); ++i)
    if (ATeeChart.FreeColors.GetBit(i)) {
      ATeeChart.FreeColors.SetBit(i, false);
      return palette[i];
    }
  // Every colour is taken: the palette goes round again by the option's place.
  const auto found = std::find(FBuildSeriesOptions.begin(), FBuildSeriesOptions.end(), AOption);
  // With a palette of 8 colours the option at place 10 gets palette[2]. An option that is not in
  // the build's list counts as place 0.
  const int place = found == FBuildSeriesOptions.end() ? 0 : int(found - FBuildSeriesOptions.begin());
  return palette[place % palette.size()];
}

// Throws away the control's series and makes them again from the sheet. The steps depend on their
// order: options are chosen before colours are reserved, colours before series are made, and all
// series exist before formats, legends and axis kinds are settled.
void TSChart::UpdateChartSerieses(TSTeeChart& ATeeChart) {
  // The guard runs on each way out: without a sheet, at the early return of pie charts, at the
  // normal end and when a step throws. The chart thus gets its format, look and update flags in
  // all these cases.
  const TSSeriesBuildClosing closing([&] {
    // The list holds bare pointers and serves only the palette places of the running build, so it
    // must not outlast it.
    FBuildSeriesOptions.clear();
    ApplyChartFormat(ATeeChart, true);
    ApplyChartLook(ATeeChart);
    using enum TSChartUpdateAction;
    for (TSChartUpdateAction action : {cuaChartRect, cuaData, cuaLegendItems, cuaLegendRect, cuaScale, cuaScripts})
      ATeeChart.ChartUpdateActions.Include(action);
  });
  TSResponseSheet* sheet = ResponseSheet();
  // Without a sheet the build stops before the control is cleared, so only the closing action does
  // any work.
  if (!sheet) return;
  const TSChartKind chartKind = AcquireChartFormat(true)->ChartKind;
  const bool axes = HasAxes();
  // 1. The build starts afresh.
  VisibleSeriesOptions.Clear();
  // In pivot mode this closes after the first option shown, and later visible options are switched
  // off.
  bool pivotGateOpen = true;
  // Becomes true once a series stands on an axis with a stacking group. From then on it matters on
  // which value axis a control series is created.
  bool stacked = false;
  bool hasPrimaryUnit = false;
  TSUnitOfMeasurement* primaryUnit = nullptr;  // nullptr with hasPrimaryUnit: values without unit
  if (TSChartLayout* layout = ATeeChart.ChartLayout) {
    layout->InitAxesLabels();
    layout->InitAxesLimits();
    layout->InitUniformPiesRadius();
  }
  // 2. No series keeps control series of the last build.
  ForgetSeriesesOfBuild(*sheet);
  MasterSerieses.Clear();
  // The sheet's series have dropped their records by now, so none of them refers to a control
  // series that is freed here.
  ATeeChart.Clear();
  // 3. Options in position order; the placed ones the chart can show numbered from 0.
  TSListOf<TSSheetObjectOption>& options = sheet->SheetCustomization->SeriesOptions;
  // The renumbering below hands out numbers in list order, so it keeps the user's order only on a
  // sorted list.
  options.Sort(CompareSeriesOptionsByPosition);
  qint32 next = 0;
  for (TSSheetObjectOption* object : options) {
    auto* option = static_cast<TSSeriesOption*>(object);
    // Positions -1, 2, 5, 7, where the option at 5 cannot be shown in pies, become -1, 0, 5, 1.
    // Unplaced options and those of a kind not shown keep their number.
    if (option->Position >= 0 && ChartKindShowsSeriesKind(chartKind, option->SeriesKind)) option->Position = next++;
  }
  // 4. Axes start empty and hidden.
  for (TSObject* object : Axes) {
    auto* axis = static_cast<TSAxis*>(object);
    axis->Serieses.Clear();
    // The flag marks the axes in use: steps 8 and 10 set it again, and step 11 deletes each axis
    // that still lacks it.
    axis->States.Exclude(TSObjectState::osActive);
  }
  for (TSDrawAxis* chartAxis : ATeeChart.ChartAxes)
    if (chartAxis) chartAxis->Visible = false;
  // 5. The options shown: at most two units on axes, one option in pivot mode.
  std::vector<TSSeriesOption*> collected;
  const auto collect = [&](TSSeriesOption* AOption) {
    // A master can come in through its slave and again through its own option, but must be built
    // only once.
    if (std::find(collected.begin(), collected.end(), AOption) == collected.end()) collected.push_back(AOption);
  };
  std::vector<const TSUnitOfMeasurement*> units;
  for (TSSheetObjectOption* object : options) {
    auto* option = static_cast<TSSeriesOption*>(object);
    // An option without an opened series gives up its automatic colour, so it does not hold a
    // palette entry while it is not shown.
    if (!option->States.Contains(TSObjectState::osOpened) || !option->Series) {
      if (option->SeriesColorKind == TSSeriesColorKind::sckAutomatic) option->SeriesStyle.AutomaticColor = clNone;
      continue;
    }
    if (!option->GetVisible() || !ChartKindShowsSeriesKind(chartKind, option->SeriesKind)) continue;
    // The option is switched off, not just passed over, so that its visible state agrees with what
    // the chart shows.
    if (!pivotGateOpen) {
      option->SetVisible(false);
      continue;
    }
    TSSeries& series = *option->Series;
    // A null unit, for values without unit, counts as a unit like the others. With kilograms and
    // pieces already shown, a series without unit is switched off, while another one in kilograms
    // still gets in.
    const TSUnitOfMeasurement* unit = SeriesUnitOfMeasurement(series);
    const bool knownUnit = std::find(units.begin(), units.end(), unit) != units.end();
    if (chartKind != TSChartKind::ckPies && !knownUnit && units.size() >= 2) {
      option->SetVisible(false);  // an axis chart never shows more than two units
      continue;
    }
    if (!knownUnit) units.push_back(unit);
    collect(option);
    // A slave is computed from its master's values, so the master is collected even when its own
    // option is hidden. Step 10 then builds its control series but leaves it out of
    // VisibleSeriesOptions.
    if (series.MasterSeries) collect(AcquireSeriesOption(*series.MasterSeries));
    if (sheet->PivotMode) pivotGateOpen = false;
  }
  // 6. The master series, in collected order.
  for (TSSeriesOption* option : collected)
    if (option->Series && !option->Series->MasterSeries) MasterSerieses.AddUnique(option->Series);
  // 7. Nothing to show: the first chartable slice.
  if (MasterSerieses.IsEmpty())
    if (TSSeries* series = FirstChartableDataSeries(*sheet)) {
      // The option has to be made visible as well, because step 10 lists only visible options in
      // VisibleSeriesOptions.
      TSSeriesOption* option = AcquireSeriesOption(*series);
      option->SetVisible(true);
      MasterSerieses.Add(series);
      collect(option);
    }
  // 8. The item axis.
  if (axes) {
    // A null unit passed to AcquireAxis asks for the item axis; value axes come from
    // AcquireValueAxis, where null is a valid unit. The active flag keeps the axis from being
    // deleted in step 11.
    TSAxis* itemAxis = AcquireAxis(nullptr);
    itemAxis->AxisScale.Options.Set(TSAxisScaleOption::asoInverted, chartKind == TSChartKind::ckHorizontal);
    itemAxis->States.Include(TSObjectState::osActive);
  }
  // 9. Palette colours that visible options hold already are taken.
  std::stable_sort(collected.begin(), collected.end(),
                   [](const TSSeriesOption* A, const TSSeriesOption* B) { return A->Position < B->Position; });
  // The sorted order is the order in which series are made and colours handed out, and
  // TakePaletteColor counts places in it. The sort is stable, so options with equal positions stay
  // as they were collected.
  FBuildSeriesOptions = collected;
  ATeeChart.FreeColors.SetSize(int(ATeeChart.ColorPalette.size()));
  ATeeChart.FreeColors.SetBits(true);
  // All colours already held are reserved before any series is made. Otherwise a new option early
  // in the list could take a colour that a later one has: if the second option holds entry 0, a
  // new first option gets entry 1.
  for (TSSeriesOption* option : collected) {
    TColor& color = option->SeriesStyle.AutomaticColor;
    if (!option->GetVisible()) {
      // Only a master collected for its slave can be hidden here. It reserves no entry and is
      // given a colour when its control series is made.
      color = clNone;
    } else if (color != clNone) {
      // A colour that is not in the palette gives -1; the option keeps it and no entry is
      // reserved.
      const int index = int(ATeeChart.ColorPalette.indexOf(color));
      if (index >= 0 && index < ATeeChart.FreeColors.Size()) ATeeChart.FreeColors.SetBit(index, false);
    }
  }
  // 10. The control series of every collected option.
  for (TSSeriesOption* option : collected) {
    if (option->GetVisible()) VisibleSeriesOptions.Add(option);
    TSSeries& series = *option->Series;
    // Pie charts know this one style. With axes, an option still set to pie falls back to a line
    // for a slave and a bar for a master, and points in a horizontal chart become lines.
    TSChartSeriesStyle style = TSChartSeriesStyle::cssPie;
    if (axes) {
      style = option->ChartSeriesStyle;
      if (style == TSChartSeriesStyle::cssPie)
        style = series.MasterSeries ? TSChartSeriesStyle::cssLine : TSChartSeriesStyle::cssBar;
      else if (style == TSChartSeriesStyle::cssPoint && chartKind == TSChartKind::ckHorizontal)
        style = TSChartSeriesStyle::cssLine;
    }
    bool primarySeries = false;
    if (axes) {
      TSUnitOfMeasurement* unit = SeriesUnitOfMeasurement(series);
      // The unit of the first option in the list becomes the primary one. The separate flag is
      // needed because a null unit can be primary too, so a null primaryUnit alone does not tell
      // "not chosen yet".
      if (!hasPrimaryUnit || unit == primaryUnit) {
        hasPrimaryUnit = true;
        primaryUnit = unit;
        primarySeries = true;
      }
      TSAxis* axis = AcquireValueAxis(unit);
      axis->States.Include(TSObjectState::osActive);
      axis->Serieses.AddUnique(&series);
      // The axis must be set before the control series are made, since their stacking mode is
      // taken from its group at the end of AddChartSerieses.
      series.Axis = axis;
      if (axis->AxisGroup.Kind != TSAxisGroupKind::agkNone) stacked = true;
    }
    // A master may have its control series already, made together with those of its slave. As long
    // as no stacked axis has turned up, series are created as primary whatever their unit; the
    // last loop of the build corrects the flag.
    if (!series.HasChartSerieses()) AddChartSerieses(ATeeChart, series, style, primarySeries || !stacked);
  }
  // Formats and styles once every series is made: a series' title and whether each point
  // takes its own colour follow the chart legend's items, whose kinds follow the series
  // just chosen (applied with each series, they showed the legends of the build before).
  UpdateLegendKinds();
  for (TSSeriesOption* option : collected) {
    ApplySeriesFormat(*option->Series, ATeeChart);
    ApplySeriesStyle(*option->Series, ATeeChart);
  }
  if (!axes) return;
  // 11. Axis kinds; axes no series stands on go.
  PrimaryUnitOfMeasurement = primaryUnit;
  // Counting down keeps the indexes still to come valid when an axis is deleted.
  for (int i = Axes.Count() - 1; i >= 0; --i) {
    auto* axis = Axis(i);
    if (!axis->States.Contains(TSObjectState::osActive)) {
      Axes.Delete(i);
      continue;
    }
    if (!axis->IsValueAxis()) axis->FKind = TSAxisKind::akItem;
    else if (hasPrimaryUnit && axis->UnitOfMeasurement == primaryUnit) axis->FKind = TSAxisKind::akPrimary;
    else axis->FKind = TSAxisKind::akSecondary;
    if (TSDrawAxis* chartAxis = axis->GetChartAxis(ATeeChart)) chartAxis->Visible = true;
  }
  // The control draws a series on the primary or the secondary value axis.
  for (TSObject* object : VisibleSeriesOptions) {
    const TSSeries* series = static_cast<TSSeriesOption*>(object)->Series;
    const TSAxis* axis = series ? SeriesAxis(*series) : nullptr;
    if (!axis) continue;
    // This replaces the flag given at creation, which could not yet rely on the final axis kinds.
    for (int i = 0; i < series->ChartSeriesCount(); ++i)
      if (TSDrawSeries* chartSeries = GetChartSeries(*series, ATeeChart, i))
        chartSeries->IsPrimary = axis->Kind() == TSAxisKind::akPrimary;
  }
}

// Makes one control series per pivot column for the series and, for a slave, those of its master,
// to which each one is tied as its data source. The option ends up with the style, formats and
// colour that the control series are made with.
void TSChart::AddChartSerieses(TSTeeChart& ATeeChart, TSSeries& ASeries, TSChartSeriesStyle AChartSeriesStyle,
                               bool AIsPrimary) {
  // The option's own style wins over the argument when the chart kind allows it, so the argument
  // counts only for an option that is acquired here or whose style does not fit the chart.
  const QList<TSChartSeriesStyle> allowed = ChartKindToSeriesStyles(Kind());
  TSSeriesOption* option = ASeries.SeriesOption;
  if (!option) option = AcquireSeriesOption(ASeries);
  else if (allowed.contains(option->ChartSeriesStyle)) AChartSeriesStyle = option->ChartSeriesStyle;
  // A series that has control series is restyled instead of getting a second set. The call for the
  // master inside the loop below relies on this from the second pivot column on.
  if (ASeries.HasChartSerieses()) {
    ChangeChartSeriesStyle(ASeries, ATeeChart, AChartSeriesStyle, AIsPrimary, false);
    return;
  }
  // A style of another family or kind takes the chart's formats and look for it.
  const TSChartSeriesFamily family = ChartSeriesStyleToFamily(AChartSeriesStyle);
  if (family != option->ChartSeriesFamily()) {
    const TSChartFormat& format = *AcquireChartFormat(true);
    option->SeriesFormat.Assign(&format.SeriesFormats[Ord(family)]);
    option->SeriesMarkFormat.Assign(&format.SeriesMarkFormats[Ord(family)]);
    option->SeriesMarkStyle.Assign(&AcquireChartLook(true)->ChartStyle.SeriesMarkStyles[Ord(family)]);
  }
  const TSChartSeriesKind kind = ChartSeriesStyleToKind(AChartSeriesStyle);
  if (kind != option->ChartSeriesKind()) {
    const TSChartLook* look = ATeeChart.ChartLook ? ATeeChart.ChartLook : AcquireChartLook(true);
    option->SeriesStyle.Assign(&look->ChartStyle.SeriesStyles[Ord(kind)]);
  }
  // The new style is stored only after the comparisons above, which need the option's old family
  // and kind.
  option->ChartSeriesStyle = AChartSeriesStyle;
  TSSeriesStyle& seriesStyle = option->SeriesStyle;
  // Colours are settled after the style was taken from the look, so that they land in the style
  // the series will keep. A colour kept from an earlier build is used again.
  if (seriesStyle.AutomaticColor == clNone) seriesStyle.AutomaticColor = TakePaletteColor(ATeeChart, option);
  // With a colour chosen by hand, the gradient end and the custom colour stay as they are.
  if (option->SeriesColorKind == TSSeriesColorKind::sckAutomatic) {
    seriesStyle.Background.Gradient.EndColor = seriesStyle.AutomaticColor;
    seriesStyle.CustomColor = seriesStyle.AutomaticColor;
  }
  const TSResponseSheet* sheet = ResponseSheet();
  const bool pivotMode = sheet && sheet->PivotMode;
  // There is at least one control series, also without a data band or with a pivot count of 0; a
  // count of 4 gives four.
  const int pivotCount = sheet && sheet->DataBand ? std::max(1, int(sheet->DataBand->PivotCount)) : 1;
  const TSChartShape& legendShape = Legends[Ord(TSLegendKind::lkSerieses)].LegendStyle().Shape;
  for (int p = 0; p < pivotCount; ++p) {
    TSDrawSeries& chartSeries = ATeeChart.CreateChartSeries(AChartSeriesStyle, AIsPrimary);
    chartSeries.Active = ASeries.GetVisible();
    // This records the control's last series, so it must come right after the creation and before
    // the call for the master, which appends series of its own.
    AddChartSeries(ASeries, ATeeChart);
    TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(ATeeChart);
    Apply(legendShape, helper.AnnotationTool, 1.0);
    // In pivot mode the pivot column decides the colour, so the same column gets the same index in
    // each series. Otherwise the index is the place among the control's series.
    helper.ColorIndex = pivotMode ? p : ATeeChart.IndexOfSeries(&chartSeries);
    helper.SeriesOption = option;
    // The control's helper list owns the helper; the series only points at it.
    chartSeries.Tag = &helper;
    if (TSSeries* master = ASeries.MasterSeries) {
      // The first pass makes all control series of the master, one per pivot column. With three
      // columns, p = 1 and p = 2 find them present, and each slave column is then tied to the
      // master's column of the same number.
      AddChartSerieses(ATeeChart, *master, TSChartSeriesStyle::cssBar, AIsPrimary);
      chartSeries.DataSource = GetChartSeries(*master, ATeeChart, p);
      chartSeries.Function = std::make_unique<TSChartFunction>(ASeries.Kind);
    }
    chartSeries.Color = clNone;
    chartSeries.Color = GetChartSeriesColor(ASeries, &ATeeChart, &chartSeries);
  }
  UpdateSeriesGroupKind(ATeeChart, ASeries);
}

// Carries the group of the series' axis over to its control series. A series without axis, as in
// pies, or without option is left alone.
void TSChart::UpdateSeriesGroupKind(TSTeeChart& ATeeChart, TSSeries& ASeries) {
  const TSAxis* axis = SeriesAxis(ASeries);
  const TSSeriesOption* option = ASeries.SeriesOption;
  if (!axis || !option) return;
  const TSAxisGroup& group = axis->AxisGroup;
  TSMultiBar mode = TSMultiBar::mbNone;
  switch (option->ChartSeriesKind()) {
    case TSChartSeriesKind::cskArea:
    case TSChartSeriesKind::cskLine:
    case TSChartSeriesKind::cskBar:
      switch (group.Kind) {
        case TSAxisGroupKind::agkNone:
          // Lines and areas on an unstacked axis stand alone; bars side by side when the
          // group says so.
          if (option->ChartSeriesKind() == TSChartSeriesKind::cskBar &&
              group.Options.Contains(TSAxisGroupOption::agoSide))
            mode = TSMultiBar::mbSide;
          break;
        case TSAxisGroupKind::agkStack: mode = TSMultiBar::mbStacked; break;
        case TSAxisGroupKind::agkStack100: mode = TSMultiBar::mbStacked100; break;
      }
      break;
    // Pies and points return with MultiBar untouched. For the other kinds even mbNone is written,
    // which undoes an earlier stacking.
    case TSChartSeriesKind::cskPie:
    case TSChartSeriesKind::cskPoint: return;
  }
  for (int i = 0; i < ASeries.ChartSeriesCount(); ++i)
    if (TSDrawSeries* chartSeries = GetChartSeries(ASeries, ATeeChart, i)) chartSeries->MultiBar = mode;
}

// Moves the master series to the display columns of the given level and passes the formats of
// those columns to the control series. No series is made or removed here.
void TSChart::SetCurrentLevel(TSTeeChart& ATeeChart, TSLevel* ACurrentLevel) {
  ATeeChart.CurrentLevel = ACurrentLevel;
  // Without a level only drilling down is turned off; display columns and formats stay as they
  // were.
  if (!ACurrentLevel) {
    ATeeChart.CanDrillDown = false;
    return;
  }
  ATeeChart.CanDrillDown = ACurrentLevel->LevelKind == TSLevelKind::lvMaster;
  const TSResponseSheet* sheet = ResponseSheet();
  const TSDatamart* datamart = GetDatamart();
  for (TSObject* object : MasterSerieses) {
    auto* series = static_cast<TSSeries*>(object);
    const TSSliceSector* sector = series->Slice->Sector(ACurrentLevel->Id);
    const TSColumnOption* columnOption = series->DisplayColumn ? series->DisplayColumn->ColumnOption : nullptr;
    // A series whose slice has no sector for this level keeps its current column and formats.
    if (!sector || !columnOption) continue;
    TSDisplayColumn* found = nullptr;
    for (TSColumn* column : columnOption->Columns)
      if (column->GetSector() == sector) {
        // A column of another class gives nullptr, which the check after the loop sorts out before
        // the series is switched.
        found = dynamic_cast<TSDisplayColumn*>(column);
        break;
      }
    if (!found || !found->Display) continue;
    series->DisplayColumn = found;
    const TSDisplay& display = *found->Display;
    // The percent format comes from the percentage display matching this one in value, section,
    // season and interval, else from the datamart's percent unit. With neither it stays empty.
    QString percentFormat;
    if (const TSDisplay* perc =
            FindDisplay(display.DataBlock, sheet, display.GetValue(), display.GetSectionKind(), display.GetSeasonId(),
                        display.GetIntervalKind(), display.GetIntervalId(), TSDisplayKind::dkPerc))
      percentFormat = DisplaySeriesValueFormat(*perc);
    else if (datamart)
      if (const auto* unit = dynamic_cast<const TSUnitOfMeasurement*>(
              datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokPercUnitOfMeasurement))]))
        percentFormat = unit->FormatWithSymbol(unit->GetSeriesValueFormat());
    QString valueFormat = DisplaySeriesValueFormat(display);
    if (valueFormat.isEmpty())
      if (const TSValue* value = display.GetValue(); value && value->GetUnitOfMeasurement())
        valueFormat = value->GetUnitOfMeasurement()->GetDisplayFormat();
    const auto applyFormats = [&](const TSSeries& ASeries) {
      for (int i = 0; i < ASeries.ChartSeriesCount(); ++i) {
        if (TSDrawSeries* chartSeries = GetChartSeries(ASeries, ATeeChart, i)) {
          chartSeries->PercentFormat = percentFormat;
          chartSeries->ValueFormat = valueFormat;
        }
      }
    };
    applyFormats(*series);
    // Slaves are computed from the master's values, so they show the same formats.
    for (const TSSeries* slave : series->SlaveSerieses) applyFormats(*slave);
  }
}
