// Socket mode: the remote access client of a data warehouse, which carries the login, the
// datamarts' dictionaries and preferences, commands, selects, breaks and password
// changes, and the database engine that runs a datamart's SQL through it.
#pragma once

#include <QString>

#include <atomic>
#include <stdexcept>

#include "repository/streamengine.h"
#include "repository/tcpclient.h"
#include "repository/userstore.h"

class TSDatamart;
class TSDatawarehouse;

// A payload larger than this shows the progress bar; a smaller one only the status text.
inline constexpr qint64 RemoteProgressBarBytes = 16384;
// How long the notice of a break waits for each step of a new connection: a service that
// works answers at once.
inline constexpr int BreakNoticeWaitMSecs = 1000;

// A refusal or a lost connection while a command or select ran; the engine answers false.
class TSRemoteAccessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSRemoteAccessClient : public TSAgentClient {
 public:
  explicit TSRemoteAccessClient(TSDatawarehouse* ADatawarehouse);

  // The data warehouse's description.
  QString GetDescription() const override;

  // The datamart's dictionary, loaded into it; false (after its message) on failure.
  bool OpenDatamart(TSDatamart& ADatamart);
  bool CloseDatamart(const TSDatamart& ADatamart);
  // The datamart's preferences as a packed tag file; false for none or on failure.
  bool OpenDatamartPrefs(const QString& ADatamartCode, QByteArray& APacked);
  bool CloseDatamartPrefs(const QString& ADatamartCode, const QByteArray& APacked);
  // Raise TSRemoteAccessError on a refusal or a lost connection.
  bool ExecCommand(const QString& ADatamartCode, const QString& ACommand);
  bool ExecSelect(const QString& ADatamartCode, const QString& ASelect);
  // Tells the service to stop the select of SQLCommandTag, reconnecting when needed.
  void BreakExec();
  // The new password of the credentials' user: 0 stored, a refusal's code - 700, 5.
  int SetPassword(const TSLoginCredentials& ACredentials);

  TSDatawarehouse* Datawarehouse;
  TSDataStream701 DataStream;
  QString DataTypesTag;
  std::atomic<bool> ExecBroken{false};
  // The last select's reply came, but its rows did not unpack or link.
  bool ReplyDamaged = false;
  QString SQLCommandTag;
  bool ShowProgressBar() const { return FShowProgressBar; }
  qint64 WorkCountMax() const { return FWorkCountMax; }

 protected:
  void WriteLoginRecord(TSTagFile& ATagFile) override;
  // After the login's reply: a line of the password's change stamp, followed, for a user
  // at the first access, by a blank and "1"; then the configuration.
  int ReadLoginAnswer() override;
  void BeginRead(qint64 ASize) override;
  void ReadProgress(qint64 ARead) override;
  void EndRead() override;

 private:
  // A new tag: the tick count, raised past the last one so that two statements never share it.
  QString NextSQLCommandTag();
  // Sends a statement's command, datamart, tag and text and reads the reply; raises unless 700.
  void SendStatement(TSTCPCommandKind ACommand, const QString& ADatamartCode, const QString& AText);

  bool FShowProgressBar = false;
  qint64 FWorkCountMax = 0;
  qint64 FLastTag = 0;
};

// The user store in socket mode: the service keeps the passwords; what the login brought
// answers for the user logged in.
class TSRemoteUserStore : public TSUserStore {
 public:
  explicit TSRemoteUserStore(TSRemoteAccessClient* AClient) : FClient(AClient) {}

  // Made at login from the typed password: its hash and the facts the rules check, and
  // whether the service has the user at the first access.
  void SetLoginEntry(const QString& AUserCode, const QString& APassword, const QString& APasswordChangeTimeStamp,
                     bool AIsFirstAccess = false);

  QString Location() const override;
  int ReadUser(const QString& AUserCode, TSUserStoreEntry& AEntry) override;
  int SetPassword(const TSLoginCredentials& ACredentials) override;
  // The service ends the first access itself when the password changes; a first login
  // without a forced change leaves it to that change.
  int CompleteFirstAccess(const QString&) override { return UserStoreSuccess; }

 private:
  TSRemoteAccessClient* FClient;
  QString FUserCode;
  TSUserStoreEntry FEntry;
};

// The engine of a socket-mode datamart: commands and selects through the client, the
// rows read from the stream it received, converted to the type asked for.
class TSRemoteAccessEngine : public TSStreamEngine700 {
 public:
  TSRemoteAccessEngine(TSDatabase* AOwner, TSRemoteAccessClient* AClient);
  ~TSRemoteAccessEngine() override;

  bool Connect() override;

  QString GetAnsiString(int AIndex, bool& AIsNull) override;
  bool GetBoolean(int AIndex, bool& AIsNull) override;
  TDateTime GetDate(int AIndex, bool& AIsNull) override;
  TDateTime GetDateTime(int AIndex, bool& AIsNull) override;
  double GetDouble(int AIndex, bool& AIsNull, bool AZeroAsNull) override;
  qint32 GetInteger(int AIndex, bool& AIsNull) override;
  QString GetShortString(int AIndex, bool& AIsNull) override;
  qint16 GetSmallint(int AIndex, bool& AIsNull) override;
  QString GetString(int AIndex, bool& AIsNull) override;

  // The connection's client, not owned.
  TSRemoteAccessClient* RemoteAccessClient;

 protected:
  bool InternalOpen() override { return Connect(); }
  bool RunCommand(const QString& ACommand) override;
  bool RunSelect(const QString& ASelect) override;
  void NotifyError(const QString& AStatement) override;
  // Marks the client's select broken and wakes its wait at once.
  void CancelRunningStatement() override;

 private:
  QString DatamartCode() const;
  // After the exchange of a statement: the service told of a break, and the engine closed
  // when the connection was lost; whether the statement succeeded.
  bool EndExchange(bool AOk);
  // The column's type, as the tag gave it.
  TSDataType ColumnType(int AIndex) const;
  // A character column's ISO date-time text as a date-time; false for a column of another type.
  bool TextDateTimeOf(int AIndex, TDateTime& AValue, bool& AIsNull);
  // A numeric column as a double; false for a column of another type.
  bool NumberOf(int AIndex, double& AValue, bool& AIsNull);
};
