// The grid's layer tree: items, the band tree (column groups), the strip tree (row
// sets and rows) and the sectors where a row meets a band.
#pragma once

#include <memory>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/gridcellstyle.h"
#include "gui/gridrect.h"

class TSGrid;
class TSGridCell;
class TSCheckBoxGridCell;
class TSGridRow;
class TSGridRowSet;

TS_ENUM(TSGridLayerOption, gloAlignedHeight, gloCanFocus, gloCanMark, gloCanSelect, gloSeparator)
using TSGridLayerOptions = TSSet<TSGridLayerOption>;
TS_ENUM(TSGridLayerState, glsChecked, glsChildrenSorted, glsFocused, glsMarked, glsSearchResult,
        glsScrollable, glsSelected)
using TSGridLayerStates = TSSet<TSGridLayerState>;
TS_ENUM(TSGridSectorState, gssSelected, gssTransparent)
using TSGridSectorStates = TSSet<TSGridSectorState>;

// The base of every item of the grid: its layout, paint and visible rectangles and its
// cached size (-1 while not computed).
class TSGridItem {
 public:
  explicit TSGridItem(TSGrid* AGrid) : FGrid(AGrid) {}
  virtual ~TSGridItem() {
    if (FLifeGuard) *FLifeGuard = nullptr;
  }
  TSGridItem(const TSGridItem&) = delete;
  TSGridItem& operator=(const TSGridItem&) = delete;

  virtual void CalcHeight() { FHeight = 0; }
  virtual void CalcPaintRect() {}
  virtual void CalcWidth() { FWidth = 0; }
  virtual TRect GetBoundsRect() const { return FBoundsRect; }
  virtual bool GetCanFocus() const { return false; }
  virtual bool GetCanMark() const { return false; }
  virtual bool GetCanMove() const { return false; }
  virtual bool GetCanSelect() const { return false; }
  virtual bool GetCanSize() const { return false; }
  virtual int GetHeight();
  virtual int GetWidth();
  virtual void Paint() {}
  virtual void SetHeight(int AValue) { FHeight = AValue; }
  virtual bool IsFullyVisible() const;

  TRect BoundsRect() const { return GetBoundsRect(); }
  void SetBoundsRect(const TRect& ARect) { FBoundsRect = ARect; }
  TSGrid* Grid() const { return FGrid; }
  const TRect& PaintRect() const { return FPaintRect; }
  void SetPaintRect(const TRect& ARect) { FPaintRect = ARect; }
  const TRect& VisibleRect() const { return FVisibleRect; }
  void SetVisibleRect(const TRect& ARect) { FVisibleRect = ARect; }
  int Height() { return GetHeight(); }
  int Width() { return GetWidth(); }
  void SetWidth(int AValue) { FWidth = AValue; }
  bool CanFocus() const { return GetCanFocus(); }
  bool CanMark() const { return GetCanMark(); }
  bool CanMove() const { return GetCanMove(); }
  bool CanSelect() const { return GetCanSelect(); }
  bool CanSize() const { return GetCanSize(); }

  // For the owner (the sheet views hang their model objects here); the grid never reads it.
  void* Data = nullptr;

  // Shared with the references that outlive a rebuild (TSGridItemRef): the item while it
  // lives, nullptr once it is freed.
  const std::shared_ptr<TSGridItem*>& LifeGuard() {
    if (!FLifeGuard) FLifeGuard = std::make_shared<TSGridItem*>(this);
    return FLifeGuard;
  }

 protected:
  TRect FBoundsRect;
  TSGrid* FGrid;
  TRect FPaintRect;
  int FHeight = -1;
  TRect FVisibleRect;
  int FWidth = -1;

 private:
  std::shared_ptr<TSGridItem*> FLifeGuard;
};

// A reference to a grid item that reads nullptr once the item is freed (a rebuild of the
// grid while a menu or a dialog still points at what was under the mouse).
template <class T>
class TSGridItemRef {
 public:
  TSGridItemRef() = default;
  TSGridItemRef(T* AItem) : FGuard(AItem ? AItem->LifeGuard() : nullptr) {}  // NOLINT: as a pointer
  T* get() const { return FGuard ? static_cast<T*>(*FGuard) : nullptr; }
  operator T*() const { return get(); }  // NOLINT: as a pointer
  T* operator->() const { return get(); }
  // Whether an item was referred to, freed since or not.
  bool WasSet() const { return FGuard != nullptr; }

 private:
  std::shared_ptr<TSGridItem*> FGuard;
};

// A node of the band or strip tree; it owns its children.
class TSGridLayer : public TSGridItem {
 public:
  // A root of the grid.
  explicit TSGridLayer(TSGrid* AGrid);
  // Joins AParent's children at the end; a negative APosition takes the next free one.
  TSGridLayer(TSGridLayer* AParent, int APosition);

  void CalcPaintRect() override;
  void Paint() override;
  virtual void ArrangeChildren() {}

  void Clear();
  int GetFullyVisibleChildrenCount() const;
  void SortChildren();

  int LastChildPosition = -1;
  int BackPosition = 0;
  std::vector<std::unique_ptr<TSGridLayer>> Children;
  TSGridLayer* Parent = nullptr;
  int Position = 0;
  TSGridLayerOptions Options;
  TSGridLayerStates States{TSGridLayerState::glsChildrenSorted};
};

// A column group; bands lay out left to right and reach down to the last row.
class TSGridBand : public TSGridLayer {
 public:
  explicit TSGridBand(TSGrid* AGrid) : TSGridLayer(AGrid) {}
  static TSGridBand* Create(TSGridBand* AGridBand, int APosition, int AWidth,
                            bool AApplyLightAdjustment);

  void ArrangeChildren() override;
  TRect GetBoundsRect() const override;
  void CalcPaintRect() override;
  bool IsFullyVisible() const override;

  TSGridBand* ParentBand() const { return static_cast<TSGridBand*>(Parent); }
  TSGridBand* ChildBand(int AIndex) const { return static_cast<TSGridBand*>(Children[AIndex].get()); }

  bool ApplyLightAdjustment = false;
  TSGridBandKind Kind = TSGridBandKind::gbkIndicator;

 protected:
  TSGridBand(TSGridBand* AParent, int APosition) : TSGridLayer(AParent, APosition) {}
};

// A row group; children lay out top to bottom, their tops relative to the strip's.
class TSGridStrip : public TSGridLayer {
 public:
  explicit TSGridStrip(TSGrid* AGrid) : TSGridLayer(AGrid) {}

  void ArrangeChildren() override;
  TRect GetBoundsRect() const override;
  void CalcHeight() override;
  void CalcPaintRect() override;
  bool IsFullyVisible() const override;

  int SeparatorHeight = 0;

 protected:
  TSGridStrip(TSGridStrip* AParent, int APosition) : TSGridLayer(AParent, APosition) {}
  void CalcStripPaintRect();
};

// The visible page of one row source: only a page of its RowCount rows exists as children.
class TSGridRowSet : public TSGridStrip {
 public:
  static TSGridRowSet* Create(TSGridStrip* AGridStrip, int APosition, int ARowCount,
                              TSGridLayerOptions AGridLayerOptions, int AHeight);

  void CalcPaintRect() override;
  bool GetCanFocus() const override { return Options.Contains(TSGridLayerOption::gloCanFocus); }
  bool GetCanMark() const override { return Options.Contains(TSGridLayerOption::gloCanMark); }
  bool GetCanSelect() const override { return Options.Contains(TSGridLayerOption::gloCanSelect); }

  int PageSize() const { return FPageSize; }
  int TopRowIndex() const { return Children.empty() ? -1 : Children.front()->Position; }
  TSGridRow* GetGridRow(int ARowIndex) const;
  TSGridRow* Row(int AIndex) const;
  int FocusedRowIndex() const { return FFocusedRowIndex; }
  TSGridRow* FocusedGridRow() const { return FFocusedGridRow; }
  void UpdatePageSize() { FPageSize = GetFullyVisibleChildrenCount(); }

  int RowCount = 0;

 private:
  friend class TSGrid;
  TSGridRowSet(TSGridStrip* AParent, int APosition) : TSGridStrip(AParent, APosition) {}
  int FFocusedRowIndex = 0;
  TSGridRow* FFocusedGridRow = nullptr;
  int FPageSize = 0;
};

class TSGridSector;

// One row of a row set; it owns its sectors.
class TSGridRow : public TSGridStrip {
 public:
  static TSGridRow* Create(TSGridRowSet* AParent, int APosition);
  ~TSGridRow() override;

  void CalcHeight() override;
  void CalcPaintRect() override;
  void Paint() override;
  bool GetCanFocus() const override;

  TSGridRowSet* GridRowSet() const { return static_cast<TSGridRowSet*>(Parent); }
  // Painted selected: a search result, or a selected row of a grid that can select.
  bool IsPaintedSelected() const;

  bool ApplyLightAdjustment = false;
  TSCheckBoxGridCell* CheckBoxGridCell = nullptr;
  std::vector<std::unique_ptr<TSGridSector>> GridSectors;
  int MinHeight = 0;

 private:
  TSGridRow(TSGridRowSet* AParent, int APosition);
  void SortGridSectors();
};

// Where a row meets a band: it owns the cells of that row in that band.
class TSGridSector : public TSGridItem {
 public:
  static TSGridSector* Create(TSGridRow* AGridRow, TSGridBand* AGridBand,
                              TSGridCellStyle* AGridCellStyle);
  ~TSGridSector() override;

  void CalcPaintRect() override;
  void ArrangeGridCells();
  // The parts of the visible area that no cell covers (none for a transparent sector).
  void CalcFillerRects();

  const std::vector<TRect>& FillerRects() const { return FFillerRects; }
  const std::vector<int>& Heights() const { return FHeights; }
  TSGridBand* GridBand() const { return FGridBand; }
  TSGridRow* GridRow() const { return FGridRow; }
  TSGridCell* Cell(int AIndex) const { return GridCells[AIndex].get(); }
  // Widens the paint and visible rectangles to take in a cell's.
  void IncludeCellRects(const TRect& APaintRect, const TRect& AVisibleRect);

  std::vector<std::unique_ptr<TSGridCell>> GridCells;
  TSGridCellStyle* GridCellStyle = nullptr;
  int LastTopPosition = -1;
  int PivotIndex = 0;
  TSGridSectorStates States;

 private:
  TSGridSector(TSGridRow* AGridRow, TSGridBand* AGridBand, TSGridCellStyle* AGridCellStyle);
  std::vector<TRect> FFillerRects;
  std::vector<int> FHeights;
  TSGridBand* FGridBand;
  TSGridRow* FGridRow;
};
