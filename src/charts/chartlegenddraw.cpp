// Drawing the chart's own legends: where the control puts the chart legend's frame, what
// the chart sets before the control draws, the legend items painted after it, and the
// legend item styles taken from the sheet's look so that legends look like the grid.
#include <QPainter>
#include <QRegion>

#include <algorithm>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "foundation/gridcellstyle.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/gridstyle.h"
#include "formats/look.h"
#include "query/kernelroutines.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"

namespace {

// A data item's symbol is that of a point: on columns the series' first point with a
// value, on rows the item's point in the first control series that has a value there.
void PaintLegendEntrySymbol(const TSTeeChart& ATeeChart, const TSLegendItem& AItem, QPainter& APainter,
                            const QRect& AImageRect, bool AOnRows) {
  const TSDrawSeries* series = AItem.ChartSeries;
  if (!series) return;
  int point = -1;
  if (AItem.Kind == TSLegendItemKind::likData) {
    if (AOnRows) {
      series = nullptr;
      for (int i = 0; i < ATeeChart.SeriesCount() && !series; ++i) {
        const TSDrawSeries& s = ATeeChart.Series(i);
        if (s.Active && AItem.ValueIndex < s.Count() && !s.IsNull(AItem.ValueIndex)) series = &s;
      }
      if (!series) return;
      point = AItem.ValueIndex;
    } else {
      for (int i = 0; i < series->Count() && point < 0; ++i)
        if (!series->IsNull(i)) point = i;
    }
  }
  if (point >= 0 && series->ColorEachPoint) {
    APainter.save();
    APainter.setPen(QPen(Qt::black, 0));
    APainter.setBrush(ColorToQColor(ColorToRGB(series->ValueColor(point))));
    APainter.drawRect(AImageRect.adjusted(1, 1, -2, -2));
    APainter.restore();
    return;
  }
  ATeeChart.DrawChartSeriesLegend(*series, APainter, AImageRect);
}

// Where an item's text is painted: its text rectangle grown, on the side its alignment
// lets the text run to, up to the item's inner edges. The measured width adds up each
// character's whole-pixel advance, which can fall a pixel or two short of the text as
// drawn; clipped at that width, a short text would lose part of its last letter.
QRect LegendItemTextRoom(const TSLegendItem& AItem, const TSGridCellPainter& APainter) {
  const QRect& text = AItem.TextRect;
  const int roomLeft =
      (AItem.ImageRect.isEmpty() ? AItem.PaintRect.left() : AItem.ImageRect.right() + 1) + APainter.DCLeftMargin;
  const int roomRight = AItem.PaintRect.right() - APainter.DCLeftMargin;
  QRect room = text;
  switch (APainter.GridCellStyle->HorizontalAlignment) {
    case TSHorizontalAlignment::haLeft: room.setRight(std::max(text.right(), roomRight)); break;
    case TSHorizontalAlignment::haRight: room.setLeft(std::min(text.left(), roomLeft)); break;
    case TSHorizontalAlignment::haCenter: {
      const int grow = std::max(0, std::min(text.left() - roomLeft, roomRight - text.right()));
      room.adjust(-grow, 0, grow, 0);
      break;
    }
  }
  return room;
}

}  // namespace

void TSChart::PaintLegendItem(const TSTeeChart& ATeeChart, const TSLegendItem& AItem, QPainter& APainter,
                              QPoint AOffset) const {
  const TSGridCellPainter* painter = LegendItemPainter(ATeeChart, AItem.LegendKind, AItem.SectionKind, AItem.Kind);
  if (!painter) return;
  // A background on a recorded page leaves its brush set; the symbols draw with the brush
  // they found.
  APainter.save();
  painter->PaintBackGround(APainter, AItem.PaintRect.translated(AOffset), nullptr, false, false,
                           AItem.CollapseLeftBorder, AItem.CollapseTopBorder);
  APainter.restore();
  QString text = AItem.Text;
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  painter->PaintText(APainter, LegendItemTextRoom(AItem, *painter).translated(AOffset), text);
  if ((AItem.Kind == TSLegendItemKind::likData || AItem.Kind == TSLegendItemKind::likSeries) &&
      !AItem.ImageRect.isEmpty())
    PaintLegendEntrySymbol(ATeeChart, AItem, APainter, AItem.ImageRect.translated(AOffset),
                           Legends[Ord(AItem.LegendKind)].LegendFormat().LegendItemsFormat().LegendItemDataKind ==
                               TSLegendItemDataKind::lidkOnRows);
}

void TSChart::TeeChartGetLegendRect(const TSTeeChart& ATeeChart, QRect& ARect) {
  const TSLegendFormat& format = Legends[Ord(TSLegendKind::lkChart)].LegendFormat();
  const TSLegendStyle& legendStyle = Legends[Ord(TSLegendKind::lkChart)].LegendStyle();
  const double res = ATeeChart.Resolution();
  const TSMargins& panel = AcquireChartLook(true)->ChartStyle.ChartPanelStyle.Margins;
  const int shadow = legendStyle.Shape.Shadow.Visible ? ScaleLength(legendStyle.Shape.Shadow.Size, res) : 0;
  const int left = ScaleLength(panel.Left, res), top = ScaleLength(panel.Top, res);
  const int right = ScaleLength(panel.Right, res) + shadow, bottom = ScaleLength(panel.Bottom, res) + shadow;
  const QRect canvas = ATeeChart.CanvasRect;
  const int width = canvas.width(), height = canvas.height();
  QRect rect(QPoint(0, 0), ATeeChart.LegendLayouts[Ord(TSLegendKind::lkChart)].LegendRect.size());
  // Titles are laid out in canvas coordinates; the legend is placed relative to the canvas.
  const auto titleBottom = [&](const TSDrawTitle& ATitle) { return ATitle.ShapeBounds.bottom() + 1 - canvas.top(); };
  const auto titleTop = [&](const TSDrawTitle& ATitle) { return ATitle.ShapeBounds.top() - canvas.top(); };
  // The control's titles: title, sub-title, foot, sub-foot.
  const TSDrawTitle& title = ATeeChart.Titles[0];
  const TSDrawTitle& subTitle = ATeeChart.Titles[1];
  const TSDrawTitle& foot = ATeeChart.Titles[2];
  const TSDrawTitle& subFoot = ATeeChart.Titles[3];
  // The room between the titles above and the foots below.
  int upper = 0, lower = height;
  if (ChartTitleHasText(subTitle)) upper = titleBottom(subTitle);
  else if (ChartTitleHasText(title)) upper = titleBottom(title);
  if (ChartTitleHasText(subFoot)) lower = titleTop(subFoot);
  else if (ChartTitleHasText(foot)) lower = titleTop(foot);
  switch (format.Alignment) {
    case TSLegendAlignment::lgaTop:
    case TSLegendAlignment::lgaBottom:
      if (format.Alignment == TSLegendAlignment::lgaTop)
        rect.moveTop(upper + top);
      else
        rect.moveBottom(lower - bottom - 1);
      switch (format.HorizontalAlignment) {
        case TSHorizontalAlignment::haLeft: rect.moveLeft(left); break;
        case TSHorizontalAlignment::haCenter: rect.moveLeft((width - rect.width()) / 2); break;
        case TSHorizontalAlignment::haRight: rect.moveRight(width - right - 1); break;
      }
      break;
    case TSLegendAlignment::lgaLeft:
    case TSLegendAlignment::lgaRight:
      if (format.Alignment == TSLegendAlignment::lgaLeft) rect.moveLeft(left);
      else rect.moveRight(width - right - 1);
      // Beside the chart, clear of its titles and foots as the chart itself is.
      switch (format.VerticalAlignment) {
        case TSVerticalAlignment::vaTop: rect.moveTop(upper + top); break;
        case TSVerticalAlignment::vaCenter: rect.moveTop(upper + (lower - upper - rect.height()) / 2); break;
        case TSVerticalAlignment::vaBottom: rect.moveBottom(lower - bottom - 1); break;
      }
      break;
  }
  if (rect.left() < 0) rect.moveLeft(0);
  if (rect.top() < 0) rect.moveTop(0);
  if (rect.width() < 1) rect.setWidth(1);
  ARect = rect.translated(canvas.topLeft());
}

void TSChart::TeeChartBeforeDrawChart(TSTeeChart& ATeeChart) {
  // Labels, marks and legend texts format with the datamart's settings, handed to the
  // control; nothing process-wide changes while drawing.
  ATeeChart.FormatSettings = &GetDatamartFormatSettings(this);
  // A layout made before the first drawing (the frame's preparation) or at another
  // resolution placed the title without this margin: it is laid out again, or the title
  // would move when something later lays the chart out anew.
  const int margin = RoundLength(8 * ATeeChart.Resolution());
  if (ATeeChart.Title().VertMargin == margin) return;
  ATeeChart.Title().VertMargin = margin;
  ATeeChart.InvalidateLayout();
}

void TSChart::TeeChartAfterDraw(TSTeeChart& ATeeChart, QPainter& APainter) {
  if (ATeeChart.States.Contains(TSTeeChartState::tcsCalculating)) return;
  const bool printing = ATeeChart.States.Contains(TSTeeChartState::tcsPrinting);
  // The control paints every series' marks after all series, so none is covered: the
  // legends remain.
  APainter.save();
  QRegion excluded;
  if (ATeeChart.Legend.Visible && !ATeeChart.Legend.Rect.isEmpty()) {
    const QRect legendRect = ATeeChart.Legend.Rect;
    const TSMargins& m = Legends[Ord(TSLegendKind::lkChart)].LegendStyle().Margins;
    const double res = ATeeChart.Resolution();
    APainter.setClipRect(legendRect.adjusted(ScaleLength(m.Left, res), ScaleLength(m.Top, res),
                                             -ScaleLength(m.Right, res), -ScaleLength(m.Bottom, res)));
    for (const auto& item : ATeeChart.LegendLayouts[Ord(TSLegendKind::lkChart)].LegendItems)
      PaintLegendItem(ATeeChart, *item, APainter, legendRect.topLeft());
    APainter.setClipping(false);
    if (!printing) excluded += legendRect;
  }
  if (ATeeChart.ChartKind() == TSChartKind::ckPies && ChartFormat &&
      ChartFormat->LegendKinds.Contains(TSLegendKind::lkSerieses)) {
    for (const auto& item : ATeeChart.LegendLayouts[Ord(TSLegendKind::lkSerieses)].LegendItems) {
      const TSChartSeriesHelper* helper = item->ChartSeries ? item->ChartSeries->Tag : nullptr;
      if (!helper || helper->Hidden) continue;
      PaintLegendItem(ATeeChart, *item, APainter, helper->LegendRect.topLeft());
    }
    if (!printing)
      for (const auto& helper : ATeeChart.ChartSeriesHelpers)
        if (!helper->Hidden) excluded += helper->LegendRect;
  }
  APainter.restore();
  // What the legends cover stays theirs for whatever is painted later on this canvas.
  if (!excluded.isEmpty()) APainter.setClipRegion(QRegion(ATeeChart.CanvasRect).subtracted(excluded));
}

void TSChart::ApplySheetLook(TSTeeChart& ATeeChart, const TSSheetPrintoutLook* ASheetPrintoutLook) {
  TSChartLook* look = ATeeChart.ChartLook ? ATeeChart.ChartLook : AcquireChartLook(true);
  const bool printing = ATeeChart.States.Contains(TSTeeChartState::tcsPrinting);
  const TSResponseSheet* sheet = ResponseSheet();
  const TSSheetLook* sheetLook = sheet ? sheet->SheetLook.get() : nullptr;
  const bool fromPrintout = printing && ASheetPrintoutLook && !ASheetPrintoutLook->IsAutomaticStyle();
  const TSGridStyle* gridStyle = fromPrintout ? ASheetPrintoutLook->GetGridStyle(TSBandKind::bkItem)
                                 : sheetLook ? sheetLook->GetGridStyle(TSBandKind::bkItem)
                                             : nullptr;
  const int fontSizeAdjustment = printing && ASheetPrintoutLook ? ASheetPrintoutLook->FontSizeAdjustment
                                 : sheetLook                    ? sheetLook->FontSizeAdjustment
                                                                : 3;
  const double res = ATeeChart.Resolution();
  const int pixelsPerInch = printing ? 96 : ATeeChart.PixelsPerInch();
  const bool collapseBorders = gridStyle && gridStyle->CollapseBorders();
  for (TSLegendKind legendKind : EnumValues<TSLegendKind>())
    for (TSSectionKind sectionKind : EnumValues<TSSectionKind>())
      for (TSLegendItemKind itemKind : EnumValues<TSLegendItemKind>()) {
        if (!TSChartStyle::HasLegendItemStyle(legendKind, sectionKind, itemKind)) continue;
        TSLegendItemStyle& itemStyle = look->ChartStyle.AcquireLegendItemStyle(legendKind, sectionKind, itemKind);
        if (gridStyle && (fromPrintout || itemStyle.States.Contains(TSObjectState::osAutomatic))) {
          const bool chartLegend = legendKind == TSLegendKind::lkChart;
          const TSGridBandKind band = SectionKindToGridBandKind(sectionKind);
          const TSGridCellStyle* cell = nullptr;
          switch (itemKind) {
            case TSLegendItemKind::likData:
              cell = gridStyle->DisplayGridCellStyle(TSGridBandKind::gbkItem,
                                                     chartLegend ? TSGridRowKind::grkBottom : TSGridRowKind::grkPivot);
              break;
            case TSLegendItemKind::likSection:
              cell = gridStyle->LabelGridCellStyle(band, TSGridRowKind::grkSectionHeader);
              break;
            case TSLegendItemKind::likSeries:
              cell = gridStyle->LabelGridCellStyle(
                  band, chartLegend ? TSGridRowKind::grkColumnHeader : TSGridRowKind::grkSliceHeader);
              break;
            case TSLegendItemKind::likSlice:
              cell = gridStyle->LabelGridCellStyle(band, TSGridRowKind::grkSliceHeader);
              break;
          }
          if (cell) itemStyle.AcquireGridCellStyle().Assign(cell);
        }
        itemStyle.AcquireGridCellStyle().AcquirePainter(res, pixelsPerInch, fontSizeAdjustment, 0, 0, 1, !printing,
                                                         false, collapseBorders);
      }
}
