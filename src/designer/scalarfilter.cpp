// The scalar filter dialog and the item list dialog.
#include "designer/scalarfilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "designer/valuetableframe.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/helpers.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"
#include "gui/barmanager.h"
#include "gui/calendarpopup.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/value.h"
#include "shell/formlaunchers.h"

namespace {

using FO = TSFilterOperator;

// Edits one filter by operator, up to two values, unit and level, with a second dialog for its
// list of values. Prepare fits the controls to the value's data type and ShowFilterValues fills
// them from the filter; ReadInput gathers them again and ApplyToFilter writes them to a target
// filter. Operator, unit and level go into FFilter as soon as they are chosen, while typed values
// wait for ApplyToFilter, so the list and scan commands call it first. FUpdating marks the
// program's own changes, which must not count as edits.
constexpr int ScalarFilterHelpContext = 500;
const QString ScalarFilterNullText = QStringLiteral("#NULL#");

// The value's key spans several level entities.
bool ScalarFilterHasParents(const TSValue* AValue) {
  const std::unique_ptr<TSList> keys = AValue ? AValue->GetKeyValues() : nullptr;
  return keys && keys->Count() > 1;
}

// These operators may compare with several values at once. With foEqual, three items are shown as
// a list; for an operator outside this set, two items are the X and Y of one condition.
bool ScalarFilterTakesList(FO AOperator) {
  return AOperator == FO::foEqual || AOperator == FO::foNotEqual || AOperator == FO::foLike;
}

QWidget* ScalarFilterRow(QWidget* AParent, const QString& AName) {
  auto* row = new QWidget(AParent);
  row->setObjectName(AName);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  return row;
}

}  // namespace

TfrmScalarFilter::TfrmScalarFilter(QWidget* AParent) : TfrmFilterForm(AParent) {
  setProperty("helpContext", ScalarFilterHelpContext);
  HideListCommands();
  CreateControls();
  connect(mniFilterDelete, &QAction::triggered, this, [this] { mniFilterDeleteClick(); });
  connect(mniScan, &QAction::triggered, this, [this] { mniScanClick(); });
}

TfrmScalarFilter::~TfrmScalarFilter() = default;

void TfrmScalarFilter::CreateControls() {
  auto* column = new QVBoxLayout(ClientArea());
  column->setContentsMargins(0, 0, 0, 0);
  const int labelWidth = ScaledPixels(100);
  const auto label = [&](QWidget* ARow, const QString& ACaption, QWidget* ABuddy) {
    auto* l = new QLabel(ACaption, ARow);
    l->setFixedWidth(labelWidth);
    l->setBuddy(ABuddy);
    // The label needs its field as buddy and so is made after the fields; inserting it at index 0
    // still puts it to their left.
    static_cast<QHBoxLayout*>(ARow->layout())->insertWidget(0, l);
    return l;
  };

  pnlFilterOperator = ScalarFilterRow(ClientArea(), QStringLiteral("pnlFilterOperator"));
  cmbFilterOperator = new QComboBox(pnlFilterOperator);
  cmbFilterOperator->setObjectName(QStringLiteral("cmbFilterOperator"));
  cmbFilterOperator->setMaxVisibleItems(16);
  pnlFilterOperator->layout()->addWidget(cmbFilterOperator);
  label(pnlFilterOperator, QStringLiteral("&Operatore:"), cmbFilterOperator);

  pnlX = ScalarFilterRow(ClientArea(), QStringLiteral("pnlX"));
  txtX = new QLineEdit(pnlX);
  cmbX = new QComboBox(pnlX);
  dtpDateX = new QDateEdit(pnlX);
  dtpTimeX = new QTimeEdit(pnlX);
  txtSeeItemList = new QLineEdit(QStringLiteral("<vedi lista>"), pnlX);
  txtSeeItemList->setEnabled(false);
  pbItemList = new QPushButton(QStringLiteral("Lista..."), pnlX);
  for (QWidget* w : std::initializer_list<QWidget*>{txtX, cmbX, dtpDateX, dtpTimeX, txtSeeItemList})
    pnlX->layout()->addWidget(w);
  static_cast<QHBoxLayout*>(pnlX->layout())->addWidget(pbItemList);
  lblX = label(pnlX, QStringLiteral("Valore &X:"), txtX);

  pnlY = ScalarFilterRow(ClientArea(), QStringLiteral("pnlY"));
  txtY = new QLineEdit(pnlY);
  dtpDateY = new QDateEdit(pnlY);
  dtpTimeY = new QTimeEdit(pnlY);
  for (QWidget* w : std::initializer_list<QWidget*>{txtY, dtpDateY, dtpTimeY}) pnlY->layout()->addWidget(w);
  lblY = label(pnlY, QStringLiteral("Valore &Y:"), txtY);

  pnlUnitOfMeasurement = ScalarFilterRow(ClientArea(), QStringLiteral("pnlUnitOfMeasurement"));
  cmbUnitOfMeasurements = new QComboBox(pnlUnitOfMeasurement);
  cmbLevelEntity = new QComboBox(pnlUnitOfMeasurement);
  pnlUnitOfMeasurement->layout()->addWidget(cmbUnitOfMeasurements);
  auto* levelLabel = new QLabel(QStringLiteral("&Livello:"), pnlUnitOfMeasurement);
  levelLabel->setBuddy(cmbLevelEntity);
  pnlUnitOfMeasurement->layout()->addWidget(levelLabel);
  pnlUnitOfMeasurement->layout()->addWidget(cmbLevelEntity);
  label(pnlUnitOfMeasurement, QStringLiteral("&Unità di misura:"), cmbUnitOfMeasurements);

  for (QWidget* row : {pnlFilterOperator, pnlX, pnlY, pnlUnitOfMeasurement}) column->addWidget(row);
  column->addStretch(1);

  struct TSNamed {
    QWidget* Widget;
    const char* Name;
  };
  for (const TSNamed& n : {TSNamed{txtX, "txtX"}, {cmbX, "cmbX"}, {dtpDateX, "dtpDateX"}, {dtpTimeX, "dtpTimeX"},
                           {txtSeeItemList, "txtSeeItemList"}, {pbItemList, "pbItemList"}, {txtY, "txtY"},
                           {dtpDateY, "dtpDateY"}, {dtpTimeY, "dtpTimeY"},
                           {cmbUnitOfMeasurements, "cmbUnitOfMeasurements"}, {cmbLevelEntity, "cmbLevelEntity"}})
    n.Widget->setObjectName(QString::fromLatin1(n.Name));
  for (QDateEdit* date : {dtpDateX, dtpDateY}) {
    SetCalendarPopup(date);
    date->setDisplayFormat(DatePickerFormat(Product().FormatSettings));
  }
  for (QTimeEdit* time : {dtpTimeX, dtpTimeY}) time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  for (QWidget* w : std::initializer_list<QWidget*>{txtX, txtY, dtpDateX, dtpTimeX}) w->installEventFilter(this);

  // QComboBox sends activated for a choice by the user, not for setCurrentIndex, so this handler
  // needs no FUpdating test.
  connect(cmbFilterOperator, &QComboBox::activated, this, [this] {
    OperatorChanged(true);
    SetFormChanged(true);
  });
  connect(cmbX, &QComboBox::activated, this, [this](int AIndex) {
    // Index 2 is the null entry, which Prepare adds after the false and the true text.
    SetNullValue(AIndex == 2);
    SetFormChanged(true);
  });
  // Unlike activated, dateChanged and timeChanged also come when the program sets a picker, so
  // these four go through ValuesChangedByUser, which tests FUpdating.
  connect(dtpDateX, &QDateEdit::dateChanged, this, [this] { ValuesChangedByUser(true); });
  connect(dtpTimeX, &QTimeEdit::timeChanged, this, [this] { ValuesChangedByUser(true); });
  connect(dtpDateY, &QDateEdit::dateChanged, this, [this] { ValuesChangedByUser(false); });
  connect(dtpTimeY, &QTimeEdit::timeChanged, this, [this] { ValuesChangedByUser(false); });
  connect(pbItemList, &QPushButton::clicked, this, [this] { pbItemListClick(); });
  connect(cmbUnitOfMeasurements, &QComboBox::activated, this, [this](int AIndex) {
    if (!FFilter) return;
    // The pointer must be read back as void*, the type FillUnitAndLevel stored it with; a QVariant
    // asked for another pointer type would give null.
    FFilter->UnitOfMeasurement = static_cast<TSUnitOfMeasurement*>(cmbUnitOfMeasurements->itemData(AIndex).value<void*>());
    SetFormChanged(true);
  });
  connect(cmbLevelEntity, &QComboBox::activated, this, [this](int AIndex) {
    if (!FFilter) return;
    FFilter->LevelEntity = static_cast<TSLevelEntity*>(cmbLevelEntity->itemData(AIndex).value<void*>());
    SetFormChanged(true);
  });
}

void TfrmScalarFilter::ValuesChangedByUser(bool AXChanged) {
  // Without this test, filling the pickers in Prepare would already mark the form as changed.
  if (FUpdating) return;
  if (AXChanged) SetNullValue(false);
  SetFormChanged(true);
}

int TfrmScalarFilter::Open(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSRequest* ARequest,
                           bool AFromTopMode) {
  Prepare(ACustomFormFile, AFilter, ARequest, AFromTopMode);
  return ShowModal();
}

void TfrmScalarFilter::Prepare(TSCustomFormFile* ACustomFormFile, TSFilter* AFilter, TSRequest* ARequest,
                               bool AFromTopMode) {
  FCustomFormFile = ACustomFormFile;
  FRequest = ARequest;
  LinkFilter(AFilter);
  FIsNullValue = false;
  const TSValue* value = AFilter->GetValue();
  // A filter without a value is edited as text.
  FDataTypeKind = GetDataTypeKind(value ? value->GetDataType() : TSDataType::dtWideVarChar);
  FHasParentLevelEntities = ScalarFilterHasParents(value);
  FHasTimePart = value && value->GetEntity() && value->GetEntity()->GetHasTimePart();

  FUpdating = true;
  cmbFilterOperator->clear();
  OfferedFilterOperators(FDataTypeKind, FHasParentLevelEntities, AFromTopMode).ForEach([this](FO AOperator) {
    // The operator's ordinal travels as item data; SelectedOperator casts it back, so the position
    // in the list carries no meaning there and the offered set may vary.
    cmbFilterOperator->addItem(FilterOperatorEntryCaption(AOperator), Ord(AOperator));
  });

  const bool isBoolean = FDataTypeKind == TSDataTypeKind::dtkBoolean;
  const bool isDate = FDataTypeKind == TSDataTypeKind::dtkDateTime;
  cmbX->setVisible(isBoolean);
  txtX->setVisible(!isBoolean && !isDate);
  txtY->setVisible(!isBoolean && !isDate);
  dtpDateX->setVisible(isDate);
  dtpDateY->setVisible(isDate);
  dtpTimeX->setVisible(isDate && FHasTimePart);
  dtpTimeY->setVisible(isDate && FHasTimePart);
  // The label's shortcut moves the focus to its buddy, so the buddy must be the control that shows
  // for this data type.
  lblX->setBuddy(isBoolean ? static_cast<QWidget*>(cmbX) : isDate ? static_cast<QWidget*>(dtpDateX) : txtX);
  lblY->setBuddy(isBoolean ? nullptr : isDate ? static_cast<QWidget*>(dtpDateY) : txtY);
  if (isBoolean) {
    cmbX->clear();
    QString falseText, trueText;
    ParseBooleanFormat(value ? value->GetDisplayFormat() : QString(), falseText, trueText);
    // The order is fixed: ShowFilterValues selects 0 for false and 1 for true, and index 2 stands
    // for null in the combo's handler and in ReadInput.
    cmbX->addItems({falseText, trueText, ScalarFilterNullText});
  }
  if (isDate) {
    // The calendars start their weeks where the datamart's period calendars do.
    const TSDatamart* datamart = AFilter->GetDatamart();
    const int beginOfWeek = datamart && datamart->Catalog ? datamart->Catalog->BeginOfWeek : 1;
    for (QDateEdit* date : {dtpDateX, dtpDateY}) SetCalendarFirstDayOfWeek(date, beginOfWeek);
    // With the time pickers each date ends 8 pixels before its time; without, as wide as an edit.
    for (QDateEdit* date : {dtpDateX, dtpDateY})
      date->setMinimumWidth(FHasTimePart ? 0 : txtX->sizeHint().width());
    static_cast<QHBoxLayout*>(pnlX->layout())->setSpacing(ScaledPixels(8));
    static_cast<QHBoxLayout*>(pnlY->layout())->setSpacing(ScaledPixels(8));
    SetDefaultDates();
  }
  FUpdating = false;

  // The unit and level lists must be filled before UpdateFilterControls, because ShowFilterValues
  // looks up the filter's unit and level among their entries.
  FillUnitAndLevel();
  mniScan->setVisible(value && value->CanScan());
  UpdateFilterControls();
  UpdateCaption();
  UpdateLayout();
  // Focus goes to the first thing left to do: the operator while none is defined, the list button
  // when the fields are disabled for a list, otherwise the X field of the data type.
  QWidget* focus = FFilter->FilterOperator == FO::foNotDefined ? static_cast<QWidget*>(cmbFilterOperator)
                   : FHasItemList                               ? static_cast<QWidget*>(pbItemList)
                                                                : XControl();
  focus->setFocus();
}

void TfrmScalarFilter::FillUnitAndLevel() {
  TSValue* value = FFilter->GetValue();
  TSUnitOfMeasurement* valueUnit = value ? value->GetUnitOfMeasurement() : nullptr;
  cmbUnitOfMeasurements->clear();
  cmbLevelEntity->clear();
  // A unit or level makes sense only for a value that has a unit, and the levels come from the
  // request, so without either the filter loses both.
  if (!valueUnit || !FRequest) {
    FFilter->UnitOfMeasurement = nullptr;
    FFilter->LevelEntity = nullptr;
    cmbUnitOfMeasurements->setEnabled(false);
    return;
  }
  // A unit already in the filter is kept; only a filter without one gets a default.
  if (!FFilter->UnitOfMeasurement) {
    // The unit the current sheet shows the value in, else the value's own.
    TSUnitOfMeasurement* unit = valueUnit;
    const TSQuery* query = FRequest->GetQuery();
    const TSResponse* response = query ? query->Response.get() : nullptr;
    const TSResponseSheet* sheet = response ? response->CurrentResponseSheet : nullptr;
    if (sheet && sheet->SheetCustomization)
      if (const TSValueOption* option = FindValueOption(&sheet->SheetCustomization->ValueOptions, value))
        unit = option->GetUnitOfMeasurement();
    // The sheet's option may carry no unit, in which case the value's own is used, so the filter
    // has a unit from here on.
    FFilter->UnitOfMeasurement = unit ? unit : valueUnit;
  }
  cmbUnitOfMeasurements->setEnabled(true);
  if (TSMeasurement* measurement = value->GetMeasurement())
    for (TSObject* item : measurement->UnitOfMeasurements) {
      auto* unit = static_cast<TSUnitOfMeasurement*>(item);
      cmbUnitOfMeasurements->addItem(unit->GetDescription(), QVariant::fromValue<void*>(unit));
    }
  cmbLevelEntity->addItem(QStringLiteral("ultimo livello"), QVariant::fromValue<void*>(nullptr));
  // A null level is a choice of its own, the entry just added, so it counts as found before the
  // loop runs.
  bool found = FFilter->LevelEntity == nullptr;
  for (TSObject* item : FRequest->LevelEntities) {
    auto* level = static_cast<TSLevelEntity*>(item);
    // Stops at the first level the request refuses, so only a leading run is offered: with levels
    // 1, 2 and 3 and a refusal at 2, level 3 isn't offered even if it would pass.
    if (!FRequest->CheckFilterLevelEntity(FFilter, level)) break;
    cmbLevelEntity->addItem(level->GetDescription(), QVariant::fromValue<void*>(level));
    found = found || level == FFilter->LevelEntity;
  }
  // A level that isn't offered falls back to null, so the filter can't hold one the combo has no
  // entry for.
  if (!found) FFilter->LevelEntity = nullptr;
}

void TfrmScalarFilter::SetDefaultDates() {
  // A TDateTime counts days, with the time as fraction, so floor gives today at midnight. X starts
  // there, and Y is the same day plus the FilterLastSecondOfDay offset.
  const TDateTime today = std::floor(FromQDateTime(QDateTime::currentDateTime()));
  ShowDate(dtpDateX, dtpTimeX, today);
  ShowDate(dtpDateY, dtpTimeY, today + FilterLastSecondOfDay);
}

void TfrmScalarFilter::ShowDate(QDateEdit* ADate, QTimeEdit* ATime, TDateTime AValue) {
  const QDateTime value = ToQDateTime(AValue);
  // The earlier state is put back instead of false: ShowFilterValues calls this while its own
  // guard is on, and clearing the flag here would end that guard too soon.
  const bool updating = FUpdating;
  FUpdating = true;
  ADate->setDate(value.date());
  ATime->setTime(value.time());
  FUpdating = updating;
}

TDateTime TfrmScalarFilter::ReadDate(QDateEdit* ADate, QTimeEdit* ATime) const {
  const QTime time = ATime->time();
  // The integer division drops the milliseconds: 12:00:00.500 is 43200500 ms, becomes 43200
  // seconds and gives 0.5 of a day. The time picker counts even while it is hidden, which is why
  // OperatorChanged sets its time for values without a time part.
  return FromQDate(ADate->date()) + (time.msecsSinceStartOfDay() / 1000) / 86400.0;
}

QWidget* TfrmScalarFilter::XControl() const {
  switch (FDataTypeKind) {
    case TSDataTypeKind::dtkBoolean: return cmbX;
    case TSDataTypeKind::dtkDateTime: return dtpDateX;
    default: return txtX;
  }
}

FO TfrmScalarFilter::SelectedOperator() const {
  const int index = cmbFilterOperator->currentIndex();
  // With nothing selected, as in an empty list, the operator is undefined.
  return index < 0 ? FO::foNotDefined : static_cast<FO>(cmbFilterOperator->itemData(index).toInt());
}

void TfrmScalarFilter::SelectOperator(FO AOperator) {
  const int index = cmbFilterOperator->findData(Ord(AOperator));
  // An operator that isn't offered for this data type is ignored and the form stays unchanged.
  if (index < 0) return;
  cmbFilterOperator->setCurrentIndex(index);
  // setCurrentIndex sends no activated signal, so the two steps of the combo's handler are done by
  // hand.
  OperatorChanged(true);
  SetFormChanged(true);
}

void TfrmScalarFilter::UpdateFilterControls() {
  // The order matters: this selects the filter's operator in the combo, and OperatorChanged then
  // writes the combo's operator into the filter. The other way round, whatever the combo held
  // before would overwrite the filter's operator.
  ShowFilterValues();
  OperatorChanged(false);
}

void TfrmScalarFilter::ShowFilterValues() {
  const bool updating = FUpdating;
  FUpdating = true;
  // An operator that isn't offered selects the first entry, and the OperatorChanged call in
  // UpdateFilterControls then stores that entry in the filter.
  cmbFilterOperator->setCurrentIndex(std::max(0, cmbFilterOperator->findData(Ord(FFilter->FilterOperator))));
  const int count = FFilter->GetItemCount();
  if (count == 0) SetNullValue(false);
  const FO op = FFilter->FilterOperator;
  // A key that spans several levels doesn't fit one field, so it goes through the list even with a
  // single item. Otherwise foEqual with one item uses the X field and with three items the list.
  FHasItemList = FHasParentLevelEntities || (ScalarFilterTakesList(op) && count > 1);
  for (QWidget* x : std::initializer_list<QWidget*>{txtX, cmbX, dtpDateX, dtpTimeX}) x->setEnabled(!FHasItemList);
  txtSeeItemList->setVisible(FHasItemList);
  if (FHasItemList) txtSeeItemList->raise();
  if (!FHasItemList) {
    const bool twoValues = FilterOperatorValueCount(op) == 2;
    if (count == 0) {
      if (FDataTypeKind == TSDataTypeKind::dtkDateTime) SetDefaultDates();
      txtX->clear();
      txtY->clear();
      cmbX->setCurrentIndex(-1);
    } else {
      bool isNull = false;
      switch (FDataTypeKind) {
        case TSDataTypeKind::dtkDateTime: {
          const TDateTime x = FFilter->AsDateTime(0, 0, isNull);
          if (!isNull) {
            ShowDate(dtpDateX, dtpTimeX, x);
            bool nullY = false;
            if (twoValues && count > 1) ShowDate(dtpDateY, dtpTimeY, FFilter->AsDateTime(0, 1, nullY));
          }
          break;
        }
        case TSDataTypeKind::dtkBoolean: {
          const bool x = FFilter->AsBoolean(0, 0, isNull);
          if (!isNull) cmbX->setCurrentIndex(x ? 1 : 0);
          FBooleanX = x;
          break;
        }
        case TSDataTypeKind::dtkNumber: {
          const double x = FFilter->AsNumber(0, 0, isNull);
          if (!isNull) txtX->setText(FloatToStr(x, UserFormatSettings()));
          bool nullY = false;
          const double y = twoValues && count == 2 ? FFilter->AsNumber(0, 1, nullY) : 0;
          txtY->setText(twoValues && count == 2 && !nullY ? FloatToStr(y, UserFormatSettings()) : QString());
          break;
        }
        case TSDataTypeKind::dtkString: {
          const QString x = FFilter->AsString(0, 0, isNull);
          if (!isNull) txtX->setText(x);
          bool nullY = false;
          txtY->setText(twoValues && count == 2 ? FFilter->AsString(0, 1, nullY) : QString());
          break;
        }
      }
      if (isNull) {
        // For a filter that holds a null the flag is set to false here, so that the call below
        // goes past its early return and paints the null.
        FIsNullValue = !isNull;  // SetNullValue shows only a change
        SetNullValue(true);
      }
    }
  }
  if (FFilter->GetValue() && FFilter->GetValue()->GetUnitOfMeasurement()) {
    const auto select = [](QComboBox* ACombo, const void* AObject) {
      // Entries are matched by pointer, and the first match ends the search; without a match the
      // selection stays as it was.
      for (int i = 0; i < ACombo->count(); ++i)
        if (ACombo->itemData(i).value<void*>() == AObject) return ACombo->setCurrentIndex(i);
    };
    select(cmbUnitOfMeasurements, FFilter->UnitOfMeasurement);
    select(cmbLevelEntity, FFilter->LevelEntity);
  }
  SetCheckedSilent(cbAllowNulls, FFilter->AllowNulls);
  SetCheckedSilent(cbExcludeItems, FFilter->ExcludeItems);
  FUpdating = updating;
}

// Brings the filter and the rows in line with the selected operator. AUserChange is false while a
// filter is loaded; its null and its items are then left alone, and only FAllowItemList is taken
// over as the base for the next comparison.
void TfrmScalarFilter::OperatorChanged(bool AUserChange) {
  const FO op = SelectedOperator();
  FFilter->FilterOperator = op;
  FAllowNullValue = op == FO::foEqual || op == FO::foNotEqual;
  // A null can only be compared with equal or not equal, so any other operator chosen by the user
  // takes it off.
  if (AUserChange && !FAllowNullValue) SetNullValue(false);
  const bool allowItemList = ScalarFilterTakesList(op);
  pbItemList->setEnabled(allowItemList);
  // Reloads only when the choice crosses between operators with and without a list. From foEqual
  // to foLike both sides allow one, so the fields keep what was typed; on a crossing,
  // CanKeepFilterItems decides whether the stored items survive.
  if (AUserChange && allowItemList != FAllowItemList) {
    if (!CanKeepFilterItems(op, FFilter->GetItemCount())) FFilter->ClearItems();
    FAllowItemList = allowItemList;
    ShowFilterValues();
  }
  FAllowItemList = allowItemList;
  pnlX->setVisible(op != FO::foNotDefined);
  pnlY->setVisible(FilterOperatorValueCount(op) == 2);
  if (FDataTypeKind == TSDataTypeKind::dtkDateTime && !FHasTimePart) {
    double xTime = 0, yTime = 0;
    // The time pickers are hidden here but ReadDate still adds them, so the operator decides their
    // times. The day is kept and only the fraction is replaced: an xTime of 0.5 would put X at
    // noon of the date shown.
    if (HiddenFilterDayTimes(op, xTime, yTime)) {
      ShowDate(dtpDateX, dtpTimeX, FromQDate(dtpDateX->date()) + xTime);
      ShowDate(dtpDateY, dtpTimeY, FromQDate(dtpDateY->date()) + yTime);
    }
  }
  const TSValue* value = FFilter->GetValue();
  pnlUnitOfMeasurement->setVisible(op != FO::foNotDefined && value && value->GetUnitOfMeasurement());
  cbAllowNulls->setVisible(op != FO::foNotDefined);
  cbExcludeItems->setVisible(op != FO::foNotDefined);
  if (AUserChange) UpdateLayout();
  UpdateBar();
}

void TfrmScalarFilter::UpdateLayout() {
  // The rows stack below the bars; the window ends at the button panel.
  if (!isVisible()) return;
  adjustSize();
}

// Switches the X control between a value and the null display; the filter itself isn't touched.
// Callers that are acting for the user call SetFormChanged themselves.
void TfrmScalarFilter::SetNullValue(bool AValue) {
  if (AValue == FIsNullValue) return;
  FIsNullValue = AValue;
  const bool updating = FUpdating;
  FUpdating = true;
  switch (FDataTypeKind) {
    case TSDataTypeKind::dtkBoolean: cmbX->setCurrentIndex(AValue ? 2 : -1); break;
    case TSDataTypeKind::dtkDateTime:
      for (QDateTimeEdit* picker : std::initializer_list<QDateTimeEdit*>{dtpDateX, dtpTimeX}) {
        // A null shows as "#NULL#": the picker's special text at its lowest value.
        if (AValue) {
          // Showing the null moves the picker to its minimum, which would lose the date. It is
          // kept in a property of the picker, so 5 March comes back as 5 March when the null is
          // taken off.
          picker->setProperty("heldValue", picker->dateTime());
          picker->setSpecialValueText(ScalarFilterNullText);
          picker->setDateTime(picker->minimumDateTime());
        } else {
          picker->setSpecialValueText(QString());
          const QVariant held = picker->property("heldValue");
          if (held.isValid()) picker->setDateTime(held.toDateTime());
        }
      }
      break;
    default:
      txtX->setText(AValue ? ScalarFilterNullText : QString());
      txtY->clear();
      break;
  }
  FUpdating = updating;
}

// Sees the keys of the X and Y fields before the controls do. Returning true swallows a key; the
// rest goes on to the base class and then to the control.
bool TfrmScalarFilter::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() != QEvent::KeyPress) return TfrmFilterForm::eventFilter(AWatched, AEvent);
  auto* key = static_cast<QKeyEvent*>(AEvent);
  const bool inX = AWatched == txtX || AWatched == dtpDateX || AWatched == dtpTimeX;
  // Ctrl+0 enters a null, but only while the operator can compare with one.
  if (inX && FAllowNullValue && key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier)) {
    SetNullValue(true);
    SetFormChanged(true);
    return true;
  }
  // Delete on a null takes off the whole null; swallowing the key keeps the edit from also
  // deleting a character.
  if (inX && FIsNullValue && key->key() == Qt::Key_Delete) {
    SetNullValue(false);
    SetFormChanged(true);
    return true;
  }
  const bool isText = AWatched == txtX || AWatched == txtY;
  QString text = key->text();
  // Keys without a printable character, such as the arrows, and Ctrl shortcuts go straight on and
  // don't touch the null state.
  if (!isText || text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
    return TfrmFilterForm::eventFilter(AWatched, AEvent);
  if (FDataTypeKind == TSDataTypeKind::dtkNumber) {
    QChar typed = text.at(0);
    // A character that can't belong to a number is swallowed before the null state or the changed
    // flag is touched.
    if (!FilterNumericKey(typed, true)) return true;
  }
  // Must come before the key is passed on: it empties the field of the null text, so typing 7 over
  // a null leaves 7 and not the null text with a 7 in it.
  SetNullValue(false);
  SetFormChanged(true);
  return TfrmFilterForm::eventFilter(AWatched, AEvent);
}

// Takes a snapshot of all controls, hidden ones included; the operator and data type go along to
// tell which of the fields count.
TSScalarFilterInput TfrmScalarFilter::ReadInput() const {
  TSScalarFilterInput input;
  input.FilterOperator = SelectedOperator();
  input.DataTypeKind = FDataTypeKind;
  input.IsNullValue = FIsNullValue;
  input.BooleanIndex = cmbX->currentIndex();
  if (FIsNullValue && FDataTypeKind == TSDataTypeKind::dtkBoolean) input.BooleanIndex = 2;
  input.DateTimeX = ReadDate(dtpDateX, dtpTimeX);
  input.DateTimeY = ReadDate(dtpDateY, dtpTimeY);
  // The null text is for display only. A null travels as IsNullValue with an empty text, whereas
  // the same characters typed by hand arrive as ordinary text with IsNullValue false.
  input.TextX = FIsNullValue ? QString() : txtX->text();
  input.TextY = txtY->text();
  input.AllowNulls = cbAllowNulls->isChecked();
  input.ExcludeItems = cbExcludeItems->isChecked();
  return input;
}

bool TfrmScalarFilter::ApplyToFilter(TSFilter& AFilter, bool ACheck) {
  // A target other than the working filter first takes over everything FFilter holds, since items,
  // unit and level aren't part of what ReadInput gathers.
  if (&AFilter != FFilter) AFilter.Assign(FFilter);
  const FO op = SelectedOperator();
  AFilter.FilterOperator = op;
  // With a list the X and Y fields are disabled and the items are already in the filter, so the
  // fields must not be written over them. A checked call clears a filter whose list has no items.
  if (FHasItemList) {
    if (ACheck && AFilter.GetItemCount() == 0) AFilter.Clear();
  } else if (op == FO::foNotDefined) {
    if (ACheck) AFilter.Clear();
  } else {
    const TSScalarFilterInput input = ReadInput();
    TSScalarFilterFault fault;
    // A refusal comes before anything is written: the target stays as it was.
    if (!WriteScalarFilterValues(input, AFilter, ACheck, fault)) {
      // The fault says which side was refused, so the message and the focus go to the field the
      // user has to correct. For dates that is the date picker, not the time picker.
      QWidget* control = fault.OnY ? (FDataTypeKind == TSDataTypeKind::dtkDateTime ? static_cast<QWidget*>(dtpDateY) : txtY)
                                   : XControl();
      NotifyControlMessage(control, fault.MessageId, fault.Args);
      TrySetFocus(control);
      return false;
    }
  }
  // Asks the filter again and not op, because a Clear above may have changed its operator.
  if (AFilter.FilterOperator != FO::foNotDefined) {
    AFilter.AllowNulls = cbAllowNulls->isChecked();
    AFilter.ExcludeItems = cbExcludeItems->isChecked();
  }
  return true;
}

void TfrmScalarFilter::UpdateBar() {
  TfrmFilterForm::UpdateBar();
  // The bar can be updated before CreateControls has made the combo; then only the base part runs.
  if (!cmbFilterOperator) return;
  mniScan->setEnabled(ScalarFilterTakesList(SelectedOperator()));
}

void TfrmScalarFilter::mniFilterDeleteClick() {
  // Deleting means choosing the first entry of the operator list; what happens to the stored
  // values is left to OperatorChanged and to a later ApplyToFilter.
  cmbFilterOperator->setCurrentIndex(0);
  OperatorChanged(true);
  SetFormChanged(true);
}

void TfrmScalarFilter::pbItemListClick() {
  // The list dialog shows the rows of the filter's value table, so a value that is only typed so
  // far has to be written there first.
  ApplyToFilter(*FFilter, false);
  int result = 0;
  {
    TSWaitScope wait(true);
    TfrmFilterItems items(this);
    result = items.Open(FRequest ? FRequest->GetKernel() : nullptr, FFilter);
  }
  if (result != TSModalResult::mrOk) return;
  // The number of items may have changed: with foEqual, two or more switch the row to the list
  // placeholder, and a single one goes back into the X field unless the key has parents.
  ShowFilterValues();
  SetFormChanged(true);
}

void TfrmScalarFilter::mniScanClick() {
  ApplyToFilter(*FFilter, false);
  TSKernel* kernel = FRequest ? FRequest->GetKernel() : nullptr;
  // Scanning needs the request's kernel; without a request the command does nothing, and after a
  // cancelled scan the fields stay as they are.
  if (!kernel || OpenScanForm(*kernel, *FFilter) != TSModalResult::mrOk) return;
  ShowFilterValues();
  SetFormChanged(true);
}

// ---- item list ----------------------------------------------------------------------------

TfrmFilterItems::TfrmFilterItems(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Lista valori filtro"));
  SetCanApply(false);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  frameValueTable = new TSValueTableFrame(ClientArea());
  frameValueTable->setObjectName(QStringLiteral("frameValueTable"));
  layout->addWidget(frameValueTable);
}

TfrmFilterItems::~TfrmFilterItems() = default;

void TfrmFilterItems::Prepare(TSKernel* AKernel, TSFilter* AFilter) {
  FKernel = AKernel;
  FFilter = AFilter;
  // Taken before the table is linked and edited, so the backup has the filter as it was when the
  // dialog opened.
  BackupObject(AFilter);
  frameValueTable->Link(AFilter->ValueTable.get());
}

int TfrmFilterItems::Open(TSKernel* AKernel, TSFilter* AFilter) {
  Prepare(AKernel, AFilter);
  return ShowModal();
}

bool TfrmFilterItems::CheckData() { return frameValueTable->CheckData(); }

// Rows typed in the frame reach the filter's value table here.
void TfrmFilterItems::InternalApply() { frameValueTable->SaveDataRecords(FFilter->ValueTable.get()); }

// Handles the search request. It counts as handled even when the data is refused or there is no
// kernel, so it isn't passed on to the base class.
bool TfrmFilterItems::event(QEvent* AEvent) {
  if (AEvent->type() != SearchRequestEventType) return TfrmDesignForm::event(AEvent);
  // The table is written into the filter first, so that the search sees what was typed.
  if (!Apply() || !FKernel) return true;
  // An accepted scan leaves its result in the filter's value table, which the frame must load
  // again to show it; after a cancel the rows stay as typed.
  if (OpenScanForm(*FKernel, *FFilter) == TSModalResult::mrOk) frameValueTable->LoadDataRecords(FFilter->ValueTable.get());
  return true;
}
