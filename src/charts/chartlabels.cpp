// Which item labels and marks a chart shows, so that none overlaps another, with
// precedence for the points the user looks at; mark colours; the focused, hot and
// searched points.
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "charts/rectindex.h"
#include "charts/teechart.h"
#include "formats/seriesoption.h"

namespace {

// Hides the labels of the axis' items AFrom to ATo - 1 (those there are) in one pass: a long
// chart hides all but a page of them.
void HideItemLabels(TSDrawAxis& AAxis, int AFrom, int ATo) {
  TSAxisItem* const items = AAxis.Items.data();
  // Both ends are clipped, so a caller may pass a range that begins below 0, ends past the items
  // or is empty.
  for (int i = std::max(0, AFrom); i < std::min(ATo, int(AAxis.Items.size())); ++i) {
    items[i].Visible = false;
    items[i].Transparent = true;
  }
}

}  // namespace

bool TSTeeChart::IsChartSeriesShown(const TSDrawSeries& ASeries) const {
  // A series without a Tag cannot be hidden by one: only Active decides.
  return ASeries.Active && !(ASeries.Tag && ASeries.Tag->Hidden);
}

bool TSTeeChart::SeriesAutomaticColor(const TSDrawSeries& ASeries) const {
  return ASeries.Tag && ASeries.Tag->SeriesOption &&
         ASeries.Tag->SeriesOption->SeriesMarkStyle.Options.Contains(TSSeriesMarkStyleOption::smsoAutomaticColor);
}

TColor TSTeeChart::MarksValueColor(const TSDrawSeries& ASeries, int AIndex) const { return ASeries.ValueColor(AIndex); }

// Both ends are inclusive, and an empty range has its last below its first: {0, -1} for no series
// without axes. With axes the first may be negative, so callers start their loops at max(0,
// first).
std::pair<int, int> TSTeeChart::VisibleRange(const TSDrawSeries* ASeries) const {
  if (!HasAxes()) return {0, ASeries ? ASeries->Count() - 1 : -1};
  const TSDrawAxis& item = *ChartAxes[Ord(TSAxisKind::akItem)];
  // The item axis reaches half an item beyond its points: limits of -0.5 and 9.5 give the items 0
  // to 9.
  return {RoundLength(item.Minimum + 0.5),
          std::min(static_cast<int>(item.Items.size()) - 1, RoundLength(item.Maximum - 0.5))};
}

// Moves the focus and makes the focused point the current one, which UpdateLabels places first. An
// unchanged focus returns early and leaves a running search alone.
void TSTeeChart::UpdateFocusedPoint(int AChartSeriesIndex, int APointIndex) {
  const int series = SeriesCount() == 0 ? -1 : std::clamp(AChartSeriesIndex, 0, SeriesCount() - 1);
  int point;
  if (HasAxes()) {
    // With axes the index stops at the ends; the outer max gives 0 when there are no points.
    point = std::max(0, std::min(APointIndex, PointCount - 1));
  } else {
    // A pie chart without series has no point to focus.
    if (series < 0) return;
    const int n = Series(series).Count();
    // In a pie the index runs round: with 5 points, -1 becomes 4 and 5 becomes 0. The second
    // modulo is needed because % keeps the sign of a negative index.
    point = n == 0 ? -1 : ((APointIndex % n) + n) % n;
  }
  if (series == FocusedChartSeriesIndex && point == FocusedPointIndex) return;
  BeginUpdate();
  // Ends the search before the labels are placed: in pies this also takes the selection colours
  // off the old marks, and UpdateLabels would otherwise still prefer the search point.
  SetSearchPointIndex(-1);
  CurrentChartSeriesIndex = FocusedChartSeriesIndex = series;
  CurrentPointIndex = FocusedPointIndex = point;
  UpdateLabels(false);
  EndUpdate();
  Invalidate();
}

void TSTeeChart::UpdateHotPoint(int AChartSeriesIndex, int APointIndex) {
  if (AChartSeriesIndex == HotChartSeriesIndex && APointIndex == HotPointIndex) return;
  BeginUpdate();
  // A negative index means that nothing is hot; the current point then falls back to the focused
  // one.
  CurrentChartSeriesIndex = AChartSeriesIndex >= 0 ? AChartSeriesIndex : FocusedChartSeriesIndex;
  HotChartSeriesIndex = AChartSeriesIndex;
  CurrentPointIndex = APointIndex >= 0 ? APointIndex : FocusedPointIndex;
  HotPointIndex = APointIndex;
  UpdateLabels(false);
  EndUpdate();
  Invalidate();
}

// In pies the marks are recoloured here, at once; with axes only the index is kept, and the label
// changes at the next UpdateLabels.
void TSTeeChart::SetSearchPointIndex(int AValue) {
  if (AValue == FSearchPointIndex) return;
  const bool pies = FChartKind == TSChartKind::ckPies;
  if (FSearchPointIndex >= 0 && pies)
    for (const auto& s : FSeries) {
      // The pies may differ in their number of points; those too short for the index have no mark
      // to restore.
      if (FSearchPointIndex >= s->Count()) continue;
      TSDrawMarksItem& item = s->Marks.Item(FSearchPointIndex);
      // The reset clears all that highlighting set, but the text offset is not part of the
      // highlight and must survive it.
      const int offset = item.TextOffset;
      item = TSDrawMarksItem();
      item.TextOffset = offset;
      // The reset also wiped the automatic colour. It is worked out again, and with it a
      // contrasting font colour, although ASetFontColor is false.
      if (SeriesAutomaticColor(*s))
        UpdateMarksItemColors(item, MarksValueColor(*s, FSearchPointIndex), clNone, true, false, true);
    }
  FSearchPointIndex = AValue;
  if (AValue >= 0 && pies)
    for (const auto& s : FSeries) {
      if (AValue >= s->Count()) continue;
      TSDrawMarksItem& item = s->Marks.Item(AValue);
      item.ClearBrushImage = true;
      item.Color = SelectionColor;
      item.FontColor = SelectionTextColor;
      item.GradientVisible = false;
    }
}

// AFontColor counts only for marks that are not automatic; automatic ones get a font colour
// derived from AColor instead.
void TSTeeChart::UpdateMarksItemColors(TSDrawMarksItem& AMarksItem, TColor AColor, TColor AFontColor, bool ASetColor,
                                       bool ASetFontColor, bool AIsAutomaticColor) {
  if (ASetColor) {
    // No colour (the marks' own): what an automatic colour left on the item goes, so that
    // marks switched back to their own colour show it again.
    AMarksItem.Color = AColor;
    AMarksItem.GradientEndColor = AColor;
    if (AColor == clNone && !AIsAutomaticColor && !ASetFontColor) AMarksItem.FontColor = clNone;
  }
  // An automatic font colour depends on the mark's colour, so it is renewed whenever that colour
  // is set, even if the caller did not ask for the font.
  if (ASetFontColor || (ASetColor && AIsAutomaticColor)) {
    TColor font = AFontColor;
    if (AIsAutomaticColor) {
      // Dark text on light marks, light text on dark ones.
      const TColor rgb = ColorToRGB(AColor);
      // The weights add up to 1, so the result lies in 0 to 255. Pure yellow gives 227 and gets
      // black text; pure green gives 150 and gets white.
      const int lightness =
          RoundLength(0.3 * ColorRed(rgb) + 0.59 * ColorGreen(rgb) + 0.11 * ColorBlue(rgb));
      font = lightness >= 196 ? clBlack : 0xFFFFFF;
    }
    if (AMarksItem.FontColor != font) AMarksItem.FontColor = font;
  }
}

void TSTeeChart::SetLabelVisible(int APointIndex, bool AVisible) {
  TSDrawAxis* item = ChartAxes[Ord(TSAxisKind::akItem)];
  if (!item || APointIndex < 0 || APointIndex >= item->Items.size()) return;
  item->Items[APointIndex].Visible = AVisible;
  // Showing a label here does not clear Transparent; PlaceLabel sets both flags.
  if (!AVisible) item->Items[APointIndex].Transparent = true;
}

// First come, first served: a label is shown only if it meets none of those already in AIndex, and
// then blocks the later ones. The order of the calls is therefore the order of precedence.
void TSTeeChart::PlaceLabel(TSRectIndex& AIndex, int APointIndex, TColor AColor) {
  TSDrawAxis* axis = ChartAxes[Ord(TSAxisKind::akItem)];
  if (!axis || APointIndex < 0 || APointIndex >= axis->Items.size()) return;
  TSAxisItem& label = axis->Items[APointIndex];
  label.TextAlignment = Qt::AlignRight;
  // Asked for regardless of visibility, because the label may still be hidden from the last pass.
  const QRect rect = GetLabelRect(CurrentChartSeriesIndex, APointIndex, false, false, true);
  if (AIndex.Intersects(rect)) {
    label.Transparent = true;
    label.Visible = false;
    return;
  }
  label.Visible = true;
  label.Transparent = false;
  // The search point's label keeps the font colour it has; UpdateLabels passes clNone for it.
  if (APointIndex != FSearchPointIndex && AColor != label.FontColor) label.FontColor = AColor;
  AIndex.Add(rect);
}

// Shares out the room for item labels by precedence: the search point, or else the current,
// focused and hot points, then the other visible items from the first on. The marks are updated on
// every path, whether or not item labels are shown.
void TSTeeChart::UpdateLabels(bool DoSetMarksColor) {
  if (!HasAxes()) {
    UpdateMarks(DoSetMarksColor, true);
    return;
  }
  TSDrawAxis& axis = *ChartAxes[Ord(TSAxisKind::akItem)];
  if (!axis.LabelsVisible) {
    HideItemLabels(axis, 0, int(axis.Items.size()));
    UpdateMarks(DoSetMarksColor, false);
    return;
  }
  const TColor normal = axis.LabelsFont.Color;
  const TColor hot = CanDrillDown ? HotTextColor : normal;
  TSRectIndex region;
  const bool hasHot = HotPointIndex >= 0, hasFocused = FocusedPointIndex >= 0;
  if (FSearchPointIndex >= 0) {
    PlaceLabel(region, FSearchPointIndex, clNone);
  } else if (CurrentPointIndex >= 0) {
    PlaceLabel(region, CurrentPointIndex, CurrentPointIndex == HotPointIndex ? hot : normal);
    // A point that is also the current one must not be placed twice: the second call would meet
    // its own rectangle and hide the label.
    if (hasFocused && FocusedPointIndex != CurrentPointIndex) PlaceLabel(region, FocusedPointIndex, normal);
    if (hasHot && HotPointIndex != CurrentPointIndex) PlaceLabel(region, HotPointIndex, hot);
  }
  const auto [first, last] = VisibleRange(nullptr);
  HideItemLabels(axis, 0, first);
  for (int i = std::max(0, first); i <= last; ++i) {
    // The points of interest were placed first and keep their place.
    if (i == FocusedPointIndex || i == HotPointIndex || i == FSearchPointIndex) continue;
    // A step of 3 leaves items 0, 3 and 6 as candidates; 0 means no step. The points skipped above
    // are not bound to it.
    if (LabelsStep != 0 && i % LabelsStep != 0)
      SetLabelVisible(i, false);
    else
      PlaceLabel(region, i, normal);
  }
  HideItemLabels(axis, last + 1, int(axis.Items.size()));
  UpdateMarks(DoSetMarksColor, false);
}

// Besides answering half the width of a W, this guards the axis' cached label sizes: when the font
// no longer measures the same, all of them are dropped. A negative MeasuredHalfW means nothing has
// been measured yet.
int TSTeeChart::ItemLabelPadding(const TSDrawAxis& AAxis) const {
  if (AAxis.MeasuredHalfW < 0 || !AAxis.MeasuredLabelsFont.MeasuresAs(AAxis.LabelsFont)) {
    for (const TSAxisItem& item : AAxis.Items) item.MeasuredSize = QSize();
    AAxis.MeasuredLabelsFont = AAxis.LabelsFont;
    AAxis.MeasuredHalfW =
        static_cast<int>(FontMetrics(AAxis.LabelsFont).horizontalAdvance(QLatin1Char('W'))) / 2;
  }
  return AAxis.MeasuredHalfW;
}

// Does not look at the font: ItemLabelPadding must have run for the axis first, or a size from an
// earlier font may be returned.
QSize TSTeeChart::MeasuredItemLabelSize(const TSDrawAxis& AAxis, const TSAxisItem& ALabel) const {
  if (!ALabel.Measured()) {
    ALabel.MeasuredSize = GetMultiLineTextSize(AAxis.LabelsFont, ALabel.Text, 0);
    ALabel.MeasuredText = ALabel.Text;
  }
  return ALabel.MeasuredSize;
}

QSize TSTeeChart::ItemLabelTextSize(const TSDrawAxis& AAxis, int AIndex) const {
  ItemLabelPadding(AAxis);  // drops the sizes of another font
  return MeasuredItemLabelSize(AAxis, AAxis.Items[AIndex]);
}

QSize TSTeeChart::MaxItemLabelSize(const TSDrawAxis& AAxis) const {
  ItemLabelPadding(AAxis);  // once for every label
  QSize result(0, 0);
  // Calls the cache directly, so that the font is compared once and not for each label. An axis
  // without items gives 0 by 0.
  for (const TSAxisItem& label : AAxis.Items)
    result = result.expandedTo(label.Measured() ? label.MeasuredSize : MeasuredItemLabelSize(AAxis, label));
  return result;
}

QSize TSTeeChart::ItemLabelSize(const TSDrawAxis& AAxis, int AIndex) const {
  const QSize size = ItemLabelTextSize(AAxis, AIndex);
  // Any angle other than 0 counts as a quarter turn: 80 by 12 becomes 12 by 80.
  return AAxis.LabelsAngle != 0 ? size.transposed() : size;
}

// The rectangle a label takes up, or an empty one if it has none. Without axes the point's mark
// serves as its label.
QRect TSTeeChart::GetLabelRect(int AChartSeriesIndex, int APointIndex, bool AVisibleOnly, bool ATextOnly,
                               bool AIncludeShadow) const {
  if (!HasAxes()) {
    if (AChartSeriesIndex < 0 || AChartSeriesIndex >= SeriesCount()) return {};
    return GetMarkRect(Series(AChartSeriesIndex), APointIndex, AVisibleOnly, ATextOnly, AIncludeShadow);
  }
  const TSDrawAxis& axis = *ChartAxes[Ord(TSAxisKind::akItem)];
  // The limits themselves are excluded: a range of -0.5 to 9.5 admits the items 0 to 9.
  if (!(axis.Minimum < APointIndex && APointIndex < axis.Maximum && APointIndex < axis.Items.size())) return {};
  const TSAxisItem& label = axis.Items[APointIndex];
  if (AVisibleOnly && !label.Visible) return {};
  const QSize size = ItemLabelSize(axis, APointIndex);
  const int w = size.width(), h = size.height();
  const int d = ATextOnly ? 0 : ItemLabelPadding(axis);
  const double pos = axis.CalcPosValue(APointIndex);
  QRect r;
  // On a horizontal chart the text ends at PosLabels and is centred on the item's height;
  // otherwise it hangs from PosLabels, centred on the item's x.
  if (FChartKind == TSChartKind::ckHorizontal)
    r = QRect(axis.PosLabels - w, RoundLength(pos) - h / 2, w, h);
  else
    r = QRect(RoundLength(pos) - (w + 1) / 2, axis.PosLabels, w, h);
  // The padding follows the text: half a W at its two ends and one pixel across it, so turned
  // labels take the wide margin above and below.
  if (axis.LabelsAngle != 0) {
    if (!ATextOnly) r.adjust(-1, -d, 1, d);
    r.translate(2, 12);
  } else {
    if (!ATextOnly) r.adjust(-d, -1, d, 1);
    r.translate(-2, 0);
  }
  return r;
}

QRect TSTeeChart::GetMarkRect(const TSDrawSeries& AChartSeries, int APointIndex, bool AVisibleOnly, bool,
                              bool AIncludeShadow) const {
  if (!HasMarks() || (AChartSeries.Tag && AChartSeries.Tag->Hidden) || !AChartSeries.Marks.Visible) return {};
  // These bits are what UpdateMarks decides, so while deciding it asks with AVisibleOnly false. A
  // series without a Tag has no bits and passes.
  if (AVisibleOnly && AChartSeries.Tag) {
    const TSBits& bits = AChartSeries.Tag->VisibleMarks;
    if (APointIndex < 0 || APointIndex >= bits.Size() || !bits.GetBit(APointIndex)) return {};
  }
  // Filled by PlaceMarksOf in the layout pass; null points and points off the item page have an
  // empty place there.
  QRect r = AChartSeries.Marks.Position(APointIndex);
  if (r.isEmpty()) return {};
  if (AIncludeShadow) r.adjust(0, 0, AChartSeries.Marks.Shadow.Size, AChartSeries.Marks.Shadow.Size);
  return r.translated(0, -1);
}

// Gives one mark precedence over the ordinary ones. It competes only with the marks in AIndex, and
// its bit is set or cleared here whatever UpdateMarks' first pass decided.
void TSTeeChart::PlacePriorityMark(TSRectIndex& AIndex, int ASeriesIndex, int APointIndex, bool AHot, bool ASearchMode,
                                   bool ASetColor, bool ASetFontColor) {
  if (ASeriesIndex < 0 || ASeriesIndex >= SeriesCount() || APointIndex < 0) return;
  TSDrawSeries& s = Series(ASeriesIndex);
  if (!s.Marks.Visible) return;
  const QRect rect = GetMarkRect(s, APointIndex, false, false, true);
  const auto [first, last] = VisibleRange(&s);
  const bool inRange = APointIndex >= first && APointIndex <= last;
  if (rect.isEmpty() || !inRange || AIndex.Intersects(rect)) {
    if (s.Tag) s.Tag->VisibleMarks.SetBit(APointIndex, false);
    return;
  }
  if (s.Tag) s.Tag->VisibleMarks.SetBit(APointIndex, true);
  // In a search the search point keeps the selection colours that SetSearchPointIndex gave it.
  if ((!ASearchMode || APointIndex != FSearchPointIndex) && (ASetColor || ASetFontColor)) {
    const bool own = !SeriesAutomaticColor(s);
    const TColor color = own ? clNone : MarksValueColor(s, APointIndex);
    const TColor font = !ASetFontColor ? clBlack : AHot ? HotTextColor : s.Marks.Font.Color;
    // A hot mark is passed as not automatic, since the contrast colour would otherwise replace
    // HotTextColor.
    UpdateMarksItemColors(s.Marks.Item(APointIndex), color, font, ASetColor, ASetFontColor, !own && !AHot);
  }
  AIndex.Add(rect);
}

// Works in two rounds. The first keeps each mark that meets no earlier one, in series and point
// order. The second places the marks of the points of interest in an index of their own, then
// hides the first round's marks that they cover.
void TSTeeChart::UpdateMarks(bool ASetColor, bool ASetFontColor) {
  if (!HasMarks()) return;
  const bool search = FChartKind == TSChartKind::ckPies && FSearchPointIndex >= 0;
  if (HasAxes()) FMarksRect = QRect();
  TSRectIndex first;
  for (const auto& sp : FSeries) {
    TSDrawSeries& s = *sp;
    if (!s.Marks.Visible) continue;
    if (s.Tag) {
      // Done before the test for hidden series, so that a series just hidden keeps no bits from
      // the last pass.
      s.Tag->VisibleMarks.SetSize(s.Count());
      s.Tag->VisibleMarks.SetBits(false);
    }
    if (!IsChartSeriesShown(s)) continue;
    const bool automatic = SeriesAutomaticColor(s);
    const auto [from, to] = VisibleRange(&s);
    for (int i = std::max(0, from); i <= to && i < s.Count(); ++i) {
      // Colours are set before the overlap test, so a mark dropped now is already right if it is
      // shown later.
      if ((!search || i != FSearchPointIndex) && (ASetColor || ASetFontColor))
        UpdateMarksItemColors(s.Marks.Item(i), automatic ? MarksValueColor(s, i) : clNone, s.Marks.Font.Color, ASetColor,
                              ASetFontColor, automatic);
      const QRect rect = GetMarkRect(s, i, false, false, true);
      if (rect.isEmpty() || first.Intersects(rect)) continue;
      if (s.Tag) s.Tag->VisibleMarks.SetBit(i, true);
      first.Add(rect);
    }
  }
  // Set before the return below, so that a printed chart has its marks' bounds too. Printing ends
  // after the first round: no point of interest takes precedence on paper.
  if (HasAxes()) FMarksRect = first.Bounds();
  if (States.Contains(TSTeeChartState::tcsPrinting)) return;

  TSRectIndex second;
  auto isCurrent = [&](int ASeries, int APoint) {
    return ASeries == CurrentChartSeriesIndex && APoint == CurrentPointIndex;
  };
  if (search)
    for (int k = 0; k < SeriesCount(); ++k) PlacePriorityMark(second, k, FSearchPointIndex, false, search, ASetColor, ASetFontColor);
  // Precedence runs from the search point to the current, the focused and the hot one. Each is
  // placed once at most: a second call would find the mark's own rectangle in the index and hide
  // it.
  if (CurrentPointIndex >= 0 && !(search && CurrentPointIndex == FSearchPointIndex)) {
    const bool hot = CurrentChartSeriesIndex == HotChartSeriesIndex && CurrentPointIndex == HotPointIndex;
    PlacePriorityMark(second, CurrentChartSeriesIndex, CurrentPointIndex, hot && CanDrillDown, search, ASetColor,
                      ASetFontColor);
  }
  if (FocusedPointIndex >= 0 && !(search && FocusedPointIndex == FSearchPointIndex) &&
      !isCurrent(FocusedChartSeriesIndex, FocusedPointIndex))
    PlacePriorityMark(second, FocusedChartSeriesIndex, FocusedPointIndex, false, search, ASetColor, ASetFontColor);
  if (HotPointIndex >= 0 && !(search && HotPointIndex == FSearchPointIndex) &&
      !isCurrent(HotChartSeriesIndex, HotPointIndex))
    PlacePriorityMark(second, HotChartSeriesIndex, HotPointIndex, CanDrillDown, search, ASetColor, ASetFontColor);
  for (int k = 0; k < SeriesCount(); ++k) {
    TSDrawSeries& s = Series(k);
    if (!IsChartSeriesShown(s) || !s.Marks.Visible || !s.Tag) continue;
    const auto [from, to] = VisibleRange(&s);
    for (int i = std::max(0, from); i <= to && i < s.Count(); ++i) {
      // The marks placed above are in the second index themselves; tested like the others they
      // would be hidden by their own rectangles.
      if (search && i == FSearchPointIndex) continue;
      if (k == FocusedChartSeriesIndex && i == FocusedPointIndex) continue;
      if (k == HotChartSeriesIndex && i == HotPointIndex) continue;
      // Bits are only cleared here: a mark that lost its place to one now hidden is not brought
      // back.
      if (i < s.Tag->VisibleMarks.Size() && s.Tag->VisibleMarks.GetBit(i) &&
          second.Intersects(GetMarkRect(s, i, false, false, true)))
        s.Tag->VisibleMarks.SetBit(i, false);
    }
  }
  // May be larger than the marks shown, as it still covers those the last loop hid.
  if (HasAxes()) FMarksRect = FMarksRect.united(second.Bounds());
}
