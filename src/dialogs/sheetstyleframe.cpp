// Building the sample sheet.
#include "dialogs/sheetstyleframe.h"

#include <QPalette>
#include <QScrollArea>

#include "designer/sheetframe.h"
#include "foundation/color.h"
#include "formats/sheetstyle.h"
#include "gui/grid.h"

// A null style or one that is not a sheet style leaves fSheetStyle null, and InternalPrepareGrid()
// then builds nothing.
void TSSheetStyleFrame::Link(TSGridStyle* AGridStyle) {
  TSGridStyleFrame::Link(AGridStyle);
  fSheetStyle = dynamic_cast<TSSheetStyle*>(AGridStyle);
}

void TSSheetStyleFrame::InternalPrepareGrid(int& AWidth, int& AHeight) {
  // AWidth and AHeight keep the caller's values in this case.
  if (!fSheetStyle) return;
  const TSSheetStyle& style = *fSheetStyle;
  QPalette palette = sbGrid->palette();
  palette.setColor(QPalette::Base, ColorToQColor(style.Color(TSSheetStyleColor::sscBackground)));
  sbGrid->setPalette(palette);
  ApplySheetStyleToGrid(*grGrid, style);

  using enum TSGridBandKind;
  using enum TSGridRowKind;
  // The same bands serve all rows, so that the columns line up; they are indexed by Ord of the
  // band kind.
  const TSSampleBands bands = NewSampleBands();
  NewSampleTitleRow(bands);
  NewSampleHeaderRows(bands);
  // Adds a label row with a sector in each band, so the label style fills the full width, but puts
  // the text in the item band only. A separator follows, 2 when borders collapse and 1 otherwise.
  auto levelLabel = [&](const QString& AText) {
    TSGridRow* row = NewSampleRow();
    for (TSGridBandKind kind : EnumValues<TSGridBandKind>()) {
      TSGridSector* sector = NewSampleSector(row, bands[Ord(kind)], style.LevelLabelGridCellStyle());
      if (kind == gbkItem) NewSampleCell(sector, -1, AText);
    }
    NewSampleSeparator(style.CollapseBorders() ? 2 : 1);
  };
  const bool highlight = style.Options.Contains(TSSheetStyleOption::ssoUseDescriptionTextColor);
  NewSampleDataRow(bands, {.RowKind = grkTotals, .Code = QStringLiteral("Totale generale"), .Value = 96, .Alarm = 32});
  levelLabel(QStringLiteral("Livello superiore"));
  NewSampleDataRow(bands, {.RowKind = grkTop,
                           .Number = QStringLiteral("1"),
                           .Code = QStringLiteral("Int"),
                           .Description = QStringLiteral("abc"),
                           .Value = 60,
                           .Alarm = 8,
                           .SortedDescription = true,
                           .HighlightDescription = highlight});
  levelLabel(QStringLiteral("Livello di dettaglio"));
  NewSampleDetailRows(bands, highlight);
  // The size is read last, once all rows are in place.
  AWidth = SampleWidth();
  AHeight = SampleHeight();
}
