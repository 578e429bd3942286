// Cached caption scripts: fifty thousand caption objects asking a formula script for their
// caption once it is cached, against a plain hash look-up of the same results by object
// identity. The counters give each figure in nanoseconds and its ratio to the reference.
#include <benchmark/benchmark.h>

#include <QHash>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/codeobject.h"
#include "repository/script.h"

namespace {

using Clock = std::chrono::steady_clock;

class TColumn : public TSCaptionObject {
 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

class TEngine : public TSCustomScripter {
 public:
  QString ExecuteScript(TSScriptStack*, TSScript*, TSCaptionObject* ACaptionObject, bool) override {
    return QString::number(ACaptionObject->CaptionObjectId());
  }
};

void BM_CachedCaption(benchmark::State& state) {
  constexpr int Count = 50000;
  TEngine engine;
  std::vector<std::unique_ptr<TColumn>> columns;
  for (int i = 0; i < Count; ++i) columns.push_back(std::make_unique<TColumn>());
  TSScriptStack stack;
  TSScript script;
  script.SetSourceCode(QStringLiteral("=Column.Title"));
  QHash<quint64, QString> plain;
  QString result;
  for (const auto& column : columns) {
    script.Execute(&stack, column.get(), result);
    plain.insert(column->CaptionObjectId(), result);
  }

  double ours = 0, reference = 0;
  long long lookups = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const auto& column : columns) {
      script.Execute(&stack, column.get(), result);
      benchmark::DoNotOptimize(result);
    }
    ours += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    start = Clock::now();
    for (const auto& column : columns) {
      result = plain.value(column->CaptionObjectId());
      benchmark::DoNotOptimize(result);
    }
    reference += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    lookups += Count;
  }
  state.counters["ns_per_caption"] = ours / lookups;
  state.counters["reference_ns"] = reference / lookups;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_CachedCaption);

}  // namespace
