// Caption scripts: TSScript, a localized text shown unchanged or, when it begins with "=",
// run by the script engine, with its results cached per caption object; TSScriptStack, the
// context of a run; and TSScripter, what the script engine offers.
#pragma once

#include <QHash>
#include <QString>

#include <memory>

#include "foundation/list.h"
#include "repository/playgroundobject.h"

class TSCaptionObject;
class TSScript;

TS_ENUM(TSScriptFlag, sfActiveSourceCodeUpdated, sfConst, sfSetDefaultSourceCode)
using TSScriptFlags = TSSet<TSScriptFlag>;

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
  // The scripts whose cached results were computed with this stack (not owned).
  TSList CachedScripts{false};

  // Forgets every result computed with this stack.
  void ClearCachedScripts();
};

// The script engine: runs a script's active source in the context of a stack.
class TSScripter {
 public:
  virtual ~TSScripter() = default;
  // The caption the script produces; a failed run answers "~ERR~" and sets ErrorEventId.
  virtual QString ExecuteScript(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                                bool AFillIfEmpty) = 0;
  // Message number of the last run's error.
  quint16 ErrorEventId = 0;
};

// The process-wide engines and the one in use (not owned); none until an engine is installed.
void AddScripter(TSScripter* AScripter);
void RemoveScripter(TSScripter* AScripter);
void SetCurrentScripter(int AIndex);
TSScripter* CurrentScripter();

// Set while the user runs a script from the script editor: no cache is read or written, and
// a script that asks for its own caption reports error 9223.
bool ScriptCheckRun();
void SetScriptCheckRun(bool AValue);

class TSScript : public TSPlayGroundString {
 public:
  explicit TSScript(TSPlayGroundObject* APlayGroundObject = nullptr);
  ~TSScript() override;

  const QString& ActiveSourceCode() const { return FActiveSourceCode; }
  TSScriptFlags Flags;
  // A form of the source kept for the script engine.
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
