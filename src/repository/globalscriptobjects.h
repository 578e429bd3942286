// The global objects of the program's scripter by name, for the editors that hand them to
// the script editor (completion and hints) without depending on the scripting library,
// which installs the lookup.
#pragma once

#include <QStringView>

#include <initializer_list>
#include <vector>

class TSCustomScriptObject;
class TSCustomScripter;

using TSGlobalScriptObjectLookup = TSCustomScriptObject* (*)(const TSCustomScripter& AScripter, QStringView AName);
void SetGlobalScriptObjectLookup(TSGlobalScriptObjectLookup ALookup);

// The main scripter's objects of these names, in this order; those it lacks, and all of
// them without a scripter or a lookup, are left out.
std::vector<TSCustomScriptObject*> GlobalScriptObjects(std::initializer_list<QStringView> ANames);
