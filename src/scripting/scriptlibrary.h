// What scripts may name: the script classes with their properties and methods, the
// functions, the global objects and the shorthand words. Every table is filled before the
// program starts, by the files that bind the model's objects (each registers its classes
// with a TSScriptRegistration); the compiler resolves names against it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "repository/script.h"
#include "scripting/scriptvariant.h"

class TSCaptionObject;
class TSScriptClass;
class TSScriptObject;
class TSScriptTimeRange;
struct TSScriptCall;
struct TFormatSettings;

using TSScriptHandler = TSScriptVariant (*)(const TSScriptCall& ACall);

struct TSScriptParameter {
  QString Name;
  QString TypeName;
  bool HasDefault = false;
  TSScriptVariant Default;
};

enum class TSScriptRoutineKind : quint8 { srkProperty, srkMethod, srkFunction };

// A property, method or function.
struct TSScriptRoutine {
  QString Name;
  TSScriptRoutineKind Kind = TSScriptRoutineKind::srkProperty;
  // The arguments as the editor shows them: "S: string; FirstCharOnly: boolean = True".
  QString Declaration;
  std::vector<TSScriptParameter> Parameters;
  int RequiredCount = 0;
  TSScriptHandler Handler = nullptr;
  // The class of the object it answers; nullptr for a plain value.
  const TSScriptClass* ResultClass = nullptr;
};

// The parameters a declaration names, Pascal's way: groups "A, B: type = default" joined by
// ";", where the type and default of a group hold for each of its names.
std::vector<TSScriptParameter> ParseScriptDeclaration(const QString& ADeclaration);

class TSScriptClass {
 public:
  const QString& Name() const { return FName; }
  const TSScriptClass* Parent() const { return FParent; }
  bool InheritsFrom(const TSScriptClass* AClass) const;
  void AddProperty(const QString& AName, TSScriptHandler AHandler, const TSScriptClass* AResultClass = nullptr);
  void AddMethod(const QString& AName, const QString& ADeclaration, TSScriptHandler AHandler,
                 const TSScriptClass* AResultClass = nullptr);
  // Its own member or an inherited one, by name in any letter case.
  const TSScriptRoutine* FindMember(QStringView AName) const;
  // Its own members, in the order they were added.
  const std::vector<std::unique_ptr<TSScriptRoutine>>& Members() const { return FMembers; }

 private:
  friend class TSScriptLibrary;
  QString FName;
  TSScriptClass* FParent = nullptr;
  std::vector<std::unique_ptr<TSScriptRoutine>> FMembers;
  QHash<QString, const TSScriptRoutine*> FByName;
};

// A global object: its name in scripts, its class and the stack field it stands for.
struct TSScriptGlobal {
  QString Name;
  const TSScriptClass* Class = nullptr;
  TSCaptionObject* TSScriptStack::*Field = nullptr;
  // Makes the object of a scripter, and binds it to a stack (nullptr: to nothing).
  std::unique_ptr<TSScriptObject> (*Make)(const TSScriptGlobal& AGlobal) = nullptr;
  void (*Link)(TSScriptObject& AObject, const TSScriptStack* AStack) = nullptr;
};

// A lower-case word that stands for a property of a global object; scripts name it through
// its function, the word with its last letter replaced by "_".
struct TSScriptShorthand {
  QString Word;
  QString FunctionName;
  int Global = -1;
  QString Property;
};

class TSScriptLibrary {
 public:
  // The class of that name, made when new; AParent (when given) becomes its parent.
  TSScriptClass& Class(const QString& AName, const QString& AParent = {});
  const TSScriptClass* FindClass(QStringView AName) const;
  const std::vector<std::unique_ptr<TSScriptClass>>& Classes() const { return FClasses; }

  void AddFunction(const QString& AName, const QString& ADeclaration, TSScriptHandler AHandler,
                   const TSScriptClass* AResultClass = nullptr);
  const TSScriptRoutine* FindFunction(QStringView AName) const;
  const std::vector<std::unique_ptr<TSScriptRoutine>>& Functions() const { return FFunctions; }

  int AddGlobal(TSScriptGlobal AGlobal);
  int FindGlobal(QStringView AName) const;
  const std::vector<TSScriptGlobal>& Globals() const { return FGlobals; }

  void AddShorthand(const QString& AWord, const QString& AGlobal, const QString& AProperty);
  const TSScriptShorthand* FindShorthand(QStringView AFunctionName) const;
  const std::vector<TSScriptShorthand>& Shorthands() const { return FShorthands; }
  // Whether a lower-case word is a shorthand word.
  bool IsShorthandWord(QStringView ALowerWord) const;

  // Names the editor offers with the global objects that give them meaning: the context
  // functions with the objects they read.
  void AddVariableName(const QString& AName, const QStringList& AGlobals);
  const std::vector<std::pair<QString, QStringList>>& VariableNames() const { return FVariableNames; }

 private:
  std::vector<std::unique_ptr<TSScriptClass>> FClasses;
  QHash<QString, TSScriptClass*> FClassByName;
  std::vector<std::unique_ptr<TSScriptRoutine>> FFunctions;
  QHash<QString, const TSScriptRoutine*> FFunctionByName;
  std::vector<TSScriptGlobal> FGlobals;
  QHash<QString, int> FGlobalByName;
  std::vector<TSScriptShorthand> FShorthands;
  QHash<QString, int> FShorthandByFunction;
  QHash<QString, int> FShorthandByWord;
  std::vector<std::pair<QString, QStringList>> FVariableNames;
};

// The process-wide library.
TSScriptLibrary& ScriptLibrary();

// A static initializer that adds a file's classes, functions or objects to the library.
struct TSScriptRegistration {
  explicit TSScriptRegistration(void (*ARegister)(TSScriptLibrary& ALibrary)) { ARegister(ScriptLibrary()); }
};

// One run of a compiled script: its context, settings and budget.
class TSScriptRun {
 public:
  TSScriptStack* Stack = nullptr;
  // The scripter's global objects, by the library's index.
  TSScriptObject* const* Globals = nullptr;
  TSScriptTimeRange* TimeRange = nullptr;
  const TFormatSettings* Settings = nullptr;
  // Evaluation steps left to the top-level run (nested runs share them).
  int* StepsLeft = nullptr;

  void Step() const {
    if (--*StepsLeft < 0) throw EScriptError(QStringLiteral("Script troppo lungo da eseguire"));
  }
  TSScriptObject* Global(QStringView AName) const;
};

// A failed look-up of an object missing from the context, named by its global name.
class EScriptContextError : public std::exception {
 public:
  explicit EScriptContextError(QString AName) : Name(std::move(AName)) {}
  const char* what() const noexcept override { return "context error"; }
  QString Name;
};

// One call of a routine, with its arguments (defaults filled in).
struct TSScriptCall {
  const TSScriptRun& Run;
  const TSScriptRoutine& Routine;
  TSScriptObject* Self = nullptr;
  const TSScriptVariant* Args = nullptr;
  int ArgCount = 0;
  // How many arguments the script gave.
  int GivenCount = 0;

  const TFormatSettings& Settings() const { return *Run.Settings; }
  QString String(int AIndex) const;
  qint64 Integer(int AIndex) const;
  bool Boolean(int AIndex) const;
  TDateTime DateTime(int AIndex) const;
  TSScriptObject* Object(int AIndex) const;
  // The model object Self stands for. Unbound, the run stops with the context error unless
  // the object skips it; then nullptr, and the property answers an empty text.
  TSCaptionObject* Subject() const;
  // Stops the run with the error of an argument (counted from 1).
  [[noreturn]] void ArgumentError(int AArgument) const;
};

// A text answer of a handler.
inline TSScriptVariant ScriptText(QString AText) { return TSScriptVariant::FromString(std::move(AText)); }
