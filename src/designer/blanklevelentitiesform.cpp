// The blank level entities dialog: filling from the column option, the tree of levels,
// and the copies to the same column in other sections and sheets.
#include "designer/blanklevelentitiesform.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "foundation/systemstrings.h"
#include "gui/controlhelpers.h"
#include "gui/virtualtree.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "repository/datawarehouse.h"
#include "repository/entity.h"
#include "repository/localization.h"

namespace {

// The same column in another section: value, level entity, display type and kind.
bool BlankSameColumnInSection(const TSColumnOption& A, const TSColumnOption& B) {
  // Only B is tested for being a label. The section, season and interval fields are left out of
  // the comparison on purpose, so one column matches its counterparts in whatever section they
  // stand, and it also matches itself.
  return !B.IsLabel && A.Value == B.Value && A.LevelEntity == B.LevelEntity && A.DisplayType == B.DisplayType &&
         A.DisplayKind == B.DisplayKind;
}

bool BlankUserOption(TSGUIPrefsOption AOption) {
  // Without user preferences the answer is false, so the option counts as switched off.
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

}  // namespace

TfrmBlankLevelEntities::TfrmBlankLevelEntities(QWidget* AParent) : TfrmSheetObjectForm(AParent) {
  setWindowTitle(QStringLiteral("Livelli di visualizzazione"));
  setProperty("helpContext", 6800);
  auto* layout = new QVBoxLayout(ClientArea());
  rbIsNotBlanked = new QRadioButton(QStringLiteral("&Visualizza in tutti i livelli"), ClientArea());
  rbIsBlanked = new QRadioButton(QStringLiteral("Visualizza solo nei &livelli selezionati"), ClientArea());
  vtvLevelEntities = new TSVirtualTree(ClientArea());
  vtvLevelEntities->Mode = TSVirtualTreeMode::vtmListBox;
  vtvLevelEntities->OnGetText = [this](const TSVirtualNode* ANode, int) { return vtvLevelEntitiesGetText(ANode); };
  cbUpdateAllSheets = new QCheckBox(QStringLiteral("Applica a tutti i &fogli"), ClientArea());
  cbUpdateAllSections = new QCheckBox(QStringLiteral("Applica a tutte le &sezioni"), ClientArea());
  for (QWidget* control : {static_cast<QWidget*>(rbIsNotBlanked), static_cast<QWidget*>(rbIsBlanked),
                           static_cast<QWidget*>(vtvLevelEntities), static_cast<QWidget*>(cbUpdateAllSheets),
                           static_cast<QWidget*>(cbUpdateAllSections)})
    layout->addWidget(control);
  // The two radio buttons share a parent and exclude each other, so one click toggles both and the
  // handler runs twice. That does no harm, because it only reads the state of rbIsBlanked.
  connect(rbIsNotBlanked, &QRadioButton::toggled, this, [this] { rbIsNotBlankedClick(); });
  connect(rbIsBlanked, &QRadioButton::toggled, this, [this] { rbIsNotBlankedClick(); });
  if (pbApply) pbApply->hide();
}

void TfrmBlankLevelEntities::InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame,
                                                     TSSheetObject* ASheetObject) {
  auto* column = dynamic_cast<TSDisplayColumn*>(ASheetObject);
  // For an object that is not a display column the option stays null, and InternalApply tests the
  // same field and then changes nothing.
  FColumnOption = column ? column->ColumnOption : nullptr;
  if (!FColumnOption) return;
  // The backup comes before any edit of the option; CopyBlankLevelEntities keeps the same order
  // for each column it overwrites.
  BackupObject(FColumnOption);
  {
    // With the signals blocked, setting the buttons does not run the click handler, so the tree is
    // enabled or disabled by the explicit call at the end of this method.
    const QSignalBlocker blockBlanked(rbIsBlanked), blockNotBlanked(rbIsNotBlanked);
    const bool blanked = FColumnOption->OptionFlags.Contains(TSOptionFlag::ofBlanked);
    rbIsBlanked->setChecked(blanked);
    rbIsNotBlanked->setChecked(!blanked);
  }
  vtvLevelEntities->Clear();
  if (const TSResponseSheet* sheet = AResponseSheetFrame ? AResponseSheetFrame->ResponseSheet() : nullptr)
    for (const auto& level : sheet->Levels) {
      TSLevelEntity* entity = level->LevelEntity();
      TSVirtualNode* node = vtvLevelEntities->AddChild(nullptr);
      // The entity may be null for the total level; the node is still added, and its text is then
      // found in vtvLevelEntitiesGetText.
      node->SetDataObject(entity);
      node->CheckType = TSCheckType::ctCheckBox;
      // The stored list holds the levels where the column is blank, while a tick means that it is
      // shown, so the two are inverse. With three levels and only the second in the list, the
      // first and third are ticked. Without a list all are ticked.
      const bool blank = FColumnOption->BlankLevelEntities && FColumnOption->BlankLevelEntities->Contains(entity);
      node->CheckState = blank ? Qt::Unchecked : Qt::Checked;
    }
  const TSUserPrefs* prefs = UserPrefs();
  const bool keep = prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoKeepMultipleUpdateOptions);
  const QSignalBlocker blockSections(cbUpdateAllSections), blockSheets(cbUpdateAllSheets);
  // The last choices come back only if the sheet preferences ask to keep them; otherwise both
  // boxes start cleared, even though CanCloseWith has stored their state.
  cbUpdateAllSections->setChecked(keep && BlankUserOption(TSGUIPrefsOption::gpoUpdateAllSections));
  cbUpdateAllSheets->setChecked(keep && BlankUserOption(TSGUIPrefsOption::gpoUpdateAllSheets));
  rbIsNotBlankedClick();
}

void TfrmBlankLevelEntities::rbIsNotBlankedClick() { EnableControl(vtvLevelEntities, rbIsBlanked->isChecked()); }

QString TfrmBlankLevelEntities::vtvLevelEntitiesGetText(const TSVirtualNode* ANode) const {
  if (const auto* entity = ANode ? ANode->DataObject<TSLevelEntity>() : nullptr) return entity->GetDescription();
  // The total level has no entity: the grand-total label of the active language.
  const TSDatawarehouse* datawarehouse = FColumnOption ? FColumnOption->GetDatawarehouse() : nullptr;
  // Each step towards the language may give null; the Italian default label is then used, so the
  // total level still gets a text.
  const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr;
  if (language) return SystemString(language->SystemStrings, TSSystemStringKind::sskLabelGrandTotal);
  return GetDefaultSystemString(LocaleItalian, TSSystemStringKind::sskLabelGrandTotal);
}

bool TfrmBlankLevelEntities::CanCloseWith(int AModalResult) {
  // The two choices are stored before the base class decides about closing, and whatever
  // AModalResult is.
  if (TSUserPrefs* prefs = UserPrefs()) {
    TSGUIPrefsOptions& options = prefs->GUIPrefs.Options;
    cbUpdateAllSections->isChecked() ? options.Include(TSGUIPrefsOption::gpoUpdateAllSections)
                                     : options.Exclude(TSGUIPrefsOption::gpoUpdateAllSections);
    cbUpdateAllSheets->isChecked() ? options.Include(TSGUIPrefsOption::gpoUpdateAllSheets)
                                   : options.Exclude(TSGUIPrefsOption::gpoUpdateAllSheets);
  }
  return TfrmSheetObjectForm::CanCloseWith(AModalResult);
}

void TfrmBlankLevelEntities::CopyBlankLevelEntities(TSColumnOption* AOption) {
  // The skip of FColumnOption is essential: the section copy also meets the source column itself,
  // and the reset below would delete the list about to be copied. The null test covers a sheet
  // where no matching column is found.
  if (!AOption || AOption == FColumnOption) return;
  BackupObject(AOption);
  if (FColumnOption->OptionFlags.Contains(TSOptionFlag::ofBlanked))
    AOption->OptionFlags.Include(TSOptionFlag::ofBlanked);
  else
    AOption->OptionFlags.Exclude(TSOptionFlag::ofBlanked);
  // The old list is dropped first, so a source without a list leaves the target without one too.
  AOption->BlankLevelEntities.reset();
  if (FColumnOption->BlankLevelEntities) AOption->AcquireBlankLevelEntities().Assign(FColumnOption->BlankLevelEntities.get());
}

void TfrmBlankLevelEntities::InternalApply() {
  if (!FColumnOption) return;
  // The list is rebuilt from the ticks. If every level is ticked, no list is created although
  // ofBlanked is set; if the column is shown in all levels, the list stays dropped and the ticks
  // are not kept. This must be finished before the copies below, which read from FColumnOption.
  FColumnOption->BlankLevelEntities.reset();
  if (rbIsBlanked->isChecked()) {
    const TSVirtualNode* root = vtvLevelEntities->RootNode();
    for (int i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i)->CheckState != Qt::Checked)
        FColumnOption->AcquireBlankLevelEntities().Add(root->Child(i)->DataObject<TSLevelEntity>());
    FColumnOption->OptionFlags.Include(TSOptionFlag::ofBlanked);
  } else {
    FColumnOption->OptionFlags.Exclude(TSOptionFlag::ofBlanked);
  }
  const auto copyToSections = [this](const TSResponseSheet* ASheet) {
    if (!ASheet || !ASheet->SheetCustomization) return;
    for (TSSheetObjectOption* item : ASheet->SheetCustomization->ColumnOptions)
      if (auto* option = dynamic_cast<TSColumnOption*>(item); option && BlankSameColumnInSection(*FColumnOption, *option))
        CopyBlankLevelEntities(option);
  };
  const TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  if (cbUpdateAllSections->isChecked()) copyToSections(sheet);
  // The two boxes combine. Sheets alone reaches the column of the same section in each other
  // sheet; with sections as well, its counterparts in the other sections there are included.
  if (!cbUpdateAllSheets->isChecked() || !FResponseSheetFrame) return;
  auto* responseFrame = dynamic_cast<TSResponseFrame*>(FResponseSheetFrame->ViewFrame);
  if (!responseFrame) return;
  for (TSSheetFrame* frame : responseFrame->ResponseSheetFrames) {
    auto* other = dynamic_cast<TSResponseSheetFrame*>(frame);
    const TSResponseSheet* otherSheet = other ? other->ResponseSheet() : nullptr;
    // The dialog's own sheet is passed over, since its column is already set and its other
    // sections were handled above if requested.
    if (!otherSheet || other == FResponseSheetFrame || !otherSheet->SheetCustomization) continue;
    const TSColumnOption& o = *FColumnOption;
    // Unlike BlankSameColumnInSection, this search also passes section kind, season and interval,
    // to find the exact counterpart of the column.
    CopyBlankLevelEntities(FindColumnOption(&otherSheet->SheetCustomization->ColumnOptions, o.Value, o.LevelEntity,
                                            o.SectionKind, o.SeasonId, o.IntervalKind, o.IntervalId, o.DisplayType,
                                            o.DisplayKind, false));
    // The counterpart found above may match again here; the second copy gives it the same values.
    if (cbUpdateAllSections->isChecked()) copyToSections(otherSheet);
  }
}

void InstallBlankLevelEntitiesForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmBlankLevelEntities"),
                              [] { return std::make_unique<TfrmBlankLevelEntities>(); });
}
