// The fuzz target of caption scripts over a small context of its own.
#include "fuzz/scripttargets.h"

#include <QString>

#include <cstdlib>

#include "foundation/codeobject.h"
#include "foundation/messages.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/script.h"
#include "scripting/scripter.h"

namespace {

// The setters do nothing, so a run cannot change the caption that later inputs see through the
// static context.
class TSFuzzCaption : public TSCaptionObject {
 public:
  QString GetCode() const override { return QStringLiteral("CODICE"); }
  void SetCode(const QString&) override {}
  QString GetDescription() const override { return QStringLiteral("Descrizione"); }
  void SetDescription(const QString&) override {}
};

// Stack points at the other members, so a context must stay where it was built: a copy would still
// point into the first one.
struct TSFuzzScriptContext {
  TSFuzzScriptContext() {
    Datamart.SetCode(QStringLiteral("VENDITE"));
    Query.Request->LevelsDescription = QStringLiteral("Cliente");
    Stack.Datamart = &Datamart;
    Stack.Query = &Query;
    for (TSCaptionObject** field : {&Stack.Axis, &Stack.DisplayColumn, &Stack.LabelColumn, &Stack.Layer,
                                    &Stack.Section, &Stack.Series, &Stack.Sheet, &Stack.Slice, &Stack.Theme})
      *field = &Caption;
  }
  TSScriptStack Stack;
  TSDatamart Datamart;
  TSQuery Query;
  TSFuzzCaption Caption;
};

}  // namespace

int FuzzScript(const uint8_t* AData, size_t ASize) {
  // Installed again after a test that uninstalled the scripters.
  InstallScripting();
  // Built on the first input and kept for the later ones.
  static TSFuzzScriptContext context;
  const QString source = u'=' + QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  for (const bool checkMode : {false, true}) {
    TSScript script;
    script.SetSourceCode(source);
    SetScriptCheckMode(checkMode);
    QString result;
    try {
      script.Execute(&context.Stack, &context.Caption, result);
      // Checked in both modes: a run that returns without EAbort must have given a text.
      if (result.isEmpty()) std::abort();
    } catch (const EAbort&) {
      // Check mode: the failure reaches the caller with its message number.
      if (!checkMode || MainScripter()->ErrorEventId == 0) std::abort();
    }
    // Runs after a caught EAbort too, so that the next run and the next input start outside check
    // mode. The nesting level must be back at 0 however the run ended.
    SetScriptCheckMode(false);
    if (ScripterNestingLevel() != 0) std::abort();
  }
  return 0;
}
