// The hook dialog, its hook frames and their reference frames.
#include "designer/hookform.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "formats/customformfile.h"
#include "formats/storedranges.h"
#include "foundation/formatsettings.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "gui/controlhelpers.h"
#include "gui/calendarpopup.h"
#include "gui/guihelpers.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/kernelobject.h"
#include "repository/localization.h"
#include "repository/period.h"

namespace {

constexpr int HookBeginAfterEndEventId = 9809;
constexpr int HookBeginNotAtIntervalEventId = 9828;
constexpr int HookEndNotAtIntervalEventId = 9829;
constexpr int HookReferencesReversedEventId = 9830;

// Qt's own minimum date is 1752; the program's dates go back to 1601.
const QDate HookMinimumDate(1601, 1, 1);
// One millisecond as a fraction of a day, the slack CheckData allows when it compares two dates
// held as floating-point days.
constexpr double HookMillisecond = 1.0 / 86400000.0;

// The date functions a reference offers, in the list's order.
struct TSHookFunctionItem {
  TSDateFunctionKind Kind;
  const char16_t* Caption;
};
constexpr TSHookFunctionItem HookFunctionItems[] = {
    {TSDateFunctionKind::dfkFirstDayOfPeriod, u"Inizio"},
    {TSDateFunctionKind::dfkFirstWeekOfPeriod, u"Inizio prima settimana"},
    {TSDateFunctionKind::dfkLastDayOfPeriod, u"Fine"},
    {TSDateFunctionKind::dfkLastWeekOfPeriod, u"Fine ultima settimana"},
};

// The linear scales, from the day to the year.
constexpr TSPeriodScale HookLinearScales[] = {
    TSPeriodScale::psDay,     TSPeriodScale::psWeek,    TSPeriodScale::ps10Days,  TSPeriodScale::ps15Days,
    TSPeriodScale::psMonth,   TSPeriodScale::ps2Months, TSPeriodScale::ps3Months, TSPeriodScale::ps4Months,
    TSPeriodScale::ps6Months, TSPeriodScale::ps12Months};

int HookLocaleId() { return Product().LocaleID() ? Product().LocaleID() : LocaleItalian; }

// Selects without firing the change handlers. Data that is not in the list makes findData return
// -1, which leaves the combo with no selection.
void SelectHookComboData(QComboBox* ACombo, const QVariant& AData) {
  const QSignalBlocker blocker(ACombo);
  ACombo->setCurrentIndex(ACombo->findData(AData));
}

// The stored pointer has lost its type, so T must be the type whose pointers were added to this
// combo through HookPointerData; a mismatch goes unnoticed. No selection gives nullptr.
template <typename T>
T* HookComboObject(const QComboBox* ACombo) {
  return ACombo->currentIndex() < 0 ? nullptr : static_cast<T*>(ACombo->currentData().value<void*>());
}

// findData matches these entries by address, so a lookup succeeds just for the very object that
// was added, not for an equal copy.
QVariant HookPointerData(const void* AObject) { return QVariant::fromValue(const_cast<void*>(AObject)); }

QDateTimeEdit* NewHookDatePicker(QWidget* AParent, const QString& AName) {
  auto* picker = new QDateTimeEdit(AParent);
  picker->setObjectName(AName);
  SetCalendarPopup(picker);
  picker->setMinimumDate(HookMinimumDate);
  return picker;
}

TSKernelObject* HookKernelObject(const TSRequest* ARequest) {
  const TSQuery* query = ARequest ? ARequest->GetQuery() : nullptr;
  return query ? query->KernelObject : nullptr;
}

TSPeriodScale HookScaleOf(const QComboBox* ACombo) {
  return ACombo->currentIndex() < 0 ? TSPeriodScale::ps12Months : TSPeriodScale(ACombo->currentData().toInt());
}

}  // namespace

// Counts how many periods lie from A to B, negative when B comes first. PeriodsBetween is given
// the earlier date first each time and its count is lowered by one: a count of 3 becomes 2 when A
// is the earlier and 1 - 3 = -2 when B is. Two times on one day give 0 without counting.
int HookLinkedOffset(const TSPeriod& APeriod, TDateTime A, TDateTime B) {
  const int beginMonth = APeriod.GetBeginMonth(), beginOfWeek = APeriod.GetBeginOfWeek();
  if (DateOf(A) == DateOf(B)) return 0;
  if (A < B) return PeriodsBetween(APeriod.PeriodScale, beginMonth, beginOfWeek, A, B) - 1;
  return 1 - PeriodsBetween(APeriod.PeriodScale, beginMonth, beginOfWeek, B, A);
}

// ---- reference frame -----------------------------------------------------------------------

TSHookReferenceFrame::TSHookReferenceFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* grid = new QGridLayout(this);
  rbDefault = new QRadioButton(QStringLiteral("Pre&definito"), this);
  cmbHookDay = new QComboBox(this);
  rbParametric = new QRadioButton(QStringLiteral("Param&etrico"), this);
  cmbParametric = new QComboBox(this);
  cmbFunctionPeriodScale = new QComboBox(this);
  dtpFixedDate = NewHookDatePicker(this, QStringLiteral("dtpFixedDate"));
  dtpFixedDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  cbOffset = new QCheckBox(QStringLiteral("&Applica scostamento"), this);
  lblOffset = new QLabel(QStringLiteral("&Scostamento:"), this);
  txtOffset = new QSpinBox(this);
  txtOffset->setRange(-MaxHookOffset, MaxHookOffset);
  lblOffset->setBuddy(txtOffset);
  lblPeriod = new QLabel(QStringLiteral("Peri&odo:"), this);
  cmbOffsetPeriodScale = new QComboBox(this);
  lblPeriod->setBuddy(cmbOffsetPeriodScale);
  grid->addWidget(rbDefault, 0, 0);
  grid->addWidget(cmbHookDay, 0, 1, 1, 2);
  grid->addWidget(rbParametric, 1, 0);
  grid->addWidget(cmbParametric, 1, 1);
  grid->addWidget(cmbFunctionPeriodScale, 1, 2);
  // The date picker sits in the same cell as the period combo; UpdateReferenceControls shows one
  // of the two and hides the other.
  grid->addWidget(dtpFixedDate, 1, 2);
  grid->addWidget(cbOffset, 2, 0, 1, 3);
  grid->addWidget(lblOffset, 3, 0);
  grid->addWidget(txtOffset, 3, 1);
  grid->addWidget(lblPeriod, 4, 0);
  grid->addWidget(cmbOffsetPeriodScale, 4, 1);
  grid->setRowStretch(5, 1);

  for (const TSHookFunctionItem& item : HookFunctionItems)
    cmbParametric->addItem(QString::fromUtf16(item.Caption), int(Ord(item.Kind)));
  // Has to stay the last entry: Link finds the fixed date by count() - 1.
  cmbParametric->addItem(QStringLiteral("Giorno specifico"), HookFixedDateItem);
  const int locale = HookLocaleId();
  for (TSPeriodScale scale : HookLinearScales) {
    const QString caption = GetPeriodScaleCaption(locale, scale, false);
    cmbFunctionPeriodScale->addItem(Capitalize(JoinWords(caption, QStringLiteral("Corrente"), locale), true),
                                    int(Ord(scale)));
    cmbOffsetPeriodScale->addItem(caption, int(Ord(scale)));
  }
  // The day starts at the clock's date, and UpdateReferenceControls never changes it, so a picked
  // day outlives a switch to another kind and back.
  dtpFixedDate->setDate(ToQDate(ClockDate()));

  // clicked comes from the user alone, not from setChecked, whereas currentIndexChanged also fires
  // for changes made in code; that is why the code that sets these combos blocks their signals
  // first.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbDefault, rbParametric, cbOffset})
    connect(button, &QAbstractButton::clicked, this, [this] { UpdateReferenceControls(); });
  for (QComboBox* combo : {cmbParametric, cmbFunctionPeriodScale})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateReferenceControls(); });
}

void TSHookReferenceFrame::SetFirstDayOfWeek(int ABeginOfWeek) {
  if (ABeginOfWeek >= 1 && ABeginOfWeek <= 7) dtpFixedDate->calendarWidget()->setFirstDayOfWeek(Qt::DayOfWeek(ABeginOfWeek));
}

// Switching off wipes the shown choices, so switching on again starts from the defaults set in
// UpdateReferenceControls, not from the linked reference.
void TSHookReferenceFrame::SetIsActive(bool AValue) {
  FIsActive = AValue;
  UpdateReferenceControls();
}

// Fills the frame from the reference but writes nothing to it; that is left to Apply. The hook
// days are listed either way, while the reference's own values are shown only for an active frame.
void TSHookReferenceFrame::Link(TSHookReference* AHookReference, bool ACanModify, bool AIsActive) {
  fHookReference = AHookReference;
  FCanModify = ACanModify;
  FIsActive = AIsActive;
  {
    const QSignalBlocker blocker(cmbHookDay);
    cmbHookDay->clear();
    const TSHook* hook = AHookReference ? AHookReference->GetHook() : nullptr;
    const TSRequest* request = hook ? hook->GetRequest() : nullptr;
    const TSKernel* kernel = request ? request->GetKernel() : nullptr;
    QList<std::pair<QString, TSHookDay*>> days;
    if (kernel)
      for (TSObject* item : kernel->HookDays) {
        auto* day = static_cast<TSHookDay*>(item);
        days.append({day->GetDescription(), day});
      }
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first.localeAwareCompare(b.first) < 0; });
    for (const auto& [caption, day] : days) cmbHookDay->addItem(caption, HookPointerData(day));
    // Qt selects the first entry added to an empty combo. Undoing that lets
    // UpdateReferenceControls see that no day has been chosen and put in the default.
    cmbHookDay->setCurrentIndex(-1);
  }
  if (AIsActive && AHookReference) {
    // With the handlers silent the controls can pass through half-set states; the call at the end
    // of the method then brings them into line once.
    const QSignalBlocker b1(rbDefault), b2(rbParametric), b3(cbOffset), b4(cmbParametric), b5(cmbFunctionPeriodScale);
    switch (AHookReference->Kind) {
      case TSHookReferenceKind::hrkFixed:
        rbParametric->setChecked(true);
        cmbParametric->setCurrentIndex(cmbParametric->count() - 1);
        dtpFixedDate->setDate(ToQDate(AHookReference->FixedDate));
        break;
      case TSHookReferenceKind::hrkFunction:
        rbParametric->setChecked(true);
        cmbParametric->setCurrentIndex(cmbParametric->findData(int(Ord(AHookReference->DateFunctionKind))));
        cmbFunctionPeriodScale->setCurrentIndex(cmbFunctionPeriodScale->findData(int(Ord(AHookReference->FunctionPeriodScale))));
        break;
      case TSHookReferenceKind::hrkHookDay:
        rbDefault->setChecked(true);
        // A hook day missing from the list leaves no selection, and the refresh below then looks
        // for today's system day instead.
        SelectHookComboData(cmbHookDay, HookPointerData(AHookReference->HookDay));
        break;
    }
    cbOffset->setChecked(AHookReference->Offset != 0);
    if (AHookReference->Offset != 0) {
      txtOffset->setValue(AHookReference->Offset);
      // Marks the offset as a real value. Without it the refresh at the end would take the box as
      // freshly ticked and put a loaded offset of 3 back to 0.
      FOffsetShown = true;
      SelectHookComboData(cmbOffsetPeriodScale, int(Ord(AHookReference->OffsetPeriodScale)));
    }
  }
  UpdateReferenceControls();
}

// Writes the chosen kind and only the fields that go with it; the reference's other fields are
// left untouched.
void TSHookReferenceFrame::Apply() {
  if (!fHookReference) return;
  if (rbDefault->isChecked()) {
    fHookReference->Kind = TSHookReferenceKind::hrkHookDay;
    fHookReference->HookDay = HookComboObject<TSHookDay>(cmbHookDay);
  } else if (cmbParametric->currentData().toInt() == HookFixedDateItem) {
    fHookReference->Kind = TSHookReferenceKind::hrkFixed;
    fHookReference->FixedDate = FromQDate(dtpFixedDate->date());
  } else {
    fHookReference->Kind = TSHookReferenceKind::hrkFunction;
    fHookReference->DateFunctionKind = TSDateFunctionKind(cmbParametric->currentData().toInt());
    fHookReference->FunctionPeriodScale = HookScaleOf(cmbFunctionPeriodScale);
  }
  if (cbOffset->isChecked()) {
    fHookReference->Offset = txtOffset->value();
    fHookReference->OffsetPeriodScale = HookScaleOf(cmbOffsetPeriodScale);
  } else {
    fHookReference->Offset = 0;
  }
}

// Derives the whole frame from the radio buttons, the offset box, FIsActive and FCanModify: first
// it clears what the choice rules out and fills empty choices with defaults, then it enables and
// shows. It can be called repeatedly, since a choice that still applies is kept. The blockers stop
// the combos from calling it again from within.
void TSHookReferenceFrame::UpdateReferenceControls() {
  const QSignalBlocker b1(rbDefault), b2(cbOffset), b3(cmbParametric), b4(cmbFunctionPeriodScale), b5(cmbHookDay),
      b6(cmbOffsetPeriodScale);
  const auto clearOffset = [this] {
    cbOffset->setChecked(false);
    // clear() empties the text of the spin box but leaves no "empty" value to ask for, so
    // FOffsetShown keeps track of whether a number is on show.
    txtOffset->clear();
    FOffsetShown = false;
    cmbOffsetPeriodScale->setCurrentIndex(-1);
  };
  if (FIsActive) {
    if (rbDefault->isChecked()) {
      // An existing choice is kept; otherwise today's system hook day is looked up, for which the
      // chain from hook to datamart must be complete. A gap in it leaves the combo empty.
      if (cmbHookDay->currentIndex() < 0) {
        const TSHook* hook = fHookReference ? fHookReference->GetHook() : nullptr;
        TSKernelObject* object = HookKernelObject(hook ? hook->GetRequest() : nullptr);
        TSDatamart* datamart = object ? object->GetDatamart() : nullptr;
        if (datamart) cmbHookDay->setCurrentIndex(cmbHookDay->findData(HookPointerData(datamart->AcquireSystemObject(TSSystemObjectKind::sokTodayHookDay))));
      }
      // Choices of the other kind are dropped, so going back to it starts again from the first
      // function and ps12Months.
      cmbParametric->setCurrentIndex(-1);
      cmbFunctionPeriodScale->setCurrentIndex(-1);
    } else {
      cmbHookDay->setCurrentIndex(-1);
      if (cmbParametric->currentIndex() < 0) cmbParametric->setCurrentIndex(0);
      if (cmbParametric->currentData().toInt() != HookFixedDateItem && cmbFunctionPeriodScale->currentIndex() < 0)
        cmbFunctionPeriodScale->setCurrentIndex(cmbFunctionPeriodScale->findData(int(Ord(TSPeriodScale::ps12Months))));
    }
    if (cbOffset->isChecked()) {
      // 0 goes in only when the box has just been ticked; on later refreshes the number typed
      // stays.
      if (!FOffsetShown) {
        txtOffset->setValue(0);
        FOffsetShown = true;
      }
      if (cmbOffsetPeriodScale->currentIndex() < 0)
        cmbOffsetPeriodScale->setCurrentIndex(cmbOffsetPeriodScale->findData(int(Ord(TSPeriodScale::ps12Months))));
    } else {
      clearOffset();
    }
  } else {
    // The default button is checked even while inactive, so that the next activation begins with
    // the hook day and not with whatever was last in use.
    rbDefault->setChecked(true);
    cmbHookDay->setCurrentIndex(-1);
    cmbParametric->setCurrentIndex(-1);
    cmbFunctionPeriodScale->setCurrentIndex(-1);
    clearOffset();
  }
  for (QWidget* control : std::initializer_list<QWidget*>{rbDefault, rbParametric, cbOffset}) control->setEnabled(FIsActive);
  cmbHookDay->setEnabled(FCanModify && FIsActive && rbDefault->isChecked());
  const bool parametric = FCanModify && FIsActive && rbParametric->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{cmbParametric, dtpFixedDate, cmbFunctionPeriodScale})
    control->setEnabled(parametric);
  const bool offset = FCanModify && FIsActive && cbOffset->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{lblOffset, txtOffset, lblPeriod, cmbOffsetPeriodScale})
    control->setEnabled(offset);
  // No selection yields an invalid variant, whose toInt() is 0; the index test keeps that from
  // counting as the fixed-date entry.
  const bool fixed = cmbParametric->currentData().toInt() == HookFixedDateItem && cmbParametric->currentIndex() >= 0;
  dtpFixedDate->setVisible(fixed);
  cmbFunctionPeriodScale->setVisible(!fixed);
}

// ---- hook frame ----------------------------------------------------------------------------

TSHookFrame::TSHookFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* layout = new QVBoxLayout(this);
  gbSelection = new QGroupBox(QStringLiteral(" Selezione "), this);
  auto* grid = new QGridLayout(gbSelection);
  // Radio buttons exclude one another within one parent: these three share the group box, while
  // each reference frame's pair has the frame as parent, so the choices do not disturb each other.
  rbManual = new QRadioButton(QStringLiteral("&Manuale"), gbSelection);
  lblSelectionBeginDateTime = new QLabel(QStringLiteral("&Inizio:"), gbSelection);
  dtpSelectionBeginDateTime = NewHookDatePicker(gbSelection, QStringLiteral("dtpSelectionBeginDateTime"));
  lblSelectionBeginDateTime->setBuddy(dtpSelectionBeginDateTime);
  lblSelectionEndDateTime = new QLabel(QStringLiteral("&Fine:"), gbSelection);
  dtpSelectionEndDateTime = NewHookDatePicker(gbSelection, QStringLiteral("dtpSelectionEndDateTime"));
  lblSelectionEndDateTime->setBuddy(dtpSelectionEndDateTime);
  cbProtectSelection = new QCheckBox(QStringLiteral("Prote&ggi selezione"), gbSelection);
  rbLinked = new QRadioButton(QStringLiteral("&Relativa al riferimento"), gbSelection);
  rbParametric = new QRadioButton(QStringLiteral("&Parametrica"), gbSelection);
  lblParametricPeriod0 = new QLabel(QStringLiteral("Da ini&zio:"), gbSelection);
  cmbParametricPeriod0 = new QComboBox(gbSelection);
  lblParametricPeriod0->setBuddy(cmbParametricPeriod0);
  lblParametricPeriod1 = new QLabel(QStringLiteral("A fi&ne:"), gbSelection);
  cmbParametricPeriod1 = new QComboBox(gbSelection);
  lblParametricPeriod1->setBuddy(cmbParametricPeriod1);
  grid->addWidget(rbManual, 0, 0, 1, 4);
  grid->addWidget(lblSelectionBeginDateTime, 1, 0);
  grid->addWidget(dtpSelectionBeginDateTime, 1, 1);
  grid->addWidget(lblSelectionEndDateTime, 1, 2);
  grid->addWidget(dtpSelectionEndDateTime, 1, 3);
  grid->addWidget(cbProtectSelection, 2, 1, 1, 3);
  grid->addWidget(rbLinked, 3, 0, 1, 4);
  grid->addWidget(rbParametric, 4, 0, 1, 4);
  grid->addWidget(lblParametricPeriod0, 5, 0);
  grid->addWidget(cmbParametricPeriod0, 5, 1);
  grid->addWidget(lblParametricPeriod1, 5, 2);
  grid->addWidget(cmbParametricPeriod1, 5, 3);
  cbDistinctHookReferences =
      new QCheckBox(QStringLiteral("&Utilizza riferimenti distinti per inizio e fine selezione "), this);
  pcHookReferences = new QTabWidget(this);
  frameBeginHookReference = new TSHookReferenceFrame(pcHookReferences);
  frameEndHookReference = new TSHookReferenceFrame(pcHookReferences);
  pcHookReferences->addTab(frameBeginHookReference, QStringLiteral("Riferimento inizio"));
  pcHookReferences->addTab(frameEndHookReference, QStringLiteral("Riferimento fine"));
  pcHookReferences->setCurrentIndex(0);
  layout->addWidget(gbSelection);
  layout->addWidget(cbDistinctHookReferences);
  layout->addWidget(pcHookReferences);
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{rbManual, rbLinked, rbParametric, cbDistinctHookReferences})
    connect(button, &QAbstractButton::clicked, this, [this] { UpdateHookControls(); });
  connect(cmbParametricPeriod0, &QComboBox::currentIndexChanged, this, [this] { cmbParametricPeriodChange(cmbParametricPeriod0); });
  connect(cmbParametricPeriod1, &QComboBox::currentIndexChanged, this, [this] { cmbParametricPeriodChange(cmbParametricPeriod1); });
}

void TSHookFrame::cmbParametricPeriodChange(QComboBox* ASender) {
  // In these two modes both ends use the same period, so a change in one combo is copied to the
  // other; in other modes the two are independent.
  if (!FRequest || (FRequest->PeriodMode != TSPeriodMode::pmPrevious && FRequest->PeriodMode != TSPeriodMode::pmToDate)) return;
  QComboBox* other = ASender == cmbParametricPeriod0 ? cmbParametricPeriod1 : cmbParametricPeriod0;
  const QSignalBlocker blocker(other);
  // The index can be carried over because Link fills both combos from ScalePeriods in the same
  // order. The blocker keeps the copy from bouncing back.
  other->setCurrentIndex(ASender->currentIndex());
}

// Loads the frame from the request's hook for one scenery. ARequest must not be null, and it is
// stored first because the combo handlers and UpdateHookControls read FRequest. The closing call
// to UpdateHookControls relies on the radio buttons, periods and references being set by then.
void TSHookFrame::Link(TSRequest* ARequest, TSSceneryKind ASceneryKind) {
  FRequest = ARequest;
  FSceneryKind = ASceneryKind;
  fHook = ARequest->Hook(Ord(ASceneryKind));
  FCanModify = !ARequest->ProtectionKinds.Contains(TSProtectionKind::prkRequestTime);

  const TFormatSettings& settings = Product().FormatSettings;
  QString format = DatePickerFormat(settings);
  const TSKernel* kernel = ARequest->GetKernel();
  if (kernel && kernel->HasTimePart) {
    QString time = settings.LongTimeFormat;
    // The settings write minutes as n, Qt as m. With no AM and PM strings "hh:nn:ss" becomes
    // "hh:mm:ss" and then "HH:mm:ss", Qt's 24-hour form.
    time.replace(u'n', u'm');
    format += u' ' + time;
    if (settings.TimeAMString.isEmpty() && settings.TimePMString.isEmpty()) format.replace(u'h', u'H');
  }
  TSKernelObject* object = HookKernelObject(ARequest);
  const TSDatamart* datamart = object ? object->GetDatamart() : nullptr;
  const int beginOfWeek = datamart && datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
  for (QDateTimeEdit* picker : {dtpSelectionBeginDateTime, dtpSelectionEndDateTime}) {
    picker->setDisplayFormat(format);
    // The clamp keeps the cast to Qt::DayOfWeek within its values: 0 becomes Monday, 9 Sunday. The
    // reference frames skip such values instead.
    picker->calendarWidget()->setFirstDayOfWeek(Qt::DayOfWeek(std::clamp(beginOfWeek, 1, 7)));
  }
  for (TSHookReferenceFrame* frame : {frameBeginHookReference, frameEndHookReference}) frame->SetFirstDayOfWeek(beginOfWeek);

  for (QComboBox* combo : {cmbParametricPeriod0, cmbParametricPeriod1}) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (TSObject* item : ARequest->ScalePeriods) {
      auto* period = static_cast<TSPeriod*>(item);
      combo->addItem(period->GetDescription(), HookPointerData(period));
    }
    combo->setCurrentIndex(-1);
  }

  const TSScenery* scenery = ARequest->Scenery(ASceneryKind);
  const TSTimeSet* timeSet = scenery ? scenery->TimeSet.get() : nullptr;
  TDateTime begin = 0, end = 0;
  if (timeSet && timeSet->Flags.Contains(TSTimeSetFlag::tsfSelected)) {
    begin = timeSet->SelectionBeginDateTime();
    end = timeSet->SelectionEndDateTime();
  } else {
    const TDateTime minimum = FromQDate(HookMinimumDate);
    const TSDataRange* range = object ? object->GetDataRange() : nullptr;
    // The pickers cannot hold a day before 1601, so the minimum stands in for an earlier or a
    // missing range. EndOfDayTime is added to the end so that its whole day is taken in; CheckData
    // asks for the same when an interval applies.
    begin = std::max(minimum, range ? range->BeginDate : minimum);
    end = std::max(minimum, range ? range->EndDate : minimum) + EndOfDayTime;
  }
  dtpSelectionBeginDateTime->setDateTime(ToQDateTime(begin));
  dtpSelectionEndDateTime->setDateTime(ToQDateTime(end));

  SetCheckedSilent(cbProtectSelection, fHook->Options.Contains(TSHookOption::hoProtectSelection));
  SetCheckedSilent(fHook->Kind == TSHookKind::hkManual   ? rbManual
                   : fHook->Kind == TSHookKind::hkLinked ? rbLinked
                                                         : rbParametric,
                   true);
  for (int i = 0; i < 2; ++i)
    if (fHook->ParametricPeriods[std::size_t(i)])
      SelectHookComboData(i == 0 ? cmbParametricPeriod0 : cmbParametricPeriod1,
                          HookPointerData(fHook->ParametricPeriods[std::size_t(i)]));
  // The box is worked out from the references: it is ticked when the two differ, so two separately
  // entered but equal references come back as one.
  SetCheckedSilent(cbDistinctHookReferences,
                   fHook->Kind != TSHookKind::hkManual && !fHook->HookReferences[0]->IsEqual(fHook->HookReferences[1].get()));
  const bool active = fHook->Kind != TSHookKind::hkManual;
  frameBeginHookReference->Link(fHook->HookReferences[0].get(), FCanModify, active);
  frameEndHookReference->Link(fHook->HookReferences[1].get(), FCanModify, active);
  UpdateHookControls();
}

// Brings the frame in line with the chosen kind: the date and period controls are enabled only
// under their own radio button, and SetIsActive makes the references active for linked and
// parametric hooks alone.
void TSHookFrame::UpdateHookControls() {
  const bool distinct = cbDistinctHookReferences->isChecked();
  pcHookReferences->setTabText(0, distinct ? QStringLiteral("Riferimento inizio") : QStringLiteral("Riferimento"));
  pcHookReferences->setTabVisible(1, distinct);
  const bool manual = rbManual->isChecked();
  rbManual->setEnabled(FCanModify);
  for (QWidget* control : std::initializer_list<QWidget*>{lblSelectionBeginDateTime, dtpSelectionBeginDateTime,
                                                          lblSelectionEndDateTime, dtpSelectionEndDateTime, cbProtectSelection})
    control->setEnabled(manual && FCanModify);
  rbLinked->setEnabled(FCanModify);
  rbParametric->setEnabled(FCanModify);
  const bool parametric = rbParametric->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{lblParametricPeriod0, cmbParametricPeriod0,
                                                          lblParametricPeriod1, cmbParametricPeriod1})
    control->setEnabled(parametric && FCanModify);
  for (QComboBox* combo : {cmbParametricPeriod0, cmbParametricPeriod1}) {
    const QSignalBlocker blocker(combo);
    if (!parametric) {
      combo->setCurrentIndex(-1);
    } else if (combo->currentIndex() < 0) {
      // An empty combo starts at the request's scale period, or at the first entry when that
      // period is not listed.
      const int index = FRequest ? combo->findData(HookPointerData(FRequest->GetScalePeriod())) : -1;
      combo->setCurrentIndex(index >= 0 ? index : 0);
    }
  }
  cbDistinctHookReferences->setEnabled(FCanModify && !manual);
  frameBeginHookReference->SetIsActive(!manual);
  frameEndHookReference->SetIsActive(!manual);
}

// Checks the input and, in the same pass, writes it to the hook. A wrong manual selection is
// refused before the hook is touched; from Clear() on, a false return leaves it already rewritten,
// which is why InternalOpen must have called BackupObject first.
bool TSHookFrame::CheckData() {
  // The primary selection as it stands before this hook is rewritten: a time set under a
  // manual hook reads its dates from the hook.
  const TSTimeSet* primary = FRequest->PrimaryScenery() ? FRequest->PrimaryScenery()->TimeSet.get() : nullptr;
  const bool selected = primary && primary->Flags.Contains(TSTimeSetFlag::tsfSelected);
  const TDateTime selectionBegin = selected ? primary->SelectionBeginDate() : NullDateTime;
  const TDateTime selectionEnd = selected ? primary->SelectionEndDate() : NullDateTime;
  const TDateTime t1 = FromQDateTime(dtpSelectionBeginDateTime->dateTime());
  const TDateTime t2 = FromQDateTime(dtpSelectionEndDateTime->dateTime());
  if (rbManual->isChecked()) {
    if (t1 > t2) {
      NotifyControlMessage(dtpSelectionBeginDateTime, HookBeginAfterEndEventId);
      return false;
    }
    // With a monthly interval the begin must be midnight of the 1st and the end the last second of
    // a month's last day. A begin of 5 March is four days after 1 March, far beyond the tolerance,
    // and is refused.
    if (const TSPeriod* interval = FRequest->IntervalPeriod) {
      const int beginMonth = interval->GetBeginMonth(), beginOfWeek = interval->GetBeginOfWeek();
      const TDateTime first = DateOf(FirstDateOfPeriod(DateOf(t1), interval->PeriodScale, beginMonth, beginOfWeek));
      if (std::abs(t1 - first) > HookMillisecond) {
        NotifyControlMessage(dtpSelectionBeginDateTime, HookBeginNotAtIntervalEventId);
        return false;
      }
      // The last second of the period; the SQL reads up to the next period's first instant.
      const TDateTime last =
          DateOf(LastDateOfPeriod(DateOf(t2), interval->PeriodScale, beginMonth, beginOfWeek)) + EndOfDayTime;
      if (std::abs(t2 - last) > HookMillisecond) {
        NotifyControlMessage(dtpSelectionEndDateTime, HookEndNotAtIntervalEventId);
        return false;
      }
    }
  }
  fHook->Clear();
  if (rbManual->isChecked()) {
    fHook->Kind = TSHookKind::hkManual;
    fHook->SelectionBeginDateTime = t1;
    fHook->SelectionEndDateTime = t2;
    if (cbProtectSelection->isChecked()) fHook->Options.Include(TSHookOption::hoProtectSelection);
    return true;
  }
  fHook->Kind = rbLinked->isChecked() ? TSHookKind::hkLinked : TSHookKind::hkParametric;
  frameBeginHookReference->Apply();
  // Both references must be complete before the loop below asks each for its date, so a single
  // shared reference is copied to the second slot. Link later finds the two equal and leaves the
  // box unticked.
  if (cbDistinctHookReferences->isChecked()) frameEndHookReference->Apply();
  else fHook->HookReferences[1]->Assign(fHook->HookReferences[0].get());
  TDateTime dates[2];
  for (int i = 0; i < 2; ++i)
    if (!fHook->HookReferences[std::size_t(i)]->GetHookDate(dates[i])) return false;
  if (dates[0] > dates[1]) {
    ShowEventMessage(HookReferencesReversedEventId, {}, false);
    return false;
  }
  if (fHook->Kind == TSHookKind::hkLinked) {
    TSPeriod* period = FRequest->GetScalePeriod();
    // Without a selection there is no distance to keep: the hook selects the references'
    // own periods instead of distances from a zero date.
    if (period && selected) {
      // Each offset runs from the reference's date to the selection's bound. If PeriodsBetween
      // counts 3 monthly periods from a selection begin of 1 March to a reference date of 15 May,
      // the offset is 1 - 3 = -2.
      fHook->LinkedOffsets[0] = HookLinkedOffset(*period, dates[0], selectionBegin);
      fHook->LinkedOffsets[1] = HookLinkedOffset(*period, dates[1], selectionEnd);
    } else {
      fHook->LinkedOffsets = {0, 0};
    }
    fHook->LinkedPeriod = period;
  } else {
    fHook->ParametricPeriods[0] = HookComboObject<TSPeriod>(cmbParametricPeriod0);
    fHook->ParametricPeriods[1] = HookComboObject<TSPeriod>(cmbParametricPeriod1);
  }
  // begin and end are thrown away: the call is a last test that the finished hook yields a
  // selection for this request.
  TDateTime begin = 0, end = 0;
  return FRequest->GetHookSelectionDates(fHook, begin, end);
}

// ---- dialog --------------------------------------------------------------------------------

TfrmHook::TfrmHook(QWidget* AParent) : TfrmRequestFrameForm(AParent) {
  setWindowTitle(QStringLiteral("Parametri barra del tempo"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  pcHook = new QTabWidget(ClientArea());
  tabPrimaryHook = new QWidget(pcHook);
  tabSecondaryHook = new QWidget(pcHook);
  framePrimaryHook = new TSHookFrame(tabPrimaryHook);
  frameSecondaryHook = new TSHookFrame(tabSecondaryHook);
  for (auto [tab, frame] : {std::pair{tabPrimaryHook, framePrimaryHook}, std::pair{tabSecondaryHook, frameSecondaryHook}}) {
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(frame);
  }
  pcHook->addTab(tabPrimaryHook, QStringLiteral("Scenario principale"));
  pcHook->addTab(tabSecondaryHook, QStringLiteral("Scenario secondario"));
  layout->addWidget(pcHook);
}

void TfrmHook::InternalOpen() {
  TSRequest* request = Request();
  if (!request) return;
  // A second hook counts only in the custom period mode; otherwise its frame is not linked and
  // CheckData passes over it.
  FHasSecondaryHook = request->PeriodMode == TSPeriodMode::pmCustom;
  framePrimaryHook->Link(request, TSSceneryKind::scPrimary);
  // Link only reads the hook, so the backup taken after it still holds the original state. It has
  // to come before CheckData, which overwrites the hook.
  BackupObject(request->Hook(0));
  if (FHasSecondaryHook) {
    frameSecondaryHook->Link(request, TSSceneryKind::scSecondary);
    BackupObject(request->Hook(1));
  }
  pcHook->setTabVisible(1, FHasSecondaryHook);
  pcHook->setCurrentIndex(0);
}

// The primary frame goes first, and a failure there ends the check before the secondary hook is
// touched. The secondary frame is asked only if it was linked, as its CheckData dereferences the
// request.
bool TfrmHook::CheckData() {
  if (!framePrimaryHook->CheckData()) return false;
  return !FHasSecondaryHook || frameSecondaryHook->CheckData();
}

// The hooks already hold the new values, written by CheckData, so what remains is to have the
// request apply them and to list the update actions that follow from it.
void TfrmHook::InternalApply() {
  if (TSRequest* request = Request()) request->ApplyHooks(true);
  using enum TSRequestUpdateAction;
  FRequestUpdateActions = {ruaPeriodSlideImage, ruaPeriodSlideReadOnly, ruaPeriodSlideScale, ruaPeriodSlideSelections,
                           ruaSceneryRadioButtons};
}

// Tests the same protection kind that Link turns into FCanModify, so dialog and frames agree on
// when the hook is locked.
bool TfrmHook::IsProtected() {
  const TSRequest* request = Request();
  return request && request->ProtectionKinds.Contains(TSProtectionKind::prkRequestTime);
}

void TfrmHook::NotifyProtection() {
  TSRequest* request = Request();
  const TSCustomFormFile* file = FRequestFrame ? FRequestFrame->GetCustomFormFile() : nullptr;
  if (request && file) file->CheckProtection(request, request->ProtectionKinds, TSProtectionKind::prkRequestTime, true);
}
