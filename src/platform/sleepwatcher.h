// The machine going to sleep and waking up, as logind announces it on the system bus: its
// PrepareForSleep signal carries true before the machine sleeps and false after it woke;
// and the delay lock by which a program holds the sleep back until it is ready for it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TSSleepWatcher : public QObject {
  Q_OBJECT

 public:
  // Listens on the system bus; ABusAddress names another bus instead (tests: a private one).
  explicit TSSleepWatcher(QObject* AParent = nullptr, const QString& ABusAddress = {});
  ~TSSleepWatcher() override;

  // Whether the bus was reached and the signal subscribed; without it nothing is announced.
  bool Listening() const { return FListening; }

  // Called on the thread of the watcher: ASleeping true before the sleep, false after it.
  std::function<void(bool ASleeping)> OnPrepareForSleep;

  // logind's delay lock on the sleep, taken (AHold) or let go: while the watcher holds it
  // the machine waits, at most logind's longest delay, before it sleeps, so that what must
  // not be cut off by the sleep can close first. logind is asked without waiting for its
  // answer; without logind nothing is held.
  void HoldSleepDelay(bool AHold);
  // Whether logind granted the lock and the watcher holds it.
  bool SleepDelayHeld() const { return FDelayLock >= 0; }
  // Who holds the lock and why, as logind lists its locks.
  QString DelayLockWho;
  QString DelayLockWhy;

 private Q_SLOTS:
  void PrepareForSleep(bool AStart);

 private:
  class QDBusConnection Bus() const;
  void ReleaseSleepDelay();

  QString FConnectionName;
  bool FListening = false;
  bool FDelayWanted = false;
  bool FDelayAsked = false;
  // Open for as long as the lock is held: logind lets it go when the descriptor closes.
  int FDelayLock = -1;
};
