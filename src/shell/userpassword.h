// TfrmUserPassword, the dialog that asks for a new password (and the current one when the
// user changes it by choice), and TfrmPlayGroundUser, the choice of the user whose rights
// a data warehouse is shown with ("Connetti come").
#pragma once

#include "gui/dialogform.h"
#include "repository/login.h"

class QCheckBox;
class QLabel;
class TSButtonEdit;
class TSDatawarehouse;
class TSUser;
class TSVirtualTree;

class TfrmUserPassword : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmUserPassword(QWidget* AParent = nullptr);

  QLabel* lblCurrent = nullptr;
  TSButtonEdit* txtCurrent = nullptr;
  QLabel* lblNew = nullptr;
  TSButtonEdit* txtNew = nullptr;
  QLabel* lblConfirm = nullptr;
  TSButtonEdit* txtConfirm = nullptr;

  // Shows the dialog for AUserCaption; without AAskCurrent the current password's row is
  // hidden (the login just checked it). AFocus is the field to correct.
  int Open(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus);
  bool NeedsApplication() override { return false; }
  bool UsesWaitCursor() const override { return true; }
  void UpdateLayout() override;

 private:
  bool FShowCurrentPassword = true;
};

class TfrmPlayGroundUser : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmPlayGroundUser(QWidget* AParent = nullptr);

  TSVirtualTree* vtvUsers = nullptr;
  QCheckBox* cbKeepWorkArea = nullptr;
  // The chosen user.
  TSUser* PlayGroundUser = nullptr;

  // Lists the users of the data warehouse with ACurrentUser, the user it is shown with now,
  // focused.
  int Open(TSDatawarehouse& ADatawarehouse, TSUser* ACurrentUser);
  int GetOkModalResult() override;
  bool CheckData() override;
  void InternalApply() override;
  bool NeedsApplication() override { return false; }

  // Whether the open documents stay open across the switch; kept for the whole process.
  static bool& KeepWorkArea();

 private:
  TSUser* SelectedUser() const;

  TSUser* FCurrentUser = nullptr;
};
