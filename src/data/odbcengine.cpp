// The ODBC engine over unixODBC.
#include "data/odbcengine.h"

#include <sql.h>
#include <sqlext.h>

#include <QRegularExpression>

#include <charconv>

#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

// Runs the SQL of one database through an ODBC driver and hands out the rows one at a time.
// OpenConnection turns the database's settings into a connection string and publishes the
// connection once the driver has accepted it. RunSelect then executes a statement, Describe
// chooses how each column is read, and Fetch copies a whole row into FRow, from which the Field
// methods convert without calling the driver again. The connection and statement handles are set
// and cleared under FConnectionLock. A failure is read from the handle's diagnostic records before
// that handle is freed, since the records go with it.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

namespace {

// The pointer leads into the string's own buffer, so the string must outlive the driver call and
// stay unchanged during it.
const SQLWCHAR* Wide(const QString& AText) { return reinterpret_cast<const SQLWCHAR*>(AText.utf16()); }

// A value of a connection-string attribute, braced when it holds what would end it.
QString Attribute(const QString& AValue) {
  // Blanks at either end also call for braces, since they could otherwise be dropped from the
  // value.
  if (!AValue.contains(u';') && !AValue.contains(u'{') && !AValue.contains(u'}') && AValue.trimmed() == AValue)
    return AValue;
  // A closing brace within the value is doubled so that it does not end the quoting: a;b} becomes
  // {a;b}}}.
  return u'{' + QString(AValue).replace(u"}"_s, u"}}"_s) + u'}';
}

TSDBMSFieldType ODBCFieldType(SQLSMALLINT AType) {
  using F = TSDBMSFieldType;
  // Decimal and numeric columns count as floating point and so pass through a double. A type
  // without a case becomes ftUnknown, which Describe then reads as text.
  switch (AType) {
    case SQL_TINYINT:
    case SQL_SMALLINT: return F::ftSmallint;
    case SQL_INTEGER: return F::ftInteger;
    case SQL_BIGINT: return F::ftLargeint;
    case SQL_BIT: return F::ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return F::ftFloat;
    // Drivers may report the ODBC 3 code or the older ODBC 2 one, so dates, times and timestamps
    // each have two cases.
    case SQL_TYPE_DATE:
    case SQL_DATE: return F::ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return F::ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return F::ftDateTime;
    case SQL_CHAR: return F::ftFixedChar;
    case SQL_VARCHAR: return F::ftString;
    case SQL_LONGVARCHAR: return F::ftMemo;
    case SQL_WCHAR: return F::ftFixedWideChar;
    case SQL_WVARCHAR: return F::ftWideString;
    case SQL_WLONGVARCHAR: return F::ftWideMemo;
    default: return F::ftUnknown;
  }
}

TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& AStamp) {
  TDateTime date = 0;
  // When the date cannot be encoded, the time of day is dropped with it and the whole value is
  // NullDateTime.
  if (!TryEncodeDate(AStamp.year, AStamp.month, AStamp.day, date)) return NullDateTime;
  // ODBC gives the fraction in nanoseconds and EncodeTime takes milliseconds: 123456789 becomes
  // 123.
  const double time = EncodeTime(AStamp.hour, AStamp.minute, AStamp.second, int(AStamp.fraction / 1000000));
  // In a TDateTime the fraction counts away from zero even for negative days, so day -1 at a
  // quarter of the day is -1.25 and not -0.75.
  return date + (date < 0 ? -time : time);
}

}  // namespace

TSODBCEngine::TSODBCEngine(TSDatabase* AOwner) : TSDBMSEngine(AOwner) {}

TSODBCEngine::~TSODBCEngine() {
  // Called here because virtual calls made from the base destructor no longer reach this class's
  // overrides. The connection must also be gone before its environment is freed.
  Close();
  if (FEnvironment) SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
}

bool TSODBCEngine::IsWindowsConnectionString(const QString& AConnectionString) {
  // A key counts only at the start or after a semicolon. "Provider=X;Data Source=Y" gives true,
  // while "Provider=X;DSN=Y" gives false because an ODBC key is present too.
  static const QRegularExpression provider(u"(^|;)\\s*provider\\s*="_s, QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression odbc(u"(^|;)\\s*(driver|dsn|filedsn)\\s*="_s, QRegularExpression::CaseInsensitiveOption);
  return AConnectionString.contains(provider) && !AConnectionString.contains(odbc);
}

bool TSODBCEngine::InternalOpen() {
  if (!Connect()) return false;
  SQLWCHAR user[256] = {};
  SQLSMALLINT length = 0;
  // The buffer size and the returned length are both in bytes, hence the division below. If the
  // driver gives no user name, SchemaName stays as it was and the opening still succeeds.
  if (SQL_SUCCEEDED(SQLGetInfoW(FConnection, SQL_USER_NAME, user, sizeof user, &length)))
    SchemaName = QString::fromUtf16(reinterpret_cast<const char16_t*>(user), length / qsizetype(sizeof(SQLWCHAR)));
  return true;
}

void TSODBCEngine::InternalClose() {
  CloseSelect();
  CloseConnection();
}

QString TSODBCEngine::Diagnostics(short AHandleType, void* AHandle) const {
  QStringList parts;
  SQLWCHAR state[6], text[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // Diagnostic records are numbered from 1, and the loop ends at the first number without a
  // record. The reported length is that of the full message even when it was cut, so it is capped
  // at the 1023 characters that fit beside the terminator.
  for (SQLSMALLINT record = 1;
       SQL_SUCCEEDED(SQLGetDiagRecW(AHandleType, AHandle, record, state, &native, text, 1024, &length)); ++record)
    parts << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), qMin<qsizetype>(length, 1023)).trimmed();
  return parts.join(u". "_s);
}

bool TSODBCEngine::Fail(short AHandleType, void* AHandle) {
  // The message is taken first, because FreeStatement may free the very handle that holds it. The
  // result is always false so that callers can return it directly.
  GetExceptionMessage(Diagnostics(AHandleType, AHandle));
  FreeStatement();
  GetErrorMessage();
  return false;
}

bool TSODBCEngine::OpenConnection() {
  if (FConnection) {
    // A connection is reused only when the driver answers that it is alive. A driver that cannot
    // tell counts as having lost it, and a new connection is made.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(FConnection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
        dead == SQL_CD_FALSE)
      return true;
    CloseConnection();
  }
  const TSDatabase* db = Database();
  if (db->ConnectionString64.trimmed().isEmpty()) {
    GetExceptionMessage(u"Manca la stringa di connessione ODBC del database"_s);
    return false;
  }
  if (IsWindowsConnectionString(db->ConnectionString64)) {
    GetExceptionMessage(u"La stringa di connessione è scritta per un componente di Windows (OLE DB) e non è "
                        u"utilizzabile: indicare una stringa di connessione ODBC"_s);
    return false;
  }
  // The environment is allocated once and survives reconnections; only the destructor frees it.
  if (!FEnvironment) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnvironment))) {
      FEnvironment = nullptr;
      GetExceptionMessage(u"Gestore ODBC non disponibile"_s);
      return false;
    }
    // The ODBC version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(FEnvironment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  int timeout = 0;
  // Asked before the connection handle exists, so that this early return has nothing to free.
  if (!GetConnectTimeOut(timeout)) return false;
  SQLHDBC connection = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, FEnvironment, &connection))) {
    GetExceptionMessage(Diagnostics(SQL_HANDLE_ENV, FEnvironment));
    return false;
  }
  // The standard bound on the driver's wait for the server (0: the driver's own).
  SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
  QString text = db->ConnectionString64.trimmed();
  // Puts a semicolon in front only where one is missing: "DSN=x" with user u and password p
  // becomes "DSN=x;UID=u;PWD=p;".
  const auto append = [&](const QString& AAttribute) {
    if (!text.isEmpty() && !text.endsWith(u';')) text += u';';
    text += AAttribute;
  };
  // One filled setting is enough to send both attributes. With both empty, whatever credentials
  // the connection string itself carries stay in force.
  if (!db->UserName.isEmpty() || !db->Password.isEmpty())
    append(u"UID="_s + Attribute(db->UserName) + u";PWD="_s + Attribute(db->Password) + u';');
  // MariaDB's driver leaves the login time-out aside and bounds its wait only by a keyword of
  // its own, which other drivers ignore.
  static const QRegularExpression ownTimeOut(u"(^|;)\\s*CONN_TIMEOUT\\s*="_s, QRegularExpression::CaseInsensitiveOption);
  // A time-out already written in the connection string wins, and 0 adds nothing.
  if (db->DBMSKind == TSDBMSKind::dbMySQL && timeout && !text.contains(ownTimeOut))
    append(u"CONN_TIMEOUT="_s + QString::number(timeout) + u';');
  SQLWCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const bool connected = WaitForConnect(timeout, [&] {
    // The length counts characters, not bytes. SQL_DRIVER_NOPROMPT makes the driver fail on
    // missing details instead of opening a dialog.
    const SQLRETURN rc = SQLDriverConnectW(connection, nullptr, const_cast<SQLWCHAR*>(Wide(text)),
                                           SQLSMALLINT(text.size()), out, 1024, &outLength, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) return true;
    GetExceptionMessage(Diagnostics(SQL_HANDLE_DBC, connection));
    return false;
  });
  if (!connected) {
    // This handle never reached FConnection, so CloseConnection could not free it; it was not
    // connected, so it needs no disconnect.
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    return false;
  }
  {
    // The member is set only after the connection is up, so code holding the lock sees either null
    // or a connected handle. The block ends before RunCommand, which needs FConnection to be set.
    std::lock_guard lock(FConnectionLock);
    FConnection = connection;
  }
  // A MySQL server keeps doubled quotes the only escape, as the native engine does.
  if (db->DBMSKind == TSDBMSKind::dbMySQL &&
      !RunCommand(u"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"_s)) {
    // A session without the setting must not stay open, or the next OpenConnection would find it
    // alive and reuse it.
    CloseConnection();
    return false;
  }
  return true;
}

void TSODBCEngine::CloseConnection() {
  // Statements go before their connection. FreeStatement takes the lock itself, so it runs before
  // the lock is taken here.
  FreeStatement();
  std::lock_guard lock(FConnectionLock);
  if (!FConnection) return;
  SQLDisconnect(FConnection);
  SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
  FConnection = nullptr;
}

void TSODBCEngine::CancelNative() {
  // Reaches only the statement of a select: RunCommand keeps its handle in a local variable.
  if (FStatement) SQLCancel(FStatement);
}

void TSODBCEngine::FreeStatement() {
  std::lock_guard lock(FConnectionLock);
  // A second call finds null and does nothing, so the error and closing paths may all call this
  // freely.
  if (!FStatement) return;
  SQLFreeHandle(SQL_HANDLE_STMT, FStatement);
  FStatement = nullptr;
}

bool TSODBCEngine::RunCommand(const QString& ACommand) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, FConnection, &statement))) return Fail(SQL_HANDLE_DBC, FConnection);
  const SQLRETURN rc = SQLExecDirectW(statement, const_cast<SQLWCHAR*>(Wide(ACommand)), SQLINTEGER(ACommand.size()));
  // SQL_NO_DATA is the answer to an update or delete that touched no row, which is a success here.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    GetExceptionMessage(Diagnostics(SQL_HANDLE_STMT, statement));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    GetErrorMessage();
    return false;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return true;
}

bool TSODBCEngine::Describe() {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(FStatement, &count))) return Fail(SQL_HANDLE_STMT, FStatement);
  FieldCount = count;
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  // Both vectors get one entry per column and are indexed from 0, while ODBC numbers columns from
  // 1. Fetch and the Field methods rely on these sizes.
  FReads.assign(std::size_t(count), TSRead::Text);
  FRow.assign(std::size_t(count), {});
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(FStatement, i, name, 256, &nameLength, &type, &size, &digits, &nullable)))
      return Fail(SQL_HANDLE_STMT, FStatement);
    const TSDBMSFieldType field = ODBCFieldType(type);
    FieldTypes << type;
    // The size is capped at 1073741824 before the cast, since drivers may report sizes for long
    // texts that do not fit an int.
    DataTypes << DBMSFieldTypeToDataType(field, int(qMin<SQLULEN>(size, 1 << 30)), Database()->DBMSKind,
                                         TSDataType::dtVarChar);
    ColumnNames << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qMin<qsizetype>(nameLength, 255));
    TSRead& read = FReads[i - 1];
    // The choice made here fixes which member of TSValue is filled. Booleans are read as integers,
    // and plain dates as timestamps, which puts them at midnight.
    switch (field) {
      case TSDBMSFieldType::ftSmallint:
      case TSDBMSFieldType::ftInteger:
      case TSDBMSFieldType::ftLargeint:
      case TSDBMSFieldType::ftBoolean: read = TSRead::Integer; break;
      case TSDBMSFieldType::ftFloat: read = TSRead::Double; break;
      case TSDBMSFieldType::ftDate:
      case TSDBMSFieldType::ftDateTime: read = TSRead::DateTime; break;
      case TSDBMSFieldType::ftTime: read = TSRead::Time; break;
      default: read = TSRead::Text; break;
    }
  }
  return true;
}

bool TSODBCEngine::Fetch() {
  const SQLRETURN rc = SQLFetch(FStatement);
  // The end of the rows is no failure: Eof is set and the result is true. It is tested first
  // because SQL_SUCCEEDED is false for SQL_NO_DATA.
  if (rc == SQL_NO_DATA) {
    Eof = true;
    return true;
  }
  if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, FStatement);
  // Columns are read from left to right, the one order that every ODBC driver has to support for
  // SQLGetData.
  for (std::size_t i = 0; i < FReads.size(); ++i) {
    TSValue& value = FRow[i];
    const SQLUSMALLINT column = SQLUSMALLINT(i + 1);
    SQLLEN indicator = 0;
    SQLRETURN got = SQL_SUCCESS;
    switch (FReads[i]) {
      case TSRead::Integer: got = SQLGetData(FStatement, column, SQL_C_SBIGINT, &value.Integer, 0, &indicator); break;
      case TSRead::Double: got = SQLGetData(FStatement, column, SQL_C_DOUBLE, &value.Double, 0, &indicator); break;
      case TSRead::DateTime: {
        SQL_TIMESTAMP_STRUCT stamp{};
        got = SQLGetData(FStatement, column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator);
        value.DateTime = FromTimestamp(stamp);
        break;
      }
      case TSRead::Time: {
        SQL_TIME_STRUCT time{};
        got = SQLGetData(FStatement, column, SQL_C_TYPE_TIME, &time, sizeof time, &indicator);
        value.DateTime = EncodeTime(time.hour, time.minute, time.second, 0);
        break;
      }
      case TSRead::Text: {
        // Long texts come in pieces; each piece but the last fills the buffer.
        value.Text.clear();
        char16_t buffer[4096];
        for (;;) {
          got = SQLGetData(FStatement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
          if (got == SQL_NO_DATA || !SQL_SUCCEEDED(got) || indicator == SQL_NULL_DATA) break;
          // The indicator holds the bytes left before this call. A text of 5000 characters gives
          // 10000, which is over the buffer's 8192, so 4095 characters are taken beside the
          // terminator; the next call gives 1810 and takes the other 905.
          const qsizetype chars = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer)
                                      ? qsizetype(sizeof buffer / sizeof(char16_t)) - 1
                                      : qsizetype(indicator / SQLLEN(sizeof(char16_t)));
          value.Text.append(QStringView(buffer, chars));
          if (got == SQL_SUCCESS) break;
        }
        // After the loop this code only means that the text had no further piece, so it must not
        // reach the failure test below.
        if (got == SQL_NO_DATA) got = SQL_SUCCESS;
        break;
      }
    }
    if (!SQL_SUCCEEDED(got)) return Fail(SQL_HANDLE_STMT, FStatement);
    // Null alone tells a missing value: the number members may still hold what an earlier row left
    // there.
    value.Null = indicator == SQL_NULL_DATA;
  }
  return true;
}

bool TSODBCEngine::RunSelect(const QString& ASelect) {
  FreeStatement();
  {
    std::lock_guard lock(FConnectionLock);
    // The member is written under the lock. The failure is handled in place because Fail would
    // call FreeStatement, which takes the same lock.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, FConnection, &FStatement))) {
      FStatement = nullptr;
      GetExceptionMessage(Diagnostics(SQL_HANDLE_DBC, FConnection));
      GetErrorMessage();
      return false;
    }
  }
  const SQLRETURN rc = SQLExecDirectW(FStatement, const_cast<SQLWCHAR*>(Wide(ASelect)), SQLINTEGER(ASelect.size()));
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return Fail(SQL_HANDLE_STMT, FStatement);
  // Must come before Fetch, which walks the vectors that Describe sizes.
  if (!Describe()) return false;
  Eof = false;
  // A statement without result columns has no row to fetch, so it ends at once as a success.
  if (FieldCount == 0) {
    Eof = true;
    return true;
  }
  return Fetch();
}

bool TSODBCEngine::DescribeSelect(const QString& ASelect) {
  // The select is really executed and its first row fetched. Only the statement is dropped
  // afterwards; the column names and types stay.
  const bool ok = RunSelect(ASelect);
  FreeStatement();
  Eof = true;
  return ok;
}

void TSODBCEngine::NextRecord() {
  if (Eof || !FStatement) return;
  // A failed fetch ends the select just as the last row does, and the statement is released at
  // once in both cases.
  if (!Fetch()) Eof = true;
  if (Eof) CloseSelect();
}

void TSODBCEngine::CloseSelect() {
  // The watcher is stopped while the statement still exists.
  StopBreakWatcher();
  FreeStatement();
  TSDBMSEngine::CloseSelect();
}

bool TSODBCEngine::IsNull(int AIndex) {
  // Reports null past the end and for an index out of range. The Field methods index FRow
  // unchecked, so this is the question to ask first.
  return Eof || AIndex < 0 || AIndex >= int(FRow.size()) || FRow[std::size_t(AIndex)].Null;
}

qint64 TSODBCEngine::FieldInt64(int AIndex) {
  const TSValue& v = FRow[std::size_t(AIndex)];
  // Doubles and dates are cut toward zero: 2.9 gives 2.
  switch (FReads[std::size_t(AIndex)]) {
    case TSRead::Integer: return v.Integer;
    case TSRead::Double: return qint64(v.Double);
    case TSRead::DateTime:
    case TSRead::Time: return qint64(v.DateTime);
    case TSRead::Text: {
      const QByteArray text = v.Text.trimmed().toLatin1();
      // Covers booleans delivered as text: "true" and "t" give 1, while "false" falls through to
      // the parse, which finds no digits and leaves 0.
      if (text.startsWith('t') || text.startsWith('T')) return 1;
      qint64 value = 0;
      std::from_chars(text.constData(), text.constData() + text.size(), value);
      return value;
    }
  }
  return 0;
}

double TSODBCEngine::FieldDouble(int AIndex) {
  const TSValue& v = FRow[std::size_t(AIndex)];
  switch (FReads[std::size_t(AIndex)]) {
    case TSRead::Integer: return double(v.Integer);
    case TSRead::Double: return v.Double;
    case TSRead::DateTime:
    case TSRead::Time: return v.DateTime;
    case TSRead::Text: {
      const QByteArray text = v.Text.trimmed().toLatin1();
      double value = 0;
      // The parse ignores the locale and stops at the first character that does not fit, so "1,5"
      // gives 1 and a text without a number gives 0.
      std::from_chars(text.constData(), text.constData() + text.size(), value);
      return value;
    }
  }
  return 0;
}

QString TSODBCEngine::FieldText(int AIndex) {
  const TSValue& v = FRow[std::size_t(AIndex)];
  switch (FReads[std::size_t(AIndex)]) {
    case TSRead::Integer: return QString::number(v.Integer);
    // Seventeen digits let the text be read back as the same double, at the price of 0.1 showing
    // as 0.10000000000000001.
    case TSRead::Double: return QString::number(v.Double, 'g', 17);
    case TSRead::DateTime:
    // Dates come out as their day number, not as a calendar date: noon of day 1 is "1.5".
    case TSRead::Time: return QString::number(v.DateTime, 'g', 17);
    case TSRead::Text: return v.Text;
  }
  return {};
}

TDateTime TSODBCEngine::FieldDateTime(int AIndex) {
  const TSValue& v = FRow[std::size_t(AIndex)];
  switch (FReads[std::size_t(AIndex)]) {
    case TSRead::DateTime:
    case TSRead::Time: return v.DateTime;
    case TSRead::Text: {
      const QByteArray text = v.Text.trimmed().toUtf8();
      return IsoTextToDateTime(text.constData(), text.size());
    }
    // A number is taken as a day count with the time of day as its fraction.
    default: return FieldDouble(AIndex);
  }
}
