// TSChart, the chart of one response sheet: its stored settings (format, layout, look,
// axes, title scripts, primary unit) and the state of the current build. It never draws:
// every operation that shows something takes the chart control, so the sheet window and a
// chart printout can each drive a control of their own from the same model.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include <vector>

#include "charts/legend.h"
#include "foundation/list.h"
#include "formats/formattypes.h"
#include "query/protectedobject.h"

class TSAxis;
class QPainter;
class QPoint;
class QRect;
class TSChartFormat;
struct TSChartPrepareRun;
class TSGridCellPainter;
class TSGridCellStyle;
class TSLegendItem;
class TSSheetPrintoutLook;
class TSChartLayout;
class TSChartLook;
class TSDrawAxis;
class TSLevel;
class TSResponseSheet;
class TSScript;
class TSSeries;
class TSSeriesOption;
class TSTagFileRecords;
class TSTeeChart;
class TSTextMeasurer;
class TSUnitOfMeasurement;

inline constexpr int ChartAxisFileTag = 168;
inline constexpr int ChartFormatFileTag = 169;
inline constexpr int ChartLookFileTag = 170;
inline constexpr int ChartPrimaryUnitOfMeasurementFileTag = 171;
inline constexpr int ChartTitleScriptFileTag = 172;
inline constexpr int ChartLayoutFileTag = 1125;
inline constexpr int ChartReportFileTag = 1126;
// The class of the chart's report, which the printing library registers.
inline constexpr QStringView ChartReportClassName = u"TSChartReport";
// Files before this version stored only what differed from the user's defaults.
inline constexpr int ChartDefaultsFileFormatVersion = 7001004;

class TSChart : public TSProtectedObject {
  TS_TAGFILE_CLASS(TSChart, TSProtectedObject)

 public:
  explicit TSChart(TSResponseSheet* AResponseSheet = nullptr);
  ~TSChart() override;

  // Owning: the axes in use; an axis made with the chart as owner joins it.
  TSList Axes{true};
  std::unique_ptr<TSChartFormat> ChartFormat;
  std::unique_ptr<TSChartLayout> ChartLayout;
  std::unique_ptr<TSChartLook> ChartLook;
  // The chart legend and the series legend.
  std::array<TSLegend, 2> Legends{TSLegend(this, TSLegendKind::lkChart), TSLegend(this, TSLegendKind::lkSerieses)};
  // The chart's print settings: the chart report (a class of the printing library, read
  // through its registered name), or, in a program without that library, the report's
  // records kept as read and written back unchanged.
  std::unique_ptr<TSProtectedObject> ChartReport;
  std::unique_ptr<TSTagFileRecords> ChartReportRecords;
  // Not owned: the level shown.
  TSLevel* CurrentLevel = nullptr;
  // Not owning: the master series of the current build (sheet objects of the sheet), in
  // the order of their options' positions.
  TSList MasterSerieses{false};
  // Not owned: the unit of the primary value axis.
  TSUnitOfMeasurement* PrimaryUnitOfMeasurement = nullptr;
  std::array<std::unique_ptr<TSScript>, EnumCount<TSChartTitleKind>()> TitleScripts;
  // Not owning: the visible series options of the current build, in position order.
  TSList VisibleSeriesOptions{false};
  // Measures the legend items' texts by their grid cell style; empty: with the painters'
  // own grid fonts. Tests give a fixed measurer.
  std::function<const TSTextMeasurer&(const TSGridCellStyle*)> LegendMeasurerOf;

  TSChartKind Kind() const;
  TSResponseSheet* ResponseSheet() const;
  int VisibleSectionCount() const;
  int VisibleSeriesCount() const { return VisibleSeriesOptions.Count(); }

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  QString ClassCaption() const override { return QStringLiteral("Grafico"); }
  TSProtectionFamily ProtectionFamily() const override { return TSProtectionFamily::prfChart; }
  int ProtectionImageIndex() const override { return 3; }
  void EmptyScriptStack() override;
  void FillScriptStack() override;
  void Clear() override;

  // ---- the owned settings, made when missing
  TSChartFormat* AcquireChartFormat(bool ASetDefault);
  TSChartLayout* AcquireChartLayout(bool ASetDefault);
  TSChartLook* AcquireChartLook(bool ASetDefault);
  // The axis of the unit, made when missing (nullptr: the item axis).
  TSAxis* AcquireAxis(TSUnitOfMeasurement* AUnitOfMeasurement);
  // The value axis of a slice's unit. Values without unit get a value axis of their own:
  // they never go on the item axis, and "no unit" counts as one unit.
  TSAxis* AcquireValueAxis(TSUnitOfMeasurement* AUnitOfMeasurement);
  // The value axis of a unit (nullptr: the axis of values without unit), nullptr when none.
  TSAxis* ValueAxisByUnitOfMeasurement(const TSUnitOfMeasurement* AUnitOfMeasurement) const;
  // The axis of the unit (nullptr: the item axis), nullptr when none.
  TSAxis* AxisByUnitOfMeasurement(const TSUnitOfMeasurement* AUnitOfMeasurement) const;
  // The axis that drives a control axis (the one a user clicked), nullptr when none.
  TSAxis* AxisByChartAxis(const TSTeeChart& ATeeChart, const TSDrawAxis* AChartAxis) const;
  TSAxis* Axis(int AIndex) const;

  // ---- queries
  bool HasAxes() const;
  bool IsGaugesKind() const { return false; }
  bool HasOneChartSeriesPerItem() const;
  bool CanDrillDown() const;
  QString GetTitle(TSChartTitleKind AChartTitleKind);

  // ---- applying the settings to a control
  void InitTeeChart(TSTeeChart& ATeeChart, TSChartLayout* AChartLayout, TSChartLook* AChartLook);
  void ApplyChartFormat(TSTeeChart& ATeeChart, bool ApplyChartPartFormats);
  void ApplyChartLook(TSTeeChart& ATeeChart);
  void ApplyChartTitleFormat(TSTeeChart& ATeeChart, TSChartTitleKind AChartTitleKind) const;
  void ApplyChartTitleStyle(TSTeeChart& ATeeChart, TSChartTitleKind AChartTitleKind) const;
  void UpdateLegendKinds();

  // ---- building the control's series from the sheet's slices
  // Chooses the series shown (at most two units on axes, one series in pivot mode, the
  // first chartable slice when none), their axes, order and colours, and makes their
  // control series; the options change with it. Leaves every update action but the
  // search pending.
  void UpdateChartSerieses(TSTeeChart& ATeeChart);
  // Stacks the series' control series as its axis group says.
  void UpdateSeriesGroupKind(TSTeeChart& ATeeChart, TSSeries& ASeries);
  // The master series show the columns of ACurrentLevel (a drill-down level); nullptr
  // ends drilling down.
  void SetCurrentLevel(TSTeeChart& ATeeChart, TSLevel* ACurrentLevel);

  // ---- the chart's own legends; the control frames the chart legend, the chart lays its
  // items out and paints them
  // Measures the items (ACalcTextExtents), sizes the legend (ACalcLegendRect) and places
  // the items of its shown page (DoAddLegendItems) in the control's layout of the kind.
  void UpdateLegend(TSTeeChart& ATeeChart, TSLegendKind ALegendKind, const QRect& ACanvasRect,
                    bool ACalcTextExtents, bool ACalcLegendRect, bool DoAddLegendItems);
  // Handlers InitTeeChart installs on the control: the chart legend's place, the settings
  // of a drawing, and the legend items painted over the drawn chart.
  void TeeChartGetLegendRect(const TSTeeChart& ATeeChart, QRect& ARect);
  void TeeChartBeforeDrawChart(TSTeeChart& ATeeChart);
  void TeeChartAfterDraw(TSTeeChart& ATeeChart, QPainter& APainter);
  // The legend item styles of the control's look from the sheet's look, or, on a printing
  // control, from the printout look unless it is automatic; their painters prepared.
  void ApplySheetLook(TSTeeChart& ATeeChart, const TSSheetPrintoutLook* ASheetPrintoutLook = nullptr);
  // The painter of a legend item kind on the control, nullptr without a prepared style.
  TSGridCellPainter* LegendItemPainter(const TSTeeChart& ATeeChart, TSLegendKind ALegendKind,
                                       TSSectionKind ASectionKind, TSLegendItemKind AItemKind) const;
  void PaintLegendItem(const TSTeeChart& ATeeChart, const TSLegendItem& AItem, QPainter& APainter,
                       QPoint AOffset) const;

  // ---- filling and laying the control out
  // Does what the control's pending update actions ask (points of the level's rows,
  // scales, item and pie pages, legends) and leaves none pending, also when it fails.
  void PrepareTeeChart(TSTeeChart& ATeeChart, TSLevel* ACurrentLevel);
  // Shows the items AMinimum to AMaximum (axes) or the pies from row AMinimum.
  void UpdateTeeChartPage(TSTeeChart& ATeeChart, int AMinimum, int AMaximum);
  // The chart uses transparency, textures or pictures that a metafile cannot hold.
  bool PrintAsBitmap();

  // The page of item pages: how many items a page shows, the step between labelled items
  // and the labels' angle, for AItemsToFit items along AExtent pixels.
  struct TSItemPage {
    int PageSize = 1;
    int Step = 1;
    int Angle = 0;
  };
  static TSItemPage ComputeItemPage(int AItemsToFit, int AExtent, int AItemSize, int AWidestLabel,
                                    int ATallestLabel, bool AVertical, bool ABestPageSize);

  // The positions the visible options hold now, in list order, go to the options of
  // ASortedList in its order.
  void UpdateVisibleSeriesOptionsOrder(const TSList& ASortedList);

  // Reads the layout or report record that older files kept in the sheet's record.
  void ReadLegacySheetRecord(TSTagFile& ATagFile, int ASheetFileTag);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  void InternalClose() override;

 private:
  void AddChartSerieses(TSTeeChart& ATeeChart, TSSeries& ASeries, TSChartSeriesStyle AChartSeriesStyle,
                        bool AIsPrimary);
  // The next free palette colour, taken; with none free, the palette entry at the
  // option's place among the options of the build.
  TColor TakePaletteColor(TSTeeChart& ATeeChart, const TSSeriesOption* AOption);

  // The options of the series build under way, in position order.
  std::vector<TSSeriesOption*> FBuildSeriesOptions;
  // The texts of the point numbers 1, 2, ..., made once: the item of a point labelled by
  // its number shares its text, and a preparation finds it unchanged without reading it.
  QStringList FPointNumberTexts;

  void ReadTitleScript(TSTagFile& ATagFile);
  // Steps of PrepareTeeChart; LoadTeeChartPoints answers whether any row counted.
  bool LoadTeeChartPoints(TSChartPrepareRun& ARun);
  void PrepareTeeChartScales(TSChartPrepareRun& ARun);
  void PrepareTeeChartItemPages(TSChartPrepareRun& ARun);
  void PrepareTeeChartAxesPage(TSChartPrepareRun& ARun);
  void PrepareTeeChartPies(TSChartPrepareRun& ARun);
  // AWidestLabel: the widest label text when known (-1: measured here).
  void SizeTeeChartAxisLabels(TSChartPrepareRun& ARun, TSAxisKind AAxisKind, int AWidestLabel = -1);
  // Shows the item page holding APointIndex.
  void ShowTeeChartPage(TSTeeChart& ATeeChart, int APointIndex, bool ARefreshLegend);
  QString GetBaseTitle(TSChartTitleKind AChartTitleKind) const;
};

// The chart of a response sheet, nullptr while it has none.
TSChart* GetChart(const TSResponseSheet& AResponseSheet);
// The series option of a master series, nullptr when it has none.
TSSeriesOption* GetMasterSeriesOption(const TSObject* AMasterSeries);
