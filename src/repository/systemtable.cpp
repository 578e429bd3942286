// System tables: their fixed columns by kind, the match with the database, their SELECT.
#include "repository/systemtable.h"

#include "foundation/tagfile.h"
#include "foundation/textcompare.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/table.h"

// Holds the fixed layout of four kinds of system table and turns it into checked column names and
// a SELECT. AcquireSystemTableFields creates or completes the fields from the layout, or
// ReadPropertyFromFile loads them from a tagged file. Opening then settles each field's
// DBMSColumnName, from the database's own columns on a server and from the names already held
// elsewhere. GetSelectCommand works only on an opened table and joins the columns in layout order,
// since readers take them by position. Code is the stable key that ties layout, file and database
// together.
TS_REGISTER_TAGFILE_CLASS(TSSystemTable);
TS_REGISTER_TAGFILE_CLASS(TSSystemTableField);

namespace {

struct TSFixedField {
  const char16_t* Code;
  const char16_t* Description;
  TSDataType DataType;
};

// One kind's layout. The order of Fields is the column order of the SELECT, so moving a row here
// moves the column under the readers.
struct TSFixedTable {
  TSSystemObjectKind Kind;
  const char16_t* Description;
  std::initializer_list<TSFixedField> Fields;
};

using S = TSSystemObjectKind;
constexpr TSDataType Text = TSDataType::dtWideVarChar;
constexpr TSDataType Date = TSDataType::dtDateTime;

// The columns of each kind in the order in which the readers of the tables take them.
const TSFixedTable FixedTables[] = {
    {S::sokDataRangesSystemTable,
     u"Tabella disponibilità dati",
     {{u"COD_FACT", u"Codice fatto", Text},
      {u"DAT_BEGIN", u"Data inizio disponibilità", Date},
      {u"DAT_END", u"Data fine disponibilità", Date}}},
    {S::sokDataUpdatesSystemTable,
     u"Tabella aggiornamento dati",
     {{u"COD_FAMILY", u"Codice famiglia", Text}, {u"DAT_UPDATE", u"Data-ora aggiornamento", Date}}},
    {S::sokHookDaysSystemTable,
     u"Tabella riferimenti temporali",
     {{u"COD_HOOKDAY", u"Codice riferimento temporale", Text},
      {u"DAT_HOOKDAY", u"Data riferimento temporale", Date}}},
    {S::sokTableSetsSystemTable,
     u"Tabella spanning",
     {{u"COD_DIMENSION", u"Codice dimensione temporale", Text},
      {u"COD_FULL_TABLE", u"Nome tabella DB completa", Text},
      {u"COD_SPAN_TABLE", u"Nome tabella DB spanning", Text},
      {u"DAT_BEGIN", u"Data inizio spanning", Date},
      {u"DAT_END", u"Data fine spanning", Date}}},
};

// The entry of a kind, or nullptr for a kind that is no system table. ReadPropertyFromFile uses
// that null to refuse such a kind. The pointer is into static data and is not to be freed.
const TSFixedTable* FixedTable(TSSystemObjectKind AKind) {
  for (const TSFixedTable& table : FixedTables)
    if (table.Kind == AKind) return &table;
  return nullptr;
}

}  // namespace

// ---- table --------------------------------------------------------------------------------

TSSystemTable::TSSystemTable(TSObject* AOwner) : TSDatamartNameObject(AOwner) {}

TSSystemTable::~TSSystemTable() = default;

TSSystemTableField* TSSystemTable::Field(int AIndex) const {
  return static_cast<TSSystemTableField*>(SystemTableFields.Item(AIndex));
}

TSSystemTableField* TSSystemTable::AddField() {
  return SystemTableFields.AddOwned(std::make_unique<TSSystemTableField>(this));
}

// The first match wins, so of two fields with the same code the later one is neither matched with
// a column nor selected.
TSSystemTableField* TSSystemTable::FindField(const QString& ACode) const {
  for (int i = 0; i < SystemTableFields.Count(); ++i)
    if (SameTextAscii(Field(i)->GetCode(), ACode)) return Field(i);
  return nullptr;
}

// Can run on a table that already has fields: a field found by code is completed and a missing one
// is appended. Description and data type are overwritten from the layout, while extra fields stay
// untouched.
void TSSystemTable::AcquireSystemTableFields() {
  const TSFixedTable* fixed = FixedTable(Kind);
  if (!fixed) return;
  SetDescription(QString::fromUtf16(fixed->Description));
  for (const TSFixedField& definition : fixed->Fields) {
    const QString code = QString::fromUtf16(definition.Code);
    TSSystemTableField* field = FindField(code);
    if (!field) {
      field = AddField();
      field->SetCode(code);
    }
    // A known name is kept: COD_FACT mapped to a column FACT stays FACT, while a field just added
    // gets COD_FACT.
    if (field->DBMSColumnName.isEmpty()) field->DBMSColumnName = code;
    field->SetDescription(QString::fromUtf16(definition.Description));
    field->DataType = definition.DataType;
    field->States.Include(TSObjectState::osReserved);
  }
}

// Keeps one entry per fixed column and puts nullptr where the field is missing, so positions still
// match the layout. Callers must test each entry before using it.
QList<TSSystemTableField*> TSSystemTable::FixedFields() const {
  QList<TSSystemTableField*> result;
  if (const TSFixedTable* fixed = FixedTable(Kind))
    for (const TSFixedField& definition : fixed->Fields) result.append(FindField(QString::fromUtf16(definition.Code)));
  return result;
}

// Empty rather than a quoted empty name when the table is not used; InternalOpen relies on this to
// refuse the open.
QString TSSystemTable::Origin() const {
  return DBMSTableName.isEmpty() ? QString() : QuoteDBMSName(GetObjectDBMSKind(this), DBMSTableName);
}

// For the data updates kind, quoting aside, the text is SELECT COD_FAMILY, DAT_UPDATE FROM the
// table ORDER BY COD_FAMILY, DAT_UPDATE when the columns bear their codes. On false ASelect is
// left as it was.
bool TSSystemTable::GetSelectCommand(QString& ASelect) const {
  if (!States.Contains(TSObjectState::osOpened)) return false;
  // The readers take the columns by position: the fixed order, never the file's.
  QStringList columns;
  for (const TSSystemTableField* field : FixedFields()) {
    if (!field || field->DBMSColumnName.isEmpty()) return false;
    columns.append(field->Origin());
  }
  const QString list = columns.join(u", ");
  ASelect = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + Origin() + QStringLiteral(" ORDER BY ") + list;
  return true;
}

// Appends a new field at each call; it does not look for an existing one.
TSRepositoryObject* TSSystemTable::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  return ARepositoryObjectKind == TSRepositoryObjectKind::rokSystemTableField ? AddField() : nullptr;
}

void TSSystemTable::Clear() {
  inherited::Clear();
  SystemTableFields.Clear();
  DBMSTableName.clear();
  FDescription.clear();
}

namespace {

// The engine of a database server that can tell the table's columns; nullptr for the others
// (a package's stream, the remote access service), where the columns keep the file's names.
TSDatabaseEngine* SystemTableDBMSEngine(const TSSystemTable& ATable) {
  const TSDatamart* datamart = ATable.GetDatamart();
  TSDatabaseEngine* engine = datamart && datamart->Database ? datamart->Database->DatabaseEngine() : nullptr;
  // Covers a table outside a datamart, a datamart without a database and a database without an
  // engine alike.
  if (!engine) return nullptr;
  using K = TSDatabaseEngineKind;
  const K kind = engine->Kind();
  return kind == K::dekADO || kind == K::dekBDE || kind == K::dekUniDAC ? engine : nullptr;
}

}  // namespace

// On a server the match goes by field code, not by the column name read from the file: a column
// dat_begin is found for DAT_BEGIN and its own spelling is stored for the quoted SQL. With other
// engines the names already held are only checked for presence.
bool TSSystemTable::InternalOpen() {
  const QString origin = Origin();
  if (origin.isEmpty()) return false;
  if (TSDatabaseEngine* engine = SystemTableDBMSEngine(*this)) {
    // Old names go first, so that a column no longer in the database leaves its field empty and
    // the open fails below instead of selecting a stale name.
    for (int i = 0; i < SystemTableFields.Count(); ++i) Field(i)->DBMSColumnName.clear();
    if (engine->GetDBMSColumns(origin))
      for (const QString& column : engine->ColumnNames)
        if (TSSystemTableField* field = FindField(column)) field->DBMSColumnName = column;
    // Done whether or not the columns were obtained, so the engine is not left with a select under
    // way.
    engine->CloseSelect();
  }
  // Only the fixed columns must exist: a field the file adds is not read.
  for (const TSSystemTableField* field : FixedFields())
    if (!field || field->DBMSColumnName.isEmpty()) return false;
  return true;
}

// With other engines the names must survive the close, or the next open would find them empty and
// fail.
void TSSystemTable::InternalClose() {
  // Only a database server gives the names back at the next open.
  if (!SystemTableDBMSEngine(*this)) return;
  for (int i = 0; i < SystemTableFields.Count(); ++i) Field(i)->DBMSColumnName.clear();
}

bool TSSystemTable::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case SystemTableDBMSTableNameFileTag:
      DBMSTableName = ATagFile.NextString();
      return true;
    case SystemTableKindFileTag:
      // The value is taken from the file even when it is refused; Kind then keeps its earlier
      // value.
      if (const auto kind = ATagFile.NextEnum<TSSystemObjectKind>(); kind && FixedTable(*kind)) Kind = *kind;
      return true;
    case SystemTableFieldFileTag:
      // Each record appends a field, which is why the list follows the file's order.
      ATagFile.NextTagFileObject(*AddField());
      return true;
    default:
      return false;
  }
}

void TSSystemTable::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  for (int i = 0; i < SystemTableFields.Count(); ++i) ATagFile.AppendTagFileObject(SystemTableFieldFileTag, Field(i));
}

// An empty table name is left out, while the kind is written even when it is the default.
void TSSystemTable::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (!DBMSTableName.isEmpty()) ATagFile.AppendString(SystemTableDBMSTableNameFileTag, DBMSTableName);
  ATagFile.AppendEnum(SystemTableKindFileTag, Kind);
}

// ---- field --------------------------------------------------------------------------------

TSSystemTableField::TSSystemTableField(TSObject* AOwner) : TSDatamartNameObject(AOwner) {}

// nullptr for a field with no owner or one owned by something other than a system table.
TSSystemTable* TSSystemTableField::GetSystemTable() const { return dynamic_cast<TSSystemTable*>(Owner); }

QString TSSystemTableField::Origin() const {
  return DBMSColumnName.isEmpty() ? QString() : QuoteDBMSName(GetObjectDBMSKind(this), DBMSColumnName);
}

QString TSSystemTableField::FullOrigin() const {
  const TSSystemTable* table = GetSystemTable();
  return (table ? table->Origin() : QString()) + u'.' + Origin();
}

void TSSystemTableField::Clear() {
  inherited::Clear();
  DBMSColumnName.clear();
  DataType = TSDataType::dtWideVarChar;
}

// The column name is accepted under tag 931 and under the legacy tag 469, but only 931 is written,
// so saving moves an older record to the current tag.
bool TSSystemTableField::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != SystemTableFieldColumnFileTag && AFileTag != LegacySystemTableFieldColumnFileTag) return false;
  DBMSColumnName = ATagFile.NextString();
  return true;
}

// A name emptied by closing on a database server is not written; the next open there finds it
// again by code.
void TSSystemTableField::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (!DBMSColumnName.isEmpty()) ATagFile.AppendString(SystemTableFieldColumnFileTag, DBMSColumnName);
}
