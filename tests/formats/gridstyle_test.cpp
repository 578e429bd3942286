// Grid, sheet and sheet-printout styles: cell styles, records, derivations of older
// files, preparation and the printout derivation.
#include <QTemporaryDir>

#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// A sheet style that differs from a new one everywhere the records reach.
void Customize(TSSheetStyle& AStyle) {
  // The colours and sizes set from here on are checked again by later tests, on loaded files and
  // on a derived printout style. Changing a number here means changing the expectations there too.
  AStyle.SetColor(TSSheetStyleColor::sscBackground, 0x112233);
  AStyle.SetColor(TSSheetStyleColor::sscHotText, static_cast<TColor>(0x8000000F));  // a system colour survives
  // The derivation test expects the first of these options to come out as CollapseBorders() on the
  // printout style.
  AStyle.Options = {TSSheetStyleOption::ssoCollapseBorders, TSSheetStyleOption::ssoUseDescriptionTextColor};
  AStyle.LevelLabelGridCellStyle()->FontParams.Size = 13;
  AStyle.BandLightAdjustment = -20;
  AStyle.BandSeparatorWidth = 3;
  AStyle.BorderWidth = 2;
  AStyle.RowLightAdjustment = 5;
  AStyle.RowSeparatorHeight = 6;
  // One alarm, one display, one label and the title style are changed, so that each of these four
  // groups of cell styles has a member that differs from its default.
  AStyle.AlarmGridCellStyle(TSAlarmKind::akHigh, TSGridRowKind::grkTop)->BackgroundColor = 0x0A0B0C;
  AStyle.DisplayGridCellStyle(TSGridBandKind::gbkCustom, TSGridRowKind::grkTotals)->BackgroundColor = 0x445566;
  AStyle.LabelGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkPivot)->HorizontalMargin = 7;
  AStyle.TitleGridCellStyle()->FontParams.Name = QStringLiteral("Arial");
}

}  // namespace

// Ids equal positions in GridCellStyles(), so the order in which the styles are made is part of
// the contract. Inserting a style in the middle would shift the ids behind it, and these numbers
// would fail.
TEST(GridStyle, CellStylesAreMadeInOrderWithTheirPositionAsId) {
  const TSSheetStyle sheet;
  const TSSheetPrintoutStyle printout;
  // 12 alarm, 19 display, 37 label and the title; then the level label or the six heads.
  EXPECT_EQ(sheet.GridCellStyles().Count(), 70);
  // Both classes share 12 + 19 + 37 + 1 = 69 styles. The sheet adds the level label for 70, the
  // printout adds six heads for 75.
  EXPECT_EQ(printout.GridCellStyles().Count(), 75);
  for (int i = 0; i < printout.GridCellStyles().Count(); ++i) EXPECT_EQ(printout.GridCellStyles()[i]->Id, i);
  EXPECT_EQ(sheet.AlarmGridCellStyle(TSAlarmKind::akLowLow, TSGridRowKind::grkTotals)->Id, 0);
  // The alarm styles take ids 0 to 11, so the first display style gets 12.
  EXPECT_EQ(sheet.DisplayGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkTotals)->Id, 12);
  // 12 alarm + 19 display + 37 label styles come before the title, which puts it at 68 and the
  // sheet's level label at 69.
  EXPECT_EQ(sheet.TitleGridCellStyle()->Id, 68);
  EXPECT_EQ(sheet.LevelLabelGridCellStyle()->Id, 69);
  // Places without a style answer none rather than reaching outside the arrays.
  EXPECT_EQ(sheet.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkPivot), nullptr);
  EXPECT_EQ(sheet.LabelGridCellStyle(TSGridBandKind::gbkCompare, TSGridRowKind::grkPivot), nullptr);
  // Two ways to miss: akNone is a valid enum value without alarm styles, and akLow has alarm
  // styles but none for the pivot row. Callers must therefore be ready for a null pointer.
  EXPECT_EQ(sheet.AlarmGridCellStyle(TSAlarmKind::akNone, TSGridRowKind::grkTotals), nullptr);
  EXPECT_EQ(sheet.AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkPivot), nullptr);
  // Head styles are missing by row as well as by band: the item band has none for section headers,
  // the primary band none even for the top row.
  EXPECT_EQ(printout.HeadGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkSectionHeader), nullptr);
  EXPECT_EQ(printout.HeadGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkTop), nullptr);
  // Defaults.
  EXPECT_EQ(sheet.BandLightAdjustment, -6);
  EXPECT_EQ(sheet.RowSeparatorHeight, 1);
  // The printout class has its own default of 4 where the sheet has 1, so a new printout style is
  // not the same as one derived from a new sheet style.
  EXPECT_EQ(printout.RowSeparatorHeight, 4);
  EXPECT_EQ(printout.HeadSeparatorHeight, 8);
  EXPECT_EQ(printout.BodyTotalSeparatorHeight, 1);
}

TEST(GridStyle, StylesRoundTripThroughTagFilesAndPatternFiles) {
  TSSheetStyle sheet;
  // The untouched style goes first, so that a failure on defaults shows up apart from one on
  // customized values.
  ExpectRoundTrip(sheet);
  Customize(sheet);
  ExpectRoundTrip(sheet);
  // ExpectRoundTrip compares images, and a value that was never written would leave both images
  // equal. Looking at the value in the object read back closes that gap.
  EXPECT_EQ(RoundTrip(sheet)->Color(TSSheetStyleColor::sscHotText), static_cast<TColor>(0x8000000F));

  TSSheetPrintoutStyle printout;
  ExpectRoundTrip(printout);
  printout.BlockSeparatorHeight = 9;
  printout.HeadTotalSeparatorHeight = 11;
  printout.Options = {TSSheetPrintoutStyleOption::rsoCutBandHeaderCorner};
  printout.HeadGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkTop)->VerticalMargin = 6;
  ExpectRoundTrip(printout);
  // Checked on the object itself for the same reason: equal images alone do not prove that these
  // two fields were stored.
  const auto read = RoundTrip(printout);
  EXPECT_EQ(read->HeadTotalSeparatorHeight, 11);
  EXPECT_EQ(read->HeadGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkTop)->VerticalMargin, 6);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Blu.sty"));
  ASSERT_TRUE(sheet.SaveToFile(path));
  TSSheetStyle loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path));
  // A cell style read from a file fills its unused gradient from its background, so
  // the first load is the fixed point that later saves keep.
  EXPECT_EQ(loaded.Color(TSSheetStyleColor::sscHotText), static_cast<TColor>(0x8000000F));
  EXPECT_EQ(loaded.RowSeparatorHeight, 6);
  EXPECT_EQ(loaded.LevelLabelGridCellStyle()->FontParams.Size, 13);
  // Saved without a path after a load: the style is expected to go back to the file it came from,
  // which is then loaded again from path.
  ASSERT_TRUE(loaded.SaveToFile({}));
  TSSheetStyle again;
  ASSERT_TRUE(again.LoadFromFile(path));
  // The comparison is with loaded and not with sheet, because the first load may already have
  // filled in gradients that sheet does not have.
  EXPECT_TRUE(again.IsEqual(&loaded));
  // The code is the file's base name in upper case behind an @, without the extension: Blu.sty
  // gives @BLU.
  EXPECT_EQ(loaded.GetCode(), QStringLiteral("@BLU"));
}

TEST(GridStyle, OlderFilesGetAlarmStylesAndTheCustomBandDerived) {
  // Three sources with different backgrounds, so that each derived style shows which one it was
  // taken from.
  TSGridCellStyle primaryTotals, itemTotals, itemLabel;
  primaryTotals.BackgroundColor = 0x101010;
  // The gradient is switched on here to prove that the derived alarm styles switch it off, while
  // the size of 10 set next must carry over.
  primaryTotals.Options.Include(TSGridCellStyleOption::gcsoDrawGradient);
  primaryTotals.FontParams.Size = 10;
  itemTotals.BackgroundColor = 0x123456;
  itemLabel.BackgroundColor = 0x654321;
  TSTagFile701 w;
  // A cell style record is its tag, the band, the row and then the nested style object, in that
  // order. Tag 502 holds display styles and 503 label styles.
  auto cell = [&w](int ATag, TSGridBandKind ABand, TSGridRowKind ARow, const TSGridCellStyle& AStyle) {
    w.AppendEnum(ATag, ABand);
    w.AddEnum(ARow);
    AStyle.WriteToTagFile(w);
  };
  cell(502, TSGridBandKind::gbkPrimary, TSGridRowKind::grkTotals, primaryTotals);
  cell(502, TSGridBandKind::gbkItem, TSGridRowKind::grkTotals, itemTotals);
  cell(503, TSGridBandKind::gbkItem, TSGridRowKind::grkTotals, itemLabel);
  // Closes the object without any 498 record. Having no alarm styles in the file is what makes the
  // reader derive them.
  w.AppendFileTag(EndFileTag);

  TSSheetStyle sheet;
  ASSERT_TRUE(sheet.ReadFromTagFile(*ReaderOf(w)));
  const struct {
    TSAlarmKind Kind;
    TColor Background;
  } alarms[] = {{TSAlarmKind::akLowLow, 0x0000EC}, {TSAlarmKind::akLow, 0x0080FF},
                {TSAlarmKind::akHigh, 0x14DC60}, {TSAlarmKind::akHighHigh, 0x00B000}};
  for (const auto& alarm : alarms) {
    // A derived alarm style keeps the font size of the primary totals, 10, but gets its own
    // background by kind, bold white text and no gradient.
    const TSGridCellStyle* style = sheet.AlarmGridCellStyle(alarm.Kind, TSGridRowKind::grkTotals);
    EXPECT_EQ(style->BackgroundColor, alarm.Background);
    EXPECT_EQ(style->FontParams.Size, 10);
    EXPECT_TRUE(style->FontParams.Style.Contains(TFontStyle::fsBold));
    EXPECT_EQ(style->FontParams.Color, 0xFFFFFF);
    EXPECT_FALSE(style->Options.Contains(TSGridCellStyleOption::gcsoDrawGradient));
  }
  // On screen the custom band follows the item band place by place: display from display
  // (0x123456), label from label (0x654321).
  EXPECT_EQ(sheet.DisplayGridCellStyle(TSGridBandKind::gbkCustom, TSGridRowKind::grkTotals)->BackgroundColor, 0x123456);
  EXPECT_EQ(sheet.LabelGridCellStyle(TSGridBandKind::gbkCustom, TSGridRowKind::grkTotals)->BackgroundColor, 0x654321);

  // On paper the custom band's totals label takes the item band's totals values.
  TSSheetPrintoutStyle printout;
  // ReaderOf makes a new reader from the image on each call, so the same written file can be read
  // a second time by another class.
  ASSERT_TRUE(printout.ReadFromTagFile(*ReaderOf(w)));
  EXPECT_EQ(printout.LabelGridCellStyle(TSGridBandKind::gbkCustom, TSGridRowKind::grkTotals)->BackgroundColor, 0x123456);

  // A file that has its alarm styles keeps them.
  TSSheetStyle withAlarms;
  // A derivation run in spite of stored alarm styles would overwrite this background, so its
  // survival shows that the derivation was left out.
  withAlarms.AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkBottom)->BackgroundColor = 0x777777;
  EXPECT_EQ(RoundTrip(withAlarms)->AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkBottom)->BackgroundColor,
            0x777777);
}

TEST(GridStyle, RecordsNamingUnknownOrMissingPlacesAreSkippedInStep) {
  // This background marks the records that must be dropped. Finding it in any cell style
  // afterwards means that a record landed in a wrong place.
  TSGridCellStyle odd;
  odd.BackgroundColor = 0x0F0F0F;
  auto write = [&odd](TSTagFile& AFile, bool APrintout) {
    // Band, row and kind are written as plain strings instead of enum values, since some of the
    // names exist in no enum.
    auto cell = [&](int ATag, QStringView AFirst, QStringView ASecond) {
      AFile.AppendFileTag(ATag);
      AFile.AddAnsiString(AFirst);
      AFile.AddAnsiString(ASecond);
      odd.WriteToTagFile(AFile);
    };
    cell(498, u"akFromTheFuture", u"grkTotals");
    // Here both names are known but the place has no style, so the lookup answers null. The reader
    // still has to read past the nested style to reach the next record.
    cell(498, u"akNone", u"grkTotals");
    cell(498, u"akLow", u"grkPivot");
    cell(502, u"gbkPrimary", u"grkPivot");
    cell(502, u"gbkOther", u"grkTotals");
    cell(503, u"gbkItem", u"grkOther");
    // Head records belong to printout styles only (a nested object under a tag that
    // the class does not know could not be skipped).
    if (APrintout) {
      cell(882, u"gbkItem", u"grkSectionHeader");
      cell(882, u"gbkPrimary", u"grkTop");
    }
    // An unknown colour name: its integer must be consumed all the same, or the next tag would be
    // read from the wrong position.
    AFile.AppendFileTag(895);
    AFile.AddAnsiString(u"sscOther");
    AFile.AddInteger(5);
    // Written last on purpose. BorderWidth can become 2 from this record only if the reader passed
    // all the dropped ones without losing its place.
    AFile.AppendInteger(501, 2);
    AFile.AppendFileTag(EndFileTag);
  };
  // Round 0 reads into a sheet style and round 1 into a printout style, whose image has the two
  // head records in addition.
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<TSGridStyle> style;
    if (round == 0) style = std::make_unique<TSSheetStyle>();
    else style = std::make_unique<TSSheetPrintoutStyle>();
    TSTagFile701 w;
    write(w, round == 1);
    const auto reader = ReaderOf(w);
    ASSERT_TRUE(style->ReadFromTagFile(*reader));
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_EQ(style->BorderWidth, 2);
    for (const TSGridCellStyle* cellStyle : style->GridCellStyles()) EXPECT_NE(cellStyle->BackgroundColor, 0x0F0F0F);
  }
}

TEST(GridStyle, LegacySeparatorRecord) {
  struct Case {
    int Version;
    int Block, Body, BodyTotal, Head, HeadTotal;
  };
  // The single old height of 6 is spread before version 7000000: 6 for block, body and head total,
  // 2 for the body total and 12 for the head. From 7000000 on it sets the body alone and the
  // others keep 4, 1, 8 and 4. 6999999 and 7000000 pin both sides of the limit.
  for (const Case& c : {Case{6000000, 6, 6, 2, 12, 6}, Case{6999999, 6, 6, 2, 12, 6}, Case{7000000, 4, 6, 1, 8, 4}}) {
    TSTagFile701 w;
    w.AppendInteger(19800100, 6);
    w.AppendFileTag(EndFileTag);
    TSSheetPrintoutStyle style;
    // The version is set on the reader, since the image itself is written by the same class in all
    // three cases.
    ASSERT_TRUE(style.ReadFromTagFile(*ReaderOf(w, c.Version)));
    EXPECT_EQ(style.BlockSeparatorHeight, c.Block) << c.Version;
    EXPECT_EQ(style.BodySeparatorHeight, c.Body);
    EXPECT_EQ(style.BodyTotalSeparatorHeight, c.BodyTotal);
    EXPECT_EQ(style.HeadSeparatorHeight, c.Head);
    EXPECT_EQ(style.HeadTotalSeparatorHeight, c.HeadTotal);
  }
}

TEST(GridStyle, PrintoutStyleDerivedFromSheetStyleSetsTotalsApart) {
  TSSheetStyle sheet;
  Customize(sheet);
  // All bands get the same background and size in their totals, top and bottom rows. Totals that
  // look like the bottom row are the case in which the derivation has to set them apart.
  for (TSGridBandKind band : EnumValues<TSGridBandKind>())
    for (TSGridRowKind row : {TSGridRowKind::grkTotals, TSGridRowKind::grkTop, TSGridRowKind::grkBottom}) {
      // Used without a null check, which holds for these three rows; adding grkPivot to the list
      // would give null for the primary band.
      TSGridCellStyle* style = sheet.DisplayGridCellStyle(band, row);
      style->BackgroundColor = 0x808080;
      style->FontParams.Size = 9;
    }
  for (int i = 0; i < 12; ++i) sheet.GridCellStyles()[i]->FontParams.Size = 9;  // the alarm styles
  // Unlike the other alarm styles this one no longer has the 9 of the primary totals, so it must
  // keep its 14.
  sheet.AlarmGridCellStyle(TSAlarmKind::akHigh, TSGridRowKind::grkTotals)->FontParams.Size = 14;
  // Differs from the bottom row in font and background: taken as it is.
  sheet.DisplayGridCellStyle(TSGridBandKind::gbkSecondary, TSGridRowKind::grkTotals)->BackgroundColor = 0x0000FF;
  sheet.DisplayGridCellStyle(TSGridBandKind::gbkSecondary, TSGridRowKind::grkTotals)->FontParams.Size = 12;
  sheet.LabelGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkColumnHeader)->HorizontalMargin = 5;
  TSSheetPrintoutStyle printout;
  // With false the values are filled in but the sheet does not remember the printout style.
  sheet.UpdateSheetPrintoutStyle(&printout, false);
  EXPECT_EQ(sheet.SheetPrintoutStyle, nullptr);

  // Totals equal to the bottom row become bold, one point larger (9 + 1 = 10) and have their
  // brightness adjusted by -12. The top row below gets bold and -6 but keeps its 9 points, and the
  // bottom row stays as it is.
  const TSGridCellStyle* totals = printout.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkTotals);
  EXPECT_TRUE(totals->FontParams.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(totals->FontParams.Size, 10);
  EXPECT_EQ(totals->BackgroundColor, AdjustColorBrightness(0x808080, -12));
  const TSGridCellStyle* top = printout.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkTop);
  EXPECT_TRUE(top->FontParams.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(top->FontParams.Size, 9);
  EXPECT_EQ(top->BackgroundColor, AdjustColorBrightness(0x808080, -6));
  const TSGridCellStyle* apart = printout.DisplayGridCellStyle(TSGridBandKind::gbkSecondary, TSGridRowKind::grkTotals);
  EXPECT_FALSE(apart->FontParams.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(apart->FontParams.Size, 12);
  EXPECT_EQ(apart->BackgroundColor, 0x0000FF);
  EXPECT_EQ(printout.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkBottom)->BackgroundColor, 0x808080);

  // The printout's item head takes its column header from the sheet's item label, where the margin
  // of 5 was set.
  EXPECT_EQ(printout.HeadGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkColumnHeader)->HorizontalMargin, 5);
  EXPECT_TRUE(printout.TitleGridCellStyle()->IsEqual(sheet.TitleGridCellStyle()));
  EXPECT_EQ(printout.BorderWidth, 2);
  EXPECT_EQ(printout.BandLightAdjustment, -20);
  EXPECT_EQ(printout.RowSeparatorHeight, 6);
  EXPECT_TRUE(printout.CollapseBorders());
  // Alarm styles as large as the primary values of their row: bold, totals one point larger.
  const TSGridCellStyle* alarmTotals = printout.AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkTotals);
  EXPECT_TRUE(alarmTotals->FontParams.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(alarmTotals->FontParams.Size, 10);
  EXPECT_EQ(printout.AlarmGridCellStyle(TSAlarmKind::akHigh, TSGridRowKind::grkTotals)->FontParams.Size, 14);
  // The bottom row's alarm style has the primary size too, yet it is not made bold.
  EXPECT_FALSE(printout.AlarmGridCellStyle(TSAlarmKind::akLow, TSGridRowKind::grkBottom)->FontParams.Style.Contains(
      TFontStyle::fsBold));

  sheet.UpdateSheetPrintoutStyle(&printout, true);
  EXPECT_EQ(sheet.SheetPrintoutStyle, &printout);
  // A null target with true does not clear the link: the printout style remembered by the call
  // before stays.
  sheet.UpdateSheetPrintoutStyle(nullptr, true);
  EXPECT_EQ(sheet.SheetPrintoutStyle, &printout);
}

TEST(GridStyle, PrepareHoldsOnePainterPerCellStyle) {
  TSSheetStyle style;
  style.Unprepare();  // nothing to do
  EXPECT_FALSE(style.States.Contains(TSObjectState::osPrepared));
  style.Prepare(1.0, 96, 3, true, false, false);
  TSGridCellPainter* first = style.TitleGridCellStyle()->Painter();
  ASSERT_NE(first, nullptr);
  // Preparing twice is allowed and not counted: the single Unprepare below takes away every
  // painter and the prepared state.
  style.Prepare(1.0, 96, 3, true, false, false);
  EXPECT_TRUE(style.States.Contains(TSObjectState::osPrepared));
  for (const TSGridCellStyle* cell : style.GridCellStyles()) EXPECT_NE(cell->Painter(), nullptr);
  style.Unprepare();
  for (const TSGridCellStyle* cell : style.GridCellStyles()) EXPECT_EQ(cell->Painter(), nullptr);
  EXPECT_FALSE(style.States.Contains(TSObjectState::osPrepared));
}

TEST(GridStyle, PrinterExtentKeepsTheRoomierStyleAndLeavesUnpreparedOnesAlone) {
  TSSheetPrintoutStyle small, large;
  // 20 points in every style, so that the large style needs more room than the default one
  // wherever both have a style.
  for (int i = 0; i < large.GridCellStyles().Count(); ++i) large.GridCellStyles()[i]->FontParams.Size = 20;
  const TSGridCellStyle* smallHead = small.HeadGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkTop);
  const TSGridCellStyle* largeHead = large.HeadGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkTop);
  TSPrinterExtentSheetStyle extent;
  extent.AssignSheetPrintoutStyle(small);
  // The extent keeps pointers to the styles and no copies, so small and large have to outlive it.
  // Slot [1][2] is the item band's top row head.
  EXPECT_EQ(extent.HeadGridCellStyles[1][2], smallHead);
  extent.CompareSheetPrintoutStyle(TSExtentKind::ekHeight, large);  // neither prepared
  EXPECT_EQ(extent.HeadGridCellStyles[1][2], smallHead);
  small.Prepare(1.0, 600, 3, false, false, false);
  large.Prepare(1.0, 600, 3, false, false, false);
  // A condition for the rest of the test: if the larger font did not give a larger extent, the
  // replacement expected below would prove nothing.
  ASSERT_GT(PrinterExtent(largeHead, TSExtentKind::ekHeight), PrinterExtent(smallHead, TSExtentKind::ekHeight));
  extent.CompareSheetPrintoutStyle(TSExtentKind::ekWidth, large);
  EXPECT_EQ(extent.HeadGridCellStyles[1][2], largeHead);
  // Places without a style stay null through the assignment and the comparisons.
  EXPECT_EQ(extent.DisplayGridCellStyles[Ord(TSGridBandKind::gbkPrimary)][0], nullptr);  // no pivot row there
  // The smaller one never replaces the kept one.
  TSPrinterExtentSheetStyle copy;
  // The copy starts with large's pointers, so comparing it with small tests the opposite
  // direction: the smaller style must lose.
  copy.AssignPrinterExtentSheetStyle(extent);
  copy.CompareSheetPrintoutStyle(TSExtentKind::ekHeight, small);
  EXPECT_EQ(copy.HeadGridCellStyles[1][2], largeHead);
}
