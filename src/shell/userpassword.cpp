// The password and connect-as dialogs.
#include "shell/userpassword.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "gui/virtualtree.h"
#include "repository/datawarehouse.h"
#include "repository/user.h"
#include "shell/login.h"

namespace {

// Two input dialogs, both laid out in their constructors and run through Open. The password dialog
// has three masked fields, made alike by this helper with a limit of 20 characters, and Open
// decides whether the current password is asked for and where the focus starts. The user dialog
// fills a tree whose nodes carry the user pointer in Data; SelectedUser reads it back, and the
// check, the modal result and the final apply all go through it.
TSButtonEdit* NewPasswordEdit(QWidget* AParent, const char* AName) {
  auto* edit = new TSButtonEdit(AParent);
  edit->setObjectName(QString::fromLatin1(AName));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(20);
  return edit;
}

}  // namespace

// ---- password --------------------------------------------------------------------------------------

TfrmUserPassword::TfrmUserPassword(QWidget* AParent) : TfrmInputForm(AParent) {
  setWindowTitle(QStringLiteral("Modifica password"));
  setProperty("helpContext", 6400);
  SetBorderStyle(TSBorderStyle::bsDialog);
  auto* layout = new QFormLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  lblCurrent = new QLabel(QStringLiteral("&Password corrente:"), ClientArea());
  txtCurrent = NewPasswordEdit(ClientArea(), "txtCurrent");
  lblNew = new QLabel(QStringLiteral("&Nuova password:"), ClientArea());
  txtNew = NewPasswordEdit(ClientArea(), "txtNew");
  lblConfirm = new QLabel(QStringLiteral("&Conferma password:"), ClientArea());
  txtConfirm = NewPasswordEdit(ClientArea(), "txtConfirm");
  lblCurrent->setBuddy(txtCurrent);
  lblNew->setBuddy(txtNew);
  lblConfirm->setBuddy(txtConfirm);
  layout->addRow(lblCurrent, txtCurrent);
  layout->addRow(lblNew, txtNew);
  layout->addRow(lblConfirm, txtConfirm);
}

int TfrmUserPassword::Open(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus) {
  FShowCurrentPassword = AAskCurrent;
  // An empty caption leaves the title as it is, which on a first call is the plain one from the
  // constructor.
  if (!AUserCaption.isEmpty()) setWindowTitle(QStringLiteral("Modifica password - ") + AUserCaption);
  // The hidden row leaves no gap: the form layout closes it.
  lblCurrent->setVisible(AAskCurrent);
  txtCurrent->setVisible(AAskCurrent);
  // A request for the current password counts only while its row is shown. With pwfCurrentPassword
  // and AAskCurrent false, the focus falls through to txtNew.
  TSButtonEdit* focus = AFocus == TSPasswordField::pwfCurrentPassword && AAskCurrent ? txtCurrent
                        : AFocus == TSPasswordField::pwfConfirmation               ? txtConfirm
                                                                                   : txtNew;
  focus->setFocus();
  focus->selectAll();
  UpdateLayout();
  return RunShellDialog(*this);
}

void TfrmUserPassword::UpdateLayout() {
  // Open calls this after setting the row's visibility, so the size hint fits the two or three
  // rows on show. The height is then pinned to that hint and cannot be dragged.
  adjustSize();
  setFixedHeight(sizeHint().height());
}

// ---- connect as ------------------------------------------------------------------------------------

TfrmPlayGroundUser::TfrmPlayGroundUser(QWidget* AParent) : TfrmInputForm(AParent) {
  setWindowTitle(QStringLiteral("Connetti come"));
  setProperty("helpContext", 100600);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  vtvUsers = new TSVirtualTree(ClientArea());
  vtvUsers->setObjectName(QStringLiteral("vtvUsers"));
  vtvUsers->Model().SetColumns({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
  vtvUsers->setSelectionMode(QAbstractItemView::SingleSelection);
  vtvUsers->setRootIsDecorated(false);
  // Without a node the double click is left unhandled; on a user it takes the same path as OK.
  vtvUsers->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    if (!ANode) return;
    AHandled = true;
    pbOkClick();
  };
  cbKeepWorkArea = new QCheckBox(QStringLiteral("Conserva area di lavoro"), ClientArea());
  layout->addWidget(vtvUsers, 1);
  layout->addWidget(cbKeepWorkArea);
}

// A local static returned by reference: Open reads it and InternalApply writes it through the same
// call. It starts as false and belongs to no dialog instance.
bool& TfrmPlayGroundUser::KeepWorkArea() {
  static bool keep = false;
  return keep;
}

int TfrmPlayGroundUser::Open(TSDatawarehouse& ADatawarehouse, TSUser* ACurrentUser) {
  FCurrentUser = ACurrentUser;
  vtvUsers->setUpdatesEnabled(false);
  vtvUsers->Clear();
  // Stays null when there is no user manager or the current user is not in its list; the code
  // below then selects nothing.
  TSVirtualNode* focused = nullptr;
  if (ADatawarehouse.UserManager)
    for (TSObject* object : ADatawarehouse.UserManager->Users) {
      auto* user = static_cast<TSUser*>(object);
      TSVirtualNode* node = vtvUsers->AddChild(nullptr, {user->GetCaption(), user->GetDescription()});
      node->ImageIndex = user->GetImageIndex();
      // The pointer is stored as void*, so SelectedUser must cast it back to exactly TSUser*. The
      // node does not own the user, who has to live as long as the list is in use.
      node->Data = QVariant::fromValue<void*>(user);
      if (user == ACurrentUser) focused = node;
    }
  vtvUsers->setUpdatesEnabled(true);
  if (focused) {
    vtvUsers->SetSelected(focused, true);
    vtvUsers->setCurrentIndex(vtvUsers->Model().IndexOf(focused));
  }
  vtvUsers->AdjustColumnsWidth();
  vtvUsers->UpdateSort();
  SetCheckedSilent(cbKeepWorkArea, KeepWorkArea());
  return RunShellDialog(*this);
}

// Gives null unless exactly one node is selected.
TSUser* TfrmPlayGroundUser::SelectedUser() const {
  const QList<TSVirtualNode*> selected = vtvUsers->SelectedNodes();
  return selected.size() == 1 ? static_cast<TSUser*>(selected.constFirst()->Data.value<void*>()) : nullptr;
}

// Choosing the user already in effect gives mrIgnore, so a caller can tell an unchanged choice
// from a real switch. Users are compared by pointer.
int TfrmPlayGroundUser::GetOkModalResult() {
  return SelectedUser() == FCurrentUser ? TSModalResult::mrIgnore : TSModalResult::mrOk;
}

bool TfrmPlayGroundUser::CheckData() {
  if (SelectedUser()) return true;
  NotifyControlMessage(vtvUsers, 9877);
  return false;
}

// The choice and the box are written back only here; until then PlayGroundUser and the remembered
// box keep their earlier values.
void TfrmPlayGroundUser::InternalApply() {
  PlayGroundUser = SelectedUser();
  KeepWorkArea() = cbKeepWorkArea->isChecked();
}
