// The login and the password change: the questions their dialogs ask (the GUI implements
// them, tests script them) and the steps taken with the answers.
#pragma once

#include <QString>

#include <functional>

#include "foundation/enumeration.h"

class TSUser;

// The fields of the password dialog, to select the one a refusal concerns.
TS_ENUM(TSPasswordField,
        pwfCurrentPassword, pwfNewPassword, pwfConfirmation)

class TSLoginUI {
 public:
  virtual ~TSLoginUI() = default;
  // The login dialog of a data warehouse (ACaption): the user code, shown prefilled, and the
  // password. False when the user cancels.
  virtual bool InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) = 0;
  // The password dialog of a user (AUserCaption): the current password, asked only when
  // AAskCurrent, the new password and its confirmation, all shown empty; AFocus is the
  // field to select. False when the user cancels.
  virtual bool InputNewPassword(const QString& AUserCaption, bool AAskCurrent, TSPasswordField AFocus,
                                QString& ACurrentPassword, QString& ANewPassword1, QString& ANewPassword2) = 0;
};

// Installs the dialogs (not owned); without them every question counts as cancelled.
void SetLoginUI(TSLoginUI* AUI);
TSLoginUI* LoginUI();

// The check the login dialog runs on OK: puts the typed credentials in place and validates
// them (the data warehouse's login without an account, or the remote login). Answers the
// access code, 0 granting access with AUser the user logged in; a refusal that names a file
// sets it with SetAccessArgument.
using TSLoginCheck = std::function<int(const QString& AUserCode, const QString& APassword, TSUser*& AUser)>;

// The login dialog: asks until the check grants access, showing each refusal (9700 + code);
// only a wrong user or password (16) or a user whose interactive login is disabled (32)
// asks again, any other refusal cancels. When the user's password must change it then
// shows why and the password dialog, and lets the user in only after the change (a
// cancelled change cancels the login).
// Records the user's first completed access and shows status text 6501 with the caption.
// Answers 1 (OK), or 2 when the user cancelled.
int OpenLoginForm(const QString& ACaption, const QString& AUserCode, const TSLoginCheck& ACheck);

// The password dialog: asks until a valid change is stored or the user cancels (false).
// With AAskCurrent the user types the current password and message 6065 confirms the
// change; otherwise ACurrentPassword is what the user just logged in with.
bool OpenPasswordForm(TSUser& AUser, bool AAskCurrent, const QString& ACurrentPassword = {});
