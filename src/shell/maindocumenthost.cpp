// The program's answers to the document files.
#include "shell/maindocumenthost.h"

#include "foundation/messages.h"
#include "formats/userprefs.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"
#include "repository/repository.h"
#include "repository/user.h"
#include "shell/application.h"
#include "shell/objectrefinput.h"

namespace {

// Opens an object with the wait cursor, whatever happens.
bool OpenWaiting(TSPlayGroundObject& AObject) {
  BeginWait();
  bool opened = false;
  // EndWait must run on both ways out, so a throwing Open passes through the catch, which ends the
  // wait and rethrows. Without it the wait begun above would never be matched.
  try {
    opened = AObject.Open();
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
  return opened;
}

}  // namespace

// The preferences are read from the main form on each call and not kept here, so a changed option
// counts from the next call on.
QString TSMainDocumentHost::CustomFilesFolder() const { return FMainForm.UserPrefs().FilePrefs.CustomFilesFolder(); }

bool TSMainDocumentHost::ShowCustomFilePath() const {
  return FMainForm.UserPrefs().FilePrefs.Options.Contains(TSFilePrefsOption::fpoShowCustomFilePath);
}

bool TSMainDocumentHost::AddDatamartDescription() const {
  return FMainForm.UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoAddDatamartDescription);
}

bool TSMainDocumentHost::NotifyProtections() const {
  return FMainForm.UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoNotifyProtections);
}

// Takes out the very option that NotifyProtections tests, so that method answers false afterwards.
void TSMainDocumentHost::ClearNotifyProtections() {
  FMainForm.UserPrefs().GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoNotifyProtections);
}

bool TSMainDocumentHost::IsFavorite(const QString& AFilePath) const {
  // Favorites are looked up with the file path as the item's code.
  return FMainForm.UserPrefs().FavoritesRoot.CustomTreeItemByCode(AFilePath) != nullptr;
}

QList<TSDatawarehouse*> TSMainDocumentHost::Datawarehouses() const {
  QList<TSDatawarehouse*> result;
  const TSRepositoryList& list = FMainForm.Repository().Datawarehouses;
  // The cast is unchecked, so the repository's list may hold nothing but data warehouses. The
  // result is a new list of pointers to the repository's own objects.
  for (int i = 0; i < list.Count(); ++i) result << static_cast<TSDatawarehouse*>(list.Item(i));
  return result;
}

bool TSMainDocumentHost::OpenObjectRefInputForm(const QString& ACode, TSRepositoryList& AList,
                                                TSRepositoryObject* ACurrent, bool AForceInput,
                                                TSRepositoryObject*& AObject) {
  // The leading :: is needed: without it the name finds this method, which takes the same
  // arguments and would call itself without end.
  return ::OpenObjectRefInputForm(ACode, AList, ACurrent, AForceInput, AObject);
}

TSRepositoryList* TSMainDocumentHost::DatawarehouseList() const { return &FMainForm.Repository().Datawarehouses; }

bool TSMainDocumentHost::OpenDatawarehouse(TSDatawarehouse* ADatawarehouse, const QString& AUserCode,
                                           const QString& APassword) {
  if (!ADatawarehouse) return false;
  // An empty user code skips both the user check and the credentials, and the data warehouse opens
  // with what its connection already holds.
  if (!AUserCode.isEmpty()) {
    if (ADatawarehouse->States.Contains(TSObjectState::osOpened)) {
      const TSUser* user = ADatawarehouse->GetLoginUser();
      // An open data warehouse keeps its login, so the document's user must match it. Case is
      // ignored: "ANNA" matches "anna". Having no login user counts as a mismatch.
      if (!user || user->GetCode().compare(AUserCode, Qt::CaseInsensitive) != 0) {
        NotifyEvent(9457, {ADatawarehouse->GetCode()});
        return false;
      }
    } else {
      // The credentials must be in place before OpenWaiting, which does the opening.
      ADatawarehouse->Connection->Credentials.UserCode = AUserCode;
      ADatawarehouse->Connection->Credentials.Password = APassword;
    }
  }
  return OpenWaiting(*ADatawarehouse);
}

TSRepositoryList* TSMainDocumentHost::PlaygroundDatamarts(TSDatawarehouse* ADatawarehouse) const {
  return ADatawarehouse ? &ADatawarehouse->PlaygroundDatamarts : nullptr;
}

bool TSMainDocumentHost::OpenDatamart(TSDatamart* ADatamart) {
  if (!ADatamart) return false;
  const QString code = ADatamart->GetCode();
  const TSDatawarehouse* datawarehouse = ADatamart->GetDatawarehouse();
  // Without a data warehouse the user counts as a reader, which refuses a datamart still in test.
  const TSUserKind kind = datawarehouse ? datawarehouse->GetLoginUserKind() : TSUserKind::ukReader;
  const bool tester = kind == TSUserKind::ukDesigner || kind == TSUserKind::ukManager ||
                      kind == TSUserKind::ukAdministrator;
  // 0 means no refusal. The order of the chain matters, because its last two conditions do the
  // opening: a reader on a dsTest datamart gets 9420 and nothing is opened. The database is tried
  // only once the datamart is open, and a datamart without one passes.
  int refusal = 0;
  if (ADatamart->States.Contains(TSObjectState::osInvalid))
    refusal = 9400;
  else if (ADatamart->State == TSDatamartState::dsDisabled || (ADatamart->State == TSDatamartState::dsTest && !tester))
    refusal = 9420;
  else if (!ADatamart->PlayGroundGrant)
    refusal = 9452;
  else if (!OpenWaiting(*ADatamart))
    refusal = 9356;
  else if (ADatamart->Database && !ADatamart->Database->Open())
    refusal = 9503;
  if (refusal == 0) return true;
  NotifyEvent(refusal, {code});
  return false;
}

TSUser* TSMainDocumentHost::PlaygroundUser(TSDatawarehouse* ADatawarehouse) const {
  return ADatawarehouse ? ADatawarehouse->GetPlaygroundUser() : nullptr;
}

TSUserKind TSMainDocumentHost::PlaygroundUserKind(TSDatawarehouse* ADatawarehouse) const {
  // No playground user gives ukReader. OpenDatamart judges by the login user's kind instead.
  const TSUser* user = PlaygroundUser(ADatawarehouse);
  return user ? user->Kind : TSUserKind::ukReader;
}

bool TSMainDocumentHost::HasPermission(TSDatawarehouse* ADatawarehouse, TSPermission APermission) const {
  return ADatawarehouse && ADatawarehouse->HasPermission(APermission);
}

bool TSMainDocumentHost::HasRightOn(TSDatamart* ADatamart, TSRepositoryObject* AObject) const {
  // A datamart without a grant gives no right on any object; OpenDatamart refuses such a datamart
  // with 9452.
  return ADatamart && ADatamart->PlayGroundGrant && ADatamart->PlayGroundGrant->HasRightOn(AObject);
}

bool TSMainDocumentHost::OffersReportKind(TSDatawarehouse* ADatawarehouse, TSReportKind AKind) const {
  Q_UNUSED(ADatawarehouse);
  // The kinds come from a static method, so the answer is the same for every data warehouse, null
  // included.
  return TSDatawarehouse::GetReportKinds().Contains(AKind);
}

void TSMainDocumentHost::UpdateBar() { NotifyUpdateBar(false); }

bool TSMainDocumentHost::InputFilePassword(const std::function<bool(const QString& APassword)>& ACheck) {
  TfrmFilePassword form(&FMainForm);
  // Any result other than mrOk counts as no password given.
  return form.Open(ACheck) == TSModalResult::mrOk;
}

bool TSMainQueryPrefs::ResetLevelEntities() const {
  return FMainForm.UserPrefs().QueryPrefs.Options.Contains(TSQueryPrefsOption::qpoResetLevelEntities);
}

// Reads the same option as TSMainDocumentHost::AddDatamartDescription, so the query model and the
// document files agree. Change both together.
bool TSMainQueryPrefs::AddDatamartDescription() const {
  return FMainForm.UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoAddDatamartDescription);
}
