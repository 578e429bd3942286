// The search for calculated fields of a sheet that read themselves through other fields.
#pragma once

#include <QList>
#include <QStringList>

class TSCodeObjectList;
class TSCustomValue;
class TSSheetValueVariable;

// Chains of fields longer than this count as circular: stored data cannot make the search
// run without end.
inline constexpr int CustomValueCycleDepthLimit = 64;

// Whether a field of ACustomValues (only AEdited with AOnlyEdited) reads itself, with AEdited
// read through AEditedVariables instead of its stored variables. APath gets the
// descriptions of the fields on the chain found, from the first read.
bool FindCustomValueCycle(const TSCodeObjectList& ACustomValues, const TSCustomValue* AEdited,
                          const QList<const TSSheetValueVariable*>& AEditedVariables, QStringList& APath,
                          bool AOnlyEdited = false);
