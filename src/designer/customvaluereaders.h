// The calculated fields of a response's sheets that read given values, directly or through
// other fields: those a request left without a value when the values went out of it.
#pragma once

#include <QList>
#include <QStringList>

class TSResponse;
class TSValue;

// The descriptions of the fields that read one of AValues, each once, in sheet order.
QStringList CustomValuesReading(const TSResponse& AResponse, const QList<const TSValue*>& AValues);
