// Writing and reading one million records of a fixed layout (two integers, two doubles
// of 6 to 15 significant digits, a 20-character string, a date) through the value
// stream. The counters give nanoseconds per field for each kind and direction, the
// string figures as a ratio to memcpy of the same bytes, and allocations per field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/datastream.h"
#include "support/allocations.h"

namespace {

constexpr int Records = 1'000'000;

using Clock = std::chrono::steady_clock;

struct TSLayout {
  std::vector<qint32> Ints;
  std::vector<double> Doubles;
  std::vector<QString> Strings;
  std::vector<qint32> Dates;
};

TSLayout MakeLayout() {
  TSLayout l;
  std::mt19937_64 random(42);
  for (int i = 0; i < 2 * Records; ++i) {
    l.Ints.push_back(static_cast<qint32>(random()));
    // 6 to 15 significant digits, decimals from 0 to 6.
    const int digits = 6 + int(random() % 10);
    const double mantissa = double(random() % quint64(std::pow(10.0, digits)));
    l.Doubles.push_back(mantissa / std::pow(10.0, double(random() % 7)));
  }
  for (int i = 0; i < Records; ++i) {
    l.Strings.push_back(QStringLiteral("Customer %1 north").arg(i, 7, 10, QLatin1Char('0')));
    l.Dates.push_back(36526 + int(random() % 10000));
  }
  return l;
}

template <typename F>
double Seconds(F&& AWork) {
  const auto t0 = Clock::now();
  AWork();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DataStreamFixedLayout(benchmark::State& state) {
  const TSLayout l = MakeLayout();
  for (auto _ : state) {
    TSDataStream701 ints, doubles, strings, dates, records;
    long long allocations[4];
    double write[4];
    auto timed = [&](int AKind, auto&& AWork) {
      const long long a0 = AllocationCount();
      write[AKind] = Seconds(AWork);
      allocations[AKind] = AllocationCount() - a0;
    };
    // Each stream is filled once and emptied first, so that the figures are those of
    // encoding and copying, not of the kernel handing out fresh pages.
    for (qint32 v : l.Ints) ints.WriteInteger(v);
    for (double v : l.Doubles) doubles.WriteDouble(v);
    for (const QString& v : l.Strings) strings.WriteString(v);
    for (qint32 v : l.Dates) dates.WriteDate(v);
    ints.Clear();
    doubles.Clear();
    strings.Clear();
    dates.Clear();
    timed(0, [&] { for (qint32 v : l.Ints) ints.WriteInteger(v); });
    timed(1, [&] { for (double v : l.Doubles) doubles.WriteDouble(v); });
    timed(2, [&] { for (const QString& v : l.Strings) strings.WriteString(v); });
    timed(3, [&] { for (qint32 v : l.Dates) dates.WriteDate(v); });
    // The reference for strings: copying the same bytes with memcpy.
    // Sized from the strings themselves (a length byte and two bytes a character), so
    // that the copy stays inside its buffer whatever the texts are.
    size_t targetSize = 0;
    for (const QString& v : l.Strings) targetSize += 1 + size_t(v.size()) * 2;
    std::vector<char> target(targetSize, 1);
    const double memcpyWrite = Seconds([&] {
      char* out = target.data();
      for (const QString& v : l.Strings) {
        *out++ = char(v.size() * 2);
        std::memcpy(out, v.utf16(), size_t(v.size()) * 2);
        out += v.size() * 2;
      }
    });
    benchmark::DoNotOptimize(target.data());

    for (int i = 0; i < Records; ++i) {
      records.WriteInteger(l.Ints[2 * i]);
      records.WriteInteger(l.Ints[2 * i + 1]);
      records.WriteDouble(l.Doubles[2 * i]);
      records.WriteDouble(l.Doubles[2 * i + 1]);
      records.WriteString(l.Strings[i]);
      records.WriteDate(l.Dates[i]);
      records.WriteEndOfLine();
    }
    // Reading: one pass per kind (the best of three, the machine is shared); the pass
    // that only walks the records is subtracted.
    auto pass = [&](auto&& ARead) {
      double best = 1e9;
      for (int i = 0; i < 3; ++i) {
        records.BeginOfFile(0);
        records.SetFieldCount(6);
        best = std::min(best, Seconds([&] {
          while (records.NextRecord() >= 0) ARead();
        }));
      }
      return best;
    };
    qint64 sink = 0;
    double sinkDouble = 0;
    const double walk = pass([] {});
    const long long a0 = AllocationCount();
    const double readInts = pass([&] { sink += records.ReadInteger(0) + records.ReadInteger(1); }) - walk;
    const double readDoubles = pass([&] { sinkDouble += records.ReadDouble(2) + records.ReadDouble(3); }) - walk;
    const long long numberAllocations = AllocationCount() - a0;
    const double readDates = pass([&] { sink += records.ReadDate(5); }) - walk;
    const double readStrings = pass([&] { sink += records.ReadString(4).size(); }) - walk;
    const double memcpyRead = Seconds([&] {
      const char* in = target.data();
      char16_t buffer[32];
      for (int i = 0; i < Records; ++i) {
        const int size = static_cast<unsigned char>(*in++);
        std::memcpy(buffer, in, size_t(size));
        in += size;
        sink += buffer[0];
      }
    });
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(sinkDouble);

    const double n2 = 2.0 * Records, n1 = Records;
    state.counters["int_write_ns"] = write[0] * 1e9 / n2;
    state.counters["int_read_ns"] = readInts * 1e9 / n2;
    state.counters["double_write_ns"] = write[1] * 1e9 / n2;
    state.counters["double_read_ns"] = readDoubles * 1e9 / n2;
    state.counters["date_write_ns"] = write[3] * 1e9 / n1;
    state.counters["date_read_ns"] = readDates * 1e9 / n1;
    state.counters["string_write_ns"] = write[2] * 1e9 / n1;
    state.counters["string_read_ns"] = readStrings * 1e9 / n1;
    state.counters["string_write_to_memcpy"] = write[2] / memcpyWrite;
    state.counters["string_read_to_memcpy"] = readStrings / memcpyRead;
    state.counters["number_write_allocs_per_field"] = double(allocations[0] + allocations[1] + allocations[3]) / (2 * n2 + n1);
    state.counters["number_read_allocs_per_field"] = double(numberAllocations) / (2 * n2);
  }
}

}  // namespace

BENCHMARK(BM_DataStreamFixedLayout)->Unit(benchmark::kMillisecond)->Iterations(1);
