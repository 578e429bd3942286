// The calculated fields that read given values.
#include "designer/customvaluereaders.h"

#include <QSet>

#include "formats/sheetcustomization.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/customvalue.h"
#include "repository/value.h"

namespace {

// Follows the fields a field reads; ASeen keeps a stored cycle from running without end.
bool ReadsAnyValue(const TSCustomValue& AField, const QList<const TSValue*>& AValues,
                   QSet<const TSCustomValue*>& ASeen) {
  // A field already met in this walk answers false: either it was searched without a hit, or it is
  // still being searched further up and its own loop goes on.
  if (ASeen.contains(&AField)) return false;
  ASeen.insert(&AField);
  for (const TSSheetValueVariable* variable : AField.SheetValueVariables) {
    // The direct test comes before the descent, so a calculated field that is itself in AValues
    // counts as a hit.
    if (AValues.contains(variable->Value)) return true;
    if (const auto* used = dynamic_cast<const TSCustomValue*>(variable->Value))
      if (ReadsAnyValue(*used, AValues, ASeen)) return true;
  }
  return false;
}

}  // namespace

QStringList CustomValuesReading(const TSResponse& AResponse, const QList<const TSValue*>& AValues) {
  QStringList result;
  if (AValues.isEmpty()) return result;
  for (TSObject* item : AResponse.ResponseSheets) {
    const auto* sheet = static_cast<const TSResponseSheet*>(item);
    if (!sheet->SheetCustomization) continue;
    for (TSObject* value : sheet->SheetCustomization->CustomValues) {
      const auto* field = static_cast<const TSCustomValue*>(value);
      // Each field starts with a fresh set. With a shared one, a field already reached through
      // another would answer false at once and be missing from the result.
      QSet<const TSCustomValue*> seen;
      if (ReadsAnyValue(*field, AValues, seen) && !result.contains(field->GetDescription()))
        result << field->GetDescription();
    }
  }
  return result;
}
