// TSGridStyle: the complete look of a sheet grid, one grid cell style per kind of cell
// (alarm, display, label, title) plus light adjustments and separator widths, prepared
// for one device before a grid is painted.
#pragma once

#include <array>

#include "foundation/gridcellstyle.h"
#include "foundation/list.h"
#include "foundation/style.h"
#include "formats/formattypes.h"

class TSGridStyle : public TSStyle {
  TS_TAGFILE_ABSTRACT_CLASS(TSGridStyle, TSStyle)

 public:
  // The alarm kinds and rows that have alarm styles, in the order they are made.
  static constexpr std::array<TSAlarmKind, 4> AlarmKinds{TSAlarmKind::akLowLow, TSAlarmKind::akLow,
                                                          TSAlarmKind::akHigh, TSAlarmKind::akHighHigh};
  static constexpr std::array<TSGridRowKind, 3> AlarmRowKinds{TSGridRowKind::grkTotals, TSGridRowKind::grkTop,
                                                               TSGridRowKind::grkBottom};
  static constexpr std::array<TSGridRowKind, 4> DisplayRowKinds{TSGridRowKind::grkPivot, TSGridRowKind::grkTotals,
                                                                 TSGridRowKind::grkTop, TSGridRowKind::grkBottom};
  static constexpr int BandCount = static_cast<int>(EnumCount<TSGridBandKind>());
  static constexpr int RowCount = static_cast<int>(EnumCount<TSGridRowKind>());

  TSGridStyle();
  ~TSGridStyle() override;

  qint8 BandLightAdjustment = -6;
  qint32 BandSeparatorWidth = 1;
  qint32 BorderWidth = 1;
  qint8 RowLightAdjustment = 0;
  qint32 RowSeparatorHeight = 1;

  // Every cell style of the grid style in the order made; a style's Id is its position.
  const TSListOf<TSGridCellStyle>& GridCellStyles() const { return FGridCellStyles; }
  // nullptr for a place that has no style (an alarm kind akNone, a pivot row outside the
  // item band, a row without alarm styles).
  TSGridCellStyle* AlarmGridCellStyle(TSAlarmKind AAlarmKind, TSGridRowKind ARowKind) const;
  TSGridCellStyle* DisplayGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const;
  TSGridCellStyle* LabelGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const;
  TSGridCellStyle* TitleGridCellStyle() const { return FTitleGridCellStyle; }

  // Whether cell borders are shared with the neighbouring cells.
  virtual bool CollapseBorders() const { return false; }

  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void Prepare(double AResolution, int APixelsPerInch, int AFontSizeAdjustment, bool AIsOnScreen, bool AClearType,
               bool ACollapseBorders);
  void Unprepare();

 protected:
  // A new cell style appended to GridCellStyles with its position as Id.
  TSGridCellStyle* NewGridCellStyle();
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  // Files made before the custom band existed: the custom band takes the item band's look.
  virtual void FillCustomBandFromItemBand();
  // Reads the cell-style records that follow the current record into AStyle, or into a
  // scratch style that is dropped when there is no such place, so the stream stays in step.
  static void ReadCellStyle(TSTagFile& ATagFile, TSGridCellStyle* AStyle);

 private:
  std::array<std::array<TSGridCellStyle*, 3>, 4> FAlarmGridCellStyles{};
  std::array<std::array<TSGridCellStyle*, 4>, BandCount> FDisplayGridCellStyles{};
  TSListOf<TSGridCellStyle> FGridCellStyles;
  std::array<std::array<TSGridCellStyle*, RowCount>, BandCount> FLabelGridCellStyles{};
  TSGridCellStyle* FTitleGridCellStyle = nullptr;
  // What the current reading found, for the derivations at its end.
  bool FAlarmStylesRead = false;
  bool FCustomBandRead = false;
};

// The alarm styles derived from the primary band's display styles: coloured backgrounds
// (red, orange, light green, green), bold white text, no gradient, not transparent.
void InitAlarmGridCellStyles(TSGridStyle& AGridStyle);
