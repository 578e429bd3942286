// Script properties of a report: its title.
#include "printing/report.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// A null subject or one that is not a report gives an empty title.
TSScriptVariant ScriptReportTitle(const TSScriptCall& ACall) {
  const auto* report = dynamic_cast<const TSReport*>(ACall.Subject());
  return ScriptText(report ? report->Title() : QString());
}

void RegisterReportScriptBindings(TSScriptLibrary& ALibrary) {
  ALibrary.Class(QStringLiteral("TSScriptReport")).AddProperty(QStringLiteral("Title"), ScriptReportTitle);
}

// Hands the function over during static initialisation; without this object the Title property
// would not be registered.
const TSScriptRegistration ReportScriptBindingsRegistration(RegisterReportScriptBindings);

}  // namespace
