// The sheet search: its row test over 1,000,000 rows of three column texts (code,
// description and one optional column) for a marking search of "%rossi%", and the frame's
// marking search over a real bottom level of 1,000,000 rows, each set against a plain loop
// that tests the same texts with a case-insensitive QString::contains.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "designer/sheetsearch.h"
#include "designer/sizingmanager.h"
#include "query/column.h"
#include "query/level.h"
#include "sheetframefixture.h"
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

void SearchBenchApp() {
  static int argc = 1;
  static char name[] = "bench_sheetframe";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  Q_UNUSED(app);
}

// The frame's marking search of "b" in the detail level of the frame tests' sheet with
// 500,000 masters of two details each (1,000,000 bottom rows, half of them matching),
// against a walk down the same levels that reads the detail level's code, description and
// optional texts and tests them with QString::contains.
void BM_FrameMarkingSearch(benchmark::State& AState) {
  SearchBenchApp();
  ulmaro::test::TSSheetFrameFixture f(500000, 600, 400);
  if (!f.OpenOk) {
    AState.SkipWithError("the sheet did not open");
    return;
  }
  TSLevel* target = f.Open.Level(2);
  std::vector<TSDisplayColumn*> columns;
  for (TSDisplayColumn* column : target->DisplayColumns) {
    const TSColumnKind kind = column->GetKind();
    if (column->GetVisible() &&
        (kind == TSColumnKind::ckCode || kind == TSColumnKind::ckDescription || kind == TSColumnKind::ckOptional))
      columns.push_back(column);
  }
  TSSearchConditionList conditions;
  ParseSearchConditions(conditions, QStringLiteral("b"), false);
  const QString needle = QStringLiteral("b");
  int referenceCount = 0;
  const auto reference = [&] {
    const auto start = SearchBenchClock::now();
    int count = 0;
    const std::function<void(TSLevel*)> walk = [&](TSLevel* ALevel) {
      for (int row = 0, rows = ALevel->RowCount(); row < rows; ++row) {
        ALevel->GotoRow(row, true, false);
        if (ALevel == target) {
          for (TSDisplayColumn* column : columns)
            if (column->GetText().contains(needle, Qt::CaseInsensitive)) {
              ++count;
              break;
            }
        } else if (ALevel->ChildLevel) {
          ALevel->SynchronizeChildLevel(true);
          walk(ALevel->ChildLevel);
        }
      }
    };
    walk(f.Open.Sheet->RootRowLevel);
    referenceCount = count;
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  bool found = false;
  const auto ours = [&] {
    const auto start = SearchBenchClock::now();
    bool changed = false;
    found = f.Frame->Search(&f.Open.Detail, conditions, false, true, true, changed);
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  CompareBest(AState, 1000000, reference, ours);
  AState.counters["matches"] = referenceCount;
  AState.counters["searched_columns"] = double(columns.size());
  if (!found || referenceCount != 500000) AState.SkipWithError("the search and the walk disagree");
}
BENCHMARK(BM_FrameMarkingSearch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The frame tests' sheet with 499 more columns in its quantity slice: the tab lists hold
// one tab per column edge within a slice, so a pivot column of 500 slice columns is a
// slice of 500 columns repeated on each pivot.
class TSManySlicesSheet : public ulmaro::test::TSTestSheet {
 public:
  using TSTestSheet::TSTestSheet;
  void CreateSheetObjects() override {
    TSTestSheet::CreateSheetObjects();
    for (int c = 1; c < SliceColumnsOfSizingBench; ++c)
      for (const auto& level : Levels)
        CreateDisplayColumn(QuantitySlice, QuantitySlice->Sector(level->Id), Quantities[std::size_t(level->Id)], true);
  }
  static constexpr int SliceColumnsOfSizingBench = 500;
};

// A 300-pixel drag taken as one mouse move, made of the one-pixel steps that a drag on a
// pivot column takes over the band's and the slices' tab lists, against a plain
// proportional spread of the same 300 pixels over the same widths with the fractions
// carried. The drag goes right and left in turn, so the widths stay where they began.
void BM_SizingDragOver500Slices(benchmark::State& AState) {
  SearchBenchApp();
  ulmaro::test::LoadSheetFrameFont();
  ulmaro::test::TSOpenSheet open(ulmaro::test::ManyMasters(5));
  open.Sheet = std::make_unique<TSManySlicesSheet>(open.Sum, open.Value.get(),
                                                   std::vector<TSLevelEntity*>{&open.Master, &open.Detail});
  if (!open.Open()) {
    AState.SkipWithError("the sheet did not open");
    return;
  }
  open.Sheet->RefreshLevels(true);
  auto frame = std::make_unique<ulmaro::test::TSTestSheetFrame>();
  frame->resize(800, 300);
  frame->Sheet = open.Sheet.get();
  frame->ApplySheetLook();
  frame->Clear();
  frame->CreateGridLevels();
  for (TSSheetObjectOption* object : open.Sheet->SheetCustomization->ColumnOptions)
    if (auto* option = dynamic_cast<TSColumnOption*>(object)) option->SetGridWidth(60);
  frame->ApplySheetFormat();
  TSSizingManager manager(frame.get());
  if (!manager.Link(open.Sheet->ItemBand, TAnchorKind::akLeft, false)) {
    AState.SkipWithError("the band refused the sizing");
    return;
  }
  std::vector<int> widths;
  for (const TSColumnTab& tab : manager.SliceColumnTabs) widths.push_back(tab.Column->GetGridWidth());
  constexpr int dragPixels = 300;
  int sign = 1;
  const auto reference = [&] {
    const auto start = SearchBenchClock::now();
    double total = 0;
    for (int width : widths) total += width;
    double carry = 0;
    for (int& width : widths) {
      carry += sign * dragPixels * width / total;
      const double whole = std::trunc(carry);
      width += int(whole);
      carry -= whole;
    }
    benchmark::DoNotOptimize(widths.data());
    return std::chrono::duration<double>(SearchBenchClock::now() - start).count();
  };
  bool moved = true;
  const auto ours = [&] {
    const auto start = SearchBenchClock::now();
    for (int i = 0; i < dragPixels; ++i) moved = manager.ResizeBandColumns(sign) && moved;
    const double time = std::chrono::duration<double>(SearchBenchClock::now() - start).count();
    sign = -sign;
    return time;
  };
  CompareBest(AState, dragPixels, reference, ours);
  AState.counters["band_tabs"] = double(manager.BandColumnTabs.size());
  AState.counters["slice_tabs"] = double(manager.SliceColumnTabs.size());
  if (!moved) AState.SkipWithError("a step changed no width");
  // The added columns must stand side by side for the figure to mean a 500-column spread.
  if (manager.SliceColumnTabs.size() < std::size_t(TSManySlicesSheet::SliceColumnsOfSizingBench))
    AState.SkipWithError("the slice's columns do not give 500 tabs");
}
BENCHMARK(BM_SizingDragOver500Slices)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
