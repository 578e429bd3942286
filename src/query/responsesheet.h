// TSResponseSheet, one sheet of a response: a sheet over one of the shot's stacks, with the
// level entities the request had when the sheet was made.
#pragma once

#include <array>
#include <map>
#include <utility>

#include "foundation/list.h"
#include "query/sheet.h"

class TSPack;
class TSResponse;
class TSSeries;
enum class TSPackKind : int;

class TSResponseSheet : public TSSheet {
  TS_TAGFILE_CLASS(TSResponseSheet, TSSheet)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // Not owning: the levels the request had when the sheet was made.
  TSList RequestLevelEntities{false};

  TSSheetKind Kind() const override { return TSSheetKind::shkResponse; }
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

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
