// TDDEHandler, the queue of the open commands that other programs and other starts of the
// program hand over ("[open(\"path\")]" execute texts); the main window opens them in one
// batch when it is idle.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDDEHandler {
 public:
  // Takes an execute text: every bracketed command in it is queued, oldest first; the
  // text is accepted at once and the documents open later.
  void Execute(const QString& AText);
  const QStringList& Queue() const { return FQueue; }
  bool IsEmpty() const { return FQueue.isEmpty(); }
  // The document paths of the first ACount queued commands that open one (their lower
  // case begins with "[open(" and they hold a double quote); others are skipped.
  QStringList OpenPaths(qsizetype ACount) const;
  // Forgets the first ACount commands (those a batch has taken).
  void Remove(qsizetype ACount);
  void Clear() { FQueue.clear(); }
  // Called after commands were queued: the main window arms its idle turn.
  std::function<void()> OnQueued;

  // The document path of one command, or an empty text when it opens nothing.
  static QString OpenPath(const QString& ACommand);

 private:
  QStringList FQueue;
};

// The process-wide handler, alive for the whole run.
TDDEHandler& DDEHandler();
