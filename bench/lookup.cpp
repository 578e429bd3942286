// A lookup of a million members on PostgreSQL over loopback, keyed by two fields with three
// attributes: the demo's customers are keyed within their province (the province's code
// joins the customer's in the key, so the lookup has a block of provinces above the
// customers), gain the area as a third attribute beside the description and phone, and
// their table is pointed at a generated table of 1,000,000 customers in a schema of its own.
// Ours opens the lookup (plan, distinct select, key and cell layout, load, displays); the
// reference runs the same SELECT DISTINCT through libpq in the same single-row mode with the
// same conversions. Then the record hits of every key pair in random order, against probing
// the same pairs in an std::unordered_set.
// Each loop's own processor time is printed beside the times: the rest is waiting for the
// server, which neither loop can shorten.
#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>
#include <ctime>
#include <numeric>
#include <unordered_set>

#include "data/datastack.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "query/installdisplays.h"
#include "query/listdataengine.h"
#include "repository/databaseengine.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entity.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "support/compare.h"
#include "support/demodatamart.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::bench;

namespace {

constexpr TSBenchSchema kSchema{"ulmaro_bench_lookup_keyed", 20170419};
constexpr int kMembers = 1000000;
constexpr int kProvinces = 100;

void Configure(TSDatabase& ADatabase) { kSchema.Configure(ADatabase); }

// A member's two keys, as the generated table holds them: its province, then its own code.
QString ProvinceKey(int AMember) { return u'P' + QString::number(AMember % kProvinces); }
QString CustomerKey(int AMember) { return u'C' + QString::number(AMember).rightJustified(9, u'0'); }

// The generated customers, written once per server; false with AError.
bool WriteMembers(QString& AError) {
  return kSchema.WriteOnce(u"\"CLIENTI\""_s, [](TSDatabaseEngine& AEngine) {
    return AEngine.ExecCommands(
        {u"CREATE TABLE \"CLIENTI\" (\"COD_CLIENTE\" VARCHAR(12) NOT NULL, \"RAGIONE_SOCIALE\" VARCHAR(60), "
         u"\"COD_PROVINCIA\" VARCHAR(4) NOT NULL, \"COD_AGENTE\" VARCHAR(6), \"COD_CANALE\" VARCHAR(6), "
         u"\"TELEFONO\" VARCHAR(20), \"AREA\" VARCHAR(20), PRIMARY KEY (\"COD_PROVINCIA\", \"COD_CLIENTE\"))"_s,
         u"INSERT INTO \"CLIENTI\" SELECT 'C' || lpad(n::text, 9, '0'), 'Cliente numero ' || n, 'P' || (n % %2), "
         u"'A' || (n % 50), 'K' || (n % 5), '+39 0' || (1000000 + n), (ARRAY['Nord', 'Centro', 'Sud', 'Isole'])[n % 4 + 1] "
         u"FROM generate_series(1, %1) AS n"_s.arg(QString::number(kMembers), QString::number(kProvinces)),
         u"ANALYZE \"CLIENTI\""_s});
  }, AError);
}

// Keys the customers within their province and gives them the area as a third attribute,
// as a model would that names a customer by its province and its own code; false with
// AError.
bool KeyCustomersWithinProvinces(TSLibrary& ALibrary, QString& AError) {
  auto* customer = TSBenchDemo::Find<TSDimension>(ALibrary.Dimensions, u"CLIENTE");
  const auto* province = ALibrary.Dimensions.FindByCode(u"PROVINCIA"_s);
  auto* area = TSBenchDemo::Find<TSAttribute>(ALibrary.Attributes, u"AREA");
  TSDimensionTable* table = customer ? customer->DimensionTable : nullptr;
  if (!table || !province || !area) {
    AError = u"the demo has no customers' table, province or area"_s;
    return false;
  }
  for (TSObject* item : table->Fields) {
    auto* field = static_cast<TSDimensionTableField*>(item);
    if (field->GetEntity() == province) field->KeyKind = TSKeyKind::kkPrimary;
  }
  TSField* areaField = table->AddField();
  areaField->SetCode(u"AREA"_s);
  areaField->SetEntity(area);
  // Reopened once the province is the customer's parent by its key, the table sorts its key
  // fields, the province's first, and counts them.
  ALibrary.UpdateDimensionParentAndHigherEntities(true);
  ALibrary.UpdateDimensionAttributes();
  table->Close();
  if (!table->Open() || table->KeyCount != 2 || customer->DimensionAttributes.Count() != 3) {
    AError = u"the customers were not keyed within their provinces with three attributes"_s;
    return false;
  }
  return true;
}

struct TSRowSink {
  qsizetype Characters = 0;
  long long Rows = 0;
};

// Processor seconds this thread has used.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The least processor time of a loop over the iterations, taken around the loop's call.
struct TSLeastProcessorTime {
  double Seconds = 1e300;
  template <typename L>
  double operator()(L ALoop) {
    const double start = ThreadSeconds();
    const double time = ALoop();
    Seconds = std::min(Seconds, ThreadSeconds() - start);
    return time;
  }
};

double NativeLoop(PGconn* AConnection, const QByteArray& ASelect, TSRowSink& ASink) {
  const auto start = Clock::now();
  PQsendQuery(AConnection, ASelect.constData());
  PQsetSingleRowMode(AConnection);
  while (PGresult* row = PQgetResult(AConnection)) {
    if (PQresultStatus(row) == PGRES_SINGLE_TUPLE) {
      for (int c = 0; c < PQnfields(row); ++c)
        if (!PQgetisnull(row, 0, c)) ASink.Characters += QString::fromUtf8(PQgetvalue(row, 0, c), PQgetlength(row, 0, c)).size();
      ++ASink.Rows;
    }
    PQclear(row);
  }
  return Seconds(start);
}

struct TSLookupBench {
  TSBenchDemo Demo;
  TSLookup* Lookup = nullptr;
  QString Error;

  bool Open() {
    if (!WriteMembers(Error)) return false;
    if (!Demo.Open(Configure) || !Demo.Datamart->Database->Open()) {
      Error = u"the demo datamart did not open: "_s + Demo.Error;
      return false;
    }
    InstallDisplays();
    if (!KeyCustomersWithinProvinces(Demo.Library(), Error)) return false;
    auto* customers = TSBenchDemo::Find<TSDimension>(Demo.Library().Dimensions, u"CLIENTE");
    Lookup = customers ? AcquireLookup(customers) : nullptr;
    if (!Lookup) Error = u"no lookup of the customers"_s;
    return Lookup;
  }
};

void BM_LookupOfAMillionMembers(benchmark::State& AState) {
  if (!HasPostgreSQL(AState)) return;
  TSLookupBench bench;
  if (!bench.Open()) {
    AState.SkipWithError(bench.Error.toStdString().c_str());
    return;
  }
  TSLookup& lookup = *bench.Lookup;
  if (!lookup.Prepare()) {
    AState.SkipWithError("the lookup was not planned");
    return;
  }
  const QByteArray select = lookup.SelectCommand.GetSQLCommand().toUtf8();
  PGconn* connection = PostgreSQLConnect(kSchema.SearchPath());
  if (PQstatus(connection) != CONNECTION_OK) {
    PQfinish(connection);
    AState.SkipWithError("the reference connection did not open");
    return;
  }
  TSRowSink sink;
  TSLeastProcessorTime referenceTime, ourTime;
  // The first open takes fresh memory; later ones reuse what the closed stack freed.
  double firstOpen = 0;
  const TSBestTimes best = CompareBest(
      AState, 1, [&] { return referenceTime([&] { return NativeLoop(connection, select, sink); }); },
      [&] {
        lookup.Close();
        const double time = ourTime([&] {
          const auto start = Clock::now();
          const bool ok = lookup.Open();
          return ok ? Seconds(start) : 1e9;
        });
        if (firstOpen == 0) firstOpen = time;
        return time;
      });
  PQfinish(connection);
  const long long rows = sink.Rows / std::max<long long>(1, AState.iterations());
  AState.counters["rows"] = double(rows);
  if (lookup.RecordCount() != rows) AState.SkipWithError("the lookup and the reference read different rows");
  if (const TSDataStack* stack = lookup.DataStack; !stack || stack->DataBlockCount() - stack->RootDataBlockId != 2)
    AState.SkipWithError("the lookup has no block of provinces above the customers");
  AState.counters["ours_cpu_s"] = ourTime.Seconds;
  AState.counters["reference_cpu_s"] = referenceTime.Seconds;
  std::printf("%s\n", select.constData());
  std::printf("lookup open %.1f ms, native fetch loop %.1f ms, ratio %.2f (goal 1.30), %lld members\n",
              best.Ours * 1e3, best.Reference * 1e3, best.Ours / best.Reference, rows);
  std::printf("  processor time: lookup open %.1f ms, native fetch loop %.1f ms, ratio %.2f; first open %.1f ms\n",
              ourTime.Seconds * 1e3, referenceTime.Seconds * 1e3, ourTime.Seconds / referenceTime.Seconds,
              firstOpen * 1e3);
}

void BM_RecordHitsOfAMillionKeys(benchmark::State& AState) {
  if (!HasPostgreSQL(AState)) return;
  TSLookupBench bench;
  if (!bench.Open() || !bench.Lookup->Open()) {
    AState.SkipWithError(bench.Error.toStdString().c_str());
    return;
  }
  TSLookup& lookup = *bench.Lookup;
  // Each member's province and code, joined for the set by a character no key holds.
  std::vector<int> members(kMembers);
  std::iota(members.begin(), members.end(), 1);
  std::shuffle(members.begin(), members.end(), *QRandomGenerator::global());
  std::vector<QString> keys;
  keys.reserve(kMembers);
  TSDataTable table;
  for (const int member : members) {
    auto* record = new TSDataRecord(true);
    record->AddString(ProvinceKey(member), TSDataType::dtWideVarChar, false);
    record->AddString(CustomerKey(member), TSDataType::dtWideVarChar, false);
    table.DataRecords().Add(record);
    keys.push_back(ProvinceKey(member) + u'\t' + CustomerKey(member));
  }
  const std::unordered_set<QString> set(keys.begin(), keys.end());
  long long found = 0;
  const TSBestTimes best = CompareBest(
      AState, kMembers,
      [&] {
        const auto start = Clock::now();
        for (const QString& key : keys) found += set.count(key);
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        const bool ok = lookup.SetRecordHits(table);
        return ok ? Seconds(start) : 1e9;
      });
  benchmark::DoNotOptimize(found);
  if (lookup.RecordHitsCounter != 0) AState.SkipWithError("some keys were not hit");
  std::printf("record hits %.1f ms (%.2f million keys/s, goal 1), unordered_set probes %.1f ms, ratio %.2f\n",
              best.Ours * 1e3, kMembers / best.Ours / 1e6, best.Reference * 1e3, best.Ours / best.Reference);
}

}  // namespace

BENCHMARK(BM_LookupOfAMillionMembers)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordHitsOfAMillionKeys)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
