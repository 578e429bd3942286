// The alarm dialog of a quantity column of a response sheet.
#include "dialogs/alarmoptionform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "designer/responsesheetframe.h"
#include "dialogs/gridcellstyleform.h"
#include "formats/leveloption.h"
#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/controlhelpers.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "query/column.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/measure.h"

namespace {

// Loads the four alarm thresholds of a quantity column into rows of controls, checks what was
// typed and writes it back into the column's TSAlarmOption. InternalOpenAlarmOption has to run
// first: it sets the pointers, the row kind and the percentage flag that the other methods read.
// After that CheckData guards the limits, InternalApply stores them, and PrepareApplication passes
// the change on to the column and the sheet. The cell styles take another path: a TSAlarmSampleBox
// asks the form for its style when it paints and, on a click, has the form open the cell style
// dialog on that same object.
struct TSAlarmRowText {
  // The key to the row's threshold in TSAlarmOption and to its style in the sheet style; neither
  // is looked up by the row's position.
  TSAlarmKind AlarmKind;
  const char* Name;  // the controls' names without their prefixes
  // The digit after the ampersand is the check box's shortcut: "&1° soglia:" answers to Alt+1.
  const char16_t* Caption;
  // Only a starting choice: opening the dialog on an alarm option selects the stored operator
  // instead.
  TSAlarmOperator InitialOperator;
};

// Top to bottom; a sample's tag is its alarm kind's ordinal (pbHighHigh 4 .. pbLowLow 1).
constexpr TSAlarmRowText AlarmRowTexts[] = {
    {TSAlarmKind::akHighHigh, "HighHigh", u"&1° soglia:", TSAlarmOperator::aoGreater},
    {TSAlarmKind::akHigh, "High", u"&2° soglia:", TSAlarmOperator::aoGreater},
    {TSAlarmKind::akLow, "Low", u"&3° soglia:", TSAlarmOperator::aoSmaller},
    {TSAlarmKind::akLowLow, "LowLow", u"&4° soglia:", TSAlarmOperator::aoSmaller},
};

// The combo boxes list the operators in this order. The ordinal travels as the item's data, so
// reordering the lines does not change what is stored.
constexpr std::pair<TSAlarmOperator, const char16_t*> AlarmOperatorTexts[] = {
    {TSAlarmOperator::aoGreater, u"Maggiore di"},
    {TSAlarmOperator::aoGreaterOrEqual, u"Maggiore o uguale a"},
    {TSAlarmOperator::aoSmaller, u"Minore di"},
    {TSAlarmOperator::aoSmallerOrEqual, u"Minore o uguale a"},
};

// Joins prefix, name and suffix: "txt", "HighHigh" and "Limit" give txtHighHighLimit, the name of
// the member that will point to the control. The control comes back with its own type, so it can
// be created, named and assigned in one expression.
template <class TWidget>
TWidget* NamedAlarmControl(TWidget* AWidget, const char* APrefix, const char* AName, const char* ASuffix = "") {
  AWidget->setObjectName(QLatin1String(APrefix) + QLatin1String(AName) + QLatin1String(ASuffix));
  return AWidget;
}

// Looks the item up by its data, not its position. An operator missing from the list gives -1,
// which leaves the combo box without a selection.
void SelectAlarmOperator(QComboBox* ACombo, TSAlarmOperator AOperator) {
  ACombo->setCurrentIndex(ACombo->findData(Ord(AOperator)));
}

}  // namespace

// The box keeps a plain pointer to the form and reads style and edit mode through it at each paint
// and click, so it must not outlive the form.
TSAlarmSampleBox::TSAlarmSampleBox(TfrmAlarmOption* AForm, TSAlarmKind AAlarmKind, QWidget* AParent)
    : QWidget(AParent), FForm(AForm), FAlarmKind(AAlarmKind) {
  setProperty("tag", Ord(AAlarmKind));
  setMinimumSize(48, 18);
}

// The style is asked for at each paint and not kept, so a changed style shows at the next repaint.
// Without a sheet style nothing is drawn.
void TSAlarmSampleBox::paintEvent(QPaintEvent* AEvent) {
  Q_UNUSED(AEvent);
  const TSGridCellStyle* style = FForm->AlarmGridCellStyle(FAlarmKind);
  if (!style) return;
  QPainter painter(this);
  // A style with a painter draws its own background; one without is filled with its flat
  // background colour.
  if (const TSGridCellPainter* cellPainter = style->Painter())
    cellPainter->PaintBackGround(painter, rect(), nullptr, false, false, false, false);
  else
    painter.fillRect(rect(), ColorToQColor(style->BackgroundColor));
}

// Other mouse buttons, and clicks outside edit mode, do nothing.
void TSAlarmSampleBox::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && FForm->SamplesEditable()) FForm->OpenSample(this);
}

TfrmAlarmOption::TfrmAlarmOption(QWidget* AParent) : TfrmAlarmOptionForm(AParent) {
  setWindowTitle(QStringLiteral("Impostazione allarme"));
  setProperty("helpContext", 7100);
  auto* grid = new QGridLayout(ClientArea());
  grid->addWidget(new QLabel(QStringLiteral("Operatore"), ClientArea()), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Valore soglia"), ClientArea()), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Formato di visualizzazione"), ClientArea()), 0, 3);
  // The index pairs Rows with AlarmRowTexts, so both need the same length and order. The named
  // members assigned after the loop depend on that order too: Rows[0] is HighHigh, Rows[3] is
  // LowLow.
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const TSAlarmRowText& text = AlarmRowTexts[i];
    TSThresholdRow& row = Rows[i];
    row.AlarmKind = text.AlarmKind;
    row.CheckBox = NamedAlarmControl(new QCheckBox(QString::fromUtf16(text.Caption), ClientArea()), "cb", text.Name);
    row.Operator = NamedAlarmControl(new QComboBox(ClientArea()), "cmb", text.Name);
    for (const auto& [value, caption] : AlarmOperatorTexts) row.Operator->addItem(QString::fromUtf16(caption), Ord(value));
    SelectAlarmOperator(row.Operator, text.InitialOperator);
    // No label names the limit: an empty one is refused with 9882.
    row.Limit = NamedAlarmControl(new QLineEdit(ClientArea()), "txt", text.Name, "Limit");
    // Key presses in a limit reach eventFilter first; the display format is free text and gets no
    // filter.
    row.Limit->installEventFilter(this);
    row.DisplayFormat = NamedAlarmControl(new QLineEdit(ClientArea()), "txt", text.Name, "DisplayFormat");
    row.Sample = NamedAlarmControl(new TSAlarmSampleBox(this, text.AlarmKind, ClientArea()), "pb", text.Name);
    const int line = int(i) + 1;
    grid->addWidget(row.CheckBox, line, 0);
    grid->addWidget(row.Operator, line, 1);
    grid->addWidget(row.Limit, line, 2);
    grid->addWidget(row.DisplayFormat, line, 3);
    grid->addWidget(row.Sample, line, 4);
    // clicked fires on the user's action, not on setChecked, so code that sets the boxes has to
    // call EnableRows itself.
    connect(row.CheckBox, &QCheckBox::clicked, this, [this] { EnableRows(); });
  }
  cbHighHigh = Rows[0].CheckBox, cbHigh = Rows[1].CheckBox, cbLow = Rows[2].CheckBox, cbLowLow = Rows[3].CheckBox;
  cmbHighHigh = Rows[0].Operator, cmbHigh = Rows[1].Operator, cmbLow = Rows[2].Operator, cmbLowLow = Rows[3].Operator;
  txtHighHighLimit = Rows[0].Limit, txtHighLimit = Rows[1].Limit, txtLowLimit = Rows[2].Limit,
  txtLowLowLimit = Rows[3].Limit;
  txtHighHighDisplayFormat = Rows[0].DisplayFormat, txtHighDisplayFormat = Rows[1].DisplayFormat,
  txtLowDisplayFormat = Rows[2].DisplayFormat, txtLowLowDisplayFormat = Rows[3].DisplayFormat;
  pbHighHigh = Rows[0].Sample, pbHigh = Rows[1].Sample, pbLow = Rows[2].Sample, pbLowLow = Rows[3].Sample;
  auto* unitLabel = new QLabel(QStringLiteral("&Unità di misura:"), ClientArea());
  cmbUnitOfMeasurements = new QComboBox(ClientArea());
  cmbUnitOfMeasurements->setObjectName(QStringLiteral("cmbUnitOfMeasurements"));
  unitLabel->setBuddy(cmbUnitOfMeasurements);
  grid->addWidget(unitLabel, 5, 0);
  grid->addWidget(cmbUnitOfMeasurements, 5, 1, 1, 2);
}

// For a column without an alarm option the controls stay as constructed, and InternalApply writes
// nothing.
void TfrmAlarmOption::InternalOpenAlarmOption(TSResponseSheetFrame* AResponseSheetFrame,
                                              TSQuantityColumn* AQuantityColumn, TSSheetStyle* ASheetStyle) {
  FResponseSheetFrame = AResponseSheetFrame;
  FQuantityColumn = AQuantityColumn;
  FSheetStyle = ASheetStyle;
  FAlarmOption = AQuantityColumn ? AQuantityColumn->AlarmOption : nullptr;
  if (!FAlarmOption) return;

  // The rows the column shows: detail rows and the bottom level's are bottom rows.
  FGridRowKind = TSGridRowKind::grkBottom;
  // A master level gives top rows unless it is the sheet's bottom level; without a sheet frame
  // there is no bottom level to compare with, so it counts as top. A column without a level keeps
  // grkBottom.
  if (const TSLevel* level = AQuantityColumn->GetLevel()) {
    if (level->LevelKind == TSLevelKind::lvTotal)
      FGridRowKind = TSGridRowKind::grkTotals;
    else if (level->LevelKind == TSLevelKind::lvMaster &&
             !(AResponseSheetFrame && level->Id == AResponseSheetFrame->BottomLevelId()))
      FGridRowKind = TSGridRowKind::grkTop;
  }

  // This has to follow the choice of FGridRowKind, by which AlarmGridCellStyle finds the styles.
  // They are backed up along with the option because OpenSample lets them be edited outside
  // InternalApply.
  BackupObject(FAlarmOption);
  for (const TSThresholdRow& row : Rows) BackupObject(AlarmGridCellStyle(row.AlarmKind));

  const TSUnitOfMeasurement* unit = FAlarmOption->UnitOfMeasurement;
  // The datamart's system objects are known by their fixed codes.
  const TSMeasurement* measurement = unit ? unit->GetMeasurement() : nullptr;
  // Decided once per opening. The units offered below are either the current one alone or those of
  // this same measurement, so picking another does not change the scale.
  FIsPercentage = measurement && measurement->GetCode() == GetSystemObjectCode(TSSystemObjectKind::sokPercMeasurement);

  const Qt::CursorShape cursor = SamplesEditable() ? Qt::PointingHandCursor : Qt::ArrowCursor;
  const TFormatSettings& settings = Product().FormatSettings;
  for (const TSThresholdRow& row : Rows) {
    const TSAlarmThreshold& threshold = FAlarmOption->Threshold(row.AlarmKind);
    row.Sample->setCursor(cursor);
    SetCheckedSilent(row.CheckBox, threshold.Active);
    SelectAlarmOperator(row.Operator, threshold.AlarmOperator);
    // A percentage is stored as a fraction and shown times 100: 0.15 appears as 15, and ReadLimit
    // divides by 100 to get back 0.15.
    row.Limit->setText(FloatToStr(FIsPercentage ? threshold.Limit * 100 : threshold.Limit, settings));
    row.DisplayFormat->setText(threshold.GetDisplayFormat());
  }

  cmbUnitOfMeasurements->clear();
  const auto addUnit = [this](TSUnitOfMeasurement* AUnit) {
    // The unit's address is the item's data. It is cast to void* from the same pointer type here
    // and in the findData below, so the two compare equal and InternalApply can cast it back.
    cmbUnitOfMeasurements->addItem(AUnit->GetDescription(), QVariant::fromValue(static_cast<void*>(AUnit)));
  };
  // A custom unit is listed alone, any other with all the units of its measurement. With no unit
  // or no measurement the list stays empty.
  if (unit && unit->IsCustom()) {
    addUnit(FAlarmOption->UnitOfMeasurement);
  } else if (measurement) {
    for (TSObject* item : measurement->UnitOfMeasurements) addUnit(static_cast<TSUnitOfMeasurement*>(item));
  }
  // Without a match the index is -1, and InternalApply then keeps the option's unit.
  cmbUnitOfMeasurements->setCurrentIndex(
      cmbUnitOfMeasurements->findData(QVariant::fromValue(static_cast<void*>(FAlarmOption->UnitOfMeasurement))));
  EnableRows();
}

TSGridCellStyle* TfrmAlarmOption::AlarmGridCellStyle(TSAlarmKind AAlarmKind) const {
  return FSheetStyle ? FSheetStyle->AlarmGridCellStyle(AAlarmKind, FGridRowKind) : nullptr;
}

// A missing sheet frame or view frame counts as not editable.
bool TfrmAlarmOption::SamplesEditable() const {
  return FResponseSheetFrame && FResponseSheetFrame->ViewFrame && FResponseSheetFrame->ViewFrame->EditMode();
}

// The dialog edits the sheet style's own object, not a copy. It is a local, so it is gone when
// this method returns.
void TfrmAlarmOption::OpenSample(TSAlarmSampleBox* ASample) {
  TSGridCellStyle* style = AlarmGridCellStyle(ASample->AlarmKind());
  if (!style) return;
  const TSWaitScope wait(true);
  TfrmGridCellStyle form(this);
  form.Open(FResponseSheetFrame, ASample, style);
}

// The samples and the unit are left out: they stay usable whichever boxes are checked.
void TfrmAlarmOption::EnableRows() {
  for (const TSThresholdRow& row : Rows)
    EnableControls({row.Operator, row.Limit, row.DisplayFormat}, row.CheckBox->isChecked());
}

bool TfrmAlarmOption::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A limit takes digits, signs and the decimal separator only.
  if (AEvent->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    const QString text = key->text();
    // Keys without printable text, such as arrows, and Ctrl combinations such as paste pass
    // unfiltered. A limit can therefore still hold other text, and ReadLimit decides whether it is
    // a number.
    if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
      QChar typed = text.at(0);
      if (!FilterNumericKey(typed, true)) return true;
    }
  }
  return TfrmAlarmOptionForm::eventFilter(AWatched, AEvent);
}

// AValue is a limit only when the result is true; on failure the caller must not use it.
bool TfrmAlarmOption::ReadLimit(const TSThresholdRow& ARow, double& AValue) const {
  // Only a finite number is a limit: "1e999" overflows to infinity.
  if (!TryStrToFloat(ARow.Limit->text(), AValue, Product().FormatSettings) || !std::isfinite(AValue)) return false;
  if (FIsPercentage) AValue /= 100;
  return true;
}

// Stops at the first failing row from the top, so one message is shown at a time. Unchecked rows
// are skipped, whatever their limit holds.
bool TfrmAlarmOption::CheckData() {
  for (const TSThresholdRow& row : Rows) {
    if (!row.CheckBox->isChecked()) continue;
    // An empty limit is refused here, which leaves message 9881 for text that is present but is
    // not a finite number.
    if (!CheckControlText(row.Limit, TSCheckFlag::Required)) return false;
    double limit = 0;
    if (!ReadLimit(row, limit)) {
      NotifyControlMessage(row.Limit, 9881);
      return false;
    }
  }
  return true;
}

void TfrmAlarmOption::InternalApply() {
  if (!FAlarmOption) return;
  for (const TSThresholdRow& row : Rows) {
    TSAlarmThreshold& threshold = FAlarmOption->Threshold(row.AlarmKind);
    threshold.Active = row.CheckBox->isChecked();
    threshold.AlarmOperator = static_cast<TSAlarmOperator>(row.Operator->currentData().toInt());
    double limit = 0;
    // An unchecked row stores 0 whatever its edit holds, while its operator and display format are
    // stored as shown.
    threshold.Limit = threshold.Active && ReadLimit(row, limit) ? limit : 0;
    threshold.SetDisplayFormat(row.DisplayFormat->text());
  }
  if (cmbUnitOfMeasurements->currentIndex() >= 0)
    FAlarmOption->UnitOfMeasurement =
        static_cast<TSUnitOfMeasurement*>(cmbUnitOfMeasurements->currentData().value<void*>());
}

void TfrmAlarmOption::PrepareApplication() {
  if (FQuantityColumn) FQuantityColumn->UpdateAlarmOption();
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetLook();
}

// The factory builds a new dialog at each call and hands its ownership to the caller.
void InstallAlarmOptionForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmAlarmOption"), [] { return std::make_unique<TfrmAlarmOption>(); });
}
