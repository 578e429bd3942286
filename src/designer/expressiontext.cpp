// Shown and stored forms of calculated-field expressions, their reduction for the parser
// and the reading of a variable item.
#include "designer/expressiontext.h"

#include <QHash>

#include "foundation/enumeration.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/entityparser.h"
#include "repository/grant.h"
#include "repository/repositorylist.h"
#include "repository/value.h"

namespace {

// Works on calculated-field expressions by building the bracketed references a variable can have
// and searching the text for them. ExpressionReferenceText joins the parts for the shown, stored
// and reduced forms, so they agree on the order of prefix, name and tag. A "#" anywhere in the
// text decides whether level forms are tried. StoredExpressionText makes the text in which
// FindStoredExpressionReferences locates variables, ReducedExpressionText makes the parser's text
// and adds flags, and ParseExpressionVariableText goes back from one item's text to its level and
// kind. No state is kept between calls.
constexpr TSVariableLevelKind ExpressionPlainLevelKinds[] = {TSVariableLevelKind::vlkCurrent, TSVariableLevelKind::vlkUp,
                                                             TSVariableLevelKind::vlkTotal};

// Replaces every AFind (case respected) by AReplace; true when there was one.
bool ReplaceExpressionOccurrences(QString& AText, const QString& AFind, const QString& AReplace) {
  // QString::replace does not tell whether it found something, so the search comes first and gives
  // the result on which the flags depend. The callers pass a bracketed text, so AFind is not
  // empty, and the brackets keep "[Net]" from matching inside "[Net sales]".
  if (!AText.contains(AFind)) return false;
  AText.replace(AFind, AReplace);
  return true;
}

}  // namespace

QList<QPair<TSDisplayKind, QString>> ExpressionDisplayKindTags() {
  QList<QPair<TSDisplayKind, QString>> result;
  // The result of GetDisplayKindTag decides whether a kind is listed, not the length of its tag,
  // so a kind with an empty tag stays in.
  for (const TSDisplayKind kind : EnumValues<TSDisplayKind>())
    if (QString tag; GetDisplayKindTag(kind, tag)) result.append({kind, tag});
  return result;
}

QString ExpressionLevelPrefix(TSVariableLevelKind AKind, const TSLevelEntity* ALevelEntity) {
  // Without an entity the prefix is empty, and the reference then reads as one with no level part.
  if (AKind == TSVariableLevelKind::vlkLevelEntity) return ALevelEntity ? ALevelEntity->ExpressionTag() : QString();
  return GetVariableLevelKindPrefix(AKind);
}

QString ExpressionReferenceText(const QString& APrefix, const QString& AName, const QString& ATag) {
  return u'[' + APrefix + AName + ATag + u']';
}

// Builds a table of possible references, then walks the brackets of the text once and looks the
// pieces up. With a "#" in the text, 3 variables and 2 level entities, the table tries 3 * (2 + 3)
// = 15 texts for a display kind; without one, just 3. The entities are used without a null test.
QList<TSStoredExpressionReference> FindStoredExpressionReferences(const QString& AStored, int AVariableCount,
                                                                  const QList<TSLevelEntity*>& ALevelEntities) {
  // Every reference the text may hold, lower-cased; the first form met in the order of
  // kinds, variables and levels wins.
  QHash<QString, TSStoredExpressionReference> forms;
  const bool hasLevel = AStored.contains(u'#');
  const auto add = [&forms](const QString& AText, TSStoredExpressionReference AReference) {
    // Position stays 0 in the table and is set when the reference is found. The insert below would
    // overwrite an equal key, so the callers test contains first; that test is what lets the first
    // form win.
    AReference.Length = int(AText.size());
    forms.insert(AText.toLower(), AReference);
  };
  for (const auto& [kind, tag] : ExpressionDisplayKindTags())
    for (int i = 0; i < AVariableCount; ++i) {
      const QString name = u'V' + QString::number(i);
      if (!hasLevel) {
        const QString text = ExpressionReferenceText({}, name, tag);
        if (!forms.contains(text.toLower())) add(text, {0, 0, i, tag, nullptr, TSVariableLevelKind::vlkCurrent});
        continue;
      }
      for (TSLevelEntity* entity : ALevelEntities) {
        const QString text = ExpressionReferenceText(entity->ExpressionTag(), name, tag);
        if (!forms.contains(text.toLower())) add(text, {0, 0, i, tag, entity, TSVariableLevelKind::vlkLevelEntity});
      }
      for (const TSVariableLevelKind level : ExpressionPlainLevelKinds) {
        const QString text = ExpressionReferenceText(GetVariableLevelKindPrefix(level), name, tag);
        if (!forms.contains(text.toLower())) add(text, {0, 0, i, tag, nullptr, level});
      }
    }
  QList<TSStoredExpressionReference> result;
  int p = 0;
  while ((p = int(AStored.indexOf(u'[', p))) >= 0) {
    const int close = int(AStored.indexOf(u']', p));
    // With no "]" after this "[", no later "[" can be closed either, so the search ends.
    if (close < 0) break;
    const auto it = forms.constFind(AStored.mid(p, close - p + 1).toLower());
    if (it == forms.constEnd()) {
      // Moves one character, not past the "]", because a real reference may start inside the
      // piece. In "[[V0]" the piece at 0 is unknown, but the next "[" at 1 gives "[V0]".
      ++p;
      continue;
    }
    TSStoredExpressionReference reference = *it;
    reference.Position = p;
    result.append(reference);
    p = close + 1;
  }
  return result;
}

// Replaces whole references, name by name in index order, and leaves unknown ones as they stand.
// With ANames {"Sales", "Cost"} and empty prefix and tag, "[Cost]-[Sales]" becomes "[V1]-[V0]".
// Letter case must match here, while the search in the stored text ignores it.
QString StoredExpressionText(const QString& AShown, const QStringList& ANames,
                             const QList<TSLevelEntity*>& ALevelEntities) {
  QString text = AShown;
  const bool hasLevel = text.contains(u'#');
  const auto tags = ExpressionDisplayKindTags();
  for (int i = 0; i < ANames.size(); ++i) {
    const QString stored = u'V' + QString::number(i);
    if (hasLevel)
      for (const TSLevelEntity* entity : ALevelEntities)
        for (const auto& [kind, tag] : tags) {
          const QString prefix = entity->ExpressionTag();
          ReplaceExpressionOccurrences(text, ExpressionReferenceText(prefix, ANames[i], tag),
                                       ExpressionReferenceText(prefix, stored, tag));
        }
    for (const TSVariableLevelKind level : ExpressionPlainLevelKinds) {
      // A text without "#" can hold no level prefix, so only the current level is tried.
      if (!hasLevel && level != TSVariableLevelKind::vlkCurrent) continue;
      const QString prefix = GetVariableLevelKindPrefix(level);
      for (const auto& [kind, tag] : tags)
        ReplaceExpressionOccurrences(text, ExpressionReferenceText(prefix, ANames[i], tag),
                                     ExpressionReferenceText(prefix, stored, tag));
    }
  }
  return text;
}

// Variables go first, then period tags, then system tags. A tag's letters may also occur in a
// variable's name, and replacing them earlier would change the name so that its reference is no
// longer found. AFlags is only added to, so flags already set by the caller stay.
QString ReducedExpressionText(const QString& AShown, const QList<TSExpressionVariable*>& AVariables,
                              const QList<TSLevelEntity*>& ALevelEntities, TSExpressionFlags& AFlags) {
  using F = TSExpressionFlag;
  QString text = AShown;
  const bool hasLevel = text.contains(u'#');
  const auto tags = ExpressionDisplayKindTags();
  const QString x = QStringLiteral("X");
  for (const TSExpressionVariable* variable : AVariables) {
    // These two flags come from the variable's place in AVariables, before the text is searched.
    if (variable->GetExclusive()) AFlags.Include(F::efExclusive);
    if (!variable->GetSummable()) AFlags.Include(F::efNotSummable);
    const QString name = variable->GetExpressionTag();
    if (hasLevel) {
      for (const TSLevelEntity* entity : ALevelEntities)
        for (const auto& [kind, tag] : tags)
          if (ReplaceExpressionOccurrences(text, ExpressionReferenceText(entity->ExpressionTag(), name, tag), x))
            AFlags.Include(F::efLevelDependent);
      // The replacement stands first in the condition so that it runs for the plain current value
      // too; "[Sales]*2" becomes "X*2" without a flag. Another level, or a display kind other than
      // dkNone, makes the expression level dependent.
      for (const TSVariableLevelKind level : ExpressionPlainLevelKinds)
        for (const auto& [kind, tag] : tags)
          if (ReplaceExpressionOccurrences(text, ExpressionReferenceText(GetVariableLevelKindPrefix(level), name, tag),
                                           x) &&
              (level != TSVariableLevelKind::vlkCurrent || kind != TSDisplayKind::dkNone))
            AFlags.Include(F::efLevelDependent);
    } else {
      for (const auto& [kind, tag] : tags)
        if (ReplaceExpressionOccurrences(text, ExpressionReferenceText({}, name, tag), x) &&
            kind != TSDisplayKind::dkNone)
          AFlags.Include(F::efLevelDependent);
    }
  }
  const QString y = QStringLiteral("Y");
  for (const TSPeriodDisplayKind kind : EnumValues<TSPeriodDisplayKind>()) {
    const QString tag = GetPeriodDisplayKindTag(kind);
    if (!text.contains(tag, Qt::CaseInsensitive)) continue;
    text.replace(tag, y, Qt::CaseInsensitive);
    AFlags.Include(F::efHistorical);
  }
  for (const TSSystemDisplayKind kind : EnumValues<TSSystemDisplayKind>()) {
    const QString tag = GetSystemDisplayKindTag(kind);
    if (!text.contains(tag, Qt::CaseInsensitive)) continue;
    text.replace(tag, y, Qt::CaseInsensitive);
    AFlags.Include(F::efLevelDependent);
  }
  return text;
}

// The outputs count only when the result is true: a refused level returns before ALevelKind and
// ADisplayKind are written, and an unknown tag returns with the level already set.
bool ParseExpressionVariableText(const QString& AText, const TSDatamart* ADatamart, TSDisplayKind& ADisplayKind,
                                 TSLevelEntity*& ALevelEntity, TSVariableLevelKind& ALevelKind) {
  ALevelEntity = nullptr;
  if (AText.size() > 1 && AText[1] == u'#') {
    // The search starts at 2, behind the first "#". "[#Sales]" has no second one and means the
    // level above, "[##Sales]" has it at 2 and means the total, and "[#d01#Sales]" has it at 5,
    // which gives prefix "#d" and code "01".
    const int hash = int(AText.indexOf(u'#', 2));
    if (hash < 0) {
      ALevelKind = TSVariableLevelKind::vlkUp;
    } else if (hash == 2) {
      ALevelKind = TSVariableLevelKind::vlkTotal;
    } else {
      const QString prefix = AText.mid(1, 2);
      const QString code = AText.mid(3, hash - 3);
      TSLibrary* library = ADatamart ? ADatamart->Library.get() : nullptr;
      TSRepositoryObject* found = nullptr;
      if (library && prefix == QStringLiteral("#d")) found = library->Dimensions.FindByCode(code);
      if (library && prefix == QStringLiteral("#p")) found = library->Periods.FindByCode(code);
      auto* entity = dynamic_cast<TSLevelEntity*>(found);
      // A null datamart leaves the library, and so the entity, null; the first test then returns
      // before ADatamart is dereferenced.
      if (!entity || !ADatamart->PlayGroundGrant || !ADatamart->PlayGroundGrant->HasRightOn(entity)) return false;
      ALevelEntity = entity;
      ALevelKind = TSVariableLevelKind::vlkLevelEntity;
    }
  } else {
    ALevelKind = TSVariableLevelKind::vlkCurrent;
  }
  ADisplayKind = TSDisplayKind::dkNone;
  if (!AText.contains(u'@')) return true;
  // The "]" behind the tag keeps a tag from matching one that merely begins with it. The empty tag
  // is skipped because "]" alone would match a closed reference of another kind.
  for (const auto& [kind, tag] : ExpressionDisplayKindTags())
    if (!tag.isEmpty() && AText.contains(tag + u']')) {
      ADisplayKind = kind;
      return true;
    }
  return false;
}
