// Tables, table sources and fields: their SQL texts, their file records and their open.
#include "repository/table.h"

#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/repositorykind.h"
#include "repository/spanning.h"
#include "repository/sqlengine.h"
#include "repository/sqlview.h"
#include "repository/tabletree.h"

// Gives tables and fields their SQL text, reads and writes them as tagged records, and builds or
// drops what an open table needs. Quoting follows the DBMS kind of the datamart an object belongs
// to, or the default of a fresh TSDatabase when there is none. A table's origin is a database
// table, a spanning table that stands in for it, or a view's query in parentheses. A field's code
// is a column name or an SQL expression, depending on FieldSourceKind, and its one entity pointer
// serves as attribute, dimension, measure or period. Table trees and spanning parameters are made
// on demand and released on close or clear.
TSDBMSKind GetObjectDBMSKind(const TSPlayGroundObject* AObject) {
  const TSDatamart* datamart = AObject ? AObject->GetDatamart() : nullptr;
  return datamart ? datamart->GetDBMSKind() : TSDatabase().DBMSKind;
}

// Turns each name in square brackets into a quoted name, with the quoted alias in front when one
// is given. Quoting aside, [QTY]*[PRICE] with alias T becomes T.QTY*T.PRICE, and without an alias
// QTY*PRICE.
QString ReplaceBracketedNames(const QString& AExpression, TSDBMSKind ADBMSKind, const QString& AAlias) {
  QString result = AExpression;
  const QString prefix = AAlias.isEmpty() ? QString() : QuoteDBMSName(ADBMSKind, AAlias, true) + u'.';
  qsizetype start = 0;
  for (;;) {
    const qsizetype open = result.indexOf(u'[', start);
    const qsizetype close = result.indexOf(u']', start);
    // Ends when no [ is left, or when the next ] is missing or stands before it; the text from
    // there on stays unchanged.
    if (open < 0 || close <= open) break;
    const QString replacement = prefix + QuoteDBMSName(ADBMSKind, result.mid(open + 1, close - open - 1));
    result.replace(open, close - open + 1, replacement);
    // Goes on after the inserted text. Some databases quote names with square brackets themselves,
    // and searching the replacement again would then never end.
    start = open + replacement.size();
  }
  return result;
}

// ---- table source ----------------------------------------------------------------------

bool TSTableSource::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  if (AFileTag != TableSourceLegacyColumnFileTag) return false;
  // The column object of older files is skipped whole.
  ATagFile.SkipObject();
  return true;
}

// ---- table -----------------------------------------------------------------------------

TSTable::TSTable(TSObject* AOwner, TSRepositoryObjectKind AFieldKind)
    : TSDatamartNameObject(AOwner), Fields(true, AFieldKind) {}

TSTable::~TSTable() = default;

// The cast is unchecked: Fields must hold nothing but TSField objects.
TSField* TSTable::Field(int AIndex) const { return static_cast<TSField*>(Fields.Item(AIndex)); }

TSCatalog* TSTable::GetCatalog() const { return dynamic_cast<TSCatalog*>(Owner); }

// Both the kind and the object must agree: a TableSource left set under another kind is not
// returned.
TSSQLView* TSTable::GetSQLView() const {
  return TableSourceKind == TSTableSourceKind::tskSQLView ? dynamic_cast<TSSQLView*>(TableSource) : nullptr;
}

// A view yields its query in parentheses, to stand in a FROM clause like a table, or an empty text
// when the view or its query is missing. The parentheses do not name it, so the alias is up to the
// caller.
QString TSTable::Origin() const {
  if (TableSourceKind == TSTableSourceKind::tskSQLView) {
    const TSSQLView* view = GetSQLView();
    return view && view->SQLQuery ? u'(' + view->SQLQuery->SQLCommand + u')' : QString();
  }
  // The spanning table replaces the table's own name only while SpanningParams has a Spanning. A
  // table SALES with a spanning on SALES_2020 reads from SALES_2020 until the parameters are
  // released.
  const QString name = SpanningParams && SpanningParams->Spanning ? SpanningParams->Spanning->DBMSTableName
                                                                   : DBMSTableName;
  return QuoteDBMSName(GetObjectDBMSKind(this), name);
}

// Built at the first call and kept after that. The table owns the tree, so the pointer is good
// only until ReleaseTableTree, which Clear and most closes call. Table is set after
// CreateTableTree returns, so the tree cannot count on it while being created.
TSTableTree* TSTable::AcquireTableTree() {
  if (!TableTree) {
    TableTree = CreateTableTree();
    TableTree->Table = this;
  }
  return TableTree.get();
}

void TSTable::ReleaseTableTree() { TableTree.reset(); }

// Creates the parameters when there are none and otherwise returns the current ones. The table
// owns them, and closing the table frees them.
TSSpanningParams* TSTable::AcquireSpanningParams() {
  if (!SpanningParams) SpanningParams = std::make_unique<TSSpanningParams>();
  return SpanningParams.get();
}

void TSTable::ReleaseSpanningParams() { SpanningParams.reset(); }

// Compares pointers, not codes, and returns the first match. A null AEntity finds the first field
// that has no entity.
TSField* TSTable::FindFieldByEntity(const TSEntity* AEntity) const {
  for (int i = 0; i < Fields.Count(); ++i)
    if (Field(i)->GetEntity() == AEntity) return Field(i);
  return nullptr;
}

QString TSTable::GetTreeDescription() const {
  if (TableSourceKind == TSTableSourceKind::tskDBMSTable) return DBMSTableName;
  return TableSource ? TableSource->GetCode() : QString();
}

// Answers only to the field kind given to the constructor, and each such call adds a field.
TSRepositoryObject* TSTable::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  return ARepositoryObjectKind == Fields.RepositoryObjectKind ? AddField() : nullptr;
}

// Unlike InternalClose, this drops the tree whatever the state of the table. TableSource is only
// forgotten, since the view belongs to the SQL engine's list.
void TSTable::Clear() {
  inherited::Clear();
  ReleaseTableTree();
  ReleaseSpanningParams();
  Fields.Clear();
  DBMSTableName.clear();
  KeyCount = 0;
  TableSource = nullptr;
  TableSourceKind = TSTableSourceKind::tskDBMSTable;
}

bool TSTable::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  // The tag follows from the field kind chosen at construction, so it cannot be a case label in
  // the switch below.
  if (AFileTag == RepositoryObjectKindToFileTag(Fields.RepositoryObjectKind)) {
    ATagFile.NextTagFileObject(*AddField());
    return true;
  }
  switch (AFileTag) {
    // Locale and text are both read in every case, so that the reader stands at the next tag; only
    // the text of locale 1040 becomes the description.
    case LegacyTableDescriptionFileTag: {
      const qint32 localeId = ATagFile.NextInteger();
      const QString text = ATagFile.NextString();
      if (localeId == 1040) SetDescription(text);
      return true;
    }
    case TableDBMSTableNameFileTag:
      DBMSTableName = ATagFile.NextString();
      return true;
    case TableHeavinessFileTag:
      SetHeaviness(ATagFile.NextInteger());
      return true;
    // The file holds only the view's code, which is looked up in the datamart's SQL engine, so
    // that engine must exist by now. A code that finds no view marks the file invalid but reading
    // goes on; an empty code just leaves no source.
    case TableSourceFileTag: {
      const QString code = ATagFile.NextString();
      const TSDatamart* datamart = GetDatamart();
      TableSource = nullptr;
      if (!code.isEmpty() && datamart && datamart->SQLEngine)
        TableSource = dynamic_cast<TSTableSource*>(datamart->SQLEngine->SQLViews.ObjectByCode(code, true, false));
      if (!code.isEmpty() && !TableSource) ATagFile.SetInvalid(this);
      return true;
    }
    case TableSourceKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSTableSourceKind>()) TableSourceKind = *kind;
      return true;
    default:
      return false;
  }
}

// Uses the same tag derivation as ReadPropertyFromFile; the two must stay in step for the fields
// to be read back.
void TSTable::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  const int fileTag = RepositoryObjectKindToFileTag(Fields.RepositoryObjectKind);
  for (int i = 0; i < Fields.Count(); ++i) ATagFile.AppendTagFileObject(fileTag, Field(i));
}

// Values equal to the default are left out: an empty name, heaviness 0, no source and the plain
// table kind. A reader must therefore start from a cleared table.
void TSTable::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (!DBMSTableName.isEmpty()) ATagFile.AppendString(TableDBMSTableNameFileTag, DBMSTableName);
  if (const int heaviness = GetHeaviness(); heaviness != 0) ATagFile.AppendInteger(TableHeavinessFileTag, heaviness);
  if (TableSource) ATagFile.AppendObject(TableSourceFileTag, TableSource);
  if (TableSourceKind != TSTableSourceKind::tskDBMSTable) ATagFile.AppendEnum(TableSourceKindFileTag, TableSourceKind);
}

// KeyCount restarts at 0 before the sort, so a count from an earlier open cannot mark the wrong
// fields as keys.
bool TSTable::InternalOpen() {
  KeyCount = 0;
  SortFields();
  return true;
}

// Without the spanning parameters Origin goes back to the table's own name.
void TSTable::InternalClose() {
  ReleaseSpanningParams();
  // An open that failed closes the table while its tree may be building on it, which then
  // clears itself: the tree goes with the next close.
  if (!States.Contains(TSObjectState::osOpening)) ReleaseTableTree();
}

// ---- field -----------------------------------------------------------------------------

TSAttribute* TSField::GetAttribute() const { return dynamic_cast<TSAttribute*>(FEntity); }
// The setters all write the same FEntity, so setting a measure drops an attribute set before. The
// getters cast it and answer nullptr when the entity is of another type.
void TSField::SetAttribute(TSAttribute* AAttribute) { FEntity = AAttribute; }
TSDimension* TSField::GetDimension() const { return dynamic_cast<TSDimension*>(FEntity); }
void TSField::SetDimension(TSDimension* ADimension) { FEntity = ADimension; }
TSMeasure* TSField::GetMeasure() const { return dynamic_cast<TSMeasure*>(FEntity); }
void TSField::SetMeasure(TSMeasure* AMeasure) { FEntity = AMeasure; }

// Asks the level entity for its period instead of casting to TSPeriod, so the field's entity need
// not be the period itself.
TSPeriod* TSField::GetPeriod() const {
  const auto* level = dynamic_cast<const TSLevelEntity*>(FEntity);
  return level ? level->GetPeriod() : nullptr;
}

void TSField::SetPeriod(TSPeriod* APeriod) { FEntity = APeriod; }

TSTable* TSField::GetTable() const { return dynamic_cast<TSTable*>(Owner); }

// Keys are the first KeyCount fields of the table: with KeyCount 2 those at index 0 and 1. The
// test for a negative index matters because a field not in the list has index -1, which is also
// below KeyCount.
bool TSField::GetIsKey() const {
  const TSTable* table = GetTable();
  return table && table->Fields.IndexOf(this) < table->KeyCount && table->Fields.IndexOf(this) >= 0;
}

// The code serves two purposes: this and GetSQLExpression return the same text under different
// source kinds, and empty otherwise. Changing FieldSourceKind alone therefore gives the existing
// code a new meaning.
QString TSField::GetDBMSColumnName() const {
  return FieldSourceKind == TSFieldSourceKind::fskDBMSColumn ? GetCode() : QString();
}

QString TSField::GetSQLExpression() const {
  return FieldSourceKind == TSFieldSourceKind::fskSQLExpression ? GetCode() : QString();
}

// The unqualified form. An expression is put in parentheses so that it keeps its own precedence
// inside a larger one: [A]+[B] becomes (A+B), quoting aside.
QString TSField::Origin() const {
  const TSDBMSKind kind = GetObjectDBMSKind(this);
  if (FieldSourceKind == TSFieldSourceKind::fskDBMSColumn) return QuoteDBMSName(kind, GetDBMSColumnName());
  return u'(' + ReplaceBracketedNames(GetSQLExpression(), kind) + u')';
}

// The form for selects over several tables. In an expression the alias goes before each bracketed
// name, as one alias before the whole would not be valid SQL: with alias T, [A]+[B] becomes
// (T.A+T.B), quoting aside.
QString TSField::FullOrigin() const {
  const TSDBMSKind kind = GetObjectDBMSKind(this);
  const TSTable* table = GetTable();
  const QString alias = table ? table->GetAlias() : QString();
  if (FieldSourceKind == TSFieldSourceKind::fskDBMSColumn) return QuoteDBMSName(kind, alias, true) + u'.' + Origin();
  return u'(' + ReplaceBracketedNames(GetSQLExpression(), kind, alias) + u')';
}

QString TSField::GetTreeDescription() const { return GetCode(); }

// The entity's code comes first, then the field's own code; ten spaces stand in when the field has
// neither.
QString TSField::GetTreeCaption() const {
  if (FEntity) return FEntity->GetCode();
  const QString description = GetTreeDescription();
  return description.isEmpty() ? QString(10, u' ') : description;
}

void TSField::Clear() {
  inherited::Clear();
  FEntity = nullptr;
  FieldSourceKind = TSFieldSourceKind::fskDBMSColumn;
}

// Resolves a reference through the datamart's list for that kind. The result is nullptr when the
// object found is not an entity.
TSEntity* TSField::ReadEntityRef(TSTagFile& ATagFile, TSRepositoryObjectKind AKind) {
  TSDatamart* datamart = GetDatamart();
  TSRepositoryList* list = datamart ? datamart->GetDatamartObjectList(AKind) : nullptr;
  if (!list) {
    // The reference is read even though it cannot be resolved; otherwise its text would be taken
    // for the next tag.
    ATagFile.NextString();
    ATagFile.SetInvalid(this);
    return nullptr;
  }
  return dynamic_cast<TSEntity*>(list->ReadObjectRef(ATagFile, this, false));
}

bool TSField::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  using K = TSRepositoryObjectKind;
  switch (AFileTag) {
    // The four entity tags fill the same pointer: the last one read wins, and a reference that
    // fails leaves the field without an entity.
    case FieldAttributeFileTag: FEntity = ReadEntityRef(ATagFile, K::rokAttribute); return true;
    case FieldDimensionFileTag: FEntity = ReadEntityRef(ATagFile, K::rokDimension); return true;
    case FieldMeasureFileTag: FEntity = ReadEntityRef(ATagFile, K::rokMeasure); return true;
    case FieldPeriodFileTag: FEntity = ReadEntityRef(ATagFile, K::rokPeriod); return true;
    case FieldCodeFileTag:
    case FieldLegacyCodeFileTag:
      // An empty code does not overwrite the one the field already has.
      if (const QString code = ATagFile.NextString(); !code.isEmpty()) SetCode(code);
      return true;
    case FieldSourceKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSFieldSourceKind>()) FieldSourceKind = *kind;
      return true;
    default:
      return false;
  }
}

void TSField::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FEntity) {
    // The entity's kind picks the tag, and the tag in turn tells ReadPropertyFromFile which list
    // to search.
    switch (FEntity->EntityKind()) {
      case TSEntityKind::ekAttribute: ATagFile.AppendObject(FieldAttributeFileTag, FEntity); break;
      case TSEntityKind::ekDimension: ATagFile.AppendObject(FieldDimensionFileTag, FEntity); break;
      case TSEntityKind::ekMeasure: ATagFile.AppendObject(FieldMeasureFileTag, FEntity); break;
      case TSEntityKind::ekPeriod: ATagFile.AppendObject(FieldPeriodFileTag, FEntity); break;
      // Has no tag among those read above, so no reference is written here.
      case TSEntityKind::ekDimensionAttribute: break;
    }
  }
  // The column kind is left out because it is what Clear sets.
  if (FieldSourceKind != TSFieldSourceKind::fskDBMSColumn) ATagFile.AppendEnum(FieldSourceKindFileTag, FieldSourceKind);
}
