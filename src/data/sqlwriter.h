// The SQL writer of a data engine: the work table, the SELECT of its unions (one body, or
// the bodies joined by UNION ALL in a derived or work table and grouped again outside),
// the conditions of filters and time sets, and the post commands.
#pragma once

#include <QString>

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
  QString EmptyColumn(const TSDraft& ADraft) const;
  QString Condition(const TSUnion& AUnion, const TSDraft& ADraft, const QString& AExpression) const;
  void WriteBody(TSUnion& AUnion);
  QString SelectWord(const TSUnion& AUnion) const;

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
  QString FTempTable;
};
