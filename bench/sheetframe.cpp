// The sheet search's row test over 1,000,000 rows of three column texts (code, description
// and one optional column) for a marking search of "%rossi%", set against a plain loop that
// tests the same texts with a case-insensitive QString::contains.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

#include "designer/sheetsearch.h"
#include "support/compare.h"

namespace {

using SearchBenchClock = std::chrono::steady_clock;

std::vector<QStringList> SearchBenchRows(int ACount) {
  static const char* const names[] = {"Bar", "Ristorante", "Bottega", "Salumeria", "Market", "Albergo"};
  static const char* const people[] = {"Rossi", "Bianchi", "Russo", "Ferrara", "Rossini", "Galli", "Esposito"};
  std::vector<QStringList> rows;
  rows.reserve(std::size_t(ACount));
  quint32 seed = 2024;
  for (int i = 0; i < ACount; ++i) {
    seed = seed * 1103515245u + 12345u;
    rows.push_back({QStringLiteral("C%1").arg(i, 7, 10, QChar(u'0')),
                    QString::fromLatin1(names[seed % 6]) + u' ' + QString::fromLatin1(people[(seed >> 8) % 7]) +
                        QStringLiteral(" S.p.A."),
                    QStringLiteral("Via %1 %2").arg(QString::fromLatin1(people[(seed >> 16) % 7])).arg(seed % 200)});
  }
  return rows;
}

void BM_MarkingSearchRowTest(benchmark::State& AState) {
  const std::vector<QStringList> rows = SearchBenchRows(1000000);
  TSSearchConditionList conditions;
  ParseSearchConditions(conditions, QStringLiteral("%rossi%"), false);
  const QString needle = QStringLiteral("rossi");
  int oursCount = 0, referenceCount = 0;
  const auto reference = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    for (const QStringList& texts : rows) {
      for (const QString& text : texts)
        if (text.contains(needle, Qt::CaseInsensitive)) {
          ++count;
          break;
        }
    }
    referenceCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  const auto ours = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    for (const QStringList& texts : rows)
      if (MatchSearchTexts(conditions, texts, false)) ++count;
    oursCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  CompareBest(AState, 1000000, reference, ours);
  if (oursCount != referenceCount) AState.SkipWithError("the row test and the reference disagree");
  AState.counters["matches"] = oursCount;
}
BENCHMARK(BM_MarkingSearchRowTest)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
