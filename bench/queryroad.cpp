// The whole road of a demo query from F12 to the painted sheet, on the embedded database:
// REGIONE, PROVINCIA, CLIENTE and ARTICOLO (the extended mode keeps all four on the design
// page) by IMPORTO in 25 monthly sections (December 2009 to December 2011). Ours is the switch of the query window to its view page (the check, the
// SQL, the load, the recounts, the sheet's opening, the grid's fill and its first paint,
// offscreen at 1280 x 800); the reference runs the same SQL texts (pre commands, select,
// post commands) through plain sqlite3 calls in the same run, reading every column of every
// row. Prints both times, the ratio and the road's time beyond the reference.
// Goal: the road within 1.5 times the reference plus 0.3 s. With QUERYROAD_SQL set, the
// SQL texts of the road are printed to stderr.
#include <QApplication>
#include <QFile>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "data/dataengine.h"
#include "data/dataplan.h"
#include "designer/pageframehost.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/sheetframe.h"
#include "support/demosheet.h"
#include "support/scriptedshell.h"

using namespace ulmaro::test;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point AStart) {
  return std::chrono::duration<double>(Clock::now() - AStart).count();
}

QApplication& QueryRoadApp() {
  static int argc = 1;
  static char name[] = "bench_queryroad";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The SQL texts each data engine of a run sends, in the order they are sent.
class TSRoadStatements : public TSDataEngineTrace {
 public:
  int Open(TSDataEngine& AEngine, bool AShowTrees) override {
    // The second step of a preparation comes once the texts are written.
    if (AShowTrees) return 1;
    for (const auto& list : AEngine.PreCommands) Pre << list->GetSQLCommand();
    Selects << AEngine.SelectCommand.GetSQLCommand();
    for (const auto& list : AEngine.PostCommands) Post << list->GetSQLCommand();
    return 1;
  }
  QStringList Pre, Selects, Post;
};

// The same texts through sqlite3 alone: every row stepped, every column read by its type.
double RunPlainSQLite(const QString& APath, const TSRoadStatements& AStatements, qint64& ACells) {
  sqlite3* db = nullptr;
  const auto start = Clock::now();
  if (sqlite3_open_v2(QFile::encodeName(APath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  bool ok = true;
  const auto exec = [&](const QString& ACommand) {
    ok = ok && sqlite3_exec(db, ACommand.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  for (const QString& command : AStatements.Pre) exec(command);
  ACells = 0;
  for (const QString& select : AStatements.Selects) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = select.toUtf8();
    if (!ok || sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
      ok = false;
      break;
    }
    const int columns = sqlite3_column_count(statement);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_INTEGER: sum += double(sqlite3_column_int64(statement, c)); break;
          case SQLITE_FLOAT: sum += sqlite3_column_double(statement, c); break;
          case SQLITE_TEXT: sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))).size(); break;
          default: break;
        }
        ++ACells;
      }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(statement);
  }
  for (const QString& command : AStatements.Post) exec(command);
  sqlite3_close(db);
  return ok ? SecondsSince(start) : -1;
}

void BM_QueryRoadAgainstPlainSQLite(benchmark::State& AState) {
  QueryRoadApp();
  TSBenchDemoSheet demo([](TSLibrary& ALibrary, TSRequest& ARequest) {
    // The design page offers the provinces and the customers only in the extended mode; in
    // the plain mode it keeps the regions alone and the road reads a thousand cells.
    ARequest.Options.Include(TSRequestOption::roExtendedMode);
    for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s, u"ARTICOLO"_s}) {
      TSObject* level = ALibrary.Dimensions.FindByCode(code);
      if (!level) return false;
      ARequest.LevelEntities.Add(level);
    }
    TSObject* amount = ALibrary.Measures.FindByCode(u"IMPORTO"_s);
    if (!amount) return false;
    ARequest.QuantityEntities.Add(amount);
    ARequest.SetScalePeriod(static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(u"GIORNO"_s)));
    ARequest.IntervalPeriod = static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(u"MESE"_s));
    ARequest.IntervalCount = 25;
    ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2009, 12, 1), EncodeDate(2011, 12, 31) + 86399.0 / 86400.0,
                                                     true);
    return true;
  });
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  InstallDesigner();
  TSScriptedShell shell;
  TSQuery& query = *demo.Query;
  query.Response->Close();
  auto frame = std::make_unique<TSQueryFrame>();
  frame->Init();
  frame->resize(1280, 800);
  frame->Open(&query);
  frame->show();
  frame->ShowPageFrame();
  QCoreApplication::processEvents();

  // A first road, traced: the SQL texts of the reference.
  TSRoadStatements statements;
  SetDataEngineTrace(&statements);
  for (TSDataEngineKind kind : EnumValues<TSDataEngineKind>()) TracedDataEngineKinds().Include(kind);
  shell.Shift = true;
  frame->SetPageMode(TSPageMode::pmView);
  shell.Shift = false;
  TracedDataEngineKinds() = {};
  SetDataEngineTrace(nullptr);
  const bool traced = frame->PageMode() == TSPageMode::pmView && !statements.Selects.isEmpty() &&
                      query.Request->LevelEntities.Count() == 4;
  if (qEnvironmentVariableIsSet("QUERYROAD_SQL"))
    for (const QString& select : statements.Pre + statements.Selects) std::fprintf(stderr, "%s\n\n", qPrintable(select));

  const QString database = DemoDatabasePath(demo.Home.Demo());
  double bestRoad = 1e9, bestPlain = 1e9;
  qint64 cells = 0;
  bool failed = !traced;
  for (auto _ : AState) {
    if (failed) break;
    frame->SetPageMode(TSPageMode::pmDesign);
    shell.Shift = true;
    auto start = Clock::now();
    frame->SetPageMode(TSPageMode::pmView);
    TSSheetFrame* sheetFrame = frame->ResponseFrame->CurrentResponseSheetFrame();
    if (sheetFrame) benchmark::DoNotOptimize(sheetFrame->grab());
    const double road = SecondsSince(start);
    shell.Shift = false;
    const double plain = RunPlainSQLite(database, statements, cells);
    if (frame->PageMode() != TSPageMode::pmView || !sheetFrame || plain < 0) {
      failed = true;
      break;
    }
    bestRoad = std::min(bestRoad, road);
    bestPlain = std::min(bestPlain, plain);
    AState.SetIterationTime(road + plain);
  }
  frame->Close();
  frame.reset();
  UninstallDesigner();
  if (failed) {
    DrainDeferredMessages();
    return AState.SkipWithError(("the road or the plain run failed: " + demo.Messages.Shown.trimmed()).toStdString().c_str());
  }
  AState.counters["road_ms"] = bestRoad * 1000;
  AState.counters["sqlite3_ms"] = bestPlain * 1000;
  AState.counters["ratio"] = bestRoad / bestPlain;
  AState.counters["beyond_goal_ms"] = (bestRoad - (1.5 * bestPlain + 0.3)) * 1000;
  AState.counters["selects"] = double(statements.Selects.size());
  AState.counters["cells"] = double(cells);
}
BENCHMARK(BM_QueryRoadAgainstPlainSQLite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
