// The data engine: planning hooks, the SQL writer of its pre commands, SELECT and post
// commands, their execution on one connection, and the main data stack's layout and load.
#include "data/dataengine.h"

#include "data/displayfactory.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "data/datacell.h"
#include "data/datasorter.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "data/sqlwriter.h"
#include "foundation/datastream.h"
#include "foundation/messages.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/kernelobject.h"
#include "repository/filter.h"
#include "repository/sqlengine.h"
#include "repository/table.h"
#include "repository/tabletree.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

namespace {
// A plain pointer that is set from outside and not owned here. While it is null, TraceStep lets
// planning go on without a trace.
TSDataEngineTrace* GTrace = nullptr;
bool GTraceEnabled = true;
}  // namespace

void SetDataEngineTrace(TSDataEngineTrace* ATrace) { GTrace = ATrace; }
bool TraceEnabled() { return GTraceEnabled; }
void SetTraceEnabled(bool AValue) { GTraceEnabled = AValue; }
// The set is built on the first call and returned by reference, so a caller switches the trace of
// a kind on or off by editing it in place. TraceStep reads it at both of its stops.
TSDataEngineKinds& TracedDataEngineKinds() {
  static TSDataEngineKinds kinds;
  return kinds;
}

TSDataEngine::TSDataEngine() = default;

// ExecPostCommands does nothing when no post command is pending and no connection setting waits to
// be put back, so destroying an engine that was closed or never opened sends no statement.
TSDataEngine::~TSDataEngine() {
  // Work tables of a select that never got loaded are still dropped.
  ExecPostCommands();
}

bool TSDataEngine::IsHigherEntity(const TSLevelEntity* ALowerEntity, const TSLevelEntity* AHigherEntity,
                                  bool AIncludeLower) const {
  // A missing level on either side counts as not higher, so callers may pass the level of a totals
  // block, which is null.
  if (!ALowerEntity || !AHigherEntity) return false;
  return ALowerEntity->HasAsHigher(AHigherEntity, AIncludeLower);
}

TSDBMSKind TSDataEngine::DBMSKind() const {
  // The datamart's SQL engine decides before its database does. With neither, the answer is
  // SQLite, so there is a dialect even without a datamart.
  if (Datamart && Datamart->SQLEngine) return Datamart->SQLEngine->GetDBMSKind();
  return Datamart && Datamart->Database ? Datamart->Database->DBMSKind : TSDBMSKind::dbSQLite;
}

TSDBMSVersion TSDataEngine::DBMSVersion() const {
  return Datamart && Datamart->Database ? Datamart->Database->DBMSVersion : TSDBMSVersion::dbv100;
}

TSDatabaseEngine* TSDataEngine::DatabaseEngine() const {
  return Datamart && Datamart->Database ? Datamart->Database->DatabaseEngine() : nullptr;
}

QString TSDataEngine::GetDescription() const { return Datamart ? Datamart->GetCode() : QString(); }

QString TSDataEngine::GetTimeConditionText(const TSUnion&, const QString&) const { return {}; }

// The base answer is false and leaves both times untouched, so a caller may read them only after
// true.
bool TSDataEngine::GetUnionTimeRange(const TSUnion&, TDateTime&, TDateTime&) const { return false; }

// The seed is held through its own pointer, so the returned address stays good while Seeds grows.
// It ends when InternalClose clears the list. The value is only pointed to.
TSSeed* TSDataEngine::AddSeed(TSSeedKind AKind, TSValue* AValue, TSSeedFlags AFlags) {
  auto seed = std::make_unique<TSSeed>();
  seed->Kind = AKind;
  seed->Value = AValue;
  seed->Flags = AFlags;
  Seeds.push_back(std::move(seed));
  return Seeds.back().get();
}

TSPlot* TSDataEngine::AddPlot(TSSeed* ASeed, TSScenery* AScenery, int ASeasonId, int AIntervalId, int ASeqNo,
                              TSPlotFlags AFlags) {
  auto plot = std::make_unique<TSPlot>();
  // The id is the plot's index in Plots, which holds as long as plots are only appended and are
  // cleared together.
  plot->Id = int(Plots.size());
  plot->Seed = ASeed;
  plot->Scenery = AScenery;
  // Season and interval ids are stored in eight signed bits, so both must lie between -128 and
  // 127.
  plot->SeasonId = qint8(ASeasonId);
  plot->IntervalId = qint8(AIntervalId);
  plot->SeqNo = ASeqNo;
  plot->PlotFlags = AFlags;
  // A data seed makes its plot a data plot whatever flags the caller passed. The seed is read here
  // without a check, so it must not be null.
  if (ASeed->Flags.Contains(TSSeedFlag::sfData)) plot->PlotFlags.Include(TSPlotFlag::pfData);
  Plots.push_back(std::move(plot));
  return Plots.back().get();
}

TSUnion* TSDataEngine::AddUnion() {
  Unions.push_back(std::make_unique<TSUnion>(this));
  return Unions.back().get();
}

// ---- opening ------------------------------------------------------------------------------

bool TSDataEngine::Open() {
  // Opening an open engine is a cheap success. A failed open goes through Close, which also drops
  // the half-made plan, so the next call starts again from the seeds.
  if (Opened()) return true;
  if (InternalOpen()) {
    States.Include(TSObjectState::osOpened);
    return true;
  }
  Close();
  return false;
}

void TSDataEngine::Close() {
  States.Exclude(TSObjectState::osOpened);
  InternalClose();
}

void TSDataEngine::InternalClose() {
  // This must come first: it still needs the PostCommands list and the datamart's connection, and
  // the list is cleared further down.
  ExecPostCommands();
  ClusterCount = 0;
  // The sorter is built over the main data stack, so it goes before the stacks. Columns then go
  // before the plots and seeds they point to.
  DataSorter.reset();
  DataStack = nullptr;
  DataStacks.clear();
  DataColumns.clear();
  LevelEntities.clear();
  Unions.clear();
  Plots.clear();
  Seeds.clear();
  PostCommands.clear();
  PreCommands.clear();
  SelectCommand.clear();
  TempTableName.clear();
  // Without this the next Prepare would return at once and leave an engine with no unions, columns
  // or SQL.
  States.Exclude(TSObjectState::osPrepared);
  RequestCount = RequestIndex = 1;
}

bool TSDataEngine::InternalOpen() {
  // Planning comes before the database is looked at. When there is no open database and execution
  // is not skipped, the method builds no stack and can still return true: the engine is planned
  // but holds no rows.
  if (!Prepare()) return false;
  // Known once planned: a shot learns its datamart while it plans. Asked before, a packaged
  // shot ran as a live one, its rows loaded without the check of their layout.
  IsPackaged = Datamart && Datamart->GetIsPackaged();
  TSDatabase* database = Datamart ? Datamart->Database.get() : nullptr;
  const bool opened = database && database->Opened();
  if (opened || SkipExecution) {
    if (opened && !SkipExecution) NotifyStatus(database->CanBreakExec() ? 6512 : 6513);
    if (!Execute()) return false;
    if (!SkipExecution) NotifyStatus(6554);
    // The levels come from the plan, so the stack can only be laid out after Prepare. A skipped
    // execution gets the same blocks and cells but no engine to read from, which gives the
    // structure without rows.
    DataStack = CreateDataStack(LevelEntities, int(LevelEntities.size()), false);
    bool ok = PrepareDataStack(DataStack, SkipExecution ? nullptr : DatabaseEngine());
    // The filters are prepared before the load, and a failure at either step stops the chain. Live
    // data and packaged data differ in the flag handed to the filter hook.
    if (ok && !SkipExecution) ok = PrepareDataStackFilters(DataStack, !IsPackaged) && InternalLoadDataStack();
    // The work tables go whatever happened to the load.
    if (!SkipExecution) ExecPostCommands();
    if (!ok) return false;
    // Distinct values are recounted only over a complete load, since a failed or broken one has
    // already returned.
    if (!SkipExecution) RecountDistinctValues(DataStack);
  }
  // A disabled database still gets its plan, and TraceStep counts it as wanted for tracing, but
  // the open ends as a failure and Open then clears everything.
  if (database && database->States.Contains(TSObjectState::osDisabled) && !SkipExecution) return false;
  return DataStack ? CreateDataStackDisplays(DataStack) : true;
}

bool TSDataEngine::InternalLoadDataStack() {
  TSDatabaseEngine* engine = DatabaseEngine();
  try {
    // An empty answer loads no record: the stack stays empty, and that is no failure.
    // Stored rows are outside bytes: rows of another layout are refused, never read.
    if (IsPackaged && engine && !engine->Eof && engine->FieldCount != DataStreamFieldCount())
      throw std::runtime_error("stored rows of " + std::to_string(engine->FieldCount) + " fields, " +
                               std::to_string(DataStreamFieldCount()) + " expected");
    // The end of the answer is tested before Load as well as before the layout check, so an empty
    // answer passes through with zero records and ends as a success.
    if (engine && !engine->Eof) DataStack->Load(engine);
    // A fetch the user broke ends like the last row: what it loaded is only part of the
    // answer, and no result.
    const bool broken = engine && engine->ExecBroken();
    // The select is closed on both the normal and the exception path, so its cursor does not stay
    // open behind a failed load. The broken state is read first, while it still speaks of this
    // fetch.
    if (engine) engine->CloseSelect();
    return !broken;
  } catch (const std::exception& e) {
    if (engine) engine->CloseSelect();
    NotifyEvent(9531, {GetDescription(), QString::fromStdString(e.what())});
    return false;
  }
}

bool TSDataEngine::PrepareDataStackFilters(TSDataStack*, bool) { return true; }

bool TSDataEngine::InternalCreateDataStackDisplays(TSDataStack*) { return true; }

bool TSDataEngine::CreateDataStackDisplays(TSDataStack* ADataStack) {
  // The hook runs first and can veto the displays. The base version accepts any stack.
  if (!InternalCreateDataStackDisplays(ADataStack)) return false;
  TSDataBlockDisplayFactory* factory = DataBlockDisplayFactory();
  for (const auto& block : ADataStack->DataBlocks) {
    // Each block gets one hit bit per loaded record, so this must run after the load.
    // WriteToDataStream treats a record beyond the size of this set as not hit.
    block->RecordHits.SetSize(block->RecordCount);
    if (factory) factory->LinkExternalLinkDisplays(block.get());
  }
  return true;
}

int TSDataEngine::RecordCount() const { return DataStack ? DataStack->RecordCount() : 0; }

const TSDataBlock* TSDataEngine::DataStreamRootBlock() const {
  // The root is the block at RootDataBlockId, the first one under the totals. A stack with only a
  // totals block has root id 1 and a block count of 1, so the test below fails and the single
  // block itself is returned. No stack or no block gives null.
  if (!DataStack || DataStack->DataBlocks.empty()) return nullptr;
  if (DataStack->RootDataBlockId < DataStack->DataBlockCount()) return DataStack->RootDataBlock();
  return DataStack->DataBlocks.size() == 1 ? DataStack->DataBlocks.front().get() : nullptr;
}

int TSDataEngine::DataStreamFieldCount() const {
  // Blocks above the lowest count only their key, and the lowest one counts its cells except the
  // calculated ones. A region block over a city block that holds its key, two sums and one
  // calculated cell gives 1 + 3 = 4. WriteToDataStream must skip the same cells, because packaged
  // rows are checked against this count.
  int count = 0;
  for (const TSDataBlock* block = DataStreamRootBlock(); block; block = block->ChildDataBlock)
    for (const auto& cell : block->DataCells)
      if (cell->AggregationKind != TSAggregationKind::dakCalc && (!block->ChildDataBlock || cell.get() == block->KeyDataCell))
        ++count;
  return count;
}

void TSDataEngine::WriteToDataStream(TSDataStream& ADataStream, bool DoCheckRecordHit) const {
  const TSDataBlock* root = DataStreamRootBlock();
  // An empty stack writes nothing at all, not even an end of line.
  if (!root || DataStack->RecordCount() == 0) return;
  // Walks the blocks depth first: each record hands the range of its child records to the next
  // call, and only the lowest block ends a line. The function refers to itself by reference, so it
  // must stay a named local for as long as it runs.
  std::function<void(const TSDataBlock*, int, int)> write = [&](const TSDataBlock* ABlock, int AFirst, int ALast) {
    const TSDataBlock* child = ABlock->ChildDataBlock;
    for (int r = AFirst; r <= ALast; ++r) {
      // A record without a hit is skipped together with its whole subtree, since the call for its
      // children comes later in the same pass.
      if (DoCheckRecordHit && (r >= ABlock->RecordHits.Size() || !ABlock->RecordHits.GetBit(r))) continue;
      const quint8* record = ABlock->GetRecordAddress(r);
      for (const auto& owned : ABlock->DataCells) {
        const TSDataCell* cell = owned.get();
        if (cell->AggregationKind == TSAggregationKind::dakCalc) continue;
        if (child && cell != ABlock->KeyDataCell) continue;
        if (ABlock->IsNull(record, cell->Id))
          ADataStream.WriteNull();
        else
          cell->Write(*cell, cell->GetDataAddress(const_cast<PByte>(record)), ADataStream);
      }
      if (child)
        write(child, ABlock->GetChildFirstRecordIndex(r), ABlock->GetChildLastRecordIndex(r));
      else
        ADataStream.WriteEndOfLine();
    }
  };
  write(root, 0, root->RecordCount - 1);
}

// ---- execution ----------------------------------------------------------------------------

bool TSDataEngine::ExecCommands(const std::vector<std::unique_ptr<TSSQLCommandStringList>>& ACommands) {
  // An empty list succeeds even without an engine. With commands to send, a missing engine is a
  // failure. The texts go to the engine in one call and in list order.
  if (ACommands.empty()) return true;
  TSDatabaseEngine* engine = DatabaseEngine();
  if (!engine) return false;
  QStringList commands;
  for (const auto& command : ACommands) commands << command->GetSQLCommand();
  return engine->ExecCommands(commands);
}

bool TSDataEngine::Execute() {
  const TSPackageData* package = IsPackaged ? GetPackageData(Datamart) : nullptr;
  // The time is set before the early return below, so a skipped execution has one too. Packaged
  // data carry the time of their package, other data the current time.
  ExecutionDateTime = package ? package->GetPackageExecutionDateTime() : FromQDateTime(QDateTime::currentDateTime());
  if (SkipExecution) return true;
  TSDatabaseEngine* engine = DatabaseEngine();
  if (!engine) {
    NotifyEvent(9500, {QString()});
    return false;
  }
  // Packaged data are the rows linked to the stream engine: no statement is sent.
  if (IsPackaged) return engine->ExecSelect(QString(), true);
  // The pre commands, the select and the post commands share one session: work tables
  // and session settings do not outlive a connection.
  TSDatabase* database = Datamart->Database.get();
  // The former setting is kept in FKeptConnection and put back by ExecPostCommands. Each way out
  // from here must therefore reach that method: a failure does so below, a success once
  // InternalOpen has loaded the rows.
  const bool keep = database->KeepConnection;
  database->KeepConnection = true;
  FKeptConnection = keep;
  // Set before the first pre command runs, so that a failure halfway through them still leads to
  // the post commands that drop the work tables.
  FPostCommandsPending = !PostCommands.empty();
  // The count of messages shown so far lets the failure branch tell whether the user has already
  // been told the reason, and so avoids a second message.
  const int shownBefore = ShownMessageCount();
  bool ok = ExecCommands(PreCommands);
  if (ok) ok = engine->ExecSelect(SelectCommand.GetSQLCommand(), true);
  if (!ok) {
    // The connection state and the error text are taken before ExecPostCommands, which uses the
    // same engine and could change both.
    const bool connectionGone = !engine->Opened();
    const QString error = engine->ErrorMessage;
    ExecPostCommands();
    // A statement that lost the connection has said why; a break is told by the caller.
    if (connectionGone && !engine->ExecBroken() && ShownMessageCount() == shownBefore) NotifyEvent(9500, {error});
  }
  return ok;
}

void TSDataEngine::ExecPostCommands() {
  // May be called any number of times: after a failed execution, after the load, on closing and on
  // destruction. The engine is only looked up while commands are pending, so later calls send
  // nothing.
  TSDatabaseEngine* engine = FPostCommandsPending ? DatabaseEngine() : nullptr;
  if (engine) {
    // Our engines close their own cursor, which frees the work table for its drop.
    engine->CloseSelect();
    // Work tables and session settings end with their connection, so a closed engine has nothing
    // left to clean up.
    if (engine->Opened()) ExecCommands(PostCommands);
  }
  // Cleared even when nothing could be sent, so a lost connection does not make later calls try
  // again.
  FPostCommandsPending = false;
  // This is tested apart from the pending flag, because Execute also changes KeepConnection when
  // there are no post commands. The reset makes sure the old value is put back once only.
  if (Datamart && Datamart->Database && FKeptConnection.has_value()) {
    Datamart->Database->KeepConnection = *FKeptConnection;
    FKeptConnection.reset();
  }
}

// ---- preparing ----------------------------------------------------------------------------

bool TSDataEngine::TraceStep(bool AShowTrees) {
  // True means that planning goes on. It is also the answer when no trace is set, tracing is off,
  // execution is skipped or the kind is not wanted. Only an opened trace that returns something
  // other than 1 stops Prepare.
  const TSDatabase* database = Datamart ? Datamart->Database.get() : nullptr;
  const bool wanted = TracedDataEngineKinds().Contains(Kind()) ||
                      (database && database->States.Contains(TSObjectState::osDisabled));
  if (!GTrace || !GTraceEnabled || SkipExecution || IsPackaged || !wanted) return true;
  return GTrace->Open(*this, AShowTrees) == 1;
}

bool TSDataEngine::Prepare() {
  // A plan is made once and kept until InternalClose. The state is set only after the last step,
  // so a stopped or failed attempt is not taken for a finished plan.
  if (States.Contains(TSObjectState::osPrepared)) return true;
  if (!CreateSeeds()) return false;
  // The writer has nothing to select from without a union, so this ends with a message before any
  // SQL is written.
  if (Unions.empty()) {
    NotifyEvent(9522, {Datamart ? Datamart->GetCode() : QString()});
    return false;
  }
  // The first stop shows the planned trees before any SQL exists, the second comes when the
  // commands are written. Either can end the preparation.
  if (!TraceStep(true)) return false;
  if (!WriteSQL()) return false;
  if (!TraceStep(false)) return false;
  States.Include(TSObjectState::osPrepared);
  return true;
}

bool TSDataEngine::WriteSQL() {
  try {
    TSSQLWriter writer(*this);
    writer.Write();
    return true;
  } catch (const std::exception& e) {
    // The reason is kept in FLastError, while the message itself only names the engine's datamart.
    FLastError = QString::fromStdString(e.what());
    NotifyEvent(9523, {GetDescription()});
    return false;
  }
}

TSDataColumn* TSDataEngine::AddDataColumn(TSDraftKind AKind, TSPlot* APlot, qint16 AClusterId, int ASeqNo) {
  auto column = std::make_unique<TSDataColumn>();
  column->DraftKind = AKind;
  column->Plot = APlot;
  column->ClusterId = AClusterId;
  column->SeqNo = ASeqNo;
  // The mask is copied when the column is added, so the seed's mask must be final by then. Columns
  // are appended in call order, and CreateDataStack expects the key columns of all levels to come
  // first.
  if (APlot && APlot->Seed) column->FactsMask = APlot->Seed->FactsMask;
  DataColumns.push_back(std::move(column));
  return DataColumns.back().get();
}

// ---- table trees ---------------------------------------------------------------------------

double TSDataEngine::KnotWeight(const TSKnot& AKnot) {
  // The cost of reaching a field is its join depth times the weight of its table. Depth 2 in a
  // table of weight 1.5 costs 3.0. A knot without a branch costs nothing, and one without a table
  // counts with weight 1.0.
  const TSTable* table = AKnot.Field ? AKnot.Field->GetTable() : nullptr;
  return (AKnot.Branch ? AKnot.Branch->JoinLevel : 0) * (table ? table->GetWeight() : 1.0);
}

bool TSDataEngine::ChooseTableTree(TSUnion& AUnion) {
  // Both results are reset first, so a false return leaves the union without any tree rather than
  // with those of an earlier choice.
  AUnion.TableTrees.clear();
  AUnion.TableTree = nullptr;
  if (!AUnion.Fact) return false;
  TSTableTreeParams& params = AUnion.Fact->AcquireTableTreeParams();
  std::vector<TSTableTree*> candidates;
  // A union that counts related values has a single candidate, the fact's own tree. Otherwise each
  // tree of the fact competes.
  if (AUnion.Flags.Contains(TSUnionFlag::ufHasCountRelatedValues)) {
    if (params.TableTree) candidates.push_back(params.TableTree);
  } else {
    for (TSObject* item : params.TableTrees) candidates.push_back(static_cast<TSTableTree*>(item));
  }
  std::vector<std::pair<double, TSTableTree*>> accepted;
  for (TSTableTree* tree : candidates) {
    if (!tree || !tree->Table) continue;
    // A tree starts with the weight of its main table and adds the cost of each dimension or
    // period it must reach. A table of 10 with a knot costing 3 totals 13 and loses to a table of
    // 12 that reaches its knots at no cost.
    double weight = tree->Table->GetWeight();
    bool ok = true;
    for (const auto& draft : AUnion.Drafts) {
      // Only drafts with a knot and a plot put demands on a tree. Those without a value or an
      // entity are passed over as well.
      if (!draft->Flags.Contains(TSDraftFlag::dfHasKnot) || !draft->Plot) continue;
      const TSValue* value = AUnion.GetSeedValue(draft->Plot->Seed);
      const TSEntity* entity = value ? value->GetEntity() : nullptr;
      if (!entity) continue;
      switch (entity->EntityKind()) {
        case TSEntityKind::ekDimension:
        case TSEntityKind::ekDimensionAttribute:
        case TSEntityKind::ekPeriod:
          if (const TSKnot* knot = tree->FindKnotByEntity(entity)) {
            weight += KnotWeight(*knot);
          } else {
            // The fact's kernel has the entity (the draft has a knot): a tree that cannot
            // reach it would drop its columns, or a restriction's rows bar, without a word.
            ok = false;
          }
          break;
        case TSEntityKind::ekMeasure:
          // Measures are a yes or no test and add no weight: the tree's main table itself must
          // hold the field. Virtual drafts and measures of another family than the fact's are not
          // asked for.
          if (value->GetFamily() == AUnion.Fact->Family && !draft->Flags.Contains(TSDraftFlag::dfIsVirtual) &&
              !tree->Table->FindFieldByEntity(entity))
            ok = false;
          break;
        default: break;
      }
      // The breaks above leave only the switch. This one ends the loop over the drafts, as one
      // unmet demand is enough to refuse the tree.
      if (!ok) break;
    }
    if (ok) accepted.push_back({weight, tree});
  }
  if (accepted.empty()) return false;
  // The lightest tree comes first and becomes the union's choice, and the others stay behind it in
  // order of weight. The sort is stable, so trees of equal weight keep the order in which the fact
  // lists them.
  std::stable_sort(accepted.begin(), accepted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  for (const auto& item : accepted) AUnion.TableTrees.push_back(item.second);
  AUnion.TableTree = AUnion.TableTrees.front();
  // The flag covers the engine as a whole, so it is only ever raised here: another union may
  // already have chosen a view.
  if (AUnion.TableTree->Table->TableSourceKind == TSTableSourceKind::tskSQLView) HasSQLViews = true;
  return true;
}

// ---- stacks -------------------------------------------------------------------------------

namespace {

const TSValue* ColumnValue(const TSDataColumn& AColumn) {
  return AColumn.Plot && AColumn.Plot->Seed ? AColumn.Plot->Seed->Value : nullptr;
}

// Gives the kind that combines partial results of a function. Counts share the sum, because
// partial counts of 3 and 4 make 7. Distinct counts need a kind of their own, since the same
// member may be in both parts.
TSAggregationKind DefaultAggregationKind(TSFunctionKind AKind) {
  switch (AKind) {
    case TSFunctionKind::fkAvg: return TSAggregationKind::dakAvg;
    case TSFunctionKind::fkCalc: return TSAggregationKind::dakCalc;
    case TSFunctionKind::fkCount:
    case TSFunctionKind::fkSum: return TSAggregationKind::dakSum;
    case TSFunctionKind::fkCountDistinct: return TSAggregationKind::dakCountDistinct;
    case TSFunctionKind::fkMax: return TSAggregationKind::dakMax;
    case TSFunctionKind::fkMin: return TSAggregationKind::dakMin;
    default: return TSAggregationKind::dakNone;
  }
}

TSDataBlock* StackBlockOf(const TSDataStack& AStack, const TSLevelEntity* AEntity) {
  // The totals block has a null level, so without this test a missing level would match it.
  if (!AEntity) return nullptr;
  for (const auto& block : AStack.DataBlocks)
    if (block->LevelEntity == AEntity) return block.get();
  return nullptr;
}

// The cells of a count of distinct members, chained from the top block (ACells): which
// of them count in piles of the scalar level's members, which copy or add their children's
// counts, and which count each member of the exclusive level once.
void LayCountDistinctCells(const TSDataEngine& AEngine, TSDataStack& AStack, TSDataColumn& AColumn,
                           const std::vector<TSDataCell*>& ACells, TSDataBlock* AExclusiveBlock, bool AExclusiveHigher) {
  const TSValue* value = ColumnValue(AColumn);
  TSDataBlock* scalar = AColumn.ScalarDataBlock;
  const auto params = [&](const TSDataBlock* ABlock, TSAggregationKind& AKind, TSAggregationLevelKind& ALevel) {
    TSFunctionKind f;
    bool higher = false;
    ABlock->GetAggregationParams(value, f, AKind, ALevel, higher);
  };
  if (scalar) {
    // Goes from the lowest block up. Block ids grow downwards, so a smaller id means a higher
    // level.
    for (std::size_t b = ACells.size(); b-- > 0;) {
      TSDataCell* cell = ACells[b];
      TSDataBlock* block = cell->DataBlock;
      if (AExclusiveBlock && block->Id < AExclusiveBlock->Id) {
        // The remaining blocks are higher still, so once the exclusive level is not aggregated
        // above itself there is nothing left to lay out.
        if (!AExclusiveHigher) break;
        TSAggregationKind kind;
        TSAggregationLevelKind level;
        params(block, kind, level);
        cell->SetModelPile(cell->AcquirePile(AExclusiveBlock, kind, TSAggregationKind::dakCountDistinct, scalar), true);
        // At a level the aggregation parameters call lower, the cell itself takes the kind as
        // well. Elsewhere above the exclusive block only its model pile does.
        if (level == TSAggregationLevelKind::alkLower) cell->AggregationKind = kind;
        continue;
      }
      block->HasCountDistinct = true;
      // From the scalar level down, the detail cell copies its value, and so does each cell here
      // when there is an exclusive block. The pile by scalar member is laid out in either case.
      if (block->Id >= scalar->Id) {
        if (block == AStack.DetailDataBlock || AExclusiveBlock) cell->AggregationKind = TSAggregationKind::dakCopy;
        cell->SetModelPile(
            cell->AcquirePile(scalar, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum, nullptr),
            AExclusiveBlock || block->ChildDataBlock != nullptr);
      } else if (AExclusiveBlock) {
        cell->SetModelPile(
            cell->AcquirePile(AExclusiveBlock, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum, scalar),
            true);
      } else {
        // Above the scalar level the distinct members of every child are counted again.
        cell->SetModelPile(
            cell->AcquirePile(scalar, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum, nullptr),
            block->ChildDataBlock != nullptr);
      }
    }
    for (TSDataBlock* exclusive : AColumn.ExclusiveDataBlocks) {
      // The piles reach down to whichever of the two blocks is lower. With the scalar block at 3
      // and the exclusive one at 2, cells 0, 1 and 2 get one. The second test in the loop guards
      // against a shorter list of cells.
      const int count = std::max(scalar->Id, exclusive->Id);
      for (int i = 0; i < count && i < int(ACells.size()); ++i)
        ACells[std::size_t(i)]->AcquirePile(exclusive, ACells[std::size_t(i)]->AggregationKind,
                                            TSAggregationKind::dakCountDistinct, scalar);
    }
    return;
  }
  // Without the scalar level in the stack a parent copies or adds its children's counts,
  // or takes the one count they share.
  TSAggregationKind keyKind = TSAggregationKind::dakCopy;
  for (std::size_t b = ACells.size(); b-- > 0;) {
    TSDataCell* cell = ACells[b];
    TSDataBlock* block = cell->DataBlock;
    if (!AExclusiveBlock || block->Id >= AExclusiveBlock->Id) {
      block->HasCountDistinct = true;
      cell->AggregationKind = keyKind;
    } else if (AExclusiveHigher) {
      TSAggregationKind kind;
      TSAggregationLevelKind level;
      params(block, kind, level);
      cell->SetModelPile(cell->AcquirePile(AExclusiveBlock, kind, keyKind, nullptr), true);
    }
    for (TSDataBlock* exclusive : AColumn.ExclusiveDataBlocks)
      if (exclusive->Id > block->Id) {
        // The pile follows the kind the cell really works with: that of its model pile when it has
        // one, else its own.
        const TSAggregationKind kind = cell->ModelPile() ? cell->ModelPile()->AggregationKind : cell->AggregationKind;
        cell->AcquirePile(exclusive, kind, keyKind, nullptr);
      }
    const TSLevelEntity* scalarEntity = value->GetScalarLevelEntity();
    // If the block's level is the counted level or one above it, its members share no counted
    // member and the parent may add. For customers by city, 3 and 4 give 7. At an unrelated level
    // such as products one customer may appear under several members, so the parent uses the
    // unique sum instead.
    keyKind = block->LevelEntity && scalarEntity && AEngine.IsHigherEntity(scalarEntity, block->LevelEntity, true)
                  ? TSAggregationKind::dakSum
                  : TSAggregationKind::dakSumUnique;
  }
}

// Spreads the exclusive level of each value that aggregates above it to the columns it
// reads: their cells above that level keep a pile per member of it.
void SpreadExclusiveDataBlocks(TSDataStack& AStack) {
  // Follows a formula down to its operands, and on through operands that are formulas themselves.
  // If a ratio reads margin and sales, and margin reads sales and cost, the block reaches all
  // three columns, and the sales column lists it once thanks to the search before each insertion.
  std::function<void(const TSValue*, TSDataBlock*, int)> spread = [&](const TSValue* AValue, TSDataBlock* ABlock,
                                                                        int ADepth) {
    if (ADepth > 64) return;  // formulas that read each other
    std::vector<TSValue*> operands;
    AValue->GetOperandValues(operands);
    for (TSValue* operand : operands) {
      for (const auto& column : AStack.DataColumns) {
        if (ColumnValue(*column) != operand) continue;
        auto& blocks = column->ExclusiveDataBlocks;
        if (std::find(blocks.begin(), blocks.end(), ABlock) == blocks.end()) blocks.push_back(ABlock);
      }
      if (operand->GetFunctionKind() == TSFunctionKind::fkCalc) spread(operand, ABlock, ADepth + 1);
    }
  };
  for (const auto& column : AStack.DataColumns) {
    if (column->DraftKind != TSDraftKind::drfkData) continue;
    const TSValue* value = ColumnValue(*column);
    const TSExclusiveParams* params = value && value->GetExclusive() ? value->GetExclusiveParams() : nullptr;
    // Only values that aggregate above their exclusive level need these piles. A level that has no
    // block in this stack is passed over just after.
    if (!params || !params->AggregateHighers) continue;
    TSDataBlock* block = StackBlockOf(AStack, params->LevelEntity);
    if (!block) continue;
    auto& blocks = column->ExclusiveDataBlocks;
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
    if (value->GetFunctionKind() == TSFunctionKind::fkCalc) spread(value, block, 0);
  }
}

}  // namespace

TSDataStack* TSDataEngine::CreateDataStack(const std::vector<TSLevelEntity*>& ALevelEntities, int ALevelEntitiesCount,
                                           bool AIsDataSorter) {
  Q_UNUSED(ALevelEntitiesCount);
  DataStacks.push_back(std::make_unique<TSDataStack>(this));
  TSDataStack* stack = DataStacks.back().get();
  // The blocks list their level entities as they are added.
  if (HasTotals()) {
    stack->TotalDataBlock = stack->AddDataBlock(nullptr, TSLevelKind::lvTotal);
    stack->RootDataBlockId = 1;
  }
  int seqNo = 0;
  int negative = -1;
  const auto copy = [&](const TSDataColumn& AColumn, bool AIsKey) {
    auto column = std::make_unique<TSDataColumn>();
    column->ClusterId = AColumn.ClusterId;
    column->DraftKind = AColumn.DraftKind;
    column->FactsMask = AColumn.FactsMask;
    column->Plot = AColumn.Plot;
    column->ZeroAsNull = AColumn.ZeroAsNull;
    // In a sorter stack keys count up from 0 and the other columns count down from -1, so two keys
    // and three values get 0, 1, -1, -2, -3. In the main stack these numbers are replaced by those
    // of the engine's own columns.
    column->SeqNo = AIsKey || !AIsDataSorter ? seqNo++ : negative--;
    return stack->AddDataColumn(std::move(column));
  };
  // Without levels the totals block is the one the rows load into.
  if (ALevelEntities.empty() && stack->TotalDataBlock) {
    stack->TotalDataBlock->LevelKind = TSLevelKind::lvDetail;
    stack->DetailDataBlock = stack->TotalDataBlock;
  }
  for (std::size_t i = 0; i < ALevelEntities.size(); ++i) {
    TSLevelEntity* entity = ALevelEntities[i];
    // The last level is the detail block into which rows load, the ones before it are masters. A
    // single level is the detail block at once.
    stack->AddDataBlock(entity, i + 1 == ALevelEntities.size() ? TSLevelKind::lvDetail : TSLevelKind::lvMaster);
    for (const auto& column : DataColumns) {
      const TSValue* value = ColumnValue(*column);
      // The first data column that shows the level itself becomes its key. The search stops there,
      // since PrepareDataStack pairs key columns with level blocks one to one.
      if (column->DraftKind == TSDraftKind::drfkData && value && value->GetEntity() == entity) {
        TSDataColumn* key = copy(*column, true);
        if (!AIsDataSorter) key->SeqNo = column->SeqNo;
        break;
      }
    }
  }
  for (const auto& block : stack->DataBlocks) {
    if (!block->LevelEntity) continue;
    // A block is keyed by those of its parent levels that are in the stack, followed by itself. A
    // month whose parent is year gets year then month, and only month when year is not in the
    // stack.
    block->KeyDataBlocks.clear();
    if (block->LevelEntity->ParentEntities)
      for (TSLevelEntity* parent : *block->LevelEntity->ParentEntities)
        for (const auto& other : stack->DataBlocks)
          if (other->LevelEntity == parent) block->KeyDataBlocks.push_back(other.get());
    block->KeyDataBlocks.push_back(block.get());
  }
  // The start is the engine's own number of levels, not the number asked for: the key columns of
  // all the engine's levels come first in DataColumns and must be left out even from a stack with
  // fewer levels.
  for (std::size_t i = LevelEntities.size(); i < DataColumns.size(); ++i) {
    TSDataColumn* column = copy(*DataColumns[i], false);
    if (!AIsDataSorter) column->SeqNo = DataColumns[i]->SeqNo;
  }
  return stack;
}

bool TSDataEngine::PrepareDataStack(TSDataStack* ADataStack, TSDatabaseEngine* ADatabaseEngine) {
  try {
    TSDataStack& stack = *ADataStack;
    // Without a level or a totals block no cell has a block to live in: a stored engine
    // that lost its levels describes no structure.
    if (!stack.DetailDataBlock && !stack.DataColumns.empty()) throw std::runtime_error("a data stack without blocks");
    // Must run before any cell is made, because the piles laid out below are read from the
    // ExclusiveDataBlocks it fills.
    SpreadExclusiveDataBlocks(stack);
    const int levelCount = int(std::count_if(stack.DataBlocks.begin(), stack.DataBlocks.end(),
                                             [](const auto& b) { return b->LevelEntity != nullptr; }));
    const auto blockOf = [&](const TSLevelEntity* AEntity) -> TSDataBlock* {
      for (const auto& block : stack.DataBlocks)
        if (AEntity && block->LevelEntity == AEntity) return block.get();
      return nullptr;
    };
    const auto cellOf = [&](TSDataBlock* ABlock, const TSDataColumn* AColumn, TSDataType AType, int ALength) {
      // The cell is linked to the stack's copy of the column, not to the engine's. Without a
      // database engine the block is left unattached and only the layout is made.
      TSDataCell* cell = CreateDataCell(ABlock, AType, ALength);
      cell->DataColumn = const_cast<TSDataColumn*>(AColumn);
      if (ADatabaseEngine) ABlock->DatabaseEngine = ADatabaseEngine;
      return cell;
    };
    TSDataCell* clusterCell = nullptr;
    // Holds, per block, the last frequency cell not yet taken. The first double cell made after it
    // in the same block takes it and empties the slot, so a frequency or cluster column must stand
    // before the data column it serves.
    std::vector<TSDataCell*> waitingFrequency(stack.DataBlocks.size(), nullptr);
    for (int c = 0; c < int(stack.DataColumns.size()); ++c) {
      TSDataColumn* column = stack.DataColumns[std::size_t(c)].get();
      // The key columns come first, one per level block.
      if (c < levelCount) {
        // With totals the first key column belongs to block 1, without them to block 0.
        TSDataBlock* block = stack.DataBlocks[std::size_t(c + stack.RootDataBlockId)].get();
        const TSValue* value = ColumnValue(*column);
        TSDataCell* key = cellOf(block, column, value->GetDataType(), value->GetDataLength());
        block->KeyDataCell = key;
        block->FHasPointerKey = key->IsVarCell();
        if (ExtendedMode) {
          // A level keeps only the facts it shares with all levels above it: a key mask of 111
          // under a parent of 011 gives 011. The parents' masks are ready by now because key
          // columns are handled from the top down.
          quint64 mask = column->FactsMask;
          for (TSDataBlock* b = block->ParentDataBlock; b; b = b->ParentDataBlock)
            if (b->LevelEntity) mask &= b->FactsMask;
          block->FactsMask = mask;
        }
        continue;
      }
      switch (column->DraftKind) {
        case TSDraftKind::drfkCluster: {
          TSDataCell* cell = CreateDataCell(stack.DetailDataBlock, TSDataType::dtDouble);
          cell->BindCluster();
          cell->DataColumn = column;
          cell->AggregationKind = TSAggregationKind::dakNone;
          clusterCell = cell;
          break;
        }
        case TSDraftKind::drfkFrequency: {
          TSDataCell* parent = nullptr;
          // One summing cell per block, totals included, each linked to the one above so that a
          // weight is at hand at every level.
          for (std::size_t b = 0; b < stack.DataBlocks.size(); ++b) {
            TSDataCell* cell = cellOf(stack.DataBlocks[b].get(), column, TSDataType::dtDouble, 8);
            cell->AggregationKind = TSAggregationKind::dakSum;
            cell->ParentDataCell = parent;
            if (parent) parent->ChildDataCell = cell;
            parent = cell;
            waitingFrequency[b] = cell;
          }
          break;
        }
        case TSDraftKind::drfkData: {
          const TSValue* value = ColumnValue(*column);
          if (!value) break;
          const TSFunctionKind function = value->GetFunctionKind();
          // Cells of an exclusive data parser are bound to null instead of to a field. A formula
          // with this flag is also laid out in the blocks level by level, not just in the detail
          // block.
          const bool parsed = column->Plot->Seed->Flags.Contains(TSSeedFlag::sfExclusiveDataParser);
          const auto make = [&](TSDataBlock* ABlock, TSDataCell* AParent) {
            TSDataCell* cell = cellOf(ABlock, column, value->GetDataType(), value->GetDataLength());
            if (parsed) cell->BindNull();
            cell->ParentDataCell = AParent;
            if (AParent) AParent->ChildDataCell = cell;
            if (value->GetDataType() == TSDataType::dtDouble) {
              TSDataCell*& waiting = waitingFrequency[std::size_t(ABlock->Id)];
              cell->FrequencyDataCell = waiting;
              waiting = nullptr;
              if (ABlock == stack.DetailDataBlock && column->ClusterId >= 0) cell->ClusterDataCell = clusterCell;
            }
            if (ExtendedMode && ABlock->LevelEntity) {
              // A column with facts the level lacks is marked as extended there: column 100
              // against block 011. If the level covers them all, as with 001, the cell may show
              // the extended row.
              if ((column->FactsMask & ~ABlock->FactsMask) != 0) {
                cell->DisplayStates.Include(TSDisplayState::dsExtended);
                ABlock->HasExtendedDataCells = true;
              } else if ((column->FactsMask & ABlock->FactsMask) == column->FactsMask) {
                cell->DisplayStates.Include(TSDisplayState::dsShowExtendedRow);
              }
            }
            return cell;
          };
          // These values are not aggregated, so they get one cell only. A level shown as plain
          // data goes to the block of that level if the stack has it; the rest, formulas included,
          // go to the detail block.
          if (function == TSFunctionKind::fkNone || (function == TSFunctionKind::fkCalc && !parsed)) {
            TSDataBlock* block = nullptr;
            if (function == TSFunctionKind::fkNone)
              block = blockOf(dynamic_cast<const TSLevelEntity*>(value->GetEntity()));
            make(block ? block : stack.DetailDataBlock, nullptr)->AggregationKind = TSAggregationKind::dakNone;
            break;
          }
          // An exclusive value belongs to one level: its block keys the piles that count
          // each member of that level once in the levels above it.
          const TSExclusiveParams* exclusive = value->GetExclusive() ? value->GetExclusiveParams() : nullptr;
          TSDataBlock* exclusiveBlock = exclusive ? blockOf(exclusive->LevelEntity) : nullptr;
          const bool exclusiveHigher = exclusiveBlock && exclusive->AggregateHighers;
          const TSAggregationKind defaultKind = DefaultAggregationKind(function);
          std::vector<TSDataCell*> cells;
          if (function == TSFunctionKind::fkCountDistinct) {
            column->ScalarLevelEntity = value->GetScalarLevelEntity();
            column->ScalarDataBlock = blockOf(value->GetScalarLevelEntity());
            TSDataCell* parent = nullptr;
            // Every block gets a cell, so a cell's position in the list equals its block's index.
            // The layout below counts on that when it picks cells by number.
            for (const auto& block : stack.DataBlocks) cells.push_back(parent = make(block.get(), parent));
            LayCountDistinctCells(*this, stack, *column, cells, exclusiveBlock, exclusiveHigher);
            break;
          }
          {
            TSDataCell* parent = nullptr;
            for (const auto& block : stack.DataBlocks) {
              TSFunctionKind f;
              TSAggregationKind kind;
              TSAggregationLevelKind level;
              bool higher = false;
              block->GetAggregationParams(value, f, kind, level, higher);
              // An average of the exclusive level's averages is not kept below a lower level.
              if (higher && level == TSAggregationLevelKind::alkLower && kind == TSAggregationKind::dakAvg) continue;
              TSDataCell* cell = make(block.get(), parent);
              // Such a cell gathers through a model pile keyed by the exclusive level instead of
              // adding up its children directly, so a member met in several rows is counted once.
              // Formulas are left out, as they are calculated.
              if (exclusiveHigher && kind != TSAggregationKind::dakCalc &&
                  (level == TSAggregationLevelKind::alkExclusive || block.get() == exclusiveBlock))
                cell->SetModelPile(cell->AcquirePile(exclusiveBlock, kind, defaultKind, nullptr), true);
              else
                cell->AggregationKind = kind;
              // Moves on only when a cell was made. A block skipped above is bridged, so its
              // neighbours are linked directly.
              parent = cell;
              cells.push_back(cell);
            }
          }
          // The cells above each exclusive block of the column keep a pile per member of it,
          // which exclusive data parsers read.
          for (TSDataBlock* exclusiveDataBlock : column->ExclusiveDataBlocks)
            for (TSDataCell* cell : cells) {
              // The cells run from the top down, so the first one at or below the exclusive block
              // ends the search.
              if (cell->DataBlock->Id >= exclusiveDataBlock->Id) break;
              const TSAggregationKind kind = cell->ModelPile() ? cell->ModelPile()->AggregationKind : cell->AggregationKind;
              cell->AcquirePile(exclusiveDataBlock, kind, defaultKind, nullptr);
            }
          break;
        }
      }
    }
    return true;
  } catch (const std::exception&) {
    NotifyEvent(9524);
    return false;
  }
}

bool TSDataEngine::LoadDataStack(TSDataStack* ADataStack) {
  try {
    // The sorter reads the records of the main stack and is made once, on the first extra stack.
    // Later stacks reuse it until InternalClose, so the main stack must be loaded before this is
    // called.
    if (!DataSorter) DataSorter = std::make_unique<TSDataSorter>(DataStack);
    DataSorter->Prepare(ADataStack);
    TSDataSorterEngine sorterEngine;
    // The cells must exist before the sorter engine is prepared, because that step works on the
    // laid out stack. The load comes last and is left out when there are no records.
    if (!PrepareDataStack(ADataStack, &sorterEngine)) return false;
    if (!PrepareDataStackFilters(ADataStack, false)) return false;
    sorterEngine.Prepare(DataSorter.get(), ADataStack);
    if (!sorterEngine.Eof) ADataStack->Load(&sorterEngine);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TSDataStack* TSDataEngine::AcquireDataStack(const std::vector<TSLevelEntity*>& ALevelEntities,
                                            int ALevelEntitiesCount, bool AIsPivotAuxDataStack) {
  for (const auto& stack : DataStacks)
    if (stack->IsPivotAuxDataStack == AIsPivotAuxDataStack && stack->LevelEntities == ALevelEntities)
      return stack.get();
  // A stack is made from the engine's own records: a level the engine never fetched has
  // no key to order them by.
  for (TSLevelEntity* entity : ALevelEntities)
    if (std::find(LevelEntities.begin(), LevelEntities.end(), entity) == LevelEntities.end()) return nullptr;
  std::vector<TSLevelEntity*> wanted = ALevelEntities;
  const bool trim = ALevelEntitiesCount < int(LevelEntities.size());
  // The missing levels are added below those asked for, so the records are ordered by the full
  // key. With year, region and city fetched and region wanted, the order is region, year, city.
  if (trim)
    for (TSLevelEntity* entity : LevelEntities)
      if (std::find(wanted.begin(), wanted.end(), entity) == wanted.end()) wanted.push_back(entity);
  TSDataStack* stack = CreateDataStack(wanted, ALevelEntitiesCount, true);
  if (!LoadDataStack(stack)) return nullptr;
  if (trim) {
    // The lower blocks only served the order: keep those the sheet asked for.
    while (stack->DataBlocks.size() > std::size_t(stack->RootDataBlockId + 1)) {
      // Blocks go from the bottom up until a wanted level, or one that keys piles, is reached; in
      // the example city and year go and region stays. The loop bound keeps the root block and any
      // totals above it.
      TSDataBlock* block = stack->DataBlocks.back().get();
      if (std::find(ALevelEntities.begin(), ALevelEntities.end(), block->LevelEntity) != ALevelEntities.end() ||
          block->IsPileKey)
        break;
      stack->LevelEntities.pop_back();
      stack->DataBlocks.pop_back();
    }
    TSDataBlock* last = stack->DataBlocks.back().get();
    last->LevelKind = TSLevelKind::lvDetail;
    // The child block has just been freed, so the link must go. The block left at the bottom takes
    // over the role of detail block.
    last->ChildDataBlock = nullptr;
    stack->DetailDataBlock = last;
  }
  stack->IsPivotAuxDataStack = AIsPivotAuxDataStack;
  // The recount and the displays come after the trimming, so they only see the blocks that remain.
  RecountDistinctValues(stack);
  CreateDataStackDisplays(stack);
  return stack;
}

TSPile* TSDataParserVariable::CurrentPile() const {
  // The model pile only stands for the cell's piles, so the one the cell is working on now is
  // returned instead. Any other pile is returned as it is, and null if none was set.
  if (DataCell && ModelPile && ModelPile == DataCell->ModelPile()) return DataCell->CurrentPile;
  return ModelPile;
}

TSDataParser::~TSDataParser() = default;

double TSDataParser::Evaluate(TSFetchFlags& AFetchFlags) {
  TSValueParser* valueParser = Value ? Value->GetValueParser() : nullptr;
  TSParser* parser = valueParser ? valueParser->Parser.get() : nullptr;
  // A value without a usable formula yields null and 0. Buffer and FetchFlags are set on this path
  // too, so they do not keep the result of an earlier evaluation.
  if (!parser || !parser->ExpressionParser) {
    AFetchFlags.Include(TSFetchFlag::ffNull);
    Buffer = 0;
    FetchFlags = AFetchFlags;
    return 0;
  }
  // One formula serves every parser of its value: each evaluation first gives it this
  // parser's operands.
  for (const auto& variable : DataParserVariables)
    if (variable->ParserVariable) variable->ParserVariable->Buffer = variable->Buffer;
  // Must follow the copying of the operands directly, since another parser of the same value would
  // overwrite them in the shared formula. The result and its flags are kept here as well as
  // returned.
  Buffer = parser->Evaluate(AFetchFlags);
  FetchFlags = AFetchFlags;
  return Buffer;
}
