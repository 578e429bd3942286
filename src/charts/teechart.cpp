// TSTeeChart: construction, chart kind and axes, series classes, update brackets,
// palette and the page fields.
#include "charts/teechart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/color.h"
#include "formats/chartparts.h"

TSTeeChart::TSTeeChart() {
  // Init must come before the chart kind is set, because a pie chart turns the Automatic flag of
  // the four axes back on.
  Init();
  // The axes of the default kind, so that a chart is laid out and drawn before its kind is set.
  SetChartKind(FChartKind);
}

TSTeeChart::~TSTeeChart() = default;

// Sets what holds for every chart kind. Whatever differs between kinds, such as which axis carries
// the items, is left to SetChartKind.
void TSTeeChart::Init() {
  Panel.Color = clWindow;
  CurrentLevel = nullptr;
  View3DOptions.View3D = false;
  View3DOptions.View3DWalls = true;
  for (TSDrawAxis* axis : {&LeftAxis, &TopAxis, &RightAxis, &BottomAxis}) {
    axis->Automatic = false;
    axis->LabelsBehind = true;
    // Titles of the vertical axes are turned to run along the axis.
    axis->TitleAngle = axis->Horizontal() ? 0 : 90;
  }
  DepthAxis.AxisPen.Color = 0x808080;
  DepthAxis.AxisPen.Width = 0;
  DepthAxis.GridPen.Color = 0xC0C0C0;
  DepthAxis.GridPen.SmallDots = true;
  DepthAxis.GridPen.Style = TPenStyle::psDot;
  DepthAxis.GridPen.Visible = false;
  DepthAxis.GridPen.Width = 0;
  DepthAxis.LabelsBehind = true;
  DepthAxis.MinorTickCount = 0;
  DepthAxis.MinorTickLength = 2;
  DepthAxis.Visible = false;
  FramePen.Visible = false;
  Legend.ColorWidth = 10;
  Legend.Pen.Width = 0;
  Legend.Shadow.Size = 0;
  Legend.TopPos = 1;
  SelectionColor = clHighlight;
  SelectionTextColor = clHighlightText;
  ClearPointIndexes();
}

// Empties the chart of its data but keeps its kind, axes and palette. The series go before the
// helpers, since each series' Tag may point at a helper in the list.
void TSTeeChart::Clear() {
  FreeAllSeries();  // lets the selector go of the series, their helpers and legend items
  CanDrillDown = false;
  ChartSeriesHelpers.clear();
  ClearPointIndexes();
  CurrentLevel = nullptr;
  for (TSLegendLayout& layout : LegendLayouts) layout.Clear();
  MarkedRowIndexes.clear();
  PointCount = 0;
  FLayoutValid = false;
}

// In all these fields -1 stands for no series or no point.
void TSTeeChart::ClearPointIndexes() {
  CurrentChartSeriesIndex = CurrentPointIndex = -1;
  FocusedChartSeriesIndex = FocusedPointIndex = -1;
  HotChartSeriesIndex = HotPointIndex = -1;
  FSearchPointIndex = -1;
}

void TSTeeChart::BeginUpdate() { ++FLockCount; }

void TSTeeChart::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored instead of taking the count below zero. The
  // method does not repaint, so a caller who wants to see the changes has to call Invalidate
  // afterwards.
  if (FLockCount > 0) --FLockCount;
}

void TSTeeChart::Invalidate() {
  // The layout is marked stale even when the repaint is held back, so that changes made in the
  // meantime are not forgotten.
  FLayoutValid = false;
  if (AutoRepaint() && OnInvalidate) OnInvalidate();
}

// Chooses which drawn axis plays which part. ChartAxes is indexed by TSAxisKind, so other code
// reaches the item, primary and secondary axis without knowing whether the chart is horizontal or
// vertical.
void TSTeeChart::SetChartKind(TSChartKind AValue) {
  FChartKind = AValue;
  for (TSGridBandTool& tool : GridBandTools) tool.Axis = nullptr;
  switch (AValue) {
    case TSChartKind::ckHorizontal:
      BottomAxis.LabelsAngle = 90;
      TopAxis.LabelsAngle = 90;
      ChartAxes = {&LeftAxis, &BottomAxis, &TopAxis};
      break;
    case TSChartKind::ckVertical:
      // The left axis is the inverted item axis in a horizontal chart. As a value axis it has to
      // grow upwards again.
      LeftAxis.Inverted = false;
      LeftAxis.LabelsAngle = 0;
      RightAxis.LabelsAngle = 0;
      ChartAxes = {&BottomAxis, &LeftAxis, &RightAxis};
      break;
    // In pies all three places are null, so whoever reads ChartAxes has to check for that or make
    // sure the chart has axes.
    case TSChartKind::ckPies: ChartAxes = {}; break;
  }
  for (int i = 0; i < 3; ++i) GridBandTools[i].Axis = ChartAxes[i];
  if (HasAxes()) {
    for (TSDrawAxis* axis : {&LeftAxis, &TopAxis, &RightAxis, &BottomAxis}) {
      axis->Visible = true;
      axis->LabelsDistance = axis->Horizontal() ? 0 : 20;
    }
    ClipPoints = true;
    TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
    item.Items.clear();
    item.Automatic = false;
    // An axis that was a value axis of the other kind leaves its scale behind: the ends kept
    // free for the marks, the logarithm, the inversion and the step would squeeze and move
    // the items.
    item.MinimumOffset = item.MaximumOffset = 0;
    item.Logarithmic = false;
    item.Increment = 0;
    // UpdateChartSerieses sets the same inversion in the item axis' scale options. Without it the
    // first item of a horizontal chart would stand at the bottom.
    item.Inverted = AValue == TSChartKind::ckHorizontal;
    item.LabelsSeparation = 10;
    item.LabelStyle = TSAxisLabelStyle::talNone;
    for (TSAxisKind kind : {TSAxisKind::akPrimary, TSAxisKind::akSecondary}) {
      TSDrawAxis& value = *ChartAxes[Ord(kind)];
      // Item labels left from a time when this axis carried the items are dropped; a value axis
      // labels its numbers instead.
      value.Items.clear();
      value.Automatic = false;
      value.LabelsOnAxis = false;
      value.LabelsSeparation = 80;
      value.LabelsSize = 0;
      value.LabelStyle = TSAxisLabelStyle::talValue;
    }
  } else {
    View3DOptions.Orthogonal = false;
    View3DOptions.Rotation = 360;
    View3DOptions.Elevation = 360;
    View3DOptions.Perspective = 0;
    View3DOptions.Tilt = 0;
    for (TSDrawAxis* axis : {&LeftAxis, &TopAxis, &RightAxis, &BottomAxis}) axis->Automatic = true;
    // Pies are paged by whole pies, as MultiPage counts them, not by points.
    MaxPointsPerPage = 0;
  }
  FLayoutValid = false;
}

namespace {

// Both classes must derive from TSDrawSeries, as the result is handed on as a pointer to it.
template <class P, class S>
std::unique_ptr<TSDrawSeries> MakeChartSeriesOf(bool APrimary) {
  if (APrimary) return std::make_unique<P>();
  return std::make_unique<S>();
}

// The series class per series kind, chart kind and value axis.
std::unique_ptr<TSDrawSeries> MakeChartSeriesOfClass(TSChartSeriesKind AKind, bool AHorizontal, bool APrimary) {
  switch (AKind) {
    case TSChartSeriesKind::cskArea:
      return AHorizontal ? MakeChartSeriesOf<TSHorizAreaSeriesPrimary, TSHorizAreaSeriesSecondary>(APrimary)
                         : MakeChartSeriesOf<TSAreaSeriesPrimary, TSAreaSeriesSecondary>(APrimary);
    case TSChartSeriesKind::cskBar:
      return AHorizontal ? MakeChartSeriesOf<TSHorizBarSeriesPrimary, TSHorizBarSeriesSecondary>(APrimary)
                         : MakeChartSeriesOf<TSBarSeriesPrimary, TSBarSeriesSecondary>(APrimary);
    case TSChartSeriesKind::cskLine:
      return AHorizontal ? MakeChartSeriesOf<TSHorizLineSeriesPrimary, TSHorizLineSeriesSecondary>(APrimary)
                         : MakeChartSeriesOf<TSLineSeriesPrimary, TSLineSeriesSecondary>(APrimary);
    case TSChartSeriesKind::cskPoint: {
      auto series = std::make_unique<TSPointSeries>();
      series->IsPrimary = APrimary;  // one class for both value axes
      return series;
    }
    case TSChartSeriesKind::cskPie: return std::make_unique<TSPieSeries>();
  }
  // Reached only for a value outside the enumeration, as the switch covers each kind.
  return nullptr;
}

}  // namespace

// The chart owns the new series. The reference stays valid while more series are added, because
// the list holds pointers; AddChartSerieses needs this when it makes the master's series in
// between. It ends when the series is freed or replaced by ChangeChartSeriesStyle.
TSDrawSeries& TSTeeChart::CreateChartSeries(TSChartSeriesStyle AChartSeriesStyle, bool IsPrimary) {
  // The style must be one the current chart kind offers, so SetChartKind has to come before the
  // series are made.
  Q_ASSERT(ChartKindToSeriesStyles(FChartKind).contains(AChartSeriesStyle));
  FSeries.push_back(MakeChartSeriesOfClass(ChartSeriesStyleToKind(AChartSeriesStyle),
                                           FChartKind == TSChartKind::ckHorizontal, IsPrimary));
  TSDrawSeries& series = *FSeries.back();
  series.Color = clNone;
  series.ShowInLegend = true;
  // The series points at the chart's palette and does not copy it, so a change of the palette
  // reaches it without further steps.
  series.Palette = &ColorPalette;
  InitChartSeries(series, AChartSeriesStyle);
  FLayoutValid = false;
  return series;
}

// Runs both for a new series and for the replacement made by ChangeChartSeriesStyle.
void TSTeeChart::InitChartSeries(TSDrawSeries& AChartSeries, TSChartSeriesStyle AChartSeriesStyle) {
  using enum TSChartSeriesStyle;
  switch (AChartSeriesStyle) {
    case cssBar:
      AChartSeries.AutoMarkPosition = false;
      AChartSeries.SideMargins = true;
      break;
    case cssLine:
    case cssLineStairs:
    case cssLineInvertedStairs:
    case cssArea:
    case cssAreaStairs:
    case cssAreaInvertedStairs:
      AChartSeries.ClickableLine = true;
      // A plain line or area gets neither flag, cssLineStairs only Stairs, and
      // cssAreaInvertedStairs both.
      AChartSeries.Stairs = AChartSeriesStyle != cssLine && AChartSeriesStyle != cssArea;
      AChartSeries.InvertedStairs = AChartSeriesStyle == cssLineInvertedStairs || AChartSeriesStyle == cssAreaInvertedStairs;
      break;
    case cssPie:
      AChartSeries.AutoMarkPosition = false;
      AChartSeries.Circled = true;
      // The depth is given for 96 dots per inch and grows with the resolution: 15 pixels there, 30
      // at 192.
      AChartSeries.PieDepth = RoundLength(15 * Resolution());
      AChartSeries.MultiPie = true;
      AChartSeries.RotationAngle = 90;
      AChartSeries.XValuesOrdered = false;
      break;
    case cssPoint: AChartSeries.ClickableLine = false; break;
  }
  // These settings come last and so also replace the ones a restyled series took over with its old
  // marks.
  AChartSeries.Marks.Clip = false;
  AChartSeries.Marks.SymbolShadowSize = 0;
  AChartSeries.Marks.SymbolPenColor = 0x808080;
}

// Fills the computed series from their sources, each source before the series that reads it,
// whatever their order in the list. If series 0 is computed from series 1, the call for 0 first
// finishes 1, and the outer loop then finds 1 done.
void TSTeeChart::CalculateFunctions() {
  enum { kWaiting, kCalculating, kDone };
  std::vector<int> state(FSeries.size(), kWaiting);
  // A lambda cannot name itself, so it is passed to itself as the first argument to allow the
  // recursion.
  const auto calculate = [&](auto& ASelf, std::size_t AIndex) -> void {
    if (state[AIndex] != kWaiting) return;
    state[AIndex] = kCalculating;
    TSDrawSeries& s = *FSeries[AIndex];
    if (s.Function && s.DataSource) {
      const int source = IndexOfSeries(s.DataSource);
      // A source that is no longer in the chart leaves the series with the values it has.
      if (source >= 0) {
        ASelf(ASelf, std::size_t(source));
        // Two series that are each other's source cannot recurse without end: the second finds the
        // first still being calculated, skips its own function and is done, and the first is then
        // calculated from it.
        if (state[std::size_t(source)] == kDone) s.Function->Calculate(*s.DataSource, s);
      }
    }
    state[AIndex] = kDone;
  };
  for (std::size_t k = 0; k < FSeries.size(); ++k) calculate(calculate, k);
}

// The series class depends on style and axis, so a change of style needs a new object, put in the
// old one's place in the list. The old object is destroyed here: callers must go on with the
// returned reference and drop the one they passed in.
TSDrawSeries& TSTeeChart::ChangeChartSeriesStyle(TSDrawSeries& AChartSeries, TSChartSeriesStyle AChartSeriesStyle,
                                                 bool AIsPrimary) {
  const int index = IndexOfSeries(&AChartSeries);
  Q_ASSERT(index >= 0);
  std::unique_ptr<TSDrawSeries> replacement = MakeChartSeriesOfClass(
      ChartSeriesStyleToKind(AChartSeriesStyle), FChartKind == TSChartKind::ckHorizontal, AIsPrimary);
  TSDrawSeries& n = *replacement;
  // What the series holds and was given passes to its replacement.
  n.Title = AChartSeries.Title;
  n.Values = AChartSeries.Values;
  n.Nulls = AChartSeries.Nulls;
  n.Labels = AChartSeries.Labels;
  n.ValueColors = AChartSeries.ValueColors;
  n.DataSource = AChartSeries.DataSource;
  // The function has one owner and is moved, so the old series is left without it.
  n.Function = std::move(AChartSeries.Function);
  n.Color = AChartSeries.Color;
  n.Active = AChartSeries.Active;
  n.ShowInLegend = AChartSeries.ShowInLegend;
  n.Tag = AChartSeries.Tag;
  n.ColorEachPoint = AChartSeries.ColorEachPoint;
  n.Palette = AChartSeries.Palette;
  n.Marks = AChartSeries.Marks;
  // A series of a stacked axis stays stacked with the others in its new style.
  n.MultiBar = AChartSeries.MultiBar;
  // The pointers in other series, legend items and the selector are redirected before the old
  // series is destroyed; otherwise they would be left pointing at freed memory.
  for (auto& other : FSeries)
    if (other->DataSource == &AChartSeries) other->DataSource = &n;
  // What points at the series points at its replacement.
  for (TSLegendLayout& layout : LegendLayouts)
    for (const auto& item : layout.LegendItems)
      if (item && item->ChartSeries == &AChartSeries) item->ChartSeries = &n;
  if (Selector && Selector->Part.ASeries == &AChartSeries) Selector->Part.ASeries = &n;
  FSeries[index] = std::move(replacement);
  // This has to follow the copying, since some of the copied fields, such as Marks, get settings
  // of the new style.
  InitChartSeries(n, AChartSeriesStyle);
  FLayoutValid = false;
  return n;
}

// Compares addresses and gives -1 for a series that is not in this chart.
int TSTeeChart::IndexOfSeries(const TSDrawSeries* ASeries) const {
  for (int i = 0; i < SeriesCount(); ++i)
    if (FSeries[i].get() == ASeries) return i;
  return -1;
}

void TSTeeChart::FreeAllSeries() {
  // The selector is told first, while the series it may point at still exists.
  if (Selector) Selector->SeriesFreed();
  FSeries.clear();
  FLayoutValid = false;
}

// With axes the items are counted: at a page size of 10, ten items fit on one page and eleven do
// not. Pies are counted per series: a page of 3 by 2 holds six, and the seventh needs another
// page.
bool TSTeeChart::MultiPage() const {
  if (HasAxes()) {
    const TSDrawAxis* item = ChartAxes[Ord(TSAxisKind::akItem)];
    return item && item->Items.size() > ChartPageSize;
  }
  return SeriesCount() > PiesPageSize.width() * PiesPageSize.height();
}

// Scale against 96 dots per inch, for example 1.5 at 144. A stored 0 means not set and counts as
// 96.
double TSTeeChart::Resolution() const { return FPixelsPerInch != 0 ? FPixelsPerInch / 96.0 : 1.0; }

int TSTeeChart::PixelsPerInch() const { return FPixelsPerInch != 0 ? FPixelsPerInch : 96; }

// Shows the items from AMinimum to AMaximum. Without an item axis, as in pies, nothing happens.
void TSTeeChart::SetItemChartAxisMinMax(int AMinimum, int AMaximum) {
  TSDrawAxis* item = ChartAxes[Ord(TSAxisKind::akItem)];
  if (!item) return;
  // Pages count from 1 and items from 0, so showing item 7 alone sets page 8.
  if (AMinimum == AMaximum) Page = AMinimum + 1;
  // Half an item is added at both ends so that the outer items have their full width: items 0 to 4
  // give -0.5 to 4.5, and item 7 alone gives 6.5 to 7.5.
  item->SetMinMax(AMinimum - 0.5, AMaximum + 0.5);
  CalculateBounds(CanvasRect);
  UpdateLabels(true);
}

// Keeps the metrics of the last font only, which pays when many texts are measured in one font.
// The returned reference is good until the next call with a font that measures differently.
const QFontMetricsF& TSTeeChart::FontMetrics(const TSDrawFont& AFont) const {
  if (!FMetrics || !FMetricsFont.MeasuresAs(AFont)) {
    FMetrics.emplace(AFont.ToQFont());
    FMetricsFont = AFont;
  }
  return *FMetrics;
}

QSize TSTeeChart::GetMultiLineTextSize(const TSDrawFont& AFont, const QString& AString, int AAngle) const {
  const QFontMetricsF& metrics = FontMetrics(AFont);
  double width = 0;
  int lines = 1;
  if (!AString.contains(QLatin1Char('\n'))) {
    width = metrics.horizontalAdvance(AString);
  } else {
    const QStringList parts = AString.split(QLatin1Char('\n'));
    for (const QString& line : parts) width = std::max(width, metrics.horizontalAdvance(line));
    lines = int(parts.size());
  }
  const int height = static_cast<int>(std::ceil(metrics.height())) * lines;
  const QSize size(static_cast<int>(std::ceil(width)), height);
  // Any angle other than 0 is treated as a quarter turn, so width and height change places.
  return AAngle != 0 ? size.transposed() : size;
}

// The space the axis takes across its line: the pen plus the longer of the visible ticks. A pen of
// 1 with ticks of 4 and minor ticks of 2 gives 5.
int TSTeeChart::GetAxisSize(const TSDrawAxis& AChartAxis) const {
  if (!AChartAxis.Visible) return 0;
  return AChartAxis.AxisPen.Width + std::max(AChartAxis.TicksVisible ? AChartAxis.TickLength : 0,
                                              AChartAxis.MinorTicksVisible ? AChartAxis.MinorTickLength : 0);
}

TSDrawTitle& TSTeeChart::GetChartTitle(TSChartTitleKind AChartTitleKind) {
  switch (AChartTitleKind) {
    case TSChartTitleKind::ctkTitle: return Title();
    case TSChartTitleKind::ctkSubTitle: return SubTitle();
    case TSChartTitleKind::ctkFooter: return Foot();
    case TSChartTitleKind::ctkSubFooter: return SubFoot();
  }
  return Title();
}

TColor TSTeeChart::GetFreePaletteColor(TSDrawSeries& AChartSeries) {
  // Takes from the same FreeColors as TSChart::TakePaletteColor, so an entry handed out by one is
  // not given out again by the other. When none is left, the helper's colour index decides.
  for (int i = 0; i < FreeColors.Size() && i < ColorPalette.size(); ++i)
    if (FreeColors.GetBit(i)) {
      FreeColors.SetBit(i, false);
      return ColorPalette[i];
    }
  if (AChartSeries.Tag && !ColorPalette.isEmpty()) return AChartSeries.Tag->GetPaletteColor(*this);
  return ColorPalette.isEmpty() ? clBlack : ColorPalette[IndexOfSeries(&AChartSeries) % ColorPalette.size()];
}

// With marking on, points are the marked rows only and the index goes through the list: with rows
// 3, 7 and 12 marked, point 1 is row 7 and point 5 gives -1. Otherwise point and row are the same.
int TSTeeChart::GetRowIndex(int APointIndex) const {
  if (IsMarked)
    return APointIndex >= 0 && APointIndex < static_cast<int>(MarkedRowIndexes.size()) ? MarkedRowIndexes[APointIndex]
                                                                                         : -1;
  return APointIndex;
}

// setClipRect replaces the painter's current clip, so a narrower one set for drawing a part is
// lifted.
void TSTeeChart::RestoreClipRect(QPainter& APainter) const { APainter.setClipRect(CanvasRect); }

// Adjusts the label's box and alignment in place; false means that no item stands at this position
// and both are left as they were.
bool TSTeeChart::DrawVerticalAxisLabel(int AX, QRect& AShape, Qt::Alignment& AAlignment) const {
  if (GetPointIndexByPos(AX, false) < 0) return false;
  const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  if (item.LabelsAngle == 90) {
    // Both sizes are read first because setTop changes the height of a QRect, which setHeight then
    // restores.
    const int h = AShape.height(), w = AShape.width();
    // Centres the box where the turned text will be. With width 60, height 20 and PosLabels 300
    // the top becomes 322 and the centre 332, so the turned text starts 2 pixels below PosLabels.
    AShape.setTop(item.PosLabels + w / 2 - h / 2 + 2);
    AShape.setHeight(h);
    AAlignment = Qt::AlignRight;
  } else {
    AAlignment = Qt::AlignHCenter;
  }
  return true;
}

// The list holds pointers, so the reference survives further calls and ends with the chart's
// Clear. The annotation starts hidden, at a position and size of its own.
TSChartSeriesHelper& TSChartSeriesHelper::Create(TSTeeChart& ATeeChart) {
  ATeeChart.ChartSeriesHelpers.push_back(std::make_unique<TSChartSeriesHelper>());
  TSChartSeriesHelper& helper = *ATeeChart.ChartSeriesHelpers.back();
  helper.AnnotationTool.AutoSize = false;
  helper.AnnotationTool.CustomPosition = true;
  helper.AnnotationTool.Visible = false;
  helper.AnnotationTool.Tag = &helper;
  return helper;
}

TColor TSChartSeriesHelper::GetPaletteColor(const TSTeeChart& ATeeChart) const {
  const int n = static_cast<int>(ATeeChart.ColorPalette.size());
  Q_ASSERT(n > 0);  // a chart style's palette has at least one colour
  // The second remainder brings negative indexes into range too: with five colours, index 7 gives
  // entry 2 and -1 gives entry 4.
  return ATeeChart.ColorPalette[((ColorIndex % n) + n) % n];
}
