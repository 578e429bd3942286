// The response-sheet frame as a whole: construction, the pool of level scroll bars, the
// queries the commands and the base frame rely on, and the hooks that follow the sheet's
// format and look.
#include "designer/responsesheetframe.h"

#include <QGuiApplication>
#include <QScreen>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/responseframe.h"
#include "designer/sheetfindform.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "foundation/messages.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "query/column.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"

TSResponseSheetFrame::TSResponseSheetFrame(QWidget* AOwner) : TSSheetFrame(AOwner) {
  // The response frame shows the frame when its tab becomes current.
  setFocusPolicy(Qt::NoFocus);
  hide();
  LinkGridCommandEvents();
}

TSResponseSheetFrame::~TSResponseSheetFrame() {
  ReleaseTeeChart();
  // The level scroll bars are children of the left panel: they go before it.
  FGridLevelScrollBars.clear();
  // A frame that goes leaves no tool window on its sheet.
  UnlinkResponseSheetTools();
}

TSResponseSheet* TSResponseSheetFrame::ResponseSheet() const { return static_cast<TSResponseSheet*>(Sheet); }

TSFrameDocument* TSResponseSheetFrame::CustomFormFile() const {
  const TSCustomFrame* custom = ViewFrame ? ViewFrame->CustomFrame() : nullptr;
  return custom ? custom->CustomFormFile : nullptr;
}

int TSResponseSheetFrame::ScreenHeight() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

void TSResponseSheetFrame::Close() {
  if (FTeeChart) FTeeChart->Clear();
  if (Sheet) Sheet->Close();
}

void TSResponseSheetFrame::AcquireFocus(QWidget* AWinControl) {
  QWidget* control = AWinControl ? AWinControl : FrameActiveControl.data();
  if (!control) control = IsTeeChartVisible() ? TeeChart : grGrid;
  if (control && control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus)
    control->setFocus();
}

// A gauges chart stops pivoting, and a chart laid out to hide the sheet hides the grid, only
// while the chart control exists.
bool TSResponseSheetFrame::CanPivot() const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || int(sheet->Levels.size()) - sheet->RootLevelId <= 1) return false;
  const TSChart* chart = SheetChart();
  return !FTeeChart || !chart || !chart->IsGaugesKind();
}

bool TSResponseSheetFrame::CanShowGrid() const {
  if (!FTeeChart || !IsTeeChartVisible()) return true;
  const TSChart* chart = SheetChart();
  return !(chart && chart->ChartLayout && chart->ChartLayout->Options.Contains(TSChartLayoutOption::cloHideSheet));
}

bool TSResponseSheetFrame::CanEditSheetFormat() const {
  return ViewFrame && ViewFrame->EditMode() && Sheet && !Sheet->IsProtected(TSProtectionKind::prkResponseSheetFormat);
}

bool TSResponseSheetFrame::IsProtected() const {
  const TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return false;
  const TSSheetReportServices* reports = SheetReportServices();
  const auto locked = [](const TSProtectedObject* AObject) { return AObject && !AObject->ProtectionKinds.IsEmpty(); };
  if (locked(sheet) || (reports && locked(reports->FindSheetReport(*sheet)))) return true;
  if (!sheet->SheetModes.Contains(TSSheetMode::smChart)) return false;
  return locked(sheet->Chart.get()) || (reports && locked(reports->FindChartReport(*sheet)));
}

void TSResponseSheetFrame::LinkResponseSheetTools(bool AForceLink) {
  SheetFind().LinkResponseSheetFrame(this, AForceLink);
  ControlPanel().LinkResponseSheetFrame(this, AForceLink);
}

void TSResponseSheetFrame::FrameChanged() {
  if (TSResponseSheet* sheet = ResponseSheet()) sheet->UnprepareReports();
  if (ViewFrame) ViewFrame->FrameChanged();
}

// One level scroll bar per master level, the n-th master level taking the n-th bar of the
// pool; the surplus bars go from the last one back.
void TSResponseSheetFrame::PrepareBottomLevel() {
  std::size_t used = 0;
  for (const auto& gridLevel : FGridLevels) {
    gridLevel->ScrollBar = nullptr;
    if (!gridLevel->Level || gridLevel->Level->LevelKind != TSLevelKind::lvMaster) continue;
    if (used == FGridLevelScrollBars.size()) {
      auto bar = std::make_unique<TSGridLevelScrollBar>(pnlLeft);
      bar->setGeometry(0, 0, 0, 0);
      bar->hide();
      TSGridLevelScrollBar* raw = bar.get();
      connect(raw, &QAbstractSlider::actionTriggered, this, [this, raw](int AAction) {
        TSScrollCode code = TSScrollCode::scPosition;
        if (AAction == QAbstractSlider::SliderSingleStepSub)
          code = TSScrollCode::scLineUp;
        else if (AAction == QAbstractSlider::SliderSingleStepAdd)
          code = TSScrollCode::scLineDown;
        int pos = raw->sliderPosition();
        GridLevelScrollBarScroll(raw, code, pos);
      });
      connect(raw, &QAbstractSlider::sliderReleased, this, [this, raw] {
        int pos = raw->sliderPosition();
        GridLevelScrollBarScroll(raw, TSScrollCode::scEndScroll, pos);
      });
      FGridLevelScrollBars.push_back(std::move(bar));
    }
    TSGridLevelScrollBar* bar = FGridLevelScrollBars[used++].get();
    gridLevel->ScrollBar = bar;
    bar->GridLevel = gridLevel.get();
  }
  while (FGridLevelScrollBars.size() > used) FGridLevelScrollBars.pop_back();
  CheckPivotGridWidths();
  // In chart mode the chart control takes the bottom level's place.
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !sheet->SheetModes.Contains(TSSheetMode::smChart)) return;
  AcquireTeeChart();
  TSChart* chart = SheetChart();
  if (!FTeeChart || !chart) return;
  FTeeChart->ClearPointIndexes();
  chart->UpdateChartSerieses(*FTeeChart);
}

void TSResponseSheetFrame::UpdateChartLook(int, int) {
  if (TSChart* chart = SheetChart(); chart && FTeeChart) {
    chart->ApplyChartLook(*FTeeChart);
    chart->ApplySheetLook(*FTeeChart);  // the legend items' painters at the new density
  }
}

void TSResponseSheetFrame::ApplySheetFormat() {
  TSSheetFrame::ApplySheetFormat();
  // The control panel's level tree follows once the control panel exists.
}

void TSResponseSheetFrame::ApplySheetLook() {
  TSSheetFrame::ApplySheetLook();
  if (TSChart* chart = SheetChart(); chart && FTeeChart) {
    chart->ApplyChartLook(*FTeeChart);
    chart->ApplySheetLook(*FTeeChart);  // the legend items take the sheet's look
  }
}

void TSResponseSheetFrame::ClearMarks() {
  if (FTeeChart) FTeeChart->ChartUpdateActions.Include(TSChartUpdateAction::cuaData);
  TSSheetFrame::ClearMarks();
}

void TSResponseSheetFrame::DeleteAlarmOption(TSAlarmOption* AAlarmOption) {
  if (!AAlarmOption) return;
  BeginWait();
  struct TSAlarmDeleteWait {
    ~TSAlarmDeleteWait() { EndWait(); }
  } wait;
  // The column lets the option go before it closes.
  if (AAlarmOption->QuantityColumn) AAlarmOption->QuantityColumn->AlarmOption = nullptr;
  AAlarmOption->Close();
  if (TSLevelOption* owner = AAlarmOption->LevelOption()) {
    const int index = owner->AlarmOptions.IndexOf(AAlarmOption);
    if (index >= 0) owner->AlarmOptions.Delete(index);
  }
  FrameChanged();
  UpdateView();
}

void InstallResponseSheetFrames() {
  SetResponseSheetFrameMaker([](TSResponseFrame& AOwner, TSResponseSheet& ASheet) -> TSSheetFrame* {
    // The displays take this sheet's links and their columns' formats (a month's caption
    // needs its date format) before anything reads or measures a text.
    if (ASheet.Opened()) ASheet.LinkDisplays();
    // A run leaves the levels without rows until they are refreshed, each on its first row.
    ASheet.RefreshLevels(true);
    auto* frame = new TSResponseSheetFrame(&AOwner);
    frame->Sheet = &ASheet;
    frame->ApplySheetLook();
    frame->Clear();
    frame->CreateGridLevels();
    frame->ApplySheetFormat();
    // The columns are measured, and laid out at their widths, before the grid is first
    // filled: the fill only raises the measured extents, and an extent it raised first
    // would keep the measuring from ever widening an automatic column (it stayed 0 wide).
    frame->UpdateScreenTextExtents();
    ASheet.UpdateSheetObjectsPositions();
    return frame;
  });
}
