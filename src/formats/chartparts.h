// The looks (styles) and contents (formats) of the parts of a chart, in their stored
// form: axes, axis headers, panel, titles, legends, legend items, walls, series and
// series marks; and the conversions of the chart vocabulary.
#pragma once

#include <QList>

#include <array>

#include "foundation/color.h"
#include "foundation/gridcellstyle.h"
#include "formats/chartelements.h"

TSChartSeriesKind ChartSeriesStyleToKind(TSChartSeriesStyle AStyle);
TSChartSeriesFamily ChartSeriesStyleToFamily(TSChartSeriesStyle AStyle);
QList<TSChartSeriesStyle> ChartKindToSeriesStyles(TSChartKind AKind);

class TSAxisStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSAxisStyle, TSFormatObject)

 public:
  TSAxisStyle();
  qint32 AxisMargin = 4;
  TSChartPen AxisPen;
  TSChartGrid Grid;
  TSChartGridBand GridBand;
  TSChartFont LabelsFont;
  qint32 LabelsMargin = 4;
  TSChartGrid MinorGrid;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSAxisHeaderStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSAxisHeaderStyle, TSFormatObject)

 public:
  TSChartFont TitleFont;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartPanelStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartPanelStyle, TSFormatObject)

 public:
  TSChartPen Border;
  TSMargins Margins{8, 8, 8, 8};
  TSChartShadow Shadow;
  TSWallPaper WallPaper;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartTitleStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartTitleStyle, TSFormatObject)

 public:
  TSChartTitle ChartTitle;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartTitleFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartTitleFormat, TSFormatObject)

 public:
  TSHorizontalAlignment HorizontalAlignment = TSHorizontalAlignment::haCenter;
  TSChartTitleFormatOptions Options;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSLegendItemsFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSLegendItemsFormat, TSFormatObject)

 public:
  TSLegendItemKinds LegendItemKinds;
  TSLegendItemDataKind LegendItemDataKind = TSLegendItemDataKind::lidkOnColumns;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSLegendFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSLegendFormat, TSFormatObject)

 public:
  // The items the chart chooses itself; filled by the chart, never stored.
  TSLegendItemsFormat AutomaticLegendItemsFormat;
  TSLegendAlignment Alignment = TSLegendAlignment::lgaLeft;
  TSLegendItemsFormat CustomLegendItemsFormat;
  TSHorizontalAlignment HorizontalAlignment = TSHorizontalAlignment::haLeft;
  TSLegendFormatOptions Options;
  TSVerticalAlignment VerticalAlignment = TSVerticalAlignment::vaTop;

  TSLegendKind LegendKind() const { return FLegendKind; }
  // Stores the kind and resets the placement to the kind's own; owners set it right
  // after construction, before reading.
  void SetLegendKind(TSLegendKind AValue);
  // The custom items when the user chose them, else the automatic ones.
  const TSLegendItemsFormat& LegendItemsFormat() const;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSLegendKind FLegendKind = TSLegendKind::lkChart;
};

class TSLegendStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSLegendStyle, TSFormatObject)

 public:
  TSMargins Margins{4, 4, 4, 4};
  TSChartShape Shape;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The look of the items of a legend as a grid cell style; without one of its own the
// style is automatic (osAutomatic) and the chart derives it from the sheet.
class TSLegendItemStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSLegendItemStyle, TSFormatObject)

 public:
  TSLegendItemStyle() { SetState(TSObjectState::osAutomatic, true); }
  std::unique_ptr<TSGridCellStyle> GridCellStyle;

  TSGridCellStyle& AcquireGridCellStyle();
  // Automatic again; the cell style is kept for a later acquisition.
  void Clear() override { SetState(TSObjectState::osAutomatic, true); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSWallStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSWallStyle, TSFormatObject)

 public:
  TSChartBackground Background;
  TSChartPen Border;
  qint32 Transparency = 0;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSeriesMarkFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSeriesMarkFormat, TSFormatObject)

 public:
  TSSeriesMarkKind SeriesMarkKind = TSSeriesMarkKind::smkAbs;
  TSSeriesMarkFormatOptions Options;

  // Marks that show the item can be sorted by it.
  bool CanSort() const;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSeriesMarkStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSeriesMarkStyle, TSFormatObject)

 public:
  TSChartCallout Callout;
  TSChartFont ChartFont;
  TColor CustomColor = clCream;
  TSSeriesMarkStyleOptions Options;
  TSChartShape Shape;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSeriesFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSeriesFormat, TSFormatObject)

 public:
  qint32 MinorTicksInterval = 2;
  TSSeriesFormatOptions Options;
  // Not owned, never stored.
  TSSeriesMarkFormat* SeriesMarkFormat = nullptr;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSeriesStyle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSSeriesStyle, TSFormatObject)

 public:
  TSSeriesStyle();
  TColor AutomaticColor = clNone;
  TSChartBackground Background;
  qint32 BarDepthPercent = 50;
  qint32 BarOffsetPercent = 0;
  TSBarSeriesStyle BarSeriesStyle = TSBarSeriesStyle::bssBar;
  qint32 BarWidthPercent = 70;
  TSChartPen BorderPen;
  std::array<bool, EnumCount<TSChartSeriesFamily>()> ColorEachPoint{false, true};
  TColor CustomColor = clNone;
  TSChartPen LinePen;
  TSMargins Margins{16, 16, 16, 16};
  TSChartPointer Pointer;
  TSChartShadow Shadow;
  qint32 Transparency = 0;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
