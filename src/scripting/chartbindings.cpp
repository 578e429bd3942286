// Script properties of a chart's axis: its header and the unit of its values.
#include "charts/axis.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"
#include "scripting/scriptunits.h"

namespace {

TSScriptVariant ScriptAxisHeader(const TSScriptCall& ACall) {
  auto* axis = dynamic_cast<TSAxis*>(ACall.Subject());
  return ScriptText(axis ? axis->Header() : QString());
}

// An item axis, and the value axis of values without unit, have none.
const TSUnitOfMeasurement* ScriptAxisUnit(const TSScriptCall& ACall) {
  const auto* axis = dynamic_cast<const TSAxis*>(ACall.Subject());
  return axis ? axis->UnitOfMeasurement : nullptr;
}

void RegisterChartScriptBindings(TSScriptLibrary& ALibrary) {
  TSScriptClass& axis = ALibrary.Class(QStringLiteral("TSScriptAxis"));
  axis.AddProperty(QStringLiteral("Header"), ScriptAxisHeader);
  AddScriptUnitProperties<ScriptAxisUnit>(axis);
}

const TSScriptRegistration ChartScriptBindingsRegistration(RegisterChartScriptBindings);

}  // namespace
