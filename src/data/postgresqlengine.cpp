// The PostgreSQL engine over libpq.
#include "data/postgresqlengine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

namespace {

// Type oids of the server's built-in types.
enum : Oid {
  BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
  TextOid = 25, OidOid = 26, Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043,
  DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// ASize is set only for types with a known character length and stays 0 otherwise. A type not
// listed comes out as ftUnknown.
TSDBMSFieldType OidFieldType(Oid AType, int AModifier, int& ASize) {
  using F = TSDBMSFieldType;
  ASize = 0;
  switch (AType) {
    case BoolOid: return F::ftBoolean;
    case Int2Oid: return F::ftSmallint;
    case Int4Oid:
    case OidOid: return F::ftInteger;
    case Int8Oid: return F::ftLargeint;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return F::ftFloat;
    case DateOid: return F::ftDate;
    case TimeOid: return F::ftTime;
    case TimestampOid:
    case TimestampTzOid: return F::ftDateTime;
    case CharOid: ASize = 1; return F::ftFixedChar;
    case NameOid: ASize = 63; return F::ftString;
    case BpcharOid:
      // The server's modifier counts the declared length plus 4: varchar(20) arrives as 24 and
      // gives 20. Without a declared length it is -1 and gives 0, which for a varchar selects
      // ftMemo, as for text.
      ASize = AModifier > 4 ? AModifier - 4 : 0;
      return F::ftFixedChar;
    case VarcharOid:
      ASize = AModifier > 4 ? AModifier - 4 : 0;
      return ASize > 0 ? F::ftString : F::ftMemo;
    case TextOid: return F::ftMemo;
    default: return F::ftUnknown;
  }
}

// AResult may be null, as when a statement could not be sent or a connect failed; the text then
// comes from the connection, as it does when the result carries none.
QString ResultError(const PGresult* AResult, PGconn* AConnection) {
  QString text = QString::fromUtf8(AResult ? PQresultErrorMessage(AResult) : PQerrorMessage(AConnection));
  if (text.isEmpty() && AConnection) text = QString::fromUtf8(PQerrorMessage(AConnection));
  return text.trimmed();
}

// The cause of a failed statement: the connection is gone when libpq says so, or when the
// server's SQLSTATE is a connection exception (class 08) or a shutdown (57P01 to 57P03, what
// an administrator's pg_terminate_backend and a stopping server send).
TSServerFault StatementFault(const PGresult* AResult, PGconn* AConnection) {
  // Asked first because a lost connection often leaves no result, or one without a SQLSTATE, and
  // would otherwise fall through to sfOther.
  if (!AConnection || PQstatus(AConnection) == CONNECTION_BAD) return TSServerFault::sfLost;
  const char* state = AResult ? PQresultErrorField(AResult, PG_DIAG_SQLSTATE) : nullptr;
  const QByteArray code(state ? state : "");
  if (code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03") return TSServerFault::sfLost;
  if (code.startsWith("28")) return TSServerFault::sfLoginRefused;
  return TSServerFault::sfOther;
}

// The cause of a failed connect. libpq keeps no code of a failed connect: a server that asked
// for a password refused the login once it had one (or had none to give); a socket that failed
// leaves the C library's own text of its error code, which is read for the codes that name a
// cause.
TSServerFault ConnectFault(PGconn* AConnection, const QString& AText) {
  if (PQconnectionNeedsPassword(AConnection) || PQconnectionUsedPassword(AConnection))
    return TSServerFault::sfLoginRefused;
  for (const int code : {ECONNREFUSED, ETIMEDOUT, ECONNRESET})
    if (AText.contains(QString::fromLocal8Bit(std::strerror(code)))) return SocketErrorFault(code);
  return TSServerFault::sfOther;
}

}  // namespace

TSPostgreSQLEngine::TSPostgreSQLEngine(TSDatabase* AOwner) : TSDBMSEngine(AOwner) {}

// Closed here because virtual calls still reach this class's overrides; in the base destructor
// they no longer would.
TSPostgreSQLEngine::~TSPostgreSQLEngine() { Close(); }

bool TSPostgreSQLEngine::InternalOpen() {
  if (!Connect()) return false;
  SchemaName = Database()->UserName;
  return true;
}

void TSPostgreSQLEngine::InternalClose() {
  // The select goes first: cancelling and draining it need the connection that CloseConnection
  // frees.
  CloseSelect();
  CloseConnection();
}

bool TSPostgreSQLEngine::OpenConnection() {
  // PQstatus tells only what libpq last noticed and asks the server nothing, so a connection that
  // died while idle passes here and fails at its next statement.
  if (FConnection && PQstatus(FConnection) == CONNECTION_OK) return true;
  CloseConnection();
  const TSDatabase* db = Database();
  // Every option line is a libpq connection keyword; the fixed ones come last and win.
  // The server options of an "options" line are kept before our own (a search path, a
  // work memory), where the later "-c" settings still win.
  std::vector<QByteArray> keys, values;
  QString serverOptions;
  // The list serves to recognise valid keywords and must be freed on both ways out of the loop. If
  // it is null, no keyword matches and the first non-blank line is refused.
  PQconninfoOption* known = PQconndefaults();
  for (const QString& line : db->Parameters) {
    if (line.trimmed().isEmpty()) continue;
    // Only the first "=" separates: "options=-c work_mem=64MB" gives the key "options" and the
    // value "-c work_mem=64MB".
    const QString key = line.section(u'=', 0, 0).trimmed();
    bool valid = line.contains(u'=');
    if (valid) {
      valid = false;
      for (PQconninfoOption* o = known; o && o->keyword; ++o) valid = valid || key == QString::fromUtf8(o->keyword);
    }
    if (!valid) {
      PQconninfoFree(known);
      NotifyEvent(9506, {line});
      GetExceptionMessage(GetEventMessage(9506, {line}));
      return false;
    }
    if (key == u"options"_s) {
      // The trailing space keeps several "options" lines, and the fixed settings appended later,
      // apart.
      serverOptions += line.section(u'=', 1).trimmed() + u' ';
      continue;
    }
    keys.push_back(key.toUtf8());
    values.push_back(line.section(u'=', 1).trimmed().toUtf8());
  }
  PQconninfoFree(known);
  int timeout = 0;
  if (!GetConnectTimeOut(timeout)) return false;
  const auto add = [&](const char* AKey, const QString& AValue) {
    // An empty property adds no entry, so a Parameters line with the same keyword, or else libpq's
    // default, stays in force.
    if (AValue.isEmpty()) return;
    keys.emplace_back(AKey);
    values.push_back(AValue.toUtf8());
  };
  add("host", db->ServerName);
  add("port", db->IPPort ? QString::number(db->IPPort) : QString());
  add("dbname", db->DatabaseName);
  add("user", db->UserName);
  add("password", db->Password);
  // A host that accepts and never answers is given up after the time-out, not waited for.
  if (!std::any_of(db->Parameters.cbegin(), db->Parameters.cend(), IsConnectTimeOutLine))
    add("connect_timeout", QString::number(timeout));
  // Names, messages and values are all decoded as UTF-8 below, and FieldUtf8 hands out the bytes
  // unconverted, so the session must deliver that encoding.
  add("client_encoding", u"UTF8"_s);
  // ISO dates, and doubles that read back exactly.
  add("options", serverOptions + u"-c DateStyle=ISO -c extra_float_digits=3"_s);
  // These arrays only borrow the bytes held by keys and values, which must stay unchanged until
  // the connect has ended. PQconnectdbParams finds the end of each array by its null.
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].constData());
    v.push_back(values[i].constData());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* connection = nullptr;
  const bool connected = WaitForConnect(timeout, [&] {
    // The last argument, 0, keeps a database name that contains "=" or looks like a URI from being
    // expanded as a connection string.
    connection = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(connection) == CONNECTION_OK) return true;
    // The message belongs to the connection, so it is read before PQfinish below frees it.
    const QString text = ResultError(nullptr, connection);
    SetServerFailure(ConnectFault(connection, text), text);
    return false;
  });
  if (!connected) {
    // libpq hands back a connection object even for a failed connect, and it has to be freed.
    PQfinish(connection);
    return false;
  }
  // The connection and its cancel handle are set together under the lock that CloseConnection
  // takes to drop them.
  std::lock_guard lock(FConnectionLock);
  FConnection = connection;
  FCancel = PQgetCancel(connection);
  return true;
}

// Can be called repeatedly, since each handle is nulled once freed. FRow is left alone: a PGresult
// outlives its connection and is freed by DrainResults.
void TSPostgreSQLEngine::CloseConnection() {
  std::lock_guard lock(FConnectionLock);
  if (FCancel) PQfreeCancel(FCancel);
  FCancel = nullptr;
  if (FConnection) PQfinish(FConnection);
  FConnection = nullptr;
  FStreaming = false;
}

void TSPostgreSQLEngine::CancelNative() {
  char error[256];
  // PQcancel works from the cancel handle over a connection of its own, so it can reach the server
  // while FConnection is busy with a result. The cancelled statement still has to be drained.
  if (FCancel) PQcancel(FCancel, error, sizeof error);
}

void TSPostgreSQLEngine::SetStatementFailure(const PGresult* AResult) {
  SetServerFailure(StatementFault(AResult, FConnection), ResultError(AResult, FConnection));
}

// Takes over AResult, which may be null, and reads its error before clearing it. The result is
// always false, so callers can return it directly.
bool TSPostgreSQLEngine::Fail(PGresult* AResult) {
  SetStatementFailure(AResult);
  if (AResult) PQclear(AResult);
  GetErrorMessage();
  return false;
}

bool TSPostgreSQLEngine::RunCommand(const QString& ACommand) {
  PGresult* result = PQexec(FConnection, ACommand.toUtf8().constData());
  // For a null result PQresultStatus answers PGRES_FATAL_ERROR, so that case reaches Fail too.
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Fail(result);
  PQclear(result);
  return true;
}

void TSPostgreSQLEngine::DescribeColumns(PGresult* AResult) {
  FieldCount = PQnfields(AResult);
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  for (int i = 0; i < FieldCount; ++i) {
    int size = 0;
    const Oid oid = PQftype(AResult, i);
    const TSDBMSFieldType type = WidenFieldType(OidFieldType(oid, PQfmod(AResult, i), size), Database()->UseUnicode);
    FieldTypes << int(oid);
    DataTypes << DBMSFieldTypeToDataType(type, size, Database()->DBMSKind, TSDataType::dtVarChar);
    ColumnNames << QString::fromUtf8(PQfname(AResult, i));
  }
}

// libpq accepts no new command until PQgetResult has returned null, so everything still pending is
// read and dropped here.
void TSPostgreSQLEngine::DrainResults() {
  if (FRow) PQclear(FRow);
  FRow = nullptr;
  if (!FStreaming || !FConnection) return;
  while (PGresult* result = PQgetResult(FConnection)) PQclear(result);
  FStreaming = false;
}

bool TSPostgreSQLEngine::RunSelect(const QString& ASelect) {
  if (!PQsendQuery(FConnection, ASelect.toUtf8().constData())) return Fail(nullptr);
  // Set before the first result is read, so that DrainResults empties the connection on the paths
  // below that keep no row.
  FStreaming = true;
  // Takes effect only between PQsendQuery and the first PQgetResult; otherwise libpq would collect
  // the whole result in memory.
  PQsetSingleRowMode(FConnection);
  PGresult* first = PQgetResult(FConnection);
  switch (PQresultStatus(first)) {
    case PGRES_SINGLE_TUPLE:
      DescribeColumns(first);
      // The first row is kept, so a successful select already stands on it and NextRecord moves to
      // the second.
      FRow = first;
      Eof = false;
      return true;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      // In single-row mode this status at the start means no rows, yet the result still describes
      // the columns.
      DescribeColumns(first);
      PQclear(first);
      DrainResults();
      Eof = true;
      return true;
    default: {
      // The failure is recorded before the result is cleared and draining makes further libpq
      // calls.
      SetStatementFailure(first);
      PQclear(first);
      DrainResults();
      GetErrorMessage();
      return false;
    }
  }
}

bool TSPostgreSQLEngine::DescribeSelect(const QString& ASelect) {
  // PQexec runs the statement and holds its whole result in memory, so the cost grows with the
  // rows ASelect returns.
  PGresult* result = PQexec(FConnection, ASelect.toUtf8().constData());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) return Fail(result);
  DescribeColumns(result);
  PQclear(result);
  Eof = true;
  return true;
}

void TSPostgreSQLEngine::NextRecord() {
  if (Eof || !FStreaming) return;
  if (FRow) PQclear(FRow);
  FRow = PQgetResult(FConnection);
  // With three rows, RunSelect holds the first, two calls here bring the others, and the third
  // call gets an empty PGRES_TUPLES_OK that marks the end. Other statuses are failures met midway,
  // which also end the select.
  const ExecStatusType status = PQresultStatus(FRow);
  if (status == PGRES_SINGLE_TUPLE) return;
  if (status != PGRES_TUPLES_OK) {
    SetStatementFailure(FRow);
    GetErrorMessage();
  }
  // Set before CloseSelect, which would otherwise send a cancel for a select that has already
  // ended.
  Eof = true;
  CloseSelect();
}

void TSPostgreSQLEngine::CloseSelect() {
  StopBreakWatcher();
  // A select left before its end is cancelled rather than read to the last row.
  if (FStreaming && !Eof) CancelNative();
  // After a cancel this also discards the rows already under way and the cancellation error, which
  // is not reported.
  DrainResults();
  TSDBMSEngine::CloseSelect();
}

bool TSPostgreSQLEngine::IsNull(int AIndex) {
  // The field readers below check neither FRow nor the index, and libpq gives a null as empty
  // text, so nulls must be ruled out here first.
  return !FRow || AIndex < 0 || AIndex >= FieldCount || PQgetisnull(FRow, 0, AIndex);
}

qint64 TSPostgreSQLEngine::FieldInt64(int AIndex) {
  const char* text = PQgetvalue(FRow, 0, AIndex);
  const int length = PQgetlength(FRow, 0, AIndex);
  // The server sends booleans as "t" and "f", which become 1 and 0.
  if (length > 0 && (text[0] == 't' || text[0] == 'f')) return text[0] == 't';
  qint64 value = 0;
  // Parsing stops without an error at the decimal point, so "12.7" gives 12.
  if (std::from_chars(text, text + length, value).ec != std::errc()) value = qint64(FieldDouble(AIndex));
  return value;
}

double TSPostgreSQLEngine::FieldDouble(int AIndex) {
  const char* text = PQgetvalue(FRow, 0, AIndex);
  double value = 0;
  // from_chars ignores the locale, so the point is the decimal sign everywhere; text that is no
  // number leaves 0.
  std::from_chars(text, text + PQgetlength(FRow, 0, AIndex), value);
  return value;
}

bool TSPostgreSQLEngine::FieldBoolean(int AIndex) {
  const char* text = PQgetvalue(FRow, 0, AIndex);
  return text[0] == 't' || (text[0] != 'f' && FieldInt64(AIndex) != 0);
}

QString TSPostgreSQLEngine::FieldText(int AIndex) {
  return QString::fromUtf8(PQgetvalue(FRow, 0, AIndex), PQgetlength(FRow, 0, AIndex));
}

bool TSPostgreSQLEngine::FieldUtf8(int AIndex, const char*& AData, qsizetype& ASize) {
  // Points into FRow without copying: the bytes last only until NextRecord or CloseSelect clears
  // that row.
  AData = PQgetvalue(FRow, 0, AIndex);
  ASize = PQgetlength(FRow, 0, AIndex);
  return true;
}

TDateTime TSPostgreSQLEngine::FieldDateTime(int AIndex) {
  // Relies on the DateStyle=ISO that OpenConnection sets; under another style the server would
  // write dates in a different form.
  return IsoTextToDateTime(PQgetvalue(FRow, 0, AIndex), PQgetlength(FRow, 0, AIndex));
}
