// TSRecentFileList, the recent files of the user's preferences (their paths, the most
// recent first) with the document window that shows each one now (none for a file that
// is not open). The paths stay in the preferences, which store them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TfrmCustom;
class TSUserPrefs;

class TSRecentFileList {
 public:
  explicit TSRecentFileList(TSUserPrefs& AUserPrefs) : FUserPrefs(AUserPrefs) {}

  int Count() const { return static_cast<int>(Paths().size()); }
  QString Path(int AIndex) const { return Paths().at(AIndex); }
  TfrmCustom* Window(int AIndex) const { return FWindows.value(Key(Path(AIndex))); }
  // Paths compare without regard to case, as the file names of documents do.
  int IndexOf(const QString& APath) const;
  int IndexOfWindow(const TfrmCustom* AWindow) const;

  // A new path goes first with its window; a known one moves first and takes the window
  // only with AMoveToTop; the list is then cut to the user's length.
  void Add(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop);
  void SetWindow(int AIndex, TfrmCustom* AWindow);
  void Delete(int AIndex);
  // Every entry that refers to the window loses the reference.
  void ForgetWindow(const TfrmCustom* AWindow);

 private:
  static QString Key(const QString& APath) { return APath.toCaseFolded(); }
  QStringList& Paths() const;

  TSUserPrefs& FUserPrefs;
  QHash<QString, TfrmCustom*> FWindows;
};
