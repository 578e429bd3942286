// The chart and its axes in files: byte-identical round trips, the version rules of older
// files, the item axis and the axis of values without unit, and the sheet's chart records
// with and without the chart library installed.
#include "chartfixture.h"
#include "foundation/tagfile.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/userprefs.h"
#include "repository/script.h"
#include "query/sheetservices.h"
#include "repository/tagfilerecords.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The image of an object as the file writer makes it.
QByteArray ImageOf(const TSTagFileObject& AObject) { return AObject.CopyToClipboardFile()->Image(); }

// Reads AObject from the records of AFile as a file of AVersion would hold them.
bool ReadAs(TSTagFileObject& AObject, TSClipboardFile& AFile, int AVersion) {
  // The version belongs to the file, not to the object, so it has to be set before the paste,
  // where the version rules apply. Only the number changes and the records stay as they were
  // appended. AFile keeps the version after the call.
  AFile.SetFileFormatVersion(AVersion);
  return AObject.PasteFromClipboardFile(AFile);
}

// Tests share one chart with known contents, so a part added to FullChart goes through the byte
// comparisons of every test that writes it.
class ChartPersistence : public ChartModelTest {
 protected:
  // A chart with every part: axes of both kinds without unit and one in euro, a stacked
  // group, a custom scale, scripts, a primary unit and a report kept as read.
  TSChart& FullChart() {
    TSChart& chart = NewChart();
    // The order of these three calls fixes the axis indexes the round trip looks up: 0 the item
    // axis, 1 the euro axis, 2 the value axis without unit.
    TSAxis* item = chart.AcquireAxis(nullptr);
    chart.AcquireScript(item->HeaderScript)->SetSourceCode(u"Asse"_s);
    TSAxis* amounts = chart.AcquireValueAxis(euro);
    amounts->AxisGroup.Kind = TSAxisGroupKind::agkStack100;
    amounts->AxisGroup.Options = {};
    amounts->AxisScale.Options = {TSAxisScaleOption::asoCustomLabels, TSAxisScaleOption::asoCustomMaximum,
                                  TSAxisScaleOption::asoLogarithmic};
    amounts->AxisScale.Maximum = 1250.5;
    amounts->AxisScale.Minimum = -3;
    amounts->AxisScale.LabelsIncrement = 50;
    amounts->AxisScale.SetLabelsDisplayFormat(u"#,##0.0"_s);
    // This axis has a null unit just as the item axis does, so NoUnit has to tell the two apart in
    // the file.
    chart.AcquireValueAxis(nullptr)->AxisGroup.Kind = TSAxisGroupKind::agkStack;
    chart.PrimaryUnitOfMeasurement = euro;
    chart.AcquireScript(chart.TitleScripts[Ord(TSChartTitleKind::ctkSubFooter)])->SetSourceCode(u"Piede"_s);
    chart.AcquireScript(chart.TitleScripts[Ord(TSChartTitleKind::ctkTitle)]);  // exists, empty
    chart.ProtectionKinds = {TSProtectionKind::prkReportFormat};
    TSChartReportFormat report;
    report.InternalMargin = 7;
    // The report reaches the chart by way of a file, since ReadLegacySheetRecord takes records and
    // not an object. The end tag closes the list, and BeginOfFile moves back to the first record,
    // because this reader is called directly on a file just written.
    TSClipboardFile reportImage;
    reportImage.AppendTagFileObject(ChartReportFileTag, &report);
    reportImage.AppendFileTag(EndFileTag);
    reportImage.BeginOfFile();
    chart.ReadLegacySheetRecord(reportImage, ResponseSheetChartReportFileTag);
    return chart;
  }
};

}  // namespace

// Equal images alone do not prove a full round trip: a part the writer leaves out is missing from
// both images and they still match. The checks on single members after the comparison catch that
// case.
TEST_F(ChartPersistence, ChartWithEveryPartRoundTripsByteForByte) {
  TSChart& chart = FullChart();
  const auto image = chart.CopyToClipboardFile();
  TSChart& copy = NewChart(query.Response->CreateResponseSheet());
  ASSERT_TRUE(copy.PasteFromClipboardFile(*image));
  EXPECT_EQ(ImageOf(copy), image->Image());

  ASSERT_EQ(copy.Axes.Count(), 3);
  EXPECT_FALSE(copy.Axis(0)->IsValueAxis());
  EXPECT_EQ(copy.Axis(0)->HeaderScript->GetSourceCode(), u"Asse"_s);
  EXPECT_EQ(copy.Axis(1)->UnitOfMeasurement, euro);
  EXPECT_EQ(copy.Axis(1)->AxisScale.LabelsDisplayFormat(), u"#,##0.0"_s);
  EXPECT_TRUE(copy.Axis(2)->NoUnit);
  EXPECT_EQ(copy.Axis(2)->AxisGroup.Kind, TSAxisGroupKind::agkStack);
  // Kind() is akItem for the value axes too after a read, so IsValueAxis and NoUnit are what
  // identify an axis here, not its kind.
  for (TSObject* axis : copy.Axes) EXPECT_EQ(static_cast<TSAxis*>(axis)->Kind(), TSAxisKind::akItem);
  EXPECT_EQ(copy.PrimaryUnitOfMeasurement, euro);
  EXPECT_EQ(copy.TitleScripts[Ord(TSChartTitleKind::ctkSubFooter)]->GetSourceCode(), u"Piede"_s);
  // Only the existence of a title script counts: an empty one is written and read back.
  EXPECT_NE(copy.TitleScripts[Ord(TSChartTitleKind::ctkTitle)], nullptr);
  // A title that was never acquired stays null, so reading does not create scripts for titles
  // absent from the file.
  EXPECT_EQ(copy.TitleScripts[Ord(TSChartTitleKind::ctkFooter)], nullptr);
  EXPECT_NE(copy.ChartReportRecords, nullptr);
  EXPECT_TRUE(copy.ProtectionKinds.Contains(TSProtectionKind::prkReportFormat));
}

// Both axes answer to a null unit. The value axis is acquired first, yet the copy has the item
// axis at 0 and the value axis at 1, and each lookup with nullptr must still find its own.
TEST_F(ChartPersistence, NoUnitValueAxisWrittenFirstStillReadsBackAfterTheItemAxis) {
  TSChart& chart = NewChart();
  chart.AcquireValueAxis(nullptr);
  chart.AcquireAxis(nullptr);
  TSChart& copy = NewChart(query.Response->CreateResponseSheet());
  ASSERT_TRUE(copy.PasteFromClipboardFile(*chart.CopyToClipboardFile()));
  ASSERT_EQ(copy.Axes.Count(), 2);
  EXPECT_EQ(copy.AxisByUnitOfMeasurement(nullptr), copy.Axis(0));
  EXPECT_TRUE(copy.Axis(1)->NoUnit);
  // Acquiring again finds the axis that was read instead of adding another.
  EXPECT_EQ(copy.AcquireValueAxis(nullptr), copy.Axis(1));
}

TEST_F(ChartPersistence, ChartWithoutPartsWritesNothingButItsProtection) {
  TSChart chart(Sheet);
  TSClipboardFile expected;
  // The protection set is written even when it is empty, so the smallest chart is this record and
  // the end tag.
  expected.AppendSet(ProtectionKindsFileTag, TSProtectionKinds{});
  expected.AppendFileTag(EndFileTag);
  EXPECT_EQ(ImageOf(chart), expected.Image());
}

TEST_F(ChartPersistence, OlderTitleRecordsArePlainTextsWithTheFootTitlesSwapped) {
  struct Case {
    int Version;
    TSChartTitleKind Stored;
    TSChartTitleKind Filled;
  };
  // In a file of version 6000000 a text stored as ctkFooter is read into ctkSubFooter and the
  // other way round, while ctkTitle stays in place. From 7000000 each text goes where it was
  // stored.
  const Case cases[] = {
      {6000000, TSChartTitleKind::ctkFooter, TSChartTitleKind::ctkSubFooter},
      {6000000, TSChartTitleKind::ctkSubFooter, TSChartTitleKind::ctkFooter},
      {6000000, TSChartTitleKind::ctkTitle, TSChartTitleKind::ctkTitle},
      {7000000, TSChartTitleKind::ctkFooter, TSChartTitleKind::ctkFooter},
      {7000000, TSChartTitleKind::ctkSubFooter, TSChartTitleKind::ctkSubFooter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Version << ' ' << EnumName(c.Stored).toStdString());
    TSClipboardFile file;
    file.AppendEnum(ChartTitleScriptFileTag, c.Stored);
    // The older record holds the text alone. From 7000000 an integer comes before it, and the
    // reader takes the two in this order.
    if (c.Version < 7000000) {
      file.AddString(u"Vecchio"_s);
    } else {
      file.AddInteger(1040);
      file.AddString(u"Vecchio"_s);
    }
    file.AppendFileTag(EndFileTag);
    TSChart chart(Sheet);
    ASSERT_TRUE(ReadAs(chart, file, c.Version));
    // Every kind is checked, so a text that lands in both foot titles fails as well as one in the
    // wrong place.
    for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>()) {
      const TSScript* script = chart.TitleScripts[Ord(kind)].get();
      if (kind == c.Filled) {
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetSourceCode(), u"Vecchio"_s);
      } else {
        EXPECT_EQ(script, nullptr) << EnumName(kind).toStdString();
      }
    }
  }
}

TEST_F(ChartPersistence, ScaleOptionsOfOlderFilesSplitTheCustomLimits) {
  struct Case {
    int Version;
    TSAxisScaleOptions Stored, Read;
  };
  using O = TSAxisScaleOption;
  // In the older version asoCustomLimits becomes the maximum and minimum options and the others
  // pass through. Without it nothing is added, and from 7000000 it is read as stored.
  const Case cases[] = {
      {6000000, {O::asoCustomLimits, O::asoInverted}, {O::asoCustomMaximum, O::asoCustomMinimum, O::asoInverted}},
      {6000000, {O::asoLogarithmic}, {O::asoLogarithmic}},
      {7000000, {O::asoCustomLimits}, {O::asoCustomLimits}},
  };
  for (const Case& c : cases) {
    TSAxisScale scale;
    scale.Options = c.Stored;
    auto image = scale.CopyToClipboardFile();
    TSAxisScale read;
    ASSERT_TRUE(ReadAs(read, *image, c.Version));
    EXPECT_EQ(read.Options, c.Read) << c.Version;
  }
}

TEST_F(ChartPersistence, OlderFilesStartTheFormatFromTheUsersDefault) {
  TSUserPrefs prefs;
  // These values must differ from those of a new TSChartFormat and TSChartLook, or the old and new
  // rules would expect the same result.
  prefs.ChartPrefs.ChartFormat.Depth = 42;
  prefs.ChartPrefs.ChartLook.FontSizeAdjustment = 5;
  InstallUserPrefs(&prefs);
  for (const int version : {7001003, 7001004}) {
    TSClipboardFile file;
    // With nothing in the records, the values found after the read can only be those the objects
    // started from. The first two end tags close the format and the look, the third closes the
    // chart.
    file.AppendFileTag(ChartFormatFileTag);  // an empty format record
    file.AppendFileTag(EndFileTag);
    file.AppendFileTag(ChartLookFileTag);
    file.AppendFileTag(EndFileTag);
    file.AppendFileTag(EndFileTag);
    TSChart chart(Sheet);
    ASSERT_TRUE(ReadAs(chart, file, version));
    const bool old = version < ChartDefaultsFileFormatVersion;
    EXPECT_EQ(chart.ChartFormat->Depth, old ? 42 : TSChartFormat().Depth) << version;
    EXPECT_EQ(chart.ChartLook->FontSizeAdjustment, old ? 5 : TSChartLook().FontSizeAdjustment) << version;
  }
  InstallUserPrefs(nullptr);
}

TEST_F(ChartPersistence, SheetWritesItsChartOnlyInChartMode) {
  TSChart& chart = FullChart();
  chart.ChartFormat->ChartKind = TSChartKind::ckPies;
  // The sheet already has its chart here. The two images come from the same sheet, and only the
  // mode included between them decides whether the chart is written.
  const auto withoutMode = Sheet->CopyToClipboardFile();
  TSResponseSheet* plain = query.Response->CreateResponseSheet();
  ASSERT_TRUE(plain->PasteFromClipboardFile(*withoutMode));
  EXPECT_EQ(GetChart(*plain), nullptr);

  Sheet->SheetModes.Include(TSSheetMode::smChart);
  const auto image = Sheet->CopyToClipboardFile();
  TSResponseSheet* read = query.Response->CreateResponseSheet();
  ASSERT_TRUE(read->PasteFromClipboardFile(*image));
  ASSERT_NE(GetChart(*read), nullptr);
  EXPECT_EQ(GetChart(*read)->Kind(), TSChartKind::ckPies);
  EXPECT_EQ(ImageOf(*read), image->Image());
}

TEST_F(ChartPersistence, WithoutTheChartLibraryTheSheetKeepsItsChartAsRead) {
  FullChart();
  Sheet->SheetModes.Include(TSSheetMode::smChart);
  const auto image = Sheet->CopyToClipboardFile();
  // The image is made first, while the library can still write the chart. The sheet read
  // afterwards gets no chart object, yet writes the same bytes, so it must have kept the chart's
  // records.
  UninstallChartServices();
  TSResponseSheet* read = query.Response->CreateResponseSheet();
  ASSERT_TRUE(read->PasteFromClipboardFile(*image));
  EXPECT_EQ(read->AcquireChart(), nullptr);
  EXPECT_EQ(ImageOf(*read), image->Image());
}

TEST_F(ChartPersistence, OlderSheetsKeepTheChartLayoutAndReportBesideTheChart) {
  TSChartLayout layout;
  layout.ChartPageSize = 77;
  TSChartReportFormat report;
  report.InternalMargin = 9;
  TSClipboardFile file;
  // Both records stand directly in the sheet, with no chart record around them, and reading them
  // is enough to give the sheet a chart.
  file.AppendTagFileObject(ResponseSheetChartLayoutFileTag, &layout);
  file.AppendTagFileObject(ResponseSheetChartReportFileTag, &report);
  file.AppendFileTag(EndFileTag);
  TSResponseSheet* read = query.Response->CreateResponseSheet();
  ASSERT_TRUE(read->PasteFromClipboardFile(file));
  const TSChart* chart = GetChart(*read);
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(chart->ChartLayout, nullptr);
  EXPECT_EQ(chart->ChartLayout->ChartPageSize, 77);
  // The report's records go back out unchanged, inside the chart.
  ASSERT_NE(chart->ChartReportRecords, nullptr);
  TSClipboardFile written, expected;
  // The report was read under the sheet's tag and is written under the chart's own, so the
  // expected image uses ChartReportFileTag around the same contents.
  chart->ChartReportRecords->WriteToTagFile(written, ChartReportFileTag);
  expected.AppendTagFileObject(ChartReportFileTag, &report);
  EXPECT_EQ(written.Image(), expected.Image());
}

// Both conditions are needed: an open chart without the mode is not reported, and neither is a
// closed one with the mode still set.
TEST_F(ChartPersistence, OpenedChartIsAnsweredOnlyInChartMode) {
  const TSSheetChartServices& services = *SheetChartServices();
  EXPECT_FALSE(services.HasOpenedChart(*Sheet));
  TSChart& chart = NewChart();
  ASSERT_TRUE(chart.Open());
  EXPECT_FALSE(services.HasOpenedChart(*Sheet));
  Sheet->SheetModes.Include(TSSheetMode::smChart);
  EXPECT_TRUE(services.HasOpenedChart(*Sheet));
  chart.Close();
  EXPECT_FALSE(services.HasOpenedChart(*Sheet));
}
