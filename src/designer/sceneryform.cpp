// The scenery dialog: its controls, the rules that keep them consistent, the check and
// the apply that collects what the request frame must refresh.
#include "designer/sceneryform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "formats/customformfile.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "query/kernel.h"
#include "query/response.h"
#include "repository/period.h"

namespace {

// Fills the scenery controls from the request when the dialog opens, keeps them consistent while
// the user clicks, and writes the choices back on apply. The chosen calendar decides which of the
// kernel's periods go into FPeriods, and the to-date, interval and season combos are all rebuilt
// from that list. The chosen interval in turn limits the season periods, so a change runs from
// calendar to interval to season. CheckData copies the controls into the F fields and
// InternalApply works from those fields alone, so the check must run before the apply. The combos
// hold plain pointers to the kernel's objects and own none of them.
constexpr int SceneryMissingValueMessage = 9882;

QComboBox* NewSceneryCombo(QWidget* AParent) {
  auto* combo = new QComboBox(AParent);
  combo->setMaxVisibleItems(20);
  combo->setEditable(false);
  return combo;
}

// The entry stores a bare address without ownership, so the object must outlive the entry. The
// const is cast away because the variant carries a plain void pointer, which readers cast back
// themselves.
void AddSceneryComboObject(QComboBox* ACombo, const QString& AText, const void* AObject) {
  ACombo->addItem(AText, QVariant::fromValue(const_cast<void*>(AObject)));
}

}  // namespace

TfrmScenery::TfrmScenery(QWidget* AParent) : TfrmRequestFrameForm(AParent) {
  setWindowTitle(QStringLiteral("Scenario"));
  setProperty("helpContext", 600);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  pcScenery = new QTabWidget(ClientArea());
  layout->addWidget(pcScenery);

  tabProperties = new QWidget(pcScenery);
  tabProperties->setProperty("helpContext", 610);
  pcScenery->addTab(tabProperties, QStringLiteral("Proprietà"));
  auto* properties = new QVBoxLayout(tabProperties);
  gbPeriodMode = new QGroupBox(QStringLiteral(" Intervalli di tempo "), tabProperties);
  auto* periods = new QVBoxLayout(gbPeriodMode);
  rbSimplePeriod = new QRadioButton(QStringLiteral("1 &intervallo singolo"), gbPeriodMode);
  rbLastYearPeriod = new QRadioButton(QStringLiteral("Confronto con &anno precedente"), gbPeriodMode);
  rbToDatePeriod = new QRadioButton(QStringLiteral("Confronto co&n altro periodo"), gbPeriodMode);
  rbCustomPeriod = new QRadioButton(QStringLiteral("2 intervalli &distinti"), gbPeriodMode);
  rbPreviousPeriod = new QRadioButton(QStringLiteral("Conf&ronto con periodo precedente"), gbPeriodMode);
  periods->addWidget(rbSimplePeriod);
  periods->addWidget(rbPreviousPeriod);
  periods->addWidget(rbLastYearPeriod);
  periods->addWidget(rbToDatePeriod);
  auto* toDate = new QHBoxLayout();
  toDate->setContentsMargins(20, 0, 0, 0);
  lblToDatePeriod = new QLabel(QStringLiteral("P&eriodo:"), gbPeriodMode);
  cmbToDatePeriods = NewSceneryCombo(gbPeriodMode);
  lblToDatePeriod->setBuddy(cmbToDatePeriods);
  toDate->addWidget(lblToDatePeriod);
  toDate->addWidget(cmbToDatePeriods, 1);
  periods->addLayout(toDate);
  periods->addWidget(rbCustomPeriod);
  // The five buttons share one handler, which reads the checked states itself. The clicked signal
  // comes from the user and not from setChecked, so code that switches a button must call the
  // handler as well.
  for (QRadioButton* button : {rbSimplePeriod, rbLastYearPeriod, rbToDatePeriod, rbCustomPeriod, rbPreviousPeriod})
    connect(button, &QRadioButton::clicked, this, &TfrmScenery::rbSimplePeriodClick);
  properties->addWidget(gbPeriodMode);
  gbFilterMode = new QGroupBox(QStringLiteral(" Filtri "), tabProperties);
  auto* filters = new QVBoxLayout(gbFilterMode);
  rbSimpleFilter = new QRadioButton(QStringLiteral("1 &filtro comune"), gbFilterMode);
  rbDoubleFilter = new QRadioButton(QStringLiteral("2 filtri di&stinti"), gbFilterMode);
  filters->addWidget(rbSimpleFilter);
  filters->addWidget(rbDoubleFilter);
  properties->addWidget(gbFilterMode);
  properties->addStretch();

  tabAdvanced = new QWidget(pcScenery);
  tabAdvanced->setProperty("helpContext", 620);
  pcScenery->addTab(tabAdvanced, QStringLiteral("Opzioni avanzate"));
  auto* advanced = new QVBoxLayout(tabAdvanced);
  auto* calendar = new QHBoxLayout();
  lblCalendar = new QLabel(QStringLiteral("&Calendario:"), tabAdvanced);
  cmbCalendars = NewSceneryCombo(tabAdvanced);
  lblCalendar->setBuddy(cmbCalendars);
  calendar->addWidget(lblCalendar);
  calendar->addWidget(cmbCalendars, 1);
  advanced->addLayout(calendar);
  // The activated signal fires on a user's choice, not on setCurrentIndex, so filling the combo
  // from code does not start a refresh.
  connect(cmbCalendars, &QComboBox::activated, this, &TfrmScenery::cmbCalendarsChange);

  cbIntervalMode = new QCheckBox(QStringLiteral("&Suddividi i dati su più periodi"), tabAdvanced);
  connect(cbIntervalMode, &QCheckBox::clicked, this, &TfrmScenery::cbIntervalModeClick);
  advanced->addWidget(cbIntervalMode);
  pnlIntervalPeriod = new QWidget(tabAdvanced);
  auto* interval = new QFormLayout(pnlIntervalPeriod);
  interval->setContentsMargins(20, 0, 0, 0);
  cmbIntervalPeriods = NewSceneryCombo(pnlIntervalPeriod);
  interval->addRow(QStringLiteral("P&eriodo:"), cmbIntervalPeriods);
  connect(cmbIntervalPeriods, &QComboBox::activated, this, &TfrmScenery::cmbIntervalPeriodsChange);
  advanced->addWidget(pnlIntervalPeriod);

  cbSeasonMode = new QCheckBox(QStringLiteral("Esegui la &query su più periodi"), tabAdvanced);
  connect(cbSeasonMode, &QCheckBox::clicked, this, &TfrmScenery::cbSeasonModeClick);
  advanced->addWidget(cbSeasonMode);
  pnlSeasonMode = new QWidget(tabAdvanced);
  auto* season = new QFormLayout(pnlSeasonMode);
  season->setContentsMargins(20, 0, 0, 0);
  txtSeasonCount = new TSSpinEdit(pnlSeasonMode);
  txtSeasonCount->SetValues(2, 36, 2);
  season->addRow(QStringLiteral("&Iterazioni:"), txtSeasonCount);
  cmbSeasonPeriods = NewSceneryCombo(pnlSeasonMode);
  season->addRow(QStringLiteral("Perio&do:"), cmbSeasonPeriods);
  cbShowSeasonCompareSections = new QCheckBox(QStringLiteral("Visualizza &confronti con periodo principale"), pnlSeasonMode);
  cbPrimarySeasonOnly = new QCheckBox(QStringLiteral("&Applica solo allo scenario primario"), pnlSeasonMode);
  season->addRow(cbShowSeasonCompareSections);
  season->addRow(cbPrimarySeasonOnly);
  advanced->addWidget(pnlSeasonMode);
  advanced->addStretch();

  connect(pcScenery, &QTabWidget::currentChanged, this, [this] { UpdatePageControlHelpContext(pcScenery); });
}

TfrmScenery::~TfrmScenery() = default;

// Without a request the answer is false, so callers that go on to use the request must make sure
// of it themselves.
bool TfrmScenery::IsProtected() {
  const TSRequest* request = Request();
  return request && request->ProtectionKinds.Contains(TSProtectionKind::prkRequestSceneries);
}

void TfrmScenery::NotifyProtection() {
  TSRequest* request = Request();
  const TSCustomFormFile* file = FRequestFrame ? FRequestFrame->GetCustomFormFile() : nullptr;
  if (request && file)
    file->CheckProtection(request, request->ProtectionKinds, TSProtectionKind::prkRequestSceneries, true);
}

// ---- combo boxes of periods ----

TSPeriod* TfrmScenery::GetSelectedPeriod(const QComboBox* AComboBox) {
  // An index of -1 means that nothing is selected and gives null, which CheckData treats as a
  // missing value.
  const int index = AComboBox->currentIndex();
  return index < 0 ? nullptr : static_cast<TSPeriod*>(AComboBox->itemData(index).value<void*>());
}

// Looks for the very same period first and, if allowed, then for the first entry of the same
// scale; this second pass carries a choice over to another calendar. When nothing matches, or the
// period is null, the current index stays as it was. The result tells whether anything is
// selected, not whether the period was found, so a caller that needs the latter must set the index
// to -1 beforehand.
bool TfrmScenery::SelectPeriod(QComboBox* AComboBox, const TSPeriod* APeriod, bool AMatchScale) {
  const auto periodAt = [AComboBox](int AIndex) { return static_cast<TSPeriod*>(AComboBox->itemData(AIndex).value<void*>()); };
  int found = -1;
  for (int i = 0; APeriod && i < AComboBox->count() && found < 0; ++i)
    if (periodAt(i) == APeriod) found = i;
  for (int i = 0; APeriod && AMatchScale && i < AComboBox->count() && found < 0; ++i)
    if (periodAt(i)->PeriodScale == APeriod->PeriodScale) found = i;
  if (found >= 0) AComboBox->setCurrentIndex(found);
  return AComboBox->currentIndex() >= 0;
}

QRadioButton* TfrmScenery::PeriodModeButton(TSPeriodMode AMode) const {
  switch (AMode) {
    case TSPeriodMode::pmSimple: return rbSimplePeriod;
    case TSPeriodMode::pmPrevious: return rbPreviousPeriod;
    case TSPeriodMode::pmLastYear: return rbLastYearPeriod;
    case TSPeriodMode::pmToDate: return rbToDatePeriod;
    case TSPeriodMode::pmCustom: return rbCustomPeriod;
  }
  // Reached for a value outside the enumeration, which is then shown as a single interval.
  return rbSimplePeriod;
}

// ---- opening ----

void TfrmScenery::InternalOpen() {
  // The order below matters: the calendar must be selected before the periods are listed, the
  // period mode before its dependent controls are updated, and the interval before the season list
  // is built.
  TSRequest* request = Request();
  Q_ASSERT(request);  // the request frame opens the dialog only on a request
  TSKernel* kernel = request->GetKernel();
  const bool protectedRequest = IsProtected();
  FIsHistorical = kernel && kernel->IsHistorical();
  const QSignalBlocker calendarsBlocker(cmbCalendars);
  cmbCalendars->clear();
  if (kernel)
    for (TSObject* object : kernel->Calendars) {
      auto* calendar = static_cast<TSCalendar*>(object);
      AddSceneryComboObject(cmbCalendars, calendar->GetDescription(), calendar);
    }
  // Qt selects the first entry when items are added to an empty combo. Going back to -1 keeps that
  // entry from passing for the request's calendar.
  cmbCalendars->setCurrentIndex(-1);
  SelectComboBoxObject(cmbCalendars, request->Calendar);
  EnableControls({lblCalendar, cmbCalendars}, !protectedRequest && cmbCalendars->count() > 0);
  // The null sender marks the opening: a period that cannot be kept then does not uncheck any
  // option, because the request's own values are put in below.
  RefreshPeriods(nullptr);
  pcScenery->setTabVisible(pcScenery->indexOf(tabAdvanced), FIsHistorical);

  SetCheckedSilent(PeriodModeButton(request->PeriodMode), true);
  // This selects the last entry when the to-date mode is checked, so it must run after the mode is
  // set and before the request's own period is selected over it.
  UpdateToDatePeriods();
  SelectPeriod(cmbToDatePeriods, request->ToDatePeriod, false);
  EnableControl(rbSimplePeriod, !protectedRequest);
  // The to-date button is left out because UpdateToDatePeriods has already set it, with a further
  // condition on its list. For a kernel that is not historical, just the single interval can be
  // chosen.
  for (QRadioButton* button : {rbPreviousPeriod, rbLastYearPeriod, rbCustomPeriod})
    EnableControl(button, !protectedRequest && FIsHistorical);

  SetCheckedSilent(request->FilterMode == TSFilterMode::fmSimple ? rbSimpleFilter : rbDoubleFilter, true);
  EnableControls({rbSimpleFilter, rbDoubleFilter}, !protectedRequest);

  if (FIsHistorical) {
    SetCheckedSilent(cbIntervalMode, request->IntervalPeriod != nullptr);
    if (request->IntervalPeriod) SelectPeriod(cmbIntervalPeriods, request->IntervalPeriod, false);
    UpdateIntervalControls();
    // Reads the interval check box and combo set above, because periods of a lower scale than the
    // interval are not offered for the season.
    RefreshSeasonPeriods(nullptr);
    SetCheckedSilent(cbSeasonMode, request->SeasonPeriod != nullptr);
    // The count is shown only together with a season period. Without one the field is left blank,
    // as cbSeasonModeClick leaves it when the mode is switched off.
    if (request->SeasonPeriod) txtSeasonCount->InitValue(request->SeasonCount);
    else txtSeasonCount->clear();
    if (request->SeasonPeriod) SelectPeriod(cmbSeasonPeriods, request->SeasonPeriod, false);
    SetCheckedSilent(cbPrimarySeasonOnly, request->Options.Contains(TSRequestOption::roPrimarySeasonOnly));
    SetCheckedSilent(cbShowSeasonCompareSections,
                     request->Options.Contains(TSRequestOption::roShowSeasonCompareSections));
    UpdateSeasonControls();
  }
  pcScenery->setCurrentIndex(0);
  UpdatePageControlHelpContext(pcScenery);
}

// ---- keeping the controls consistent ----

void TfrmScenery::RefreshPeriods(QObject* ASender) {
  // Rebuilds FPeriods and the combos that depend on it, carrying the earlier selections over by
  // identity or by scale. If a checked option loses its period and a sender is given, the option
  // is switched off through its click handler.
  auto* calendar = static_cast<TSCalendar*>(cmbCalendars->currentIndex() < 0
                                                ? nullptr
                                                : cmbCalendars->itemData(cmbCalendars->currentIndex()).value<void*>());
  // A kernel without calendars lists its periods once, at the opening.
  if (calendar == FCalendar && (FPeriodsListed || cmbCalendars->count() > 0)) return;
  // Set before the listing, so that a kernel without calendars, where the calendar stays null,
  // does not pass the test above a second time.
  FPeriodsListed = true;
  FCalendar = calendar;
  FPeriods.Clear();
  if (const TSKernel* kernel = Request()->GetKernel())
    for (TSObject* object : kernel->ScalePeriods) {
      auto* period = static_cast<TSPeriod*>(object);
      // A period without a calendar belongs to every calendar, so it stays in the list whichever
      // one is chosen.
      if (!period->Calendar || period->Calendar == FCalendar) FPeriods.Add(period);
    }

  // A to-date period compares with a finer one: it must hold one listed before it.
  TSPeriod* toDate = GetSelectedPeriod(cmbToDatePeriods);
  // The selected period was read just above because clearing the combo loses it.
  cmbToDatePeriods->clear();
  // Starts at 1 because the first period has none before it. For i = 2 the entries 0 and 1 are
  // tried, and the break after the first hit keeps the period from being added twice.
  for (int i = 1; i < FPeriods.Count(); ++i) {
    auto* period = static_cast<TSPeriod*>(FPeriods[i]);
    for (int j = 0; j < i; ++j)
      if (period->Includes(static_cast<TSPeriod*>(FPeriods[j]), false)) {
        AddSceneryComboObject(cmbToDatePeriods, period->GetDescription(), period);
        break;
      }
  }
  // SelectPeriod reports any current selection as success, so the entry Qt selected by itself must
  // be dropped first.
  cmbToDatePeriods->setCurrentIndex(-1);
  if (!SelectPeriod(cmbToDatePeriods, toDate, true) && rbToDatePeriod->isChecked() && ASender) {
    // Falls back to the single interval. The handler is called by hand because setChecked does not
    // emit clicked, and without it the to-date and interval controls would keep their old state.
    rbSimplePeriod->setChecked(true);
    rbSimplePeriodClick();
  }

  // Must be read before the clear. The interval combo takes the whole of FPeriods, without the
  // inclusion test of the to-date list.
  TSPeriod* interval = GetSelectedPeriod(cmbIntervalPeriods);
  cmbIntervalPeriods->clear();
  for (TSObject* object : FPeriods)
    AddSceneryComboObject(cmbIntervalPeriods, static_cast<TSPeriod*>(object)->GetDescription(), object);
  cmbIntervalPeriods->setCurrentIndex(-1);
  if (!SelectPeriod(cmbIntervalPeriods, interval, true) && ASender && cbIntervalMode->isChecked()) {
    cbIntervalMode->setChecked(false);
    cbIntervalModeClick();
  }
  // Needed even when the interval survived, since the season combo still lists the old calendar's
  // periods. At the opening InternalOpen does this itself, after it has restored the interval.
  if (ASender == cmbCalendars) RefreshSeasonPeriods(ASender);
}

// Offers the periods whose scale is not below that of the chosen interval: with an interval of
// ordinal 2, ordinals 0 and 1 are dropped and 2 and above stay. Without a checked and selected
// interval the whole of FPeriods is listed. The former season is kept by identity or by scale; if
// that fails and a sender is given, the season mode is switched off.
void TfrmScenery::RefreshSeasonPeriods(QObject* ASender) {
  const TSPeriod* interval = cbIntervalMode->isChecked() ? GetSelectedPeriod(cmbIntervalPeriods) : nullptr;
  TSPeriod* season = GetSelectedPeriod(cmbSeasonPeriods);
  cmbSeasonPeriods->clear();
  for (TSObject* object : FPeriods) {
    auto* period = static_cast<TSPeriod*>(object);
    if (!interval || Ord(period->PeriodScale) >= Ord(interval->PeriodScale))
      AddSceneryComboObject(cmbSeasonPeriods, period->GetDescription(), period);
  }
  cmbSeasonPeriods->setCurrentIndex(-1);
  if (!SelectPeriod(cmbSeasonPeriods, season, true) && ASender && cbSeasonMode->isChecked()) {
    cbSeasonMode->setChecked(false);
    cbSeasonModeClick();
  }
}

void TfrmScenery::UpdateToDatePeriods() {
  // Preselects the last entry while the mode is checked and clears the selection otherwise. An
  // empty list gives 0 - 1 = -1, which is again no selection.
  cmbToDatePeriods->setCurrentIndex(rbToDatePeriod->isChecked() ? cmbToDatePeriods->count() - 1 : -1);
  // The button's own state is settled first, because the label and the combo need both an enabled
  // and a checked button.
  const bool enabled = EnableControl(rbToDatePeriod, !IsProtected() && FIsHistorical && cmbToDatePeriods->count() > 0);
  EnableControls({lblToDatePeriod, cmbToDatePeriods}, enabled && rbToDatePeriod->isChecked());
}

// Sets what is enabled and leaves the check mark alone. Clearing the mark when the period mode
// rules out a split is the task of rbSimplePeriodClick.
void TfrmScenery::UpdateIntervalControls() {
  const bool enabled =
      EnableControl(cbIntervalMode, !IsProtected() && (rbSimplePeriod->isChecked() || rbLastYearPeriod->isChecked()) &&
                                        cmbIntervalPeriods->count() > 0);
  EnableChildControls(pnlIntervalPeriod, enabled && cbIntervalMode->isChecked());
}

// Unlike the interval split, the repetition does not depend on the period mode: it needs an
// unprotected request and at least one period to offer.
void TfrmScenery::UpdateSeasonControls() {
  const bool enabled = EnableControl(cbSeasonMode, !IsProtected() && cmbSeasonPeriods->count() > 0);
  EnableChildControls(pnlSeasonMode, enabled && cbSeasonMode->isChecked());
}

void TfrmScenery::rbSimplePeriodClick() {
  // Runs for each of the five modes, so leaving the to-date mode also clears its combo.
  UpdateToDatePeriods();
  // Only a single interval and the comparison with the previous year can be split.
  if (!rbSimplePeriod->isChecked() && !rbLastYearPeriod->isChecked() && cbIntervalMode->isChecked()) {
    cbIntervalMode->setChecked(false);
    // This handler ends by updating the interval controls and the season list, so the other branch
    // needs just the control update.
    cbIntervalModeClick();
  } else {
    UpdateIntervalControls();
  }
}

// Switching on proposes the request's own scale period and, if the combo still has no selection,
// the last entry. Switching off clears the combo. Both ways the season list is rebuilt, since its
// lower limit has changed.
void TfrmScenery::cbIntervalModeClick() {
  if (cbIntervalMode->isChecked()) {
    if (!SelectPeriod(cmbIntervalPeriods, Request()->GetScalePeriod(), false))
      cmbIntervalPeriods->setCurrentIndex(cmbIntervalPeriods->count() - 1);
  } else {
    cmbIntervalPeriods->setCurrentIndex(-1);
  }
  UpdateIntervalControls();
  RefreshSeasonPeriods(cbIntervalMode);
}

// Starts with two iterations over the last listed period. Switching off blanks both fields, so
// nothing stale shows in the disabled panel.
void TfrmScenery::cbSeasonModeClick() {
  if (cbSeasonMode->isChecked()) {
    txtSeasonCount->InitValue(2);
    cmbSeasonPeriods->setCurrentIndex(cmbSeasonPeriods->count() - 1);
  } else {
    txtSeasonCount->clear();
    cmbSeasonPeriods->setCurrentIndex(-1);
  }
  UpdateSeasonControls();
}

void TfrmScenery::cmbCalendarsChange() { RefreshPeriods(cmbCalendars); }

// Another interval moves the lower limit of the season list and may switch the season mode off.
void TfrmScenery::cmbIntervalPeriodsChange() { RefreshSeasonPeriods(cmbIntervalPeriods); }

// ---- check and apply ----

bool TfrmScenery::CheckData() {
  using enum TSRequestOption;
  // The fields are set to neutral values first, so each early return below leaves null periods and
  // a count of 1 for whatever was not collected.
  const TSRequest* request = Request();
  FCalendar = nullptr;
  FIntervalPeriod = nullptr;
  FSeasonPeriod = nullptr;
  FToDatePeriod = nullptr;
  FSeasonCount = 1;
  // The dialog shows only the season options: the others stay as the request has them.
  FRequestOptions = request->Options & TSRequestOptions{roExtendedMode, roFreeMode, roIgnoreDataRange};
  // Nothing is collected from a protected request; InternalApply makes the same test and writes
  // nothing.
  if (IsProtected()) return true;
  using enum TSPeriodMode;
  // The custom mode is what remains when none of the other four buttons is checked.
  FPeriodMode = rbSimplePeriod->isChecked()     ? pmSimple
                : rbPreviousPeriod->isChecked() ? pmPrevious
                : rbLastYearPeriod->isChecked() ? pmLastYear
                : rbToDatePeriod->isChecked()   ? pmToDate
                                                : pmCustom;
  if (FPeriodMode == pmToDate) {
    FToDatePeriod = GetSelectedPeriod(cmbToDatePeriods);
    if (!FToDatePeriod) {
      NotifyControlMessage(cmbToDatePeriods, SceneryMissingValueMessage);
      return false;
    }
  }
  FFilterMode = rbSimpleFilter->isChecked() ? TSFilterMode::fmSimple : TSFilterMode::fmDouble;
  // The calendar, interval and season controls belong to the advanced tab, which is hidden in this
  // case, so their fields keep the neutral values.
  if (!FIsHistorical) return true;
  FCalendar = cmbCalendars->currentIndex() < 0
                  ? nullptr
                  : static_cast<TSCalendar*>(cmbCalendars->itemData(cmbCalendars->currentIndex()).value<void*>());
  // A missing calendar is an error only if there were some to choose from; a kernel without
  // calendars passes with null.
  if (!FCalendar && cmbCalendars->count() > 0) {
    NotifyControlMessage(cmbCalendars, SceneryMissingValueMessage);
    return false;
  }
  if (cbIntervalMode->isChecked()) {
    FIntervalPeriod = GetSelectedPeriod(cmbIntervalPeriods);
    if (!FIntervalPeriod) {
      NotifyControlMessage(cmbIntervalPeriods, SceneryMissingValueMessage);
      return false;
    }
  }
  if (cbSeasonMode->isChecked()) {
    // The count is narrowed to a signed byte, which holds at most 127.
    FSeasonCount = static_cast<qint8>(txtSeasonCount->AsInteger());
    FSeasonPeriod = GetSelectedPeriod(cmbSeasonPeriods);
    if (!FSeasonPeriod) {
      NotifyControlMessage(cmbSeasonPeriods, SceneryMissingValueMessage);
      return false;
    }
    // Both season flags were masked out of FRequestOptions above and return only here, so
    // switching the season mode off also removes them from the request.
    if (cbPrimarySeasonOnly->isChecked()) FRequestOptions.Include(roPrimarySeasonOnly);
    if (cbShowSeasonCompareSections->isChecked()) FRequestOptions.Include(roShowSeasonCompareSections);
  }
  return true;
}

void TfrmScenery::InternalApply() {
  using enum TSRequestUpdateAction;
  // Cleared before the protection test, because IsChangedFromBackup reports a change as soon as
  // this set holds anything. Each step below adds the actions that its own change calls for.
  FRequestUpdateActions.Clear();
  if (IsProtected()) return;
  TSRequest& request = *Request();
  // Compared first, so that an unchanged calendar does not make the tree views refresh.
  if (FCalendar != request.Calendar) {
    request.Calendar = FCalendar;
    FRequestUpdateActions.Include(ruaTreeViews);
  }
  if (request.UpdateIntervalPeriod(FIntervalPeriod)) FRequestUpdateActions.Include(ruaIntervalMode);
  // With the season mode off the arguments are the neutral 1 and null. The response may not exist
  // yet, so it is tested before its temporal shelves are marked for clearing.
  if (request.UpdateSeasonMode(FSeasonCount, FSeasonPeriod)) {
    if (TSResponse* response = request.GetResponse())
      response->ResponseStates.Include(TSResponseState::rsClearTemporalShelves);
    FRequestUpdateActions.Include(ruaSeasonMode);
  }
  if (request.UpdateRequestMode(FFilterMode, FPeriodMode, FToDatePeriod))
    FRequestUpdateActions |= {ruaPeriodSlideReadOnly, ruaRequestMode, ruaSceneryRadioButtons};
  // Follows the updates of the interval, season and request modes, so the caption is made from the
  // new settings.
  request.UpdateSceneryCaption();
  if (request.Options != FRequestOptions) {
    request.Options = FRequestOptions;
    FRequestUpdateActions.Include(ruaRequestOptions);
  }
  // Runs last, once the calendar, the periods and the options are all in the request.
  if (request.UpdateScalePeriods()) FRequestUpdateActions |= {ruaPeriodSlideScale, ruaPeriodSlideSelections};
}
