// The destination frame: the name and folder of a file the program writes.
#include "shell/filelocationframe.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "formats/customformfile.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "query/sheet.h"
#include "repository/filelocation.h"
#include "repository/productfile.h"
#include "shell/filedialogs.h"
#include "shell/formlaunchers.h"

namespace {

// Only the front is trimmed, so that a script's "=" becomes the first character, where CheckData
// looks for it: "  =X " becomes "=X ", its trailing blank kept.
QString TrimLeadingBlanks(const QString& AText) {
  qsizetype i = 0;
  while (i < AText.size() && AText[i].isSpace()) ++i;
  return AText.mid(i);
}

}  // namespace

TSFileLocationFrame::TSFileLocationFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("frameFileLocation"));
  auto* layout = new QGridLayout(this);
  txtFileName = new TSButtonEdit(this);
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  lblFileName = new QLabel(QStringLiteral("&Nome:"), this);
  lblFileName->setBuddy(txtFileName);
  txtFolderPath = new TSButtonEdit(this);
  txtFolderPath->setObjectName(QStringLiteral("txtFolderPath"));
  lblFolderPath = new QLabel(QStringLiteral("&Cartella:"), this);
  lblFolderPath->setBuddy(txtFolderPath);
  layout->addWidget(lblFileName, 0, 0);
  layout->addWidget(txtFileName, 0, 1);
  layout->addWidget(lblFolderPath, 1, 0);
  layout->addWidget(txtFolderPath, 1, 1);
  // Both edits are children of the frame and are destroyed with it, so the captured pointer stays
  // valid for as long as the buttons exist.
  txtFileName->OnButtonClick = [this] { txtFileNameButtonClick(); };
  txtFolderPath->OnButtonClick = [this] { txtFolderPathButtonClick(); };
}

// The three pointers are kept without ownership and used again by CheckData and the name's button,
// so the objects must outlive the frame's use or be replaced by another Link. Each may be null.
void TSFileLocationFrame::Link(TSCustomFormFile* ACustomFormFile, TSSheet* ASheet, TSFileLocation* AFileLocation) {
  FCustomFormFile = ACustomFormFile;
  FSheet = ASheet;
  fFileLocation = AFileLocation;
  const QString documentPath = ACustomFormFile ? ACustomFormFile->GetFilePath() : QString();

  QString name = AFileLocation && AFileLocation->FileNameScript ? AFileLocation->FileNameScript->GetSourceCode() : QString();
  // Only the last extension is dropped: "/dati/vendite.nord.ext" proposes "vendite.nord".
  if (name.isEmpty() && ACustomFormFile)
    name = documentPath.isEmpty() ? ACustomFormFile->GetFormCaption() : QFileInfo(documentPath).completeBaseName();

  QString folder = AFileLocation ? UNCToDrivePath(AFileLocation->FolderPath) : QString();
  // The folder falls back in steps: the location's, the document's, the one in the user
  // preferences; without preferences the box stays empty.
  if (folder.isEmpty()) {
    if (!documentPath.isEmpty())
      folder = QFileInfo(documentPath).absolutePath();
    else if (const TSUserPrefs* prefs = UserPrefs())
      folder = prefs->FilePrefs.CustomFilesInitialDir();
  }
  ShowTexts(name, folder);
}

void TSFileLocationFrame::ShowTexts(const QString& AName, const QString& AFolder) {
  // A text longer than its box shows from its start (a folder's leading slash included),
  // not scrolled to its end as setText leaves it.
  txtFileName->setText(AName);
  txtFileName->setCursorPosition(0);
  txtFolderPath->setText(AFolder);
  txtFolderPath->setCursorPosition(0);
}

// The name is settled first, then the folder, and the first failure ends the check. FileName,
// FolderPath and Apply rely on the fields filled here, so use them only after a true result.
bool TSFileLocationFrame::CheckData() {
  const QString name = TrimLeadingBlanks(txtFileName->text());
  const QString folder = NormalizePath(txtFolderPath->text().trimmed());
  // The cleaned texts go back into the boxes before any test, so the user sees exactly what is
  // checked and later stored.
  ShowTexts(name, folder);
  if (!CheckControlText(txtFileName, TSCheckFlag::Required)) return false;

  // The source is kept apart from the file name: for a script, Apply must store the "=" text, not
  // the result of this one run.
  FFileNameSourceCode = name;
  if (name.startsWith(u'=')) {
    QString result;
    TSScript* script = fFileLocation ? fFileLocation->AcquireScript(fFileLocation->FileNameScript) : nullptr;
    if (!RunScript(script, FSheet ? &FSheet->ScriptStack : nullptr, FSheet, {}, name, result, true)) {
      TrySetFocus(txtFileName);
      return false;
    }
    // What a script gives is mended, never refused: its forbidden characters become "_",
    // it is cut to 255 characters and never names "." or "..", so the file stays in the
    // chosen folder.
    FFileName = SafeFileNameComponent(result);
  } else {
    FFileName = name;
    // A typed name is refused, not mended: any difference from its safe form is an error. A name
    // of 300 characters comes back cut to 255, so it differs and 9106 is shown.
    if (SafeFileNameComponent(name) != name) {
      NotifyControlMessage(txtFileName, 9106, {name});
      return false;
    }
  }

  if (!CheckControlText(txtFolderPath, TSCheckFlag::Required)) return false;
  // The validity check gets a copy, so the message and the stored path use the folder as the box
  // shows it.
  QString checkedFolder = folder;
  if (!IsValidFolderPath(checkedFolder, true, false, false)) {
    NotifyControlMessage(txtFolderPath, 9107, {folder});
    return false;
  }
  // A relative folder is resolved against the current directory and dots are collapsed:
  // "/dati/x/../y" becomes "/dati/y".
  FFolderPath = QDir::cleanPath(QDir(folder).absolutePath());
  if (!QFileInfo(FFolderPath).isDir()) {
    // Any answer other than Yes ends the check with the folder not created.
    if (NotifyEvent(7116, {FFolderPath}, false) != TSMsgAnswer::Yes) return false;
    // Missing parent folders are created too. Success is judged by looking at the disk again,
    // which also catches a plain file that already has this path.
    QDir().mkpath(FFolderPath);
    if (!QFileInfo(FFolderPath).isDir()) {
      NotifyControlMessage(txtFolderPath, 9110, {FFolderPath});
      return false;
    }
  }
  return true;
}

// Call it after CheckData returned true: it copies the fields that check filled and reads nothing
// from the boxes.
void TSFileLocationFrame::Apply(TSFileLocation& AFileLocation) const {
  TSScript* script = AFileLocation.AcquireScript(AFileLocation.FileNameScript);
  // The text the datamart's default localization shows stays; another becomes the text of
  // the active localization.
  if (script->GetString(script->GetDefaultLocaleId()) != FFileNameSourceCode) script->SetSourceCode(FFileNameSourceCode);
  AFileLocation.FolderPath = FFolderPath;
}

void TSFileLocationFrame::txtFileNameButtonClick() {
  txtFileName->setText(TrimLeadingBlanks(txtFileName->text()));
  TSScript* script = fFileLocation ? fFileLocation->AcquireScript(fFileLocation->FileNameScript) : nullptr;
  // Passing the control selects the overload that takes its text as the source and writes it back
  // only when the editor ends with OK.
  OpenScriptEditorForm(script, FSheet ? &FSheet->ScriptStack : nullptr, FSheet, {}, txtFileName);
}

void TSFileLocationFrame::txtFolderPathButtonClick() {
  QString folder = txtFolderPath->text();
  // The box's text is the starting folder; a cancel leaves it untouched. The chosen folder is not
  // tested until CheckData.
  if (BrowseForFolder(folder)) txtFolderPath->setText(folder);
}
