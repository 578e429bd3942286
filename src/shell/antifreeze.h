// The main window's anti-freeze: while the GUI thread waits for the remote access service,
// the window keeps painting and answers the window system and the break key.
#pragma once

#include <QObject>

#include <atomic>

// Active while some opened data warehouse talks to its service. Between slices of each
// socket wait of the GUI thread it runs the pending events but user input (a command given
// meanwhile waits for the exchange to end) and timers (the idle work, which may start
// commands of its own, fires once the exchange is over), so nothing re-enters the client.
class TSAntiFreeze : public QObject {
 public:
  void SetActive(bool AActive);
  bool Active() const { return FActive; }
  // Whether the GUI thread is inside an exchange's wait, running events.
  bool Waiting() const { return FWaiting; }
  // Asks the running select to stop as the break key would; the request holds until
  // ClearBreak.
  void RequestBreak() { FBreakRequested = true; }
  void ClearBreak() { FBreakRequested = false; }
  bool BreakRequested() const { return FBreakRequested; }

 private:
  // The socket wait hook.
  void Wait();

  bool FActive = false;
  bool FWaiting = false;
  std::atomic<bool> FBreakRequested{false};
};

// The program's one anti-freeze.
TSAntiFreeze& AntiFreeze();
