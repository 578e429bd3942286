// TSScripter, the scripter of caption scripts: it rewrites the shorthand words, binds its
// global objects to the context, compiles (once per source) and runs the expression, and
// gives its text. Scripts that ask for captions that are scripts themselves run on the
// scripter of the next nesting level. In check mode failures reach the caller with numbered
// errors; otherwise a failed run gives "~ERR~".
#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include "repository/script.h"

class TSScriptObject;
class TSScriptTimeRange;

// Scripts nest in each other at most this deep; runs share this many evaluation steps.
inline constexpr int MaxScriptNesting = 16;
inline constexpr int MaxScriptSteps = 100000;

class TSScripter : public TSCustomScripter {
 public:
  explicit TSScripter(bool AIsMain);
  ~TSScripter() override;

  bool IsMain() const { return FIsMain; }
  bool Executing() const { return FExecuting; }
  QString ExecuteScript(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                        bool AFillIfEmpty) override;
  // Binds every global object to its field of the stack (nullptr: to nothing).
  void Link(TSScriptStack* AScriptStack);

  // The global objects, in the order of the library's globals.
  const std::vector<std::unique_ptr<TSScriptObject>>& ScriptObjects() const { return FScriptObjects; }
  TSScriptObject* ScriptObject(QStringView AName) const;
  TSScriptTimeRange& ScriptTimeRange() const { return *FScriptTimeRange; }
  // The shorthand words.
  static QStringList HiddenVariableNames();

  // The source with its shorthand words replaced by their functions.
  static QString RewriteSource(QStringView ASource);

 private:
  QString ExecuteNested(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject);
  QString Run(TSScriptStack* AScriptStack, TSScript* AScript, bool AFillIfEmpty);
  // Records a failure in check mode: the message number and its argument.
  void SetError(quint16 AEventId, const QString& AMessage);
  void SetCompileError(const QString& AMessage);
  void SetRuntimeError(const QString& AMessage);

  bool FExecuting = false;
  bool FIsMain;
  std::vector<std::unique_ptr<TSScriptObject>> FScriptObjects;
  std::vector<TSScriptObject*> FGlobals;
  std::unique_ptr<TSScriptTimeRange> FScriptTimeRange;
};

// The main scripter, made when the program starts, with the scripters of nested runs that
// come after it; UninstallScripting frees them all.
void InstallScripting();
void UninstallScripting();
TSScripter* MainScripter();
