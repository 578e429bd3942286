// The in-memory result store: loading stacks from the scripted in-memory engine with
// integer and text keys, re-sorting a stack into another level order, a distinct count
// over keys that arrive out of order, and a PostgreSQL select loaded end to end. Each
// figure is set against the plainest loop doing the same work in the same run; the
// counters give the best time of each, their ratio and the rows per second.
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <numeric>
#include <random>
#include <unordered_set>

#include "../tests/dataaccess/stackbuilder.h"
#include "data/datasorter.h"
#include "data/enginechoice.h"
#include "foundation/ansi.h"
#include "repository/database.h"
#include "support/compare.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using namespace ulmaro::bench;

namespace {

// Our loop against the reference, with the rows per second of ours.
template <typename R, typename O>
void Compare(benchmark::State& AState, qint64 ARows, R AReference, O AOurs) {
  const TSBestTimes best = CompareBest(AState, ARows, AReference, AOurs);
  // Ours is in seconds, so one million rows in 0.25 seconds give 4,000,000 rows per second.
  AState.counters["rows_per_s"] = double(ARows) / best.Ours;
}

// Ten measures: three sums, two averages (each with its count), three maxima, two minima.
const TSFunctionKind kMeasures[] = {TSFunctionKind::fkSum, TSFunctionKind::fkSum, TSFunctionKind::fkSum,
                                    TSFunctionKind::fkAvg, TSFunctionKind::fkAvg, TSFunctionKind::fkMax,
                                    TSFunctionKind::fkMax, TSFunctionKind::fkMax, TSFunctionKind::fkMin,
                                    TSFunctionKind::fkMin};
// Ten measures need twelve columns because each of the two averages takes a second one for its
// count: 3 + 2 * 2 + 3 + 2 = 12. A change to kMeasures has to be carried over here.
constexpr int kValueColumns = 12;

// N rows ordered by three keys (100 × 100 × N / 10000), the first two as texts when asked.
struct TSRows {
  // The generator has a fixed seed, so every run loads the same values. Keys come out in ascending
  // order, the first changing slowest.
  TSRows(int ARows, bool ATextKeys) : TextKeys(ATextKeys) {
    for (int k = 0; k < 3; ++k) Engine.AddColumn(ATextKeys && k < 2 ? TSDataType::dtVarChar : TSDataType::dtInteger);
    for (int c = 0; c < kValueColumns; ++c) Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(std::size_t(ARows));
    std::vector<QString> names;
    // The numbers are padded to three digits, as in "member 007", so that the texts sort in the
    // same order as the numbers and the rows stay ordered with text keys too.
    for (int i = 0; i < 100; ++i) names.push_back(u"member %1"_s.arg(i, 3, 10, QChar(u'0')));
    std::mt19937 random(5);
    // One million rows give 100 values of the third key and ten million give 1000. The lower bound
    // of 1 keeps the divisions below from dividing by zero when there are fewer than 10,000 rows.
    const int third = std::max(1, ARows / 10000);
    for (int i = 0; i < ARows; ++i) {
      // With one million rows, row 123456 gets the keys 12, 34 and 56: 123456 / 10000, then 1234 %
      // 100, then 123456 % 100.
      const int keys[3] = {i / (third * 100) % 100, i / third % 100, i % third};
      for (int k = 0; k < 3; ++k) {
        if (ATextKeys && k < 2)
          Engine.AddText(k, names[std::size_t(keys[k])]);
        else
          Engine.Add(k, keys[k]);
      }
      // The values run from -2500 to 2499.75 in steps of a quarter, which a double holds exactly,
      // so sums carry no rounding noise.
      for (int c = 0; c < kValueColumns; ++c) Engine.Add(3 + c, double(int(random() % 20000)) / 4 - 2500);
    }
  }
  bool TextKeys;
  TSMemoryEngine Engine;
};

struct TSFlatRow {
  qint32 Keys[3];
  double Values[kValueColumns];
};

// The reference: the same getters into a flat array of its own.
double FlatLoop(TSRows& ARows, std::vector<TSFlatRow>& AFlat) {
  const auto start = Clock::now();
  // Assigning a new vector gives back the memory of the previous run. Each run then pays for its
  // own allocation inside the clock, as a freshly built stack does, and the single reserve avoids
  // regrowth.
  AFlat = std::vector<TSFlatRow>();
  AFlat.reserve(std::size_t(ARows.Engine.RowCount()));
  TSMemoryEngine& e = ARows.Engine;
  // Both sides of the comparison read the same engine, so each has to rewind it before its pass.
  e.Start();
  bool isNull;
  quint8 text[256];
  while (!e.Eof) {
    TSFlatRow row;
    for (int k = 0; k < 3; ++k) {
      if (ARows.TextKeys && k < 2) {
        // The work of fetching and converting the text is what counts here. The key field holds an
        // integer, so only the first byte written is kept, which gives the result a use.
        const QString v = e.GetShortString(k, isNull);
        WriteAnsi(reinterpret_cast<char*>(text), v);
        row.Keys[k] = text[0];
      } else {
        row.Keys[k] = e.GetInteger(k, isNull);
      }
    }
    for (int c = 0; c < kValueColumns; ++c) row.Values[c] = e.GetDouble(3 + c, isNull, false);
    AFlat.push_back(row);
    e.NextRecord();
  }
  return Seconds(start);
}

// The stack belongs to the returned builder, while AEngine only receives a plain pointer to it.
// The builder therefore has to stay alive for as long as the stack is used through either.
std::unique_ptr<TSStackBuilder> BuildStack(TSDataEngine& AEngine, const std::vector<TSLevelEntity*>& AEntities,
                                           bool AFromSorter = false) {
  auto builder = std::make_unique<TSStackBuilder>(AEngine, AEntities, true, AFromSorter);
  for (TSFunctionKind f : kMeasures) builder->AddMeasure(f);
  AEngine.DataStack = builder->Stack.get();
  return builder;
}

void Load(benchmark::State& AState, bool ATextKeys) {
  const int rows = int(AState.range(0));
  TSRows data(rows, ATextKeys);
  TSTestLevel k1(ATextKeys ? TSDataType::dtVarChar : TSDataType::dtInteger, 20);
  TSTestLevel k2(ATextKeys ? TSDataType::dtVarChar : TSDataType::dtInteger, 20);
  TSTestLevel k3(TSDataType::dtInteger);
  std::vector<TSFlatRow> flat;
  flat.reserve(std::size_t(rows));
  double memory = 0;
  Compare(
      AState, rows, [&] { return FlatLoop(data, flat); },
      [&] {
        // Every run loads into a new engine and a new stack. Building them and rewinding the
        // source happen before the clock starts, and taking them down happens after the time is
        // read, so only Load is measured.
        TSDataEngine engine;
        auto builder = BuildStack(engine, {&k1, &k2, &k3});
        data.Engine.Start();
        const auto start = Clock::now();
        builder->Stack->Load(&data.Engine);
        const double time = Seconds(start);
        qint64 own = 0;
        // The bytes of the records themselves, summed over all blocks. The product is formed in 64
        // bits because a block of ten million records can pass the 32-bit limit. A memory ratio of
        // 1 would mean that nothing is held beyond the records.
        for (const auto& block : builder->Stack->DataBlocks) own += qint64(block->RecordCount) * block->RecordLength;
        memory = double(builder->Stack->MemorySize()) / double(own);
        return time;
      });
  AState.counters["memory_ratio"] = memory;
}

void BM_LoadIntegerKeys(benchmark::State& AState) { Load(AState, false); }
void BM_LoadTextKeys(benchmark::State& AState) { Load(AState, true); }

// Sorter build, prepare and load of another order, against std::sort of the same keys.
void BM_ReSort(benchmark::State& AState) {
  const int rows = int(AState.range(0));
  TSMemoryEngine source;
  for (int k = 0; k < 4; ++k) source.AddColumn(TSDataType::dtInteger);
  for (int c = 0; c < kValueColumns; ++c) source.AddColumn(TSDataType::dtDouble);
  source.Reserve(std::size_t(rows));
  std::mt19937 random(9);
  for (int i = 0; i < rows; ++i) {
    // The four keys have up to 25, 40, 25 and 40 values at one million rows, and each combination
    // occurs once. Row 123456 gets 3, 3, 11 and 16. The rows arrive ordered by a, b, c and d.
    const int keys[4] = {i / 40000, i / 1000 % 40, i / 40 % 25, i % 40};
    for (int k = 0; k < 4; ++k) source.Add(k, keys[k]);
    for (int c = 0; c < kValueColumns; ++c) source.Add(4 + c, double(int(random() % 1000)));
  }
  TSTestLevel a(TSDataType::dtInteger), b(TSDataType::dtInteger), c(TSDataType::dtInteger), d(TSDataType::dtInteger);
  TSDataEngine engine;
  // The main stack is loaded once, outside the comparison, and each run of the sorter then reads
  // from it.
  auto main = BuildStack(engine, {&a, &b, &c, &d});
  source.Start();
  main->Stack->Load(&source);
  std::vector<std::array<qint32, 4>> keys(static_cast<std::size_t>(rows));
  // The same keys laid out as d, c, a, b, the level order of the sorted stack below, so row 123456
  // becomes 16, 11, 3, 3. The two orders have to be changed together for the sorts to match.
  for (int i = 0; i < rows; ++i) keys[std::size_t(i)] = {i % 40, i / 40 % 25, i / 40000, i / 1000 % 40};
  Compare(
      AState, rows,
      [&] {
        // The copy is taken before the clock starts. Sorting keys itself would leave the second
        // run with input that is already in order.
        std::vector<std::array<qint32, 4>> copy = keys;
        const auto start = Clock::now();
        std::sort(copy.begin(), copy.end());
        return Seconds(start);
      },
      [&] {
        TSDataEngine sortedEngine;
        auto sorted = std::make_unique<TSStackBuilder>(sortedEngine, std::vector<TSLevelEntity*>{&d, &c, &a, &b}, true, true);
        for (TSFunctionKind f : kMeasures) sorted->AddMeasure(f);
        const auto start = Clock::now();
        // The steps depend on each other: the sorter is built over the loaded stack and prepared
        // for the target, the replay engine is prepared from that sorter, and Load then draws its
        // rows from the replay. All of it is timed, but not the building of the empty target
        // stack.
        TSDataSorter sorter(main->Stack.get());
        sorter.Prepare(sorted->Stack.get());
        TSDataSorterEngine replay;
        replay.Prepare(&sorter, sorted->Stack.get());
        sorted->Stack->Load(&replay);
        return Seconds(start);
      });
}

// A distinct count over keys that arrive out of order, against an unordered_set.
void BM_CountDistinct(benchmark::State& AState) {
  const int rows = int(AState.range(0));
  TSTestLevel key(TSDataType::dtInteger);
  TSDataEngine engine;
  TSStackBuilder builder(engine, {&key}, false);
  TSMemoryEngine source;
  source.AddColumn(TSDataType::dtInteger);
  // The keys step by 7 and are all different. One million rows run from -1,000,000 to 5,999,993,
  // so the distinct count should equal the number of rows.
  for (int i = 0; i < rows; ++i) source.Add(0, i * 7 - rows);
  source.Start();
  builder.Stack->Load(&source);
  TSDataBlock* block = builder.Stack->DetailDataBlock;
  std::vector<int> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  // Both loops follow this one shuffled order, and the fixed seed repeats it in every run.
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  double counted = 0;
  Compare(
      AState, rows,
      [&] {
        const auto start = Clock::now();
        std::unordered_set<qint32> set;
        for (int r : order) set.insert(qint32(source.Columns[0].Numbers[std::size_t(r)]));
        // The size is handed on so that the compiler cannot drop the inserts. The time is taken
        // before the set is destroyed, as it is for the pile on the other side.
        benchmark::DoNotOptimize(set.size());
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        TSPile pile(block, {block}, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum);
        for (int r : order) {
          // The move has to come before SaveDouble, which is passed only ones and no key. The pile
          // learns the key from the record its block stands on.
          block->GotoRecord(r, false);
          pile.SaveDouble(1, 1, {});
        }
        TSFetchFlags flags;
        counted = pile.GetResult(flags);
        return Seconds(start);
      });
  AState.counters["distinct"] = counted;
}

// --- PostgreSQL end to end ----------------------------------------------------------

QByteArray PostgreSQLSelect(int ARows) {
  // Row 123456 gives the keys 12, 34 and 56. generate_series counts upwards, so the rows arrive in
  // key order without a sort on the server.
  QByteArray select = "SELECT i / 10000, i / 100 % 100, i % 100";
  // The multipliers run from 7 to 18. At one million rows the largest product is about 18 million,
  // which fits the server's 32-bit integers; beyond some 119 million rows it would not.
  for (int c = 0; c < kValueColumns; ++c) select += ", ((i * " + QByteArray::number(c + 7) + ") % 1000)::float8 / 4";
  return select + " FROM generate_series(0, " + QByteArray::number(ARows - 1) + ") i";
}

double PostgreSQLNativeLoop(PGconn* AConnection, const QByteArray& ASelect, std::vector<TSFlatRow>& AFlat) {
  const auto start = Clock::now();
  // No capacity is reserved here, because in single-row mode the number of rows is not known in
  // advance. The vector grows as rows come in.
  AFlat = std::vector<TSFlatRow>();
  PQsendQuery(AConnection, ASelect.constData());
  PQsetSingleRowMode(AConnection);
  while (PGresult* row = PQgetResult(AConnection)) {
    // Only results that carry a row are converted. The empty one that closes the query is just
    // cleared.
    if (PQresultStatus(row) == PGRES_SINGLE_TUPLE) {
      TSFlatRow flat;
      for (int k = 0; k < 3; ++k) {
        const char* text = PQgetvalue(row, 0, k);
        std::from_chars(text, text + PQgetlength(row, 0, k), flat.Keys[k]);
      }
      for (int c = 0; c < kValueColumns; ++c) {
        const char* text = PQgetvalue(row, 0, 3 + c);
        std::from_chars(text, text + PQgetlength(row, 0, 3 + c), flat.Values[c]);
      }
      AFlat.push_back(flat);
    }
    PQclear(row);
  }
  return Seconds(start);
}

void BM_PostgreSQLLoad(benchmark::State& AState) {
  const int rows = int(AState.range(0));
  TSDatabase database;
  if (!OpenPostgreSQL(AState, database)) return;
  PGconn* connection = PostgreSQLConnect("-c extra_float_digits=3");
  const QByteArray select = PostgreSQLSelect(rows);
  TSTestLevel k1(TSDataType::dtInteger), k2(TSDataType::dtInteger), k3(TSDataType::dtInteger);
  std::vector<TSFlatRow> flat;
  flat.reserve(std::size_t(rows));
  Compare(
      AState, rows, [&] { return PostgreSQLNativeLoop(connection, select, flat); },
      [&] {
        TSDataEngine engine;
        auto builder = BuildStack(engine, {&k1, &k2, &k3});
        // The stack is built before the clock starts, while the query, the load and the closing of
        // the select all fall inside it.
        const auto start = Clock::now();
        TSDatabaseEngine* e = database.DatabaseEngine();
        // Written as -1.0 because the lambda's return type is deduced and has to be the same
        // double that Seconds gives.
        if (!e->ExecSelect(QString::fromLatin1(select), false)) return -1.0;
        builder->Stack->Load(e);
        // The database's engine is used again in the next run, so its select is closed before this
        // one ends.
        e->CloseSelect();
        return Seconds(start);
      });
  PQfinish(connection);
}

}  // namespace

// The argument becomes range(0), the number of rows. Two sizes show whether the time per row holds
// when the data grows tenfold.
BENCHMARK(BM_LoadIntegerKeys)->Arg(1000000)->Arg(10000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextKeys)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReSort)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountDistinct)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgreSQLLoad)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
