// Levels and layers of a sheet: the rows a level shows over its data block, numbered
// and navigated under the current parent row, with sorting, the top-mode cut, marks,
// and the flat rows of side-mode layers.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "foundation/codeobject.h"
#include "foundation/enumeration.h"
#include "foundation/object.h"
#include "foundation/track.h"
#include "foundation/types.h"
#include "formats/leveloption.h"
#include "query/displayfinders.h"
#include "query/leveltrack.h"
#include "query/rowbookmark.h"
#include "query/sortbuffer.h"

class TSDataArray;
class TSDataBlock;
class TSDataRecord;
class TSDisplayColumn;
class TSLayer;
class TSLevelBuffer;
class TSLevelEntity;
class TSLookup;
class TSSheet;

TS_ENUM(TSLevelFlag, lfCheckSharing, lfIndipendentColumnHeaders, lfInvalid, lfPercPivotDisplays, lfSortBuffersPrepared)
using TSLevelFlags = TSSet<TSLevelFlag>;

// A level holds at most this many rows; beyond it the level is invalid and shows none.
inline constexpr int MaxLevelRowCount = 20000000;

class TSLevel : public TSObject {
 public:
  explicit TSLevel(TSSheet* ASheet);
  ~TSLevel() override;

  // --- navigation ---
  // Makes sorted row ARowIndex current; out of range the track stands on the virtual
  // record and CurrentRowIndex stays.
  void GotoRow(int ARowIndex, bool ASeekLookup, bool ASkipSort);
  void GotoSortedRow(int ASortIndex, bool ASeekLookup);
  void GotoDataRow(int ARowIndex, bool ASeekLookup, bool ASetCurrent);
  void GotoPivotColumn(int APivotIndex);
  // Puts the level's lookup on the item of the current row (its virtual record when the
  // item has none), through the block's per-record cache.
  void SeekLookup();
  // Goes to the row stored in the level option's data array.
  bool Locate(int& ARowIndex);
  // The sorted position of a data row (-2 when it is not sorted).
  int FindSortTrackRow(int ARowIndex) const;
  // Recompute the rows after the parent row changed.
  void Synchronize(bool ASort);
  void SynchronizeChildLevel(bool ASort);
  void InvalidateData();
  void UpdateDataArray(TSDataArray& ADataArray);
  void UpdateDataRecord(TSDataRecord& ADataRecord);

  // --- sorting and top mode ---
  void PrepareSortBuffers(bool AForcePrepare);
  // Orders the rows of SortTrack (filled with 0 .. FRowCount - 1 by the caller).
  void Sort();
  void UpdateTopMode();
  void UpdateSideSortOptions();
  // The sort buffers in order, as the merge compares them.
  std::vector<const TSSortBuffer*> SortBufferList() const;
  // One byte per row, 1 = in front (empty without a top-mode filter).
  const std::vector<quint8>& TopModeFilterBits() const { return FTopModeFilterBits; }

  // --- packs and progressive values ---
  // Whether APivotIndex of ABandKind is the pack pivot for this level.
  bool GetIsPackPivot(TSBandKind ABandKind, int APivotIndex) const;
  // The buffer serving a band: the data band's own, the item and total bands' other.
  TSLevelBuffer* GetLevelBuffer(TSBandKind ABandKind) const;
  // Positions the level on a pivot column and computes what the band's buffer needs
  // there: the pack row, the pack pivot, the progressive values of the current row.
  void GotoPivot(TSBandKind ABandKind, int APivotIndex, bool ASeekLookup);
  // Sizes the buffers' caches for the rows after a synchronisation (and forgets them).
  void PrepareLevelBuffers();

  // --- abilities and descriptions ---
  bool CanHide() const;
  bool CanChartMode() const;
  bool CanTopMode() const;
  QString Description() const;
  QString GetLevelsDescription(TSLowerLevelKind ALowerLevelKind) const;
  void UpdateLayerMaxRowCount();

  // --- rows ---
  int CurrentRowIndex() const { return FCurrentRowIndex; }
  bool IsPackPivot() const { return FIsPackPivot; }
  bool IsPackRow() const { return FIsPackRow; }
  int RowCount() const;
  int NotPackedRowCount() const;
  int DistinctRowCount() const;
  int IndicatorRowCount() const;
  int CurrentRowNumber() const;
  QString IndicatorText() const;
  int TopModeRowCount() const { return FTopModeRowCount; }
  int TopModeFilterHitsCount() const { return FTopModeFilterHitsCount; }
  TSUnitOfMeasurement* TopModeUnitOfMeasurement() const { return FTopModeUnitOfMeasurement; }

  TSDataBlock* DataBlock() const { return LevelTrack->DataBlock(); }
  TSLevelEntity* LevelEntity() const;
  bool HasShelf() const;
  bool IsRightLevel() const { return RightLevel == this; }
  bool IsOnPivot() const;
  bool IsOnSide() const { return IsSideLeftLevel || IsSideRightLevel; }
  TSTopModeKind TopModeKind() const;
  TSSortBuffer* TopModeSortBuffer() const { return SortBuffers.empty() ? nullptr : SortBuffers.front().get(); }
  bool ChartMode() const;
  const TSRowBookmark& RowBookmark() const { return FRowBookmark; }

  // --- marks (held by the mark track) ---
  TSLevelTrack* MarkLevelTrack() const;
  bool IsMarked() const;
  bool IsMarkedRow() const;
  int MarkedRowCount();
  bool HasOmissis() const;

  bool CanSkipRedundantTotals = false;
  TSLevel* ChildLevel = nullptr;
  int CurrentBookmarkIndex = -1;
  TSLevel* DetailLevel = nullptr;
  std::vector<TSDisplayColumn*> DisplayColumns;
  // Not owned: the description columns that label the level's items in charts.
  std::vector<TSDisplayColumn*> ChartLabelDisplayColumns;
  TSLevel* DownLevel = nullptr;
  bool HideExtendedRow = false;
  int Id = 0;
  bool IsPivotAuxLevel = false;
  bool IsPivotLevel = false;
  bool IsSideLeftLevel = false;
  bool IsSideRightLevel = false;
  TSDisplayColumn* ItemColumn = nullptr;
  int LastFoundRowIndex = -1;
  TSLayer* Layer = nullptr;
  TSLevel* LeftLevel = nullptr;
  TSLevelFlags LevelFlags;
  TSLevelKind LevelKind = TSLevelKind::lvDetail;
  TSLevelOption* LevelOption = nullptr;
  // [0] the item and total bands, [1] the data band.
  std::array<std::unique_ptr<TSLevelBuffer>, 2> LevelBuffers;
  std::unique_ptr<TSLevelTrack> LevelTrack;
  TSLookup* Lookup = nullptr;
  TSLevel* ParentLevel = nullptr;
  std::unique_ptr<TSDataRecord> PivotAuxDataRecord;
  // The level's item column on paper, in device pixels of the report's layout.
  qint32 PrintoutLeft = 0;
  qint32 PrintoutWidth = 0;
  TSLevel* PivotAuxLevel = nullptr;
  bool PivotAuxMode = false;
  TSLevel* RightLevel = nullptr;
  int SearchRowIndex = -1;
  TSSheet* Sheet;
  TSLevel* SheetLevel;
  std::vector<std::unique_ptr<TSSortBuffer>> SortBuffers;
  TSTrack SortTrack;
  bool TopMode = false;
  TSLevel* UpLevel = nullptr;

 private:
  const TSLevelModes* Modes() const { return LevelOption ? &LevelOption->LevelModes : nullptr; }
  TSPackKind PackKind() const;
  bool IsRootRowLevel() const;
  // The pack-row mark of the current row's parent record (the root row level's own flag).
  bool PackRowMarked() const;
  int BuildRowBookmarks();
  void WalkRowBookmarks(int ARowIndex);
  bool SortKeysOfRows(std::vector<TSSortBuffer*>& ABuffers);
  void MakeSortBuffer(int APivotIndex, bool AHidden, bool AIsPackPivot, TSDisplayColumn* AColumn,
                      TSSortOrder ASortOrder);
  double TopModeDisplayValue(TSDisplay* ADisplay, int ARow);
  std::vector<double> TopModeDisplayValuesByDataRow(TSDisplay* ADisplay);

  int FCurrentRowIndex = -1;
  bool FIsPackPivot = false;
  bool FIsPackRow = false;
  TSRowBookmark FRowBookmark;
  int FRowCount = 0;
  int FTopModeFilterHitsCount = 0;
  int FTopModeRowCount = 0;
  TSUnitOfMeasurement* FTopModeUnitOfMeasurement = nullptr;
  // Rows the top-mode filter puts first (one byte per row, 1 = in front).
  std::vector<quint8> FTopModeFilterBits;

  friend class TSLayer;
  friend class TSTopModeValues;
  friend class TSLevelPackWalk;
};

// Consecutive levels shown together; in side mode one flat list of rows. A caption object,
// so that scripts can read the layer of a chart or a column; its description is that of
// its levels.
class TSLayer : public TSCaptionObject {
 public:
  explicit TSLayer(TSSheet* ASheet);

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  QString GetDescription() const override { return Description(); }
  void SetDescription(const QString&) override {}

  // Positions the layer on one key buffer per level (left to right); ARowIndex is the
  // found row of the right level in its sort order.
  bool SeekDataRecord(const TSDataRecord& ADataRecord, int& ARowIndex);
  void UpdateDataArray(TSDataArray& ADataArray);
  QString Description() const;

  TSLevel* LeftLevel() const { return Levels.empty() ? nullptr : Levels.front(); }
  TSLevel* RightLevel() const { return Levels.empty() ? nullptr : Levels.back(); }

  TSLayer* ChildLayer = nullptr;
  int Id = 0;
  std::vector<TSLevel*> Levels;
  int MaxRowCount = 0;
  TSLayer* ParentLayer = nullptr;
  // The layer's row-number column on paper, in device pixels of the report's layout.
  qint32 PrintoutLeft = 0;
  qint32 PrintoutWidth = 0;
  TSSheet* Sheet;
};
