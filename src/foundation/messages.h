// Numbered messages: every notice, question, warning and error of the program.
//
// A caller names a message by number and passes the texts for its placeholders.
// The service finds the text in the catalogue (messages.txt), picks the kind of
// dialog from the number, splits the "§" markup, shows it at once or at the next
// idle turn, and returns the answer. The dialog itself is drawn by whatever
// TSMessageUI is installed: the GUI's message box, or a script in tests.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

#include "foundation/types.h"

// Results of a login or access check; a refusal shows message 9700 + ordinal.
TS_ENUM(TSValidateResult,
        vrSuccess = 0, vrInvalidDatawarehouseFile = 1, vrDatawarehouseFileNotFound = 4,
        vrGenericError = 5, vrInvalidConnectionMode = 15, vrInvalidLogin = 16, vrNoDatamarts = 18,
        vrRemoteAccessNotAllowed = 20, vrUserDisabled = 26, vrUserNotGranted = 27,
        vrUserInteractiveLoginDisabled = 32, vrInvalidPassword = 33, vrVersionNotCompatible = 40,
        vrInvalidLoginWarning = 41, vrTooManyInvalidLogin = 42)

// Message-box flags and answers, with the values the saved answers and callers use.
namespace TSMsgFlag {
inline constexpr int OK = 0x00;
inline constexpr int OKCancel = 0x01;
inline constexpr int AbortRetryIgnore = 0x02;
inline constexpr int YesNoCancel = 0x03;
inline constexpr int YesNo = 0x04;
inline constexpr int RetryCancel = 0x05;
inline constexpr int ButtonMask = 0x0F;
inline constexpr int IconError = 0x10;
inline constexpr int IconQuestion = 0x20;
inline constexpr int IconWarning = 0x30;
inline constexpr int IconInformation = 0x40;
inline constexpr int IconMask = 0xF0;
}  // namespace TSMsgFlag

namespace TSMsgAnswer {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int Close = 8;
inline constexpr int NoToAll = 13;
inline constexpr int YesToAll = 14;
}  // namespace TSMsgAnswer

// The answer-to-all state of a series of questions about many documents: 0 normally,
// AnswerToAllSeries while the user may answer for all, then Yes or No once they did.
inline constexpr int AnswerToAllSeries = 12;
int AnswerToAllMode();
void SetAnswerToAllMode(int AMode);

// Raised to cancel a task; the message service stays silent about it.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Number of the fallback text, shown when a text is missing or cannot be formatted.
inline constexpr int FallbackMessageId = 6000;

// A message as queued for the next idle turn.
struct TSMsgBoxItem {
  QString ExpandedText;
  int Flags = 0;
  QString Text;
  QString VerificationText;
};

// One button of a dialog: its caption (with "&" accelerator) and the answer it gives.
struct TSMsgButton {
  QString Caption;
  int Answer = 0;
};

// What the dialog must show; the service has already chosen buttons and icon.
struct TSMsgBoxRequest {
  QString Caption;           // the product name
  QString Text;
  QString ExpandedText;
  QString VerificationText;  // caption of the check box, empty for none
  int Icon = 0;              // one of the TSMsgFlag icon values, 0 for none
  QList<TSMsgButton> Buttons;
};

// The dialog's result: the answer of the pressed button, and the check box state.
struct TSMsgBoxResult {
  int Answer = TSMsgAnswer::Cancel;
  bool Checked = false;
};

// What the message service needs of the user interface.
class TSMessageUI {
 public:
  virtual ~TSMessageUI() = default;
  virtual TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) = 0;
  // Panel 1 of the main window's status bar.
  virtual void SetStatusText(const QString& AText) = 0;
  virtual void SetClipboardText(const QString& AText) = 0;
  virtual void Beep() {}
  // Called, from any thread, when a message was queued for the next idle turn; the
  // GUI arms its idle handler, which calls DrainDeferredMessages on its own thread.
  virtual void MessagesQueued() {}
};

// Installs the interface the service talks to (not owned); nullptr for none, in which
// case dialogs answer Cancel (or OK for OK-only messages) and status texts go nowhere.
void SetMessageUI(TSMessageUI* AUI);
TSMessageUI* MessageUI();

// The raw catalogue text of a message, empty when the catalogue has none.
QString CatalogueText(int AId);

// The text of a message, formatted with AArgs when there are any (placeholders %s,
// %d, %%); a missing or unformattable text gives the fallback text. With AEscape,
// line feeds become "\n" and apostrophes "\'".
QString GetEventMessage(int AId, const QStringList& AArgs = {}, bool AEscape = false);
TSEventKind GetEventKind(int AId);

// Shows a message and returns the answer (deferred plain messages answer OK at once).
int NotifyEvent(int AId, const QStringList& AArgs = {}, bool ADefer = true);
int ShowEventMessage(int AId, const QStringList& AArgs = {}, bool ADefer = true);
// Shows AText (with its markup) as message AId is shown: kind, buttons, error line, deferral.
int ShowEventText(int AId, const QString& AText, bool ADefer = true);

// The parts of a message text: "§main§§details§§§more details§§§§check box".
struct TSMessageMarkup {
  QString Text, Details, Verification;
};
TSMessageMarkup SplitMessageMarkup(const QString& AText);

// Shows one dialog now; a ticked check box negates the answer.
int ShowMessageBox(const QString& AText, const QString& AExpandedText, const QString& AVerificationText,
                   int AFlags);
// Reports an unexpected failure as message 9002 (class name and text); deferred.
// An EAbort is silent.
void NotifyException(const QString& AClassName, const QString& AMessage);
void NotifyException(const std::exception& AException);
// Shows message 9700 + the code, with the access argument when one is set; a code
// without a message of its own shows the generic refusal 9954 with the code.
void NotifyAccessError(TSValidateResult AResult, bool ADefer = true);
void SetAccessArgument(const QString& AText);
QString AccessArgument();

void NotifyStatus(int AId, const QStringList& AArgs = {});
void NotifyReady();
void BeginWait();
void EndWait();

// Incremented for every message that passes through the service, shown or queued.
int ShownMessageCount();

// Shows the queued messages, in order, outside the queue's lock; a nested call while
// they are being shown does nothing (the outer call picks up what was queued since).
void DrainDeferredMessages();
int DeferredMessageCount();
