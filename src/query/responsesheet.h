// TSResponseSheet, one sheet of a response: a pivot-like sheet over one of the shot's
// stacks, with its own level entities, time groupings, calculated fields, captions, chart
// and report, and the displays that only it shows.
#pragma once

#include <memory>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "foundation/list.h"
#include "repository/datawarehouse.h"
#include "query/sheet.h"

class TSPack;
class TSResponse;
class TSTagFileRecords;
class TSValue;

// The response sheet's file tags.
inline constexpr int ResponseSheetChartFileTag = 789;
// Older files kept the chart's layout and report beside the chart, in the sheet's record.
inline constexpr int ResponseSheetChartLayoutFileTag = 790;
inline constexpr int ResponseSheetChartReportFileTag = 791;
inline constexpr int ResponseSheetIntervalKindsFileTag = 793;
inline constexpr int ResponseSheetIsCurrentFileTag = 794;
inline constexpr int ResponseSheetRequestLevelEntitiesFileTag = 795;
inline constexpr int ResponseSheetReportFileTag = 796;
inline constexpr int ResponseSheetTabCaptionScriptFileTag = 797;
inline constexpr int ResponseSheetTabIndexFileTag = 798;
inline constexpr int ResponseSheetTitleScriptFileTag = 799;
class TSSeries;
enum class TSPackKind : int;

class TSResponseSheet : public TSSheet {
  TS_TAGFILE_CLASS(TSResponseSheet, TSSheet)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // The sheet's chart (the charts library's TSChart), nullptr while there is none.
  std::unique_ptr<TSProtectedObject> Chart;
  // The time groupings the sheet shows besides the request's own periods.
  TSSet<TSIntervalKind> IntervalKinds;
  // Not owning: the levels the request had when the sheet was made.
  TSList RequestLevelEntities{false};
  // The lowest season the sheet shows: 0, or lower for a calculated field of an earlier season.
  qint8 RootSeasonId = 0;
  std::unique_ptr<TSScript> TabCaptionScript;
  qint16 TabIndex = 0;
  std::unique_ptr<TSScript> TitleScript;
  // The sheet's report (the printing library's TSResponseSheetReport), made through the
  // installed report services on demand or when a file's report record is read.
  std::unique_ptr<TSProtectedObject> SheetReport;
  // The report record as read while no report services were installed; written back
  // unchanged as long as the sheet has no live report.
  std::unique_ptr<TSTagFileRecords> SheetReportRecords;

  // The chart, made through the installed chart services on first use; nullptr without them.
  TSProtectedObject* AcquireChart();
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
  TSReportKinds GetReportKinds() const override;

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
  // The chart records read while no charts library was installed, by tag, written back as
  // they were read so that saving the sheet loses no chart.
  std::vector<std::pair<int, std::unique_ptr<TSTagFileRecords>>> FKeptChartRecords;
  bool ReadChartRecord(TSTagFile& ATagFile, int AFileTag);
  void BindAlarmOptions();
  // Drops the displays this sheet added to the blocks of a stack.
  void RemoveSheetDisplays(TSDataStack* ADataStack);

  // ---- sections, slices, columns and packs of the response sheet
 public:
  // The pivot's auxiliary stack and levels, shelf modes, marks, the bands, the sections
  // and slices placed from the displays' coordinates, and every level's columns.
  void CreateSheetObjects() override;
  // The base column; an independent chartable column also gets its seven series.
  TSDisplayColumn* CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                       bool AIndipendent) override;
  // Packs, progressive displays, merged-packs records and the extended row; true when the
  // extended-row setting changed and the levels were refreshed.
  bool UpdateLevelBuffers() override;

 private:
  // Where the placing of displays stands, per band kind.
  struct TSPlacement {
    std::array<int, 3> SectionIds{-1, -1, -1};
    std::array<int, 3> SliceIds{-1, -1, -1};
    std::array<TSSection*, 3> Sections{};
    // The slice of each slice id of a section.
    std::map<std::pair<const TSSection*, int>, TSSlice*> Slices;
  };
  void CreatePivotAuxObjects();
  void SettleShelfModes();
  void ResetMarksAndReports();
  void PlaceDisplay(TSBand* ABand, TSDisplay* ADisplay, TSPlacement& APlacement);
  void CompleteSection(TSSection& ASection);
  void CreateCalculatedFieldSections();
  void CreateLevelColumns(TSBand* ABand, TSLevel* ALevel, TSLevel* AOtherLevel, TSLevel* ADisplaysLevel,
                          TSSet<TSColumnKind> AKinds, TSSliceSector* ASector, const TSPlacement& APlacement);
  TSDisplayColumn* CreateColumnAt(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay, TSSliceSector* ASector,
                      const TSPlacement& APlacement);
  void CreateSerieses(TSSlice* ASlice, TSDisplayColumn* AColumn);

  // The pack a display has (or gets) in the buffer being filled.
  TSPack* PackDisplay(TSDisplay* ADisplay);
  void PackParserVariables(TSDisplay* ADisplay);
  void PackColumnDisplay(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay, bool APacksNeeded);
  void RegisterProgressive(TSDisplay* ADisplay);
  void RegisterParserProgressives(TSDisplay* ADisplay, int ADepth);
  void GiveDetailModelPile(TSBand* ABand, TSLevel* ALevel, TSDisplay* ADisplay);
  void PrepareMergedPacks(TSLevel* ALevel, TSBandKind ABandKind, class TSLevelBuffer& ABuffer);
  bool SettleExtendedRow();
  TSAggregationKind AggregationKindAt(const TSDisplay* ADisplay, const TSLevel* ALevel) const;

  // The buffer being filled, its level and pack kind, and whether the pivot pack is wanted.
  class TSLevelBuffer* FPackBuffer = nullptr;
  TSLevel* FPackLevel = nullptr;
  TSPackKind FPackKind{};
  bool FPivotPackWanted = false;
  // The displays already handled in the buffer being filled.
  std::vector<const TSDisplay*> FPackRecorded;
};
