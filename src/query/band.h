// TSBand: the item, data or total band of a sheet, divided into sections, with its sector
// of pivot columns.
#pragma once

#include <memory>
#include <vector>

#include "query/sheetobject.h"

class TSBandOption;
class TSSector;

class TSBand : public TSGridBandObject {
 public:
  // The sheet's bands take the new band; its Id is its position there.
  TSBand(TSSheet* ASheet, TSBandKind AKind);
  ~TSBand() override;

  TSBandOption* BandOption = nullptr;  // one of the customization's
  // Kept by the views: the pivot indexes they show, whether the band is frozen at the
  // left and the width of one pivot band.
  qint32 FirstPivotIndex = 0;
  qint32 LastPivotIndex = 0;
  bool Fixed = false;
  qint32 GridBandWidth = 0;
  TSBandKind Kind;
  // How many times the band repeats across the pivot columns; 1 outside pivot mode.
  qint32 PivotCount = 1;
  std::vector<std::unique_ptr<TSSection>> Sections;
  std::unique_ptr<TSSector> Sector;

  TSBand* GetBand() const override { return const_cast<TSBand*>(this); }
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSheet* GetSheet() const override { return FSheet; }
  bool GetVisible() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokBand; }
  bool CanChart() const override { return Kind == TSBandKind::bkData; }
  QString GetDescription() const override;
  // The first stored option of the band's kind, else a new one (ofNew); always one.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;
  TSSheetStyle* GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const override;
  // The sum of the visible sections' widths.
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  // Shares AIncrement among the visible sections with slice groups in proportion to their
  // printed widths; the last one takes the rounding remainder.
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32) override {}
  void CheckVisibility() override;
  void ForceVisibility() override {}
  void ClearGridBands() override;
  void InvalidateGridWidth() override;
  void InvalidatePrintoutWidth() override;
  void UpdateVisibleColumns() override;
  // Tags the primary and secondary sections A, B, … Z, AA, AB, … in list order.
  void UpdateSectionsExpressionTags();
  // Sorts the sections by their options' left position and numbers the placed ones.
  void UpdateSectionsPositions();

 private:
  TSSheet* FSheet;
};

// Spreadsheet-column letters of a number from 0: "A" … "Z", "AA", "AB", …
QString ExpressionTagOfIndex(int AIndex);
