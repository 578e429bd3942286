// Axis scale, axis format, axis style and axis header style dialogs.
#include "dialogs/axisforms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/drawparts.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/axisframes.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "foundation/messages.h"
#include "foundation/formatsettings.h"
#include "foundation/product.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/numberedit.h"

namespace {
// Implements the dialogs that edit one chart axis: its scale, its format, its style and its header
// style. InternalOpen takes the axis' settings object, backs it up and fills the controls;
// InternalApply writes the controls back into it; UpdateChart then has the chart take up the
// change and queues the update actions it needs. The scale dialog handles its own controls, while
// the others leave that to a frame with Link to load and Apply to store. Those others also
// exchange settings with a favourite copy, found by the same axis kind, and do nothing when the
// axis or chart they need is missing.
QRadioButton* NewScaleRadio(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* button = new QRadioButton(ACaption, AParent);
  button->setObjectName(QLatin1String(AName));
  return button;
}

// CheckMaxMin is switched off for these edits; the order of minimum and maximum is tested in
// TfrmAxisScale::CheckData.
TSNumberEdit* NewScaleNumberEdit(QWidget* AParent, const char* AName, bool AAllowNegative) {
  auto* edit = new TSNumberEdit(AParent);
  edit->setObjectName(QLatin1String(AName));
  edit->EditType = TEditTypes::etFloat;
  edit->AllowNegative = AAllowNegative;
  edit->CheckMaxMin = false;
  return edit;
}

// A group of an automatic and a custom choice with the edit the custom one enables.
QGroupBox* NewScaleLimitGroup(QWidget* AParent, const char* AName, const QString& ACaption, QRadioButton* AAutomatic,
                              QRadioButton* ACustom, QWidget* AEdit) {
  // Expects controls already created under some other parent; it takes them over, so the caller
  // keeps only the pointers.
  auto* group = new QGroupBox(ACaption, AParent);
  group->setObjectName(QLatin1String(AName));
  // Radio buttons exclude one another among the children of one parent. Moving each pair into its
  // own group keeps the choice for the minimum independent of the choice for the maximum.
  for (QWidget* child : std::initializer_list<QWidget*>{AAutomatic, ACustom, AEdit}) child->setParent(group);
  auto* label = new QLabel(QStringLiteral("&Valore:"), group);
  label->setBuddy(AEdit);
  auto* layout = new QGridLayout(group);
  layout->addWidget(AAutomatic, 0, 0, 1, 2);
  layout->addWidget(ACustom, 1, 0, 1, 2);
  layout->addWidget(label, 2, 0);
  layout->addWidget(AEdit, 2, 1);
  return group;
}

}  // namespace

// ---- scale

TfrmAxisScale::TfrmAxisScale(QWidget* AParent) : TfrmAxisForm(AParent) {
  // The radio buttons and edits of the two limits start as children of the dialog, because
  // NewScaleLimitGroup needs them to exist before it creates their group.
  setWindowTitle(QStringLiteral("Scala asse"));
  SetCanApply(true);
  pbAsFavorite->hide();
  rbAutomaticMinimum = NewScaleRadio(this, "rbAutomaticMinimum", QStringLiteral("&Automatico"));
  rbCustomMinimum = NewScaleRadio(this, "rbCustomMinimum", QStringLiteral("&Personalizzato"));
  txtMinimum = NewScaleNumberEdit(this, "txtMinimum", true);
  gbMinimum = NewScaleLimitGroup(ClientArea(), "gbMinimum", QStringLiteral(" Minimo "), rbAutomaticMinimum,
                                 rbCustomMinimum, txtMinimum);
  rbAutomaticMaximum = NewScaleRadio(this, "rbAutomaticMaximum", QStringLiteral("&Automatico"));
  rbCustomMaximum = NewScaleRadio(this, "rbCustomMaximum", QStringLiteral("&Personalizzato"));
  txtMaximum = NewScaleNumberEdit(this, "txtMaximum", true);
  gbMaximum = NewScaleLimitGroup(ClientArea(), "gbMaximum", QStringLiteral(" Massimo "), rbAutomaticMaximum,
                                 rbCustomMaximum, txtMaximum);

  gbLabels = new QGroupBox(QStringLiteral(" Etichette "), ClientArea());
  gbLabels->setObjectName(QStringLiteral("gbLabels"));
  // Created inside the group at once, so this pair is exclusive without being moved.
  rbAutomaticLabels = NewScaleRadio(gbLabels, "rbAutomaticLabels", QStringLiteral("A&utomatiche"));
  rbCustomLabels = NewScaleRadio(gbLabels, "rbCustomLabels", QStringLiteral("P&ersonalizzate"));
  txtLabelsDisplayFormat = new QLineEdit(gbLabels);
  txtLabelsDisplayFormat->setObjectName(QStringLiteral("txtLabelsDisplayFormat"));
  // The increment is the one number here that takes no minus sign; both limits may be negative.
  txtLabelsIncrement = NewScaleNumberEdit(gbLabels, "txtLabelsIncrement", false);
  auto* lblFormat = new QLabel(QStringLiteral("&Formato:"), gbLabels);
  lblFormat->setBuddy(txtLabelsDisplayFormat);
  auto* lblIncrement = new QLabel(QStringLiteral("In&cremento:"), gbLabels);
  lblIncrement->setBuddy(txtLabelsIncrement);
  auto* labelsLayout = new QGridLayout(gbLabels);
  labelsLayout->addWidget(rbAutomaticLabels, 0, 0, 1, 2);
  labelsLayout->addWidget(rbCustomLabels, 1, 0, 1, 2);
  labelsLayout->addWidget(lblFormat, 2, 0);
  labelsLayout->addWidget(txtLabelsDisplayFormat, 2, 1);
  labelsLayout->addWidget(lblIncrement, 3, 0);
  labelsLayout->addWidget(txtLabelsIncrement, 3, 1);

  gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), ClientArea());
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  cbInverted = new QCheckBox(QStringLiteral("In&vertita"), gbOptions);
  cbInverted->setObjectName(QStringLiteral("cbInverted"));
  cbLogarithmic = new QCheckBox(QStringLiteral("&Logaritmica"), gbOptions);
  cbLogarithmic->setObjectName(QStringLiteral("cbLogarithmic"));
  auto* optionsLayout = new QVBoxLayout(gbOptions);
  optionsLayout->addWidget(cbInverted);
  optionsLayout->addWidget(cbLogarithmic);

  auto* layout = new QGridLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gbMinimum, 0, 0);
  layout->addWidget(gbMaximum, 0, 1);
  layout->addWidget(gbLabels, 1, 0);
  layout->addWidget(gbOptions, 1, 1);

  // clicked fires on the user's action only, so InternalOpen can set the buttons without moving
  // the focus. An automatic choice passes nullptr, as there is no edit to go to.
  connect(rbAutomaticMinimum, &QRadioButton::clicked, this, [this] { UpdateEditStates(nullptr); });
  connect(rbCustomMinimum, &QRadioButton::clicked, this, [this] { UpdateEditStates(txtMinimum); });
  connect(rbAutomaticMaximum, &QRadioButton::clicked, this, [this] { UpdateEditStates(nullptr); });
  connect(rbCustomMaximum, &QRadioButton::clicked, this, [this] { UpdateEditStates(txtMaximum); });
  connect(rbAutomaticLabels, &QRadioButton::clicked, this, [this] { UpdateEditStates(nullptr); });
  connect(rbCustomLabels, &QRadioButton::clicked, this, [this] { UpdateEditStates(txtLabelsDisplayFormat); });
  // The two options reach the chart at the click itself, whereas the radio buttons only change
  // which edits are enabled.
  connect(cbInverted, &QCheckBox::clicked, this, [this] { ApplyOptionAtOnce(); });
  connect(cbLogarithmic, &QCheckBox::clicked, this, [this] { ApplyOptionAtOnce(); });
}

// Enables the edits of the custom choices and moves the focus to AFocusEdit, if given. The text
// has to be cleaned before the enabling below, since a disabled edit is how a limit that was
// automatic until now is recognised: with "." for thousands, "1.234,5" becomes "1234,5". A click
// on a custom button already chosen finds the edit enabled and leaves the text alone.
void TfrmAxisScale::UpdateEditStates(QWidget* AFocusEdit) {
  // A limit made the user's own is edited as a plain number, without the groups of thousands
  // it showed while automatic.
  for (TSNumberEdit* edit : {txtMinimum, txtMaximum})
    if (edit == AFocusEdit && !edit->isEnabled())
      edit->setText(edit->text().remove(UserFormatSettings().ThousandSeparator));
  EnableControl(txtMinimum, rbCustomMinimum->isChecked());
  EnableControl(txtMaximum, rbCustomMaximum->isChecked());
  EnableControl(txtLabelsDisplayFormat, rbCustomLabels->isChecked());
  EnableControl(txtLabelsIncrement, rbCustomLabels->isChecked());
  // The focus comes last, because a disabled control cannot take it.
  if (AFocusEdit) TrySetFocus(AFocusEdit, true);
}

// Without an axis nothing is loaded. Without a chart the stored values are shown even for
// automatic choices.
void TfrmAxisScale::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FAxis) return;
  FAxisScale = &FAxis->AxisScale;
  BackupObject(FAxisScale);
  const TSAxisScaleOptions& options = FAxisScale->Options;
  // Null when there is no chart to ask; each use below has to allow for that.
  const TSDrawAxis* chartAxis = TeeChart() ? FAxis->GetChartAxis(*TeeChart()) : nullptr;
  // An automatic limit shows as the axis' labels show it, grouped and to their decimals.
  const auto showLimit = [&](TSNumberEdit* AEdit, bool ACustom, double AStored, double AAutomatic) {
    // A custom limit, or any limit without a chart axis, shows the stored number; AAutomatic is
    // used only past this line.
    if (ACustom || !chartAxis) return AEdit->SetFloat(AStored);
    // The label's number with the separators the edit reads (its unit and any other text
    // left out).
    const TFormatSettings& shown = TeeChart()->FormatSettings ? *TeeChart()->FormatSettings : UserFormatSettings();
    const TFormatSettings& edited = UserFormatSettings();
    QString text;
    // Each character is mapped once, so separators that trade places do not get mixed up: with ","
    // and "." in the chart and the reverse in the edit, "1,234.5 kg" becomes "1.234,5". Characters
    // that are neither digits, minus nor separators are dropped.
    for (const QChar c : TeeChart()->AxisValueText(*chartAxis, AAutomatic))
      if (c.isDigit() || c == u'-')
        text += c;
      else if (c == shown.DecimalSeparator)
        text += edited.DecimalSeparator;
      else if (c == shown.ThousandSeparator)
        text += edited.ThousandSeparator;
    // Set silently, as this is loading and not typing by the user.
    AEdit->SetTextSilently(text);
  };
  // setChecked does not emit clicked, so the edits keep their old state until UpdateEditStates
  // runs at the end.
  const bool customMinimum = options.Contains(TSAxisScaleOption::asoCustomMinimum);
  (customMinimum ? rbCustomMinimum : rbAutomaticMinimum)->setChecked(true);
  showLimit(txtMinimum, customMinimum, FAxisScale->Minimum, chartAxis ? chartAxis->Minimum : 0);
  const bool customMaximum = options.Contains(TSAxisScaleOption::asoCustomMaximum);
  (customMaximum ? rbCustomMaximum : rbAutomaticMaximum)->setChecked(true);
  showLimit(txtMaximum, customMaximum, FAxisScale->Maximum, chartAxis ? chartAxis->Maximum : 0);
  // Set silently, so that loading the dialog does not count as a change.
  SetCheckedSilent(cbInverted, options.Contains(TSAxisScaleOption::asoInverted));
  SetCheckedSilent(cbLogarithmic, options.Contains(TSAxisScaleOption::asoLogarithmic));
  // Only an axis with a unit of measurement offers the label settings. InternalApply reads this
  // visibility back to decide whether they count.
  gbLabels->setVisible(FAxis->UnitOfMeasurement != nullptr);
  if (FAxis->UnitOfMeasurement) {
    (options.Contains(TSAxisScaleOption::asoCustomLabels) ? rbCustomLabels : rbAutomaticLabels)->setChecked(true);
    // The effective values, so that the automatic ones show too.
    QString format = FAxisScale->LabelsDisplayFormat();
    // An empty format falls back to the one the chart axis is using, so the edit shows what is on
    // screen.
    if (format.isEmpty() && chartAxis) format = chartAxis->ValueFormat;
    const QSignalBlocker silent(txtLabelsDisplayFormat);
    txtLabelsDisplayFormat->setText(format);
    const double increment = FAxis->LabelsIncrement();
    // A positive increment is shown as it is. With 0, the chart axis' own increment is shown, such
    // as 50 if the chart steps by 50; without a chart the 0 itself is shown.
    txtLabelsIncrement->SetFloat(increment > 0 || !chartAxis ? increment : chartAxis->Increment);
  } else {
    // The group is hidden here, but a button is still chosen so that UpdateEditStates and
    // InternalApply find a definite state.
    rbAutomaticLabels->setChecked(true);
  }
  // Needed because the buttons were set in code; nullptr leaves the focus where it is and the
  // texts as just loaded.
  UpdateEditStates(nullptr);
}

// Looks only at custom limits, since the text of an automatic one is for show and is not stored.
// The first failure ends the check.
bool TfrmAxisScale::CheckData() {
  if (rbCustomMinimum->isChecked() && !CheckControlText(txtMinimum, TSCheckFlag::Required)) return false;
  if (rbCustomMaximum->isChecked() && !CheckControlText(txtMaximum, TSCheckFlag::Required)) return false;
  // An empty or reversed range leaves the chart nothing to scale to.
  if (rbCustomMinimum->isChecked() && rbCustomMaximum->isChecked() && txtMinimum->ValueFloat >= txtMaximum->ValueFloat) {
    // Equal limits are refused too: 10 and 10 fails just as 10 and 5 does. The message goes to the
    // maximum.
    NotifyControlMessage(txtMaximum, 9932);
    return false;
  }
  return true;
}

void TfrmAxisScale::InternalApply() {
  if (!FAxisScale) return;
  // Starts from an empty set, so a choice no longer checked is cleared. The number of an automatic
  // limit is left as stored; only its flag goes.
  TSAxisScaleOptions options;
  if (rbCustomMinimum->isChecked()) {
    options.Include(TSAxisScaleOption::asoCustomMinimum);
    FAxisScale->Minimum = txtMinimum->ValueFloat;
  }
  if (rbCustomMaximum->isChecked()) {
    options.Include(TSAxisScaleOption::asoCustomMaximum);
    FAxisScale->Maximum = txtMaximum->ValueFloat;
  }
  if (cbInverted->isChecked()) options.Include(TSAxisScaleOption::asoInverted);
  if (cbLogarithmic->isChecked()) options.Include(TSAxisScaleOption::asoLogarithmic);
  // isHidden tells whether the group itself was hidden by InternalOpen. isVisible would also be
  // false while the dialog is not on screen, and custom labels would then be lost.
  if (!gbLabels->isHidden() && rbCustomLabels->isChecked()) {
    options.Include(TSAxisScaleOption::asoCustomLabels);
    FAxisScale->SetLabelsDisplayFormat(txtLabelsDisplayFormat->text());
    FAxisScale->LabelsIncrement = txtLabelsIncrement->ValueFloat;
  } else {
    // With automatic labels the stored increment stays as it was and asoCustomLabels is left out;
    // only the format string is released.
    FAxisScale->ReleasePlayGroundString(FAxisScale->LabelsDisplayFormatPlayGroundString, false);
  }
  FAxisScale->Options = options;
}

void TfrmAxisScale::UpdateChart(TSTeeChart& ATeeChart) {
  // The uniform limits kept from the scales before are renewed from the new one: kept, a
  // larger maximum (or a smaller minimum) would stand in place of the one just set.
  if (ATeeChart.ChartLayout) ATeeChart.ChartLayout->InitAxesLimits();
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaScale});
}

// Runs the whole apply for a click on an option, so limits and labels changed but not yet applied
// go to the chart with it. If CheckData refuses them nothing is applied, and the box keeps its new
// state.
void TfrmAxisScale::ApplyOptionAtOnce() {
  // The call comes from a signal, and Qt does not support exceptions leaving a slot, so they are
  // caught here.
  try {
    const TSWaitScope wait(true);
    if (!CheckData()) return;
    InternalApply();
    BeginUpdateBar();
    // Ends the update bar on every way out, including an exception from the calls below. It is
    // declared after BeginUpdateBar, so the end never runs without a begin.
    struct TSScaleBarLock {
      ~TSScaleBarLock() { EndUpdateBar(false); }
    } barLock;
    // What is shown now is what Cancel compares against.
    NeedsApplication();
    // Comes after InternalApply, so the chart is updated from the scale just stored.
    UpdateApplication();
  } catch (const std::exception& e) {
    // Reported as every unexpected failure is; the dialog stays open.
    NotifyException(e);
  }
}

// ---- format

TfrmAxisFormatBase::TfrmAxisFormatBase(QWidget* AParent) : TfrmAxisForm(AParent) {
  // Shared by the item axis and scale axis dialogs, which differ in how they update the chart and
  // in what follows a favourite.
  setWindowTitle(QStringLiteral("Formato asse"));
  setProperty("helpContext", 2700);
  frameAxisFormat = new TSAxisFormatFrame(ClientArea());
  frameAxisFormat->setObjectName(QStringLiteral("frameAxisFormat"));
  FillClientArea(*this, frameAxisFormat);
  LinkLivePreview(frameAxisFormat);
  // Saving a favourite also applies the settings; TfrmScaleAxisFormat replaces this default in its
  // own constructor, which runs later.
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

// Chart and axis are both needed: the chart supplies the format and the axis' kind selects the
// entry in it.
void TfrmAxisFormatBase::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  if (!FAxis || !chart) return;
  // The pointer leads into the chart format's own array, so InternalApply changes the chart's
  // format directly. It is taken before the backup and the link, which both use it.
  FAxisFormat = &chart->AcquireChartFormat(true)->AxisFormats[Ord(FAxis->Kind())];
  BackupObject(FAxisFormat);
  frameAxisFormat->Link(FAxisFormat);
}

// The target is passed explicitly, so it stays the chart's format even after RestoreFavorite has
// linked the frame to the favourite copy.
void TfrmAxisFormatBase::InternalApply() {
  if (FAxisFormat) frameAxisFormat->Apply(*FAxisFormat);
}

// Uses the same kind index as InternalOpen, so a favourite saved from one kind of axis is offered
// only to that kind. Null without a preferred format or an axis.
TSAxisFormat* TfrmAxisFormatBase::PreferredAxisFormat() const {
  TSChartFormat* format = PreferredChartFormat();
  return format && FAxis ? &format->AxisFormats[Ord(FAxis->Kind())] : nullptr;
}

// Takes what the frame shows now, applied or not, and writes it to the favourite copy instead of
// the chart's format.
void TfrmAxisFormatBase::SaveFavorite() {
  if (TSAxisFormat* copy = PreferredAxisFormat()) frameAxisFormat->Apply(*copy);
}

// Only refills the frame; the chart's format changes when InternalApply next runs.
void TfrmAxisFormatBase::RestoreFavorite() {
  if (TSAxisFormat* copy = PreferredAxisFormat()) frameAxisFormat->Link(copy);
}

// The base constructor has already created the frame, which this switches to its item axis form.
TfrmItemAxisFormat::TfrmItemAxisFormat(QWidget* AParent) : TfrmAxisFormatBase(AParent) {
  frameAxisFormat->SetItemAxis();
}

// An item axis is updated by way of the chart's series, and no update action is added here.
void TfrmItemAxisFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (TSChart* chart = Chart()) chart->UpdateChartSerieses(ATeeChart);
}

TfrmScaleAxisFormat::TfrmScaleAxisFormat(QWidget* AParent) : TfrmAxisFormatBase(AParent) {
  // The scale of a value axis shows at the next Apply or on Ok: a save or a restore only
  // writes the format.
  FAfterSave = TSFavoriteFollowUp::ffuInternalApply;
  // The restore is set along with the save, whereas the base constructor sets only the save.
  FAfterRestore = TSFavoriteFollowUp::ffuInternalApply;
}

// The axis puts its format on the chart first; the chart rectangle is then queued for
// recalculation.
void TfrmScaleAxisFormat::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FAxis) return;
  FAxis->ApplyAxisFormat(ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect});
}

// ---- style

TfrmAxisStyle::TfrmAxisStyle(QWidget* AParent) : TfrmAxisForm(AParent) {
  // The style is reached through the axis, unlike the format dialogs, which keep a pointer to
  // their entry.
  setWindowTitle(QStringLiteral("Aspetto asse"));
  setProperty("helpContext", 4200);
  frameAxisStyle = new TSAxisStyleFrame(ClientArea());
  frameAxisStyle->setObjectName(QStringLiteral("frameAxisStyle"));
  FillClientArea(*this, frameAxisStyle);
  LinkLivePreview(frameAxisStyle);
  // As in the format dialogs, saving a favourite also applies it.
  FAfterSave = TSFavoriteFollowUp::ffuApply;
}

void TfrmAxisStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FAxis || !Chart()) return;
  // The look is acquired before AxisStyle is asked for, so that the backup and the frame work on
  // the style belonging to it.
  Chart()->AcquireChartLook(true);
  BackupObject(&FAxis->AxisStyle());
  // The kind goes along with the style, so the frame knows which axis it is showing.
  frameAxisStyle->Link(&FAxis->AxisStyle(), FAxis->Kind());
}

// ChartLook is tested before AxisStyle is called, in step with InternalOpen, which acquires the
// look first.
void TfrmAxisStyle::InternalApply() {
  if (FAxis && Chart() && Chart()->ChartLook) frameAxisStyle->Apply(FAxis->AxisStyle());
}

// The labels held by the layout are renewed after the new style is in place; a chart without a
// layout skips that step.
void TfrmAxisStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FAxis) return;
  FAxis->ApplyAxisStyle(ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect});
  if (ATeeChart.ChartLayout) ATeeChart.ChartLayout->InitAxesLabels();
}

// Stores the frame's current state in the preferred style under this axis' kind, leaving the axis'
// own style untouched.
void TfrmAxisStyle::SaveFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FAxis)
    frameAxisStyle->Apply(style->AxisStyles[Ord(FAxis->Kind())]);
}

// Loads the frame from the favourite; the axis' own style follows only through InternalApply.
void TfrmAxisStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FAxis)
    frameAxisStyle->Link(&style->AxisStyles[Ord(FAxis->Kind())], FAxis->Kind());
}

// ---- header style

TfrmAxisHeaderStyle::TfrmAxisHeaderStyle(QWidget* AParent) : TfrmAxisForm(AParent) {
  // Sets no follow-up for a saved favourite, so the one from the base class holds.
  setWindowTitle(QStringLiteral("Aspetto intestazione asse"));
  setProperty("helpContext", 4500);
  frameAxisHeaderStyle = new TSAxisHeaderStyleFrame(ClientArea());
  frameAxisHeaderStyle->setObjectName(QStringLiteral("frameAxisHeaderStyle"));
  FillClientArea(*this, frameAxisHeaderStyle);
  LinkLivePreview(frameAxisHeaderStyle);
}

// Follows the same order as the axis style dialog: the look first, then the backup, then the link.
void TfrmAxisHeaderStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  if (!FAxis || !Chart()) return;
  Chart()->AcquireChartLook(true);
  BackupObject(&FAxis->AxisHeaderStyle());
  frameAxisHeaderStyle->Link(&FAxis->AxisHeaderStyle());
}

// Writes only the header part of the look; the axis style beside it is not touched.
void TfrmAxisHeaderStyle::InternalApply() {
  if (FAxis && Chart() && Chart()->ChartLook) frameAxisHeaderStyle->Apply(FAxis->AxisHeaderStyle());
}

// ApplyAxisStyle serves here too, so the header has no separate update call. The layout's labels
// are not renewed, unlike in TfrmAxisStyle.
void TfrmAxisHeaderStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FAxis) return;
  FAxis->ApplyAxisStyle(ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect});
}

// Header styles have their own array in the preferred style, so saving one does not overwrite the
// favourite axis style of the same kind.
void TfrmAxisHeaderStyle::SaveFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FAxis)
    frameAxisHeaderStyle->Apply(style->AxisHeaderStyles[Ord(FAxis->Kind())]);
}

// The kind only selects the entry; unlike the axis style frame, this frame is not told it.
void TfrmAxisHeaderStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle(); style && FAxis)
    frameAxisHeaderStyle->Link(&style->AxisHeaderStyles[Ord(FAxis->Kind())]);
}

// The dialogs are registered by name, so a name changed here must change wherever it is requested.
// The format base class is not registered, only its two variants. Each factory call gives a new
// dialog owned by the caller.
void InstallAxisForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmAxisScale"), [] { return std::make_unique<TfrmAxisScale>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmItemAxisFormat"),
                              [] { return std::make_unique<TfrmItemAxisFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmScaleAxisFormat"),
                              [] { return std::make_unique<TfrmScaleAxisFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmAxisStyle"), [] { return std::make_unique<TfrmAxisStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmAxisHeaderStyle"),
                              [] { return std::make_unique<TfrmAxisHeaderStyle>(); });
}
