// The package creation dialog.
#include "shell/packageproperties.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/packageprefs.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/task.h"
#include "repository/filelocation.h"
#include "shell/customform.h"
#include "shell/filelocationframe.h"
#include "shell/packageprefsframe.h"
#include "shell/pellam.h"

namespace {

// The same file whatever way its folder is reached (a link, "..").
QString CanonicalFilePath(const QString& APath) {
  // Only the folder is resolved, because the package file may not exist yet and canonicalFilePath
  // answers an empty string for a missing path. With "/a" and "/b" plain folders, "/a/../b/x"
  // becomes "/b/x". If the folder is missing too, the absolute path is merely cleaned.
  const QFileInfo info(APath);
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : CombinePath(folder, info.fileName());
}

// Documents without a path are passed over. Both sides go through CanonicalFilePath, so a package
// opened through a link is still recognised.
bool IsShownInCustomForm(const QString& APath) {
  const QString path = CanonicalFilePath(APath);
  for (const TfrmCustom* form : CustomForms()) {
    const TSCustomFormDocument* document = form->CustomFormFile();
    if (document && !document->FilePath().isEmpty() && CanonicalFilePath(document->FilePath()) == path) return true;
  }
  return false;
}

// Without user preferences each option counts as off.
bool GUIOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

}  // namespace

TfrmPackageProperties::TfrmPackageProperties(QWidget* AParent) : TfrmExportForm(AParent) {
  setObjectName(QStringLiteral("frmPackageProperties"));
  setWindowTitle(QStringLiteral("Crea package"));
  setProperty("helpContext", 100500);
  auto* layout = new QVBoxLayout(pnlSettings);
  layout->setContentsMargins(0, 0, 0, 0);
  framePackagePrefs = new TSPackagePrefsFrame(pnlSettings);
  layout->addWidget(framePackagePrefs);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
}

int TfrmPackageProperties::Open(TSQueryFile& AQueryFile) {
  LinkQueryFile(AQueryFile);
  return ShowModal();
}

void TfrmPackageProperties::LinkQueryFile(TSQueryFile& AQueryFile) {
  FQueryFile = &AQueryFile;
  TSFileLocation& location = *AQueryFile.PackageFileLocation;
  TSPackagePrefs& prefs = *AQueryFile.PackagePrefs;
  // Comes before the merge of permissions below, which changes the settings while the dialog is
  // still being filled, ahead of any Ok.
  BackupObjects({&location, &prefs});
  TSResponse* response = AQueryFile.GetResponse();
  frameFileLocation->Link(&AQueryFile, response ? response->CurrentResponseSheet : nullptr, &location);
  TSQuery* query = AQueryFile.GetQuery();
  // Without a query only loading is forced. The same rule is applied again when the favourite
  // settings are brought in.
  const TSPermissions forced = query ? query->GetForcedPackagePermissions() : TSPermissions{TSPermission::peLoad};
  // The first package of a query starts from what it needs.
  if (location.FolderPath.isEmpty()) prefs.Permissions = prefs.Permissions | forced;
  // Linked after the merge, so that the frame shows the merged permissions.
  framePackagePrefs->Link(query, prefs, forced);
  cbOpenFile->setChecked(GUIOption(TSGUIPrefsOption::gpoOpenPackageAfterCreation));
  cbOpenFolder->setChecked(GUIOption(TSGUIPrefsOption::gpoOpenPackageFolderAfterCreation));
}

// The order counts: the controls are checked first, then the file name, then the open documents.
// The question about overwriting comes last, so the user is not asked to confirm a file that would
// be refused anyway.
bool TfrmPackageProperties::CheckData() {
  if (!TfrmExportForm::CheckData() || !framePackagePrefs->CheckData()) return false;
  // Kept in the field because Export writes to this very path and does not read the controls
  // again.
  FFilePath = PackageFilePath(frameFileLocation->FolderPath(), frameFileLocation->FileName());
  if (FFilePath.isEmpty()) {
    NotifyControlMessage(frameFileLocation->txtFileName, 9106, {frameFileLocation->FileName()});
    return false;
  }
  // A package shown in an open window is refused as a target.
  if (IsShownInCustomForm(FFilePath)) {
    NotifyControlMessage(frameFileLocation->txtFileName, 8011);
    return false;
  }
  return ConfirmPackageFileOverwrite(FFilePath);
}

// Needs the query file that LinkQueryFile has set.
void TfrmPackageProperties::InternalApply() {
  frameFileLocation->Apply(*FQueryFile->PackageFileLocation);
  framePackagePrefs->Apply(*FQueryFile->PackagePrefs);
}

bool TfrmPackageProperties::Export() {
  TSTaskInputs inputs;
  inputs.QueryFile = FQueryFile;
  inputs.FilePath = FFilePath;
  // A task that ends in any other way leaves at once: nothing is opened and the preferences keep
  // their old values.
  if (OpenTask(TSTaskKind::tkCreatePackage, inputs) != TSModalResult::mrOk) return false;
  const QFileInfo info(FFilePath);
  if (cbOpenFile->isChecked())
    if (TfrmPellam* pellam = PellamForm()) pellam->OpenCustomFile(FFilePath, false, false);
  if (cbOpenFolder->isChecked()) ShowFileInExplorer(info.absolutePath(), info.fileName());
  // The two boxes are remembered for the user, not for the document; LinkQueryFile reads them as
  // the starting state of the next dialog.
  if (TSUserPrefs* prefs = UserPrefs()) {
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoOpenPackageAfterCreation, cbOpenFile->isChecked());
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoOpenPackageFolderAfterCreation, cbOpenFolder->isChecked());
  }
  return true;
}

void TfrmPackageProperties::pbAsFavoriteClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs || !FQueryFile) return;
  TSQuery* query = FQueryFile->GetQuery();
  // mrOk stores the frame's settings as the user's favourites, provided they pass the frame's
  // check. mrRetry goes the other way and fills the frame from the favourites, still with this
  // query's forced permissions; the query file itself changes only in InternalApply.
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk:
      if (framePackagePrefs->CheckData()) framePackagePrefs->Apply(prefs->PackagePrefs);
      break;
    case TSModalResult::mrRetry:
      framePackagePrefs->Link(query, prefs->PackagePrefs,
                              query ? query->GetForcedPackagePermissions() : TSPermissions{TSPermission::peLoad});
      break;
    default:
      break;
  }
}

int OpenPackagePropertiesForm(TSQueryFile& AQueryFile) {
  const TSWaitScope wait(true);
  TfrmPackageProperties form;
  const int result = form.Open(AQueryFile);
  if (result == TSModalResult::mrOk) AQueryFile.SetModified(true);
  return result;
}
