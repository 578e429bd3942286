// A message interface for tests: records every dialog and status text, and
// answers dialogs from a queue of answers prepared in advance.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/messages.h"

namespace ulmaro::test {

class TSScriptedMessageUI : public TSMessageUI {
 public:
  // Installs itself as the message interface, and removes itself when destroyed.
  TSScriptedMessageUI();
  ~TSScriptedMessageUI() override;

  // Answers for the next dialogs, in order; without one, a dialog answers its first button.
  void QueueAnswer(int AAnswer, bool AChecked = false) { FAnswers.append({AAnswer, AChecked}); }

  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override;
  void SetStatusText(const QString& AText) override { StatusTexts << AText; }
  void SetClipboardText(const QString& AText) override { Clipboard = AText; }
  void MessagesQueued() override { ++QueuedSignals; }

  QList<TSMsgBoxRequest> Dialogs;
  // The texts of the dialogs shown so far, in order.
  QStringList DialogTexts() const {
    QStringList texts;
    for (const TSMsgBoxRequest& request : Dialogs) texts << request.Text;
    return texts;
  }
  // The main texts of the dialogs shown since the last call, without markup, once the
  // deferred messages have been shown too.
  QStringList TakeShownTexts() {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& request : Dialogs) texts << SplitMessageMarkup(request.Text).Text;
    Dialogs.clear();
    return texts;
  }
  QStringList StatusTexts;
  QString Clipboard;
  int QueuedSignals = 0;
  // Called while a dialog is "open", to act as a nested event loop would.
  std::function<void()> DuringDialog;

 private:
  QList<TSMsgBoxResult> FAnswers;
};

}  // namespace ulmaro::test
