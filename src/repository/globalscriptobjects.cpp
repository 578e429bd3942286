// The installed lookup of the scripter's global objects.
#include "repository/globalscriptobjects.h"

#include "repository/script.h"

namespace {

// Keeps one lookup function for the whole program in a function-local static, which
// SetGlobalScriptObjectLookup replaces and GlobalScriptObjects calls once per name with the pool's
// main scripter.
TSGlobalScriptObjectLookup& InstalledGlobalScriptObjectLookup() {
  static TSGlobalScriptObjectLookup lookup = nullptr;
  return lookup;
}

}  // namespace

void SetGlobalScriptObjectLookup(TSGlobalScriptObjectLookup ALookup) { InstalledGlobalScriptObjectLookup() = ALookup; }

std::vector<TSCustomScriptObject*> GlobalScriptObjects(std::initializer_list<QStringView> ANames) {
  std::vector<TSCustomScriptObject*> result;
  const TSGlobalScriptObjectLookup lookup = InstalledGlobalScriptObjectLookup();
  // Main is asked for only when the pool holds a scripter; otherwise the pointer stays null and
  // the result is empty.
  const TSCustomScripter* scripter = ScripterPool().Count() > 0 ? ScripterPool().Main() : nullptr;
  if (!lookup || !scripter) return result;
  for (const QStringView name : ANames)
    if (TSCustomScriptObject* object = lookup(*scripter, name)) result.push_back(object);
  return result;
}
