// The rows of a sheet printout: a row is cut into sectors (one per band and layer, and per
// slice in pivot layouts), a sector holds cells on one or more lines. Rows and sectors
// measure themselves from their cells, share one height per row and print onto the page
// columns of the current page set, clipped at the page boundaries.
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/gridcellstyle.h"

class QPainter;
class TSSheetPrintout;
class TSSheetPrintoutCell;
class TSSheetPrintoutRow;
class TSSlice;

TS_ENUM(TSSheetPrintoutRowKind, sprkBody, sprkHead, sprkTotal)

// What rows, sectors and cells share: a measured height.
class TSSheetPrintoutItem {
 public:
  virtual ~TSSheetPrintoutItem() = default;
  qint32 FHeight = 0;
  // The item's text may break into several lines.
  bool CanWrapText = false;

  virtual qint32 GetHeight() const { return FHeight; }
  virtual TSSheetPrintout* GetSheetPrintout() const = 0;
};

class TSSheetPrintoutSector : public TSSheetPrintoutItem {
 public:
  // A new sector appended to the row, which owns it.
  static TSSheetPrintoutSector& Create(TSSheetPrintoutRow& ASheetPrintoutRow, int ABandId, int ALayerId, int ALeft,
                                       int AWidth, bool AApplyLightAdjustment, TSSlice* ASlice);
  TSSheetPrintoutSector(TSSheetPrintoutRow& ASheetPrintoutRow, int ABandId, int ALayerId, int ALeft, int AWidth,
                        bool AApplyLightAdjustment, TSSlice* ASlice);
  ~TSSheetPrintoutSector() override;

  // Left edge and width in row coordinates (before any pivot offset).
  qint32 FLeft = 0;
  // Not owned: the slice whose style paints what no cell covers; none for sectors that
  // paint no background of their own.
  TSSlice* FSlice = nullptr;
  qint32 FWidth = 0;
  bool ApplyLightAdjustment = false;
  // The sheet band of the sector (0 the item band, -1 none: the title).
  qint8 BandId = 0;
  // Height of each line; Tops the top of each line relative to the sector's top.
  std::vector<qint32> Heights;
  // The highest line any cell lies on; -1 without cells.
  qint32 LastTopPosition = -1;
  qint32 LayerId = 0;
  std::vector<std::unique_ptr<TSSheetPrintoutCell>> SheetPrintoutCells;
  TSSheetPrintoutRow* SheetPrintoutRow = nullptr;
  std::vector<qint32> Tops;

  TSSheetPrintout* GetSheetPrintout() const override;
  // Measures the lines from the cells: from scratch with ADoFormat, else only widening.
  void Prepare(bool ADoFormat);
  // Prints the cells and the background no cell covers, at the offset.
  void Print(QPainter& ADC, int ALeftOffset, int ATopOffset, bool ApplyRowLightAdjustment);
  // Widens the last cell of each line to the sector's right edge.
  void AlignRight();
};

class TSSheetPrintoutRow : public TSSheetPrintoutItem {
 public:
  // A new row appended to the printout, which owns it.
  static TSSheetPrintoutRow& Create(TSSheetPrintout& ASheetPrintout, TSSheetPrintoutRowKind AKind,
                                    TSGridRowKind AGridRowKind, int ASeparatorHeight);
  TSSheetPrintoutRow(TSSheetPrintout& ASheetPrintout, TSSheetPrintoutRowKind AKind, TSGridRowKind AGridRowKind,
                     int ASeparatorHeight);
  ~TSSheetPrintoutRow() override;

  TSSheetPrintout* FSheetPrintout = nullptr;
  TSGridRowKind GridRowKind = TSGridRowKind::grkTotals;
  TSSheetPrintoutRowKind Kind = TSSheetPrintoutRowKind::sprkBody;
  // Space below the content; 0 for good once no sector has more than one line.
  qint32 SeparatorHeight = 0;
  std::vector<std::unique_ptr<TSSheetPrintoutSector>> SheetPrintoutSectors;

  TSSheetPrintout* GetSheetPrintout() const override { return FSheetPrintout; }
  // Measures the sectors of the layers AFirstLayerId to ALastLayerId.
  virtual void Prepare(bool ADoFormat, int AFirstLayerId, int ALastLayerId);
  // Stretches the last line of each sector of the layers to the row's content height.
  void Format(int AFirstLayerId, int ALastLayerId);
  // Prints the sectors of the band and layer (-1: any) onto the canvases of the current
  // page set, the row's position ALeftOffset landing at each page column's left.
  virtual void Print(int ABandId, int ALayerId, int ALeftOffset, int ATopOffset, bool ApplyRowLightAdjustment);
  // Switches the cells of the sectors from layer ALayerId on to their omission texts and back.
  void ShowOmissis(bool AValue, int ALayerId);
};

// The title row and the head and header rows: measured from scratch once.
class TSSheetPrintoutHeaderRow : public TSSheetPrintoutRow {
 public:
  static TSSheetPrintoutHeaderRow& Create(TSSheetPrintout& ASheetPrintout, TSSheetPrintoutRowKind AKind,
                                          TSGridRowKind AGridRowKind, int ASeparatorHeight);
  using TSSheetPrintoutRow::TSSheetPrintoutRow;

  bool FPrepared = false;

  void Prepare(bool ADoFormat, int AFirstLayerId, int ALastLayerId) override;
};
