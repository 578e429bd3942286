// The machine's sleep: the data warehouses' databases are closed before it and reopened
// after it, so that no connection is left to die while the machine is off.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;
class TSDatabase;
class TSDatawarehouse;
class TSSleepWatcher;

class TSPowerEvents {
 public:
  // Before the sleep, over the opened data warehouses: in LAN mode every opened database of
  // an opened datamart is closed and marked for reopening; in socket mode the remote access
  // client disconnects.
  void Suspend(const QList<TSDatawarehouse*>& ADatawarehouses);
  // After it: in LAN mode the marked databases still in an opened datamart are unmarked and
  // opened again; in socket mode the client checks its connection and reconnects.
  void Resume(const QList<TSDatawarehouse*>& ADatawarehouses);

 private:
  // Compared, never followed: only databases found again in the data warehouses are opened.
  QSet<const TSDatabase*> FReopen;
};

// The main window's watch over the machine's sleep: logind's announcements, on the system
// bus (or another, for tests), close the databases before the sleep and reopen them after
// it; while some data warehouse is open it holds logind's delay lock, so that the machine
// waits for them to close. An announcement that arrives while an operation holds the GUI's
// events (an exchange with the service has the client's lock on this very thread) is
// carried out once that operation is over.
class TSMachineSleep : public QObject {
  Q_OBJECT

 public:
  TSMachineSleep(QObject* AParent, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                 const QString& ABusAddress = {});

  // Takes or lets go the delay lock as the data warehouses are open or not; called when
  // one opens or closes.
  void UpdateDelayLock();
  // Whether an announcement waits for the end of an operation.
  bool Deferred() const { return !FAnnounced.isEmpty(); }
  bool Listening() const;
  bool DelayLockHeld() const;

 private:
  void Announced(bool ASleeping);
  void CarryOut();

  TSSleepWatcher* FWatcher;
  TSPowerEvents FEvents;
  std::function<QList<TSDatawarehouse*>()> FDatawarehouses;
  // In their order of arrival, true for a sleep.
  QList<bool> FAnnounced;
  bool FAsleep = false;
};

// Has every watch of AMainForm take or let go its delay lock; called when a data warehouse
// opens or closes.
void UpdateSleepDelayLocks(QObject* AMainForm);

// Starts the main window's watch (freed with the window).
TSMachineSleep* WatchMachineSleep(QWidget* AMainForm, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                                  const QString& ABusAddress = {});
