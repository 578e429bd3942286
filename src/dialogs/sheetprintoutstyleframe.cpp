// Building the sample report.
#include "dialogs/sheetprintoutstyleframe.h"

#include <QPalette>
#include <QScrollArea>

#include "foundation/color.h"
#include "formats/sheetstyle.h"
#include "gui/grid.h"

// Fills a grid with a small sample report drawn in the linked sheet-printout style. Link passes
// the style to the base class and keeps a second, narrowed pointer, which is null when the style
// is null or of another type; InternalPrepareGrid then builds nothing. Otherwise it sets the
// grid's colours and borders and adds rows from top to bottom, so the order of its calls is the
// order on the page. The style is not copied here, so it must outlive its use by the frame.
void TSSheetPrintoutStyleFrame::Link(TSGridStyle* AGridStyle) {
  TSGridStyleFrame::Link(AGridStyle);
  fSheetPrintoutStyle = dynamic_cast<TSSheetPrintoutStyle*>(AGridStyle);
}

void TSSheetPrintoutStyleFrame::NewReportSeparator(int AHeight) {
  if (AHeight > 0) NewSampleSeparator(AHeight);
}

void TSSheetPrintoutStyleFrame::InternalPrepareGrid(int& AWidth, int& AHeight) {
  // Without a style the caller's width and height stay as they were passed in.
  if (!fSheetPrintoutStyle) return;
  const TSSheetPrintoutStyle& style = *fSheetPrintoutStyle;
  QPalette palette = sbGrid->palette();
  palette.setColor(QPalette::Base, Qt::white);
  sbGrid->setPalette(palette);
  // Paper: white under the cells, the selection in sky blue with white text.
  grGrid->SetColor(RGBToColor(255, 255, 255));
  grGrid->SetBorderWidth(style.BorderWidth);
  grGrid->SetCollapseBorders(style.CollapseBorders());
  grGrid->Colors[Ord(TSSheetStyleColor::sscSelection)] = RGBToColor(166, 202, 240);
  grGrid->Colors[Ord(TSSheetStyleColor::sscSelectionText)] = RGBToColor(255, 255, 255);

  using enum TSGridBandKind;
  using enum TSGridRowKind;
  const TSSampleBands bands = NewSampleBands({NumWidth() / 2, NumWidth()});
  // This gap comes from the title row and not from the style. The division drops the remainder: a
  // height of 21 gives 10, and a height of 1 gives 0, which adds no separator.
  NewReportSeparator(NewSampleTitleRow(bands)->Height() / 2);
  // The head of the printout: a break level with its header, column header and one row.
  auto head = [&](TSGridRow* ARow, TSGridBandKind AKind, TSGridRowKind ARowKind) {
    return NewSampleSector(ARow, bands[Ord(AKind)], style.HeadGridCellStyle(AKind, ARowKind));
  };
  for (auto [rowKind, text] : {std::pair{grkSliceHeader, QStringLiteral("Livello in testata")},
                               std::pair{grkColumnHeader, QStringLiteral("Descrizione")}}) {
    TSGridRow* row = NewSampleRow();
    NewSampleCell(head(row, gbkIndicator, rowKind), -1, QString());
    NewSampleCell(head(row, gbkItem, rowKind), -1, text);
  }
  {
    TSGridRow* row = NewSampleRow();
    NewSampleCell(head(row, gbkIndicator, grkTop), -1, QStringLiteral("1"), true);
    // Kept in a variable because two cells go into this one sector.
    TSGridSector* item = head(row, gbkItem, grkTop);
    NewSampleCell(item, IntWidth(), QStringLiteral("Int"));
    NewSampleCell(item, 2 * ColWidth(), QStringLiteral("abc"));
  }
  // Each separator is added just before the rows it sets apart, here the body; a style height of 0
  // lets the two parts touch.
  NewReportSeparator(style.HeadSeparatorHeight);
  NewSampleHeaderRows(bands);
  NewSampleDetailRows(bands, false);
  NewReportSeparator(style.HeadTotalSeparatorHeight);
  NewSampleDataRow(bands, {.RowKind = grkTop,
                           .Number = QStringLiteral("1"),
                           .Code = QStringLiteral("Totale"),
                           .Value = 60,
                           .Alarm = 8});
  NewReportSeparator(style.BlockSeparatorHeight);
  NewSampleDataRow(bands, {.RowKind = grkTotals, .Code = QStringLiteral("Totale generale"), .Value = 96, .Alarm = 32});
  // Read after the last row has been added, so that the size covers the whole sample.
  AWidth = SampleWidth();
  AHeight = SampleHeight();
}
