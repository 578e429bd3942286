// The engine of every other DBMS, over unixODBC: the database's connection string is
// an ODBC connection string; a running select is broken by SQLCancel.
#pragma once

#include <QString>

#include <vector>

#include "data/dbmsengine.h"

class TSODBCEngine : public TSDBMSEngine {
 public:
  explicit TSODBCEngine(TSDatabase* AOwner);
  ~TSODBCEngine() override;

  TSDatabaseEngineKind Kind() const override { return TSDatabaseEngineKind::dekADO; }
  bool IsNull(int AIndex) override;
  void NextRecord() override;
  void CloseSelect() override;

  // True for a connection string written for the Windows data components (an OLE DB
  // provider), which no ODBC driver manager understands.
  static bool IsWindowsConnectionString(const QString& AConnectionString);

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
  TDateTime FieldDateTime(int AIndex) override;

 private:
  // The current row's value of one column, read once when the row is fetched: an ODBC
  // driver gives each column of a row only once.
  struct TSValue {
    bool Null = true;
    qint64 Integer = 0;
    double Double = 0;
    TDateTime DateTime = 0;
    QString Text;
  };
  enum class TSRead { Integer, Double, DateTime, Time, Text };

  bool Fail(short AHandleType, void* AHandle);
  QString Diagnostics(short AHandleType, void* AHandle) const;
  bool Describe();
  bool Fetch();
  void FreeStatement();

  void* FEnvironment = nullptr;
  void* FConnection = nullptr;
  void* FStatement = nullptr;
  std::vector<TSRead> FReads;
  std::vector<TSValue> FRow;
};
