// Sectors: the columns of one slice (or of a band, outside any slice) at one level. The
// band's sector holds the columns on the pivot; a slice has one sector per level.
#pragma once

#include <vector>

#include "query/sheetobject.h"

class TSColumn;
class TSLevel;
class TSSlice;

TS_ENUM(TSSectorFlag, sfHidden, sfIndipendentColumnHeaders, sfSideMode)
using TSSectorFlags = TSSet<TSSectorFlag>;

class TSSector : public TSBandObject {
 public:
  std::vector<TSColumn*> Columns;         // not owned: the slice owns its columns
  TSSectorFlags SectorFlags;
  std::vector<TSColumn*> VisibleColumns;  // not owned, rebuilt by UpdateVisibleColumns
  qint32 VisibleRowCount = 0;

  virtual TSLevel* GetLevel() const = 0;
  virtual TSSlice* GetSlice() const = 0;
  bool GetVisible() const override { return !SectorFlags.Contains(TSSectorFlag::sfHidden); }
  bool GetIsOnSide() const override { return SectorFlags.Contains(TSSectorFlag::sfSideMode); }
  QString GetDescription() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSector; }

  // The sum of the visible columns' widths.
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32) override {}
  void UpdateVisibleColumns() override;
  // Side mode: the columns do not all share the first one's level entity and slice.
  void UpdateSideMode();
  void AddColumn(TSColumn* AColumn);
  void RemoveColumn(TSColumn* AColumn);
};

// The sector of a band: its columns stand on the pivot.
class TSBandSector : public TSSector {
 public:
  explicit TSBandSector(TSBand* ABand) : FBand(ABand) {}
  TSBand* GetBand() const override { return FBand; }
  TSSheet* GetSheet() const override;
  TSLevel* GetLevel() const override;
  TSSlice* GetSlice() const override { return nullptr; }
  void InvalidateGridWidth() override;

 private:
  TSBand* FBand;
};

// The sector of a slice at one level.
class TSSliceSector : public TSSector {
 public:
  TSSliceSector(TSSlice* ASlice, TSLevel* ALevel) : Level(ALevel), FSlice(ASlice) {}
  TSLevel* Level;  // not owned
  TSBand* GetBand() const override;
  TSSection* GetSection() const override;
  TSSheet* GetSheet() const override;
  TSLevel* GetLevel() const override { return Level; }
  TSSlice* GetSlice() const override { return FSlice; }
  void InvalidateGridWidth() override;

 private:
  TSSlice* FSlice;
};
