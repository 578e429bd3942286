// The display format dialog: filling from the column or section, the boxes the object
// calls for, and writing the format and the delta choice where they apply.
#include "designer/displayformatform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/responsesheetframe.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/value.h"

namespace {

// Edits the display format of one column or one section and spreads it over related options.
// Opening picks the option behind the sheet object, fills the controls from it and calls
// BackupObject on what may change. Applying turns the radio buttons and boxes into one format text
// and one delta choice, writes them through the three Set methods to the own sheet, then to the
// sibling sheets if asked. Those methods call BackupObject again before each option they write.
// The state of the boxes goes to the user preferences on OK, from where the next opening may take
// it.
bool DisplayFormatUserOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// Null when the frame, its sheet or the customization is missing, so callers need a single test.
TSSheetCustomization* CustomizationOf(TSResponseSheetFrame* AFrame) {
  TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  return sheet ? sheet->SheetCustomization.get() : nullptr;
}

}  // namespace

TfrmDisplayFormat::TfrmDisplayFormat(QWidget* AParent) : TfrmSheetObjectForm(AParent) {
  setWindowTitle(QStringLiteral("Formato di visualizzazione"));
  setProperty("helpContext", 6800);
  auto* layout = new QVBoxLayout(ClientArea());
  rbDefaultDisplayFormat = new QRadioButton(QStringLiteral("P&redefinito"), ClientArea());
  rbCustomDisplayFormat = new QRadioButton(QStringLiteral("&Personalizzato:"), ClientArea());
  txtDisplayFormat = new QLineEdit(ClientArea());
  cbUpdateSameUnitOfMeasurements =
      new QCheckBox(QStringLiteral("Applica a tutti i &valori con uguale unità di misura"), ClientArea());
  cbUpdateSameGroupKinds = new QCheckBox(QStringLiteral("Applica a tutte le sezioni con &uguale periodo"), ClientArea());
  cbCompareDelta = new QCheckBox(QStringLiteral("Visualizza &delta percentuale"), ClientArea());
  cbUpdateAllSheets = new QCheckBox(QStringLiteral("Applica a tutti i &fogli"), ClientArea());
  // Hidden boxes leave no gap: the ones below move up into their place.
  for (QWidget* control : std::initializer_list<QWidget*>{rbDefaultDisplayFormat, rbCustomDisplayFormat,
                                                          txtDisplayFormat, cbUpdateSameUnitOfMeasurements,
                                                          cbUpdateSameGroupKinds, cbCompareDelta, cbUpdateAllSheets})
    layout->addWidget(control);
  layout->addStretch();
  // The clicked signal reports the user's clicks but not setChecked, which is why
  // InternalOpenSheetObject calls UpdateControls itself after it has set the buttons.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbDefaultDisplayFormat, rbCustomDisplayFormat,
                                                                         cbUpdateSameUnitOfMeasurements})
    connect(button, &QAbstractButton::clicked, this, [this] { UpdateControls(); });
  if (pbApply) pbApply->hide();
}

TfrmDisplayFormat::~TfrmDisplayFormat() = default;

// Takes a value column or a section. For another kind of object both option pointers stay as they
// were and the format stays empty, which selects the default button.
void TfrmDisplayFormat::InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) {
  Q_UNUSED(AResponseSheetFrame);
  QString format;
  QString defaultFormat;
  if (auto* column = dynamic_cast<TSDisplayColumn*>(ASheetObject)) {
    FColumnOption = column->ColumnOption;
    FCanCompareDelta = column->CanCompareDelta();
    FUnitOfMeasurement = column->GetUnitOfMeasurement();
    // A column without a slice has no value option; the delta box then starts unticked and
    // SetCompareDelta returns at once.
    FValueOption = column->Slice ? column->Slice->ValueOption : nullptr;
    FHasGroupKind = false;
    if (FColumnOption) {
      format = FColumnOption->DisplayFormat;
      defaultFormat = FColumnOption->GetDefaultDisplayFormat(FUnitOfMeasurement);
    }
  } else if (auto* section = dynamic_cast<TSSection*>(ASheetObject)) {
    FSectionOption = section->SectionOption;
    FHasGroupKind = true;
    if (FSectionOption) format = FSectionOption->DisplayFormat;
    defaultFormat = section->GetDefaultDisplayFormat();
  }
  rbCustomDisplayFormat->setChecked(!format.isEmpty());
  rbDefaultDisplayFormat->setChecked(format.isEmpty());
  // An empty stored format means the default. The edit then shows the default text, disabled, so
  // that a switch to the custom button starts from a usable format instead of a blank.
  txtDisplayFormat->setText(format.isEmpty() ? defaultFormat : format);
  if (FUnitOfMeasurement)
    cbCompareDelta->setChecked(FCanCompareDelta && FValueOption &&
                               FValueOption->OptionFlags.Contains(TSOptionFlag::ofCompareDelta));
  const TSUserPrefs* prefs = UserPrefs();
  const bool keep = prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoKeepMultipleUpdateOptions);
  // Without the keep option the three boxes start unticked, whatever CanCloseWith saved earlier.
  // With it, each box also needs an object it applies to: a unit for the first, a section for the
  // second.
  cbUpdateSameUnitOfMeasurements->setChecked(
      keep && FUnitOfMeasurement && DisplayFormatUserOption(TSGUIPrefsOption::gpoUpdateSameUnitOfMeasurements));
  cbUpdateSameGroupKinds->setChecked(keep && !FUnitOfMeasurement && FHasGroupKind &&
                                     DisplayFormatUserOption(TSGUIPrefsOption::gpoUpdateSameGroupKinds));
  cbUpdateAllSheets->setChecked(keep && DisplayFormatUserOption(TSGUIPrefsOption::gpoUpdateAllSheets));
  cbUpdateSameUnitOfMeasurements->setVisible(FUnitOfMeasurement != nullptr);
  cbUpdateSameGroupKinds->setVisible(FHasGroupKind);
  cbCompareDelta->setVisible(FCanCompareDelta);
  if (FColumnOption) BackupObject(FColumnOption);
  if (FSectionOption) BackupObject(FSectionOption);
  if (FValueOption) BackupObject(FValueOption);
  UpdateControls();
  adjustSize();
}

void TfrmDisplayFormat::UpdateControls() {
  txtDisplayFormat->setEnabled(rbCustomDisplayFormat->isChecked());
  txtDisplayFormat->setBackgroundRole(rbCustomDisplayFormat->isChecked() ? QPalette::Base : QPalette::Button);
}

// Remembers the boxes on OK alone; a cancelled dialog leaves the preferences untouched. Each
// branch saves the box its kind of object shows plus the all-sheets box, so a column does not
// overwrite the choice made for sections. A column without a unit saves neither.
bool TfrmDisplayFormat::CanCloseWith(int AModalResult) {
  TSUserPrefs* prefs = UserPrefs();
  if (prefs && AModalResult == TSModalResult::mrOk) {
    TSGUIPrefsOptions& options = prefs->GUIPrefs.Options;
    if (FUnitOfMeasurement && FColumnOption) {
      options.Set(TSGUIPrefsOption::gpoUpdateSameUnitOfMeasurements, cbUpdateSameUnitOfMeasurements->isChecked());
      options.Set(TSGUIPrefsOption::gpoUpdateAllSheets, cbUpdateAllSheets->isChecked());
    } else if (FHasGroupKind) {
      options.Set(TSGUIPrefsOption::gpoUpdateSameGroupKinds, cbUpdateSameGroupKinds->isChecked());
      options.Set(TSGUIPrefsOption::gpoUpdateAllSheets, cbUpdateAllSheets->isChecked());
    }
  }
  return TfrmSheetObjectForm::CanCloseWith(AModalResult);
}

// Writes the format to AOption and to the options that must follow it. Options with the same
// value, display type and display kind follow even when the same-unit box is clear; the box adds
// other values with the same unit. With A and B sharing all three and C sharing just the unit, a
// clear box changes A and B, a ticked one changes C too. Without a unit AOption is changed alone,
// and label options are passed over. A null AOption does nothing.
void TfrmDisplayFormat::SetColumnFormat(TSSheetCustomization& ACustomization, TSColumnOption* AOption,
                                        const QString& AFormat) {
  if (!AOption) return;
  BackupObject(AOption);
  AOption->DisplayFormat = AFormat;
  const TSUnitOfMeasurement* unit = AOption->GetUnitOfMeasurement();
  if (!unit) return;
  const bool sameUnit = cbUpdateSameUnitOfMeasurements->isChecked();
  for (int i = 0; i < ACustomization.ColumnOptions.Count(); ++i) {
    auto* other = static_cast<TSColumnOption*>(ACustomization.ColumnOptions[i]);
    if (other == AOption || other->IsLabel) continue;
    const bool sameColumn = other->Value == AOption->Value && other->DisplayType == AOption->DisplayType &&
                            other->DisplayKind == AOption->DisplayKind;
    if (!sameColumn && !(sameUnit && other->GetUnitOfMeasurement() == unit)) continue;
    BackupObject(other);
    other->DisplayFormat = AFormat;
  }
}

void TfrmDisplayFormat::SetSectionFormat(TSSheetCustomization& ACustomization, TSSectionOption* AOption,
                                         const QString& AFormat) {
  if (!AOption) return;
  BackupObject(AOption);
  AOption->DisplayFormat = AFormat;
  if (!cbUpdateSameGroupKinds->isChecked()) return;
  // Sections match by interval kind alone: another season or interval id still takes the format.
  // Item sections are left out.
  for (int i = 0; i < ACustomization.SectionOptions.Count(); ++i) {
    auto* other = static_cast<TSSectionOption*>(ACustomization.SectionOptions[i]);
    if (other == AOption || other->SectionKind == TSSectionKind::sckItem || other->IntervalKind != AOption->IntervalKind)
      continue;
    BackupObject(other);
    other->DisplayFormat = AFormat;
  }
}

void TfrmDisplayFormat::SetCompareDelta(TSSheetCustomization& ACustomization, TSValueOption* AOption, bool ADelta) {
  const auto apply = [this, ADelta](TSValueOption* AValueOption) {
    BackupObject(AValueOption);
    // An option that already has the wanted setting stops here, so its slices are not updated for
    // nothing and its ofAssignMeasureCompareDelta flag stays as it is.
    if (AValueOption->OptionFlags.Contains(TSOptionFlag::ofCompareDelta) == ADelta) return;
    AValueOption->OptionFlags.Set(TSOptionFlag::ofCompareDelta, ADelta);
    // The flag is changed before the slices are told, so UpdateCompareDelta runs with the new
    // setting in place.
    for (TSSlice* slice : AValueOption->Slices) slice->UpdateCompareDelta();
    AValueOption->OptionFlags.Exclude(TSOptionFlag::ofAssignMeasureCompareDelta);
  };
  if (!AOption) return;
  apply(AOption);
  if (!cbUpdateSameUnitOfMeasurements->isChecked()) return;
  const TSUnitOfMeasurement* unit = AOption->GetUnitOfMeasurement();
  for (int i = 0; i < ACustomization.ValueOptions.Count(); ++i) {
    auto* other = static_cast<TSValueOption*>(ACustomization.ValueOptions[i]);
    // The other values must have the same unit and the vsComparePerc state; a value without it
    // keeps its flags.
    if (other == AOption || !other->Value || other->GetUnitOfMeasurement() != unit ||
        !other->Value->GetValueStates().Contains(TSValueState::vsComparePerc))
      continue;
    apply(other);
  }
}

void TfrmDisplayFormat::InternalApply() {
  TSSheetCustomization* customization = CustomizationOf(FResponseSheetFrame);
  if (!customization) return;
  // The default is stored as an empty text, the form InternalOpenSheetObject reads back. A custom
  // choice with an empty edit is stored the same way and therefore reopens as the default.
  const QString format = rbDefaultDisplayFormat->isChecked() ? QString() : txtDisplayFormat->text();
  const bool delta = cbCompareDelta->isChecked();
  // Only siblings with a customization are collected, which lets the loops below dereference
  // CustomizationOf without testing it again. The own frame is left out because it is written
  // separately.
  std::vector<TSResponseSheetFrame*> others;
  if (cbUpdateAllSheets->isChecked())
    for (TSResponseSheetFrame* frame : FResponseSheetFrame->SiblingResponseSheetFrames())
      if (frame != FResponseSheetFrame && CustomizationOf(frame)) others.push_back(frame);
  if (FColumnOption) {
    SetColumnFormat(*customization, FColumnOption, format);
    if (FCanCompareDelta) SetCompareDelta(*customization, FValueOption, delta);
    const TSColumnOption& o = *FColumnOption;
    for (TSResponseSheetFrame* frame : others) {
      TSSheetCustomization& otherCustomization = *CustomizationOf(frame);
      // A sheet without the same column is passed over.
      SetColumnFormat(otherCustomization,
                      FindColumnOption(&otherCustomization.ColumnOptions, o.Value, o.LevelEntity, o.SectionKind,
                                       o.SeasonId, o.IntervalKind, o.IntervalId, o.DisplayType, o.DisplayKind, false),
                      format);
      if (!FCanCompareDelta) continue;
      // The value options of another sheet are different objects, so they are found by the value
      // they share with this column. A sheet without that value gets no delta change.
      for (int i = 0; i < otherCustomization.ValueOptions.Count(); ++i) {
        auto* valueOption = static_cast<TSValueOption*>(otherCustomization.ValueOptions[i]);
        if (valueOption->Value == o.Value) SetCompareDelta(otherCustomization, valueOption, delta);
      }
    }
  } else if (FSectionOption) {
    SetSectionFormat(*customization, FSectionOption, format);
    const TSSectionOption& o = *FSectionOption;
    for (TSResponseSheetFrame* frame : others) {
      TSSheetCustomization& otherCustomization = *CustomizationOf(frame);
      // FindSectionOption looks for the section by kind, season and interval; when it finds none,
      // the null result makes SetSectionFormat return without a change.
      SetSectionFormat(otherCustomization,
                       FindSectionOption(&otherCustomization.SectionOptions, o.SectionKind, o.SeasonId, o.IntervalKind,
                                         o.IntervalId),
                       format);
    }
  }
}

// The factory makes a new dialog without a parent each time it is called, so one use does not
// inherit fields from another.
void InstallDisplayFormatForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmDisplayFormat"),
                              [] { return std::make_unique<TfrmDisplayFormat>(); });
}
