// The search of sheet rows by text: a search text becomes alternatives of chained
// conditions (space: or; plus: and; % at a word's start or end: anything before or after;
// quotes keep a phrase together), tested against the texts of a row's code, description and
// optional columns.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "foundation/enumeration.h"

class TSLevel;

TS_ENUM(TSSearchConditionKind, sckLeft, sckMid, sckRight, sckWhole)

// One condition of a chain; it owns the rest of the chain.
class TSSearchCondition {
 public:
  QString Text;  // upper-cased (a to z only) when the search ignores case
  TSSearchConditionKind Kind = TSSearchConditionKind::sckWhole;
  // On the first condition of a chain: the chain is matched left to right inside the
  // column texts, each condition after the previous one's match.
  bool Sequential = false;
  std::unique_ptr<TSSearchCondition> Next;
  TSSearchCondition* Previous = nullptr;
};

// The alternatives: the first condition of each chain.
using TSSearchConditionList = std::vector<std::unique_ptr<TSSearchCondition>>;

// The longest search text; what follows is not searched.
inline constexpr int MaxSearchTextLength = 255;

// Fills the list from the text; false when it holds no condition (an empty text, or an
// invalid one: a % standing alone in a word).
bool ParseSearchConditions(TSSearchConditionList& AList, const QString& AText, bool ACaseSensitive);
// The text with only a to z in upper case: other letters, accented ones included, keep
// their case.
QString SearchUpperCase(const QString& AText);
// Whether the condition's text stands in the column text as its kind asks, at any of its
// occurrences; AFrom is where the search starts, AEnd receives the end of the earliest
// match.
bool MatchSearchCondition(const TSSearchCondition& ACondition, const QString& AText, int AFrom = 0,
                          int* AEnd = nullptr);
// Whether a row with these column texts matches any alternative; no text matches nothing.
bool MatchSearchTexts(const TSSearchConditionList& AList, const QStringList& ATexts, bool ACaseSensitive);
// The texts of the level's visible code, description and optional columns on its current
// row, in column order.
QStringList SearchColumnTexts(TSLevel& ALevel);
// Whether the level's current row matches.
bool SearchInRow(TSLevel& ALevel, const TSSearchConditionList& AList, bool ACaseSensitive);
