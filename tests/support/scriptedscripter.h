// A scripter for the tests of the libraries below the interpreter: it answers a script with
// its source and the caption object's code, counts its runs, and can ask for another
// script's caption while it runs. It joins the scripter pool while it lives; made when the
// pool is empty, it is the main scripter.
#pragma once

#include <gtest/gtest.h>

#include "foundation/codeobject.h"
#include "repository/script.h"

namespace ulmaro::test {

class TSScriptedScripter : public TSCustomScripter {
 public:
  QString ExecuteScript(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                        bool AFillIfEmpty) override {
    ++Runs;
    EXPECT_TRUE(AFillIfEmpty);
    if (Nested) {
      QString nested;
      Nested->Execute(AScriptStack, ACaptionObject, nested);
    }
    return AScript->ActiveSourceCode() + u':' + (ACaptionObject ? ACaptionObject->GetCode() : QString());
  }

  int Runs = 0;
  TSScript* Nested = nullptr;
};

}  // namespace ulmaro::test
