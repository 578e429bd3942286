// Planning a large request and writing its SQL: on the demo datamart, two facts, two
// sceneries (last year), three seasons and six intervals give 72 unions, and seven measures
// in each of the 36 slots give 252 value columns (and 72 cluster columns). Each iteration
// plans the seeds, plots, unions and drafts and writes the PostgreSQL statements from
// nothing, in the work-table form and in the derived-table form; the reference appends the
// same statements' words to one string, the plainest way to get the text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "data/datacell.h"
#include "repository/sqlengine.h"
#include "support/compare.h"
#include "support/demodatamart.h"
#include "support/largeshot.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::bench;

namespace {

// The planned statements, one line each.
QString Statements(const TSDataEngine& AEngine) {
  QString text;
  for (const auto& command : AEngine.PreCommands) text += command->GetSQLCommand() + u'\n';
  text += AEngine.SelectCommand.GetSQLCommand() + u'\n';
  for (const auto& command : AEngine.PostCommands) text += command->GetSQLCommand() + u'\n';
  return text;
}

void BM_PlanAndWriteSQL(benchmark::State& AState) {
  TSBenchDemo demo;
  // The datamart opens on an empty embedded database; the SQL is written for PostgreSQL.
  if (!demo.Open(ConfigureDemoSQLite)) {
    AState.SkipWithError(demo.Error.toStdString().c_str());
    return;
  }
  demo.Datamart->Database->DBMSKind = TSDBMSKind::dbPostgreSQL;
  // Both forms of the unions' SELECT: a work table filled by one INSERT per union (the
  // default), or one derived table of every union, each with every column.
  const bool derived = AState.range(0) == 1;
  demo.Datamart->SQLEngine->Options.Set(TSSQLEngineOption::seUseTempTables, !derived);
  TSBenchEngine engine;
  TSScenery primary(nullptr, TSSceneryKind::scPrimary), secondary(nullptr, TSSceneryKind::scSecondary);
  if (QString error; !SetUpLargeShot(demo, engine, primary, secondary, error)) {
    AState.SkipWithError(error.toStdString().c_str());
    return;
  }

  if (!engine.Prepare()) {
    AState.SkipWithError(("the request was not planned: " + engine.PlanError + engine.LastError()).toStdString().c_str());
    return;
  }
  const QString planned = Statements(engine);
  const QString plannedWork = engine.TempTableName;
  // The reference's pieces: every word of every statement.
  std::vector<QStringList> words;
  for (const QString& statement : planned.split(u'\n', Qt::SkipEmptyParts)) words.push_back(statement.split(u' '));
  QString concatenated;
  const auto concatenate = [&] {
    const auto start = Clock::now();
    concatenated.clear();
    concatenated.squeeze();
    for (const QStringList& statement : words) {
      for (qsizetype i = 0; i < statement.size(); ++i) {
        if (i > 0) concatenated += u' ';
        concatenated += statement[i];
      }
      concatenated += u'\n';
    }
    return Seconds(start);
  };
  const auto plan = [&] {
    const auto start = Clock::now();
    engine.Close();
    const bool ok = engine.Prepare();
    const double time = Seconds(start);
    return ok ? time : 1e9;
  };
  const TSBestTimes best = CompareBest(AState, 1, concatenate, plan);
  const int levels = int(engine.LevelEntities.size());
  AState.counters["unions"] = double(engine.Unions.size());
  const auto count = [&](TSDraftKind AKind) {
    return int(std::count_if(engine.DataColumns.begin() + levels, engine.DataColumns.end(),
                             [&](const auto& AColumn) { return AColumn->DraftKind == AKind; }));
  };
  const int values = count(TSDraftKind::drfkData) + count(TSDraftKind::drfkFrequency);
  const int clusters = count(TSDraftKind::drfkCluster);
  AState.counters["value_columns"] = values;
  AState.counters["cluster_columns"] = clusters;
  AState.counters["sql_chars"] = double(planned.size());
  std::printf(
      "%s: plan and write %.1f ms (goal 50), plain concatenation %.3f ms, ratio %.0f; %d unions, %d value and %d cluster "
      "columns, %lld characters of SQL\n",
      derived ? "derived table" : "work table", best.Ours * 1e3, best.Reference * 1e3, best.Ours / best.Reference, int(engine.Unions.size()), values, clusters,
      static_cast<long long>(planned.size()));
  if (concatenated != planned) AState.SkipWithError("the concatenated text differs");
  // Work tables carry a random part in their names; every other character is the same.
  if (QString(Statements(engine)).replace(engine.TempTableName, u"#WORK"_s) !=
      QString(planned).replace(plannedWork, u"#WORK"_s))
    AState.SkipWithError("the planned texts differ");
}

}  // namespace

BENCHMARK(BM_PlanAndWriteSQL)->ArgName("derived")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
