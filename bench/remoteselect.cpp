// One million rows of five columns (two integers, a double, a short text, a date) through
// the remote access client, against the same select fetched by our PostgreSQL engine
// directly. The test service runs the select on the test server once and sends the same
// packed payload each time, so the measured time is the client's share: receiving the
// payload over loopback, unpacking it and reading every row into typed values. The
// counters give the best time of each, their ratio, and the client's peak heap over the
// payload's size (on the wire and unpacked).
#include <benchmark/benchmark.h>

#include "foundation/datastream.h"
#include "repository/remoteaccess.h"
#include "support/allocations.h"
#include "support/compare.h"
#include "support/postgresql.h"
#include "support/remoteaccessservice.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::bench;
using namespace ulmaro::test;

namespace {

constexpr int kRows = 1000000;

const QString kSelect =
    u"SELECT i, i % 1000, i * 0.5::float8, 'item ' || (i % 100), DATE '2020-01-01' + (i % 1000) "
    u"FROM generate_series(1, 1000000) i"_s;

// What both loops produce per row, so that neither can skip a conversion.
struct TSRemoteRowSink {
  qint64 Integers = 0;
  double Doubles = 0;
  qsizetype Characters = 0;
  double Dates = 0;
};

double RemoteFetchLoop(TSDatabaseEngine& AEngine, TSRemoteRowSink& ASink) {
  const auto start = Clock::now();
  if (!AEngine.ExecSelect(kSelect, false)) return -1;
  bool isNull = false;
  while (!AEngine.Eof) {
    ASink.Integers += AEngine.GetInteger(0, isNull) + AEngine.GetInteger(1, isNull);
    ASink.Doubles += AEngine.GetDouble(2, isNull, false);
    ASink.Characters += AEngine.GetString(3, isNull).size();
    ASink.Dates += AEngine.GetDate(4, isNull);
    AEngine.NextRecord();
  }
  return Seconds(start);
}

void BM_RemoteSelect(benchmark::State& AState) {
  TSDatabase direct;
  if (!OpenPostgreSQL(AState, direct)) return;

  // The service's answer, made once on the server.
  TSDatabaseEngine& server = *direct.DatabaseEngine();
  if (!server.ExecSelect(kSelect, false)) {
    AState.SkipWithError("the select failed on the server");
    return;
  }
  TSRemoteAccessService::TSSelectAnswer answer;
  answer.Tag = FormatDataTypesTag(server.DataTypes);
  TSDataStream701 rows;
  server.WriteToDataStream(rows);
  const qint64 streamBytes = rows.Size();
  answer.Packed = TSRemoteAccessService::PackRows(rows.Bytes());
  rows.Clear();

  TSRemoteAccessService service;
  service.Authenticate = [](const QString&, const QString&) { return true; };
  service.Select = [&answer](const QString&, const QString&) { return answer; };
  TSRemoteAccessClient client(nullptr);
  client.Host = u"127.0.0.1"_s;
  client.Port = service.Port();
  TSDatabase remote;
  remote.DBMSKind = TSDBMSKind::dbPostgreSQL;
  TSRemoteAccessEngine engine(&remote, &client);
  if (!engine.Connect()) {
    AState.SkipWithError("the client did not reach the service");
    return;
  }

  TSRemoteRowSink sink;
  long long peak = 0;
  CompareBest(
      AState, kRows, [&] { return RemoteFetchLoop(server, sink); },
      [&] {
        const long long before = HeapBytes();
        ResetPeakHeapBytes();
        const double time = RemoteFetchLoop(engine, sink);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  AState.counters["payload_bytes"] = double(answer.Packed.size());
  AState.counters["stream_bytes"] = double(streamBytes);
  AState.counters["peak_over_payload"] = double(peak) / double(answer.Packed.size());
  AState.counters["peak_over_stream"] = double(peak) / double(streamBytes);
  client.Disconnect();
  benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(BM_RemoteSelect)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
