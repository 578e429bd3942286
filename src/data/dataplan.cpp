// Unions: their table tree's FROM items and joins, the drafts' column expressions (with
// the one-year shift of last year's columns) and the drafts' roles in the SELECT.
#include "data/dataplan.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/dataengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/period.h"
#include "repository/spanning.h"
#include "repository/sqlengine.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

// Blank lines are skipped, so the lines "SELECT", "  C1", "" and "FROM T" give "SELECT C1 FROM T",
// and a list of blank lines gives an empty string. Since the line breaks disappear, a line holding
// a "--" comment would turn the rest of the statement into comment.
QString TSSQLCommandStringList::GetSQLCommand() const {
  QString command;
  for (const QString& line : *this) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (!command.isEmpty()) command += u' ';
    command += trimmed;
  }
  return command;
}

// The union owns the draft. The returned pointer stays valid while Drafts grows, because only the
// unique_ptr moves. Without a plot ClusterId stays -1, whose alias would be X0, so the caller has
// to set it for a cluster draft.
TSDraft* TSUnion::AddDraft(TSDraftKind AKind, TSPlot* APlot, TSDraftFlags AFlags) {
  auto draft = std::make_unique<TSDraft>();
  draft->Kind = AKind;
  draft->Plot = APlot;
  draft->Flags = AFlags;
  if (APlot) draft->ClusterId = APlot->ClusterId;
  Drafts.push_back(std::move(draft));
  return Drafts.back().get();
}

// dfHasKnot makes Prepare look for the plot's column in the table tree. A plot without pfData
// still gets its draft, so that its filter can reach the WHERE or HAVING lists without the column
// being selected.
void TSUnion::AddKnotDrafts(const std::vector<std::unique_ptr<TSPlot>>& APlots) {
  for (const auto& plot : APlots) {
    TSDraftFlags flags{TSDraftFlag::dfHasKnot};
    if (plot->PlotFlags.Contains(TSPlotFlag::pfData)) flags.Include(TSDraftFlag::dfIsSelect);
    AddDraft(TSDraftKind::drfkData, plot.get(), flags);
  }
}

// One time seed can serve unions whose facts have different time dimensions, as each union answers
// with its own. The result can be null when the seed has no value.
TSValue* TSUnion::GetSeedValue(const TSSeed* ASeed) const {
  if (ASeed->Kind == TSSeedKind::skTime && TimeEntity) return TimeEntity->GetValue();
  return ASeed->Value;
}

void TSUnion::AddTable(const TSTable* ATable) {
  // Tables are compared by pointer, so a table reached through several knots enters the FROM items
  // once. FromTables and Froms grow together here, position by position.
  if (!ATable || std::find(FromTables.begin(), FromTables.end(), ATable) != FromTables.end()) return;
  FromTables.push_back(ATable);
  // A table cut into time copies reads the smallest copy that holds the union's dates.
  if (TSSpanningParams* spanning = ATable->SpanningParams.get(); spanning && Fact && Fact->Historical) {
    TDateTime begin = NullDateTime, end = NullDateTime;
    // The choice is kept on the table's parameters and not on the union, so it is cleared first: a
    // union without a date range must not inherit the copy chosen for an earlier one.
    spanning->Spanning = nullptr;
    if (DataEngine->GetUnionTimeRange(*this, begin, end))
      spanning->ChooseSpanning(dynamic_cast<const TSDimension*>(TimeEntity), begin, end);
  }
  Froms << ATable->Origin() + u' ' + ATable->GetAlias();
}

namespace {

// Kinds without a case, such as fkNone and fkCalc, give dbfkNone. A newly added function kind
// counts as no aggregate until it gets its own case.
TSDBMSFunctionKind DBMSFunctionKindOf(TSFunctionKind AKind) {
  switch (AKind) {
    case TSFunctionKind::fkAvg: return TSDBMSFunctionKind::dbfkAvg;
    case TSFunctionKind::fkCount: return TSDBMSFunctionKind::dbfkCount;
    case TSFunctionKind::fkCountDistinct: return TSDBMSFunctionKind::dbfkCountDistinct;
    case TSFunctionKind::fkMax: return TSDBMSFunctionKind::dbfkMax;
    case TSFunctionKind::fkMin: return TSDBMSFunctionKind::dbfkMin;
    case TSFunctionKind::fkSum: return TSDBMSFunctionKind::dbfkSum;
    default: return TSDBMSFunctionKind::dbfkNone;
  }
}

// A composition failure: the engine shows message 9523 with its description.
struct TSCompositionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A text column compared by code points, as the data stacks compare keys: grouped, ordered
// and filtered so, keys that differ only in letter case stay apart on every server.
QString KeyText(TSDBMSKind AKind, const TSField& AField, const TSEntity* AEntity) {
  // The caller's entity decides the data type before the field's own does. With neither, the
  // column is taken as it is, without the binary form.
  const TSEntity* entity = AEntity ? AEntity : AField.GetEntity();
  const bool text = entity && GetDataTypeKind(entity->GetDataType()) == TSDataTypeKind::dtkString;
  return text ? FormatDBMSBinaryText(AKind, AField.FullOrigin()) : AField.FullOrigin();
}

}  // namespace

// Sets Origin to a shifted period, to NULL, or to the field wrapped in AFieldFunctionKind. The
// aggregate of the value is not written into Origin, only recorded in DBMSFunctionKind. It can
// throw TSCompositionError, so it has to run inside the try block of Prepare.
void TSUnion::SetColumnOrigin(TSDraft& ADraft, TSValue* AValue, const TSField* AField,
                              TSDBMSFunctionKind AFieldFunctionKind) {
  const TSDBMSKind kind = DataEngine->DBMSKind();
  const QString field = AField ? AField->FullOrigin() : QString();
  if (AField && AField->FieldSourceKind == TSFieldSourceKind::fskSQLExpression) DataEngine->HasSQLExpressions = true;
  const TSPeriod* period = AValue ? AValue->GetPeriod() : nullptr;
  // Only a selected column of a concrete period is shifted, and only where the DBMS can do it. A
  // draft kept just for its filter holds the unshifted column.
  if (ADraft.Flags.Contains(TSDraftFlag::dfIsSelect) && Flags.Contains(TSUnionFlag::ufIsLastYear) && period &&
      !period->IsAbstract() && period->CanLastYear(kind) && !ADraft.Flags.Contains(TSDraftFlag::dfIsNull)) {
    ADraft.Origin = FormatDBMSYearShift(kind, period->GetDataType(), field, period->DataMask);
    // An empty select item would make the whole statement invalid: refuse it instead.
    if (ADraft.Origin.isEmpty())
      throw TSCompositionError("no one-year shift of period " + period->GetCode().toStdString() + " for " +
                               EnumName(kind).toStdString());
    ADraft.DBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;
    return;
  }
  const TSFunctionKind functionKind = AValue ? AValue->GetFunctionKind() : TSFunctionKind::fkNone;
  ADraft.DBMSFunctionKind = DBMSFunctionKindOf(functionKind);
  // Access cuts long texts when it removes duplicates, so one such unaggregated column rules out
  // DISTINCT for the whole union. Prepare does not set the flag again.
  if (kind == TSDBMSKind::dbAccess && functionKind == TSFunctionKind::fkNone && AValue &&
      AValue->GetDataType() == TSDataType::dtLongVarChar)
    Flags.Exclude(TSUnionFlag::ufCanSelectDistinct);
  ADraft.Origin = ADraft.Flags.Contains(TSDraftFlag::dfIsNull)
                      ? u"NULL"_s
                      : FormatDBMSFunction(kind, AFieldFunctionKind,
                                           AField ? KeyText(kind, *AField, AValue ? AValue->GetEntity() : nullptr) : field);
}

// Works in three steps: the first loop gives the drafts their expressions and collects tables and
// joins, the SQL2 branch rewrites the FROM items as joins, and the last loop sorts the drafts into
// the clause lists. The lists are cleared on entry, so it can run again; after a failure they may
// be partly filled.
bool TSUnion::Prepare(QString& AError) {
  try {
    if (!TableTree) throw TSCompositionError("no table tree");
    const TSSQLEngine* sqlEngine = DataEngine->Datamart ? DataEngine->Datamart->SQLEngine.get() : nullptr;
    const TSDBMSKind kind = DataEngine->DBMSKind();
    const TSSQLKind sqlKind = sqlEngine ? sqlEngine->SQLKind : TSSQLKind::skSQL1;
    const QString joinWord = sqlEngine && sqlEngine->SQLJoinKind == TSSQLJoinKind::sjkOuter ? u"LEFT OUTER JOIN "_s
                                                                                          : u"INNER JOIN "_s;
    Froms.clear();
    FromTables.clear();
    Joins.clear();
    GroupByDrafts.clear();
    HavingDrafts.clear();
    SelectDrafts.clear();
    WhereDrafts.clear();
    // The tree's own table must come first: the SQL2 branch keeps only this first FROM item and
    // joins the others to it.
    AddTable(TableTree->Table);

    // Join columns keep their plain origin, without the binary text form that KeyText gives to
    // selected and grouped columns.
    const auto side = [&](const TSField* AField, TSDBMSFunctionKind AFunction) {
      return FormatDBMSFunction(kind, AFunction, AField->FullOrigin());
    };
    std::vector<TSKnot*> knots;
    for (const auto& draft : Drafts) {
      if (!draft->Plot) continue;
      TSValue* value = GetSeedValue(draft->Plot->Seed);
      if (!draft->Flags.Contains(TSDraftFlag::dfHasKnot)) {
        SetColumnOrigin(*draft, value, nullptr, TSDBMSFunctionKind::dbfkNone);
        continue;
      }
      // A calculated value has no column of its own. The last loop skips it too, so it reaches
      // none of the clause lists.
      if (!value || value->GetFunctionKind() == TSFunctionKind::fkCalc) continue;
      TSEntity* entity = value->GetEntity();
      if (!entity) throw TSCompositionError("a value without entity");
      switch (entity->EntityKind()) {
        case TSEntityKind::ekMeasure: {
          if (draft->Flags.Contains(TSDraftFlag::dfIsVirtual)) {
            SetColumnOrigin(*draft, value, nullptr, TSDBMSFunctionKind::dbfkNone);
            break;
          }
          // A measure is looked up only in the tree's own table, never through a knot.
          const TSField* field = TableTree->Table->FindFieldByEntity(entity);
          if (!field) throw TSCompositionError("measure " + entity->GetCode().toStdString() + " not in the table");
          SetColumnOrigin(*draft, value, field, TSDBMSFunctionKind::dbfkNone);
          break;
        }
        case TSEntityKind::ekDimension:
        case TSEntityKind::ekDimensionAttribute:
        case TSEntityKind::ekPeriod: {
          TSKnot* knot = TableTree->FindKnotByEntity(entity);
          if (!knot) {
            // A restriction on a dimension the fact lacks selects nothing of its own.
            if (draft->Plot->Seed->Flags.Contains(TSSeedFlag::sfRestriction)) break;
            throw TSCompositionError("entity " + entity->GetCode().toStdString() + " not reached");
          }
          TSList links(false);
          knot->GetLinks(links);
          // The tables along the path are added as well as the knot's own, because with SQL1 each
          // table named in a join condition must stand in the FROM clause.
          for (TSObject* item : links) AddTable(static_cast<TSLink*>(item)->LeftField->GetTable());
          AddTable(knot->Field->GetTable());
          SetColumnOrigin(*draft, value, knot->Field, knot->FieldDBMSFunctionKind);
          if (entity->EntityKind() == TSEntityKind::ekDimension && value->GetFunctionKind() == TSFunctionKind::fkNone) {
            QStringList parents;
            if (auto* level = dynamic_cast<TSLevelEntity*>(entity); level && level->ParentEntities)
              for (TSLevelEntity* parent : *level->ParentEntities)
                if (TSKnot* parentKnot = TableTree->FindKnotByEntity(parent))
                  parents << KeyText(kind, *parentKnot->Field, parent);
            draft->ParentOrigin = parents.join(u',');
          }
          if (sqlKind == TSSQLKind::skSQL1) {
            for (TSObject* item : links) {
              const auto* link = static_cast<TSLink*>(item);
              const QString left = side(link->LeftField, knot->LeftFieldsDBMSFunctionKind);
              const QString right = side(link->RightField, knot->RightFieldsDBMSFunctionKind);
              if (link->LeftField->FullOrigin() == link->RightField->FullOrigin()) continue;
              const QString join = left + u" = "_s + right;
              // Knots that share part of their path produce the same condition text, which is kept
              // once.
              if (!Joins.contains(join)) Joins << join;
            }
          } else if (std::find(knots.begin(), knots.end(), knot) == knots.end()) {
            knots.push_back(knot);
          }
          break;
        }
        default: break;
      }
    }
    Joins.sort();

    if (sqlKind == TSSQLKind::skSQL2) {
      // Joins in the FROM clause: each table joined once, in the order of the knots' depth.
      const auto fieldPosition = [](const TSField* AField) {
        const TSTable* table = AField->GetTable();
        return table ? table->Fields.IndexOf(const_cast<TSField*>(AField)) : 0;
      };
      // At equal depth key fields come first, then the field's position in its table, then the
      // table with fewer keys. The stable sort leaves remaining ties in draft order.
      std::stable_sort(knots.begin(), knots.end(), [&](const TSKnot* A, const TSKnot* B) {
        if (A->Branch->JoinLevel != B->Branch->JoinLevel) return A->Branch->JoinLevel < B->Branch->JoinLevel;
        if (A->Field->GetIsKey() != B->Field->GetIsKey()) return A->Field->GetIsKey();
        if (fieldPosition(A->Field) != fieldPosition(B->Field)) return fieldPosition(A->Field) < fieldPosition(B->Field);
        return A->Field->GetTable()->KeyCount < B->Field->GetTable()->KeyCount;
      });
      std::vector<const TSTable*> joined{TableTree->Table};
      std::vector<std::pair<qint64, QString>> items;
      for (std::size_t i = 0; i < knots.size(); ++i) {
        const TSKnot* knot = knots[i];
        TSList links(false);
        knot->GetLinks(links);
        for (int j = 0; j < links.Count(); ++j) {
          const TSTable* table = static_cast<TSLink*>(links[j])->RightField->GetTable();
          // The first knot to reach a table writes its join, and later knots add no conditions to
          // it. The start table is in the list from the beginning, so it is never joined to
          // itself.
          if (std::find(joined.begin(), joined.end(), table) != joined.end()) continue;
          joined.push_back(table);
          // A table linked by two columns gets both in one ON clause, as "(a = b) AND (c = d)".
          QStringList conditions;
          for (TSObject* item : links) {
            const auto* link = static_cast<TSLink*>(item);
            if (link->RightField->GetTable() != table) continue;
            conditions << u'(' + side(link->LeftField, knot->LeftFieldsDBMSFunctionKind) + u" = "_s +
                              side(link->RightField, knot->RightFieldsDBMSFunctionKind) + u')';
          }
          // The sort number packs join level, knot and link: level 2, knot 3, link 1 give 2003001.
          // The parts stay apart while knots and links each number at most 1000.
          items.push_back({qint64(knot->Branch->JoinLevel) * 1000000 + qint64(i) * 1000 + j,
                           joinWord + table->Origin() + u' ' + table->GetAlias() + u" ON "_s +
                               conditions.join(u" AND "_s)});
        }
      }
      std::stable_sort(items.begin(), items.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
      Froms = QStringList{Froms.value(0)};
      for (const auto& item : items) Froms << item.second;
    }

    for (const auto& owned : Drafts) {
      TSDraft* draft = owned.get();
      // This test must precede the use of draft->Plot below, since cluster drafts have no plot.
      if (draft->Kind != TSDraftKind::drfkData) {
        SelectDrafts.push_back(draft);
        continue;
      }
      const TSSeed* seed = draft->Plot->Seed;
      const TSValue* value = GetSeedValue(seed);
      if (value && value->GetFunctionKind() == TSFunctionKind::fkCalc) continue;
      const bool isSelect = draft->Flags.Contains(TSDraftFlag::dfIsSelect);
      // Stands before the NULL test, so a selected level is grouped even where this union has only
      // NULL for it.
      if (isSelect && seed->Kind == TSSeedKind::skLevel) GroupByDrafts.push_back(draft);
      if (!draft->Flags.Contains(TSDraftFlag::dfIsNull)) {
        if (isSelect) SelectDrafts.push_back(draft);
        // A time seed always counts as filtered, so its draft goes to WHERE even without a user
        // filter. Quantities go to HAVING because their aggregates exist only after grouping;
        // those with pfFilterDataParser stay out of the SQL condition.
        if (draft->Plot->IsFiltered()) {
          if (seed->Kind == TSSeedKind::skLevel || seed->Kind == TSSeedKind::skDimensionAttribute ||
              seed->Kind == TSSeedKind::skTime)
            WhereDrafts.push_back(draft);
          else if (seed->Kind == TSSeedKind::skQuantity &&
                   !draft->Plot->PlotFlags.Contains(TSPlotFlag::pfFilterDataParser))
            HavingDrafts.push_back(draft);
        }
      } else if (draft->Plot->PlotFlags.Contains(TSPlotFlag::pfData) ||
                 draft->Plot->PlotFlags.Contains(TSPlotFlag::pfRequired)) {
        // A NULL column keeps its place in the select list when its plot is data or required, but
        // it is never filtered.
        SelectDrafts.push_back(draft);
      }
    }
    return true;
  } catch (const std::exception& e) {
    // Any std::exception thrown above ends here as text, not only composition errors.
    AError = QString::fromStdString(e.what());
    return false;
  }
}
