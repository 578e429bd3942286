// The recent file list.
#include "shell/recentfilelist.h"

#include "formats/recentfilesave.h"
#include "formats/userprefs.h"

// The method is const, yet the list it returns can be changed, because the preferences own it;
// Add() and Delete() edit it through this reference.
QStringList& TSRecentFileList::Paths() const { return FUserPrefs.RecentFileList; }

int TSRecentFileList::IndexOf(const QString& APath) const {
  const QStringList& paths = Paths();
  for (int i = 0; i < paths.size(); ++i)
    if (paths[i].compare(APath, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TSRecentFileList::IndexOfWindow(const TfrmCustom* AWindow) const {
  // Window() is null for a file that is not open, so a search for null would match the first such
  // entry.
  if (!AWindow) return -1;
  for (int i = 0; i < Count(); ++i)
    if (Window(i) == AWindow) return i;
  return -1;
}

void TSRecentFileList::Add(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop) {
  QStringList& paths = Paths();
  const int index = IndexOf(APath);
  if (index < 0) {
    paths.prepend(APath);
    // SetWindow() takes its key from the path at the index, so the path must already be at the
    // top.
    SetWindow(0, AWindow);
  } else if (AMoveToTop) {
    paths.removeAt(index);
    paths.prepend(APath);
    SetWindow(0, AWindow);
  }
  FUserPrefs.ResizeRecentFileList();
  // Windows of paths that fell off the end are forgotten with them.
  QHash<QString, TfrmCustom*> kept;
  for (const QString& path : paths)
    if (TfrmCustom* window = FWindows.value(Key(path))) kept.insert(Key(path), window);
  FWindows.swap(kept);
  SaveRecentFileList(Paths());
}

void TSRecentFileList::SetWindow(int AIndex, TfrmCustom* AWindow) {
  const QString key = Key(Path(AIndex));
  if (AWindow)
    FWindows.insert(key, AWindow);
  else
    FWindows.remove(key);
}

void TSRecentFileList::Delete(int AIndex) {
  // The window's key comes from the path, so it is removed while the index still refers to that
  // path.
  FWindows.remove(Key(Path(AIndex)));
  Paths().removeAt(AIndex);
  SaveRecentFileList(Paths());
}

void TSRecentFileList::ForgetWindow(const TfrmCustom* AWindow) {
  for (auto it = FWindows.begin(); it != FWindows.end();)
    it = it.value() == AWindow ? FWindows.erase(it) : std::next(it);
}
