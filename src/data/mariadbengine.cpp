// The MySQL and MariaDB engine over MariaDB Connector/C.
#include "data/mariadbengine.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <charconv>

#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

namespace {

// Makes a doubled quote the only escape inside string literals, on every physical
// connection (also a reconnect): a value ending in a backslash cannot end its literal.
constexpr const char* kInitCommand = "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')";

// The connector gives the column length in bytes at the character set's widest: a VARCHAR(20) in
// utf8mb4 has length 80, and 80 / 4 gives 20. An unknown character set counts one byte per
// character.
TSDBMSFieldType MariaDBFieldType(const MYSQL_FIELD& AField, int& ASize) {
  using F = TSDBMSFieldType;
  const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(AField.charsetnr);
  const unsigned bytesPerChar = charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
  ASize = int(AField.length / bytesPerChar);
  switch (AField.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT: return F::ftSmallint;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: return F::ftInteger;
    case MYSQL_TYPE_LONGLONG: return F::ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    // Decimals share the float type with the real floating-point columns.
    case MYSQL_TYPE_NEWDECIMAL: return F::ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return F::ftDate;
    case MYSQL_TYPE_TIME: return F::ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return F::ftDateTime;
    case MYSQL_TYPE_STRING: return F::ftFixedChar;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING: return F::ftString;
    // The protocol reports TEXT columns under the blob codes as well, so these become memos.
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return F::ftMemo;
    default: return F::ftUnknown;
  }
}

// The connection keeps the text of its latest call only, so this must run before another call on
// it; the same holds for the code in ErrorFault.
QString ErrorText(MYSQL* AConnection) { return QString::fromUtf8(mysql_error(AConnection)).trimmed(); }

// The cause the error code of the last call names: the connection is gone when the client lost
// the server or the server killed the session or is shutting down.
TSServerFault ErrorFault(MYSQL* AConnection) {
  switch (mysql_errno(AConnection)) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR: return TSServerFault::sfRefused;
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN: return TSServerFault::sfLost;
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR: return TSServerFault::sfLoginRefused;
    default: return TSServerFault::sfOther;
  }
}

bool ConnectionLost(MYSQL* AConnection) { return ErrorFault(AConnection) == TSServerFault::sfLost; }

}  // namespace

TSMariaDBEngine::TSMariaDBEngine(TSDatabase* AOwner) : TSDBMSEngine(AOwner) {}

// Closes while the overrides of this class can still be reached by virtual calls.
TSMariaDBEngine::~TSMariaDBEngine() { Close(); }

bool TSMariaDBEngine::InternalOpen() {
  if (!Connect()) return false;
  SchemaName = Database()->UserName;
  return true;
}

void TSMariaDBEngine::InternalClose() {
  // The select ends while its connection is still there to stop and drain it.
  CloseSelect();
  CloseConnection();
}

// Makes a connection without touching the engine's fields: OpenConnection uses it for the main
// connection and CancelNative for a second one. On failure it returns null with the reason in
// AError; AFault changes only when the connect itself fails. The caller owns the result and closes
// it.
MYSQL* TSMariaDBEngine::NewConnection(QString& AError, TSServerFault& AFault, int ATimeOut) const {
  const TSDatabase* db = Database();
  MYSQL* connection = mysql_init(nullptr);
  if (!connection) {
    AError = u"Memoria insufficiente"_s;
    return nullptr;
  }
  // The texts of both directions are then UTF-8, as the conversions in this engine expect.
  mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mysql_optionsv(connection, MYSQL_INIT_COMMAND, kInitCommand);
  // Bounds the wait for the socket and for the server's greeting; statements keep no
  // read time-out, since a select may rightly run for minutes.
  const unsigned int timeout = unsigned(ATimeOut);
  if (timeout) mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  const QByteArray host = db->ServerName.toUtf8(), user = db->UserName.toUtf8(), password = db->Password.toUtf8(),
                   name = db->DatabaseName.toUtf8();
  // No multi-statement flag: a command is one statement, whatever its text holds.
  if (!mysql_real_connect(connection, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                          password.constData(), name.isEmpty() ? nullptr : name.constData(), db->IPPort, nullptr, 0)) {
    // Text and code are read before mysql_close, which frees the connection that holds them.
    AError = ErrorText(connection);
    AFault = ErrorFault(connection);
    mysql_close(connection);
    return nullptr;
  }
  return connection;
}

bool TSMariaDBEngine::OpenConnection() {
  if (FConnection) return true;
  // Lines other than blanks and the connect time-out stop the open before a connection is tried.
  for (const QString& line : Database()->Parameters) {
    if (line.trimmed().isEmpty() || IsConnectTimeOutLine(line)) continue;
    // The connector takes no other option lines of ours.
    NotifyEvent(9506, {line});
    GetExceptionMessage(GetEventMessage(9506, {line}));
    return false;
  }
  int timeout = 0;
  if (!GetConnectTimeOut(timeout)) return false;
  MYSQL* connection = nullptr;
  const bool connected = WaitForConnect(timeout, [&] {
    QString error;
    TSServerFault fault = TSServerFault::sfOther;
    connection = NewConnection(error, fault, timeout);
    if (!connection) SetServerFailure(fault, error);
    return connection != nullptr;
  });
  if (!connected) return false;
  // The connection and its thread id change together under the lock, because CancelNative needs a
  // matching pair. The time-out is kept so that the cancelling connection waits no longer than
  // this one did.
  std::lock_guard lock(FConnectionLock);
  FConnection = connection;
  FThreadId = mysql_thread_id(connection);
  FConnectTimeOut = timeout;
  return true;
}

void TSMariaDBEngine::CloseConnection() {
  // A streamed result still refers to its connection, so it is freed before mysql_close.
  FreeResult();
  std::lock_guard lock(FConnectionLock);
  if (FConnection) mysql_close(FConnection);
  FConnection = nullptr;
  FThreadId = 0;
}

void TSMariaDBEngine::CancelNative() {
  if (!FConnection || !FThreadId) return;
  QString error;
  TSServerFault fault = TSServerFault::sfOther;
  // The main connection is busy with its statement and cannot take another, so the kill goes over
  // a second one. If that cannot connect, the statement simply runs on, and the failure is not
  // reported.
  MYSQL* killer = NewConnection(error, fault, FConnectTimeOut);
  if (!killer) return;
  // KILL QUERY ends the statement and keeps the session, so the main connection remains usable;
  // for thread 42 the text is KILL QUERY 42.
  const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(FThreadId));
  mysql_real_query(killer, kill.constData(), kill.size());
  mysql_close(killer);
}

bool TSMariaDBEngine::Fail() {
  // The cause is stored first, while the connection that holds it exists; DropLostConnection may
  // close it.
  SetServerFailure(ErrorFault(FConnection), ErrorText(FConnection));
  FreeResult();
  DropLostConnection();
  GetErrorMessage();
  return false;
}

void TSMariaDBEngine::DropLostConnection() {
  // Closing leaves FConnection null, so the next OpenConnection connects again. Other errors keep
  // the connection.
  if (FConnection && ConnectionLost(FConnection)) CloseConnection();
}

void TSMariaDBEngine::FreeResult() {
  if (FResult) mysql_free_result(FResult);
  FResult = nullptr;
  // The row and its lengths are memory of the result, so they go with it; IsNull then answers true
  // for any index.
  FRow = nullptr;
  FLengths = nullptr;
}

bool TSMariaDBEngine::RunCommand(const QString& ACommand) {
  const QByteArray sql = ACommand.toUtf8();
  if (mysql_real_query(FConnection, sql.constData(), sql.size())) return Fail();
  // A command may still return rows. They are fetched and thrown away, because the connection
  // refuses the next statement while a result is pending.
  if (MYSQL_RES* result = mysql_store_result(FConnection)) mysql_free_result(result);
  return true;
}

// Needs FResult set. Names and types are copied out, so they stay valid after the result is freed,
// as DescribeSelect requires.
void TSMariaDBEngine::DescribeColumns() {
  FieldCount = int(mysql_num_fields(FResult));
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  const MYSQL_FIELD* fields = mysql_fetch_fields(FResult);
  for (int i = 0; i < FieldCount; ++i) {
    int size = 0;
    const TSDBMSFieldType type = WidenFieldType(MariaDBFieldType(fields[i], size), Database()->UseUnicode);
    FieldTypes << int(fields[i].type);
    DataTypes << DBMSFieldTypeToDataType(type, size, Database()->DBMSKind, TSDataType::dtVarChar);
    ColumnNames << QString::fromUtf8(fields[i].name);
  }
}

bool TSMariaDBEngine::RunSelect(const QString& ASelect) {
  const QByteArray sql = ASelect.toUtf8();
  if (mysql_real_query(FConnection, sql.constData(), sql.size())) return Fail();
  // Rows are streamed, not held in memory on this side; until the result is read to its end or
  // freed, the connection takes no other statement.
  FResult = mysql_use_result(FConnection);
  if (!FResult) {
    // A null result has two meanings, told apart by the error code: non-zero is a failure, zero a
    // statement that returns no rows by nature.
    if (mysql_errno(FConnection)) return Fail();
    Eof = true;  // a statement without a result
    return true;
  }
  DescribeColumns();
  // Fetches the first row now so that Eof is known on return. While streaming, null means either
  // the end or an error in transit, so the code is checked again.
  FRow = mysql_fetch_row(FResult);
  if (!FRow) {
    if (mysql_errno(FConnection)) return Fail();
    FreeResult();
    Eof = true;
    return true;
  }
  FLengths = mysql_fetch_lengths(FResult);
  Eof = false;
  return true;
}

bool TSMariaDBEngine::DescribeSelect(const QString& ASelect) {
  const QByteArray sql = ASelect.toUtf8();
  if (mysql_real_query(FConnection, sql.constData(), sql.size())) return Fail();
  // Here the statement does run, and its result is read whole; the connection is free again after
  // FreeResult. A statement without a result fails, whereas RunSelect accepts it.
  FResult = mysql_store_result(FConnection);
  if (!FResult) return Fail();
  DescribeColumns();
  FreeResult();
  Eof = true;
  return true;
}

void TSMariaDBEngine::NextRecord() {
  if (Eof || !FResult) return;
  FRow = mysql_fetch_row(FResult);
  if (FRow) {
    // The lengths belong to the current row and must be asked for again after each fetch.
    FLengths = mysql_fetch_lengths(FResult);
    return;
  }
  if (mysql_errno(FConnection)) {
    SetServerFailure(ErrorFault(FConnection), ErrorText(FConnection));
    GetErrorMessage();
    DropLostConnection();
  }
  // Set before CloseSelect, which would otherwise take the select for unfinished and open a
  // connection to kill it.
  Eof = true;
  CloseSelect();
}

void TSMariaDBEngine::CloseSelect() {
  // Stopped first, so that no break from the watcher arrives while the result is being freed.
  StopBreakWatcher();
  // Freeing a streamed result reads its remaining rows: stop the statement first.
  if (FResult && !Eof) CancelNative();
  FreeResult();
  TSDBMSEngine::CloseSelect();
}

// A null pointer in the row is an SQL NULL, while an empty string has a pointer and length 0. The
// Field methods do not check this, so it must be asked before them.
bool TSMariaDBEngine::IsNull(int AIndex) { return !FRow || AIndex < 0 || AIndex >= FieldCount || !FRow[AIndex]; }

qint64 TSMariaDBEngine::FieldInt64(int AIndex) {
  const char* text = FRow[AIndex];
  qint64 value = 0;
  // Reading stops at the first character that is no digit, so 12.7 gives 12. The detour through
  // FieldDouble is for text that from_chars rejects as an integer, such as .5, which gives 0.
  if (std::from_chars(text, text + FLengths[AIndex], value).ec != std::errc()) value = qint64(FieldDouble(AIndex));
  return value;
}

double TSMariaDBEngine::FieldDouble(int AIndex) {
  const char* text = FRow[AIndex];
  double value = 0;
  // Values arrive as text with a decimal point, and from_chars reads them so whatever the locale.
  // Text that is no number leaves 0.
  std::from_chars(text, text + FLengths[AIndex], value);
  return value;
}

QString TSMariaDBEngine::FieldText(int AIndex) { return QString::fromUtf8(FRow[AIndex], qsizetype(FLengths[AIndex])); }

// Lends the row's own bytes without a copy; they hold until the next fetch or FreeResult. Numbers
// and dates qualify too, as they are sent as text.
bool TSMariaDBEngine::FieldUtf8(int AIndex, const char*& AData, qsizetype& ASize) {
  AData = FRow[AIndex];
  ASize = qsizetype(FLengths[AIndex]);
  return true;
}

// The server writes dates as year-month-day with the time after them, the ISO order that the
// parser reads.
TDateTime TSMariaDBEngine::FieldDateTime(int AIndex) { return IsoTextToDateTime(FRow[AIndex], qsizetype(FLengths[AIndex])); }
