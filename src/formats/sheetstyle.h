// The two concrete grid styles: TSSheetStyle (a sheet on screen) and TSSheetPrintoutStyle
// (a sheet on paper), the derivation of the one from the other, and
// TSPrinterExtentSheetStyle, which keeps the roomiest cell styles of several printout styles.
#pragma once

#include "formats/gridstyle.h"

class TSSheetPrintoutStyle;

class TSSheetStyle : public TSGridStyle {
  TS_TAGFILE_CLASS(TSSheetStyle, TSGridStyle)

 public:
  TSSheetStyle();

  std::array<TColor, EnumCount<TSSheetStyleColor>()> Colors{};
  // How many sheet-style options of a customization use the style; never stored.
  qint32 ClientCounter = 0;
  // Read from older files only.
  QString HTMTag;
  TSSheetStyleOptions Options;
  // The printout style last linked by UpdateSheetPrintoutStyle; not owned.
  TSSheetPrintoutStyle* SheetPrintoutStyle = nullptr;

  TSGridCellStyle* LevelLabelGridCellStyle() const { return FLevelLabelGridCellStyle; }
  TColor Color(TSSheetStyleColor AColor) const { return Colors[Ord(AColor)]; }
  void SetColor(TSSheetStyleColor AColor, TColor AValue) { Colors[Ord(AColor)] = AValue; }

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokSheetStyle; }
  bool CollapseBorders() const override { return Options.Contains(TSSheetStyleOption::ssoCollapseBorders); }
  // Makes the printout style look like the sheet; with ADoLink remembers it. Nothing for nullptr.
  void UpdateSheetPrintoutStyle(TSSheetPrintoutStyle* ASheetPrintoutStyle, bool ADoLink);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSGridCellStyle* FLevelLabelGridCellStyle = nullptr;
};

class TSSheetPrintoutStyle : public TSGridStyle {
  TS_TAGFILE_CLASS(TSSheetPrintoutStyle, TSGridStyle)

 public:
  // The bands and rows that have head styles.
  static constexpr std::array<TSGridBandKind, 2> HeadBandKinds{TSGridBandKind::gbkIndicator, TSGridBandKind::gbkItem};
  static constexpr std::array<TSGridRowKind, 3> HeadRowKinds{TSGridRowKind::grkSliceHeader,
                                                              TSGridRowKind::grkColumnHeader, TSGridRowKind::grkTop};
  // Files of this version or older kept one separator height for all separators.
  static constexpr int LegacySeparatorVersion = 6999999;

  TSSheetPrintoutStyle();

  qint32 BlockSeparatorHeight = 4;
  qint32 BodySeparatorHeight = 4;
  qint32 BodyTotalSeparatorHeight = 1;
  qint32 HeadSeparatorHeight = 8;
  qint32 HeadTotalSeparatorHeight = 4;
  TSSheetPrintoutStyleOptions Options;

  // nullptr for a band or row without a head style.
  TSGridCellStyle* HeadGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const;

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokSheetPrintoutStyle; }
  bool CollapseBorders() const override { return Options.Contains(TSSheetPrintoutStyleOption::rsoCollapseBorders); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  void FillCustomBandFromItemBand() override;

 private:
  std::array<std::array<TSGridCellStyle*, 3>, 2> FHeadGridCellStyles{};
};

// For several printout styles, the cell style of each place that needs the most room on
// the printer; it holds references to cell styles that the printout styles own.
class TSPrinterExtentSheetStyle {
 public:
  std::array<std::array<const TSGridCellStyle*, 3>, 4> AlarmGridCellStyles{};
  std::array<std::array<const TSGridCellStyle*, 4>, TSGridStyle::BandCount> DisplayGridCellStyles{};
  std::array<std::array<const TSGridCellStyle*, 3>, 2> HeadGridCellStyles{};
  std::array<std::array<const TSGridCellStyle*, TSGridStyle::RowCount>, TSGridStyle::BandCount> LabelGridCellStyles{};

  void AssignPrinterExtentSheetStyle(const TSPrinterExtentSheetStyle& APrinterExtentSheetStyle);
  void AssignSheetPrintoutStyle(const TSSheetPrintoutStyle& ASheetPrintoutStyle);
  void ComparePrinterExtentSheetStyle(TSExtentKind AExtentKind, const TSPrinterExtentSheetStyle& APrinterExtentSheetStyle);
  void CompareSheetPrintoutStyle(TSExtentKind AExtentKind, const TSSheetPrintoutStyle& ASheetPrintoutStyle);
};

// The room a prepared cell style needs on the printer in one direction: margins plus the
// font's printer extent; -1 for a missing or unprepared style.
int PrinterExtent(const TSGridCellStyle* AStyle, TSExtentKind AExtentKind);

// Styles of older files showed not-marked text in a colour that later became grey 96:
// when that colour makes the style equal to a registered sheet style, it is kept.
void RepairLegacySheetStyleColor(TSSheetStyle& ASheetStyle);
