// Series format frames (axis and pie) and the series format dialogs.
#include "dialogs/seriesformatforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/charttools.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartcaptions.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "query/responsesheet.h"
#include "query/series.h"

namespace {
// Lets the user change how one series is drawn and previews the result in the chart. Link gives a
// frame its series and loads the widgets, and Apply writes them back. The dialog's InternalOpen
// backs up the objects it may change before it links the frame; InternalApply switches the style,
// applies the frame and hands a changed format to the family default; UpdateChart then brings the
// edited series and its axis neighbours up to date. Stacking clicks bypass Apply and go straight
// into the axis group, which the series of the axis share.
TSChart* ChartOf(const TSSeries* ASeries) { return ASeries ? static_cast<TSChart*>(ASeries->Chart()) : nullptr; }
}  // namespace

// ---- series format frame

TSSeriesFormatFrame::TSSeriesFormatFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  cmbChartSeriesStyle = new QComboBox(this);
  cmbChartSeriesStyle->setObjectName(QStringLiteral("cmbChartSeriesStyle"));
  lblChartSeriesStyle = new QLabel(QStringLiteral("&Tipo:"), this);
  lblChartSeriesStyle->setObjectName(QStringLiteral("lblChartSeriesStyle"));
  lblChartSeriesStyle->setBuddy(cmbChartSeriesStyle);
  gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), this);
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  cbShowMarks = NewNamedButton<QCheckBox>(gbOptions, "cbShowMarks", QStringLiteral("Et&ichette"));
  pbAsFavorite = new QPushButton(QStringLiteral("Pre&ferenze..."), gbOptions);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  auto* options = new QHBoxLayout(gbOptions);
  options->addWidget(cbShowMarks);
  options->addStretch();
  options->addWidget(pbAsFavorite);
  auto* layout = new QGridLayout(this);
  layout->addWidget(lblChartSeriesStyle, 0, 0);
  layout->addWidget(cmbChartSeriesStyle, 0, 1);
  // Subclasses add their groups from row 1; the options go last.
  connect(cmbChartSeriesStyle, &QComboBox::activated, this, [this] {
    // The data is invalid when no item is selected; the style chosen before then stays in force.
    if (const QVariant style = cmbChartSeriesStyle->currentData(); style.isValid())
      FChartSeriesStyle = static_cast<TSChartSeriesStyle>(style.toInt());
    // Runs before DoChange, so the controls that depend on the style are already right when the
    // change is announced.
    ChartSeriesStyleChanged();
    DoChange();
  });
  connect(cbShowMarks, &QCheckBox::clicked, this, [this] { DoChange(); });
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
}

// The order matters: LinkControls selects the combo item from FChartSeriesStyle, and the axis
// frame's LinkControls reads the group that LinkSeries finds, so both are set before
// UpdateControls. A null series, or one without an option, clears the option and format pointers,
// and LinkControls then leaves the widgets as they are.
void TSSeriesFormatFrame::Link(TSSeries* ASeries) {
  FSeries = ASeries;
  FSeriesOption = ASeries ? ASeries->SeriesOption : nullptr;
  fSeriesFormat = FSeriesOption ? &FSeriesOption->SeriesFormat : nullptr;
  if (FSeriesOption) FChartSeriesStyle = FSeriesOption->ChartSeriesStyle;
  LinkSeries();
  UpdateControls();
}

void TSSeriesFormatFrame::LinkControls() {
  if (!FSeries || !fSeriesFormat) return;
  const TSChart* chart = ChartOf(FSeries);
  // The list is rebuilt at every link, because the styles on offer depend on the kind of the
  // chart.
  cmbChartSeriesStyle->clear();
  if (chart)
    for (TSChartSeriesStyle style : ChartKindToSeriesStyles(chart->Kind()))
      cmbChartSeriesStyle->addItem(ChartSeriesStyleCaptions()[Ord(style)], Ord(style));
  // A style the chart's kind does not offer gives index -1 and an empty selection, while
  // FChartSeriesStyle still holds the real style.
  cmbChartSeriesStyle->setCurrentIndex(cmbChartSeriesStyle->findData(Ord(FChartSeriesStyle)));
  LinkOptions(*fSeriesFormat);
}

void TSSeriesFormatFrame::LinkOptions(const TSSeriesFormat& ASeriesFormat) {
  SetCheckedSilent(cbShowMarks, ASeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks));
}

void TSSeriesFormatFrame::ApplyOptions(TSSeriesFormat& ASeriesFormat) const {
  ASeriesFormat.Options.Clear();
  if (cbShowMarks->isChecked()) ASeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
}

void TSSeriesFormatFrame::Apply(TSSeries& ASeries) const {
  if (ASeries.SeriesOption) ApplyOptions(ASeries.SeriesOption->SeriesFormat);
}

void TSSeriesFormatFrame::pbAsFavoriteClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs || !FSeriesOption) return;
  // A reference into the user's preferences, at the entry of the series' family: mrOk writes the
  // frame's options there, mrRetry reads them back.
  TSSeriesFormat& preferred =
      prefs->ChartPrefs.ChartFormat.SeriesFormats[std::size_t(Ord(FSeriesOption->ChartSeriesFamily()))];
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk: ApplyOptions(preferred); return;
    case TSModalResult::mrRetry:
      // The chart shows the restored options at the next change or on Ok.
      LinkOptions(preferred);
      // setChecked does not emit clicked, so loading the box announces no change; the restored
      // options have to be stored in the series here.
      if (FSeries) Apply(*FSeries);
      return;
    default: return;
  }
}

// ---- axis series format frame

TSAxisSeriesFormatFrame::TSAxisSeriesFormatFrame(QWidget* AParent) : TSSeriesFormatFrame(AParent) {
  // Radio buttons exclude one another among children of the same parent, so each of the three
  // group boxes below holds an independent choice.
  gbStack = new QGroupBox(QStringLiteral(" Serie multiple "), this);
  gbStack->setObjectName(QStringLiteral("gbStack"));
  rbNone = NewNamedButton<QRadioButton>(gbStack, "rbNone", QStringLiteral("&Distinte"));
  rbStack = NewNamedButton<QRadioButton>(gbStack, "rbStack", QStringLiteral("In &pila"));
  rbStack100 = NewNamedButton<QRadioButton>(gbStack, "rbStack100", QStringLiteral("In pi&la 100%"));
  cbSide = NewNamedButton<QCheckBox>(gbStack, "cbSide", QStringLiteral("&Affiancate"));
  auto* stack = new QVBoxLayout(gbStack);
  for (QWidget* control : std::initializer_list<QWidget*>{rbNone, rbStack, rbStack100, cbSide})
    stack->addWidget(control);

  gbFunction = new QGroupBox(QStringLiteral(" Calcolo "), this);
  gbFunction->setObjectName(QStringLiteral("gbFunction"));
  rbFunctionAll = NewNamedButton<QRadioButton>(gbFunction, "rbFunctionAll", QStringLiteral("Su t&utti gli item"));
  rbFunctionPeriod = NewNamedButton<QRadioButton>(gbFunction, "rbFunctionPeriod", QStringLiteral("&Ogni"));
  txtFunctionPeriod = NewChartSpinEdit(gbFunction, "txtFunctionPeriod", 0, 1000);
  auto* function = new QGridLayout(gbFunction);
  function->addWidget(rbFunctionAll, 0, 0, 1, 3);
  function->addWidget(rbFunctionPeriod, 1, 0);
  function->addWidget(txtFunctionPeriod, 1, 1);
  function->addWidget(new QLabel(QStringLiteral("item"), gbFunction), 1, 2);

  gbFunctionPeriodAlign = new QGroupBox(QStringLiteral(" Disegno "), this);
  gbFunctionPeriodAlign->setObjectName(QStringLiteral("gbFunctionPeriodAlign"));
  rbFunctionPeriodFirst =
      NewNamedButton<QRadioButton>(gbFunctionPeriodAlign, "rbFunctionPeriodFirst", QStringLiteral("&Sul primo item"));
  rbFunctionPeriodCenter =
      NewNamedButton<QRadioButton>(gbFunctionPeriodAlign, "rbFunctionPeriodCenter", QStringLiteral("Al c&entro"));
  rbFunctionPeriodLast = NewNamedButton<QRadioButton>(gbFunctionPeriodAlign, "rbFunctionPeriodLast",
                                                      QStringLiteral("Sull'ulti&mo item"));
  auto* align = new QVBoxLayout(gbFunctionPeriodAlign);
  for (QRadioButton* button : {rbFunctionPeriodFirst, rbFunctionPeriodCenter, rbFunctionPeriodLast})
    align->addWidget(button);

  // The base constructor has already installed a QGridLayout and filled row 0, so the cast holds
  // and the groups start at row 1.
  auto* layout = static_cast<QGridLayout*>(this->layout());
  layout->addWidget(gbStack, 1, 0, 1, 2);
  layout->addWidget(gbFunction, 2, 0);
  layout->addWidget(gbFunctionPeriodAlign, 2, 1);
  layout->addWidget(gbOptions, 3, 0, 1, 2);

  // One handler serves all four buttons, since StackClick reads the state of the whole group and
  // not which button was clicked.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbNone, rbStack, rbStack100, cbSide})
    connect(button, &QAbstractButton::clicked, this, [this] { StackClick(); });
  for (QRadioButton* button : {rbFunctionAll, rbFunctionPeriod})
    connect(button, &QRadioButton::clicked, this, [this] {
      // The enabled state is refreshed first, because the period and the drawing place depend on
      // which of the two buttons is on.
      UpdateFunctionControls();
      DoChange();
    });
  for (QRadioButton* button : {rbFunctionPeriodFirst, rbFunctionPeriodCenter, rbFunctionPeriodLast})
    connect(button, &QRadioButton::clicked, this, [this] { DoChange(); });
  connect(txtFunctionPeriod, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSAxisSeriesFormatFrame::LinkSeries() {
  // The group belongs to the axis and so is common to its series. Without an axis FAxisGroup is
  // null and the stacking controls stay disabled.
  TSAxis* axis = FSeries ? SeriesAxis(*FSeries) : nullptr;
  FAxisGroup = axis ? &axis->AxisGroup : nullptr;
}

void TSAxisSeriesFormatFrame::LinkControls() {
  TSSeriesFormatFrame::LinkControls();
  if (!FSeries || !FSeriesOption) return;
  if (FAxisGroup) {
    QRadioButton* kinds[] = {rbNone, rbStack, rbStack100};
    // The enum's ordinal is the index, so the array must keep the order of TSAxisGroupKind.
    kinds[Ord(FAxisGroup->Kind)]->setChecked(true);
    SetCheckedSilent(cbSide, FAxisGroup->Options.Contains(TSAxisGroupOption::agoSide));
  }
  // Comes after the buttons are loaded, because the state of cbSide depends on rbNone.
  UpdateStackControls();

  // The rule tells, for this kind of series, whether it can be computed over all items, over a
  // period, or both, and whether its drawing place can be chosen.
  const TSSeriesFunctionRule rule = SeriesFunctionRule(FSeries->Kind);
  const qint32 period = FSeriesOption->FunctionPeriod;
  EnableControl(rbFunctionAll, rule.All);
  EnableControl(rbFunctionPeriod, rule.Period);
  // An exclusive group cannot uncheck its buttons one by one: both go off, then at most
  // one on.
  for (QRadioButton* button : {rbFunctionAll, rbFunctionPeriod}) button->setAutoExclusive(false);
  // A period of 0 stands for all items. With both choices allowed, 0 checks rbFunctionAll and 5
  // checks rbFunctionPeriod; a kind that allows neither leaves both off.
  rbFunctionAll->setChecked(rule.All && period == 0);
  rbFunctionPeriod->setChecked(rule.Period && period > 0);
  for (QRadioButton* button : {rbFunctionAll, rbFunctionPeriod}) button->setAutoExclusive(true);
  if (rule.Period) {
    // The spin edit reports through valueChanged, so loading it unblocked could announce a change
    // the user did not make. The minimum is set first, so that the value arrives in its final
    // range.
    const QSignalBlocker silent(txtFunctionPeriod);
    txtFunctionPeriod->setMinimum(rule.MinimumPeriod);
    txtFunctionPeriod->InitValue(period);
  } else {
    txtFunctionPeriod->clear();
  }
  // Indexed by the ordinal of TSFunctionPeriodAlign, so this order differs from the one on screen,
  // where the first item comes before the centre.
  QRadioButton* aligns[] = {rbFunctionPeriodCenter, rbFunctionPeriodFirst, rbFunctionPeriodLast};
  for (QRadioButton* button : aligns) button->setAutoExclusive(false);
  // All three go off first, so a kind without a drawing place shows none of them checked instead
  // of the previous series' choice.
  for (QRadioButton* button : aligns) button->setChecked(false);
  if (rule.Align) aligns[Ord(FSeriesOption->FunctionPeriodAlign)]->setChecked(true);
  for (QRadioButton* button : aligns) button->setAutoExclusive(true);
  // Needs the final state of rbFunctionPeriod, hence its place after the loading above.
  UpdateFunctionControls();
}

void TSAxisSeriesFormatFrame::UpdateStackControls() {
  // Reads the style chosen in the combo, which the series may not have yet, so the controls follow
  // the combo at once.
  const TSChartSeriesKind kind = ChartSeriesStyleToKind(FChartSeriesStyle);
  const bool stackable = FAxisGroup && (kind == TSChartSeriesKind::cskArea || kind == TSChartSeriesKind::cskBar ||
                                        kind == TSChartSeriesKind::cskLine);
  EnableControls({rbNone, rbStack, rbStack100}, stackable);
  // For bars, choosing rbStack disables the box and going back to rbNone enables it; areas and
  // lines can be stacked but leave it disabled.
  EnableControl(cbSide, stackable && kind == TSChartSeriesKind::cskBar && rbNone->isChecked());
}

void TSAxisSeriesFormatFrame::UpdateFunctionControls() {
  const bool period = rbFunctionPeriod->isChecked();
  EnableControl(txtFunctionPeriod, period);
  // A series over all items has no period to place its value in, so the drawing place needs both a
  // period and a suitable kind.
  const bool align = period && FSeries &&
                     (FSeries->Kind == TSSeriesKind::skCumulative || FSeries->Kind == TSSeriesKind::skAverage);
  EnableControls({rbFunctionPeriodFirst, rbFunctionPeriodCenter, rbFunctionPeriodLast}, align);
}

void TSAxisSeriesFormatFrame::StackClick() {
  // Writing here changes the stacking for the whole axis before Apply runs. The dialog backs the
  // group up on opening, so that a cancel can undo it.
  if (FAxisGroup) {
    FAxisGroup->Kind = rbStack->isChecked()      ? TSAxisGroupKind::agkStack
                       : rbStack100->isChecked() ? TSAxisGroupKind::agkStack100
                                                 : TSAxisGroupKind::agkNone;
    FAxisGroup->Options.Clear();
    if (cbSide->isChecked()) FAxisGroup->Options.Include(TSAxisGroupOption::agoSide);
  }
  // The click may have changed rbNone, on which cbSide depends, so the states are refreshed before
  // the change is announced.
  UpdateStackControls();
  DoChange();
}

void TSAxisSeriesFormatFrame::Apply(TSSeries& ASeries) const {
  TSSeriesFormatFrame::Apply(ASeries);
  TSSeriesOption* option = ASeries.SeriesOption;
  // A data series is computed over nothing: its stored period stays as it was.
  if (!option || ASeries.Kind == TSSeriesKind::skData) return;
  // Mirrors LinkControls: 0 for all items, otherwise the number in the spin edit. A period of 3 is
  // stored as 3 and loads again as rbFunctionPeriod with 3.
  option->FunctionPeriod = rbFunctionAll->isChecked() ? 0 : txtFunctionPeriod->AsInteger();
  // The last case also takes in the state where none of the three buttons is checked.
  option->FunctionPeriodAlign = rbFunctionPeriodFirst->isChecked()    ? TSFunctionPeriodAlign::fpaFirst
                                : rbFunctionPeriodCenter->isChecked() ? TSFunctionPeriodAlign::fpaCenter
                                                                      : TSFunctionPeriodAlign::fpaLast;
}

// ---- pie series format frame

TSPieSeriesFormatFrame::TSPieSeriesFormatFrame(QWidget* AParent) : TSSeriesFormatFrame(AParent) {
  // The hidden combo is still filled by the base, and FChartSeriesStyle keeps the series' own
  // style, which is what the dialog passes on when it applies.
  lblChartSeriesStyle->hide();
  cmbChartSeriesStyle->hide();
  frameChartPiePaging = new TSChartPiePaging(this);
  frameChartPiePaging->setObjectName(QStringLiteral("frameChartPiePaging"));
  gbLayout = NewFrameGroup(this, "gbLayout", QStringLiteral(" Disposizione "), frameChartPiePaging);
  auto* layout = static_cast<QGridLayout*>(this->layout());
  layout->addWidget(gbLayout, 1, 0, 1, 2);
  layout->addWidget(gbOptions, 2, 0, 1, 2);
  LinkChildFrame(frameChartPiePaging);
}

void TSPieSeriesFormatFrame::LinkSeries() {
  TSChart* chart = ChartOf(FSeries);
  // Pies per page belong to the chart's layout, not to the series, so the child frame is linked to
  // the chart.
  frameChartPiePaging->Link(chart ? chart->AcquireChartLayout(true) : nullptr);
}

void TSPieSeriesFormatFrame::Apply(TSSeries& ASeries) const {
  TSSeriesFormatFrame::Apply(ASeries);
  // The layout comes from the chart of the series passed in, and the setting holds for that whole
  // chart.
  if (TSChart* chart = ChartOf(&ASeries)) frameChartPiePaging->Apply(*chart->AcquireChartLayout(true));
}

// ---- series format dialog

void TfrmSeriesFormat::SetSeriesFormatFrame(TSSeriesFormatFrame* AFrame) {
  setWindowTitle(QStringLiteral("Formato serie"));
  setProperty("helpContext", 2400);
  // The subclass constructor has to call this before the dialog opens, since InternalOpen and
  // InternalApply use the frame directly. The base keeps the general type; the subclass keeps the
  // same pointer under its own type.
  FSeriesFormatFrame = AFrame;
  AFrame->setObjectName(QStringLiteral("frameSeriesFormat"));
  FillClientArea(*this, AFrame);
  // The favourite button sits in the frame.
  pbAsFavorite->hide();
}

void TfrmSeriesFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  if (!FSeries || !FSeries->SeriesOption || !chart) return;
  TSSeriesOption& option = *FSeries->SeriesOption;
  // Set past the checks above, so InternalApply, which tests this pointer, does nothing while no
  // series has been opened.
  FFamilySeriesFormat = &chart->AcquireChartFormat(true)->SeriesFormats[std::size_t(Ord(option.ChartSeriesFamily()))];
  // Taken before the frame can change anything: the copies serve both to undo a cancelled dialog
  // and to tell in InternalApply whether the option changed.
  BackupObjects({&option, chart->AcquireChartLayout(true), FFamilySeriesFormat});
  // The dialog may be opened again for another series, so the neighbours of the last one are
  // dropped first.
  FAxisGroupSerieses.clear();
  TSAxis* axis = SeriesAxis(*FSeries);
  if (axis) {
    BackupObject(&axis->AxisGroup);
    const TSResponseSheet* sheet = chart->ResponseSheet();
    if (sheet && sheet->SheetCustomization)
      for (TSSheetObjectOption* object : sheet->SheetCustomization->SeriesOptions) {
        auto* other = static_cast<TSSeriesOption*>(object);
        // Skips the edited series itself, options with no series attached and series on other
        // axes. What remains shares the axis group.
        if (other == &option || !other->Series || SeriesAxis(*other->Series) != axis) continue;
        // UpdateChart may give these series the style of the edited one, so each needs a copy of
        // its own option to return to.
        BackupObject(other);
        FAxisGroupSerieses.push_back(other->Series);
      }
  }
  // Remembered from the opening, because UpdateChart may find the series on another axis later. It
  // is false for a series without an axis.
  FIsPrimaryAxis = axis && axis->Kind() == TSAxisKind::akPrimary;
  FSeriesFormatFrame->Link(FSeries);
  LinkLivePreview(FSeriesFormatFrame);
}

void TfrmSeriesFormat::InternalApply() {
  TSTeeChart* control = TeeChart();
  if (!FSeries || !FFamilySeriesFormat || !control) return;
  if (TSSelectorTool* tool = FResponseSheetFrame->SelectorTool()) tool->Clear();
  // The frame's Apply does not store the style; the combo's choice reaches the series through this
  // call.
  ChangeChartSeriesStyle(*FSeries, *control, FSeriesFormatFrame->ChartSeriesStyle(), FIsPrimaryAxis, false);
  FSeriesFormatFrame->Apply(*FSeries);
  // Only a format set here becomes the family's default.
  if (!IsBackupEqual(FSeries->SeriesOption)) FFamilySeriesFormat->Assign(&FSeries->SeriesOption->SeriesFormat);
}

void TfrmSeriesFormat::UpdateChart(TSTeeChart& ATeeChart) {
  TSChart* chart = Chart();
  if (!FSeries || !FSeries->SeriesOption || !chart) return;
  const TSChartSeriesStyle style = FSeries->SeriesOption->ChartSeriesStyle;
  TSAxis* axis = SeriesAxis(*FSeries);
  bool stacked = false;
  if (axis) {
    FResponseSheetFrame->UpdateChartSerieses();
    chart->UpdateSeriesGroupKind(ATeeChart, *FSeries);
    // Asked again after the regrouping, so that the format goes to the axis the series has now.
    axis = SeriesAxis(*FSeries);
    if (axis) axis->ApplyAxisFormat(ATeeChart);
    // Looks at every axis of the chart, whereas groupStacked below looks at the edited series'
    // axis alone.
    for (TSObject* object : chart->Axes)
      stacked = stacked || static_cast<TSAxis*>(object)->AxisGroup.Kind != TSAxisGroupKind::agkNone;
  }
  // True for a series opened on the primary axis, and for any series while no axis is stacked. A
  // series on another axis gives false once one axis stacks; a series with no axis, such as a pie,
  // gives true.
  const bool primary = FIsPrimaryAxis || !stacked;
  if (result() == TSModalResult::mrCancel) {
    // Everything is restored: each series goes back to its own style.
    ChangeChartSeriesStyle(*FSeries, ATeeChart, style, primary, true);
    // The neighbours may have taken the edited series' style during the preview, so they are
    // switched back as well, each from its restored option.
    for (TSSeries* series : FAxisGroupSerieses)
      ChangeChartSeriesStyle(*series, ATeeChart, series->SeriesOption->ChartSeriesStyle, primary, true);
  } else {
    // Stacked series always share one style; separate ones keep their own.
    const bool groupStacked = axis && axis->AxisGroup.Kind != TSAxisGroupKind::agkNone;
    for (TSSeries* series : FAxisGroupSerieses) {
      // Undoes a style shared in an earlier preview: a line that turned into bars while the user
      // tried stacking is a line again after a return to separate series. It must precede the next
      // call, which reads the restored style.
      if (!groupStacked) RestoreBackupObject(series->SeriesOption);
      ChangeChartSeriesStyle(*series, ATeeChart, groupStacked ? style : series->SeriesOption->ChartSeriesStyle,
                             primary, true);
    }
  }
  // The axis' other series stack (or stand side by side) with the edited one at once, as
  // the next build of the chart would have them.
  for (TSSeries* series : FAxisGroupSerieses) chart->UpdateSeriesGroupKind(ATeeChart, *series);
  // Follows the style and grouping changes, so the format lands on the series in their final form.
  ApplySeriesFormat(*FSeries, ATeeChart);
  if (ATeeChart.ChartLayout) ATeeChart.ChartLayout->InitUniformPiesRadius();
  chart->ApplyChartFormat(ATeeChart, true);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                               TSChartUpdateAction::cuaLegendRect});
}

TfrmAxisSeriesFormat::TfrmAxisSeriesFormat(QWidget* AParent) : TfrmSeriesFormat(AParent) {
  // Parented to the client area, which therefore owns and deletes the frame.
  frameSeriesFormat = new TSAxisSeriesFormatFrame(ClientArea());
  SetSeriesFormatFrame(frameSeriesFormat);
}

TfrmPieSeriesFormat::TfrmPieSeriesFormat(QWidget* AParent) : TfrmSeriesFormat(AParent) {
  frameSeriesFormat = new TSPieSeriesFormatFrame(ClientArea());
  SetSeriesFormatFrame(frameSeriesFormat);
}

void InstallSeriesFormatForms() {
  // The makers are registered under the class names, so a caller asking for a dialog by name must
  // use exactly these strings.
  RegisterResponseSheetDialog(QStringLiteral("TfrmAxisSeriesFormat"),
                              [] { return std::make_unique<TfrmAxisSeriesFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmPieSeriesFormat"),
                              [] { return std::make_unique<TfrmPieSeriesFormat>(); });
}
