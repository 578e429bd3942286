// Printout and report preferences: option names of older files, record order, parts that
// a stream leaves out, class defaults per part.
#include "formats/paperprefs.h"
#include "formats/printoutprefs.h"
#include "platform/registry.h"
#include "formatstest.h"
#include "printtest.h"

using namespace ulmaro::test;

namespace {

using PrintoutPrefs = PrinterFixture;

// A reader over one printout-prefs record naming ANames, as a file of AVersion.
std::unique_ptr<TSTagFile> PrintoutRecord(const QStringList& ANames, int AVersion) {
  // Written by hand and not from a prefs object, so that a record can hold names no option has,
  // and the same content can be read as files of different versions.
  TSTagFile701 writer;
  writer.AppendFileTag(695);
  for (const QString& name : ANames) writer.AddAnsiString(name);
  writer.AppendFileTag(EndFileTag);
  return ReaderOf(writer, AVersion);
}

// The tags of AObject's image that are among ATags, in the order of the image (the
// records of the parts inside carry other tags).
QList<int> TagsAmong(const TSTagFileObject& AObject, const QList<int>& ATags) {
  // Filtering leaves the order in which the outer object writes its parts, which the tests compare
  // without depending on the records inside each part.
  QList<int> tags;
  auto image = AObject.CopyToClipboardFile();
  image->BeginOfFile();
  while (!image->IsEOF()) {
    const int tag = image->NextFileTag();
    if (ATags.contains(tag)) tags << tag;
    image->Next();
  }
  return tags;
}

}  // namespace

// The same name gives a different option on each side of version 7: 6001000 turns it into
// ppoPrintHigherLevels, while 7000000 keeps ppoPrintUpperLevels. The version passed to the reader
// alone decides this.
TEST_F(PrintoutPrefs, UpperLevelsMeantHigherLevelsBeforeVersion7) {
  const struct {
    int Version;
    TSPrintoutPrefsOptions Expected;
  } cases[] = {{6001000, {TSPrintoutPrefsOption::ppoPrintHigherLevels}},
               {7000000, {TSPrintoutPrefsOption::ppoPrintUpperLevels}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Version);
    // The second name belongs to no option; the read must still succeed and drop it.
    auto reader = PrintoutRecord({"ppoPrintUpperLevels", "ppoPrintFuture"}, c.Version);
    TSPrintoutPrefs prefs;
    // Set before reading to show that the record replaces the options and does not add to them.
    prefs.Options = {TSPrintoutPrefsOption::ppoPrintBanner};
    ASSERT_TRUE(prefs.ReadFromTagFile(*reader));
    EXPECT_EQ(prefs.Options, c.Expected);
  }
}

// The printout prefs go out as 247 before the print area as 246, so the tags do not rise steadily.
// Sorting the writes by tag would change the stored form.
TEST_F(PrintoutPrefs, ChartReportPrefsRoundTripThoughPrintoutPrefsAreWrittenBeforeThePrintArea) {
  TSChartReportPrefs prefs;
  prefs.ChartReportFormat.SetProgramDefaults();
  prefs.ChartPrintoutLook.SetProgramDefaults();
  prefs.PrintAreaPrefs.SetProgramDefaults();
  // The margin is set after the program defaults, which would otherwise overwrite it, and it
  // differs from their 5 so that a part lost in reading shows.
  prefs.PrintAreaPrefs.LeftMargin = 20;
  prefs.PrintoutPrefs.Options = {TSPrintoutPrefsOption::ppoPrintCover};
  prefs.SheetPrintoutFormat.LevelHeaderIndent = 7;
  prefs.SheetPrintoutLook.SetProgramDefaults();
  EXPECT_EQ(TagsAmong(prefs, {244, 245, 246, 247, 248, 249}), (QList<int>{244, 245, 247, 246, 248, 249}));
  const auto read = RoundTrip(prefs);
  EXPECT_TRUE(read->IsEqual(&prefs));
  EXPECT_EQ(read->PrintAreaPrefs.LeftMargin, 20);
  EXPECT_EQ(read->PrintoutPrefs.Options, prefs.PrintoutPrefs.Options);
  EXPECT_EQ(read->SheetPrintoutFormat.LevelHeaderIndent, 7);

  TSChartPrefs chart;
  chart.ChartFormat.SetProgramDefaults();
  chart.ChartLook.SetProgramDefaults();
  // The chart's format and look are two parts of their own, again in a fixed order.
  EXPECT_EQ(TagsAmong(chart, {235, 236}), (QList<int>{235, 236}));
  ExpectRoundTrip(chart);
}

// A missing part must neither fail the read nor disturb its neighbours. It keeps the values its
// constructor gave it.
TEST_F(PrintoutPrefs, SheetReportPrefsMissingAPartKeepItsConstructionValues) {
  TSListSheetReportPrefs prefs;
  prefs.PrintAreaPrefs.PaperSize = 8;
  prefs.PrintoutPrefs.Options = {TSPrintoutPrefsOption::ppoPrintPaper};
  prefs.SheetPrintoutFormat.SetProgramDefaults();
  // This makes the written format differ from a new one, so the check against a fresh format below
  // can tell a skipped part from one that was read.
  prefs.SheetPrintoutFormat.OmissisTextScript->SetSourceCode("=Omesso");
  EXPECT_EQ(TagsAmong(prefs, {891, 892, 893, 894}), (QList<int>{891, 892, 893, 894}));
  ExpectRoundTrip(prefs);

  // The same stream without its 893 record.
  TSTagFile701 writer;
  // The parts are written under the tags the full stream gives them; leaving out the format
  // between 892 and 894 makes the gap.
  writer.AppendTagFileObject(891, &prefs.PrintAreaPrefs);
  writer.AppendTagFileObject(892, &prefs.PrintoutPrefs);
  writer.AppendTagFileObject(894, &prefs.SheetPrintoutLook);
  writer.AppendFileTag(EndFileTag);
  auto reader = ReaderOf(writer);
  // The stream comes from list prefs but is read into response prefs: both classes understand the
  // same part tags.
  TSResponseSheetReportPrefs read;
  const TSSheetPrintoutFormat fresh;
  ASSERT_TRUE(read.ReadFromTagFile(*reader));
  EXPECT_EQ(read.PrintAreaPrefs.PaperSize, 8);
  EXPECT_EQ(read.PrintoutPrefs.Options, prefs.PrintoutPrefs.Options);
  EXPECT_TRUE(read.SheetPrintoutFormat.IsEqual(&fresh));
  // The script is an object held through a pointer, so its source is compared on its own as well.
  EXPECT_EQ(read.SheetPrintoutFormat.OmissisTextScript->GetSourceCode(),
            fresh.OmissisTextScript->GetSourceCode());
}

// SaveDefault keeps one set of defaults for each class, and AssignDefaults fetches the one that
// suits each part. The defaults must therefore be saved before any report asks for them.
TEST_F(PrintoutPrefs, ReportPrefsTakeTheClassDefaultsTheirKindCallsFor) {
  TSSheetPrintoutPrefs sheet;
  sheet.SetProgramDefaults();
  sheet.SaveDefault();
  TSChartPrintoutPrefs chart;
  chart.SetProgramDefaults();
  chart.SaveDefault();
  TSPrintAreaPrefs area;
  area.SetProgramDefaults();
  area.SaveDefault();
  TSChartSheetPrintoutFormat chartSheet;
  chartSheet.SetProgramDefaults();
  chartSheet.SaveDefault();

  TSChartReportPrefs report;
  report.AssignDefaults();
  // A chart report takes the options saved by the chart printout prefs, not those of the sheet
  // printout prefs saved first.
  EXPECT_EQ(report.PrintoutPrefs.Options, chart.Options);
  EXPECT_EQ(report.PrintAreaPrefs.PaperSize, 9);
  // Its sheet part likewise uses the defaults of the chart sheet format class.
  EXPECT_EQ(report.SheetPrintoutFormat.Options, chartSheet.Options);
  TSSheetReportPrefs sheetReport;
  sheetReport.AssignDefaults();
  EXPECT_EQ(sheetReport.PrintAreaPrefs.PaperSize, 9);
  // A new print-area prefs with the default has all margins 5, A4, portrait, automatic.
  TSPrintAreaPrefs fresh;
  fresh.AssignDefault();
  EXPECT_EQ(fresh.PaperSize, 9);
  EXPECT_EQ(fresh.LeftMargin, 5);
  EXPECT_EQ(fresh.Options, TSPrintAreaPrefsOptions{TSPrintAreaPrefsOption::ppoAutoOrientation});
  // The saved defaults are shared by the whole process; left in place, they could change what
  // later tests get. The checks above are EXPECTs, so a failing one does not skip this line.
  TSTagFileObject::ClearDefaultClipboardFiles();
}

// Each object goes through the registry twice. The first copy is compared with the original where
// that is possible, and the second copy with the first for every object.
TEST_F(PrintoutPrefs, EveryPrintPreferenceRoundTripsThroughTheRegistry) {
  TSSheetPrintoutPrefs sheetPrintout;
  sheetPrintout.SetProgramDefaults();
  TSChartPrintoutPrefs chartPrintout;
  chartPrintout.SetProgramDefaults();
  TSListSheetReportPrefs listReport;
  listReport.PrintAreaPrefs.SetProgramDefaults();
  listReport.SheetPrintoutFormat.SetProgramDefaults();
  listReport.SheetPrintoutLook.SetProgramDefaults();
  TSResponseSheetReportPrefs responseReport;
  responseReport.PrintoutPrefs.Options = {TSPrintoutPrefsOption::ppoPrintBanner};
  TSChartReportPrefs chartReport;
  chartReport.ChartReportFormat.SetProgramDefaults();
  chartReport.ChartPrintoutLook.SetProgramDefaults();
  TSChartPrefs chart;
  chart.ChartFormat.SetProgramDefaults();
  TSPaperPrefs paper;
  TSPaperStyle paperStyle;
  paperStyle.HeaderPattern.DataStream = "h";
  paper.Link(nullptr, &paperStyle);
  TSCoverPrefs cover;
  TSCoverStyle coverStyle;
  coverStyle.BodyPattern.DataStream = "b";
  cover.Link(nullptr, &coverStyle);
  // Pointers to the base class let one loop serve all the types, with NewInstance creating the
  // matching one for reading.
  const TSTagFileObject* objects[] = {&sheetPrintout, &chartPrintout, &listReport, &responseReport,
                                      &chartReport,   &chart,         &paper,      &cover};
  TSRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Tolvar\\Velkor7\\PrintTest", true));
  const auto throughRegistry = [&registry](const TSTagFileObject& AObject) {
    // These checks are EXPECTs because the lambda returns the object read, and googletest's ASSERT
    // macros need a function returning void. Each read directly follows its own write, so a later
    // object cannot disturb it.
    EXPECT_TRUE(AObject.WriteToRegistry(registry));
    EXPECT_TRUE(registry.ValueExists(AObject.GetRegistryValue()));
    auto read = AObject.NewInstance();
    EXPECT_TRUE(read->ReadFromRegistry(registry, CurrentFileFormatVersion));
    return read;
  };
  for (const TSTagFileObject* object : objects) {
    SCOPED_TRACE(object->ClassName().toStdString());
    const auto read = throughRegistry(*object);
    // Grid cell styles read from a file take the colours of a gradient they do not draw
    // (white to their background), so printout looks settle after their first trip.
    const bool hasLook = dynamic_cast<const TSSheetReportPrefs*>(object) || dynamic_cast<const TSChartReportPrefs*>(object);
    // Objects holding a look are left out here and are checked only by the second trip on the next
    // line.
    if (!hasLook) EXPECT_TRUE(read->IsEqual(object));
    EXPECT_TRUE(throughRegistry(*read)->IsEqual(read.get()));
  }
  const auto readList = throughRegistry(listReport);
  const auto& list = static_cast<const TSListSheetReportPrefs&>(*readList);
  // The list report skipped the comparison in the loop, so its parts that do not change on the
  // first trip are compared one by one.
  EXPECT_TRUE(list.PrintAreaPrefs.IsEqual(&listReport.PrintAreaPrefs));
  EXPECT_TRUE(list.SheetPrintoutFormat.IsEqual(&listReport.SheetPrintoutFormat));
  // The look as a whole may differ after one trip, so a single field shows that it was read.
  EXPECT_EQ(list.SheetPrintoutLook.FontSizeAdjustment, -1);
}
