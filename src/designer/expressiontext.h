// The two forms of a calculated field's expression and what is read from them: the shown
// form, where a variable is "[" + level prefix + name + value-kind tag + "]", and the stored
// form, where the name is "V" + the variable's index; the reduction of a shown text to what
// the formula parser checks, with the flags found on the way; and the reading of one
// variable item's text back into its level and value kind.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/types.h"
#include "repository/library.h"

class TSDatamart;
class TSExpressionVariable;
class TSLevelEntity;

// One reference of a stored expression: where it stands, which variable it names and how.
struct TSStoredExpressionReference {
  int Position = 0;
  int Length = 0;
  int VariableIndex = 0;
  QString DisplayTag;
  TSLevelEntity* LevelEntity = nullptr;
  TSVariableLevelKind LevelKind = TSVariableLevelKind::vlkCurrent;
};

// The display kinds that have a tag, dkNone (with the empty tag) first, in enumeration order.
QList<QPair<TSDisplayKind, QString>> ExpressionDisplayKindTags();
// The level part in front of a variable's name: the entity's tag for vlkLevelEntity.
QString ExpressionLevelPrefix(TSVariableLevelKind AKind, const TSLevelEntity* ALevelEntity);
// "[" + prefix + name + tag + "]".
QString ExpressionReferenceText(const QString& APrefix, const QString& AName, const QString& ATag);

// Every reference of AStored to one of AVariableCount variables, left to right; letter
// case is ignored. The level forms are looked for only when the text holds a "#".
QList<TSStoredExpressionReference> FindStoredExpressionReferences(const QString& AStored, int AVariableCount,
                                                                  const QList<TSLevelEntity*>& ALevelEntities);
// The stored form of a shown text: every reference to ANames[i] names "V" + i.
QString StoredExpressionText(const QString& AShown, const QStringList& ANames,
                             const QList<TSLevelEntity*>& ALevelEntities);
// The shown text with every variable reference replaced by "X" and every period or system
// tag by "Y", as the parser reads it; AFlags gets what the references and tags make the
// expression (exclusive, historical, level dependent, not summable).
QString ReducedExpressionText(const QString& AShown, const QList<TSExpressionVariable*>& AVariables,
                              const QList<TSLevelEntity*>& ALevelEntities, TSExpressionFlags& AFlags);

// The level and value kind that a variable item's text names. A specific level counts only
// when it is a dimension ("#d") or period ("#p") of the datamart's library on which the
// datamart's grant gives rights; false when the text names no level or kind it knows.
bool ParseExpressionVariableText(const QString& AText, const TSDatamart* ADatamart, TSDisplayKind& ADisplayKind,
                                 TSLevelEntity*& ALevelEntity, TSVariableLevelKind& ALevelKind);
