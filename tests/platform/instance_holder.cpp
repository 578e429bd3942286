// Test helper: takes part in the single-instance protocol and reports on standard output.
// Prints "first", "second" or "failed"; the first then prints "front" each time a second
// start asks it to come to the front, and ends when its standard input closes.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

#include "platform/singleinstance.h"

namespace {

void Say(const char* AText) {
  std::printf("%s\n", AText);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // An optional argument names the channel; the program's own by default.
  TSSingleInstance instance = argc > 1 ? TSSingleInstance(QString::fromLocal8Bit(argv[1])) : TSSingleInstance();
  instance.SetOnBringToFront([] { Say("front"); });
  switch (instance.Start()) {
    case TSSingleInstance::TSStart::stSecond: Say("second"); return 0;
    case TSSingleInstance::TSStart::stFailed: Say("failed"); return 1;
    case TSSingleInstance::TSStart::stFirst: Say("first"); break;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
  });
  return app.exec();
}
