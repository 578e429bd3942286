// The calculated-field dialog: filling from the field, the enabling rules, the ordered
// check and the writing back, the expression through the expression editor frame.
#include "designer/customvalueform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "designer/expressioneditorframe.h"
#include "designer/responsesheetframe.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "query/band.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/measure.h"

namespace {

// Edits one calculated field in a modal dialog with a page of properties and a page for the
// expression. Open calls Fill, which copies the field into the controls and applies the enabling
// rules; CheckData tests the input and InternalApply writes it back. FCustomValue, set by Fill,
// ties these steps together, so Fill has to come first. InternalApply relies on the choices
// CheckData insists on, and the expression itself passes through the expression editor frame.
constexpr int NoDescriptionMessage = 9840;
constexpr int NoMeasurementMessage = 9841;
constexpr int NoSectionMessage = 9842;
constexpr int NoExclusiveLevelMessage = 9843;
constexpr int NoAggregationKindMessage = 9844;
constexpr int NoAggregationLevelMessage = 9845;
constexpr int NotSummableVariablesMessage = 9846;
constexpr int LevelDependentSummableMessage = 9847;
constexpr int ExclusiveVariablesSummableMessage = 9848;
constexpr int LevelDependentAggregatedMessage = 9849;

// Fills an editable suggestion list: sorted, each text once, none empty.
void FillCustomUnitSuggestions(QComboBox* ACombo, QStringList ATexts) {
  // A null QString equals an empty one, so this removes both kinds.
  ATexts.removeAll(QString());
  ATexts.sort();
  ATexts.removeDuplicates();
  ACombo->clear();
  // Adding lines to an empty combo box selects the first one, so the caller has to set the text
  // after this call.
  ACombo->addItems(ATexts);
}

template <class T>
T* CustomValueComboObject(const QComboBox* ACombo) {
  // The pointer went through void*, which neither checks nor adjusts it: T has to be the type the
  // pointer had when it was stored. No selection gives null.
  return ACombo->currentIndex() < 0 ? nullptr : static_cast<T*>(ACombo->currentData().value<void*>());
}

// The same form is used to store an object and to look it up with findData, which then compares
// addresses. An equal object at another address is not found.
QVariant CustomValuePointer(const void* AObject) { return QVariant::fromValue(const_cast<void*>(AObject)); }

}  // namespace

// Builds the controls and connects them; their contents come from Fill. The connections use
// toggled, which also fires when code changes a box, and that is why Fill sets the boxes silently
// and runs the rules itself at the end.
TfrmCustomValue::TfrmCustomValue(QWidget* AParent) : TfrmResponseSheetForm(AParent) {
  setWindowTitle(QStringLiteral("Impostazione campo calcolato"));
  auto* layout = new QVBoxLayout(ClientArea());
  pcCustomValue = new QTabWidget(ClientArea());
  layout->addWidget(pcCustomValue);

  auto* properties = new QWidget(pcCustomValue);
  properties->setProperty("helpContext", 1500);
  auto* page = new QVBoxLayout(properties);
  auto* top = new QFormLayout;
  txtDescription = new QLineEdit(properties);
  top->addRow(QStringLiteral("Descri&zione:"), txtDescription);
  page->addLayout(top);

  auto* levels = new QGroupBox(QStringLiteral(" Livelli "), properties);
  auto* levelsLayout = new QGridLayout(levels);
  rbAllLevelEntities = new QRadioButton(QStringLiteral("Applica a tutti i &livelli"), levels);
  rbExclusiveLevelEntity = new QRadioButton(QStringLiteral("Applica s&olo a:"), levels);
  cmbExclusiveLevelEntity = new QComboBox(levels);
  cbExclusiveAggregateHighers = new QCheckBox(QStringLiteral("&Aggrega i livelli superiori"), levels);
  cmbExclusiveAggregationKind = new QComboBox(levels);
  cmbExclusiveAggregationLevelKind = new QComboBox(levels);
  cbExclusiveAllowLowers = new QCheckBox(QStringLiteral("Consenti i livelli inferiori"), levels);
  levelsLayout->addWidget(rbAllLevelEntities, 0, 0, 1, 2);
  levelsLayout->addWidget(rbExclusiveLevelEntity, 1, 0);
  levelsLayout->addWidget(cmbExclusiveLevelEntity, 1, 1);
  levelsLayout->addWidget(cbExclusiveAggregateHighers, 2, 0, 1, 2);
  levelsLayout->addWidget(new QLabel(QStringLiteral("Tipo aggregazione:"), levels), 3, 0);
  levelsLayout->addWidget(cmbExclusiveAggregationKind, 3, 1);
  levelsLayout->addWidget(new QLabel(QStringLiteral("Livello da aggregare:"), levels), 4, 0);
  levelsLayout->addWidget(cmbExclusiveAggregationLevelKind, 4, 1);
  levelsLayout->addWidget(cbExclusiveAllowLowers, 5, 0, 1, 2);
  page->addWidget(levels);
  // Each list sorted, the enumeration value as the object of its line.
  for (const auto& [caption, kind] : {std::pair{"Massimo", TSAggregationKind::dakMax},
                                      std::pair{"Media", TSAggregationKind::dakAvg},
                                      std::pair{"Minimo", TSAggregationKind::dakMin},
                                      std::pair{"Somma", TSAggregationKind::dakSum}})
    cmbExclusiveAggregationKind->addItem(QString::fromUtf8(caption), int(kind));
  // The number stored with the line is what InternalApply casts back to the enumeration, so the
  // order and the captions can change freely. "No aggregation" has no line: it is shown as no
  // selection.
  cmbExclusiveAggregationLevelKind->addItem(QStringLiteral("Esclusivo"), int(TSAggregationLevelKind::alkExclusive));
  cmbExclusiveAggregationLevelKind->addItem(QStringLiteral("Inferiore"), int(TSAggregationLevelKind::alkLower));

  auto* scenery = new QGroupBox(QStringLiteral(" Scenario "), properties);
  auto* sceneryLayout = new QFormLayout(scenery);
  cmbSection = new QComboBox(scenery);
  cmbSection->setMaxVisibleItems(20);
  sceneryLayout->addRow(QStringLiteral("&Inserisci in:"), cmbSection);
  cbMultiSection = new QCheckBox(QStringLiteral("Inserisci in &tutti gli scenari compatibili"), scenery);
  cbCompareAbs = new QCheckBox(QStringLiteral("Abilita &confronto assoluto"), scenery);
  cbComparePerc = new QCheckBox(QStringLiteral("Abilita confronto pe&rcentuale"), scenery);
  cbCompareDelta = new QCheckBox(QStringLiteral("Delta percentuale"), scenery);
  for (QCheckBox* box : {cbMultiSection, cbCompareAbs, cbComparePerc, cbCompareDelta}) sceneryLayout->addRow(box);
  page->addWidget(scenery);

  auto* options = new QGroupBox(QStringLiteral(" Opzioni "), properties);
  auto* optionsLayout = new QGridLayout(options);
  cbNullAsZero = new QCheckBox(QStringLiteral("Valore NULL come zero"), options);
  cbShowSign = new QCheckBox(QStringLiteral("&Mostra segno"), options);
  cbHidden = new QCheckBox(QStringLiteral("Nascosto"), options);
  cbSummable = new QCheckBox(QStringLiteral("Somma&bile"), options);
  optionsLayout->addWidget(cbNullAsZero, 0, 0);
  optionsLayout->addWidget(cbShowSign, 0, 1);
  optionsLayout->addWidget(cbHidden, 1, 0);
  optionsLayout->addWidget(cbSummable, 1, 1);
  page->addWidget(options);

  auto* units = new QGroupBox(QStringLiteral(" Unità di misura "), properties);
  auto* unitsLayout = new QFormLayout(units);
  rbMeasurement = new QRadioButton(QStringLiteral("Pre&definita"), units);
  cmbMeasurement = new QComboBox(units);
  cmbUnitOfMeasurement = new QComboBox(units);
  rbCustomMeasurement = new QRadioButton(QStringLiteral("&Personalizzata"), units);
  cmbDescription = new QComboBox(units);
  cmbSymbol = new QComboBox(units);
  cmbDisplayFormat = new QComboBox(units);
  for (QComboBox* combo : {cmbDescription, cmbSymbol, cmbDisplayFormat}) {
    // The user may type a text that is not in the list, and NoInsert keeps typed texts from being
    // added to it.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
  }
  cbShowSymbolAsPrefix = new QCheckBox(QStringLiteral("&Visualizza come prefisso"), units);
  unitsLayout->addRow(rbMeasurement);
  unitsLayout->addRow(QStringLiteral("&Grandezza:"), cmbMeasurement);
  unitsLayout->addRow(QStringLiteral("&Unità di misura:"), cmbUnitOfMeasurement);
  unitsLayout->addRow(rbCustomMeasurement);
  unitsLayout->addRow(QStringLiteral("D&escrizione:"), cmbDescription);
  unitsLayout->addRow(QStringLiteral("&Simbolo:"), cmbSymbol);
  unitsLayout->addRow(QStringLiteral("&Formato di visualizzazione:"), cmbDisplayFormat);
  unitsLayout->addRow(cbShowSymbolAsPrefix);
  page->addWidget(units);
  pcCustomValue->addTab(properties, QStringLiteral("Proprietà"));

  frameExpressionEditor = new TSExpressionEditorFrame(pcCustomValue);
  frameExpressionEditor->setProperty("helpContext", 1600);
  pcCustomValue->addTab(frameExpressionEditor, QStringLiteral("Espressione"));
  connect(pcCustomValue, &QTabWidget::currentChanged, this, [this] { UpdateHelpContext(); });

  // Switching between the two buttons toggles both, so the rule runs twice. It depends on the
  // present state alone, so the second run changes nothing.
  connect(rbAllLevelEntities, &QRadioButton::toggled, this, [this] { rbAllLevelEntitiesClick(); });
  connect(rbExclusiveLevelEntity, &QRadioButton::toggled, this, [this] { rbAllLevelEntitiesClick(); });
  connect(cbExclusiveAggregateHighers, &QCheckBox::toggled, this, [this] { cbExclusiveAggregateHighersClick(); });
  connect(rbMeasurement, &QRadioButton::toggled, this, [this] { rbMeasurementClick(); });
  connect(rbCustomMeasurement, &QRadioButton::toggled, this, [this] { rbMeasurementClick(); });
  connect(cbMultiSection, &QCheckBox::toggled, this, [this] { cbMultiSectionClick(); });
  connect(cbComparePerc, &QCheckBox::toggled, this, [this] { cbComparePercClick(); });
  connect(cmbMeasurement, &QComboBox::currentIndexChanged, this, [this] { cmbMeasurementChange(); });
  if (pbApply) pbApply->hide();
}

void TfrmCustomValue::UpdateHelpContext() { UpdatePageControlHelpContext(pcCustomValue); }

// ACustomValue must not be null, which Open ensures. The frame may be null: the lists that depend
// on the sheet then stay empty. Boxes are set silently and the enabling rules run once near the
// end, when the states they read are complete.
void TfrmCustomValue::Fill(TSResponseSheetFrame* AResponseSheetFrame, TSCustomValue* ACustomValue) {
  FResponseSheetFrame = AResponseSheetFrame;
  FCustomValue = ACustomValue;
  BackupObject(ACustomValue);
  TSResponseSheet* sheet = AResponseSheetFrame ? AResponseSheetFrame->ResponseSheet() : nullptr;
  TSBand* band = sheet ? sheet->DataBand : nullptr;
  // Has to come before the sections are listed, because each line shows the section's expression
  // tag after its caption.
  if (band) band->UpdateSectionsExpressionTags();
  TSDatamart* datamart = sheet ? sheet->GetDatamart() : nullptr;

  txtDescription->setText(ACustomValue->GetDescription());

  cmbSection->clear();
  // Stays -1 when no listed section fits the field. The list then shows no choice, and CheckData
  // asks for one.
  int sectionIndex = -1;
  if (band)
    for (const auto& section : band->Sections) {
      if (section->Kind != TSSectionKind::sckPrimary && section->Kind != TSSectionKind::sckSecondary) continue;
      cmbSection->addItem(section->GetCaption() + QStringLiteral(" (") + section->ExpressionTag + u')',
                          CustomValuePointer(section.get()));
      // A section is recognised by these four fields together, the same four that InternalApply
      // stores. Changing one place without the other would make the dialog lose the section when
      // it is opened again.
      if (section->SeasonId == ACustomValue->SeasonId && section->IntervalId == ACustomValue->IntervalId &&
          section->Kind == ACustomValue->SectionKind && section->IntervalKind == ACustomValue->IntervalKind)
        sectionIndex = cmbSection->count() - 1;
    }
  cmbSection->setCurrentIndex(sectionIndex);

  TSUnitOfMeasurement* unit = ACustomValue->GetUnitOfMeasurement();
  const bool customUnit = unit && unit->IsCustom();
  {
    // Clearing, filling and selecting would each start cmbMeasurementChange. It is blocked here
    // and called once afterwards.
    const QSignalBlocker blocker(cmbMeasurement);
    cmbMeasurement->clear();
    if (datamart && datamart->Library) {
      QList<QPair<QString, TSMeasurement*>> measurements;
      for (TSObject* item : datamart->Library->Measurements)
        if (auto* measurement = static_cast<TSMeasurement*>(item); measurement->UnitOfMeasurements.Count() > 0)
          measurements.append({measurement->GetDescription(), measurement});
      // The sort is stable, so measurements with equal descriptions keep the order of the library.
      std::stable_sort(measurements.begin(), measurements.end(),
                       [](const auto& A, const auto& B) { return A.first.localeAwareCompare(B.first) < 0; });
      for (const auto& [description, measurement] : measurements)
        cmbMeasurement->addItem(description, CustomValuePointer(measurement));
    }
    cmbMeasurement->setCurrentIndex(-1);
    // A measurement that is not in the list gives -1 from findData and leaves the list without a
    // choice.
    if (unit && !customUnit) cmbMeasurement->setCurrentIndex(cmbMeasurement->findData(CustomValuePointer(unit->GetMeasurement())));
  }
  // Must stand between the two selections: it empties and refills the units of the chosen
  // measurement and picks the default one. The field's own unit is selected after it, or the
  // default would replace it.
  cmbMeasurementChange();
  if (unit && !customUnit) cmbUnitOfMeasurement->setCurrentIndex(cmbUnitOfMeasurement->findData(CustomValuePointer(unit)));

  QStringList descriptions, symbols, formats;
  if (datamart && datamart->CustomMeasurement)
    for (TSObject* item : datamart->CustomMeasurement->UnitOfMeasurements) {
      const auto* custom = static_cast<TSUnitOfMeasurement*>(item);
      descriptions << custom->GetDescription();
      symbols << custom->GetSymbol();
      formats << custom->GetDisplayFormat();
    }
  // Three separate lists of suggestions: picking a description does not bring along the symbol or
  // the format of the same unit.
  FillCustomUnitSuggestions(cmbDescription, descriptions);
  FillCustomUnitSuggestions(cmbSymbol, symbols);
  FillCustomUnitSuggestions(cmbDisplayFormat, formats);
  // Set after the lists are filled, since filling selects the first suggestion. For a predefined
  // unit, or none, the three texts are emptied.
  cmbDescription->setCurrentText(customUnit ? unit->GetDescription() : QString());
  cmbSymbol->setCurrentText(customUnit ? unit->GetSymbol() : QString());
  cmbDisplayFormat->setCurrentText(customUnit ? unit->GetDisplayFormat() : QString());
  SetCheckedSilent(cbShowSymbolAsPrefix,
                   customUnit && unit->Options.Contains(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix));
  // A field without a unit counts as predefined, with no measurement chosen.
  SetCheckedSilent(customUnit ? rbCustomMeasurement : rbMeasurement, true);

  using O = TSCustomValueOption;
  const TSCustomValueOptions options = ACustomValue->Options;
  SetCheckedSilent(cbMultiSection, options.Contains(O::cvoMultiSection));
  SetCheckedSilent(cbCompareAbs, options.Contains(O::cvoCompareAbs));
  SetCheckedSilent(cbComparePerc, options.Contains(O::cvoComparePerc));
  SetCheckedSilent(cbCompareDelta, options.Contains(O::cvoCompareDelta));

  const TSExclusiveParams* exclusive = ACustomValue->GetExclusiveParams();
  cmbExclusiveLevelEntity->clear();
  if (sheet)
    for (TSObject* item : sheet->RequestLevelEntities)
      if (auto* entity = dynamic_cast<TSLevelEntity*>(item))
        cmbExclusiveLevelEntity->addItem(entity->GetDescription(), CustomValuePointer(entity));
  cmbExclusiveLevelEntity->setCurrentIndex(-1);
  if (exclusive && exclusive->LevelEntity) {
    // The field's level may be missing from the levels the sheet requests. It is then added at the
    // end, so that confirming without a change keeps it instead of losing it.
    int index = cmbExclusiveLevelEntity->findData(CustomValuePointer(exclusive->LevelEntity));
    if (index < 0) {
      cmbExclusiveLevelEntity->addItem(exclusive->LevelEntity->GetDescription(), CustomValuePointer(exclusive->LevelEntity));
      index = cmbExclusiveLevelEntity->count() - 1;
    }
    cmbExclusiveLevelEntity->setCurrentIndex(index);
  }
  SetCheckedSilent(exclusive ? rbExclusiveLevelEntity : rbAllLevelEntities, true);
  const bool aggregates = exclusive && exclusive->AggregateHighers;
  SetCheckedSilent(cbExclusiveAggregateHighers, aggregates);
  // Without aggregation nothing is selected, so a user who ticks the box later has to choose both
  // kinds before CheckData lets the field through.
  cmbExclusiveAggregationKind->setCurrentIndex(
      aggregates ? cmbExclusiveAggregationKind->findData(int(exclusive->AggregationKind)) : -1);
  cmbExclusiveAggregationLevelKind->setCurrentIndex(
      aggregates ? cmbExclusiveAggregationLevelKind->findData(int(exclusive->AggregationLevelKind)) : -1);
  SetCheckedSilent(cbExclusiveAllowLowers, exclusive && exclusive->AllowLowers);

  SetCheckedSilent(cbSummable, options.Contains(O::cvoSummable));
  SetCheckedSilent(cbNullAsZero, options.Contains(O::cvoNullAsZero));
  SetCheckedSilent(cbShowSign, options.Contains(O::cvoShowSign));
  SetCheckedSilent(cbHidden, options.Contains(O::cvoHidden));

  // These three calls cover the five rules: the first also runs the one for the aggregation lists,
  // the last the one for the delta box.
  rbAllLevelEntitiesClick();
  rbMeasurementClick();
  cbMultiSectionClick();

  frameExpressionEditor->Link(sheet, ACustomValue);
  pcCustomValue->setCurrentIndex(0);
  UpdateHelpContext();
  txtDescription->setFocus();
}

int TfrmCustomValue::Open(TSResponseSheetFrame* AResponseSheetFrame, TSCustomValue* ACustomValue) {
  // Without a field there is nothing to edit: the caller gets the same answer as for a cancelled
  // dialog.
  if (!ACustomValue) return TSModalResult::mrCancel;
  Fill(AResponseSheetFrame, ACustomValue);
  return ShowModal();
}

// Also passes the change on to the aggregation lists, which depend on this choice as well as on
// their own box.
void TfrmCustomValue::rbAllLevelEntitiesClick() {
  EnableControls({cmbExclusiveLevelEntity, cbExclusiveAggregateHighers, cbExclusiveAllowLowers},
                 rbExclusiveLevelEntity->isChecked());
  cbExclusiveAggregateHighersClick();
}

void TfrmCustomValue::cbExclusiveAggregateHighersClick() {
  // Both boxes are tested because a disabled check box keeps its tick. A ticked aggregation under
  // "all levels" must not enable the lists.
  EnableControls({cmbExclusiveAggregationKind, cmbExclusiveAggregationLevelKind},
                 rbExclusiveLevelEntity->isChecked() && cbExclusiveAggregateHighers->isChecked());
}

void TfrmCustomValue::rbMeasurementClick() {
  EnableControls({cmbMeasurement, cmbUnitOfMeasurement}, rbMeasurement->isChecked());
  EnableControls({cmbDescription, cmbSymbol, cbShowSymbolAsPrefix, cmbDisplayFormat}, rbCustomMeasurement->isChecked());
}

void TfrmCustomValue::cbMultiSectionClick() {
  // The delta box hangs on the percentage box, which hangs on this one, so the next rule runs too.
  EnableControls({cbCompareAbs, cbComparePerc}, cbMultiSection->isChecked());
  cbComparePercClick();
}

void TfrmCustomValue::cbComparePercClick() {
  EnableControls({cbCompareDelta}, cbMultiSection->isChecked() && cbComparePerc->isChecked());
}

void TfrmCustomValue::cmbMeasurementChange() {
  // Cleared before the test, so that no measurement means no units, rather than those of the
  // previous one.
  cmbUnitOfMeasurement->clear();
  const auto* measurement = CustomValueComboObject<TSMeasurement>(cmbMeasurement);
  if (!measurement) return;
  for (TSObject* item : measurement->UnitOfMeasurements) {
    auto* unit = static_cast<TSUnitOfMeasurement*>(item);
    cmbUnitOfMeasurement->addItem(unit->GetDescription(), CustomValuePointer(unit));
  }
  const int index = measurement->GetDefaultUnitOfMeasurement()
                        ? cmbUnitOfMeasurement->findData(CustomValuePointer(measurement->GetDefaultUnitOfMeasurement()))
                        : -1;
  cmbUnitOfMeasurement->setCurrentIndex(index >= 0 ? index : 0);
}

// Stops at the first failure, so the user sees one message at a time, placed at a control it
// concerns. The checks follow a fixed order because the later ones need the flags found by the
// expression check.
bool TfrmCustomValue::CheckData() {
  using F = TSExpressionFlag;
  if (txtDescription->text().trimmed().isEmpty()) {
    NotifyControlMessage(txtDescription, NoDescriptionMessage);
    return false;
  }
  TSExpressionFlags flags;
  // Fills flags, which decide below whether the expression may be aggregated or summed. A faulty
  // expression ends the check before those flags are used.
  if (!frameExpressionEditor->CheckExpression(flags)) return false;
  if (!frameExpressionEditor->CheckCircularReferences()) return false;
  if (cmbSection->currentIndex() < 0) {
    NotifyControlMessage(cmbSection, NoSectionMessage);
    return false;
  }
  if (rbExclusiveLevelEntity->isChecked()) {
    if (cmbExclusiveLevelEntity->currentIndex() < 0) {
      NotifyControlMessage(rbExclusiveLevelEntity, NoExclusiveLevelMessage);
      return false;
    }
    // Tested inside the exclusive branch, since the box may still be ticked while "all levels" has
    // it disabled.
    if (cbExclusiveAggregateHighers->isChecked()) {
      // A result that depends on the level cannot be aggregated from other levels, so this is
      // refused before the two kinds are even asked for.
      if (flags.Contains(F::efLevelDependent)) {
        NotifyControlMessage(cbExclusiveAggregateHighers, LevelDependentAggregatedMessage);
        return false;
      }
      if (cmbExclusiveAggregationKind->currentIndex() < 0) {
        NotifyControlMessage(cmbExclusiveAggregationKind, NoAggregationKindMessage);
        return false;
      }
      if (cmbExclusiveAggregationLevelKind->currentIndex() < 0) {
        NotifyControlMessage(cmbExclusiveAggregationLevelKind, NoAggregationLevelMessage);
        return false;
      }
    }
  }
  // Testing the measurement is enough: choosing one makes cmbMeasurementChange select a unit as
  // well.
  if (rbMeasurement->isChecked() && cmbMeasurement->currentIndex() < 0) {
    NotifyControlMessage(cmbMeasurement, NoMeasurementMessage);
    return false;
  }
  if (cbSummable->isChecked()) {
    // One message is shown even if several reasons apply. An expression that is both not summable
    // and level dependent reports the first. Variables bound to exclusive levels prevent the sum
    // only when the field itself applies to all levels.
    int message = 0;
    if (flags.Contains(F::efNotSummable))
      message = NotSummableVariablesMessage;
    else if (flags.Contains(F::efLevelDependent))
      message = LevelDependentSummableMessage;
    else if (!rbExclusiveLevelEntity->isChecked() && flags.Contains(F::efExclusive))
      message = ExclusiveVariablesSummableMessage;
    if (message) {
      NotifyControlMessage(cbSummable, message);
      return false;
    }
  }
  return true;
}

// Writes the controls into the field, which Fill must have set. It tests little itself and relies
// on CheckData for the section, the exclusive level, the aggregation kinds and the measurement.
void TfrmCustomValue::InternalApply() {
  using O = TSCustomValueOption;
  TSCustomValue& field = *FCustomValue;
  // The options are built anew from the boxes. A new option needs a line of its own below, or it
  // is lost each time the dialog is confirmed.
  field.Options = {};
  field.SetDescription(txtDescription->text());
  if (const TSSection* section = CustomValueComboObject<TSSection>(cmbSection)) {
    field.IntervalKind = section->IntervalKind;
    field.IntervalId = section->IntervalId;
    field.SeasonId = section->SeasonId;
    field.SectionKind = section->Kind;
  }
  // The compare boxes count only with the multi-section box: disabled, they store nothing.
  if (cbMultiSection->isChecked()) {
    field.Options.Include(O::cvoMultiSection);
    if (cbCompareAbs->isChecked()) field.Options.Include(O::cvoCompareAbs);
    if (cbComparePerc->isChecked()) {
      field.Options.Include(O::cvoComparePerc);
      if (cbCompareDelta->isChecked()) field.Options.Include(O::cvoCompareDelta);
    }
  }
  if (rbAllLevelEntities->isChecked()) {
    field.SetExclusive(false);
  } else {
    field.SetExclusive(true);
    TSExclusiveParams& params = field.AcquireExclusiveParams();
    params.LevelEntity = CustomValueComboObject<TSLevelEntity>(cmbExclusiveLevelEntity);
    params.AggregateHighers = cbExclusiveAggregateHighers->isChecked();
    if (params.AggregateHighers) {
      // The number comes from the line chosen in the list. No selection would give 0 here,
      // whatever kind that is, so the earlier check for a choice matters.
      params.AggregationKind = TSAggregationKind(cmbExclusiveAggregationKind->currentData().toInt());
      params.AggregationLevelKind = TSAggregationLevelKind(cmbExclusiveAggregationLevelKind->currentData().toInt());
    } else {
      // Fixed values replace the former choice, so that no old aggregation stays in a field that
      // no longer aggregates.
      params.AggregationKind = TSAggregationKind::dakNone;
      params.AggregationLevelKind = TSAggregationLevelKind::alkLower;
    }
    params.AllowLowers = cbExclusiveAllowLowers->isChecked();
  }
  if (rbMeasurement->isChecked()) {
    // The predefined unit is handed over as it is and not written to, unlike the custom one below.
    field.AcquireUnitOfMeasurement(CustomValueComboObject<TSUnitOfMeasurement>(cmbUnitOfMeasurement));
  } else {
    // The display format is kept as text: only the program's number masks ever read it.
    TSUnitOfMeasurement* unit = field.AcquireUnitOfMeasurement(nullptr);
    // The result is used without a test: called with null, AcquireUnitOfMeasurement has to supply
    // a unit that may be written to.
    unit->SetDescription(cmbDescription->currentText());
    unit->SetSymbol(cmbSymbol->currentText());
    unit->SetDisplayFormat(cmbDisplayFormat->currentText());
    // The unit's options are not reset as the field's are, so an unticked box has to remove the
    // flag explicitly.
    if (cbShowSymbolAsPrefix->isChecked())
      unit->Options.Include(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix);
    else
      unit->Options.Exclude(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix);
  }
  if (cbSummable->isChecked()) field.Options.Include(O::cvoSummable);
  if (cbNullAsZero->isChecked()) field.Options.Include(O::cvoNullAsZero);
  if (cbShowSign->isChecked()) field.Options.Include(O::cvoShowSign);
  if (cbHidden->isChecked()) field.Options.Include(O::cvoHidden);
  // The expression has its own controls, so its frame writes it back.
  frameExpressionEditor->Apply();
  // A changed field can alter the values shown, so a reopening of the sheet is requested rather
  // than carried out here.
  FResponseSheetUpdateActions.Include(TSResponseSheetUpdateAction::rsuaReopenSheet);
}

void InstallCustomValueForm() {
  // Registers a maker under the form's name, not a form: each call of it gives a new dialog owned
  // by whoever asked. The registration has to run before the dialog is requested by that name.
  RegisterResponseSheetDialog(QStringLiteral("TfrmCustomValue"), [] { return std::make_unique<TfrmCustomValue>(); });
}
