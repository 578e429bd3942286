// Data objects: their tag-file records, and the sorted table's search, insertion,
// duplicate removal, import and type checking.
#include "foundation/datatable.h"

#include <cmath>

#include "foundation/ansi.h"

// Moves typed records to and from tag files and keeps a table of them that can be searched by
// value. The list of data types drives it: the writer emits one field per type, the reader takes
// the fields back in the same order, and the comparison reads each buffer as the type at its
// index. Types are therefore written before the records, and the reader refuses a type that
// follows one. Binary search depends on sorted records, but reading and importing only append, so
// the table has to be sorted before a lookup unless its rows already arrive in order.
TS_REGISTER_TAGFILE_CLASS(TSDataArray);
TS_REGISTER_TAGFILE_CLASS(TSDataTable);

using DT = TSDataType;

namespace {

// Files older than this version hold dates as date-times.
constexpr int DateAsIntegerVersion = 7000000;

}  // namespace

// ---- TSDataObject

namespace {

// Appends a record's value, stored as AType, as a field of that type.
void AppendValue(TSTagFile& ATagFile, const TSDataRecord& ARecord, int AIndex, DT AType) {
  switch (AType) {
    case DT::dtBoolean: ATagFile.AddBoolean(ARecord.GetBoolean(AIndex)); break;
    case DT::dtChar:
    case DT::dtVarChar:
    case DT::dtLongVarChar: ATagFile.AddAnsiString(ARecord.GetText(AType, AIndex)); break;
    // Dates go out as whole day numbers, the form the reader expects from DateAsIntegerVersion on.
    case DT::dtDate: ATagFile.AddInteger(ARecord.GetDate(AIndex)); break;
    case DT::dtDateTime: ATagFile.AddDateTime(ARecord.GetDateTime(AIndex)); break;
    case DT::dtDouble: ATagFile.AddDouble(ARecord.GetDouble(AIndex)); break;
    case DT::dtInteger: ATagFile.AddInteger(ARecord.GetInteger(AIndex)); break;
    case DT::dtSmallint: ATagFile.AddInteger(ARecord.GetSmallInt(AIndex)); break;
    case DT::dtWideChar:
    case DT::dtWideVarChar: ATagFile.AddString(ARecord.GetString(AIndex)); break;
  }
}

// Sets ADest's buffer ADestIndex to ASource's value AIndex as a value of AType. A value
// stored with another type is converted (null when it does not convert): read as AType,
// its bytes would be misread, past their end for a shorter value.
void TakeValueAs(const TSDataRecord& ASource, int AIndex, DT AType, TSDataRecord& ADest, int ADestIndex) {
  const std::optional<DT> stored = ASource.StoredType(AIndex);
  // Without a stored type there is nothing to convert from, so the buffer is handed on as it is,
  // just like one that already has the right type.
  if (!stored || *stored == AType) {
    ADest.SetData(ADestIndex, ASource.Buffer(AIndex), AType);
    return;
  }
  // The conversion runs in a scratch record that owns its value, so the constant source keeps its
  // own type and bytes.
  TSDataRecord value(true);
  value.AddData(ASource.Buffer(AIndex), *stored);
  value.ConvertData(0, *stored, AType);
  ADest.SetData(ADestIndex, value.Buffer(0), AType);
}

}  // namespace

bool TSDataObject::WriteDataRecordToFile(TSTagFile& ATagFile, const TSDataRecord& ADataRecord) const {
  ATagFile.AppendFileTag(DataRecordFileTag);
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    const DT type = FDataTypes[i];
    if (ADataRecord.StoredType(index) == type) {
      AppendValue(ATagFile, ADataRecord, index, type);
      continue;
    }
    // Reached when the value has another stored type or none. It is brought to the column's type
    // first, because the reader picks its read call by the column's type alone.
    TSDataRecord value(true);
    TakeValueAs(ADataRecord, index, type, value, 0);
    // A null still takes up a field. Leaving it out would shift the later values onto the wrong
    // types and make the record too short to read.
    if (value.IsNull(0)) ATagFile.AddNull();
    else AppendValue(ATagFile, value, 0, type);
  }
  return true;
}

bool TSDataObject::ReadDataRecordFromFile(TSTagFile& ATagFile, TSDataRecord& ADataRecord) const {
  // Values are appended as they are read, so on false ADataRecord keeps those before the bad
  // field. Callers here pass a fresh record and drop it on failure.
  for (const DT type : FDataTypes) {
    // A record with fewer fields than types is damaged, not a row of nulls.
    if (ATagFile.NextIndex() >= ATagFile.FieldCount()) return false;
    bool isNull = false;
    switch (type) {
      case DT::dtBoolean: {
        const bool value = ATagFile.NextBoolean(&isNull);
        ADataRecord.AddBoolean(value, isNull);
        break;
      }
      case DT::dtChar:
      case DT::dtVarChar:
      case DT::dtLongVarChar: {
        const QString text = ATagFile.NextAnsiString(&isNull);
        // The limit applies to the encoded bytes, not to the characters of the text, so the
        // encoding comes before the check.
        const QByteArray bytes = EncodeAnsi(text);
        // A counted string holds at most 255 bytes.
        if (type != DT::dtLongVarChar && bytes.size() > 255) return false;
        ADataRecord.AddAnsiString(bytes, type, isNull);
        break;
      }
      case DT::dtDate: {
        qint32 day = 0;
        if (ATagFile.FileFormatVersion() < DateAsIntegerVersion) {
          const TDateTime value = ATagFile.NextDateTime(&isNull);
          // Written as a negated comparison so that NaN is refused too; the bound keeps the cast
          // below within a qint32.
          if (!isNull && !(std::fabs(value) < 2147483647.0)) return false;
          // The time of day is dropped towards zero: 36526.75 becomes 36526 and -1.25 becomes -1.
          day = isNull ? 0 : static_cast<qint32>(std::trunc(value));
        } else {
          day = ATagFile.NextInteger(&isNull);
        }
        ADataRecord.AddDate(day, isNull);
        break;
      }
      case DT::dtDateTime: {
        const TDateTime value = ATagFile.NextDateTime(&isNull);
        ADataRecord.AddDateTime(value, isNull);
        break;
      }
      case DT::dtDouble: {
        const double value = ATagFile.NextDouble(&isNull);
        ADataRecord.AddDouble(value, isNull);
        break;
      }
      case DT::dtInteger: {
        const qint32 value = ATagFile.NextInteger(&isNull);
        ADataRecord.AddInteger(value, isNull);
        break;
      }
      case DT::dtSmallint: {
        const qint32 value = ATagFile.NextInteger(&isNull);
        // Small integers share the integer field, so the range is checked before the cast: 40000
        // does not fit a qint16 and fails the record.
        if (!isNull && (value < -32768 || value > 32767)) return false;
        ADataRecord.AddSmallInt(static_cast<qint16>(value), isNull);
        break;
      }
      case DT::dtWideChar:
      case DT::dtWideVarChar: {
        const QString text = ATagFile.NextString(&isNull);
        ADataRecord.AddString(text, type, isNull);
        break;
      }
    }
  }
  return true;
}

void TSDataObject::WriteTags(TSTagFile& ATagFile) const {
  // Each type gets a tag of its own, in column order. Derived classes call this before writing
  // records, since ReadTag raises an error for a type that comes after one.
  for (const DT type : FDataTypes) {
    ATagFile.AppendFileTag(DataTypeFileTag);
    ATagFile.AddAnsiString(EnumName(type));
  }
}

void TSDataObject::ReadDataRecordOrAbort(TSTagFile& ATagFile, TSDataRecord& ADataRecord) const {
  // The reading loop records the failure with the record's tag and ends the reading.
  if (!ReadDataRecordFromFile(ATagFile, ADataRecord))
    throw TSReadError(QStringLiteral("Record di dati non valido: %1 tipi di dato, campi mancanti o fuori misura")
                          .arg(FDataTypes.size())
                          .toStdString());
}

bool TSDataObject::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case DataTypeFileTag: {
      // Types come before the records: one more would leave the records read so far short of it.
      if (HasRecords()) throw TSReadError("Tipo di dato dopo i record: i record non corrispondono ai tipi");
      const QString name = ATagFile.NextAnsiString();
      const std::optional<DT> type = EnumFromName<DT>(name);
      if (!type) throw TSReadError(QStringLiteral("Tipo di dato sconosciuto: '%1'").arg(name).toStdString());
      FDataTypes.push_back(*type);
      return true;
    }
    case DataRecordFileTag: ReadDataRecord(ATagFile); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSDataArray

void TSDataArray::AddData(const void* AAddress, TSDataType ADataType) {
  // Type and value are appended together, so the value at an index keeps its type at the same
  // index.
  AddDataType(ADataType);
  FDataRecord->AddData(AAddress, ADataType);
}

void TSDataArray::Clear() {
  inherited::Clear();
  FDataRecord->Clear();
}

bool TSDataArray::IsEqual(const TSDataArray* ADataArray) const {
  if (!ADataArray) return false;
  if (ADataArray->FDataTypes != FDataTypes) return false;
  const TSDataRecord& other = *ADataArray->FDataRecord;
  if (other.BufferCount() != FDataRecord->BufferCount()) return false;
  for (int i = 0; i < FDataRecord->BufferCount(); ++i) {
    // Values beyond the types have no type to compare by; they must both be null.
    const DT type = i < static_cast<int>(FDataTypes.size()) ? FDataTypes[static_cast<std::size_t>(i)] : DT::dtBoolean;
    // With two types and three values, index 2 has no type: the arrays can only be equal if both
    // hold null there, and dtBoolean merely fills the argument of the comparison below.
    if (i >= static_cast<int>(FDataTypes.size()) && (!FDataRecord->IsNull(i) || !other.IsNull(i))) return false;
    if (CompareDataValues(FDataRecord->Buffer(i), other.Buffer(i), type) != 0) return false;
  }
  return true;
}

void TSDataArray::ReadDataRecord(TSTagFile& ATagFile) {
  // The array holds one record, and takes it only whole: a record that fails to read
  // leaves no values that would not match the types.
  if (HasRecords()) throw TSReadError("Secondo record di dati in un array di dati");
  // Read into a local record first; if the read throws, FDataRecord has not been touched.
  TSDataRecord record(true);
  ReadDataRecordOrAbort(ATagFile, record);
  for (int i = 0; i < record.BufferCount(); ++i)
    FDataRecord->AddData(record.Buffer(i), record.StoredType(i).value_or(DT::dtBoolean));
}

void TSDataArray::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  WriteDataRecordToFile(ATagFile, *FDataRecord);
}

// ---- TSDataTable

int TSDataTable::CompareDataRecords(const TSDataRecord& ARecord1, const TSDataRecord& ARecord2) const {
  // The first type weighs most: (1, 9) sorts before (2, 0). A table without types finds any two
  // records equal.
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    const int c = CompareDataValues(ARecord1.Buffer(index), ARecord2.Buffer(index), FDataTypes[i]);
    if (c != 0) return c;
  }
  return 0;
}

bool TSDataTable::LocateDataRecord(const TSDataRecord& ADataRecord, int& AIndex) const {
  // Needs records sorted by CompareDataRecords. Looking for 25 in 10, 20, 30: middle 1 holds 20,
  // so low becomes 2; middle 2 holds 30, so high becomes 1; the loop ends with low = 2, where 25
  // belongs. An empty table gives position 0. Among several equal records, whichever the halving
  // meets first is reported.
  int low = 0, high = FDataRecords.Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareDataRecords(*FDataRecords[middle], ADataRecord);
    if (c < 0) {
      low = middle + 1;
    } else if (c > 0) {
      high = middle - 1;
    } else {
      AIndex = middle;
      return true;
    }
  }
  AIndex = low;
  return false;
}

int TSDataTable::AddUnique(const TSDataRecord& ADataRecord, bool& AIsNew) {
  int index = 0;
  AIsNew = !LocateDataRecord(ADataRecord, index);
  // Inserting at the position found keeps the table sorted without another Sort. It also moves
  // later records up by one, so positions returned by earlier calls may no longer hold.
  if (AIsNew) FDataRecords.Insert(index, ADataRecord.CreateClone().release());
  return index;
}

void TSDataTable::Sort() {
  FDataRecords.Sort([this](TSObject* a, TSObject* b) {
    return CompareDataRecords(*static_cast<TSDataRecord*>(a), *static_cast<TSDataRecord*>(b));
  });
}

void TSDataTable::RemoveDuplicates() {
  Sort();
  // Sorting has put equal records side by side. Running from the end means a deletion only shifts
  // records already checked: for A A A B, index 3 stays, then 2 and 1 go.
  for (int i = FDataRecords.Count() - 1; i > 0; --i)
    if (CompareDataRecords(*FDataRecords[i], *FDataRecords[i - 1]) == 0) FDataRecords.Delete(i);
}

void TSDataTable::ImportDataRecord(const TSDataRecord& ADataRecord) {
  auto record = std::make_unique<TSDataRecord>(true);
  // The buffers must exist before TakeValueAs sets them by index.
  record->SetBufferCount(static_cast<int>(FDataTypes.size()));
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    TakeValueAs(ADataRecord, index, FDataTypes[i], *record, index);
  }
  // Appended at the end, not at its sorted place; call Sort or RemoveDuplicates before searching.
  FDataRecords.AddOwned(std::move(record));
}

void TSDataTable::ImportDataTable(const TSDataTable& ADataTable) {
  // A mismatch is not reported, so a caller that needs to know must compare the types itself.
  if (ADataTable.FDataTypes != FDataTypes) return;
  for (const TSDataRecord* record : ADataTable.FDataRecords) ImportDataRecord(*record);
}

bool TSDataTable::CheckDataTypes(const std::vector<TSDataType>& ADataTypes, bool AConvert, bool AClear) {
  bool result = ADataTypes.size() == FDataTypes.size();
  for (std::size_t i = 0; result && i < FDataTypes.size(); ++i) {
    if (FDataTypes[i] == ADataTypes[i]) continue;
    if (!AConvert) {
      result = false;
      break;
    }
    // Convert into copies first, so that a value that does not convert leaves the column
    // as it was. Views share values they cannot replace: such a table does not convert.
    std::vector<std::unique_ptr<TSDataRecord>> converted;
    // One converted value is kept per record, in record order, so converted[k] belongs to record k
    // in the second loop.
    for (const TSDataRecord* record : FDataRecords) {
      auto value = std::make_unique<TSDataRecord>(true);
      value->AddData(record->Buffer(static_cast<int>(i)), FDataTypes[i]);
      if (!record->OwnsData() || !value->ConvertData(0, FDataTypes[i], ADataTypes[i])) {
        result = false;
        break;
      }
      converted.push_back(std::move(value));
    }
    // Leaves before any record of this column is changed. Columns converted earlier keep their new
    // values and types, so types and buffers still agree.
    if (!result) break;
    for (int k = 0; k < FDataRecords.Count(); ++k) {
      TSDataRecord* record = FDataRecords[k];
      // A record with fewer buffers is widened so that index i exists.
      if (record->BufferCount() <= static_cast<int>(i)) record->SetBufferCount(static_cast<int>(i) + 1);
      record->SetData(static_cast<int>(i), converted[static_cast<std::size_t>(k)]->Buffer(0), ADataTypes[i]);
    }
    // The type changes only once the whole column is converted, because comparing and writing read
    // the buffers by FDataTypes.
    FDataTypes[i] = ADataTypes[i];
  }
  if (!result && AClear) {
    FDataRecords.Clear();
    FDataTypes = ADataTypes;
  }
  return result;
}

void TSDataTable::Clear() {
  inherited::Clear();
  FDataRecords.Clear();
}

void TSDataTable::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  for (const TSDataRecord* record : FDataRecords) WriteDataRecordToFile(ATagFile, *record);
}

void TSDataTable::ReadDataRecord(TSTagFile& ATagFile) {
  // Each row gets its own record and joins the table only after a complete read; if the read
  // throws, the unique_ptr frees it.
  auto record = std::make_unique<TSDataRecord>(true);
  ReadDataRecordOrAbort(ATagFile, *record);
  FDataRecords.AddOwned(std::move(record));
}
