// Parsing search texts and matching their conditions against row texts.
#include "designer/sheetsearch.h"

#include <algorithm>

#include "query/column.h"
#include "query/level.h"

namespace {

// Turns a typed search text into alternatives of chained conditions and tests a row's texts
// against them. The text is normalized first, so the parser meets single separators and closed
// quotes; it then reads character by character and ends a word at each separator. Matching takes
// the alternatives in order and stops at the first chain that holds. Case is settled in two
// halves: the parser upper-cases the conditions and the matcher folds the row's letters as it
// compares, so parsing and matching need the same case flag.
bool IsSearchSeparator(QChar AChar) { return AChar == u' ' || AChar == u'+'; }

// Runs of spaces and plus signs outside quotes become one separator (a plus when the run
// holds one), none at either end; a doubled % becomes one; an open quote is closed.
QString NormalizeSearchText(const QString& AText) {
  const QString text = AText.trimmed().left(MaxSearchTextLength);
  QString result;
  bool quoted = false;
  QChar pending;  // a separator waiting for the next character
  for (const QChar c : text) {
    if (!quoted && IsSearchSeparator(c)) {
      // Once a plus is pending a later space can't replace it: "a + b" comes out as "a+b".
      if (pending != u'+') pending = c;
      continue;
    }
    if (!pending.isNull()) {
      if (!result.isEmpty()) result += pending;
      pending = QChar();
    }
    if (c == u'"') quoted = !quoted;
    // The test looks at what was written last, so the two % of "a% %b" both stay: the space was
    // added between them.
    if (!quoted && c == u'%' && result.endsWith(u'%')) continue;
    result += c;
  }
  if (quoted) result += u'"';
  return result;
}

// Current points at the condition the next word fills. Loose owns it until its word ends, unless a
// plus made it: then the previous condition's Next owns it.
struct TSSearchParser {
  TSSearchParser(TSSearchConditionList& AList, bool ACaseSensitive) : List(AList), CaseSensitive(ACaseSensitive) {}

  TSSearchConditionList& List;
  bool CaseSensitive;
  TSSearchCondition* Current = nullptr;
  std::unique_ptr<TSSearchCondition> Loose;  // the current condition while it is not in a chain
  QString Word;
  bool PercentBefore = false, PercentAfter = false;
  bool Invalid = false;

  TSSearchCondition* NewLoose() {
    Loose = std::make_unique<TSSearchCondition>();
    return Current = Loose.get();
  }

  TSSearchCondition* ChainFirst(TSSearchCondition* ACondition) {
    while (ACondition->Previous) ACondition = ACondition->Previous;
    return ACondition;
  }

  // Ending a word: it becomes the current condition, which joins the list when it starts
  // a chain; a plus chains a new condition after it.
  void EndWord(QChar ASeparator) {
    if (!Word.isEmpty()) {
      Current->Text = CaseSensitive ? Word : SearchUpperCase(Word);
      using enum TSSearchConditionKind;
      // ab% gives sckLeft, %ab sckRight, %ab% sckMid and plain ab sckWhole.
      Current->Kind = PercentBefore ? (PercentAfter ? sckMid : sckRight) : (PercentAfter ? sckLeft : sckWhole);
      // Only the first condition of a chain sits in Loose. The move hands over ownership without
      // moving the object, so Current stays valid for the chaining below.
      if (!Current->Previous) List.push_back(std::move(Loose));
      if (ASeparator == u'+') {
        Current->Next = std::make_unique<TSSearchCondition>();
        Current->Next->Previous = Current;
        Current = Current->Next.get();
      } else {
        NewLoose();
      }
    } else if (PercentBefore) {
      Invalid = true;
    }
    Word.clear();
    PercentBefore = PercentAfter = false;
  }

  void Parse(const QString& AText) {
    NewLoose();
    bool quoted = false;
    for (int i = 0; i < AText.size(); ++i) {
      const QChar c = AText[i];
      if (c == u'"') {
        quoted = !quoted;
      } else if (quoted) {
        // Inside quotes, separators and % are ordinary characters of the word.
        Word += c;
      } else if (IsSearchSeparator(c)) {
        EndWord(c);
      } else if (c == u'%') {
        if (Word.isEmpty()) {
          PercentBefore = true;
          continue;
        }
        PercentAfter = true;
        if (i + 1 < AText.size() && !IsSearchSeparator(AText[i + 1])) {
          // ab%cd: ab begins the text and what follows ends with cd.
          TSSearchCondition* first = ChainFirst(Current);
          // MatchChain reads the flag on the first condition only, so in x+ab%cd the x is matched
          // in sequence too.
          first->Sequential = true;
          EndWord(u'+');
          // Set after EndWord, which clears both flags; cd then becomes sckRight, while ab was
          // ended with PercentAfter set and became sckLeft.
          PercentBefore = true;
        }
      } else {
        Word += c;
      }
    }
    // The last word has no separator behind it; a null character ends it the way a space would.
    EndWord(QChar());
    // The condition left current has no text: it leaves its chain.
    if (Current->Previous && Current->Text.isEmpty()) Current->Previous->Next.reset();
    // One bad word discards the valid alternatives too: "abc %" leaves an empty list.
    if (Invalid) List.clear();
  }
};

bool IsSpaceAt(const QString& AText, int AIndex) { return AIndex >= 0 && AIndex < AText.size() && AText[AIndex] == u' '; }

}  // namespace

QString SearchUpperCase(const QString& AText) {
  QString result = AText;
  for (QChar& c : result)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return result;
}

bool ParseSearchConditions(TSSearchConditionList& AList, const QString& AText, bool ACaseSensitive) {
  AList.clear();
  TSSearchParser parser(AList, ACaseSensitive);
  parser.Parse(NormalizeSearchText(AText));
  return !AList.empty();
}

namespace {

// Must fold the same letters as SearchUpperCase, or a folded text would miss its upper-cased
// condition.
char16_t SearchFoldChar(char16_t AChar) { return AChar >= u'a' && AChar <= u'z' ? char16_t(AChar - 32) : AChar; }

// The first occurrence of ANeedle in AText at or after AFrom; with AFold the letters a to z
// of AText count as upper case (ANeedle is upper-cased already), without copying AText.
int SearchFoldedIndexOf(const QString& AText, const QString& ANeedle, int AFrom, bool AFold) {
  if (!AFold) return int(AText.indexOf(ANeedle, AFrom));
  // The last position where the needle still fits; negative for a needle longer than the text, and
  // the loop then doesn't run.
  const int n = int(ANeedle.size()), last = int(AText.size()) - n;
  if (n == 0) return -1;
  const char16_t* text = reinterpret_cast<const char16_t*>(AText.constData());
  const char16_t* needle = reinterpret_cast<const char16_t*>(ANeedle.constData());
  for (int p = std::max(AFrom, 0); p <= last; ++p) {
    if (SearchFoldChar(text[p]) != needle[0]) continue;
    int k = 1;
    while (k < n && SearchFoldChar(text[p + k]) == needle[k]) ++k;
    if (k == n) return p;
  }
  return -1;
}

// Tries one occurrence after another until one stands as the kind asks. The search resumes one
// character on, not past the match, so overlaps count: %aa finds the end of "aaa" on its second
// try.
bool MatchSearchConditionIn(const TSSearchCondition& ACondition, const QString& AText, int AFrom, int* AEnd,
                            bool AFold) {
  if (ACondition.Text.isEmpty()) return false;
  const int length = int(ACondition.Text.size());
  const bool chained = ACondition.Previous != nullptr;
  for (int p = SearchFoldedIndexOf(AText, ACondition.Text, AFrom, AFold); p >= 0;
       p = SearchFoldedIndexOf(AText, ACondition.Text, p + 1, AFold)) {
    const int end = p + length;
    // The start is where the search began, so in a sequential chain it is the end of the previous
    // match.
    const bool atStart = p == AFrom, atEnd = end == AText.size();
    bool ok = false;
    switch (ACondition.Kind) {
      // A later condition of a chain may also begin at a word inside the text; a lone or first one
      // may not, so ab% alone fails on "x abc".
      case TSSearchConditionKind::sckLeft: ok = atStart || (chained && IsSpaceAt(AText, p - 1)); break;
      case TSSearchConditionKind::sckMid: ok = true; break;
      case TSSearchConditionKind::sckRight: ok = atEnd || (chained && IsSpaceAt(AText, end)); break;
      case TSSearchConditionKind::sckWhole:
        ok = (atStart || IsSpaceAt(AText, p - 1)) && (atEnd || IsSpaceAt(AText, end));
        break;
    }
    if (ok) {
      if (AEnd) *AEnd = end;
      return true;
    }
  }
  return false;
}

bool MatchSequentialChain(const TSSearchCondition& AFirst, const QStringList& ATexts, bool AFold) {
  const TSSearchCondition* current = &AFirst;
  for (const QString& text : ATexts) {
    // Each text is searched from its start, but current carries over, so a chain may begin in one
    // column and finish in a later one. For ab%cd on "abxxcd", ab ends at 2 and cd is found at 4,
    // ending the text.
    int from = 0, end = 0;
    while (current && MatchSearchConditionIn(*current, text, from, &end, AFold)) {
      from = end;
      current = current->Next.get();
    }
    if (!current) return true;
  }
  return false;
}

// Without the sequential flag each condition may be met in a different text and in any order.
bool MatchChain(const TSSearchCondition& AFirst, const QStringList& ATexts, bool AFold) {
  if (AFirst.Sequential) return MatchSequentialChain(AFirst, ATexts, AFold);
  for (const TSSearchCondition* c = &AFirst; c; c = c->Next.get()) {
    bool found = false;
    for (const QString& text : ATexts)
      if (MatchSearchConditionIn(*c, text, 0, nullptr, AFold)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

}  // namespace

bool MatchSearchTexts(const TSSearchConditionList& AList, const QStringList& ATexts, bool ACaseSensitive) {
  if (ATexts.isEmpty()) return false;
  for (const auto& alternative : AList)
    if (MatchChain(*alternative, ATexts, !ACaseSensitive)) return true;
  return false;
}

bool MatchSearchCondition(const TSSearchCondition& ACondition, const QString& AText, int AFrom, int* AEnd) {
  // No folding here: for a condition parsed without regard to case, AText must already be
  // upper-cased.
  return MatchSearchConditionIn(ACondition, AText, AFrom, AEnd, false);
}

QStringList SearchColumnTexts(TSLevel& ALevel) {
  QStringList texts;
  for (TSDisplayColumn* column : ALevel.DisplayColumns) {
    if (!column->GetVisible()) continue;
    const TSColumnKind kind = column->GetKind();
    if (kind == TSColumnKind::ckCode || kind == TSColumnKind::ckDescription || kind == TSColumnKind::ckOptional)
      texts << column->GetText();
  }
  return texts;
}

bool SearchInRow(TSLevel& ALevel, const TSSearchConditionList& AList, bool ACaseSensitive) {
  return MatchSearchTexts(AList, SearchColumnTexts(ALevel), ACaseSensitive);
}
