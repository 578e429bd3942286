// Shared behaviour of the engines over DBMS client libraries.
#include "data/dbmsengine.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "repository/database.h"

using namespace Qt::StringLiterals;

// Works in two steps: the switch maps the driver type, then the size check promotes long character
// columns. A ftFixedChar of size 300 becomes dtChar and then dtLongVarChar, while a
// ftFixedWideChar of 300 ends as dtWideVarChar. The size check also applies to a type that came
// from AKeep.
TSDataType DBMSFieldTypeToDataType(TSDBMSFieldType AFieldType, int ASize, TSDBMSKind AKind, TSDataType AKeep) {
  using F = TSDBMSFieldType;
  TSDataType type = AKeep;
  switch (AFieldType) {
    case F::ftString: type = TSDataType::dtVarChar; break;
    case F::ftSmallint: type = TSDataType::dtSmallint; break;
    case F::ftInteger: type = TSDataType::dtInteger; break;
    case F::ftBoolean: type = TSDataType::dtBoolean; break;
    case F::ftFloat: type = TSDataType::dtDouble; break;
    // A double holds whole numbers exactly only up to 2^53, so larger values lose their last
    // digits on this path.
    case F::ftLargeint: type = AKind == TSDBMSKind::dbAccess ? TSDataType::dtInteger : TSDataType::dtDouble; break;
    case F::ftDate: type = TSDataType::dtDate; break;
    case F::ftTime:
    case F::ftDateTime: type = TSDataType::dtDateTime; break;
    case F::ftMemo: type = TSDataType::dtLongVarChar; break;
    case F::ftFixedChar: type = TSDataType::dtChar; break;
    case F::ftWideString:
    case F::ftWideMemo: type = TSDataType::dtWideVarChar; break;
    case F::ftFixedWideChar: type = TSDataType::dtWideChar; break;
    case F::ftUnknown: break;
  }
  if (ASize >= 256) {
    if (type == TSDataType::dtChar || type == TSDataType::dtVarChar) type = TSDataType::dtLongVarChar;
    else if (type == TSDataType::dtWideChar) type = TSDataType::dtWideVarChar;
  }
  return type;
}

// Types that are already wide fall through to the default, so widening twice gives the same result
// as widening once.
TSDBMSFieldType WidenFieldType(TSDBMSFieldType AFieldType, bool AUseUnicode) {
  if (!AUseUnicode) return AFieldType;
  switch (AFieldType) {
    case TSDBMSFieldType::ftString: return TSDBMSFieldType::ftWideString;
    case TSDBMSFieldType::ftFixedChar: return TSDBMSFieldType::ftFixedWideChar;
    case TSDBMSFieldType::ftMemo: return TSDBMSFieldType::ftWideMemo;
    default: return AFieldType;
  }
}

QString ScrubSecrets(const QString& AText, const QString& ASecret) {
  // The braced form is tried first so that a value holding separators goes as a whole:
  // "PWD={a;b};" becomes "PWD=***;". A value without braces ends at the first semicolon or white
  // space.
  static const QRegularExpression pair(u"(\\b(?:PWD|PASSWORD|PASS)\\s*=\\s*)(\\{[^}]*\\}|[^;\\s]*)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
  QString text = AText;
  text.replace(pair, u"\\1***"_s);
  // Replacing an empty string would insert the stars between all characters, hence the test.
  if (!ASecret.isEmpty()) text.replace(ASecret, u"***"_s);
  return text;
}

bool IsConnectTimeOutLine(const QString& ALine) {
  // The '=' must be tested separately, because section() returns the whole line when there is no
  // separator. Blanks around the name are accepted, but its case must match.
  return ALine.contains(u'=') && ALine.section(u'=', 0, 0).trimmed() == u"connect_timeout"_s;
}

bool TSDBMSEngine::GetConnectTimeOut(int& ASeconds) {
  ASeconds = DefaultConnectTimeOutSecs;
  // The loop does not stop at the first match, so the last valid line wins; the first invalid one
  // ends it with false.
  for (const QString& line : Database()->Parameters) {
    if (!IsConnectTimeOutLine(line)) continue;
    bool ok = false;
    // Everything after the first '=' is converted, so "5=6" is refused rather than read as 5.
    ASeconds = line.section(u'=', 1).trimmed().toInt(&ok);
    if (!ok || ASeconds < 0 || ASeconds > 3600) {
      NotifyEvent(9506, {line});
      GetExceptionMessage(GetEventMessage(9506, {line}));
      return false;
    }
  }
  return true;
}

bool TSDBMSEngine::WaitForConnect(int ASeconds, const std::function<bool()>& AConnect) {
  QElapsedTimer timer;
  timer.start();
  // Both texts are emptied so that a time-out message cannot quote an earlier failure.
  FServerText.clear();
  ExceptionMessage.clear();
  BeginHourGlass();
  const bool ok = AConnect();
  EndHourGlass();
  // Some clients count whole seconds of the wall clock and give up to a second early.
  if (ok || ASeconds <= 0 || timer.elapsed() < std::max(1, ASeconds - 1) * 1000LL) return ok;
  // Whatever the library made of it, the wait ran out: that is the cause the user reads.
  const QString serverText = FServerText.isEmpty() ? ExceptionMessage : FServerText;
  GetExceptionMessage(ServerFailureText(GetEventMessage(9996, {QString::number(ASeconds)}), serverText));
  return false;
}

// The raw text is kept apart from the composed message so that WaitForConnect can put the time-out
// sentence before it without repeating the cause given here.
void TSDBMSEngine::SetServerFailure(TSServerFault AFault, const QString& AServerText) {
  FServerText = AServerText;
  GetExceptionMessage(ServerFailureText(ServerFaultSentence(AFault), AServerText));
}

bool TSDBMSEngine::Connect() {
  if (OpenConnection()) return true;
  GetErrorMessage();
  // This also runs when OpenConnection failed halfway, so an engine's CloseConnection must cope
  // with a partly opened connection.
  CloseConnection();
  return false;
}

bool TSDBMSEngine::ExecCommand(const QString& ACommand) {
  const bool ok = TSDatabaseEngine::ExecCommand(ACommand);
  // The release happens after failure as well as success, which is why the result is held first.
  ReleaseConnection();
  return ok;
}

bool TSDBMSEngine::ExecCommands(const QStringList& ACommandList) {
  const bool ok = TSDatabaseEngine::ExecCommands(ACommandList);
  ReleaseConnection();
  return ok;
}

void TSDBMSEngine::CloseSelect() {
  // The watcher is stopped before the connection may be closed, since its thread can issue a
  // cancel on that connection.
  StopBreakWatcher();
  ReleaseConnection();
  TSDatabaseEngine::CloseSelect();
}

void TSDBMSEngine::ReleaseConnection() {
  if (!Database()->KeepConnection) CloseConnection();
}

// CloseSelect may drop the connection, so CheckConnection has to follow it. The condition 0 = 1
// yields the columns without rows. AOrigin enters the statement unchanged, so the caller must
// quote names beforehand; on success the select is left for the caller to close.
bool TSDBMSEngine::GetDBMSColumns(const QString& AOrigin) {
  if (AOrigin.isEmpty()) return false;
  CloseSelect();
  if (!CheckConnection()) return false;
  ErrorMessage.clear();
  return DescribeSelect(u"SELECT * FROM "_s + AOrigin + u" WHERE 0 = 1"_s);
}

// False means the table could not be described, which includes a failed connection.
bool TSDBMSEngine::CheckDBMSTableExistence(const QString& ADBMSTableName) {
  const bool ok = GetDBMSColumns(QuoteDBMSName(Database()->DBMSKind, ADBMSTableName));
  CloseSelect();
  return ok;
}

void TSDBMSEngine::CancelRunningStatement() {
  std::lock_guard lock(FConnectionLock);
  CancelNative();
}

void TSDBMSEngine::GatherErrorMessage() {
  ErrorMessage = ScrubSecrets(ExceptionMessage, Database()->Password);
}

void TSDBMSEngine::NotifyError(const QString& AStatement) {
  // A broken execution is reported only if its time-out expired; otherwise it ends silently.
  if (ExecBroken()) {
    if (ExecTimeOutExpired()) NotifyEvent(9782, {AStatement});
    return;
  }
  NotifyEvent(9781, {ErrorMessage, AStatement});
}

// An index beyond DataTypes is treated as variable text, and so is every type other than the two
// fixed ones.
bool TSDBMSEngine::TrimsText(int AIndex) const {
  const TSDataType type = AIndex < DataTypes.size() ? DataTypes[AIndex] : TSDataType::dtVarChar;
  const bool fixed = type == TSDataType::dtChar || type == TSDataType::dtWideChar;
  return fixed ? Database()->TrimFixedChar : Database()->TrimVarChar;
}

// Only blanks are cut, not tabs or line ends. A text of blanks alone becomes empty, but not null.
QString TSDBMSEngine::TrimmedText(int AIndex) {
  QString text = FieldText(AIndex);
  if (TrimsText(AIndex)) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    text.truncate(n);
  }
  return text;
}

QString TSDBMSEngine::GetAnsiString(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  // Trimming precedes the cut to 4000 UTF-16 units, so a shortened text can still end in a blank.
  return AIsNull ? QString() : TrimmedText(AIndex).left(4000);
}

bool TSDBMSEngine::GetBoolean(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return !AIsNull && FieldBoolean(AIndex);
}

quint8 TSDBMSEngine::GetByte(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? 0 : quint8(FieldInt64(AIndex));
}

TDateTime TSDBMSEngine::GetDate(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  // Null gives 0 here but NullDateTime in GetDateTime, so callers should rely on AIsNull rather
  // than on the value.
  return AIsNull ? 0 : DateOf(FieldDateTime(AIndex));
}

TDateTime TSDBMSEngine::GetDateTime(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? NullDateTime : FieldDateTime(AIndex);
}

double TSDBMSEngine::GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) {
  AIsNull = IsNull(AIndex);
  if (AIsNull) return 0;
  const double value = FieldDouble(AIndex);
  if (AZeroAsNull && value == 0) AIsNull = true;
  return value;
}

qint32 TSDBMSEngine::GetInteger(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? 0 : qint32(FieldInt64(AIndex));
}

QString TSDBMSEngine::GetShortString(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? QString() : TrimmedText(AIndex).left(255);
}

qint16 TSDBMSEngine::GetSmallint(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? 0 : qint16(FieldInt64(AIndex));
}

QString TSDBMSEngine::GetString(int AIndex, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  return AIsNull ? QString() : TrimmedText(AIndex);
}

// False means the field has no UTF-8 bytes to offer, not that it is null; a null field returns
// true with a null pointer and size 0. Trimming only lowers ASize and leaves the bytes untouched,
// so readers must go by ASize and not look for a terminator.
bool TSDBMSEngine::GetUtf8Text(int AIndex, const char*& AData, qsizetype& ASize, bool& AIsNull) {
  AIsNull = IsNull(AIndex);
  if (AIsNull) {
    AData = nullptr;
    ASize = 0;
    return true;
  }
  if (!FieldUtf8(AIndex, AData, ASize)) return false;
  // A blank is one byte in UTF-8 and never part of another character: cutting the bytes
  // cuts the decoded text the same way.
  if (TrimsText(AIndex))
    while (ASize > 0 && AData[ASize - 1] == ' ') --ASize;
  return true;
}
