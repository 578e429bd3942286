// A program window on a real X display whose GUI thread then stays busy, as it does while a
// select runs: the break key is read from another thread, as the break watcher reads it.
// Prints "ready" once its window has the focus, then "pressed" as soon as Ctrl+C or Esc is
// read held, or "not pressed" when the time given in milliseconds passes first.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <thread>

#include "shell/login.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  const int waitMSecs = argc > 1 ? std::atoi(argv[1]) : 5000;
  TSShellLoginUI& ui = ShellLoginUI();
  QWidget window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  QElapsedTimer focusing;
  focusing.start();
  while (!QGuiApplication::focusWindow() && focusing.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  std::puts(QGuiApplication::focusWindow() ? "ready" : "no focus");
  std::fflush(stdout);
  // From here on the GUI thread delivers no events.
  std::atomic<bool> pressed{false};
  std::thread watcher([&] {
    QElapsedTimer waited;
    waited.start();
    while (!pressed && waited.elapsed() < waitMSecs) {
      pressed = ui.IsBreakKeyPressed();
      QThread::msleep(10);
    }
  });
  watcher.join();
  std::puts(pressed ? "pressed" : "not pressed");
  // Before the leak checker may end the process without flushing.
  std::fflush(stdout);
  return 0;
}
