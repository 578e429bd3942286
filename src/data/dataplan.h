// The query plan of a data engine: seeds (the values it needs), plots (a seed in one slot
// of scenery, season and interval), unions (one SELECT over one fact for one slot) and
// drafts (a plot as it stands in one union), and the SQL statements written from them.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "data/datablock.h"
#include "foundation/dialect.h"
#include "foundation/types.h"

class TSDataEngine;
class TSFact;
class TSFilter;
class TSKnot;
class TSLevelEntity;
class TSScenery;
class TSTable;
class TSTableTree;
class TSValue;

TS_ENUM(TSSeedKind,
        skDimensionAttribute, skLevel, skQuantity, skSceneryCompare, skSeasonCompare, skTime)
TS_ENUM(TSSeedFlag,
        sfCountRelated, sfData, sfExclusiveDataParser, sfRequired, sfRestriction, sfSelected, sfSlave, sfVirtual)
using TSSeedFlags = TSSet<TSSeedFlag>;

TS_ENUM(TSPlotFlag,
        pfData, pfFilterDataParser, pfInternal, pfRequired)
using TSPlotFlags = TSSet<TSPlotFlag>;

TS_ENUM(TSDraftFlag,
        dfActive, dfHasKnot, dfIsExtendedVirtual, dfIsNull, dfIsSelect, dfIsVirtual)
using TSDraftFlags = TSSet<TSDraftFlag>;

TS_ENUM(TSUnionFlag,
        ufApplyAggregates, ufCanSelectDistinct, ufHasCountRelatedValues, ufHasMiddleSelect, ufIsLastYear, ufNotNull)
using TSUnionFlags = TSSet<TSUnionFlag>;

// One value the engine needs.
class TSSeed : public TSObject {
 public:
  TSColumnKind ColumnKind = TSColumnKind::ckNone;
  // Bit i: the i-th fact of the engine's fact order feeds the seed.
  quint64 FactsMask = 0;
  TSSeedFlags Flags;
  TSSeedKind Kind = TSSeedKind::skLevel;
  // Not owned.
  TSValue* Value = nullptr;
};

// A seed in one slot of the answer, with the filters that apply there.
class TSPlot : public TSObject {
 public:
  qint16 ClusterId = -1;
  // Not owning: the request filters of the plot.
  std::vector<TSFilter*> CustomFilters;
  quint16 FamilyId = 0xFFFF;
  int Id = 0;
  qint8 IntervalId = 0;
  TSPlotFlags PlotFlags;
  // Not owned: the user's restriction on the value, when there is one.
  TSFilter* RestrictionFilter = nullptr;
  // Not owned.
  TSScenery* Scenery = nullptr;
  qint8 SeasonId = 0;
  // Not owned: the engine owns its seeds.
  TSSeed* Seed = nullptr;
  // The number in the column alias; -1 for a plot without a column of its own.
  int SeqNo = -1;

  std::vector<TSFilter*>& AcquireCustomFilters() { return CustomFilters; }
  bool IsFiltered() const {
    return (Seed && Seed->Kind == TSSeedKind::skTime) || !CustomFilters.empty() || RestrictionFilter;
  }
};

// One plot as it stands in one union, or an auxiliary cluster column.
class TSDraft : public TSObject {
 public:
  qint16 ClusterId = -1;
  TSDBMSFunctionKind DBMSFunctionKind = TSDBMSFunctionKind::dbfkNone;
  TSDraftFlags Flags;
  TSDraftKind Kind = TSDraftKind::drfkData;
  // The SQL expression of the column.
  QString Origin;
  // For a dimension level: its parent levels' expressions, separated by ",".
  QString ParentOrigin;
  // Not owned; nullptr for cluster drafts.
  TSPlot* Plot = nullptr;

  // Column aliases: X for clusters (from 1), C and N for a plot's data and frequency.
  QString ClusterAlias() const { return u'X' + QString::number(ClusterId + 1); }
  QString DataAlias() const { return u'C' + QString::number(Plot ? Plot->SeqNo : -1); }
  QString FrequencyAlias() const { return u'N' + QString::number(Plot ? Plot->SeqNo : -1); }
  QString Alias() const {
    return Kind == TSDraftKind::drfkCluster ? ClusterAlias() : Kind == TSDraftKind::drfkFrequency ? FrequencyAlias()
                                                                                                  : DataAlias();
  }
};

// One SELECT over one fact for one slot.
class TSUnion : public TSObject {
 public:
  explicit TSUnion(TSDataEngine* ADataEngine) : DataEngine(ADataEngine) {}

  TSDataEngine* DataEngine;
  std::vector<std::unique_ptr<TSDraft>> Drafts;
  // Not owned; nullptr for unions of engines without facts.
  TSFact* Fact = nullptr;
  TSUnionFlags Flags{TSUnionFlag::ufCanSelectDistinct};
  // The FROM items, each a table's origin and alias, with the table.
  QStringList Froms;
  std::vector<const TSTable*> FromTables;
  std::vector<TSDraft*> GroupByDrafts, HavingDrafts, SelectDrafts, WhereDrafts;
  qint8 IntervalId = 0;
  qint8 SeasonId = 0;
  TSScenery* Scenery = nullptr;
  // Join conditions of the WHERE clause, sorted, each once.
  QStringList Joins;
  // Not owned: the chosen tree and the trees that could answer, lightest first.
  TSTableTree* TableTree = nullptr;
  std::vector<TSTableTree*> TableTrees;
  // The fact's time dimension.
  TSLevelEntity* TimeEntity = nullptr;

  TSDraft* AddDraft(TSDraftKind AKind, TSPlot* APlot, TSDraftFlags AFlags = {});
  // A data draft with a knot for every plot, selected where the plot has pfData: the one
  // union of an engine that reads members from a single tree.
  void AddKnotDrafts(const std::vector<std::unique_ptr<TSPlot>>& APlots);
  // The time entity's value for a time seed, else the seed's value.
  TSValue* GetSeedValue(const TSSeed* ASeed) const;
  // Turns the drafts into expressions, FROM items and joins over the table tree; false
  // with the reason in AError (the engine reports it).
  bool Prepare(QString& AError);

 private:
  void AddTable(const TSTable* ATable);
  void SetColumnOrigin(TSDraft& ADraft, TSValue* AValue, const class TSField* AField,
                       TSDBMSFunctionKind AFieldFunctionKind);
};

// One SQL statement as display lines.
class TSSQLCommandStringList : public QStringList {
 public:
  // Every line trimmed, joined by single blanks: what goes to the DBMS.
  QString GetSQLCommand() const;
};
