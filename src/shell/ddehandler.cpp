// The queue of handed-over open commands.
#include "shell/ddehandler.h"

void TDDEHandler::Execute(const QString& AText) {
  const qsizetype before = FQueue.size();
  QString rest = AText;
  // "[a][b]" gives "[a]" and "[b]": each part up to its "]" is trimmed; the last one is
  // kept as it came.
  for (qsizetype split = rest.indexOf(QStringLiteral("][")); split >= 0; split = rest.indexOf(QStringLiteral("]["))) {
    FQueue << rest.left(split + 1).trimmed();
    rest = rest.mid(split + 1);
  }
  FQueue << rest;
  if (FQueue.size() > before && OnQueued) OnQueued();
}

QString TDDEHandler::OpenPath(const QString& ACommand) {
  if (!ACommand.toLower().startsWith(QStringLiteral("[open("))) return {};
  const qsizetype first = ACommand.indexOf(u'"');
  if (first < 0) return {};
  const qsizetype next = ACommand.indexOf(u'"', first + 1);
  return next < 0 ? ACommand.mid(first + 1) : ACommand.mid(first + 1, next - first - 1);
}

QStringList TDDEHandler::OpenPaths(qsizetype ACount) const {
  QStringList result;
  for (qsizetype i = 0; i < std::min(ACount, FQueue.size()); ++i)
    if (const QString path = OpenPath(FQueue[i]); !path.isEmpty()) result << path;
  return result;
}

void TDDEHandler::Remove(qsizetype ACount) { FQueue.remove(0, std::min(ACount, FQueue.size())); }

TDDEHandler& DDEHandler() {
  static TDDEHandler handler;
  return handler;
}
