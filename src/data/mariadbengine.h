// The engine of MySQL and MariaDB servers over MariaDB Connector/C: rows stream from
// the server one at a time, a running select is broken by KILL QUERY sent on a second
// connection, and every connection turns backslash escapes off.
#pragma once

#include "data/dbmsengine.h"

struct st_mysql;
struct st_mysql_res;

class TSMariaDBEngine : public TSDBMSEngine {
 public:
  explicit TSMariaDBEngine(TSDatabase* AOwner);
  ~TSMariaDBEngine() override;

  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekUniDAC; }
  bool IsNull(int AIndex) override;
  void NextRecord() override;
  void CloseSelect() override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
  bool OpenConnection() override;
  void CloseConnection() override;
  bool RunCommand(const QString& ACommand) override;
  bool RunSelect(const QString& ASelect) override;
  bool DescribeSelect(const QString& ASelect) override;
  void CancelNative() override;

  qint64 FieldInt64(int AIndex) override;
  double FieldDouble(int AIndex) override;
  QString FieldText(int AIndex) override;
  bool FieldUtf8(int AIndex, const char*& AData, qsizetype& ASize) override;
  TDateTime FieldDateTime(int AIndex) override;

 private:
  bool Fail();
  // A new physical connection with the database's settings, waiting ATimeOut seconds
  // at most (0: the connector's own wait); null after a failure, whose text and cause are then
  // in AError and AFault.
  st_mysql* NewConnection(QString& AError, TSServerFault& AFault, int ATimeOut) const;
  // Closes the connection when the last call's error says it is lost, so that the next
  // statement connects again.
  void DropLostConnection();
  void DescribeColumns();
  void FreeResult();

  st_mysql* FConnection = nullptr;
  st_mysql_res* FResult = nullptr;
  char** FRow = nullptr;
  unsigned long* FLengths = nullptr;
  unsigned long FThreadId = 0;
  int FConnectTimeOut = DefaultConnectTimeOutSecs;
};
