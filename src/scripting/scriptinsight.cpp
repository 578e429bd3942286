// Completion and parameter hints over the script library.
#include "scripting/scriptinsight.h"

#include "scripting/scriptcompiler.h"
#include "scripting/scriptlexer.h"
#include "scripting/scriptlibrary.h"

namespace {

// The tokens of AText before APosition (a token the caret touches is left out, so that a
// name being typed is no part of what comes before it).
std::vector<TSScriptToken> ScriptTokensBefore(const QString& AText, qsizetype APosition) {
  std::vector<TSScriptToken> tokens;
  TSScriptLexer lexer(QStringView(AText).left(APosition));
  for (TSScriptToken token = lexer.Next(); token.Kind != TSScriptTokenKind::stEnd; token = lexer.Next()) {
    // An unclosed string or comment ends the list, but the tokens before it still count.
    if (token.Kind == TSScriptTokenKind::stError) break;
    tokens.push_back(std::move(token));
  }
  // In "=Sheet.Ti" with the caret at 9, Ti starts at 7 and ends at 9, so it is dropped and the dot
  // comes last. A blank before the caret would keep it.
  if (!tokens.empty() && tokens.back().Kind == TSScriptTokenKind::stIdentifier &&
      tokens.back().Position + tokens.back().Length == APosition)
    tokens.pop_back();
  return tokens;
}

// Where the designator that ends just before token AEnd begins: names joined by "." with
// their argument lists.
std::size_t ScriptDesignatorStart(const std::vector<TSScriptToken>& ATokens, std::size_t AEnd) {
  std::size_t i = AEnd;
  while (i > 0) {
    const TSScriptToken& token = ATokens[i - 1];
    if (token.IsSymbol(u")")) {
      // Walks back over a whole argument list to its opening bracket, nested ones included; the
      // next round then reads the name before it.
      int depth = 0;
      while (i > 0) {
        if (ATokens[i - 1].IsSymbol(u")")) ++depth;
        else if (ATokens[i - 1].IsSymbol(u"(")) --depth;
        --i;
        if (depth == 0) break;
      }
      continue;
    }
    if (token.Kind != TSScriptTokenKind::stIdentifier) break;
    --i;
    // Only a dot carries the walk further. For "=Query.Foo(1)." with AEnd at the last dot, token
    // 7, it passes the brackets to 4, Foo to 3, the dot to 2 and Query to 1, where "=" stops it.
    if (i == 0 || !ATokens[i - 1].IsSymbol(u".")) break;
    --i;
  }
  return i;
}

// The class of the object the designator between tokens ABegin and AEnd gives.
const TSScriptClass* ScriptDesignatorClass(const QString& AText, const std::vector<TSScriptToken>& ATokens,
                                           std::size_t ABegin, std::size_t AEnd) {
  if (ABegin >= AEnd) return nullptr;
  const qsizetype from = ATokens[ABegin].Position;
  const qsizetype to = ATokens[AEnd - 1].Position + ATokens[AEnd - 1].Length;
  try {
    // The text is compiled but not run, so no context is needed. It bypasses the cache, which
    // half-typed pieces would otherwise fill.
    return CompileScript(u'=' + AText.mid(from, to - from), ScriptLibrary())->ResultClass();
  } catch (const EScriptCompileError&) {
    return nullptr;
  }
}

QString ScriptRoutineText(const TSScriptRoutine& ARoutine) {
  return ARoutine.Declaration.isEmpty() ? ARoutine.Name : ARoutine.Name + u'(' + ARoutine.Declaration + u')';
}

void AddScriptMembers(const TSScriptClass* AClass, std::vector<TSScriptCompletionEntry>& AEntries) {
  // Goes from the class up to the root, so its own members come before inherited ones.
  for (const TSScriptClass* c = AClass; c; c = c->Parent())
    for (const auto& member : c->Members()) {
      if (member.get() != AClass->FindMember(member->Name)) continue;  // overridden below
      const bool property = member->Kind == TSScriptRoutineKind::srkProperty;
      AEntries.push_back({ScriptRoutineText(*member), member->Name,
                          property ? TSScriptEntryKind::sekClassProperty : TSScriptEntryKind::sekMethod});
    }
}

}  // namespace

std::vector<TSScriptCompletionEntry> ScriptCompletionList(const QString& AText, qsizetype APosition) {
  std::vector<TSScriptCompletionEntry> entries;
  // Position 0 lies before the "=", where no name fits.
  if (!AText.startsWith(u'=') || APosition < 1 || APosition > AText.size()) return entries;
  const std::vector<TSScriptToken> tokens = ScriptTokensBefore(AText, APosition);
  const TSScriptLibrary& library = ScriptLibrary();
  if (!tokens.empty() && tokens.back().IsSymbol(u".")) {
    const std::size_t end = tokens.size() - 1;
    if (const TSScriptClass* c = ScriptDesignatorClass(AText, tokens, ScriptDesignatorStart(tokens, end), end))
      AddScriptMembers(c, entries);
    // Returns even when the class is unknown, since global names would be wrong after a dot.
    return entries;
  }
  // The list is not narrowed by the name being typed; that is left to the caller.
  for (const TSScriptGlobal& global : library.Globals())
    entries.push_back({global.Name, global.Name, TSScriptEntryKind::sekVariable});
  for (const auto& function : library.Functions())
    entries.push_back({ScriptRoutineText(*function), function->Name, TSScriptEntryKind::sekFunction});
  return entries;
}

QString ScriptParameterHint(const QString& AText, qsizetype APosition) {
  if (!AText.startsWith(u'=') || APosition < 1 || APosition > AText.size()) return {};
  const std::vector<TSScriptToken> tokens = ScriptTokensBefore(AText, APosition);
  int depth = 0;
  for (std::size_t i = tokens.size(); i-- > 0;) {
    if (tokens[i].IsSymbol(u")")) ++depth;
    if (!tokens[i].IsSymbol(u"(")) continue;
    // Going backwards, a ")" counts one closed call and its "(" takes it off again. In
    // "=Foo(Bar(1), " the bracket of Bar is cancelled this way, and that of Foo, met at depth 0,
    // is the open one.
    if (depth-- > 0) continue;
    // A bracket that only groups has no name before it and ends the search, even inside an outer
    // call.
    if (i == 0 || tokens[i - 1].Kind != TSScriptTokenKind::stIdentifier) return {};
    const QString& name = tokens[i - 1].Text;
    const TSScriptRoutine* routine = nullptr;
    if (i >= 2 && tokens[i - 2].IsSymbol(u".")) {
      const std::size_t end = i - 2;
      if (const TSScriptClass* c = ScriptDesignatorClass(AText, tokens, ScriptDesignatorStart(tokens, end), end))
        routine = c->FindMember(name);
    } else {
      routine = ScriptLibrary().FindFunction(name);
    }
    return routine ? ScriptRoutineText(*routine) : QString();
  }
  return {};
}
