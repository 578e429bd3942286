// Columns, the leaves of the grid-object tree: the display columns (item, counter and
// quantity columns) that show one display per row of their sector's level, and the label
// column each of them has beside it.
#pragma once

#include <QVariant>

#include <memory>
#include <vector>

#include "formats/formattypes.h"
#include "query/sheetobject.h"

class TSAlarmOption;
class TSColumnOption;
class TSDisplay;
class TSDisplayColumn;
class TSLabelColumn;
class TSLevel;
class TSLevelEntity;
class TSSector;
class TSSlice;
class TSUnitOfMeasurement;
enum class TSLowerLevelKind : int;

class TSColumn : public TSBandObject {
 public:
  // The slice's columns take the new column; its Id is its position there.
  explicit TSColumn(TSSlice* ASlice);

  TSColumnOption* ColumnOption = nullptr;  // one of the customization's
  TSSlice* Slice;

  TSSector* GetSector() const { return FSector; }
  // Leaves the old sector (and its level's display columns) for the new one; both
  // sectors recompute their side mode.
  void SetSector(TSSector* ASector);
  virtual TSColumnKind GetKind() const = 0;
  virtual TSDisplayColumn* GetDisplayColumn() const = 0;
  virtual TSLabelColumn* GetLabelColumn() const = 0;
  virtual bool IsDisplayColumn() const { return false; }
  virtual TSUnitOfMeasurement* GetUnitOfMeasurement() const { return nullptr; }
  // The level entity of the block of the display column's display.
  TSLevelEntity* GetLevelEntity() const;
  TSLevel* GetLevel() const;
  // The text of the cell on the current row.
  virtual QString GetText() = 0;

  TSBand* GetBand() const override;
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSection* GetSection() const override;
  TSSheet* GetSheet() const override;
  bool GetVisible() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokColumn; }
  bool CanShowHeader() const;
  bool IsOnPivotColumns() const;
  bool IsOnPivotRows() const;
  TSSheetStyle* GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const override;
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  // The option's width; a slice that was sized to its texts is not any more.
  void SetGridWidth(qint32 AWidth) override;
  void InvalidateGridWidth() override;
  void InvalidatePrintoutWidth() override;
  void UpdateVisibleColumns() override;
  void VisibleChanged() override;
  void FillScriptStack() override;
  void EmptyScriptStack() override;

 private:
  TSSector* FSector = nullptr;
};

class TSDisplayColumn : public TSColumn {
 public:
  TSDisplayColumn(TSSlice* ASlice, TSDisplay* ADisplay) : TSColumn(ASlice), Display(ADisplay) {}

  TSDisplay* Display;  // not owned

  TSDisplayColumn* GetDisplayColumn() const override { return const_cast<TSDisplayColumn*>(this); }
  TSLabelColumn* GetLabelColumn() const override { return FLabelColumn; }
  void SetLabelColumn(TSLabelColumn* AColumn) { FLabelColumn = AColumn; }
  bool IsDisplayColumn() const override { return true; }
  TSColumnKind GetKind() const override;
  QString GetDefaultHeader() const override;
  virtual QString GetDefaultColumnHeader(TSColumnHeaderMode AMode) const = 0;
  // The display column and its label column find or make their options.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;
  // Chooses how texts are made: empty for blanked or empty displays, the not-available
  // text for displays that have no value here, the display's text otherwise.
  void UpdateGetText();
  QString GetText() override;
  QString GetNotAvailableText();
  virtual QString GetDisplayText() = 0;
  // How the column's values line up when their style leaves it to the column.
  virtual TSHorizontalAlignment GetDefaultHorizontalAlignment() const { return TSHorizontalAlignment::haLeft; }
  // The value for exports; empty for displays without a value here.
  virtual QVariant AsVariant(TSExportFormatOptions AExportFormatOptions);
  // The last visible display column of a slice cannot be hidden.
  bool CanHide() const override;
  bool CanList() const;
  virtual bool CanSort() const;
  virtual bool CanAlarm() const { return false; }
  virtual bool CanCompareDelta() const { return false; }
  // AHeader with the descriptions of the levels below when verbose level headers are on,
  // else with ASuffix.
  QString AddLevelsDescription(const QString& AHeader, TSLowerLevelKind ALowerLevelKind,
                               const QString& ASuffix) const;
  // The label column and every other sharing column of the slice take the option.
  void ShareColumnOption();

 protected:
  void FetchWithPackStates();

 private:
  enum class TSTextKind { tkEmpty, tkNotAvailable, tkDisplay };
  TSTextKind FTextKind = TSTextKind::tkDisplay;
  TSLabelColumn* FLabelColumn = nullptr;
};

class TSLabelColumn : public TSColumn {
 public:
  TSLabelColumn(TSSlice* ASlice, TSDisplayColumn* ADisplayColumn) : TSColumn(ASlice), FDisplayColumn(ADisplayColumn) {}

  QString GetCaption() const override;
  QString GetDescription() const override;
  TSColumnKind GetKind() const override;
  QString GetDefaultHeader() const override;
  bool GetHeaderVisible() const override { return false; }
  bool GetVisible() const override;
  TSDisplayColumn* GetDisplayColumn() const override { return FDisplayColumn; }
  void SetDisplayColumn(TSDisplayColumn* AColumn) { FDisplayColumn = AColumn; }
  TSLabelColumn* GetLabelColumn() const override { return const_cast<TSLabelColumn*>(this); }
  // The label of its display column: that column's header.
  QString GetText() override { return GetHeader(); }

 private:
  TSDisplayColumn* FDisplayColumn;
};

class TSItemColumn : public TSDisplayColumn {
 public:
  using TSDisplayColumn::TSDisplayColumn;
  QString GetCaption() const override;
  QString GetDescription() const override;
  QString GetDefaultColumnHeader(TSColumnHeaderMode AMode) const override;
  // The aggregate text on the level's pack row, else the display's text.
  QString GetDisplayText() override;
  QString GetAggregateText();
  QVariant AsVariant(TSExportFormatOptions AExportFormatOptions) override;
};

class TSCounterColumn : public TSDisplayColumn {
 public:
  using TSDisplayColumn::TSDisplayColumn;
  QString GetCaption() const override;
  QString GetDescription() const override { return GetCaption(); }
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override;
  QString GetDefaultColumnHeader(TSColumnHeaderMode AMode) const override;
  QString GetDisplayText() override;
  TSHorizontalAlignment GetDefaultHorizontalAlignment() const override { return TSHorizontalAlignment::haRight; }
};

class TSQuantityColumn : public TSDisplayColumn {
 public:
  using TSDisplayColumn::TSDisplayColumn;
  ~TSQuantityColumn() override;

  TSAlarmOption* AlarmOption = nullptr;  // one of its level option's

  QString GetCaption() const override;
  QString GetDescription() const override;
  TSUnitOfMeasurement* GetUnitOfMeasurement() const override;
  QString GetDefaultColumnHeader(TSColumnHeaderMode AMode) const override;
  QString GetDisplayText() override;
  TSHorizontalAlignment GetDefaultHorizontalAlignment() const override { return TSHorizontalAlignment::haRight; }
  bool CanChart() const override;
  bool CanSort() const override;
  bool CanAlarm() const override;
  bool CanCompareDelta() const override;
  // The column's alarm option, made in its level option when missing.
  TSAlarmOption* AcquireAlarmOption();
  // Rebuilds the alarm limits in the value's data unit and the thresholds' formatters.
  void UpdateAlarmOption();
  // The cell text and the alarm kind of the first limit the value passes.
  QString GetAlarmText(TSAlarmKind& AAlarmKind);
};

// The column's option brings the number formats of its columns' fetchers into line with
// its unit: the first display of a kind that can go below zero gives a bare default format
// its sign pattern.
void UpdateColumnOptionFormatters(TSDisplayColumn& AColumn);
// Shows or hides the column's option; a column shown for the first time, or while Ctrl is
// held, is placed after the others of its slice, its label column beside it.
void SetColumnVisible(TSDisplayColumn& AColumn, bool AVisible);

// The language strings of the sheet's data warehouse (the Italian ones without it).
const TSSystemStringArray& SheetSystemStrings(const TSSheetObject* AObject);
