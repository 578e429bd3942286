// The SQL writer of a data engine.
#include "data/sqlwriter.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include <stdexcept>

#include "data/dataengine.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/sqlengine.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

namespace {

// The value whose data a column holds: a distinct count of a level's members carries their
// keys until the outer select counts them, so its column takes the keys' type.
const TSValue* SQLWriterColumnValue(const TSValue* AValue) {
  // A null AValue is allowed and comes back as null, since the cast of a null pointer is null.
  const auto* count = dynamic_cast<const TSCountDistinctValue*>(AValue);
  TSLevelEntity* level = count ? count->GetScalarLevelEntity() : nullptr;
  return level ? level->GetValue() : AValue;
}

QString Qualified(const QString& ASubAlias, const QString& AAlias) { return ASubAlias + u'.' + AAlias; }

bool Has(const TSDraft& ADraft, TSDraftFlag AFlag) { return ADraft.Flags.Contains(AFlag); }

// A draft without a plot has none of the flags, so callers need no null test of their own.
bool PlotHas(const TSDraft& ADraft, TSPlotFlag AFlag) {
  return ADraft.Plot && ADraft.Plot->PlotFlags.Contains(AFlag);
}

// A range bound at 23:59:59 on a date without time part stands for the end of its day; rows
// stamped within that last second (23:59:59.5) belong to the day, so the bound is written as
// the next midnight, and the caller compares with "<" or ">=" instead of "<=" or ">".
bool WholeDayBound(const TSFilter& AFilter, int AItemIndex, QString& ALiteral) {
  const TSValue* value = AFilter.GetValue();
  if (!value || !value->GetEntity() || value->GetEntity()->GetHasTimePart()) return false;
  const std::vector<TSDataType>& types = AFilter.ValueTable->DataTable->DataTypes();
  // The type of the filter's own data table goes before the value's type, because the literal must
  // match what the filter holds.
  const TSDataType type = types.empty() ? value->GetDataType() : types.front();
  if (GetDataTypeKind(type) != TSDataTypeKind::dtkDateTime) return false;
  bool isNull = false;
  const TDateTime bound = AFilter.AsDateTime(0, AItemIndex, isNull);
  if (isNull) return false;
  // Rounding is needed because 86399/86400 has no exact binary form: the product may come out
  // slightly off 86399 and an exact comparison would miss it.
  const double seconds = std::round((bound - std::floor(bound)) * 86400.0);
  if (seconds != 86399.0) return false;
  // For 31 March 2024 at 23:59:59 the bound is about 45382.99999; the floor is 45382 and the
  // result 45383, midnight of 1 April. On every false return ALiteral is left as the caller set
  // it.
  const TDateTime nextDay = std::floor(bound) + 1;
  const TSDBMSKind kind = GetDatamartDBMSKind(AFilter.GetDatamart());
  ALiteral = type == TSDataType::dtDate ? FormatDBMSDate(kind, nextDay) : FormatDBMSDateTime(kind, nextDay);
  return true;
}

}  // namespace

TSSQLWriter::TSSQLWriter(TSDataEngine& AEngine) : FEngine(AEngine) {}

// ---- statement writer ---------------------------------------------------------------------

QString TSSQLWriter::Indent() const { return QString((FLevel + FExtra) * 3, u' '); }

// Writes a line that belongs to no list and drops a clause that is still pending, so a clause
// started without items leaves no text.
void TSSQLWriter::Line(const QString& AText) {
  FClause.clear();
  FTarget->append(Indent() + AText);
}

// Nothing is written yet: the clause waits for its first Item. This lets callers start a WHERE,
// HAVING or ORDER BY before they know whether it will have content; a following Start simply
// replaces it.
void TSSQLWriter::Start(const QString& AClause, const QString& ASeparator) {
  FClause = AClause;
  FSeparator = ASeparator;
}

// The first item opens the clause, and later ones put the separator at the end of the previous
// line and align below the first. Start("SELECT", ",") with items a and b gives "SELECT a," and
// then b behind seven spaces.
void TSSQLWriter::Item(const QString& AText) {
  if (!FClause.isEmpty()) {
    FTarget->append(Indent() + (AText.isEmpty() ? FClause : FClause + u' ' + AText));
    FPadding = QString(FClause.size() + 1, u' ');
    FClause.clear();
    return;
  }
  Q_ASSERT(!FTarget->isEmpty());  // a clause always opens a list
  // The separator goes onto the last line of the current target, so FTarget must not change
  // between two items of one list.
  FTarget->last() += FSeparator;
  FTarget->append(Indent() + FPadding + AText);
}

// The number keeps growing through the whole statement, so nested selects cannot end up with the
// same alias.
QString TSSQLWriter::NextAlias() { return u'S' + QString::number(++FAliasCount); }

QString TSSQLWriter::Declared(const QString& AAlias) const {
  return FormatDBMSColumnAlias(FEngine.DBMSKind(), AAlias);
}

// DISTINCT is used when there are no totals; with totals the GROUP BY already leaves one row per
// key.
QString TSSQLWriter::SelectWord(const TSUnion& AUnion) const {
  return !FTotals && AUnion.Flags.Contains(TSUnionFlag::ufCanSelectDistinct) ? u"SELECT DISTINCT"_s : u"SELECT"_s;
}

// Writes the placeholder for a column that a union cannot fill, keeping the columns of all
// branches aligned by position. AAggregates matters just for Access, where the NULL is then
// wrapped in the draft's function.
QString TSSQLWriter::EmptyColumn(const TSDraft& ADraft, bool AAggregates) const {
  const TSDBMSKind kind = FEngine.DBMSKind();
  switch (kind) {
    case TSDBMSKind::dbAccess:
      return AAggregates ? FormatDBMSFunction(kind, ADraft.DBMSFunctionKind, u"NULL"_s) : u"NULL"_s;
    // A bare NULL in the first branch of a UNION ALL has no type on these servers.
    case TSDBMSKind::dbDBMaker:
    case TSDBMSKind::dbPostgreSQL:
    case TSDBMSKind::dbFirebird: {
      // Double is the fallback for frequencies and for data without a value of its own.
      TSDataType type = TSDataType::dtDouble;
      int length = 0;
      if (ADraft.Kind == TSDraftKind::drfkData && ADraft.Plot) {
        const TSValue* value = SQLWriterColumnValue(ADraft.Plot->Seed->Value);
        // A time seed is cast as double even when it carries a value.
        if (ADraft.Plot->Seed->Kind == TSSeedKind::skTime || !value) value = nullptr;
        if (value) {
          type = value->GetDataType();
          length = value->GetDataLength();
        }
      }
      return u"CAST(NULL AS "_s + GetDBMSColumnType(kind, FEngine.DBMSVersion(), type, length) + u')';
    }
    default: return u"NULL"_s;
  }
}

// ---- conditions ---------------------------------------------------------------------------

QString TSSQLWriter::FilterCondition(const TSFilter& AFilter, const QString& AExpression,
                                     const QString& AParentOrigin) {
  using O = TSFilterOperator;
  // The last key column of the filter's table is the member's own key and the ones before it are
  // its parents' keys. A filter without a table counts as one column.
  const int columns = AFilter.ValueTable ? std::max(1, AFilter.ValueTable->KeyValues.Count()) : 1;
  const int last = columns - 1;
  const auto literal = [&](int AValueIndex, int AItemIndex, bool& AIsNull) {
    return AFilter.AsSQLText(AValueIndex, AItemIndex, AIsNull);
  };
  // Working copies: the cases below may fold a double negation or admit nulls without touching the
  // filter itself.
  O op = AFilter.FilterOperator;
  bool exclude = AFilter.ExcludeItems;
  bool allowNulls = AFilter.AllowNulls;
  QString condition;
  bool isNull = false;
  switch (op) {
    // An undefined operator gives no condition at all, even when the filter allows nulls.
    case O::foNotDefined: return {};
    case O::foGreater:
    case O::foGreaterOrEqual:
    case O::foSmaller:
    case O::foSmallerOrEqual: {
      const QString word = op == O::foGreater ? u" > "_s : op == O::foGreaterOrEqual ? u" >= "_s
                           : op == O::foSmaller ? u" < "_s : u" <= "_s;
      condition = AExpression + word + literal(0, 0, isNull);
      // A null bound has no literal to compare with, so the test becomes IS NULL whichever of the
      // four operators was asked.
      if (isNull) condition = AExpression + u" IS NULL"_s;
      break;
    }
    case O::foBetween:
    case O::foFromEqualTo:
    case O::foFromToEqual:
    case O::foFromTo: {
      // The operator's name tells which end is included: foBetween both, foFromEqualTo the lower,
      // foFromToEqual the upper, foFromTo neither.
      QString lower = op == O::foBetween || op == O::foFromEqualTo ? u" >= "_s : u" > "_s;
      QString upper = op == O::foBetween || op == O::foFromToEqual ? u" <= "_s : u" < "_s;
      bool null1 = false, null2 = false;
      QString v1 = literal(0, 0, null1), v2 = literal(0, 1, null2);
      // Just the exclusive lower and the inclusive upper bound move to the next midnight. Between
      // 1 March and 31 March 23:59:59 becomes ">= 1 March" and "< 1 April", while ">= 23:59:59"
      // and "< 23:59:59" keep their literal.
      if (lower == u" > "_s && !null1 && WholeDayBound(AFilter, 0, v1)) lower = u" >= "_s;
      if (upper == u" <= "_s && !null2 && WholeDayBound(AFilter, 1, v2)) upper = u" < "_s;
      condition = u'(' + AExpression + lower + (null1 ? u"NULL"_s : v1) + u") AND ("_s + AExpression + upper +
                  (null2 ? u"NULL"_s : v2) + u')';
      break;
    }
    case O::foEqual:
    case O::foNotEqual:
    case O::foLike: {
      // Excluding the items of "not equal" is a double negation, folded here into "equal" so that
      // the NOT at the end is not added again.
      if (op == O::foNotEqual && exclude) {
        op = O::foEqual;
        exclude = false;
      }
      const int count = AFilter.GetItemCount();
      // Parent keys need one comparison per part, and LIKE takes one pattern at a time, so neither
      // can use the IN list below.
      const bool composite = !AParentOrigin.isEmpty() || op == O::foLike;
      if (composite) {
        QStringList parts = AParentOrigin.isEmpty() ? QStringList() : AParentOrigin.split(u',');
        // The member's own expression goes last, in the same order as the key columns of the
        // filter's table.
        parts << AExpression;
        // A pattern's backslash escapes "%" and "_" alike on every server.
        const QString word = op == O::foLike ? u" LIKE "_s : u" = "_s;
        const QString escape = op == O::foLike ? u" ESCAPE '\\'"_s : QString();
        QStringList items;
        for (int item = 0; item < count; ++item) {
          QStringList comparisons;
          for (int p = 0; p < parts.size(); ++p) {
            // Parts are matched to key columns from the right. With three key columns (last is 2)
            // and two parts, p = 0 and 1 read columns 1 and 2; the lower limit of 0 holds when
            // there are more parts than columns.
            const int valueIndex = std::max(0, last - int(parts.size()) + 1 + p);
            bool partNull = false;
            const QString value = literal(valueIndex, item, partNull);
            comparisons << (partNull ? parts[p] + u" IS NULL"_s : parts[p] + word + value + escape);
          }
          // Each item becomes one group, for example ((Country = 1) AND (City = 5)), and the
          // groups are joined by OR, so a row has to match all the parts of a single item.
          items << u"(("_s + comparisons.join(u") AND ("_s) + u"))"_s;
        }
        condition = items.join(u" OR "_s);
        if (items.size() > 1) condition = u'(' + condition + u')';
        // Not equal to a composite key is "not one of the keys": a part-by-part "<>" would
        // drop every row that shares any one part with a key.
        if (op == O::foNotEqual && !condition.isEmpty()) condition = u"NOT ("_s + condition + u')';
        // With no items the null test stands alone, so "not equal" to nothing still leaves out
        // rows whose own key is null.
        if (op == O::foNotEqual && !allowNulls)
          condition = (condition.isEmpty() ? QString() : u'(' + condition + u") AND ("_s) + AExpression +
                      u" IS NOT NULL"_s + (condition.isEmpty() ? QString() : u")"_s);
        break;
      }
      // Null items are kept out of the value list: a NULL inside IN matches nothing, and inside
      // NOT IN it would let no row through.
      QStringList values;
      bool nullItem = false;
      for (int item = 0; item < count; ++item) {
        bool itemNull = false;
        const QString value = literal(last, item, itemNull);
        if (itemNull)
          nullItem = true;
        else
          values << value;
      }
      const bool equal = op == O::foEqual;
      if (values.size() == 1)
        condition = AExpression + (equal ? u" = "_s : u" <> "_s) + values[0];
      else if (values.size() > 1)
        condition = AExpression + (equal ? u" IN ("_s : u" NOT IN ("_s) + values.join(u", "_s) + u')';
      if (nullItem) {
        // A null item under "equal" is answered by the null clause at the end: items 5 and null
        // give (X = 5 OR (X IS NULL)).
        if (AFilter.FilterOperator == O::foEqual && !AFilter.ExcludeItems) {
          allowNulls = true;
        } else if (!AFilter.AllowNulls) {
          // Excluded items: the values or null, negated below. Not equal: neither the
          // values nor null (a bare "OR IS NOT NULL" would keep every value).
          const QString nullTest = AExpression + (exclude ? u" IS NULL"_s : u" IS NOT NULL"_s);
          const QString joiner = exclude ? u" OR "_s : u" AND "_s;
          // Excluding 5 and null builds (X = 5) OR (X IS NULL) here, which the exclusion step
          // below turns into NOT ((X = 5) OR (X IS NULL)).
          condition = condition.isEmpty() ? nullTest : u'(' + condition + u')' + joiner + u'(' + nullTest + u')';
        }
      }
      break;
    }
  }
  // The negation must come before the nulls are admitted; the other way round, the NOT would also
  // reverse the null clause.
  if (exclude && !condition.isEmpty()) condition = u"NOT ("_s + condition + u')';
  if (allowNulls) {
    // With parent keys a null in any one part is enough to let the row through, not just a null in
    // the member's own key.
    QStringList nullParts;
    QStringList parts = AParentOrigin.isEmpty() ? QStringList() : AParentOrigin.split(u',');
    parts << AExpression;
    for (const QString& part : parts) nullParts << part + u" IS NULL"_s;
    const QString nulls = nullParts.join(u" OR "_s);
    condition = condition.isEmpty() ? nulls : condition + u" OR ("_s + nulls + u')';
  }
  // The outer parentheses let callers join the text with AND, OR or NOT as it is; an empty result
  // means the filter sets no limit.
  return condition.isEmpty() ? QString() : u'(' + condition + u')';
}

QString TSSQLWriter::Condition(const TSUnion& AUnion, const TSDraft& ADraft, const QString& AExpression) const {
  // The plot is read without a test, so every draft in the where and having lists must have one.
  const TSPlot& plot = *ADraft.Plot;
  // For a time seed the engine's condition is the whole answer: the plot's filters and restriction
  // are not consulted.
  if (plot.Seed->Kind == TSSeedKind::skTime) {
    const QString text = FEngine.GetTimeConditionText(AUnion, AExpression);
    return text.isEmpty() ? QString() : u'(' + text + u')';
  }
  // Several custom filters on one plot widen each other through OR, while the restriction added
  // below narrows the result through AND.
  QStringList filters;
  for (const TSFilter* filter : plot.CustomFilters) {
    const QString text = FilterCondition(*filter, AExpression, ADraft.ParentOrigin);
    if (!text.isEmpty()) filters << text;
  }
  QString condition = filters.join(u" OR "_s);
  // AND binds tighter than OR, so without these parentheses the restriction would apply to the
  // last filter alone.
  if (filters.size() > 1) condition = u'(' + condition + u')';
  if (const TSFilter* barrier = plot.RestrictionFilter) {
    QString restriction = FilterCondition(*barrier, AExpression, ADraft.ParentOrigin);
    // A restriction that admits no member bars the dimension: no row passes, not every row.
    if (restriction.isEmpty() && !barrier->ExcludeItems && barrier->FilterOperator == TSFilterOperator::foEqual &&
        barrier->GetItemCount() == 0)
      restriction = u"(1 = 0)"_s;
    if (!restriction.isEmpty()) condition = condition.isEmpty() ? restriction : condition + u" AND "_s + restriction;
  }
  return condition;
}

// ---- union body ---------------------------------------------------------------------------

namespace {

// Items after a cluster column are indented up to the next column of another cluster.
void ClusterIndent(const TSDraft& ADraft, qint16& ACurrent, int& AExtra) {
  // The extra indent is only cleared here. The caller sets it to 1 after writing the marker, which
  // leaves the marker at the outer level and its columns one step in; -1 stands for no cluster.
  if (ADraft.Kind == TSDraftKind::drfkCluster) {
    AExtra = 0;
    ACurrent = ADraft.ClusterId;
  } else if (ADraft.ClusterId != ACurrent) {
    AExtra = 0;
    ACurrent = -1;
  }
}

QString ClusterMarker(const TSDraft& ADraft) {
  // The markers are ordered by strength, because the selects above take their MAX: if one union
  // writes 2 and another 1 for the same row, the result is 2.
  if (!Has(ADraft, TSDraftFlag::dfIsNull)) return u"2"_s;
  return Has(ADraft, TSDraftFlag::dfIsExtendedVirtual) ? u"0"_s : u"1"_s;
}

}  // namespace

std::vector<TSDraft*> TSSQLWriter::CountDistinctDrafts(const TSUnion& AUnion) const {
  std::vector<TSDraft*> drafts;
  // Without the split the list is empty, which sends every caller down the plain path.
  if (!FSplit) return drafts;
  for (TSDraft* d : AUnion.SelectDrafts)
    if (d->Kind == TSDraftKind::drfkData && !Has(*d, TSDraftFlag::dfIsNull) &&
        d->DBMSFunctionKind == TSDBMSFunctionKind::dbfkCountDistinct)
      drafts.push_back(d);
  return drafts;
}

// Key columns have the function dbfkNone and do not count as aggregates here.
bool TSSQLWriter::HasOtherAggregates(const TSUnion& AUnion) const {
  for (const TSDraft* d : AUnion.SelectDrafts)
    if (d->Kind == TSDraftKind::drfkData && !Has(*d, TSDraftFlag::dfIsNull) &&
        d->DBMSFunctionKind != TSDBMSFunctionKind::dbfkNone &&
        d->DBMSFunctionKind != TSDBMSFunctionKind::dbfkCountDistinct)
      return true;
  return false;
}

bool TSSQLWriter::WritesNormalBody(const TSUnion& AUnion) const {
  // Its distinct branches already hold every key of a union that counts distinct only.
  return CountDistinctDrafts(AUnion).empty() || HasOtherAggregates(AUnion);
}

// Writes the innermost select: columns, tables, joins and row conditions. AActiveTest empties the
// columns that do not carry dfActive, and ADistinct forces the DISTINCT of a count-distinct
// branch.
void TSSQLWriter::WriteList(TSUnion& AUnion, bool AActiveTest, bool ADistinct) {
  const TSDBMSKind kind = FEngine.DBMSKind();
  const TSSQLEngine* sqlEngine = FEngine.Datamart ? FEngine.Datamart->SQLEngine.get() : nullptr;
  // Without a datamart or an SQL engine the joins are written in the skSQL1 form.
  const TSSQLKind sqlKind = sqlEngine ? sqlEngine->SQLKind : TSSQLKind::skSQL1;
  const bool applyAggregates = AUnion.Flags.Contains(TSUnionFlag::ufApplyAggregates);
  const bool middle = AUnion.Flags.Contains(TSUnionFlag::ufHasMiddleSelect);
  const bool split = !CountDistinctDrafts(AUnion).empty();
  // The branches of the split keep their rows apart: the select around them aggregates.
  const bool aggregates = applyAggregates && !FMiddle && !split;
  // Past a middle select every column carries its alias.
  const bool declare = (FSeveral && !FTemp) || FMiddle;

  Start(ADistinct ? u"SELECT DISTINCT"_s : SelectWord(AUnion), u","_s);
  qint16 current = -1;
  for (TSDraft* draft : AUnion.SelectDrafts) {
    // An empty column can be dropped where names tell which ones remain: a middle select writes
    // its own NULL for it, and an insert lists the columns it fills. Elsewhere branches are
    // matched by position, so a NULL must hold the place.
    const bool isNull = Has(*draft, TSDraftFlag::dfIsNull);
    // The distinct layer over several unions names every column, empty ones too.
    if (isNull && (middle || (FTemp && !(FSeveral && ADistinct && AActiveTest)))) continue;
    ClusterIndent(*draft, current, FExtra);
    QString item;
    switch (draft->Kind) {
      case TSDraftKind::drfkCluster: item = ClusterMarker(*draft) + u' ' + Declared(draft->ClusterAlias()); break;
      case TSDraftKind::drfkData:
        item = isNull || (AActiveTest && !Has(*draft, TSDraftFlag::dfActive))
                   ? EmptyColumn(*draft, aggregates)
                   : FormatDBMSFunction(kind, aggregates ? draft->DBMSFunctionKind : TSDBMSFunctionKind::dbfkNone,
                                        draft->Origin);
        if (declare) item += u' ' + Declared(draft->DataAlias());
        break;
      case TSDraftKind::drfkFrequency:
        // The row count is written here just for a union that aggregates without a middle select;
        // otherwise a select further out counts or sums.
        if (isNull || !applyAggregates || FMiddle) continue;
        item = FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkCount, draft->Origin);
        break;
    }
    Item(item);
    if (draft->Kind == TSDraftKind::drfkCluster) FExtra = 1;
  }
  FExtra = 0;
  // The clause still pending: no column at all, which no DBMS takes.
  if (!FClause.isEmpty()) throw std::runtime_error("a select without columns");

  bool whereStarted = false;
  if (sqlKind == TSSQLKind::skSQL1) {
    // Tables are listed with commas and the joins become conditions, so the WHERE may already be
    // open when the filters follow.
    Start(u"FROM"_s, u","_s);
    for (const QString& from : AUnion.Froms) Item(from);
    if (!AUnion.Joins.isEmpty()) {
      Start(u"WHERE"_s, u" AND "_s);
      for (const QString& join : AUnion.Joins) Item(join);
      whereStarted = true;
    }
  } else {
    Start(u"FROM"_s, u" "_s);
    // Each join is closed in its own parentheses, with n - 1 opened before the first table:
    // entries A, B and C give "((A B) C)", laid out over three lines.
    const qsizetype n = AUnion.Froms.size();
    for (qsizetype i = 0; i < n; ++i)
      Item(i == 0 ? QString(n - 1, u'(') + AUnion.Froms[i] : AUnion.Froms[i] + u')');
  }
  for (const TSDraft* draft : AUnion.WhereDrafts) {
    const QString condition = Condition(AUnion, *draft, draft->Origin);
    // Skipped before the WHERE is started, so a union whose filters all come out empty gets no
    // clause.
    if (condition.isEmpty()) continue;
    if (!whereStarted) {
      Start(u"WHERE"_s, u" AND "_s);
      whereStarted = true;
    } else {
      FSeparator = u" AND "_s;
    }
    Item(condition);
  }
  FClause.clear();
}

// Writes one union: an optional middle select around the list or its distinct branches, then
// grouping and order. With AInsertMode and several unions it stops after the distinct branches,
// since the caller wraps them.
void TSSQLWriter::WriteBody(TSUnion& AUnion, bool AInsertMode) {
  const TSDBMSKind kind = FEngine.DBMSKind();
  const bool applyAggregates = AUnion.Flags.Contains(TSUnionFlag::ufApplyAggregates);
  const bool middle = AUnion.Flags.Contains(TSUnionFlag::ufHasMiddleSelect);
  bool declare = FSeveral && !FTemp;
  QString middleAlias;

  if (middle) {
    // The alias is taken before the inner select is written, as the columns outside the
    // parentheses already refer to it.
    middleAlias = NextAlias();
    Start(u"SELECT"_s, u","_s);
    qint16 current = -1;
    for (TSDraft* draft : AUnion.SelectDrafts) {
      // The insert into the work table leaves out the empty columns too, so both lists stay
      // aligned.
      if (FTemp && Has(*draft, TSDraftFlag::dfIsNull)) continue;
      ClusterIndent(*draft, current, FExtra);
      QString item;
      switch (draft->Kind) {
        case TSDraftKind::drfkCluster:
          // A filled marker comes back from the inner select through MAX, which needs no GROUP BY
          // entry for it; an empty one is written as a constant.
          item = Has(*draft, TSDraftFlag::dfIsNull)
                     ? ClusterMarker(*draft)
                     : FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkMax, Qualified(middleAlias, draft->Alias()));
          break;
        case TSDraftKind::drfkData:
          item = Has(*draft, TSDraftFlag::dfIsNull)
                     ? EmptyColumn(*draft, applyAggregates)
                     : FormatDBMSFunction(kind, applyAggregates ? draft->DBMSFunctionKind : TSDBMSFunctionKind::dbfkNone,
                                          Qualified(middleAlias, draft->DataAlias()));
          break;
        case TSDraftKind::drfkFrequency:
          // A frequency that is not internal is counted later on, so it has no column at this
          // level.
          if (!PlotHas(*draft, TSPlotFlag::pfInternal)) continue;
          item = Has(*draft, TSDraftFlag::dfIsNull)
                     ? EmptyColumn(*draft, true)
                     : FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkCount, Qualified(middleAlias, draft->DataAlias()));
          break;
      }
      if (declare || draft->Kind == TSDraftKind::drfkFrequency) item += u' ' + Declared(draft->Alias());
      Item(item);
      if (draft->Kind == TSDraftKind::drfkCluster) FExtra = 1;
    }
    FExtra = 0;
    Line(u"FROM ("_s);
    ++FLevel;
  }

  const std::vector<TSDraft*> countDistinct = CountDistinctDrafts(AUnion);
  if (countDistinct.empty()) {
    WriteList(AUnion, false, false);
  } else {
    // Without COUNT(DISTINCT) a plain count over distinct rows counts distinct values: one
    // distinct branch per such column, and one branch for the other aggregates, in which
    // those columns are empty.
    int branches = 0;
    if (AInsertMode)
      for (TSDraft* distinct : countDistinct) {
        // The flags are set afresh for every branch, because the previous one left its own column
        // active. With COUNT(DISTINCT A) and SUM(B) the distinct branch holds the keys, A and an
        // empty B; the keys are active in every branch.
        for (TSDraft* d : AUnion.SelectDrafts)
          if (d->Kind == TSDraftKind::drfkData) {
            const bool active = d == distinct || d->DBMSFunctionKind == TSDBMSFunctionKind::dbfkNone;
            if (active) d->Flags.Include(TSDraftFlag::dfActive);
            else d->Flags.Exclude(TSDraftFlag::dfActive);
          }
        if (branches++) Line(u"UNION ALL"_s);
        WriteList(AUnion, true, true);
      }
    // With several unions this branch is written by the second pass, which calls with AInsertMode
    // false. A single union gets both kinds of branch in one call.
    if ((!AInsertMode || !FSeveral) && HasOtherAggregates(AUnion)) {
      for (TSDraft* d : AUnion.SelectDrafts) {
        if (std::find(countDistinct.begin(), countDistinct.end(), d) != countDistinct.end())
          d->Flags.Exclude(TSDraftFlag::dfActive);
        else
          d->Flags.Include(TSDraftFlag::dfActive);
      }
      if (branches++) Line(u"UNION ALL"_s);
      // No distinct here: two equal rows must both reach the sum.
      WriteList(AUnion, true, false);
    }
  }

  if (middle) {
    --FLevel;
    Line(u") "_s + FormatDBMSAlias(kind, middleAlias));
  }
  // The branches of several unions are grouped and ordered by the selects around them, so no
  // grouping or order follows here.
  if (AInsertMode && FSeveral) return;

  const auto groupName = [&](const TSDraft* ADraft) {
    // Outside a middle select the source columns are out of reach and just its aliases can be
    // named; without one the draft's origin is used directly.
    return middle ? Qualified(middleAlias, ADraft->DataAlias()) : ADraft->Origin;
  };
  if (FTotals && applyAggregates) {
    Start(u"GROUP BY"_s, u","_s);
    for (const TSDraft* draft : AUnion.GroupByDrafts)
      if (!Has(*draft, TSDraftFlag::dfIsNull)) Item(groupName(draft));
    // If no condition comes out, the HAVING stays pending and the next Start or the final clear
    // discards it.
    Start(u"HAVING"_s, u" AND "_s);
    for (const TSDraft* draft : AUnion.HavingDrafts) {
      const QString condition =
          Condition(AUnion, *draft, FormatDBMSFunction(kind, draft->DBMSFunctionKind, groupName(draft)));
      if (!condition.isEmpty()) Item(condition);
    }
  }
  // With several unions the order belongs to the outermost select. Names written before are
  // skipped, because some servers refuse a column that appears twice in ORDER BY.
  if (!FSeveral) {
    Start(u"ORDER BY"_s, u","_s);
    QStringList written;
    for (const TSDraft* draft : AUnion.GroupByDrafts) {
      if (Has(*draft, TSDraftFlag::dfIsNull)) continue;
      const QString name = groupName(draft);
      if (written.contains(name)) continue;
      written << name;
      Item(name);
    }
  }
  FClause.clear();
}

// ---- the whole statement ------------------------------------------------------------------

void TSSQLWriter::Write() {
  // Settles the layout first, then writes in order: the work table if one is needed, the outer
  // select, the count-distinct branches, the plain union bodies, the closing clauses and the
  // clean-up commands. Failures are thrown as runtime errors.
  TSDataEngine& e = FEngine;
  const TSDBMSKind kind = e.DBMSKind();
  const TSDBMSVersion version = e.DBMSVersion();
  const TSSQLEngine* sqlEngine = e.Datamart ? e.Datamart->SQLEngine.get() : nullptr;
  FTotals = e.HasTotals();
  FSeveral = e.Unions.size() > 1;
  // A work table replaces the derived table when there are several unions and either the option
  // asks for it, the DBMS has no derived tables, or it cannot group a derived union.
  FTemp = FSeveral && ((sqlEngine && sqlEngine->Options.Contains(TSSQLEngineOption::seUseTempTables)) ||
                       !DBMSSupportsDerivedTables(kind) || !DBMSCanGroupDerivedUnion(kind, FTotals));

  // Cleared before the unions are prepared and read after it, so the choice of middle selects has
  // to stay below this loop.
  e.HasSQLViews = e.HasSQLExpressions = false;
  for (const auto& u : e.Unions) {
    // A union keeps the table tree it holds: the trace window lets the user choose another
    // one between planning and writing.
    if (u->Fact && !u->TableTree && !e.ChooseTableTree(*u)) throw std::runtime_error("no table tree answers the union");
    QString error;
    if (!u->Prepare(error)) throw std::runtime_error(error.toStdString());
  }
  // Without COUNT(DISTINCT) the rows are split into distinct branches, which a derived table
  // or a work table gathers; a kind with neither is refused rather than counting every row.
  FSplit = e.HasCountDistinct && !DBMSSupportsCountDistinct(kind);
  if (FSplit && !DBMSSupportsDerivedTables(kind))
    throw std::runtime_error("count distinct without COUNT(DISTINCT) nor derived tables on this DBMS");
  FMiddle = (FSeveral || FSplit || e.HasSQLViews || e.HasSQLExpressions) && DBMSSupportsDerivedTables(kind);
  for (const auto& u : e.Unions) {
    // Partial results of several unions can be combined for sums, but not for distinct counts: 3
    // members in one union and 4 in another need not make 7. Such unions pass their rows on
    // unaggregated, while a single union can aggregate at once.
    if ((!u->Flags.Contains(TSUnionFlag::ufHasCountRelatedValues) && !e.HasCountDistinct) || !FSeveral) {
      u->Flags.Include(TSUnionFlag::ufApplyAggregates);
      if (FMiddle) u->Flags.Include(TSUnionFlag::ufHasMiddleSelect);
    }
    // These unions count their rows themselves and the outer select adds the counts up. For groups
    // of 3 and 2 rows SUM gives 5, where counting the two partial rows would give 2.
    if (u->Flags.Contains(TSUnionFlag::ufHasMiddleSelect) ||
        (FTemp && u->Flags.Contains(TSUnionFlag::ufApplyAggregates)))
      for (const auto& d : u->Drafts)
        if (d->Kind == TSDraftKind::drfkFrequency && !Has(*d, TSDraftFlag::dfIsVirtual) && d->Plot)
          d->Plot->PlotFlags.Include(TSPlotFlag::pfInternal);
  }

  e.PreCommands.clear();
  e.SelectCommand.clear();
  e.PostCommands.clear();
  e.DataColumns.clear();
  e.ClusterCount = 0;
  e.TempTableName.clear();
  e.UsesTempTable = FTemp;
  e.UsesMiddleSelects = FMiddle;
  // The first union's select drafts describe the columns of the whole result, so the other unions
  // must hold theirs in the same order. At least one union must exist.
  TSUnion& first = *e.Unions.front();

  if (FTemp) {
    // The database's name is unique in this process; the random part keeps two clients
    // apart, whose work tables may be permanent tables of one database.
    const QString base = e.Datamart && e.Datamart->Database ? e.Datamart->Database->GetTempTableName() : u"T"_s;
    // A 32-bit number in base 36 takes at most seven characters, which keeps the table name short.
    FTempTable = base + u'_' + QString::number(QRandomGenerator::system()->generate(), 36).toUpper();
    e.TempTableName = FTempTable;
    // The columns are named by the drafts' aliases, the same names the inserts and the outer
    // select use.
    QStringList definitions;
    for (const TSDraft* d : first.SelectDrafts) {
      switch (d->Kind) {
        case TSDraftKind::drfkCluster:
          // A marker is 0, 1 or 2, so a small integer holds it.
          definitions << d->ClusterAlias() + u' ' + GetDBMSColumnType(kind, version, TSDataType::dtSmallint, 0);
          break;
        case TSDraftKind::drfkData: {
          const TSValue* value = SQLWriterColumnValue(first.GetSeedValue(d->Plot->Seed));
          const TSDataType type = value ? value->GetDataType() : TSDataType::dtDouble;
          // Text keys keep the comparison of the select that fills them.
          const QString binary =
              GetDataTypeKind(type) == TSDataTypeKind::dtkString ? GetDBMSBinaryTextColumn(kind) : QString();
          definitions << d->DataAlias() + u' ' +
                             GetDBMSWorkColumnType(kind, version, type, value ? value->GetDataLength() : 0) + binary;
          break;
        }
        case TSDraftKind::drfkFrequency:
          // A column exists just for an internal frequency; otherwise the outer select counts the
          // data column itself.
          if (PlotHas(*d, TSPlotFlag::pfInternal))
            definitions << d->FrequencyAlias() + u' ' + GetDBMSColumnType(kind, version, TSDataType::dtDouble, 0);
          break;
      }
    }
    auto create = std::make_unique<TSSQLCommandStringList>();
    create->append(GetDBMSCreateTempTable(kind, version) + u' ' + FTempTable + u" ("_s + definitions.join(u", "_s) +
                   u')');
    const QString suffix = GetDBMSTempTableSuffix(kind, version);
    if (!suffix.isEmpty()) create->append(suffix);
    e.PreCommands.push_back(std::move(create));
  }

  FTarget = &e.SelectCommand;
  QString outer;
  if (FSeveral) {
    outer = NextAlias();
    Start(SelectWord(first), u","_s);
  }
  int seqNo = 0;
  qint16 current = -1;
  // Also runs for a single union, which gets no outer select: the items are then discarded, but
  // the engine's data columns are still registered.
  for (TSDraft* d : first.SelectDrafts) {
    // The position is counted from 0 over every draft, including key columns that register no data
    // column.
    const int number = seqNo++;
    if (d->Kind == TSDraftKind::drfkCluster) {
      FExtra = 0;
      current = d->ClusterId;
    } else if (d->ClusterId != current) {
      FExtra = 0;
      current = -1;
    }
    QString item;
    switch (d->Kind) {
      case TSDraftKind::drfkData: {
        TSDataColumn* column = nullptr;
        if (d->Plot->Seed->Flags.Contains(TSSeedFlag::sfData))
          column = e.AddDataColumn(TSDraftKind::drfkData, d->Plot, d->ClusterId, number);
        // A count over no rows gives 0 where the other aggregates give NULL; the flag marks the
        // columns for which this matters.
        if (column)
          column->ZeroAsNull = d->DBMSFunctionKind == TSDBMSFunctionKind::dbfkCount ||
                               d->DBMSFunctionKind == TSDBMSFunctionKind::dbfkCountDistinct;
        item = FormatDBMSFunction(kind, d->DBMSFunctionKind, Qualified(outer, d->DataAlias()));
        break;
      }
      case TSDraftKind::drfkFrequency:
        e.AddDataColumn(TSDraftKind::drfkFrequency, d->Plot, d->ClusterId, number);
        // An internal frequency holds partial counts and is summed; otherwise the rows arrive
        // unaggregated and are counted through the data column.
        item = PlotHas(*d, TSPlotFlag::pfInternal)
                   ? FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkSum, Qualified(outer, d->FrequencyAlias()))
                   : FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkCount, Qualified(outer, d->DataAlias()));
        break;
      case TSDraftKind::drfkCluster:
        e.AddDataColumn(TSDraftKind::drfkCluster, nullptr, d->ClusterId, number);
        ++e.ClusterCount;
        item = FormatDBMSFunction(kind, TSDBMSFunctionKind::dbfkMax, Qualified(outer, d->ClusterAlias()));
        break;
    }
    if (FSeveral) Item(item);
    if (d->Kind == TSDraftKind::drfkCluster) FExtra = 1;
  }
  FExtra = 0;
  // These drafts get numbers after those of the select list, without adding an item to the
  // statement.
  for (const auto& d : first.Drafts)
    if (d->Kind == TSDraftKind::drfkData && d->Plot &&
        d->Plot->Seed->Flags.Contains(TSSeedFlag::sfExclusiveDataParser))
      e.AddDataColumn(TSDraftKind::drfkData, d->Plot, d->ClusterId, seqNo++);

  if (FSeveral) {
    if (FTemp) {
      Line(u"FROM "_s + FTempTable + u' ' + FormatDBMSAlias(kind, outer));
    } else {
      Line(u"FROM ("_s);
      ++FLevel;
    }
  }

  // The count-distinct split: the distinct branches of every union, gathered by one more
  // distinct layer when there are several unions.
  const bool anyNormalBody =
      std::any_of(e.Unions.begin(), e.Unions.end(), [this](const auto& u) { return WritesNormalBody(*u); });
  if (FSplit) {
    std::unique_ptr<TSSQLCommandStringList> insert;
    // Kept because the insert starts again from level 0 while the outer select may already be
    // indented; it is put back after the branches.
    const int level = FLevel;
    std::vector<const TSDraft*> columns;
    for (const TSDraft* d : first.SelectDrafts)
      if (d->Kind != TSDraftKind::drfkFrequency) columns.push_back(d);
    if (FTemp) {
      insert = std::make_unique<TSSQLCommandStringList>();
      FTarget = insert.get();
      FLevel = 0;
      QStringList aliases;
      for (const TSDraft* d : columns) aliases << d->Alias();
      Line(u"INSERT INTO "_s + FTempTable + u" ("_s + aliases.join(u", "_s) + u')');
      ++FLevel;
    }
    QString distinctAlias;
    // Distinct branches of different unions can still share a row. This layer removes the
    // repetition, so a member 7 found in two unions is counted once by the select outside.
    if (FSeveral) {
      distinctAlias = NextAlias();
      Start(u"SELECT DISTINCT"_s, u","_s);
      for (const TSDraft* d : columns) Item(Qualified(distinctAlias, d->Alias()));
      Line(u"FROM ("_s);
      ++FLevel;
    }
    int written = 0;
    for (const auto& u : e.Unions) {
      // A union without distinct counts has no branch to add here; the loop over the plain bodies
      // writes it.
      if (CountDistinctDrafts(*u).empty() && FSeveral) continue;
      if (written++) Line(u"UNION ALL"_s);
      // For a single union this call writes the complete body with its other aggregates, grouping
      // and order, and the loop below is skipped.
      WriteBody(*u, true);
    }
    if (FSeveral) {
      --FLevel;
      Line(u") "_s + FormatDBMSAlias(kind, distinctAlias));
      // Joins these branches to the plain bodies that follow, so it is written just when at least
      // one body will; otherwise the statement would end in a dangling UNION ALL.
      if (!FTemp && anyNormalBody) Line(u"UNION ALL"_s);
    }
    FLevel = level;
    if (insert) e.PreCommands.push_back(std::move(insert));
    FTarget = &e.SelectCommand;
  }

  int written = 0;
  for (std::size_t i = 0; i < e.Unions.size() && !(FSplit && !FSeveral); ++i) {
    TSUnion& u = *e.Unions[i];
    // Leaves out a union whose aggregates are all distinct counts, as its rows were gathered
    // above; the test must agree with the one behind anyNormalBody.
    if (FSplit && !WritesNormalBody(u)) continue;
    if (FTemp) {
      // Every union fills the work table with an insert of its own, so no UNION ALL is needed
      // between them.
      auto insert = std::make_unique<TSSQLCommandStringList>();
      FTarget = insert.get();
      QStringList aliases;
      for (const TSDraft* d : u.SelectDrafts) {
        // These tests mirror the ones that skip columns while the body is written. The insert
        // matches names to columns by position, so a change on one side needs the same change on
        // the other.
        if (Has(*d, TSDraftFlag::dfIsNull)) continue;
        if (d->Kind == TSDraftKind::drfkFrequency && !PlotHas(*d, TSPlotFlag::pfInternal)) continue;
        if (d->Kind == TSDraftKind::drfkFrequency && !u.Flags.Contains(TSUnionFlag::ufApplyAggregates)) continue;
        aliases << d->Alias();
      }
      if (aliases.isEmpty()) throw std::runtime_error("an insert without columns");
      const int level = FLevel;
      FLevel = 0;
      Line(u"INSERT INTO "_s + FTempTable + u" ("_s + aliases.join(u", "_s) + u')');
      ++FLevel;
      WriteBody(u, false);
      FLevel = level;
      // Inserts are queued after the command that creates the table, in the order of the unions.
      e.PreCommands.push_back(std::move(insert));
    } else {
      if (written++) Line(u"UNION ALL"_s);
      WriteBody(u, false);
    }
  }

  FTarget = &e.SelectCommand;
  if (FSeveral && !FTemp) {
    // Undoes the level opened with the outer FROM, so that the closing parenthesis lines up with
    // it.
    --FLevel;
    Line(u") "_s + FormatDBMSAlias(kind, outer));
  }
  if (FSeveral) {
    QStringList names;
    // The names without repetitions serve the ORDER BY; the GROUP BY below is written from the
    // drafts themselves.
    for (const TSDraft* d : first.GroupByDrafts) {
      const QString name = Qualified(outer, d->DataAlias());
      if (!names.contains(name)) names << name;
    }
    if (FTotals) {
      Start(u"GROUP BY"_s, u","_s);
      for (const TSDraft* d : first.GroupByDrafts) Item(Qualified(outer, d->DataAlias()));
      Start(u"HAVING"_s, u" AND "_s);
      // The having conditions of all the unions are joined by AND and test the combined aggregate
      // over the outer alias, not the partial result of one union.
      for (const auto& u : e.Unions)
        for (const TSDraft* d : u->HavingDrafts) {
          const QString condition =
              Condition(*u, *d, FormatDBMSFunction(kind, d->DBMSFunctionKind, Qualified(outer, d->DataAlias())));
          if (!condition.isEmpty()) Item(condition);
        }
    }
    Start(u"ORDER BY"_s, u","_s);
    for (const QString& name : names) Item(name);
    // Without names the ORDER BY is still pending here and is dropped.
    FClause.clear();
  }
  // Has to be the last line of the select, after the ORDER BY.
  if (kind == TSDBMSKind::dbDB2 || kind == TSDBMSKind::dbDB2400) Line(u"FOR READ ONLY"_s);

  if (FTemp) {
    // Each clean-up statement becomes a command of its own, queued in the order of the calls, so
    // the table is emptied before it is dropped.
    const auto post = [&](const QString& AClause) {
      auto command = std::make_unique<TSSQLCommandStringList>();
      command->append(AClause + u' ' + FTempTable);
      e.PostCommands.push_back(std::move(command));
    };
    if (kind == TSDBMSKind::dbOracle && version == TSDBMSVersion::dbv200) post(u"TRUNCATE TABLE"_s);
    post(u"DROP TABLE"_s);
  }
}
