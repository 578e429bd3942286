// Rows and sectors of a sheet printout: measuring, common heights, printing across page columns.
#include "printing/sheetprintoutrows.h"

#include <QPainter>
#include <QRegion>

#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/section.h"
#include "query/slice.h"

// ---- sector

TSSheetPrintoutSector& TSSheetPrintoutSector::Create(TSSheetPrintoutRow& ASheetPrintoutRow, int ABandId, int ALayerId,
                                                     int ALeft, int AWidth, bool AApplyLightAdjustment,
                                                     TSSlice* ASlice) {
  // The row owns its sectors through pointers, so the returned reference stays valid while further
  // sectors are added.
  auto sector = std::make_unique<TSSheetPrintoutSector>(ASheetPrintoutRow, ABandId, ALayerId, ALeft, AWidth,
                                                        AApplyLightAdjustment, ASlice);
  ASheetPrintoutRow.SheetPrintoutSectors.push_back(std::move(sector));
  return *ASheetPrintoutRow.SheetPrintoutSectors.back();
}

TSSheetPrintoutSector::TSSheetPrintoutSector(TSSheetPrintoutRow& ASheetPrintoutRow, int ABandId, int ALayerId,
                                             int ALeft, int AWidth, bool AApplyLightAdjustment, TSSlice* ASlice)
    : FLeft(ALeft),
      FSlice(ASlice),
      FWidth(AWidth),
      ApplyLightAdjustment(AApplyLightAdjustment),
      BandId(qint8(ABandId)),
      LayerId(ALayerId),
      SheetPrintoutRow(&ASheetPrintoutRow) {}

TSSheetPrintoutSector::~TSSheetPrintoutSector() = default;

TSSheetPrintout* TSSheetPrintoutSector::GetSheetPrintout() const { return SheetPrintoutRow->GetSheetPrintout(); }

void TSSheetPrintoutSector::Prepare(bool ADoFormat) {
  // A LastTopPosition of -1 means no lines: both vectors stay empty and the height becomes 0.
  const std::size_t lines = std::size_t(LastTopPosition + 1);
  Heights.resize(lines, 0);
  Tops.resize(lines, 0);
  if (ADoFormat) std::fill(Heights.begin(), Heights.end(), 0);
  for (const auto& cell : SheetPrintoutCells) {
    cell->Prepare(ADoFormat);
    qint32& line = Heights[std::size_t(cell->TopPosition)];
    line = qMax(line, cell->FHeight);
  }
  FHeight = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    Tops[i] = FHeight;
    FHeight += Heights[i];
  }
}

// Stretches the last cell of each line to the sector's right edge and never narrows one. It finds
// the end of a line by the change of TopPosition, so the cells of a line must stand next to each
// other in the list. In a sector from 100 to 300, a last cell at 250 with width 30 becomes 50
// wide.
void TSSheetPrintoutSector::AlignRight() {
  const qint32 right = FLeft + FWidth;
  const auto widen = [right](TSSheetPrintoutCell& ACell) {
    if (ACell.Left + ACell.Width < right) ACell.Width = right - ACell.Left;
  };
  for (std::size_t i = 0; i < SheetPrintoutCells.size(); ++i) {
    const bool lastOfRun = i + 1 == SheetPrintoutCells.size() ||
                           SheetPrintoutCells[i + 1]->TopPosition != SheetPrintoutCells[i]->TopPosition;
    if (lastOfRun) widen(*SheetPrintoutCells[i]);
  }
}

// Prints the cells, then fills whatever part of the sector they leave bare with the section's
// background, as when the row was stretched beyond the sector's own cells.
void TSSheetPrintoutSector::Print(QPainter& ADC, int ALeftOffset, int ATopOffset, bool ApplyRowLightAdjustment) {
  const TSGridCellStyle* background = nullptr;
  if (FSlice) {
    const TSSheetPrintoutStyle* style = GetSheetPrintout()->SheetPrintoutStyleProvider->GetSheetPrintoutStyle(FSlice);
    const TSSection* section = FSlice->GetSection();
    if (style && section && section->SectionOption) {
      const TSGridBandKind band = section->SectionOption->GridBandKind;
      const TSGridRowKind row = SheetPrintoutRow->GridRowKind;
      background = row == TSGridRowKind::grkColumnHeader ? style->LabelGridCellStyle(band, row)
                                                         : style->DisplayGridCellStyle(band, row);
    }
  }
  for (const auto& cell : SheetPrintoutCells)
    cell->Print(ADC, ALeftOffset, ATopOffset, ApplyLightAdjustment, ApplyRowLightAdjustment);
  // A sector without a slice, style or section option prints its cells only.
  if (!background || !background->Painter()) return;
  // The region is built in the row's own coordinates, where the cells' edges lie, and moved by the
  // offsets only when painted. A cell 25 high across a sector 40 high leaves a strip of 15 to
  // fill. The last two flags below are also taken from the position within the row, not on the
  // page.
  QRegion uncovered(FLeft, 0, FWidth, FHeight);
  for (const auto& cell : SheetPrintoutCells)
    uncovered -= QRect(cell->Left, cell->GetTop(), cell->Width, cell->GetHeight());
  for (const QRect& rect : uncovered)
    background->Painter()->PaintBackGround(ADC, rect.translated(ALeftOffset, ATopOffset), nullptr,
                                           ApplyLightAdjustment, ApplyRowLightAdjustment, rect.left() > 0,
                                           rect.top() > 0);
}

// ---- row

TSSheetPrintoutRow& TSSheetPrintoutRow::Create(TSSheetPrintout& ASheetPrintout, TSSheetPrintoutRowKind AKind,
                                               TSGridRowKind AGridRowKind, int ASeparatorHeight) {
  ASheetPrintout.SheetPrintoutRows.push_back(
      std::make_unique<TSSheetPrintoutRow>(ASheetPrintout, AKind, AGridRowKind, ASeparatorHeight));
  return *ASheetPrintout.SheetPrintoutRows.back();
}

TSSheetPrintoutRow::TSSheetPrintoutRow(TSSheetPrintout& ASheetPrintout, TSSheetPrintoutRowKind AKind,
                                       TSGridRowKind AGridRowKind, int ASeparatorHeight)
    : FSheetPrintout(&ASheetPrintout), GridRowKind(AGridRowKind), Kind(AKind), SeparatorHeight(ASeparatorHeight) {}

TSSheetPrintoutRow::~TSSheetPrintoutRow() = default;

// Measures the sectors of the given layers and takes the tallest as the row's content height. With
// ADoFormat the height is set afresh and the sectors are evened out at once. Without it the height
// only grows, 20 then 30 then 25 leaving 30, and the sectors stay uneven until Format is called.
void TSSheetPrintoutRow::Prepare(bool ADoFormat, int AFirstLayerId, int ALastLayerId) {
  qint32 content = 0;
  bool multi = false;
  for (const auto& sector : SheetPrintoutSectors) {
    if (sector->LayerId >= AFirstLayerId && sector->LayerId <= ALastLayerId) {
      sector->Prepare(ADoFormat);
      content = qMax(content, sector->FHeight);
    }
    multi = multi || sector->Heights.size() > 1;
  }
  // The separator counts only in a row where some sector has more than one line, including sectors
  // outside the measured layers. Once cleared here, it is not restored by a later call.
  if (!multi) SeparatorHeight = 0;
  if (ADoFormat) {
    FHeight = content + SeparatorHeight;
    Format(AFirstLayerId, ALastLayerId);
  } else {
    FHeight = qMax(FHeight, content + SeparatorHeight);
  }
}

// Brings the sectors of the given layers to the row's common height by stretching their last line.
// For a content height of 30, a sector with lines of 12 and 10 gets 12 and 18.
void TSSheetPrintoutRow::Format(int AFirstLayerId, int ALastLayerId) {
  const qint32 target = FHeight - SeparatorHeight;
  for (const auto& sector : SheetPrintoutSectors) {
    if (sector->LayerId < AFirstLayerId || sector->LayerId > ALastLayerId) continue;
    // A sector without lines has no last line to stretch, and its index of -1 must not reach the
    // vector.
    if (sector->FHeight == target || sector->LastTopPosition < 0) continue;
    // Only the last line changes, so the tops of the lines stay valid.
    sector->Heights[std::size_t(sector->LastTopPosition)] += target - sector->FHeight;
    sector->FHeight = target;
  }
}

// Prints the sectors of one band and layer, -1 standing for all, onto the canvases of the current
// page subset. A sector wider than the rest of its page column is printed again on each following
// column it reaches, shifted left by what came before.
void TSSheetPrintoutRow::Print(int ABandId, int ALayerId, int ALeftOffset, int ATopOffset,
                               bool ApplyRowLightAdjustment) {
  TSSheetPrintout& printout = *FSheetPrintout;
  const std::vector<std::unique_ptr<QPainter>>& canvases = printout.PageSetMetafileCanvases;
  const std::vector<qint32>& tabs = printout.FPageSetTabs;
  const int itemsOffset = printout.ItemsOffset;
  const QRect page(0, 0, printout.PrintArea.Width, printout.PrintArea.Height);
  const auto printClipped = [&](TSSheetPrintoutSector& ASector, QPainter& ACanvas, const QRegion* AClip, int AX) {
    // Only a clip needs the canvas saved: every cell sets the font, pen and mode it draws
    // with, and a save and restore pair costs records in the page's picture.
    if (!AClip) {
      ASector.Print(ACanvas, AX, ATopOffset, ApplyRowLightAdjustment);
      return;
    }
    ACanvas.save();
    ACanvas.setClipRegion(*AClip);
    ASector.Print(ACanvas, AX, ATopOffset, ApplyRowLightAdjustment);
    ACanvas.restore();
  };
  for (const auto& sectorItem : SheetPrintoutSectors) {
    TSSheetPrintoutSector& sector = *sectorItem;
    if ((ABandId != -1 && sector.BandId != ABandId) || (ALayerId != -1 && sector.LayerId != ALayerId)) continue;
    if (sector.BandId == 0) {
      // The item band repeats on every page column, or belongs to the first one only.
      if (itemsOffset != 0) {
        for (const auto& canvas : canvases) printClipped(sector, *canvas, nullptr, ALeftOffset);
      } else if (printout.FCurrentPageSubSetIndex == 0 && !canvases.empty()) {
        printClipped(sector, *canvases[0], nullptr, ALeftOffset);
      }
      continue;
    }
    // The offset counts in the choice of page columns, so one sector printed again for a further
    // pivot repetition can land on other pages.
    const int left = ALeftOffset + sector.FLeft;
    const int right = left + sector.FWidth;
    // Only the columns of the current subset have canvases. With a PageSubSetSize of 4, subset 1
    // covers columns 4 to 7, drawn on canvases 0 to 3.
    const int first = TSPrintout::PageSubSetSize * printout.FCurrentPageSubSetIndex;
    const int last = first + TSPrintout::PageSubSetSize - 1;
    const int height = sector.GetHeight();
    bool started = false;
    int x = 0;
    for (int i = 0; i < printout.FPageSetSize && std::size_t(i) + 1 < tabs.size(); ++i) {
      const std::size_t t = std::size_t(i);
      if (!started) {
        // Column i covers the stretch from tabs[i] to tabs[i + 1]; columns that end at or before
        // the sector's left edge are passed over.
        if (left >= tabs[t + 1]) continue;
        // Turns the position in the whole width into one on this page, leaving room for the
        // repeated items on every column but the first. With tabs 0, 500, 900, an items offset of
        // 100 and no left offset, a sector at 600 gets x = -400 and prints at 200.
        x = ALeftOffset - tabs[t] + (i > 0 ? itemsOffset : 0);
      }
      const std::size_t canvas = std::size_t(i % TSPrintout::PageSubSetSize);
      if (i >= first && i <= last && canvas < canvases.size()) {
        const int boundary = tabs[t + 1] - tabs[t] + (i > 0 ? itemsOffset : 0);
        const int border = printout.BorderOffset + printout.BorderWidth;
        // A sector starting on this page column that stays inside its content and the page,
        // borders included, needs no clip: a clip costs records in every page's picture.
        const bool inside = !started && x + sector.FLeft + sector.FWidth <= boundary &&
                            x + sector.FLeft - border >= 0 && x + sector.FLeft + sector.FWidth + border <= page.width() &&
                            ATopOffset - border >= 0 && ATopOffset + height + border <= page.height();
        if (inside) {
          printClipped(sector, *canvases[canvas], nullptr, x);
        } else {
          QRegion clip(page);
          if (!started) {
            // Cut at the page column's content boundary.
            if (x + sector.FLeft + sector.FWidth > boundary) {
              // The cut covers only the height of this row and its borders, as nothing else is
              // painted during the call.
              const int top = ATopOffset - printout.BorderOffset - printout.BorderWidth;
              const int bottom = ATopOffset + height + printout.BorderWidth;
              clip -= QRect(boundary + 1, top, page.width() - boundary - 1, bottom - top);
            }
          } else {
            // A continuing sector never paints over the repeated item band.
            clip -= QRect(0, 0, itemsOffset, ATopOffset + height - printout.BorderOffset - 1);
          }
          printClipped(sector, *canvases[canvas], &clip, x);
        }
      }
      // Set even when the column lies outside the current subset, so that a sector begun on an
      // earlier subset is treated as continuing here.
      started = true;
      if (right <= tabs[t + 1]) break;
      // The next column resumes just right of the repeated items. With tabs 0, 500, 900, 1300 and
      // an items offset of 100, x becomes -800 for column 2, so the point at 900 prints at 100.
      x = ALeftOffset + itemsOffset - tabs[t + 1];
    }
  }
}

// Switches the cells of ALayerId and the layers below it to their omission text and back.
// DefaultGetText keeps the normal source and also tells that a cell is switched, so a repeated
// call changes nothing. Switching back needs a layer no higher in number than the one used before,
// or some cells keep the mark.
void TSSheetPrintoutRow::ShowOmissis(bool AValue, int ALayerId) {
  for (const auto& sector : SheetPrintoutSectors) {
    if (sector->LayerId < ALayerId) continue;
    for (const auto& cellItem : sector->SheetPrintoutCells) {
      TSSheetPrintoutCell& cell = *cellItem;
      if (AValue && !cell.DefaultGetText) {
        cell.DefaultGetText = cell.GetText;
        cell.GetText = [&cell] { return cell.GetOmissisText(); };
      } else if (!AValue && cell.DefaultGetText) {
        cell.GetText = std::move(cell.DefaultGetText);
        // Cleared explicitly because a moved-from function need not be empty, and emptiness is
        // what the tests above rely on.
        cell.DefaultGetText = nullptr;
      }
    }
  }
}

// ---- header row

TSSheetPrintoutHeaderRow& TSSheetPrintoutHeaderRow::Create(TSSheetPrintout& ASheetPrintout,
                                                           TSSheetPrintoutRowKind AKind, TSGridRowKind AGridRowKind,
                                                           int ASeparatorHeight) {
  // The row is built as its derived type, so that the override of Prepare applies when it is
  // reached through the printout's list; the reference is taken before ownership moves there.
  auto row = std::make_unique<TSSheetPrintoutHeaderRow>(ASheetPrintout, AKind, AGridRowKind, ASeparatorHeight);
  TSSheetPrintoutHeaderRow& result = *row;
  ASheetPrintout.SheetPrintoutRows.push_back(std::move(row));
  return result;
}

// Once any call has measured the row, a call with ADoFormat returns at once and the heights stand.
// Calls without ADoFormat still go through and can only raise them. After a first call without
// ADoFormat, evening out the sectors is therefore left to Format.
void TSSheetPrintoutHeaderRow::Prepare(bool ADoFormat, int AFirstLayerId, int ALastLayerId) {
  if (FPrepared && ADoFormat) return;
  TSSheetPrintoutRow::Prepare(ADoFormat, AFirstLayerId, ALastLayerId);
  FPrepared = true;
}
