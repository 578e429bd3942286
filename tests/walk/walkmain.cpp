// The random walk through the program: a seeded sequence of what a user does in the main
// window on the demo, run under the sanitizers, which stops at the first fault and tells
// the steps that led there in words.
//   walk --ci                              the fixed seeds continuous integration runs
//   walk --seconds T [--seed S] [--steps N] walks on new seeds (from S) until T seconds passed
//   walk --repeat S N [--skip a,b,...]     the walk of seed S for N steps, told in full
//   walk --child ...                       one walk in this process (what the others start)
#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "walker.h"
#include "walkrunner.h"

namespace {

using namespace ulmaro::walk;

// The walks continuous integration runs: fixed, so that a run repeats and never fails by
// chance; about a minute together on the test machine. A seed that meets a fault not yet
// mended is replaced by one that passes until it is.
constexpr struct {
  std::uint64_t Seed;
  int Steps;
} CiWalks[] = {{1, 200}, {2, 200}, {3, 200}};

QSet<int> ParseSteps(const QString& AText) {
  QSet<int> steps;
  for (const QString& word : AText.split(u',', Qt::SkipEmptyParts)) steps << word.toInt();
  return steps;
}

struct TSTotals {
  int Walks = 0;
  int Steps = 0;
  int Failures = 0;
  QSet<QString> Commands;
  QSet<QString> MenuItems;
  QSet<QString> Dialogs;
  void Add(const TSChildResult& AResult) {
    ++Walks;
    Steps += static_cast<int>(AResult.StepsBegun.size());
    Commands += AResult.Commands;
    MenuItems += AResult.MenuItems;
    Dialogs += AResult.Dialogs;
  }
  void Report(bool AVerbose) const {
    Print(QStringLiteral("walk: %1 walks, %2 steps; reached %3 distinct commands of the main menus and toolbars, %4 "
                         "distinct context menu items, %5 distinct dialogs; %6 failed")
              .arg(Walks)
              .arg(Steps)
              .arg(Commands.size())
              .arg(MenuItems.size())
              .arg(Dialogs.size())
              .arg(Failures));
    if (!AVerbose) return;
    for (const auto& [title, set] : {std::pair{QStringLiteral("command"), &Commands},
                                     std::pair{QStringLiteral("menu item"), &MenuItems},
                                     std::pair{QStringLiteral("dialog"), &Dialogs}}) {
      QStringList sorted = set->values();
      sorted.sort();
      for (const QString& name : sorted) Print(QStringLiteral("walk: reached %1 %2").arg(title, name));
    }
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: walk --ci | --seconds T [--seed S] [--steps N] [--verbose] | --repeat S N [--skip a,b,...]\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const auto value = [&args](const QString& AName, const QString& AFallback = {}) {
    const qsizetype at = args.indexOf(AName);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : AFallback;
  };
  if (args.contains(u"--child"_qs)) {
    TSWalkOptions options;
    options.Seed = value(u"--seed"_qs, u"1"_qs).toULongLong();
    options.Steps = value(u"--steps"_qs, u"100"_qs).toInt();
    options.Skipped = ParseSteps(value(u"--skip"_qs));
    options.UntilMs = value(u"--until"_qs, u"0"_qs).toLongLong();
    options.Scratch = value(u"--scratch"_qs);
    int childArgc = 1;
    return RunWalk(childArgc, argv, options);
  }
  QCoreApplication app(argc, argv);
  const TSWalkRunner runner(QCoreApplication::applicationFilePath());
  TSTotals totals;
  const bool verbose = args.contains(u"--verbose"_qs);
  if (args.contains(u"--ci"_qs)) {
    for (const auto& walk : CiWalks) {
      const TSChildResult result = runner.Run({walk.Seed, walk.Steps, {}, 0});
      totals.Add(result);
      Print(QStringLiteral("walk: seed %1, %2 steps: %3").arg(walk.Seed).arg(walk.Steps).arg(result.Failed ? result.Signature : u"passed"_qs));
      if (result.Failed) {
        ++totals.Failures;
        runner.Shrink({walk.Seed, walk.Steps, {}, 0}, result, 300);
      }
    }
    totals.Report(verbose);
    return totals.Failures ? 1 : 0;
  }
  if (args.contains(u"--repeat"_qs)) {
    const qsizetype at = args.indexOf(u"--repeat"_qs);
    if (at + 2 >= args.size()) return Usage();
    const TSChildWalk walk{args[at + 1].toULongLong(), args[at + 2].toInt(), ParseSteps(value(u"--skip"_qs)), 0};
    const TSChildResult result = runner.Run(walk);
    for (const QString& line : result.Lines) Print(line);
    Print(QStringLiteral("walk: %1").arg(result.Failed ? result.Signature : u"passed"_qs));
    return result.Failed ? 1 : 0;
  }
  if (!args.contains(u"--seconds"_qs)) return Usage();
  const qint64 until = QDateTime::currentMSecsSinceEpoch() + value(u"--seconds"_qs).toLongLong() * 1000;
  std::uint64_t seed = value(u"--seed"_qs).isEmpty() ? static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch() % 1000000007)
                                                     : value(u"--seed"_qs).toULongLong();
  const int steps = value(u"--steps"_qs, u"200"_qs).toInt();
  while (QDateTime::currentMSecsSinceEpoch() < until) {
    const TSChildWalk walk{seed, steps, {}, until};
    const TSChildResult result = runner.Run(walk);
    totals.Add(result);
    Print(QStringLiteral("walk: seed %1: %2 steps, %3")
              .arg(seed)
              .arg(result.StepsBegun.size())
              .arg(result.Failed ? result.Signature : u"passed"_qs));
    if (result.Failed) {
      ++totals.Failures;
      runner.Shrink(walk, result, 300);
    }
    ++seed;
  }
  totals.Report(verbose);
  return totals.Failures ? 1 : 0;
}
