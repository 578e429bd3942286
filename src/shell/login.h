// TfrmLogin, the dialog that asks for the user code and password of a data warehouse, and
// TfrmConnectionModeInput, the choice between local and remote access of a connection that
// allows both, remembered per data warehouse. Also OpenLoginForm for a data warehouse: the
// user it proposes and the user it remembers after a granted login.
#pragma once

#include <QString>

#include <functional>

#include "gui/dialogform.h"
#include "repository/dataaccessui.h"
#include "repository/login.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class TSButtonEdit;
class TSConnection;
class TSDatawarehouse;

class TfrmLogin : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmLogin(QWidget* AParent = nullptr);

  QLabel* lblUserCode = nullptr;
  QLineEdit* txtUserCode = nullptr;
  QLabel* lblPassword = nullptr;
  TSButtonEdit* txtPassword = nullptr;

  // Shows the dialog for the data warehouse ACaption with the proposed entries; the focus
  // goes to the password when a user code is proposed.
  int Open(const QString& ACaption, const QString& AUserCode, const QString& APassword);
  bool CheckData() override;
  bool NeedsApplication() override { return false; }
  bool UsesWaitCursor() const override { return true; }
};

class TfrmConnectionModeInput : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmConnectionModeInput(QWidget* AParent = nullptr);

  QRadioButton* rbLocal = nullptr;
  QRadioButton* rbSocket = nullptr;
  TSConnectionMode ConnectionMode = TSConnectionMode::cmLan;

  // Proposes the choice remembered for the data warehouse ADatawarehouseCode (none for an
  // empty code: local access).
  int Open(const QString& ADatawarehouseCode);
  void InternalApply() override;
  bool NeedsApplication() override { return false; }

 private:
  QString FDatawarehouseCode;
};

// The shell's dialogs drive the open dialog with this script in tests instead of a modal
// loop; empty for the modal loop.
void SetShellDialogScript(std::function<void(TfrmDialogForm& AForm)> AScript);
int RunShellDialog(TfrmDialogForm& AForm);

// The remembered user of a data warehouse, without its first "@"; empty when none.
QString RememberedLoginUser(const QString& ADatawarehouseCode);
// Remembers the user's caption as the last one of the data warehouse.
void RememberLoginUser(const QString& ADatawarehouseCode, const QString& AUserCaption);

// The password of the demo data warehouse's "Admin", a setting of the program that the
// demo's user store was made with; the login proposes it.
void SetDemoAdminPassword(const QString& APassword);

// The login of a data warehouse: proposes the user code already in the connection's
// credentials, "Admin" with its password for the demo, else the remembered user; asks
// until ACheck grants access or the user cancels (message 6501 on success); then remembers
// the user, except for the demo and for account users reached by local access. Answers 1
// (OK) or 2 (cancelled).
int OpenLoginForm(TSDatawarehouse& ADatawarehouse, TSConnection& AConnection, const TSLoginCheck& ACheck);

// The dialogs of the login and password change, and the connection-mode question, as the
// model asks for them.
class TSShellLoginUI : public TSLoginUI, public TSDataAccessUI {
 public:
  // The password the next login dialog shows (the demo's), used once.
  QString ProposedPassword;

  bool InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) override;
  bool InputNewPassword(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus,
                        QString& ACurrentPassword, QString& ANewPassword1, QString& ANewPassword2) override;
  bool InputConnectionMode(const TSDatawarehouse* ADatawarehouse, TSConnectionMode& AMode) override;

  // The keys, the command bars and the progress bar of remote transfers (dataaccesshooks.cpp).
  bool IsBreakKeyPressed() override;
  bool IsCtrlKeyPressed() override;
  void UpdateBars() override;
  void ShowProgressBar(qint64 AMax, int AMessageId) override;
  void SetProgressBarPosition(qint64 APosition) override;
  void HideProgressBar() override;

 private:
  // Positions over 2^31 reach the bar divided by this.
  qint64 FProgressScale = 1;
};
// Starts reading the break key for the break watcher: on X11 from the keyboard state of a
// display connection of its own against the window in front, else from the key events of
// the application. Called on the GUI thread once an application exists.
void InstallBreakKeyReader();
// The process-wide instance, installed by the program.
TSShellLoginUI& ShellLoginUI();
