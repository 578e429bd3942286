// One live-preview step of the chart dialogs, from the control's change to the chart
// painted into a 1920 x 1080 image, on a response-sheet frame's chart over a sheet built in
// memory through the stack builder:
// (a) the axis style dialog's labels margin on a line chart of 20 series of 10,000 points,
//     against the same ApplySheetLook, update bracket (the axis style applied), preparation
//     and paint called directly;
// (b) the chart format dialog's 3D box on a bar chart of 200 series of 12 items (200
//     registered series options), against ApplyChartFormat, UpdateChartSerieses, the
//     preparation and the paint called directly.
// Prints the best milliseconds of each and their ratio. Goal: within 1.2x of each direct path.
#include <QCheckBox>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "charts/axis.h"
#include "designer/responsesheetframe.h"
#include "dialogs/axisforms.h"
#include "dialogs/axisframes.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/installdialogs.h"
#include "formats/chartstyle.h"
#include "formats/userprefs.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "query/sheetservices.h"
#include "support/largesheetreport.h"

using namespace ulmaro::bench;

namespace {

const QRect DialogApplyCanvas(0, 0, 1920, 1080);

class TSDialogBenchOwner : public QWidget, public TSResponseSheetFrameOwner {
 public:
  bool AutoHideSheetPeriodSlide() const override { return false; }
};

std::vector<TSChartQuantity> ValueColumns(int ACount) {
  std::vector<TSChartQuantity> quantities;
  for (int v = 0; v < ACount; ++v) quantities.push_back({v, TSSectionKind::sckPrimary, 0, v});
  return quantities;
}

// The sheet of ASeries value columns over AItems master rows, charted with every column a
// series of AStyle, in a response-sheet frame of its own in chart mode.
struct TSDialogBenchFrame {
  TSDialogBenchFrame(int ASeries, int AItems, TSChartSeriesStyle AStyle)
      : Sheet(ValueColumns(ASeries), std::vector<TSUnitOfMeasurement*>(std::size_t(ASeries), nullptr),
              LargeSheetRows(AItems, 1)) {
    InstallUserPrefs(&Prefs);
    Prefs.CreateObjects();
    InstallDialogs();
    if (!Sheet.Loaded || !Sheet.Open()) return;
    Sheet.Refresh();
    TSResponseSheet& sheet = *Sheet.Sheet;
    TSChart& chart = Sheet.Chart(TSChartKind::ckVertical);
    for (int s = 0; s < ASeries; ++s) Sheet.ShowSeries(Sheet.Series(0, std::size_t(s)), s, AStyle);
    sheet.SheetModes.Include(TSSheetMode::smChart);
    Owner.resize(DialogApplyCanvas.size());
    Frame = new TSResponseSheetFrame(&Owner);
    Frame->resize(Owner.size());
    Frame->Sheet = &sheet;
    Frame->ApplySheetLook();
    Frame->Clear();
    Frame->CreateGridLevels();
    Frame->ApplySheetFormat();
    SheetChartServices()->OpenChart(sheet);
    Owner.show();
    Frame->show();
    Frame->UpdateView();
    Control = Frame->TeeChartControl();
    Chart = &chart;
    Ready = Control && Frame->BottomGridLevel() && int(chart.VisibleSeriesOptions.Count()) == ASeries;
    if (!Ready) return;
    Level = Frame->BottomGridLevel()->Level;
    for (int i = 0; i < int(EnumCount<TSChartUpdateAction>()); ++i)
      Control->ChartUpdateActions.Include(static_cast<TSChartUpdateAction>(i));
    Chart->PrepareTeeChart(*Control, Level);
  }
  ~TSDialogBenchFrame() {
    SetDialogFormScript(nullptr);
    InstallUserPrefs(nullptr);
  }
  void Paint() {
    QPainter painter(&Image);
    Control->Draw(painter, DialogApplyCanvas);
  }
  TSAxis* ValueAxis() const {
    for (TSObject* object : Chart->Axes)
      if (auto* axis = static_cast<TSAxis*>(object); axis->Kind() == TSAxisKind::akPrimary) return axis;
    return nullptr;
  }

  TSUserPrefs Prefs;
  TSChartSheetFixture Sheet;
  TSDialogBenchOwner Owner;
  TSResponseSheetFrame* Frame = nullptr;  // the owner's
  TSTeeChart* Control = nullptr;
  TSChart* Chart = nullptr;
  TSLevel* Level = nullptr;
  QImage Image{DialogApplyCanvas.size(), QImage::Format_ARGB32_Premultiplied};
  bool Ready = false;
};

// Runs AStep (the dialog's) and ADirect for every iteration inside the dialog opened by
// AOpen, and reports both.
void MeasureSteps(benchmark::State& AState, TSDialogBenchFrame& AFrame, const std::function<void(TfrmDialogForm&)>& AStep,
                  const std::function<void()>& ADirect, const std::function<void()>& AOpen) {
  double ours = 1e300, reference = 1e300;
  bool ran = false;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    ran = true;
    for (auto _ : AState) {
      auto start = std::chrono::steady_clock::now();
      AStep(AForm);
      AFrame.Paint();
      ours = std::min(ours, Milliseconds(start));
      start = std::chrono::steady_clock::now();
      ADirect();
      AFrame.Paint();
      reference = std::min(reference, Milliseconds(start));
      benchmark::DoNotOptimize(AFrame.Image.bits());
    }
  });
  AOpen();
  SetDialogFormScript(nullptr);
  if (!ran) return AState.SkipWithError("the dialog did not open");
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}

// (a) The axis style dialog's labels margin, one step up or down.
void BM_AxisStyleStep(benchmark::State& AState) {
  OffscreenApp("bench_chartdialogapply");
  TSDialogBenchFrame f(20, 10000, TSChartSeriesStyle::cssLine);
  if (!f.Ready) return AState.SkipWithError("the chart did not open");
  TSAxis* axis = f.ValueAxis();
  if (!axis) return AState.SkipWithError("no value axis");
  int margin = 0;
  MeasureSteps(
      AState, f,
      [&margin](TfrmDialogForm& AForm) {
        margin = margin == 4 ? 5 : 4;
        static_cast<TfrmAxisStyle&>(AForm).frameAxisStyle->txtLabelsMargin->setValue(margin);
      },
      [&] {
        // What the dialog does after writing the margin into the style.
        axis->AxisStyle().LabelsMargin = margin;
        f.Chart->ApplySheetLook(*f.Control);
        f.Control->BeginUpdate();
        axis->ApplyAxisStyle(*f.Control);
        f.Control->ChartUpdateActions.Include(TSChartUpdateAction::cuaChartRect);
        if (f.Control->ChartLayout) f.Control->ChartLayout->InitAxesLabels();
        f.Control->EndUpdate();
        f.Chart->PrepareTeeChart(*f.Control, f.Level);
        f.Frame->UpdateView();
      },
      [&] { f.Frame->OpenAxisForm(axis, QStringLiteral("TfrmAxisStyle")); });
  AState.counters["points"] = f.Control->PointCount;
}
BENCHMARK(BM_AxisStyleStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// (b) The chart format dialog's 3D box, on and off.
void BM_ChartFormatStep(benchmark::State& AState) {
  OffscreenApp("bench_chartdialogapply");
  TSDialogBenchFrame f(200, 12, TSChartSeriesStyle::cssBar);
  if (!f.Ready) return AState.SkipWithError("the chart did not open");
  MeasureSteps(
      AState, f, [](TfrmDialogForm& AForm) { static_cast<TfrmChartFormat&>(AForm).frameChartFormat->cbShow3D->click(); },
      [&] {
        f.Chart->ChartFormat->Options.Set(TSChartFormatOption::cfoShow3D,
                                          !f.Chart->ChartFormat->Options.Contains(TSChartFormatOption::cfoShow3D));
        f.Control->BeginUpdate();
        f.Chart->ApplyChartFormat(*f.Control, true);
        f.Chart->UpdateChartSerieses(*f.Control);
        f.Control->EndUpdate();
        f.Chart->PrepareTeeChart(*f.Control, f.Level);
        f.Frame->UpdateView();
      },
      [&] { f.Frame->OpenChartFormatForm(); });
  AState.counters["series"] = f.Control->SeriesCount();
}
BENCHMARK(BM_ChartFormatStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
