// TSLevelBuffer: the packs of one level for one band, the values computed for its pack
// pivot per row, and its progressive (cumulative and incremental) values per row and
// pivot column. The caches grow as rows are computed: a level of a million rows by a
// hundred pivot columns holds nothing for the rows nobody read.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "data/datastack.h"
#include "foundation/types.h"
#include "query/pack.h"
#include "query/recordslots.h"

class TSDataRecord;
class TSLevel;
class TSPile;
class TSQuantityDisplay;

// The progressive values of one display at one row and pivot column.
struct TSProgressiveValues {
  double Main = 0;
  double Cumulative = 0;
  double Increment = 0;
  TSFetchFlags MainFlags;
  TSFetchFlags CumulativeFlags;
  TSFetchFlags IncrementFlags;
  bool Computed = false;
};

class TSLevelBuffer : public TSObject {
 public:
  explicit TSLevelBuffer(TSLevel* ALevel);
  ~TSLevelBuffer() override;

  // Forgets packs, progressive displays, merged-packs records and every cache.
  void Clear();
  // Forgets the computed values: pack pivots, progressive values and their positions.
  void InvalidateData();
  // Takes the level's row count and the pivot columns after the rows changed, then
  // invalidates; nothing is allocated for the rows here.
  void Prepare(int ARowCount, int APivotCount, bool ACachesPivotPacks);
  bool IsEmpty() const { return Packs.empty() && ProgressiveDisplays.empty(); }
  // The pack of a display in this buffer; nullptr when it has none.
  TSPack* FindPack(const TSDisplay* ADisplay) const;

  // --- pack pivot values per row: one fetch cache per pack ---
  bool CachesPivotPacks() const { return FCachesPivotPacks; }
  bool HasPivotPackRow(int ARow);
  std::vector<std::unique_ptr<TSFetchCache>>* FindPivotPackRow(int ARow);
  std::vector<std::unique_ptr<TSFetchCache>>& AcquirePivotPackRow(int ARow);
  // The rows whose pack pivot is cached.
  int PivotPackRowCount() const { return FPivotPackRowCount; }

  // --- progressive values per display, row and pivot column ---
  TSProgressiveValues* FindProgressive(int ADisplay, int ARow, int APivot);
  TSProgressiveValues& AcquireProgressive(int ADisplay, int ARow, int APivot);
  // The cumulative pile of a row, kept for the last two rows computed of each display
  // and pivot column (the next row merges into a copy of it); nullptr when not kept.
  TSPile* CumulativePile(int ADisplay, int ARow, int APivot);
  void KeepCumulativePile(int ADisplay, int ARow, int APivot, std::unique_ptr<TSPile> APile);
  // The progressive values computed and kept (all displays, rows and pivot columns).
  qint64 ProgressiveValueCount() const { return FProgressiveValueCount; }
  // The caches a display's fetchers read: the row's values, with the next row's after.
  TSProgressiveFetchCache* ShowProgressive(int ADisplay, int ARow, int APivot);
  int PivotCount() const { return FPivotCount; }

  std::array<bool, 2> HasMergedPacks{};  // [0] detail depth, [1] down depth
  TSLevel* Level;
  TSDataBlock* MergedPacksDataBlock = nullptr;  // not owned
  // Key records per lower level kind: [0] llkDetail, [1] llkDown, [2] llkLower.
  std::array<std::unique_ptr<TSDataRecord>, 3> MergedPacksDataRecords;
  std::array<std::vector<TSDataType>, 3> MergedPacksDataTypes;
  // Blocks from this id on give their keys to the detail record (the left detail data
  // block of the buffer's band).
  int MergedPacksLeftDetailDataBlockId = 0;
  std::vector<std::unique_ptr<TSPack>> Packs;
  std::vector<TSQuantityDisplay*> ProgressiveDisplays;  // not owned
  std::vector<int> ProgressiveRowIndexes;

 private:
  struct TSProgressiveColumn {
    TSRecordSlots<TSProgressiveValues, 6> Rows;
    std::array<int, 2> PileRows{-1, -1};
    std::array<std::unique_ptr<TSPile>, 2> Piles;
  };
  struct TSProgressiveView {
    TSProgressiveFetchCache Current;
    TSProgressiveFetchCache Next;
  };
  TSProgressiveColumn* FindColumn(int ADisplay, int APivot) const;
  TSProgressiveColumn& AcquireColumn(int ADisplay, int APivot);

  bool FCachesPivotPacks = false;
  int FPivotCount = 1;
  int FRowCount = 0;
  TSRecordSlots<std::vector<std::unique_ptr<TSFetchCache>>, 8> FPivotPackFetchCaches;
  int FPivotPackRowCount = 0;
  // By display × pivot column, made when the first value of the pair is computed.
  std::vector<std::unique_ptr<TSProgressiveColumn>> FProgressiveColumns;
  qint64 FProgressiveValueCount = 0;
  std::vector<std::unique_ptr<TSProgressiveView>> FProgressiveViews;
};
