// The unit of measurement dialog.
#include "dialogs/unitofmeasurementform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "charts/axis.h"
#include "charts/chart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "formats/datamartprefs.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "gui/guihelpers.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/sortbuffer.h"
#include "query/responsesheet.h"
#include "query/slice.h"
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {

// Changes the unit in which a sheet's value is shown, and keeps the rest of the sheet consistent
// with it. Opening finds the value option behind the chosen slice or column and lists the units of
// the same measurement. Applying runs ApplyToSheet on the current sheet and, if asked, on its
// sibling sheets, recording what changed in FChangedSheets and FUpdatedFrames. IsChangedFromBackup
// and UpdateSheet rely on those two records, so they are meaningful only after InternalApply.
bool IsCharted(const TSValueOption& AOption) {
  for (const TSSlice* slice : AOption.Slices)
    if (slice && !slice->Serieses.empty()) return true;
  return false;
}

bool UserOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// Null both when the sheet has no chart and when its chart object is of another class.
TSChart* SheetChartOf(const TSResponseSheet& ASheet) { return dynamic_cast<TSChart*>(ASheet.Chart.get()); }

}  // namespace

// Rescales a limit by the ratio of the two factors and rounds it to three decimals: a limit of 10
// going from factor 3 to factor 1 becomes 3.333. A zero factor on either side returns the limit
// unchanged, which also avoids dividing by zero.
double ConvertTopModeLimit(double ALimit, double AOldFactor, double ANewFactor) {
  if (AOldFactor == 0 || ANewFactor == 0) return ALimit;
  return std::round(ALimit * (ANewFactor / AOldFactor) * 1000.0) / 1000.0;
}

TfrmUnitOfMeasurement::TfrmUnitOfMeasurement(QWidget* AParent) : TfrmSheetObjectForm(AParent) {
  setWindowTitle(QStringLiteral("Unità di misura"));
  setProperty("helpContext", 1100);
  SetCanApply(false);
  cmbUnitOfMeasurement = new QComboBox(ClientArea());
  cmbUnitOfMeasurement->setObjectName(QStringLiteral("cmbUnitOfMeasurement"));
  auto* label = new QLabel(QStringLiteral("&Unità di misura:"), ClientArea());
  label->setBuddy(cmbUnitOfMeasurement);
  label->setTextFormat(Qt::PlainText);
  cbUpdateSameMeasurements = NewNamedButton<QCheckBox>(ClientArea(), "cbUpdateSameMeasurements",
                                                       QStringLiteral("Applica a tutti i &valori con uguale grandezza"));
  cbUpdateAllSheets = NewNamedButton<QCheckBox>(ClientArea(), "cbUpdateAllSheets", QStringLiteral("Applica a tutti i &fogli"));
  cbSetAsFavorite = NewNamedButton<QCheckBox>(ClientArea(), "cbSetAsFavorite",
                                              QStringLiteral("&Imposta come unità di misura preferita"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(label);
  for (QWidget* control : std::initializer_list<QWidget*>{cmbUnitOfMeasurement, cbUpdateSameMeasurements,
                                                          cbUpdateAllSheets, cbSetAsFavorite})
    layout->addWidget(control);
}

// Accepts a slice directly or a column through its slice. With any other object FValueOption is
// null and the list stays empty, so SelectedUnit gives null and InternalApply stops early.
void TfrmUnitOfMeasurement::InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) {
  Q_UNUSED(AResponseSheetFrame);
  TSSlice* slice = dynamic_cast<TSSlice*>(ASheetObject);
  if (!slice)
    if (auto* column = dynamic_cast<TSColumn*>(ASheetObject)) slice = column->Slice;
  FValueOption = slice ? slice->ValueOption : nullptr;
  // Cleared before the early return, so that no units of a formerly opened value remain.
  cmbUnitOfMeasurement->clear();
  if (!FValueOption) return;
  BackupObject(FValueOption);
  TSUnitOfMeasurement* current = FValueOption->GetUnitOfMeasurement();
  if (const TSMeasurement* measurement = current ? current->GetMeasurement() : nullptr)
    for (TSObject* object : measurement->UnitOfMeasurements) {
      auto* unit = static_cast<TSUnitOfMeasurement*>(object);
      // The unit travels as a void pointer, and SelectedUnit must read it back as exactly that
      // type.
      cmbUnitOfMeasurement->addItem(unit->GetDescription(), QVariant::fromValue(static_cast<void*>(unit)));
    }
  for (int i = 0; i < cmbUnitOfMeasurement->count(); ++i)
    if (cmbUnitOfMeasurement->itemData(i).value<void*>() == current) cmbUnitOfMeasurement->setCurrentIndex(i);
  const TSUserPrefs* prefs = UserPrefs();
  // The choices are stored on each accepted close but brought back only under this option.
  if (prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoKeepMultipleUpdateOptions)) {
    SetCheckedSilent(cbUpdateSameMeasurements, UserOption(TSGUIPrefsOption::gpoUpdateSameMeasurements));
    SetCheckedSilent(cbUpdateAllSheets, UserOption(TSGUIPrefsOption::gpoUpdateAllSheets));
  }
}

TSUnitOfMeasurement* TfrmUnitOfMeasurement::SelectedUnit() const {
  // An empty list yields an invalid QVariant, which converts to a null pointer.
  return static_cast<TSUnitOfMeasurement*>(cmbUnitOfMeasurement->currentData().value<void*>());
}

// Sets the unit on one sheet's value, then on related values, then on thresholds, and returns
// whether anything changed. AUnit must not be null. The later steps run even if the value already
// had the unit, because related values or thresholds may still differ.
bool TfrmUnitOfMeasurement::ApplyToSheet(TSResponseSheet& ASheet, TSValueOption& AOption, TSUnitOfMeasurement* AUnit) {
  bool changed = false;
  TSChart* chart = SheetChartOf(ASheet);
  if (AOption.GetUnitOfMeasurement() != AUnit) {
    changed = true;
    // The axis that showed the old unit shows the new one.
    if (TSAxis* axis = chart ? chart->AxisByUnitOfMeasurement(AOption.GetUnitOfMeasurement()) : nullptr) {
      axis->UnitOfMeasurement = AUnit;
      // The limits were set up for the old unit, so they are initialised again.
      if (chart->ChartLayout) chart->ChartLayout->InitAxesLimits();
    }
    AOption.SetUnitOfMeasurement(AUnit);
  }
  const TSMeasurement* measurement = AUnit->GetMeasurement();
  if (TSSheetCustomization* customization = ASheet.SheetCustomization.get()) {
    const bool same = cbUpdateSameMeasurements->isChecked();
    // Values sharing a chart axis keep one unit.
    const bool sharedAxis = !same && chart && chart->AxisByUnitOfMeasurement(AOption.GetUnitOfMeasurement()) && IsCharted(AOption);
    for (TSSheetObjectOption* object : customization->ValueOptions) {
      auto* other = static_cast<TSValueOption*>(object);
      const TSUnitOfMeasurement* unit = other->GetUnitOfMeasurement();
      // Only units of the same measurement are interchangeable, so values without a unit or of
      // another measurement are left alone.
      if (other == &AOption || !unit || unit->GetMeasurement() != measurement) continue;
      // With the box checked, all values of the measurement follow; otherwise only charted ones
      // do, and only if the edited value is charted as well.
      if ((same || (sharedAxis && IsCharted(*other))) && unit != AUnit) {
        other->SetUnitOfMeasurement(AUnit);
        changed = true;
      }
    }
  }
  // Thresholds follow the unit of the column they limit.
  for (const std::unique_ptr<TSLevel>& level : ASheet.Levels) {
    TSLevelModes* modes = level->LevelOption ? &level->LevelOption->LevelModes : nullptr;
    // Only a threshold limit is an amount in a unit; the other top modes need no conversion.
    if (!modes || modes->TopModeKind != TSTopModeKind::tmkThreshold) continue;
    level->PrepareSortBuffers(true);
    const TSSortBuffer* buffer = level->TopModeSortBuffer();
    TSUnitOfMeasurement* unit = buffer && buffer->DisplayColumn ? buffer->DisplayColumn->GetUnitOfMeasurement() : nullptr;
    if (!unit || unit == modes->TopModeUnitOfMeasurement) continue;
    // A limit that had no unit keeps its number and merely receives the unit.
    if (modes->TopModeUnitOfMeasurement)
      modes->TopModeLimit = ConvertTopModeLimit(modes->TopModeLimit, modes->TopModeUnitOfMeasurement->ConversionFactor,
                                                unit->ConversionFactor);
    modes->TopModeUnitOfMeasurement = unit;
    changed = true;
  }
  return changed;
}

// Both records are reset first, so that they describe this run alone.
void TfrmUnitOfMeasurement::InternalApply() {
  FUpdatedFrames.clear();
  FChangedSheets = false;
  TSUnitOfMeasurement* unit = SelectedUnit();
  TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  if (!unit || !sheet || !FValueOption) return;
  FChangedSheets = ApplyToSheet(*sheet, *FValueOption, unit);
  if (!cbUpdateAllSheets->isChecked()) return;
  for (TSResponseSheetFrame* frame : FResponseSheetFrame->SiblingResponseSheetFrames()) {
    // The current frame is skipped, since its sheet was handled above.
    TSResponseSheet* other = frame == FResponseSheetFrame ? nullptr : frame->ResponseSheet();
    if (!other || !other->SheetCustomization) continue;
    // A sheet that does not show the value is passed over.
    TSValueOption* option = FindValueOption(&other->SheetCustomization->ValueOptions, FValueOption->Value);
    if (!option) continue;
    if (!ApplyToSheet(*other, *option, unit)) continue;
    FUpdatedFrames.push_back(frame);
    FChangedSheets = true;
  }
}

// The backup covers only the edited value option; the flag adds changes to other values,
// thresholds and sheets, which the backup cannot show.
bool TfrmUnitOfMeasurement::IsChangedFromBackup() {
  return TfrmSheetObjectForm::IsChangedFromBackup() || FChangedSheets;
}

void TfrmUnitOfMeasurement::UpdateSheet() {
  TfrmSheetObjectForm::UpdateSheet();
  // The base call refreshes the dialog's own sheet; these are the siblings that actually changed.
  for (TSResponseSheetFrame* frame : FUpdatedFrames) frame->UpdateSheet(false);
}

// Never refuses to close; it serves as the moment to store preferences, and results other than
// mrOk and mrIgnore store nothing.
bool TfrmUnitOfMeasurement::CanCloseWith(int AModalResult) {
  if (AModalResult != TSModalResult::mrOk && AModalResult != TSModalResult::mrIgnore) return true;
  if (cbSetAsFavorite->isChecked() && FValueOption && FValueOption->Value) {
    const TSDatamart* datamart = FValueOption->Value->GetDatamart();
    if (auto* prefs = datamart ? dynamic_cast<TSDatamartPrefs*>(datamart->DatamartPrefs.get()) : nullptr) {
      prefs->SetState(TSObjectState::osModified, true);
      TSSheetCustomization& customization = prefs->GetSheetCustomization(TSSheetKind::shkResponse);
      TSValueOption* favorite = FindValueOption(&customization.ValueOptions, FValueOption->Value);
      // The datamart's preferences may have no entry for this value yet, so one is created within
      // their response sheet customization.
      if (!favorite) favorite = new TSValueOption(&customization);
      // The whole value option is passed on, not just its unit.
      favorite->Assign(FValueOption);
    }
  }
  if (TSUserPrefs* prefs = UserPrefs()) {
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoUpdateSameMeasurements, cbUpdateSameMeasurements->isChecked());
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoUpdateAllSheets, cbUpdateAllSheets->isChecked());
  }
  return true;
}

void InstallUnitOfMeasurementForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmUnitOfMeasurement"), [] { return std::make_unique<TfrmUnitOfMeasurement>(); });
}
