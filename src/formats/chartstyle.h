// TSChartStyle, the stored appearance of a chart (the styles of its axes, panel, titles,
// legends, legend items, series, marks and walls, three colours and a palette), kept in
// chart-style files and shared by documents; and TSColorPalette.
#pragma once

#include <QList>

#include <array>
#include <memory>

#include "foundation/style.h"
#include "formats/chartparts.h"

// The series colours of a chart, in order.
class TSColorPalette : public TSFormatObject {
  TS_TAGFILE_CLASS(TSColorPalette, TSFormatObject)

 public:
  QList<TColor> Colors;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartStyle : public TSStyle {
  TS_TAGFILE_CLASS(TSChartStyle, TSStyle)

 public:
  static constexpr int LegendItemSlotCount = 2 * 5 * 4;

  std::array<TSAxisHeaderStyle, 3> AxisHeaderStyles;
  std::array<TSAxisStyle, 3> AxisStyles;
  TSChartPanelStyle ChartPanelStyle;
  std::array<TSChartTitleStyle, 4> ChartTitleStyles;
  TSColorPalette ColorPalette;
  std::array<TColor, EnumCount<TSChartStyleColor>()> Colors{};
  std::array<TSLegendStyle, 2> LegendStyles;
  std::array<TSSeriesMarkStyle, 2> SeriesMarkStyles;
  std::array<TSSeriesStyle, 5> SeriesStyles;
  std::array<TSWallStyle, 3> WallStyles;

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokChartStyle; }

  // Whether such a legend item can have a style of its own.
  static bool HasLegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind, TSLegendItemKind AItemKind);
  static int LegendItemSlot(TSLegendKind ALegendKind, TSSectionKind ASectionKind, TSLegendItemKind AItemKind);
  // The slot's style, created empty when missing.
  TSLegendItemStyle& AcquireLegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind,
                                            TSLegendItemKind AItemKind);
  // nullptr while the slot has none.
  TSLegendItemStyle* LegendItemStyle(TSLegendKind ALegendKind, TSSectionKind ASectionKind,
                                     TSLegendItemKind AItemKind) const;

  // Legend item styles stay (they last as long as the style) but become automatic.
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  std::array<std::unique_ptr<TSLegendItemStyle>, LegendItemSlotCount> FLegendItemStyles;
};
