// The machine going to sleep and waking up, as logind announces it on the system bus: its
// PrepareForSleep signal carries true before the machine sleeps and false after it woke.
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

 private Q_SLOTS:
  void PrepareForSleep(bool AStart);

 private:
  QString FConnectionName;
  bool FListening = false;
};
