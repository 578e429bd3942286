// TSLevelTrack: the cursor of one level over its data block, or in shelf mode over the
// members of the level entity's shelf, with one mark bit per record.
#pragma once

#include <vector>

#include "foundation/bits.h"
#include "foundation/object.h"
#include "foundation/types.h"

class TSDataBlock;
class TSDataRecord;
class TSLevel;

class TSLevelTrack : public TSObject {
 public:
  explicit TSLevelTrack(TSLevel* ALevel) : Level(ALevel) {}

  // Makes a row of the current range current; outside the range the virtual record. A
  // move to the row already current does nothing while the block still stands where this
  // track left it: levels of other sheets move the blocks they share.
  void GotoRow(int ARowIndex);
  void GotoRecord(int ARecordIndex);
  void GotoVirtualRecord();
  // Seeks a key (nullptr: the null key) in the current range; ARowIndex is its row.
  bool Seek(const void* AKeyAddress, int& ARowIndex);
  // One key buffer per key block of the level, from the top: the higher ones must be the
  // current keys, the last is sought.
  bool SeekDataRecord(const TSDataRecord& ADataRecord, int& ARowIndex);
  // Follows the parent record after the parent track moved.
  void Synchronize();
  // The next GotoRow moves the data block again.
  void InvalidateData() { FCurrentRowIndex = -1; }

  int CurrentRecordIndex() const { return FCurrentRecordIndex; }
  int CurrentRowIndex() const { return FCurrentRowIndex; }
  TSDataBlock* DataBlock() const { return FDataBlock; }
  // Also sizes the mark bits to the block's records.
  void SetDataBlock(TSDataBlock* ADataBlock);
  // In shelf mode the rows are the shelf block's records (one more for a null key that
  // only the data has).
  void SetShelf(TSDataBlock* AShelfDataBlock);
  int NullKeyRecordIndex() const { return FNullKeyRecordIndex; }
  int RecordCount() const;
  int RowCount() const { return FRowCount; }
  // Whether the record of the current row carries a mark bit (and which one).
  bool GetMarkBit(const TSBits& ABits) const;
  void SetMarkBit(TSBits& ABits, bool AValue) const;

  TSLevelTrack* ChildLevelTrack = nullptr;
  TSLevelTrack* ParentLevelTrack = nullptr;
  // Shelf mode: the tracks of the higher levels whose keys select the shelf range.
  std::vector<const void*> HigherKeyAddresses;
  std::vector<TSLevelTrack*> HigherLevelTracks;
  bool IsPackRowMarked = false;
  // The current key value; nullptr for a null key.
  const quint8* KeyAddress = nullptr;
  TSLevel* Level;
  TSBits MarkBits;
  TSBits PackRowMarkBits;
  TSDataBlock* ShelfDataBlock = nullptr;
  bool ShelfMode = false;

 private:
  void GotoShelfRecord(int ARecordIndex);
  void FetchKey();
  void SizeMarkBits();
  bool StandsWhereLeft() const;
  void NoteWhereLeft();

  // Where the last move left the blocks, and the range this track's rows are counted from,
  // as the last Synchronize found them: another level on the same blocks changes both.
  const quint8* FLeftRecordAddress = nullptr;
  int FLeftRecordIndex = -1;
  const quint8* FLeftVirtualKey = nullptr;
  int FLeftShelfRecordIndex = -1;
  int FFirstRecordIndex = 0;
  int FShelfFirstRecordIndex = 0;

  int FCurrentRecordIndex = -1;
  int FCurrentRowIndex = -1;
  TSDataBlock* FDataBlock = nullptr;
  int FNullKeyRecordIndex = -1;
  int FRowCount = 0;
};

// Puts a block on a virtual record: no address, index -3, its displays unfetched, and
// AKeyAddress with AKeyFetchFlags as the key the key display shows.
void GotoVirtualDataRecord(TSDataBlock& ABlock, const quint8* AKeyAddress, TSFetchFlags AKeyFetchFlags);
