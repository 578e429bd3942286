// The chart's own legends laid out: which items they hold and in what order, their texts,
// their sizes measured with the painters of the legend item styles, the legend's columns,
// rows and scroll bars, and the items placed on the shown page of the legend.
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

#include "charts/chart.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "foundation/gridcellstyle.h"
#include "foundation/textmeasure.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/script.h"

namespace {

// Both lengths are unscaled; UpdateLegend scales them by the chart's resolution before use.
constexpr int LegendLayoutSpacing = 4;
constexpr int LegendLayoutSymbolSize = 14;

// One item a legend holds before it is placed.
struct TSLegendEntry {
  TSLegendItemKind Kind = TSLegendItemKind::likData;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  // Null for data items, which stand for a control series or one of its points.
  TSCaptionObject* Object = nullptr;
  // Null for section and slice headers.
  TSDrawSeries* ChartSeries = nullptr;
  QString Text;
  // A point's index for data on rows, the control series' index for other data items, and -1 for
  // headers.
  int ValueIndex = -1;
  bool MeasureSymbol = false;  // measured with room for a symbol
  bool Symbol = false;         // drawn with a symbol
  int Group = 0;               // the series legend's box (one per control series)
};

// An active control series with the sheet series it was made for.
struct TSLegendSeries {
  TSDrawSeries* ChartSeries;
  TSSeries* Series;
};

// Gives null for a control series without a helper or series option; such a series gets no headers
// and no box in the series legend.
TSSeries* LegendSeriesOf(const TSDrawSeries& AChartSeries) {
  const TSChartSeriesHelper* helper = AChartSeries.Tag;
  return helper && helper->SeriesOption ? helper->SeriesOption->Series : nullptr;
}

// A section's or slice's text: its header, through the option's legend script; when that
// script has nothing in the current language, through the header script instead.
QString LegendHeaderText(TSBandObject& AObject, TSScriptStack* AStack) {
  // Without an option, a script stack or a legend script the plain header is returned, and the
  // header script is not run either.
  QString text = AObject.GetHeader();
  const auto* option = dynamic_cast<TSSectionObjectOption*>(AObject.GetBandObjectOption());
  if (!option || !AStack) return text;
  if (option->LegendScript) {
    // The legend script works on a copy, so whatever it leaves there when it fails does not reach
    // the header script, which starts again from the plain header.
    QString result = text;
    if (option->LegendScript->Execute(AStack, &AObject, result, true)) return result;
    if (option->HeaderScript) option->HeaderScript->Execute(AStack, &AObject, text, true);
  }
  return text;
}

// The size of a text of lines joined by carriage returns, measured by the painter's grid
// font or, when given, by AMeasurerOf for the painter's style.
QSize LegendTextSize(const TSGridCellPainter& APainter, const decltype(TSChart::LegendMeasurerOf)& AMeasurerOf,
                     const QString& AText) {
  // Splitting an empty text still gives one empty line, so it is measured one line high; "a\rb" is
  // measured two lines high and as wide as its wider line.
  const QStringList lines = AText.split(QLatin1Char('\r'));
  const TSTextMeasurer* measurer = AMeasurerOf ? &AMeasurerOf(APainter.GridCellStyle) : nullptr;
  int width = 0;
  for (const QString& line : lines)
    width = std::max(width, measurer ? measurer->TextWidth(line) : APainter.GetTextExtent(line, false));
  return {width, (measurer ? measurer->FontHeight() : APainter.GridFont->FontHeight()) * int(lines.size())};
}

}  // namespace

// The look set on the control wins over the chart's own. Null means that the style, its cell
// style, the painter or the painter's font is missing; the font is required because measuring
// without a measurer reads it. UpdateLegend leaves items without a painter out of the measured
// sizes.
TSGridCellPainter* TSChart::LegendItemPainter(const TSTeeChart& ATeeChart, TSLegendKind ALegendKind,
                                              TSSectionKind ASectionKind, TSLegendItemKind AItemKind) const {
  const TSChartLook* look = ATeeChart.ChartLook ? ATeeChart.ChartLook : ChartLook.get();
  if (!look) return nullptr;
  const TSLegendItemStyle* style = look->ChartStyle.LegendItemStyle(ALegendKind, ASectionKind, AItemKind);
  if (!style || !style->GridCellStyle) return nullptr;
  TSGridCellPainter* painter = style->GridCellStyle->Painter();
  return painter && painter->GridFont ? painter : nullptr;
}

// Collects the items on every call, then runs up to three phases, each switched by its own flag:
// measuring, sizing and building. The phases pass their results on through the control's legend
// layout, so a later phase can run alone, for instance after scrolling, but it then relies on the
// sizes stored by an earlier call. Sizing needs measured widths and heights, and building needs
// the column width, page columns and legend height.
void TSChart::UpdateLegend(TSTeeChart& ATeeChart, TSLegendKind ALegendKind, const QRect& ACanvasRect,
                           bool ACalcTextExtents, bool ACalcLegendRect, bool DoAddLegendItems) {
  using enum TSLegendItemKind;
  const TSLegend& legend = Legends[Ord(ALegendKind)];
  const bool chartLegend = ALegendKind == TSLegendKind::lkChart;
  TSLegendLayout& layout = ATeeChart.LegendLayouts[Ord(ALegendKind)];
  const TSLegendFormat& format = legend.LegendFormat();
  const TSLegendItemsFormat& itemsFormat = format.LegendItemsFormat();
  const bool pivotMode = HasOneChartSeriesPerItem();
  const bool showData = legend.ShowLegendItems(likData);
  const bool onRows = itemsFormat.LegendItemDataKind == TSLegendItemDataKind::lidkOnRows;
  TSResponseSheet* sheet = ResponseSheet();
  TSScriptStack* stack = sheet ? &sheet->ScriptStack : nullptr;
  const double res = ATeeChart.Resolution();
  const TSMargins& styleMargins = legend.LegendStyle().Margins;
  const TSMargins margins{ScaleLength(styleMargins.Left, res), ScaleLength(styleMargins.Top, res),
                          ScaleLength(styleMargins.Right, res), ScaleLength(styleMargins.Bottom, res)};
  const int spacing = ScaleLength(LegendLayoutSpacing, res);
  const int symbolSize = ScaleLength(LegendLayoutSymbolSize, res);
  const bool printing = ATeeChart.States.Contains(TSTeeChartState::tcsPrinting);
  // Printed legends reserve no room for scroll bars, although the flags for showing them are still
  // worked out the same way.
  const int scrollWidth = printing ? 0 : ATeeChart.ScrollBarExtent;
  const int scrollHeight = printing ? 0 : ATeeChart.ScrollBarExtent;

  // The series considered, by section, slice and series kind unless each is an item.
  std::vector<TSLegendSeries> serieses;
  for (int i = 0; i < ATeeChart.SeriesCount(); ++i) {
    TSDrawSeries& chartSeries = ATeeChart.Series(i);
    if (!chartSeries.Active) continue;
    if (TSSeries* series = LegendSeriesOf(chartSeries)) serieses.push_back({&chartSeries, series});
  }
  // With one control series per item the chart's order is kept. Otherwise sorting brings the
  // series of a section and slice together, so that each header is added once; being stable, it
  // keeps the chart's order among equal keys.
  if (!pivotMode)
    std::stable_sort(serieses.begin(), serieses.end(), [](const TSLegendSeries& A, const TSLegendSeries& B) {
      const auto key = [](const TSSeries& S) {
        // False sorts before true, so the data series of a slice come first and the other kinds
        // follow by their ordinal.
        return std::tuple(S.Slice->Section->Id, S.Slice->Id, S.Kind != TSSeriesKind::skData, Ord(S.Kind));
      };
      return key(*A.Series) < key(*B.Series);
    });

  // The items: header items on each change of section, slice and series, then the data.
  std::vector<TSLegendEntry> entries;
  const auto addHeaders = [&](const TSLegendSeries& AItem, bool ANewSection, bool ANewSlice, bool ANewSeries,
                              int AGroup) {
    TSSlice* slice = AItem.Series->Slice;
    if (ANewSection && legend.ShowLegendItems(likSection))
      entries.push_back({likSection, slice->Section->Kind, slice->Section, nullptr,
                         LegendHeaderText(*slice->Section, stack), -1, false, false, AGroup});
    if (ANewSlice && legend.ShowLegendItems(likSlice))
      entries.push_back({likSlice, slice->Section->Kind, slice, nullptr, LegendHeaderText(*slice, stack), -1, false,
                         false, AGroup});
    if (ANewSeries && legend.ShowLegendItems(likSeries)) {
      // The series header carries the symbol only when one colour stands for the whole series and
      // no data items are listed to carry it. Room for a symbol is measured whenever data items
      // are absent, even if none is drawn.
      const bool symbol = !AItem.ChartSeries->ColorEachPoint && !pivotMode && !showData;
      // The option's legend script is part of the series' header: it runs once.
      entries.push_back({likSeries, slice->Section->Kind, AItem.Series, AItem.ChartSeries,
                         GetSeriesHeader(*AItem.Series, ALegendKind), -1, !showData, symbol, AGroup});
    }
  };
  const auto dataTitle = [](const TSDrawSeries& AChartSeries) {
    return AChartSeries.DataSource ? AChartSeries.DataSource->Title : AChartSeries.Title;
  };
  int dataCount = 0;
  if (chartLegend) {
    const TSSection* section = nullptr;
    const TSSlice* slice = nullptr;
    const TSSeries* series = nullptr;
    for (const TSLegendSeries& item : serieses) {
      // A new section forces a new slice, and a new slice a new series header, so a header is
      // never left under the wrong parent. Neighbouring control series of the same sheet series
      // share one header: three made for A, A and B give two series headers.
      const bool newSection = item.Series->Slice->Section != section;
      const bool newSlice = newSection || item.Series->Slice != slice;
      addHeaders(item, newSection, newSlice, newSlice || item.Series != series, 0);
      section = item.Series->Slice->Section;
      slice = item.Series->Slice;
      series = item.Series;
    }
    if (showData && !serieses.empty()) {
      if (!onRows) {
        // On columns there is one item per active control series, in the chart's order and not the
        // sorted one; series without a sheet series are listed too.
        for (int i = 0; i < ATeeChart.SeriesCount(); ++i) {
          TSDrawSeries& chartSeries = ATeeChart.Series(i);
          if (chartSeries.Active)
            entries.push_back({likData, TSSectionKind::sckItem, nullptr, &chartSeries, dataTitle(chartSeries), i,
                               true, true, 0});
        }
      } else {
        TSDrawSeries& first = *serieses.front().ChartSeries;
        int from = 0, count = first.Count();
        // Outside measuring, only the points on the shown page of the item axis are listed;
        // measuring takes all points, so the item size does not depend on the page. With a Minimum
        // of 9.5, a page size of 5 and 12 points, from is 10 and count is min(5, 2) = 2. A start
        // past the last point makes count negative and the loop does not run.
        if (ATeeChart.HasAxes() && !ACalcTextExtents && ATeeChart.ChartAxes[Ord(TSAxisKind::akItem)]) {
          from = std::max(0, RoundLength(ATeeChart.ChartAxes[Ord(TSAxisKind::akItem)]->Minimum + 0.5));
          count = std::min(ATeeChart.ChartPageSize, first.Count() - from);
        }
        for (int i = from; i < from + count; ++i)
          entries.push_back({likData, TSSectionKind::sckItem, nullptr, &first,
                             i < first.Labels.size() ? first.Labels[i] : QString(), i, true, true, 0});
      }
      for (const TSLegendEntry& entry : entries) dataCount += entry.Kind == likData;
    }
  } else {
    // Each control series is a group of its own with its full set of headers, even when it shares
    // its section or slice with the one before.
    for (int g = 0; g < int(serieses.size()); ++g) {
      addHeaders(serieses[std::size_t(g)], true, true, true, g);
      if (showData)
        entries.push_back({likData, TSSectionKind::sckItem, nullptr, serieses[std::size_t(g)].ChartSeries,
                           dataTitle(*serieses[std::size_t(g)].ChartSeries), ATeeChart.IndexOfSeries(serieses[std::size_t(g)].ChartSeries),
                           true, false, g});
    }
    // Sizing describes a single box, and a box holds at most one data item, however many series
    // there are.
    dataCount = showData ? 1 : 0;
  }

  const auto painterOf = [&](const TSLegendEntry& AEntry) {
    return LegendItemPainter(ATeeChart, ALegendKind, AEntry.SectionKind, AEntry.Kind);
  };
  // The symbol is a square as high as the text but not smaller than the scaled symbol size.
  // Measuring and placing both use this, so the room and the drawn square agree.
  const auto symbolSide = [&](const QSize& ATextSize) { return std::max(ATextSize.height(), symbolSize); };

  // Measuring: the widest and tallest item per section kind and item kind.
  if (ACalcTextExtents) {
    // The sizes are maxima that only grow in the loop, so without the reset a legend could not
    // shrink after its texts got shorter.
    for (auto& row : layout.LegendItemWidths) row.fill(0);
    for (auto& row : layout.LegendItemHeights) row.fill(0);
    for (const TSLegendEntry& entry : entries) {
      const TSGridCellPainter* painter = painterOf(entry);
      if (!painter) continue;
      const QSize text = LegendTextSize(*painter, LegendMeasurerOf, entry.Text);
      // This must leave room for what place() lays out. With a text of 50 by 12, a left margin of
      // 2, a spacing of 4 and a symbol size of 14, the width is 50 + 6 = 56, plus 14 + 4 + 2 for
      // the symbol, which makes 76.
      int width = text.width() + 3 * painter->DCLeftMargin;
      if (chartLegend && entry.MeasureSymbol) width += symbolSide(text) + spacing + painter->DCLeftMargin;
      const int height = text.height() + 2 * painter->DCTopMargin;
      int& w = layout.LegendItemWidths[Ord(entry.SectionKind)][Ord(entry.Kind)];
      int& h = layout.LegendItemHeights[Ord(entry.SectionKind)][Ord(entry.Kind)];
      w = std::max(w, width);
      h = std::max(h, height);
    }
  }
  const auto heightOf = [&](const TSLegendEntry& AEntry) {
    return layout.LegendItemHeights[Ord(AEntry.SectionKind)][Ord(AEntry.Kind)];
  };

  // Sizing: columns of header rows, then the data items in rows of whole columns.
  const bool topOrBottom = format.Alignment == TSLegendAlignment::lgaTop ||
                           format.Alignment == TSLegendAlignment::lgaBottom;
  if (ACalcLegendRect) {
    layout.ColCount = layout.ColWidth = layout.LegendHeight = layout.LegendWidth = 0;
    layout.PageColCount = layout.PageRowCount = layout.RowCount = 0;
    layout.ShowHorizontalScrollBar = layout.ShowVerticalScrollBar = false;
    int itemHeight = 0;
    for (std::size_t s = 0; s < layout.LegendItemWidths.size(); ++s)
      for (std::size_t k = 0; k < layout.LegendItemWidths[s].size(); ++k) {
        // One column width serves all items, so it is the widest over all section and item kinds.
        // The tallest item becomes the least available height, so that at least one item fits.
        layout.ColWidth = std::max(layout.ColWidth, layout.LegendItemWidths[s][k]);
        itemHeight = std::max(itemHeight, layout.LegendItemHeights[s][k]);
      }
    int availableWidth = 0, availableHeight = 0;
    // A legend at the side is one column wide; only legends at the top or bottom can spread over
    // the canvas width.
    if (!topOrBottom) {
      availableWidth = layout.ColWidth;
      availableHeight =
          std::max(itemHeight, ACanvasRect.height() - itemHeight - styleMargins.Top - styleMargins.Bottom);
    } else if (chartLegend) {
      availableWidth =
          std::max(layout.ColWidth, ACanvasRect.width() - margins.Left - margins.Right - 2 * scrollWidth);
      // The chart's legend takes at most a third of the canvas height. For a height of 600,
      // margins of 5 and 5 and a scroll bar of 16, that is 200 - 10 - 32 = 158.
      availableHeight = std::max(itemHeight, ACanvasRect.height() / 3 - margins.Top - margins.Bottom -
                                                 2 * scrollHeight);
    } else {
      availableWidth = std::max(layout.ColWidth, ACanvasRect.width() - margins.Left - margins.Right - spacing);
      availableHeight = std::max(itemHeight, ACanvasRect.height() - margins.Top - margins.Bottom - spacing);
    }
    // Header rows.
    int rowsHeight = 0, headerHeight = 0, column = 0, group = -1, fitRows = 0;
    // The width is capped by the available width, while the page counts whole columns only: three
    // columns of 100 in 250 give a width of 250 and a page of 2 columns, hence a horizontal scroll
    // bar.
    const auto startColumn = [&] {
      ++column;
      layout.ColCount = std::max(layout.ColCount, column);
      layout.LegendWidth = std::min(availableWidth, layout.ColCount * layout.ColWidth);
      layout.PageColCount = layout.ColWidth > 0 ? layout.LegendWidth / layout.ColWidth : 0;
      rowsHeight = 0;
    };
    for (const TSLegendEntry& entry : entries) {
      if (entry.Kind == likData) continue;
      // The boxes of the series legend share one layout, so each group starts again in the first
      // column and the height becomes that of the tallest group.
      if (!chartLegend && entry.Group != group) {
        group = entry.Group;
        column = 0;
        startColumn();
      } else if (column == 0 || (chartLegend && topOrBottom && entry.Kind == likSection)) {
        startColumn();
      }
      ++layout.RowCount;
      rowsHeight += heightOf(entry);
      if (rowsHeight <= availableHeight && column == 1) ++fitRows;
      layout.LegendHeight = std::max(layout.LegendHeight, std::min(availableHeight, rowsHeight));
      headerHeight = layout.LegendHeight;
    }
    layout.PageRowCount = fitRows;
    // Data items.
    if (showData && dataCount > 0) {
      const int w = layout.LegendItemWidths[Ord(TSSectionKind::sckItem)][Ord(likData)];
      // With data items, headers span the whole legend, so a wide header need not widen every
      // column. With a column width of 120, data items of 50, 400 available and 6 items, 120 is
      // less than 50 * 6, so the columns shrink to 50 and the legend becomes 6 columns or 300
      // wide.
      if (topOrBottom && w > 0 &&
          layout.ColWidth < w * std::max(layout.ColCount, std::min(dataCount, availableWidth / w)))
        layout.ColWidth = w;
      const int fitColumns = layout.ColWidth > 0 ? availableWidth / layout.ColWidth : 1;
      layout.ColCount = std::max({1, layout.ColCount, std::min(dataCount, fitColumns)});
      // All columns are on the page once data items are listed, so such a legend scrolls
      // vertically only.
      layout.PageColCount = layout.ColCount;
      layout.LegendWidth = layout.ColCount * layout.ColWidth;
      // Rounded up: 10 items in 4 columns take 3 rows. This replaces the count of header rows,
      // because headers stay in place while the data scrolls.
      layout.RowCount = (dataCount + layout.ColCount - 1) / layout.ColCount;
      const int h = layout.LegendItemHeights[Ord(TSSectionKind::sckItem)][Ord(likData)];
      if (h > 0) {
        // The height is cut to the headers plus whole data rows, at least one. With 100 available,
        // headers of 20 and rows of 15, it becomes 20 + 5 * 15 = 95; 9 rows then show 5 and need a
        // scroll bar, while 3 rows take only 65.
        availableHeight = headerHeight + std::max(1, (availableHeight - headerHeight) / h) * h;
        layout.LegendHeight = std::min(availableHeight, layout.LegendHeight + layout.RowCount * h);
        layout.PageRowCount = std::max(0, (layout.LegendHeight - headerHeight) / h);
      }
    }
    // The rectangle, with room for the scroll bars it needs.
    int width = margins.Left + layout.LegendWidth + margins.Right;
    int height = margins.Top + layout.LegendHeight + margins.Bottom;
    layout.ShowVerticalScrollBar = layout.PageRowCount < layout.RowCount;
    if (layout.ShowVerticalScrollBar) width += scrollWidth;
    layout.ShowHorizontalScrollBar = layout.PageColCount < layout.ColCount;
    if (layout.ShowHorizontalScrollBar) height += scrollHeight;
    layout.LegendRect = QRect(0, 0, width, height);
    if (chartLegend) ATeeChart.Legend.Size = layout.LegendRect.size();
  }

  if (!DoAddLegendItems) return;
  // Building: the items of the shown page, relative to the legend's top-left corner. A
  // picked item is freed with the others and found again among the new ones.
  TSSelectorTool* selector = ATeeChart.Selector.get();
  // This must come before the list is cleared, as the picked item is one of those in it.
  const std::optional<TSLegendItem> picked = selector ? selector->ReleaseLegendItem(layout) : std::nullopt;
  // A guard, because the building below can return early, and the picked item has to be looked up
  // on that path as well.
  const auto refind = qScopeGuard([&] {
    if (picked) selector->RefindLegendItem(layout, *picked);
  });
  layout.LegendItems.clear();
  layout.PointCount = 0;
  const int bottomLimit = margins.Top + layout.LegendHeight;
  int x = margins.Left, y = margins.Top, column = 0, rowNumber = 0, group = -1;
  bool firstColumn = true, firstRow = true, stopped = false;
  const auto place = [&](const TSLegendEntry& AEntry, int AX, int AY, int AWidth, bool AFirstColumn, bool AFirstRow) {
    const TSGridCellPainter* painter = painterOf(AEntry);
    const QSize text = painter ? LegendTextSize(*painter, LegendMeasurerOf, AEntry.Text) : QSize();
    const int leftMargin = painter ? painter->DCLeftMargin : 0;
    const int topMargin = painter ? painter->DCTopMargin : 0;
    auto item = std::make_shared<TSLegendItem>();
    item->CaptionObject = AEntry.Object;
    item->ChartSeries = AEntry.ChartSeries;
    item->LegendKind = ALegendKind;
    item->SectionKind = AEntry.SectionKind;
    item->Kind = AEntry.Kind;
    item->Text = AEntry.Text;
    item->ValueIndex = AEntry.ValueIndex;
    // Items with a neighbour to the left or above on the shown page drop that border.
    item->CollapseLeftBorder = !AFirstColumn;
    item->CollapseTopBorder = !AFirstRow;
    item->PaintRect = QRect(AX, AY, AWidth, text.height() + 2 * topMargin);
    const int left = AX + leftMargin, top = AY + topMargin;
    int textLeft = left;
    if (chartLegend && AEntry.Symbol) {
      const int side = symbolSide(text);
      item->ImageRect = QRect(left, top, side, side);
      textLeft = left + side + spacing + leftMargin;
    }
    // QRect::right() is the last pixel inside, hence the + 1. In the measuring example the text
    // starts at 22 and the room is 76 - 2 - 22 = 52 for a text of 50, so centring shifts it by 1
    // and right alignment by 2. A text wider than the room stays at the left.
    const int room = item->PaintRect.right() + 1 - leftMargin - textLeft;
    const TSHorizontalAlignment alignment = painter && painter->GridCellStyle
                                                ? painter->GridCellStyle->HorizontalAlignment
                                                : TSHorizontalAlignment::haLeft;
    if (alignment == TSHorizontalAlignment::haCenter) textLeft += std::max(0, (room - text.width()) / 2);
    if (alignment == TSHorizontalAlignment::haRight) textLeft += std::max(0, room - text.width());
    item->TextRect = QRect(textLeft, top, text.width(), text.height());
    // The editing area begins one pixel before the text and runs to the right margin, so it can be
    // wider than the text itself.
    item->EditRect = QRect(QPoint(textLeft - 1, top), QPoint(item->PaintRect.right() + 1 - leftMargin, top + text.height() - 1));
    layout.LegendItems.append(item);
  };
  // Above data items a header spans all the columns; alone, it fills just its own column.
  const int headerWidth = showData ? layout.LegendWidth : layout.ColWidth;
  std::vector<int> groupDataTop;
  for (const TSLegendEntry& entry : entries) {
    if (entry.Kind == likData) continue;
    if (!chartLegend && entry.Group != group) {
      group = entry.Group;
      y = margins.Top;
      // The first section stays in the column already open. Columns are shifted by the scroll
      // position: with PageColIndex 1, column 2 lies one column width from the left margin.
      firstRow = true;
    } else if (chartLegend && topOrBottom && entry.Kind == likSection && !firstColumn) {
      ++column;
      x = margins.Left + (column - layout.PageColIndex) * layout.ColWidth;
      y = margins.Top;
      firstRow = true;
      // This column and those after it lie beyond the right edge of the page, so building can end
      // here.
      if (x - margins.Left >= layout.LegendWidth) {
        stopped = true;
        break;
      }
    }
    // Headers scroll as rows only when there are no data items; above data items they stay fixed.
    const bool counted = !showData;
    const bool placeable = column >= layout.PageColIndex && y < bottomLimit &&
                           (!counted || rowNumber >= layout.PageRowIndex);
    // Only placed items move y on, so header rows scrolled off the top leave no gap.
    if (placeable) {
      place(entry, x, y, headerWidth, column == layout.PageColIndex, firstRow);
      y += layout.LegendItems.back()->PaintRect.height();
      firstRow = false;
      if (counted) layout.PageRowCount = std::max(layout.PageRowCount, rowNumber + 1);
    }
    if (counted) ++rowNumber;
    firstColumn = false;
    // Remembers where each box's headers end; the last header of the group sets the final value,
    // and its data item goes there.
    if (!chartLegend) {
      if (int(groupDataTop.size()) <= group) groupDataTop.resize(std::size_t(group) + 1, margins.Top);
      groupDataTop[std::size_t(group)] = y;
    }
  }
  // The test of PageColCount also keeps the divisions below from dividing by zero.
  if (stopped || !showData || layout.PageColCount <= 0) return;
  // Data items, PageColCount to a row under the header rows.
  const int dataTop = chartLegend ? y : margins.Top;
  int d = 0;
  for (const TSLegendEntry& entry : entries) {
    if (entry.Kind != likData) continue;
    // Items fill the rows from left to right: with 3 columns, item 7 is in row 2 and column 1, and
    // with PageRowIndex 1 it lies one row height below dataTop.
    const int row = chartLegend ? d / layout.PageColCount : 0;
    const int col = chartLegend ? d % layout.PageColCount : 0;
    ++d;
    if (row < layout.PageRowIndex) continue;
    const int h = layout.LegendItemHeights[Ord(TSSectionKind::sckItem)][Ord(likData)];
    int top = dataTop + (row - layout.PageRowIndex) * h;
    if (!chartLegend)
      top = entry.Group < int(groupDataTop.size()) ? groupDataTop[std::size_t(entry.Group)] : margins.Top;
    // Chart legend items come in row order, so nothing after the first row below the page can be
    // visible. The boxes of the series legend are independent of each other, so there the loop
    // goes on.
    if (top >= bottomLimit && chartLegend) break;
    place(entry, margins.Left + col * layout.ColWidth, top, layout.ColWidth, col == 0,
          top == margins.Top);
    // Counts the data items actually placed on the page, not all that the legend holds.
    ++layout.PointCount;
  }
}
