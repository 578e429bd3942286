// The printouts of the demo's sheets set up by hand, as the report dialogs would: the sheet
// "Regioni" with a custom title, margins of 10, portrait on paper 9, every level; a chart
// one chart a page, margins of 10, portrait on paper 9; both with a footer holding the
// title, the user, the date and time and the pages. A legacy printout record with those
// settings must give the same.
#pragma once

#include <QTextCursor>
#include <QTextTable>

#include "formats/formats.h"
#include "formats/mergetags.h"
#include "formats/paperprefs.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "foundation/mergetagitem.h"
#include "charts/chart.h"
#include "printing/chartreport.h"
#include "printing/sheetreport.h"
#include "query/sheetservices.h"
#include "query/responsesheet.h"
#include "repository/script.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

// A footer as the report dialog's editor makes one: the title on the left; the user, the
// date and time and "Pagina n di N" on the right, in Arial.
inline QByteArray HandMadeFooter() {
  QTextCharFormat text;
  text.setFontFamilies({u"Arial"_s});
  text.setFontPointSize(8);
  const auto tag = [&](QTextCursor& ACursor, TSMergeTagKind AKind) {
    ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                       MakeMergeTagFormat(text, MergeTagKindVisibleText(AKind), EnumName(AKind)));
  };
  TSPatternDocument footer;
  QTextCursor cursor(&footer);
  QTextTableFormat format;
  format.setBorder(0);
  format.setCellPadding(0);
  format.setCellSpacing(0);
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextTable* table = cursor.insertTable(1, 2, format);
  QTextCursor left = table->cellAt(0, 0).firstCursorPosition();
  tag(left, TSMergeTagKind::mtkTitle);
  QTextCursor right = table->cellAt(0, 1).firstCursorPosition();
  QTextBlockFormat alignRight;
  alignRight.setAlignment(Qt::AlignRight);
  right.setBlockFormat(alignRight);
  tag(right, TSMergeTagKind::mtkUserCode);
  right.insertText(u" - "_s, text);
  tag(right, TSMergeTagKind::mtkDate);
  right.insertText(u" "_s, text);
  tag(right, TSMergeTagKind::mtkTime);
  right.insertText(u" - Pagina "_s, text);
  tag(right, TSMergeTagKind::mtkPageNumber);
  right.insertText(u" di "_s, text);
  tag(right, TSMergeTagKind::mtkPageCount);
  return WritePatternDocument(footer);
}

inline TSSheetReport* SetUpHandMadePrintout(TSResponseSheet& ASheet) {
  auto* report = dynamic_cast<TSSheetReport*>(SheetReportServices()->AcquireSheetReport(ASheet));
  if (!report) return nullptr;
  report->AcquireObjects();
  TSPrintAreaPrefs& area = *report->PrintAreaPrefs;
  area.Options.Include(TSPrintAreaPrefsOption::ppoAutoOrientation);
  area.BottomMargin = area.LeftMargin = area.RightMargin = area.TopMargin = 10;
  area.PrinterOrientation = TPrinterOrientation::poPortrait;
  area.PaperSize = 9;
  report->BreakLayerId = -1;
  report->HeadLayerId = -1;
  report->BodyLayerId = 0;
  report->ReadPrefs->Mode = TSReadMode::rmAllLevels;
  report->AcquireScript(report->TitleScript)->SetSourceCode(u"Vendite per regione"_s, 1040);
  report->Options.Include(TSReportOption::roCustomTitle);
  report->PaperPrefs->Clear();
  report->PaperPrefs->OwnPaperStyle().FooterPattern.DataStream = HandMadeFooter();
  report->PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
  return report;
}

// The chart's printout: one chart a page, with the item band in the chart's own style.
inline TSChartReport& SetUpHandMadeChartPrintout(TSChart& AChart) {
  TSChartReport& report = AcquireChartReport(AChart, true);
  report.AcquireObjects();
  report.SheetPrintoutLook->AcquireGridStyle(TSBandKind::bkItem).Clear();
  report.ChartReportFormat->GraphPageSize = QSize(1, 1);
  report.ChartReportFormat->ChartLayout.PiesPageSize = QSize(1, 1);
  TSPrintAreaPrefs& area = *report.PrintAreaPrefs;
  area.BottomMargin = area.LeftMargin = area.RightMargin = area.TopMargin = 10;
  area.PrinterOrientation = TPrinterOrientation::poPortrait;
  area.PaperSize = 9;
  report.PaperPrefs->Clear();
  report.PaperPrefs->OwnPaperStyle().FooterPattern.DataStream = HandMadeFooter();
  report.PrintoutPrefs->Options.Include(TSPrintoutPrefsOption::ppoPrintPaper);
  return report;
}

}  // namespace ulmaro::test
