// Caption scripts: ten thousand caption objects running a title script with its context
// bound and no result cache, against the same text built by plain calls of the same model
// functions; and a thousand distinct scripts run once (rewrite and compile included)
// against the same scripts run again from the compiled cache. Counters give each figure per
// caption and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "query/query.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/script.h"
#include "repository/theme.h"
#include "scripting/scriptcompiler.h"
#include "scripting/scripter.h"
#include "support/compare.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point AStart) {
  return std::chrono::duration<double>(Clock::now() - AStart).count();
}

// The setters drop their argument and GetCode returns an empty string, so a caption serves as the
// object a script is bound to and holds no text between runs.
class TCaption : public TSCaptionObject {
 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

// Members are built before the constructor body runs and destroyed after the destructor body, so
// the datamart, query and stack exist for as long as scripting is installed.
struct TContext {
  TContext() {
    InstallScripting();
    Datamart.SetDescription(QStringLiteral("Vendite Italia"));
    auto* theme = new TSTheme(Datamart.Library.get());
    theme->SetDescription(QStringLiteral("Analisi vendite"));
    Query.KernelObject = theme;
    // Stack holds plain pointers to its sibling members. A copied or moved context would still
    // point into the old one.
    Stack.Datamart = &Datamart;
    Stack.Query = &Query;
  }
  ~TContext() { UninstallScripting(); }
  TSDatamart Datamart;
  TSQuery Query;
  TSScriptStack Stack;
};

void BM_TitleScript(benchmark::State& state) {
  constexpr int Count = 10000;
  TContext context;
  std::vector<std::unique_ptr<TCaption>> captions;
  for (int i = 0; i < Count; ++i) captions.push_back(std::make_unique<TCaption>());
  TSScript script;
  script.SetSourceCode(
      QStringLiteral("=Query.Description + ' - ' + FormatDateTime('mmmm yyyy', Date) + ' ' + UpperCase(datamart)"));
  QString text;
  // One run before the clocks start keeps first-time work on the script out of the measured
  // passes.
  script.Execute(&context.Stack, captions.front().get(), text);
  TSScripter& scripter = *MainScripter();
  // The text does not depend on the caption; the loop is there so that both sides build the same
  // number of strings.
  const auto plain = [&] {
    const auto start = Clock::now();
    for (const auto& caption : captions) {
      Q_UNUSED(caption);
      const TSDatamart& datamart = context.Datamart;
      text = context.Query.GetDescription() + QStringLiteral(" - ") +
             FormatPeriodDate(u"mmmm yyyy", ClockDate(), TSPeriodScale::psDay, 1, datamart.Catalog->BeginOfWeek,
                              datamart.FormatSettings) +
             u' ' + datamart.GetDescription().toUpper();
      benchmark::DoNotOptimize(text);
    }
    return SecondsSince(start);
  };
  const auto scripted = [&] {
    const auto start = Clock::now();
    for (const auto& caption : captions) {
      // The final true skips the result cache, so the formula is evaluated for each caption.
      text = scripter.ExecuteScript(&context.Stack, &script, caption.get(), true);
      benchmark::DoNotOptimize(text);
    }
    return SecondsSince(start);
  };
  const TSBestTimes best = CompareBest(state, Count, plain, scripted);
  // Seconds per pass become microseconds per caption: 0.02 s over 10,000 captions gives 2.
  state.counters["ours_us_per_caption"] = best.Ours / Count * 1e6;
}
BENCHMARK(BM_TitleScript)->UseManualTime()->Iterations(20);

void BM_FirstRun(benchmark::State& state) {
  constexpr int Count = 1000;
  TContext context;
  std::vector<std::unique_ptr<TSScript>> scripts;
  for (int i = 0; i < Count; ++i) {
    scripts.push_back(std::make_unique<TSScript>());
    // The day offset makes each source distinct, so no two scripts can share a compiled form. The
    // copy length cycles from 0 to 29: script 31 gets Date + 31 and a length of 1.
    scripts.back()->SetSourceCode(
        QStringLiteral("=Query.Description + ' - ' + FormatDateTime('mmmm yyyy', Date + %1) + ' ' + "
                       "UpperCase(datamart) + Copy('Vendite per cliente e prodotto', 1, %2) + Trim('  x  ')")
            .arg(i)
            .arg(i % 30));
  }
  TSScripter& scripter = *MainScripter();
  QString text;
  // Each script once through TSScript, which takes its source; the runs below skip the result cache.
  for (const auto& script : scripts) script->Execute(&context.Stack, nullptr, text);
  const auto cached = [&] {
    const auto start = Clock::now();
    for (const auto& script : scripts) {
      text = scripter.ExecuteScript(&context.Stack, script.get(), nullptr, true);
      benchmark::DoNotOptimize(text);
    }
    return SecondsSince(start);
  };
  // Both the compiled scripts and each script's rewritten source must go, or part of the first-run
  // work would be left out. The clearing happens before the clock starts. The pass compiles the
  // scripts again, which leaves them ready for the next cached pass.
  const auto first = [&] {
    ClearCompiledScripts();
    for (const auto& script : scripts) script->ScripterSourceCode.clear();
    const auto start = Clock::now();
    for (const auto& script : scripts) {
      text = scripter.ExecuteScript(&context.Stack, script.get(), nullptr, true);
      benchmark::DoNotOptimize(text);
    }
    return SecondsSince(start);
  };
  // The cached pass is the reference here, so the ratio tells how much dearer a first run is than
  // a repeated one.
  const TSBestTimes best = CompareBest(state, Count, cached, first);
  state.counters["ours_us_per_script"] = best.Ours / Count * 1e6;
}
BENCHMARK(BM_FirstRun)->UseManualTime()->Iterations(20);

}  // namespace
