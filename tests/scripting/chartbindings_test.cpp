// Scripts of a real response sheet's chart and report: a series' legend script sees its
// series, value, section, axis and the chart's level; an axis header script reaches the
// control's axis title through the chart's preparation; chart titles see no axis nor
// series; a report's custom title is its title script's result. Each run leaves the
// sheet's stack as it found it.
#include "chartsheetfixture.h"
#include "charts/series.h"
#include "formats/chartparts.h"
#include "formats/mergetags.h"
#include "printing/gridreport.h"
#include "query/level.h"
#include "query/section.h"
#include "query/slice.h"
#include "scriptfixture.h"

using namespace ulmaro::test;

namespace {

// A value named as a measure would name it.
class TSScriptChartValue : public TSTestQuantityValue {
 public:
  TSScriptChartValue() : TSTestQuantityValue(TSValueStates{TSValueState::vsSummable}) {}
  QString GetDescription() const override { return QStringLiteral("Fatturato"); }
};

class ScriptChartBindings : public ScriptTest {
 protected:
  ScriptChartBindings() {
    F.Master.SetDescription(QStringLiteral("Cliente"));
    F.Detail.SetDescription(QStringLiteral("Prodotto"));
    F.Measurement->SetDescription(QStringLiteral("Valuta"));
    TSUnitOfMeasurement* euro = F.NewUnit("EUR");
    euro->SetDescription(QStringLiteral("Euro"));
    F.Values[0] = std::make_unique<TSScriptChartValue>();
    F.Values[0]->Unit = euro;
    F.Sheet->Values[0] = F.Values[0].get();
    EXPECT_TRUE(F.Loaded);
    EXPECT_TRUE(F.Open());
    F.Refresh();
    Chart = &F.Chart(TSChartKind::ckVertical);
    Option = &F.ShowSeries(Series(), 0);
    Chart->UpdateChartSerieses(F.TeeChart);
    F.TeeChart.CanvasRect = QRect(0, 0, 600, 400);
    for (const auto& level : F.Sheet->Levels)
      if (level->LevelKind == TSLevelKind::lvMaster) MasterLevel = level.get();
    EXPECT_NE(MasterLevel, nullptr);
    Chart->PrepareTeeChart(F.TeeChart, MasterLevel);
  }

  TSSeries& Series() const { return F.Series(0, 0); }
  TSAxis* SeriesAxis() const { return dynamic_cast<TSAxis*>(Series().Axis); }
  TSScriptStack& SheetStack() const { return F.Sheet->ScriptStack; }

  // What the chart legend shows for the series with this legend script. Results stay
  // cached until the sheet's stack forgets them, as a refresh of the sheet makes it.
  QString LegendHeader(const QString& ASource, bool ACheckMode = false) {
    Option->AcquireScript(Option->LegendScript)->SetSourceCode(ASource);
    SheetStack().ClearCachedScripts();
    SetScriptCheckMode(ACheckMode);
    QString result;
    try {
      result = GetSeriesHeader(Series(), TSLegendKind::lkChart);
    } catch (const EAbort&) {
      result = u'!' + QString::number(MainScripter()->ErrorEventId) + u' ' + MainScripter()->ErrorMsg;
    }
    SetScriptCheckMode(false);
    EXPECT_EQ(ScripterNestingLevel(), 0);
    return result;
  }
  // The titles and axis titles prepared again, as a change of scripts asks.
  void PrepareScripts() {
    F.TeeChart.ChartUpdateActions.Include(TSChartUpdateAction::cuaScripts);
    Chart->PrepareTeeChart(F.TeeChart, MasterLevel);
  }
  void ExpectStackOfTheSheetAlone() const {
    const TSScriptStack& stack = SheetStack();
    for (const TSCaptionObject* field :
         {stack.Series, stack.Slice, stack.Section, stack.Axis, stack.Layer, stack.Report, stack.DisplayColumn})
      EXPECT_EQ(field, nullptr);
    EXPECT_EQ(stack.Sheet, F.Sheet.get());
  }

  TSChartSheetFixture F{std::vector<TSChartQuantity>{{0}}, std::vector<TSUnitOfMeasurement*>{nullptr}};
  TSChart* Chart = nullptr;
  TSSeriesOption* Option = nullptr;
  TSLevel* MasterLevel = nullptr;
};

}  // namespace

TEST_F(ScriptChartBindings, ALegendScriptSeesItsSeriesAndTheSeriesContext) {
  ASSERT_NE(SeriesAxis(), nullptr);
  const QString caption = Series().GetCaption();
  ASSERT_FALSE(caption.isEmpty());
  struct TSCase {
    const char* Source;
    bool CheckMode;
    QString Expected;
  };
  const TSCase cases[] = {
      {"=series + ' | ' + Series.Description", false, caption + QStringLiteral(" | Fatturato")},
      {"=Series.Caption", true, caption},
      {"=Value.Description + ' in ' + Value.UnitOfMeasurement", false, QStringLiteral("Fatturato in Euro")},
      {"=Axis.Measurement + ' (' + Axis.UnitOfMeasurement + ')'", false, QStringLiteral("Valuta (Euro)")},
      {"=layer + ': ' + Layer.DownLayer", false, QStringLiteral("Cliente: Prodotto")},
      {"=Sheet.Levels", false, QStringLiteral("Cliente, Prodotto")},
      // A series has no column, label nor report around it.
      {"=Label.Header", true, QStringLiteral("!9224 Label")},
      {"=Column.Header", false, QStringLiteral("~ERR~")},
      {"=Report.Title", true, QStringLiteral("!9224 Report")},
      {"=Series.Header", true, QStringLiteral("!9221 Header")},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(LegendHeader(QString::fromUtf8(c.Source), c.CheckMode), c.Expected);
    ExpectStackOfTheSheetAlone();
  }
}

TEST_F(ScriptChartBindings, TheChartLegendShowsTheSeriesScriptsResult) {
  Option->AcquireScript(Option->LegendScript)->SetSourceCode(QStringLiteral("=Value.Description + ' ' + axis"));
  TSLegendFormat& format = Chart->AcquireChartFormat(true)->LegendFormats[Ord(TSLegendKind::lkChart)];
  format.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
  format.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likSeries};
  Chart->ApplySheetLook(F.TeeChart);
  Chart->UpdateLegend(F.TeeChart, TSLegendKind::lkChart, F.TeeChart.CanvasRect, true, true, true);
  const auto& items = F.TeeChart.LegendLayouts[Ord(TSLegendKind::lkChart)].LegendItems;
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->Text, QStringLiteral("Fatturato Euro"));
  ExpectStackOfTheSheetAlone();
}

TEST_F(ScriptChartBindings, AnAxisHeaderScriptTitlesTheControlsAxis) {
  TSAxis* axis = SeriesAxis();
  ASSERT_NE(axis, nullptr);
  TSDrawAxis* chartAxis = axis->GetChartAxis(F.TeeChart);
  ASSERT_NE(chartAxis, nullptr);
  EXPECT_EQ(chartAxis->TitleCaption, QStringLiteral("Euro"));
  Chart->AcquireScript(axis->HeaderScript)->SetSourceCode(QStringLiteral("=Axis.Measurement + ' per ' + layer"));
  PrepareScripts();
  EXPECT_EQ(chartAxis->TitleCaption, QStringLiteral("Valuta per Cliente"));
  ExpectStackOfTheSheetAlone();
  // An axis has no series; a header naming its own axis header is circular.
  axis->HeaderScript->SetSourceCode(QStringLiteral("=Series.Caption"));
  PrepareScripts();
  EXPECT_EQ(chartAxis->TitleCaption, QStringLiteral("~ERR~"));
  axis->HeaderScript->SetSourceCode(QStringLiteral("='[' + axis + ']'"));
  PrepareScripts();
  EXPECT_EQ(chartAxis->TitleCaption, QStringLiteral("~ERR~"));
  SetScriptCheckMode(true);
  EXPECT_THROW(axis->Header(), EAbort);
  EXPECT_EQ(MainScripter()->ErrorEventId, 9223);
  SetScriptCheckMode(false);
  EXPECT_EQ(ScripterNestingLevel(), 0);
  ExpectStackOfTheSheetAlone();
}

TEST_F(ScriptChartBindings, ChartTitlesReadTheLevelButNoAxisNorSeries) {
  TSScript* title = Chart->AcquireScript(Chart->TitleScripts[Ord(TSChartTitleKind::ctkTitle)]);
  title->SetSourceCode(QStringLiteral("='Vendite per ' + layer"));
  PrepareScripts();
  EXPECT_EQ(F.TeeChart.Title().Text, QStringList{QStringLiteral("Vendite per Cliente")});
  for (const char* source : {"=axis", "=Series.Description"}) {
    title->SetSourceCode(QString::fromUtf8(source));
    PrepareScripts();
    EXPECT_EQ(F.TeeChart.Title().Text, QStringList{QStringLiteral("~ERR~")}) << source;
  }
  ExpectStackOfTheSheetAlone();
}

// The report's automatic title is the sheet's, itself a script here, so a custom title
// reading it runs the sheet's title nested; while it runs, the report's title is the
// automatic one.
TEST_F(ScriptChartBindings, ACustomReportTitleIsItsScriptsResult) {
  F.Sheet->AcquireScript(F.Sheet->TitleScript)->SetSourceCode(QStringLiteral("='Vendite per ' + Sheet.Levels(1)"));
  TSResponseSheetReport report(F.Sheet.get());
  report.SetScriptSourceCode(report.TitleScript, QStringLiteral("='Stampa: ' + report"));
  EXPECT_EQ(report.Title(), QStringLiteral("Vendite per Cliente"));
  report.Options.Include(TSReportOption::roCustomTitle);
  struct TSCase {
    const char* Source;
    QString Expected;
  };
  const TSCase cases[] = {
      {"='Stampa: ' + report", QStringLiteral("Stampa: Vendite per Cliente")},
      {"=Report.Title + ' (' + Sheet.TabCaption + ')'", QStringLiteral("Vendite per Cliente (Vendite per Cliente)")},
      {"=Report.Title + series", QStringLiteral("~ERR~")},
      {"=''", QStringLiteral(" ")},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Source);
    report.SetScriptSourceCode(report.TitleScript, QString::fromUtf8(c.Source));
    SheetStack().ClearCachedScripts();
    EXPECT_EQ(report.Title(), c.Expected);
    ExpectStackOfTheSheetAlone();
  }
  // The printout's title tag is the custom title.
  report.SetScriptSourceCode(report.TitleScript, QStringLiteral("='Stampa: ' + report"));
  SheetStack().ClearCachedScripts();
  TSMergeTagStringProvider tags;
  report.InitMergeTagStringProvider(tags);
  EXPECT_EQ(tags.TagString(TSMergeTagKind::mtkTitle), QStringLiteral("Stampa: Vendite per Cliente"));
}
