// Sectors: the columns of one slice (or of a band, outside any slice) at one level, and
// where they stand on the screen and on paper. The band's sector holds the columns on the
// pivot; a slice has one sector per level.
#pragma once

#include <vector>

#include "query/sheetobject.h"

class TSColumn;
class TSColumnOption;
class TSLevel;
class TSSheetCustomization;
class TSSlice;

TS_ENUM(TSSectorFlag, sfHidden, sfIndipendentColumnHeaders, sfSideMode)
using TSSectorFlags = TSSet<TSSectorFlag>;

// One right edge of a sector's columns, held by the widest column ending there; the
// views' sizing sets Disabled and Share.
struct TSColumnTab {
  TSColumn* Column = nullptr;  // not owned
  bool Disabled = false;
  double Share = 0.0;
  qint32 X = 0;
};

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
  // The columns of a quantity slice fill their rows across one another.
  bool IsQuantitySector() const;

  // The options of the sector's columns, each once, in column order.
  std::vector<TSColumnOption*> GetColumnOptions() const;
  // The rightmost edge of the visible columns' options.
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  // Widens each visible column on paper in proportion to its printed width.
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  // Gives the difference to the last visible column of each row.
  void SetGridWidth(qint32 AWidth) override;
  void UpdateVisibleColumns() override;
  void VisibleChanged() override;
  // Rows, right alignment and left edges of the columns on the screen.
  void UpdateColumnsSheetBounds();
  // Left edges and widths of the columns on paper, lined up at the screen's edges.
  void UpdateColumnsReportBounds(double AMultiLineWeight);
  // One tab per right edge of a visible column; an edge already listed is not added again.
  void UpdateColumnTabs(std::vector<TSColumnTab>& AColumnTabList);
  // The sector shows columns and the label of every one of them.
  bool ForceLabelColumnVisibility() const;
  // Keeps (ASave) or drops the sector's column layout as the datamart's default.
  void SaveDefaultLayout(bool ASave);
  // Side mode: the columns do not all share the first one's level entity and slice.
  void UpdateSideMode();
  void AddColumn(TSColumn* AColumn);
  void RemoveColumn(TSColumn* AColumn);

 protected:
  // Rebuilds VisibleColumns of this sector alone.
  void RebuildVisibleColumns();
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

// The sector of a slice at one level; its Id is the level's.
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
  // Every sector of the slice is rebuilt.
  void UpdateVisibleColumns() override;

 private:
  TSSlice* FSlice;
};

// The customization the datamart's preferences keep for sheets of the sheet's kind: the
// default layout new sheets inherit. nullptr without datamart preferences.
TSSheetCustomization* DefaultSheetCustomization(const TSSheet* ASheet);
