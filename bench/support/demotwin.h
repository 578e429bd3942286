// The demo's rows on the test PostgreSQL server, in a schema of their own that the test
// programs never read: written by the first benchmark run that needs them, kept for the next.
#pragma once

#include "demodata.h"
#include "support/postgresql.h"

namespace ulmaro::bench {

inline constexpr TSBenchSchema kDemoTwinSchema{"ulmaro_bench", 20170417};

inline void ConfigureDemoTwin(TSDatabase& ADatabase) { kDemoTwinSchema.Configure(ADatabase); }

// Writes the demo's rows into the schema unless an earlier run did; false with AError.
inline bool WriteDemoTwin(QString& AError) {
  return kDemoTwinSchema.WriteOnce(QStringLiteral("bench_written"), [](TSDatabaseEngine& AEngine) {
    TSDemoTotals totals;
    DropDemoData(AEngine);
    return WriteDemoData(AEngine, totals) && AEngine.ExecCommand(QStringLiteral("CREATE TABLE bench_written (n INTEGER)"));
  }, AError);
}

}  // namespace ulmaro::bench
