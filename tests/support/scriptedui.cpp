#include "support/scriptedui.h"

namespace ulmaro::test {

TSScriptedMessageUI::TSScriptedMessageUI() {
  SetMessageUI(this);
  DrainDeferredMessages();  // nothing of an earlier test may be shown to this one
  Dialogs.clear();
}

TSScriptedMessageUI::~TSScriptedMessageUI() {
  SetMessageUI(nullptr);
  SetAnswerToAllMode(0);
}

TSMsgBoxResult TSScriptedMessageUI::ShowDialog(const TSMsgBoxRequest& ARequest) {
  Dialogs.append(ARequest);
  if (DuringDialog) DuringDialog();
  if (!FAnswers.isEmpty()) return FAnswers.takeFirst();
  return {ARequest.Buttons.isEmpty() ? TSMsgAnswer::OK : ARequest.Buttons.front().Answer, false};
}

}  // namespace ulmaro::test
