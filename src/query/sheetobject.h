// The bases of the grid-object tree of a sheet: the sheet object (visible through its
// option), the grid object with its printed width, the band object with its width on the
// screen, header and style, and the grid band object that the grid shows as bands.
#pragma once

#include <QString>

#include <vector>

#include "formats/formattypes.h"
#include "foundation/codeobject.h"

class TSBand;
class TSBandObjectOption;
class TSGridBand;
class TSItemOption;
class TSSection;
class TSSheet;
class TSSheetObjectOption;
class TSSheetStyle;

// The shares of AIncrement for objects of the given printed widths, which sum to ATotal:
// in proportion to each width (equal shares while ATotal is below 1), truncated, the last
// taking what remains.
std::vector<qint32> SharePrintoutIncrement(const std::vector<qint32>& AWidths, qint32 ATotal, qint32 AIncrement);

class TSSheetObject : public TSCaptionObject {
 public:
  virtual bool GetIsOnPivot() const { return false; }
  virtual bool GetIsOnSide() const { return false; }
  virtual TSSheet* GetSheet() const = 0;
  virtual TSSheetObjectOption* GetSheetObjectOption() const { return nullptr; }
  // The option's visible flag; false without option.
  virtual bool GetVisible() const;
  virtual TSSheetObjectKind SheetObjectKind() const = 0;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

class TSGridObject : public TSSheetObject {
 public:
  qint32 Id = 0;  // the position in the parent's list

  virtual void CalcPrintoutWidth() {}
  virtual qint32 GetPrintoutLeft() const { return FPrintoutLeft; }
  void SetPrintoutLeft(qint32 AValue) { FPrintoutLeft = AValue; }
  // The cached printed width, computed when invalid.
  virtual qint32 GetPrintoutWidth();
  // Widens the object on paper by AIncrement.
  virtual void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) = 0;
  virtual void InvalidatePrintoutWidth() { FPrintoutWidth = -1; }

 protected:
  qint32 FPrintoutLeft = 0;
  qint32 FPrintoutWidth = -1;  // -1: not computed
};

class TSBandObject : public TSGridObject {
 public:
  virtual void CalcGridWidth() {}
  virtual TSBand* GetBand() const = 0;
  virtual TSBandObjectOption* GetBandObjectOption() const { return nullptr; }
  virtual QString GetDefaultHeader() const { return GetCaption(); }
  // The cached width on the screen, computed when invalid.
  virtual qint32 GetGridWidth();
  // The default header, transformed by the option's header script when it has one.
  virtual QString GetHeader();
  virtual bool GetHeaderVisible() const;
  virtual TSSection* GetSection() const { return nullptr; }
  virtual void SetGridWidth(qint32 AWidth) = 0;
  virtual TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit);
  virtual bool CanChart() const { return false; }
  virtual bool CanHide() const { return true; }
  virtual bool CanHideHeader() const { return true; }
  virtual TSSheetStyle* GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const;
  virtual void InvalidateGridWidth() { FGridWidth = -1; }
  virtual void UpdateVisibleColumns() {}
  virtual void VisibleChanged() { InvalidateGridWidth(); }

  qint32 GetGridLeft() const { return FGridLeft; }
  void SetGridLeft(qint32 AValue) { FGridLeft = AValue; }
  // The sheet is in pivot mode and the object lies in its data band.
  bool GetIsOnPivot() const override;
  TSSheetObjectOption* GetSheetObjectOption() const override;

 protected:
  qint32 FGridLeft = 0;
  qint32 FGridWidth = -1;  // -1: not computed
};

// A band object the grid shows as bands of its own. The grid bands are the grid's; the
// model only keeps them, one per pivot index the views show, and never looks inside.
class TSGridBandObject : public TSBandObject {
 public:
  virtual void ClearGridBands() { FGridBands.clear(); }
  // Recomputes the option's visibility from the children.
  virtual void CheckVisibility() = 0;
  virtual void ForceVisibility() = 0;
  void AppendGridBand(TSGridBand* AGridBand) { FGridBands.push_back(AGridBand); }
  // The grid band of a pivot index; nullptr for one the views do not show.
  TSGridBand* GetGridBand(int AIndex) const;
  int GridBandCount() const { return int(FGridBands.size()); }

 protected:
  std::vector<TSGridBand*> FGridBands;  // not owned
};
