// The row layout of a sheet printout over a sheet with an item band (the key codes) and a
// data band (the summed quantity): which slots hold rows for which flags, the item part
// widened to the data band, the total labels, the title block, and the page columns.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "formats/sheetstyle.h"
#include "foundation/systemstrings.h"
#include "paginationfixture.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

using Opt = TSLayerSheetPrintoutFormatOption;
using Kind = TSGridRowKind;

// The open sheet with its quantity in a data band of its own, right of the item band.
class TSBandedSheet : public TSTestSheet {
 public:
  using TSTestSheet::TSTestSheet;
  void CreateSheetObjects() override {
    TSSection* items =
        CreateSection(CreateBand(TSBandKind::bkItem), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0);
    CodeSlice = CreateSlice(items, TSSliceKind::slkCode, nullptr);
    TSSection* primary =
        CreateSection(CreateBand(TSBandKind::bkData), TSSectionKind::sckPrimary, 0, TSIntervalKind::ikRequest, 0);
    QuantitySlice = CreateSlice(primary, TSSliceKind::slkQuantity, Value);
    QuantityColumns.clear();
    for (const auto& level : Levels) {
      TSDataBlock* block = level->DataBlock();
      if (block->KeyDisplay) {
        TSDisplayColumn* code = CreateDisplayColumn(CodeSlice, CodeSlice->Sector(level->Id), block->KeyDisplay, true);
        if (!level->ItemColumn) level->ItemColumn = code;
      }
      QuantityColumns.push_back(CreateDisplayColumn(QuantitySlice, QuantitySlice->Sector(level->Id),
                                                    Quantities[std::size_t(level->Id)], true));
    }
  }
};

class TSLayoutPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  void DrawPageSet() override {}
  void DrawBannerPages() override {}
};

class SheetPrintoutLayout : public testing::Test {
 protected:
  void SetUp() override {
    S.Sheet = std::make_unique<TSBandedSheet>(S.Sum, S.Value.get(), std::vector<TSLevelEntity*>{&S.Master, &S.Detail});
    ASSERT_TRUE(S.Loaded && S.Open());
    TSSheet& sheet = *S.Sheet;
    ASSERT_NE(sheet.DataBand, nullptr);
    sheet.DataBand->SetPrintoutLeft(300);
    for (int i = 0; i < 3; ++i) {
      S.Level(i)->PrintoutLeft = 20 * i;
      S.Level(i)->PrintoutWidth = 100;
    }
    Ready(Printout);
  }
  // A printout of the masters over their details on a page of 1000 × 1000, its styles
  // prepared for the device.
  void Ready(TSLayoutPrintout& APrintout) {
    APrintout.PrintoutDevice = &Device;
    APrintout.PrintArea.Width = 1000;
    APrintout.PrintArea.Height = 1000;
    APrintout.RootRowLayerId = 1;
    APrintout.BodyLayerId = 2;
    APrintout.BandSeparatorWidth = 5;
    APrintout.LayersFlags.assign(3, {});
    APrintout.SheetPrintoutStyleProvider->AcquireSheetPrintoutStyle(TSBandKind::bkItem);
    APrintout.PrepareSheetPrintoutStyles();
  }
  QString TextOf(TSSheetPrintoutSector& ASector, std::size_t ACell = 0) const {
    return ASector.SheetPrintoutCells.at(ACell)->GetCellText();
  }

  TSOpenSheet S{FourMasters()};
  TestDevice Device{96};
  TestReport Report;
  TSLayoutPrintout Printout{&Report, nullptr};
};

TEST_F(SheetPrintoutLayout, SlotsFollowTheFlags) {
  struct Case {
    const char* Name;
    std::function<void(TSLayoutPrintout&)> Setup;
    QStringList Slots;  // layers 0, 1, 2
  };
  const std::vector<Case> cases{
      {"body rows only", nullptr, {"- | - | - | - | - | -", "- | - | - | - | - | -", "- | - | - | - | sprkBody grkBottom 3 | -"}},
      {"a head layer with totals on heads only: its section headers come from the data band alone",
       [](TSLayoutPrintout& P) {
         P.HeadLayerId = 1;
         P.LayersFlags[1] = {Opt::lhspfoPrintTotals, Opt::lhspfoPrintTotalsOnHeads};
         P.PrintHeaders[std::size_t(Kind::grkSectionHeader)] = true;
       },
       {"- | - | - | - | - | -",
        "sprkBody grkSectionHeader 1 | - | - | sprkTotal grkTop 2 | sprkTotal grkTop 2 | -",
        "sprkBody grkSectionHeader 1 | - | - | - | sprkBody grkBottom 2 | -"}},
      {"headers, row numbers, totals and the grand total",
       [](TSLayoutPrintout& P) {
         P.HasGrandTotal = true;
         P.LayersFlags[0] = {Opt::lhspfoPrintTotals};
         P.LayersFlags[1] = {Opt::lhspfoPrintTotals, Opt::lhspfoPrintRowNumbers};
         P.LayersFlags[2] = {Opt::lhspfoPrintItemColumnHeaders, Opt::lhspfoPrintItemSliceHeaders,
                             Opt::lhspfoPrintRowNumbers};
         P.PrintHeaders[std::size_t(Kind::grkSliceHeader)] = true;
         P.PrintHeaders[std::size_t(Kind::grkColumnHeader)] = true;
       },
       {"- | - | - | - | - | sprkTotal grkTotals 2",
        "- | - | - | sprkTotal grkTop 3 | - | -",
        "- | sprkBody grkSliceHeader 3 | sprkBody grkColumnHeader 3 | - | sprkBody grkBottom 5 | -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSLayoutPrintout printout(&Report, S.Sheet.get());
    Ready(printout);
    if (c.Setup) c.Setup(printout);
    printout.CreateSheetPrintoutRows();
    QStringList slots;
    for (int layer = 0; layer < 3; ++layer) {
      QStringList kinds;
      for (Kind kind : {Kind::grkSectionHeader, Kind::grkSliceHeader, Kind::grkColumnHeader, Kind::grkTop,
                        Kind::grkBottom, Kind::grkTotals}) {
        const TSSheetPrintoutRow* row = printout.LayerRow(layer, kind);
        kinds << (row ? QStringLiteral("%1 %2 %3")
                            .arg(EnumName(row->Kind), EnumName(row->GridRowKind))
                            .arg(row->SheetPrintoutSectors.size())
                      : QStringLiteral("-"));
      }
      slots << kinds.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(slots.join(u'\n').toStdString(), c.Slots.join(u'\n').toStdString());
    EXPECT_EQ(printout.BodySheetPrintoutRow, printout.LayerRow(2, Kind::grkBottom));
  }
}

TEST_F(SheetPrintoutLayout, TotalsOnHeadsWidenTheItemPartOfTheBodyToTheDataBand) {
  Printout.Sheet = S.Sheet.get();
  Printout.HeadLayerId = 1;
  Printout.LayersFlags[1] = {Opt::lhspfoPrintTotals, Opt::lhspfoPrintTotalsOnHeads};
  Printout.CreateSheetPrintoutRows();
  TSSheetPrintoutRow& body = *Printout.BodySheetPrintoutRow;
  ASSERT_FALSE(body.SheetPrintoutSectors.empty());
  TSSheetPrintoutSector& items = *body.SheetPrintoutSectors.front();
  EXPECT_EQ(items.BandId, 0);
  // Ends 5 pixels (the band separator) before the data band at 300, its last cell with it.
  EXPECT_EQ(items.FLeft + items.FWidth, 295);
  ASSERT_FALSE(items.SheetPrintoutCells.empty());
  const TSSheetPrintoutCell& last = *items.SheetPrintoutCells.back();
  EXPECT_EQ(last.Left + last.Width, 295);
  // The head layer's closing row prints its totals across the data band.
  TSSheetPrintoutRow* bottom = Printout.LayerRow(1, Kind::grkBottom);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->Kind, TSSheetPrintoutRowKind::sprkTotal);
  EXPECT_EQ(bottom->SheetPrintoutSectors.back()->BandId, 1);
}

TEST_F(SheetPrintoutLayout, TotalLabelsSpanTheItemArea) {
  Printout.Sheet = S.Sheet.get();
  Printout.HasGrandTotal = true;
  Printout.LayersFlags[0] = {Opt::lhspfoPrintTotals};
  Printout.LayersFlags[1] = {Opt::lhspfoPrintTotals};
  Printout.CreateSheetPrintoutRows();
  const TSSystemStringArray& strings = SheetSystemStrings(S.Sheet->ItemBand);
  TSSheetPrintoutRow* totals = Printout.LayerRow(1, Kind::grkTop);
  ASSERT_NE(totals, nullptr);
  TSSheetPrintoutSector& label = *totals->SheetPrintoutSectors.front();
  EXPECT_EQ(label.FLeft, 20);
  EXPECT_EQ(label.FWidth, 275);
  EXPECT_EQ(label.SheetPrintoutCells.front()->Width, 275);
  EXPECT_EQ(TextOf(label), SystemString(strings, TSSystemStringKind::sskBandTotal));
  TSSheetPrintoutRow* grand = Printout.LayerRow(0, Kind::grkTotals);
  ASSERT_NE(grand, nullptr);
  TSSheetPrintoutSector& grandLabel = *grand->SheetPrintoutSectors.front();
  EXPECT_EQ(grandLabel.FLeft, 0);
  EXPECT_EQ(grandLabel.FWidth, 300);
  EXPECT_EQ(TextOf(grandLabel), SystemString(strings, TSSystemStringKind::sskLabelGrandTotal));
  // The data part of both takes the quantity's sector of the row's level (the totals level for the grand total).
  EXPECT_EQ(grand->SheetPrintoutSectors.back()->FSlice, S.Sheet->QuantitySlice);
}

TEST_F(SheetPrintoutLayout, TheTitleBlockIsOneAndAHalfTitleRows) {
  Printout.Sheet = S.Sheet.get();
  Printout.PrintTitle = true;
  Printout.TitleWidth = 500;
  Printout.CreateSheetPrintoutRows();
  TSSheetPrintoutRow* title = Printout.TitleSheetPrintoutRow;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->SheetPrintoutSectors.front()->FWidth, 500);
  EXPECT_EQ(TextOf(*title->SheetPrintoutSectors.front()), QStringLiteral("Vendite per regione"));
  EXPECT_GT(title->GetHeight(), 0);
  EXPECT_EQ(Printout.TitleSeparatorHeight, title->GetHeight() * 3 / 2);
}

// ---- page columns

TEST_F(SheetPrintoutLayout, ADataColumnNeverSplitsAndOneWiderThanAPageColumnAborts) {
  struct Case {
    bool RepeatItemBand;
    int Width;
    bool Paginated;
    std::vector<qint32> Tabs;
  };
  // The item band ends at 300, the quantity column starts there.
  const std::vector<Case> cases{{false, 800, true, {0, 300, 1100}},
                                {true, 800, false, {}},
                                {true, 600, true, {0, 900}},
                                {false, 1001, false, {}}};
  TSSliceSector* sector = S.Sheet->QuantitySlice->Sector(2);
  sector->SetPrintoutLeft(300);
  TSColumnOption* option = S.Sheet->QuantityColumns[2]->ColumnOption;
  ASSERT_NE(option, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.RepeatItemBand << " width " << c.Width);
    TSScriptedMessageUI messages;
    option->ColumnPrintoutWidth = c.Width;
    sector->InvalidatePrintoutWidth();
    TSLayoutPrintout printout(&Report, S.Sheet.get());
    Ready(printout);
    printout.BandSeparatorWidth = 0;
    printout.RepeatItemBand = c.RepeatItemBand;
    EXPECT_EQ(printout.Paginate(), c.Paginated);
    if (c.Paginated) {
      EXPECT_EQ(printout.FPageSetTabs, c.Tabs);
      EXPECT_TRUE(messages.Dialogs.isEmpty());
    } else {
      // Message 9542 alone, no second report of the failure.
      EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(9542)});
    }
  }
}

// The data band repeated three times, as a pivot level repeats it, 300 wide with separators
// of 100 from x = 300 on a page 1000 wide. Kept together, a repetition that would cross the
// page's edge starts the next page column; one wider than a page column breaks column by
// column, as without the option.
TEST_F(SheetPrintoutLayout, APivotRepetitionKeptOnOnePageColumn) {
  struct Case {
    const char* Name;
    bool Keep;
    int Width;
    std::vector<qint32> Tabs;
  };
  const Case cases[] = {
      {"repetitions not kept: the third starts the next page column", false, 300, {0, 1100, 1400}},
      {"kept: the second with its separator crosses the edge", true, 300, {0, 700, 1500}},
      {"kept but wider than a page column: its column breaks alone", true, 950, {0, 300, 1350, 2400, 3350}},
  };
  S.Sheet->DataBand->PivotCount = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSScriptedMessageUI messages;
    for (TSDisplayColumn* column : S.Sheet->QuantityColumns) {
      column->ColumnOption->ColumnPrintoutWidth = c.Width;
      column->InvalidatePrintoutWidth();
    }
    for (const auto& sector : S.Sheet->QuantitySlice->Sectors) {
      sector->SetPrintoutLeft(300);
      sector->InvalidatePrintoutWidth();
    }
    S.Sheet->QuantitySlice->InvalidatePrintoutWidth();
    S.Sheet->QuantitySlice->GetSection()->InvalidatePrintoutWidth();
    S.Sheet->DataBand->InvalidatePrintoutWidth();
    ASSERT_EQ(S.Sheet->DataBand->GetPrintoutWidth(), c.Width);
    TSLayoutPrintout printout(&Report, S.Sheet.get());
    Ready(printout);
    printout.BandSeparatorWidth = 100;
    printout.KeepPivotItemOnPage = c.Keep;
    ASSERT_TRUE(printout.Paginate());
    EXPECT_EQ(printout.FPageSetTabs, c.Tabs);
    EXPECT_TRUE(messages.Dialogs.isEmpty());
  }
}

// A section without slice groups is placed whole, at its own width: a page column of its
// own when it crosses the page's edge, message 9542 when it is wider than a page.
TEST_F(SheetPrintoutLayout, ASectionWithoutSliceGroupsIsPlacedWhole) {
  TSSection* empty =
      S.Sheet->CreateSection(S.Sheet->DataBand, TSSectionKind::sckSecondary, 0, TSIntervalKind::ikRequest, 0);
  ASSERT_NE(empty->AcquireBandObjectOption(true, false), nullptr);
  empty->ForceVisibility();
  ASSERT_TRUE(empty->GetVisible());
  ASSERT_TRUE(empty->SliceGroups.empty());
  empty->SetPrintoutLeft(800);
  struct Case {
    int Width;
    bool Paginated;
    std::vector<qint32> Tabs;
  };
  for (const Case& c : {Case{150, true, {0, 950}}, Case{400, true, {0, 800, 1200}}, Case{1001, false, {}}}) {
    SCOPED_TRACE(c.Width);
    TSScriptedMessageUI messages;
    // The section takes a widening itself.
    empty->AdjustPrintoutWidth(c.Width - empty->GetPrintoutWidth(), 0, false, -1);
    ASSERT_EQ(empty->GetPrintoutWidth(), c.Width);
    TSLayoutPrintout printout(&Report, S.Sheet.get());
    Ready(printout);
    printout.BandSeparatorWidth = 0;
    EXPECT_EQ(printout.Paginate(), c.Paginated);
    if (c.Paginated)
      EXPECT_EQ(printout.FPageSetTabs, c.Tabs);
    else
      EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(9542)});
  }
}

TEST_F(SheetPrintoutLayout, AnItemAreaWiderThanThePageAborts) {
  TSScriptedMessageUI messages;
  S.Sheet->DataBand->SetPrintoutLeft(1001);
  Printout.Sheet = S.Sheet.get();
  EXPECT_FALSE(Printout.Paginate());
  EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(9542)});
}

}  // namespace
}  // namespace ulmaro::test
