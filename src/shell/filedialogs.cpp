// File and folder dialogs over the program's replaceable dialogs.
#include "shell/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "foundation/patternobject.h"
#include "foundation/product.h"
#include "formats/userprefs.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "shell/customform.h"

namespace {

// The handler sits in a function-local static, built at the first call, so it can be set or read
// at any point of start-up. BrowseForFolder and SetFolderDialogHandler share this one instance.
TSFolderDialogHandler& TheFolderDialogHandler() {
  static TSFolderDialogHandler handler;
  return handler;
}

const QString FolderDialogCaption = QStringLiteral("Selezionare una cartella:");

// The folder of a path as the dialogs compare it: empty when the path names none.
QString PathFolder(const QString& APath) {
  // QFileInfo gives "." as the path of a bare name, which would pass for a real folder; a name
  // without a slash therefore answers empty here.
  if (!APath.contains(u'/')) return {};
  return QDir::cleanPath(QFileInfo(APath).path());
}

QString PatternDialogInitialDir() {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs ? prefs->FilePrefs.PatternFilesInitialDir() : QString();
}

}  // namespace

// An empty handler brings the Qt folder dialog back, since BrowseForFolder tests it at each call.
void SetFolderDialogHandler(TSFolderDialogHandler AHandler) { TheFolderDialogHandler() = std::move(AHandler); }

bool BrowseForFolder(QString& AFolder) {
  QString folder = AFolder;
  if (TheFolderDialogHandler()) {
    if (!TheFolderDialogHandler()(folder, FolderDialogCaption)) return false;
  } else {
    folder = WithHourGlassReleased([&] {
      return QFileDialog::getExistingDirectory(QApplication::activeWindow(), FolderDialogCaption, AFolder);
    });
    // Qt answers a cancelled folder dialog with an empty string, so AFolder keeps its value then.
    if (folder.isEmpty()) return false;
  }
  AFolder = folder;
  return true;
}

bool ExecuteOpenDialog(QString& APath, const QString& ADefaultExt, const QString& AFilter, const QString& AInitialDir,
                       bool ANetworkForm) {
  Q_UNUSED(ADefaultExt);
  Q_UNUSED(ANetworkForm);
  QStringList names;
  if (!APath.isEmpty()) {
    // The folders are compared as cleaned text: with "/dati" as the initial folder, "/dati/x/../a"
    // proposes "a", while "/altro/a" proposes the whole path. Links are not resolved and case
    // counts.
    const bool inInitialDir = PathFolder(APath).isEmpty() || PathFolder(APath) == QDir::cleanPath(AInitialDir);
    names << (inInitialDir ? QFileInfo(APath).fileName() : APath);
  }
  // An accepted dialog that gives no name counts as cancelled; of several names the first is
  // taken.
  if (!RunOpenDialog(names, AInitialDir, AFilter, QStringLiteral("Apri")) || names.isEmpty()) return false;
  APath = names.constFirst();
  return true;
}

bool ExecuteSaveDialog(QString& APath, const QString& ADefaultExt, const QString& AFilter, const QString& AInitialDir,
                       bool ANetworkForm) {
  Q_UNUSED(ANetworkForm);
  const QString folder = PathFolder(APath);
  QString name = APath.isEmpty() ? QString() : QFileInfo(APath).fileName();
  if (!RunSaveDialog(name, folder.isEmpty() ? AInitialDir : folder, ADefaultExt, AFilter) || name.isEmpty())
    return false;
  APath = name;
  return true;
}

bool ExecuteOpenPatternDialog(TSPatternObjectKind AKind, QString& APath) {
  return ExecuteOpenDialog(APath, TSProduct::GetPatternObjectExt(AKind, false), GetPatternFileFilter(AKind),
                           PatternDialogInitialDir());
}

bool ExecuteSavePatternDialog(const TSPatternObject& APattern, QString& APath) {
  const TSPatternObjectKind kind = APattern.PatternObjectKind();
  // APath is output only: its incoming value is dropped before the dialog runs, so after a cancel
  // it holds the pattern's own path.
  APath = APattern.FilePath;
  return ExecuteSaveDialog(APath, TSProduct::GetPatternObjectExt(kind, false), GetPatternFileFilter(kind),
                           PatternDialogInitialDir());
}
