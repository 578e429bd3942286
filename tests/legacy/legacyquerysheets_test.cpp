// The last records of a legacy query on the demo: the chart's kind and look, the series
// looks, the chart and sheet printouts with their footers, the marks and the level values.
#include <QTextTable>

#include <gtest/gtest.h>

#include "charts/chart.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "formats/seriesoption.h"
#include "foundation/mergetagitem.h"
#include "legacy/legacyquery.h"
#include "printing/chartreport.h"
#include "printing/gridreport.h"
#include "query/marksbuffer.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "legacyqueryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

constexpr QChar Tag = QChar::ObjectReplacementCharacter;

// The footer's right cell as text (tags as object characters) and the tags of the footer in order.
struct TSFooter {
  QString Left;
  QString Right;
  QStringList Tags;
};
TSFooter ReadFooter(const TSPaperPrefs& APrefs) {
  TSPatternDocument document;
  EXPECT_TRUE(ReadPatternDocument(APrefs.GetPaperStyle().FooterPattern.DataStream, document));
  TSFooter footer;
  for (const TSMergeTagItem& item : MergeTagItems(document)) footer.Tags << item.Tag;
  const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
  auto* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
  if (!table || table->rows() != 1 || table->columns() != 2) {
    ADD_FAILURE() << "the footer is no table of one row and two cells";
    return footer;
  }
  const auto cellText = [&](int AColumn) {
    QTextCursor cursor = table->cellAt(0, AColumn).firstCursorPosition();
    cursor.setPosition(table->cellAt(0, AColumn).lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
  };
  footer.Left = cellText(0);
  footer.Right = cellText(1);
  EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  return footer;
}

// What a printout record sets of the print area: margins (bottom, left, right, top),
// orientation and paper.
struct TSAreaCase {
  qint32 Bottom, Left, Right, Top;
  TPrinterOrientation Orientation;
  qint32 PaperSize;
  bool operator==(const TSAreaCase&) const = default;
  friend std::ostream& operator<<(std::ostream& AStream, const TSAreaCase& AArea) {
    return AStream << AArea.Bottom << ' ' << AArea.Left << ' ' << AArea.Right << ' ' << AArea.Top << ' '
                   << Ord(AArea.Orientation) << ' ' << AArea.PaperSize;
  }
};
TSAreaCase PrintArea(const TSPrintAreaPrefs& APrefs) {
  return {APrefs.BottomMargin, APrefs.LeftMargin,          APrefs.RightMargin,
          APrefs.TopMargin,    APrefs.PrinterOrientation, APrefs.PaperSize};
}

TSResponseSheet* SheetAt(TSQueryFile& AFile, int AIndex) {
  return static_cast<TSResponseSheet*>(AFile.GetQuery()->Response->ResponseSheets[AIndex]);
}

}  // namespace

TEST_F(LegacyQuery, ChartKindLookAndSeriesLooks) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  // Three sheets: bars (ckStat) with the chart look (6310: panel, uniform sizes, a gradient
  // wall paper, three axis grids, the legend, paging, 3D) and a stair line for the amount
  // (7300), beside a series record for the region's code, which is skipped whole; a pie
  // (ckPie) with its series; horizontal bars (ckBar).
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_charts"_s))) << Dialogs();
  EXPECT_EQ(Shown(8107), 0) << Dialogs();

  const TSChartKind kinds[] = {TSChartKind::ckVertical, TSChartKind::ckPies, TSChartKind::ckHorizontal};
  for (int i = 0; i < 3; ++i) {
    auto* chart = dynamic_cast<TSChart*>(SheetAt(file, i)->Chart.get());
    ASSERT_NE(chart, nullptr) << i;
    ASSERT_NE(chart->ChartFormat, nullptr) << i;
    EXPECT_EQ(chart->ChartFormat->ChartKind, kinds[i]) << i;
    EXPECT_TRUE(SheetAt(file, i)->SheetModes.Contains(TSSheetMode::smChart)) << i;
  }

  TSChart& chart = *dynamic_cast<TSChart*>(SheetAt(file, 0)->Chart.get());
  const TSChartFormat& format = *chart.ChartFormat;
  const TSChartStyle& style = chart.ChartLook->ChartStyle;
  const TSChartLayout& layout = *chart.ChartLayout;
  EXPECT_EQ(style.ChartPanelStyle.WallPaper.Color, 255);
  EXPECT_EQ(style.ChartPanelStyle.WallPaper.Kind, TSWallPaperKind::wpkGradient);
  EXPECT_EQ(style.ChartPanelStyle.WallPaper.Gradient.Direction, TSChartGradientDirection::cgdLeftRight);
  EXPECT_EQ(style.ChartPanelStyle.WallPaper.Gradient.StartColor, 16711680);
  EXPECT_EQ(style.ChartPanelStyle.WallPaper.Gradient.EndColor, 65280);
  EXPECT_TRUE(layout.Options.Contains(TSChartLayoutOption::cloUniformItemSize));
  EXPECT_FALSE(layout.Options.Contains(TSChartLayoutOption::cloUniformAxisScale));
  EXPECT_TRUE(layout.Options.Contains(TSChartLayoutOption::cloBestChartPageSize));
  EXPECT_TRUE(layout.Options.Contains(TSChartLayoutOption::cloCustomChartPageSize));
  EXPECT_EQ(layout.ChartPageSize, 12);
  const struct {
    TColor Color;
    bool Shown;
  } grids[] = {{12345, true}, {333, false}, {444, true}};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(style.AxisStyles[axis].Grid.Pen.Color, grids[axis].Color) << axis;
    EXPECT_EQ(format.AxisFormats[axis].Options.Contains(TSAxisFormatOption::afoShowGrid), grids[axis].Shown) << axis;
  }
  const TSChartShape& legend = style.LegendStyles[0].Shape;
  EXPECT_EQ(legend.Border.Color, 111);
  EXPECT_FALSE(legend.Border.Visible);
  EXPECT_EQ(legend.Background.Color, 222);
  EXPECT_EQ(legend.Background.Kind, TSChartBackgroundKind::cbkTransparent);
  EXPECT_TRUE(format.LegendFormats[0].Options.Contains(TSLegendFormatOption::lfoDrawOnChart));
  EXPECT_FALSE(format.Options.Contains(TSChartFormatOption::cfoAutomaticLegends));
  EXPECT_FALSE(format.LegendKinds.Contains(TSLegendKind::lkChart));
  EXPECT_TRUE(format.Options.Contains(TSChartFormatOption::cfoShow3D));
  EXPECT_EQ(format.Depth, 15);
  EXPECT_EQ(style.WallStyles[0].Background.Kind, TSChartBackgroundKind::cbkTransparent);
  EXPECT_EQ(style.WallStyles[1].Background.Color, 555);
  EXPECT_EQ(style.WallStyles[2].Background.Color, 666);

  // The amount's series: a stair line, one colour per point, the pens and the pointer.
  const TSSheetCustomization& bars = *SheetAt(file, 0)->SheetCustomization;
  ASSERT_EQ(bars.SeriesOptions.Count(), 1);
  const auto& line = *static_cast<TSSeriesOption*>(bars.SeriesOptions[0]);
  EXPECT_EQ(line.Value->GetCode(), u"IMPORTO"_s);
  EXPECT_EQ(line.ChartSeriesStyle, TSChartSeriesStyle::cssLineStairs);
  EXPECT_EQ(line.SeriesColorKind, TSSeriesColorKind::sckAutomatic);
  EXPECT_TRUE(line.SeriesStyle.ColorEachPoint[Ord(TSChartSeriesFamily::csfAxis)]);
  EXPECT_EQ(line.SeriesStyle.Background.Kind, TSChartBackgroundKind::cbkBrush);
  EXPECT_EQ(line.SeriesStyle.Background.Brush.BrushId, Ord(TSLegacyBrushStyle::bsCross) + 3);
  EXPECT_EQ(line.SeriesStyle.BarOffsetPercent, 10);
  EXPECT_EQ(line.SeriesStyle.BarSeriesStyle, TSBarSeriesStyle::bssCylinder);
  EXPECT_EQ(line.SeriesStyle.BarWidthPercent, 60);
  EXPECT_EQ(line.SeriesStyle.BorderPen.Color, 1000);
  EXPECT_EQ(line.SeriesStyle.BorderPen.Style, TPenStyle::psDash);
  EXPECT_TRUE(line.SeriesStyle.BorderPen.Visible);
  EXPECT_EQ(line.SeriesStyle.BorderPen.Width, 2);
  // The clear pen is an invisible pen of the first style.
  EXPECT_FALSE(line.SeriesStyle.LinePen.Visible);
  EXPECT_EQ(line.SeriesStyle.LinePen.Style, TPenStyle::psSolid);
  EXPECT_EQ(line.SeriesStyle.LinePen.Width, 3);
  // A data series is computed over all items: the period stored with it becomes that choice.
  EXPECT_EQ(line.FunctionPeriod, 0);
  EXPECT_EQ(line.FunctionPeriodAlign, TSFunctionPeriodAlign::fpaCenter);
  EXPECT_EQ(line.SeriesStyle.Pointer.Background.Color, 3000);
  EXPECT_EQ(line.SeriesStyle.Pointer.Height, 7);
  EXPECT_EQ(line.SeriesStyle.Pointer.Width, 7);
  EXPECT_EQ(line.SeriesStyle.Pointer.Style, TSeriesPointerStyle::psCircle);
  EXPECT_TRUE(line.SeriesStyle.Pointer.Visible);
  EXPECT_EQ(line.SeriesStyle.CustomColor, 4000);
  EXPECT_EQ(line.Position, 2);
  ASSERT_TRUE(line.LegendScript);
  EXPECT_EQ(line.LegendScript->GetString(1040), u"Venduto"_s);

  // The pie: automatic colours per point whatever the record said, marks with callouts.
  const TSSheetCustomization& pies = *SheetAt(file, 1)->SheetCustomization;
  ASSERT_EQ(pies.SeriesOptions.Count(), 1);
  const auto& pie = *static_cast<TSSeriesOption*>(pies.SeriesOptions[0]);
  EXPECT_EQ(pie.ChartSeriesStyle, TSChartSeriesStyle::cssPie);
  EXPECT_EQ(pie.SeriesColorKind, TSSeriesColorKind::sckAutomatic);
  EXPECT_TRUE(pie.SeriesStyle.ColorEachPoint[Ord(TSChartSeriesFamily::csfPie)]);
  EXPECT_TRUE(pie.SeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks));
  EXPECT_EQ(pie.SeriesMarkFormat.SeriesMarkKind, TSSeriesMarkKind::smkItem);
  EXPECT_TRUE(pie.SeriesMarkFormat.Options.Contains(TSSeriesMarkFormatOption::smfoShowCallout));
  EXPECT_EQ(pie.SeriesMarkStyle.Callout.Pen.Style, TPenStyle::psDash);
  EXPECT_EQ(pie.SeriesMarkStyle.Shape.Background.Kind, TSChartBackgroundKind::cbkTransparent);
}

// Every combination of the three footer flags gives the parts in order, joined by " - ".
TEST_F(LegacyQuery, PrintoutFootersHoldTheFlaggedPartsInOrder) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  const QString user = QString(Tag);
  const QString dateTime = QString(Tag) + u' ' + Tag;
  const QString pages = u"Pagina "_s + Tag + u" di "_s + Tag;
  // A sheet whose chart printout (6320) has the flags: pages, user, date and time.
  const struct {
    const char16_t* Fixture;
    QString Right;
    QStringList Tags;
  } cases[] = {
      {u"query_footer_all", user + u" - "_s + dateTime + u" - "_s + pages,
       {u"mtkTitle"_s, u"mtkUserCode"_s, u"mtkDate"_s, u"mtkTime"_s, u"mtkPageNumber"_s, u"mtkPageCount"_s}},
      {u"query_footer_pages", pages, {u"mtkTitle"_s, u"mtkPageNumber"_s, u"mtkPageCount"_s}},
      {u"query_footer_userdate", user + u" - "_s + dateTime, {u"mtkTitle"_s, u"mtkUserCode"_s, u"mtkDate"_s, u"mtkTime"_s}},
      {u"query_footer_none", {}, {u"mtkTitle"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Right.toStdString());
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(QString::fromUtf16(c.Fixture)))) << Dialogs();
    auto* chart = dynamic_cast<TSChart*>(SheetAt(file, 0)->Chart.get());
    ASSERT_NE(chart, nullptr);
    TSChartReport* report = FindChartReport(*chart);
    ASSERT_NE(report, nullptr);
    const TSFooter footer = ReadFooter(*report->PaperPrefs);
    EXPECT_EQ(footer.Left, QString(Tag));
    EXPECT_EQ(footer.Right, c.Right);
    EXPECT_EQ(footer.Tags, c.Tags);
    ui.Dialogs.clear();
  }
}

TEST_F(LegacyQuery, ChartAndSheetPrintoutsFillTheirReportsAndPrintPrefs) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  // The title protected; a chart printout (6320) with every footer flag, landscape, three
  // collated copies on "Stampante"; a sheet printout (8300) in Courier, portrait, two copies
  // on "Ufficio", titled "Venduto per regione".
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_printouts"_s))) << Dialogs();
  EXPECT_EQ(Shown(8107), 0) << Dialogs();
  TSResponseSheet& sheet = *SheetAt(file, 0);

  TSChartReport& chartReport = *FindChartReport(*dynamic_cast<TSChart*>(sheet.Chart.get()));
  EXPECT_EQ(chartReport.ProtectionKinds, (TSProtectionKinds{TSProtectionKind::prkReportParams}));
  EXPECT_TRUE(chartReport.PrintoutPrefs->Options.Contains(TSPrintoutPrefsOption::ppoPrintPaper));
  EXPECT_EQ(chartReport.ChartReportFormat->GraphPageSize, QSize(1, 1));
  EXPECT_EQ(chartReport.ChartReportFormat->ChartLayout.PiesPageSize, QSize(1, 1));
  EXPECT_EQ(PrintArea(*chartReport.PrintAreaPrefs), (TSAreaCase{11, 12, 13, 14, TPrinterOrientation::poLandscape, 8}));
  const TSPrintPrefs& chartPrefs = file.GetPrintPrefs(TSReportKind::rkChart);
  EXPECT_TRUE(chartPrefs.Options.Contains(TSPrintPrefsOption::ppoCollate));
  EXPECT_EQ(chartPrefs.GetCopies(), 3);
  EXPECT_EQ(chartPrefs.CustomPrinterName(), u"Stampante"_s);
  EXPECT_EQ(chartPrefs.GetPrinterName(), u"Stampante"_s);

  auto* sheetReport = dynamic_cast<TSResponseSheetReport*>(sheet.SheetReport.get());
  ASSERT_NE(sheetReport, nullptr);
  EXPECT_EQ(sheetReport->ProtectionKinds, (TSProtectionKinds{TSProtectionKind::prkReportParams}));
  EXPECT_EQ(sheetReport->SheetPrintoutLook->FontSizeAdjustment, -1);
  const TSPrintAreaPrefs& area = *sheetReport->PrintAreaPrefs;
  EXPECT_FALSE(area.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation));
  EXPECT_EQ(PrintArea(area), (TSAreaCase{21, 22, 23, 24, TPrinterOrientation::poPortrait, 9}));
  EXPECT_TRUE(sheetReport->Options.Contains(TSReportOption::roCustomLayout));
  EXPECT_TRUE(sheetReport->Options.Contains(TSReportOption::roCustomTitle));
  EXPECT_EQ(sheetReport->TitleScript->GetString(1040), u"Venduto per regione"_s);
  EXPECT_TRUE(sheetReport->CustomLayerSheetPrintoutFormatOptions.Contains(
      TSLayerSheetPrintoutFormatOption::lhspfoPrintTotals));
  EXPECT_EQ(sheetReport->BreakLayerId, 1);
  EXPECT_EQ(sheetReport->HeadLayerId, 0);
  EXPECT_EQ(sheetReport->BodyLayerId, 2);
  EXPECT_TRUE(sheetReport->ReadPrefs->Options.Contains(TSReadOption::roMarkedOnly));
  EXPECT_EQ(sheetReport->ReadPrefs->Mode, TSReadMode::rmCurrentBottomLevel);
  EXPECT_TRUE(sheetReport->SheetPrintoutFormat->Options.Contains(TSSheetPrintoutFormatOption::spfoSkipRedundantTotals));
  const TSPrintPrefs& sheetPrefs = file.GetPrintPrefs(TSReportKind::rkResponseSheet);
  EXPECT_FALSE(sheetPrefs.Options.Contains(TSPrintPrefsOption::ppoCollate));
  EXPECT_EQ(sheetPrefs.GetCopies(), 2);
  EXPECT_EQ(sheetPrefs.CustomPrinterName(), u"Ufficio"_s);
  // Pages only, in Courier.
  const TSFooter footer = ReadFooter(*sheetReport->PaperPrefs);
  EXPECT_EQ(footer.Right, u"Pagina "_s + Tag + u" di "_s + Tag);

  // Saved and read back as a current document, the reports keep what the records set.
  const QString saved = Folder.filePath(u"stampe.sqry"_s);
  ASSERT_TRUE(file.SaveToFile(saved)) << Dialogs();
  file.Close();
  TSQueryFile again;
  ASSERT_TRUE(again.LoadFromFile(saved)) << Dialogs();
  TSResponseSheet& read = *SheetAt(again, 0);
  auto* readReport = dynamic_cast<TSResponseSheetReport*>(read.SheetReport.get());
  ASSERT_NE(readReport, nullptr);
  EXPECT_EQ(readReport->PrintAreaPrefs->TopMargin, 24);
  EXPECT_EQ(ReadFooter(*readReport->PaperPrefs).Right, u"Pagina "_s + Tag + u" di "_s + Tag);
  EXPECT_EQ(again.GetPrintPrefs(TSReportKind::rkChart).CustomPrinterName(), u"Stampante"_s);
}

TEST_F(LegacyQuery, MarksAndLevelValues) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  {
    // Two regions marked, one province under the first; level values read past without a trace.
    // A sheet "Segni": marks (8200) on LOM and PIE with MI under the first, level values
    // (8100) announcing five rows but giving two, then a sheet "Dopo".
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_marks"_s))) << Dialogs();
    EXPECT_EQ(Shown(8107), 0) << Dialogs();
    // The record after the level values' short run is read as itself.
    ASSERT_EQ(file.GetQuery()->Response->ResponseSheets.Count(), 2);
    TSResponseSheet& sheet = *SheetAt(file, 0);
    EXPECT_TRUE(sheet.SheetModes.Contains(TSSheetMode::smMark));
    EXPECT_TRUE(sheet.IsMarked);
    const TSMarksBuffer& buffer = *sheet.MarksBuffer;
    ASSERT_EQ(buffer.Marks.Count(), 1);
    // The legacy text keys are held in the levels' own key type: the demo's are wide text.
    EXPECT_EQ(buffer.DataTypes(), (std::vector<TSDataType>{TSDataType::dtWideVarChar, TSDataType::dtWideVarChar}));
    const TSMark& root = *buffer.Marks[0];
    ASSERT_EQ(root.BufferCount(), 2);
    EXPECT_EQ(root.GetText(TSDataType::dtWideVarChar, 1), u"PIE"_s);
    ASSERT_EQ(root.Children().Count(), 1);
    EXPECT_EQ(root.Child(0)->GetText(TSDataType::dtWideVarChar, 0), u"MI"_s);
  }
  // The sheet "Segni" with damaged marks.
  const char16_t* const damaged[] = {
      u"query_marks_pastend",      // three children announced, one present
      u"query_marks_unknowntype",  // dtNothing
      u"query_marks_negative",     // -1 children
      u"query_marks_otherrecord",  // a sheet record where the child should be
  };
  for (const char16_t* fixture : damaged) {
    SCOPED_TRACE(QString::fromUtf16(fixture).toStdString());
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(QString::fromUtf16(fixture)))) << Dialogs();
    TSResponseSheet& sheet = *SheetAt(file, 0);
    EXPECT_TRUE(sheet.MarksBuffer->Marks.IsEmpty());
    EXPECT_FALSE(sheet.SheetModes.Contains(TSSheetMode::smMark));
    EXPECT_EQ(Shown(8107), 1) << Dialogs();
    ui.Dialogs.clear();
  }
}
