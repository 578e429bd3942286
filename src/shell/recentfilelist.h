// TSRecentFileList, the paths of the documents opened last, the most recent first, each
// with the document window that shows it now (none for a file that is not open).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TfrmCustom;

class TSRecentFileList {
 public:
  struct TSEntry {
    QString Path;
    TfrmCustom* Window = nullptr;  // not owned
  };

  int Count() const { return static_cast<int>(FEntries.size()); }
  const TSEntry& Entry(int AIndex) const { return FEntries[AIndex]; }
  QStringList Paths() const;
  // Paths compare without regard to case, as the file names of documents do.
  int IndexOf(const QString& APath) const;
  int IndexOfWindow(const TfrmCustom* AWindow) const;

  int MaxCount() const { return FMaxCount; }
  // Cuts the list to the new length at once.
  void Resize(int AMaxCount);
  // A new path goes first with its window; a known one moves first and takes the window
  // only with AMoveToTop; the list is then cut to its length.
  void Add(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop);
  void SetWindow(int AIndex, TfrmCustom* AWindow) { FEntries[AIndex].Window = AWindow; }
  void Delete(int AIndex) { FEntries.removeAt(AIndex); }
  // Loads stored paths (without windows), cut to the length.
  void SetPaths(const QStringList& APaths);

 private:
  QList<TSEntry> FEntries;
  int FMaxCount = 8;
};
