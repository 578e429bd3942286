// The engine of PostgreSQL servers over libpq: a select streams its rows one at a
// time (single-row mode) and is broken by the library's cancel request.
#pragma once

#include "data/dbmsengine.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

class TSPostgreSQLEngine : public TSDBMSEngine {
 public:
  explicit TSPostgreSQLEngine(TSDatabase* AOwner);
  ~TSPostgreSQLEngine() override;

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
  bool FieldBoolean(int AIndex) override;

 private:
  bool Fail(pg_result* AResult);
  // Leaves the failure of a statement, with its cause, in ExceptionMessage.
  void SetStatementFailure(const pg_result* AResult);
  void DescribeColumns(pg_result* AResult);
  // Reads the results left of a select, so that the connection takes statements again.
  void DrainResults();

  pg_conn* FConnection = nullptr;
  pg_cancel* FCancel = nullptr;
  pg_result* FRow = nullptr;
  bool FStreaming = false;
};
