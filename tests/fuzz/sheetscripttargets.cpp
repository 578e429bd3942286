// The fuzz target of caption scripts over a real response sheet: the sheet the chart tests
// open over a stack, its chart prepared on the master level with two series shown, and a
// report of it. The same script is each object's own script in turn, run where the program
// runs it, outside and in check mode.
#include "fuzz/scripttargets.h"

#include <QString>

#include <cstdlib>
#include <functional>

#include "chartsheetfixture.h"
#include "charts/series.h"
#include "foundation/messages.h"
#include "printing/gridreport.h"
#include "query/level.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/script.h"
#include "scripting/scripter.h"

namespace {

using namespace ulmaro::test;

struct TSFuzzSheetScriptContext {
  TSFuzzSheetScriptContext() {
    F.Master.SetDescription(QStringLiteral("Cliente"));
    F.Detail.SetDescription(QStringLiteral("Prodotto"));
    F.Values[0]->Unit = F.NewUnit("EUR");
    if (!F.Loaded || !F.Open()) std::abort();
    F.Refresh();
    Chart = &F.Chart(TSChartKind::ckVertical);
    Series = &F.Series(0, 0);
    Option = &F.ShowSeries(*Series, 0);
    F.ShowSeries(F.Series(0, 1), 1, TSChartSeriesStyle::cssLine);
    Chart->UpdateChartSerieses(F.TeeChart);
    F.TeeChart.CanvasRect = QRect(0, 0, 400, 300);
    for (const auto& level : F.Sheet->Levels)
      if (level->LevelKind == TSLevelKind::lvMaster) Chart->PrepareTeeChart(F.TeeChart, level.get());
    Axis = dynamic_cast<TSAxis*>(Series->Axis);
    if (!Axis || !Chart->CurrentLevel) std::abort();
    Report.Options.Include(TSReportOption::roCustomTitle);
    // A sheet title that is a script itself, which the fuzzed script may read nested.
    F.Sheet->SetScriptSourceCode(F.Sheet->TitleScript, QStringLiteral("='Vendite per ' + Sheet.Levels(1)"));
  }

  // Each object's script set to ASource and run through its own getter.
  std::vector<std::function<QString()>> Runs(const QString& ASource) {
    return {
        [this, ASource] {
          Option->SetScriptSourceCode(Option->LegendScript, ASource);
          return GetSeriesHeader(*Series, TSLegendKind::lkChart);
        },
        [this, ASource] {
          Chart->SetScriptSourceCode(Axis->HeaderScript, ASource);
          return Axis->Header();
        },
        [this, ASource] {
          Chart->SetScriptSourceCode(Chart->TitleScripts[Ord(TSChartTitleKind::ctkTitle)], ASource);
          return Chart->GetTitle(TSChartTitleKind::ctkTitle);
        },
        [this, ASource] {
          Report.SetScriptSourceCode(Report.TitleScript, ASource);
          return Report.Title();
        },
        [this, ASource] {
          F.Sheet->SetScriptSourceCode(F.Sheet->TabCaptionScript, ASource);
          return F.Sheet->GetTabCaption();
        },
    };
  }

  // Every object of the sheet put back out of its stack, the sheet alone left in it.
  bool StackEmpty() const {
    const TSScriptStack& stack = F.Sheet->ScriptStack;
    return !stack.Series && !stack.Slice && !stack.Section && !stack.Axis && !stack.Layer && !stack.Report &&
           !stack.DisplayColumn && !stack.LabelColumn && stack.Sheet == F.Sheet.get();
  }

  // Two values in the primary section, the first in euro, the second without unit.
  TSChartSheetFixture F{std::vector<TSChartQuantity>{{0}, {1, TSSectionKind::sckPrimary, 0, 1}},
                        std::vector<TSUnitOfMeasurement*>{nullptr, nullptr}};
  TSChart* Chart = nullptr;
  TSSeries* Series = nullptr;
  TSSeriesOption* Option = nullptr;
  TSAxis* Axis = nullptr;
  TSResponseSheetReport Report{F.Sheet.get()};
};

}  // namespace

int FuzzSheetScript(const uint8_t* AData, size_t ASize) {
  InstallScripting();
  // Built for each input: the sheet installs and removes the display and chart services
  // around it, which a test program's other tests install and remove too.
  TSFuzzSheetScriptContext context;
  const QString source = u'=' + QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  for (const bool checkMode : {false, true})
    for (const auto& run : context.Runs(source)) {
      SetScriptCheckMode(checkMode);
      if (TSScripter* scripter = MainScripter()) scripter->ErrorEventId = 0;
      try {
        if (run().isEmpty()) std::abort();
      } catch (const EAbort&) {
        // Check mode: the failure reaches the caller with its message number.
        if (!checkMode || MainScripter()->ErrorEventId == 0) std::abort();
      }
      SetScriptCheckMode(false);
      if (ScripterNestingLevel() != 0 || !context.StackEmpty()) std::abort();
    }
  return 0;
}
