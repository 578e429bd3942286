// The catalog: its tables by kind, their bindings and the families' tables.
#include "repository/catalog.h"

#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/dimensiontable.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/periodtable.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/systemtable.h"

// Keeps the tables of a datamart's physical schema in four owning lists and moves them to and from
// tag files. On reading, ReadPropertyFromFile makes an empty table through GetSingletonChild and
// has the tag file fill it. Once the whole record is in, ReadFromTagFile completes the system
// tables and has the library derive what depends on the tables. The table lists of the families
// are derived as well, and UpdateMeasureTableFamilies has to run again after measures or fields
// change.
TS_REGISTER_TAGFILE_CLASS(TSCatalog);

TSCatalog::TSCatalog(TSObject* AOwner) : TSDatamartObject(AOwner) { States.Include(TSObjectState::osStructural); }

// Runs while the lists still exist, since members are destroyed only after this body, so the
// tables can be unbound before they are freed.
TSCatalog::~TSCatalog() { Clear(); }

TSDimensionTable* TSCatalog::AddDimensionTable() {
  return DimensionTables.AddOwned(std::make_unique<TSDimensionTable>(this));
}

TSMeasureTable* TSCatalog::AddMeasureTable() { return MeasureTables.AddOwned(std::make_unique<TSMeasureTable>(this)); }

TSPeriodTable* TSCatalog::AddPeriodTable() { return PeriodTables.AddOwned(std::make_unique<TSPeriodTable>(this)); }

TSSystemTable* TSCatalog::AddSystemTable() { return SystemTables.AddOwned(std::make_unique<TSSystemTable>(this)); }

// Compares pointers and returns the first match, so a null argument finds a table that has no
// dimension.
TSDimensionTable* TSCatalog::FindDimensionTableByDimension(const TSDimension* ADimension) const {
  for (int i = 0; i < DimensionTables.Count(); ++i) {
    auto* table = static_cast<TSDimensionTable*>(DimensionTables.Item(i));
    if (table->GetDimension() == ADimension) return table;
  }
  return nullptr;
}

TSPeriodTable* TSCatalog::FindPeriodTableByPeriod(const TSPeriod* APeriod) const {
  for (int i = 0; i < PeriodTables.Count(); ++i) {
    auto* table = static_cast<TSPeriodTable*>(PeriodTables.Item(i));
    if (table->GetPeriod() == APeriod) return table;
  }
  return nullptr;
}

// Works in two passes: the lists are emptied first, or a family would keep tables that no longer
// hold any of its measures.
void TSCatalog::UpdateMeasureTableFamilies() {
  TSDatamart* datamart = GetDatamart();
  TSRepositoryList* families = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokFamily) : nullptr;
  if (families)
    for (int i = 0; i < families->Count(); ++i) {
      auto* family = static_cast<TSFamily*>(families->Item(i));
      if (!family->States.Contains(TSObjectState::osInternal)) family->Tables.Clear();
    }
  for (int i = 0; i < MeasureTables.Count(); ++i) {
    auto* table = static_cast<TSMeasureTable*>(MeasureTables.Item(i));
    for (int j = 0; j < table->Fields.Count(); ++j)
      if (const TSMeasure* measure = table->Field(j)->GetMeasure(); measure && measure->Family)
        measure->Family->Tables.AddUnique(table);
  }
}

void TSCatalog::AcquireSystemTables() {
  using S = TSSystemObjectKind;
  TSDatamart* datamart = GetDatamart();
  for (const S kind : {S::sokDataRangesSystemTable, S::sokDataUpdatesSystemTable, S::sokHookDaysSystemTable,
                       S::sokTableSetsSystemTable}) {
    const QString code = GetSystemObjectCode(kind);
    // Looking up by code first makes repeated calls harmless: if the file brought two of the four
    // tables, those two are reused and two are added.
    auto* table = static_cast<TSSystemTable*>(SystemTables.FindByCode(code));
    if (!table) table = AddSystemTable();
    table->Kind = kind;
    table->AcquireSystemTableFields();
    // A table just added has to get its code here, or the next call would not find it and would
    // add another.
    table->SetCode(code);
    table->States.Include(TSObjectState::osReserved);
    if (datamart) datamart->SystemObjects[std::size_t(Ord(kind))] = table;
  }
}

bool TSCatalog::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool result = inherited::ReadFromTagFile(ATagFile);
  if (!GetIsPackaged()) AcquireSystemTables();
  // The keys of the dimension tables give the dimensions their parents and higher levels.
  if (TSDatamart* datamart = GetDatamart()) {
    datamart->Library->UpdateDimensionParentAndHigherEntities(true);
    datamart->Library->UpdateDimensionAttributes();
  }
  return result;
}

// Each call for one of the four table kinds appends a new table; an existing one is never
// returned.
TSRepositoryObject* TSCatalog::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokDimensionTable: return AddDimensionTable();
    case TSRepositoryObjectKind::rokMeasureTable: return AddMeasureTable();
    case TSRepositoryObjectKind::rokPeriodTable: return AddPeriodTable();
    case TSRepositoryObjectKind::rokSystemTable: return AddSystemTable();
    default: return nullptr;
  }
}

void TSCatalog::Clear() {
  inherited::Clear();
  // A dimension or period keeps no pointer to a table that is gone.
  for (int i = 0; i < DimensionTables.Count(); ++i) static_cast<TSDimensionTable*>(DimensionTables.Item(i))->Clear();
  for (int i = 0; i < PeriodTables.Count(); ++i) static_cast<TSPeriodTable*>(PeriodTables.Item(i))->Clear();
  DimensionTables.Clear();
  MeasureTables.Clear();
  PeriodTables.Clear();
  SystemTables.Clear();
  // Back to the default, so a record read afterwards without this tag does not inherit the old
  // day.
  BeginOfWeek = 1;
}

bool TSCatalog::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  using K = TSRepositoryObjectKind;
  switch (AFileTag) {
    case CatalogBeginOfWeekFileTag: {
      // Taken from the file before the check, so a refused value is still consumed. The range is
      // tested on the full integer: 257 cut to eight bits would pass as 1.
      const qint32 day = ATagFile.NextInteger();
      // A day outside the week would shift every week of the calendars.
      if (day >= 1 && day <= 7) BeginOfWeek = quint8(day);
      return true;
    }
    default:
      break;
  }
  for (const K kind : {K::rokDimensionTable, K::rokMeasureTable, K::rokPeriodTable, K::rokSystemTable})
    if (AFileTag == RepositoryObjectKindToFileTag(kind)) {
      // The dereference relies on GetSingletonChild having a case for every kind in this loop; a
      // kind added here needs one there too.
      ATagFile.NextTagFileObject(*GetSingletonChild(kind));
      return true;
    }
  return false;
}

void TSCatalog::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  AppendChildObjects(ATagFile, {&DimensionTables, &MeasureTables, &PeriodTables, &SystemTables});
}

void TSCatalog::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendInteger(CatalogBeginOfWeekFileTag, BeginOfWeek);
}
