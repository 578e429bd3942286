// Period stepping and period-aware formatting of ten million dates, with the heap
// allocations per call, and the ratio of our formatter to QDate::toString on the same dates.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QString>

#include <chrono>
#include <vector>

#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "support/allocations.h"

namespace {

constexpr int DateCount = 10'000'000;

// Ten million dates from 1990 on, with times of day, in a fixed pseudo-random order.
const std::vector<TDateTime>& Dates() {
  // Built once, on the first call, and shared by the benchmarks; both call this before their
  // timing loop, so generating the dates is not measured.
  static const std::vector<TDateTime> dates = [] {
    std::vector<TDateTime> v(DateCount);
    unsigned x = 12345;
    for (TDateTime& d : v) {
      // Unsigned overflow wraps by definition, so the fixed seed gives the same sequence on every
      // run.
      x = x * 1103515245u + 12345u;
      // Day 32874 is 1 January 1990, and the offset of 0 to 14599 days ends in December 2029. The
      // shift drops the low bits, which repeat quickly in this kind of generator. The time of day
      // is at most 96/97, so it never carries into the next day.
      d = 32874 + (x >> 8) % 14600 + (x % 97) / 97.0;
    }
    return v;
  }();
  return dates;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void PeriodStepping(benchmark::State& state) {
  const auto& dates = Dates();
  const auto scales = EnumValues<TSPeriodScale>();
  double sink = 0;
  long long calls = 0, allocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    for (int i = 0; i < DateCount; ++i) {
      // Scale, start month, start of week and step all derive from the index, so the mix is the
      // same in each iteration: for i = 13 the month is 2, the week start 7 and the step 1.
      const TSPeriodScale scale = scales[static_cast<std::size_t>(i) % scales.size()];
      const int beginMonth = i % 12 + 1, beginOfWeek = i % 7 + 1;
      sink += FirstDateOfPeriod(dates[i], scale, beginMonth, beginOfWeek);
      sink += LastDateOfPeriod(dates[i], scale, beginMonth, beginOfWeek);
      sink += IncPeriod(dates[i], i % 5 - 2, scale);
    }
    allocations += AllocationCount() - before;
    // Three calls per date, matching the three sums above; the allocations per call are divided by
    // this total.
    calls += 3LL * DateCount;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["calls_per_second"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
  state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}

// Our formatter into a reused text against QDate::toString of the same dates, both timed here.
void Formatting(benchmark::State& state, const char16_t* AFormat, TSPeriodScale AScale, const char16_t* AReference) {
  const auto& dates = Dates();
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleItalian);
  // Converted ahead, so the reference loop times toString alone.
  std::vector<QDate> qdates(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) qdates[i] = ToQDate(dates[i]);
  const QString reference = QString::fromUtf16(AReference);
  QString text;
  qsizetype sink = 0;
  double ours = 0, theirs = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < DateCount; ++i) {
      FormatPeriodDate(text, AFormat, dates[i], AScale, 4, 1, settings);
      sink += text.size();
    }
    auto t1 = std::chrono::steady_clock::now();
    // Read before the QDate loop starts, so only our formatter's allocations are counted.
    allocations += AllocationCount() - before;
    for (int i = 0; i < DateCount; ++i) sink += qdates[i].toString(reference).size();
    auto t2 = std::chrono::steady_clock::now();
    ours += Seconds(t1 - t0);
    theirs += Seconds(t2 - t1);
    // Only our loop is reported as the iteration's time; the reference shows up in the counters
    // alone.
    state.SetIterationTime(Seconds(t1 - t0));
  }
  benchmark::DoNotOptimize(sink);
  const double n = static_cast<double>(state.iterations()) * DateCount;
  state.counters["calls_per_second"] = n / ours;
  state.counters["qdate_calls_per_second"] = n / theirs;
  // Below 1 our formatter is the faster: 2 s against 4 s gives 0.5.
  state.counters["time_ratio_to_qdate"] = ours / theirs;
  state.counters["allocations_per_call"] = static_cast<double>(allocations) / n;
}

BENCHMARK(PeriodStepping)->Unit(benchmark::kMillisecond)->Iterations(2);
// The month is mm in our format but MM in Qt's, where mm means minutes.
BENCHMARK_CAPTURE(Formatting, plain_date, u"dd/mm/yyyy", TSPeriodScale::psDay, u"dd/MM/yyyy")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(Formatting, long_names, u"dddd d mmmm yyyy", TSPeriodScale::psDay, u"dddd d MMMM yyyy")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
// QDate has no quarter field, so the reference writes a literal Q and the month number; the two
// texts differ and the ratio compares cost only.
BENCHMARK_CAPTURE(Formatting, quarter_fiscal_year, u"q\"° trimestre\" jjjj-kkkk", TSPeriodScale::ps3Months, u"'Q' M yyyy")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
