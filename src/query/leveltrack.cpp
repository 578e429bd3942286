// The level track: the record range under the parent record, shelf rows looked up in
// the data block by key, and the current key.
#include "query/leveltrack.h"

#include <algorithm>

#include "data/datablock.h"
#include "data/datastack.h"
#include "foundation/datarecord.h"
#include "query/display.h"
#include "query/fetcher.h"

void GotoVirtualDataRecord(TSDataBlock& ABlock, const quint8* AKeyAddress, TSFetchFlags AKeyFetchFlags) {
  ABlock.CurrentRecordAddress = nullptr;
  ABlock.CurrentRecordIndex = -3;
  ABlock.IsVirtualRecord = true;
  ABlock.VirtualRecordKeyAddress = AKeyAddress;
  ABlock.VirtualRecordKeyFetchFlags = AKeyFetchFlags;
  ABlock.UnfetchDisplays();
}

namespace {

// A block's seek that fails inside counts as not found.
bool SeekInTrackBlock(TSDataBlock& ABlock, const void* AKey, int& ARecordIndex) {
  try {
    return ABlock.Seek(AKey, ARecordIndex);
  } catch (...) {
    return false;
  }
}

}  // namespace

void TSLevelTrack::SetDataBlock(TSDataBlock* ADataBlock) {
  FDataBlock = ADataBlock;
  FFirstRecordIndex = ADataBlock ? ADataBlock->FirstRecordIndex : 0;
  FCurrentRowIndex = -1;
  SizeMarkBits();
}

void TSLevelTrack::SetShelf(TSDataBlock* AShelfDataBlock) {
  ShelfDataBlock = AShelfDataBlock;
  ShelfMode = AShelfDataBlock != nullptr;
  FShelfFirstRecordIndex = AShelfDataBlock ? AShelfDataBlock->FirstRecordIndex : 0;
  FCurrentRowIndex = -1;
  SizeMarkBits();
}

void TSLevelTrack::SizeMarkBits() {
  // In shelf mode the current record is the shelf's, and the extra null-key row takes
  // the index after its last record.
  const int count = ShelfMode ? ShelfDataBlock->RecordCount + 1 : FDataBlock ? FDataBlock->RecordCount : 0;
  MarkBits.SetSize(count);
  PackRowMarkBits.SetSize(count);
}

int TSLevelTrack::RecordCount() const {
  return FDataBlock ? FDataBlock->LastRecordIndex - FDataBlock->FirstRecordIndex + 1 : 0;
}

bool TSLevelTrack::GetMarkBit(const TSBits& ABits) const {
  return FCurrentRecordIndex >= 0 && FCurrentRecordIndex < ABits.Size() && ABits.GetBit(FCurrentRecordIndex);
}

void TSLevelTrack::SetMarkBit(TSBits& ABits, bool AValue) const {
  if (FCurrentRecordIndex >= 0 && FCurrentRecordIndex < ABits.Size()) ABits.SetBit(FCurrentRecordIndex, AValue);
}

bool TSLevelTrack::StandsWhereLeft() const {
  if (!FDataBlock || FDataBlock->CurrentRecordIndex != FLeftRecordIndex ||
      FDataBlock->CurrentRecordAddress != FLeftRecordAddress)
    return false;
  if (FDataBlock->IsVirtualRecord && FDataBlock->VirtualRecordKeyAddress != FLeftVirtualKey) return false;
  return !ShelfMode || ShelfDataBlock->CurrentRecordIndex == FLeftShelfRecordIndex;
}

void TSLevelTrack::GotoRow(int ARowIndex) {
  // Only a row in range can be current already: a virtual record is always set again,
  // since the block may have moved since.
  if (ARowIndex >= 0 && ARowIndex == FCurrentRowIndex && StandsWhereLeft()) return;
  FCurrentRowIndex = ARowIndex;
  if (ARowIndex < 0 || ARowIndex >= FRowCount) return GotoVirtualRecord();
  if (ShelfMode) return GotoShelfRecord(ARowIndex);
  GotoRecord(ARowIndex + FFirstRecordIndex);
}

void TSLevelTrack::GotoRecord(int ARecordIndex) {
  if (ShelfMode) return GotoShelfRecord(ARecordIndex);
  FCurrentRecordIndex = ARecordIndex;
  FDataBlock->GotoRecord(ARecordIndex, true);
  FetchKey();
}

void TSLevelTrack::GotoShelfRecord(int ARowIndex) {
  if (FRowCount == 0) return GotoVirtualRecord();
  ShelfDataBlock->UnfetchDisplays();
  int found = -1;
  if (ARowIndex == FNullKeyRecordIndex) {
    FCurrentRecordIndex = ShelfDataBlock->RecordCount;
    if (SeekInTrackBlock(*FDataBlock, nullptr, found))
      FDataBlock->GotoRecord(found, true);
    else
      GotoVirtualDataRecord(*FDataBlock, nullptr, {TSFetchFlag::ffNull});
    return FetchKey();
  }
  const int index = ARowIndex + FShelfFirstRecordIndex;
  ShelfDataBlock->GotoRecord(index, true);
  FCurrentRecordIndex = index;
  const quint8* record = ShelfDataBlock->CurrentRecordAddress;
  const bool nullKey = ShelfDataBlock->IsNullKey(record);
  const quint8* key = nullKey ? nullptr : ShelfDataBlock->GetKeyAddress(record);
  if (SeekInTrackBlock(*FDataBlock, key, found)) {
    FDataBlock->GotoRecord(found, true);
  } else {
    // A member without data: a virtual record that still shows the member's key.
    TSFetchFlags flags;
    if (!key) flags.Include(TSFetchFlag::ffUndefined);
    if (nullKey) flags.Include(TSFetchFlag::ffNull);
    GotoVirtualDataRecord(*FDataBlock, key, flags);
  }
  FetchKey();
}

// Every move ends here: what it left is what the next GotoRow finds unchanged or not.
void TSLevelTrack::NoteWhereLeft() {
  FLeftRecordAddress = FDataBlock->CurrentRecordAddress;
  FLeftRecordIndex = FDataBlock->CurrentRecordIndex;
  FLeftVirtualKey = FDataBlock->IsVirtualRecord ? FDataBlock->VirtualRecordKeyAddress : nullptr;
  FLeftShelfRecordIndex = ShelfMode ? ShelfDataBlock->CurrentRecordIndex : -1;
}

void TSLevelTrack::FetchKey() {
  NoteWhereLeft();
  KeyAddress = nullptr;
  auto* key = static_cast<TSDisplay*>(FDataBlock->KeyDisplay);
  if (!key) return;
  key->Fetch(false, false, false);
  if (key->Fetcher && !key->FetchFlags().Contains(TSFetchFlag::ffNull)) KeyAddress = key->Fetcher->Address;
}

void TSLevelTrack::GotoVirtualRecord() {
  FCurrentRecordIndex = -3;
  GotoVirtualDataRecord(*FDataBlock, nullptr, {TSFetchFlag::ffNull, TSFetchFlag::ffUndefined});
  NoteWhereLeft();
  KeyAddress = nullptr;
}

bool TSLevelTrack::Seek(const void* AKeyAddress, int& ARowIndex) {
  FCurrentRowIndex = -1;
  // The null-key row that only the data has is not a record of the shelf.
  if (ShelfMode && !AKeyAddress && FNullKeyRecordIndex >= 0) {
    ARowIndex = FNullKeyRecordIndex;
    return true;
  }
  TSDataBlock& block = ShelfMode ? *ShelfDataBlock : *FDataBlock;
  int record = -1;
  if (!SeekInTrackBlock(block, AKeyAddress, record)) return false;
  ARowIndex = record - block.FirstRecordIndex;
  return ARowIndex >= 0 && ARowIndex < FRowCount;
}

bool TSLevelTrack::SeekDataRecord(const TSDataRecord& ADataRecord, int& ARowIndex) {
  const int buffers = ADataRecord.BufferCount();
  if (buffers == 0) return false;
  const std::vector<TSDataBlock*>& keyBlocks = FDataBlock->KeyDataBlocks;
  const int last = keyBlocks.empty() ? 0 : int(keyBlocks.size()) - 1;
  if (last >= buffers) return false;
  for (int i = 0; i < last; ++i) {
    TSDataBlock* block = keyBlocks[std::size_t(i)];
    auto* key = static_cast<TSDisplay*>(block->KeyDisplay);
    if (!key) return false;
    key->Fetch(false, false, false);
    const bool isNull = !key->Fetcher || key->FetchFlags().Contains(TSFetchFlag::ffNull) || !key->Fetcher->Address;
    const void* current = isNull ? nullptr : key->Fetcher->Address;
    if (CompareKeyValues(current, ADataRecord.Buffer(i), block->KeyDataType()) != 0) return false;
  }
  return Seek(ADataRecord.Buffer(last), ARowIndex);
}

void TSLevelTrack::Synchronize() {
  // The block follows its parent record, and cuts the null row that only extended
  // values fill where its sheet hides such rows; a block without parent spans all.
  FDataBlock->Synchronize();
  FFirstRecordIndex = FDataBlock->FirstRecordIndex;
  if (!ShelfMode) {
    FRowCount = FDataBlock->LastRecordIndex - FDataBlock->FirstRecordIndex + 1;
    if (FRowCount < 0) FRowCount = 0;
    FCurrentRowIndex = -1;
    return;
  }
  HigherKeyAddresses.clear();
  for (const TSLevelTrack* track : HigherLevelTracks) HigherKeyAddresses.push_back(track->KeyAddress);
  bool located = true;
  if (!HigherKeyAddresses.empty()) {
    TSDataStack* stack = ShelfDataBlock->DataStack;
    located = stack && stack->Locate(HigherKeyAddresses, true);
  }
  ShelfDataBlock->Synchronize();
  FShelfFirstRecordIndex = ShelfDataBlock->FirstRecordIndex;
  FRowCount = located ? std::max(0, ShelfDataBlock->LastRecordIndex - ShelfDataBlock->FirstRecordIndex + 1) : 0;
  FNullKeyRecordIndex = -1;
  if (FDataBlock->NullKeyRecordIndex >= 0 && (!located || ShelfDataBlock->NullKeyRecordIndex < 0)) {
    FNullKeyRecordIndex = FRowCount;
    ++FRowCount;
  }
  FCurrentRowIndex = -1;
}
