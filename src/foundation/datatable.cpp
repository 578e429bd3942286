// Data objects: their tag-file records, and the sorted table's search, insertion,
// duplicate removal, import and type checking.
#include "foundation/datatable.h"

#include <cmath>

#include "foundation/ansi.h"

TS_REGISTER_TAGFILE_CLASS(TSDataArray);
TS_REGISTER_TAGFILE_CLASS(TSDataTable);

using DT = TSDataType;

namespace {

// Files older than this version hold dates as date-times.
constexpr int DateAsIntegerVersion = 7000000;

}  // namespace

// ---- TSDataObject

bool TSDataObject::WriteDataRecordToFile(TSTagFile& ATagFile, const TSDataRecord& ADataRecord) const {
  ATagFile.AppendFileTag(DataRecordFileTag);
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    if (ADataRecord.IsNull(index)) {
      ATagFile.AddNull();
      continue;
    }
    switch (const DT type = FDataTypes[i]) {
      case DT::dtBoolean: ATagFile.AddBoolean(ADataRecord.GetBoolean(index)); break;
      case DT::dtChar:
      case DT::dtVarChar:
      case DT::dtLongVarChar: ATagFile.AddAnsiString(ADataRecord.GetText(type, index)); break;
      case DT::dtDate: ATagFile.AddInteger(ADataRecord.GetDate(index)); break;
      case DT::dtDateTime: ATagFile.AddDateTime(ADataRecord.GetDateTime(index)); break;
      case DT::dtDouble: ATagFile.AddDouble(ADataRecord.GetDouble(index)); break;
      case DT::dtInteger: ATagFile.AddInteger(ADataRecord.GetInteger(index)); break;
      case DT::dtSmallint: ATagFile.AddInteger(ADataRecord.GetSmallInt(index)); break;
      case DT::dtWideChar:
      case DT::dtWideVarChar: ATagFile.AddString(ADataRecord.GetString(index)); break;
    }
  }
  return true;
}

bool TSDataObject::ReadDataRecordFromFile(TSTagFile& ATagFile, TSDataRecord& ADataRecord) const {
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
          if (!isNull && !(std::fabs(value) < 2147483647.0)) return false;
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
    if (i >= static_cast<int>(FDataTypes.size()) && (!FDataRecord->IsNull(i) || !other.IsNull(i))) return false;
    if (CompareDataValues(FDataRecord->Buffer(i), other.Buffer(i), type) != 0) return false;
  }
  return true;
}

void TSDataArray::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  WriteDataRecordToFile(ATagFile, *FDataRecord);
}

// ---- TSDataTable

int TSDataTable::CompareDataRecords(const TSDataRecord& ARecord1, const TSDataRecord& ARecord2) const {
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    const int c = CompareDataValues(ARecord1.Buffer(index), ARecord2.Buffer(index), FDataTypes[i]);
    if (c != 0) return c;
  }
  return 0;
}

bool TSDataTable::LocateDataRecord(const TSDataRecord& ADataRecord, int& AIndex) const {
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
  for (int i = FDataRecords.Count() - 1; i > 0; --i)
    if (CompareDataRecords(*FDataRecords[i], *FDataRecords[i - 1]) == 0) FDataRecords.Delete(i);
}

void TSDataTable::ImportDataRecord(const TSDataRecord& ADataRecord) {
  auto record = std::make_unique<TSDataRecord>(true);
  record->SetBufferCount(static_cast<int>(FDataTypes.size()));
  for (std::size_t i = 0; i < FDataTypes.size(); ++i) {
    const int index = static_cast<int>(i);
    record->SetData(index, ADataRecord.Buffer(index), FDataTypes[i]);
  }
  FDataRecords.AddOwned(std::move(record));
}

void TSDataTable::ImportDataTable(const TSDataTable& ADataTable) {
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
    for (const TSDataRecord* record : FDataRecords) {
      auto value = std::make_unique<TSDataRecord>(true);
      value->AddData(record->Buffer(static_cast<int>(i)), FDataTypes[i]);
      if (!record->OwnsData() || !value->ConvertData(0, FDataTypes[i], ADataTypes[i])) {
        result = false;
        break;
      }
      converted.push_back(std::move(value));
    }
    if (!result) break;
    for (int k = 0; k < FDataRecords.Count(); ++k) {
      TSDataRecord* record = FDataRecords[k];
      if (record->BufferCount() <= static_cast<int>(i)) record->SetBufferCount(static_cast<int>(i) + 1);
      record->SetData(static_cast<int>(i), converted[static_cast<std::size_t>(k)]->Buffer(0), ADataTypes[i]);
    }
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
  auto record = std::make_unique<TSDataRecord>(true);
  ReadDataRecordOrAbort(ATagFile, *record);
  FDataRecords.AddOwned(std::move(record));
}
