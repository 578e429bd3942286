// The engine of the embedded DBMS (libsqlite3): a database file named by the
// database's DatabaseName.
#pragma once

#include "data/dbmsengine.h"

// Keeps one connection and at most one prepared statement, steps that statement row by row and
// serves the current row through the typed getters.
struct sqlite3;
struct sqlite3_stmt;

class TSSQLiteEngine : public TSDBMSEngine {
 public:
  explicit TSSQLiteEngine(TSDatabase* AOwner);
  ~TSSQLiteEngine() override;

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
  bool Prepare(const QString& ASelect);
  // Needs a prepared statement; AHasRow tells whether it stands on a row.
  void DescribeColumns(bool AHasRow);
  void FinalizeStatement();

  // Owned; null while closed, and replaced or cleared under the connection lock.
  sqlite3* FDB = nullptr;
  // Owned; must be finalized before FDB is closed.
  sqlite3_stmt* FStatement = nullptr;
};
