// What every part of a walk shares: the step's chances, the words of what was done (each
// line printed at once, so that a walk that dies has told its steps), the scratch folder
// and the documents saved in it, and the commands and dialogs reached.
#pragma once

#include <QAction>
#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "walkrandom.h"

namespace ulmaro::walk {

struct TSWalkContext {
  std::optional<TSWalkRandom> Random;
  // Read by the watchdog's thread too.
  std::atomic<int> Step{-1};
  // The folder the walk may write in, and where it saves and reopens its documents.
  QString Scratch;
  QString Documents() const { return Scratch + QStringLiteral("/documents"); }
  // How deep the dialogs opened from dialogs are.
  int DialogDepth = 0;
  // While the walk sets itself up or ends, questions get fixed answers.
  bool Scripted = false;
  QSet<QString> Commands;
  QSet<QString> Dialogs;

  // A fault the walk's own test injects (ULMARO_WALK_FAIL_AT names a command or a menu
  // item, by its code name or its path): choosing it ends the walk as a fault would, so
  // that repeating a failing walk from its seed and shrinking it can be tried on demand.
  QString FailAt = qEnvironmentVariable("ULMARO_WALK_FAIL_AT");

  TSWalkRandom& R() { return *Random; }
  // Called as a command or menu item is about to be triggered.
  void Triggering(const QAction* AAction, const QString& APath) const {
    if (FailAt.isEmpty() || (AAction->objectName() != FailAt && APath != FailAt)) return;
    std::printf("walk: FAILURE: injected failure at %s\n", FailAt.toLocal8Bit().constData());
    std::fflush(stdout);
    std::_Exit(5);
  }
  // One line of what the walk does, indented under its step.
  void Say(QString AText) const {
    // The scratch folder differs from run to run; the words must not.
    if (!Scratch.isEmpty()) AText.replace(Scratch, QStringLiteral("<scratch>"));
    std::printf("walk:   %s%s\n", QString(DialogDepth * 2, u' ').toLocal8Bit().constData(), AText.toLocal8Bit().constData());
    std::fflush(stdout);
  }
  // The documents the walk saved so far, in name order.
  QStringList SavedFiles() const {
    QStringList files;
    for (const QString& name : QDir(Documents()).entryList(QDir::Files, QDir::Name)) files << Documents() + u'/' + name;
    return files;
  }
};

// A text cut to one line of at most AMax characters, for the walk's words.
inline QString OneLine(QString AText, int AMax = 90) {
  AText.replace(u'\n', u' ').replace(u'&', QString());
  return AText.size() > AMax ? AText.left(AMax - 1) + u'\u2026' : AText;
}

}  // namespace ulmaro::walk
