// The script compiler: a recursive-descent parser over Pascal's precedence that builds a
// tree of resolved nodes, and the nodes' evaluation. Operators of one level form one chain
// node, evaluated in a loop, so that a long sum does not nest the evaluation.
#include "scripting/scriptcompiler.h"

#include <QHash>

#include <array>
#include <utility>

#include "scripting/scriptlexer.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"

namespace {

// Routines take at most this many arguments.
constexpr int MaxScriptArguments = 8;

// Words of the language that never name an object or a function here.
constexpr const char16_t* ScriptReservedWords[] = {
    u"and", u"array", u"as", u"begin", u"case", u"class", u"const", u"div", u"do", u"downto", u"else", u"end",
    u"except", u"finally", u"for", u"function", u"goto", u"if", u"in", u"is", u"mod", u"nil", u"not", u"of", u"or",
    u"procedure", u"program", u"raise", u"record", u"repeat", u"set", u"shl", u"shr", u"string", u"then", u"to",
    u"try", u"type", u"until", u"uses", u"var", u"while", u"with", u"xor"};

}  // namespace

// Compares whole words without regard to case, so "AND" and "And" are reserved while "Android" is
// not.
bool IsScriptReservedWord(QStringView AWord) {
  for (const char16_t* word : ScriptReservedWords)
    if (AWord.compare(QStringView(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}

namespace {

// The noreturn mark lets a function with a result end in this call, without a return after it.
[[noreturn]] void ThrowScriptSyntaxError() { throw EScriptCompileError(QStringLiteral("Syntax error")); }

// Puts the name in quotes after the text, as in: Unknown identifier 'Foo'.
[[noreturn]] void ThrowScriptNameError(const char* AText, const QString& AName) {
  throw EScriptCompileError(QString::fromLatin1(AText) + QStringLiteral(" '") + AName + u'\'');
}

class TSScriptConstantNode : public TSScriptNode {
 public:
  explicit TSScriptConstantNode(TSScriptVariant AValue) : FValue(std::move(AValue)) {}
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    return FValue;
  }

 private:
  TSScriptVariant FValue;
};

// Keeps the index and not the object, so one compiled program can run with different objects. The
// run's Globals must have the same order as the library's, because the index was found there.
class TSScriptGlobalNode : public TSScriptNode {
 public:
  explicit TSScriptGlobalNode(int AIndex) : FIndex(AIndex) {}
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    return TSScriptVariant::FromObject(ARun.Globals[FIndex]);
  }

 private:
  int FIndex;
};

// Calls a function, a method or a property. FSelf is null for a plain function. The routine is
// held by reference, so the library must outlive each program compiled against it.
class TSScriptCallNode : public TSScriptNode {
 public:
  TSScriptCallNode(std::unique_ptr<TSScriptNode> ASelf, const TSScriptRoutine& ARoutine,
                   std::vector<std::unique_ptr<TSScriptNode>> AArguments)
      : FSelf(std::move(ASelf)), FRoutine(ARoutine), FArguments(std::move(AArguments)) {}
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    // The object is evaluated before the arguments, and these from left to right.
    TSScriptObject* self = FSelf ? FSelf->Evaluate(ARun).AsObject() : nullptr;
    // A fixed array avoids an allocation per call. The parser refuses more than MaxScriptArguments
    // written arguments, and a routine's declared parameters must fit as well, since the defaults
    // go into the same array.
    std::array<TSScriptVariant, MaxScriptArguments> arguments;
    const int given = int(FArguments.size());
    const int count = int(FRoutine.Parameters.size());
    for (int i = 0; i < given; ++i) arguments[std::size_t(i)] = FArguments[std::size_t(i)]->Evaluate(ARun);
    // Parameters the script left out get their defaults. With three parameters and one argument,
    // slots 1 and 2 are filled here, and the handler receives count 3 and given 1, so it can tell
    // a written value from a default.
    for (int i = given; i < count; ++i) arguments[std::size_t(i)] = FRoutine.Parameters[std::size_t(i)].Default;
    const TSScriptCall call{ARun, FRoutine, self, arguments.data(), count, given};
    return FRoutine.Handler(call);
  }

 private:
  std::unique_ptr<TSScriptNode> FSelf;
  const TSScriptRoutine& FRoutine;
  std::vector<std::unique_ptr<TSScriptNode>> FArguments;
};

class TSScriptUnaryNode : public TSScriptNode {
 public:
  TSScriptUnaryNode(TSScriptOperator AOperator, std::unique_ptr<TSScriptNode> AOperand)
      : FOperator(AOperator), FOperand(std::move(AOperand)) {}
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    return ScriptUnary(FOperator, FOperand->Evaluate(ARun), *ARun.Settings);
  }

 private:
  TSScriptOperator FOperator;
  std::unique_ptr<TSScriptNode> FOperand;
};

// Operands of one precedence level, combined from the left. "and" after a False and "or"
// after a True leave their right operand unevaluated.
class TSScriptChainNode : public TSScriptNode {
 public:
  explicit TSScriptChainNode(std::unique_ptr<TSScriptNode> AFirst) : FFirst(std::move(AFirst)) {}
  void Add(TSScriptOperator AOperator, std::unique_ptr<TSScriptNode> AOperand) {
    FRest.emplace_back(AOperator, std::move(AOperand));
  }
  bool IsEmpty() const { return FRest.empty(); }
  // Leaves the chain without its first operand, so it must not be evaluated afterwards.
  std::unique_ptr<TSScriptNode> TakeFirst() { return std::move(FFirst); }
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    // The running value is the left operand of each step: 10 - 4 - 3 goes 10, 6, 3.
    TSScriptVariant value = FFirst->Evaluate(ARun);
    for (const auto& [op, operand] : FRest) {
      // Skips one operand and not the rest of the chain, since later operators can still change
      // the value: in "True or A xor True" A is skipped, then xor gives False. Only a Boolean on
      // the left allows the skip; for other types ScriptBinary needs both operands.
      if (value.Type() == TSScriptVarType::svBoolean &&
          ((op == TSScriptOperator::soAnd && !value.Boolean()) || (op == TSScriptOperator::soOr && value.Boolean())))
        continue;
      value = ScriptBinary(op, value, operand->Evaluate(ARun), *ARun.Settings);
    }
    return value;
  }

 private:
  std::unique_ptr<TSScriptNode> FFirst;
  std::vector<std::pair<TSScriptOperator, std::unique_ptr<TSScriptNode>>> FRest;
};

class TSScriptRelationNode : public TSScriptNode {
 public:
  TSScriptRelationNode(TSScriptOperator AOperator, std::unique_ptr<TSScriptNode> ALeft,
                       std::unique_ptr<TSScriptNode> ARight)
      : FOperator(AOperator), FLeft(std::move(ALeft)), FRight(std::move(ARight)) {}
  TSScriptVariant Evaluate(const TSScriptRun& ARun) const override {
    ARun.Step();
    // The left side gets a statement of its own because C++ does not fix the order in which the
    // arguments of a call are evaluated.
    const TSScriptVariant left = FLeft->Evaluate(ARun);
    return ScriptBinary(FOperator, left, FRight->Evaluate(ARun), *ARun.Settings);
  }

 private:
  TSScriptOperator FOperator;
  std::unique_ptr<TSScriptNode> FLeft;
  std::unique_ptr<TSScriptNode> FRight;
};

// A node with the class of the object it gives (nullptr for a plain value).
struct TSScriptTyped {
  std::unique_ptr<TSScriptNode> Node;
  const TSScriptClass* Class = nullptr;
};

}  // namespace

// Works with one token of look-ahead. Each parsing method starts with FToken on its first token
// and leaves it on the first one after its part. Precedence rises from Expression through Simple,
// Term and Factor to Primary. An error leaves by exception, after which the parser is not used
// again.
class TSScriptParser {
 public:
  TSScriptParser(QStringView ASource, const TSScriptLibrary& ALibrary) : FLexer(ASource), FLibrary(ALibrary) {}

  // Accepts "=", one expression and at most one ";" before the end: "=1+2;" compiles, "1+2" and
  // "=1+2;;" are syntax errors.
  std::shared_ptr<const TSScriptProgram> Parse() {
    Advance();
    if (!FToken.IsSymbol(u"=")) ThrowScriptSyntaxError();
    Advance();
    auto program = std::make_shared<TSScriptProgram>();
    program->FRoot = Expression();
    // Has to follow Expression(), which leaves the class of the whole expression in FResultClass.
    program->FResultClass = FResultClass;
    if (FToken.IsSymbol(u";")) Advance();
    if (FToken.Kind != TSScriptTokenKind::stEnd) ThrowScriptSyntaxError();
    return program;
  }

 private:
  void Advance() {
    FToken = FLexer.Next();
    if (FToken.Kind == TSScriptTokenKind::stError) ThrowScriptSyntaxError();
  }
  // Limits nesting before the recursion, here and later in the evaluation, can exhaust the stack.
  // A caller takes its level back when its part is parsed; after a throw the count no longer
  // matters.
  void Enter() {
    if (++FDepth > MaxExpressionNesting) throw EScriptCompileError(QStringLiteral("Espressione annidata troppo profondamente"));
  }
  bool IsKeyword(QStringView AWord) const { return FToken.IsWord(AWord); }

  std::unique_ptr<TSScriptNode> Expression() {
    Enter();
    std::unique_ptr<TSScriptNode> left = Simple();
    static constexpr std::pair<const char16_t*, TSScriptOperator> Relations[] = {
        {u"=", TSScriptOperator::soEqual},      {u"<>", TSScriptOperator::soNotEqual},
        {u"<", TSScriptOperator::soLess},       {u">", TSScriptOperator::soGreater},
        {u"<=", TSScriptOperator::soLessEqual}, {u">=", TSScriptOperator::soGreaterEqual}};
    // Takes one relation at most. In "1 < 2 < 3" the second "<" stays unread, and the caller,
    // which expects the end, a comma or a parenthesis, reports a syntax error.
    for (const auto& [symbol, op] : Relations) {
      if (!FToken.IsSymbol(symbol)) continue;
      Advance();
      left = std::make_unique<TSScriptRelationNode>(op, std::move(left), Simple());
      // A comparison gives a plain value, whatever objects its operands named.
      FResultClass = nullptr;
      break;
    }
    --FDepth;
    return left;
  }

  // A level of left-associative operators; AOperator tells the operator at the token.
  template <typename TNext, typename TOperator>
  std::unique_ptr<TSScriptNode> Chain(TNext ANext, TOperator AOperator) {
    // "1 - 2 + 3" becomes one node with first operand 1 and the rest (-, 2) and (+, 3).
    auto chain = std::make_unique<TSScriptChainNode>((this->*ANext)());
    TSScriptOperator op{};
    while ((this->*AOperator)(op)) {
      Advance();
      chain->Add(op, (this->*ANext)());
    }
    // A lone operand is returned without a chain around it, which saves a step in the evaluation
    // and keeps FResultClass, so that "=Name" still tells the class of its object.
    if (chain->IsEmpty()) return chain->TakeFirst();
    FResultClass = nullptr;
    return chain;
  }

  // As in Pascal, "or" ranks with "+", above the comparisons. "a = 1 or b = 2" therefore reads as
  // a = (1 or b), and the second "=" is a syntax error; a script must write (a = 1) or (b = 2).
  bool AdditiveOperator(TSScriptOperator& AOperator) const {
    if (FToken.IsSymbol(u"+")) AOperator = TSScriptOperator::soAdd;
    else if (FToken.IsSymbol(u"-")) AOperator = TSScriptOperator::soSubtract;
    else if (IsKeyword(u"or")) AOperator = TSScriptOperator::soOr;
    else if (IsKeyword(u"xor")) AOperator = TSScriptOperator::soXor;
    else return false;
    return true;
  }
  // "and" ranks with "*", so "a or b and c" groups as a or (b and c).
  bool MultiplicativeOperator(TSScriptOperator& AOperator) const {
    if (FToken.IsSymbol(u"*")) AOperator = TSScriptOperator::soMultiply;
    else if (FToken.IsSymbol(u"/")) AOperator = TSScriptOperator::soDivide;
    else if (IsKeyword(u"div")) AOperator = TSScriptOperator::soIntDiv;
    else if (IsKeyword(u"mod")) AOperator = TSScriptOperator::soMod;
    else if (IsKeyword(u"and")) AOperator = TSScriptOperator::soAnd;
    else return false;
    return true;
  }

  std::unique_ptr<TSScriptNode> Simple() { return Chain(&TSScriptParser::Term, &TSScriptParser::AdditiveOperator); }
  std::unique_ptr<TSScriptNode> Term() {
    return Chain(&TSScriptParser::Factor, &TSScriptParser::MultiplicativeOperator);
  }

  // A sign or "not" takes only the next factor: "-2 * 3" is (-2) * 3, and "not a = b" is (not a) =
  // b.
  std::unique_ptr<TSScriptNode> Factor() {
    // Noted before Advance() replaces the token; the same goes for the plus sign below.
    const bool negate = FToken.IsSymbol(u"-");
    if (negate || IsKeyword(u"not") || FToken.IsSymbol(u"+")) {
      const bool plus = FToken.IsSymbol(u"+");
      Advance();
      // Every sign counts as a level, since a long run of them recurses without passing through
      // Expression().
      Enter();
      std::unique_ptr<TSScriptNode> operand = Factor();
      --FDepth;
      // A plus sign adds no node, so it neither checks nor changes its operand, and the operand's
      // class stays known.
      if (plus) return operand;
      FResultClass = nullptr;
      return std::make_unique<TSScriptUnaryNode>(negate ? TSScriptOperator::soNegate : TSScriptOperator::soNot,
                                                 std::move(operand));
    }
    return Primary();
  }

  // The value is taken from the token before the call, so Advance() may overwrite FToken.
  std::unique_ptr<TSScriptNode> Constant(TSScriptVariant AValue) {
    Advance();
    return std::make_unique<TSScriptConstantNode>(std::move(AValue));
  }

  std::unique_ptr<TSScriptNode> Primary() {
    TSScriptTyped typed;
    switch (FToken.Kind) {
      case TSScriptTokenKind::stInteger: typed.Node = Constant(TSScriptVariant::FromInteger(FToken.Integer)); break;
      case TSScriptTokenKind::stFloat: typed.Node = Constant(TSScriptVariant::FromDouble(FToken.Float)); break;
      case TSScriptTokenKind::stString:
        if (FToken.Text.size() > MaxScriptStringLength) ThrowScriptSyntaxError();
        typed.Node = Constant(TSScriptVariant::FromString(FToken.Text));
        break;
      case TSScriptTokenKind::stIdentifier: typed = Designator(); break;
      default:
        if (!FToken.IsSymbol(u"(")) ThrowScriptSyntaxError();
        Advance();
        // The class of the inner expression is not passed on, so a selector after the closing
        // parenthesis finds no member.
        typed.Node = Expression();
        if (!FToken.IsSymbol(u")")) ThrowScriptSyntaxError();
        Advance();
        break;
    }
    return Selectors(std::move(typed));
  }

  // A missing list and an empty one give the same result, so "F" and "F()" are the same call.
  // After a comma an expression must follow: "F(1,)" is a syntax error.
  std::vector<std::unique_ptr<TSScriptNode>> Arguments() {
    std::vector<std::unique_ptr<TSScriptNode>> arguments;
    if (!FToken.IsSymbol(u"(")) return arguments;
    Advance();
    if (FToken.IsSymbol(u")")) {
      Advance();
      return arguments;
    }
    for (;;) {
      arguments.push_back(Expression());
      if (FToken.IsSymbol(u")")) break;
      if (!FToken.IsSymbol(u",")) ThrowScriptSyntaxError();
      Advance();
    }
    Advance();
    return arguments;
  }

  // Checks the number of arguments at compile time, so the call node can fill its array without a
  // test. The limit of MaxScriptArguments holds even for a routine that declares more parameters.
  std::unique_ptr<TSScriptNode> Call(std::unique_ptr<TSScriptNode> ASelf, const TSScriptRoutine& ARoutine) {
    std::vector<std::unique_ptr<TSScriptNode>> arguments = Arguments();
    if (arguments.size() > ARoutine.Parameters.size() || arguments.size() > MaxScriptArguments)
      ThrowScriptNameError("Too many parameters for", ARoutine.Name);
    if (int(arguments.size()) < ARoutine.RequiredCount)
      ThrowScriptNameError("Not enough actual parameters for", ARoutine.Name);
    return std::make_unique<TSScriptCallNode>(std::move(ASelf), ARoutine, std::move(arguments));
  }

  // A member of an object of AClass; AName as the script wrote it.
  const TSScriptRoutine& Member(const TSScriptClass* AClass, const QString& AName) const {
    // No class means the value before the dot is not a known object, and each name after it is
    // then an unknown member.
    const TSScriptRoutine* member = AClass ? AClass->FindMember(AName) : nullptr;
    if (member) return *member;
    // FToken is already the token after the name, so a parenthesis shows that the script meant a
    // method.
    if (FToken.IsSymbol(u"(")) ThrowScriptNameError("Unknown member method", AName);
    ThrowScriptNameError("Unknown member identifier", AName);
  }

  // The order of the tests decides which meaning wins: global object, shorthand, function, then
  // True and False. A new global object thus hides a function of the same name.
  TSScriptTyped Designator() {
    const QString name = FToken.Text;
    if (IsScriptReservedWord(name)) ThrowScriptSyntaxError();
    Advance();
    TSScriptTyped typed;
    if (const int global = FLibrary.FindGlobal(name); global >= 0) {
      if (FToken.IsSymbol(u"(")) ThrowScriptNameError("Unknown method", name);
      typed.Node = std::make_unique<TSScriptGlobalNode>(global);
      typed.Class = FLibrary.Globals()[std::size_t(global)].Class;
    } else if (const TSScriptShorthand* shorthand = FLibrary.FindShorthand(name)) {
      // Stands for a property of a global object; it takes no arguments.
      const TSScriptGlobal& object = FLibrary.Globals()[std::size_t(shorthand->Global)];
      // The property is looked up when the script is compiled, so a shorthand that names an
      // unknown one fails only in scripts that use it.
      const TSScriptRoutine* found = object.Class->FindMember(shorthand->Property);
      if (!found) ThrowScriptNameError("Unknown member identifier", shorthand->Property);
      const TSScriptRoutine& property = *found;
      // An empty pair of parentheses is accepted, as after any property.
      if (!Arguments().empty()) ThrowScriptNameError("Too many parameters for", name);
      // Builds the same nodes as the long form, the global object followed by a dot and the
      // property.
      typed.Node = std::make_unique<TSScriptCallNode>(std::make_unique<TSScriptGlobalNode>(shorthand->Global), property,
                                                      std::vector<std::unique_ptr<TSScriptNode>>{});
      typed.Class = property.ResultClass;
    } else if (const TSScriptRoutine* function = FLibrary.FindFunction(name)) {
      typed.Node = Call(nullptr, *function);
      typed.Class = function->ResultClass;
    } else if (name.compare(u"True", Qt::CaseInsensitive) == 0 || name.compare(u"False", Qt::CaseInsensitive) == 0) {
      // Only the two words reach this line, so the length tells them apart: 4 letters for True, 5
      // for False.
      typed.Node = std::make_unique<TSScriptConstantNode>(TSScriptVariant::FromBoolean(name.size() == 4));
    } else if (FToken.IsSymbol(u"(")) {
      ThrowScriptNameError("Unknown method", name);
    } else {
      ThrowScriptNameError("Unknown identifier", name);
    }
    return typed;
  }

  // Wraps the node once for each dot: in "A.B.C" the call of C has the call of B as its object,
  // and that one has A.
  std::unique_ptr<TSScriptNode> Selectors(TSScriptTyped ATyped) {
    const int depth = FDepth;
    while (FToken.IsSymbol(u".")) {
      Advance();
      if (FToken.Kind != TSScriptTokenKind::stIdentifier) ThrowScriptSyntaxError();
      // Each dot puts the evaluation one level deeper, although the parser only loops here, so a
      // long row counts as nesting. All these levels are taken back together after the loop.
      Enter();
      const QString name = FToken.Text;
      Advance();
      const TSScriptRoutine& member = Member(ATyped.Class, name);
      ATyped.Node = Call(std::move(ATyped.Node), member);
      ATyped.Class = member.ResultClass;
    }
    FDepth = depth;
    // Set even when no dot follows, so that it describes the operand just parsed.
    FResultClass = ATyped.Class;
    // The explicit move is needed because a member of a parameter is not moved by a plain return.
    return std::move(ATyped.Node);
  }

  TSScriptLexer FLexer;
  const TSScriptLibrary& FLibrary;
  TSScriptToken FToken;
  // Levels open at the moment, counted by Enter().
  int FDepth = 0;
  // The class of the last operand parsed, while it is a designator of an object.
  const TSScriptClass* FResultClass = nullptr;
};

// Each EScriptError leaves as an EScriptCompileError with the same message, so a caller has one
// type to catch. The program refers to routines of ALibrary and must not outlive it.
std::shared_ptr<const TSScriptProgram> CompileScript(QStringView ASource, const TSScriptLibrary& ALibrary) {
  try {
    return TSScriptParser(ASource, ALibrary).Parse();
  } catch (const EScriptError& e) {
    // A value the compiler cannot hold (a string literal too long).
    throw EScriptCompileError(e.Message);
  }
}

namespace {

// Holds a program or the message of a failed compilation; an empty Error marks success.
struct TSCompiledScript {
  std::shared_ptr<const TSScriptProgram> Program;
  QString Error;
};

// Scripts run on the GUI thread only.
QHash<QString, TSCompiledScript>& CompiledScripts() {
  static QHash<QString, TSCompiledScript> scripts;
  return scripts;
}

}  // namespace

// Looks the script up by its full source text and compiles it at the first request only. Failures
// are kept too, so a faulty script is not parsed again at each use but throws the same message.
std::shared_ptr<const TSScriptProgram> CompiledScript(const QString& ASource) {
  QHash<QString, TSCompiledScript>& scripts = CompiledScripts();
  auto found = scripts.constFind(ASource);
  if (found == scripts.cend()) {
    TSCompiledScript compiled;
    try {
      compiled.Program = CompileScript(ASource, ScriptLibrary());
    } catch (const EScriptCompileError& e) {
      compiled.Error = e.Message;
    }
    // A full cache is emptied as a whole, before the insertion, so that it stays within
    // MaxCompiledScripts and the new entry survives. Scripts still in use are compiled again when
    // next asked for.
    if (scripts.size() >= MaxCompiledScripts) scripts.clear();
    found = scripts.insert(ASource, std::move(compiled));
  }
  if (!found->Error.isEmpty()) throw EScriptCompileError(found->Error);
  // The caller shares ownership, so its program stays alive when the cache is emptied, even while
  // it runs.
  return found->Program;
}

// Drops the kept errors along with the programs, so the next request compiles every script anew.
void ClearCompiledScripts() { CompiledScripts().clear(); }
