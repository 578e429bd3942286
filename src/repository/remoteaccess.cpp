// The remote access client, its user store and its database engine.
#include "repository/remoteaccess.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>

#include "foundation/ansi.h"
#include "foundation/helpers.h"
#include "foundation/isodatetime.h"
#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "foundation/zipcrypt.h"
#include "repository/connection.h"
#include "repository/dataaccessui.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"

using namespace Qt::StringLiterals;

namespace {

// A product file as the service sends it: packed, as it is stored.
bool UnpackProductFile(const QByteArray& APacked, QByteArray& AImage) {
  // A payload that does not unpack answers false; the login gives up on that, while OpenDatamart
  // passes the image on regardless.
  return TSZipCrypt().UnzipStreamToStream(APacked, AImage, TagFileKey);
}

// The steady clock never runs backwards when the system time is changed, which a wall clock could
// do. Its starting point is arbitrary, so the number serves as a tag and not as a time.
qint64 RemoteTickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// ---- the client -----------------------------------------------------------------------

TSRemoteAccessClient::TSRemoteAccessClient(TSDatawarehouse* ADatawarehouse)
    : TSAgentClient(TSTCPClientKind::tckRemoteAccess), Datawarehouse(ADatawarehouse) {
  // Both limits are milliseconds: 30 seconds to connect, five minutes for a read. BreakExec lowers
  // them for its notice and puts them back.
  ConnectTimeOut = 30000;
  ReadTimeOut = 300000;
  if (Datawarehouse && Datawarehouse->Connection) {
    Host = Datawarehouse->Connection->IPAddress;
    Port = Datawarehouse->Connection->IPPort;
  }
}

QString TSRemoteAccessClient::GetDescription() const {
  return Datawarehouse ? Datawarehouse->GetDescription() : TSAgentClient::GetDescription();
}

// The fields carry no names, so their order is the format: password, user code, version. Without a
// data warehouse the record still goes out, with empty credentials.
void TSRemoteAccessClient::WriteLoginRecord(TSTagFile& ATagFile) {
  // A static empty value gives the reference below something lasting to bind to, and spares a copy
  // of the credentials.
  static const TSLoginCredentials none;
  const TSLoginCredentials& credentials = Datawarehouse ? Datawarehouse->Connection->Credentials : none;
  ATagFile.Append();
  ATagFile.AddString(credentials.Password);
  ATagFile.AddString(credentials.UserCode);
  ATagFile.AddInteger(CurrentFileFormatVersion);
}

// Answers 0, or 5 for whichever step fails. The line must be read before the payload, as both come
// from the same connection in that order.
int TSRemoteAccessClient::ReadLoginAnswer() {
  QString stampLine;
  if (!Datawarehouse || !ReceiveLine(stampLine) || !ReceivePayload()) return 5;
  // The line is cut at blanks: "X 1" gives the stamp X and a first access, "X" alone gives the
  // same stamp and no first access.
  const QString stamp = stampLine.section(u' ', 0, 0);
  const bool firstAccess = stampLine.section(u' ', 1, 1) == u"1"_s;
  int version = 0;
  QByteArray image;
  const bool loaded = UnpackProductFile(InputStream.Bytes(), image) &&
                      Datawarehouse->LoadFromDataStream(TSProductFileKind::pfkConfiguration, version, image);
  InputStream.Clear();
  if (!loaded) return 5;
  TSLoginCredentials& credentials = Datawarehouse->Connection->Credentials;
  TSUserManager* userManager = Datawarehouse->UserManager.get();
  int found = 0;
  // The user can be looked up only now, after the configuration has been loaded. A user not found
  // is still passed on as null before the login fails.
  TSUser* user = FindLoginUser(userManager->Users, credentials.UserCode, found);
  Datawarehouse->SetLoginUser(user);
  if (!user) return 5;
  credentials.PasswordChangeTimeStamp = stamp;
  auto store = std::make_unique<TSRemoteUserStore>(this);
  // The store gets its entry before the user manager receives it, and the user reads from the
  // store only once it is in place. The code comes from the user found, the password from what was
  // typed.
  store->SetLoginEntry(user->GetCode(), credentials.Password, stamp, firstAccess);
  userManager->UserStore = std::move(store);
  // This is the address of the connection's own credentials, not a copy, so the connection must
  // live as long as the user manager uses them.
  userManager->Credentials = &credentials;
  user->ReadPasswordFromStore();
  Datawarehouse->SetPlaygroundUser(user);
  return 0;
}

QString TSRemoteAccessClient::NextSQLCommandTag() {
  // With a last tag of 5000, a second statement in the same millisecond gets 5001; one at tick
  // 7000 gets 7000. Tags therefore rise strictly within one client.
  FLastTag = std::max(RemoteTickCount(), FLastTag + 1);
  return QString::number(FLastTag);
}

bool TSRemoteAccessClient::OpenDatamart(TSDatamart& ADatamart) {
  if (!CheckConnection(true)) return false;
  // The lock is held from the command to the end of the payload, so that no other exchange under
  // the same lock can mix its lines with this one.
  std::lock_guard lock(CriticalSection);
  // A failure here means the exchange itself did not complete; a refusal by the service is a
  // completed reply with another code and is handled below.
  if (!SendCommand(TSTCPCommandKind::tckOpenDatamart) || !SendArgument(ADatamart.GetCode()) || !ReadReply()) {
    NotifyEventId();
    return false;
  }
  if (LastReplyCode != TCPReplySuccess) {
    // Only 9761 takes the datamart's code as an argument, so it is raised here; other refusals get
    // nothing beyond what NotifyEventId does.
    if (NotifyEventId() && EventId == 9761) NotifyEvent(9761, {ADatamart.GetCode()});
    return false;
  }
  if (!ReceivePayload()) return false;
  QByteArray image;
  // A payload that does not unpack reaches the dictionary's reader empty, which says so.
  UnpackProductFile(InputStream.Bytes(), image);
  InputStream.Clear();
  return ADatamart.LoadDictionaryFromDataStream(image);
}

bool TSRemoteAccessClient::CloseDatamart(const TSDatamart& ADatamart) {
  if (!CheckConnection(false)) return false;
  std::lock_guard lock(CriticalSection);
  // A failed exchange and a refusal end alike, in message 9000 when there is an event to report.
  if (SendCommand(TSTCPCommandKind::tckCloseDatamart) && SendArgument(ADatamart.GetCode()) && ReadReply() &&
      LastReplyCode == TCPReplySuccess)
    return true;
  if (NotifyEventId()) NotifyEvent(9000);
  return false;
}

bool TSRemoteAccessClient::OpenDatamartPrefs(const QString& ADatamartCode, QByteArray& APacked) {
  // Cleared before anything can fail, so that a false answer never leaves the caller with older
  // preferences.
  APacked.clear();
  if (!CheckConnection(true)) return false;
  std::lock_guard lock(CriticalSection);
  if (!SendCommand(TSTCPCommandKind::tckOpenDatamartPrefs) || !SendArgument(ADatamartCode) || !ReadReply()) {
    NotifyEventId();
    return false;
  }
  if (LastReplyCode != TCPReplySuccess) {
    if (NotifyEventId() && EventId == 9768) NotifyEvent(9768, {ADatamartCode});
    return false;
  }
  if (!ReceivePayload()) return false;
  // The bytes are handed on still packed, unlike the dictionary, which OpenDatamart unpacks
  // itself.
  APacked = InputStream.Bytes();
  InputStream.Clear();
  // An accepted request with an empty payload means there are no preferences: false, but without a
  // message.
  return !APacked.isEmpty();
}

bool TSRemoteAccessClient::CloseDatamartPrefs(const QString& ADatamartCode, const QByteArray& APacked) {
  if (!CheckConnection(true)) return false;
  std::lock_guard lock(CriticalSection);
  // The payload must follow the argument and precede the wait for the reply. No message is raised
  // here on failure, so the caller has only the false answer to go by.
  return SendCommand(TSTCPCommandKind::tckCloseDatamartPrefs) && SendArgument(ADatamartCode) &&
         SendPayload(APacked) && ReadReply() && LastReplyCode == TCPReplySuccess;
}

void TSRemoteAccessClient::SendStatement(TSTCPCommandKind ACommand, const QString& ADatamartCode,
                                         const QString& AText) {
  // The caller must hold CriticalSection. The tag is stored before the statement is sent, because
  // BreakExec later names the statement by it.
  SQLCommandTag = NextSQLCommandTag();
  // Reset for each statement, or NotifyError would blame damaged rows of an earlier select for a
  // new failure.
  ReplyDamaged = false;
  if (!SendCommand(ACommand) || !SendArgument(ADatamartCode) || !SendArgument(SQLCommandTag) ||
      !SendArgument(RemoveLineBreaks(AText).trimmed()) || !ReadReply() || LastReplyCode != TCPReplySuccess)
    throw TSRemoteAccessError(LastReplyText.toStdString());
}

// Never answers false: a failure leaves as an exception, which the engine's RunCommand catches.
// The connection is not checked here; the engine does that in Connect.
bool TSRemoteAccessClient::ExecCommand(const QString& ADatamartCode, const QString& ACommand) {
  std::lock_guard lock(CriticalSection);
  SendStatement(TSTCPCommandKind::tckExecCommand, ADatamartCode, ACommand);
  return true;
}

// There are three ways out: an exception for a refusal or lost connection, false for a break or
// damaged rows, and true with the rows in DataStream. The old rows and types go first, so no
// failure can leave them to be read as the new result.
bool TSRemoteAccessClient::ExecSelect(const QString& ADatamartCode, const QString& ASelect) {
  ExecBroken = false;
  DataStream.SetBytes({});
  DataTypesTag.clear();
  std::lock_guard lock(CriticalSection);
  SendStatement(TSTCPCommandKind::tckExecSelect, ADatamartCode, ASelect);
  // A break may arrive just as the reply succeeds. The socket has been shut down by then, so the
  // rest of the answer is not waited for.
  if (ExecBroken) return false;
  if (!ReceiveLine(DataTypesTag) || !ReceivePayload()) throw TSRemoteAccessError(LastReplyText.toStdString());
  // No payload is a valid result without rows; DataStream stays empty and RunSelect takes that as
  // the end of the data.
  if (InputStream.Size() == 0) return true;
  QByteArray image;
  // The image must unpack and begin with the tag file signature, which is then cut off so that
  // DataStream starts at the first row's bytes. On failure DataStream keeps its empty state.
  const bool ok = TSZipCrypt().UnzipStreamToStream(InputStream.Bytes(), image, TagFileKey) &&
                  image.size() >= TagFileSignatureLength && image.startsWith(TagFileSignatureText);
  InputStream.Clear();
  if (ok) DataStream.SetBytes(image.mid(TagFileSignatureLength));
  ReplyDamaged = !ok;
  return ok;
}

void TSRemoteAccessClient::BreakExec() {
  // The statement has stopped already: the notice only spares the service the rest of its
  // work. Where the break closed the connection, a new one is tried briefly and quietly, since
  // the user asked to stop and the next statement says what became of the service.
  const int connectTimeOut = ConnectTimeOut;
  const int readTimeOut = ReadTimeOut;
  // Saved although nothing here sets it, so that a short limit taken over during a reconnect
  // cannot stay on the socket for the next statement.
  const int socketReadTimeOut = Socket.ReadTimeoutMSecs;
  // The guard covers the early return as well as the normal end. Without it a statement after a
  // failed notice would run with a one-second limit and no messages.
  const auto restore = qScopeGuard([&] {
    Quiet = false;
    ConnectTimeOut = connectTimeOut;
    ReadTimeOut = readTimeOut;
    Socket.ReadTimeoutMSecs = socketReadTimeOut;
  });
  Quiet = true;
  ConnectTimeOut = ReadTimeOut = BreakNoticeWaitMSecs;
  if (!CheckConnection(true)) return;
  std::lock_guard lock(CriticalSection);
  // SQLCommandTag still names the broken statement, so this must run before the next one is sent.
  // No reply is read here, and a failed send is ignored.
  if (SendCommand(TSTCPCommandKind::tckBreakExec)) SendArgument(SQLCommandTag);
}

// The answer is 5 when no usable reply came, otherwise the reply code less 700: 700 gives 0, and
// 716 gives 16, which the user store reads as an unknown user.
int TSRemoteAccessClient::SetPassword(const TSLoginCredentials& ACredentials) {
  if (!CheckConnection(true)) return 5;
  std::lock_guard lock(CriticalSection);
  TSTagFile701 record;
  record.Append();
  record.AddString(ACredentials.Password);
  record.AddString(ACredentials.UserCode);
  QByteArray packed;
  int result = 5;
  if (record.SaveToStream(packed, true) && SendCommand(TSTCPCommandKind::tckSetPassword) && SendPayload(packed) &&
      ReadReply()) {
    if (LastReplyCode == TCPReplySuccess) result = 0;
    else if (NotifyEventId()) result = LastReplyCode - TCPReplySuccess;
  }
  // The new password lived in this buffer only for the exchange.
  packed.fill('\0');
  return result;
}

void TSRemoteAccessClient::BeginRead(qint64 ASize) {
  FWorkCountMax = ASize;
  // The limit itself stays below the bar: 16384 bytes show the status text only, 16385 the bar.
  // Without a user interface the status text is used for either.
  FShowProgressBar = ASize > RemoteProgressBarBytes;
  TSDataAccessUI* ui = DataAccessUI();
  if (FShowProgressBar && ui) ui->ShowProgressBar(ASize, 6540);
  else NotifyStatus(6540);
}

void TSRemoteAccessClient::ReadProgress(qint64 ARead) {
  if (TSDataAccessUI* ui = DataAccessUI(); FShowProgressBar && ui) ui->SetProgressBarPosition(ARead);
}

// The flag is dropped after each read, so that the end of a later small read does not hide a bar
// it never showed.
void TSRemoteAccessClient::EndRead() {
  if (TSDataAccessUI* ui = DataAccessUI(); FShowProgressBar && ui) ui->HideProgressBar();
  FShowProgressBar = false;
}

// ---- the user store -------------------------------------------------------------------

void TSRemoteUserStore::SetLoginEntry(const QString& AUserCode, const QString& APassword,
                                      const QString& APasswordChangeTimeStamp, bool AIsFirstAccess) {
  // The entry keeps no plain password. The hash and the two rule results are worked out here,
  // while the typed text is at hand.
  FUserCode = AUserCode;
  FEntry.PasswordHash = HashPassword(APassword);
  FEntry.PasswordChangeTimeStamp = APasswordChangeTimeStamp;
  FEntry.IsFirstAccess = AIsFirstAccess;
  FEntry.PasswordIsLongEnough = IsValidPassword(APassword, false);
  FEntry.PasswordIsComplex = IsValidPassword(APassword, true);
}

// The client is not owned and must outlive the store, which reaches it again in SetPassword.
QString TSRemoteUserStore::Location() const { return FClient->GetDescription(); }

int TSRemoteUserStore::ReadUser(const QString& AUserCode, TSUserStoreEntry& AEntry) {
  // Only the user of the login entry is known, whatever the case of the letters; another code is
  // answered as unknown without asking the service.
  if (AUserCode.compare(FUserCode, Qt::CaseInsensitive) != 0) return UserStoreUnknownUser;
  AEntry = FEntry;
  return UserStoreSuccess;
}

int TSRemoteUserStore::SetPassword(const TSLoginCredentials& ACredentials) {
  const int result = FClient->SetPassword(ACredentials);
  if (result == 0) {
    // The entry is rebuilt from the new password, so that ReadUser stops answering with the old
    // hash. First access falls back to its default, false.
    SetLoginEntry(ACredentials.UserCode, ACredentials.Password, ACredentials.PasswordChangeTimeStamp);
    return UserStoreSuccess;
  }
  // Only 16 has a meaning of its own here; other codes, including 5 for a failed exchange, count
  // as not saved.
  return result == 16 ? UserStoreUnknownUser : UserStoreNotSaved;
}

// ---- the engine -----------------------------------------------------------------------

TSRemoteAccessEngine::TSRemoteAccessEngine(TSDatabase* AOwner, TSRemoteAccessClient* AClient)
    : TSStreamEngine700(AOwner), RemoteAccessClient(AClient) {}

TSRemoteAccessEngine::~TSRemoteAccessEngine() {
  // Stopped first, while this class's part of the object still exists, because a break ends in
  // CancelRunningStatement, which is overridden here.
  StopBreakWatcher();
  // The rows belong to the client, which may outlive this engine.
  DataStream = nullptr;
}

QString TSRemoteAccessEngine::DatamartCode() const {
  const TSDatamart* datamart = Database() ? Database()->GetDatamart() : nullptr;
  // Without a database or datamart the code is empty, and goes to the service that way.
  return datamart ? datamart->GetCode() : QString();
}

bool TSRemoteAccessEngine::Connect() {
  if (!RemoteAccessClient) return false;
  // The liveness check and a reconnect wait on the service as a statement does (a service may
  // accept and never greet): the break key ends those waits too, and the check then fails
  // without a message of its own, as a broken statement does.
  RemoteAccessClient->ExecBroken = false;
  StartBreakWatcher(false);
  const bool ok = RemoteAccessClient->CheckConnection(true);
  StopBreakWatcher();
  // The break is asked for as well, since it may come just after a successful check; the socket is
  // then shut down and no statement could use it.
  return ok && !RemoteAccessClient->ExecBroken;
}

bool TSRemoteAccessEngine::EndExchange(bool AOk) {
  // Read before BreakExec, which may reconnect: the socket would then look open although the old
  // session and its work tables are gone.
  const bool lost = !RemoteAccessClient->Socket.IsOpen();
  const bool broken = ExecBroken();
  // The break closed the socket: the break itself reconnects and names the statement.
  if (broken) RemoteAccessClient->BreakExec();
  // A statement that finished but was broken counts as failed.
  const bool ok = AOk && !broken;
  // The session went with the connection, and the work tables with it: nothing more of the
  // run is sent, and the next statement opens the engine on a new connection.
  if (!ok && lost) Close();
  return ok;
}

bool TSRemoteAccessEngine::RunCommand(const QString& ACommand) {
  // A command waits for the service as a select does, and Ctrl+C ends the wait alike.
  StartBreakWatcher();
  bool ok = false;
  try {
    ok = RemoteAccessClient->ExecCommand(DatamartCode(), ACommand);
  } catch (const std::exception& e) {
    // The exception ends here; its text is kept for the engine and the caller sees only false.
    ExceptionMessage = QString::fromStdString(e.what());
  }
  // The watcher stops before EndExchange, or another break could shut down the connection that
  // BreakExec is just making.
  StopBreakWatcher();
  return EndExchange(ok);
}

// Unlike RunCommand, this stops the watcher without starting it.
bool TSRemoteAccessEngine::RunSelect(const QString& ASelect) {
  bool ok = false;
  try {
    ok = RemoteAccessClient->ExecSelect(DatamartCode(), ASelect);
  } catch (const std::exception& e) {
    ExceptionMessage = QString::fromStdString(e.what());
  }
  // The watcher guards the wait for the service, not the reading of the rows.
  StopBreakWatcher();
  if (!EndExchange(ok)) return false;
  Eof = RemoteAccessClient->DataStream.Size() == 0;
  // The engine reads the client's own stream, not a copy. Another select through the same client
  // empties it, so the rows must be used before that.
  if (!LinkDataStream(&RemoteAccessClient->DataStream, RemoteAccessClient->DataTypesTag)) {
    // The service had accepted the select, so this flag is what leads NotifyError to message 9955.
    RemoteAccessClient->ReplyDamaged = true;
    ExceptionMessage = ErrorMessage;
    return false;
  }
  return true;
}

void TSRemoteAccessEngine::CancelRunningStatement() {
  if (!RemoteAccessClient) return;
  // The flag must be set before the shutdown: the waiting call wakes at once and has to find a
  // break, not a lost connection. CriticalSection is not taken, because the waiting call holds it.
  RemoteAccessClient->ExecBroken = true;
  RemoteAccessClient->Socket.Shutdown();
}

void TSRemoteAccessEngine::NotifyError(const QString& AStatement) {
  // The order decides the message: a break is silent, damaged rows come next, and only then does
  // the last reply count.
  if (ExecBroken()) return;
  // The service accepted the select, so the last reply reads as a success: only the rows
  // it sent can say what went wrong.
  if (RemoteAccessClient->ReplyDamaged) {
    NotifyEvent(9955, {AStatement});
    return;
  }
  if (!RemoteAccessClient->NotifyEventId()) return;
  switch (RemoteAccessClient->EventId) {
    case 9781: NotifyEvent(9781, {RemoteAccessClient->LastReplyText.trimmed(), AStatement}); break;
    case 9782: NotifyEvent(9782, {AStatement}); break;
    default: NotifyEvent(RemoteAccessClient->EventId); break;
  }
}

TSDataType TSRemoteAccessEngine::ColumnType(int AIndex) const {
  // An index outside the columns reads as a character column, so the type switches never reach
  // past the end of DataTypes.
  return AIndex >= 0 && AIndex < DataTypes.size() ? DataTypes[AIndex] : TSDataType::dtVarChar;
}

// The base class getters are called by their full names on purpose. A plain GetDouble would reach
// the override below, which calls this method again without end.
bool TSRemoteAccessEngine::NumberOf(int AIndex, double& AValue, bool& AIsNull) {
  using T = TSDataType;
  switch (ColumnType(AIndex)) {
    case T::dtBoolean: AValue = TSStreamEngine700::GetBoolean(AIndex, AIsNull) ? 1 : 0; return true;
    case T::dtDate: AValue = TSStreamEngine700::GetDate(AIndex, AIsNull); return true;
    case T::dtDateTime:
      AValue = TSStreamEngine700::GetDateTime(AIndex, AIsNull);
      // A null here becomes 0, so that a caller using the number never meets the special null
      // date.
      if (AIsNull) AValue = 0;
      return true;
    case T::dtDouble: AValue = TSStreamEngine700::GetDouble(AIndex, AIsNull, false); return true;
    case T::dtInteger: AValue = TSStreamEngine700::GetInteger(AIndex, AIsNull); return true;
    case T::dtSmallint: AValue = TSStreamEngine700::GetSmallint(AIndex, AIsNull); return true;
    default:
      // Text is not parsed as a number: the value is 0, and only the null flag tells an empty
      // column from a filled one.
      AIsNull = IsNull(AIndex);
      AValue = 0;
      return false;
  }
}

bool TSRemoteAccessEngine::GetBoolean(int AIndex, bool& AIsNull) {
  double value = 0;
  switch (ColumnType(AIndex)) {
    case TSDataType::dtBoolean: return TSStreamEngine700::GetBoolean(AIndex, AIsNull);
    case TSDataType::dtDouble:
    case TSDataType::dtInteger:
    // Any number but zero is true, so 0.5 is true as well; null is false.
    case TSDataType::dtSmallint: NumberOf(AIndex, value, AIsNull); return !AIsNull && value != 0;
    default: AIsNull = IsNull(AIndex); return false;
  }
}

bool TSRemoteAccessEngine::TextDateTimeOf(int AIndex, TDateTime& AValue, bool& AIsNull) {
  if (GetDataTypeKind(ColumnType(AIndex)) != TSDataTypeKind::dtkString) return false;
  // A DBMS without date types (the embedded one) gives computed dates as ISO text, which a
  // database engine reads as dates: the service sends them as it got them.
  const QByteArray text = GetString(AIndex, AIsNull).toLatin1();
  AValue = AIsNull ? NullDateTime : IsoTextToDateTime(text.constData(), text.size());
  // Text for which the reader gives NullDateTime is reported as null, just like a column that
  // holds none.
  if (AValue == NullDateTime) AIsNull = true;
  return true;
}

TDateTime TSRemoteAccessEngine::GetDate(int AIndex, bool& AIsNull) {
  TDateTime value = 0;
  switch (ColumnType(AIndex)) {
    case TSDataType::dtDate: return TSStreamEngine700::GetDate(AIndex, AIsNull);
    case TSDataType::dtDateTime: value = TSStreamEngine700::GetDateTime(AIndex, AIsNull); break;
    default:
      if (!TextDateTimeOf(AIndex, value, AIsNull)) AIsNull = IsNull(AIndex);
      break;
  }
  // The time of day is cut off: 45000.75 becomes 45000. A null date is 0, whereas GetDateTime
  // answers NullDateTime.
  return AIsNull ? 0 : std::trunc(value);
}

TDateTime TSRemoteAccessEngine::GetDateTime(int AIndex, bool& AIsNull) {
  TDateTime value = NullDateTime;
  switch (ColumnType(AIndex)) {
    // A date column is widened as it is, without a time of day.
    case TSDataType::dtDate: value = TSStreamEngine700::GetDate(AIndex, AIsNull); break;
    case TSDataType::dtDateTime: return TSStreamEngine700::GetDateTime(AIndex, AIsNull);
    default:
      if (!TextDateTimeOf(AIndex, value, AIsNull)) AIsNull = IsNull(AIndex);
      break;
  }
  return AIsNull ? NullDateTime : value;
}

double TSRemoteAccessEngine::GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) {
  double value = 0;
  NumberOf(AIndex, value, AIsNull);
  if (AIsNull) return 0;
  // NumberOf leaves zeros alone, so the wish to treat them as null is met here for all numeric
  // types: 0 then returns 0 with the null flag set.
  if (AZeroAsNull && value == 0) AIsNull = true;
  return value;
}

qint32 TSRemoteAccessEngine::GetInteger(int AIndex, bool& AIsNull) {
  double value = 0;
  switch (ColumnType(AIndex)) {
    case TSDataType::dtInteger: return TSStreamEngine700::GetInteger(AIndex, AIsNull);
    case TSDataType::dtBoolean:
    case TSDataType::dtDouble:
    case TSDataType::dtSmallint:
      NumberOf(AIndex, value, AIsNull);
      // Clamping lets a NaN through, and converting it to an integer is undefined, so it is caught
      // first.
      if (std::isnan(value)) return 0;
      // Fractions are cut towards zero and large values stop at the limit: -2.9 gives -2, and
      // 3000000000 gives 2147483647. The clamp must precede the conversion, which is undefined
      // outside the range.
      return qint32(std::clamp<double>(std::trunc(value), INT32_MIN, INT32_MAX));
    default: AIsNull = IsNull(AIndex); return 0;
  }
}

qint16 TSRemoteAccessEngine::GetSmallint(int AIndex, bool& AIsNull) {
  if (ColumnType(AIndex) == TSDataType::dtSmallint) return TSStreamEngine700::GetSmallint(AIndex, AIsNull);
  // Other types go through GetInteger and are then narrowed: 40000 gives 32767 instead of wrapping
  // to a negative number.
  const qint32 value = GetInteger(AIndex, AIsNull);
  return qint16(std::clamp<qint32>(value, INT16_MIN, INT16_MAX));
}

QString TSRemoteAccessEngine::GetShortString(int AIndex, bool& AIsNull) {
  switch (ColumnType(AIndex)) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return TSStreamEngine700::GetShortString(AIndex, AIsNull);
    // Long and wide text is cut to 255 characters, the limit of a short string.
    case TSDataType::dtLongVarChar: return TSStreamEngine700::GetAnsiString(AIndex, AIsNull).left(255);
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return TSStreamEngine700::GetString(AIndex, AIsNull).left(255);
    default: AIsNull = IsNull(AIndex); return {};
  }
}

QString TSRemoteAccessEngine::GetAnsiString(int AIndex, bool& AIsNull) {
  switch (ColumnType(AIndex)) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
    case TSDataType::dtLongVarChar: return TSStreamEngine700::GetAnsiString(AIndex, AIsNull);
    // Wide text through the single-byte code page, as a single-byte getter gives it.
    case TSDataType::dtWideChar:
    // Characters the code page lacks do not survive this round trip; GetString keeps them.
    case TSDataType::dtWideVarChar: return DecodeAnsi(EncodeAnsi(TSStreamEngine700::GetString(AIndex, AIsNull)));
    default: AIsNull = IsNull(AIndex); return {};
  }
}

// The getter is chosen by how the column is stored, single-byte or wide. The base class is named
// in full, since a plain GetString would call this method again. Numbers and dates are not
// formatted: they give an empty string with their true null flag.
QString TSRemoteAccessEngine::GetString(int AIndex, bool& AIsNull) {
  switch (ColumnType(AIndex)) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
    case TSDataType::dtLongVarChar: return TSStreamEngine700::GetAnsiString(AIndex, AIsNull);
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return TSStreamEngine700::GetString(AIndex, AIsNull);
    default: AIsNull = IsNull(AIndex); return {};
  }
}
