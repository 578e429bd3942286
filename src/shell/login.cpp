// The login and connection-mode dialogs, the remembered users and modes, and the model's
// questions answered with the shell's dialogs.
#include "shell/login.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "platform/registry.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/user.h"
#include "shell/userpassword.h"

namespace {

// Kept in a function-local static, which exists from the first call on; an empty function stands
// for no script.
std::function<void(TfrmDialogForm&)>& Script() {
  static std::function<void(TfrmDialogForm&)> script;
  return script;
}

QString& DemoPassword() {
  static QString password;
  return password;
}

// Drops one "@" wherever it stands and leaves later ones: "@rossi" becomes "rossi", "a@b@c"
// becomes "ab@c", and a text without one comes back unchanged.
QString WithoutFirstAt(QString AText) {
  const int at = AText.indexOf(u'@');
  if (at >= 0) AText.remove(at, 1);
  return AText;
}

TSButtonEdit* PasswordEdit(QWidget* AParent) {
  auto* edit = new TSButtonEdit(AParent);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(20);
  return edit;
}

}  // namespace

void SetShellDialogScript(std::function<void(TfrmDialogForm&)> AScript) { Script() = std::move(AScript); }

// Either way the caller gets a modal result. With a script nothing blocks: the form is shown, the
// script acts on it and the result is read as soon as it returns, so a script that closes nothing
// yields mrNone.
int RunShellDialog(TfrmDialogForm& AForm) {
  if (!Script()) return AForm.ShowModal();
  // Clears what an earlier showing may have left, which would otherwise be read as this one's
  // answer.
  AForm.setResult(TSModalResult::mrNone);
  AForm.show();
  Script()(AForm);
  return AForm.result();
}

// ---- login dialog ----------------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget* AParent) : TfrmInputForm(AParent) {
  setWindowTitle(QStringLiteral("Login"));
  setProperty("helpContext", 200);
  SetBorderStyle(TSBorderStyle::bsDialog);
  auto* layout = new QFormLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  lblUserCode = new QLabel(QStringLiteral("&Utente:"), ClientArea());
  txtUserCode = new QLineEdit(ClientArea());
  txtUserCode->setObjectName(QStringLiteral("txtUserCode"));
  txtUserCode->setMaxLength(20);
  lblUserCode->setBuddy(txtUserCode);
  lblPassword = new QLabel(QStringLiteral("&Password:"), ClientArea());
  txtPassword = PasswordEdit(ClientArea());
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  lblPassword->setBuddy(txtPassword);
  layout->addRow(lblUserCode, txtUserCode);
  layout->addRow(lblPassword, txtPassword);
}

int TfrmLogin::Open(const QString& ACaption, const QString& AUserCode, const QString& APassword) {
  setWindowTitle(QStringLiteral("Login a ") + ACaption);
  txtUserCode->setText(AUserCode);
  txtPassword->setText(APassword);
  (AUserCode.isEmpty() ? static_cast<QWidget*>(txtUserCode) : txtPassword)->setFocus();
  return RunShellDialog(*this);
}

// The user code alone is required; an empty password is let through for the login check to judge.
bool TfrmLogin::CheckData() { return CheckControlText(txtUserCode, TSCheckFlag::Required); }

// ---- connection mode ----------------------------------------------------------------------------

TfrmConnectionModeInput::TfrmConnectionModeInput(QWidget* AParent) : TfrmInputForm(AParent) {
  setWindowTitle(QStringLiteral("Seleziona modalità di accesso"));
  setProperty("helpContext", 6300);
  SetBorderStyle(TSBorderStyle::bsDialog);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  rbLocal = new QRadioButton(QStringLiteral("Accesso locale"), ClientArea());
  rbSocket = new QRadioButton(QStringLiteral("Accesso remoto"), ClientArea());
  layout->addWidget(rbLocal);
  layout->addWidget(rbSocket);
}

// Starts from local access and moves to remote when the stored value is exactly 1. A missing key,
// a missing value or another number such as 0 leaves local access chosen.
int TfrmConnectionModeInput::Open(const QString& ADatawarehouseCode) {
  FDatawarehouseCode = ADatawarehouseCode;
  rbLocal->setChecked(true);
  TSRegistry registry;
  // The tests run left to right: the value is read once the key is open and the value is known to
  // exist.
  if (!ADatawarehouseCode.isEmpty() &&
      registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkConnectionModes)) &&
      registry.ValueExists(ADatawarehouseCode) && registry.ReadInteger(ADatawarehouseCode) == 1)
    rbSocket->setChecked(true);
  return RunShellDialog(*this);
}

// ConnectionMode is set before the early return, so the caller gets its answer even when there is
// no code to remember it under. The number written, 1 for remote and 0 for local, is the one Open
// reads back.
void TfrmConnectionModeInput::InternalApply() {
  ConnectionMode = rbLocal->isChecked() ? TSConnectionMode::cmLan : TSConnectionMode::cmSocket;
  if (FDatawarehouseCode.isEmpty()) return;
  TSRegistry registry;
  // A store that cannot be written only means the question comes back unanswered.
  if (registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkConnectionModes), true))
    registry.WriteInteger(FDatawarehouseCode, ConnectionMode == TSConnectionMode::cmSocket ? 1 : 0);
}

// ---- remembered users and the login routine ------------------------------------------------------

QString RememberedLoginUser(const QString& ADatawarehouseCode) {
  TSRegistry registry;
  if (!registry.OpenKeyReadOnly(Product().RegistryKey(TSProductRegistryKey::prkLogins)) ||
      !registry.ValueExists(ADatawarehouseCode))
    return {};
  // The caption was stored whole by RememberLoginUser; the "@" goes when it is read.
  return WithoutFirstAt(registry.ReadString(ADatawarehouseCode));
}

// A key that cannot be opened is passed over in silence: the login stands, and just the proposal
// for the next one is not renewed.
void RememberLoginUser(const QString& ADatawarehouseCode, const QString& AUserCaption) {
  TSRegistry registry;
  if (registry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkLogins), true))
    registry.WriteString(ADatawarehouseCode, AUserCaption);
}

void SetDemoAdminPassword(const QString& APassword) { DemoPassword() = APassword; }

// Chooses the user to propose, wraps ACheck so that the connection's credentials follow each
// attempt, and leaves the asking to the overload that takes a caption. The proposed password takes
// a side road: it waits in ShellLoginUI until InputLogin takes it.
int OpenLoginForm(TSDatawarehouse& ADatawarehouse, TSConnection& AConnection, const TSLoginCheck& ACheck) {
  TSWaitScope wait(true);
  const QString code = ADatawarehouse.GetCode();
  QString userCode;
  // Emptied here and again after the asking, so a password proposed for the demo cannot turn up in
  // the login of another data warehouse, even when no dialog took it.
  ShellLoginUI().ProposedPassword.clear();
  if (!AConnection.Credentials.UserCode.isEmpty()) {
    userCode = WithoutFirstAt(AConnection.Credentials.UserCode);
  } else if (ADatawarehouse.IsDemo) {
    userCode = QStringLiteral("Admin");
    ShellLoginUI().ProposedPassword = DemoPassword();
  } else {
    userCode = RememberedLoginUser(code);
  }
  TSUser* loggedIn = nullptr;
  // The credentials are set before ACheck runs, so the check finds the attempt in the connection
  // as well as in its arguments.
  const auto check = [&](const QString& AUserCode, const QString& APassword, TSUser*& AUser) {
    AConnection.Credentials.UserCode = AUserCode;
    AConnection.Credentials.Password = APassword;
    const int result = ACheck(AUserCode, APassword, AUser);
    // A result of 0 without a user counts as refused too.
    if (result != 0 || !AUser) {
      // A refused entry leaves nothing behind in the connection.
      AConnection.Credentials.UserCode.clear();
      AConnection.Credentials.Password.clear();
    }
    // Follows the latest attempt: a refusal sets it back to null.
    loggedIn = result == 0 ? AUser : nullptr;
    return result;
  };
  const QString description = ADatawarehouse.GetDescription();
  const int result = OpenLoginForm(description.isEmpty() ? ADatawarehouse.GetCaption() : description, userCode, check);
  ShellLoginUI().ProposedPassword.clear();
  // OK from the asking is not enough; without a user from the last check the answer is Cancel.
  if (result != TSMsgAnswer::OK || !loggedIn) return TSMsgAnswer::Cancel;
  // A Windows user is remembered over cmSocket but not over local access; other users are
  // remembered either way, unless the data warehouse is the demo.
  if (!ADatawarehouse.IsDemo &&
      (!loggedIn->IsWinUser() || AConnection.ConnectionMode() == TSConnectionMode::cmSocket))
    RememberLoginUser(code, loggedIn->GetCaption());
  return TSMsgAnswer::OK;
}

// ---- the model's questions ------------------------------------------------------------------------

bool TSShellLoginUI::InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) {
  TfrmLogin form;
  // Read and emptied in one step, so when a refused login asks again the password field starts
  // blank.
  const QString proposed = std::exchange(ProposedPassword, QString());
  // On cancel the caller's user code and password stay as they were.
  if (form.Open(ACaption, AUserCode, proposed) != TSModalResult::mrOk) return false;
  AUserCode = form.txtUserCode->text();
  APassword = form.txtPassword->text();
  return true;
}

bool TSShellLoginUI::InputNewPassword(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus,
                                      QString& ACurrentPassword, QString& ANewPassword1, QString& ANewPassword2) {
  TfrmUserPassword form;
  // The three passwords are handed back after OK alone; otherwise the caller's strings are
  // untouched.
  if (form.Open(AUserCaption, AAskCurrent, AFocus) != TSModalResult::mrOk) return false;
  ACurrentPassword = form.txtCurrent->text();
  ANewPassword1 = form.txtNew->text();
  ANewPassword2 = form.txtConfirm->text();
  return true;
}

bool TSShellLoginUI::InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) {
  TfrmConnectionModeInput form;
  // Without a data warehouse the code is empty, so the dialog proposes local access and remembers
  // nothing.
  if (form.Open(ADatawarehouse ? ADatawarehouse->GetCode() : QString()) != TSModalResult::mrOk) return false;
  AMode = form.ConnectionMode;
  return true;
}

// The reader is installed at each call made while an application exists, not just at the first,
// which may come before there is one. InstallBreakKeyReader therefore has to bear being called
// repeatedly.
TSShellLoginUI& ShellLoginUI() {
  static TSShellLoginUI ui;
  // The break key's reader follows the GUI thread's focus; the break watcher's thread only
  // reads it.
  if (qApp) InstallBreakKeyReader();
  return ui;
}
