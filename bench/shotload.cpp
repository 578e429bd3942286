// A demo-sized request end to end on PostgreSQL over loopback: three years of the demo's
// sales (a few hundred thousand fact rows) by month, customer and article, amount and
// quantity. Ours runs the data engine from Execute to the loaded main stack (select, key
// and cell layout, load with its totals); the reference runs the same SELECT through libpq
// in the same single-row mode with the same conversions (dates, texts, doubles). The demo's
// server twin is written once into a schema of its own, which the test programs never read.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>

#include "data/datastack.h"
#include "data/dbmsengine.h"
#include "foundation/datetime.h"
#include "query/scenery.h"
#include "repository/databaseengine.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "support/compare.h"
#include "support/demodatamart.h"
#include "support/demotwin.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::bench;

namespace {

const TSBenchSchema& kSchema = kDemoTwinSchema;

// What the reference keeps of each row, so that no conversion is skipped.
struct TSRowSink {
  double Numbers = 0;
  qsizetype Characters = 0;
  long long Rows = 0;
};

double NativeLoop(PGconn* AConnection, const QByteArray& ASelect, TSRowSink& ASink) {
  const auto start = Clock::now();
  PQsendQuery(AConnection, ASelect.constData());
  PQsetSingleRowMode(AConnection);
  enum class TSKind { Date, Text, Number };
  std::vector<TSKind> kinds;
  while (PGresult* row = PQgetResult(AConnection)) {
    if (PQresultStatus(row) == PGRES_SINGLE_TUPLE) {
      if (kinds.empty())
        for (int c = 0; c < PQnfields(row); ++c) {
          const Oid type = PQftype(row, c);
          kinds.push_back(type == 1082 ? TSKind::Date : type == 25 || type == 1043 || type == 1042 ? TSKind::Text
                                                                                                   : TSKind::Number);
        }
      for (int c = 0; c < int(kinds.size()); ++c) {
        if (PQgetisnull(row, 0, c)) continue;
        const char* text = PQgetvalue(row, 0, c);
        const int length = PQgetlength(row, 0, c);
        switch (kinds[std::size_t(c)]) {
          case TSKind::Date: ASink.Numbers += IsoTextToDateTime(text, length); break;
          case TSKind::Text: ASink.Characters += QString::fromUtf8(text, length).size(); break;
          case TSKind::Number: {
            double value = 0;
            std::from_chars(text, text + length, value);
            ASink.Numbers += value;
            break;
          }
        }
      }
      ++ASink.Rows;
    }
    PQclear(row);
  }
  return Seconds(start);
}

// The data engine's steps from Execute to the loaded main stack, as its open runs them.
double EngineLoad(TSBenchEngine& AEngine) {
  AEngine.DataStack = nullptr;
  AEngine.DataStacks.clear();
  const auto start = Clock::now();
  bool ok = AEngine.Execute();
  if (ok) {
    AEngine.DataStack = AEngine.CreateDataStack(AEngine.LevelEntities, int(AEngine.LevelEntities.size()), false);
    ok = AEngine.PrepareDataStack(AEngine.DataStack, AEngine.DatabaseEngine()) &&
         AEngine.PrepareDataStackFilters(AEngine.DataStack, true) && AEngine.InternalLoadDataStack();
    AEngine.ExecPostCommands();
  }
  const double time = Seconds(start);
  return ok ? time : 1e9;
}

void BM_DemoRequestToLoadedStack(benchmark::State& AState) {
  if (!HasPostgreSQL(AState)) return;
  QString error;
  if (!WriteDemoTwin(error)) {
    AState.SkipWithError(("the demo's rows were not written: " + error).toStdString().c_str());
    return;
  }
  TSBenchDemo demo;
  if (!demo.Open(ConfigureDemoTwin) || !demo.Datamart->Database->Open()) {
    AState.SkipWithError(("the demo datamart did not open: " + demo.Error).toStdString().c_str());
    return;
  }
  TSBenchEngine engine;
  engine.Datamart = demo.Datamart;
  TSScenery primary(nullptr, TSSceneryKind::scPrimary);
  TSShotPlanInput& input = engine.Input;
  input.Sceneries[0] = &primary;
  input.Historical = true;
  engine.WholeBegin = EncodeDate(2009, 1, 1);
  engine.WholeEnd = EncodeDate(2011, 12, 31);
  auto* sales = TSBenchDemo::Find<TSFact>(demo.Library().Facts, u"VENDITE");
  if (!sales || !sales->Open()) {
    AState.SkipWithError("the sales fact did not open");
    return;
  }
  input.Facts.push_back(sales);
  input.ScalePeriodValue = sales->TimeDimension ? sales->TimeDimension->GetValue() : nullptr;
  input.ShotLevelEntities = {TSBenchDemo::Find<TSLevelEntity>(demo.Library().Periods, u"MESE"),
                             TSBenchDemo::Find<TSLevelEntity>(demo.Library().Dimensions, u"CLIENTE"),
                             TSBenchDemo::Find<TSLevelEntity>(demo.Library().Dimensions, u"ARTICOLO")};
  for (const char16_t* code : {u"IMPORTO", u"QUANTITA"})
    input.QuantityEntities.push_back(TSBenchDemo::Find<TSEntity>(demo.Library().Measures, code));
  if (!engine.Prepare()) {
    AState.SkipWithError(("the request was not planned: " + engine.PlanError + engine.LastError()).toStdString().c_str());
    return;
  }
  const QByteArray select = engine.SelectCommand.GetSQLCommand().toUtf8();
  PGconn* connection = PostgreSQLConnect(kSchema.SearchPath() + " -c DateStyle=ISO -c extra_float_digits=3");
  if (PQstatus(connection) != CONNECTION_OK) {
    PQfinish(connection);
    AState.SkipWithError("the reference connection did not open");
    return;
  }
  TSRowSink sink;
  const TSBestTimes best = CompareBest(
      AState, 1, [&] { return NativeLoop(connection, select, sink); }, [&] { return EngineLoad(engine); });
  PQfinish(connection);
  const long long rows = sink.Rows / std::max<long long>(1, AState.iterations());
  AState.counters["rows"] = double(rows);
  AState.counters["stack_records"] = engine.RecordCount();
  if (engine.RecordCount() != rows) AState.SkipWithError("the stack and the reference read different rows");
  std::printf("execute to loaded stack %.1f ms, native fetch loop %.1f ms, ratio %.2f (goal 1.30), %lld rows\n",
              best.Ours * 1e3, best.Reference * 1e3, best.Ours / best.Reference, rows);
  benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(BM_DemoRequestToLoadedStack)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
