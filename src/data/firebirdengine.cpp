// The Firebird and InterBase engine over the Firebird client library.
#include "data/firebirdengine.h"

#include <ibase.h>

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

namespace {

// Dialect 3 reads double-quoted words as identifiers and gives DATE no time of day, so dates,
// times and timestamps reach the type switches below as three separate types.
constexpr unsigned short kDialect = 3;
// Days from the client's day zero (17 November 1858) to 30 December 1899.
constexpr int kDateBase = 15018;
// 24 * 60 * 60 * 10000; noon is 432000000 units, which divides to 0.5 of a day.
constexpr double kTimeUnitsPerDay = 864000000.0;  // ISC_TIME counts 1/10000 seconds

// fb_interpret moves the vector pointer on by one message at a time and returns 0 at the end, so
// the loop gathers the whole chain of causes, one per line.
QString StatusText(const ISC_STATUS* AStatus) {
  QStringList parts;
  const ISC_STATUS* vector = AStatus;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &vector) > 0) parts << QString::fromUtf8(buffer).trimmed();
  return parts.join(u'\n');
}

// Whether the status vector holds one of the error codes.
bool HasCode(const ISC_STATUS* AStatus, std::initializer_list<ISC_STATUS> ACodes) {
  // The vector is a run of clusters: a tag and its value, or for isc_arg_cstring a tag, a length
  // and a pointer. The step of 3 keeps the walk on the tags; with 2 the string's pointer would be
  // read as one.
  for (int i = 0; AStatus[i] != isc_arg_end; i += AStatus[i] == isc_arg_cstring ? 3 : 2)
    if (AStatus[i] == isc_arg_gds && std::find(ACodes.begin(), ACodes.end(), AStatus[i + 1]) != ACodes.end())
      return true;
  return false;
}

// Whether a failure only lost a race with another session over the same rows, the catalogue's
// included (two sessions creating or dropping tables at once): run again, the statement may pass.
bool IsConflict(const ISC_STATUS* AStatus) {
  return HasCode(AStatus, {isc_deadlock, isc_update_conflict, isc_lock_conflict});
}

// Whether a failure says the attachment is gone: the network failed, or the server shut the
// attachment or the database down.
bool IsConnectionLost(const ISC_STATUS* AStatus) {
  return HasCode(AStatus, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                           isc_conn_lost, isc_att_shutdown, isc_shutdown});
}

// The cause the status vector's codes name: an operating system's socket error where the client
// passed one on, else the client's own codes. A connect that failed at the network is refused;
// a network error on an attachment that was working means it is lost.
TSServerFault StatusFault(const ISC_STATUS* AStatus) {
  for (int i = 0; AStatus[i] != isc_arg_end; i += AStatus[i] == isc_arg_cstring ? 3 : 2)
    if (AStatus[i] == isc_arg_unix) {
      const TSServerFault fault = SocketErrorFault(int(AStatus[i + 1]));
      // A socket error that maps to no cause does not settle the matter: the client's own codes
      // below still get their say.
      if (fault != TSServerFault::sfOther) return fault;
    }
  if (HasCode(AStatus, {isc_login})) return TSServerFault::sfLoginRefused;
  // Tested before the lost codes, because a failed attach can carry the general isc_network_error
  // beside the connect code and would otherwise count as a lost connection.
  if (HasCode(AStatus, {isc_net_connect_err, isc_net_connect_listen_err})) return TSServerFault::sfRefused;
  if (IsConnectionLost(AStatus)) return TSServerFault::sfLost;
  return TSServerFault::sfOther;
}

// Builds an empty descriptor with room for ACount columns inside AArea. The pointer lives as long
// as that array's storage, so a second call on the same area invalidates the first pointer. sqln
// tells the client how many columns fit; the client answers with the number it needs in sqld.
XSQLDA* Descriptor(QByteArray& AArea, int ACount) {
  AArea = QByteArray(XSQLDA_LENGTH(ACount), '\0');
  auto* descriptor = reinterpret_cast<XSQLDA*>(AArea.data());
  descriptor->version = SQLDA_VERSION1;
  descriptor->sqln = short(ACount);
  return descriptor;
}

// The character set sits in the low byte and the collation above it, hence the mask. Lengths come
// in bytes: a VARCHAR(20) in UTF8 has a sqllen of 80, and 80 / 4 gives back 20 characters.
int BytesPerChar(short ACharset) {
  switch (ACharset & 0xFF) {
    case 4: return 4;  // UTF8
    case 3: return 3;  // UNICODE_FSS
    default: return 1;
  }
}

TSDBMSFieldType FirebirdFieldType(const XSQLVAR& AVar, int& ASize) {
  using F = TSDBMSFieldType;
  ASize = 0;
  // The lowest bit of sqltype only says that the column may be null; cleared, it leaves the bare
  // type code.
  switch (AVar.sqltype & ~1) {
    case SQL_TEXT: ASize = AVar.sqllen / BytesPerChar(AVar.sqlsubtype); return F::ftFixedChar;
    case SQL_VARYING: ASize = AVar.sqllen / BytesPerChar(AVar.sqlsubtype); return F::ftString;
    // NUMERIC and DECIMAL columns travel as integers with a negative scale: 123.45 in a
    // NUMERIC(9,2) is 12345 with scale -2. Such a column must be taken as a float, or its decimals
    // would be lost.
    case SQL_SHORT: return AVar.sqlscale < 0 ? F::ftFloat : F::ftSmallint;
    case SQL_LONG: return AVar.sqlscale < 0 ? F::ftFloat : F::ftInteger;
    case SQL_INT64: return AVar.sqlscale < 0 ? F::ftFloat : F::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return F::ftFloat;
    case SQL_TIMESTAMP: return F::ftDateTime;
    case SQL_TYPE_DATE: return F::ftDate;
    case SQL_TYPE_TIME: return F::ftTime;
    case SQL_BOOLEAN: return F::ftBoolean;
    // Sub-type 1 marks a text blob; other blobs have no field type here.
    case SQL_BLOB: return AVar.sqlsubtype == 1 ? F::ftMemo : F::ftUnknown;
    default: return F::ftUnknown;
  }
}

// Copies the bytes out instead of casting the pointer, so the read depends neither on the
// alignment of AData nor on the type of the buffer.
template <typename T>
T ReadSQLData(const char* AData) {
  T value;
  std::memcpy(&value, AData, sizeof value);
  return value;
}

}  // namespace

// The status vector gets the full length the client library may write. A handle of 0 means none
// throughout this class: no attachment, no transaction, no statement.
TSFirebirdEngine::TSFirebirdEngine(TSDatabase* AOwner) : TSDBMSEngine(AOwner), FStatus(ISC_STATUS_LENGTH) {}

// Closes while the object is still a TSFirebirdEngine: from a base class's destructor, virtual
// calls would no longer reach the overrides here.
TSFirebirdEngine::~TSFirebirdEngine() { Close(); }

bool TSFirebirdEngine::InternalOpen() {
  if (!Connect()) return false;
  SchemaName = Database()->UserName;
  return true;
}

void TSFirebirdEngine::InternalClose() {
  // The select goes first, because it commits its transaction; CloseConnection would roll back one
  // that is still open.
  CloseSelect();
  CloseConnection();
}

bool TSFirebirdEngine::OpenConnection() {
  if (FDB) return true;
  const TSDatabase* db = Database();
  // Blank lines and the connect time-out are accepted; another line makes the open fail before
  // anything is attached.
  for (const QString& line : db->Parameters) {
    if (line.trimmed().isEmpty() || IsConnectTimeOutLine(line)) continue;
    NotifyEvent(9506, {line});
    GetExceptionMessage(GetEventMessage(9506, {line}));
    return false;
  }
  int timeout = 0;
  if (!GetConnectTimeOut(timeout)) return false;
  // "host/port:path" reaches a server; a bare path opens the file on this machine.
  QString target = db->DatabaseName;
  // Server srv with port 3051 and path /data/a.fdb gives srv/3051:/data/a.fdb; with port 0 the
  // port is left out and the client uses its default.
  if (!db->ServerName.isEmpty())
    target = db->ServerName + (db->IPPort ? u'/' + QString::number(db->IPPort) : QString()) + u':' + target;
  // The parameter block is a version byte followed by entries of tag, length and bytes.
  QByteArray dpb(1, char(isc_dpb_version1));
  const auto add = [&](char ATag, const QString& AValue) {
    // An entry's length is a single byte, so the value is cut to 255 bytes, counted after the
    // conversion to UTF-8. Empty values add no entry.
    const QByteArray value = AValue.toUtf8().left(255);
    if (value.isEmpty()) return;
    dpb += ATag;
    dpb += char(value.size());
    dpb += value;
  };
  add(isc_dpb_user_name, db->UserName);
  add(isc_dpb_password, db->Password);
  // Makes the server exchange text in UTF-8, on which the toUtf8 and fromUtf8 calls of this engine
  // rely.
  add(isc_dpb_lc_ctype, u"UTF8"_s);
  // Without it the client waits minutes for a host that accepts and never answers.
  if (timeout) {
    dpb += char(isc_dpb_connect_timeout);
    dpb += char(4);
    // Four bytes, lowest first: a time-out of 300 is written as 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) dpb += char((timeout >> shift) & 0xFF);
  }
  const QByteArray path = target.toUtf8();
  isc_db_handle handle = 0;
  // The attach fills a local handle, and FDB takes it over under the lock after success. A failed
  // attempt thus leaves the engine closed, with the cause stored by SetServerFailure.
  const bool attached = WaitForConnect(timeout, [&] {
    if (!isc_attach_database(FStatus.data(), 0, path.constData(), &handle, short(dpb.size()), dpb.constData()))
      return true;
    SetServerFailure(StatusFault(FStatus.data()), StatusText(FStatus.data()));
    return false;
  });
  if (!attached) return false;
  std::lock_guard lock(FConnectionLock);
  FDB = handle;
  return true;
}

void TSFirebirdEngine::CloseConnection() {
  // The statement and the transaction end before the detach, since the server refuses to detach an
  // attachment with an open transaction.
  FreeStatement();
  EndTransaction(false);
  std::lock_guard lock(FConnectionLock);
  if (!FDB) return;
  isc_detach_database(FStatus.data(), &FDB);
  // Cleared even when the detach fails, as on a broken network; otherwise OpenConnection would
  // take the dead handle for an open connection.
  FDB = 0;
}

void TSFirebirdEngine::CancelNative() {
  if (!FDB) return;
  ISC_STATUS_ARRAY status;  // the watcher's own: the engine's belongs to the other thread
  // Asks the server to break off what the attachment is running. The call blocked in the other
  // thread then returns with an error and ends through its own failure path.
  fb_cancel_operation(status, &FDB, fb_cancel_raise);
}

bool TSFirebirdEngine::Fail() {
  // Reads the cause before cleaning up: the detach in CloseConnection writes its own outcome into
  // FStatus. The result is false in every case, so that callers can return Fail() directly.
  SetServerFailure(StatusFault(FStatus.data()), StatusText(FStatus.data()));
  const bool lost = IsConnectionLost(FStatus.data());
  FreeStatement();
  EndTransaction(false);
  // A lost attachment is dropped, so that the next statement attaches again.
  if (lost) CloseConnection();
  GetErrorMessage();
  return false;
}

bool TSFirebirdEngine::StartTransaction() {
  // An open transaction is joined, not nested; RunCommand looks at FTransaction beforehand to know
  // whether it starts its own.
  if (FTransaction) return true;
  // A lock held by another session (a concurrent table creation, a long load) is waited for a
  // while instead of failing the statement at once.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write,        isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait,     isc_tpb_lock_timeout, 1,                      30};
  return !isc_start_transaction(FStatus.data(), &FTransaction, 1, &FDB, short(sizeof tpb), tpb);
}

bool TSFirebirdEngine::EndTransaction(bool ACommit) {
  if (!FTransaction) return true;
  // A failed commit falls through to the rollback, so no transaction is open after this method,
  // whatever its result.
  if (ACommit && !isc_commit_transaction(FStatus.data(), &FTransaction)) return true;
  ISC_STATUS_ARRAY status;  // keeps the failure's text in FStatus
  isc_rollback_transaction(status, &FTransaction);
  FTransaction = 0;
  return !ACommit;
}

void TSFirebirdEngine::FreeStatement() {
  if (FStatement) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &FStatement, DSQL_drop);
  }
  // Cleared whatever the drop answered. Without a statement IsNull answers true, so the emptied
  // column list is not indexed through it.
  FStatement = 0;
  FColumns.clear();
}

bool TSFirebirdEngine::RunCommand(const QString& ACommand) {
  // Several clients creating work tables at once can keep losing the race over the catalogue
  // for a second or more: wait a little longer each time, at a random offset so that two
  // sessions that collided do not collide again in step.
  constexpr int kAttempts = 12;
  // Run again only in a transaction of the command's own: its failure undid everything.
  const bool ownTransaction = !FTransaction;
  const QByteArray sql = ACommand.toUtf8();
  for (int attempt = 1;; ++attempt) {
    if (!StartTransaction()) return Fail();
    // The commit belongs to the attempt: Firebird carries out much of a table creation or drop
    // only then, so a conflict may first show at that point.
    if (!isc_dsql_execute_immediate(FStatus.data(), &FDB, &FTransaction, 0, sql.constData(), kDialect, nullptr) &&
        EndTransaction(true))
      return true;
    if (!ownTransaction || attempt == kAttempts || !IsConflict(FStatus.data())) return Fail();
    // Rolls back after a failed execute; after a failed commit the transaction is already gone and
    // this does nothing.
    EndTransaction(false);
    // Attempt 1 waits 25 to 49 ms, attempt 4 waits 100 to 124 ms, and from attempt 10 on it is 250
    // to 274 ms. The 11 waits come to between 1.6 and 1.9 seconds.
    QThread::msleep(unsigned(std::min(25 * attempt, 250) + QRandomGenerator::global()->bounded(25)));
  }
}

// Prepares the select and lays out its row buffer without running it. On success the statement and
// its transaction stay open for the caller, RunSelect or DescribeSelect, to use and end.
bool TSFirebirdEngine::Prepare(const QString& ASelect) {
  FreeStatement();
  if (!StartTransaction()) return Fail();
  if (isc_dsql_allocate_statement(FStatus.data(), &FDB, &FStatement)) return Fail();
  XSQLDA* out = Descriptor(FDescriptor, 20);
  const QByteArray sql = ASelect.toUtf8();
  if (isc_dsql_prepare(FStatus.data(), &FTransaction, &FStatement, 0, sql.constData(), kDialect, out)) return Fail();
  // Twenty columns are tried first. A select of 35 answers sqld 35, so the descriptor is rebuilt
  // at that size and filled by a describe, without a second prepare.
  if (out->sqld > out->sqln) {
    out = Descriptor(FDescriptor, out->sqld);
    if (isc_dsql_describe(FStatus.data(), &FStatement, kDialect, out)) return Fail();
  }
  // One buffer for the row: each value aligned, then its null flag.
  std::size_t size = 0;
  FColumns.assign(std::size_t(out->sqld), {});
  for (int i = 0; i < out->sqld; ++i) {
    XSQLVAR& var = out->sqlvar[i];
    TSColumn& c = FColumns[std::size_t(i)];
    c.Type = short(var.sqltype & ~1);
    c.Scale = var.sqlscale;
    c.SubType = var.sqlsubtype;
    c.Length = var.sqllen;
    // For a VARYING column sqllen leaves out the two-byte length that precedes the text.
    const std::size_t length = std::size_t(var.sqllen) + (c.Type == SQL_VARYING ? 2 : 0);
    // Rounds up to a multiple of 8 for the value and to an even offset for its flag. An INTEGER
    // followed by a VARCHAR(10) in UTF8: value at 0, flag at 4, then value at 8 with 2 + 40 bytes,
    // flag at 50, 52 bytes in total.
    size = (size + 7) & ~std::size_t(7);
    c.Offset = size;
    size += length;
    size = (size + 1) & ~std::size_t(1);
    c.NullOffset = size;
    size += sizeof(short);
    var.sqltype |= 1;  // always ask for the null flag
  }
  FRowBuffer.assign(size + 8, '\0');
  // The pointers are set in a second pass because the buffer has its final size and place only
  // now. A later fetch writes through them, so FRowBuffer must not be resized while the statement
  // is open.
  for (int i = 0; i < out->sqld; ++i) {
    out->sqlvar[i].sqldata = FRowBuffer.data() + FColumns[std::size_t(i)].Offset;
    out->sqlvar[i].sqlind = reinterpret_cast<short*>(FRowBuffer.data() + FColumns[std::size_t(i)].NullOffset);
  }
  FieldCount = out->sqld;
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  for (int i = 0; i < out->sqld; ++i) {
    int chars = 0;
    const XSQLVAR& var = out->sqlvar[i];
    const TSDBMSFieldType type = WidenFieldType(FirebirdFieldType(var, chars), Database()->UseUnicode);
    FieldTypes << (var.sqltype & ~1);
    DataTypes << DBMSFieldTypeToDataType(type, chars, Database()->DBMSKind, TSDataType::dtVarChar);
    ColumnNames << QString::fromUtf8(var.aliasname, var.aliasname_length);
  }
  return true;
}

bool TSFirebirdEngine::RunSelect(const QString& ASelect) {
  if (!Prepare(ASelect)) return false;
  auto* out = reinterpret_cast<XSQLDA*>(FDescriptor.data());
  if (isc_dsql_execute(FStatus.data(), &FTransaction, &FStatement, kDialect, nullptr)) return Fail();
  // The first row is fetched at once, so that Eof is right on return and the fields can be read
  // straight away. Code 100 means no more rows and is not a failure.
  const ISC_STATUS rc = isc_dsql_fetch(FStatus.data(), &FStatement, kDialect, out);
  if (rc != 0 && rc != 100) return Fail();
  Eof = rc == 100;
  return true;
}

bool TSFirebirdEngine::DescribeSelect(const QString& ASelect) {
  if (!Prepare(ASelect)) return false;
  // The statement is dropped unexecuted; FieldCount, DataTypes, FieldTypes and ColumnNames, filled
  // by Prepare, outlive it.
  FreeStatement();
  EndTransaction(true);
  Eof = true;
  return true;
}

void TSFirebirdEngine::NextRecord() {
  if (Eof || !FStatement) return;
  // The new row overwrites the previous one in FRowBuffer, so pointers handed out by FieldUtf8 go
  // stale here.
  const ISC_STATUS rc =
      isc_dsql_fetch(FStatus.data(), &FStatement, kDialect, reinterpret_cast<XSQLDA*>(FDescriptor.data()));
  if (rc == 0) return;
  if (rc != 100) {
    // Reported before CloseConnection, whose detach reuses FStatus. After a loss, the CloseSelect
    // below finds the statement and transaction already ended.
    SetServerFailure(StatusFault(FStatus.data()), StatusText(FStatus.data()));
    GetErrorMessage();
    if (IsConnectionLost(FStatus.data())) CloseConnection();
  }
  Eof = true;
  CloseSelect();
}

void TSFirebirdEngine::CloseSelect() {
  // The watcher stops first: a cancel strikes the whole attachment, so a late one could hit the
  // commit below.
  StopBreakWatcher();
  FreeStatement();
  EndTransaction(true);
  TSDBMSEngine::CloseSelect();
}

bool TSFirebirdEngine::IsNull(int AIndex) {
  if (!FStatement || AIndex < 0 || AIndex >= int(FColumns.size())) return true;
  // The client sets the flag to -1 for null. The Field methods check neither the index nor the
  // flag, so a caller needs this answer before it reads a value.
  return ReadSQLData<short>(FRowBuffer.data() + FColumns[std::size_t(AIndex)].NullOffset) == -1;
}

qint64 TSFirebirdEngine::FieldInt64(int AIndex) {
  const TSColumn& c = FColumns[std::size_t(AIndex)];
  const char* data = Data(AIndex);
  switch (c.Type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (c.Scale >= 0) {
        return c.Type == SQL_SHORT  ? ReadSQLData<short>(data)
               : c.Type == SQL_LONG ? ReadSQLData<ISC_LONG>(data)
                                    : ReadSQLData<ISC_INT64>(data);
      }
      // Drops the decimals towards zero: 12345 with scale -2 becomes 123.45 and then 123.
      return qint64(FieldDouble(AIndex));
    case SQL_BOOLEAN: return *data != 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return qint64(FieldDouble(AIndex));
    default: {
      const QByteArray text = FieldText(AIndex).trimmed().toLatin1();
      qint64 value = 0;
      // Reads the leading digits; text that does not start with a number leaves 0.
      std::from_chars(text.constData(), text.constData() + text.size(), value);
      return value;
    }
  }
}

double TSFirebirdEngine::FieldDouble(int AIndex) {
  const TSColumn& c = FColumns[std::size_t(AIndex)];
  const char* data = Data(AIndex);
  // The scale is a power of ten, mostly negative: 12345 with scale -2 is 12345 * 0.01.
  // Floating-point columns carry their value directly and skip it.
  const double scale = std::pow(10.0, c.Scale);
  switch (c.Type) {
    case SQL_SHORT: return ReadSQLData<short>(data) * scale;
    case SQL_LONG: return ReadSQLData<ISC_LONG>(data) * scale;
    case SQL_INT64: return double(ReadSQLData<ISC_INT64>(data)) * scale;
    case SQL_FLOAT: return ReadSQLData<float>(data);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ReadSQLData<double>(data);
    case SQL_BOOLEAN: return *data != 0;
    default: {
      const QByteArray text = FieldText(AIndex).trimmed().toLatin1();
      double value = 0;
      std::from_chars(text.constData(), text.constData() + text.size(), value);
      return value;
    }
  }
}

// Lends the bytes in the row buffer without a copy; they hold until the next fetch. A fixed CHAR
// comes at its full length, padding blanks included.
bool TSFirebirdEngine::FieldUtf8(int AIndex, const char*& AData, qsizetype& ASize) {
  const TSColumn& c = FColumns[std::size_t(AIndex)];
  const char* data = Data(AIndex);
  switch (c.Type) {
    case SQL_TEXT:
      AData = data;
      ASize = c.Length;
      return true;
    case SQL_VARYING:
      AData = data + 2;
      ASize = ReadSQLData<short>(data);
      return true;
    default: return false;
  }
}

QString TSFirebirdEngine::FieldText(int AIndex) {
  const TSColumn& c = FColumns[std::size_t(AIndex)];
  const char* data = Data(AIndex);
  switch (c.Type) {
    case SQL_TEXT: return QString::fromUtf8(data, c.Length);
    case SQL_VARYING: return QString::fromUtf8(data + 2, ReadSQLData<short>(data));
    case SQL_BLOB: {
      // Text blobs are read whole, segment by segment.
      ISC_QUAD id = ReadSQLData<ISC_QUAD>(data);
      isc_blob_handle blob = 0;
      ISC_STATUS_ARRAY status;
      // A blob is read through the transaction of its select, so it must be fetched before
      // CloseSelect. One that cannot be opened gives an empty text.
      if (isc_open_blob2(status, &FDB, &FTransaction, &blob, &id, 0, nullptr)) return {};
      QByteArray bytes;
      char segment[8192];
      unsigned short length = 0;
      for (;;) {
        const ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof segment, segment);
        // isc_segment means that the segment is longer than the buffer and continues: one of 10000
        // bytes arrives as 8192 and then 1808.
        if (rc != 0 && rc != isc_segment) break;
        bytes.append(segment, length);
      }
      isc_close_blob(status, &blob);
      // Decoded once joined, since a character of several bytes may be split between two reads.
      return QString::fromUtf8(bytes);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (c.Scale >= 0) return QString::number(FieldInt64(AIndex));
      // The scale gives the number of decimals: 12345 with scale -2 becomes 123.45, and 12300
      // keeps its zeros as 123.00.
      return QString::number(FieldDouble(AIndex), 'f', -c.Scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // Seventeen significant digits are enough to get the same double back from the text.
    case SQL_D_FLOAT: return QString::number(FieldDouble(AIndex), 'g', 17);
    case SQL_BOOLEAN: return *data ? u"TRUE"_s : u"FALSE"_s;
    default: return {};
  }
}

TDateTime TSFirebirdEngine::FieldDateTime(int AIndex) {
  const TSColumn& c = FColumns[std::size_t(AIndex)];
  const char* data = Data(AIndex);
  // In a TDateTime the fraction counts away from zero. 29 December 1899 at 18:00 is day -1 with
  // 0.75, which must give -1.75; a plain sum would give -0.25.
  const auto combine = [](double ADays, double ATime) { return ADays + (ADays < 0 ? -ATime : ATime); };
  switch (c.Type) {
    case SQL_TIMESTAMP: {
      const auto stamp = ReadSQLData<ISC_TIMESTAMP>(data);
      return combine(stamp.timestamp_date - kDateBase, stamp.timestamp_time / kTimeUnitsPerDay);
    }
    case SQL_TYPE_DATE: return ReadSQLData<ISC_DATE>(data) - kDateBase;
    case SQL_TYPE_TIME: return ReadSQLData<ISC_TIME>(data) / kTimeUnitsPerDay;
    default: {
      const QByteArray text = FieldText(AIndex).trimmed().toLatin1();
      return IsoTextToDateTime(text.constData(), text.size());
    }
  }
}
