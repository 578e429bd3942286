// The recent file list.
#include "shell/recentfilelist.h"

QStringList TSRecentFileList::Paths() const {
  QStringList paths;
  for (const TSEntry& entry : FEntries) paths << entry.Path;
  return paths;
}

int TSRecentFileList::IndexOf(const QString& APath) const {
  for (int i = 0; i < Count(); ++i)
    if (FEntries[i].Path.compare(APath, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TSRecentFileList::IndexOfWindow(const TfrmCustom* AWindow) const {
  for (int i = 0; i < Count(); ++i)
    if (FEntries[i].Window == AWindow) return i;
  return -1;
}

void TSRecentFileList::Resize(int AMaxCount) {
  FMaxCount = std::max(0, AMaxCount);
  while (Count() > FMaxCount) FEntries.removeLast();
}

void TSRecentFileList::Add(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop) {
  const int index = IndexOf(APath);
  if (index < 0) {
    FEntries.prepend({APath, AWindow});
  } else if (AMoveToTop) {
    FEntries.removeAt(index);
    FEntries.prepend({APath, AWindow});
  }
  Resize(FMaxCount);
}

void TSRecentFileList::SetPaths(const QStringList& APaths) {
  FEntries.clear();
  for (const QString& path : APaths)
    if (!path.isEmpty() && IndexOf(path) < 0) FEntries.append({path, nullptr});
  Resize(FMaxCount);
}
