#include "walkrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace ulmaro::walk {

namespace {

QString JoinSteps(const QSet<int>& ASteps) {
  QList<int> sorted = ASteps.values();
  std::sort(sorted.begin(), sorted.end());
  QStringList words;
  for (int step : sorted) words << QString::number(step);
  return words.join(u',');
}

// The kind and place of the first report in the output: what tells two runs' faults apart.
QString SignatureOf(const QStringList& ALines, bool ACrashed, int AExitCode) {
  static const QRegularExpression asan(QStringLiteral("ERROR: AddressSanitizer: ([\\w-]+)"));
  static const QRegularExpression ubsan(QStringLiteral("([\\w/.-]+:\\d+):\\d+: runtime error: (.*)"));
  static const QRegularExpression frame(QStringLiteral("#\\d+ 0x[0-9a-f]+ in (\\S+)"));
  for (int i = 0; i < ALines.size(); ++i) {
    const QString& line = ALines[i];
    if (const auto m = asan.match(line); m.hasMatch()) {
      // The first frame of the program, past the sanitizer's own.
      for (int j = i + 1; j < ALines.size() && j < i + 12; ++j)
        if (const auto f = frame.match(ALines[j]); f.hasMatch() && !f.captured(1).startsWith(u"__"))
          return m.captured(1) + QStringLiteral(" in ") + f.captured(1);
      return m.captured(1);
    }
    if (const auto m = ubsan.match(line); m.hasMatch()) return QStringLiteral("runtime error at ") + m.captured(1);
    if (line.startsWith(u"walk: FAILURE: ")) return line.mid(15).section(u':', 0, 0);
  }
  if (ACrashed) return QStringLiteral("crash");
  return AExitCode ? QStringLiteral("exit code %1").arg(AExitCode) : QString();
}

}  // namespace

void Print(const QString& AText) {
  std::printf("%s\n", AText.toLocal8Bit().constData());
  std::fflush(stdout);
}

QString RepeatCommand(const TSChildWalk& AWalk) {
  QString command = QStringLiteral("scripts/walk --repeat %1 %2").arg(AWalk.Seed).arg(AWalk.Steps);
  if (!AWalk.Skipped.isEmpty()) command += QStringLiteral(" --skip ") + JoinSteps(AWalk.Skipped);
  return command;
}

TSChildResult TSWalkRunner::Run(const TSChildWalk& AWalk) const {
  TSChildResult result;
  QTemporaryDir scratch;
  QStringList arguments{QStringLiteral("--child"), QStringLiteral("--seed"), QString::number(AWalk.Seed),
                        QStringLiteral("--steps"), QString::number(AWalk.Steps), QStringLiteral("--scratch"),
                        scratch.path()};
  if (!AWalk.Skipped.isEmpty()) arguments << QStringLiteral("--skip") << JoinSteps(AWalk.Skipped);
  if (AWalk.UntilMs > 0) arguments << QStringLiteral("--until") << QString::number(AWalk.UntilMs);
  // What the folder the walk was started from holds: the walk writes nothing there.
  const auto entries = [] {
    const QStringList names =
        QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
  };
  const QSet<QString> before = entries();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The same hashing in every run, so that the program's own hash orders repeat too.
  environment.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
  // The walk looks for misuse of memory and undefined behaviour; leaks are the tests' business.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:intercept_tls_get_addr=0"));
  environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The program's file dialogs start from the working folder unless the preferences say
  // otherwise: the walk's own saves stay in its scratch folder.
  child.setWorkingDirectory(scratch.path());
  child.start(FProgram, arguments);
  if (!child.waitForStarted(30000)) {
    result.Failed = true;
    result.Signature = QStringLiteral("the walk did not start");
    return result;
  }
  QByteArray output;
  // The child's own watchdog ends it after 30 s without an event; this one catches a child
  // that stops telling anything at all.
  while (!child.waitForFinished(120000)) {
    const QByteArray more = child.readAll();
    if (more.isEmpty()) {
      output += "walk: FAILURE: the walk told nothing for 120 s\n";
      child.kill();
      child.waitForFinished();
      break;
    }
    output += more;
  }
  output += child.readAll();
  static const QRegularExpression step(QStringLiteral("^walk: step (\\d+)$"));
  static const QRegularExpression command(QStringLiteral("^walk:\\s+command .* \\[(.+)\\]$"));
  static const QRegularExpression item(QStringLiteral("^walk:\\s+menu item (.*?)( \\((un)?tick\\))?$"));
  static const QRegularExpression dialog(QStringLiteral("^walk:\\s+(dialog |\\(a window no script answers, )(\\S+) "));
  for (const QString& line : QString::fromLocal8Bit(output).split(u'\n')) {
    result.Lines << line;
    if (const auto m = step.match(line); m.hasMatch()) result.StepsBegun << m.captured(1).toInt();
    else if (const auto c = command.match(line); c.hasMatch()) result.Commands << c.captured(1);
    else if (const auto i = item.match(line); i.hasMatch()) result.MenuItems << i.captured(1);
    else if (const auto d = dialog.match(line); d.hasMatch()) result.Dialogs << d.captured(2).remove(u',');
  }
  const bool crashed = child.exitStatus() == QProcess::CrashExit;
  const int code = crashed ? -1 : child.exitCode();
  result.Signature = SignatureOf(result.Lines, crashed, code);
  result.Failed = crashed || code != 0 || !result.Signature.isEmpty();
  if (result.Failed && result.Signature.isEmpty()) result.Signature = QStringLiteral("exit code %1").arg(code);
  QStringList written = (entries() - before).values();
  if (!written.isEmpty() && !result.Failed) {
    written.sort();
    result.Failed = true;
    result.Signature = QStringLiteral("the walk wrote outside its scratch folder");
    result.Lines << QStringLiteral("walk: FAILURE: written in %1: %2").arg(QDir::currentPath(), written.join(QStringLiteral(", ")));
    // Files this run made are taken away again, so that a repeat of the walk finds them anew.
    for (const QString& name : written)
      if (QFileInfo(QDir::current().filePath(name)).isFile()) QDir::current().remove(name);
  }
  return result;
}

TSShrunkWalk TSWalkRunner::Shrink(const TSChildWalk& AWalk, const TSChildResult& AResult, int ASeconds) const {
  QElapsedTimer clock;
  clock.start();
  Print(QStringLiteral("walk: seed %1 failed (%2) at step %3; shrinking")
            .arg(AWalk.Seed)
            .arg(AResult.Signature)
            .arg(AResult.StepsBegun.isEmpty() ? -1 : AResult.StepsBegun.last()));
  TSChildWalk shortest = AWalk;
  shortest.UntilMs = 0;
  TSChildResult kept = AResult;
  bool repeated = false;
  if (!AResult.StepsBegun.isEmpty()) {
    // The prefix that ends with the failing step.
    shortest.Steps = AResult.StepsBegun.last() + 1;
    const TSChildResult again = Run(shortest);
    repeated = again.Failed && again.Signature == AResult.Signature;
    if (repeated) kept = again;
  }
  if (!repeated) {
    Print(QStringLiteral("walk: FAULT OF THE WALK: seed %1 did not fail again the same way from its seed (%2)")
              .arg(AWalk.Seed)
              .arg(RepeatCommand(shortest)));
  } else {
    // Earlier steps left out while the same failure still comes at the same step: first in
    // large runs of steps, then in smaller ones, down to single steps.
    QList<int> candidates = kept.StepsBegun;
    candidates.removeLast();
    for (qsizetype chunk = std::max<qsizetype>(1, candidates.size() / 2); chunk >= 1 && clock.elapsed() < ASeconds * 1000ll;
         chunk /= 2) {
      for (qsizetype start = candidates.size() - chunk; start > -chunk && clock.elapsed() < ASeconds * 1000ll; start -= chunk) {
        const qsizetype from = std::max<qsizetype>(0, start);
        TSChildWalk fewer = shortest;
        for (qsizetype i = from; i < start + chunk; ++i) fewer.Skipped << candidates[i];
        const TSChildResult attempt = Run(fewer);
        if (attempt.Failed && attempt.Signature == AResult.Signature && !attempt.StepsBegun.isEmpty() &&
            attempt.StepsBegun.last() == shortest.Steps - 1) {
          shortest = fewer;
          kept = attempt;
          candidates.remove(from, start + chunk - from);
        }
      }
      if (chunk == 1) break;
    }
  }
  Print(QStringLiteral("walk: ==== failing walk: seed %1, %2 steps begun; to repeat it: %3")
            .arg(shortest.Seed)
            .arg(kept.StepsBegun.size())
            .arg(RepeatCommand(shortest)));
  bool inSteps = false;
  for (const QString& line : kept.Lines) {
    if (line.startsWith(u"walk: step ")) inSteps = true;
    if (line.startsWith(u"walk: reached ")) continue;
    if (inSteps || !line.startsWith(u"walk: ")) Print(QStringLiteral("    ") + line);
  }
  Print(QStringLiteral("walk: ==== end of the failing walk (%1)").arg(kept.Signature));
  return {repeated, shortest, kept};
}

}  // namespace ulmaro::walk
