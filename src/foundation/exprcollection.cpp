// The word table and the word list of one expression.
#include "foundation/exprcollection.h"

#include <algorithm>

#include "foundation/nestingdepth.h"

namespace {
constexpr int ExpressionTooDeepMessage = 9998;
}  // namespace

// Folds A to Z alone, one UTF-16 unit at a time, so the order depends on no locale. When one key
// is a prefix of the other the shorter sorts first: "ab" comes before "ABC".
int TExpressList::Compare(const QString& AKey1, const QString& AKey2) const {
  const int n = std::min(AKey1.size(), AKey2.size());
  for (int i = 0; i < n; ++i) {
    char16_t a = AKey1[i].unicode();
    char16_t b = AKey2[i].unicode();
    if (a >= u'A' && a <= u'Z') a += 32;
    if (b >= u'A' && b <= u'Z') b += 32;
    if (a != b) return a < b ? -1 : 1;
  }
  return AKey1.size() == AKey2.size() ? 0 : (AKey1.size() < AKey2.size() ? -1 : 1);
}

TExprWord* TExpressList::Find(const QString& AName) const {
  int index = 0;
  return Search(AName, index) ? At(index) : nullptr;
}

void TExprCollection::Check() const {
  int depth = 0;
  int deepest = 0;
  for (const TExprWord* word : FItems) {
    // The peak is kept apart from the running depth: "((a)+(b))" ends at 0 with a peak of 2.
    if (word->VarType() == TVarType::vtLeftBracket) deepest = std::max(deepest, ++depth);
    else if (word->VarType() == TVarType::vtRightBracket) --depth;
  }
  if (depth != 0) throw EParserException(9200);
  // The tree is built by recursion and the brackets are peeled one pair at a time.
  if (deepest > MaxExpressionNesting) throw EParserException(ExpressionTooDeepMessage);
}

void TExprCollection::EraseExtraBrackets() {
  while (Count() >= 2 && FItems.front()->VarType() == TVarType::vtLeftBracket) {
    int depth = 1;
    int i = 1;
    // In "(a)+(b)" the first bracket closes at index 2, so i stops at 3 of 7 words and the list
    // stays as it is; "((a))" loses both pairs.
    for (; i < Count() && depth != 0; ++i) {
      if (FItems[i]->VarType() == TVarType::vtLeftBracket) ++depth;
      else if (FItems[i]->VarType() == TVarType::vtRightBracket) --depth;
    }
    // i is one past the bracket that closed the first one.
    if (depth != 0 || i != Count()) return;
    FItems.pop_back();
    FItems.erase(FItems.begin());
  }
}

int TExprCollection::NextOper(int AIStart) const {
  int depth = 0;
  for (int i = AIStart; i < Count(); ++i) {
    const TExprWord* word = FItems[i];
    // Zero or less, because a scan started inside a bracket goes negative at the closing one, and
    // the words behind it still count as outside.
    if (depth <= 0 && word->NFunctionArg() > 0) return i;
    if (word->VarType() == TVarType::vtLeftBracket) ++depth;
    else if (word->VarType() == TVarType::vtRightBracket) --depth;
  }
  return Count();
}
