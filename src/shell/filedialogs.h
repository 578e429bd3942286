// The file and folder dialogs of the settings windows: one file to open or to save, a
// pattern file of a kind, and a folder. They run through the replaceable dialogs of
// shell/customform.h and the folder dialog below, so tests script them. Paths stay as
// chosen: this system has no network form of a path.
#pragma once

#include <QString>

#include <functional>

#include "foundation/types.h"

class TSPatternObject;

// The folder dialog: AFolder is where it starts, and the chosen folder out. Tests replace it.
using TSFolderDialogHandler = std::function<bool(QString& AFolder, const QString& ACaption)>;
void SetFolderDialogHandler(TSFolderDialogHandler AHandler);

// "Selezionare una cartella:" starting at AFolder; on OK AFolder is the chosen folder.
bool BrowseForFolder(QString& AFolder);
// One existing file; the name proposed is the whole path when it lies outside AInitialDir,
// else its file name. On OK APath is the chosen file.
bool ExecuteOpenDialog(QString& APath, const QString& ADefaultExt, const QString& AFilter, const QString& AInitialDir,
                       bool ANetworkForm = false);
// The file to write, proposing APath's file name in APath's folder (AInitialDir when APath
// has none); an existing file is replaced only after the user agreed.
bool ExecuteSaveDialog(QString& APath, const QString& ADefaultExt, const QString& AFilter, const QString& AInitialDir,
                       bool ANetworkForm = false);
// A pattern file of the kind, from the pattern-files folder.
bool ExecuteOpenPatternDialog(TSPatternObjectKind AKind, QString& APath);
// Where to save the pattern: its own file proposed, else the pattern-files folder.
bool ExecuteSavePatternDialog(const TSPatternObject& APattern, QString& APath);
