// The chart's own legends on a control without a window: items in section, slice and
// series order, measured with the legend item styles' painters (prepared from the sheet's
// look), columns, rows, scroll bars, the shown page, the frame's place and the painting.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chartsheetfixture.h"
#include "charts/series.h"
#include "foundation/gridcellstyle.h"
#include "foundation/textmeasure.h"
#include "formats/chartparts.h"
#include "query/level.h"
#include "query/section.h"
#include "query/slice.h"

namespace ulmaro::test {
namespace {

using LIK = TSLegendItemKind;

TSLevel* LegendMasterLevel(const TSResponseSheet& ASheet) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelKind == TSLevelKind::lvMaster) return level.get();
  return nullptr;
}

// Ten pixels a character, lines twelve pixels high: legend sizes no font changes.
class TSLegendFixedMeasurer : public TSTextMeasurer {
 public:
  int TextWidth(const QString& AText) const override { return 10 * int(AText.size()); }
  int FontHeight() const override { return 12; }
};

// A vertical chart of ASlices slices of the primary section, each in its own section when
// ASections, with the legend item styles prepared.
struct TSLegendChart {
  TSLegendChart(int ASlices, bool ASections, TSChartKind AKind = TSChartKind::ckVertical)
      : F(Quantities(ASlices, ASections), std::vector<TSUnitOfMeasurement*>(std::size_t(ASlices), nullptr)) {
    EXPECT_TRUE(F.Loaded);
    EXPECT_TRUE(F.Open());
    F.Refresh();
    Chart = &F.Chart(AKind);
    for (int i = 0; i < ASlices; ++i)
      F.ShowSeries(ASections ? F.Series(std::size_t(i), 0) : F.Series(0, std::size_t(i)), i,
                   AKind == TSChartKind::ckPies ? TSChartSeriesStyle::cssPie : TSChartSeriesStyle::cssBar);
    Chart->UpdateChartSerieses(F.TeeChart);
    Chart->ApplySheetLook(F.TeeChart);
    F.TeeChart.CanvasRect = QRect(0, 0, 800, 600);
  }
  static constexpr std::array SectionKinds{TSSectionKind::sckPrimary, TSSectionKind::sckSecondary,
                                           TSSectionKind::sckCompare};
  static std::vector<TSChartQuantity> Quantities(int ASlices, bool ASections) {
    std::vector<TSChartQuantity> result;
    for (int i = 0; i < ASlices; ++i)
      result.push_back({i, ASections ? SectionKinds[std::size_t(i)] : TSSectionKind::sckPrimary, ASections ? i : 0,
                        ASections ? 0 : i});
    return result;
  }
  TSLegendLayout& Layout(TSLegendKind AKind = TSLegendKind::lkChart) {
    return F.TeeChart.LegendLayouts[Ord(AKind)];
  }
  TSLegendFormat& Format(TSLegendKind AKind = TSLegendKind::lkChart) {
    return Chart->AcquireChartFormat(true)->LegendFormats[Ord(AKind)];
  }
  // Only these items in the chart legend.
  void ShowItems(TSSet<TSLegendItemKind> AKinds, TSLegendItemDataKind ADataKind = TSLegendItemDataKind::lidkOnColumns) {
    TSLegendFormat& format = Format();
    format.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
    format.CustomLegendItemsFormat.LegendItemKinds = AKinds;
    format.CustomLegendItemsFormat.LegendItemDataKind = ADataKind;
  }
  void Update(bool AMeasure = true, bool ASize = true, bool AAdd = true) {
    Chart->UpdateLegend(F.TeeChart, TSLegendKind::lkChart, F.TeeChart.CanvasRect, AMeasure, ASize, AAdd);
  }
  // The legend's texts measured by the fixed measurer instead of the painters' fonts.
  void MeasureFixed() {
    Chart->LegendMeasurerOf = [this](const TSGridCellStyle*) -> const TSTextMeasurer& { return Measurer; };
  }
  const TSGridCellPainter& Painter(TSSectionKind ASectionKind, TSLegendItemKind AItemKind) const {
    const TSGridCellPainter* painter =
        Chart->LegendItemPainter(F.TeeChart, TSLegendKind::lkChart, ASectionKind, AItemKind);
    EXPECT_NE(painter, nullptr);
    return *painter;
  }
  // The fixed width of an item: its text, three left margins and, with a symbol, the
  // symbol (14 pixels, more than a line), the spacing and one more margin.
  int FixedWidth(const TSLegendItem& AItem, bool ASymbol) const {
    const int margin = Painter(AItem.SectionKind, AItem.Kind).DCLeftMargin;
    return 10 * int(AItem.Text.size()) + 3 * margin + (ASymbol ? 14 + 4 + margin : 0);
  }
  int FixedHeight(TSSectionKind ASectionKind, TSLegendItemKind AItemKind) const {
    return 12 + 2 * Painter(ASectionKind, AItemKind).DCTopMargin;
  }
  int Margin(int AIndex) const {
    const TSMargins& m = Chart->Legends[0].LegendStyle().Margins;
    return std::array{m.Left, m.Top, m.Right, m.Bottom}[std::size_t(AIndex)];
  }

  TSChartSheetFixture F;
  TSChart* Chart = nullptr;
  TSLegendFixedMeasurer Measurer;
};

// The widest of the items' fixed widths.
int WidestFixedItem(const TSLegendChart& AChart, const TSLegendLayout& ALayout, bool ASymbols) {
  int widest = 0;
  for (const auto& item : ALayout.LegendItems)
    widest = std::max(widest, AChart.FixedWidth(*item, ASymbols && item->Kind != LIK::likSection));
  return widest;
}

// Section, then a series item per slice, measured by their styles' painters; one column
// of rows from the top margin, borders shared between neighbours.
TEST(ChartLegend, HeaderItemsInSectionAndSeriesOrder) {
  TSLegendChart c(2, false);
  c.ShowItems({LIK::likSection, LIK::likSeries});
  c.Update();
  const TSLegendLayout& layout = c.Layout();
  ASSERT_EQ(layout.LegendItems.size(), 3);
  EXPECT_EQ(layout.LegendItems[0]->Kind, LIK::likSection);
  EXPECT_EQ(layout.LegendItems[1]->Kind, LIK::likSeries);
  EXPECT_EQ(layout.LegendItems[2]->Kind, LIK::likSeries);
  EXPECT_EQ(layout.LegendItems[1]->CaptionObject, &c.F.Series(0, 0));
  EXPECT_EQ(layout.LegendItems[2]->CaptionObject, &c.F.Series(0, 1));
  EXPECT_EQ(layout.LegendItems[0]->ValueIndex, -1);
  EXPECT_EQ(layout.RowCount, 3);
  EXPECT_EQ(layout.ColCount, 1);
  // Measured with the painters: text + 3 left margins, a series item with its symbol.
  const TSGridCellPainter* series =
      c.Chart->LegendItemPainter(c.F.TeeChart, TSLegendKind::lkChart, TSSectionKind::sckPrimary, LIK::likSeries);
  ASSERT_NE(series, nullptr);
  const QString text = layout.LegendItems[1]->Text;
  const int textHeight = series->GridFont->FontHeight();
  const int symbol = std::max(textHeight, 14);
  const int expected = std::max(series->GetTextExtent(text, false), series->GetTextExtent(layout.LegendItems[2]->Text, false)) +
                       3 * series->DCLeftMargin + symbol + 4 + series->DCLeftMargin;
  EXPECT_EQ(layout.LegendItemWidths[Ord(TSSectionKind::sckPrimary)][Ord(LIK::likSeries)], expected);
  EXPECT_EQ(layout.LegendItemHeights[Ord(TSSectionKind::sckPrimary)][Ord(LIK::likSeries)],
            textHeight + 2 * series->DCTopMargin);
  EXPECT_EQ(layout.LegendItemWidths[Ord(TSSectionKind::sckItem)][Ord(LIK::likData)], 0);
  // Placed from the margins, one under the other.
  EXPECT_EQ(layout.LegendItems[0]->PaintRect.topLeft(), QPoint(c.Margin(0), c.Margin(1)));
  EXPECT_EQ(layout.LegendItems[1]->PaintRect.top(), layout.LegendItems[0]->PaintRect.bottom() + 1);
  EXPECT_FALSE(layout.LegendItems[0]->CollapseTopBorder);
  EXPECT_TRUE(layout.LegendItems[1]->CollapseTopBorder);
  EXPECT_FALSE(layout.LegendItems[1]->CollapseLeftBorder);
  EXPECT_FALSE(layout.LegendItems[1]->ImageRect.isEmpty()) << "a series item has its symbol";
  EXPECT_EQ(layout.LegendItems[1]->ImageRect.width(), symbol);
  EXPECT_EQ(layout.LegendRect, QRect(0, 0, c.Margin(0) + layout.ColWidth + c.Margin(2),
                                     c.Margin(1) + layout.LegendHeight + c.Margin(3)));
  EXPECT_EQ(c.F.TeeChart.Legend.Size, layout.LegendRect.size());
}

// Rows that do not fit ask for a scroll bar, with room for it on the screen and none on
// paper.
TEST(ChartLegend, ScrollBarRoomOnlyOnTheScreen) {
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    TSLegendChart c(6, false);
    c.MeasureFixed();
    c.ShowItems({LIK::likSeries});
    c.F.TeeChart.States.Set(TSTeeChartState::tcsPrinting, printing);
    c.F.TeeChart.CanvasRect = QRect(0, 0, 800, 60);
    c.F.TeeChart.ScrollBarExtent = 17;
    c.Update();
    const TSLegendLayout& layout = c.Layout();
    EXPECT_EQ(layout.RowCount, 6);
    // A side legend is as high as the canvas less an item and the margins; the page is
    // the rows starting in it.
    const int row = c.FixedHeight(TSSectionKind::sckPrimary, LIK::likSeries);
    const int available = std::max(row, 60 - row - c.Margin(1) - c.Margin(3));
    EXPECT_EQ(layout.LegendHeight, available);
    EXPECT_EQ(layout.PageRowCount, (available + row - 1) / row);
    EXPECT_LT(layout.PageRowCount, layout.RowCount);
    EXPECT_TRUE(layout.ShowVerticalScrollBar);
    EXPECT_EQ(layout.ColWidth, WidestFixedItem(c, layout, true));
    EXPECT_EQ(layout.LegendRect.width(),
              c.Margin(0) + layout.ColWidth + c.Margin(2) + (printing ? 0 : 17));
  }
}

// In a top legend data items stand side by side as many as the width holds, in rows; the
// rows below the shown page are not built.
TEST(ChartLegend, DataItemsFillRowsOfAWideLegend) {
  TSLegendChart c(1, false);
  c.ShowItems({LIK::likData}, TSLegendItemDataKind::lidkOnRows);
  c.Format().Alignment = TSLegendAlignment::lgaTop;
  c.Chart->PrepareTeeChart(c.F.TeeChart, LegendMasterLevel(*c.F.Sheet));
  ASSERT_EQ(c.F.TeeChart.PointCount, 4);
  c.Update();
  const TSLegendLayout& wide = c.Layout();
  EXPECT_EQ(wide.ColCount, 4);
  EXPECT_EQ(wide.RowCount, 1);
  ASSERT_EQ(wide.LegendItems.size(), 4);
  const int colWidth = wide.ColWidth;
  EXPECT_EQ(wide.LegendItems[1]->PaintRect.left(), c.Margin(0) + colWidth);
  EXPECT_EQ(wide.LegendItems[1]->PaintRect.top(), c.Margin(1));
  EXPECT_TRUE(wide.LegendItems[1]->CollapseLeftBorder);
  EXPECT_EQ(wide.LegendItems[2]->ValueIndex, 2) << "a data item on rows is its point";
  EXPECT_EQ(wide.PointCount, 4);
  // Room for two: two columns, two rows; a page from the second row shows the last two.
  c.F.TeeChart.CanvasRect = QRect(0, 0, c.Margin(0) + c.Margin(2) + 2 * 16 + 2 * colWidth + colWidth / 2, 600);
  c.Update();
  const TSLegendLayout& narrow = c.Layout();
  EXPECT_EQ(narrow.ColCount, 2);
  EXPECT_EQ(narrow.RowCount, 2);
  EXPECT_EQ(narrow.LegendWidth, 2 * colWidth);
  ASSERT_EQ(narrow.LegendItems.size(), 4);
  EXPECT_EQ(narrow.LegendItems[2]->PaintRect.left(), c.Margin(0));
  EXPECT_TRUE(narrow.LegendItems[2]->CollapseTopBorder);
  c.Layout().PageRowIndex = 1;
  c.Update(true, false, true);
  ASSERT_EQ(c.Layout().LegendItems.size(), 2);
  EXPECT_EQ(c.Layout().LegendItems[0]->ValueIndex, 2);
  EXPECT_EQ(c.Layout().LegendItems[0]->PaintRect.top(), c.Margin(1));
}

// In a top legend each of three sections starts a column of its own, its series under
// it; when the third column lies beyond the legend's width its items are not built.
TEST(ChartLegend, ThreeSectionsOnTopTakeAColumnEach) {
  TSLegendChart c(3, true);
  c.MeasureFixed();
  c.ShowItems({LIK::likSection, LIK::likSeries});
  c.Format().Alignment = TSLegendAlignment::lgaTop;
  c.F.TeeChart.CanvasRect = QRect(0, 0, 2000, 600);
  c.Update();
  const TSLegendLayout& wide = c.Layout();
  EXPECT_EQ(wide.ColCount, 3);
  EXPECT_EQ(wide.ColWidth, WidestFixedItem(c, wide, true));
  EXPECT_EQ(wide.LegendHeight, c.FixedHeight(TSSectionKind::sckPrimary, LIK::likSection) +
                                   c.FixedHeight(TSSectionKind::sckPrimary, LIK::likSeries));
  EXPECT_EQ(wide.LegendWidth, 3 * wide.ColWidth);
  ASSERT_EQ(wide.LegendItems.size(), 6);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TSLegendItem& section = *wide.LegendItems[2 * k];
    const TSLegendItem& series = *wide.LegendItems[2 * k + 1];
    EXPECT_EQ(section.Kind, LIK::likSection);
    EXPECT_EQ(section.SectionKind, TSLegendChart::SectionKinds[std::size_t(k)]);
    EXPECT_EQ(section.PaintRect.topLeft(), QPoint(c.Margin(0) + k * wide.ColWidth, c.Margin(1)));
    EXPECT_EQ(series.Kind, LIK::likSeries);
    EXPECT_EQ(series.PaintRect.left(), section.PaintRect.left());
    EXPECT_EQ(series.PaintRect.top(), section.PaintRect.bottom() + 1);
    EXPECT_EQ(section.CollapseLeftBorder, k > 0);
  }
  // Room for two columns and a half: the third starts inside the legend and is built (the
  // scroll bar shows the rest); room for two: it starts at the legend's edge and is not.
  const int colWidth = wide.ColWidth;
  for (const int room : {2 * colWidth + colWidth / 2, 2 * colWidth}) {
    SCOPED_TRACE(room);
    c.F.TeeChart.CanvasRect = QRect(0, 0, c.Margin(0) + c.Margin(2) + 2 * c.F.TeeChart.ScrollBarExtent + room, 600);
    c.Update();
    const TSLegendLayout& narrow = c.Layout();
    EXPECT_EQ(narrow.ColCount, 3);
    EXPECT_EQ(narrow.LegendWidth, room);
    EXPECT_EQ(narrow.PageColCount, 2);
    EXPECT_TRUE(narrow.ShowHorizontalScrollBar);
    ASSERT_EQ(narrow.LegendItems.size(), room > 2 * colWidth ? 6u : 4u);
  }
  const TSLegendLayout& narrow = c.Layout();
  for (const auto& item : narrow.LegendItems) EXPECT_NE(item->SectionKind, TSSectionKind::sckCompare);
}

// Data on rows built without measuring holds the points of the shown item page only.
TEST(ChartLegend, DataOnRowsHoldsTheShownPage) {
  TSLegendChart c(1, false);
  c.MeasureFixed();
  c.ShowItems({LIK::likData}, TSLegendItemDataKind::lidkOnRows);
  c.Chart->PrepareTeeChart(c.F.TeeChart, LegendMasterLevel(*c.F.Sheet));
  const int points = c.F.TeeChart.PointCount;
  ASSERT_EQ(points, 4);
  c.Update();
  EXPECT_EQ(c.Layout().PointCount, points) << "measuring counts every point";
  // Every point's label measured, each with its symbol; a row per point.
  EXPECT_EQ(c.Layout().LegendItemWidths[Ord(TSSectionKind::sckItem)][Ord(LIK::likData)],
            WidestFixedItem(c, c.Layout(), true));
  const int row = c.FixedHeight(TSSectionKind::sckItem, LIK::likData);
  EXPECT_EQ(c.Layout().LegendHeight, points * row);
  EXPECT_EQ(c.Layout().LegendItems[1]->PaintRect, QRect(c.Margin(0), c.Margin(1) + row, c.Layout().ColWidth, row));
  c.F.TeeChart.ChartPageSize = 2;
  c.F.TeeChart.SetItemChartAxisMinMax(1, 2);
  c.Update(false, false, true);
  const TSLegendLayout& layout = c.Layout();
  ASSERT_EQ(layout.LegendItems.size(), 2);
  EXPECT_EQ(layout.LegendItems[0]->ValueIndex, 1);
  EXPECT_EQ(layout.LegendItems[1]->ValueIndex, 2);
  EXPECT_EQ(layout.LegendItems[0]->Text, c.F.TeeChart.Series(0).Labels[1]);
  EXPECT_EQ(layout.LegendItems[0]->ChartSeries, &c.F.TeeChart.Series(0));
  EXPECT_EQ(layout.PointCount, 2);
}

// A top legend starts under the sub-title when it shows text, else under the title, plus
// the panel's top margin; a left legend stands at the left margin.
TEST(ChartLegend, TheFrameStandsUnderTheTitles) {
  TSLegendChart c(2, false);
  c.ShowItems({LIK::likSeries});
  c.Update();
  TSTeeChart& tee = c.F.TeeChart;
  const int top = c.Chart->ChartLook->ChartStyle.ChartPanelStyle.Margins.Top;
  const int left = c.Chart->ChartLook->ChartStyle.ChartPanelStyle.Margins.Left;
  tee.Title().ShapeBounds = QRect(0, 10, 800, 20);
  tee.SubTitle().ShapeBounds = QRect(0, 30, 800, 15);
  tee.Title().Visible = tee.SubTitle().Visible = true;
  tee.Title().Text = QStringList{"Vendite"};
  tee.SubTitle().Text = QStringList{"2026"};
  c.Format().Alignment = TSLegendAlignment::lgaTop;
  c.Format().HorizontalAlignment = TSHorizontalAlignment::haLeft;
  QRect rect;
  c.Chart->TeeChartGetLegendRect(tee, rect);
  EXPECT_EQ(rect.top(), 45 + top);
  EXPECT_EQ(rect.left(), left);
  EXPECT_EQ(rect.size(), c.Layout().LegendRect.size());
  tee.SubTitle().Text = QStringList{QString()};
  c.Chart->TeeChartGetLegendRect(tee, rect);
  EXPECT_EQ(rect.top(), 30 + top) << "an empty sub-title takes no room";
  c.Format().Alignment = TSLegendAlignment::lgaLeft;
  c.Format().VerticalAlignment = TSVerticalAlignment::vaBottom;
  c.Chart->TeeChartGetLegendRect(tee, rect);
  EXPECT_EQ(rect.left(), left);
  EXPECT_EQ(rect.bottom(), 600 - c.Chart->ChartLook->ChartStyle.ChartPanelStyle.Margins.Bottom - 1);
}

// The series legend has no style for slice items: they are neither measured nor styled
// from the sheet, while its section items take the sheet's section headers.
TEST(ChartLegend, AnItemKindWithoutStyleIsNotMeasured) {
  TSLegendChart c(2, false, TSChartKind::ckPies);
  TSLegendFormat& format = c.Format(TSLegendKind::lkSerieses);
  format.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
  format.CustomLegendItemsFormat.LegendItemKinds = {LIK::likSection, LIK::likSlice, LIK::likSeries};
  c.Chart->UpdateLegend(c.F.TeeChart, TSLegendKind::lkSerieses, QRect(0, 0, 300, 300), true, true, true);
  const TSLegendLayout& layout = c.Layout(TSLegendKind::lkSerieses);
  EXPECT_EQ(layout.LegendItemWidths[Ord(TSSectionKind::sckPrimary)][Ord(LIK::likSlice)], 0);
  EXPECT_GT(layout.LegendItemWidths[Ord(TSSectionKind::sckPrimary)][Ord(LIK::likSection)], 0);
  EXPECT_EQ(c.Chart->ChartLook->ChartStyle.LegendItemStyle(TSLegendKind::lkSerieses, TSSectionKind::sckPrimary,
                                                          LIK::likSlice),
            nullptr);
  // Each pie's legend starts afresh at the top.
  int tops = 0;
  for (const auto& item : layout.LegendItems) tops += item->PaintRect.top() == c.Margin(1);
  EXPECT_EQ(tops, 2);
}

// Drawn on an image, the legend items paint inside the frame the control placed.
TEST(ChartLegend, ItemsPaintInsideTheFrame) {
  TSLegendChart c(2, false);
  c.ShowItems({LIK::likSeries});
  c.Chart->PrepareTeeChart(c.F.TeeChart, LegendMasterLevel(*c.F.Sheet));
  QImage image(800, 600, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    c.F.TeeChart.Draw(painter, QRect(0, 0, 800, 600));
  }
  const QRect frame = c.F.TeeChart.Legend.Rect;
  ASSERT_FALSE(frame.isEmpty());
  EXPECT_EQ(frame.size(), c.Layout().LegendRect.size());
  ASSERT_EQ(c.Layout().LegendItems.size(), 2);
  // The first item's symbol is painted in its series' colour.
  const QRect symbol = c.Layout().LegendItems[0]->ImageRect.translated(frame.topLeft());
  bool found = false;
  const QColor colour = ColorToQColor(ColorToRGB(c.F.TeeChart.Series(0).Color));
  for (int x = symbol.left(); x <= symbol.right() && !found; ++x)
    for (int y = symbol.top(); y <= symbol.bottom() && !found; ++y) found = image.pixelColor(x, y) == colour;
  EXPECT_TRUE(found);
}

// A text whose measured width falls short of the text as drawn (whole-pixel advances add
// up to less than the shaped text) still paints its last letter whole: the text may run
// on into the item's room instead of being cut at its measured width.
TEST(ChartLegend, ATextMeasuredShortPaintsWhole) {
  TSLegendChart c(1, false);
  c.ShowItems({LIK::likSection});
  // Three pixels short of the painter's own font.
  class TSShortMeasurer : public TSTextMeasurer {
   public:
    const TSTextMeasurer* Font = nullptr;
    int TextWidth(const QString& AText) const override { return std::max(0, Font->TextWidth(AText) - 3); }
    int FontHeight() const override { return Font->FontHeight(); }
  } measurer;
  c.Chart->LegendMeasurerOf = [&](const TSGridCellStyle* AStyle) -> const TSTextMeasurer& {
    measurer.Font = AStyle->Painter()->GridFont;
    return measurer;
  };
  c.Update();
  ASSERT_EQ(c.Layout().LegendItems.size(), 1);
  const TSLegendItem& item = *c.Layout().LegendItems[0];
  ASSERT_FALSE(item.Text.isEmpty());
  TSLegendItem blank = item;
  blank.Text.clear();
  const auto paint = [&](const TSLegendItem& AItem) {
    QImage image(item.PaintRect.bottomRight().x() + 20, item.PaintRect.bottomRight().y() + 20,
                 QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    c.Chart->PaintLegendItem(c.F.TeeChart, AItem, painter, QPoint(0, 0));
    return image;
  };
  const QImage text = paint(item), background = paint(blank);
  // Ink right of the measured text, inside the item.
  const int margin = c.Painter(item.SectionKind, item.Kind).DCLeftMargin;
  bool ink = false;
  for (int x = item.TextRect.right() + 1; x <= item.PaintRect.right() - margin; ++x)
    for (int y = item.TextRect.top(); y <= item.TextRect.bottom(); ++y) ink = ink || text.pixel(x, y) != background.pixel(x, y);
  EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace ulmaro::test
