// The response sheet over the embedded demo: regione > provincia > cliente > articolo over
// twelve monthly sections of 2011 with IMPORTO and QUANTITA, about a million cells. The
// query runs once, so that the shot's main stack is loaded before any timing; then the
// sheet's opening over that stack (its first opening, which sorts, apart from a reopening),
// every cell's number read through the read protocol against a plain loop over the same
// doubles in the stack's records, every cell's text, and the peak heap each needs.
#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>
#include <functional>
#include <memory>

#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "data/enginechoice.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/allocations.h"
#include "support/compare.h"
#include "support/demohome.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point AStart) { return std::chrono::duration<double>(Clock::now() - AStart).count(); }

class TSRsBenchMessages : public TSMessageUI {
 public:
  TSRsBenchMessages() { SetMessageUI(this); }
  ~TSRsBenchMessages() override { SetMessageUI(nullptr); }
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    Shown += ARequest.Text + u'\n';
    return {ARequest.Buttons.isEmpty() ? int(TSMsgAnswer::OK) : ARequest.Buttons.first().Answer, false};
  }
  void SetStatusText(const QString&) override {}
  void SetClipboardText(const QString&) override {}
  QString Shown;
};

// The demo with its rows, the query executed once and its sheet open.
struct TSRsBenchDemo {
  TSRsBenchDemo() { Error = Open(); }
  // Empty when the sheet is open; otherwise why not.
  std::string Open() {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ULMARO_HOME"})
      qputenv(variable, QFile::encodeName(Home.Folder.path()));
    if (!Home.Written || !PutDemoDatabase(Home.Demo(), Home.Error)) return "the demo was not written";
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
    TSDatamart* datamart = OpenDemoDatamart(Home.Folder.path(), Repository);
    if (!datamart) return "the demo datamart did not open";
    auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    Query = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
    Query->KernelObject = tpl;
    if (!tpl || !Query->Open()) return "the query did not open";
    TSLibrary& library = *datamart->Library;
    TSRequest& r = *Query->Request;
    for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s, u"ARTICOLO"_s})
      r.LevelEntities.Add(library.Dimensions.FindByCode(code));
    for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s}) r.QuantityEntities.Add(library.Measures.FindByCode(code));
    r.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
    r.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s));
    r.IntervalCount = 12;
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 86399.0 / 86400.0,
                                              true);
    Query->Response->CheckHasResponseSheets();
    if (!r.Check(false) || !Query->Execute()) return "the query did not run: " + Messages.Shown.toStdString();
    Sheet = static_cast<TSResponseSheet*>(Query->Response->ResponseSheets[0]);
    if (!Sheet->Opened()) return "the sheet did not open";
    Sheet->LinkDisplays();
    return {};
  }
  ~TSRsBenchDemo() {
    if (Query) Query->Close();
    Query.reset();
    if (Repository) Repository->Close();
    TSRepository::SetDemoActivation(nullptr);
  }

  TSRsBenchMessages Messages;
  TSDemoHome Home{ConfigureDemoSQLite};
  std::unique_ptr<TSRepository> Repository;
  std::unique_ptr<TSQuery> Query;
  TSResponseSheet* Sheet = nullptr;
  std::string Error;
};

TSRsBenchDemo& Demo() {
  static TSRsBenchDemo demo;
  return demo;
}

// Every row of every level through the read protocol, each visible quantity column's number
// (or text); answers the cells read.
template <typename F>
long long WalkSheet(TSSheet& ASheet, F AOnColumn) {
  long long cells = 0;
  const std::function<void(TSLevel&)> level = [&](TSLevel& ALevel) {
    const int rows = ALevel.RowCount();
    for (int r = 0; r < rows; ++r) {
      ALevel.GotoRow(r, true, false);
      for (TSDisplayColumn* column : ALevel.DisplayColumns) {
        if (column->GetKind() != TSColumnKind::ckQuantity || !column->GetVisible()) continue;
        ALevel.GotoPivot(column->GetBand()->Kind, 0, false);
        AOnColumn(*column);
        ++cells;
      }
      if (!ALevel.ChildLevel) continue;
      ALevel.SynchronizeChildLevel(true);
      level(*ALevel.ChildLevel);
    }
  };
  ASheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  if (TSLevel* totals = ASheet.TotalsLevel()) level(*totals);
  ASheet.EndRead();
  return cells;
}

// The same doubles straight from the records of every block's quantity cells.
double PlainRecordLoop(TSDataStack& AStack) {
  double total = 0;
  for (const auto& block : AStack.DataBlocks)
    for (int r = 0; r < block->RecordCount; ++r) {
      const quint8* record = block->GetRecordAddress(r);
      for (const auto& cell : block->DataCells)
        if (cell.get() != block->KeyDataCell && !block->IsNull(record, cell->Id)) total += cell->GetDouble(record);
    }
  return total;
}

void BM_ResponseSheetOpening(benchmark::State& AState) {
  TSRsBenchDemo& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  double first = 0, best = 1e300;
  long long peak = 0;
  TSDataStack* stack = sheet.DataStack;
  for (auto _ : AState) {
    // The response hands a closed sheet its stack again before it opens it.
    sheet.Close();
    sheet.DataStack = stack;
    ResetPeakHeapBytes();
    const long long before = HeapBytes();
    const auto start = Clock::now();
    const bool opened = sheet.Open();
    const double time = Seconds(start);
    if (!opened) return AState.SkipWithError("the sheet did not open again");
    peak = std::max(peak, PeakHeapBytes() - before);
    sheet.LinkDisplays();
    if (first == 0) first = time;
    best = std::min(best, time);
    AState.SetIterationTime(time);
  }
  AState.counters["first_open_s"] = first;
  AState.counters["reopen_s"] = best;
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

void BM_ResponseSheetEveryNumber(benchmark::State& AState) {
  TSRsBenchDemo& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  long long cells = 0, peak = 0;
  double sink = 0;
  CompareBest(
      AState, 1,
      [&] {
        const auto start = Clock::now();
        sink += PlainRecordLoop(*sheet.DataStack);
        return Seconds(start);
      },
      [&] {
        ResetPeakHeapBytes();
        const long long before = HeapBytes();
        const auto start = Clock::now();
        cells = WalkSheet(sheet, [&](TSDisplayColumn& AColumn) {
          const QVariant value = AColumn.AsVariant({});
          if (!value.isNull()) sink += value.toDouble();
        });
        const double time = Seconds(start);
        peak = std::max(peak, PeakHeapBytes() - before);
        return time;
      });
  benchmark::DoNotOptimize(sink);
  AState.counters["cells"] = double(cells);
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

void BM_ResponseSheetEveryText(benchmark::State& AState) {
  TSRsBenchDemo& demo = Demo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  TSResponseSheet& sheet = *demo.Sheet;
  long long cells = 0, peak = 0, characters = 0;
  for (auto _ : AState) {
    ResetPeakHeapBytes();
    const long long before = HeapBytes();
    const auto start = Clock::now();
    cells = WalkSheet(sheet, [&](TSDisplayColumn& AColumn) { characters += AColumn.GetText().size(); });
    AState.SetIterationTime(Seconds(start));
    peak = std::max(peak, PeakHeapBytes() - before);
  }
  benchmark::DoNotOptimize(characters);
  AState.counters["cells"] = double(cells);
  AState.counters["peak_MB"] = double(peak) / 1e6;
}

}  // namespace

BENCHMARK(BM_ResponseSheetOpening)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetEveryNumber)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseSheetEveryText)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
