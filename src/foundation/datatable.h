// Data tables in tag files: typed data records with one list of data types, as one
// record (TSDataArray) or as a sorted table of records (TSDataTable).
#pragma once

#include <memory>
#include <vector>

#include "foundation/datarecord.h"
#include "foundation/list.h"
#include "foundation/tagfileobject.h"

// The list of data types of a record's buffers, and the tag-file form of records:
// tag 375 names one type per record, tag 374 holds one field per type.
class TSDataObject : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDataObject, TSTagFileObject)

 public:
  static constexpr int DataRecordFileTag = 374;
  static constexpr int DataTypeFileTag = 375;

  // Data objects have no code or description of their own.
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  const std::vector<TSDataType>& DataTypes() const { return FDataTypes; }
  void AddDataType(TSDataType ADataType) { FDataTypes.push_back(ADataType); }
  void AssignDataTypes(const TSDataObject& ADataObject) { FDataTypes = ADataObject.FDataTypes; }
  // Removes the types.
  void Clear() override { FDataTypes.clear(); }

  // Writes one 374 record of the record's values, one field per type.
  bool WriteDataRecordToFile(TSTagFile& ATagFile, const TSDataRecord& ADataRecord) const;
  // Reads one field per type from the current record, from NextIndex on, and appends
  // the values to ADataRecord; false at the first field that is missing or does not fit
  // its type (a counted string of more than 255 bytes, a small integer out of range).
  bool ReadDataRecordFromFile(TSTagFile& ATagFile, TSDataRecord& ADataRecord) const;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  // Reads a 374 record into the object's record or records.
  virtual void ReadDataRecord(TSTagFile& ATagFile) = 0;
  // Whether a record (or a value) has been taken: types read after it would not match it.
  virtual bool HasRecords() const = 0;
  // Reads a 374 record into ADataRecord; a failure raises TSReadError, which ends the
  // reading of the object.
  void ReadDataRecordOrAbort(TSTagFile& ATagFile, TSDataRecord& ADataRecord) const;

  std::vector<TSDataType> FDataTypes;
};

// One record that owns its values, with its types.
class TSDataArray : public TSDataObject {
  TS_TAGFILE_CLASS(TSDataArray, TSDataObject)

 public:
  TSDataArray() : FDataRecord(std::make_unique<TSDataRecord>(true)) {}

  TSDataRecord& DataRecord() { return *FDataRecord; }
  const TSDataRecord& DataRecord() const { return *FDataRecord; }

  // Appends a type and a value (nullptr: a null value).
  void AddData(const void* AAddress, TSDataType ADataType);
  // Empties the record's values and keeps the types.
  void ClearBuffers() { FDataRecord->ClearBuffers(); }
  // Removes types and values.
  void Clear() override;
  // The same types in the same order, as many values, and every value equal: both null,
  // or equal as its type.
  using TSTagFileObject::IsEqual;
  bool IsEqual(const TSDataArray* ADataArray) const;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  void ReadDataRecord(TSTagFile& ATagFile) override;
  bool HasRecords() const override { return FDataRecord->BufferCount() > 0; }

 private:
  std::unique_ptr<TSDataRecord> FDataRecord;
};

// A sorted table of records with binary-search lookup. Records read from files or
// imported own their values; records added with AddUnique are views that share the
// values of the records they were made from.
class TSDataTable : public TSDataObject {
  TS_TAGFILE_CLASS(TSDataTable, TSDataObject)

 public:
  TSDataTable() = default;
  explicit TSDataTable(const std::vector<TSDataType>& ADataTypes) { FDataTypes = ADataTypes; }

  TSListOf<TSDataRecord>& DataRecords() { return FDataRecords; }
  const TSListOf<TSDataRecord>& DataRecords() const { return FDataRecords; }

  // Order of two records: buffer by buffer in type order until one differs.
  int CompareDataRecords(const TSDataRecord& ARecord1, const TSDataRecord& ARecord2) const;
  // True with the position of an equal record, or false with the insertion position.
  bool LocateDataRecord(const TSDataRecord& ADataRecord, int& AIndex) const;
  // Inserts a view of ADataRecord at its sorted position unless an equal record exists;
  // answers the position and whether it was new. ADataRecord must outlive the table's use of it.
  int AddUnique(const TSDataRecord& ADataRecord, bool& AIsNew);
  void Sort();
  // Sorts, then removes every record equal to the one before it.
  void RemoveDuplicates();
  // Appends an owning copy of the record's values, taken with this table's types.
  void ImportDataRecord(const TSDataRecord& ADataRecord);
  // Imports every record of a table with exactly this table's types; nothing otherwise.
  void ImportDataTable(const TSDataTable& ADataTable);
  // Checks the table's types against ADataTypes: false for another number of types, or,
  // where a type differs, without AConvert, or when a value does not convert. With
  // AConvert the differing columns are converted and take the new types. On false with
  // AClear the table is emptied and takes the given types.
  bool CheckDataTypes(const std::vector<TSDataType>& ADataTypes, bool AConvert, bool AClear);
  // Removes the types and all records.
  void Clear() override;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  void ReadDataRecord(TSTagFile& ATagFile) override;
  bool HasRecords() const override { return FDataRecords.Count() > 0; }

 private:
  TSListOf<TSDataRecord> FDataRecords{true};
};
