// Filters and value tables: item access, SQL literals and display texts, the null-as-zero
// test, retyping of the items, and the records.
#include "repository/filter.h"

#include "foundation/dialect.h"
#include "foundation/dataformatter.h"
#include "foundation/floatformat.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/measure.h"
#include "repository/repositorylist.h"
#include "repository/value.h"

// Stores a filter's items as rows of a data table with one column per key value of the filtered
// value, and turns each cell into a typed value, an SQL literal or a display text. The value
// dictates the layout: setting it, or finishing a read, compares its key values with the stored
// ones and empties the table when they differ. The typed getters share one cell lookup, so a
// position outside the table behaves as a null. While reading, invalid marks gather in States and
// are reported once the object is complete.
TS_REGISTER_TAGFILE_CLASS(TSValueTable);
TS_REGISTER_TAGFILE_CLASS(TSFilter);

// ---- TSValueTable ----------------------------------------------------------------------

TSValueTable::TSValueTable(TSObject* AOwner) : TSPlayGroundObject(AOwner), DataTable(std::make_unique<TSDataTable>()) {}

TSValueTable::~TSValueTable() = default;

bool TSValueTable::CheckDataTypes() {
  // The types are gathered afresh at each call, in column order: entry 0 describes column 0.
  std::vector<TSDataType> types;
  for (TSObject* value : KeyValues) types.push_back(static_cast<TSValue*>(value)->GetDataType());
  return DataTable->CheckDataTypes(types, true, true);
}

void TSValueTable::Clear() {
  inherited::Clear();
  DataTable->Clear();
  KeyValues.Clear();
}

bool TSValueTable::ReadFromTagFile(TSTagFile& ATagFile) {
  // ReadTag sets this mark during the inherited read, so one left from an earlier read would
  // condemn a good file.
  States.Exclude(TSObjectState::osInvalid);
  if (!inherited::ReadFromTagFile(ATagFile)) return false;
  // The test waits for the end because it needs both the key values and the rows. A mismatch marks
  // the file invalid but still returns true, since the records themselves were read.
  if (States.Contains(TSObjectState::osInvalid) || !CheckDataTypes()) ATagFile.SetInvalid(this);
  return true;
}

bool TSValueTable::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case ValueTableDataTableFileTag:
      ATagFile.NextTagFileObject(*DataTable);
      // The mark is copied up because ReadFromTagFile looks at this object's own States.
      if (DataTable->States.Contains(TSObjectState::osInvalid)) States.Include(TSObjectState::osInvalid);
      return true;
    case ValueTableKeyValueFileTag:
      // An unresolved value is left out and not stored as a null, since CheckDataTypes calls a
      // method on each entry.
      if (TSDatamart* datamart = GetDatamart())
        if (TSValue* value = datamart->ReadValueFromFile(ATagFile, this)) KeyValues.Add(value);
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSValueTable::WriteTags(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  // Key values are written in column order, because reading adds them back in the order of the
  // file.
  for (TSObject* value : KeyValues) {
    ATagFile.AppendFileTag(ValueTableKeyValueFileTag);
    if (datamart) datamart->WriteValueToFile(ATagFile, static_cast<TSValue*>(value));
  }
  ATagFile.AppendTagFileObject(ValueTableDataTableFileTag, DataTable.get());
  inherited::WriteTags(ATagFile);
}

// ---- TSFilter --------------------------------------------------------------------------

TSFilter::TSFilter(TSObject* AOwner) : TSPlayGroundObject(AOwner), ValueTable(std::make_unique<TSValueTable>(this)) {}

TSFilter::~TSFilter() = default;

void TSFilter::SetValue(TSValue* AValue) {
  FValue = AValue;
  // Rows survive if the new value has the same key values and fitting types; otherwise they are
  // emptied. A null value always empties them.
  CheckValueTable();
}

int TSFilter::GetItemCount() const { return ValueTable->DataTable->DataRecords().Count(); }

QString TSFilter::GetItemCountDescription() const {
  // With a dot as the user's thousands separator, 1500 rows give <1.500 item>.
  return u'<' + FormatFloat(u"#,##0", GetItemCount(), UserFormatSettings()) + QStringLiteral(" item>");
}

QString TSFilter::GetVirtualNodeDescription(bool ACanShowFilterItems, bool AIsHint) const {
  // Inactivity hides the contents in a node but not in a hint. After that, 100 items still show
  // the full description, while 101, or a caller that wants no items, give the count in a node and
  // a prompt to open the filter in a hint.
  if (!Active && !AIsHint) return QStringLiteral("Non attivo");
  if (ACanShowFilterItems && GetItemCount() <= 100) return GetDescription() + ExtendedDescription;
  return AIsHint ? QStringLiteral("Aprire il filtro per visualizzare gli item selezionati.") : GetItemCountDescription();
}

void TSFilter::ClearItems() { ValueTable->DataTable->DataRecords().Clear(); }

TSDataType TSFilter::ColumnType(int AValueIndex) const {
  const std::vector<TSDataType>& types = ValueTable->DataTable->DataTypes();
  // A column without a type falls back to dtVarChar, so the switches in AsText and AsSQLText take
  // their string branch and the lookup there reports the null.
  return AValueIndex >= 0 && AValueIndex < int(types.size()) ? types[std::size_t(AValueIndex)] : TSDataType::dtVarChar;
}

const TSDataRecord* TSFilter::Row(int AItemIndex) const {
  const TSListOf<TSDataRecord>& rows = ValueTable->DataTable->DataRecords();
  return AItemIndex >= 0 && AItemIndex < rows.Count() ? rows[AItemIndex] : nullptr;
}

const TFormatSettings& TSFilter::FormatSettings() const {
  const TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->FormatSettings : UserFormatSettings();
}

const TSDataRecord* TSFilter::Cell(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  // A cell outside the table reads as a null.
  AIsNull = true;
  const TSDataRecord* row = Row(AItemIndex);
  // The index is tested against the row's own BufferCount and not against the column types, so a
  // row with fewer cells is caught too. AIsNull stays true when nullptr is returned; otherwise the
  // row's reader is given the flag.
  return row && AValueIndex >= 0 && AValueIndex < row->BufferCount() ? row : nullptr;
}

bool TSFilter::AsBoolean(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  const TSDataRecord* row = Cell(AValueIndex, AItemIndex, AIsNull);
  // A false can also mean that there is no cell, so callers must look at AIsNull first. The same
  // holds for the 0.0 and the empty string of the getters below.
  return row ? row->AsBoolean(ColumnType(AValueIndex), AValueIndex, AIsNull) : false;
}

TDateTime TSFilter::AsDateTime(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  const TSDataRecord* row = Cell(AValueIndex, AItemIndex, AIsNull);
  return row ? row->AsDateTime(ColumnType(AValueIndex), AValueIndex, AIsNull) : 0.0;
}

double TSFilter::AsNumber(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  const TSDataRecord* row = Cell(AValueIndex, AItemIndex, AIsNull);
  return row ? row->AsNumber(ColumnType(AValueIndex), AValueIndex, AIsNull) : 0.0;
}

QString TSFilter::AsString(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  const TSDataRecord* row = Cell(AValueIndex, AItemIndex, AIsNull);
  return row ? row->AsString(ColumnType(AValueIndex), AValueIndex, AIsNull, FormatSettings()) : QString();
}

double TSFilter::AsConvertedDouble(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  const double number = AsNumber(AValueIndex, AItemIndex, AIsNull);
  const TSUnitOfMeasurement* unit = FValue ? FValue->GetUnitOfMeasurement() : nullptr;
  // The value's own unit does the converting and is given the filter's unit. A null item, or a
  // value without a unit, passes the number through unchanged.
  return unit && !AIsNull ? unit->AsConvertedDouble(UnitOfMeasurement, number) : number;
}

QString TSFilter::AsSQLText(int AValueIndex, int AItemIndex, bool& AIsNull) const {
  // Every literal goes through the dialect's escaping, whoever wrote the item.
  const TSDBMSKind kind = GetDatamartDBMSKind(GetDatamart());
  const TSDataType type = ColumnType(AValueIndex);
  QString text;
  switch (GetDataTypeKind(type)) {
    case TSDataTypeKind::dtkBoolean: {
      const bool value = AsBoolean(AValueIndex, AItemIndex, AIsNull);
      text = FormatDBMSBoolean(kind, value);
      break;
    }
    case TSDataTypeKind::dtkDateTime: {
      const TDateTime value = AsDateTime(AValueIndex, AItemIndex, AIsNull);
      // Dates and date-times share one type kind, so the exact type has to choose the literal.
      text = type == TSDataType::dtDate ? FormatDBMSDate(kind, value) : FormatDBMSDateTime(kind, value);
      break;
    }
    case TSDataTypeKind::dtkNumber:
      // The literal takes the converted number, whereas AsText shows the number as stored in the
      // item.
      text = FormatDBMSNumber(AsConvertedDouble(AValueIndex, AItemIndex, AIsNull));
      break;
    case TSDataTypeKind::dtkString:
      text = FormatDBMSString(AsString(AValueIndex, AItemIndex, AIsNull));
      break;
  }
  // On a null the branches have built a text from a filler value, which is discarded here. The
  // caller has to read AIsNull and express the null in its own SQL.
  return AIsNull ? QString() : text;
}

QString TSFilter::AsText(int AValueIndex, int AItemIndex) const {
  bool isNull = true;
  // Column i is shown in the display format of key value i; an index without a key value gets an
  // empty format.
  const auto* keyValue = AValueIndex >= 0 && AValueIndex < ValueTable->KeyValues.Count()
                             ? static_cast<const TSValue*>(ValueTable->KeyValues[AValueIndex])
                             : nullptr;
  const QString format = keyValue ? keyValue->GetDisplayFormat() : QString();
  QString text;
  switch (GetDataTypeKind(ColumnType(AValueIndex))) {
    case TSDataTypeKind::dtkBoolean: {
      const bool value = AsBoolean(AValueIndex, AItemIndex, isNull);
      text = FormatBoolean(format, value, &FormatSettings());
      break;
    }
    case TSDataTypeKind::dtkDateTime: {
      const TDateTime value = AsDateTime(AValueIndex, AItemIndex, isNull);
      text = FormatPeriodDate(format, value, TSPeriodScale::psDay, 1, 1, FormatSettings());
      break;
    }
    case TSDataTypeKind::dtkNumber: {
      const double value = AsNumber(AValueIndex, AItemIndex, isNull);
      text = FormatFloat(format, value, UserFormatSettings());
      break;
    }
    case TSDataTypeKind::dtkString:
      // These quotes are for the reader's eye: quotes inside the text are not escaped, so SQL has
      // to take its literals from AsSQLText.
      text = u'\'' + AsString(AValueIndex, AItemIndex, isNull) + u'\'';
      break;
  }
  // The marker keeps a null apart from an empty string, which shows as a pair of quotes.
  return isNull ? QStringLiteral("#NULL#") : text;
}

// Tells whether a null, counted as zero, would pass this filter. The answer is false at once for a
// value without the vsNullAsZero state.
bool TSFilter::CheckNullAsZero() const {
  if (!FValue || !FValue->GetValueStates().Contains(TSValueState::vsNullAsZero)) return false;
  bool isNull = false;
  const double a = AsConvertedDouble(0, 0, isNull);
  // The second item matters to the four range operators alone. For the others it may be missing,
  // and then reads as 0.0.
  const double b = AsConvertedDouble(0, 1, isNull);
  using O = TSFilterOperator;
  bool passes = false;
  switch (FilterOperator) {
    case O::foEqual: passes = a == 0; break;
    case O::foNotEqual: passes = a != 0; break;
    // Zero stands on the left and the item on the right: greater than 5 becomes 0 > 5 and fails,
    // greater than -5 becomes 0 > -5 and passes.
    case O::foGreater: passes = 0 > a; break;
    case O::foGreaterOrEqual: passes = 0 >= a; break;
    case O::foSmaller: passes = 0 < a; break;
    case O::foSmallerOrEqual: passes = 0 <= a; break;
    // The four ranges differ in which bound they include. With a = 0 and b = 10, foBetween and
    // foFromEqualTo pass, while foFromToEqual and foFromTo fail on a < 0.
    case O::foBetween: passes = a <= 0 && 0 <= b; break;
    case O::foFromEqualTo: passes = a <= 0 && 0 < b; break;
    case O::foFromToEqual: passes = a < 0 && 0 <= b; break;
    case O::foFromTo: passes = a < 0 && 0 < b; break;
    case O::foNotDefined:
    // Neither operator has a numeric test here, so zero counts as not matched, and an unmatched
    // row passes exactly when the items are excluded.
    case O::foLike: return ExcludeItems;
  }
  // Exclusion turns the outcome round: greater than -5 lets zero pass, but not when ExcludeItems
  // is set.
  return passes != ExcludeItems;
}

bool TSFilter::CheckValueTable() {
  if (FValue) {
    const std::unique_ptr<TSList> keys = FValue->GetKeyValues();
    // The types are compared only once the key values agree, and both must hold for the rows to be
    // kept.
    if (ValueTable->KeyValues.IsEqual(keys.get(), true) && ValueTable->CheckDataTypes()) return true;
  }
  PrepareValueTable();
  // False means the table was rebuilt without items. ReadFromTagFile turns that into an invalid
  // mark, while SetValue ignores it.
  return false;
}

void TSFilter::PrepareValueTable() {
  // The rows go first because they are laid out for the old key values; the last step passes the
  // new types to the emptied table.
  ValueTable->Clear();
  if (FValue) ValueTable->KeyValues.Assign(FValue->GetKeyValues().get());
  ValueTable->CheckDataTypes();
}

void TSFilter::Clear() {
  inherited::Clear();
  AllowNulls = false;
  Descriptions.Clear();
  ExcludeItems = false;
  ExtendedDescription.clear();
  FilterOperator = TSFilterOperator::foNotDefined;
  LevelEntity = nullptr;
  PeriodKeyList.Clear();
  UnitOfMeasurement = nullptr;
  // The key values go with the rows, so the columns are missing until CheckValueTable brings them
  // back.
  ValueTable->Clear();
}

bool TSFilter::ReadFromTagFile(TSTagFile& ATagFile) {
  States.Exclude(TSObjectState::osInvalid);
  if (!inherited::ReadFromTagFile(ATagFile)) return false;
  // Value and table arrive in separate records, so they can be compared only now. If the nested
  // table is already invalid, the comparison is skipped and its rows stay as read.
  if (ValueTable->States.Contains(TSObjectState::osInvalid) || !CheckValueTable()) ATagFile.SetInvalid(this);
  return true;
}

bool TSFilter::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  TSDatamart* datamart = GetDatamart();
  switch (AFileTag) {
    case FilterValueFileTag:
      // The field is set directly, since SetValue could empty the table in the middle of a read.
      FValue = datamart ? datamart->ReadValueFromFile(ATagFile, this) : nullptr;
      return true;
    case FilterUnitFileTag:
      // The unit is one of the value's measurement; without one it stays unset.
      if (TSMeasurement* measurement = FValue ? FValue->GetMeasurement() : nullptr)
        UnitOfMeasurement =
            static_cast<TSUnitOfMeasurement*>(measurement->UnitOfMeasurements.ReadObjectRef(ATagFile, this, false));
      return true;
    case FilterLevelEntityFileTag:
      // The cast turns an object of another type into no level entity.
      LevelEntity = datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this))
                             : nullptr;
      return true;
    case FilterActiveFileTag: Active = ATagFile.NextBoolean(); return true;
    case FilterAllowNullsFileTag: AllowNulls = ATagFile.NextBoolean(); return true;
    case FilterExcludeItemsFileTag: ExcludeItems = ATagFile.NextBoolean(); return true;
    case FilterOperatorFileTag:
      if (const auto filterOperator = ATagFile.NextEnum<TSFilterOperator>()) FilterOperator = *filterOperator;
      return true;
    case FilterValueTableFileTag: ATagFile.NextTagFileObject(*ValueTable); return true;
    // The integer is read and thrown away, so that files with this old record still load and the
    // next tag is found.
    case LegacyFilterIgnoredFileTag: ATagFile.NextInteger(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSFilter::WriteTags(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  // The value leads because reading the unit looks it up through FValue.
  ATagFile.AppendFileTag(FilterValueFileTag);
  if (datamart) datamart->WriteValueToFile(ATagFile, FValue);
  if (UnitOfMeasurement) {
    ATagFile.AppendFileTag(FilterUnitFileTag);
    ATagFile.AddObjectCode(UnitOfMeasurement);
  }
  // Without a datamart nothing could write the reference, so its tag is left out as well.
  if (LevelEntity && datamart) {
    ATagFile.AppendFileTag(FilterLevelEntityFileTag);
    datamart->WriteDatamartObjectToFile(ATagFile, LevelEntity);
  }
  ATagFile.AppendBoolean(FilterActiveFileTag, Active);
  ATagFile.AppendBoolean(FilterAllowNullsFileTag, AllowNulls);
  ATagFile.AppendBoolean(FilterExcludeItemsFileTag, ExcludeItems);
  ATagFile.AppendEnum(FilterOperatorFileTag, FilterOperator);
  ATagFile.AppendTagFileObject(FilterValueTableFileTag, ValueTable.get());
  inherited::WriteTags(ATagFile);
}
