// Period tables: the binding to their period, field order and key.
#include "repository/periodtable.h"

#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/period.h"
#include "repository/repositoryhelpers.h"
#include "repository/tabletree.h"

// Ties a table to the one period whose values it lists and keeps the link the same on both sides.
// Reading a file binds the period through SetPeriod, sorting brings that period's field to the
// front, and opening then accepts the table only if the field is there and makes it the key. Code
// that changes the field order must therefore keep the sort ahead of the check in InternalOpen.
TS_REGISTER_TAGFILE_CLASS(TSPeriodTable);
TS_REGISTER_TAGFILE_CLASS(TSPeriodTableField);

namespace {

int ComparePeriodTableFields(TSObject* AItem1, TSObject* AItem2) {
  TSPeriod* period1 = static_cast<TSField*>(AItem1)->GetPeriod();
  TSPeriod* period2 = static_cast<TSField*>(AItem2)->GetPeriod();
  // A field without a period counts 0 and one with a period 1, so the former sorts first and two
  // without tie.
  if (!period1 || !period2) return (period1 ? 1 : 0) - (period2 ? 1 : 0);
  return ComparePeriods(period1, period2);
}

}  // namespace

TSPeriodTable::TSPeriodTable(TSObject* AOwner) : TSTable(AOwner, TSRepositoryObjectKind::rokPeriodTableField) {}

TSPeriodTable::~TSPeriodTable() = default;

void TSPeriodTable::SetPeriod(TSPeriod* APeriod) {
  if (FPeriod == APeriod) return;
  // The old period is released only if it still points here; another table may have taken it over,
  // and that link must survive.
  if (FPeriod && FPeriod->PeriodTable == this) FPeriod->PeriodTable = nullptr;
  FPeriod = APeriod;
  if (FPeriod) FPeriod->PeriodTable = this;
}

QString TSPeriodTable::GetAlias() const {
  const TSCatalog* catalog = GetCatalog();
  // The alias follows the position in the catalog, such as P3 for index 3, and changes when the
  // list is reordered.
  return u'P' + QString::number(catalog ? catalog->PeriodTables.IndexOf(this) : 0);
}

std::unique_ptr<TSTableTree> TSPeriodTable::CreateTableTree() { return std::make_unique<TSPeriodTableTree>(this); }

void TSPeriodTable::SortFields() {
  Fields.Sort(ComparePeriodTableFields);
  // The move comes after the sort, which would otherwise undo it.
  if (TSField* own = FPeriod ? FindFieldByEntity(FPeriod) : nullptr) Fields.Move(Fields.IndexOf(own), 0);
}

TSField* TSPeriodTable::AddField() { return Fields.AddOwned(std::make_unique<TSPeriodTableField>(this)); }

void TSPeriodTable::Clear() {
  inherited::Clear();
  // Going through SetPeriod also clears the period's pointer back to this table.
  SetPeriod(nullptr);
  DataRange.Clear();
}

bool TSPeriodTable::InternalOpen() {
  if (!inherited::InternalOpen()) return false;
  // The key is the field of the table's own period, which the sort put first.
  if (!FPeriod || Fields.Count() == 0 || Field(0)->GetEntity() != FPeriod) return false;
  KeyCount = 1;
  return true;
}

bool TSPeriodTable::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != PeriodTablePeriodFileTag && AFileTag != LegacyTableEntityFileTag) return false;
  TSDatamart* datamart = GetDatamart();
  TSRepositoryList* list = datamart ? datamart->GetDatamartObjectList(TSRepositoryObjectKind::rokPeriod) : nullptr;
  if (!list) {
    // Skips the reference when no list can resolve it.
    ATagFile.NextString();
    return true;
  }
  auto* period = dynamic_cast<TSPeriod*>(list->ReadObjectRef(ATagFile, this, false));
  // A second table of the same period stays unbound.
  const TSCatalog* catalog = GetCatalog();
  if (period && !(catalog && catalog->FindPeriodTableByPeriod(period))) SetPeriod(period);
  return true;
}

void TSPeriodTable::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FPeriod) ATagFile.AppendObject(PeriodTablePeriodFileTag, FPeriod);
}

TSPeriodTable* TSPeriodTableField::GetPeriodTable() const { return dynamic_cast<TSPeriodTable*>(Owner); }
