// Filling the chart control with the rows of a level and laying it out, as its pending
// update actions ask: titles, points and labels, value scales, item pages with their label
// angle and step, the pie grid with its series legends, and the chart legend.
#include <QMargins>

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/series.h"

namespace {

using enum TSChartUpdateAction;

// Empties the pending actions however the preparation ends.
class TSPrepareClosing {
 public:
  explicit TSPrepareClosing(TSTeeChart& ATeeChart) : FTeeChart(ATeeChart) {}
  ~TSPrepareClosing() { FTeeChart.ChartUpdateActions = {}; }
  TSPrepareClosing(const TSPrepareClosing&) = delete;
  TSPrepareClosing& operator=(const TSPrepareClosing&) = delete;

 private:
  TSTeeChart& FTeeChart;
};

// The columns that make a point's label: the visible chart label columns of every level
// of the layer, in level and column order.
std::vector<TSDisplayColumn*> PrepareLabelColumns(const TSLayer* ALayer) {
  std::vector<TSDisplayColumn*> columns;
  if (ALayer)
    for (TSLevel* level : ALayer->Levels)
      for (TSDisplayColumn* column : level->ChartLabelDisplayColumns)
        if (column->GetVisible()) columns.push_back(column);
  return columns;
}

// The texts of the label columns on the current row joined by ASeparator; an empty column
// text counts as eight blanks.
QString PrepareLabel(const std::vector<TSDisplayColumn*>& AColumns, QChar ASeparator) {
  QString label;
  for (std::size_t i = 0; i < AColumns.size(); ++i) {
    const QString text = AColumns[i]->GetText();
    if (AColumns.size() == 1) return text.isEmpty() ? QString(8, QLatin1Char(' ')) : text;
    if (i > 0) label += ASeparator;
    label += text.isEmpty() ? QString(8, QLatin1Char(' ')) : text;
  }
  return label;
}

// Gives an item of the item axis the text AText. Its measured size is kept when it was
// measured for that text; an item whose text stays starts afresh only in what a layout
// changes. With AShare (AText is kept for the next preparation) the item holds AText's
// characters, so that it is found unchanged without reading them.
void SetAxisItemText(TSAxisItem& AItem, const QString& AText, bool AShare) {
  const bool measured = SameChartText(AItem.MeasuredText, AText);
  if (!measured || !SameChartText(AItem.Text, AText)) {
    TSAxisItem fresh;
    fresh.Text = AText;
    if (measured) {
      fresh.MeasuredSize = AItem.MeasuredSize;
      fresh.MeasuredText = AText;  // shared with the text: found unchanged at once
    }
    AItem = std::move(fresh);
    return;
  }
  if (AShare && AItem.Text.constData() != AText.constData()) AItem.Text = AItem.MeasuredText = AText;
  AItem.Transparent = false;
  AItem.FontColor = clNone;
  AItem.TextAlignment = Qt::AlignHCenter;
}

QStringList PrepareTitleLines(const QString& AText) {
  if (AText.isEmpty()) return {};
  QString text = AText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

}  // namespace

// What one run of the preparation knows.
struct TSChartPrepareRun {
  TSTeeChart& TeeChart;
  TSChartUpdateActions Actions;
  TSLevel* Level = nullptr;
  TSChartLayoutBuffer* Buffer = nullptr;  // of the level's layer
  bool ChartLegendItems = false;
  bool UpdateBuffers = true;
  bool Axes = false, Vertical = false, Pies = false, Printing = false;
  bool UniformChartRect = false, UniformItemSize = false, UniformAxisScale = false;
  double Resolution = 1;
  int SearchPointIndex = -1;
  // The limits of the series loaded by this run.
  std::vector<TSTeeChart::TSSeriesLimits> LoadedLimits{};
};

void TSChart::PrepareTeeChart(TSTeeChart& ATeeChart, TSLevel* ACurrentLevel) {
  CurrentLevel = ACurrentLevel;
  const TSPrepareClosing closing(ATeeChart);
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !ACurrentLevel) return;
  TSChartFormat& format = *AcquireChartFormat(true);
  TSChartPrepareRun run{ATeeChart, ATeeChart.ChartUpdateActions, ACurrentLevel};
  const TSChartUpdateActions& actions = run.Actions;
  run.ChartLegendItems = format.LegendKinds.Contains(TSLegendKind::lkChart) &&
                         Legends[Ord(TSLegendKind::lkChart)].ShowLegendItems(TSLegendItemKind::likData);
  run.UpdateBuffers = !ATeeChart.States.Contains(TSTeeChartState::tcsKeepChartLayoutBuffers);
  run.Axes = ATeeChart.HasAxes();
  run.Vertical = format.ChartKind == TSChartKind::ckVertical;
  run.Pies = format.ChartKind == TSChartKind::ckPies;
  run.Printing = ATeeChart.States.Contains(TSTeeChartState::tcsPrinting);
  run.Resolution = ATeeChart.Resolution();
  if (const TSChartLayout* layout = ATeeChart.ChartLayout) {
    const TSChartLayoutOptions& options = layout->Options;
    const bool uniform = !options.Contains(TSChartLayoutOption::cloHideSheet);
    const int layer = ACurrentLevel->Layer ? ACurrentLevel->Layer->Id : 0;
    if (layer >= 0 && layer < int(layout->ChartLayoutBuffers.size()))
      run.Buffer = layout->ChartLayoutBuffers[std::size_t(layer)].get();
    // Uniform settings need the buffer they share across layers.
    run.UniformChartRect = uniform && run.Buffer && options.Contains(TSChartLayoutOption::cloUniformChartRect);
    run.UniformItemSize = uniform && run.Buffer && options.Contains(TSChartLayoutOption::cloUniformItemSize);
    run.UniformAxisScale = uniform && run.Buffer && options.Contains(TSChartLayoutOption::cloUniformAxisScale);
  }
  const QRect canvas = ATeeChart.CanvasRect;

  // 1. Titles and axis titles, with the scripts run afresh.
  if (actions.Contains(cuaScripts)) {
    sheet->ScriptStack.ClearCachedScripts();
    ATeeChart.Title().Text = PrepareTitleLines(GetTitle(TSChartTitleKind::ctkTitle));
    ATeeChart.SubTitle().Text = PrepareTitleLines(GetTitle(TSChartTitleKind::ctkSubTitle));
    ATeeChart.Foot().Text = PrepareTitleLines(GetTitle(TSChartTitleKind::ctkFooter));
    ATeeChart.SubFoot().Text = PrepareTitleLines(GetTitle(TSChartTitleKind::ctkSubFooter));
    if (run.Axes)
      for (TSObject* object : Axes) {
        auto* axis = static_cast<TSAxis*>(object);
        if (TSDrawAxis* chartAxis = axis->GetChartAxis(ATeeChart)) chartAxis->TitleCaption = axis->Header();
      }
  }
  // 2. The chart legend, unless its data items wait for the points.
  if (format.LegendKinds.Contains(TSLegendKind::lkChart) &&
      (actions.Contains(cuaLegendItems) || actions.Contains(cuaLegendRect)) &&
      (!run.ChartLegendItems || !actions.Contains(cuaData)))
    UpdateLegend(ATeeChart, TSLegendKind::lkChart, canvas,
                 actions.Contains(cuaData) || actions.Contains(cuaLegendItems), actions.Contains(cuaLegendRect), true);
  // 3.-4. The points. An answer without any still renews the scales and the item pages
  // below: the chart shows no items, not the last answer's slots and scale.
  if (actions.Contains(cuaData)) LoadTeeChartPoints(run);
  // 5. The search point without new points.
  if (actions.Contains(cuaSearch) && !actions.Contains(cuaData)) {
    run.SearchPointIndex = ACurrentLevel->SearchRowIndex;
    if (ATeeChart.IsMarked) {
      const auto& marked = ATeeChart.MarkedRowIndexes;
      const auto found = std::find(marked.begin(), marked.end(), ACurrentLevel->SearchRowIndex);
      run.SearchPointIndex = found == marked.end() ? -1 : int(found - marked.begin());
    }
  }
  // 6. Value scales.
  if (run.Axes && (actions.Contains(cuaData) || actions.Contains(cuaScale))) PrepareTeeChartScales(run);
  // 7. Pages and layout.
  const bool reshape = actions.Contains(cuaChartRect) || actions.Contains(cuaData);
  if (reshape || actions.Contains(cuaLegendItems)) {
    if (run.Pies) PrepareTeeChartPies(run);
    else if (run.Axes && reshape) PrepareTeeChartItemPages(run);
    if (actions.Contains(cuaData) && !run.Printing) {
      int focusedPoint = ATeeChart.FocusedPointIndex;
      ATeeChart.FocusedChartSeriesIndex =
          ATeeChart.GetNextFocusedChartSeriesIndex(ATeeChart.FocusedChartSeriesIndex, 1, focusedPoint);
      ATeeChart.FocusedPointIndex = focusedPoint;
      ATeeChart.CurrentChartSeriesIndex = ATeeChart.FocusedChartSeriesIndex;
      ATeeChart.CurrentPointIndex = ATeeChart.FocusedPointIndex;
      if (run.ChartLegendItems) UpdateLegend(ATeeChart, TSLegendKind::lkChart, canvas, true, true, true);
    }
    if (actions.Contains(cuaChartRect)) ATeeChart.AxisHeaderRects.fill(QRect());
    if (reshape && run.Axes) {
      PrepareTeeChartAxesPage(run);
    } else if (reshape) {
      // Pies: the bounds, then which marks the new slices keep (none is drawn before).
      ATeeChart.CalculateBounds(canvas);
      ATeeChart.UpdateMarks(true, true);
    }
    ATeeChart.UpdateMinBounds();
  }
  // 8. The search.
  if (actions.Contains(cuaSearch)) {
    ATeeChart.SetSearchPointIndex(run.SearchPointIndex);
    ATeeChart.FocusedPointIndex = ATeeChart.CurrentPointIndex = run.SearchPointIndex;
    if (run.SearchPointIndex >= 0 && run.Axes && !reshape) ShowTeeChartPage(ATeeChart, run.SearchPointIndex, true);
    ATeeChart.UpdateLabels(false);
  }
}

bool TSChart::LoadTeeChartPoints(TSChartPrepareRun& ARun) {
  TSTeeChart& chart = ARun.TeeChart;
  TSLevel& level = *ARun.Level;
  TSResponseSheet& sheet = *ResponseSheet();
  const bool search = ARun.Actions.Contains(cuaSearch);
  // 1. Afresh.
  chart.MarkedRowIndexes.clear();
  chart.IsMarked = sheet.IsMarked && level.IsMarked();
  if (chart.CurrentLevel != &level) SetCurrentLevel(chart, &level);
  chart.ClearPointIndexes();
  chart.BeginUpdate();
  const int rowCount = level.RowCount();
  TSDrawAxis* itemAxis = ARun.Axes ? chart.ChartAxes[Ord(TSAxisKind::akItem)] : nullptr;
  // The items are rewritten in place: an item whose text stays keeps its measured size.
  qsizetype items = 0;
  // 2. One point per counted row in every master series' control series of each pivot.
  const int pivotCount = sheet.DataBand ? std::max(1, int(sheet.DataBand->PivotCount)) : 1;
  // Where each pivot's points come from and go to, in the order of the master series. The
  // points of a loaded series are written in place, every one of them: it is sized for
  // every row and cut to the counted rows at the end; the other series are emptied.
  struct TSPointSource {
    TSDrawSeries* ChartSeries;
    TSDisplay* Display;
    double* Values;
    char* Nulls;
    double Low, High;  // of the points with a value
  };
  std::vector<std::vector<TSPointSource>> sources(static_cast<std::size_t>(pivotCount));
  std::vector<bool> loaded(std::size_t(std::max(0, chart.SeriesCount())), false);
  // A point's label is its row's: one list of labels serves every series. The list of the
  // last load is rewritten in place, so that a label that stays is neither freed nor copied.
  QStringList labels;
  for (int p = 0; p < pivotCount; ++p)
    for (TSObject* object : MasterSerieses) {
      const auto* series = static_cast<TSSeries*>(object);
      TSDrawSeries* found = GetChartSeries(*series, chart, p);
      if (!found) continue;
      TSDisplay* display = series->DisplayColumn ? series->DisplayColumn->Display : nullptr;
      TSDrawSeries& chartSeries = *found;
      chartSeries.ResizePoints(rowCount);
      // Only null points are flagged while loading: a point writes to its series' values alone.
      std::fill(chartSeries.Nulls.begin(), chartSeries.Nulls.end(), 0);
      if (labels.isEmpty()) labels = std::move(chartSeries.Labels);
      chartSeries.Labels.clear();
      constexpr double infinity = std::numeric_limits<double>::infinity();
      sources[std::size_t(p)].push_back(
          {&chartSeries, display, chartSeries.Values.data(), chartSeries.Nulls.data(), infinity, -infinity});
    }
  for (int i = 0; i < chart.SeriesCount(); ++i)
    for (const auto& pivot : sources)
      for (const TSPointSource& source : pivot)
        if (source.ChartSeries == &chart.Series(i)) loaded[std::size_t(i)] = true;
  for (int i = 0; i < chart.SeriesCount(); ++i)
    if (!loaded[std::size_t(i)]) chart.Series(i).Clear();
  labels.resize(rowCount);
  QString* const labelAt = labels.data();
  const std::vector<TSDisplayColumn*> labelColumns = PrepareLabelColumns(level.Layer);
  if (labelColumns.empty()) {
    FPointNumberTexts.reserve(rowCount);
    while (FPointNumberTexts.size() < rowCount) FPointNumberTexts.append(QString::number(FPointNumberTexts.size() + 1));
  }
  const QString* const numbers = FPointNumberTexts.constData();
  int k = 0;
  for (int j = 0; j < rowCount; ++j) {
    level.GotoRow(j, true, false);
    if (chart.IsMarked && !level.IsMarkedRow()) continue;
    if (search && j == level.SearchRowIndex) ARun.SearchPointIndex = k;
    // The row's label: its label columns' texts, or its number.
    QString label;
    const QString* rowLabel = &label;
    if (itemAxis) {
      if (items == itemAxis->Items.size()) itemAxis->Items.append(TSAxisItem());
      TSAxisItem& item = itemAxis->Items[items++];
      if (labelColumns.empty()) {
        SetAxisItemText(item, numbers[k], true);
        rowLabel = &item.Text;
      } else {
        label = PrepareLabel(labelColumns, QLatin1Char('\r'));
        if (label.contains(QLatin1Char('\r')))
          SetAxisItemText(item, QString(label).replace(QLatin1Char('\r'), QLatin1Char('\n')), false);
        else
          SetAxisItemText(item, label, false);
      }
      item.Value = k;
      item.Visible = itemAxis->LabelsVisible;
    } else if (labelColumns.empty()) {
      rowLabel = &numbers[k];
    } else {
      label = PrepareLabel(labelColumns, QLatin1Char('\r'));
    }
    for (int p = 0; p < pivotCount; ++p) {
      level.GotoPivot(TSBandKind::bkData, p, true);
      for (TSPointSource& source : sources[std::size_t(p)]) {
        TSDisplay* display = source.Display;
        bool value = false;
        double point = 0;
        if (display && display->CanFetch()) {
          display->Fetch(level.IsPackRow(), level.IsPackPivot(), false);
          const TSFetchFlags flags = display->FetchFlags();
          value = !flags.Contains(TSFetchFlag::ffNull) && !flags.Contains(TSFetchFlag::ffUndefined);
          if (value) point = display->AsConvertedDouble();
        }
        source.Values[k] = point;
        if (value) {
          // The limits while the value is at hand: the scales need not read the points again.
          source.Low = point < source.Low ? point : source.Low;
          source.High = point > source.High ? point : source.High;
        } else {
          source.Nulls[k] = 1;
        }
        if (!value && ARun.Pies && ARun.SearchPointIndex == k) ARun.SearchPointIndex = -1;
      }
    }
    if (!SameChartText(labelAt[k], *rowLabel)) labelAt[k] = *rowLabel;
    if (chart.IsMarked) chart.MarkedRowIndexes.push_back(j);
    ++k;
  }
  labels.resize(k);
  for (const auto& pivot : sources)
    for (const TSPointSource& source : pivot) {
      source.ChartSeries->ResizePoints(k);
      source.ChartSeries->Labels = labels;
      ARun.LoadedLimits.push_back({source.ChartSeries, source.Low, source.High, source.Low <= source.High});
    }
  if (itemAxis) itemAxis->Items.resize(items);
  // 3. The counted rows are the control's points. The derived series follow their sources
  // now, not at the layout: the automatic limits below must see a cumulative sum above the
  // data, or the chart cuts it at the top.
  chart.EndUpdate();
  chart.CalculateFunctions();
  chart.PointCount = k;
  chart.TabStop = k > 0;
  chart.InvalidateLayout();
  // 4. Pivot columns titled by the pivot level's labels.
  if (HasOneChartSeriesPerItem() && sheet.PivotLevel) {
    for (int p = 0; p < pivotCount; ++p) {
      sheet.PivotLevel->GotoRow(p, true, false);
      const QString title = PrepareLabel(PrepareLabelColumns(sheet.PivotLevel->Layer), QLatin1Char('/'));
      for (TSObject* object : MasterSerieses) {
        const auto* series = static_cast<TSSeries*>(object);
        if (TSDrawSeries* chartSeries = GetChartSeries(*series, chart, p)) chartSeries->Title = title;
      }
    }
    chart.LegendLayouts[Ord(TSLegendKind::lkChart)].PageRowIndex = 0;
  }
  // 5. The chart legend measured and sized for the new points.
  if (ARun.ChartLegendItems) UpdateLegend(chart, TSLegendKind::lkChart, chart.CanvasRect, true, true, false);
  return k > 0;
}

void TSChart::PrepareTeeChartScales(TSChartPrepareRun& ARun) {
  TSTeeChart& chart = ARun.TeeChart;
  for (TSObject* object : Axes) {
    auto* axis = static_cast<TSAxis*>(object);
    if (axis->Kind() == TSAxisKind::akItem) continue;
    TSDrawAxis* chartAxis = axis->GetChartAxis(chart);
    if (!chartAxis) continue;
    const TSAxisScale& scale = axis->AxisScale;
    using enum TSAxisScaleOption;
    if (ARun.Actions.Contains(cuaScale)) {
      // The labels take the format of the measures shown, as their cells do.
      std::vector<const TSDataFormatter*> formatters;
      for (TSObject* item : MasterSerieses) {
        const auto* series = static_cast<const TSSeries*>(item);
        if (series->Axis != axis) continue;
        const TSDisplay* display = series->DisplayColumn ? series->DisplayColumn->Display : nullptr;
        formatters.push_back(display && display->Fetcher ? display->Fetcher->DataFormatter : nullptr);
      }
      chartAxis->ValueFormat = axis->LabelsDisplayFormat(formatters);
      chartAxis->Inverted = scale.Options.Contains(asoInverted);
      chartAxis->Logarithmic = scale.Options.Contains(asoLogarithmic);
    }
    double minimum = 0, maximum = 100;
    if (axis->AxisGroup.Kind == TSAxisGroupKind::agkStack100) {
      // 0 to 100 as set.
    } else if (scale.Options.Contains(asoCustomMinimum) && scale.Options.Contains(asoCustomMaximum)) {
      minimum = scale.Minimum;
      maximum = scale.Maximum;
    } else {
      const double oldMinimum = chartAxis->Minimum, oldMaximum = chartAxis->Maximum;
      chart.AdjustAxisLimits(*chartAxis, ARun.LoadedLimits);
      minimum = chartAxis->Minimum;
      maximum = chartAxis->Maximum;
      chartAxis->SetMinMax(oldMinimum, oldMaximum);
      if (scale.Options.Contains(asoCustomMinimum)) minimum = scale.Minimum;
      if (scale.Options.Contains(asoCustomMaximum)) maximum = scale.Maximum;
      if (ARun.UniformAxisScale) {
        const std::size_t kind = std::size_t(Ord(axis->Kind()));
        TSChartLayoutBuffer& buffer = *ARun.Buffer;
        minimum = std::min(minimum, buffer.AxisMinimums[kind]);
        maximum = std::max(maximum, buffer.AxisMaximums[kind]);
        if (ARun.UpdateBuffers) {
          buffer.AxisMinimums[kind] = minimum;
          buffer.AxisMaximums[kind] = maximum;
        }
      }
    }
    // Custom, stacked or uniform limits may reach zero or below, which no logarithm maps.
    if (chartAxis->Logarithmic) TSDrawAxis::PositiveLogarithmicLimits(minimum, maximum);
    chartAxis->Automatic = false;
    if (chartAxis->Minimum != minimum || chartAxis->Maximum != maximum) chartAxis->SetMinMax(minimum, maximum);
    const double increment = axis->LabelsIncrement();
    chartAxis->Increment = increment > maximum ? 0 : increment;
  }
}

void TSChart::SizeTeeChartAxisLabels(TSChartPrepareRun& ARun, TSAxisKind AAxisKind, int AWidestLabel) {
  TSTeeChart& chart = ARun.TeeChart;
  TSDrawAxis* axis = chart.ChartAxes[Ord(AAxisKind)];
  if (!axis || !axis->Visible) return;
  const std::size_t kind = std::size_t(Ord(AAxisKind));
  int size = 0;
  if (!axis->LabelsVisible) {
    size = 0;
  } else if (axis->Horizontal() && (axis->LabelsAngle == 0 || axis->LabelsAngle == 180)) {
    size = chart.GetMultiLineTextSize(axis->LabelsFont, QStringLiteral("W"), 0).height();
    if (AAxisKind == TSAxisKind::akItem && ARun.Level->Layer)
      size *= std::max(1, int(ARun.Level->Layer->Levels.size()));
  } else {
    size = (AWidestLabel >= 0 ? AWidestLabel : chart.MaxLabelsWidth(*axis)) + RoundLength(16 * ARun.Resolution);
  }
  if (ARun.Buffer && (ARun.UniformChartRect || (AAxisKind != TSAxisKind::akItem && ARun.UniformAxisScale))) {
    size = std::max(size, ARun.Buffer->AxisLabelsSizes[kind]);
    if (ARun.UpdateBuffers) ARun.Buffer->AxisLabelsSizes[kind] = size;
  }
  const int margin = AcquireChartLook(true)->ChartStyle.AxisStyles[kind].LabelsMargin;
  axis->LabelsSize = size + RoundLength(margin * ARun.Resolution);
}

void TSChart::PrepareTeeChartItemPages(TSChartPrepareRun& ARun) {
  TSTeeChart& chart = ARun.TeeChart;
  TSDrawAxis* itemAxis = chart.ChartAxes[Ord(TSAxisKind::akItem)];
  if (!itemAxis) return;
  const TSChartLayout* layout = chart.ChartLayout;
  // 1. The items to fit.
  int toFit = chart.PointCount;
  if (layout && layout->Options.Contains(TSChartLayoutOption::cloCustomChartPageSize)) {
    toFit = layout->ChartPageSize;
  } else if (ARun.UniformItemSize) {
    if (ARun.Buffer->ChartPageSize == -1) ARun.Buffer->ChartPageSize = ResponseSheet()->GetMaxRowCount(ARun.Level->Layer);
    toFit = ARun.Buffer->ChartPageSize;
  }
  // 2. Bounds with measured item labels.
  itemAxis->LabelsAngle = 0;
  itemAxis->LabelsSize = 0;
  chart.CalculateBounds(chart.CanvasRect);
  // The value labels along a horizontal chart stand flat where they have the room, and turn
  // only where flat they would meet or leave the chart, as the items' labels of a vertical
  // chart do. Their angle moves no tick along the axis.
  if (!ARun.Vertical)
    for (const TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary})
      if (TSDrawAxis* axis = chart.ChartAxes[Ord(kind)]) axis->LabelsAngle = chart.ValueLabelsFitFlat(*axis) ? 0 : 90;
  SizeTeeChartAxisLabels(ARun, TSAxisKind::akPrimary);
  SizeTeeChartAxisLabels(ARun, TSAxisKind::akSecondary);
  // 3. The room along the item axis and the largest label.
  const int extent = ARun.Vertical ? chart.ChartRect().width() : chart.ChartRect().height();
  int widest = 0, tallest = 0;
  // The widest label as the item axis measures it standing: with labels of one line, the
  // widest measured here (none measures twice).
  int widestLabel = 0;
  if (!itemAxis->Items.isEmpty()) {
    const QSize largest = chart.MaxItemLabelSize(*itemAxis);
    const int line = chart.GetMultiLineTextSize(itemAxis->LabelsFont, QStringLiteral("W"), 0).height();
    const bool oneLine = largest.height() <= line;
    widestLabel = oneLine ? largest.width() : -1;
    const int labelPad = RoundLength(3 * ARun.Resolution);
    widest = largest.width() + labelPad;
    tallest = largest.height() + labelPad;
  }
  // 4.-6. The page and how its labels stand.
  int itemSize = RoundLength((AcquireChartFormat(true)->MinItemSize + 1) * ARun.Resolution);
  if (HasOneChartSeriesPerItem() && chart.SeriesCount() > 0 && chart.Series(0).Kind == TSChartSeriesKind::cskBar &&
      chart.Series(0).MultiBar == TSMultiBar::mbSide)
    itemSize *= chart.SeriesCount();
  const TSItemPage page = ComputeItemPage(toFit, extent, std::max(1, itemSize), widest, tallest, ARun.Vertical,
                                          layout && layout->Options.Contains(TSChartLayoutOption::cloBestChartPageSize));
  // 7. The control's pages.
  chart.ChartMaxPageSize = chart.ChartPageSize = chart.MaxPointsPerPage = page.PageSize;
  if (ARun.Buffer && ARun.UpdateBuffers)
    ARun.Buffer->ChartPageSize = std::max(ARun.Buffer->ChartPageSize, page.PageSize);
  // 8. One label angle over the layers.
  int angle = page.Angle;
  const std::size_t itemKind = std::size_t(Ord(TSAxisKind::akItem));
  if (ARun.UniformChartRect) {
    if (!ARun.UpdateBuffers) angle = ARun.Buffer->AxisLabelsAngles[itemKind];
    else if (angle == 0 && ARun.Buffer->AxisLabelsAngles[itemKind] == 90) angle = 90;
  }
  // The page is laid out at its angle when it is shown (ShowTeeChartPage): nothing reads
  // the layout before.
  itemAxis->LabelsAngle = angle;
  if (ARun.UniformChartRect && ARun.UpdateBuffers)
    ARun.Buffer->AxisLabelsAngles[itemKind] = std::max(ARun.Buffer->AxisLabelsAngles[itemKind], angle);
  // 9. Labels of several lines under a vertical chart are placed by the control, their
  // lines flush with the axis when they stand upright.
  itemAxis->CustomDrawLabels = ARun.Vertical && PrepareLabelColumns(ARun.Level->Layer).size() > 1;
  // 10. The label step.
  chart.LabelsStep = page.Step;
  SizeTeeChartAxisLabels(ARun, TSAxisKind::akItem, widestLabel);
  if (itemAxis->LabelsVisible) {
    TSAxisItem* const items = itemAxis->Items.data();
    for (int i = 0; i < itemAxis->Items.size(); ++i) items[i].Visible = i % page.Step == 0;
  }
}

TSChart::TSItemPage TSChart::ComputeItemPage(int AItemsToFit, int AExtent, int AItemSize, int AWidestLabel,
                                             int ATallestLabel, bool AVertical, bool ABestPageSize) {
  TSItemPage result;
  result.PageSize = std::max(1, std::min(AItemsToFit, AExtent / AItemSize));
  const double room = std::trunc(double(AExtent) / result.PageSize);
  if (AVertical && room >= AWidestLabel) return result;
  if (ATallestLabel > room && ABestPageSize) {
    result.PageSize = std::max(1, int(std::trunc(double(AExtent) / std::max(1, ATallestLabel))));
  } else if (ATallestLabel > 0 && AExtent > 0) {
    result.Step = std::max(1, int(std::ceil(result.PageSize / (double(AExtent) / ATallestLabel))));
  }
  result.Angle = AVertical ? 90 : 0;
  return result;
}

void TSChart::PrepareTeeChartAxesPage(TSChartPrepareRun& ARun) {
  TSTeeChart& chart = ARun.TeeChart;
  const TSLegendLayout& legendLayout = chart.LegendLayouts[Ord(TSLegendKind::lkChart)];
  const bool onRows = ARun.ChartLegendItems && Legends[Ord(TSLegendKind::lkChart)].LegendFormat().LegendItemsFormat()
                                                       .LegendItemDataKind == TSLegendItemDataKind::lidkOnRows;
  // A printed data legend on rows pages the items with it.
  if (ARun.Printing && onRows && legendLayout.PointCount >= 1 && legendLayout.PointCount < chart.PointCount) {
    chart.ChartPageSize = chart.MaxPointsPerPage = legendLayout.PointCount;
    if (ARun.UpdateBuffers && ARun.UniformItemSize) ARun.Buffer->ChartPageSize = legendLayout.PointCount;
  }
  const int offset = RoundLength(8 * ARun.Resolution);
  for (TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) {
    TSDrawAxis* axis = chart.ChartAxes[Ord(kind)];
    if (!axis || !axis->Visible) continue;
    axis->MaximumOffset = offset;
    axis->MinimumOffset = axis->Minimum < 0 ? offset : 0;
  }
  if (ARun.SearchPointIndex >= 0) ShowTeeChartPage(chart, ARun.SearchPointIndex, true);
  else ShowTeeChartPage(chart, std::max(0, chart.FocusedPointIndex), false);
  // Marks beyond the plot push the value axes' ends inwards, by as much as they stand
  // beyond the end's offset; the plot is the chart rectangle with its 3D depth.
  const QRect marks = chart.MarksRect();
  if (!marks.isEmpty()) {
    const QRect rect = chart.ChartRect().united(chart.GetBackWallRect());
    bool grew = false;
    const auto grow = [&](int& AOffset, int AOutside) {
      if (AOutside <= -AOffset) return;
      AOffset = AOffset * 2 + AOutside;
      grew = true;
    };
    for (TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) {
      TSDrawAxis* axis = chart.ChartAxes[Ord(kind)];
      if (!axis || !axis->Visible) continue;
      if (ARun.Vertical) {
        grow(axis->MaximumOffset, rect.top() - marks.top());
        grow(axis->MinimumOffset, marks.bottom() - rect.bottom());
      } else {
        grow(axis->MinimumOffset, rect.left() - marks.left());
        grow(axis->MaximumOffset, marks.right() - rect.right());
      }
      // Whatever the marks ask, the axis keeps half its length for the values: it is never
      // turned over nor squeezed to a point.
      const int length = ARun.Vertical ? chart.ChartRect().height() : chart.ChartRect().width();
      const int most = std::max(0, length / 2);
      if (axis->MinimumOffset + axis->MaximumOffset > most) {
        const double scale = double(most) / (axis->MinimumOffset + axis->MaximumOffset);
        axis->MinimumOffset = static_cast<int>(axis->MinimumOffset * scale);
        axis->MaximumOffset = static_cast<int>(axis->MaximumOffset * scale);
      }
    }
    if (grew) {
      chart.CalculateBounds(chart.CanvasRect);
      chart.UpdateMarks(true, true);
    }
  }
  if (ARun.ChartLegendItems) UpdateLegend(chart, TSLegendKind::lkChart, chart.CanvasRect, false, true, true);
}

void TSChart::ShowTeeChartPage(TSTeeChart& ATeeChart, int APointIndex, bool ARefreshLegend) {
  const int pageSize = std::max(1, ATeeChart.ChartPageSize);
  const int first = APointIndex < pageSize ? 0 : std::max(0, APointIndex - pageSize + 1);
  ATeeChart.SetItemChartAxisMinMax(first, first + pageSize - 1);
  if (ARefreshLegend && AcquireChartFormat(true)->LegendKinds.Contains(TSLegendKind::lkChart))
    UpdateLegend(ATeeChart, TSLegendKind::lkChart, ATeeChart.CanvasRect, false, false, true);
}

void TSChart::UpdateTeeChartPage(TSTeeChart& ATeeChart, int AMinimum, int AMaximum) {
  ATeeChart.BeginUpdate();
  struct TSPageClosing {
    TSTeeChart& Chart;
    ~TSPageClosing() { Chart.EndUpdate(); }
  } pageClosing{ATeeChart};
  if (ATeeChart.HasAxes()) {
    ATeeChart.SetItemChartAxisMinMax(AMinimum, AMaximum);
    if (AcquireChartFormat(true)->LegendKinds.Contains(TSLegendKind::lkChart))
      UpdateLegend(ATeeChart, TSLegendKind::lkChart, ATeeChart.CanvasRect, false, false, true);
    return;
  }
  ATeeChart.PiesPageTopRowIndex = AMinimum;
  ATeeChart.ChartUpdateActions.Include(cuaChartRect);
  PrepareTeeChart(ATeeChart, ATeeChart.CurrentLevel);
}

// The fixed margins around a pie, in a small cell (a tiled window, many pies on a page), would
// leave it no room: together they take at most a third of the cell's width and of its height.
namespace {
QMargins LimitPieMargins(QMargins AMargins, QSize ACell) {
  const auto limit = [](int& AFirst, int& ASecond, int AExtent) {
    const int most = std::max(0, AExtent) / 3;
    const int sum = AFirst + ASecond;
    if (AFirst < 0 || ASecond < 0 || sum <= most) return;
    AFirst = int(qint64(AFirst) * most / sum);
    ASecond = most - AFirst;
  };
  int left = AMargins.left(), right = AMargins.right(), top = AMargins.top(), bottom = AMargins.bottom();
  limit(left, right, ACell.width());
  limit(top, bottom, ACell.height());
  return {left, top, right, bottom};
}
}  // namespace

void TSChart::PrepareTeeChartPies(TSChartPrepareRun& ARun) {
  TSTeeChart& chart = ARun.TeeChart;
  const TSChartFormat& format = *AcquireChartFormat(true);
  const TSChartLayout* layout = chart.ChartLayout;
  // 1. The grid of pies.
  if (layout) chart.PiesPageSize = layout->PiesPageSize;
  const int count = chart.SeriesCount();
  const int columns = std::max(1, std::min(chart.PiesPageSize.width(), count));
  chart.PiesTotalRowCount = (count + columns - 1) / columns;
  chart.PiesPageRowCount = std::max(1, std::min(chart.PiesPageSize.height(), chart.PiesTotalRowCount));
  chart.PiesPageTopRowIndex =
      std::max(0, std::min(chart.PiesPageTopRowIndex, chart.PiesTotalRowCount - chart.PiesPageRowCount));
  if (count > 0) chart.Series(0).CustomXRadius = chart.Series(0).CustomYRadius = 0;
  // 2. The cells.
  const QRect pies = chart.GetPiesRect(chart.CanvasRect);
  const int cellWidth = pies.width() / columns, cellHeight = pies.height() / chart.PiesPageRowCount;
  // 3. The series legends sized on one cell.
  const bool seriesLegends = format.LegendKinds.Contains(TSLegendKind::lkSerieses);
  bool drawSeriesLegends = false;
  if (seriesLegends) {
    UpdateLegend(chart, TSLegendKind::lkSerieses, QRect(0, 0, cellWidth, cellHeight), true, true, true);
    drawSeriesLegends = !chart.LegendLayouts[Ord(TSLegendKind::lkSerieses)].LegendItems.isEmpty();
  }
  const TSLegendFormat& legendFormat = Legends[Ord(TSLegendKind::lkSerieses)].LegendFormat();
  const QRect legendBox = chart.LegendLayouts[Ord(TSLegendKind::lkSerieses)].LegendRect;
  const int gap = RoundLength(8 * ARun.Resolution);
  // 4. Each pie in its cell, or hidden off the page.
  for (int i = 0; i < count; ++i) {
    TSDrawSeries& series = chart.Series(i);
    TSChartSeriesHelper* helper = series.Tag;
    if (!helper) continue;
    const int row = i / columns;
    if (row < chart.PiesPageTopRowIndex || row >= chart.PiesPageTopRowIndex + chart.PiesPageRowCount) {
      helper->ChartRect = helper->MarksRect = QRect();
      helper->Hidden = true;
      helper->AnnotationTool.Active = false;
      continue;
    }
    QRect cell(pies.left() + (i % columns) * cellWidth, pies.top() + (row - chart.PiesPageTopRowIndex) * cellHeight,
               cellWidth, cellHeight);
    if (drawSeriesLegends) {
      QRect legend = legendBox;
      const bool fits = cell.height() - cell.width() >= legend.height();
      const bool onChart = legendFormat.Options.Contains(TSLegendFormatOption::lfoDrawOnChart);
      if (legendFormat.Alignment == TSLegendAlignment::lgaBottom) {
        legend.moveBottomLeft(cell.bottomLeft());
        if (!fits && !onChart) cell.setBottom(legend.top() - 1);
      } else {
        legend.moveTopLeft(cell.topLeft());
        if (!fits && !onChart) cell.setTop(legend.bottom() + 1);
      }
      if (legendFormat.HorizontalAlignment == TSHorizontalAlignment::haCenter)
        legend.moveLeft(cell.left() + (cell.width() - legend.width()) / 2);
      else if (legendFormat.HorizontalAlignment == TSHorizontalAlignment::haRight)
        legend.moveRight(cell.right());
      helper->LegendRect = legend;
      helper->AnnotationTool.Bounds = legend;
      helper->AnnotationTool.Active = true;
    } else {
      helper->AnnotationTool.Active = false;
    }
    helper->YCenter = (cell.top() + cell.bottom()) / 2;
    int shrink = gap;
    if (helper->SeriesOption && helper->SeriesOption->SeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks))
      shrink *= 2;
    QMargins margins(shrink, shrink, shrink, shrink);
    if (helper->SeriesOption) {
      const TSMargins& m = helper->SeriesOption->SeriesStyle.Margins;
      margins += QMargins(m.Left, m.Top, m.Right, m.Bottom);
    }
    helper->MarksRect = cell;
    helper->ChartRect = cell.marginsRemoved(LimitPieMargins(margins, cell.size()));
    helper->Hidden = false;
  }
  // 5.-6. The radii, one over the layers with a uniform chart rect.
  if (ARun.UniformChartRect && count > 0) {
    TSChartLayoutBuffer& buffer = *ARun.Buffer;
    if (ARun.UpdateBuffers) {
      chart.CalculateBounds(chart.CanvasRect);
      const int radius = chart.Series(0).CircleRect.width() / 2;
      const int kept = buffer.UniformPiesRadius == -1 ? std::numeric_limits<int>::max() : buffer.UniformPiesRadius;
      buffer.UniformPiesRadius = std::min(kept, radius);
    }
    chart.Series(0).CustomXRadius = std::max(0, buffer.UniformPiesRadius);
  }
  chart.CalculateBounds(chart.CanvasRect);
  if (!format.Options.Contains(TSChartFormatOption::cfoShow3D) && count > 0) {
    TSDrawSeries& first = chart.Series(0);
    const int radius = std::min(first.CircleRect.width(), first.CircleRect.height()) / 2;
    first.CustomXRadius = first.CustomYRadius = radius;
  }
  // 7. Each series legend moved towards its pie.
  if (!drawSeriesLegends) return;
  for (int i = 0; i < count; ++i) {
    TSDrawSeries& series = chart.Series(i);
    TSChartSeriesHelper* helper = series.Tag;
    if (!helper || helper->Hidden) continue;
    int distance = series.CircleRect.height() / 2 + gap;
    if (series.Marks.Visible) {
      int text = chart.GetMultiLineTextSize(series.Marks.Font, QStringLiteral("W"), 0).height();
      if (series.Marks.Style == TSMarksStyle::smsLabelPercent || series.Marks.Style == TSMarksStyle::smsLabelValue)
        text *= 2;
      distance += text + series.Marks.Callout.Length + series.Marks.Callout.Distance + gap;
    }
    QRect& legend = helper->LegendRect;
    const bool bottom = legendFormat.Alignment == TSLegendAlignment::lgaBottom;
    int shift = bottom ? std::max(0, legend.top() - helper->YCenter - distance)
                       : std::max(0, helper->YCenter - legend.bottom() - distance);
    // No nearer than the marks placed between it and the pie: it would cover them.
    for (const QRect& mark : series.Marks.Positions)
      if (!mark.isEmpty() && mark.left() <= legend.right() && mark.right() >= legend.left()) {
        if (bottom && mark.bottom() < legend.top()) shift = std::min(shift, legend.top() - mark.bottom() - 1);
        if (!bottom && mark.top() > legend.bottom()) shift = std::min(shift, mark.top() - legend.bottom() - 1);
      }
    legend.translate(0, bottom ? -shift : shift);
    helper->AnnotationTool.Bounds = legend;
  }
}
