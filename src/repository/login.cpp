// The login and password dialogs' steps: checks, refusals, the forced password change.
#include "repository/login.h"

#include "foundation/messages.h"
#include "repository/loginsecret.h"
#include "repository/user.h"

namespace {

TSLoginUI* GLoginUI = nullptr;

// The field to correct after a refused password change.
TSPasswordField RefusedField(int AEventId) {
  switch (AEventId) {
    case 9892:
      return TSPasswordField::pwfCurrentPassword;
    case 9893:
      return TSPasswordField::pwfConfirmation;
    default:
      return TSPasswordField::pwfNewPassword;
  }
}

}  // namespace

void SetLoginUI(TSLoginUI* AUI) { GLoginUI = AUI; }
TSLoginUI* LoginUI() { return GLoginUI; }

bool OpenPasswordForm(TSUser& AUser, bool AAskCurrent, const QString& ACurrentPassword) {
  const TSUserManager* userManager = AUser.GetUserManager();
  if (!userManager) return false;
  TSPasswordField focus = AAskCurrent ? TSPasswordField::pwfCurrentPassword : TSPasswordField::pwfNewPassword;
  for (;;) {
    QString currentPassword, newPassword1, newPassword2;
    if (!GLoginUI || !GLoginUI->InputNewPassword(AUser.GetCaption(), AAskCurrent, focus, currentPassword,
                                                 newPassword1, newPassword2))
      return false;
    if (!AAskCurrent) currentPassword = ACurrentPassword;
    int eventId = 0;
    if (!userManager->CheckNewPassword(&AUser, currentPassword, newPassword1, newPassword2, eventId)) {
      NotifyEvent(eventId, {}, false);
      // An account user has no password of ours to change: asking again cannot help.
      if (eventId == 9891) return false;
      focus = RefusedField(eventId);
      continue;
    }
    const int result = AUser.ChangePassword(newPassword1);
    if (result == UserStoreSuccess) {
      if (AAskCurrent) NotifyEvent(6065);
      return true;
    }
    NotifyEvent(result == UserStoreUnknownUser ? 9022 : 9023, {}, false);
    focus = TSPasswordField::pwfNewPassword;
  }
}

int OpenLoginForm(const QString& ACaption, const QString& AUserCode, const TSLoginCheck& ACheck) {
  QString userCode = AUserCode;
  for (;;) {
    QString password;
    if (!GLoginUI || !GLoginUI->InputLogin(ACaption, userCode, password)) return TSMsgAnswer::Cancel;
    SetAccessArgument({});
    TSUser* user = nullptr;
    if (int code = ACheck(userCode, password, user); code != 0 || !user) {
      if (code == 0) code = Ord(TSValidateResult::vrInvalidLogin);
      NotifyAccessError(TSValidateResult(code), false);
      // Typing again can only help a wrong user or password, or a user who may log in
      // another way; any other refusal ends the login.
      if (code == Ord(TSValidateResult::vrInvalidLogin) || code == Ord(TSValidateResult::vrUserInteractiveLoginDisabled))
        continue;
      return TSMsgAnswer::Cancel;
    }
    // Texts shown later (the SQL trace) blank it out wherever it stands.
    RememberLoginSecret(password);
    if (const int reason = user->CheckPasswordValidity(); reason != 0) {
      NotifyEvent(reason, {}, false);
      if (!OpenPasswordForm(*user, false, password)) return TSMsgAnswer::Cancel;
    }
    // Not recording it only means the next login asks again.
    if (user->IsFirstAccess && !user->IsWinUser()) user->CompleteFirstAccess();
    NotifyStatus(6501, {ACaption});
    return TSMsgAnswer::OK;
  }
}
