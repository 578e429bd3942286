// Band-object cells on a small sheet (an item band whose section holds one quantity slice,
// printed with the primary band's cells): the style
// and alignment each place takes, the extent styles they are measured with, and wrapped
// texts measured once per text.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "formats/sheetstyle.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "printingfixture.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sheet.h"
#include "slicefixture.h"

namespace ulmaro::test {
namespace {

class TestGridSheetPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  bool Paginate() override { return true; }
  void DrawPageSet() override {}
  void DrawBannerPages() override {}
};

class BandObjectCells : public testing::Test {
 protected:
  TestDevice Device{96};
  TestReport Report;
  TSSheet Sheet;
  TestGridSheetPrintout Printout{&Report, &Sheet};
  TSSection* Section = nullptr;
  TSQuantityColumn* Column = nullptr;

  void SetUp() override {
    Printout.PrintoutDevice = &Device;
    Section = Sheet.CreateSection(Sheet.CreateBand(TSBandKind::bkItem), TSSectionKind::sckPrimary, 0,
                                  TSIntervalKind::ikRequest, 0);
    Section->AcquireBandObjectOption(true, false);
    ASSERT_TRUE(Section->SectionOption);
    Section->SectionOption->GridBandKind = TSGridBandKind::gbkPrimary;
    TSSlice* slice = AddSliceWithSector(Section, TSSliceKind::slkQuantity);
    Column = static_cast<TSQuantityColumn*>(AddOptionColumn(slice, 0, 0, 0, 100, true)->Columns.front());
    slice->IndipendentDisplayColumns.push_back(Column);
    TSSheetPrintoutStyleProvider& provider = *Printout.SheetPrintoutStyleProvider;
    for (TSBandKind kind : {TSBandKind::bkItem, TSBandKind::bkData})
      provider.AcquireSheetPrintoutStyle(kind).Prepare(1, 96, -1, false, false, false);
    provider.PreparePrinterExtentSheetStyles({TSBandKind::bkItem, TSBandKind::bkData});
  }
  TSSheetPrintoutBandObjectCell& Cell(TSGridRowKind ARowKind, bool AWrap = false,
                                      TSBandObject* ABandObject = nullptr) {
    TSSheetPrintoutRow& row = TSSheetPrintoutRow::Create(Printout, TSSheetPrintoutRowKind::sprkBody, ARowKind, 0);
    TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, 1, 0, 0, 100, false, nullptr);
    return TSSheetPrintoutBandObjectCell::Create(sector, ABandObject ? ABandObject : Column, 0, 60, 0, AWrap);
  }
  const TSSheetPrintoutStyle& DataStyle() const {
    return *Printout.SheetPrintoutStyleProvider->SheetPrintoutStyles[std::size_t(Ord(TSBandKind::bkItem))];
  }
};

// A column's header is printed with the label style; a quantity column's values line up
// right with the display style of their row; a section's header lines up left.
TEST_F(BandObjectCells, EachPlaceTakesItsStyleAndAlignment) {
  using R = TSGridRowKind;
  const TSGridBandKind primary = TSGridBandKind::gbkPrimary;
  struct Case {
    TSGridRowKind Row;
    std::optional<TSHorizontalAlignment> Alignment;  // none: the display's column kind decides
    const TSGridCellStyle* Style;
    bool Section = false;  // the section's own cell, else the column's
  };
  const Case cases[] = {
      {R::grkColumnHeader, std::nullopt, DataStyle().LabelGridCellStyle(primary, R::grkColumnHeader)},
      {R::grkTotals, TSHorizontalAlignment::haRight, DataStyle().DisplayGridCellStyle(primary, R::grkTotals)},
      {R::grkBottom, TSHorizontalAlignment::haRight, DataStyle().DisplayGridCellStyle(primary, R::grkBottom)},
      {R::grkSectionHeader, TSHorizontalAlignment::haLeft, DataStyle().LabelGridCellStyle(primary, R::grkSectionHeader), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ord(c.Row));
    TSSheetPrintoutBandObjectCell& cell = Cell(c.Row, false, c.Section ? Section : nullptr);
    EXPECT_EQ(cell.FGridBandKind, primary);
    if (c.Alignment) {
      EXPECT_EQ(cell.FAutoHorizontalAlignment, *c.Alignment);
    }
    ASSERT_TRUE(c.Style);
    EXPECT_EQ(cell.GetGridCellStyle(), c.Style);
    // Measured with the roomiest style of the same place.
    const TSExtentGridCellStyleArray extent = cell.GetPrinterExtentGridCellStyles();
    ASSERT_TRUE(extent[0]);
    EXPECT_GE(PrinterExtent(extent[0], TSExtentKind::ekHeight), PrinterExtent(c.Style, TSExtentKind::ekHeight));
  }
}

// The same text in two rows of one wrapping cell is measured once; another text is
// measured on its own.
TEST_F(BandObjectCells, AWrappedTextIsMeasuredOncePerText) {
  TSSheetPrintoutBandObjectCell& cell = Cell(TSGridRowKind::grkTotals, true);
  QString text = QStringLiteral("Vendite del mese");
  cell.GetText = [&text] { return text; };
  cell.Prepare(true);
  ASSERT_EQ(cell.FPrinterExtentTexts.size(), 1u);
  const qint32 margins = cell.FHeight - cell.FPrinterExtentTexts.at(text);
  EXPECT_GT(cell.FPrinterExtentTexts.at(text), 0);
  // A height stored for the text is taken as it is, without measuring again; heights
  // above 16 bits are kept.
  cell.FPrinterExtentTexts[text] = 70000;
  cell.Prepare(true);
  EXPECT_EQ(cell.FHeight, 70000 + margins);
  text = QStringLiteral("Vendite dell'anno");
  cell.Prepare(false);
  EXPECT_EQ(cell.FPrinterExtentTexts.size(), 2u);
  EXPECT_GT(cell.FHeight, 70000);  // widening only
}

// The omission mark shows the report's script result in place of the values.
TEST_F(BandObjectCells, WithoutAnOmissionScriptTheMarkIsEmpty) {
  TSSheetPrintoutBandObjectCell& cell = Cell(TSGridRowKind::grkTotals);
  EXPECT_TRUE(cell.GetOmissisText().isEmpty());
}

}  // namespace
}  // namespace ulmaro::test
