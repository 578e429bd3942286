// TSSeries: one chart series of a slice, for one chartable display column: the data
// series that carries the column's values, or a series the chart derives from it
// (cumulative, average, moving average, curve fitting, momentum, trend). The series
// stands on its option in the customization while the sheet is open; the chart library
// draws it, and keeps here which of its control's series it made for it.
#pragma once

#include <QRect>

#include <vector>

#include "foundation/types.h"
#include "query/sheetobject.h"

class TSDisplayColumn;
class TSProtectedObject;
class TSSeriesOption;
class TSSlice;

class TSSeries : public TSSheetObject {
 public:
  // The slice's Serieses take (and own) the new series.
  TSSeries(TSSlice* ASlice, TSSeriesKind AKind);
  // The option and the master series forget the series.
  ~TSSeries() override;

  // The positions, in the chart control's series list, of the control series made for
  // this series (one per pivot column).
  std::vector<int> ChartSeriesIndexes;
  // Not owned: the chart's axis the series stands on in the current build (a TSAxis of
  // the chart library); nullptr in pie charts.
  TSCaptionObject* Axis = nullptr;
  TSDisplayColumn* DisplayColumn = nullptr;  // not owned
  TSSeriesKind Kind;
  QRect LegendRect;
  // The data series a derived series is computed from; nullptr for a data series.
  TSSeries* MasterSeries = nullptr;
  TSSeriesOption* SeriesOption = nullptr;  // one of the customization's
  // Not owned: the derived series of a data series.
  std::vector<TSSeries*> SlaveSerieses;
  TSSlice* Slice;

  // The chart of the series' response sheet; nullptr while it has none.
  TSProtectedObject* Chart() const;
  int ChartSeriesCount() const { return static_cast<int>(ChartSeriesIndexes.size()); }
  bool HasChartSerieses() const { return !ChartSeriesIndexes.empty(); }
  void ClearChartSerieses() { ChartSeriesIndexes.clear(); }

  // The data warehouse's name of the series kind.
  QString GetCaption() const override;
  // A data series: the slice's description; a derived one: its caption joined to it.
  QString GetDescription() const override;
  void EmptyScriptStack() override;
  void FillScriptStack() override;
  TSSheet* GetSheet() const override;
  TSSheetObjectOption* GetSheetObjectOption() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSeries; }
  // Links the series and AOption to each other (nullptr unlinks).
  void SetSeriesOption(TSSeriesOption* AOption);

 private:
  // Installs, before any series exists, how an option that goes unlinks its series.
  struct TSSeriesOptionUnlinkInstaller {
    TSSeriesOptionUnlinkInstaller();
  };
  inline static const TSSeriesOptionUnlinkInstaller FSeriesOptionUnlinkInstaller{};
};
