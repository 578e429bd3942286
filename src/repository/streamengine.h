// Engines that answer selects from rows already in memory (a package's data, the rows a
// remote select brought): the result row stream of formats 700 and 701 and the text
// records of formats 400 and 600.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

#include "repository/databaseengine.h"

class TSDataStream;

// At most this many columns in a stream: a wider first record is a damaged stream, not a
// reason to allocate.
inline constexpr int MaxStreamColumnCount = 4096;

// The data types tag of columns: two decimal digits per column, the type's ordinal.
QString FormatDataTypesTag(const QList<TSDataType>& ADataTypes);
// The types of a tag; false (and nothing changed) for a tag of another length than
// AColumnCount columns or with a digit pair that names no type.
bool ParseDataTypesTag(const QString& ATag, int AColumnCount, QList<TSDataType>& ADataTypes);

// The base of the stream engines: nothing to connect to, and a select answers the rows
// linked before it.
class TSStreamEngine : public TSDatabaseEngine {
 public:
  using TSDatabaseEngine::TSDatabaseEngine;

  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekStream; }
  bool Connect() override { return true; }
  // Empties the linked stream (its memory goes) and ends the select.
  void CloseSelect() override;

  // Makes the stream the engine's rows, the first record current. An empty stream is an
  // empty result. A stream whose first record is damaged (or wider than
  // MaxStreamColumnCount) is an empty result too, and answers false with ErrorMessage.
  // A tag that does not fit the columns is ignored.
  bool LinkDataStream(TSDataStream* ADataStream, const QString& ADataTypesTag);

  // The linked stream, not owned.
  TSDataStream* DataStream = nullptr;

 protected:
  bool InternalOpen() override { return true; }
  bool RunSelect(const QString& ASelect) override;

  virtual void PrepareFieldBuffers() {}
  // Sets FieldCount from the first record; raises TSReadError for a damaged one.
  virtual void ReadFieldCount() = 0;
};

// The text records of formats 400 and 600: fields of single-byte text between separators,
// a record holding the last fields of its row.
class TSAnsiStreamEngine : public TSStreamEngine {
 public:
  using TSStreamEngine::TSStreamEngine;

  QString GetAnsiString(int AIndex, bool& AIsNull) override;
  bool GetBoolean(int AIndex, bool& AIsNull) override;
  quint8 GetByte(int AIndex, bool& AIsNull) override;
  TDateTime GetDate(int AIndex, bool& AIsNull) override;
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override;
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override;
  qint32 GetInteger(int AIndex, bool& AIsNull) override;
  QString GetShortString(int AIndex, bool& AIsNull) override;
  qint16 GetSmallint(int AIndex, bool& AIsNull) override;
  // These formats hold no wide text: a wide column reads as the single-byte text.
  QString GetString(int AIndex, bool& AIsNull) override { return GetAnsiString(AIndex, AIsNull); }
  bool IsNull(int AIndex) override;
  // Raises TSReadError for a record of more fields than the first one had.
  void NextRecord() override;

 protected:
  void PrepareFieldBuffers() override;
  void ReadFieldCount() override;
  // The separator between fields.
  virtual char FieldSeparator() const = 0;
  // Whether the byte at AAt of ABytes ends a record.
  virtual bool IsEndOfRecord(QByteArrayView ABytes, qsizetype AAt) const = 0;

 private:
  // The column's text; empty for a null or missing column, with AIsNull set.
  QByteArrayView Text(int AIndex, bool& AIsNull) const;

  // Views into the linked stream's bytes, which stay until the select closes.
  std::vector<QByteArrayView> FFieldBuffers;
  std::vector<char> FIsNulls;
  qsizetype FNextRecordAt = 0;
};

// Format 400: TAB between fields, a line feed not preceded by a carriage return ends a record.
class TSStreamEngine400 final : public TSAnsiStreamEngine {
 public:
  using TSAnsiStreamEngine::TSAnsiStreamEngine;

 protected:
  char FieldSeparator() const override { return '\t'; }
  bool IsEndOfRecord(QByteArrayView ABytes, qsizetype AAt) const override {
    return ABytes[AAt] == '\n' && (AAt == 0 || ABytes[AAt - 1] != '\r');
  }
};

// Format 600: byte 1 between fields, byte 2 ends a record.
class TSStreamEngine600 final : public TSAnsiStreamEngine {
 public:
  using TSAnsiStreamEngine::TSAnsiStreamEngine;

 protected:
  char FieldSeparator() const override { return '\1'; }
  bool IsEndOfRecord(QByteArrayView ABytes, qsizetype AAt) const override { return ABytes[AAt] == '\2'; }
};

// The result row stream, read in place: the stream keeps the position and size of each
// column of the current record.
class TSStreamEngine700 : public TSStreamEngine {
 public:
  using TSStreamEngine::TSStreamEngine;

  QString GetAnsiString(int AIndex, bool& AIsNull) override;
  bool GetBoolean(int AIndex, bool& AIsNull) override;
  quint8 GetByte(int AIndex, bool& AIsNull) override;
  TDateTime GetDate(int AIndex, bool& AIsNull) override;
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override;
  // Zero stays a value here.
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override;
  qint32 GetInteger(int AIndex, bool& AIsNull) override;
  QString GetShortString(int AIndex, bool& AIsNull) override;
  qint16 GetSmallint(int AIndex, bool& AIsNull) override;
  // Raises TSReadError for a wide field of an odd number of bytes.
  QString GetString(int AIndex, bool& AIsNull) override;
  bool IsNull(int AIndex) override;
  // Raises TSReadError for a damaged record; the select is closed first, so that nothing
  // past it is ever read.
  void NextRecord() override;

 protected:
  void ReadFieldCount() override;
};

// The engine of packaged data by the format version of the package that holds it: text
// records before 6000000 (format 400) and before 7000000 (format 600), the result row
// stream from 7000000 on.
std::unique_ptr<TSStreamEngine> CreatePackageStreamEngine(TSDatabase* ADatabase, qint32 AFileFormatVersion);
