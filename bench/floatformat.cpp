// Formatting numbers through a display mask ("#,##0.00") against Qt's own grouped
// fixed-point formatting of the same numbers, measured in the same run.
#include <benchmark/benchmark.h>

#include <QLocale>

#include <chrono>

#include <vector>

#include "foundation/floatformat.h"
#include "foundation/formatsettings.h"

namespace {

std::vector<double> Values() {
  std::vector<double> values;
  values.reserve(4096);
  double v = 0.37;
  for (int i = 0; i < 4096; ++i) {
    v = v * 7.13 + 0.77;
    if (v > 1e9) v /= 97531;
    values.push_back(i % 3 ? v : -v);
  }
  return values;
}

constexpr int Count = 2'000'000;

void BM_MaskFormat(benchmark::State& state) {
  const std::vector<double> values = Values();
  const TSFloatMask mask(u"#,##0.00");
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleEnglishUK);
  const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    // The reference: QLocale's grouped fixed-point text with two decimals.
    const auto r0 = Clock::now();
    for (int i = 0; i < Count; ++i) {
      // The list holds 4096 values, a power of two, so the mask 4095 wraps the index: i = 4097
      // reads values[1].
      QString text = locale.toString(values[i & 4095], 'f', 2);
      benchmark::DoNotOptimize(text.constData());
    }
    const double referenceSeconds = std::chrono::duration<double>(Clock::now() - r0).count();

    QString text;
    const auto t0 = Clock::now();
    for (int i = 0; i < Count; ++i) {
      mask.Format(text, values[i & 4095], settings);
      benchmark::DoNotOptimize(text.constData());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Only the mask loop counts as the iteration's time; the reference shows up in the counters
    // alone.
    state.SetIterationTime(seconds);
    state.counters["ns_per_number"] = seconds * 1e9 / Count;
    state.counters["qlocale_ns_per_number"] = referenceSeconds * 1e9 / Count;
    state.counters["ratio_to_qlocale"] = seconds / referenceSeconds;
  }
}

}  // namespace

// One iteration is already 2,000,000 numbers. The counters are assigned, not summed, so with more
// iterations they would show the last one only.
BENCHMARK(BM_MaskFormat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
