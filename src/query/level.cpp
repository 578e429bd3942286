// Levels and layers: row counts with the top-mode cut, navigation, synchronisation,
// side-mode bookmarks, stored positions, marks and descriptions.
#include "query/level.h"

#include <QStringList>

#include <algorithm>

#include "data/datablock.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "data/datastack.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/levelbuffer.h"
#include "query/listdataengine.h"
#include "query/sheet.h"
#include "repository/entity.h"

// Turns the records of a data block into the rows a level shows, and moves its tracks as the
// current row changes. Synchronize counts the rows under the current parent row, fills the sort
// track, then updates the top-mode cut and the buffers; navigation relies on that state. GotoRow
// takes a shown position, maps it through the sort track to a data row, and GotoDataRow moves the
// tracks. Side-mode levels share one flat numbering, kept as a bookmark tree by the right level.
// In pivot aux mode much of the work passes to PivotAuxLevel. Layers seek and describe several
// levels together.
TSLevel::TSLevel(TSSheet* ASheet)
    : LevelTrack(std::make_unique<TSLevelTrack>(this)),
      PivotAuxDataRecord(std::make_unique<TSDataRecord>(true)),
      Sheet(ASheet),
      SheetLevel(this) {
  for (auto& buffer : LevelBuffers) buffer = std::make_unique<TSLevelBuffer>(this);
}

TSLevel::~TSLevel() = default;

// ---- properties

TSPackKind TSLevel::PackKind() const { return Modes() ? Modes()->PackKind : TSPackKind::pkNone; }

bool TSLevel::IsRootRowLevel() const { return Sheet && Sheet->RootRowLevel == this; }

// With 100 rows, a cut at 10 and a pack kind set, this gives 11: ten rows and the pack row.
// Without a pack kind it gives 10, and a cut that removes nothing adds no pack row.
int TSLevel::RowCount() const {
  if (IsPivotAuxLevel) return SheetLevel->RowCount();
  if (TopMode && FTopModeRowCount < FRowCount)
    return PackKind() != TSPackKind::pkNone ? FTopModeRowCount + 1 : FTopModeRowCount;
  return FRowCount;
}

// Leaves the pack row out: 100 rows cut at 10 give 10 here, even when RowCount gives 11.
int TSLevel::NotPackedRowCount() const {
  if (IsPivotAuxLevel) return SheetLevel->NotPackedRowCount();
  return TopMode ? std::min(FRowCount, FTopModeRowCount) : FRowCount;
}

int TSLevel::DistinctRowCount() const { return IsPivotAuxLevel ? SheetLevel->RowCount() : FRowCount; }

// With distinct packing the count ignores the cut, so 100 rows cut at 10 still count as 100. Zero
// means the level numbers no rows.
int TSLevel::IndicatorRowCount() const {
  if (LevelKind == TSLevelKind::lvTotal || IsPivotLevel) return 0;
  return PackKind() == TSPackKind::pkDistinct ? DistinctRowCount() : RowCount();
}

// Numbers start from 1, so row index 4 shows 5. The pack row shows the number of all the rows
// instead of its position, and 0 makes IndicatorText empty.
int TSLevel::CurrentRowNumber() const {
  if (LevelKind == TSLevelKind::lvTotal || IsPivotLevel) return 0;
  return FIsPackRow ? DistinctRowCount() : FCurrentRowIndex + 1;
}

QString TSLevel::IndicatorText() const {
  const int number = CurrentRowNumber();
  return number == 0 ? QString() : QString::number(number);
}

TSLevelEntity* TSLevel::LevelEntity() const { return DataBlock() ? DataBlock()->LevelEntity : nullptr; }

bool TSLevel::HasShelf() const { return LevelEntity() && LevelEntity()->HasShelf(); }

bool TSLevel::IsOnPivot() const { return Sheet && RightLevel && RightLevel == Sheet->PivotLevel; }

// An option without a level entity counts as no option, so its stored mode is ignored.
TSTopModeKind TSLevel::TopModeKind() const {
  return LevelOption && LevelOption->LevelEntity ? LevelOption->LevelModes.TopModeKind : TSTopModeKind::tmkAll;
}

bool TSLevel::ChartMode() const {
  return Sheet && Sheet->SheetModes.Contains(TSSheetMode::smChart) && CanChartMode() && Modes() && Modes()->ChartMode;
}

QString TSLevel::Description() const {
  if (LevelKind == TSLevelKind::lvTotal) return Sheet ? Sheet->GrandTotalDescription : QString();
  return LevelEntity() ? LevelEntity()->GetDescription() : QString();
}

// ---- navigation

void TSLevel::GotoRow(int ARowIndex, bool ASeekLookup, bool ASkipSort) {
  // The limit is the full row count, not the cut one, so rows behind the top-mode cut can still be
  // reached. FCurrentRowIndex and FIsPackRow keep their earlier values on this path.
  if (ARowIndex < 0 || ARowIndex >= FRowCount) {
    LevelTrack->GotoVirtualRecord();
    if (ASeekLookup) SeekLookup();
    return;
  }
  FCurrentRowIndex = ARowIndex;
  // Rows count from 0, so with a cut at 10 the shown rows are 0 to 9 and index 10 is the pack row.
  FIsPackRow = TopMode && ARowIndex == FTopModeRowCount;
  // Percentages of the pivot total on a pack row read the pack of the total band.
  if (FIsPackRow && PivotAuxMode && LevelFlags.Contains(TSLevelFlag::lfPercPivotDisplays))
    GotoPivot(TSBandKind::bkTotal, 0, false);
  // Synchronize fills no sort track for pivot aux and side left levels, so their index is already
  // a data row.
  if (IsPivotAuxLevel || IsSideLeftLevel || ASkipSort)
    GotoDataRow(ARowIndex, ASeekLookup, false);
  else
    GotoSortedRow(ARowIndex, ASeekLookup);
}

void TSLevel::GotoSortedRow(int ASortIndex, bool ASeekLookup) {
  // A position outside the sort track becomes -3. Being negative, it also keeps GotoDataRow from
  // walking the bookmarks.
  const int row = ASortIndex >= 0 && ASortIndex < SortTrack.Count() ? SortTrack.Indexes[std::size_t(ASortIndex)] : -3;
  GotoDataRow(row, ASeekLookup, false);
}

void TSLevel::GotoDataRow(int ARowIndex, bool ASeekLookup, bool ASetCurrent) {
  if (ASetCurrent) FCurrentRowIndex = ARowIndex;
  // The row number belongs to the aux level, and the same item may stand elsewhere, or nowhere, in
  // this level's track. The item's keys are therefore carried over in PivotAuxDataRecord and
  // sought here; an item that is not found puts the track on the virtual record.
  if (PivotAuxMode && PivotAuxLevel) {
    PivotAuxLevel->GotoRow(ARowIndex, ASeekLookup, false);
    PivotAuxLevel->UpdateDataRecord(*PivotAuxDataRecord);
    int found = -1;
    if (LevelTrack->SeekDataRecord(*PivotAuxDataRecord, found))
      LevelTrack->GotoRow(found);
    else
      LevelTrack->GotoVirtualRecord();
    return;
  }
  // A side right level takes a flat row that also decides the rows of the levels to its left. A
  // negative row skips the walk and moves this level's track alone.
  if (IsSideRightLevel && ARowIndex >= 0) {
    WalkRowBookmarks(ARowIndex);
    // Every level of the side moved: each shows its own item.
    if (ASeekLookup)
      for (TSLevel* level = LeftLevel; level; level = level->ChildLevel) {
        level->SeekLookup();
        if (level == this) break;
      }
    return;
  }
  LevelTrack->GotoRow(ARowIndex);
  if (ASeekLookup) SeekLookup();
}

void TSLevel::SeekLookup() {
  if (PivotAuxMode && PivotAuxLevel) return PivotAuxLevel->SeekLookup();
  if (!Lookup || !Lookup->CanSeek || !Lookup->DataStack || !Lookup->DataStack->DetailDataBlock) return;
  TSDataStack& stack = *Lookup->DataStack;
  TSDataBlock& detail = *stack.DetailDataBlock;
  const TSLevelTrack& track = *LevelTrack;
  // The cache is kept per record of the block the track stands on (the shelf's in shelf
  // mode): the lookup record found, -2 for none, -1 not yet sought.
  TSDataBlock* cacheBlock = track.ShelfMode ? track.ShelfDataBlock : track.DataBlock();
  const int record = cacheBlock ? cacheBlock->CurrentRecordIndex : -1;
  if (record >= 0) {
    TSTrack& cache = cacheBlock->LookupTrack;
    // The cache is indexed by record, so its size must follow the block's record count before it
    // is read.
    if (cache.Count() != cacheBlock->RecordCount) cache.SetCount(cacheBlock->RecordCount);
    const bool cached = record < cache.Count();
    const int found = cached ? cache.Indexes[std::size_t(record)] : -1;
    if (found >= 0) return detail.GotoRecord(found, true);
    if (found == -1) {
      std::vector<const void*> keys;
      for (TSDataBlock* block : DataBlock()->KeyDataBlocks) {
        auto* key = static_cast<TSDisplay*>(block->KeyDisplay);
        // The key must be fetched for the current record before its flags and address are read.
        // Null or absent keys go into the list as nullptr, so each key block keeps its place.
        if (key) key->Fetch(false, false, false);
        const bool isNull = !key || !key->Fetcher || key->FetchFlags().Contains(TSFetchFlag::ffNull);
        keys.push_back(isNull ? nullptr : key->Fetcher->Address);
      }
      if (!keys.empty() && stack.Locate(keys, true)) {
        // Only a single key names the lookup record alone.
        if (cached && keys.size() == 1) cache.Indexes[std::size_t(record)] = detail.CurrentRecordIndex;
        return;
      }
      if (cached) cache.Indexes[std::size_t(record)] = -2;
    }
  }
  // Reached when there is no current record, when the cache already holds -2, and when the search
  // has just failed.
  GotoVirtualDataRecord(detail, nullptr, {TSFetchFlag::ffNull, TSFetchFlag::ffUndefined});
}

// Turns a flat row into one row per level, going down from the left level. If three left rows have
// 3, 0 and 2 right rows, their spans start at 0, 3 and 4, the empty one taking one flat row. Flat
// row 5 is then left row 2 and right row 5 - 4 = 1; flat row 3 is left row 1 with nothing to its
// right.
void TSLevel::WalkRowBookmarks(int ARowIndex) {
  const auto virtualBelow = [this](TSLevel* AFrom) {
    for (TSLevel* level = AFrom; level; level = level->ChildLevel) {
      level->LevelTrack->GotoVirtualRecord();
      if (level == this) break;
    }
  };
  TSLevel* level = LeftLevel;
  TSRowBookmark::TSNode node;
  if (FRowBookmark.IsEmpty()) {
    level->LevelTrack->GotoRow(0);
    return virtualBelow(level->ChildLevel);
  }
  while (true) {
    const int c = FRowBookmark.FindChild(node, ARowIndex);
    if (c < 0) {
      level->LevelTrack->GotoRow(0);
      return virtualBelow(level->ChildLevel);
    }
    const TSRowBookmark::TSNode child = FRowBookmark.Child(node, c);
    level->LevelTrack->GotoRow(c);
    // A null node is a row without children. It holds one flat row, on which the levels below
    // stand on their virtual records.
    if (FRowBookmark.IsNull(child)) return virtualBelow(level->ChildLevel);
    TSLevel* down = level->ChildLevel;
    // The rows of the level below depend on the row just chosen, so they must be recomputed before
    // one of them is selected.
    down->LevelTrack->Synchronize();
    if (down == this) return LevelTrack->GotoRow(ARowIndex - FRowBookmark.FirstRowIndex(child));
    node = child;
    level = down;
  }
}

// Walks every combination of the levels left of this one, and notes for each row the flat index at
// which its span starts. The walk moves the tracks of those levels, so a row must be selected
// again afterwards. With no level to the left it returns 0 and the tree stays empty.
int TSLevel::BuildRowBookmarks() {
  int depths = 0;
  for (TSLevel* level = LeftLevel; level && level != this; level = level->ChildLevel) ++depths;
  FRowBookmark.Clear(depths);
  if (depths == 0) return 0;
  // Returns the flat rows under the current row of ALevel's parent (null rows count one).
  const auto count = [this](auto&& ASelf, TSLevel* ALevel, int ADepth, int AFirst, bool ATop) -> int {
    TSLevelTrack& track = *ALevel->LevelTrack;
    track.Synchronize();
    int total = 0;
    for (int r = 0; r < track.RowCount(); ++r) {
      track.GotoRow(r);
      TSLevel* child = ALevel->ChildLevel;
      // The node is added before its children are counted, because its start depends only on the
      // rows already passed.
      FRowBookmark.AddNode(ADepth, AFirst + total);
      int rows;
      if (child == this) {
        child->LevelTrack->Synchronize();
        rows = child->LevelTrack->RowCount();
      } else {
        rows = ASelf(ASelf, child, ADepth + 1, AFirst + total, false);
      }
      if (rows == 0) {
        FRowBookmark.SetNull(ADepth, true);
        rows = 1;
      }
      // A nested count that stops past the limit is added here and exceeds the limit at this depth
      // too, so the whole recursion unwinds. The result is then a partial count, good only for the
      // comparison in Synchronize.
      total += rows;
      // Counting stops past the limit, before the tree grows any further.
      if (total > MaxLevelRowCount) return total;
      Q_UNUSED(ATop);
    }
    return total;
  };
  const int total = count(count, LeftLevel, 0, 0, true);
  FRowBookmark.Finish();
  return total;
}

// Selects the pivot column, then brings each level from there down to this one to the item its aux
// level stands on. The aux levels must therefore be on the wanted row beforehand. Once one level
// lacks its item, those below have no parent row to match, so they go to the virtual record as
// well.
void TSLevel::GotoPivotColumn(int APivotIndex) {
  TSLevel* pivot = Sheet ? Sheet->PivotLevel : nullptr;
  if (!pivot) return;
  pivot->GotoSortedRow(APivotIndex, false);
  bool failed = false;
  for (TSLevel* level = pivot->ChildLevel; level; level = level->ChildLevel) {
    if (!failed) {
      level->LevelTrack->Synchronize();
      int row = -1;
      const void* key = level->PivotAuxLevel ? level->PivotAuxLevel->LevelTrack->KeyAddress : nullptr;
      if (level->LevelTrack->Seek(key, row))
        level->LevelTrack->GotoRow(row);
      else
        failed = true;
    }
    if (failed) level->LevelTrack->GotoVirtualRecord();
    if (level == this) break;
  }
}

// The inverse of the lookup in GotoSortedRow: with a sort track of 4, 0, 2, data row 2 is at
// position 2 and data row 1 gives -2. The search is linear, so calling it for every row is costly
// on large levels.
int TSLevel::FindSortTrackRow(int ARowIndex) const {
  if (IsSideLeftLevel) return ARowIndex;
  const auto& indexes = SortTrack.Indexes;
  const auto it = std::find(indexes.begin(), indexes.end(), ARowIndex);
  return it == indexes.end() ? -2 : int(it - indexes.begin());
}

// Seeks the stored keys level by level from the left, adding up the flat row through the
// bookmarks, and then converts it to a sorted position. A failure part way leaves the levels
// already passed on the rows found for them.
bool TSLevel::Locate(int& ARowIndex) {
  if (IsSideLeftLevel) return false;
  if (PivotAuxMode && PivotAuxLevel) return PivotAuxLevel->Locate(ARowIndex);
  TSRowBookmark::TSNode node;
  int row = -1;
  for (TSLevel* level = LeftLevel ? LeftLevel : this; level; level = level->ChildLevel) {
    if (!level->LevelOption) return false;
    int found = -1;
    if (!level->LevelTrack->SeekDataRecord(level->LevelOption->DataArray.DataRecord(), found)) return false;
    if (IsSideRightLevel && level != this) {
      level->LevelTrack->GotoRow(found);
      level->ChildLevel->LevelTrack->Synchronize();
      // The tree can hold fewer children than the track has rows, for instance after Synchronize
      // cleared it for an invalid level.
      if (found >= FRowBookmark.ChildCount(node)) return false;
      node = FRowBookmark.Child(node, found);
    } else {
      row = FRowBookmark.FirstRowIndex(node) + found;
    }
    if (level == this) break;
  }
  // The aux level only reports its data row and does not move, since it has no filled sort track
  // to convert it with.
  if (IsPivotAuxLevel) {
    ARowIndex = row;
    return row >= 0;
  }
  const int position = FindSortTrackRow(row);
  if (position < 0) return false;
  // With a cut at 10, position 9 is accepted and position 10 refused: an item gathered in the pack
  // has no shown row of its own.
  if (TopMode && position > FTopModeRowCount - 1) return false;
  GotoRow(position, true, false);
  ARowIndex = position;
  return true;
}

void TSLevel::Synchronize(bool ASort) {
  LevelFlags.Exclude(TSLevelFlag::lfInvalid);
  qint64 count;
  if (PivotAuxMode && PivotAuxLevel) {
    LevelTrack->Synchronize();
    PivotAuxLevel->Synchronize(false);
    // An invalid aux level already reports 0 rows, so the limit check below would not notice it;
    // the flag has to be copied.
    LevelFlags.Set(TSLevelFlag::lfInvalid, PivotAuxLevel->LevelFlags.Contains(TSLevelFlag::lfInvalid));
    count = PivotAuxLevel->FRowCount;
  } else if (IsSideRightLevel) {
    count = BuildRowBookmarks();
  } else {
    LevelTrack->Synchronize();
    count = LevelTrack->RowCount();
  }
  if (count > MaxLevelRowCount) {
    // Too many rows for the system: no rows, and the views say so in their place.
    LevelFlags.Include(TSLevelFlag::lfInvalid);
    FRowCount = 0;
    if (IsSideRightLevel) FRowBookmark.Clear(0);
  } else {
    FRowCount = int(count);
  }
  // An aux level stops here: the sort track, the top-mode cut and the buffers are kept by the
  // level that uses it.
  if (IsPivotAuxLevel) return InvalidateData();
  if (!IsSideLeftLevel) {
    // Without sorting the rows keep their block order: a track left unfilled would
    // send every sorted row to the virtual record.
    SortTrack.SetCount(FRowCount);
    for (int i = 0; i < FRowCount; ++i) SortTrack.Indexes[std::size_t(i)] = i;
    if (ASort)
      Sort();
    else
      InvalidateData();
  }
  // The cut comes before the buffers because it settles which rows are shown, and it needs the
  // rows already in sorted order.
  UpdateTopMode();
  PrepareLevelBuffers();
}

void TSLevel::SynchronizeChildLevel(bool ASort) {
  TSLevel* child = ChildLevel;
  if (!child) return;
  // Side left levels get no full synchronisation: each is put on its first row so that the next
  // has a parent row, until the right level is reached and builds the flat rows.
  if (child->IsSideLeftLevel) {
    if (child->PivotAuxMode && child->PivotAuxLevel) child->PivotAuxLevel->LevelTrack->Synchronize();
    child->LevelTrack->Synchronize();
    child->LevelTrack->GotoRow(0);
    child->SynchronizeChildLevel(ASort);
    return;
  }
  child->Synchronize(ASort);
}

void TSLevel::InvalidateData() {
  if (TSDataBlock* block = DataBlock()) {
    block->ParentRecordIndex = -1;
    block->UnfetchDisplays();
  }
  for (auto& buffer : LevelBuffers) buffer->InvalidateData();
  LevelTrack->InvalidateData();
  // In pivot aux mode the marks sit on the aux level's track, which the call above does not touch.
  MarkLevelTrack()->InvalidateData();
}

// A total level leaves the array as it was, while a pack row or pack pivot leaves it empty, since
// it stands for many items and has no single key.
void TSLevel::UpdateDataArray(TSDataArray& ADataArray) {
  if (PivotAuxMode && PivotAuxLevel) return PivotAuxLevel->UpdateDataArray(ADataArray);
  if (LevelKind == TSLevelKind::lvTotal) return;
  ADataArray.Clear();
  if (FIsPackRow || FIsPackPivot) return;
  for (TSDataBlock* block : DataBlock()->KeyDataBlocks)
    if (block->KeyDisplay) static_cast<TSDisplay*>(block->KeyDisplay)->FillDataArray(ADataArray);
}

void TSLevel::UpdateDataRecord(TSDataRecord& ADataRecord) {
  if (PivotAuxMode && PivotAuxLevel) return PivotAuxLevel->UpdateDataRecord(ADataRecord);
  if (LevelKind == TSLevelKind::lvTotal) return;
  ADataRecord.Clear();
  for (TSDataBlock* block : DataBlock()->KeyDataBlocks)
    if (block->KeyDisplay) static_cast<TSDisplay*>(block->KeyDisplay)->FillDataRecord(ADataRecord);
}

// ---- marks

TSLevelTrack* TSLevel::MarkLevelTrack() const {
  return PivotAuxMode && PivotAuxLevel ? PivotAuxLevel->LevelTrack.get() : LevelTrack.get();
}

// The pack row has no record of its own, so its mark is kept as a bit on the parent's current
// record. The root row level has no such parent row and uses a single flag.
bool TSLevel::PackRowMarked() const {
  if (IsRootRowLevel()) return MarkLevelTrack()->IsPackRowMarked;
  if (!ParentLevel) return false;
  const TSLevelTrack* parent = ParentLevel->MarkLevelTrack();
  return parent->GetMarkBit(parent->PackRowMarkBits);
}

bool TSLevel::IsMarkedRow() const {
  if (FIsPackRow) return PackRowMarked();
  const TSLevelTrack* track = MarkLevelTrack();
  return track->GetMarkBit(track->MarkBits);
}

// Asks whether anything is marked under any parent, not just among the current rows, so it can be
// true while MarkedRowCount gives 0.
bool TSLevel::IsMarked() const {
  if (MarkLevelTrack()->MarkBits.HasBit(true)) return true;
  if (IsRootRowLevel()) return MarkLevelTrack()->IsPackRowMarked;
  return ParentLevel && ParentLevel->MarkLevelTrack()->PackRowMarkBits.HasBit(true);
}

// Visits every shown row, the pack row counting as one, and leaves the level on the last of them.
// A caller that needs the earlier row must select it again.
int TSLevel::MarkedRowCount() {
  if (!IsMarked()) return 0;
  int count = 0;
  for (int row = 0; row < RowCount(); ++row) {
    GotoRow(row, false, false);
    if (IsMarkedRow()) ++count;
  }
  return count;
}

// True when some row is explicitly unmarked, or when the cut hides rows in a pack row that is not
// marked.
bool TSLevel::HasOmissis() const {
  if (MarkLevelTrack()->MarkBits.HasBit(false)) return true;
  return TopMode && PackKind() != TSPackKind::pkNone && FTopModeRowCount < FRowCount && !PackRowMarked();
}

// ---- abilities and descriptions

bool TSLevel::CanHide() const {
  // Hiding needs another row level whose entity does not descend from this one's. If this level
  // has no entity, any other level with one is enough. The loop uses the root's Id as an index, so
  // Ids must match positions in Sheet->Levels.
  if (!Sheet || !Sheet->RootRowLevel) return false;
  const TSLevelEntity* entity = LevelEntity();
  for (std::size_t i = std::size_t(Sheet->RootRowLevel->Id); i < Sheet->Levels.size(); ++i) {
    const TSLevel* other = Sheet->Levels[i].get();
    if (other == this || !other->LevelEntity()) continue;
    if (!entity || !other->LevelEntity()->HasAsParent(entity)) return true;
  }
  return false;
}

bool TSLevel::CanChartMode() const {
  return LevelKind != TSLevelKind::lvTotal && !IsSideLeftLevel && Sheet && Sheet->RootRowLevel &&
         Id >= Sheet->RootRowLevel->Id;
}

bool TSLevel::CanTopMode() const {
  return LevelKind != TSLevelKind::lvTotal && !IsSideLeftLevel &&
         !(TopModeKind() == TSTopModeKind::tmkFilter && IsSideRightLevel);
}

QString TSLevel::GetLevelsDescription(TSLowerLevelKind ALowerLevelKind) const {
  const auto join = [](const TSLevel* AFrom, const TSLevel* ATo) {
    QStringList texts;
    for (const TSLevel* level = AFrom; level; level = level->ChildLevel) {
      texts << level->Description();
      if (level == ATo) break;
    }
    return texts.join(QStringLiteral(", "));
  };
  switch (ALowerLevelKind) {
    case TSLowerLevelKind::llkNone: return {};
    case TSLowerLevelKind::llkDetail: return DetailLevel ? join(DetailLevel->LeftLevel, DetailLevel) : QString();
    case TSLowerLevelKind::llkDown: return DownLevel ? join(DownLevel->LeftLevel, DownLevel) : QString();
    case TSLowerLevelKind::llkLower: {
      // Starts just below this layer's right level, or at the left level when nothing lies below
      // it.
      const TSLevel* from = RightLevel && RightLevel->ChildLevel ? RightLevel->ChildLevel : LeftLevel;
      return join(from, DetailLevel);
    }
  }
  return {};
}

void TSLevel::UpdateLayerMaxRowCount() {
  // A positive maximum is fixed and stays. Otherwise the largest count so far is kept negated:
  // from -40, a level with 75 rows gives min(-40, -75) = -75.
  if (!Layer || Layer->MaxRowCount > 0) return;
  Layer->MaxRowCount = std::min(Layer->MaxRowCount, -IndicatorRowCount());
}

// ---- layers

TSLayer::TSLayer(TSSheet* ASheet) : Sheet(ASheet) {}

// Buffer i of the record must hold the key of Levels[i]. Left levels are moved to the rows found,
// because the next level's rows depend on them; the right level is only searched, so the caller
// still has to go to ARowIndex.
bool TSLayer::SeekDataRecord(const TSDataRecord& ADataRecord, int& ARowIndex) {
  TSLevel* right = RightLevel();
  if (!right) return false;
  if (right->PivotAuxMode && right->PivotAuxLevel && right->PivotAuxLevel->Layer)
    return right->PivotAuxLevel->Layer->SeekDataRecord(ADataRecord, ARowIndex);
  TSRowBookmark::TSNode node;
  const TSRowBookmark& bookmarks = right->FRowBookmark;
  bool result = false;
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    TSLevel* level = Levels[i];
    int found = -1;
    if (!level->LevelTrack->Seek(ADataRecord.Buffer(int(i)), found)) break;
    if (level->IsSideLeftLevel) {
      level->LevelTrack->GotoRow(found);
      if (level->ChildLevel) level->ChildLevel->LevelTrack->Synchronize();
      if (found >= bookmarks.ChildCount(node)) break;
      node = bookmarks.Child(node, found);
    } else {
      ARowIndex = bookmarks.FirstRowIndex(node) + found;
      result = true;
    }
  }
  // An aux level's row stays a data row, as its sort track is not filled.
  if (result && !right->IsPivotAuxLevel) ARowIndex = right->FindSortTrackRow(ARowIndex);
  return result;
}

// Keys are added from left to right, read from the aux level where one is in use, because that is
// the level standing on the current item.
void TSLayer::UpdateDataArray(TSDataArray& ADataArray) {
  ADataArray.Clear();
  for (TSLevel* level : Levels) {
    const TSLevel* source = level->PivotAuxMode && level->PivotAuxLevel ? level->PivotAuxLevel : level;
    if (auto* key = static_cast<TSDisplay*>(source->DataBlock()->KeyDisplay)) key->FillDataArray(ADataArray);
  }
}

QString TSLayer::Description() const {
  QStringList texts;
  for (const TSLevel* level : Levels) texts << level->Description();
  return texts.join(QStringLiteral(", "));
}
