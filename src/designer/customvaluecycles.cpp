// Circular references among the calculated fields of a sheet.
#include "designer/customvaluecycles.h"

#include <set>

#include "foundation/codeobject.h"
#include "repository/customvalue.h"

namespace {

// Detects calculated fields that read themselves, by a depth-first walk from each candidate root.
// FindCustomValueCycle starts Stack with one field the root reads, and Search pushes and pops the
// fields below it. On success nothing is popped, so Stack holds the chain whose descriptions
// become APath.
struct TSCustomValueCycleSearch {
  const TSCustomValue* Root = nullptr;
  std::vector<const TSCustomValue*> Stack;
  // Fields already searched from this root without a cycle: a second visit finds nothing new.
  std::set<const TSCustomValue*> Searched;

  bool Search(const TSCustomValue* AValue) {
    if (AValue == Root || AValue->HasAsVariable(Root)) return true;
    // Stack already counts the field being searched, so a chain is given up as circular when 64
    // fields stand on it.
    if (int(Stack.size()) >= CustomValueCycleDepthLimit) return true;
    if (!Searched.insert(AValue).second) return false;
    for (const TSSheetValueVariable* variable : AValue->SheetValueVariables) {
      const auto* next = variable->Value && variable->Value->IsCustom()
                             ? static_cast<const TSCustomValue*>(variable->Value)
                             : nullptr;
      if (!next) continue;
      Stack.push_back(next);
      if (Search(next)) return true;
      Stack.pop_back();
    }
    return false;
  }
};

}  // namespace

bool FindCustomValueCycle(const TSCodeObjectList& ACustomValues, const TSCustomValue* AEdited,
                          const QList<const TSSheetValueVariable*>& AEditedVariables, QStringList& APath,
                          bool AOnlyEdited) {
  APath.clear();
  for (const TSCodeObject* item : ACustomValues) {
    const auto* root = static_cast<const TSCustomValue*>(item);
    if (AOnlyEdited && root != AEdited) continue;
    // The edited field is judged by the variables now in the editor, the others by their stored
    // ones.
    QList<const TSSheetValueVariable*> variables = AEditedVariables;
    if (root != AEdited) {
      variables.clear();
      for (const TSSheetValueVariable* variable : root->SheetValueVariables) variables.append(variable);
    }
    TSCustomValueCycleSearch search;
    search.Root = root;
    for (const TSSheetValueVariable* variable : variables) {
      if (!variable->Value || !variable->Value->IsCustom()) continue;
      // Stack starts afresh for each variable, while Searched is kept for the same root. A field
      // that reads itself directly gives a path with just its own description.
      search.Stack = {static_cast<const TSCustomValue*>(variable->Value)};
      if (!search.Search(search.Stack.back())) continue;
      for (const TSCustomValue* value : search.Stack) APath.append(value->GetDescription());
      return true;
    }
  }
  return false;
}
