// The random walk through the program: a seeded sequence of what a user does in the main
// window on the demo, run under the sanitizers, which stops at the first fault and tells
// the steps that led there in words.
//   walk --ci                              the fixed seeds continuous integration runs
//   walk --seconds T [--seed S] [--steps N] walks on new seeds (from S) until T seconds passed
//   walk --repeat S N [--skip a,b,...]     the walk of seed S for N steps, told in full
//   walk --check-shrink LABEL S N          the walk's own test: a fault injected at the
//                                          command LABEL is repeated from its seed and shrunk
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

// The walk's own test of what it does with a failure: the walk of seed ASeed for ASteps
// steps, with a fault injected where it chooses the command ALabel, fails there; run again
// from its seed it fails the same way at the same step; shrunk, it has fewer steps, and
// what the shrinking printed to repeat it fails the same way again. 0 when all holds.
int CheckShrink(const TSWalkRunner& ARunner, const QString& ALabel, std::uint64_t ASeed, int ASteps) {
  qputenv("ULMARO_WALK_FAIL_AT", ALabel.toUtf8());
  const QString expected = QStringLiteral("injected failure at ") + ALabel;
  const auto fail = [](const QString& AWhy) {
    Print(QStringLiteral("walk: CHECK FAILED: ") + AWhy);
    return 1;
  };
  const TSChildWalk walk{ASeed, ASteps, {}, 0};
  const TSChildResult first = ARunner.Run(walk);
  if (!first.Failed || first.Signature != expected)
    return fail(QStringLiteral("the walk did not meet the injected fault (%1)").arg(first.Failed ? first.Signature : u"passed"_qs));
  const int failingStep = first.StepsBegun.last();
  Print(QStringLiteral("walk: seed %1 failed at step %2 after %3 steps begun").arg(ASeed).arg(failingStep).arg(first.StepsBegun.size()));
  const TSShrunkWalk shrunk = ARunner.Shrink(walk, first, 120);
  if (!shrunk.Repeated) return fail(QStringLiteral("the failure did not come again from its seed"));
  if (shrunk.Walk.Steps != failingStep + 1 || shrunk.Result.StepsBegun.isEmpty() ||
      shrunk.Result.StepsBegun.last() != failingStep)
    return fail(QStringLiteral("the shrunk walk does not end at the failing step %1").arg(failingStep));
  if (shrunk.Walk.Skipped.isEmpty() || shrunk.Result.StepsBegun.size() >= first.StepsBegun.size())
    return fail(QStringLiteral("no run of steps was left out (%1 steps begun)").arg(shrunk.Result.StepsBegun.size()));
  // What a person would run to see it again, as the report prints it.
  const TSChildResult again = ARunner.Run(shrunk.Walk);
  if (!again.Failed || again.Signature != expected || again.StepsBegun != shrunk.Result.StepsBegun)
    return fail(QStringLiteral("%1 did not fail the same way again").arg(RepeatCommand(shrunk.Walk)));
  Print(QStringLiteral("walk: CHECK PASSED: %1 steps begun of %2; %3")
            .arg(again.StepsBegun.size())
            .arg(first.StepsBegun.size())
            .arg(RepeatCommand(shrunk.Walk)));
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: walk --ci | --seconds T [--seed S] [--steps N] [--verbose] | --repeat S N [--skip a,b,...] | "
               "--check-shrink LABEL S N\n");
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
  if (args.contains(u"--check-shrink"_qs)) {
    const qsizetype at = args.indexOf(u"--check-shrink"_qs);
    if (at + 3 >= args.size()) return Usage();
    return CheckShrink(runner, args[at + 1], args[at + 2].toULongLong(), args[at + 3].toInt());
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
