// The text tag files of the two versions before the current one, read only: format 400
// (TAB between fields, LF between records) and format 600 (bytes 1 and 2).
#pragma once

#include <vector>

#include "foundation/tagfile.h"

// Reads the fields of a text record as ANSI text; numbers are 700 number fields.
class TSAnsiTagFile : public TSTagFile {
 public:
  void Next() override;
  qint32 GetInteger(int AIndex, bool* AIsNull = nullptr) const override;
  bool GetBoolean(int AIndex, bool* AIsNull = nullptr) const override;
  double GetDouble(int AIndex, bool* AIsNull = nullptr) const override;
  TDateTime GetDateTime(int AIndex, bool* AIsNull = nullptr) const override;
  QString GetString(int AIndex, bool* AIsNull = nullptr) const override;
  QString GetAnsiString(int AIndex, bool* AIsNull = nullptr) const override;
  QString GetShortString(int AIndex, bool* AIsNull = nullptr) const override;
  QString GetLongString(int AIndex) const override;
  QByteArray GetStream(int AIndex) const override;
  bool IsNull(int AIndex) const override;

 protected:
  using TSTagFile::TSTagFile;
  virtual char FieldSeparator() const = 0;
  virtual char BlockMarker() const = 0;
  virtual bool IsRecordEnd(const unsigned char* AData, qint64 APosition, qint64 ARecordStart) const = 0;

 private:
  // The field's bytes; sets *AIsNull (a field of no bytes is null).
  QByteArrayView Field(int AIndex, bool* AIsNull) const;

  struct TSSpan {
    qint64 Address;
    qint64 Size;
  };
  std::vector<TSSpan> FFields;
};

class TSTagFile400 : public TSAnsiTagFile {
 public:
  TSTagFileClass TagFileClass() const override { return TSTagFileClass::tfc400; }

 protected:
  friend class TSTagFile;
  using TSAnsiTagFile::TSAnsiTagFile;
  char FieldSeparator() const override { return 9; }
  char BlockMarker() const override { return 8; }
  // A LF ends the record unless a CR stands right before it within the record.
  bool IsRecordEnd(const unsigned char* AData, qint64 APosition, qint64 ARecordStart) const override {
    return AData[APosition] == 10 && (APosition == ARecordStart || AData[APosition - 1] != 13);
  }
};

class TSTagFile600 : public TSAnsiTagFile {
 public:
  TSTagFileClass TagFileClass() const override { return TSTagFileClass::tfc600; }

 protected:
  friend class TSTagFile;
  using TSAnsiTagFile::TSAnsiTagFile;
  char FieldSeparator() const override { return 1; }
  char BlockMarker() const override { return 3; }
  bool IsRecordEnd(const unsigned char* AData, qint64 APosition, qint64) const override { return AData[APosition] == 2; }
};
