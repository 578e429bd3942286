// Distinct counts above the select's grouping: a count of distinct values that no level of
// the stack keys (no scalar level) is exact only in the records the select grouped by. A
// record above them cannot add up its children's counts, since one value may stand under
// several children; the shot asks the DBMS for each such block's counts, grouped by the
// levels from the root down to it, and writes them into the block's records.
#include <algorithm>

#include "data/datacell.h"
#include "foundation/datastream.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "query/package.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/filter.h"
#include "repository/playground.h"
#include "repository/streamengine.h"
#include "repository/value.h"

namespace {

// The value of a column, as the plan's seed names it.
const TSValue* RecountColumnValue(const TSDataColumn* AColumn) {
  return AColumn && AColumn->Plot && AColumn->Plot->Seed ? AColumn->Plot->Seed->Value : nullptr;
}

// A column of distinct counts that its blocks cannot add up: no scalar level keys its
// piles and no exclusive level its aggregation.
bool IsRecountColumn(const TSDataColumn& AColumn) {
  const TSValue* value = RecountColumnValue(&AColumn);
  return AColumn.DraftKind == TSDraftKind::drfkData && value &&
         value->GetFunctionKind() == TSFunctionKind::fkCountDistinct && !AColumn.ScalarDataBlock &&
         !(value->GetExclusive() && value->GetExclusiveParams());
}

// The column of another stack with the same value in the same section.
const TSDataColumn* RecountTwinColumn(const TSDataStack& AStack, const TSDataColumn& AColumn) {
  const TSPlot* plot = AColumn.Plot;
  for (const auto& column : AStack.DataColumns) {
    const TSPlot* other = column->Plot;
    if (column->DraftKind == TSDraftKind::drfkData && other && RecountColumnValue(column.get()) == RecountColumnValue(&AColumn) &&
        other->Scenery == plot->Scenery && other->SeasonId == plot->SeasonId && other->IntervalId == plot->IntervalId)
      return column.get();
  }
  return nullptr;
}

TSDataCell* RecountCellOf(const TSDataBlock& ABlock, const TSDataColumn* AColumn) {
  for (const auto& cell : ABlock.DataCells)
    if (cell->DataColumn == AColumn) return cell.get();
  return nullptr;
}

void RecountClearBit(quint8* ARecord, int AOffset, int ABit) {
  ARecord[AOffset + (ABit >> 3)] &= quint8(~(1u << (ABit & 7)));
}

// Walks the records of the recount's blocks from its root down to ALast, seeking each
// record's key in the same level of the target stack; at ALast copies the counts.
struct TSRecountWalk {
  const std::vector<TSDataBlock*>& From;
  const std::vector<TSDataBlock*>& To;
  const std::vector<std::pair<TSDataCell*, TSDataCell*>>& Cells;  // (from, to)

  void Walk(std::size_t ALevel) {
    TSDataBlock* from = From[ALevel];
    TSDataBlock* to = To[ALevel];
    from->Synchronize();
    to->Synchronize();
    for (int r = from->FirstRecordIndex; r <= from->LastRecordIndex && r >= 0; ++r) {
      const quint8* address = from->GetRecordAddress(r);
      int found = -1;
      const bool seek = from->IsNullKey(address) ? to->Seek(nullptr, found)
                                                 : to->Seek(from->GetKeyAddress(address), found);
      if (!seek || found < to->FirstRecordIndex || found > to->LastRecordIndex) continue;
      from->GotoRecord(r, false);
      to->GotoRecord(found, false);
      if (ALevel + 1 < From.size()) {
        Walk(ALevel + 1);
        continue;
      }
      for (const auto& [source, target] : Cells) Copy(*source, address, *target, to->GetRecordAddress(found));
    }
  }

  static void Copy(const TSDataCell& ASource, const quint8* AFrom, const TSDataCell& ATarget, quint8* ATo) {
    const TSDataBlock& from = *ASource.DataBlock;
    const TSDataBlock& to = *ATarget.DataBlock;
    RecountClearBit(ATo, to.IsUndefinedOffset, ATarget.Id);
    if (from.IsNull(AFrom, ASource.Id) || from.IsUndefined(AFrom, ASource.Id)) {
      TSDataContainer::PutBit(ATo, to.IsNullOffset, ATarget.Id);
      ATarget.SetDouble(ATo, 0);
      return;
    }
    RecountClearBit(ATo, to.IsNullOffset, ATarget.Id);
    ATarget.SetDouble(ATo, ASource.GetDouble(AFrom));
  }
};

// Whether an active filter of the request, or of one of its sceneries, compares a quantity.
bool HasRecountQuantityFilter(const TSRequest& ARequest) {
  const auto compares = [](const TSList& AFilters) {
    return std::any_of(AFilters.begin(), AFilters.end(), [](const TSObject* AItem) {
      const auto* filter = static_cast<const TSFilter*>(AItem);
      return filter->Active && filter->GetValue() && filter->GetValue()->Kind() != TSValueKind::vkItem;
    });
  };
  if (compares(ARequest.Filters)) return true;
  for (TSSceneryKind kind : EnumValues<TSSceneryKind>())
    if (const TSScenery* scenery = ARequest.Scenery(kind); scenery && compares(scenery->Filters)) return true;
  return false;
}

// The stored recount of these levels and quantities.
TSStoredRecount* FindStoredRecount(std::vector<TSStoredRecount>& ARecounts, const std::vector<TSLevelEntity*>& ALevels,
                                   const std::vector<TSEntity*>& AQuantities) {
  for (TSStoredRecount& recount : ARecounts)
    if (recount.LevelEntities == ALevels && recount.QuantityEntities == AQuantities) return &recount;
  return nullptr;
}

}  // namespace

bool TSShot::OpenStoredRecount(TSShot& ARecount, const TSStoredRecount& AStored) {
  TSDatabase* database = Datamart ? Datamart->Database.get() : nullptr;
  auto* engine = database ? dynamic_cast<TSStreamEngine*>(database->DatabaseEngine()) : nullptr;
  if (!engine) return false;
  // The engine empties the rows it reads: it reads a copy, in the format the package's
  // streams were read in, and is left linked as it was.
  const TSDatawarehouse* warehouse = Datamart->GetDatawarehouse();
  const std::unique_ptr<TSDataStream> rows =
      TSTagFile::CreateDataStream(warehouse ? warehouse->PackageFileFormatVersion : PackageStreamFormatVersion);
  rows->SetBytes(AStored.Rows);
  TSDataStream* linked = engine->DataStream;
  bool opened = false;
  if (engine->LinkDataStream(rows.get(), {}))
    opened = ARecount.Open();
  else
    NotifyEvent(9531, {GetDescription(), engine->ErrorMessage});
  engine->DataStream = linked;
  return opened;
}

void TSShot::KeepRecount(const TSShot& ARecount) {
  TSStoredRecount kept{ARecount.FRecount->LevelEntities, ARecount.FRecount->QuantityEntities, {}};
  const std::unique_ptr<TSDataStream> rows = TSTagFile::CreateDataStream(PackageStreamFormatVersion);
  ARecount.WriteToDataStream(*rows, false);
  kept.Rows = rows->Bytes();
  // Another stack of the same levels recounts the same: its rows replace the earlier ones.
  if (TSStoredRecount* same = FindStoredRecount(StoredRecounts, kept.LevelEntities, kept.QuantityEntities))
    *same = std::move(kept);
  else
    StoredRecounts.push_back(std::move(kept));
}

void TSShot::RecountDistinctValues(TSDataStack* ADataStack) {
  if (FRecount || FRecountFailed || SkipExecution || StructuralOpen() || !ADataStack || !DataStack || !Response)
    return;
  // Filters computed in memory drop records that a recount by the DBMS would see.
  for (const auto& block : DataStack->DataBlocks)
    if (!block->FilterDataParsers[0].empty() || !block->FilterDataParsers[1].empty()) return;
  // So does a filter on a quantity that the select applies to its groups' sums: the recount
  // groups above them and cannot. Its counts stay undefined rather than count what it drops.
  if (const TSRequest* request = Request(); request && HasRecountQuantityFilter(*request)) return;
  std::vector<TSDataColumn*> columns;
  std::vector<TSEntity*> quantities;
  for (const auto& column : ADataStack->DataColumns) {
    if (!IsRecountColumn(*column)) continue;
    columns.push_back(column.get());
    TSEntity* entity = RecountColumnValue(column.get())->GetEntity();
    if (entity && std::find(quantities.begin(), quantities.end(), entity) == quantities.end())
      quantities.push_back(entity);
  }
  if (columns.empty()) return;
  std::vector<TSDataBlockBookmark> marks(ADataStack->DataBlocks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) ADataStack->DataBlocks[i]->SaveDataBlockBookMark(marks[i]);
  for (const auto& owned : ADataStack->DataBlocks) {
    TSDataBlock* block = owned.get();
    std::vector<std::pair<TSDataCell*, const TSDataColumn*>> cells;
    for (TSDataColumn* column : columns)
      if (TSDataCell* cell = RecountCellOf(*block, column); cell && cell->AggregationKind == TSAggregationKind::dakSumUnique)
        cells.push_back({cell, column});
    if (cells.empty() || block->RecordCount == 0) continue;
    // The blocks from the total down to this one, and their levels.
    std::vector<TSDataBlock*> path;
    for (TSDataBlock* b = block; b; b = b->ParentDataBlock) path.insert(path.begin(), b);
    if (path.front()->LevelEntity) continue;  // no totals block to start from
    auto recount = std::make_unique<TSShot>(Response);
    recount->FRecount = std::make_unique<TSRecount>();
    for (TSDataBlock* b : path)
      if (b->LevelEntity) recount->FRecount->LevelEntities.push_back(b->LevelEntity);
    recount->FRecount->QuantityEntities = quantities;
    // A package keeps only the select's rows, and the recounts made when it was written: one
    // it lacks (it was written before they were kept) leaves the counts blank.
    const TSStoredRecount* stored = nullptr;
    if (IsPackaged) {
      stored = FindStoredRecount(StoredRecounts, recount->FRecount->LevelEntities, quantities);
      if (!stored) continue;
    }
    // The user traced the shot's own select; its recounts run unseen.
    const bool traced = TraceEnabled();
    SetTraceEnabled(false);
    const bool opened = stored ? OpenStoredRecount(*recount, *stored) : recount->Open();
    SetTraceEnabled(traced);
    if (!opened) {
      // Its message is shown; the cells left keep the undefined counts their children give.
      FRecountFailed = true;
      break;
    }
    if (!recount->DataStack) continue;
    if (!stored) KeepRecount(*recount);
    const TSDataStack& counted = *recount->DataStack;
    std::vector<TSDataBlock*> from;
    for (const auto& b : counted.DataBlocks) from.push_back(b.get());
    // Stored rows may hold no totals record: nothing to walk from.
    if (from.size() != path.size() || from.front()->RecordCount == 0) continue;
    const TSDataBlock& last = *from.back();
    std::vector<std::pair<TSDataCell*, TSDataCell*>> pairs;
    for (const auto& [cell, column] : cells) {
      const TSDataColumn* twin = RecountTwinColumn(counted, *column);
      if (TSDataCell* source = twin ? RecountCellOf(last, twin) : nullptr) pairs.push_back({source, cell});
    }
    if (pairs.empty()) continue;
    // The totals block has one record, which every walk starts from.
    from.front()->GotoRecord(0, false);
    path.front()->GotoRecord(0, false);
    if (path.size() == 1) {
      for (const auto& [source, target] : pairs)
        TSRecountWalk::Copy(*source, from.front()->GetRecordAddress(0), *target, path.front()->GetRecordAddress(0));
    } else {
      const std::vector<TSDataBlock*> fromLevels(from.begin() + 1, from.end());
      const std::vector<TSDataBlock*> toLevels(path.begin() + 1, path.end());
      TSRecountWalk{fromLevels, toLevels, pairs}.Walk(0);
    }
    recount->Close();
  }
  for (std::size_t i = 0; i < marks.size(); ++i) ADataStack->DataBlocks[i]->RestoreDataBlockBookMark(marks[i]);
}
