// TSResponseSheet, one sheet of a response: a sheet over one of the shot's stacks, with the
// level entities the request had when the sheet was made.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/list.h"
#include "query/sheet.h"

class TSResponse;
class TSTagFileRecords;

inline constexpr int ResponseSheetChartFileTag = 789;
// Older files kept the chart's layout and report beside the chart, in the sheet's record.
inline constexpr int ResponseSheetChartLayoutFileTag = 790;
inline constexpr int ResponseSheetChartReportFileTag = 791;

class TSResponseSheet : public TSSheet {
  TS_TAGFILE_CLASS(TSResponseSheet, TSSheet)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // Not owning: the levels the request had when the sheet was made.
  TSList RequestLevelEntities{false};

  // The sheet's chart (the charts library's TSChart), nullptr while there is none.
  std::unique_ptr<TSProtectedObject> Chart;
  // Made on first use by the installed chart services; nullptr without them.
  TSProtectedObject* AcquireChart();
  void ReleaseChart();

  TSSheetKind Kind() const override { return TSSheetKind::shkResponse; }
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  // The chart records read while no charts library was installed, by tag, written back as
  // they were read so that saving the sheet loses no chart.
  std::vector<std::pair<int, std::unique_ptr<TSTagFileRecords>>> FKeptChartRecords;
  bool ReadChartRecord(TSTagFile& ATagFile, int AFileTag);
};
