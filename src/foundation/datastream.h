// The binary value stream: records of length-prefixed fields, written in format 701
// and read in formats 701 and 700, with the data-string encoders of numbers and tags.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/datetime.h"

// Prefix bytes of the field syntax.
inline constexpr unsigned char PrefixSize1 = 251;
inline constexpr unsigned char PrefixSize2 = 252;
inline constexpr unsigned char PrefixSize4 = 253;
inline constexpr unsigned char PrefixNull = 254;
inline constexpr unsigned char PrefixEndOfLine = 255;
inline constexpr int MaxDirectFieldSize = 250;

// A failure met while decoding outside bytes (a damaged record, a number text that is
// no number, a picture that cannot be decoded). Object readings collect it with the
// record's tag; it never escapes an operation that loads a file.
class TSReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Data strings: a length byte followed by that many bytes. The encoders append the
// whole data string to ADest; the decoders take the bytes after the length byte.
void BooleanToDataString(QByteArray& ADest, bool AValue);
void IntegerToDataString(QByteArray& ADest, qint32 AValue);
void FileTagToDataString(QByteArray& ADest, quint32 AFileTag);
// A double of at most 15 significant digits with a decimal exponent within -63..63 is
// written as the decimal data string. Values the decimal form cannot hold keep their
// exact bits in forms the decimal writer never produces:
//  - NaN, +Inf and -Inf: a data string of length 1 holding only the header byte
//    DoubleHeaderNaN, DoubleHeaderPlusInf or DoubleHeaderMinusInf (no digits);
//  - any other finite value (1e-70, 1e300, MaxDateTime, MinDoubleValue): a data string of
//    length 9, the header byte DoubleHeaderIEEE followed by its 8 IEEE 754 bytes, least
//    significant first.
// The decimal writer never produces either length (its data strings hold 2 to 8 bytes).
void DoubleToDataString(QByteArray& ADest, double AValue);
void DateTimeToDataString(QByteArray& ADest, TDateTime AValue);

inline constexpr unsigned char DoubleHeaderNaN = 0x00;
inline constexpr unsigned char DoubleHeaderPlusInf = 0x01;
inline constexpr unsigned char DoubleHeaderMinusInf = 0x81;
inline constexpr unsigned char DoubleHeaderIEEE = 0x00;
inline constexpr int DoubleIEEELength = 9;

bool DataStringToBoolean(QByteArrayView AData);
unsigned char DataStringToByte(QByteArrayView AData);
qint32 DataStringToInteger(QByteArrayView AData);
quint32 DataStringToFileTag(QByteArrayView AData);
double DataStringToDouble(QByteArrayView AData);
TDateTime DataStringToDateTime(QByteArrayView AData);

// Format 700 number fields, given as the field's bytes (without the size prefix).
// A decimal text that is not an integer raises TSReadError; doubles give 0.0 instead.
qint32 Decode700Integer(QByteArrayView AData);
double Decode700Double(QByteArrayView AData);
TDateTime Decode700DateTime(QByteArrayView AData);
bool Decode700Boolean(QByteArrayView AData);

// Base of the two stream classes: the bytes, and the field arrays of the current record.
// Offsets stand for the addresses of the original design, so that the arrays stay
// meaningful whatever the byte array does with its memory.
class TSDataStream {
 public:
  TSDataStream() = default;
  TSDataStream(const TSDataStream&) = delete;
  TSDataStream& operator=(const TSDataStream&) = delete;
  virtual ~TSDataStream() = default;

  // The content.
  const QByteArray& Bytes() const {
    Settle();
    return FData;
  }
  qint64 Size() const { return FWrite ? FWrite - FData.constData() : FData.size(); }
  // Empties the stream, keeping its memory (the field arrays of the current record become invalid).
  void Clear();
  // Replaces the content (for loading).
  void SetBytes(QByteArray ABytes);
  void AppendBytes(QByteArrayView ABytes);
  bool IsEqual(const TSDataStream& AStream) const { return Bytes() == AStream.Bytes(); }
  // The whole content as an ANSI string (the text tag files read their fields so).
  QString StreamToAnsiString() const;

  // Reading. ASignatureLength is the offset of the first byte of the first record.
  void BeginOfFile(int ASignatureLength);
  // -1 switches dataset mode on; any other count prepares exactly that many positions.
  int SetFieldCount(int AFieldCount);
  int FieldCount() const { return static_cast<int>(FieldAddresses.size()); }
  // The number of fields of the next record, or -1 when none is left. A field size
  // that runs past the end, or more fields than prepared positions, raises TSReadError
  // and leaves the stream at its end.
  int NextRecord();
  bool IsNull(int AIndex) const;
  // The field's bytes; null (and empty) for a null or missing field.
  QByteArrayView FieldBytes(int AIndex) const;
  qint64 EndOfLineAddress() const { return FEndOfLineAddress; }
  qint64 EndOfStreamAddress() const { return FEndOfStreamAddress; }
  // Moves reading so that the record starting at AAddress (the byte after its 255) is
  // read next; used by style references.
  void SetEndOfLineAddress(qint64 AAddress) { FEndOfLineAddress = AAddress; }

  // Each Read operation sets *AIsNull (when given) to IsNull of the field and returns
  // false, 0, 0.0, the empty string or the null date for a null field.
  virtual bool ReadBoolean(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual unsigned char ReadByte(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual qint32 ReadDate(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual TDateTime ReadDateTime(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual double ReadDouble(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual quint32 ReadFileTag(int AIndex) const = 0;
  virtual qint32 ReadInteger(int AIndex, bool* AIsNull = nullptr) const = 0;
  virtual qint16 ReadSmallint(int AIndex, bool* AIsNull = nullptr) const = 0;
  QString ReadAnsiString(int AIndex, bool* AIsNull = nullptr) const;
  QString ReadShortString(int AIndex, bool* AIsNull = nullptr) const;
  // UTF-16 text; a field of an odd number of bytes raises TSReadError.
  QString ReadString(int AIndex, bool* AIsNull = nullptr) const;

  // Writing appends one field; only format 701 writes (format 700 is read only).
  virtual bool CanWrite() const = 0;
  void WriteSeparator(quint32 ASize);
  void WriteNull() { *Extend(1) = char(PrefixNull); }
  void WriteEndOfLine() { *Extend(1) = char(PrefixEndOfLine); }
  void WriteDataString(QByteArrayView ADataString) { AppendBytes(ADataString); }
  void WriteAnsiString(QStringView AValue);
  void WriteShortString(QStringView AValue);
  void WriteString(QStringView AValue);
  void WriteStream(QByteArrayView ABytes);
  void WriteBoolean(bool AValue);
  void WriteByte(unsigned char AValue);
  void WriteDate(qint32 ADate);
  void WriteDateTime(TDateTime AValue);
  void WriteDouble(double AValue);
  void WriteFileTag(quint32 AFileTag);
  void WriteInteger(qint32 AValue);
  void WriteSmallint(qint16 AValue);

 protected:
  // The field's bytes, setting *AIsNull; a missing field counts as null.
  QByteArrayView Field(int AIndex, bool* AIsNull) const;

 private:
  void ResetFields();
  // Room for ACount more bytes at the end; answers where they start.
  char* Extend(qsizetype ACount) {
    if (FWriteEnd - FWrite < ACount) Reserve(ACount);
    char* at = FWrite;
    FWrite += ACount;
    return at;
  }
  void Reserve(qsizetype ACount);
  // Cuts the array back to the content after writing (writing keeps spare room in it).
  void Settle() const;
  static int EncodeSeparator(char* AOut, quint32 ASize);
  void WriteField(QByteArrayView ABytes);
  char* BeginEncoding();
  // Reads one field's prefix at p; fills the address and size and moves p past it.
  bool ReadField(qint64& p, qint64& AAddress, quint32& ASize) const;

  // While writing, FData is longer than the content, which ends at FWrite: appending a
  // field is then a copy into spare room, not a call into the array.
  mutable QByteArray FData;
  mutable char* FWrite = nullptr;
  mutable char* FWriteEnd = nullptr;
  std::vector<qint64> FieldAddresses;  // -1 for a null field
  std::vector<quint32> FieldSizes;
  bool FIsDataset = false;
  std::vector<qint64> FBufferAddresses;
  std::vector<quint32> FBufferSizes;
  int FCurrentCount = 0;  // fields read into the current record (all positions in dataset mode)
  qint64 FEndOfLineAddress = -1;
  qint64 FEndOfStreamAddress = -1;
};

class TSDataStream701 final : public TSDataStream {
 public:
  bool ReadBoolean(int AIndex, bool* AIsNull = nullptr) const override;
  unsigned char ReadByte(int AIndex, bool* AIsNull = nullptr) const override;
  qint32 ReadDate(int AIndex, bool* AIsNull = nullptr) const override;
  TDateTime ReadDateTime(int AIndex, bool* AIsNull = nullptr) const override;
  double ReadDouble(int AIndex, bool* AIsNull = nullptr) const override;
  quint32 ReadFileTag(int AIndex) const override;
  qint32 ReadInteger(int AIndex, bool* AIsNull = nullptr) const override;
  qint16 ReadSmallint(int AIndex, bool* AIsNull = nullptr) const override;
  bool CanWrite() const override { return true; }
};

class TSDataStream700 final : public TSDataStream {
 public:
  bool ReadBoolean(int AIndex, bool* AIsNull = nullptr) const override;
  unsigned char ReadByte(int AIndex, bool* AIsNull = nullptr) const override;
  qint32 ReadDate(int AIndex, bool* AIsNull = nullptr) const override;
  TDateTime ReadDateTime(int AIndex, bool* AIsNull = nullptr) const override;
  double ReadDouble(int AIndex, bool* AIsNull = nullptr) const override;
  quint32 ReadFileTag(int AIndex) const override;
  qint32 ReadInteger(int AIndex, bool* AIsNull = nullptr) const override;
  qint16 ReadSmallint(int AIndex, bool* AIsNull = nullptr) const override;
  bool CanWrite() const override { return false; }
};
