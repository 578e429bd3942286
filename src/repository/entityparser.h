// The formulas of calculated measures and custom values: the tag vocabulary ("@Perc",
// "@Days", "@RecordCount", "#", "##", "#dCITY#"), TSParser, which compiles a formula with one
// numeric variable per tag, and TSValueParser, the parser a formula value keeps.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/expressionparser.h"
#include "foundation/list.h"
#include "repository/library.h"

class TSFamily;
class TSLevelEntity;
class TSValue;
class TSValueParser;

TS_ENUM(TSSystemDisplayKind,
        sdkDistinctRowCount, sdkDistinctRowNumber, sdkDownRecordCount, sdkItemCount, sdkLowerRecordCount, sdkNull,
        sdkPeerRecordCount, sdkRecordCount, sdkRowCount, sdkRowNumber)
TS_ENUM(TSParserVariableKind, pvkPeriodDisplay, pvkSystemDisplay, pvkValue)

// The tag of a display kind: true with the tag ("" for dkNone), false and "" for a kind
// without tag.
bool GetDisplayKindTag(TSDisplayKind AKind, QString& ATag);
QString GetPeriodDisplayKindTag(TSPeriodDisplayKind AKind);
QString GetSystemDisplayKindTag(TSSystemDisplayKind AKind);
// The prefix of a level part of a tag ("", "#", "##"); empty for vlkLevelEntity, whose
// prefix is the level entity's own tag.
QString GetVariableLevelKindPrefix(TSVariableLevelKind AKind);
// The system tags of files older than 7000000 under their present names.
QString RenameLegacySystemTags(const QString& AExpression);
// Replaces every ATag in AText by AName, ignoring case when asked. Where AWholeWord is set a
// match must not be part of a longer name (V1 inside V10).
void ReplaceTag(QString& AText, const QString& ATag, const QString& AName, bool AIgnoreCase, bool AWholeWord);

// One number a formula reads: the query engine fills Buffer before each evaluation.
class TSParserVariable : public TSObject {
 public:
  double Buffer = 0.0;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  TSParserVariableKind Kind = TSParserVariableKind::pvkValue;
  TSLevelEntity* LevelEntity = nullptr;
  TSPeriodDisplayKind PeriodDisplayKind = TSPeriodDisplayKind::pdkDays;
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  TSSystemDisplayKind SystemDisplayKind = TSSystemDisplayKind::sdkDistinctRowCount;
  TSValue* Value = nullptr;
  TSVariableLevelKind VariableLevelKind = TSVariableLevelKind::vlkCurrent;
  QString VarName;

  // Equal in everything but the name and the number.
  bool IsSameVariable(const TSParserVariable& AVariable) const;
};

// An operand of a formula: its name in the tags (a measure's code, a custom value's V0...),
// the value that supplies its numbers, and where in the query it is taken (custom values).
struct TSFormulaOperand {
  QString Name;
  TSValue* Value = nullptr;
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
};

class TSParser {
 public:
  TSParser();
  ~TSParser();
  TSParser(const TSParser&) = delete;
  TSParser& operator=(const TSParser&) = delete;

  double Buffer = 0.0;
  std::unique_ptr<TSExpressionParser> ExpressionParser;
  TSFetchFlags FetchFlags;
  TSListOf<TSParserVariable> ParserVariables;

  // A new variable "V" + number, bound to its Buffer, with every ATag of AExpression replaced
  // by its name.
  TSParserVariable* CreateParserVariable(QString& AExpression, const QString& ATag, bool AIgnoreCase);
  bool CheckPeriodTags(QString& AExpression);
  bool CheckSystemTags(QString& AExpression);
  // Binds every tag of the operands, level entities and display kinds found in AExpression,
  // then the period and system tags, and compiles it. False, with AError, when the text does
  // not compile (a tag naming no operand stays in it).
  bool BindFormula(QString& AExpression, const std::vector<TSFormulaOperand>& AOperands,
                   const TSList& ALevelEntities, TSParserError& AError);
  // Evaluates the compiled formula; errors turn into the null and undefined flags.
  double Evaluate(TSFetchFlags& AFetchFlags);
  QString GetExpressionText() const;
};

class TSValueParser {
 public:
  TSValueParser();
  ~TSValueParser();
  TSValueParser(const TSValueParser&) = delete;
  TSValueParser& operator=(const TSValueParser&) = delete;

  std::unique_ptr<TSParser> ExpandedParser;
  TSExpressionFlags ExpressionFlags;
  TSList ExpressionValues{false};
  TSFamily* Family = nullptr;
  std::unique_ptr<TSParser> Parser;

  // Answers the value parser a value keeps (nullptr for a value without formula).
  using TSValueParserOf = std::function<const TSValueParser*(const TSValue*)>;
  // One parser in which every nested formula is written out; built once and kept.
  TSParser& AcquireExpandedParser(const TSValueParserOf& AValueParserOf);

 private:
  QString ExpandedText(const TSParser& AParser, const TSValueParserOf& AValueParserOf, int ADepth);
};
