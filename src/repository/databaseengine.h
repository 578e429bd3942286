// The one interface through which the program talks to data: commands, a forward-only
// select read through typed getters, the catalogue, and the break of a running select.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <thread>

#include "foundation/datetime.h"
#include "foundation/types.h"

class TSDatabase;
class TSDatabaseEngineBreakExecThread;
class TSDataStream;

TS_ENUM(TSDatabaseEngineKind,
        dekADO, dekBDE, dekUniDAC, dekSorter, dekStream)

// Message of an engine error without a text of its own.
inline constexpr char16_t UndocumentedError[] = u"Errore non documentato";

// Base of every engine. An engine never raises: a failed operation answers false and
// leaves its text in ErrorMessage. All calls come from one thread; only BreakExec may
// come from the break watcher's thread.
class TSDatabaseEngine {
 public:
  explicit TSDatabaseEngine(TSDatabase* AOwner);
  virtual ~TSDatabaseEngine();
  TSDatabaseEngine(const TSDatabaseEngine&) = delete;
  TSDatabaseEngine& operator=(const TSDatabaseEngine&) = delete;

  // The database whose settings the engine reads (not owned).
  TSDatabase* Database() const { return FDatabase; }

  // Opened by InternalOpen, which connects; a failed open closes again.
  bool Open();
  void Close();
  bool Opened() const { return States.Contains(TSObjectState::osOpened); }
  TSObjectStates States;

  // Opens the engine when it is not yet open; otherwise makes sure the connection is
  // usable, closing the engine when it is not. ExecBroken then tells whether the user
  // broke the check.
  bool CheckConnection();
  virtual bool Connect() = 0;

  virtual bool ExecCommand(const QString& ACommand);
  virtual bool ExecCommands(const QStringList& ACommandList);
  virtual bool ExecSelect(const QString& ASelect, bool ANotifyError);
  // Ends a select early; may be called any number of times.
  virtual void CloseSelect();
  // Called by the break watcher: marks the running statement broken and cancels it.
  virtual void BreakExec(bool AExecTimeOutExpired);

  // Typed getters of the current row. AIsNull is set on every call; a null gives the
  // type's empty value (NullDateTime for date-times).
  virtual QString GetAnsiString(int AIndex, bool& AIsNull) = 0;
  virtual bool GetBoolean(int AIndex, bool& AIsNull) = 0;
  virtual quint8 GetByte(int AIndex, bool& AIsNull) = 0;
  virtual TDateTime GetDate(int AIndex, bool& AIsNull) = 0;
  virtual TDateTime GetDateTime(int AIndex, bool& AIsNull) = 0;
  virtual double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) = 0;
  virtual qint32 GetInteger(int AIndex, bool& AIsNull) = 0;
  virtual QString GetShortString(int AIndex, bool& AIsNull) = 0;
  virtual qint16 GetSmallint(int AIndex, bool& AIsNull) = 0;
  virtual QString GetString(int AIndex, bool& AIsNull) = 0;
  // The text GetString would give, as the UTF-8 bytes the row holds (valid until the next
  // row), for a caller that decodes it straight into its own storage; false when the
  // engine keeps no such bytes for the field, and then GetString reads it.
  virtual bool GetUtf8Text(int /*AIndex*/, const char*& /*AData*/, qsizetype& /*ASize*/, bool& /*AIsNull*/) {
    return false;
  }
  // The same as the UTF-16 characters the row holds (valid until the next row), for a
  // caller that compares or copies the text without a string of its own; false when the
  // engine keeps no such characters, and then GetString reads it.
  virtual bool GetUtf16Text(int /*AIndex*/, const char16_t*& /*AData*/, qsizetype& /*ASize*/, bool& /*AIsNull*/) {
    return false;
  }
  virtual bool IsNull(int AIndex) = 0;
  virtual bool IsUndefined(int /*AIndex*/) { return false; }
  virtual TSDatabaseEngineKind Kind() const = 0;
  virtual void NextRecord() = 0;

  // Opens an empty result over a table or view so that its columns can be read from
  // DataTypes and ColumnNames; the select stays open for the caller.
  virtual bool GetDBMSColumns(const QString& AOrigin);
  // Whether a table or view of that name can be read (the name is quoted here); false
  // for engines without a DBMS behind them.
  virtual bool CheckDBMSTableExistence(const QString& /*ADBMSTableName*/) { return false; }
  // Runs the catalogue select of the DBMS kind and leaves it open: schema and table
  // name per row, or the table name alone where the kind's row has nothing else.
  virtual bool GetDBMSTables(const QStringList& ASchemaList);
  // Reads the data range of a period table: column 0 the begin, column 1 the end, read
  // by the period's data type; period codes held as texts or numbers are parsed with
  // the period's data mask and begin month.
  bool GetRangeDateTimes(const QString& ASelect, TSDataType APeriodDataType, const QString& ADataMask,
                         int ABeginMonth, TDateTime& ABeginDate, TDateTime& AEndDate);

  // Writes the rows of the open select from the current one to its end as a result row
  // stream, by DataTypes: each record holds the columns from the first one that differs
  // from the row before. A row equal to the one before keeps its last column, so that no
  // row is lost. False, with ErrorMessage, when reading the rows failed.
  bool WriteToDataStream(TSDataStream& ADataStream);

  // ErrorMessage normalised: without one trailing full stop, never empty.
  QString GetErrorMessage();
  void GetExceptionMessage(const QString& AMessage) { ExceptionMessage = AMessage; }

  bool ExecBroken() const;
  void SetExecBroken(bool AValue);
  qint32 ExecTimeOut() const;
  void SetExecTimeOut(qint32 AValue);
  bool ExecTimeOutExpired() const;

  QList<TSDataType> DataTypes;
  bool Eof = true;
  QString ErrorMessage;
  QString ExceptionMessage;
  int FieldCount = 0;
  // The driver's own type of each column (an engine's type code).
  QList<int> FieldTypes;
  // The column names of the open select.
  QStringList ColumnNames;
  qint32 FileFormatVersion = 7001004;
  QString SchemaName;

 protected:
  virtual bool InternalOpen() { return Connect(); }
  virtual void InternalClose() {}
  virtual bool RunCommand(const QString& /*ACommand*/) { return true; }
  virtual bool RunSelect(const QString& /*ASelect*/) { return true; }
  virtual void GatherErrorMessage() { ErrorMessage = ExceptionMessage; }
  virtual void NotifyError(const QString& /*AStatement*/) {}
  // The library's own cancel of the running statement; called from the watcher's thread.
  virtual void CancelRunningStatement() {}

  // Writes the current row's column by its type: its value, or a null.
  void WriteCurrentField(TSDataStream& ADataStream, int AIndex);

  // The break watcher lives from the start of a select until the select closes. Without
  // AWithTimeOut it watches the keys only: a wait that is no statement (a connect) has no
  // statement's time-out.
  void StartBreakWatcher(bool AWithTimeOut = true);
  void StopBreakWatcher();

 private:
  TSDatabase* FDatabase;
  mutable std::shared_mutex FSynchronizer;
  bool FExecBroken = false;
  qint32 FExecTimeOut = 0;
  bool FExecTimeOutExpired = false;
  std::unique_ptr<TSDatabaseEngineBreakExecThread> FBreakWatcher;
};

// Watches a running select: breaks it as a time-out once ExecTimeOut milliseconds have
// passed, or as a user break while Ctrl+C is held in one of the program's windows.
class TSDatabaseEngineBreakExecThread {
 public:
  explicit TSDatabaseEngineBreakExecThread(TSDatabaseEngine* ADatabaseEngine);
  ~TSDatabaseEngineBreakExecThread();
  void Start();
  // Asks the thread to end and waits for it.
  void Terminate();

  TSDatabaseEngine* DatabaseEngine;
  qint32 ExecTimeOut = 0;

 private:
  void Execute(std::stop_token AStop);
  std::jthread FThread;
};

// How often the watcher looks at the keys and the clock.
inline constexpr int BreakWatcherPollMSecs = 20;
inline constexpr int BreakResendMSecs = 150;
