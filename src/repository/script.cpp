// Caption scripts: the run with its re-entry guard and result cache, the script stack.
#include "repository/script.h"

#include "foundation/codeobject.h"
#include "foundation/messages.h"

namespace {

struct TSScripterState {
  TSScripterPool Pool;
  int NestingLevel = 0;
  bool CheckMode = false;
};

// Scripts run on the GUI thread only.
TSScripterState& ScripterState() {
  static TSScripterState state;
  return state;
}

constexpr quint16 CircularScriptEventId = 9223;

}  // namespace

TSCustomScripter::TSCustomScripter() { ScripterPool().FScripters.push_back(this); }

TSCustomScripter::~TSCustomScripter() { std::erase(ScripterPool().FScripters, this); }

TSCustomScripter* TSScripterPool::operator[](int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FScripters[std::size_t(AIndex)] : nullptr;
}

TSScripterPool& ScripterPool() { return ScripterState().Pool; }

TSCustomScripter* CurrentScripter() { return ScripterPool()[ScripterState().NestingLevel]; }

int ScripterNestingLevel() { return ScripterState().NestingLevel; }
void SetScripterNestingLevel(int ALevel) { ScripterState().NestingLevel = ALevel; }

bool ScriptCheckMode() { return ScripterState().CheckMode; }
void SetScriptCheckMode(bool AValue) { ScripterState().CheckMode = AValue; }

// ---- TSScriptStack ---------------------------------------------------------------------

TSScriptStack::TSScriptStack() = default;

TSScriptStack::~TSScriptStack() { ClearCachedScripts(); }

void TSScriptStack::ClearCachedScripts() {
  while (!CachedScripts.IsEmpty()) {
    auto* script = static_cast<TSScript*>(CachedScripts.LastObject());
    script->ClearCache();  // detaches the script and removes it from the list
  }
}

// ---- TSScript --------------------------------------------------------------------------

TSScript::TSScript(TSPlayGroundObject* APlayGroundObject) : TSPlayGroundString(APlayGroundObject) {}

TSScript::~TSScript() { ClearCache(); }

void TSScript::Clear() {
  TSPlayGroundString::Clear();
  FActiveSourceCode.clear();
  Flags.Clear();
}

void TSScript::ClearCache() {
  FCacheResults.clear();
  if (FCacheScriptStack) {
    FCacheScriptStack->CachedScripts.Remove(this);
    FCacheScriptStack = nullptr;
  }
}

bool TSScript::SetSourceCode(const QString& AString, quint32 ALocaleId) {
  SetString(AString, ALocaleId);
  Flags.Exclude(TSScriptFlag::sfActiveSourceCodeUpdated);
  return !IsEmpty();
}

bool TSScript::Execute(TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject, QString& AResult, bool ANotify) {
  Q_UNUSED(ANotify);
  TSCustomScripter* scripter = CurrentScripter();
  if (FExecuting) {
    // The script asks, directly or through other captions, for its own caption.
    FExecuting = false;
    if (ScriptCheckMode() && scripter) scripter->ErrorEventId = CircularScriptEventId;
    throw EAbort();
  }
  if (!Flags.Contains(TSScriptFlag::sfActiveSourceCodeUpdated)) {
    FActiveSourceCode = GetSourceCode();
    Flags.Set(TSScriptFlag::sfConst, !FActiveSourceCode.startsWith(u'='));
    ScripterSourceCode.clear();
    Flags.Include(TSScriptFlag::sfActiveSourceCodeUpdated);
  }
  if (FActiveSourceCode.isEmpty()) return false;
  struct TSRunning {
    bool& Executing;
    ~TSRunning() { Executing = false; }
  } running{FExecuting};
  FExecuting = true;
  const quint64 captionObjectId = ACaptionObject ? ACaptionObject->CaptionObjectId() : 0;
  if (Flags.Contains(TSScriptFlag::sfConst)) {
    AResult = FActiveSourceCode;
    return true;
  }
  if (!ScriptCheckMode() && FCacheScriptStack) {
    const auto found = FCacheResults.constFind(captionObjectId);
    if (found != FCacheResults.cend()) {
      AResult = *found;
      return true;
    }
  }
  if (!scripter) {
    // No engine to run the script: what a failed run gives, never cached.
    AResult = QString::fromUtf16(ScriptErrorResult);
    return true;
  }
  AResult = scripter->ExecuteScript(AScriptStack, this, ACaptionObject, true);
  if (!ScriptCheckMode() && AScriptStack) {
    // Results of another context are not kept beside these, and the other stack must not
    // keep listing a script it no longer caches for.
    if (FCacheScriptStack != AScriptStack) ClearCache();
    FCacheScriptStack = AScriptStack;
    FCacheResults.insert(captionObjectId, AResult);
    AScriptStack->CachedScripts.AddUnique(this);
  }
  return true;
}
