// The base of the engines over a DBMS client library: connection release, error
// reporting, column type mapping and the typed getters over a few native readers.
#pragma once

#include <functional>
#include <mutex>

#include "foundation/dialect.h"
#include "data/serverfault.h"
#include "foundation/isodatetime.h"
#include "repository/databaseengine.h"

// The driver-level kinds of a result column, as every client library reports them
// after its own type codes are mapped.
TS_ENUM(TSDBMSFieldType,
        ftUnknown, ftString, ftSmallint, ftInteger, ftLargeint, ftBoolean, ftFloat, ftDate, ftTime,
        ftDateTime, ftMemo, ftFixedChar, ftWideString, ftWideMemo, ftFixedWideChar)

// The system type of a column of a driver type and size (in characters; 0 when unknown).
// Columns of 256 characters or more become long or wide variable types; a column of
// a type without a system type keeps AKeep.
TSDataType DBMSFieldTypeToDataType(TSDBMSFieldType AFieldType, int ASize, TSDBMSKind AKind, TSDataType AKeep);

// The wide twin of a character type, for connections that deliver Unicode text.
TSDBMSFieldType WidenFieldType(TSDBMSFieldType AFieldType, bool AUseUnicode);


// Seconds a physical connect waits for the server before it gives up, as the usual
// drivers wait, unless the database's parameters say otherwise.
inline constexpr int DefaultConnectTimeOutSecs = 15;

// Whether a line of the database's parameters sets the connect time-out: "connect_timeout=N",
// libpq's keyword, which every engine over a server reads.
bool IsConnectTimeOutLine(const QString& ALine);

// Removes passwords from an error text: "PWD=…;", "password=…" and the given secret.
QString ScrubSecrets(const QString& AText, const QString& ASecret);

class TSDBMSEngine : public TSDatabaseEngine {
 public:
  using TSDatabaseEngine::TSDatabaseEngine;

  bool Connect() override;
  bool ExecCommand(const QString& ACommand) override;
  bool ExecCommands(const QStringList& ACommandList) override;
  void CloseSelect() override;
  bool GetDBMSColumns(const QString& AOrigin) override;
  bool CheckDBMSTableExistence(const QString& ADBMSTableName) override;

  QString GetAnsiString(int AIndex, bool& AIsNull) override;
  bool GetBoolean(int AIndex, bool& AIsNull) override;
  quint8 GetByte(int AIndex, bool& AIsNull) override;
  TDateTime GetDate(int AIndex, bool& AIsNull) override;
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override;
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override;
  qint32 GetInteger(int AIndex, bool& AIsNull) override;
  QString GetShortString(int AIndex, bool& AIsNull) override;
  qint16 GetSmallint(int AIndex, bool& AIsNull) override;
  QString GetString(int AIndex, bool& AIsNull) override;
  bool GetUtf8Text(int AIndex, const char*& AData, qsizetype& ASize, bool& AIsNull) override;

 protected:
  virtual bool OpenConnection() = 0;
  virtual void CloseConnection() = 0;
  // Prepares a select and fills FieldCount, DataTypes, FieldTypes and ColumnNames
  // without fetching; Eof stays true.
  virtual bool DescribeSelect(const QString& ASelect) = 0;
  // The library's cancel; runs under FConnectionLock, on the watcher's thread.
  virtual void CancelNative() {}
  void CancelRunningStatement() final;
  void GatherErrorMessage() override;
  void NotifyError(const QString& AStatement) override;
  // Closes the connection after a statement when the database does not keep it.
  void ReleaseConnection();
  // The seconds a connect waits: the database's "connect_timeout" line (0 leaves the wait
  // to the client library), else the default. False, with message 9506, for a value that
  // is no whole number of seconds from 0 to 3600.
  bool GetConnectTimeOut(int& ASeconds);
  // Runs a physical connect, which leaves the driver's text in ExceptionMessage when it
  // fails, under the wait cursor; a failure that came once the time-out had run out says
  // beside the driver's text that the server did not answer in time.
  bool WaitForConnect(int ASeconds, const std::function<bool()>& AConnect);
  // Leaves a failure of the client library in ExceptionMessage: the sentence naming its cause
  // (as the library's codes tell it) before the server's own text, tidied to plain lines.
  void SetServerFailure(TSServerFault AFault, const QString& AServerText);

  // Native readers of the current row's columns, not null.
  virtual qint64 FieldInt64(int AIndex) = 0;
  virtual double FieldDouble(int AIndex) = 0;
  virtual QString FieldText(int AIndex) = 0;
  // The bytes FieldText decodes, when the row holds the field as UTF-8 text.
  virtual bool FieldUtf8(int /*AIndex*/, const char*& /*AData*/, qsizetype& /*ASize*/) { return false; }
  virtual TDateTime FieldDateTime(int AIndex) = 0;
  virtual bool FieldBoolean(int AIndex) { return FieldInt64(AIndex) != 0; }

  // Held while the connection handle changes and while a cancel uses it.
  std::mutex FConnectionLock;

 private:
  // The server's text of the last failure, which a connect that ran out of time tells after
  // its own cause.
  QString FServerText;
  QString TrimmedText(int AIndex);
  // Whether trailing blanks of the field are cut (by its type and the database's rule).
  bool TrimsText(int AIndex) const;
};
