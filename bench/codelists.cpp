// Look-up by code in a sorted list of ten thousand code objects, against a binary search
// over a plain sorted vector of the same codes; and a scan of a million-bit set for its
// only set bit, against the same scan over std::vector<bool>. The counters give each
// figure in nanoseconds and its ratio to the reference measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/bits.h"
#include "foundation/codeobject.h"

namespace {

using Clock = std::chrono::steady_clock;

class TCoded : public TSCodeObject {
 public:
  explicit TCoded(QString ACode) : FCode(std::move(ACode)) {}
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }

 private:
  QString FCode;
};

QString CodeOf(int AIndex) { return QStringLiteral("CODE_%1").arg(AIndex * 7919 % 10007, 5, 10, QLatin1Char('0')); }

void BM_ObjectByCode(benchmark::State& state) {
  constexpr int Count = 10000;
  TSCodeObjectList list(true);
  std::vector<QString> plain;
  for (int i = 0; i < Count; ++i) {
    list.AddOwned(std::make_unique<TCoded>(CodeOf(i)));
    plain.push_back(CodeOf(i));
  }
  list.SortByCode(true);
  std::sort(plain.begin(), plain.end());
  std::vector<QString> sought;
  for (int i = 0; i < 1000; ++i) sought.push_back(CodeOf(i * 13 % Count));

  double ours = 0, reference = 0;
  long long lookups = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const QString& code : sought) benchmark::DoNotOptimize(list.ObjectByCode(code));
    ours += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    start = Clock::now();
    for (const QString& code : sought) benchmark::DoNotOptimize(std::lower_bound(plain.begin(), plain.end(), code));
    reference += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    lookups += static_cast<long long>(sought.size());
  }
  state.counters["ns_per_lookup"] = ours / lookups;
  state.counters["reference_ns"] = reference / lookups;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ObjectByCode);

void BM_HasBit(benchmark::State& state) {
  constexpr int Size = 1'000'000;
  TSBits bits;
  bits.SetSize(Size);
  bits.SetBit(Size - 3, true);
  std::vector<bool> plain(Size);
  plain[Size - 3] = true;

  double ours = 0, reference = 0;
  long long scans = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(bits.HasBit(true, 1));
    ours += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    start = Clock::now();
    benchmark::DoNotOptimize(std::find(plain.begin() + 1, plain.end(), true));
    reference += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    ++scans;
  }
  state.counters["ns_per_scan"] = ours / scans;
  state.counters["reference_ns"] = reference / scans;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_HasBit);

}  // namespace
