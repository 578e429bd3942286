// The engine of Firebird and InterBase servers over the Firebird client library: each
// command runs in a transaction of its own, a select reads its rows in one transaction,
// and a running select is broken by the library's cancel.
#pragma once

#include <QByteArray>

#include <vector>

#include "data/dbmsengine.h"

class TSFirebirdEngine : public TSDBMSEngine {
 public:
  explicit TSFirebirdEngine(TSDatabase* AOwner);
  ~TSFirebirdEngine() override;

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
  // One column of the result: the client's type, scale and character set, and where
  // its value and null flag lie in the row buffer.
  struct TSColumn {
    short Type = 0;
    short Scale = 0;
    short SubType = 0;
    short Length = 0;
    std::size_t Offset = 0;
    std::size_t NullOffset = 0;
  };

  bool Fail();
  bool StartTransaction();
  // Commits or rolls back the open transaction; false when a commit failed.
  bool EndTransaction(bool ACommit);
  bool Prepare(const QString& ASelect);
  void FreeStatement();
  const char* Data(int AIndex) const { return FRowBuffer.data() + FColumns[std::size_t(AIndex)].Offset; }

  unsigned int FDB = 0;
  unsigned int FTransaction = 0;
  unsigned int FStatement = 0;
  std::vector<intptr_t> FStatus;
  QByteArray FDescriptor;  // the output descriptor area
  std::vector<char> FRowBuffer;
  std::vector<TSColumn> FColumns;
};
