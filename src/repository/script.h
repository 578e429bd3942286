// Caption scripts: TSScript, a localized text shown unchanged or, when it begins with "=",
// run by a scripter, with its results cached per caption object; TSScriptStack, the context
// of a run; TSCustomScripter, what a scripter offers; and the pool of scripters with the
// nesting level and the check mode that runs share.
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "foundation/list.h"
#include "repository/playgroundobject.h"

class TSCaptionObject;
class TSScript;

TS_ENUM(TSScriptFlag, sfActiveSourceCodeUpdated, sfConst, sfSetDefaultSourceCode)
using TSScriptFlags = TSSet<TSScriptFlag>;

// What the scripters' global objects share with the routines that run scripts: a set flag
// makes an object that no context binds give empty texts instead of stopping the run, so
// that a script can be checked before the objects it reads exist.
class TSCustomScriptObject {
 public:
  virtual ~TSCustomScriptObject() = default;
  bool SkipNotifyContextError = false;
};

// The result a script gives when it cannot be run.
inline constexpr char16_t ScriptErrorResult[] = u"~ERR~";

// The context of a script run, filled by the caption objects that ask for a caption.
class TSScriptStack {
 public:
  TSScriptStack();
  TSScriptStack(const TSScriptStack&) = delete;
  TSScriptStack& operator=(const TSScriptStack&) = delete;
  ~TSScriptStack();

  TSCaptionObject* Axis = nullptr;
  TSCaptionObject* Datamart = nullptr;
  TSCaptionObject* Datawarehouse = nullptr;
  TSCaptionObject* DisplayColumn = nullptr;
  TSCaptionObject* Document = nullptr;
  TSCaptionObject* File_ = nullptr;
  TSCaptionObject* LabelColumn = nullptr;
  TSCaptionObject* Layer = nullptr;
  TSCaptionObject* Query = nullptr;
  TSCaptionObject* Report = nullptr;
  TSCaptionObject* Section = nullptr;
  TSCaptionObject* Series = nullptr;
  TSCaptionObject* Sheet = nullptr;
  TSCaptionObject* Slice = nullptr;
  TSCaptionObject* Theme = nullptr;
  TSCaptionObject* User = nullptr;
  // What TimeRange() answers without arguments: the response sheet resets them, a section
  // sets its own when it fills the stack.
  quint8 IntervalKind = 0;
  quint8 IntervalId = 0;
  quint8 SceneryKind = 0;
  quint8 SeasonId = 0;
  // The scripts whose cached results were computed with this stack (not owned).
  TSList CachedScripts{false};

  // Forgets every result computed with this stack.
  void ClearCachedScripts();
};

// A scripter: runs a script's active source in the context of a stack. A scripter joins
// ScripterPool when made and leaves it when freed.
class TSCustomScripter {
 public:
  TSCustomScripter();
  TSCustomScripter(const TSCustomScripter&) = delete;
  TSCustomScripter& operator=(const TSCustomScripter&) = delete;
  virtual ~TSCustomScripter();
  // The caption the script produces. Outside check mode a failed run answers "~ERR~"; in
  // check mode it raises EAbort with the error fields set.
  virtual QString ExecuteScript(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                                bool AFillIfEmpty) = 0;
  // The identifier named by the last compile error.
  QString ErrorElement;
  // Message number of the last run's error in check mode, 0 for none, and its argument.
  quint16 ErrorEventId = 0;
  QString ErrorMsg;
};

// Every scripter (not owned), in the order they were made: index 0 is the main scripter,
// index n the one that runs scripts nested n deep.
class TSScripterPool {
 public:
  int Count() const { return int(FScripters.size()); }
  TSCustomScripter* operator[](int AIndex) const;
  TSCustomScripter* Main() const { return (*this)[0]; }

 private:
  friend class TSCustomScripter;
  std::vector<TSCustomScripter*> FScripters;
};
TSScripterPool& ScripterPool();
// The pool's scripter at the nesting level, which runs the next script; nullptr when there
// is none.
TSCustomScripter* CurrentScripter();
// How deep the script running now is nested in others (0 at the top).
int ScripterNestingLevel();
void SetScripterNestingLevel(int ALevel);

// Set while scripts are checked: no cache is read or written, a script that asks for its
// own caption reports error 9223, and failures reach the caller with their error fields.
bool ScriptCheckMode();
void SetScriptCheckMode(bool AValue);

class TSScript : public TSPlayGroundString {
 public:
  explicit TSScript(TSPlayGroundObject* APlayGroundObject = nullptr);
  ~TSScript() override;

  const QString& ActiveSourceCode() const { return FActiveSourceCode; }
  TSScriptFlags Flags;
  // The source as the scripter rewrote it, kept until the source changes.
  QString ScripterSourceCode;

  void Clear() override;
  void ClearCache();
  QString GetSourceCode() const { return GetString(); }
  // Stores the source for the locale (0: the active one); the next run takes it. Cached
  // results stay until the cache is cleared. Answers whether the script holds any text.
  bool SetSourceCode(const QString& AString, quint32 ALocaleId = 0);
  // Answers whether the script produced a result; an empty script leaves AResult alone.
  bool Execute(TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject, QString& AResult, bool ANotify = false);
  TSScriptStack* CacheScriptStack() const { return FCacheScriptStack; }
  int CachedResultCount() const { return static_cast<int>(FCacheResults.size()); }

 private:
  friend class TSScriptStack;
  QString FActiveSourceCode;
  bool FExecuting = false;
  // Results by the identity of the caption object they were computed for (not its address:
  // an object freed and another made at its place never share a result).
  QHash<quint64, QString> FCacheResults;
  TSScriptStack* FCacheScriptStack = nullptr;
};
