// TSSeries: one chart series of a slice, for one chartable display column: the data
// series that carries the column's values, or a series the chart derives from it
// (cumulative, average, moving average, curve fitting, momentum, trend). The series
// stands on its option in the customization while the sheet is open; the chart library
// draws it.
#pragma once

#include <vector>

#include "foundation/types.h"
#include "query/sheetobject.h"

class TSDisplayColumn;
class TSSeriesOption;
class TSSlice;

class TSSeries : public TSSheetObject {
 public:
  // The slice's Serieses take (and own) the new series.
  TSSeries(TSSlice* ASlice, TSSeriesKind AKind);
  // The option and the master series forget the series.
  ~TSSeries() override;

  TSDisplayColumn* DisplayColumn = nullptr;  // not owned
  TSSeriesKind Kind;
  // The data series a derived series is computed from; nullptr for a data series.
  TSSeries* MasterSeries = nullptr;
  TSSeriesOption* SeriesOption = nullptr;  // one of the customization's
  // Not owned: the derived series of a data series.
  std::vector<TSSeries*> SlaveSerieses;
  TSSlice* Slice;

  TSSheet* GetSheet() const override;
  TSSheetObjectOption* GetSheetObjectOption() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSeries; }
  // Links the series and AOption to each other (nullptr unlinks).
  void SetSeriesOption(TSSeriesOption* AOption);
};
