// The parent side of the walk: runs each walk as a child process of this same program (so
// that a sanitizer report or a crash ends the child, not the runner), reads what it did,
// and shrinks a failing walk: first to the prefix that ends at the failing step, run again
// to show that the seed repeats it, then leaving out earlier steps one at a time while the
// same failure still comes.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ulmaro::walk {

struct TSChildWalk {
  std::uint64_t Seed = 1;
  int Steps = 100;
  QSet<int> Skipped;
  qint64 UntilMs = 0;
};

struct TSChildResult {
  bool Failed = false;
  // What failed, alike for two runs that met the same fault (a sanitizer's kind and place,
  // the walk's own failure); empty when it passed.
  QString Signature;
  QStringList Lines;
  // The steps that began, in order; the last is the one that failed.
  QList<int> StepsBegun;
  QSet<QString> Commands;
  QSet<QString> MenuItems;
  QSet<QString> Dialogs;
};

// What shrinking a failing walk came to: whether the failure came again from its seed, and
// the shortest walk found that still fails the same way at the same step, with its run.
struct TSShrunkWalk {
  bool Repeated = false;
  TSChildWalk Walk;
  TSChildResult Result;
};

class TSWalkRunner {
 public:
  explicit TSWalkRunner(QString AProgram) : FProgram(std::move(AProgram)) {}
  TSChildResult Run(const TSChildWalk& AWalk) const;
  // Shrinks a failing walk within the time given; prints the walk to repeat, in words, and
  // the report.
  TSShrunkWalk Shrink(const TSChildWalk& AWalk, const TSChildResult& AResult, int ASeconds) const;

 private:
  QString FProgram;
};

// One line of the runner's report, printed at once.
void Print(const QString& AText);

// The command line that runs one child walk again.
QString RepeatCommand(const TSChildWalk& AWalk);

}  // namespace ulmaro::walk
