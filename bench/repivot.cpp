// Re-pivoting a response sheet, and ticking a list filter's items.
// The re-pivot: the demo's amounts of 2011 by region, province, customer and sales channel
// on the embedded database; the channel dropped on the data band's header (the sheet pivots
// by channel) and back below the customers, through the grid's drag handlers and the
// control panel, timed from the drop to the repainted page, against the data sorter
// re-sorting the engine's stack into the level order of each new sheet. The same on a
// demo whose customers are copied 23 times, by region, province, article, channel and
// customer over 2011: a stack of over a million rows (goal within 1.5 times its re-sort).
// The ticking: a filter of 100,000 keys loaded into a list of 500,000 items (one locate per
// key) and written back into a filter, against an std::unordered_set lookup of the same keys
// over the list's keys.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>
#include <QString>

#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

#include "data/dataengine.h"
#include "data/datasorter.h"
#include "data/enginechoice.h"
#include "data/datastack.h"
#include "designer/controlpanel.h"
#include "designer/listsheetsearchframe.h"
#include "designer/sheetfindform.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "gui/frame.h"
#include "listsheetfixture.h"
#include "pivotcells.h"
#include "query/band.h"
#include "query/level.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "responsesheetframefixture.h"
#include "support/compare.h"
#include "support/largedemo.h"

namespace {

using namespace ulmaro::test;

void RePivotBenchApp() {
  static int argc = 1;
  static char name[] = "bench_repivot";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* application = new QApplication(argc, argv);
    // The demo's datamart opens through the database engines.
    InstallDataAccess();
    return application;
  }();
  Q_UNUSED(app);
}

class TSRePivotViewFrame : public TSViewFrame {
 public:
  TSRePivotViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

TSLevel* RePivotLevel(TSResponseSheet& ASheet, const char* ACode) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelEntity() && level->LevelEntity()->GetCode() == QLatin1String(ACode)) return level.get();
  return nullptr;
}

// The level orders of the stacks a sheet reads.
std::vector<std::vector<TSLevelEntity*>> StackOrders(const TSResponseSheet& ASheet) {
  std::vector<std::vector<TSLevelEntity*>> orders;
  for (const TSDataStack* stack : {ASheet.DataStack, ASheet.PivotAuxDataStack})
    if (stack) orders.push_back(stack->LevelEntities);
  return orders;
}

// ALevels on the rows; APivoted dropped on the data band's header (the sheet pivots by it)
// and back below ABelow, through the grid's drag handlers and the control panel, timed from
// the drop to the repainted page; against the data sorter re-sorting the engine's stack
// into the level order of each new sheet.
void RePivot(benchmark::State& AState, const QStringList& ALevels, const char* APivoted, const char* ABelow,
             const char* AIntervalPeriod, const TSDemoOpener& AOpenDemo) {
  RePivotBenchApp();
  TSResponseSheetFrameFixture f(ALevels, 1000, 700, {QStringLiteral("IMPORTO")}, QString::fromUtf16(DemoAdminUser),
                                false, AOpenDemo, AIntervalPeriod);
  if (!f.Failure.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(f.Failure));
    AState.SkipWithError("the demo sheet did not open");
    return;
  }
  f.ShowFrame();
  TSRePivotViewFrame view;
  f.Frame->ViewFrame = &view;
  f.Frame->LinkResponseSheetTools(false);
  ControlPanel().Open();
  TSResponseSheet& sheet = f.Sheet();
  TSPivotCells cells;
  const auto drop = [&](bool APivot) {
    TSGridCell* moved = cells.Caption(RePivotLevel(sheet, APivoted));
    TSGridCell* target = APivot ? cells.Header(sheet.DataBand) : cells.Caption(RePivotLevel(sheet, ABelow));
    TSDropPosition position = APivot ? TSDropPosition::dpAbove : TSDropPosition::dpBelow;
    const auto start = Clock::now();
    const bool accepted = DragGridCell(*f.Frame, moved, target, position, true);
    f.Frame->grab();
    const double seconds = Seconds(start);
    return accepted && sheet.PivotMode == APivot ? seconds : -1.0;
  };
  // One round first: the orders the reference sorts into, and the engine's sorter made.
  std::vector<std::vector<TSLevelEntity*>> orders;
  if (drop(true) < 0) {
    AState.SkipWithError("the level did not pivot the sheet");
    return;
  }
  orders = StackOrders(sheet);
  if (drop(false) < 0) {
    AState.SkipWithError("the level did not go back to the rows");
    return;
  }
  for (auto& order : StackOrders(sheet)) orders.push_back(std::move(order));
  TSDataEngine* engine = sheet.DataStack ? sheet.DataStack->DataEngine : nullptr;
  if (!engine || !engine->DataStack) {
    AState.SkipWithError("no engine behind the sheet");
    return;
  }
  TSDataSorter sorter(engine->DataStack);
  bool failed = false;
  const TSBestTimes best = CompareBest(
      AState, 2,
      [&] {
        std::vector<std::unique_ptr<TSDataStack>> targets;
        for (const auto& order : orders) {
          targets.push_back(std::make_unique<TSDataStack>());
          targets.back()->LevelEntities = order;
        }
        const auto start = Clock::now();
        for (const auto& target : targets) sorter.Prepare(target.get());
        return Seconds(start);
      },
      [&] {
        const double pivot = drop(true), back = drop(false);
        failed = failed || pivot < 0 || back < 0;
        return pivot + back;
      });
  AState.counters["ms_per_repivot"] = best.Ours * 1000 / 2;
  AState.counters["rows"] = double(engine->DataStack->RecordCount());
  if (failed) AState.SkipWithError("a drop did not pivot the sheet or did not restore it");
  f.Frame->ViewFrame = nullptr;
  FreeControlPanel();
  FreeSheetFind();
}

// The demo's amounts of 2011 by region, province, customer and sales channel, month by
// month.
void BM_RePivotDemo(benchmark::State& AState) {
  RePivot(AState, {QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA"), QStringLiteral("CLIENTE"), QStringLiteral("CANALE")},
          "CANALE", "CLIENTE", "MESE", {});
}
BENCHMARK(BM_RePivotDemo)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The same on the large demo, by article too, over the year: over a million rows. The
// channel, a parent of the customer, stands above it and goes back below the articles.
void BM_RePivotMillionRows(benchmark::State& AState) {
  RePivot(AState,
          {QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA"), QStringLiteral("ARTICOLO"), QStringLiteral("CANALE"),
           QStringLiteral("CLIENTE")},
          "CANALE", "ARTICOLO", "ANNO", [](TSDemoSession& ASession, const QString& AUser) {
            return OpenLargeDemo(ASession, AUser, 23);
          });
}
BENCHMARK(BM_RePivotMillionRows)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

constexpr int TickListItems = 500000;
constexpr int TickFilterKeys = 100000;

void BM_TickFilterItems(benchmark::State& AState) {
  RePivotBenchApp();
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::vector<TSListRow> rows = [] {
    std::vector<TSListRow> members;
    members.reserve(TickListItems);
    for (int i = 0; i < TickListItems; ++i)
      members.push_back({1 + i / 5000, 10 + i / 100, QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("Nome %1").arg(i), QString()});
    return members;
  }();
  TSListStack stack(TSListSheetClass::lscLookupSheet, rows);
  stack.Engine.Displays = {stack.KeyDisplay(0), stack.KeyDisplay(1), stack.KeyDisplay(2)};
  TSListSheet* list = stack.Sheet();
  list->LinkDisplays();
  // Every fifth item, in the shuffled order a user's filter may hold them.
  std::vector<int> picked;
  for (int i = 0; i < TickListItems; i += TickListItems / TickFilterKeys) picked.push_back(i);
  for (std::size_t i = 0; i + 1 < picked.size(); i += 2) std::swap(picked[i], picked[picked.size() - 1 - i]);
  // The filter's table has a column of each key's type, as a filter of the list's value
  // has: a table without columns takes every record as the same empty one.
  const std::vector<TSDataType> keyTypes{TSDataType::dtInteger, TSDataType::dtInteger, TSDataType::dtVarChar};
  const auto keyTable = [&keyTypes] {
    auto table = std::make_unique<TSValueTable>();
    table->DataTable = std::make_unique<TSDataTable>(keyTypes);
    return table;
  };
  TSFilter filter;
  filter.ValueTable = keyTable();
  for (int i : picked) {
    auto* record = new TSDataRecord(true);
    record->AddInteger(rows[std::size_t(i)].First);
    record->AddInteger(rows[std::size_t(i)].Second);
    record->AddString(rows[std::size_t(i)].Key, TSDataType::dtVarChar, false);
    filter.ValueTable->DataTable->DataRecords().Add(record);
  }
  TSCustomFrame owner;
  auto* frame = new TSListSheetSearchFrame(&owner, nullptr);
  frame->resize(600, 400);
  frame->Link(list, &filter);
  int ticked = 0, written = 0, referenceTicked = 0;
  CompareBest(
      AState, TickFilterKeys,
      [&] {
        const auto start = Clock::now();
        std::unordered_set<QString> keys;
        keys.reserve(picked.size());
        for (int i : picked) keys.insert(rows[std::size_t(i)].Key);
        std::vector<int> ticks;
        for (int i = 0; i < TickListItems; ++i)
          if (keys.contains(rows[std::size_t(i)].Key)) ticks.push_back(i);
        std::vector<QString> back;
        back.reserve(ticks.size());
        for (int i : ticks) back.push_back(rows[std::size_t(i)].Key);
        referenceTicked = int(back.size());
        return Seconds(start);
      },
      [&] {
        const auto start = Clock::now();
        frame->LoadDataRecords(&filter);
        TSFilter result;
        result.ValueTable = keyTable();
        frame->Apply(result, false, false);
        const double seconds = Seconds(start);
        ticked = int(frame->MarkTrack().Indexes.size());
        written = result.ValueTable->DataTable->DataRecords().Count();
        return seconds;
      });
  AState.counters["ticked"] = ticked;
  AState.counters["written"] = written;
  if (ticked != TickFilterKeys || written != TickFilterKeys || referenceTicked != TickFilterKeys) {
    std::fprintf(stderr, "ticked %d, written %d, the reference %d of %d keys\n", ticked, written, referenceTicked,
                 TickFilterKeys);
    AState.SkipWithError("the list and the reference ticked different items");
  }
}
BENCHMARK(BM_TickFilterItems)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
