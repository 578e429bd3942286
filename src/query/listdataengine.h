// The list data engines, which read the members of one level entity rather than answer a
// request: the lookup lists the members with their key texts and attributes, the scan
// lists those that occur in the facts' data. Both are kept in the user's grant, read
// distinct rows without totals and show them in a list sheet; the record hits mark which
// of their members another stack refers to.
#pragma once

#include <memory>
#include <vector>

#include "data/dataengine.h"
#include "foundation/list.h"
#include "query/listsheet.h"

class TSDataRecord;
class TSDataTable;
class TSDisplay;
class TSGrant;
class TSKernel;
class TSSeekFetcher;
class TSValue;
struct TSListKeyIndex;

// Frees the key index of a list engine (defined beside the record hits).
struct TSListKeyIndexDeleter {
  void operator()(TSListKeyIndex* AIndex) const;
};

class TSListDataEngine : public TSDataEngine {
 public:
  // AGrant: the grant whose Lookups or Scans list holds (and frees) the engine.
  explicit TSListDataEngine(TSGrant* AGrant);
  ~TSListDataEngine() override;

  TSGrant* Grant;
  // Not owned: the displays of the main stack that the list sheet shows, in display order.
  std::vector<TSDisplay*> Displays;
  // Owned, made by AcquireListSheet.
  std::unique_ptr<TSListSheet> ListSheet;
  // The detail records not hit yet since the last reset.
  quint32 RecordHitsCounter = 0;

  TSLevelEntity* GetLevelEntity() const { return FLevelEntity; }
  void SetLevelEntity(TSLevelEntity* ALevelEntity) { FLevelEntity = ALevelEntity; }

  // False at once while a failed open stands (until RetryFailedListDataEngines); an engine
  // that must be read again is closed first.
  bool Open() override;
  // The engine must be closed and read again at its next open.
  virtual bool NeedsRefresh() = 0;
  virtual TSListSheetClass GetListSheetClass() const = 0;

  // Makes the list sheet once (with the list's format and a look) and opens it on the
  // main stack; nullptr while no creator of its class is installed.
  TSListSheet* AcquireListSheet();
  // Clears the hits of every block; the counter restarts at the detail records' count.
  void ResetRecordHits();
  // Marks the members whose keys the table's records hold (one field per level, highest
  // first); true when at least one was found. False when the engine is not open.
  bool SetRecordHits(const TSDataTable& ADataTable);
  // Positions the main stack on the member whose keys the record holds (one field per
  // level, highest first, each compared as the stack keeps its keys); false when none.
  bool LocateRecord(const TSDataRecord& ARecord);
  // The list's displays (CreateListDisplays) in display order; 9526 when making them fails.
  bool InternalCreateDataStackDisplays(TSDataStack* ADataStack) override;

 protected:
  void InternalClose() override;
  // Makes the displays of the main stack and lists them in Displays.
  virtual void CreateListDisplays(TSDataStack& ADataStack) = 0;

 private:
  // Positions the main stack on the member whose keys the record holds, through the key
  // index, which is made at the first use after an open; false when there is none.
  bool LocateIndexedRecord(const TSDataRecord& ARecord);

  TSLevelEntity* FLevelEntity = nullptr;
  // Each level's records by their parent record and key: a table of a million keys finds its
  // members with one probe each instead of a binary search over scattered records.
  std::unique_ptr<TSListKeyIndex, TSListKeyIndexDeleter> FKeyIndex;
};

class TSLookup : public TSListDataEngine {
 public:
  using TSListDataEngine::TSListDataEngine;
  ~TSLookup() override;

  // More than one data column: a seek by text is possible.
  bool CanSeek = false;

  TSDataEngineKind Kind() const override { return TSDataEngineKind::dekLookup; }
  QString GetDescription() const override;
  TSListSheetClass GetListSheetClass() const override { return TSListSheetClass::lscLookupSheet; }
  // A dimension whose table is kept fresh, unless the data are packaged.
  bool NeedsRefresh() override;
  bool CreateSeeds() override;

  // The seek fetchers of other stacks that show this lookup's displays: they lose their
  // display while the lookup is closed and get the new one of their value when it opens.
  void AddSeekFetcher(TSSeekFetcher* AFetcher);
  void RemoveSeekFetcher(TSSeekFetcher* AFetcher);

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
  // A display per key and per attribute of the member.
  void CreateListDisplays(TSDataStack& ADataStack) override;

 private:
  std::vector<TSSeekFetcher*> FSeekFetchers;
};

class TSScan : public TSListDataEngine {
 public:
  using TSListDataEngine::TSListDataEngine;

  // Not owned: the facts whose data are searched.
  std::vector<class TSFact*> Facts;
  // Not owned: the lookup of the same level entity, whose other displays the scan shows.
  TSLookup* Lookup = nullptr;

  TSDataEngineKind Kind() const override { return TSDataEngineKind::dekScan; }
  QString GetDescription() const override;
  TSListSheetClass GetListSheetClass() const override { return TSListSheetClass::lscScanSheet; }
  // A live family among the facts', or a family whose load time changed.
  bool NeedsRefresh() override;
  bool CreateSeeds() override;

 protected:
  // The keys, then the lookup's other displays sought by the key.
  void CreateListDisplays(TSDataStack& ADataStack) override;
};

// The lookup of a level entity that has one, from the grant of the entity's datamart,
// made there on first use; nullptr otherwise.
TSLookup* AcquireLookup(TSLevelEntity* ALevelEntity);
// The lookup of an item value's level entity; nullptr for any other value.
TSLookup* AcquireValueLookup(TSValue* AValue);
// Opens the lookup for use with its members' rows: one that a query's save opened with its
// structure only is read again, unless a save is what asks now.
bool OpenLookupWithRows(TSLookup* ALookup);
// The scan of a level entity over the kernel's facts (the library's without a kernel), of
// each family only its first fact, and only the facts whose kernel includes the entity.
TSScan* AcquireScan(TSKernel* AKernel, TSLevelEntity* ALevelEntity);
// Lets the list engines of the grant whose open failed try again: a response opens.
void RetryFailedListDataEngines(TSGrant* AGrant);
// Marks, in the lookups of the stack's blocks, the records the stack's keys refer to.
void SetLookupsRecordHits(TSDataStack& ADataStack);
