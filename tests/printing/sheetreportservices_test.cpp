// The response sheet's report as the printing library serves it: made on demand and owned
// by the sheet, read from the sheet's record into a live report, or from the record the
// sheet kept while no report services were installed, and written back with the sheet.
#include <gtest/gtest.h>

#include "charts/chart.h"
#include "formats/formats.h"
#include "foundation/tagfile.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "printing/sheetreportservices.h"
#include "query/listsheet.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/tagfilerecords.h"
#include "repositoryfixture.h"

namespace ulmaro::test {
namespace {

class SheetReportServices : public ::testing::Test {
 protected:
  void SetUp() override { InstallSheetReportServices(); }
  void TearDown() override { UninstallSheetReportServices(); }

  static TSResponseSheetReport* Acquire(TSResponseSheet& ASheet) {
    return static_cast<TSResponseSheetReport*>(::SheetReportServices()->AcquireSheetReport(ASheet));
  }
  static void ExpectCustomReport(const TSResponseSheet& ASheet) {
    const auto* report = dynamic_cast<const TSResponseSheetReport*>(ASheet.SheetReport.get());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Owner, &ASheet);
    EXPECT_TRUE(report->Options.Contains(TSReportOption::roCustomLayout));
    EXPECT_EQ(report->BreakLayerId, 1);
    EXPECT_EQ(report->HeadLayerId, 0);
    EXPECT_EQ(report->ReadPrefs->Mode, TSReadMode::rmCurrentPage);
    EXPECT_TRUE(report->ProtectionKinds.Contains(TSProtectionKind::prkReportFormat));
  }
};

TEST_F(SheetReportServices, TheReportIsMadeOnceAndOwnedByTheSheet) {
  TSResponseSheet sheet;
  EXPECT_EQ(::SheetReportServices()->FindSheetReport(sheet), nullptr);
  TSResponseSheetReport* report = Acquire(sheet);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report, sheet.SheetReport.get());
  EXPECT_EQ(Acquire(sheet), report);
  EXPECT_EQ(::SheetReportServices()->FindSheetReport(sheet), report);
  // A new report starts from a fresh layout: no heads, no breaks, the format made.
  EXPECT_EQ(report->BreakLayerId, -1);
  EXPECT_EQ(report->HeadLayerId, -1);
  EXPECT_NE(report->SheetPrintoutFormat, nullptr);
}

// A list sheet's report is a list-sheet report the sheet owns, made once, in its default
// layout when asked; without the printing library there is none.
TEST_F(SheetReportServices, AListSheetOwnsItsListSheetReport) {
  TSLookupSheet sheet;
  auto* report = dynamic_cast<TSListSheetReport*>(sheet.AcquireSheetReport(true));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report, sheet.SheetReport.get());
  EXPECT_EQ(report->Owner, &sheet);
  EXPECT_EQ(report->Kind(), TSReportKind::rkListSheet);
  EXPECT_EQ(sheet.AcquireSheetReport(false), report);
  EXPECT_NE(report->SheetPrintoutFormat, nullptr);
  EXPECT_EQ(report->BreakLayerId, -1);
  // Without asking for defaults nothing is set up.
  TSScanSheet plain;
  auto* bare = dynamic_cast<TSListSheetReport*>(plain.AcquireSheetReport(false));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->SheetPrintoutFormat, nullptr);
  UninstallSheetReportServices();
  TSLookupSheet alone;
  EXPECT_EQ(alone.AcquireSheetReport(true), nullptr);
}

// The chart report is the chart's own: none without a chart, made once with one, found
// without being made, and unprepared with the sheet's reports.
TEST_F(SheetReportServices, TheChartReportIsTheChartsOwn) {
  TSSheetReportServices& services = *::SheetReportServices();
  TSResponseSheet sheet;
  EXPECT_EQ(services.AcquireChartReport(sheet), nullptr);
  EXPECT_EQ(services.FindChartReport(sheet), nullptr);
  sheet.Chart = std::make_unique<TSChart>(&sheet);
  auto& chart = static_cast<TSChart&>(*sheet.Chart);
  EXPECT_EQ(services.FindChartReport(sheet), nullptr);
  TSReport* report = services.AcquireChartReport(sheet);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report, chart.ChartReport.get());
  EXPECT_NE(dynamic_cast<TSChartReport*>(report), nullptr);
  EXPECT_EQ(services.AcquireChartReport(sheet), report);
  EXPECT_EQ(services.FindChartReport(sheet), report);
  services.UnprepareReports(sheet);
  EXPECT_EQ(services.FindChartReport(sheet), report);
}

// The live report goes back into the sheet's record; a sheet read with the services installed
// gets a live report at once, one read without them keeps the record, and both write the
// same bytes; the kept record becomes the live report when it is first asked for.
TEST_F(SheetReportServices, TheLiveReportAndTheKeptRecordWriteTheSameBytes) {
  TSResponseSheet sheet;
  TSResponseSheetReport& report = *Acquire(sheet);
  report.Options.Include(TSReportOption::roCustomLayout);
  report.BreakLayerId = 1;
  report.HeadLayerId = 0;
  report.ReadPrefs->Mode = TSReadMode::rmCurrentPage;
  report.ProtectionKinds.Include(TSProtectionKind::prkReportFormat);
  const auto written = sheet.CopyToClipboardFile();
  EXPECT_TRUE(RecordTags(*written).contains(ResponseSheetReportFileTag));

  TSResponseSheet live;
  ASSERT_TRUE(live.ReadFromTagFile(*Reread(*written)));
  ExpectCustomReport(live);
  EXPECT_EQ(live.SheetReportRecords, nullptr);
  EXPECT_EQ(live.CopyToClipboardFile()->Image(), written->Image());

  UninstallSheetReportServices();
  TSResponseSheet kept;
  ASSERT_TRUE(kept.ReadFromTagFile(*Reread(*written)));
  EXPECT_EQ(kept.SheetReport, nullptr);
  ASSERT_NE(kept.SheetReportRecords, nullptr);
  EXPECT_EQ(kept.CopyToClipboardFile()->Image(), written->Image());

  InstallSheetReportServices();
  ASSERT_NE(Acquire(kept), nullptr);
  ExpectCustomReport(kept);
  EXPECT_EQ(kept.SheetReportRecords, nullptr);
  EXPECT_EQ(kept.CopyToClipboardFile()->Image(), written->Image());

  // Clearing the sheet drops its report with the rest of its records.
  kept.Clear();
  EXPECT_EQ(kept.SheetReport, nullptr);
  EXPECT_FALSE(RecordTags(*kept.CopyToClipboardFile()).contains(ResponseSheetReportFileTag));
}

// A layer change resizes the report's flag sets and drops the custom per-layer options; a
// change of the sheet's levels starts the layout afresh.
TEST_F(SheetReportServices, ALayerChangeResetsTheFlagsAndALevelChangeTheLayout) {
  TSResponseSheet sheet;
  TSResponseSheetReport& report = *Acquire(sheet);
  report.Options.Include(TSReportOption::roCustomLayout);
  report.BreakLayerId = 0;
  report.CustomLayerSheetPrintoutFormatOptions.Include(TSLayerSheetPrintoutFormatOption::lhspfoPrintTotals);
  report.LayersFlags[Ord(TSLayerSheetPrintoutFormatOption::lhspfoPrintTotals)].SetSize(3);

  ::SheetReportServices()->ResetReportLayers(sheet, false);
  EXPECT_TRUE(report.CustomLayerSheetPrintoutFormatOptions.IsEmpty());
  EXPECT_EQ(report.LayersFlags[Ord(TSLayerSheetPrintoutFormatOption::lhspfoPrintTotals)].Size(), 0);
  EXPECT_EQ(report.BreakLayerId, 0);
  EXPECT_TRUE(report.Options.Contains(TSReportOption::roCustomLayout));

  ::SheetReportServices()->ResetReportLayers(sheet, true);
  EXPECT_EQ(report.BreakLayerId, -1);
  EXPECT_FALSE(report.Options.Contains(TSReportOption::roCustomLayout));
}

}  // namespace
}  // namespace ulmaro::test
