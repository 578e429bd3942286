// TSAxis, one axis of a chart with axes: the item axis or the value axis of one unit of
// measurement, with its stacking (TSAxisGroup), its scale limits and label format
// (TSAxisScale) and the script that makes its header.
#pragma once

#include <memory>
#include <vector>

#include "foundation/list.h"
#include "formats/formatobject.h"
#include "formats/formattypes.h"
#include "repository/playgroundobject.h"

class TSAxisFormat;
class TSAxisHeaderStyle;
class TSAxisStyle;
class TSChart;
class TSDataFormatter;
class TSDrawAxis;
class TSGridBandTool;
class TSTeeChart;
class TSUnitOfMeasurement;

TS_ENUM(TSAxisGroupKind, agkNone, agkStack, agkStack100)
TS_ENUM(TSAxisGroupOption, agoSide)
using TSAxisGroupOptions = TSSet<TSAxisGroupOption>;
TS_ENUM(TSAxisScaleOption,
        asoCustomLabels, asoCustomLimits, asoCustomMaximum, asoCustomMinimum, asoInverted, asoLogarithmic)
using TSAxisScaleOptions = TSSet<TSAxisScaleOption>;

inline constexpr int AxisGroupFileTag = 116;
inline constexpr int AxisScaleFileTag = 117;
inline constexpr int AxisHeaderScriptFileTag = 118;
inline constexpr int AxisUnitOfMeasurementFileTag = 119;
inline constexpr int AxisGroupKindFileTag = 122;
inline constexpr int AxisGroupOptionsFileTag = 123;
inline constexpr int AxisScaleLabelsDisplayFormatFileTag = 124;
inline constexpr int AxisScaleLabelsIncrementFileTag = 125;
inline constexpr int AxisScaleMaximumFileTag = 126;
inline constexpr int AxisScaleMinimumFileTag = 127;
inline constexpr int AxisScaleOptionsFileTag = 128;

// How the series of an axis stand together: side by side, stacked, or stacked to 100 %.
class TSAxisGroup : public TSFormatObject {
  TS_TAGFILE_CLASS(TSAxisGroup, TSFormatObject)

 public:
  TSAxisGroupKind Kind = TSAxisGroupKind::agkNone;
  TSAxisGroupOptions Options{TSAxisGroupOption::agoSide};

  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The stored scale of an axis: limits, label increment and format, inversion, logarithm.
class TSAxisScale : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSAxisScale, TSPlayGroundObject)

 public:
  explicit TSAxisScale(TSObject* AOwner = nullptr) : TSPlayGroundObject(AOwner) {}
  ~TSAxisScale() override;

  std::unique_ptr<TSPlayGroundString> LabelsDisplayFormatPlayGroundString;
  double LabelsIncrement = 0;
  double Maximum = 0;
  double Minimum = 0;
  TSAxisScaleOptions Options;

  QString LabelsDisplayFormat() const { return GetPlayGroundStringText(LabelsDisplayFormatPlayGroundString.get()); }
  void SetLabelsDisplayFormat(const QString& AValue) { SetPlayGroundText(LabelsDisplayFormatPlayGroundString, AValue); }

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSAxis : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSAxis, TSPlayGroundObject)

 public:
  // With a chart as owner the axis joins (and belongs to) its Axes.
  explicit TSAxis(TSChart* AChart = nullptr);
  ~TSAxis() override;

  // Set by each series build; never stored, so an axis read from a file is the item axis
  // until the next build.
  TSAxisKind FKind = TSAxisKind::akItem;
  TSAxisGroup AxisGroup;
  TSAxisScale AxisScale{this};
  std::unique_ptr<TSScript> HeaderScript;
  // Not owning: the series on this axis in the current build.
  TSList Serieses{false};
  // Not owned: nullptr for the item axis and for the value axis of values without unit.
  TSUnitOfMeasurement* UnitOfMeasurement = nullptr;
  // The value axis of values that have no unit: they never go on the item axis. Not stored:
  // of the axes read without unit, the first is the item axis and a second this one.
  bool NoUnit = false;

  bool IsValueAxis() const { return UnitOfMeasurement || NoUnit; }

  TSAxisKind Kind() const { return FKind; }
  TSChart* Chart() const;
  const TSAxisFormat& AxisFormat() const;
  // The entries of the chart's own look.
  TSAxisStyle& AxisStyle() const;
  TSAxisHeaderStyle& AxisHeaderStyle() const;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  QString GetCaption() const override;
  QString GetDescription() const override;
  void EmptyScriptStack() override;
  void FillScriptStack() override;
  void Clear() override;

  // The caption, or what the header script makes of it.
  QString Header();
  // The format of the value labels. AMasterSeriesFormatters: the data formatters of the
  // chart's master series that stand on this axis, in their order (nullptr for a series
  // without one); the series build hands them over.
  QString LabelsDisplayFormat(const std::vector<const TSDataFormatter*>& AMasterSeriesFormatters) const;
  // The custom label step of a value axis; 0 lets the control choose.
  double LabelsIncrement() const;

  TSDrawAxis* GetChartAxis(const TSTeeChart& ATeeChart) const;
  TSGridBandTool& GetGridBandTool(TSTeeChart& ATeeChart) const;
  void ApplyAxisFormat(TSTeeChart& ATeeChart) const;
  void ApplyAxisStyle(TSTeeChart& ATeeChart);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  // The percentage unit's symbol around AText for a stack-to-100 % group.
  QString WrapStack100(const QString& AText) const;
};

// The format the value labels of an axis share: the first series' value format; a series
// without data formatter gives the unit's, and two series that differ give the unit's
// (empty without unit).
QString CommonSeriesValueFormat(const std::vector<const TSDataFormatter*>& AFormatters,
                                const TSUnitOfMeasurement* AUnitOfMeasurement);
