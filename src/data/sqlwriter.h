// The SQL writer of a data engine: the work table, the SELECT of its unions (one body, or
// the bodies joined by UNION ALL in a derived or work table and grouped again outside),
// the conditions of filters and time sets, and the post commands.
#pragma once

#include <QString>

#include <vector>

class TSDataEngine;
class TSDraft;
class TSFilter;
class TSSQLCommandStringList;
class TSUnion;

class TSSQLWriter {
 public:
  explicit TSSQLWriter(TSDataEngine& AEngine);
  // Fills the engine's pre commands, select and post commands and its data columns;
  // throws std::runtime_error when the statement cannot be composed.
  void Write();

  // The condition of one filter over an expression (and its parents' expressions).
  static QString FilterCondition(const TSFilter& AFilter, const QString& AExpression, const QString& AParentOrigin);

 private:
  // --- the statement writer: pending clause, separator, indentation, padding ---
  void Line(const QString& AText);
  void Start(const QString& AClause, const QString& ASeparator);
  void Item(const QString& AText);
  QString Indent() const;

  QString NextAlias();
  QString Declared(const QString& AAlias) const;
  // The text of a column that is empty in a select; AAggregates when the select aggregates it.
  QString EmptyColumn(const TSDraft& ADraft, bool AAggregates) const;
  QString Condition(const TSUnion& AUnion, const TSDraft& ADraft, const QString& AExpression) const;
  // A union's body; in insert mode with the count-distinct split, its distinct branches.
  void WriteBody(TSUnion& AUnion, bool AInsertMode);
  // One select list with its FROM and WHERE; with AActiveTest the drafts without dfActive
  // are empty columns, with ADistinct the list selects distinct rows.
  void WriteList(TSUnion& AUnion, bool AActiveTest, bool ADistinct);
  QString SelectWord(const TSUnion& AUnion) const;

  // --- the count-distinct split, for kinds without COUNT(DISTINCT) ---
  // The union's non-empty select columns counted distinct; the split applies to it when
  // there is one.
  std::vector<TSDraft*> CountDistinctDrafts(const TSUnion& AUnion) const;
  // Whether the union selects other aggregates besides those.
  bool HasOtherAggregates(const TSUnion& AUnion) const;
  // Whether the union's normal-mode body writes anything.
  bool WritesNormalBody(const TSUnion& AUnion) const;

  TSDataEngine& FEngine;
  TSSQLCommandStringList* FTarget = nullptr;
  QString FClause, FSeparator, FPadding;
  int FLevel = 0;
  int FExtra = 0;
  int FAliasCount = 0;
  bool FSeveral = false;
  bool FTemp = false;
  bool FMiddle = false;
  bool FTotals = false;
  bool FSplit = false;
  QString FTempTable;
};
