// One walk in this process: the program's main window on a copy of the demo, in a scratch
// folder of its own, and a seeded sequence of what a user does, each step told in words as
// it starts. It ends with exit code 0 once its steps are done; a sanitizer report, a crash,
// an exception that reaches the event loop (code 4), 30 s without an event handled (code 3)
// or the fault its own test injects (code 5) end it at once.
#pragma once

#include <QSet>
#include <QString>

#include <cstdint>

namespace ulmaro::walk {

struct TSWalkOptions {
  std::uint64_t Seed = 1;
  // The steps numbered 0 … Steps - 1, less those skipped (a shrinking walk leaves some out).
  int Steps = 100;
  QSet<int> Skipped;
  // The walk stops after the step during which this time (ms since the epoch) passed; 0 never.
  qint64 UntilMs = 0;
  // The folder the walk may write in (empty: it makes one of its own).
  QString Scratch;
};

int RunWalk(int& AArgc, char** AArgv, const TSWalkOptions& AOptions);

}  // namespace ulmaro::walk
