// The layout pass of a chart: titles, legend frame, axes and their scales, the chart
// rectangle with its 3D depth, the series' points and the marks' positions. It paints
// nothing; drawing reads what it leaves.
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "foundation/floatformat.h"
#include "foundation/product.h"

namespace {

// A step of 1, 2 or 5 times a power of ten at least AMinimum.
double ChartNiceStep(double AMinimum) {
  if (AMinimum <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(AMinimum)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= AMinimum * (1 - 1e-9)) return f * power;
  return 10 * power;
}

}  // namespace

int TSTeeChart::ChartTextLineHeight(const TSDrawFont& AFont) const {
  return static_cast<int>(std::ceil(FontMetrics(AFont).height()));
}

int TSTeeChart::ChartTextWidth(const TSDrawFont& AFont, const QString& AText) const {
  return static_cast<int>(std::ceil(FontMetrics(AFont).horizontalAdvance(AText)));
}

void TSTeeChart::CalculateBounds(const QRect& ACanvasRect) {
  CanvasRect = FLayoutRect = ACanvasRect;
  States.Include(TSTeeChartState::tcsCalculating);
  CalculateFunctions();
  for (TSGridBandTool& tool : GridBandTools) tool.ChartEvent(*this, TSChartToolEvent::cteBeforeDraw);
  const double res = Resolution();
  QRect r = ACanvasRect.adjusted(Panel.MarginLeft, Panel.MarginTop, -Panel.MarginRight, -Panel.MarginBottom);

  // Titles: title and sub-title from the top down, foot and sub-foot from the bottom up.
  const int titleGap = RoundLength(2 * res);
  for (int i = 0; i < 4; ++i) {
    TSDrawTitle& title = Titles[i];
    title.ShapeBounds = title.TextRect = QRect();
    if (!title.Visible || !title.HasText()) continue;
    int width = 0;
    for (const QString& line : title.Text) width = std::max(width, ChartTextWidth(title.Font, line));
    const int height = ChartTextLineHeight(title.Font) * static_cast<int>(title.Text.size()) + 2 * title.VertMargin;
    const int pad = RoundLength(4 * res);
    QRect frame;
    const bool top = i < 2;
    const int y = top ? r.top() : r.bottom() - height + 1;
    if (title.AdjustFrame) {
      const int w = std::min(r.width(), width + 2 * pad);
      int x = r.left() + (r.width() - w) / 2;
      if (title.Alignment & Qt::AlignLeft) x = r.left();
      if (title.Alignment & Qt::AlignRight) x = r.right() - w + 1;
      frame = QRect(x, y, w, height);
    } else {
      frame = QRect(r.left(), y, r.width(), height);
    }
    title.ShapeBounds = frame;
    title.TextRect = frame.adjusted(pad, title.VertMargin, -pad, -title.VertMargin);
    if (top)
      r.setTop(r.top() + height + titleGap);
    else
      r.setBottom(r.bottom() - height - titleGap);
  }

  // The legend frame on its side; the chart makes room for it unless drawn over it.
  Legend.Rect = QRect();
  if (Legend.Visible && !Legend.Size.isEmpty()) {
    // The legend's border and shadow are drawn beyond its box: the chart leaves them room.
    const int gap = RoundLength(4 * res) + LegendFrameExtent();
    const QSize s = Legend.Size;
    switch (Legend.Alignment) {
      case TSLegendAlignmentSide::laLeft:
        Legend.Rect = QRect(r.left(), r.top() + Legend.TopPos, s.width(), s.height());
        if (Legend.ResizeChart) r.setLeft(r.left() + s.width() + gap);
        break;
      case TSLegendAlignmentSide::laRight:
        Legend.Rect = QRect(r.right() - s.width() + 1, r.top() + Legend.TopPos, s.width(), s.height());
        if (Legend.ResizeChart) r.setRight(r.right() - s.width() - gap);
        break;
      case TSLegendAlignmentSide::laTop:
        Legend.Rect = QRect(r.left() + (r.width() - s.width()) / 2, r.top(), s.width(), s.height());
        if (Legend.ResizeChart) r.setTop(r.top() + s.height() + gap);
        break;
      case TSLegendAlignmentSide::laBottom:
        Legend.Rect = QRect(r.left() + (r.width() - s.width()) / 2, r.bottom() - s.height() + 1, s.width(), s.height());
        if (Legend.ResizeChart) r.setBottom(r.bottom() - s.height() - gap);
        break;
    }
    if (OnGetLegendRect) OnGetLegendRect(Legend.Rect);
    Legend.ShapeBounds = Legend.Rect;
  }

  if (HasAxes())
    LayoutAxes(r);
  else
    LayoutPies(r);
  LayoutSeries();
  LayoutMarks();
  for (TSGridBandTool& tool : GridBandTools) tool.ChartEvent(*this, TSChartToolEvent::cteAfterDraw);
  States.Exclude(TSTeeChartState::tcsCalculating);
  FLayoutValid = true;
}

TSDrawAxis& TSTeeChart::ValueAxisOf(const TSDrawSeries& ASeries) const {
  return *ChartAxes[Ord(ASeries.IsPrimary ? TSAxisKind::akPrimary : TSAxisKind::akSecondary)];
}

// The sum of the earlier stacked bars of the same sign at an item, for stacked groups.
double TSTeeChart::StackBase(const TSDrawSeries& ASeries, int AIndex, bool& AHasValue) const {
  double base = 0;
  AHasValue = false;
  const double own = AIndex < ASeries.Count() ? ASeries.Values[AIndex] : 0;
  for (const auto& s : FSeries) {
    if (s.get() == &ASeries) break;
    if (!s->Active || s->Kind != ASeries.Kind || s->IsPrimary != ASeries.IsPrimary) continue;
    if (AIndex >= s->Count() || s->IsNull(AIndex)) continue;
    const double v = s->Values[AIndex];
    if ((v >= 0) == (own >= 0)) {
      base += v;
      AHasValue = true;
    }
  }
  return base;
}

double TSTeeChart::StackTotal(const TSDrawSeries& ASeries, int AIndex) const {
  double total = 0;
  for (const auto& s : FSeries)
    if (s->Active && s->Kind == ASeries.Kind && s->IsPrimary == ASeries.IsPrimary && AIndex < s->Count() &&
        !s->IsNull(AIndex))
      total += std::abs(s->Values[AIndex]);
  return total;
}

double TSTeeChart::StackedValue(const TSDrawSeries& ASeries, int AIndex, double& ABase) const {
  double value = ASeries.Values[AIndex];
  ABase = 0;
  if (ASeries.MultiBar != TSMultiBar::mbStacked && ASeries.MultiBar != TSMultiBar::mbStacked100) return value;
  bool any = false;
  ABase = StackBase(ASeries, AIndex, any);
  if (ASeries.MultiBar == TSMultiBar::mbStacked100) {
    const double total = StackTotal(ASeries, AIndex);
    ABase = total > 0 ? ABase / total * 100 : 0;
    value = total > 0 ? value / total * 100 : 0;
  }
  return ABase + value;
}

TSTeeChart::TSValueRange TSTeeChart::SeriesRange(bool APrimary, const std::vector<TSSeriesLimits>& ALoaded) const {
  TSValueRange range;
  auto take = [&](double AValue) {
    if (!range.Any) {
      range.Min = range.Max = AValue;
      range.Any = true;
    }
    range.Min = std::min(range.Min, AValue);
    range.Max = std::max(range.Max, AValue);
  };
  for (const auto& s : FSeries) {
    if (!s->Active || s->IsPrimary != APrimary || s->Kind == TSChartSeriesKind::cskPie) continue;
    const bool bar = s->Kind == TSChartSeriesKind::cskBar;
    if (bar || s->Kind == TSChartSeriesKind::cskArea) take(0);
    if (s->MultiBar != TSMultiBar::mbStacked && s->MultiBar != TSMultiBar::mbStacked100) {
      // Unstacked, a point ends at its own value (a point past the null flags has a value).
      const auto loaded = std::find_if(ALoaded.begin(), ALoaded.end(),
                                       [&](const TSSeriesLimits& ALimits) { return ALimits.Series == s.get(); });
      if (loaded != ALoaded.end()) {
        if (loaded->Any) {
          take(loaded->Low);
          take(loaded->High);
        }
        continue;
      }
      const std::vector<double>& values = s->Values;
      const std::vector<char>& nulls = s->Nulls;
      const std::size_t flagged = std::min(values.size(), nulls.size());
      double low = std::numeric_limits<double>::infinity(), high = -low;
      // Most series have no null point: then one plain pass over the values. An emptied
      // series has no flags to search (memchr must not see its null data pointer).
      if (flagged == 0 || !std::memchr(nulls.data(), 1, flagged)) {
        for (const double v : values) {
          low = v < low ? v : low;
          high = v > high ? v : high;
        }
      } else {
        for (std::size_t i = 0; i < values.size(); ++i)
          if (i >= flagged || !nulls[i]) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
          }
      }
      if (low <= high) {
        take(low);
        take(high);
      }
      continue;
    }
    for (int i = 0; i < s->Count(); ++i) {
      if (s->IsNull(i)) continue;
      double base = 0;
      take(StackedValue(*s, i, base));
    }
  }
  return range;
}

QString TSTeeChart::AxisValueText(const TSDrawAxis& AAxis, double AValue) const {
  if (std::abs(AValue) < 1e-12) AValue = 0;
  const TFormatSettings& settings = FormatSettings ? *FormatSettings : UserFormatSettings();
  // Series whose formats differ leave the axis without one: its labels are general numbers
  // as the datamart writes them, thousands grouped and with its decimal sign.
  static const TSFloatMask general(u"#,##0.###############");
  if (AAxis.ValueFormat.isEmpty()) return general.Format(AValue, settings);
  return TSFloatMask(AAxis.ValueFormat).Format(AValue, settings);
}

void TSTeeChart::AdjustAxisLimits(TSDrawAxis& AAxis, const std::vector<TSSeriesLimits>& ALoaded) {
  TSValueRange range = SeriesRange(&AAxis == ChartAxes[Ord(TSAxisKind::akPrimary)], ALoaded);
  if (!range.Any) range = {0, 1, true};
  if (range.Max <= range.Min) range.Max = range.Min + 1;
  if (AAxis.Logarithmic) TSDrawAxis::PositiveLogarithmicLimits(range.Min, range.Max);
  AAxis.SetMinMax(range.Min, range.Max);
}

bool TSTeeChart::ValueLabelsFitFlat(const TSDrawAxis& AAxis) const {
  if (!AAxis.Horizontal()) return true;
  const int gap = RoundLength(4 * Resolution());
  double lastRight = -std::numeric_limits<double>::infinity();
  for (const double value : AAxis.TickValues) {
    const double width = GetMultiLineTextSize(AAxis.LabelsFont, AxisValueText(AAxis, value), 0).width();
    const double middle = AAxis.DrawnPosValue(value);
    const double left = middle - width / 2, right = middle + width / 2;
    if (left < CanvasRect.left() || right > CanvasRect.left() + CanvasRect.width()) return false;
    if (left < lastRight + gap) return false;
    lastRight = right;
  }
  return true;
}

int TSTeeChart::MaxLabelsWidth(const TSDrawAxis& AAxis) const {
  int widest = 0;
  if (AAxis.LabelStyle == TSAxisLabelStyle::talNone) {
    // A label of one line measures as its item's text size (kept per text); several lines
    // (a kept size taller than a line) measure as one run of text here.
    ItemLabelPadding(AAxis);  // drops the sizes of another font, once for every label
    const int line = ChartTextLineHeight(AAxis.LabelsFont);
    for (const TSAxisItem& item : AAxis.Items) {
      const QSize size = MeasuredItemLabelSize(AAxis, item);
      widest = std::max(widest, size.height() > line ? ChartTextWidth(AAxis.LabelsFont, item.Text) : size.width());
    }
  } else {
    for (double v : {AAxis.Minimum, AAxis.Maximum, (AAxis.Minimum + AAxis.Maximum) / 2})
      widest = std::max(widest, ChartTextWidth(AAxis.LabelsFont, AxisValueText(AAxis, v)));
  }
  return widest;
}

void TSTeeChart::LayoutAxes(const QRect& ARect) {
  const double res = Resolution();
  TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  TSDrawAxis& primary = *ChartAxes[Ord(TSAxisKind::akPrimary)];
  TSDrawAxis& secondary = *ChartAxes[Ord(TSAxisKind::akSecondary)];
  bool hasSecondary = false;
  int count = 0;
  for (const auto& s : FSeries) {
    if (s->Active && !s->IsPrimary) hasSecondary = true;
    count = std::max(count, s->Count());
  }
  if (item.Automatic) item.SetMinMax(-0.5, std::max(count, 1) - 0.5);
  for (TSDrawAxis* axis : {&primary, &secondary})
    if (axis->Automatic) AdjustAxisLimits(*axis);

  // 3D depth taken from the chart's smaller side.
  const bool view3D = View3DOptions.View3D;
  int depth = view3D ? RoundLength(std::min(ARect.width(), ARect.height()) * View3DOptions.Chart3DPercent / 100.0) : 0;
  const double angle = View3DOptions.OrthoAngle * M_PI / 180;
  FWidth3D = RoundLength(depth * std::cos(angle));
  FHeight3D = RoundLength(depth * std::sin(angle));

  // Room of each side axis: title, labels, ticks and the distance of the labels.
  auto labelsRoom = [&](TSDrawAxis& AAxis) {
    if (!AAxis.Visible || !AAxis.LabelsVisible) return 0;
    if (AAxis.LabelsSize > 0) return AAxis.LabelsSize;
    const bool across = AAxis.Horizontal() == (AAxis.LabelsAngle == 0);  // text height is the room
    if (across) return ChartTextLineHeight(AAxis.LabelsFont) + RoundLength(2 * res);
    return MaxLabelsWidth(AAxis) + RoundLength(4 * res);
  };
  auto room = [&](TSDrawAxis& AAxis, bool AShown) {
    if (!AShown || !AAxis.Visible) return 0;
    AAxis.MeasuredLabelsSize = labelsRoom(AAxis);
    const int title = AAxis.TitleVisible && !AAxis.TitleCaption.isEmpty() ? ChartTextLineHeight(AAxis.TitleFont) + RoundLength(4 * res) : 0;
    return AAxis.MeasuredLabelsSize + GetAxisSize(AAxis) + RoundLength(AAxis.LabelsDistance * res / 4) + title;
  };
  const bool vertical = FChartKind == TSChartKind::ckVertical;
  const int leftRoom = room(LeftAxis, true);
  const int rightRoom = room(RightAxis, vertical && hasSecondary);
  const int bottomRoom = room(BottomAxis, true);
  const int topRoom = room(TopAxis, !vertical && hasSecondary);

  QRect c = ARect.adjusted(leftRoom, topRoom + FHeight3D, -rightRoom - FWidth3D, -bottomRoom);
  if (c.width() < 1) c.setWidth(1);
  if (c.height() < 1) c.setHeight(1);
  FChartRect = c;

  auto place = [&](TSDrawAxis& AAxis, bool AShown) {
    AAxis.LabelsRect = AAxis.TitleRect = QRect();
    AAxis.TickValues.clear();
    AAxis.Shown = AShown && AAxis.Visible;
    const bool horizontal = AAxis.Horizontal();
    AAxis.IStartPos = horizontal ? c.left() : c.top();
    AAxis.IEndPos = horizontal ? c.right() + 1 : c.bottom() + 1;
    // The axes behind the plot stand at the back wall: shifted across by the depth (their
    // PosAxis below) and along by it too, level with the back wall's grid.
    AAxis.DepthShift = AAxis.Side == TSAxisSide::asRight ? -FHeight3D : AAxis.Side == TSAxisSide::asTop ? FWidth3D : 0;
    switch (AAxis.Side) {
      case TSAxisSide::asLeft: AAxis.PosAxis = c.left(); break;
      case TSAxisSide::asRight: AAxis.PosAxis = c.right() + 1 + FWidth3D; break;
      case TSAxisSide::asTop: AAxis.PosAxis = c.top() - FHeight3D; break;
      case TSAxisSide::asBottom: AAxis.PosAxis = c.bottom() + 1; break;
      case TSAxisSide::asDepth: break;
    }
    if (!AShown || !AAxis.Visible) return;
    const int outward = (AAxis.Side == TSAxisSide::asLeft || AAxis.Side == TSAxisSide::asTop) ? -1 : 1;
    const int tick = GetAxisSize(AAxis) + RoundLength(AAxis.LabelsDistance * res / 4);
    AAxis.PosLabels = AAxis.PosAxis + outward * tick;
    const int size = AAxis.MeasuredLabelsSize;
    if (horizontal) {
      const int y = outward > 0 ? AAxis.PosLabels : AAxis.PosLabels - size;
      AAxis.LabelsRect = QRect(c.left(), y, c.width(), size);
    } else {
      const int x = outward > 0 ? AAxis.PosLabels : AAxis.PosLabels - size;
      AAxis.LabelsRect = QRect(x, c.top(), size, c.height());
    }
    if (AAxis.TitleVisible && !AAxis.TitleCaption.isEmpty()) {
      const int h = ChartTextLineHeight(AAxis.TitleFont);
      AAxis.PosTitle = AAxis.PosLabels + outward * (size + RoundLength(2 * res));
      if (horizontal)
        AAxis.TitleRect = QRect(c.left(), outward > 0 ? AAxis.PosTitle : AAxis.PosTitle - h, c.width(), h);
      else
        AAxis.TitleRect = QRect(outward > 0 ? AAxis.PosTitle : AAxis.PosTitle - h, c.top(), h, c.height());
    }
    const QPoint along = horizontal ? QPoint(AAxis.DepthShift, 0) : QPoint(0, AAxis.DepthShift);
    AAxis.LabelsRect.translate(along);
    if (!AAxis.TitleRect.isNull()) AAxis.TitleRect.translate(along);
    // Value ticks: a round step with room for the labels and their separation.
    if (AAxis.LabelStyle == TSAxisLabelStyle::talValue && AAxis.Maximum > AAxis.Minimum) {
      if (AAxis.Logarithmic) {
        // Decades from the one at or below the minimum; none unless the limits are positive.
        // Counted by exponent: from a denormal minimum the power of ten below it is 0.
        if (AAxis.Minimum > 0)
          for (double e : ChartAxisSteps(std::floor(std::log10(AAxis.Minimum)), std::ceil(std::log10(AAxis.Maximum)), 1,
                                         ChartMaxAxisTicks)) {
            const double v = std::pow(10.0, e);
            if (v >= AAxis.Minimum * (1 - 1e-9) && v <= AAxis.Maximum * (1 + 1e-9)) AAxis.TickValues.push_back(v);
          }
      } else {
        const int label = horizontal ? ChartTextWidth(AAxis.LabelsFont, AxisValueText(AAxis, AAxis.Maximum))
                                     : ChartTextLineHeight(AAxis.LabelsFont);
        const double pixels = std::max(1, std::abs(AAxis.IEndPos - AAxis.IStartPos));
        const double minimumStep = (AAxis.Maximum - AAxis.Minimum) * label * (1 + AAxis.LabelsSeparation / 100.0) / pixels;
        const double step = AAxis.Increment > 0 ? std::max(AAxis.Increment, minimumStep) : ChartNiceStep(minimumStep);
        const double first = std::ceil(AAxis.Minimum / step - 1e-9) * step;
        for (double v : ChartAxisSteps(first, AAxis.Maximum, step, ChartMaxAxisTicks))
          AAxis.TickValues.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
      }
    }
  };
  place(LeftAxis, true);
  place(BottomAxis, true);
  place(RightAxis, vertical && hasSecondary);
  place(TopAxis, !vertical && hasSecondary);
}

void TSTeeChart::LayoutPies(const QRect&) {
  FChartRect = GetPiesRect(CanvasRect);
  FWidth3D = FHeight3D = 0;
}

int TSTeeChart::LegendFrameExtent() const {
  const int pen = Legend.Pen.Draws() ? (Legend.Pen.Width + 1) / 2 : 0;
  return 2 * pen + std::max(0, Legend.Shadow.Size);
}

QRect TSTeeChart::GetPiesRect(const QRect& ACanvasRect) const {
  const QRect moved = ACanvasRect.translated(-ACanvasRect.topLeft());
  QRect r(QPoint(Panel.MarginLeft, Panel.MarginTop),
          QPoint(moved.width() - Panel.MarginRight - 1, moved.height() - Panel.MarginBottom - 1));
  const double res = Resolution();
  const int gap = RoundLength(4 * res) + LegendFrameExtent();
  const QRect legend = LegendLayouts[Ord(TSLegendKind::lkChart)].LegendRect;
  if (Legend.Visible && Legend.ResizeChart) {
    switch (Legend.Alignment) {
      case TSLegendAlignmentSide::laLeft: r.setLeft(r.left() + legend.width() + gap); break;
      case TSLegendAlignmentSide::laRight: r.setRight(r.right() - legend.width() - gap); break;
      case TSLegendAlignmentSide::laTop: r.setTop(r.top() + legend.height() + gap); break;
      case TSLegendAlignmentSide::laBottom: r.setBottom(r.bottom() - legend.height() - gap); break;
    }
  }
  const int titleGap = RoundLength(2 * res);
  auto height = [&](const TSDrawTitle& ATitle) {
    return ChartTextLineHeight(ATitle.Font) * static_cast<int>(ATitle.Text.size()) + 2 * ATitle.VertMargin;
  };
  for (int i = 0; i < 4; ++i) {
    const TSDrawTitle& title = Titles[i];
    if (!title.Visible) continue;
    if (i < 2)
      r.setTop(r.top() + height(title) + titleGap);
    else
      r.setBottom(r.bottom() - height(title) - titleGap);
  }
  return r.translated(ACanvasRect.topLeft());
}

void TSTeeChart::UpdateMinBounds() {
  FMinWidth = Panel.MarginLeft + Panel.MarginRight + 120;
  FMinHeight = Panel.MarginTop + Panel.MarginBottom + 120;
  auto titleSize = [&](const TSDrawAxis& AAxis) {
    return AAxis.TitleVisible && !AAxis.TitleCaption.isEmpty() ? ChartTextLineHeight(AAxis.TitleFont) : 0;
  };
  bool hasSecondary = false;
  for (const auto& s : FSeries)
    if (s->Active && !s->IsPrimary) hasSecondary = true;
  if (HasAxes()) {
    const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
    int across = item.MeasuredLabelsSize + titleSize(item);
    int along = 0;
    for (TSAxisKind kind : {TSAxisKind::akSecondary, TSAxisKind::akPrimary}) {
      if (kind == TSAxisKind::akSecondary && !hasSecondary) continue;
      const TSDrawAxis& axis = *ChartAxes[Ord(kind)];
      along += titleSize(axis) + axis.MeasuredLabelsSize + GetAxisSize(axis);
    }
    if (FChartKind == TSChartKind::ckHorizontal) {
      FMinWidth += across;
      FMinHeight += along;
    } else {
      FMinWidth += along;
      FMinHeight += across;
    }
  } else if (SeriesCount() > 0) {
    // Each pie of a page keeps its cell's least size: the 120 pixels with its marks beside.
    const int columns = std::max(1, std::min(PiesPageSize.width(), SeriesCount()));
    const int rows = std::max(1, PiesPageRowCount);
    QSize cell(120, 120);
    for (const auto& s : FSeries)
      if (s->Active && s->Tag && !s->Tag->Hidden) cell = cell.expandedTo(LeastPieCell(*s, 120));
    FMinWidth += columns * cell.width() - 120;
    FMinHeight += rows * cell.height() - 120;
  }
  if (Legend.Visible && Legend.ResizeChart) {
    const QRect legend = LegendLayouts[Ord(TSLegendKind::lkChart)].LegendRect;
    if (Legend.Alignment == TSLegendAlignmentSide::laLeft || Legend.Alignment == TSLegendAlignmentSide::laRight)
      FMinWidth += legend.width();
    else
      FMinHeight += legend.height();
  }
  for (const TSDrawTitle& title : Titles)
    if (title.Visible) FMinHeight += ChartTextLineHeight(title.Font) * static_cast<int>(title.Text.size()) + 2 * title.VertMargin;
  // The plot keeps its 120 pixels also where the layout takes more room around it than the
  // sums above count: the labels' distance, the titles' gaps, the depth of a 3D chart.
  if (HasAxes() && !CanvasRect.isEmpty() && !FChartRect.isEmpty()) {
    FMinWidth = std::max(FMinWidth, CanvasRect.width() - FChartRect.width() + 120);
    FMinHeight = std::max(FMinHeight, CanvasRect.height() - FChartRect.height() + 120);
  }
}

QPoint TSTeeChart::Calc3DPos(int AX, int AY, int AZ) const {
  if (!View3DOptions.View3D || !HasAxes()) return {AX, AY};
  const double depth = std::max(1.0, std::hypot(FWidth3D, FHeight3D));
  const double f = AZ / depth;
  return {AX + RoundLength(FWidth3D * f), AY - RoundLength(FHeight3D * f)};
}

std::pair<double, double> TSTeeChart::SeriesDepth(const TSDrawSeries& ASeries) const {
  const double depth = std::hypot(FWidth3D, FHeight3D);
  const bool bar = ASeries.Kind == TSChartSeriesKind::cskBar;
  if (bar && ASeries.MultiBar == TSMultiBar::mbSide) return {0, depth * ASeries.DepthPercent / 100.0};
  // A stack stands in one slice, as it stands in one place of its item: the series stacked
  // with an earlier one of their kind and value axis take that one's slice.
  const auto stacked = [](const TSDrawSeries& AOne) {
    return AOne.MultiBar == TSMultiBar::mbStacked || AOne.MultiBar == TSMultiBar::mbStacked100;
  };
  const auto sameStack = [&](const TSDrawSeries& A, const TSDrawSeries& B) {
    return stacked(A) && stacked(B) && A.Kind == B.Kind && A.IsPrimary == B.IsPrimary;
  };
  std::vector<int> slots(FSeries.size());
  int slices = 0, own = 0;
  for (std::size_t i = 0; i < FSeries.size(); ++i) {
    std::size_t first = 0;
    while (first < i && !sameStack(*FSeries[first], *FSeries[i])) ++first;
    slots[i] = first < i ? slots[first] : slices++;
    if (FSeries[i].get() == &ASeries) own = slots[i];
  }
  const double slice = depth / std::max(1, slices);
  const double front = slice * own;
  return {front, front + (bar ? slice * ASeries.DepthPercent / 100.0 : slice)};
}

std::pair<QPoint, QPoint> TSTeeChart::SeriesDepthSlot(const TSDrawSeries& ASeries) const {
  if (!View3DOptions.View3D || !HasAxes()) return {};
  const auto [front, back] = SeriesDepth(ASeries);
  return {Calc3DPos(0, 0, RoundLength(front)), Calc3DPos(0, 0, RoundLength(back))};
}

std::vector<TSDrawSeries*> TSTeeChart::SeriesInPaintOrder() const {
  std::vector<TSDrawSeries*> series;
  for (int i = 0; i < SeriesCount(); ++i) series.push_back(&Series(i));
  if (!View3DOptions.View3D || !HasAxes()) return series;
  // Each series' depth once, not at each comparison: working it out walks all the series.
  std::vector<std::pair<double, TSDrawSeries*>> byDepth;
  for (TSDrawSeries* s : series) byDepth.emplace_back(SeriesDepth(*s).first, s);
  std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
  for (std::size_t i = 0; i < series.size(); ++i) series[i] = byDepth[i].second;
  return series;
}

std::vector<TSDrawSeries*> TSTeeChart::BarsSharingDepth() const {
  std::vector<TSDrawSeries*> bars;
  if (!View3DOptions.View3D || !HasAxes()) return bars;
  for (const auto& s : FSeries)
    if (s->Active && s->Kind == TSChartSeriesKind::cskBar && s->MultiBar == TSMultiBar::mbSide) bars.push_back(s.get());
  return bars;
}

std::vector<int> TSTeeChart::BarItemsInPaintOrder(const std::vector<TSDrawSeries*>& ASerieses) const {
  int count = 0;
  for (const TSDrawSeries* s : ASerieses) count = std::max(count, s->Count());
  std::vector<int> items(static_cast<std::size_t>(count));
  std::iota(items.begin(), items.end(), 0);
  // From the leftmost item, or the lowest of a horizontal chart, whose faces turn upwards.
  const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  const bool upwards = item.CalcPosValue(1) < item.CalcPosValue(0);
  if (FChartKind == TSChartKind::ckHorizontal ? !upwards : upwards) std::reverse(items.begin(), items.end());
  return items;
}

void TSTeeChart::LayoutSeries() {
  if (!HasAxes()) {
    for (const auto& sp : FSeries) {
      TSDrawSeries& s = *sp;
      s.CircleRect = QRect();
      s.SliceStart.assign(s.Count(), 0);
      s.SliceSweep.assign(s.Count(), 0);
      if (s.Kind != TSChartSeriesKind::cskPie || !s.Active) continue;
      if (s.Tag && s.Tag->Hidden) continue;
      LayoutPie(s);
    }
    return;
  }
  const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  const bool horizontal = FChartKind == TSChartKind::ckHorizontal;
  // Bars side by side share the width of one item: each side-by-side series takes a place,
  // and the series stacked on one value axis take one place together.
  const auto stacked = [](const TSDrawSeries& ASeries) {
    return ASeries.MultiBar == TSMultiBar::mbStacked || ASeries.MultiBar == TSMultiBar::mbStacked100;
  };
  std::vector<const TSDrawSeries*> barPlaces;
  const auto placeOf = [&](const TSDrawSeries& ASeries) {
    for (std::size_t k = 0; k < barPlaces.size(); ++k)
      if (barPlaces[k] == &ASeries ||
          (stacked(ASeries) && stacked(*barPlaces[k]) && barPlaces[k]->IsPrimary == ASeries.IsPrimary))
        return static_cast<int>(k);
    return -1;
  };
  for (const auto& s : FSeries)
    if (s->Active && s->Kind == TSChartSeriesKind::cskBar && s->MultiBar != TSMultiBar::mbNone && placeOf(*s) < 0)
      barPlaces.push_back(s.get());
  const double slot = std::abs(item.CalcPosValue(1) - item.CalcPosValue(0));
  for (const auto& sp : FSeries) {
    TSDrawSeries& s = *sp;
    const TSDrawAxis& value = ValueAxisOf(s);
    const int n = s.Count();
    // Only the points of the item axis' range are placed: a long series pages through its
    // items without every point laid out again. What the last layout placed is undone.
    const int areaPoints = s.Kind == TSChartSeriesKind::cskArea ? n : 0;
    if (int(s.BarRects.size()) != n || int(s.LinePoints.size()) != n || int(s.BasePoints.size()) != areaPoints ||
        int(s.PointShown.size()) != n) {
      s.BarRects.assign(std::size_t(n), QRectF());
      s.LinePoints.fill(QPointF(), n);
      s.BasePoints.fill(QPointF(), areaPoints);
      s.PointShown.assign(std::size_t(n), false);
    } else {
      for (int i = std::max(0, s.LaidOutFirst); i <= std::min(n - 1, s.LaidOutLast); ++i) {
        s.BarRects[std::size_t(i)] = QRectF();
        s.LinePoints[i] = QPointF();
        if (areaPoints) s.BasePoints[i] = QPointF();
        s.PointShown[std::size_t(i)] = false;
      }
    }
    s.LaidOutFirst = std::max(0, static_cast<int>(std::ceil(item.Minimum)));
    s.LaidOutLast = static_cast<int>(std::min<double>(n - 1, std::floor(item.Maximum)));
    // A bar's share of its item's slot is the same for every point of the series.
    const int found = s.Kind == TSChartSeriesKind::cskBar && s.Active ? placeOf(s) : -1;
    const int place = std::max(0, found);
    const int groups = found >= 0 ? static_cast<int>(barPlaces.size()) : 1;
    const double total = slot * s.BarWidthPercent / 100.0;
    const double width = total / std::max(1, groups);
    for (int i = s.LaidOutFirst; i <= s.LaidOutLast; ++i) {
      s.PointShown[i] = !s.IsNull(i);
      if (s.Kind == TSChartSeriesKind::cskBar) {
        if (s.IsNull(i)) continue;
        const double centre = item.CalcPosValue(i);
        const double from = centre - total / 2 + place * width + width * s.OffsetPercent / 100.0;
        double base = 0;
        const double top = StackedValue(s, i, base);
        // A bar ends at its axis' limits (a maximum set below the data), not at the plot's
        // edge beyond them.
        const std::pair<double, double> ends = value.ValueEnds();
        const double nearEnd = std::min(ends.first, ends.second), farEnd = std::max(ends.first, ends.second);
        const auto limit = [nearEnd, farEnd](double APos) { return std::clamp(APos, nearEnd, farEnd); };
        const double p0 = limit(value.CalcPosValue(value.Logarithmic && base <= 0 ? value.Minimum : base));
        const double p1 = limit(value.CalcPosValue(top));
        s.BarRects[i] = horizontal ? QRectF(QPointF(std::min(p0, p1), from), QPointF(std::max(p0, p1), from + width))
                                   : QRectF(QPointF(from, std::min(p0, p1)), QPointF(from + width, std::max(p0, p1)));
      } else {
        const double a = item.CalcPosValue(i);
        double base = 0;
        const double b = s.IsNull(i) ? value.CalcPosValue(value.Minimum) : value.CalcPosValue(StackedValue(s, i, base));
        s.LinePoints[i] = horizontal ? QPointF(b, a) : QPointF(a, b);
        if (s.Kind == TSChartSeriesKind::cskArea) {
          // An area is filled down to the areas stacked below it, or to zero on the axis.
          const double low = std::min(value.Minimum, value.Maximum), high = std::max(value.Minimum, value.Maximum);
          const double floor = value.Logarithmic && base <= 0 ? low : std::clamp(base, low, high);
          const double f = value.CalcPosValue(floor);
          s.BasePoints[i] = horizontal ? QPointF(f, a) : QPointF(a, f);
        }
      }
    }
  }
}

void TSTeeChart::LayoutMarks() {
  for (const auto& sp : FSeries) PlaceMarksOf(*sp);
}

void TSTeeChart::PlaceMarksOf(TSDrawSeries& ASeries) {
  TSDrawMarks& marks = ASeries.Marks;
  const int n = ASeries.Count();
  if (!marks.Visible || !ASeries.Active) {
    // Hidden marks have no place (Position answers an empty one).
    marks.Positions.clear();
    marks.ArrowFrom.clear();
    return;
  }
  marks.Positions.assign(n, QRect());
  marks.ArrowFrom.assign(n, QPoint());
  if (static_cast<int>(marks.Items.size()) < n) marks.Items.resize(n);
  if (ASeries.Tag) ASeries.Tag->VisibleMarks.SetSize(n);
  if (ASeries.Kind == TSChartSeriesKind::cskPie) {
    PlacePieMarks(ASeries);
    return;
  }
  const QFontMetricsF metrics(marks.Font.ToQFont());
  const int arrow = marks.Callout.Length + marks.Callout.Distance;
  const bool horizontal = FChartKind == TSChartKind::ckHorizontal;
  for (int i = 0; i < n; ++i) {
    // Points off the item page have no mark.
    if (ASeries.IsNull(i) || i >= int(ASeries.PointShown.size()) || !ASeries.PointShown[i]) continue;
    const QSize size = MarkSize(ASeries, i, metrics);
    if (size.isEmpty()) continue;
    QPoint from, to;
    const bool negative = ASeries.Values[i] < 0;
    if (ASeries.Kind == TSChartSeriesKind::cskBar) {
      const QRectF bar = ASeries.BarRects[i];
      if (horizontal)
        from = QPoint(RoundLength(negative ? bar.left() : bar.right()), RoundLength(bar.center().y()));
      else
        from = QPoint(RoundLength(bar.center().x()), RoundLength(negative ? bar.bottom() : bar.top()));
    } else {
      from = ASeries.LinePoints[i].toPoint();
    }
    // A point beyond its axis' limits (a maximum set below the data) is drawn up to the
    // plot's edge: its mark stands at the limit, within the plot.
    const auto [lowEnd, highEnd] = ValueAxisOf(ASeries).ValueEnds();
    const int nearEnd = RoundLength(std::min(lowEnd, highEnd)), farEnd = RoundLength(std::max(lowEnd, highEnd));
    if (horizontal)
      from.setX(std::clamp(from.x(), nearEnd, farEnd));
    else
      from.setY(std::clamp(from.y(), nearEnd, farEnd));
    QRect rect(QPoint(0, 0), size);
    if (horizontal) {
      to = from + QPoint(negative ? -arrow : arrow, 0);
      rect.moveCenter(to);
      if (negative)
        rect.moveRight(to.x());
      else
        rect.moveLeft(to.x());
    } else {
      to = from + QPoint(0, negative ? arrow : -arrow);
      rect.moveCenter(to);
      if (negative)
        rect.moveTop(to.y());
      else
        rect.moveBottom(to.y());
    }
    // In 3D a mark stands at the middle of its own series' depth.
    const auto [front, back] = SeriesDepth(ASeries);
    const QPoint lift = Calc3DPos(0, 0, FWidth3D ? RoundLength((front + back) / 2) : 0);
    rect.translate(lift);
    from += lift;
    // Across the items a mark stays within the plot too: the first and last items' marks
    // move inwards rather than over the value axes' labels.
    const QRect plot = FChartRect.united(GetBackWallRect());
    if (horizontal) {
      if (rect.height() <= plot.height()) rect.moveTop(std::clamp(rect.top(), plot.top(), plot.bottom() + 1 - rect.height()));
    } else if (rect.width() <= plot.width()) {
      rect.moveLeft(std::clamp(rect.left(), plot.left(), plot.right() + 1 - rect.width()));
    }
    marks.Positions[i] = rect;
    marks.ArrowFrom[i] = from;
  }
}
