// The embedded engine over libsqlite3.
#include "data/sqliteengine.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

namespace {

// The declared type of a column as a driver type, with its size in characters.
TSDBMSFieldType DeclaredFieldType(const char* ADeclared, int& ASize) {
  ASize = 0;
  // Upper-casing first lets the tests below use plain upper-case names: "varchar(30)" is matched
  // as "VARCHAR(30)".
  const QString type = QString::fromUtf8(ADeclared).toUpper();
  // Takes the first number after an opening parenthesis, so DECIMAL(10,2) gives 10; a type without
  // one leaves ASize at 0.
  static const QRegularExpression size(u"\\(\\s*(\\d+)"_s);
  const auto match = size.match(type);
  if (match.hasMatch()) ASize = match.captured(1).toInt();
  using F = TSDBMSFieldType;
  if (type.contains(u"BOOL"_s)) return F::ftBoolean;
  // The order of these tests decides the result: BIGINT and SMALLINT also contain "INT", so the
  // sized names must come before the general test.
  if (type.startsWith(u"BIGINT"_s) || type.startsWith(u"INT8"_s)) return F::ftLargeint;
  if (type.startsWith(u"SMALLINT"_s) || type.startsWith(u"TINYINT"_s) || type.startsWith(u"INT2"_s))
    return F::ftSmallint;
  if (type.contains(u"INT"_s)) return F::ftInteger;
  // DATETIME also starts with DATE, and TIMESTAMP with TIME, so the longer names are tried first.
  if (type.startsWith(u"DATETIME"_s) || type.startsWith(u"TIMESTAMP"_s)) return F::ftDateTime;
  if (type.startsWith(u"DATE"_s)) return F::ftDate;
  if (type.startsWith(u"TIME"_s)) return F::ftTime;
  const bool national = type.startsWith(u'N');
  if (type.contains(u"TEXT"_s) || type.contains(u"CLOB"_s)) return national ? F::ftWideMemo : F::ftMemo;
  if (type.contains(u"CHAR"_s)) {
    // NVARCHAR(20) is national and not fixed, giving ftWideString with size 20; CHAR(3) gives
    // ftFixedChar with size 3.
    const bool fixed = !type.contains(u"VAR"_s);
    if (national) return fixed ? F::ftFixedWideChar : F::ftWideString;
    return fixed ? F::ftFixedChar : F::ftString;
  }
  if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s) ||
      type.contains(u"NUMERIC"_s) || type.contains(u"DECIMAL"_s))
    return F::ftFloat;
  return F::ftUnknown;
}

// An expression column has no declared type: the first value's storage class says it.
TSDBMSFieldType StorageFieldType(int AStorage) {
  switch (AStorage) {
    case SQLITE_INTEGER: return TSDBMSFieldType::ftLargeint;
    case SQLITE_FLOAT: return TSDBMSFieldType::ftFloat;
    case SQLITE_TEXT: return TSDBMSFieldType::ftString;
    default: return TSDBMSFieldType::ftUnknown;
  }
}

}  // namespace

TSSQLiteEngine::TSSQLiteEngine(TSDatabase* AOwner) : TSDBMSEngine(AOwner) {}

// Closing has to happen here: once the base destructor runs, virtual calls no longer reach this
// class's overrides.
TSSQLiteEngine::~TSSQLiteEngine() { Close(); }

bool TSSQLiteEngine::InternalOpen() {
  if (!Connect()) return false;
  SchemaName = u"main"_s;
  return true;
}

void TSSQLiteEngine::InternalClose() {
  StopBreakWatcher();
  FinalizeStatement();
  // The qualified call bypasses this class's own CloseSelect, whose watcher and statement steps
  // were already done above.
  TSDatabaseEngine::CloseSelect();
  CloseConnection();
}

bool TSSQLiteEngine::OpenConnection() {
  // Opening twice keeps the first connection.
  if (FDB) return true;
  for (const QString& line : Database()->Parameters) {
    if (line.trimmed().isEmpty()) continue;
    // The embedded engine takes no option lines.
    NotifyEvent(9506, {line});
    GetExceptionMessage(GetEventMessage(9506, {line}));
    return false;
  }
  const QByteArray path = Database()->DatabaseName.toUtf8();
  sqlite3* db = nullptr;
  // The file must exist: a mistyped name must not quietly create an empty database.
  const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when the open fails. It holds the message and must
    // still be closed; without a handle the text comes from the result code.
    GetExceptionMessage(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    return false;
  }
  // A statement that meets another connection's lock retries for up to ten seconds before it
  // reports busy.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_extended_result_codes(db, 1);
  // The handle is published after its settings are made, under the same lock that CloseConnection
  // holds while clearing it.
  std::lock_guard lock(FConnectionLock);
  FDB = db;
  return true;
}

void TSSQLiteEngine::CloseConnection() {
  // The statement goes first: sqlite3_close_v2 keeps a connection alive in the background while a
  // statement on it is unfinalized.
  FinalizeStatement();
  std::lock_guard lock(FConnectionLock);
  if (!FDB) return;
  sqlite3_close_v2(FDB);
  FDB = nullptr;
}

void TSSQLiteEngine::CancelNative() {
  // The running step then returns an interrupt error, which RunSelect and NextRecord report like
  // any other. The connection must stay open until this call returns.
  if (FDB) sqlite3_interrupt(FDB);
}

bool TSSQLiteEngine::Fail() {
  // The message is read before the statement is finalized, because later calls on the connection
  // can replace it.
  GetExceptionMessage(FDB ? QString::fromUtf8(sqlite3_errmsg(FDB)) : QString());
  GetErrorMessage();
  FinalizeStatement();
  return false;
}

void TSSQLiteEngine::FinalizeStatement() {
  if (!FStatement) return;
  sqlite3_finalize(FStatement);
  FStatement = nullptr;
}

bool TSSQLiteEngine::RunCommand(const QString& ACommand) {
  const QByteArray sql = ACommand.toUtf8();
  char* error = nullptr;
  // Runs every statement in the text, one after another, and drops any rows, since no callback is
  // given.
  if (sqlite3_exec(FDB, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  GetExceptionMessage(QString::fromUtf8(error ? error : sqlite3_errmsg(FDB)));
  // The message was allocated by SQLite and must be released by it; a null pointer is accepted.
  sqlite3_free(error);
  GetErrorMessage();
  return false;
}

bool TSSQLiteEngine::Prepare(const QString& ASelect) {
  FinalizeStatement();
  const QByteArray sql = ASelect.toUtf8();
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(FDB, sql.constData(), int(sql.size()), &FStatement, &tail) != SQLITE_OK) return Fail();
  // Blank text or a lone comment prepares without error but yields no statement.
  if (!FStatement) {
    GetExceptionMessage(u"Comando SQL vuoto"_s);
    GetErrorMessage();
    return false;
  }
  // A select is one statement: text after it would otherwise be dropped unseen.
  if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
    // A tail of just ";" passes, as in "SELECT 1;;", while a trailing comment counts as more text
    // and is refused.
    GetExceptionMessage(u"Il comando SQL contiene più di un'istruzione"_s);
    GetErrorMessage();
    FinalizeStatement();
    return false;
  }
  return true;
}

void TSSQLiteEngine::DescribeColumns(bool AHasRow) {
  FieldCount = sqlite3_column_count(FStatement);
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  const bool unicode = Database()->UseUnicode;
  for (int i = 0; i < FieldCount; ++i) {
    int size = 0;
    const char* declared = sqlite3_column_decltype(FStatement, i);
    TSDBMSFieldType type = declared ? DeclaredFieldType(declared, size) : TSDBMSFieldType::ftUnknown;
    // A storage class exists only while the statement stands on a row. An expression column of an
    // empty result therefore stays unknown until it is widened.
    if (!declared && AHasRow) type = StorageFieldType(sqlite3_column_type(FStatement, i));
    type = WidenFieldType(type, unicode);
    FieldTypes << Ord(type);
    DataTypes << DBMSFieldTypeToDataType(type, size, Database()->DBMSKind, TSDataType::dtVarChar);
    ColumnNames << QString::fromUtf8(sqlite3_column_name(FStatement, i));
  }
}

bool TSSQLiteEngine::RunSelect(const QString& ASelect) {
  if (!Prepare(ASelect)) return false;
  // The first step is taken here, so the first row is already current on return and NextRecord
  // moves on to the second.
  const int rc = sqlite3_step(FStatement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail();
  DescribeColumns(rc == SQLITE_ROW);
  Eof = rc != SQLITE_ROW;
  return true;
}

bool TSSQLiteEngine::DescribeSelect(const QString& ASelect) {
  if (!Prepare(ASelect)) return false;
  // The statement is not stepped, so no rows are read and expression columns get no storage class.
  DescribeColumns(false);
  FinalizeStatement();
  Eof = true;
  return true;
}

void TSSQLiteEngine::NextRecord() {
  if (Eof || !FStatement) return;
  const int rc = sqlite3_step(FStatement);
  if (rc == SQLITE_ROW) return;
  // An error ends the reading just as the last row does; its message is taken before CloseSelect
  // finalizes the statement.
  if (rc != SQLITE_DONE) {
    GetExceptionMessage(QString::fromUtf8(sqlite3_errmsg(FDB)));
    GetErrorMessage();
  }
  Eof = true;
  CloseSelect();
}

void TSSQLiteEngine::CloseSelect() {
  StopBreakWatcher();
  FinalizeStatement();
  TSDBMSEngine::CloseSelect();
}

bool TSSQLiteEngine::IsNull(int AIndex) {
  // No statement or an index out of range counts as null, and the order of the tests keeps such
  // values away from SQLite.
  return !FStatement || AIndex < 0 || AIndex >= FieldCount || sqlite3_column_type(FStatement, AIndex) == SQLITE_NULL;
}

qint64 TSSQLiteEngine::FieldInt64(int AIndex) { return sqlite3_column_int64(FStatement, AIndex); }

double TSSQLiteEngine::FieldDouble(int AIndex) { return sqlite3_column_double(FStatement, AIndex); }

QString TSSQLiteEngine::FieldText(int AIndex) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AIndex));
  // The explicit size keeps text with embedded zero characters whole.
  return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, AIndex));
}

bool TSSQLiteEngine::FieldUtf8(int AIndex, const char*& AData, qsizetype& ASize) {
  // The text first: asking it may convert the value, and the size is the converted one's.
  AData = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AIndex));
  // The bytes belong to the statement: they last until the next step, a conversion of the same
  // column or the finalize, so a caller that keeps them must copy.
  ASize = sqlite3_column_bytes(FStatement, AIndex);
  return true;
}

TDateTime TSSQLiteEngine::FieldDateTime(int AIndex) {
  switch (sqlite3_column_type(FStatement, AIndex)) {
    // The embedded DBMS's own conventions: a real is a Julian day, an integer Unix seconds.
    case SQLITE_FLOAT: return sqlite3_column_double(FStatement, AIndex) - 2415018.5;
    // Both numeric forms count days from 30 December 1899: Unix second 0 gives 25569, and so does
    // Julian day 2440587.5 less 2415018.5.
    case SQLITE_INTEGER: return 25569.0 + double(sqlite3_column_int64(FStatement, AIndex)) / 86400.0;
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AIndex));
      return IsoTextToDateTime(text, sqlite3_column_bytes(FStatement, AIndex));
    }
  }
}
