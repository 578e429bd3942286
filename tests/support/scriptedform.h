// A dialog whose modal loop runs a test's script instead of waiting for the user.
#pragma once

#include <functional>

namespace ulmaro::test {

template <class TForm>
class TSScriptedForm : public TForm {
 public:
  using TForm::TForm;
  // Acts while the dialog is "open"; the dialog answers the result it was closed with.
  std::function<void(TSScriptedForm&)> Script;

 protected:
  int RunModalLoop() override {
    // Shown as the modal loop would show it, so that staying open can be seen.
    this->show();
    if (Script) Script(*this);
    return this->result();
  }
};

}  // namespace ulmaro::test
