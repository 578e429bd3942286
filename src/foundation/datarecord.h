// Typed data records: one row of values as a list of value buffers, each null or holding
// one value of a TSDataType, with conversions between the types; and records with children.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/types.h"

// A value buffer holds, by data type: dtBoolean 1 byte (0 or 1); dtChar and dtVarChar a
// length byte and up to 255 Windows-1252 bytes; dtDate a 32-bit day number; dtDateTime
// and dtDouble a 64-bit float; dtInteger a 32-bit and dtSmallint a 16-bit integer;
// dtLongVarChar zero-terminated Windows-1252 text; dtWideChar and dtWideVarChar
// zero-terminated UTF-16 text.
//
// Whoever interprets a buffer names its type, and the owner of the record keeps the types
// (a data table keeps one per column); the record also keeps the type each value was stored
// with, so that a writer can tell a value that does not match its column.
class TSDataRecord : public TSObject {
 public:
  // An owning record copies every value into a buffer of its own; one that does not own
  // its data keeps the callers' addresses and is a view over memory that must outlive it.
  explicit TSDataRecord(bool AOwnsData = true);
  ~TSDataRecord() override;

  // A view with the same number of buffers pointing at the same values.
  std::unique_ptr<TSDataRecord> CreateClone() const;

  bool OwnsData() const { return FOwnsData; }
  int BufferCount() const { return static_cast<int>(FBuffers.size()); }
  virtual void SetBufferCount(int AValue);
  // The address of a buffer's value; nullptr for a null value (and outside the record).
  const std::byte* Buffer(int ABufferIndex) const;

  // Stores a value: an owning record copies it (the size its type needs), a view keeps
  // the address. No address makes the buffer null; a buffer beyond the last grows the record.
  virtual void SetData(int ABufferIndex, const void* AAddress, TSDataType ADataType);
  // Appends one buffer (growing the record when every buffer is used) and fills it.
  bool AddData(const void* AAddress, TSDataType ADataType);

  // Append one value, or a null buffer when AIsNull. Values need a buffer of their own:
  // they fail on a record that does not own its data.
  bool AddBoolean(bool AValue, bool AIsNull = false);
  bool AddDate(qint32 AValue, bool AIsNull = false);
  bool AddDateTime(TDateTime AValue, bool AIsNull = false);
  bool AddDouble(double AValue, bool AIsNull = false);
  bool AddInteger(qint32 AValue, bool AIsNull = false);
  bool AddSmallInt(qint16 AValue, bool AIsNull = false);
  // Texts stored as the text type ADataType says (counted strings are cut to 255 bytes);
  // false for a type that is not a text type.
  bool AddAnsiString(QByteArrayView AValue, TSDataType ADataType, bool AIsNull = false);
  bool AddShortString(QByteArrayView AValue, TSDataType ADataType, bool AIsNull = false);
  bool AddString(QStringView AValue, TSDataType ADataType, bool AIsNull = false);
  // A value given as text, converted to ADataType: numbers with "." as decimal separator,
  // date-times in the user's default format; false (and no buffer) when it does not
  // convert or ADataType is dtBoolean.
  bool AddVariant(QStringView AString, TSDataType ADataType, bool AIsNull = false);

  bool IsNull(int ABufferIndex) const { return Buffer(ABufferIndex) == nullptr; }
  // The type a buffer's value was stored with; nothing for a null buffer.
  std::optional<TSDataType> StoredType(int ABufferIndex) const;

  // The stored value read as that kind; a null buffer gives false, 0, the empty text, or
  // NullDateTime for GetDateTime.
  bool GetBoolean(int ABufferIndex) const;
  qint32 GetDate(int ABufferIndex) const;
  TDateTime GetDateTime(int ABufferIndex) const;
  double GetDouble(int ABufferIndex) const;
  qint32 GetInteger(int ABufferIndex) const;
  qint16 GetSmallInt(int ABufferIndex) const;
  QByteArray GetShortString(int ABufferIndex) const;  // the bytes of a counted string
  QByteArray GetAnsiString(int ABufferIndex, bool& AIsNull) const;
  QString GetString(int ABufferIndex) const;  // a UTF-16 text
  // Any text type as text (ANSI decoded from Windows-1252).
  QString GetText(TSDataType ADataType, int ABufferIndex) const;

  // The value of a buffer of type ADataType rendered as a Boolean, a number, a date-time
  // or a text; a null buffer gives false, 0, 0 and the empty text.
  bool AsBoolean(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const;
  double AsNumber(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const;
  TDateTime AsDateTime(TSDataType ADataType, int ABufferIndex, bool& AIsNull) const;
  QString AsString(TSDataType ADataType, int ABufferIndex, bool& AIsNull,
                   const TFormatSettings& AFormatSettings) const;

  // Converts one buffer in place; true when it converted or both types are equal. A value
  // that does not convert leaves the buffer null and answers false. Only an owning record
  // can hold a converted value: a view answers false and keeps its buffer.
  bool ConvertData(int ABufferIndex, TSDataType ASourceDataType, TSDataType ADestDataType);

  // Frees owned buffers and makes every buffer null; the next Add fills buffer 0.
  void ClearBuffers();
  // ClearBuffers, then no buffers at all.
  virtual void Clear();

 private:
  void FreeBuffer(int ABufferIndex);
  bool AddOwnedValue(const void* AAddress, TSDataType ADataType, bool AIsNull);

  bool FOwnsData = true;
  int FBufferIndex = 0;
  std::vector<std::byte*> FBuffers;
  std::vector<TSDataType> FStoredTypes;  // one per buffer, meaningful where the buffer is not null
};

// A data record with child records, which it owns.
class TSLinkedDataRecord : public TSDataRecord {
 public:
  using TSDataRecord::TSDataRecord;

  TSListOf<TSLinkedDataRecord>& Children() { return FChildren; }
  const TSListOf<TSLinkedDataRecord>& Children() const { return FChildren; }
  // The record's own values as in the base, then the children are freed.
  void Clear() override;

 private:
  TSListOf<TSLinkedDataRecord> FChildren{true};
};

// Order of two values of one data type (below, at or above 0). A null value (nullptr)
// comes before any value and equals another null; texts compare by code unit or byte.
int CompareDataValues(const void* AValue1, const void* AValue2, TSDataType ADataType);
// Number of bytes the value at AAddress occupies in a buffer of the type.
std::size_t DataValueSize(const void* AAddress, TSDataType ADataType);
bool IsTextDataType(TSDataType ADataType);

// A sorted vector of values of one data type, held by address (the values are not owned).
class TSDataVector : public TSObject {
 public:
  explicit TSDataVector(TSDataType ADataType = TSDataType::dtInteger) : FDataType(ADataType) {}

  TSDataType DataType() const { return FDataType; }
  void SetDataType(TSDataType AValue) { FDataType = AValue; }
  const std::vector<const void*>& DataList() const { return FDataList; }

  // Binary search: true and the position of an equal value, or false and the position
  // where the value would be inserted.
  bool LocateAddress(const void* AAddress, int& AIndex) const;
  // Inserts the address at its sorted position unless an equal value is present; answers
  // the position of the value.
  int AddUnique(const void* AAddress, bool& AIsNew);

 private:
  TSDataType FDataType;
  std::vector<const void*> FDataList;
};
