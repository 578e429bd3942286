// The unit properties of the script objects that show values in a unit (columns, values,
// axes): the description of the unit's measurement and of the unit, both empty without one.
#pragma once

#include "repository/measure.h"
#include "scripting/scriptlibrary.h"

template <const TSUnitOfMeasurement* (*Unit)(const TSScriptCall& ACall)>
void AddScriptUnitProperties(TSScriptClass& AClass) {
  AClass.AddProperty(QStringLiteral("Measurement"), [](const TSScriptCall& ACall) {
    const TSUnitOfMeasurement* unit = Unit(ACall);
    const TSMeasurement* measurement = unit ? unit->GetMeasurement() : nullptr;
    return ScriptText(measurement ? measurement->GetDescription() : QString());
  });
  AClass.AddProperty(QStringLiteral("UnitOfMeasurement"), [](const TSScriptCall& ACall) {
    const TSUnitOfMeasurement* unit = Unit(ACall);
    return ScriptText(unit ? unit->GetDescription() : QString());
  });
}
