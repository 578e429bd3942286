// The engine interface's shared algorithms and the break watcher.
#include "repository/databaseengine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <mutex>

#include "foundation/datastream.h"
#include "foundation/dialect.h"
#include "foundation/formatsettings.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "repository/dataaccessui.h"
#include "repository/database.h"

// Runs commands and selects over hooks that derived engines fill in, and breaks a select that runs
// too long or that the user stops. A statement first passes CheckConnection, which opens or
// reconnects the engine, then goes to RunCommand or RunSelect. A select with rows stays open, its
// watcher thread running, until CloseSelect; the range reader and the row stream writer consume it
// through the typed getters. The break flags and the time-out are shared with the watcher's
// thread, so they are reached under FSynchronizer.
TSDatabaseEngine::TSDatabaseEngine(TSDatabase* AOwner) : FDatabase(AOwner) {}

// Derived engines close themselves in their own destructors, while their parts exist.
TSDatabaseEngine::~TSDatabaseEngine() { StopBreakWatcher(); }

// A failed open calls InternalClose directly, because Close returns at once while osOpened is not
// set. This releases whatever InternalOpen had managed to build.
bool TSDatabaseEngine::Open() {
  if (Opened()) return true;
  States.Include(TSObjectState::osOpening);
  const bool ok = InternalOpen();
  States.Exclude(TSObjectState::osOpening);
  if (ok) {
    States.Include(TSObjectState::osOpened);
    States.Exclude(TSObjectState::osOpenFailed);
  } else {
    InternalClose();
    States.Include(TSObjectState::osOpenFailed);
  }
  return ok;
}

void TSDatabaseEngine::Close() {
  if (!Opened()) return;
  // Stopping the watcher joins its thread, so no cancel can still be running on the parts
  // InternalClose releases.
  StopBreakWatcher();
  InternalClose();
  States.Exclude(TSObjectState::osOpened);
}

bool TSDatabaseEngine::CheckConnection() {
  // A break of an earlier statement is not this check's.
  SetExecBroken(false);
  // Open answers for the connection itself, so a fresh engine is not put through a second Connect
  // here.
  if (!Opened()) return Open();
  if (Connect()) return true;
  Close();
  return false;
}

bool TSDatabaseEngine::ExecCommand(const QString& ACommand) {
  if (!CheckConnection()) return false;
  ErrorMessage.clear();
  SetExecBroken(false);
  const bool ok = RunCommand(ACommand);
  if (!ok) NotifyError(ACommand);
  return ok;
}

// Stops at the first command that fails; those before it have already run and are not undone here.
// An empty list, or one of blank lines, gives true without touching the connection.
bool TSDatabaseEngine::ExecCommands(const QStringList& ACommandList) {
  for (const QString& line : ACommandList) {
    const QString command = line.trimmed();
    if (command.isEmpty()) continue;
    if (!ExecCommand(command)) return false;
  }
  return true;
}

bool TSDatabaseEngine::ExecSelect(const QString& ASelect, bool ANotifyError) {
  if (!CheckConnection()) return false;
  // Eof starts true, so RunSelect must set it false to announce a row. A select that fails before
  // doing so, or finds nothing, is then closed below.
  Eof = true;
  ErrorMessage.clear();
  SetExecBroken(false);
  // Started before RunSelect so that the opening itself can be broken. When rows remain it keeps
  // running after this method returns, covering the fetches too.
  StartBreakWatcher();
  bool ok = RunSelect(ASelect);
  // A select broken while it opened gives no result, even where the server ends a
  // cancelled statement without an error.
  if (ok && ExecBroken()) {
    ok = false;
    Eof = true;
  }
  if (Eof) CloseSelect();
  if (ANotifyError && !ok) NotifyError(ASelect);
  return ok;
}

void TSDatabaseEngine::CloseSelect() {
  // The watcher goes first: once it has begun to break, it repeats its cancel and could hit the
  // next statement. ErrorMessage and the broken flag are left alone, so the caller can still ask
  // why the select ended.
  StopBreakWatcher();
  DataTypes.clear();
  FieldTypes.clear();
  ColumnNames.clear();
  FieldCount = 0;
  Eof = true;
}

void TSDatabaseEngine::BreakExec(bool AExecTimeOutExpired) {
  {
    std::unique_lock lock(FSynchronizer);
    FExecBroken = true;
    FExecTimeOutExpired = AExecTimeOutExpired;
  }
  // The flag is set before the cancel, so ExecSelect finds it once the statement gives up. The
  // lock is released first because FSynchronizer is not recursive: a cancel that asked ExecBroken
  // while it was held would deadlock.
  CancelRunningStatement();
}

bool TSDatabaseEngine::GetDBMSColumns(const QString& /*AOrigin*/) { return false; }

bool TSDatabaseEngine::GetDBMSTables(const QStringList& ASchemaList) {
  const QString select = GetDBMSCatalogSelect(FDatabase->DBMSKind, ASchemaList);
  // An empty text means there is no catalogue select to run for this kind, and the answer is false
  // without a statement.
  if (select.isEmpty()) return false;
  return ExecSelect(select, true);
}

bool TSDatabaseEngine::GetRangeDateTimes(const QString& ASelect, TSDataType APeriodDataType, const QString& ADataMask,
                                         int ABeginMonth, TDateTime& ABeginDate, TDateTime& AEndDate) {
  // Runs without notifying an error; on failure both dates keep the caller's values.
  if (!ExecSelect(ASelect, false)) return false;
  bool ok = false;
  if (!Eof) {
    bool isNull = false;
    if (APeriodDataType == TSDataType::dtDate || APeriodDataType == TSDataType::dtDateTime) {
      const bool date = APeriodDataType == TSDataType::dtDate;
      ABeginDate = date ? GetDate(0, isNull) : GetDateTime(0, isNull);
      AEndDate = date ? GetDate(1, isNull) : GetDateTime(1, isNull);
      // isNull holds only the answer for column 1 by now, so nulls are caught by value: a null
      // comes back as NullDateTime and fails the comparison. Both ends must be present.
      ok = ABeginDate > NullDateTime && AEndDate > NullDateTime;
    } else {
      const auto text = [&](int AIndex) -> QString {
        switch (APeriodDataType) {
          case TSDataType::dtChar:
          case TSDataType::dtVarChar: return GetShortString(AIndex, isNull);
          case TSDataType::dtLongVarChar: return GetAnsiString(AIndex, isNull);
          case TSDataType::dtWideChar:
          case TSDataType::dtWideVarChar: return GetString(AIndex, isNull);
          case TSDataType::dtDouble:
            // Fifteen significant digits keep a whole-number code free of an exponent: 202401
            // gives "202401". A fraction takes the locale's separator, so 2024.5 becomes "2024,5"
            // where that is a comma.
            return QString::number(GetDouble(AIndex, isNull, false), 'g', 15).replace(
                u'.', GetLocaleFormatSettings(Product().LocaleID()).DecimalSeparator);
          case TSDataType::dtInteger: return QString::number(GetInteger(AIndex, isNull));
          default: return {};
        }
      };
      const QString begin = text(0), end = text(1);
      ok = TryStrToPeriodDate(ABeginDate, begin, ADataMask, ABeginMonth) &&
           TryStrToPeriodDate(AEndDate, end, ADataMask, ABeginMonth);
    }
  }
  // Only the first row is read, so the select is closed here rather than run to its end.
  CloseSelect();
  return ok;
}

void TSDatabaseEngine::WriteCurrentField(TSDataStream& ADataStream, int AIndex) {
  // A column without an entry in DataTypes is read as wide text.
  const TSDataType type = AIndex < DataTypes.size() ? DataTypes[AIndex] : TSDataType::dtWideVarChar;
  bool isNull = false;
  switch (type) {
    case TSDataType::dtBoolean: {
      const bool value = GetBoolean(AIndex, isNull);
      if (!isNull) ADataStream.WriteBoolean(value);
      break;
    }
    case TSDataType::dtDate: {
      const TDateTime value = GetDate(AIndex, isNull);
      // Floor drops the time of day downwards, also for negative values: 45000.75 gives 45000 and
      // -1.25 gives -2. The clamp keeps the conversion to qint32 within range, where an overflow
      // would be undefined.
      if (!isNull) ADataStream.WriteDate(qint32(std::clamp<double>(std::floor(value), INT32_MIN, INT32_MAX)));
      break;
    }
    case TSDataType::dtDateTime: {
      const TDateTime value = GetDateTime(AIndex, isNull);
      if (!isNull) ADataStream.WriteDateTime(value);
      break;
    }
    case TSDataType::dtDouble: {
      const double value = GetDouble(AIndex, isNull, false);
      if (!isNull) ADataStream.WriteDouble(value);
      break;
    }
    case TSDataType::dtInteger: {
      const qint32 value = GetInteger(AIndex, isNull);
      if (!isNull) ADataStream.WriteInteger(value);
      break;
    }
    case TSDataType::dtSmallint: {
      const qint16 value = GetSmallint(AIndex, isNull);
      if (!isNull) ADataStream.WriteSmallint(value);
      break;
    }
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: {
      const QString value = GetShortString(AIndex, isNull);
      if (!isNull) ADataStream.WriteShortString(value);
      break;
    }
    case TSDataType::dtLongVarChar: {
      const QString value = GetAnsiString(AIndex, isNull);
      if (!isNull) ADataStream.WriteAnsiString(value);
      break;
    }
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      const QString value = GetString(AIndex, isNull);
      if (!isNull) ADataStream.WriteString(value);
      break;
    }
  }
  // The getters set isNull, so each case reads before it tests, and the null marker is written in
  // this one place.
  if (isNull) ADataStream.WriteNull();
}

bool TSDatabaseEngine::WriteToDataStream(TSDataStream& ADataStream) {
  // Each row is encoded whole into a scratch stream and compared field by field with the
  // row before, as written bytes: a null (254) never equals a value, whatever its text.
  TSDataStream701 rows[2];
  std::vector<qsizetype> starts, previousStarts;
  bool first = true;
  int current = 0;
  try {
    while (!Eof) {
      TSDataStream701& row = rows[current];
      const TSDataStream701& previous = rows[1 - current];
      row.Clear();
      starts.clear();
      for (int i = 0; i < FieldCount; ++i) {
        starts.push_back(row.Size());
        WriteCurrentField(row, i);
      }
      // The extra entry marks the end of the row, so field i always spans starts[i] to starts[i +
      // 1], the last one included.
      starts.push_back(row.Size());
      const QByteArrayView bytes(row.Bytes());
      const QByteArrayView before(previous.Bytes());
      int from = 0;
      if (!first) {
        const auto field = [](QByteArrayView ABytes, const std::vector<qsizetype>& AStarts, int AIndex) {
          return ABytes.sliced(AStarts[AIndex], AStarts[AIndex + 1] - AStarts[AIndex]);
        };
        while (from < FieldCount && field(bytes, starts, from) == field(before, previousStarts, from)) ++from;
        // A row equal to the one before still makes a record: its last column.
        from = std::min(from, FieldCount - 1);
      }
      // With no columns from can be -1 here, so this test also guards the index into starts.
      if (FieldCount > 0) {
        ADataStream.AppendBytes(bytes.sliced(starts[from]));
        ADataStream.WriteEndOfLine();
      }
      first = false;
      current = 1 - current;
      // The offsets must change places together with the two row buffers, or the next comparison
      // would cut the previous row at the wrong bytes.
      std::swap(starts, previousStarts);
      NextRecord();
    }
    return true;
  } catch (const std::exception& e) {
    ErrorMessage = QString::fromStdString(e.what());
    CloseSelect();
    return false;
  }
}

QString TSDatabaseEngine::GetErrorMessage() {
  // ErrorMessage is rebuilt from GatherErrorMessage, which by default copies ExceptionMessage, so
  // a text set in it earlier is replaced. The full stop goes before the empty test: a message of
  // "." alone ends as UndocumentedError.
  ErrorMessage.clear();
  GatherErrorMessage();
  if (ErrorMessage.endsWith(u'.')) ErrorMessage.chop(1);
  if (ErrorMessage.isEmpty()) ErrorMessage = QString::fromUtf16(UndocumentedError);
  return ErrorMessage;
}

bool TSDatabaseEngine::ExecBroken() const {
  std::shared_lock lock(FSynchronizer);
  return FExecBroken;
}

void TSDatabaseEngine::SetExecBroken(bool AValue) {
  std::unique_lock lock(FSynchronizer);
  FExecBroken = AValue;
}

qint32 TSDatabaseEngine::ExecTimeOut() const {
  std::shared_lock lock(FSynchronizer);
  return FExecTimeOut;
}

void TSDatabaseEngine::SetExecTimeOut(qint32 AValue) {
  std::unique_lock lock(FSynchronizer);
  FExecTimeOut = AValue;
}

bool TSDatabaseEngine::ExecTimeOutExpired() const {
  std::shared_lock lock(FSynchronizer);
  return FExecTimeOutExpired;
}

void TSDatabaseEngine::StartBreakWatcher(bool AWithTimeOut) {
  // One watcher at a time: a previous one is joined before it is replaced.
  StopBreakWatcher();
  const qint32 timeOut = AWithTimeOut ? ExecTimeOut() : 0;
  // Nothing can break a select without a time-out or someone at the keys.
  if (timeOut <= 0 && !DataAccessUI()) return;
  FBreakWatcher = std::make_unique<TSDatabaseEngineBreakExecThread>(this);
  // Must be set before Start, since the thread reads it without a lock.
  FBreakWatcher->ExecTimeOut = timeOut;
  FBreakWatcher->Start();
}

// Must not be called from the watcher's own thread, which would then wait for itself. Without a
// watcher it does nothing, so repeated calls are harmless.
void TSDatabaseEngine::StopBreakWatcher() {
  if (!FBreakWatcher) return;
  FBreakWatcher->Terminate();
  FBreakWatcher.reset();
}

TSDatabaseEngineBreakExecThread::TSDatabaseEngineBreakExecThread(TSDatabaseEngine* ADatabaseEngine)
    : DatabaseEngine(ADatabaseEngine) {}

TSDatabaseEngineBreakExecThread::~TSDatabaseEngineBreakExecThread() { Terminate(); }

void TSDatabaseEngineBreakExecThread::Start() {
  FThread = std::jthread([this](std::stop_token AStop) { Execute(AStop); });
}

void TSDatabaseEngineBreakExecThread::Terminate() {
  // After the first join the thread is no longer joinable, so the destructor may call this again.
  if (!FThread.joinable()) return;
  FThread.request_stop();
  FThread.join();
}

void TSDatabaseEngineBreakExecThread::Execute(std::stop_token AStop) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Polls instead of spinning: the wait ends at once when the select closes.
  bool timeOut = false;
  while (!AStop.stop_requested()) {
    bool broken = false;
    if (ExecTimeOut > 0) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      // A positive ExecTimeOut makes the clock the only trigger; the keys are asked only without
      // one. With 1000, the break comes at the first poll that finds more than 1000 ms elapsed.
      broken = timeOut = elapsed.count() > ExecTimeOut;
    } else if (TSDataAccessUI* ui = DataAccessUI()) {
      broken = ui->IsBreakKeyPressed();
    }
    if (broken) break;
    // The predicate is always false, so a spurious wake-up does not shorten the pause; only the
    // interval or a stop request ends it. The mutex is local and serves just this wait.
    wake.wait_for(lock, AStop, std::chrono::milliseconds(BreakWatcherPollMSecs), [] { return false; });
  }
  // A cancel that reaches the server between two of its calls (before the statement runs, between
  // execution and the first fetch) is dropped: it is sent again until the select gives up.
  while (!AStop.stop_requested()) {
    DatabaseEngine->BreakExec(timeOut);
    wake.wait_for(lock, AStop, std::chrono::milliseconds(BreakResendMSecs), [] { return false; });
  }
}
