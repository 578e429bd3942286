// The formats that say how a sheet or a chart is shown and printed apart from its data:
// axis and chart formats, chart layouts with their working buffers, chart report
// formats, sheet and sheet-printout formats, read preferences; and the option helpers.
#pragma once

#include <QSize>

#include <array>
#include <memory>
#include <vector>

#include "foundation/tagfileobject.h"
#include "foundation/types.h"
#include "formats/chartparts.h"
#include "repository/playgroundobject.h"
#include "repository/script.h"

// Versions whose files named some options otherwise.
inline constexpr int Version5000000 = 5000000;
inline constexpr int Version5001000 = 5001000;
inline constexpr int Version5001001 = 5001001;
inline constexpr int Version6000000 = 6000000;
inline constexpr int Version7000000 = 7000000;

// Switches one option: AMode 1 includes it, 0 excludes it, -1 toggles it.
template <TSEnumeration E>
void SetOptionMode(TSSet<E>& AOptions, E AOption, int AMode) {
  if (AMode == -1) AMode = AOptions.Contains(AOption) ? 0 : 1;
  if (AMode == 1) AOptions.Include(AOption);
  else if (AMode == 0) AOptions.Exclude(AOption);
}
void SetChartFormatOption(TSChartFormatOptions& AOptions, TSChartFormatOption AOption, int AMode);
void SetChartLayoutOption(TSChartLayoutOptions& AOptions, TSChartLayoutOption AOption, int AMode);
void SetSheetFormatOption(TSSheetFormatOptions& AOptions, TSSheetFormatOption AOption, int AMode);
void SetSheetPrintoutFormatOption(TSSheetPrintoutFormatOptions& AOptions, TSSheetPrintoutFormatOption AOption, int AMode);
// The sheet-printout option of the same name as a per-layer option.
TSSheetPrintoutFormatOption GetSheetPrintoutFormatOption(TSLayerSheetPrintoutFormatOption AOption);

class TSAxisFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSAxisFormat, TSFormatObject)

 public:
  qint32 MinorGridInterval = 2;
  TSAxisFormatOptions Options{TSAxisFormatOption::afoShowAxis, TSAxisFormatOption::afoShowGrid,
                              TSAxisFormatOption::afoShowLabels, TSAxisFormatOption::afoShowTitle};

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartFormat, TSFormatObject)

 public:
  TSChartFormat();

  qint32 Angle = 0;
  std::array<TSAxisFormat, 3> AxisFormats;
  TSChartKind ChartKind = TSChartKind::ckHorizontal;
  std::array<TSChartTitleFormat, 4> ChartTitleFormats;
  qint32 Depth = 0;
  qint32 Elevation = 0;
  std::array<TSLegendFormat, 2> LegendFormats;
  // Kept up to date by the chart; never stored.
  TSLegendKinds LegendKinds;
  qint32 MinItemSize = 0;
  TSChartFormatOptions Options;
  std::array<TSSeriesMarkFormat, 2> SeriesMarkFormats;
  std::array<TSSeriesFormat, 2> SeriesFormats;

  // The values a new chart starts with (what the user preferences save as the default copy).
  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Per-chart working values of a layout; never stored.
class TSChartLayoutBuffer {
 public:
  TSChartLayoutBuffer();
  std::array<qint32, 3> AxisLabelsAngles{};
  std::array<qint32, 3> AxisLabelsSizes{};
  std::array<double, 3> AxisMaximums{};
  std::array<double, 3> AxisMinimums{};
  qint32 ChartPageSize = -1;
  qint32 UniformPiesRadius = -1;

  void InitAxesLabels();
  void InitAxisLabels(TSAxisKind AAxisKind);
  // Ready for a running minimum and maximum: the minimum starts at the largest double
  // and the maximum at the lowest, so that all-negative data find their maximum.
  void InitAxesLimits();
  void InitUniformPiesRadius() { UniformPiesRadius = -1; }
};

class TSChartLayout : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartLayout, TSFormatObject)

 public:
  std::vector<std::unique_ptr<TSChartLayoutBuffer>> ChartLayoutBuffers;
  qint32 ChartPageSize = 0;
  TSChartLayoutOptions Options;
  QSize PiesPageSize{0, 0};  // columns, rows

  void InitAxesLabels();
  void InitAxisLabels(TSAxisKind AAxisKind);
  void InitAxesLimits();
  void InitUniformPiesRadius();
  // Frees the buffers and makes ACount new ones.
  void InitChartLayoutBuffers(int ACount);
  // False when the pies page already has this size; else stores it and resets every
  // buffer's pie radius.
  bool UpdatePiesPage(int AColumns, int ARows);
  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartReportFormat : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartReportFormat, TSFormatObject)

 public:
  qint32 BitmapPrintQuality = 0;
  TSChartLayout ChartLayout;
  qint8 FontSizeAdjustment = 0;
  QSize GraphPageSize{0, 0};
  qint32 InternalMargin = 0;

  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// Made with an owner, a format binds its scripts to the owner's datamart.
class TSSheetFormat : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSSheetFormat, TSPlayGroundObject)

 public:
  explicit TSSheetFormat(TSObject* AOwner = nullptr);

  std::unique_ptr<TSScript> AggregateTextScript;
  TSColumnHeaderMode DisplayColumnHeaderMode = TSColumnHeaderMode::chmDisplay;
  TSColumnHeaderMode LabelColumnHeaderMode = TSColumnHeaderMode::chmDisplay;
  qint32 MaxCellLinesCount = 0;
  qint32 MaxHeaderLinesCount = 0;
  qint32 MaxTopLevelsCount = 0;
  std::unique_ptr<TSScript> NotAvailableTextScript;
  TSSheetFormatOptions Options;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // Empties the scripts too, so that a copy takes exactly what its image holds.
  void Clear() override;
  void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSheetPrintoutFormat : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSSheetPrintoutFormat, TSPlayGroundObject)

 public:
  explicit TSSheetPrintoutFormat(TSObject* AOwner = nullptr);

  qint32 LevelHeaderIndent = 0;
  std::unique_ptr<TSScript> OmissisTextScript;
  TSSheetPrintoutFormatOptions Options;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override { OmissisTextScript->Clear(); }
  virtual void SetProgramDefaults();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The sheet-printout format of chart reports, with defaults of its own.
class TSChartSheetPrintoutFormat : public TSSheetPrintoutFormat {
  TS_TAGFILE_CLASS(TSChartSheetPrintoutFormat, TSSheetPrintoutFormat)

 public:
  using TSSheetPrintoutFormat::TSSheetPrintoutFormat;
  void SetProgramDefaults() override;
};

class TSReadPrefs : public TSFormatObject {
  TS_TAGFILE_CLASS(TSReadPrefs, TSFormatObject)

 public:
  TSReadMode Mode = TSReadMode::rmAllLevels;
  TSReadOptions Options;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
