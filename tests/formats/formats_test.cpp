// Formats and looks: program defaults through tag files, option names of older files,
// layouts and their buffers, looks with their band styles.
#include <limits>

#include "formats/formats.h"
#include "formats/look.h"
#include "formats/packageprefs.h"
#include "formats/printoutprefs.h"
#include "repository/datamart.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// A reader over one record of tag AFileTag holding ANames, then the end tag.
std::unique_ptr<TSTagFile> OptionRecord(int AFileTag, const QStringList& ANames, int AVersion) {
  static TSTagFile701 writer;  // the reader copies the image
  // The writer is static and keeps its content between calls. Without Clear, the records of the
  // previous call would come first in the image.
  writer.Clear();
  writer.AppendFileTag(AFileTag);
  for (const QString& name : ANames) writer.AddAnsiString(name);
  writer.AppendFileTag(EndFileTag);
  return ReaderOf(writer, AVersion);
}

// A registered-styles list for the tests: one class, given styles.
class TestRegisteredStyles : public TSRegisteredStyles {
 public:
  // Plain pointers that the list does not own; the styles must live as long as the list is
  // registered.
  QList<TSStyle*> Styles;
  // Compares the exact class name, so a style of a derived class with another name is not
  // returned. The order of Styles is kept.
  QList<TSStyle*> StylesOfClass(const QString& AClassName) const override {
    QList<TSStyle*> result;
    for (TSStyle* style : Styles)
      if (style->ClassName() == AClassName) result.append(style);
    return result;
  }
};

}  // namespace

// The formats are compared after a round trip with program defaults, and several also as
// constructed. A few fields are then set by hand, so that a reader which only restores defaults
// cannot pass.
TEST(Formats, EveryFormatRoundTripsWithBareAndProgramDefaults) {
  TSAxisFormat axis;
  ExpectRoundTrip(axis);
  TSChartFormat chart;
  ExpectRoundTrip(chart);
  chart.SetProgramDefaults();
  chart.AxisFormats[Ord(TSAxisKind::akSecondary)].MinorGridInterval = 5;
  chart.LegendFormats[Ord(TSLegendKind::lkChart)].Options = {TSLegendFormatOption::lfoDrawOnChart};
  ExpectRoundTrip(chart);
  // Angle, chart kind and the pie marks come from SetProgramDefaults, the grid interval of 5 from
  // the line above, so both sources have to survive storing.
  const auto readChart = RoundTrip(chart);
  EXPECT_EQ(readChart->Angle, 45);
  EXPECT_EQ(readChart->ChartKind, TSChartKind::ckVertical);
  EXPECT_EQ(readChart->SeriesMarkFormats[Ord(TSChartSeriesFamily::csfPie)].SeriesMarkKind, TSSeriesMarkKind::smkItem);
  EXPECT_TRUE(readChart->SeriesFormats[Ord(TSChartSeriesFamily::csfPie)].Options.Contains(
      TSSeriesFormatOption::sfoShowMarks));
  EXPECT_EQ(readChart->AxisFormats[Ord(TSAxisKind::akSecondary)].MinorGridInterval, 5);

  TSChartReportFormat report;
  ExpectRoundTrip(report);
  report.SetProgramDefaults();
  ExpectRoundTrip(report);
  const auto readReport = RoundTrip(report);
  EXPECT_EQ(readReport->FontSizeAdjustment, -1);
  EXPECT_EQ(readReport->GraphPageSize, QSize(1, 1));
  EXPECT_EQ(readReport->ChartLayout.PiesPageSize, QSize(2, 2));
  EXPECT_EQ(readReport->ChartLayout.ChartPageSize, 20);

  TSSheetFormat sheet;
  ExpectRoundTrip(sheet);
  sheet.SetProgramDefaults();
  // The text is stored under 1040 and has to be asked for with the same number; the aggregate text
  // below is read without one.
  sheet.NotAvailableTextScript->SetString(QStringLiteral("n.d."), 1040);
  ExpectRoundTrip(sheet);
  const auto readSheet = RoundTrip(sheet);
  EXPECT_EQ(readSheet->AggregateTextScript->GetString(), QStringLiteral("Altro"));
  EXPECT_EQ(readSheet->NotAvailableTextScript->GetString(1040), QStringLiteral("n.d."));
  EXPECT_EQ(readSheet->MaxTopLevelsCount, 8);
  // The option counts here and below pin the size of the program defaults, so adding or removing a
  // default option means changing the number.
  EXPECT_EQ(readSheet->Options.Count(), 16u);

  TSSheetPrintoutFormat printout;
  // This text is there from construction, before any program defaults are set.
  EXPECT_EQ(printout.OmissisTextScript->GetString(), QStringLiteral("..."));
  printout.SetProgramDefaults();
  ExpectRoundTrip(printout);
  EXPECT_EQ(RoundTrip(printout)->Options.Count(), 22u);
  TSChartSheetPrintoutFormat chartPrintout;
  chartPrintout.SetProgramDefaults();
  ExpectRoundTrip(chartPrintout);
  EXPECT_EQ(RoundTrip(chartPrintout)->Options.Count(), 6u);

  TSReadPrefs read;
  read.Mode = TSReadMode::rmCurrentPage;
  read.Options = {TSReadOption::roMarkedOnly};
  ExpectRoundTrip(read);
}

TEST(Formats, OptionNamesOfOlderFiles) {
  using C = TSChartFormatOption;
  {
    // The same format object is read twice. Each options record replaces the whole set; if it
    // added to it, cfoShowSubFooter would still be there after the second read.
    TSChartFormat format;
    // The name changed its meaning between versions: a file at 6000000 that says cfoShowFooter
    // gets the sub-footer, one at 7000000 gets the footer itself.
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(196, {QStringLiteral("cfoShowFooter")}, 6000000)));
    EXPECT_EQ(format.Options, TSChartFormatOptions{C::cfoShowSubFooter});
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(196, {QStringLiteral("cfoShowFooter")}, 7000000)));
    EXPECT_EQ(format.Options, TSChartFormatOptions{C::cfoShowFooter});
  }
  using S = TSSheetFormatOption;
  {
    TSSheetFormat format;
    // A record without names still yields three options at 4000000: behaviour that such files took
    // for granted is added on reading.
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(873, {}, 4000000)));
    EXPECT_EQ(format.Options, (TSSheetFormatOptions{S::sfoAutoSectionPosition, S::sfoHideExtendedRow, S::sfoShowPivotTotals}));
    // At 6000000 the additions are fewer: section position and pivot totals are no longer implied,
    // the hidden extended row still is. Verbose column headers, absent from the case above, appear
    // here next to sfoShowLevelHeaders.
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(873, {QStringLiteral("sfoShowLevelHeaders")}, 6000000)));
    EXPECT_EQ(format.Options,
              (TSSheetFormatOptions{S::sfoHideExtendedRow, S::sfoShowLevelHeaders, S::sfoShowVerboseColumnHeaders}));
    // At 7001004 nothing is added, and a name that matches no option is dropped without failing
    // the read.
    ASSERT_TRUE(format.ReadFromTagFile(
        *OptionRecord(873, {QStringLiteral("sfoShowZeros"), QStringLiteral("sfoFromTheFuture")}, 7001004)));
    EXPECT_EQ(format.Options, TSSheetFormatOptions{S::sfoShowZeros});
  }
  using P = TSSheetPrintoutFormatOption;
  {
    TSSheetPrintoutFormat format;
    // Six options are implied at 5000500. The older 4000000 below implies eight, among them two
    // that are not in this list.
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(880, {}, 5000500)));
    EXPECT_EQ(format.Options, (TSSheetPrintoutFormatOptions{P::spfoAutoLevelHeaderIndent, P::spfoPrintHeads,
                                                            P::spfoPrintItemColumnHeaders, P::spfoPrintItemSliceHeaders,
                                                            P::spfoPrintTotals, P::spfoRepeatHeads}));
    ASSERT_TRUE(format.ReadFromTagFile(*OptionRecord(880, {}, 4000000)));
    EXPECT_EQ(format.Options.Count(), 8u);
    EXPECT_TRUE(format.Options.Contains(P::spfoKeepPivotItemOnPage));
    EXPECT_TRUE(format.Options.Contains(P::spfoPrintAlarms));
  }
}

TEST(Formats, OptionHelpers) {
  TSSheetFormatOptions options{TSSheetFormatOption::sfoShowTitle};
  const TSSheetFormatOptions before = options;
  // The last argument selects the action: 1 includes the option, 0 removes it and -1 toggles it.
  // Toggling sfoShowZeros twice therefore ends at the set saved in before.
  SetSheetFormatOption(options, TSSheetFormatOption::sfoShowZeros, -1);
  EXPECT_TRUE(options.Contains(TSSheetFormatOption::sfoShowZeros));
  SetSheetFormatOption(options, TSSheetFormatOption::sfoShowZeros, -1);
  EXPECT_EQ(options, before);
  SetSheetFormatOption(options, TSSheetFormatOption::sfoShowTitle, 0);
  EXPECT_TRUE(options.IsEmpty());
  TSChartLayoutOptions layout;
  SetChartLayoutOption(layout, TSChartLayoutOption::cloHideSheet, 1);
  // Including an option twice leaves it included; with -1 the second call would have removed it.
  SetChartLayoutOption(layout, TSChartLayoutOption::cloHideSheet, 1);
  EXPECT_EQ(layout, TSChartLayoutOptions{TSChartLayoutOption::cloHideSheet});
  TSPrintoutPrefsOptions printout{TSPrintoutPrefsOption::ppoPrintPaper};
  // Both calls toggle: the cover was absent and is added, the paper was present and is removed, so
  // only the cover is left.
  SetPrintoutPrefsOption(printout, TSPrintoutPrefsOption::ppoPrintCover, -1);
  SetPrintoutPrefsOption(printout, TSPrintoutPrefsOption::ppoPrintPaper, -1);
  EXPECT_EQ(printout, TSPrintoutPrefsOptions{TSPrintoutPrefsOption::ppoPrintCover});
  TSPackagePrefsOptions package;
  SetPackagePrefsOption(package, TSPackagePrefsOption::ppoPassword, 1);
  // Removing an option that is not in the set changes nothing.
  SetPackagePrefsOption(package, TSPackagePrefsOption::ppoLanguage, 0);
  EXPECT_EQ(package, TSPackagePrefsOptions{TSPackagePrefsOption::ppoPassword});

  using L = TSLayerSheetPrintoutFormatOption;
  using P = TSSheetPrintoutFormatOption;
  const std::pair<L, P> pairs[] = {{L::lhspfoPrintHeads, P::spfoPrintHeads},
                                   {L::lhspfoRepeatHeads, P::spfoRepeatHeads},
                                   {L::lhspfoSkipNullItemsOnHeads, P::spfoSkipNullItemsOnHeads},
                                   {L::lhspfoSkipRedundantTotals, P::spfoSkipRedundantTotals}};
  for (const auto& [layer, option] : pairs) EXPECT_EQ(GetSheetPrintoutFormatOption(layer), option);
  // The ordinals cover all eleven layer options, while the pairs above check four by name. They
  // are positions in TSSheetPrintoutFormatOption, so inserting a value in the middle of that enum
  // shifts them and fails this line.
  QList<int> ordinals;
  for (L layer : EnumValues<L>()) ordinals.append(Ord(GetSheetPrintoutFormatOption(layer)));
  EXPECT_EQ(ordinals, (QList<int>{9, 10, 11, 12, 13, 17, 18, 19, 21, 23, 27}));
}

TEST(Formats, LayoutBuffersAndPiesPage) {
  const TSChartLayoutBuffer fresh;
  EXPECT_EQ(fresh.ChartPageSize, -1);
  EXPECT_EQ(fresh.UniformPiesRadius, -1);
  // A running minimum starts at the largest double, so the first value compared always replaces
  // it.
  EXPECT_EQ(fresh.AxisMinimums[0], std::numeric_limits<double>::max());
  // A running maximum over all-negative values must end at the largest of them.
  TSChartLayoutBuffer buffer;
  // The maximum goes to -5, then to -2.5, and stays there at -9. A start of 0, or of
  // numeric_limits::min(), which is a tiny positive number, would win over all three.
  for (double v : {-5.0, -2.5, -9.0})
    buffer.AxisMaximums[Ord(TSAxisKind::akPrimary)] = std::max(buffer.AxisMaximums[Ord(TSAxisKind::akPrimary)], v);
  EXPECT_EQ(buffer.AxisMaximums[Ord(TSAxisKind::akPrimary)], -2.5);

  TSChartLayout layout;
  layout.SetProgramDefaults();
  layout.InitChartLayoutBuffers(3);
  ASSERT_EQ(layout.ChartLayoutBuffers.size(), 3u);
  // The 40 is a marker that shows whether UpdatePiesPage has reset the buffers.
  for (auto& b : layout.ChartLayoutBuffers) b->UniformPiesRadius = 40;
  // The page is already 2 by 2 after the program defaults, so the call reports no change and the
  // computed radius stays valid.
  EXPECT_FALSE(layout.UpdatePiesPage(2, 2));
  EXPECT_EQ(layout.ChartLayoutBuffers[1]->UniformPiesRadius, 40);
  // A real change returns true and puts the radius of every buffer back to -1, the value of a
  // fresh buffer, since a radius computed for the old page no longer applies.
  EXPECT_TRUE(layout.UpdatePiesPage(3, 2));
  EXPECT_EQ(layout.PiesPageSize, QSize(3, 2));
  for (auto& b : layout.ChartLayoutBuffers) EXPECT_EQ(b->UniformPiesRadius, -1);
  layout.ChartLayoutBuffers[0]->AxisLabelsAngles[2] = 90;
  layout.ChartLayoutBuffers[0]->ChartPageSize = 7;
  // Resets the label angles and also the chart page size, again to the values of a fresh buffer.
  layout.InitAxesLabels();
  EXPECT_EQ(layout.ChartLayoutBuffers[0]->AxisLabelsAngles[2], 0);
  EXPECT_EQ(layout.ChartLayoutBuffers[0]->ChartPageSize, -1);
  // Buffers are working values: a copy has none.
  EXPECT_TRUE(RoundTrip(layout)->ChartLayoutBuffers.empty());
}

TEST(Looks, GridLooksStoreTheirBandStylesUnlessAutomatic) {
  TSSheetLook look;
  // A look has an item style from construction. Styles of other bands can be missing, and
  // SheetStyle then returns null, so callers have to check.
  ASSERT_NE(look.SheetStyle(TSBandKind::bkItem), nullptr);
  EXPECT_EQ(look.SheetStyle(TSBandKind::bkData), nullptr);
  look.SetProgramDefaults();
  // AcquireGridStyle creates the band's style when there is none, which is why it can return a
  // reference where SheetStyle returns a pointer.
  look.AcquireGridStyle(TSBandKind::bkTotal).BorderWidth = 3;
  look.SheetStyle(TSBandKind::bkItem)->Options = {TSSheetStyleOption::ssoCollapseBorders};
  look.SheetStyle(TSBandKind::bkItem)->BorderWidth = 2;
  ExpectRoundTrip(look);
  const auto read = RoundTrip(look);
  ASSERT_NE(read->SheetStyle(TSBandKind::bkTotal), nullptr);
  EXPECT_EQ(read->SheetStyle(TSBandKind::bkTotal)->BorderWidth, 3);
  EXPECT_EQ(read->SheetStyle(TSBandKind::bkData), nullptr);
  EXPECT_EQ(read->FontSizeAdjustment, 3);
  // The look's own border width and collapsing are those of the item style: 2 is read here, not
  // the 3 of the total band.
  EXPECT_EQ(read->BorderWidth(), 2);
  EXPECT_TRUE(read->CollapseBorders());

  // The styles set above are still in the look; the option only keeps them from being written.
  look.Options = {TSLookOption::loAutomaticStyle};
  TSTagFile701 w;
  look.WriteToTagFile(w);
  const auto reader = ReaderOf(w);
  int records497 = 0;
  // Adds 1 for each record whose tag is 497, the record of a band style.
  for (; !reader->IsEOF(); reader->Next()) records497 += reader->GetFileTag(0) == 497;
  EXPECT_EQ(records497, 0);
  const auto automatic = RoundTrip(look);
  // The item style of the copy comes from its constructor, not from the file. The total style has
  // no such source, so it is missing.
  EXPECT_NE(automatic->SheetStyle(TSBandKind::bkItem), nullptr);
  EXPECT_EQ(automatic->SheetStyle(TSBandKind::bkTotal), nullptr);
  EXPECT_TRUE(automatic->IsAutomaticStyle());

  TSSheetPrintoutLook printout;
  printout.SetProgramDefaults();
  printout.SheetPrintoutStyle(TSBandKind::bkItem)->HeadSeparatorHeight = 12;
  ExpectRoundTrip(printout);
  EXPECT_EQ(RoundTrip(printout)->SheetPrintoutStyle(TSBandKind::bkItem)->HeadSeparatorHeight, 12);
}

TEST(Looks, ChartLooksStoreTheirChartStyleUnlessAutomatic) {
  TSChartLook look;
  look.SetProgramDefaults();
  look.ChartStyle.ChartPanelStyle.Margins = {1, 2, 3, 4};
  ExpectRoundTrip(look);
  EXPECT_EQ(RoundTrip(look)->ChartStyle.ChartPanelStyle.Margins, (TSMargins{1, 2, 3, 4}));
  TSChartPrintoutLook printout;
  printout.SetProgramDefaults();
  printout.ChartStyle.ChartPanelStyle.Margins = {1, 2, 3, 4};
  const auto read = RoundTrip(printout);
  // SetProgramDefaults has made the printout look automatic, unlike the chart look above, so the
  // margins set by hand are not stored and the copy shows the default 8.
  EXPECT_TRUE(read->IsAutomaticStyle());
  EXPECT_EQ(read->ChartStyle.ChartPanelStyle.Margins, (TSMargins{8, 8, 8, 8}));  // no 214 record
}

TEST(Looks, LegacyRecordsAndTheColourRepairOfOldSheetStyles) {
  // A built-in style with the newer not-marked text colour, loaded from a file as the
  // built-in styles are.
  TSSheetStyle source, builtIn;
  source.SetColor(TSSheetStyleColor::sscNotMarkedText, RGBToColor(96, 96, 96));
  TSTagFile701 builtInFile;
  source.WriteToTagFile(builtInFile);
  ASSERT_TRUE(builtIn.ReadFromTagFile(*ReaderOf(builtInFile)));
  TestRegisteredStyles registered;
  registered.Styles = {&builtIn};
  // The registered list is what an old style is compared with while it is read, so it has to be in
  // place before the looks below are loaded.
  SetRegisteredStyles(&registered);

  TSSheetStyle same, different;
  // Apart from the old colour 0x000080 this style equals the built-in one. The second style has
  // the same colour but also another border width, so it counts as the user's own.
  same.SetColor(TSSheetStyleColor::sscNotMarkedText, 0x000080);
  different.SetColor(TSSheetStyleColor::sscNotMarkedText, 0x000080);
  different.BorderWidth = 5;
  for (const TSSheetStyle* style : {&same, &different}) {
    TSTagFile701 w;
    // The older layout: 15400100 is followed by the records of the item style, and 15400300 holds
    // the automatic flag as a boolean.
    w.AppendFileTag(15400100);
    style->WriteToTagFile(w);
    w.AppendFileTag(15400300);
    w.AddBoolean(true);
    w.AppendFileTag(EndFileTag);
    TSSheetLook look;
    ASSERT_TRUE(look.ReadFromTagFile(*ReaderOf(w, 5000000)));
    EXPECT_TRUE(look.IsAutomaticStyle());
    // Only the style that matches a built-in one gets the newer colour. In the other, 0x000080 may
    // be a deliberate choice and is kept.
    EXPECT_EQ(look.SheetStyle(TSBandKind::bkItem)->Color(TSSheetStyleColor::sscNotMarkedText),
              style == &same ? RGBToColor(96, 96, 96) : 0x000080);
  }
  // The list and its style are locals of this test, so they are taken out of the registry before
  // they go out of scope.
  SetRegisteredStyles(nullptr);

  // 497 naming a band kind this build does not know is read aside.
  TSTagFile701 w;
  w.AppendFileTag(497);
  w.AddAnsiString(u"bkGrandTotal");
  TSSheetStyle stranger;
  stranger.BorderWidth = 9;
  // The style's own records follow the band name, so the reader has to consume all of them even
  // though it has nowhere to put them.
  stranger.WriteToTagFile(w);
  w.AppendInteger(609, 2);
  w.AppendFileTag(EndFileTag);
  TSSheetLook look;
  const auto reader = ReaderOf(w);
  ASSERT_TRUE(look.ReadFromTagFile(*reader));
  EXPECT_FALSE(reader->HasErrors());
  // The record after the unknown band was reached and read. The item style still has border width
  // 1, so the stranger's 9 did not land in it.
  EXPECT_EQ(look.FontSizeAdjustment, 2);
  EXPECT_EQ(look.SheetStyle(TSBandKind::bkItem)->BorderWidth, 1);
}

TEST(Looks, SheetLookBringsThePrintoutLookIntoLine) {
  TSSheetLook sheet;
  sheet.SheetStyle(TSBandKind::bkItem)->TitleGridCellStyle()->FontParams.Size = 18;
  sheet.AcquireGridStyle(TSBandKind::bkData).BorderWidth = 4;
  TSSheetPrintoutLook printout;
  // Fills a second set of styles in the printout look, the automatic ones, beside the look's own.
  // Which set SheetPrintoutStyle answers from depends on loAutomaticStyle.
  sheet.UpdateSheetPrintoutLook(printout);
  ASSERT_NE(printout.AutomaticSheetPrintoutStyle(TSBandKind::bkData), nullptr);
  EXPECT_EQ(printout.AutomaticSheetPrintoutStyle(TSBandKind::bkData)->BorderWidth, 4);
  EXPECT_TRUE(printout.AutomaticSheetPrintoutStyle(TSBandKind::bkItem)->States.Contains(TSObjectState::osAutomatic));
  // Only bands that the sheet look has styles for get an automatic one; no total style was
  // acquired above.
  EXPECT_EQ(printout.AutomaticSheetPrintoutStyle(TSBandKind::bkTotal), nullptr);
  // Not automatic: its own item style stays.
  EXPECT_NE(printout.SheetPrintoutStyle(TSBandKind::bkItem)->TitleGridCellStyle()->FontParams.Size, 18);
  // With the option set, the same call now gives the size 18 from the sheet look, where the
  // printout's own style answered before.
  printout.Options = {TSLookOption::loAutomaticStyle};
  sheet.UpdateSheetPrintoutLook(printout);
  EXPECT_EQ(printout.SheetPrintoutStyle(TSBandKind::bkItem)->TitleGridCellStyle()->FontParams.Size, 18);
  // Clear drops the automatic styles and the options but leaves an item style, so callers may
  // still use that one without a null check.
  printout.Clear();
  EXPECT_EQ(printout.AutomaticSheetPrintoutStyle(TSBandKind::bkItem), nullptr);
  EXPECT_NE(printout.SheetPrintoutStyle(TSBandKind::bkItem), nullptr);
  EXPECT_TRUE(printout.Options.IsEmpty());
}

TEST(Looks, PreparationFollowsTheItemStyle) {
  TSSheetLook look;
  look.FontSizeAdjustment = 3;
  look.SheetStyle(TSBandKind::bkItem)->BorderWidth = 2;
  // The total style is acquired without changing it, so that Prepare has a second band to reach
  // besides the item style.
  look.AcquireGridStyle(TSBandKind::bkTotal);
  look.Prepare(1.0, 96, true);
  EXPECT_TRUE(look.SheetStyle(TSBandKind::bkTotal)->States.Contains(TSObjectState::osPrepared));
  TSSheetStyle other;
  // Prepares styles that do not belong to the look. They take their border width from its item
  // style, so other goes from its own value to 2.
  look.PrepareSheetStyles({&other}, 1.0, 96, true);
  EXPECT_EQ(other.BorderWidth, 2);
  EXPECT_TRUE(other.States.Contains(TSObjectState::osPrepared));
}

TEST(Formats, FormatsMadeWithAnOwnerBindTheirScriptsToItsDatamart) {
  // Declared before the formats, so it is destroyed after them, and their scripts never outlive
  // the list of strings they are registered in.
  TSDatamart datamart;
  TSSheetFormat format(&datamart);
  TSSheetPrintoutFormat printout(&datamart);
  EXPECT_EQ(format.GetDatamart(), &datamart);
  EXPECT_TRUE(datamart.LocaleStrings->Contains(format.AggregateTextScript.get()));
  EXPECT_TRUE(datamart.LocaleStrings->Contains(printout.OmissisTextScript.get()));
  // Without an owner there is no datamart to register with, yet the scripts exist and carry their
  // default text.
  const TSSheetFormat free;
  EXPECT_EQ(free.GetDatamart(), nullptr);
  EXPECT_EQ(free.NotAvailableTextScript->GetString(), QStringLiteral("-"));
}
