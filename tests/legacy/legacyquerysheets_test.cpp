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

QString Fields(std::initializer_list<QString> AFields) { return QStringList(AFields).join(u'\t'); }
QString Skip(int ACount) { return QStringList(ACount, u"x"_s).join(u'\t'); }

// Record 6310: panel, uniform sizes, a gradient wall paper, three axis grids, the legend,
// paging and 3D.
QString ChartLookRecord() {
  return Fields({u"6310"_s, Skip(8), u"255"_s, u"1"_s, Skip(3), u"0"_s, u"1"_s, u"gdLeftRight"_s, u"16711680"_s,
                 u"65280"_s, u"12345"_s, u"1"_s, u"111"_s, u"0"_s, u"222"_s, u"1"_s, u"0"_s, u"0"_s, u"mbNone"_s,
                 u"1"_s, u"12"_s, u"cpgCustom"_s, u"333"_s, u"0"_s, u"444"_s, u"1"_s, u"1"_s, u"15"_s, u"555"_s,
                 u"666"_s});
}

// Record 7300 of one series: AStyle, ALine and AColorKind vary, the rest is fixed.
QString SeriesRecord(const QString& AStyle, const QString& ALine, const QString& AColorKind) {
  return Fields({u"7300"_s, u"skData"_s, u"255"_s, u"bsCross"_s, u"10"_s, u"barCylinder"_s, u"60"_s, u"1000"_s,
                 u"psDash"_s, u"2"_s, u"0"_s, u"3"_s, u"paCenter"_s, u"2000"_s, u"psClear"_s, u"3"_s, ALine,
                 u"mbNone"_s, u"3000"_s, u"7"_s, u"psCircle"_s, u"1"_s, u"4000"_s, AColorKind, u"2"_s,
                 u"Venduto"_s, AStyle});
}

// Record 6320 with the three footer flags given.
QString ChartPrintoutRecord(bool APages, bool AUser, bool ADateTime) {
  const auto flag = [](bool AValue) { return AValue ? u"1"_s : u"0"_s; };
  return Fields({u"6320"_s, u"x"_s, u"Arial"_s, Skip(5), u"11"_s, u"1"_s, u"3"_s, Skip(20), u"12"_s, Skip(7),
                 u"poLandscape"_s, u"8"_s, u"Stampante"_s, u"x"_s, flag(APages), flag(AUser), flag(ADateTime),
                 u"13"_s, u"14"_s});
}

QString SheetPrintoutRecord() {
  return Fields({u"8300"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"21"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"Courier"_s,
                 u"0"_s, u"3"_s, u"22"_s, u"poPortrait"_s, u"0"_s, u"0"_s, u"9"_s, u"0"_s, u"0"_s, u"Ufficio"_s,
                 u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"rmBottomLevel"_s, u"23"_s, u"1"_s, u"Venduto per regione"_s,
                 u"24"_s, u"0"_s, u"0"_s});
}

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
  QStringList records = DemoHead();
  records << u"3000\tREGIONE"_s << u"4000\tIMPORTO\tQUANTITA"_s
          << u"6000\tBarre"_s << u"6300\tckStat"_s << ChartLookRecord()
          << u"7000\tIMPORTO\tx\tsePrimary"_s << SeriesRecord(u"ssLine"_s, u"linStairs"_s, u"sckMulti"_s)
          // A series record for a slice that is no quantity's is skipped whole.
          << u"7000\tREGIONE\tx\tseItem"_s << u"7100\tckKey"_s << SeriesRecord(u"ssBar"_s, u"x"_s, u"x"_s)
          << u"6000\tTorta"_s << u"6300\tckPie"_s
          << u"7000\tQUANTITA\tx\tsePrimary"_s << SeriesRecord(u"ssPie"_s, u"linOblique"_s, u"sckCustom"_s)
          << u"6000\tOrizzontale"_s << u"6300\tckBar"_s;
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"grafici.zqf"_s, records))) << Dialogs();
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
  EXPECT_EQ(line.FunctionPeriod, 3);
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
  const struct {
    bool Pages, User, DateTime;
    QString Right;
    QStringList Tags;
  } cases[] = {
      {true, true, true, user + u" - "_s + dateTime + u" - "_s + pages,
       {u"mtkTitle"_s, u"mtkUserCode"_s, u"mtkDate"_s, u"mtkTime"_s, u"mtkPageNumber"_s, u"mtkPageCount"_s}},
      {true, false, false, pages, {u"mtkTitle"_s, u"mtkPageNumber"_s, u"mtkPageCount"_s}},
      {false, true, true, user + u" - "_s + dateTime, {u"mtkTitle"_s, u"mtkUserCode"_s, u"mtkDate"_s, u"mtkTime"_s}},
      {false, false, false, {}, {u"mtkTitle"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Right.toStdString());
    QStringList records = DemoHead();
    records << u"3000\tREGIONE"_s << u"4000\tIMPORTO"_s << u"6000\tStampa"_s
            << ChartPrintoutRecord(c.Pages, c.User, c.DateTime);
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"stampa.zqf"_s, records))) << Dialogs();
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
  QStringList records = DemoHead();
  records << u"210\tpkCustom\tprPrtTitle"_s << u"3000\tREGIONE\tPROVINCIA"_s << u"4000\tIMPORTO"_s
          << u"6000\tStampa"_s << ChartPrintoutRecord(true, true, true) << SheetPrintoutRecord();
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"stampe.zqf"_s, records))) << Dialogs();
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
  const QStringList head = DemoHead() << u"3000\tREGIONE\tPROVINCIA"_s << u"4000\tIMPORTO"_s << u"6000\tSegni"_s;
  {
    // Two regions marked, one province under the first; level values read past without a trace.
    QStringList records = head;
    records << u"8200\tdtVarChar\t1\tLOM\tPIE"_s << u"8200\tdtVarChar\t0\tMI"_s
            << u"8100\tREGIONE\t5\tREGIONE"_s << u"5100\tLOM"_s << u"5100\tPIE"_s << u"6000\tDopo"_s;
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"segni.zqf"_s, records))) << Dialogs();
    EXPECT_EQ(Shown(8107), 0) << Dialogs();
    // The record after the level values' short run is read as itself.
    ASSERT_EQ(file.GetQuery()->Response->ResponseSheets.Count(), 2);
    TSResponseSheet& sheet = *SheetAt(file, 0);
    EXPECT_TRUE(sheet.SheetModes.Contains(TSSheetMode::smMark));
    EXPECT_TRUE(sheet.IsMarked);
    const TSMarksBuffer& buffer = *sheet.MarksBuffer;
    ASSERT_EQ(buffer.Marks.Count(), 1);
    EXPECT_EQ(buffer.DataTypes(), (std::vector<TSDataType>{TSDataType::dtVarChar, TSDataType::dtVarChar}));
    const TSMark& root = *buffer.Marks[0];
    ASSERT_EQ(root.BufferCount(), 2);
    EXPECT_EQ(root.GetText(TSDataType::dtVarChar, 1), u"PIE"_s);
    ASSERT_EQ(root.Children().Count(), 1);
    EXPECT_EQ(root.Child(0)->GetText(TSDataType::dtVarChar, 0), u"MI"_s);
  }
  const struct {
    const char* Name;
    QStringList Marks;
  } damaged[] = {
      {"children past the end of the file", {u"8200\tdtVarChar\t3\tLOM"_s, u"8200\tdtVarChar\t0\tMI"_s}},
      {"an unknown type", {u"8200\tdtNothing\t0\tLOM"_s}},
      {"a negative count of children", {u"8200\tdtVarChar\t-1\tLOM"_s}},
      {"a child of another record", {u"8200\tdtVarChar\t1\tLOM"_s, u"6000\tDopo"_s}},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.Name);
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"segni.zqf"_s, head + c.Marks))) << Dialogs();
    TSResponseSheet& sheet = *SheetAt(file, 0);
    EXPECT_TRUE(sheet.MarksBuffer->Marks.IsEmpty());
    EXPECT_FALSE(sheet.SheetModes.Contains(TSSheetMode::smMark));
    EXPECT_EQ(Shown(8107), 1) << Dialogs();
    ui.Dialogs.clear();
  }
}
