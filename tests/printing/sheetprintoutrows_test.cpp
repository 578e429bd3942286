// Sheet printout rows, sectors and cells: line heights from the cells, one height per row,
// right alignment, the omission switch, text measuring and alignment, printing across page
// columns with clipping at their boundaries, and the style provider's choices.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

#include "foundation/color.h"
#include "formats/sheetstyle.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "printingfixture.h"

namespace ulmaro::test {
namespace {

constexpr int AllLayers = std::numeric_limits<int>::max();

class TestSheetPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  bool Paginate() override { return true; }
  void DrawPageSet() override {}
  void DrawBannerPages() override {}
};

// A style of its own colour, painted at 96 pixels per inch with the fixed font.
std::unique_ptr<TSGridCellStyle> SolidStyle(TColor AColor, TSHorizontalAlignment AAlignment = TSHorizontalAlignment::haLeft,
                                            TSVerticalAlignment AVertical = TSVerticalAlignment::vaTop,
                                            int ASize = 10) {
  static const int font = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  EXPECT_GE(font, 0) << "DejaVu Sans is needed by the printout tests";
  auto style = std::make_unique<TSGridCellStyle>();
  style->FontParams.Name = QStringLiteral("DejaVu Sans");
  style->FontParams.Size = qint16(ASize);
  style->FontParams.Color = RGBToColor(0, 0, 0);
  style->BackgroundColor = AColor;
  style->HorizontalAlignment = AAlignment;
  style->VerticalAlignment = AVertical;
  style->AcquirePainter(1, 96, -1, 0, 0, 0, false, false, false);
  return style;
}

class SheetPrintoutRows : public testing::Test {
 protected:
  TestDevice Device{96};
  TestReport Report;
  TestSheetPrintout Printout{&Report, nullptr};
  std::unique_ptr<TSGridCellStyle> Red = SolidStyle(RGBToColor(255, 0, 0));
  std::unique_ptr<TSGridCellStyle> Blue = SolidStyle(RGBToColor(0, 0, 255));

  void SetUp() override { Printout.PrintoutDevice = &Device; }
  TSSheetPrintoutRow& Row(int ASeparator = 4) {
    return TSSheetPrintoutRow::Create(Printout, TSSheetPrintoutRowKind::sprkBody, TSGridRowKind::grkTotals,
                                      ASeparator);
  }
  int LineHeight() const { return Red->Painter()->GetLineHeight(); }
};

// ---- measuring

TEST_F(SheetPrintoutRows, SectorLinesStackTheTallestCellOfEachLine) {
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 200, false, nullptr);
  TSSheetPrintoutLabelCell::Create(sector, Red.get(), 0, 100, 0, QStringLiteral("Nord"), false);
  TSSheetPrintoutLabelCell::Create(sector, Red.get(), 0, 40, 2, QStringLiteral("molte parole da andare a capo"), true);
  TSSheetPrintoutSector& empty = TSSheetPrintoutSector::Create(row, 1, 0, 200, 50, false, nullptr);
  row.Prepare(true, 0, AllLayers);
  const int line = LineHeight();
  ASSERT_EQ(sector.Heights.size(), 3u);
  EXPECT_EQ(sector.Heights[0], line);
  EXPECT_EQ(sector.Heights[1], 0);  // no cell on the middle line
  EXPECT_GT(sector.Heights[2], 2 * line);
  EXPECT_EQ(sector.Tops, (std::vector<qint32>{0, line, line}));
  EXPECT_EQ(sector.FHeight, sector.Heights[0] + sector.Heights[2]);
  // A multi-line sector keeps the separator below the row.
  EXPECT_EQ(row.SeparatorHeight, 4);
  EXPECT_EQ(row.FHeight, sector.FHeight + 4);
  // A sector without cells stays empty and is stretched by nothing.
  EXPECT_TRUE(empty.Heights.empty());
  EXPECT_EQ(empty.LastTopPosition, -1);
  EXPECT_EQ(empty.FHeight, 0);
}

// A wrapping cell whose text has no blank takes one line, like a single-line cell.
TEST_F(SheetPrintoutRows, AWrappingTextWithoutBlanksTakesOneLine) {
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 30, false, nullptr);
  TSSheetPrintoutLabelCell& cell = TSSheetPrintoutLabelCell::Create(
      sector, Red.get(), 0, 30, 0, QStringLiteral("Precipitevolissimevolmente"), true);
  row.Prepare(true, 0, AllLayers);
  EXPECT_EQ(cell.FHeight, LineHeight());
}

TEST_F(SheetPrintoutRows, OneLineRowsLoseTheirSeparatorForGood) {
  TSSheetPrintoutRow& row = Row(6);
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 100, false, nullptr);
  TSSheetPrintoutLabelCell::Create(sector, Red.get(), 0, 100, 0, QStringLiteral("Nord"), false);
  row.Prepare(true, 0, AllLayers);
  EXPECT_EQ(row.SeparatorHeight, 0);
  EXPECT_EQ(row.FHeight, LineHeight());
  TSSheetPrintoutLabelCell::Create(sector, Red.get(), 0, 100, 1, QStringLiteral("Sud"), false);
  row.Prepare(true, 0, AllLayers);
  EXPECT_EQ(row.SeparatorHeight, 0);
}

// Every sector of the row takes the row's content height on its last line; a sector
// taller than the content is shrunk.
TEST_F(SheetPrintoutRows, FormatStretchesTheLastLineToTheRowHeight) {
  TSSheetPrintoutRow& row = Row(0);
  TSSheetPrintoutSector& tall = TSSheetPrintoutSector::Create(row, 1, 0, 0, 100, false, nullptr);
  TSSheetPrintoutLabelCell::Create(tall, Red.get(), 0, 100, 0, QStringLiteral("a"), false);
  TSSheetPrintoutLabelCell::Create(tall, Red.get(), 0, 100, 1, QStringLiteral("b"), false);
  TSSheetPrintoutSector& low = TSSheetPrintoutSector::Create(row, 1, 1, 100, 100, false, nullptr);
  TSSheetPrintoutLabelCell::Create(low, Red.get(), 100, 100, 0, QStringLiteral("c"), false);
  row.Prepare(true, 0, AllLayers);
  EXPECT_EQ(low.FHeight, tall.FHeight);
  EXPECT_EQ(low.Heights[0], 2 * LineHeight());
  // Formatted to a smaller height, a taller sector gives the difference up on its last line.
  row.FHeight = LineHeight() + row.SeparatorHeight;
  row.Format(0, 0);
  EXPECT_EQ(tall.FHeight, LineHeight());
  EXPECT_EQ(tall.Heights, (std::vector<qint32>{LineHeight(), 0}));
  EXPECT_EQ(tall.Tops, (std::vector<qint32>{0, LineHeight()}));
}

TEST_F(SheetPrintoutRows, AHeaderRowIsMeasuredFromScratchOnce) {
  auto& row = TSSheetPrintoutHeaderRow::Create(Printout, TSSheetPrintoutRowKind::sprkHead,
                                               TSGridRowKind::grkColumnHeader, 0);
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 100, false, nullptr);
  TSSheetPrintoutLabelCell& cell =
      TSSheetPrintoutLabelCell::Create(sector, Red.get(), 0, 100, 0, QStringLiteral("Vendite"), false);
  row.Prepare(true, 0, AllLayers);
  const int measured = row.FHeight;
  cell.FText = QStringLiteral("Vendite dell'anno");
  cell.CanWrapText = true;
  cell.Width = 20;
  row.Prepare(true, 0, AllLayers);
  EXPECT_EQ(row.FHeight, measured);
  row.Prepare(false, 0, AllLayers);
  EXPECT_GT(row.FHeight, measured);
}

TEST_F(SheetPrintoutRows, AlignRightWidensTheLastCellOfEachLineOnly) {
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(Row(), 1, 0, 100, 200, false, nullptr);
  struct Case {
    int Left, Width, Top, Expected;
  };
  const Case cases[] = {
      {100, 50, 0, 50},   // not the last of its line
      {150, 50, 0, 150},  // last of line 0: widened to 300
      {100, 80, 1, 200},  // alone on line 1
      {100, 30, 2, 30},   {120, 250, 2, 250},  // already past the edge: never narrowed
  };
  for (const Case& c : cases)
    TSSheetPrintoutLabelCell::Create(sector, Red.get(), c.Left, c.Width, c.Top, QString(), false);
  sector.AlignRight();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sector.SheetPrintoutCells[i]->Width, cases[i].Expected) << i;
}

TEST_F(SheetPrintoutRows, OmissionMarksSwapTheTextsOfTheLaterLayers) {
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& head = TSSheetPrintoutSector::Create(row, 0, 0, 0, 50, false, nullptr);
  TSSheetPrintoutSector& body = TSSheetPrintoutSector::Create(row, 0, 1, 50, 50, false, nullptr);
  TSSheetPrintoutLabelCell& label = TSSheetPrintoutLabelCell::Create(head, Red.get(), 0, 50, 0, QStringLiteral("Nord"), false);
  TSSheetPrintoutIndicatorCell& indicator = TSSheetPrintoutIndicatorCell::Create(body, Red.get(), 50, 50, 0, nullptr);
  indicator.GetText = [] { return QStringLiteral("12"); };
  row.ShowOmissis(true, 1);
  row.ShowOmissis(true, 1);  // twice keeps the own text to come back to
  EXPECT_EQ(label.GetText(), QStringLiteral("Nord"));
  EXPECT_EQ(indicator.GetText(), QString());
  row.ShowOmissis(false, 1);
  EXPECT_EQ(indicator.GetText(), QStringLiteral("12"));
}

// ---- printing

// Where a colour lies on one pixel row of a rendered page: first and last x, or (-1, -1).
QPair<int, int> ColorRun(const QImage& AImage, int AY, QRgb AColor) {
  int first = -1, last = -1;
  for (int x = 0; x < AImage.width(); ++x)
    if (AImage.pixel(x, AY) == AColor) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

class SheetPrintoutPages : public SheetPrintoutRows {
 protected:
  // Prints the row over page columns at tabs 0, 100, 200, 300 and renders the pages.
  std::vector<QImage> PrintPages(TSSheetPrintoutRow& ARow, int ASubSet = 0) {
    Printout.PrintArea.Width = 300;
    Printout.PrintArea.Height = 100;
    ARow.Prepare(true, 0, AllLayers);
    Printout.FCurrentPageSubSetIndex = ASubSet;
    Printout.PageSetMetafiles.clear();
    const int count = qMin(Printout.FPageSetSize - 20 * ASubSet, 20);
    for (int i = 0; i < count; ++i) {
      Printout.PageSetMetafiles.push_back(Device.CreateMetafile());
      Printout.PageSetMetafileCanvases.push_back(Device.CreateMetafileCanvas(*Printout.PageSetMetafiles.back()));
    }
    ARow.Print(-1, -1, 0, 10, false);
    Printout.PageSetMetafileCanvases.clear();
    std::vector<QImage> pages;
    for (const auto& metafile : Printout.PageSetMetafiles) {
      QImage page(300, 100, QImage::Format_RGB32);
      page.fill(Qt::white);
      QPainter painter(&page);
      metafile->Play(painter);
      pages.push_back(page);
    }
    return pages;
  }
};

// An item band of 40 and a sector from 80 to 230 over page columns of 100: the sector is
// cut at the first column's boundary and continues on the next ones, kept out of the
// repeated item band; without repetition the item band prints on the first column only.
TEST_F(SheetPrintoutPages, ASectorContinuesOverThePageColumns) {
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  struct Case {
    int ItemsOffset;
    std::array<QPair<int, int>, 3> Red;
    std::array<bool, 3> Blue;
  };
  const Case cases[] = {
      {40, {{{80, 100}, {40, 169}, {40, 69}}}, {true, true, true}},
      {0, {{{80, 100}, {0, 129}, {0, 29}}}, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ItemsOffset);
    Printout.SheetPrintoutRows.clear();
    Printout.FPageSetSize = 3;
    Printout.FPageSetTabs = {0, 100, 200, 300};
    Printout.ItemsOffset = c.ItemsOffset;
    TSSheetPrintoutRow& row = Row();
    TSSheetPrintoutSector& items = TSSheetPrintoutSector::Create(row, 0, 0, 0, 40, false, nullptr);
    TSSheetPrintoutLabelCell::Create(items, Blue.get(), 0, 40, 0, QString(), false);
    TSSheetPrintoutSector& data = TSSheetPrintoutSector::Create(row, 1, 0, 80, 150, false, nullptr);
    TSSheetPrintoutLabelCell::Create(data, Red.get(), 80, 150, 0, QString(), false);
    const std::vector<QImage> pages = PrintPages(row);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ColorRun(pages[i], 12, red), c.Red[i]) << "page " << i;
      EXPECT_EQ(ColorRun(pages[i], 12, blue) == qMakePair(0, 39), c.Blue[i]) << "page " << i;
    }
  }
}

// Only the pages of the current group of 20 are drawn: page column 21 is the first canvas
// of the second group, and a sector on page column 4 draws nothing there.
TEST_F(SheetPrintoutPages, OnlyTheCurrentGroupOfTwentyColumnsIsDrawn) {
  Printout.FPageSetSize = 25;
  for (int i = 0; i <= 25; ++i) Printout.FPageSetTabs.push_back(i * 100);
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& late = TSSheetPrintoutSector::Create(row, 1, 0, 2010, 50, false, nullptr);
  TSSheetPrintoutLabelCell::Create(late, Red.get(), 2010, 50, 0, QString(), false);
  TSSheetPrintoutSector& early = TSSheetPrintoutSector::Create(row, 1, 0, 310, 50, false, nullptr);
  TSSheetPrintoutLabelCell::Create(early, Blue.get(), 310, 50, 0, QString(), false);
  const std::vector<QImage> pages = PrintPages(row, 1);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(ColorRun(pages[0], 12, qRgb(255, 0, 0)), qMakePair(10, 59));
  for (const QImage& page : pages) EXPECT_EQ(ColorRun(page, 12, qRgb(0, 0, 255)), qMakePair(-1, -1));
}

// Automatic alignment: a label lines up left, a row number right.
TEST_F(SheetPrintoutPages, LabelsAlignLeftAndRowNumbersRight) {
  Printout.FPageSetSize = 1;
  Printout.FPageSetTabs = {0, 300};
  const auto white = SolidStyle(RGBToColor(255, 255, 255));
  auto automatic = SolidStyle(RGBToColor(255, 255, 255));
  automatic->Options.Include(TSGridCellStyleOption::gcsoAutoHorizontalAlignment);
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 300, false, nullptr);
  TSSheetPrintoutLabelCell::Create(sector, automatic.get(), 0, 150, 0, QStringLiteral("88"), false);
  TSSheetPrintoutIndicatorCell& number = TSSheetPrintoutIndicatorCell::Create(sector, automatic.get(), 150, 150, 0, nullptr);
  number.GetText = [] { return QStringLiteral("88"); };
  const QImage page = PrintPages(row)[0];
  int left = 300, right = -1;
  for (int y = 10; y < 10 + LineHeight(); ++y)
    for (int x = 0; x < 300; ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        if (x < 150) left = qMin(left, x);
        else right = qMax(right, x);
      }
  EXPECT_LT(left, 20);
  EXPECT_GT(right, 280);
}

// A vertically centred wrapping text taller than its cell moves up by half the excess:
// it draws above the cell's top.
TEST_F(SheetPrintoutPages, ACentredWrappedTextTallerThanItsCellMovesUp) {
  Printout.FPageSetSize = 1;
  Printout.FPageSetTabs = {0, 300};
  const auto centred = SolidStyle(RGBToColor(255, 255, 255), TSHorizontalAlignment::haLeft,
                                  TSVerticalAlignment::vaCenter);
  TSSheetPrintoutRow& row = Row();
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 60, false, nullptr);
  TSSheetPrintoutLabelCell& cell = TSSheetPrintoutLabelCell::Create(
      sector, centred.get(), 0, 60, 0, QStringLiteral("uno due tre quattro cinque"), true);
  // Measured in a tiny font the text takes one short line; printed it needs several.
  const auto tiny = SolidStyle(RGBToColor(255, 255, 255), TSHorizontalAlignment::haLeft, TSVerticalAlignment::vaTop, 3);
  cell.GetPrinterExtentGridCellStyles = [&tiny] { return TSExtentGridCellStyleArray{tiny.get(), tiny.get()}; };
  const QImage page = PrintPages(row)[0];
  EXPECT_LT(sector.FHeight, LineHeight());
  bool above = false;
  for (int y = 0; y < 10 && !above; ++y)
    for (int x = 0; x < 60 && !above; ++x) above = qGray(page.pixel(x, y)) < 128;
  EXPECT_TRUE(above);
}

// Measuring and drawing take the same text engine: a wrapped text stays inside the height
// it was measured with, at any width.
TEST_F(SheetPrintoutPages, AWrappedTextDrawsWithinItsMeasuredHeight) {
  Printout.FPageSetSize = 1;
  Printout.FPageSetTabs = {0, 300};
  for (int width : {40, 70, 130, 290}) {
    SCOPED_TRACE(width);
    Printout.SheetPrintoutRows.clear();
    const auto white = SolidStyle(RGBToColor(255, 255, 255));
    TSSheetPrintoutRow& row = Row(0);
    TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, width, false, nullptr);
    TSSheetPrintoutLabelCell::Create(sector, white.get(), 0, width, 0,
                                     QStringLiteral("Totale vendite\rdella regione Nord Est"), true);
    const QImage page = PrintPages(row)[0];
    int lowest = -1;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < 300; ++x)
        if (qGray(page.pixel(x, y)) < 160) lowest = y;
    EXPECT_GT(lowest, 10);
    EXPECT_LT(lowest, 10 + sector.FHeight);
  }
}

// A one-line text wider than its cell is cut at the cell's edge, in its own font after a
// cell of a larger one; a text that fits its cell draws whole.
TEST_F(SheetPrintoutPages, AOneLineTextIsCutAtItsCellInItsOwnFont) {
  Printout.FPageSetSize = 1;
  Printout.FPageSetTabs = {0, 300};
  const auto large = SolidStyle(RGBToColor(255, 255, 255), TSHorizontalAlignment::haLeft, TSVerticalAlignment::vaTop, 20);
  const auto small = SolidStyle(RGBToColor(255, 255, 255));
  TSSheetPrintoutRow& row = Row(0);
  TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 300, false, nullptr);
  TSSheetPrintoutLabelCell::Create(sector, large.get(), 0, 100, 0, QStringLiteral("88"), false);
  TSSheetPrintoutLabelCell::Create(sector, small.get(), 100, 60, 0, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), false);
  const QImage page = PrintPages(row)[0];
  int first = 0, beyond = 0, lowest = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < 300; ++x) {
      if (qGray(page.pixel(x, y)) >= 128) continue;
      if (x < 100) ++first;
      else if (x < 160) lowest = y;
      else ++beyond;
    }
  EXPECT_GT(first, 0);
  EXPECT_GE(lowest, 10) << "the cut text is drawn";
  EXPECT_LT(lowest, 10 + small->Painter()->GetLineHeight()) << "in the small font";
  EXPECT_EQ(beyond, 0) << "nothing past the cell's edge";
}

// ---- style provider

TEST(SheetPrintoutStyleProvider, DataPivotItemsAlternateWithTheItemBandsStyle) {
  TestReport report;
  TestSheetPrintout printout(&report, nullptr);
  TSSheetPrintoutStyleProvider& provider = *printout.SheetPrintoutStyleProvider;
  // Without any style of the band kind the item band's serves.
  TSSheetPrintoutStyle& item = provider.AcquireSheetPrintoutStyle(TSBandKind::bkItem);
  EXPECT_EQ(provider.GetSheetPrintoutStyle(nullptr), &item);
  TSSheetPrintoutStyle& data = provider.AcquireSheetPrintoutStyle(TSBandKind::bkData);
  TSSheetPrintoutStyle& total = provider.AcquireSheetPrintoutStyle(TSBandKind::bkTotal);
  struct Case {
    TSBandKind Band;
    int Pivot;
    const TSSheetPrintoutStyle* Style;
  };
  const Case cases[] = {{TSBandKind::bkData, 0, &item},  {TSBandKind::bkData, 1, &data},
                        {TSBandKind::bkData, 2, &item},  {TSBandKind::bkTotal, 0, &total},
                        {TSBandKind::bkItem, 1, &item}};
  for (const Case& c : cases) {
    provider.GotoPivot(c.Band, c.Pivot);
    EXPECT_EQ(provider.BandSheetPrintoutStyle, c.Style) << c.Pivot;
    EXPECT_EQ(provider.GetSheetPrintoutStyle(nullptr), c.Style);
  }
}

TEST(SheetPrintoutStyleProvider, AnItemOnlyPrintoutSharesOneExtentStyle) {
  TestReport report;
  TestSheetPrintout printout(&report, nullptr);
  TSSheetPrintoutStyleProvider& provider = *printout.SheetPrintoutStyleProvider;
  provider.PreparePrinterExtentSheetStyles({TSBandKind::bkItem});
  EXPECT_EQ(provider.PrinterExtentSheetStyles[0].size(), 1u);
  EXPECT_EQ(provider.PrinterExtentSheetStyles[1].size(), 1u);
  provider.PreparePrinterExtentSheetStyles({TSBandKind::bkItem, TSBandKind::bkData});
  EXPECT_EQ(provider.PrinterExtentSheetStyles[0].size(), 2u);
  EXPECT_EQ(provider.PrinterExtentSheetStyles[1].size(), 2u);
}

}  // namespace
}  // namespace ulmaro::test
