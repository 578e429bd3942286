// Caption scripts: the run with its re-entry guard and result cache, the script stack.
#include "repository/script.h"

#include <atomic>
#include <mutex>

#include "foundation/codeobject.h"
#include "foundation/messages.h"

namespace {

struct TSScripters {
  std::mutex Lock;
  std::vector<TSScripter*> List;
  int Current = -1;
};

TSScripters& Scripters() {
  static TSScripters scripters;
  return scripters;
}

std::atomic<bool> GScriptCheckRun{false};

constexpr quint16 CircularScriptEventId = 9223;

}  // namespace

void AddScripter(TSScripter* AScripter) {
  TSScripters& s = Scripters();
  const std::lock_guard lock(s.Lock);
  s.List.push_back(AScripter);
  if (s.Current < 0) s.Current = 0;
}

void RemoveScripter(TSScripter* AScripter) {
  TSScripters& s = Scripters();
  const std::lock_guard lock(s.Lock);
  std::erase(s.List, AScripter);
  if (s.Current >= int(s.List.size())) s.Current = int(s.List.size()) - 1;
}

void SetCurrentScripter(int AIndex) {
  TSScripters& s = Scripters();
  const std::lock_guard lock(s.Lock);
  if (AIndex >= -1 && AIndex < int(s.List.size())) s.Current = AIndex;
}

TSScripter* CurrentScripter() {
  TSScripters& s = Scripters();
  const std::lock_guard lock(s.Lock);
  return s.Current >= 0 ? s.List[std::size_t(s.Current)] : nullptr;
}

bool ScriptCheckRun() { return GScriptCheckRun; }
void SetScriptCheckRun(bool AValue) { GScriptCheckRun = AValue; }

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
  ScripterSourceCode.clear();
}

bool TSScript::SetSourceCode(const QString& AString, quint32 ALocaleId) {
  SetString(AString, ALocaleId);
  Flags.Exclude(TSScriptFlag::sfActiveSourceCodeUpdated);
  return !IsEmpty();
}

bool TSScript::Execute(TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject, QString& AResult, bool ANotify) {
  Q_UNUSED(ANotify);
  TSScripter* scripter = CurrentScripter();
  if (FExecuting) {
    // The script asks, directly or through other captions, for its own caption.
    FExecuting = false;
    if (ScriptCheckRun() && scripter) scripter->ErrorEventId = CircularScriptEventId;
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
  if (!ScriptCheckRun() && FCacheScriptStack) {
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
  if (!ScriptCheckRun() && AScriptStack) {
    // Results of another context are not kept beside these, and the other stack must not
    // keep listing a script it no longer caches for.
    if (FCacheScriptStack != AScriptStack) ClearCache();
    FCacheScriptStack = AScriptStack;
    FCacheResults.insert(captionObjectId, AResult);
    AScriptStack->CachedScripts.AddUnique(this);
  }
  return true;
}
