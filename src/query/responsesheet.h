// TSResponseSheet, one sheet of a response: a pivot-like sheet over one of the shot's
// stacks, with its own level entities, time groupings, calculated fields, captions, chart
// and report, and the displays that only it shows.
#pragma once

#include <memory>

#include "foundation/list.h"
#include "repository/datawarehouse.h"
#include "query/sheet.h"

class TSResponse;
class TSTagFileRecords;
class TSValue;

// The response sheet's file tags.
inline constexpr int ResponseSheetChartFileTag = 789;
inline constexpr int ResponseSheetChartLayoutFileTag = 790;
inline constexpr int ResponseSheetChartReportFileTag = 791;
inline constexpr int ResponseSheetIntervalKindsFileTag = 793;
inline constexpr int ResponseSheetIsCurrentFileTag = 794;
inline constexpr int ResponseSheetRequestLevelEntitiesFileTag = 795;
inline constexpr int ResponseSheetReportFileTag = 796;
inline constexpr int ResponseSheetTabCaptionScriptFileTag = 797;
inline constexpr int ResponseSheetTabIndexFileTag = 798;
inline constexpr int ResponseSheetTitleScriptFileTag = 799;

class TSResponseSheet : public TSSheet {
  TS_TAGFILE_CLASS(TSResponseSheet, TSSheet)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // The sheet's chart, made by the chart library on demand (owned; nullptr without one).
  std::unique_ptr<TSObject> Chart;
  // The time groupings the sheet shows besides the request's own periods.
  TSSet<TSIntervalKind> IntervalKinds;
  // Not owning: the levels the request had when the sheet was made.
  TSList RequestLevelEntities{false};
  // The lowest season the sheet shows: 0, or lower for a calculated field of an earlier season.
  qint8 RootSeasonId = 0;
  std::unique_ptr<TSScript> TabCaptionScript;
  qint16 TabIndex = 0;
  std::unique_ptr<TSScript> TitleScript;
  // The chart's records and the sheet report's, kept as read until the chart and
  // printing libraries read them; written back unchanged.
  std::unique_ptr<TSTagFileRecords> ChartRecords;
  std::unique_ptr<TSTagFileRecords> ChartLayoutRecords;
  std::unique_ptr<TSTagFileRecords> ChartReportRecords;
  std::unique_ptr<TSTagFileRecords> SheetReportRecords;

  // The chart, made through the installed chart services on first use; nullptr without them.
  TSObject* AcquireChart();
  void ReleaseChart();
  // Gives the query the shelves of the request's shelf levels in this sheet: every one
  // with AForceAcquire, else those whose level is in shelf mode.
  void AcquireShelves(bool AForceAcquire, bool ANotify);
  bool CanChangeSheetMode(TSSheetMode ASheetMode) const;
  // Gives each level's block its lookup, unless the level's track is in shelf mode, and
  // marks in the lookups the records the stack refers to.
  void SetLookupsRecordHits();
  // Forgets an object that is being deleted: the customization drops it, and a level
  // entity leaves the sheet's lists.
  void RemoveDatamartObject(TSRepositoryObject* ADatamartObject);
  void UnprepareReports();
  // The sheet report, and the chart's when the chart is open.
  TSReportKinds GetReportKinds() const;

  // Section ids per season and interval in use by the last CreateDisplays run: what the
  // sections and slices of the sheet are placed by.
  int SectionIdCount = 0;

  TSSheetKind Kind() const override { return TSSheetKind::shkResponse; }
  TSKernel* GetKernel() const override;
  QString GetTabCaption() const override;
  QString GetTitle() const override;
  void CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList) override;
  void CreateDisplays(TSDataStack* ADataStack) override;
  void LinkDataBlocks() override;
  void AcquireBandObjectOptions() override;
  void CalcScreenTextExtents() override;
  TSValue* CanCreateFilter(const TSSheetFilterCell& ACell) const override;
  bool CanMark() const override { return SheetModes.Contains(TSSheetMode::smMark); }
  void UpdateIndipendentHeaders() override;

  QString ClassCaption() const override { return QStringLiteral("Foglio"); }
  QString GetCaption() const override { return ClassCaption() + u' ' + GetCode(); }
  QString GetDescription() const override { return GetTitle(); }
  void FillScriptStack() override;
  void Clear() override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  void ReadLegacyScript(int AFileTag, const QString& ASourceCode) override;
  void LegacyCodeRead() override;

 private:
  void BindAlarmOptions();
  // Drops the displays this sheet added to the blocks of a stack.
  void RemoveSheetDisplays(TSDataStack* ADataStack);
};
