// The data stack: one-pass load of every level, record close and carry-up, rollback,
// filters, locate; and the fetch caches.
#include "data/datastack.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "data/datacell.h"
#include "data/dataengine.h"
#include "data/pile.h"
#include "repository/databaseengine.h"
#include "repository/value.h"

namespace {
// Fetch flags as bits (bit n = ordinal n), for the per-row paths of the load.
constexpr quint64 BitExtendedVirtual = 1u << Ord(TSFetchFlag::ffExtendedVirtual);
constexpr quint64 BitNull = 1u << Ord(TSFetchFlag::ffNull);
constexpr quint64 BitUndefined = 1u << Ord(TSFetchFlag::ffUndefined);
constexpr quint64 BitVirtual = 1u << Ord(TSFetchFlag::ffVirtual);

constexpr double LowestDouble = -1.7976931348623157E308;
constexpr double HighestDouble = 1.7976931348623157E308;

void WriteInt32(PByte AAddress, qint32 AValue) { std::memcpy(AAddress, &AValue, 4); }
}  // namespace

TSDataStack::TSDataStack(TSDataEngine* ADataEngine) : DataEngine(ADataEngine) {}

TSDataStack::~TSDataStack() = default;

// Blocks must be added from the outermost level inwards: a new block becomes the child of the one
// before it, and its Id is its position in DataBlocks, which Load uses to index its per-level
// flags. A total block has to come first, since setting RootDataBlockId to 1 presumes that the
// total has Id 0.
TSDataBlock* TSDataStack::AddDataBlock(TSLevelEntity* ALevelEntity, TSLevelKind ALevelKind) {
  auto block = std::make_unique<TSDataBlock>(this);
  block->Id = int(DataBlocks.size());
  block->LevelEntity = ALevelEntity;
  block->LevelKind = ALevelKind;
  if (!DataBlocks.empty()) {
    block->ParentDataBlock = DataBlocks.back().get();
    DataBlocks.back()->ChildDataBlock = block.get();
  }
  if (ALevelKind == TSLevelKind::lvTotal) {
    TotalDataBlock = block.get();
    RootDataBlockId = 1;
  }
  if (ALevelKind == TSLevelKind::lvDetail) DetailDataBlock = block.get();
  if (ALevelEntity) LevelEntities.push_back(ALevelEntity);
  DataBlocks.push_back(std::move(block));
  return DataBlocks.back().get();
}

TSDataColumn* TSDataStack::AddDataColumn(std::unique_ptr<TSDataColumn> AColumn) {
  DataColumns.push_back(std::move(AColumn));
  return DataColumns.back().get();
}

qsizetype TSDataStack::MemorySize() const {
  qsizetype size = 0;
  for (const auto& block : DataBlocks) size += block->MemorySize();
  return size;
}

// --- load ---

bool TSDataStack::Load(TSDatabaseEngine* ADatabaseEngine) {
  // Loads in one pass. The rows must arrive grouped by the level keys, because a master record is
  // closed as soon as its key differs from the previous row's. The masters and the total keep one
  // open record each, which collects the values of its children; a detail record is appended and
  // closed per row.
  FEngine = ADatabaseEngine;
  FAtEnd = false;
  const std::size_t count = DataBlocks.size();
  FKeyChanged.assign(count, 0);
  FHasCloseCalc.assign(count, 0);
  FHasFilter.assign(count, 0);
  const bool clusters = DataEngine && DataEngine->ClusterCount > 0;
  const bool extended = DataEngine && DataEngine->ExtendedMode;

  for (const auto& block : DataBlocks) {
    block->DatabaseEngine = ADatabaseEngine;
    bool closeCalc = false;
    for (const auto& cell : block->DataCells)
      closeCalc = closeCalc || cell->ModelPile() ||
                  (block->ChildDataBlock && cell->AggregationKind == TSAggregationKind::dakAvg);
    FHasCloseCalc[std::size_t(block->Id)] = closeCalc;
    // One bit per cell, rounded up to whole bytes: 10 cells give (10 + 7) / 8 = 2 bytes for each
    // bitmap.
    const int c = (block->DataCellCount() + 7) / 8;
    block->IsNullOffset = block->RecordLength;
    block->RecordLength += c;
    block->IsUndefinedOffset = block->RecordLength;
    block->RecordLength += c;
    // Offset 0 stands for a bitmap that does not exist; WriteBitmaps tests for it before setting a
    // virtual bit.
    block->IsExtendedVirtualOffset = 0;
    block->IsVirtualOffset = 0;
    if (clusters) {
      if (extended) {
        block->IsExtendedVirtualOffset = block->RecordLength;
        block->RecordLength += c;
      }
      block->IsVirtualOffset = block->RecordLength;
      block->RecordLength += c;
    }
  }
  if (ADatabaseEngine->Eof) return false;

  for (auto it = DataBlocks.rbegin(); it != DataBlocks.rend(); ++it) {
    TSDataBlock* block = it->get();
    const auto id = std::size_t(block->Id);
    block->Eof = false;
    // Two 32-bit indexes end the record of a parent block: its first child and its child with a
    // null key. They must be placed before AppendRecord below, as InitRecord already writes the
    // second one.
    if (block->ChildDataBlock) {
      block->ChildRecordIndexOffset = block->RecordLength;
      block->ChildNullKeyRecordIndexOffset = block->RecordLength + 4;
      block->RecordLength += 8;
    }
    FHasFilter[id] = !block->FilterDataParsers[0].empty() || !block->FilterDataParsers[1].empty();
    block->LoadedRecordCount = 0;
    switch (block->LevelKind) {
      case TSLevelKind::lvDetail:
        block->SetDataBagExponent(block->DataBagExponentFor());
        FKeyChanged[id] = true;
        break;
      case TSLevelKind::lvMaster:
        block->SetDataBagExponent(block->DataBagExponentFor());
        FKeyChanged[id] = false;
        AppendRecord(block);
        FetchKey(block);
        block->ReplaceKey();
        break;
      case TSLevelKind::lvTotal:
        block->SetDataBagExponent(0);
        FKeyChanged[id] = false;
        AppendRecord(block);
        break;
    }
  }

  TSDataBlock* detail = DetailDataBlock;
  const int detailId = detail->Id;
  if (RootDataBlockId >= detailId) {
    while (!ADatabaseEngine->Eof) {
      AppendDetailRecord(detail);
      CloseRecord(detail);
      ADatabaseEngine->NextRecord();
    }
  } else {
    // The new row's detail record is appended before the groups of the previous row are closed,
    // and closed itself after them. So the closing masters do not receive its values, while the
    // records they open next do and can take the index of the new child as their first one.
    while (!ADatabaseEngine->Eof) {
      AppendDetailRecord(detail);
      bool changed = false;
      // A change passes down to the inner levels: from keys (A, 1) to (B, 1) the inner key is the
      // same, yet its record must close because its parent does. ReplaceKey still runs on the
      // levels below a change, so that none of them goes on comparing with an old key.
      for (int id = RootDataBlockId; id < detailId; ++id) {
        if (DataBlocks[std::size_t(id)]->ReplaceKey()) changed = true;
        FKeyChanged[std::size_t(id)] = changed;
      }
      // Inner levels close first, as a parent needs the finished values of its children before it
      // closes.
      for (int id = detailId - 1; id >= 0; --id) CloseRecord(DataBlocks[std::size_t(id)].get());
      CloseRecord(detail);
      ADatabaseEngine->NextRecord();
    }
  }

  // After the last row the remaining open records close from the inside out. FAtEnd keeps
  // CloseRecord from opening new ones and changes both its child count and the way a record is
  // rolled back.
  FAtEnd = true;
  for (const auto& block : DataBlocks) {
    block->Eof = true;
    FKeyChanged[std::size_t(block->Id)] = true;
  }
  for (int id = detailId - 1; id >= 0; --id) CloseRecord(DataBlocks[std::size_t(id)].get());

  // The detail block comes first so that a child's RecordCount is known when the total takes it as
  // its MaxChildRecordCount.
  for (auto it = DataBlocks.rbegin(); it != DataBlocks.rend(); ++it) {
    TSDataBlock* block = it->get();
    for (const auto& cell : block->DataCells)
      if (cell->HasLoadPiles()) cell->EndLoad();
    block->RecordCount = block->CurrentRecordIndex + 1;
    if (block->RecordCount > 0) {
      if (block->LevelKind == TSLevelKind::lvTotal && block->ChildDataBlock)
        block->MaxChildRecordCount = block->ChildDataBlock->RecordCount;
      block->Prepare();
    }
  }
  DataBlocks.front()->Synchronize();
  FEngine = nullptr;
  return true;
}

void TSDataStack::AppendRecord(TSDataBlock* ABlock) {
  ABlock->AppendRawRecord();
  InitRecord(ABlock);
}

// Prepares an open record to collect children. The cells begin as null and virtual, and CarryUp
// removes these marks when a child delivers a value or is not virtual itself. The key cell is left
// out because FetchKey sets its flags.
void TSDataStack::InitRecord(TSDataBlock* ABlock) {
  const PByte record = ABlock->CurrentRecordAddress;
  TSFetchFlags start{TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};
  if (ABlock->HasExtendedDataCells) start.Include(TSFetchFlag::ffExtendedVirtual);
  for (const auto& owned : ABlock->DataCells) {
    TSDataCell* cell = owned.get();
    if (cell == ABlock->KeyDataCell) continue;
    // Running maxima start from the lowest double, minima from the highest.
    if (cell->AggregationKind == TSAggregationKind::dakMax)
      cell->SetDouble(record, LowestDouble);
    else if (cell->AggregationKind == TSAggregationKind::dakMin)
      cell->SetDouble(record, HighestDouble);
    if (cell->HasLoadPiles()) {
      if (TSPile* model = cell->ModelPile()) {
        // The pile of the record before is taken off LoadPiles, so the children to come no longer
        // feed it; a new pile with the model's settings becomes current. For the first record,
        // with no CurrentPile yet, the model itself is taken off.
        TSPile* previous = cell->CurrentPile ? cell->CurrentPile : model;
        std::erase(cell->LoadPiles, previous);
        auto pile = std::make_unique<TSPile>(model->DataBlock, model->KeyDataBlocks, model->AggregationKind,
                                             model->KeyAggregationKind, model->SubDataBlock);
        cell->CurrentPile = cell->AddPile(std::move(pile), true);
        if (cell->PileOffset >= 0) std::memcpy(record + cell->PileOffset, &cell->CurrentPile, sizeof(TSPile*));
      }
      for (TSPile* pile : cell->LoadPiles) pile->Clear();
    }
    cell->FetchFlags = start;
  }
  if (ABlock->ChildDataBlock) WriteInt32(record + ABlock->ChildNullKeyRecordIndexOffset, -1);
}

void TSDataStack::AppendDetailRecord(TSDataBlock* ABlock) {
  ABlock->AppendRawRecord();
  for (const auto& owned : ABlock->DataCells) {
    TSDataCell& cell = *owned;
    cell.FetchFlags.Clear();
    cell.Fetch(cell);
    // A re-sorted stack learns the undefined values of its source.
    if ((cell.FetchFlags.ToBits() & BitNull) && cell.DataColumn && FEngine->IsUndefined(cell.DataColumn->SeqNo))
      cell.FetchFlags.Include(TSFetchFlag::ffUndefined);
    // Virtual marks are inherited from the cluster cell. If that cell is in this same block, it
    // must stand earlier in DataCells, or its marks would still be those of the row before.
    if (cell.ClusterDataCell) {
      const TSFetchFlags& cluster = cell.ClusterDataCell->FetchFlags;
      if (cluster.Contains(TSFetchFlag::ffExtendedVirtual)) cell.FetchFlags.Include(TSFetchFlag::ffExtendedVirtual);
      if (cluster.Contains(TSFetchFlag::ffVirtual)) cell.FetchFlags.Include(TSFetchFlag::ffVirtual);
    }
  }
  if (ABlock->KeyDataCell && ABlock->KeyDataCell->FetchFlags.Contains(TSFetchFlag::ffNull))
    ABlock->NullKeyRecordIndex = ABlock->CurrentRecordIndex;
}

// Takes the key from the engine's current row, so it must run while the engine stands on the first
// row of the new group. The block must have a KeyDataCell.
void TSDataStack::FetchKey(TSDataBlock* ABlock) {
  TSDataCell* key = ABlock->KeyDataCell;
  key->FetchFlags.Clear();
  key->Fetch(*key);
  if (key->FetchFlags.Contains(TSFetchFlag::ffNull)) ABlock->NullKeyRecordIndex = ABlock->CurrentRecordIndex;
}

// Finishes the open record in a fixed order: calculations, filters, hand-over of flags and values
// to the parent, then, for a master with rows still to come, a new open record. A record that
// fails a filter is rolled back before it reaches its parent, so it counts in none of the parent's
// values.
void TSDataStack::CloseRecord(TSDataBlock* ABlock) {
  const auto id = std::size_t(ABlock->Id);
  if (!FKeyChanged[id]) return;
  TSDataBlock* child = ABlock->ChildDataBlock;
  // No child got through, so the record would stand for nothing. RollbackRecord reuses its place
  // for the next group, or drops it at the end of the load.
  if (child && ABlock->LoadedRecordCount == 0) {
    RollbackRecord(ABlock, ABlock->CurrentRecordIndex, false);
    return;
  }
  // During the load the child's current record already belongs to the next group, at the end it
  // does not: first child 5 and current child 8 make 8 - 5 = 3 children in the loop, while first 5
  // and current 7 make 7 - 5 + 1 = 3 at the end.
  const int childCount =
      child ? child->CurrentRecordIndex - ABlock->GetChildFirstRecordIndex(ABlock->CurrentRecordIndex) + (FAtEnd ? 1 : 0)
            : 1;
  if (FHasCloseCalc[id]) CloseCalc(ABlock);
  if (!ABlock->ExclusiveDataParsers.empty()) CloseExclusive(ABlock);
  ABlock->LoadedRecordCount = 0;
  if (FHasFilter[id] && !CheckFilterDataParsers(ABlock)) {
    RollbackRecord(ABlock, ABlock->CurrentRecordIndex, ABlock->LevelKind != TSLevelKind::lvDetail);
    return;
  }
  if (ABlock->CurrentRecordIndex < 0) return;
  if (TSDataBlock* parent = ABlock->ParentDataBlock) {
    ++parent->LoadedRecordCount;
    if (ABlock->NullKeyRecordIndex >= 0) {
      WriteInt32(parent->CurrentRecordAddress + parent->ChildNullKeyRecordIndexOffset, ABlock->NullKeyRecordIndex);
      ABlock->NullKeyRecordIndex = -1;
    }
  }
  // The flags live in the cells and are reset for the next record, so they go into the bitmaps
  // while this record is still current.
  WriteBitmaps(ABlock);
  if (ABlock->ParentDataBlock) CarryUp(ABlock);
  if (ABlock->LevelKind == TSLevelKind::lvMaster) {
    ABlock->MaxChildRecordCount = std::max(ABlock->MaxChildRecordCount, childCount);
    if (!FAtEnd) {
      AppendRecord(ABlock);
      WriteInt32(ABlock->CurrentRecordAddress + ABlock->ChildRecordIndexOffset, child->CurrentRecordIndex);
      FetchKey(ABlock);
    }
  }
}

void TSDataStack::CloseCalc(TSDataBlock* ABlock) {
  const PByte record = ABlock->CurrentRecordAddress;
  for (const auto& owned : ABlock->DataCells) {
    TSDataCell& cell = *owned;
    if (cell.AggregationKind == TSAggregationKind::dakAvg) {
      // Until here the record holds the sum weighted by the children's frequencies.
      if (cell.FrequencyDataCell && ABlock->LevelKind != TSLevelKind::lvDetail) {
        // Children with averages 10 and 20 and frequencies 2 and 1 leave the sum 40 here; divided
        // by a collected frequency of 3 this gives 13.33. At frequency 0 the stored value stays as
        // it is.
        const double frequency = cell.FrequencyDataCell->GetDouble(record);
        if (frequency != 0) cell.SetDouble(record, cell.GetDouble(record) / frequency);
      }
    } else if (cell.AggregationKind == TSAggregationKind::dakNone && cell.CurrentPile &&
               !cell.FetchFlags.Contains(TSFetchFlag::ffUndefined) &&
               !cell.DisplayStates.Contains(TSDisplayState::dsHasExclusiveDataParser)) {
      if (cell.CurrentPile->IsUndefined())
        cell.FetchFlags.Include(TSFetchFlag::ffUndefined);
      else
        cell.SetDouble(record, cell.CurrentPile->GetResult(cell.FetchFlags));
    }
  }
}

// Works in two passes: the first evaluates a parser's formula once per key and stores the results
// in the cell's keyed pile, the second turns the current piles into the cell values of the record.
// A parser whose cell has no pile for its exclusive block is passed over in the first pass.
void TSDataStack::CloseExclusive(TSDataBlock* ABlock) {
  const PByte record = ABlock->CurrentRecordAddress;
  for (TSDataParser* parser : ABlock->ExclusiveDataParsers) {
    TSDataCell* cell = parser->DataCell;
    TSPile* pile = cell ? cell->FindPile(parser->ExclusiveDataBlock, nullptr) : nullptr;
    if (!pile) continue;
    for (const auto& variable : parser->DataParserVariables)
      if (variable->ModelPile)
        if (TSPile* current = variable->CurrentPile()) current->PrepareKeyDoubles();
    if (pile->FetchFlags.Contains(TSFetchFlag::ffExtendedVirtual) || pile->IsUndefined()) continue;
    // Index i addresses the target pile and the operands' piles alike, so it must mean the same
    // key in all of them. An operand pile with fewer keys counts as null for the rest.
    for (int i = 0; i < pile->KeyCount(); ++i) {
      TSFetchFlags flags{TSFetchFlag::ffVirtual};
      for (const auto& variable : parser->DataParserVariables) {
        bool isNull = false, isUndefined = false;
        double value = 0;
        if (variable->ModelPile) {
          TSPile* current = variable->CurrentPile();
          if (!current || current->IsUndefined()) {
            isUndefined = true;
          } else if (current->FetchFlags.Contains(TSFetchFlag::ffVirtual) || i >= current->KeyCount()) {
            isNull = true;
          } else {
            value = current->KeyBuffer(i);
            // In a key buffer infinity marks a virtual entry and NaN a null one, the same coding
            // that SetKeyBuffer receives below. The virtual flag survives as long as no operand
            // brings a value or a plain null.
            if (std::isinf(value)) {
              isNull = true;
            } else {
              flags.Exclude(TSFetchFlag::ffVirtual);
              isNull = std::isnan(value);
            }
          }
        } else if (TSDataCell* input = variable->DataCell) {
          isUndefined = input->FetchFlags.Contains(TSFetchFlag::ffUndefined);
          isNull = input->FetchFlags.Contains(TSFetchFlag::ffNull);
          if (!input->FetchFlags.Contains(TSFetchFlag::ffVirtual)) flags.Exclude(TSFetchFlag::ffVirtual);
          value = input->GetDouble(input->DataBlock->CurrentRecordAddress);
        }
        if (isUndefined) {
          flags.Include(TSFetchFlag::ffUndefined);
          break;
        }
        if (isNull) {
          variable->Buffer = variable->NullAsZero ? 0 : std::numeric_limits<double>::quiet_NaN();
          if (!variable->NullAsZero) flags.Include(TSFetchFlag::ffNull);
        } else {
          variable->Buffer = value;
        }
      }
      const double result = parser->Evaluate(flags);
      if (flags.Contains(TSFetchFlag::ffUndefined)) {
        pile->SetUndefined();
        break;
      }
      // Virtual is tested before null, because virtual operands can set both flags; infinity is
      // stored then. With operands 5 and NaN the virtual flag is gone, the null flag remains, and
      // NaN is stored.
      pile->SetKeyBuffer(i, flags.Contains(TSFetchFlag::ffVirtual) ? std::numeric_limits<double>::infinity()
                            : flags.Contains(TSFetchFlag::ffNull)  ? std::numeric_limits<double>::quiet_NaN()
                                                                   : result);
    }
  }
  for (TSDataParser* parser : ABlock->ExclusiveDataParsers) {
    TSDataCell* cell = parser->DataCell;
    if (!cell) continue;
    if (!cell->CurrentPile) {
      TSFetchFlags flags;
      const double value = EvaluateDataParser(parser, flags);
      cell->FetchFlags = flags;
      if (!flags.Contains(TSFetchFlag::ffNull) && !flags.Contains(TSFetchFlag::ffUndefined))
        cell->SetDouble(record, value);
    } else if (cell->CurrentPile->IsUndefined()) {
      cell->FetchFlags = {TSFetchFlag::ffNull, TSFetchFlag::ffUndefined};
    } else {
      cell->FetchFlags.Exclude(TSFetchFlag::ffUndefined);
      cell->SetDouble(record, cell->CurrentPile->GetResult(cell->FetchFlags));
    }
  }
}

// Null is the gate: a cell with a value sets no bit of its own, and undefined or virtual is
// recorded for null cells alone. Undefined wins over virtual. Bits are set and not cleared, so the
// bitmaps must be zero beforehand.
void TSDataStack::WriteBitmaps(TSDataBlock* ABlock) {
  const PByte record = ABlock->CurrentRecordAddress;
  const bool extended = ABlock->IsExtendedVirtualOffset != 0;
  const bool keyNull = ABlock->KeyDataCell && ABlock->KeyDataCell->FetchFlags.Contains(TSFetchFlag::ffNull);
  for (const auto& owned : ABlock->DataCells) {
    const TSDataCell& cell = *owned;
    if (!(cell.FetchFlags.ToBits() & BitNull)) continue;
    const TSFetchFlags& flags = cell.FetchFlags;
    TSDataContainer::PutBit(record, ABlock->IsNullOffset, cell.Id);
    if (flags.Contains(TSFetchFlag::ffUndefined)) {
      TSDataContainer::PutBit(record, ABlock->IsUndefinedOffset, cell.Id);
    } else if (flags.Contains(TSFetchFlag::ffVirtual)) {
      if (ABlock->IsVirtualOffset) TSDataContainer::PutBit(record, ABlock->IsVirtualOffset, cell.Id);
      if (extended && flags.Contains(TSFetchFlag::ffExtendedVirtual) &&
          (!cell.DisplayStates.Contains(TSDisplayState::dsExtended) || !keyNull))
        TSDataContainer::PutBit(record, ABlock->IsExtendedVirtualOffset, cell.Id);
    }
  }
  if (ABlock->HasExtendedDataCells && keyNull) {
    // The row as a whole counts as extended if its key is null and no ordinary cell with a parent
    // cell has a value; bit 0 then carries the mark for the row.
    bool extendedRow = true;
    for (const auto& owned : ABlock->DataCells) {
      const TSDataCell& cell = *owned;
      if (!cell.FetchFlags.Contains(TSFetchFlag::ffNull) && cell.ParentDataCell &&
          !cell.DisplayStates.Contains(TSDisplayState::dsExtended))
        extendedRow = false;
    }
    if (extendedRow) {
      if (extended) TSDataContainer::PutBit(record, ABlock->IsExtendedVirtualOffset, 0);
      if (ABlock->IsVirtualOffset) TSDataContainer::PutBit(record, ABlock->IsVirtualOffset, 0);
    }
  }
}

// Adds a closed child record to the parent's open one. Undefined is sticky: it blocks later values
// of the parent cell. A parent cell stays virtual as long as its child cells are, so one real
// child clears the mark. The second half applies the same rules through the cell accessors and
// also feeds the piles.
void TSDataStack::CarryUp(TSDataBlock* ABlock) {
  const PByte record = ABlock->CurrentRecordAddress;
  const PByte parentRecord = ABlock->ParentDataBlock->CurrentRecordAddress;
  for (const auto& owned : ABlock->DataCells) {
    TSDataCell& d = *owned;
    TSDataCell* p = d.ParentDataCell;
    if (!p || &d == ABlock->KeyDataCell) continue;
    const TSDataCell* f = d.FrequencyDataCell;
    if (!p->HasLoadPiles() && d.IsDoubleSlot() && p->IsDoubleSlot() && (!f || f->IsDoubleSlot()) &&
        p->AggregationKind != TSAggregationKind::dakSumUnique) {
      // The common case: doubles in place, no piles.
      const quint64 fl = d.FetchFlags.ToBits();
      quint64 pf = p->FetchFlags.ToBits();
      if (fl & BitUndefined) {
        pf |= BitNull | BitUndefined;
      } else if (!(fl & BitNull) && !(pf & BitUndefined)) {
        double v, current;
        std::memcpy(&v, record + d.Offset, 8);
        const PByte slot = parentRecord + p->Offset;
        std::memcpy(&current, slot, 8);
        switch (p->AggregationKind) {
          case TSAggregationKind::dakSum: current += v; pf &= ~BitNull; break;
          // The child's average is already final, so it is weighted again: average 4 at frequency
          // 3 adds 12, and CloseCalc later divides the parent's sum by its collected frequency.
          case TSAggregationKind::dakAvg:
            if (f) {
              double frequency;
              std::memcpy(&frequency, record + f->Offset, 8);
              if (v != 0) current += v * frequency;
            } else {
              current += v;
            }
            pf &= ~BitNull;
            break;
          case TSAggregationKind::dakMax: if (v > current) current = v; pf &= ~BitNull; break;
          case TSAggregationKind::dakMin: if (v < current) current = v; pf &= ~BitNull; break;
          // The last non-zero value wins; a zero leaves the earlier value but still ends the null
          // state.
          case TSAggregationKind::dakCopy: if (v != 0) current = v; pf &= ~BitNull; break;
          default: break;
        }
        std::memcpy(slot, &current, 8);
      }
      if (!(fl & BitExtendedVirtual)) pf &= ~BitExtendedVirtual;
      if (!(fl & BitVirtual)) pf &= ~BitVirtual;
      p->FetchFlags = TSFetchFlags::FromBits(pf);
      continue;
    }
    const TSFetchFlags flags = d.FetchFlags;
    if (flags.Contains(TSFetchFlag::ffUndefined)) {
      p->FetchFlags.Include(TSFetchFlag::ffNull);
      p->FetchFlags.Include(TSFetchFlag::ffUndefined);
      for (TSPile* q : p->LoadPiles) {
        TSPile* a = q->DataBlock != ABlock ? d.FindPile(q->DataBlock, q->SubDataBlock) : nullptr;
        if (a)
          q->MergePile(a);
        else
          q->SetUndefined();
      }
    } else {
      const bool isNull = flags.Contains(TSFetchFlag::ffNull);
      const double v = isNull ? 0 : d.GetDouble(record);
      const double frequencyValue = f ? f->GetDouble(record) : 0;
      for (TSPile* q : p->LoadPiles) {
        TSPile* a = d.FindPile(q->DataBlock, q->SubDataBlock);
        // A pile with exactly one key lends that key's frequency; otherwise the given substitute
        // applies.
        const auto singleFrequency = [](TSPile* APile, int AElse) {
          return APile && APile->KeyCount() == 1 ? APile->KeyFrequency(0) : AElse;
        };
        // Piles of a block other than the child, and distinct counts, merge the child's matching
        // pile, except for copied cells; if there is none, the child's value is saved as one
        // entry. A pile of the child block itself, without a sub-block, takes one entry per child
        // record.
        if (q->DataBlock != ABlock || q->AggregationKind == TSAggregationKind::dakCountDistinct) {
          if (!a) {
            const int frequency = singleFrequency(d.CurrentPile, f ? int(frequencyValue) : 1);
            q->SaveDouble(f ? v * frequency : v, frequency, flags);
          } else if (d.AggregationKind == TSAggregationKind::dakCopy) {
            q->SaveDouble(v, singleFrequency(a, 1), flags);
          } else {
            q->MergePile(a);
          }
        } else if (!q->SubDataBlock) {
          // With a frequency cell the value goes in weighted, together with its weight: 4 at
          // frequency 3 is saved as 12 with 3.
          const int frequency = singleFrequency(a, f ? int(frequencyValue) : 1);
          q->SaveDouble(f ? v * frequency : v, frequency, flags);
        } else if (a) {
          if (a != d.CurrentPile)
            q->MergePile(a);
          else
            q->SaveSubPile(a);
        } else {
          q->SaveDouble(v, singleFrequency(d.CurrentPile, 1), flags);
        }
      }
      if (!isNull && !p->FetchFlags.Contains(TSFetchFlag::ffUndefined)) {
        const double current = p->GetDouble(parentRecord);
        switch (p->AggregationKind) {
          case TSAggregationKind::dakSum:
            if (v != 0) p->SetDouble(parentRecord, current + v);
            p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            break;
          case TSAggregationKind::dakAvg:
            if (v != 0) p->SetDouble(parentRecord, current + (f ? v * frequencyValue : v));
            p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            break;
          case TSAggregationKind::dakMax:
            if (v > current) p->SetDouble(parentRecord, v);
            p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            break;
          case TSAggregationKind::dakMin:
            if (v < current) p->SetDouble(parentRecord, v);
            p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            break;
          case TSAggregationKind::dakCopy:
            if (v != 0) p->SetDouble(parentRecord, v);
            p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            break;
          case TSAggregationKind::dakSumUnique:
            // One non-zero contribution is kept: 0, 5, 0 gives 5. A second one makes the cell null
            // and undefined, even if it equals the first, so 5, 5 has no result.
            if (v == 0) {
              p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            } else if (current == 0) {
              p->SetDouble(parentRecord, v);
              p->FetchFlags.Exclude(TSFetchFlag::ffNull);
            } else {
              p->FetchFlags.Include(TSFetchFlag::ffNull);
              p->FetchFlags.Include(TSFetchFlag::ffUndefined);
            }
            break;
          default: break;
        }
      }
    }
    if (!flags.Contains(TSFetchFlag::ffExtendedVirtual)) p->FetchFlags.Exclude(TSFetchFlag::ffExtendedVirtual);
    if (!flags.Contains(TSFetchFlag::ffVirtual)) p->FetchFlags.Exclude(TSFetchFlag::ffVirtual);
  }
}

// Undoes a record. At the end of the load it is cut off; before that, a master record is emptied
// in place and becomes the open record of the group that starts with the current row, so the
// engine must still stand on that row when FetchKey runs.
void TSDataStack::RollbackRecord(TSDataBlock* ABlock, int ARecordIndex, bool ARecursive) {
  if (ABlock->NullKeyRecordIndex == ARecordIndex) ABlock->NullKeyRecordIndex = -1;
  TSDataBlock* child = ABlock->ChildDataBlock;
  if (FAtEnd) {
    for (const auto& cell : ABlock->DataCells) cell->DeleteRecord(ARecordIndex);
    if (ARecursive && child) RollbackRecord(child, ABlock->GetChildFirstRecordIndex(ARecordIndex), true);
    ABlock->Truncate(ARecordIndex - 1);
    return;
  }
  ABlock->Truncate(ARecordIndex);
  for (const auto& cell : ABlock->DataCells) cell->DeleteRecord(ARecordIndex);
  // Read before ZeroFrom wipes the record; the reused record starts at the same child index, as
  // its old children are gone.
  const int c = child ? ABlock->GetChildFirstRecordIndex(ARecordIndex) : 0;
  // CarryUp adds onto what the record holds, so leftovers of the rejected group would end up in
  // the next one.
  ABlock->ZeroFrom(ARecordIndex);
  switch (ABlock->LevelKind) {
    case TSLevelKind::lvTotal: return;
    case TSLevelKind::lvMaster:
      InitRecord(ABlock);
      FetchKey(ABlock);
      if (ARecursive && child) RollbackRecord(child, c, true);
      WriteInt32(ABlock->CurrentRecordAddress + ABlock->ChildRecordIndexOffset, c);
      return;
    case TSLevelKind::lvDetail:
      // The current row's detail record had been appended behind the rejected children and went
      // with them, so its values are fetched again into the first freed place.
      if (ARecursive) {
        // The record is reused for the current row; the cells keep the flags of its first fetch.
        for (const auto& owned : ABlock->DataCells) {
          TSDataCell& cell = *owned;
          const TSFetchFlags flags = cell.FetchFlags;
          cell.Fetch(cell);
          cell.FetchFlags = flags;
        }
        if (ABlock->KeyDataCell && ABlock->KeyDataCell->FetchFlags.Contains(TSFetchFlag::ffNull))
          ABlock->NullKeyRecordIndex = ARecordIndex;
        return;
      }
      // A rejected detail record gives its index back, and the next row's append takes it again.
      ABlock->Truncate(ARecordIndex - 1);
      return;
  }
}

// --- filters ---

bool TSDataStack::FilterOutcome(TSFilterDataParser* AParser, TSDataBlock* ABlock, bool& AEvaluated) {
  // AEvaluated stays false if the filter has nothing to judge, because it has no operator or its
  // value is undefined; CheckFilterDataParsers then ignores the outcome.
  AEvaluated = false;
  if (AParser->FilterOperator == TSFilterOperator::foNotDefined) return true;
  TSFetchFlags flags;
  double x = 0;
  if (AParser->DataCell) {
    flags = AParser->DataCell->FetchFlags;
    if (!flags.Contains(TSFetchFlag::ffNull) && !flags.Contains(TSFetchFlag::ffUndefined))
      x = AParser->DataCell->GetDouble(ABlock->CurrentRecordAddress);
  } else {
    x = EvaluateDataParser(AParser, flags);
  }
  if (flags.Contains(TSFetchFlag::ffUndefined)) return true;
  AEvaluated = true;
  if (flags.Contains(TSFetchFlag::ffExtendedVirtual) || (flags.Contains(TSFetchFlag::ffNull) && AParser->AllowNulls))
    return true;
  bool outcome = false;
  if (flags.Contains(TSFetchFlag::ffNull)) {
    if (AParser->HasNullItem) {
      outcome = AParser->FilterOperator == TSFilterOperator::foEqual;
      return AParser->ExcludeItems ? !outcome : outcome;
    }
    // A null that is to count as zero goes on to the comparisons below; another null fails here,
    // even under ExcludeItems.
    if (!AParser->Value || !AParser->Value->GetValueStates().Contains(TSValueState::vsNullAsZero))
      return false;  // a null that matches no item fails
    x = 0;
  }
  const auto inItems = [&] {
    return std::find(AParser->DoubleArray.begin(), AParser->DoubleArray.end(), x) != AParser->DoubleArray.end();
  };
  const double a = AParser->Double1, b = AParser->Double2;
  switch (AParser->FilterOperator) {
    case TSFilterOperator::foEqual: outcome = inItems(); break;
    case TSFilterOperator::foNotEqual: outcome = !inItems(); break;
    case TSFilterOperator::foGreater: outcome = x > a; break;
    case TSFilterOperator::foGreaterOrEqual: outcome = x >= a; break;
    case TSFilterOperator::foSmaller: outcome = x < a; break;
    case TSFilterOperator::foSmallerOrEqual: outcome = x <= a; break;
    case TSFilterOperator::foLike: return true;  // the DBMS applied it already
    case TSFilterOperator::foBetween: outcome = a <= x && x <= b; break;
    // For bounds 10 and 20, foFromEqualTo takes in 10 but not 20, foFromToEqual takes in 20 but
    // not 10, and foFromTo neither.
    case TSFilterOperator::foFromEqualTo: outcome = a <= x && x < b; break;
    case TSFilterOperator::foFromToEqual: outcome = a < x && x <= b; break;
    case TSFilterOperator::foFromTo: outcome = a < x && x < b; break;
    case TSFilterOperator::foNotDefined: break;
  }
  return AParser->ExcludeItems ? !outcome : outcome;
}

bool TSDataStack::CheckFilterDataParsers(TSDataBlock* ABlock) {
  // The first list is a conjunction: one evaluated failure rejects the record. The second is a
  // disjunction: one evaluated match accepts it, and it rejects if at least one filter was
  // evaluated and none matched.
  for (TSDataParser* parser : ABlock->FilterDataParsers[0]) {
    bool evaluated;
    if (!FilterOutcome(static_cast<TSFilterDataParser*>(parser), ABlock, evaluated) && evaluated) return false;
  }
  bool anyEvaluated = false;
  for (TSDataParser* parser : ABlock->FilterDataParsers[1]) {
    bool evaluated;
    const bool outcome = FilterOutcome(static_cast<TSFilterDataParser*>(parser), ABlock, evaluated);
    if (!evaluated) continue;
    if (outcome) return true;
    anyEvaluated = true;
  }
  return !anyEvaluated;
}

double TSDataStack::EvaluateDataParser(TSDataParser* ADataParser, TSFetchFlags& AFetchFlags) {
  // A formula without operands is a constant and hence not virtual; with operands it is virtual
  // until one of them is not.
  AFetchFlags = ADataParser->DataParserVariables.empty() ? TSFetchFlags{} : TSFetchFlags{TSFetchFlag::ffVirtual};
  for (const auto& variable : ADataParser->DataParserVariables) {
    // A calculated operand without a cell of its own is computed first, for this record.
    if (variable->Parser) {
      TSFetchFlags flags;
      // The flags returned here are dropped, since the outcome is read back from the nested
      // parser's own FetchFlags and Buffer. Parsers must not refer to each other in a circle, or
      // this recursion would not end.
      EvaluateDataParser(variable->Parser, flags);
    }
    const TSFetchFlags input = variable->Parser ? variable->Parser->FetchFlags
                               : variable->DataCell ? variable->DataCell->FetchFlags
                                                    : TSFetchFlags{TSFetchFlag::ffNull};
    // Undefined or extended virtual input ends the loop early; the operands from here on keep the
    // buffers of an earlier evaluation, and Evaluate learns the state through the flags.
    if (input.Contains(TSFetchFlag::ffUndefined)) {
      AFetchFlags.Include(TSFetchFlag::ffUndefined);
      break;
    }
    if (input.Contains(TSFetchFlag::ffExtendedVirtual)) {
      AFetchFlags.Include(TSFetchFlag::ffExtendedVirtual);
      break;
    }
    if (input.Contains(TSFetchFlag::ffNull)) {
      variable->Buffer = variable->NullAsZero ? 0 : std::numeric_limits<double>::quiet_NaN();
      if (!variable->NullAsZero) AFetchFlags.Include(TSFetchFlag::ffNull);
    } else if (variable->Parser) {
      variable->Buffer = variable->Parser->Buffer;
    } else {
      TSDataCell* cell = variable->DataCell;
      variable->Buffer = cell->GetDouble(cell->DataBlock->CurrentRecordAddress);
    }
    if (!input.Contains(TSFetchFlag::ffVirtual)) AFetchFlags.Exclude(TSFetchFlag::ffVirtual);
  }
  return ADataParser->Evaluate(AFetchFlags);
}

// --- navigation ---

bool TSDataStack::Locate(const std::vector<const void*>& AKeys, bool DoClearDisplays) {
  // Goes down from the root block, one key per level, and may stop above the detail block if fewer
  // keys are given. After a miss the outer blocks keep the position they have already been moved
  // to.
  if (RecordCount() == 0) return false;
  try {
    for (std::size_t i = 0; i < AKeys.size(); ++i) {
      const std::size_t id = std::size_t(RootDataBlockId) + i;
      if (id >= DataBlocks.size()) return false;
      TSDataBlock* block = DataBlocks[id].get();
      block->Synchronize();
      int index;
      if (!block->Seek(AKeys[i], index)) return false;
      block->GotoRecord(index, DoClearDisplays);
      if (block->ChildDataBlock) block->ChildDataBlock->Synchronize();
    }
  } catch (...) {
    return false;
  }
  return true;
}

void TSDataStack::SetRecordHit() {
  for (const auto& block : DataBlocks) {
    if (block->CurrentRecordIndex < 0) continue;
    // The hit bitmap is sized on first use, to the full record count, so that it need not grow hit
    // by hit.
    if (block->RecordHits.Size() < block->RecordCount) block->RecordHits.SetSize(block->RecordCount);
    block->RecordHits.SetBit(block->CurrentRecordIndex, true);
  }
}

// --- fetch caches ---

TSFetchCache::~TSFetchCache() {
  // The pile is deleted by an owning cache alone; with the flag off it has to be freed elsewhere.
  if (FOwnsPile) delete Pile;
}

TSProgressiveFetchCache::TSProgressiveFetchCache()
    : CumulativeFetchCache(std::make_unique<TSFetchCache>(true)),
      IncrementFetchCache(std::make_unique<TSFetchCache>(true)),
      MainFetchCache(std::make_unique<TSFetchCache>(true)) {}

TSProgressiveFetchCache::~TSProgressiveFetchCache() = default;
