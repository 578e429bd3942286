// The tables of names scripts resolve against, and the argument helpers of handlers.
#include "scripting/scriptlibrary.h"

#include "foundation/codeobject.h"
#include "scripting/scriptobjects.h"

namespace {

// Scripts find classes, members, functions, globals and shorthands through hash tables keyed by
// the lower-cased name that ScriptKey makes. Adding a routine parses its declaration once into
// parameters and stores it in an owning vector, with a plain pointer to it in the hash. During a
// run, TSScriptRun and TSScriptCall turn those tables and the arguments into the values a handler
// asks for. Globals must be added before the shorthands that name them, while a class and its
// parent may come in either order.
QString ScriptKey(QStringView AName) { return AName.toString().toLower(); }

// The text decides the type: True and False in any case, then a quoted string, then an integer.
// 'It''s' loses its outer quotes and halves the inner pair to give It's. Other text, such as 1.5,
// stays a string and is converted when a handler reads it.
TSScriptVariant ScriptDefaultValue(QStringView AText) {
  const QString text = AText.trimmed().toString();
  if (text.compare(u"True", Qt::CaseInsensitive) == 0) return TSScriptVariant::FromBoolean(true);
  if (text.compare(u"False", Qt::CaseInsensitive) == 0) return TSScriptVariant::FromBoolean(false);
  if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
    return TSScriptVariant::FromString(text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
  bool ok = false;
  const qint64 integer = text.toLongLong(&ok);
  if (ok) return TSScriptVariant::FromInteger(integer);
  return TSScriptVariant::FromString(text);
}

std::unique_ptr<TSScriptRoutine> NewScriptRoutine(const QString& AName, TSScriptRoutineKind AKind,
                                                  const QString& ADeclaration, TSScriptHandler AHandler,
                                                  const TSScriptClass* AResultClass) {
  auto routine = std::make_unique<TSScriptRoutine>();
  routine->Name = AName;
  routine->Kind = AKind;
  routine->Declaration = ADeclaration;
  routine->Parameters = ParseScriptDeclaration(ADeclaration);
  routine->RequiredCount = 0;
  // The count reaches up to the last parameter without a default, so "A: integer = 0; B: integer"
  // requires 2 arguments, and "S: string; FirstCharOnly: boolean = True" requires 1.
  for (const TSScriptParameter& parameter : routine->Parameters)
    if (!parameter.HasDefault) routine->RequiredCount = int(&parameter - routine->Parameters.data()) + 1;
  routine->Handler = AHandler;
  routine->ResultClass = AResultClass;
  return routine;
}

}  // namespace

std::vector<TSScriptParameter> ParseScriptDeclaration(const QString& ADeclaration) {
  std::vector<TSScriptParameter> parameters;
  // The split knows nothing of quotes, so a default text must not contain a semicolon.
  for (const QString& group : ADeclaration.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = group.indexOf(u':');
    const QString names = colon < 0 ? group : group.left(colon);
    QString type = colon < 0 ? QString() : group.mid(colon + 1);
    TSScriptParameter parameter;
    const qsizetype equals = type.indexOf(u'=');
    if (equals >= 0) {
      parameter.HasDefault = true;
      parameter.Default = ScriptDefaultValue(QStringView(type).mid(equals + 1));
      type.truncate(equals);
    }
    parameter.TypeName = type.trimmed();
    for (const QString& name : names.split(u',', Qt::SkipEmptyParts)) {
      parameter.Name = name.trimmed();
      if (!parameter.Name.isEmpty()) parameters.push_back(parameter);
    }
  }
  // A group without a type of its own ("SceneryId; SeasonId; ...: integer = 0") takes the
  // type and default of the next group that has one.
  for (std::size_t i = parameters.size(); i-- > 0;) {
    // Going backwards lets a type travel through a chain: in "A; B; C: integer = 0", B copies from
    // C first and A then copies from B. A last parameter without a type has nothing to copy and
    // keeps its empty type name.
    if (!parameters[i].TypeName.isEmpty() || i + 1 == parameters.size()) continue;
    parameters[i].TypeName = parameters[i + 1].TypeName;
    parameters[i].HasDefault = parameters[i + 1].HasDefault;
    parameters[i].Default = parameters[i + 1].Default;
  }
  return parameters;
}

bool TSScriptClass::InheritsFrom(const TSScriptClass* AClass) const {
  // The walk starts at the class itself, so a class inherits from itself; nullptr as AClass gives
  // false.
  for (const TSScriptClass* c = this; c; c = c->FParent)
    if (c == AClass) return true;
  return false;
}

void TSScriptClass::AddProperty(const QString& AName, TSScriptHandler AHandler, const TSScriptClass* AResultClass) {
  FMembers.push_back(NewScriptRoutine(AName, TSScriptRoutineKind::srkProperty, {}, AHandler, AResultClass));
  // The pointer stays valid when FMembers grows, because the vector moves the unique_ptr and not
  // the routine. A name added twice finds the later routine, though both stay in Members().
  FByName.insert(ScriptKey(AName), FMembers.back().get());
}

void TSScriptClass::AddMethod(const QString& AName, const QString& ADeclaration, TSScriptHandler AHandler,
                              const TSScriptClass* AResultClass) {
  FMembers.push_back(NewScriptRoutine(AName, TSScriptRoutineKind::srkMethod, ADeclaration, AHandler, AResultClass));
  FByName.insert(ScriptKey(AName), FMembers.back().get());
}

const TSScriptRoutine* TSScriptClass::FindMember(QStringView AName) const {
  const QString key = ScriptKey(AName);
  // The nearest class wins, so a member hides an inherited one of the same name. The parent chain
  // must not form a circle, or an unknown name would never end the loop.
  for (const TSScriptClass* c = this; c; c = c->FParent)
    if (const TSScriptRoutine* member = c->FByName.value(key)) return member;
  return nullptr;
}

TSScriptClass& TSScriptLibrary::Class(const QString& AName, const QString& AParent) {
  const QString key = ScriptKey(AName);
  TSScriptClass* c = FClassByName.value(key);
  if (!c) {
    FClasses.push_back(std::make_unique<TSScriptClass>());
    c = FClasses.back().get();
    c->FName = AName;
    FClassByName.insert(key, c);
  }
  // The parent is made here if it is still unknown, so a derived class may be registered first.
  // The recursive call can grow FClasses, but c points to the object on the heap and stays valid.
  // Without AParent, a parent set earlier is kept.
  if (!AParent.isEmpty()) c->FParent = &Class(AParent);
  return *c;
}

const TSScriptClass* TSScriptLibrary::FindClass(QStringView AName) const { return FClassByName.value(ScriptKey(AName)); }

void TSScriptLibrary::AddFunction(const QString& AName, const QString& ADeclaration, TSScriptHandler AHandler,
                                  const TSScriptClass* AResultClass) {
  FFunctions.push_back(NewScriptRoutine(AName, TSScriptRoutineKind::srkFunction, ADeclaration, AHandler, AResultClass));
  FFunctionByName.insert(ScriptKey(AName), FFunctions.back().get());
}

const TSScriptRoutine* TSScriptLibrary::FindFunction(QStringView AName) const {
  return FFunctionByName.value(ScriptKey(AName));
}

int TSScriptLibrary::AddGlobal(TSScriptGlobal AGlobal) {
  const int index = int(FGlobals.size());
  // The name must be read before AGlobal is moved away below. The index is also the object's place
  // in TSScriptRun::Globals.
  FGlobalByName.insert(ScriptKey(AGlobal.Name), index);
  FGlobals.push_back(std::move(AGlobal));
  return index;
}

int TSScriptLibrary::FindGlobal(QStringView AName) const { return FGlobalByName.value(ScriptKey(AName), -1); }

void TSScriptLibrary::AddShorthand(const QString& AWord, const QString& AGlobal, const QString& AProperty) {
  TSScriptShorthand shorthand;
  shorthand.Word = AWord;
  // A word "abcd" gets the function name "abc_". Words that differ in their last letter alone
  // therefore share a function name, and the one added last is found by it.
  shorthand.FunctionName = AWord.left(AWord.size() - 1) + u'_';
  // This is -1 when the global has not been added yet, and it is not looked up again later.
  shorthand.Global = FindGlobal(AGlobal);
  shorthand.Property = AProperty;
  FShorthandByFunction.insert(ScriptKey(shorthand.FunctionName), int(FShorthands.size()));
  FShorthandByWord.insert(ScriptKey(AWord), int(FShorthands.size()));
  FShorthands.push_back(std::move(shorthand));
}

const TSScriptShorthand* TSScriptLibrary::FindShorthand(QStringView AFunctionName) const {
  const int index = FShorthandByFunction.value(ScriptKey(AFunctionName), -1);
  // The pointer leads into the vector itself, so a later AddShorthand may invalidate it.
  return index < 0 ? nullptr : &FShorthands[std::size_t(index)];
}

bool TSScriptLibrary::IsShorthandWord(QStringView ALowerWord) const {
  // The word is looked up as it comes, without ScriptKey, so the caller must have lower-cased it.
  return FShorthandByWord.contains(ALowerWord.toString());
}

void TSScriptLibrary::AddVariableName(const QString& AName, const QStringList& AGlobals) {
  FVariableNames.emplace_back(AName, AGlobals);
}

TSScriptLibrary& ScriptLibrary() {
  // Being local, the library is built on the first call, so static initializers of other files can
  // fill it whatever order they run in.
  static TSScriptLibrary library;
  return library;
}

TSScriptObject* TSScriptRun::Global(QStringView AName) const {
  const int index = ScriptLibrary().FindGlobal(AName);
  return index < 0 ? nullptr : Globals[index];
}

// AIndex counts from 0 and is not checked here, so it must stay below the number of arguments. A
// value that cannot be converted stops the run with EScriptError.
QString TSScriptCall::String(int AIndex) const { return Args[AIndex].AsString(Settings()); }
qint64 TSScriptCall::Integer(int AIndex) const { return Args[AIndex].AsInteger(Settings()); }
bool TSScriptCall::Boolean(int AIndex) const { return Args[AIndex].AsBoolean(Settings()); }
TDateTime TSScriptCall::DateTime(int AIndex) const { return Args[AIndex].AsDateTime(Settings()); }
TSScriptObject* TSScriptCall::Object(int AIndex) const { return Args[AIndex].AsObject(); }

TSCaptionObject* TSScriptCall::Subject() const {
  if (Self->CaptionObject) return Self->CaptionObject;
  if (!Self->SkipNotifyContextError) throw EScriptContextError(Self->Name);
  return nullptr;
}

void TSScriptCall::ArgumentError(int AArgument) const {
  // For argument 2 of a routine Foo the text is "£$<Funzione Foo, parametro 2>$£".
  throw EScriptError(QStringLiteral(u"£$<Funzione ") + Routine.Name + QStringLiteral(", parametro ") +
                     QString::number(AArgument) + QStringLiteral(u">$£"));
}
