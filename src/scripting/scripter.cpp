// The scripter: the shorthand rewrite, binding, nesting, budgets and the error mapping.
#include "scripting/scripter.h"

#include "foundation/codeobject.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "repository/globalscriptobjects.h"
#include "scripting/scriptcompiler.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// Runs a caption script to its text, or turns its failure into a numbered error. ExecuteScript
// guards the run and decides the outcome; Run rewrites the source, links the global objects to the
// stack and evaluates the compiled program. A script started while its scripter is executing goes
// to the scripter of the next nesting level, whose error fields are copied back on failure. The
// step count and the list of owned scripters are shared by all scripters.
constexpr quint16 ScriptCompileEventId = 9220;
constexpr quint16 ScriptContextEventId = 9224;
constexpr quint16 ScriptRuntimeEventId = 9250;

// The engine's compile errors by the beginning of their text; the element is the name
// between the first two quotes.
struct TSScriptCompileErrorMapping {
  const char16_t* Beginning;
  quint16 EventId;
};
// SetCompileError takes the first match. No beginning here is a prefix of another, so order is
// free until an entry that extends another is added.
constexpr TSScriptCompileErrorMapping ScriptCompileErrorMappings[] = {
    {u"Unknown member identifier", 9221}, {u"Unknown identifier", 9221},
    {u"Unknown member method", 9222},     {u"Unknown method", 9222},
    {u"Not enough actual parameters", 9225}, {u"Too many parameters", 9226},
    {u"Syntax error", 9229}};

// Steps left to the top-level run in progress; nested runs draw on the same count.
int& ScriptStepsLeft() {
  static int steps = MaxScriptSteps;
  return steps;
}

// The scripters InstallScripting made and those of nested runs.
std::vector<std::unique_ptr<TSScripter>>& OwnedScripters() {
  // Held by pointer, so raw pointers to scripters stay valid when the vector grows or takes the
  // main scripter in front.
  static std::vector<std::unique_ptr<TSScripter>> scripters;
  return scripters;
}

bool IsScriptRunLetter(QChar AChar) {
  const char16_t c = AChar.unicode();
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.';
}

}  // namespace

TSScripter::TSScripter(bool AIsMain) : FIsMain(AIsMain) {
  const TSScriptLibrary& library = ScriptLibrary();
  for (const TSScriptGlobal& global : library.Globals()) {
    // Both lists keep the order of the library's globals: ScriptObject and Link use a global's
    // index there as the index here.
    FScriptObjects.push_back(global.Make(global));
    FGlobals.push_back(FScriptObjects.back().get());
  }
  FScriptTimeRange =
      std::make_unique<TSScriptTimeRange>(library.FindClass(u"TSScriptTimeRange"), QStringLiteral("TimeRange"));
}

TSScripter::~TSScripter() = default;

TSScriptObject* TSScripter::ScriptObject(QStringView AName) const {
  const int index = ScriptLibrary().FindGlobal(AName);
  return index < 0 ? nullptr : FScriptObjects[std::size_t(index)].get();
}

QStringList TSScripter::HiddenVariableNames() {
  QStringList words;
  for (const TSScriptShorthand& shorthand : ScriptLibrary().Shorthands()) words << shorthand.Word;
  return words;
}

QString TSScripter::RewriteSource(QStringView ASource) {
  QString result = ASource.toString();
  const TSScriptLibrary& library = ScriptLibrary();
  bool inString = false;
  const qsizetype n = ASource.size();
  for (qsizetype i = 0; i < n;) {
    if (!IsScriptRunLetter(ASource[i])) {
      // A doubled quote inside a string toggles twice, so the state after it is right again.
      if (ASource[i] == u'\'') inString = !inString;
      ++i;
      continue;
    }
    const qsizetype begin = i;
    while (i < n && IsScriptRunLetter(ASource[i])) ++i;
    const QStringView run = ASource.mid(begin, i - begin);
    // Overwriting the last letter keeps the length, so indexes into ASource fit the result too:
    // "=value" becomes "=valu_". A run with a dot, such as Value.Header, already names a member
    // and stays.
    if (!inString && !run.contains(u'.') && library.IsShorthandWord(run.toString().toLower()))
      result[i - 1] = u'_';
  }
  return result;
}

void TSScripter::Link(TSScriptStack* AScriptStack) {
  const std::vector<TSScriptGlobal>& globals = ScriptLibrary().Globals();
  for (std::size_t i = 0; i < globals.size(); ++i) {
    TSScriptObject& object = *FScriptObjects[i];
    if (globals[i].Link) {
      globals[i].Link(object, AScriptStack);
    } else {
      // The objects are reused from run to run, so a missing stack must write nullptr here, and
      // zeros below, to drop the previous context.
      object.CaptionObject = AScriptStack ? AScriptStack->*globals[i].Field : nullptr;
    }
  }
  TSScriptTimeRange& range = *FScriptTimeRange;
  range.IntervalKind = AScriptStack ? AScriptStack->IntervalKind : 0;
  range.IntervalId = AScriptStack ? AScriptStack->IntervalId : 0;
  range.SceneryKind = AScriptStack ? AScriptStack->SceneryKind : 0;
  range.SeasonId = AScriptStack ? AScriptStack->SeasonId : 0;
}

void TSScripter::SetError(quint16 AEventId, const QString& AMessage) {
  ErrorEventId = AEventId;
  ErrorMsg = AMessage;
}

void TSScripter::SetCompileError(const QString& AMessage) {
  for (const auto& mapping : ScriptCompileErrorMappings) {
    if (!AMessage.startsWith(QStringView(mapping.Beginning))) continue;
    const qsizetype first = AMessage.indexOf(u'\'');
    // "Unknown identifier 'Foo'" has its quotes at 19 and 23, which gives the element Foo. Without
    // two quotes the element is empty.
    const qsizetype second = first < 0 ? -1 : AMessage.indexOf(u'\'', first + 1);
    ErrorElement = second < 0 ? QString() : AMessage.mid(first + 1, second - first - 1);
    SetError(mapping.EventId, ErrorElement);
    return;
  }
  SetError(ScriptCompileEventId, AMessage);
}

void TSScripter::SetRuntimeError(const QString& AMessage) {
  // Text between the two three-character markers is the message proper: "x £$<abc>$£ y" gives
  // "abc". Unless both are found the whole text is kept.
  const qsizetype begin = AMessage.indexOf(u"£$<");
  const qsizetype end = begin < 0 ? -1 : AMessage.indexOf(u">$£", begin + 3);
  SetError(ScriptRuntimeEventId, end < 0 ? AMessage : AMessage.mid(begin + 3, end - begin - 3));
}

QString TSScripter::ExecuteScript(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                                  bool AFillIfEmpty) {
  // The global objects are bound to one stack at a time; a second script run here would relink
  // them under the first.
  if (FExecuting) return ExecuteNested(AScriptStack, AScript, ACaptionObject);
  // Only an outermost run refills the count, so nested scripts cannot gain steps by calling each
  // other.
  if (ScripterNestingLevel() == 0) ScriptStepsLeft() = MaxScriptSteps;
  const bool checkMode = ScriptCheckMode();
  FExecuting = true;
  QString result;
  bool failed = true;
  try {
    if (ACaptionObject) ACaptionObject->FillScriptStack();
    result = Run(AScriptStack, AScript, AFillIfEmpty);
    failed = false;
  } catch (const EScriptCompileError& e) {
    if (checkMode) SetCompileError(e.Message);
  } catch (const EScriptContextError& e) {
    if (checkMode) SetError(ScriptContextEventId, e.Name);
  } catch (const EScriptError& e) {
    if (checkMode) SetRuntimeError(e.Message);
  } catch (const EAbort&) {
    // Stopped where the error fields were set: a circular reference or a nested run.
  } catch (...) {
    // A failure of no text of the engine's own (memory, say): never a library's English.
    if (checkMode) SetRuntimeError(QStringLiteral("Esecuzione dello script non riuscita"));
  }
  // Every handler above falls through to here, so the stack is emptied and the flag cleared before
  // EAbort leaves. A flag left set would send each later script to a nested scripter.
  if (ACaptionObject) ACaptionObject->EmptyScriptStack();
  FExecuting = false;
  if (!failed) return result;
  if (checkMode) throw EAbort();
  return QString::fromUtf16(ScriptErrorResult);
}

QString TSScripter::ExecuteNested(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject) {
  const int level = ScripterNestingLevel() + 1;
  // Levels 0 to 15 can run; a script asked for at level 15 would be level 16 and is refused.
  if (level >= MaxScriptNesting) {
    if (!ScriptCheckMode()) return QString::fromUtf16(ScriptErrorResult);
    SetError(ScriptRuntimeEventId, QStringLiteral("Script annidati troppo profondamente"));
    throw EAbort();
  }
  auto* nested = dynamic_cast<TSScripter*>(ScripterPool()[level]);
  if (!nested) {
    OwnedScripters().push_back(std::make_unique<TSScripter>(false));
    nested = OwnedScripters().back().get();
  }
  if (ScriptCheckMode())
    for (std::size_t i = 0; i < FScriptObjects.size(); ++i)
      nested->FScriptObjects[i]->SkipNotifyContextError = FScriptObjects[i]->SkipNotifyContextError;
  SetScripterNestingLevel(level);
  try {
    QString result = nested->ExecuteScript(AScriptStack, AScript, ACaptionObject, true);
    SetScripterNestingLevel(level - 1);
    return result;
  } catch (...) {
    // The level must drop on failure too, or the next outermost run would not see level 0 and
    // would not refill its steps.
    SetScripterNestingLevel(level - 1);
    // The EAbort handler of the outer ExecuteScript leaves these fields alone, so the error of the
    // innermost script reaches the first caller.
    ErrorElement = nested->ErrorElement;
    ErrorEventId = nested->ErrorEventId;
    ErrorMsg = nested->ErrorMsg;
    throw;
  }
}

QString TSScripter::Run(TSScriptStack* AScriptStack, TSScript* AScript, bool AFillIfEmpty) {
  // A filled ScripterSourceCode is used as it is: a changed source takes effect only once this
  // field is emptied.
  if (AScript->ScripterSourceCode.isEmpty()) AScript->ScripterSourceCode = RewriteSource(AScript->ActiveSourceCode());
  Link(AScriptStack);
  ErrorElement.clear();
  ErrorEventId = 0;
  ErrorMsg.clear();
  // This shared pointer keeps the program alive through the run, even if the cache is cleared
  // meanwhile.
  const std::shared_ptr<const TSScriptProgram> program = CompiledScript(AScript->ScripterSourceCode);
  TSScriptRun run;
  run.Stack = AScriptStack;
  run.Globals = FGlobals.data();
  run.TimeRange = FScriptTimeRange.get();
  run.Settings = &UserFormatSettings();
  run.StepsLeft = &ScriptStepsLeft();
  QString text = program->Run(run).AsString(*run.Settings);
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (AFillIfEmpty && text.isEmpty()) text = QStringLiteral(" ");
  return text;
}

void InstallScripting() {
  // Editors outside this library find the scripter's objects by name through this lookup.
  SetGlobalScriptObjectLookup([](const TSCustomScripter& AScripter, QStringView AName) -> TSCustomScriptObject* {
    const auto* scripter = dynamic_cast<const TSScripter*>(&AScripter);
    return scripter ? scripter->ScriptObject(AName) : nullptr;
  });
  if (MainScripter()) return;
  // UninstallScripting pops from the back, so the scripter in front is freed last.
  OwnedScripters().insert(OwnedScripters().begin(), std::make_unique<TSScripter>(true));
}

void UninstallScripting() {
  std::vector<std::unique_ptr<TSScripter>>& scripters = OwnedScripters();
  while (!scripters.empty()) scripters.pop_back();
  SetScripterNestingLevel(0);
  ClearCompiledScripts();
}

TSScripter* MainScripter() {
  auto* scripter = dynamic_cast<TSScripter*>(ScripterPool().Main());
  return scripter && scripter->IsMain() ? scripter : nullptr;
}
