// The machine's sleep: the data warehouses' databases are closed before it and reopened
// after it, so that no connection is left to die while the machine is off.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;
class TSDatabase;
class TSDatawarehouse;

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

// Listens to logind's announcements of the machine's sleep for the main window, on the
// system bus (ABusAddress: another bus, for tests), for as long as the window lives. The
// data warehouses are asked for at each announcement.
void WatchMachineSleep(QWidget* AMainForm, std::function<QList<TSDatawarehouse*>()> ADatawarehouses,
                       const QString& ABusAddress = {});
