// The data engine: turns one question about a datamart into SQL (pre commands, the
// SELECT of its unions, post commands) in the DBMS's dialect, runs it on one connection
// and holds the answer as data stacks; and the data parsers evaluated while a stack loads.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/dataplan.h"
#include "foundation/datetime.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "repository/entityparser.h"
#include "repository/measure.h"

class TSDataBlock;
class TSDataCell;
class TSDataColumn;
class TSDataSorter;
class TSDataStack;
class TSDataStream;
class TSDatabaseEngine;
class TSDatamart;
class TSLevelEntity;
class TSPile;
class TSParserVariable;
class TSScenery;
class TSValue;

TS_ENUM(TSDataEngineKind,
        dekLookup, dekScan, dekShelf, dekShot)
using TSDataEngineKinds = TSSet<TSDataEngineKind>;

class TSDataEngine;

// The SQL trace window "Analizza SQL", which the designer shows; the model asks it
// through this hook. Open answers 1 when the user lets the execution go on.
class TSDataEngineTrace {
 public:
  virtual ~TSDataEngineTrace() = default;
  virtual int Open(TSDataEngine& ADataEngine, bool AShowTrees) = 0;
};
void SetDataEngineTrace(TSDataEngineTrace* ATrace);
// True except while a view refreshes or a document is duplicated.
bool TraceEnabled();
void SetTraceEnabled(bool AValue);
// The engine kinds whose engines open the trace window.
TSDataEngineKinds& TracedDataEngineKinds();

class TSDataEngine : public TSObject {
 public:
  TSDataEngine();
  ~TSDataEngine() override;

  // Whether AHigherEntity groups ALowerEntity, as the engine's kernel answers it; without
  // a kernel, as the entity itself answers it.
  virtual bool IsHigherEntity(const TSLevelEntity* ALowerEntity, const TSLevelEntity* AHigherEntity,
                              bool AIncludeLower) const;

  // --- lifecycle ---
  virtual bool Open();
  void Close();
  bool Opened() const { return States.Contains(TSObjectState::osOpened); }
  // Builds seeds, unions and every SQL text once.
  bool Prepare();
  // Runs the pre commands and opens the select (on one connection).
  bool Execute();
  // Runs the post commands; also after a failed select, so that work tables never stay.
  void ExecPostCommands();
  // Runs a list of command lists as one call of the engine's ExecCommands.
  bool ExecCommands(const std::vector<std::unique_ptr<TSSQLCommandStringList>>& ACommands);

  // --- stacks ---
  TSDataStack* CreateDataStack(const std::vector<TSLevelEntity*>& ALevelEntities, int ALevelEntitiesCount,
                               bool AIsDataSorter);
  bool PrepareDataStack(TSDataStack* ADataStack, TSDatabaseEngine* ADatabaseEngine);
  bool LoadDataStack(TSDataStack* ADataStack);
  TSDataStack* AcquireDataStack(const std::vector<TSLevelEntity*>& ALevelEntities, int ALevelEntitiesCount,
                                bool AIsPivotAuxDataStack);
  bool CreateDataStackDisplays(TSDataStack* ADataStack);
  int RecordCount() const;
  // Writes the main stack's rows for a package: from the root block depth first, the key
  // of each master record once before its children, then each detail record's cells and
  // an end of line; with DoCheckRecordHit only the records hit. A stack of no level (a
  // recount of the totals) writes its totals record as its one row.
  void WriteToDataStream(TSDataStream& ADataStream, bool DoCheckRecordHit) const;
  // The fields of each row WriteToDataStream writes: one key per master level, the detail
  // level's cells.
  int DataStreamFieldCount() const;
  // The block WriteToDataStream starts from: the root, or the totals of a stack of no level;
  // null for a stack of no block.
  const TSDataBlock* DataStreamRootBlock() const;

  // --- the engine's own steps ---
  virtual QString GetDescription() const;
  virtual bool CreateSeeds() { return false; }
  virtual bool InternalCreateDataStackDisplays(TSDataStack* ADataStack);
  virtual bool InternalLoadDataStack();
  virtual bool PrepareDataStackFilters(TSDataStack* ADataStack, bool AApplyFilters);
  // Gives a loaded stack the distinct counts its records cannot add up from their children
  // (a shot asks the DBMS for them); by default nothing.
  virtual void RecountDistinctValues(TSDataStack* ADataStack) { Q_UNUSED(ADataStack); }
  virtual bool HasTotals() const { return false; }
  virtual TSDataEngineKind Kind() const { return TSDataEngineKind::dekShot; }
  // The condition of a time seed's draft over AExpression in a union; empty for none
  // (the shot asks its scenery's time set).
  virtual QString GetTimeConditionText(const TSUnion& AUnion, const QString& AExpression) const;
  // The date range a union reads, for choosing a table's spanning; false for none.
  virtual bool GetUnionTimeRange(const TSUnion& AUnion, TDateTime& ABeginDate, TDateTime& AEndDate) const;
  // Chooses the lightest table tree of the union's fact that reaches its drafts.
  bool ChooseTableTree(TSUnion& AUnion);
  // What reaching an entity through a knot adds to a tree's weight: its join level times
  // the weight of the knot's table.
  static double KnotWeight(const class TSKnot& AKnot);

  // --- plan building ---
  TSSeed* AddSeed(TSSeedKind AKind, TSValue* AValue, TSSeedFlags AFlags);
  TSPlot* AddPlot(TSSeed* ASeed, TSScenery* AScenery, int ASeasonId, int AIntervalId, int ASeqNo, TSPlotFlags AFlags);
  TSUnion* AddUnion();

  // The DBMS kind and version the SQL is written for (the datamart's).
  TSDBMSKind DBMSKind() const;
  TSDBMSVersion DBMSVersion() const;
  TSDatabaseEngine* DatabaseEngine() const;

  // Not owned: the datamart whose database and SQL settings the engine uses.
  TSDatamart* Datamart = nullptr;
  int ClusterCount = 0;
  std::vector<std::unique_ptr<TSDataColumn>> DataColumns;
  std::unique_ptr<TSDataSorter> DataSorter;
  // The main stack, loaded from the DBMS (also in DataStacks).
  TSDataStack* DataStack = nullptr;
  std::vector<std::unique_ptr<TSDataStack>> DataStacks;
  // The time the data were read.
  TDateTime ExecutionDateTime = NullDateTime;
  bool ExtendedMode = false;
  bool HasCountDistinct = false;
  bool HasSQLExpressions = false;
  bool HasSQLViews = false;
  // The data come from a package: no SQL, no filters applied again.
  bool IsPackaged = false;
  // Not owned: the level entities of the main stack, highest first.
  std::vector<TSLevelEntity*> LevelEntities;
  std::vector<std::unique_ptr<TSPlot>> Plots;
  std::vector<std::unique_ptr<TSSeed>> Seeds;
  std::vector<std::unique_ptr<TSUnion>> Unions;
  std::vector<std::unique_ptr<TSSQLCommandStringList>> PostCommands;
  std::vector<std::unique_ptr<TSSQLCommandStringList>> PreCommands;
  int RequestCount = 1;
  int RequestIndex = 1;
  TSSQLCommandStringList SelectCommand;
  // Build every structure but run no SQL.
  bool SkipExecution = false;
  TSObjectStates States;
  // The name of the work table of the last Prepare; empty without one.
  QString TempTableName;
  // Whether the last Prepare chose a work table and middle selects.
  bool UsesTempTable = false;
  bool UsesMiddleSelects = false;

 protected:
  virtual bool InternalOpen();
  virtual void InternalClose();


 public:
  // Why the last SQL composition failed (for the trace and the tests).
  const QString& LastError() const { return FLastError; }

 private:
  friend class TSSQLWriter;
  bool TraceStep(bool AShowTrees);
  bool WriteSQL();
  TSDataColumn* AddDataColumn(TSDraftKind AKind, TSPlot* APlot, qint16 AClusterId, int ASeqNo);
  bool FPostCommandsPending = false;
  // The database's keep-connection setting while the engine holds the connection.
  std::optional<bool> FKeptConnection;
  QString FLastError;
};

// One operand of a data parser.
class TSDataParserVariable : public TSObject {
 public:
  TSPile* CurrentPile() const;

  TSDataCell* DataCell = nullptr;
  TSPile* ModelPile = nullptr;
  bool NullAsZero = false;
  // A sub-parser whose last result is the input (instead of the cell); not owned.
  class TSDataParser* Parser = nullptr;
  // Not owned: the expression variable of the value's formula that this operand feeds.
  TSParserVariable* ParserVariable = nullptr;
  // The operand's number for the next evaluation.
  double Buffer = 0;
};

// Computes one value of a data block from other cells while the block loads.
class TSDataParser : public TSObject {
 public:
  ~TSDataParser() override;

  // The formula of Value over the variables' buffers, with the fetch flags as input and
  // output (the rules of TSParser::Evaluate). A value without formula answers 0 with ffNull.
  virtual double Evaluate(TSFetchFlags& AFetchFlags);

  TSDataCell* DataCell = nullptr;
  std::vector<std::unique_ptr<TSDataParserVariable>> DataParserVariables;
  TSDataBlock* ExclusiveDataBlock = nullptr;
  qint8 IntervalId = 0;
  qint8 SeasonId = 0;
  // Not owned.
  TSScenery* Scenery = nullptr;
  TSValue* Value = nullptr;
  // The last result and its flags (a sub-parser's input to its caller).
  double Buffer = 0;
  TSFetchFlags FetchFlags;
};

// A filter tested on every record when it is closed.
class TSFilterDataParser : public TSDataParser {
 public:
  bool AllowNulls = false;
  double Double1 = 0;
  double Double2 = 0;
  std::vector<double> DoubleArray;
  bool ExcludeItems = false;
  TSFilterOperator FilterOperator = TSFilterOperator::foNotDefined;
  bool HasNullItem = false;
};
