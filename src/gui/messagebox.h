// The GUI of the numbered-message service: its dialog (main text, details, check box, the
// buttons the service chose), the status text of the main window, the clipboard, the
// bell and the idle turn that shows deferred messages; and the wait cursor.
#pragma once

#include <QMessageBox>

#include <atomic>
#include <memory>

#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/thread.h"

class QCheckBox;

// A built dialog with the answers of its buttons.
struct TSMessageBoxDialog {
  std::unique_ptr<QMessageBox> Box;
  QCheckBox* CheckBox = nullptr;  // owned by Box; nullptr without a check-box text
  QList<QPair<QAbstractButton*, int>> Answers;

  // The answer of the pressed button (Cancel when the dialog was closed otherwise).
  TSMsgBoxResult Result() const;
};

class TSMessageBoxUI : public TSMessageUI {
 public:
  TSMessageBoxUI() = default;
  ~TSMessageBoxUI() override = default;

  // The dialog for a request, not yet shown; Ctrl+C copies its texts to the clipboard.
  static TSMessageBoxDialog BuildDialog(const TSMsgBoxRequest& ARequest);
  // Main text and details as Ctrl+C puts them on the clipboard.
  static QString ClipboardText(const TSMsgBoxRequest& ARequest);

  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override;
  void SetStatusText(const QString& AText) override;
  void SetClipboardText(const QString& AText) override;
  void Beep() override;
  void MessagesQueued() override;

 private:
  std::atomic<bool> FDrainQueued{false};
};

// The wait cursor as an override cursor of the application.
class TSOverrideCursorUI : public TSCursorUI {
 public:
  ~TSOverrideCursorUI() override;
  void SetWaitCursor(bool AWait) override;
  bool Waiting() const { return FWaiting; }

 private:
  bool FWaiting = false;
};

// Asks the user before a link from data is opened (question 7190).
class TSLinkConfirmationUI : public TSShellConfirmation {
 public:
  bool ConfirmOpenLink(const QUrl& AUrl) override;
};

// Installs the three interfaces for the application (made once, kept for the process).
void InstallGuiMessageServices();
