// The chart dialog bases: live preview on the chart control and the favourite protocol.
#include "dialogs/chartform.h"

#include <QBoxLayout>
#include <QPushButton>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "gui/frame.h"
#include "gui/smalldialogs.h"
#include "query/level.h"

// The button is parented to pnlButtons, which therefore deletes it. The cast is unchecked, so
// pnlButtons must already have a box layout when this runs; index 0 puts the button ahead of those
// already there.
TfrmChartForm::TfrmChartForm(QWidget* AParent) : TfrmResponseSheetFrameForm(AParent) {
  // Every change applies at once: only the scale and gradient dialogs show "Applica".
  SetCanApply(false);
  pbAsFavorite = new QPushButton(QStringLiteral("Pre&ferenze..."), pnlButtons);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  static_cast<QBoxLayout*>(pnlButtons->layout())->insertWidget(0, pbAsFavorite);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
}

// Null until a response sheet frame is set, and possibly after, so callers test the result before
// using it.
TSChart* TfrmChartForm::Chart() const { return FResponseSheetFrame ? FResponseSheetFrame->SheetChart() : nullptr; }

TSTeeChart* TfrmChartForm::TeeChart() const {
  return FResponseSheetFrame ? FResponseSheetFrame->TeeChartControl() : nullptr;
}

void TfrmChartForm::AddUpdateActions(TSTeeChart& ATeeChart, std::initializer_list<TSChartUpdateAction> AActions) {
  for (TSChartUpdateAction action : AActions) ATeeChart.ChartUpdateActions.Include(action);
}

// Runs one preview pass: change the chart inside an update bracket, reset the layout if its
// rectangle is affected, prepare the control, then repaint. A non-null control or chart implies
// that FResponseSheetFrame is set, which is why it is dereferenced below without another test.
void TfrmChartForm::UpdateApplication() {
  TSTeeChart* control = TeeChart();
  TSChart* chart = Chart();
  if (!control || !chart) return;
  {
    control->BeginUpdate();
    // The destructor pairs EndUpdate with the BeginUpdate above even if UpdateChart throws, and
    // the inner block closes the bracket before the layout and preparation steps.
    struct TSChartFormUpdateBracket {
      TSTeeChart& Control;
      ~TSChartFormUpdateBracket() { Control.EndUpdate(); }
    } bracket{*control};
    // The update actions are examined only after this call, so those it adds count in the same
    // pass.
    UpdateChart(*control);
  }
  // A chart of another shape (margins, legend, titles) lays its labels and pies out afresh:
  // the layout buffers hold the angles, sizes and radius its old shape needed.
  if (control->ChartUpdateActions.Contains(TSChartUpdateAction::cuaChartRect) && control->ChartLayout) {
    control->ChartLayout->InitAxesLabels();
    control->ChartLayout->InitUniformPiesRadius();
  }
  // The control does what the update actions ask on the level it shows.
  if (!control->ChartUpdateActions.IsEmpty()) {
    TSLevel* level = chart->CurrentLevel;
    // Falls back to the bottom grid's level when the chart has no current one; level can still be
    // null when passed on.
    if (!level && FResponseSheetFrame->BottomGridLevel()) level = FResponseSheetFrame->BottomGridLevel()->Level;
    chart->PrepareTeeChart(*control, level);
  }
  control->Invalidate();
  FResponseSheetFrame->UpdateView();
}

void TfrmChartForm::ReapplySheetLook() {
  if (TSChart* chart = Chart(); chart && TeeChart()) chart->ApplySheetLook(*TeeChart());
}

void TfrmChartForm::LinkLivePreview(TSPrefsFrame* AFrame) {
  // The handler captures this dialog, so the frame must not raise OnChange after the dialog is
  // gone. Assigning it replaces any handler set earlier.
  AFrame->OnChange = [this](TSPrefsFrame*) { pbApplyClick(); };
}

// Points into the live user preferences, not at a copy, and is null when there are none.
TSChartFormat* TfrmChartForm::PreferredChartFormat() {
  TSUserPrefs* prefs = UserPrefs();
  return prefs ? &prefs->ChartPrefs.ChartFormat : nullptr;
}

TSChartStyle* TfrmChartForm::PreferredChartStyle() {
  TSUserPrefs* prefs = UserPrefs();
  return prefs ? &prefs->ChartPrefs.ChartLook.ChartStyle : nullptr;
}

void TfrmChartForm::RunFollowUp(TSFavoriteFollowUp AFollowUp) {
  switch (AFollowUp) {
    case TSFavoriteFollowUp::ffuNothing: return;
    case TSFavoriteFollowUp::ffuApply: pbApplyClick(); return;
    case TSFavoriteFollowUp::ffuInternalApply: InternalApply(); return;
  }
}

// Saving or restoring comes before its follow-up, so an apply sees the finished result. Any other
// dialog answer does neither.
void TfrmChartForm::pbAsFavoriteClick() {
  if (!UserPrefs()) return;
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk:
      SaveFavorite();
      RunFollowUp(FAfterSave);
      return;
    case TSModalResult::mrRetry:
      RestoreFavorite();
      RunFollowUp(FAfterRestore);
      return;
    default: return;
  }
}

// ---- the part dialogs

TfrmAxisForm::TfrmAxisForm(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Asse"));
  setProperty("helpContext", 2200);
}

int TfrmAxisForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSAxis* AAxis) {
  // Stored before the base Open runs, so the axis is in place for whatever that call triggers.
  // Only the pointer is kept.
  FAxis = AAxis;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

int TfrmChartTitleForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSChartTitleKind AChartTitleKind) {
  FChartTitleKind = AChartTitleKind;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

int TfrmLegendForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSLegend* ALegend) {
  FLegend = ALegend;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}

int TfrmSeriesForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSSeries* ASeries) {
  FSeries = ASeries;
  return TfrmResponseSheetFrameForm::Open(AResponseSheetFrame);
}
