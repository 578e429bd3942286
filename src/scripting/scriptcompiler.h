// The compiler of caption scripts: "=" followed by one expression, an optional ";" and
// blanks, with names, members and argument counts resolved against the script library.
// Compile errors carry the engine's texts: those the scripter has a message of its own for
// ("Unknown identifier 'X'", "Syntax error", ...) are mapped by their beginning and never
// shown; any other is shown as it stands, in Italian.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>

#include "foundation/nestingdepth.h"
#include "scripting/scriptvariant.h"

class TSScriptClass;
class TSScriptLibrary;
class TSScriptRun;

// How many compiled scripts are kept for reuse.
inline constexpr int MaxCompiledScripts = 4096;

// A word of the language that never names an object or a function (any letter case).
bool IsScriptReservedWord(QStringView AWord);

class EScriptCompileError : public std::exception {
 public:
  explicit EScriptCompileError(QString AMessage) : Message(std::move(AMessage)), FWhat(Message.toStdString()) {}
  const char* what() const noexcept override { return FWhat.c_str(); }
  QString Message;

 private:
  std::string FWhat;
};

class TSScriptNode {
 public:
  virtual ~TSScriptNode() = default;
  virtual TSScriptVariant Evaluate(const TSScriptRun& ARun) const = 0;
};

class TSScriptProgram {
 public:
  TSScriptVariant Run(const TSScriptRun& ARun) const { return FRoot->Evaluate(ARun); }
  // The class of the object the script gives, when it is a designator of one.
  const TSScriptClass* ResultClass() const { return FResultClass; }

 private:
  friend class TSScriptParser;
  std::unique_ptr<TSScriptNode> FRoot;
  const TSScriptClass* FResultClass = nullptr;
};

// Raises EScriptCompileError.
std::shared_ptr<const TSScriptProgram> CompileScript(QStringView ASource, const TSScriptLibrary& ALibrary);
// The same through the cache of compiled scripts, keyed by source; a source that failed
// fails again with the same error.
std::shared_ptr<const TSScriptProgram> CompiledScript(const QString& ASource);
void ClearCompiledScripts();
