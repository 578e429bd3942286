// Compiling formula texts: tokenising, checking and rewriting the words, building the
// operator tree, folding constant parts, and linking the tree into a flat array.
#include "foundation/expressionparser.h"

#include "foundation/exprfunctions.h"

// A node of the operator tree, which lives only while one text is compiled.
struct TCustomExpressionParser::TSExprNode {
  // Borrowed: the word table or the constants list owns the word, so dropping a node frees no
  // word.
  TExprWord* Word = nullptr;
  std::array<std::unique_ptr<TSExprNode>, MaxArg> Args;
};

namespace {

// Capital letters are missing on purpose: Compile lowers the text before Tokenise applies these
// tests.
bool IsNameStart(QChar c) { return (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsNameChar(QChar c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) { return IsDigit(c) || (c >= u'a' && c <= u'f'); }

bool IsLeftBracket(const TExprWord* w) { return w->VarType() == TVarType::vtLeftBracket; }
bool IsRightBracket(const TExprWord* w) { return w->VarType() == TVarType::vtRightBracket; }
bool IsComma(const TExprWord* w) { return w->VarType() == TVarType::vtComma; }
bool IsSign(const TExprWord* w) { return w->Name() == u"+" || w->Name() == u"-"; }

// MakeTree reads a smaller number as binding tighter. A word that is no TFunction counts as 0.
int OperPrec(const TExprWord* w) {
  const auto* f = dynamic_cast<const TFunction*>(w);
  return f ? f->OperPrec() : 0;
}

// Cuts every character up to code 32 from both ends, tabs and line breaks included; the inside of
// the text is left alone.
QString TrimControls(const QString& AText) {
  int first = 0;
  int last = AText.size();
  while (first < last && AText[first].unicode() <= 32) ++first;
  while (last > first && AText[last - 1].unicode() <= 32) --last;
  return AText.mid(first, last - first);
}

}  // namespace

TCustomExpressionParser::TCustomExpressionParser() { RegisterWords(); }

TCustomExpressionParser::~TCustomExpressionParser() = default;

void TCustomExpressionParser::RegisterWords() { RegisterStandardWords(FWordsList); }

// CheckArguments fetches its replacement words "+@", "-@" and "^@" here, so the table must hold
// them under exactly these names.
TExprWord* TCustomExpressionParser::TableWord(const char16_t* AName) const {
  TExprWord* word = FWordsList.Find(QString::fromUtf16(AName));
  if (!word) throw EParserException(9203);  // a table without the standard word cannot compile this
  return word;
}

// The pointer is released only after Append has succeeded; if Append throws, AWord still frees the
// word. From then on the list keeps it until the parser is destroyed, which compiled records rely
// on, since they point into their constants.
TExprWord* TCustomExpressionParser::AddConstant(std::unique_ptr<TExprWord> AWord) {
  FConstantsList.Append(AWord.get());
  return AWord.release();
}

void TCustomExpressionParser::DefineVariable(const QString& AVarName, PDouble AValue) {
  AddReplaceExprWord(std::make_unique<TDoubleVariable>(AVarName, AValue));
}

void TCustomExpressionParser::AddReplaceExprWord(std::unique_ptr<TExprWord> AExprWord) {
  int index = 0;
  // Compiled records point at the old word and at its value, so they are moved to the new word
  // before AtFree deletes the old one.
  if (FWordsList.Search(AExprWord->Name(), index)) {
    TExprWord* old = FWordsList.At(index);
    SubstituteWord(old, AExprWord.get());  // raises before anything changed on a mismatch
    FWordsList.AtFree(index);
  }
  FWordsList.Add(AExprWord.release());
}

void TCustomExpressionParser::SubstituteInExpression(TSCompiledExpression& AExpression, TExprWord* AOldWord,
                                                     TExprWord* ANewWord) {
  // Records hold their operands as addresses of values, not as words. A replaced variable is
  // therefore found by comparing addresses, while a replaced function is found by its word.
  const double* oldPointer = AOldWord->AsPointer();
  const double* newPointer = ANewWord->AsPointer();
  for (TExpressionRec& rec : AExpression.Records()) {
    if (rec.ExprWord == AOldWord) {
      rec.ExprWord = ANewWord;
      rec.Oper = ANewWord->DoubleFunc();
    }
    // With a null address every empty argument slot would compare equal and be overwritten.
    if (oldPointer)
      for (const double*& arg : rec.Args)
        if (arg == oldPointer) arg = newPointer;
  }
}

// The argument slots of a record were filled for the old word's argument count, so a new word with
// another count could read slots nobody filled. The check stands before any rebinding.
void TCustomExpressionParser::SubstituteWord(TExprWord* AOldWord, TExprWord* ANewWord) {
  if (AOldWord->NFunctionArg() != ANewWord->NFunctionArg())
    throw EParserException(
        QStringLiteral("Error in math expression: Cannot replace variable/function NFuntionArg doesn't match"));
  if (FBaseExpression) SubstituteInExpression(*FBaseExpression, AOldWord, ANewWord);
}

int TCustomExpressionParser::AddExpression(const QString& AnExpression) {
  if (AnExpression.isEmpty()) return -1;
  // Compiled into a local first: if the text is faulty, the exception leaves the former expression
  // in place and current. This class holds a single expression, so its index is 0, or -1 for an
  // empty text, which changes nothing.
  auto compiled = Compile(AnExpression);
  FBaseExpression = std::move(compiled);
  FBaseExpressionText = AnExpression;
  FCurrent = FBaseExpression.get();
  return 0;
}

// Only EParserException is turned into a result; other exceptions pass through. On failure AIndex
// keeps the value the caller gave it.
bool TCustomExpressionParser::TryAddExpression(const QString& AnExpression, int& AIndex, TSParserError& AError) {
  try {
    AIndex = AddExpression(AnExpression);
    return true;
  } catch (const EParserException& e) {
    AError.MessageId = e.MessageId() != 0 ? e.MessageId() : 9203;
    AError.Args = e.Args();
    AError.Text = e.MessageId() != 0 ? QString() : e.Text();
    return false;
  }
}

QString TCustomExpressionParser::CurrentExpressionText() const { return FCurrent ? FBaseExpressionText : QString(); }

void TCustomExpressionParser::ClearExpressions() {
  FCurrent = nullptr;
  FBaseExpression.reset();
  FBaseExpressionText.clear();
}

// The order matters: CheckArguments shortens the word list, so the count is taken after it, and
// FoldTree replaces nodes, so it must be done before LinkTree turns them into fixed addresses. The
// list and the tree are dropped at the end; the words stay with their owners.
std::unique_ptr<TSCompiledExpression> TCustomExpressionParser::Compile(const QString& AText) {
  TExprCollection words;
  Tokenise(TrimControls(AsciiLower(AText)), words);
  CheckArguments(words);
  std::unique_ptr<TSExprNode> root = MakeTree(words, 0, words.Count());
  if (FOptimize) FoldTree(root);
  return LinkTree(*root);
}

// Cuts the longest token at i and appends one word for it. Each branch moves i on by at least one
// character, so the loop ends for any text.
void TCustomExpressionParser::Tokenise(const QString& AText, TExprCollection& AWords) {
  const int n = AText.size();
  int i = 0;
  for (;;) {
    while (i < n && AText[i] == u' ') ++i;
    if (i >= n) return;
    const int start = i;
    const QChar c = AText[i];
    enum { Other, Number, Hex, String } kind = Other;
    if (IsNameStart(c)) {
      while (i < n && IsNameChar(AText[i])) ++i;
    } else if (IsDigit(c) || c == u'.') {
      // Takes digits, a point, more digits and an exponent with its sign as one token, so the "-"
      // in "1.5e-3" does not become an operator.
      kind = Number;
      while (i < n && IsDigit(AText[i])) ++i;
      if (i < n && AText[i] == u'.') {
        ++i;
        while (i < n && IsDigit(AText[i])) ++i;
      }
      if (i < n && AText[i] == u'e') {
        ++i;
        if (i < n && (AText[i] == u'+' || AText[i] == u'-')) ++i;
        while (i < n && IsDigit(AText[i])) ++i;
      }
    } else if (c == u'$') {
      // "$1f" is a hex number. With no hex digit behind the "$", the name characters that follow
      // join it and the whole is looked up as a word.
      ++i;
      if (i < n && IsHexDigit(AText[i])) {
        kind = Hex;
        while (i < n && IsHexDigit(AText[i])) ++i;
      } else {
        while (i < n && IsNameChar(AText[i])) ++i;
      }
    } else if (c == u'\'') {
      kind = String;
      ++i;
      while (i < n && AText[i] != u'\'') ++i;
      // Both quotes stay in the token. A string without a closing quote runs to the end of the
      // text.
      if (i < n) ++i;
    } else if (c == u'<' || c == u'>' || c == u'=') {
      ++i;
      if (i < n && (AText[i] == u'<' || AText[i] == u'=' || AText[i] == u'>')) ++i;
    } else if (c == u'!' || c == u':') {
      ++i;
      if (i < n && AText[i] == u'=') ++i;
    } else if (c == u'&' || c == u'|') {
      ++i;
      if (i < n && AText[i] == c) ++i;
    } else if (c == u'+' || c == u'-') {
      ++i;
      // A doubled sign is one token only if the table has such a word. Otherwise the second sign
      // is a token of its own, which CheckArguments may then treat as a prefix.
      if (i < n && AText[i] == c && FWordsList.Find(QString(2, c))) ++i;
    } else {
      ++i;
    }
    const QString token = AText.mid(start, i - start).trimmed();
    switch (kind) {
      case Number:
        AWords.Append(AddConstant(std::make_unique<TDoubleConstant>(token, token)));
        break;
      case Hex: {
        quint64 value = 0;
        for (int k = 1; k < token.size(); ++k) {
          // Once one of the top four bits is set, another digit would overflow 64 bits. Sixteen
          // significant digits fit, a seventeenth raises; leading zeros do not count.
          if (value >> 60) throw EParserException(QStringLiteral("'%1' is not a valid integer value").arg(token));
          const QChar h = token[k];
          value = value * 16 + (IsDigit(h) ? h.unicode() - u'0' : h.unicode() - u'a' + 10);
        }
        const QString decimal = QString::number(value);
        AWords.Append(AddConstant(std::make_unique<TDoubleConstant>(decimal, decimal)));
        break;
      }
      case String:
        AWords.Append(AddConstant(std::make_unique<TStringConstant>(token)));
        break;
      case Other:
        // A word from the table is shared by all its uses, while each literal gets a new constant
        // of its own.
        if (TExprWord* word = FWordsList.Find(token)) {
          AWords.Append(word);
        } else {
          // Unknown names stay in the table, so that a later DefineVariable replaces them.
          auto variable = std::make_unique<TGeneratedVariable>(token);
          AWords.Append(variable.get());
          FWordsList.Add(variable.release());
        }
        break;
    }
  }
}

// Works in two passes over the same list. The first goes forward and settles signs, "not",
// neighbours and powers; the second goes backward and packs strings into single words, so that
// MakeTree meets no string that belongs to a function or comparison.
void TCustomExpressionParser::CheckArguments(TExprCollection& L) {
  L.Check();
  for (int i = 0; i < L.Count(); ++i) {
    TExprWord* w = L[i];
    // Signs: a "+" or "-" where no left operand can stand.
    if (IsSign(w) &&
        (i == 0 || IsComma(L[i - 1]) || IsLeftBracket(L[i - 1]) || (L[i - 1]->IsOper() && L[i - 1]->NFunctionArg() == 2))) {
      // The run shrinks to one prefix word, negative for an odd number of minuses: "- + - a" has
      // two and becomes "+@ a". In "a - - b" the first minus has a left operand and stays binary;
      // the second becomes "-@".
      int minus = 0;
      int j = i;
      for (; j < L.Count() && IsSign(L[j]); ++j)
        if (L[j]->Name() == u"-") ++minus;
      L.Remove(i + 1, j - i - 1);
      L.Set(i, TableWord(minus % 2 ? u"-@" : u"+@"));
      w = L[i];
    }
    // Runs of "not" where it is a prefix: pairs cancel out.
    if (w->Name() == u"not" && (i == 0 || IsLeftBracket(L[i - 1]) || L[i - 1]->IsOper())) {
      int j = i;
      while (j < L.Count() && L[j]->Name() == u"not") ++j;
      const int run = j - i;
      if (run % 2 == 0) {
        L.Remove(i, run);
        --i;  // the word that followed gets every rule, a sign included
        continue;
      }
      // An odd run keeps one "not": three in a row lose two.
      L.Remove(i + 1, run - 1);
    }
    const bool hasNext = i + 1 < L.Count();
    TExprWord* next = hasNext ? L[i + 1] : nullptr;
    if (w->isVariable() && next && next->isVariable()) throw EParserException(9205);
    // A name the table did not know ends the compilation here. Its placeholder stays in the table,
    // so the text compiles once DefineVariable has replaced it.
    if (dynamic_cast<TGeneratedVariable*>(w)) throw EParserException(9205);
    // These three refuse an empty or unfinished bracket, a value or bracket directly behind a
    // closing one, and a bracket directly behind a value, as in "()", ")(" and "a(".
    if (IsLeftBracket(w) && (!next || IsRightBracket(next))) throw EParserException(9206);
    if (IsRightBracket(w) && next && (IsLeftBracket(next) || next->isVariable())) throw EParserException(9206);
    if (IsLeftBracket(w) && i > 0 && L[i - 1]->isVariable()) throw EParserException(9206);
    // An integer exponent written as a literal takes the integer power, so that a
    // negative base still has one: (-2) ^ 2 is 4.
    if (w->Name() == u"^" && next && next->IsNumberLiteral() && !next->Name().contains(u'.'))
      L.Set(i, TableWord(u"^@"));
  }
  // Strings are bound to the function or comparison around them.
  for (int i = L.Count() - 2; i >= 0; --i) {
    // Binding a call can shorten the list to below i. For a two-string call the words are f ( 's'
    // , 't' ): at i = 2 five words go from index 1 on, one is left, and the next turn has i = 1
    // with a count of 1.
    if (i >= L.Count() || L[i]->VarType() != TVarType::vtString) continue;
    const bool stringAfter = i + 2 < L.Count() && L[i + 2]->VarType() == TVarType::vtString;
    auto* function = i > 1 ? dynamic_cast<TSimpleStringFunction*>(L[i - 2]) : nullptr;
    if (function) {
      TExprWord* right = stringAfter ? L[i + 2] : nullptr;
      std::unique_ptr<TSimpleStringFunction> bound;
      // FoldTree asks the bound word, not the table's word, whether it can vary, so a varying
      // function needs a varying replacement.
      if (function->CanVary())
        bound = std::make_unique<TVaryingStringFunction>(function->Name(), function->Description(),
                                                         function->StringFunc(), L[i], right);
      else
        bound = std::make_unique<TSimpleStringFunction>(function->Name(), function->Description(),
                                                        function->StringFunc(), L[i], right);
      // Counts the brackets too: "( 's' )" is three words, "( 's' , 't' )" five. The range must
      // end inside the list, or Remove would erase past its end.
      const int removed = stringAfter ? 5 : 3;
      if (i - 1 + removed > L.Count()) throw EParserException(9206);
      L.Set(i - 2, AddConstant(std::move(bound)));
      L.Remove(i - 1, removed);
    } else if (stringAfter) {
      // Two strings with one word between them become a single word that carries the operator's
      // name.
      auto compare = std::make_unique<TLogicalStringOper>(L[i + 1]->Name(), L[i], L[i + 2]);
      L.Set(i, AddConstant(std::move(compare)));
      L.Remove(i + 1, 2);
    }
  }
}

// Copies the range from AFirst up to, not including, AEnd, so that stripping brackets leaves the
// caller's indexes valid. Each turn of the loop makes one operator or call the new root.
std::unique_ptr<TCustomExpressionParser::TSExprNode> TCustomExpressionParser::MakeTree(const TExprCollection& AWords,
                                                                                      int AFirst, int AEnd) {
  TExprCollection L(AEnd - AFirst);
  for (int i = AFirst; i < AEnd; ++i) L.Append(AWords[i]);
  L.EraseExtraBrackets();
  if (L.Count() == 0) throw EParserException(9203);
  if (L.Count() == 1) {
    auto leaf = std::make_unique<TSExprNode>();
    leaf->Word = L[0];
    return leaf;
  }
  const int count = L.Count();
  std::unique_ptr<TSExprNode> root;
  int start = 0;
  for (;;) {
    auto record = std::make_unique<TSExprNode>();
    int slot = 0;
    // What was built so far becomes the left operand, which groups equal operators from the left:
    // "a-b-c" becomes (a-b)-c.
    if (root) {
      record->Args[0] = std::move(root);
      slot = 1;
    }
    int p = L.NextOper(start);
    if (p == count) throw EParserException(9203);
    TExprWord* word = L[p];
    record->Word = word;
    if (!word->IsOper()) {
      // A call standing right after an operand, with no operator between: a value
      // would be dropped without notice.
      if (p > start || slot > 0) throw EParserException(9203);
      if (p + 1 >= count || !IsLeftBracket(L[p + 1])) throw EParserException(9203);
      std::vector<std::pair<int, int>> parts;
      int depth = 0;
      int partStart = p + 2;
      int k = p + 2;
      // Only commas outside inner brackets split the arguments: "f(a,g(b,c))" gives the two ranges
      // 2 to 3 and 4 to 10, each end exclusive.
      for (; k < count; ++k) {
        if (IsLeftBracket(L[k])) {
          ++depth;
        } else if (IsRightBracket(L[k])) {
          if (depth == 0) break;
          --depth;
        } else if (IsComma(L[k]) && depth == 0) {
          parts.emplace_back(partStart, k);
          partStart = k + 1;
        }
      }
      if (k == count) throw EParserException(9206);
      parts.emplace_back(partStart, k);
      // A record has six argument slots: a longer call is refused, never written past them.
      if (static_cast<int>(parts.size()) > MaxArg) throw EParserException(9204);
      for (const auto& [from, to] : parts) record->Args[slot++] = MakeTree(L, from, to);
      // Moves p to the closing bracket, so that the search for what follows starts behind the
      // call.
      p = k;
    } else if (p > start) {
      // A prefix operator has nothing before it, so its operand lands in slot 0. On later turns
      // start is the operator itself and slot 0 already holds the old root.
      record->Args[slot++] = MakeTree(L, start, p);
    }
    // The right operand runs up to the next operator that binds no tighter.
    int q = p + 1;
    for (;;) {
      q = L.NextOper(q);
      // For "a+b*c" with "*" the tighter one, the scan from "+" passes "*" and takes "b*c" as the
      // right operand. For "a*b+c" it stops at "+", and the next turn puts a*b on its left.
      if (q == count || OperPrec(L[q]) >= OperPrec(word)) break;
      ++q;
    }
    // An operator with nothing on its right gets no node here; if it needs that operand, the empty
    // slot raises 9204 in LinkTree.
    if (q > p + 1) {
      if (!word->IsOper()) throw EParserException(9203);
      if (slot >= MaxArg) throw EParserException(9204);
      record->Args[slot] = MakeTree(L, p + 1, q);
    }
    root = std::move(record);
    if (q == count) break;
    start = q;
  }
  return root;
}

// Replaces each largest subtree without a varying word by its value. With a varying x, "x+2*3"
// becomes x+6, but "x+2+3" stays as it is, since it is built as (x+2)+3.
void TCustomExpressionParser::FoldTree(std::unique_ptr<TSExprNode>& ANode) {
  if (ANode->Word->isVariable()) return;
  // A lambda cannot name itself, so it is handed in as self.
  auto varies = [](auto& self, const TSExprNode& n) -> bool {
    if (n.Word->CanVary()) return true;
    for (const auto& arg : n.Args)
      if (arg && self(self, *arg)) return true;
    return false;
  };
  if (varies(varies, *ANode)) {
    for (auto& arg : ANode->Args)
      if (arg) FoldTree(arg);
    return;
  }
  // Runs the subtree through the same linking and evaluation as a finished formula, so errors in
  // it already surface while compiling. The temporary chain is gone after this line; only the
  // number is kept.
  const double value = LinkTree(*ANode)->Evaluate();
  std::unique_ptr<TExprWord> constant;
  // A truth value stays a boolean constant, so folding does not change the type of the result.
  if (ANode->Word->VarType() == TVarType::vtBoolean)
    constant = std::make_unique<TBooleanConstant>(QString(), value);
  else
    constant = TDoubleConstant::CreateAsDouble(QString(), value);
  auto leaf = std::make_unique<TSExprNode>();
  leaf->Word = AddConstant(std::move(constant));
  ANode = std::move(leaf);
}

std::unique_ptr<TSCompiledExpression> TCustomExpressionParser::LinkTree(const TSExprNode& ARoot) {
  // Every argument slot a word reads must hold something, and a value must have a
  // number: a string where a number is needed is a syntax error, never a read
  // through a missing value.
  auto count = [](auto& self, const TSExprNode& n) -> int {
    // Values take no record: the record above reads them straight through their address.
    if (n.Word->isVariable()) return 0;
    int total = 1;
    for (int i = 0; i < n.Word->NFunctionArg(); ++i) {
      if (!n.Args[i]) throw EParserException(9204);
      total += self(self, *n.Args[i]);
    }
    return total;
  };
  std::vector<TExpressionRec> records;
  const std::size_t expected = ARoot.Word->isVariable() ? 1 : count(count, ARoot);
  // Pointers to Res are taken while records are still being added. Reserving the exact number
  // keeps the vector from moving them.
  records.reserve(expected);
  auto link = [&records](auto& self, const TSExprNode& n) -> const double* {
    if (n.Word->isVariable()) {
      const double* value = n.Word->AsPointer();
      if (!value) throw EParserException(9203);
      return value;
    }
    if (!n.Word->DoubleFunc()) throw EParserException(9203);  // a bracket or comma standing alone
    TExpressionRec rec;
    rec.ExprWord = n.Word;
    rec.Oper = n.Word->DoubleFunc();
    // Arguments are linked before their own record is appended, so each record runs after those it
    // reads. "a+b*c" gives two: record 0 is b*c, record 1 adds a and the Res of record 0.
    for (int i = 0; i < n.Word->NFunctionArg(); ++i) rec.Args[i] = self(self, *n.Args[i]);
    records.push_back(rec);
    return &records.back().Res;
  };
  // A lone value still needs one record, because Evaluate returns the Res of the last one.
  if (ARoot.Word->isVariable()) {
    TExpressionRec rec;
    rec.ExprWord = ARoot.Word;
    rec.Oper = ARoot.Word->DoubleFunc();
    rec.Args[0] = link(link, ARoot);
    records.push_back(rec);
  } else {
    link(link, ARoot);
  }
  Q_ASSERT(records.size() == expected);  // so the vector never reallocated under the Res pointers
  // Moving the vector hands over its storage, so the addresses inside the records stay valid.
  return std::make_unique<TSCompiledExpression>(std::move(records));
}

TExpressionParser::~TExpressionParser() { ClearExpressions(); }

int TExpressionParser::AddExpression(const QString& AnExpression) {
  if (AnExpression.isEmpty()) {
    FCurrentIndex = -1;
    return -1;
  }
  // Reusing a chain is possible because SubstituteWord keeps every stored one bound to the present
  // words.
  for (int i = 0; i < ExpressionCount(); ++i)
    if (FExpressions[i].Text.compare(AnExpression, Qt::CaseInsensitive) == 0) {
      FCurrentIndex = i;
      FCurrent = FExpressions[i].Chain.get();
      return i;
    }
  // A compile error leaves the list, the index and the current chain as they were. FCurrent points
  // at the chain object, not into the vector, so it survives later growth.
  auto compiled = Compile(AnExpression);
  FCurrent = compiled.get();
  FExpressions.push_back({AnExpression, std::move(compiled)});
  FCurrentIndex = ExpressionCount() - 1;
  return FCurrentIndex;
}

QString TExpressionParser::CurrentExpressionText() const {
  return FCurrentIndex >= 0 ? FExpressions[FCurrentIndex].Text : QString();
}

void TExpressionParser::ClearExpressions() {
  // Cleared before the chains are freed, as it points at one of them. Indexes handed out earlier
  // mean nothing afterwards.
  FCurrent = nullptr;
  FExpressions.clear();
  FCurrentIndex = -1;
  TCustomExpressionParser::ClearExpressions();
}

void TExpressionParser::SubstituteWord(TExprWord* AOldWord, TExprWord* ANewWord) {
  // The base checks the argument counts and raises on a mismatch, so it goes first, before any
  // stored chain is touched. Then all chains are rebound, not just the current one, because the
  // old word is about to be deleted.
  TCustomExpressionParser::SubstituteWord(AOldWord, ANewWord);
  for (TSStoredExpression& stored : FExpressions) SubstituteInExpression(*stored.Chain, AOldWord, ANewWord);
}
