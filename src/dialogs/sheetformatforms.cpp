// The sheet format and sheet look dialogs.
#include "dialogs/sheetformatforms.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <array>

#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/sheetstyleframe.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/optionprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "query/responsesheet.h"
#include "scripting/scripter.h"
#include "scripting/scriptobjects.h"
#include "shell/formlaunchers.h"
#include "shell/scriptrun.h"

namespace {

// Two dialogs edit a response sheet's format and its look. In both, a frame is linked to the
// sheet's own object, fills its controls from it, and reports changes through OnChange, which
// calls the dialog's Apply; the frame then writes the controls back. The backup is taken before
// linking, since edits go into the live object. The format frame checks its two script texts
// before it writes anything. Both dialogs can also store their settings in the user's preferences
// or load them from there.
constexpr std::array<const char16_t*, 5> HeaderModeCaptions = {
    u"Tipo valore", u"Tipo valore e unità di misura", u"Unità di misura", u"Descrizione valore",
    u"Descrizione e tipo valore"};

// The main scripter's objects of these names, which a checked text may read.
std::vector<TSCustomScriptObject*> SheetTextScriptObjects(std::initializer_list<const char16_t*> ANames) {
  std::vector<TSCustomScriptObject*> result;
  // Main is asked for only when the pool holds a scripter. With an empty pool, or a main scripter
  // of another type, the list is empty.
  const auto* scripter = dynamic_cast<const TSScripter*>(ScripterPool().Count() > 0 ? ScripterPool().Main() : nullptr);
  if (!scripter) return result;
  // Names the scripter does not know are skipped, so the result can be shorter than ANames.
  for (const char16_t* name : ANames)
    if (TSScriptObject* object = scripter->ScriptObject(QStringView(name))) result.push_back(object);
  return result;
}

// The script editor and the text check both take their objects from here, so a text is checked
// against the same names it was written with.
std::vector<TSCustomScriptObject*> NotAvailableTextObjects() {
  return SheetTextScriptObjects({u"Column", u"Layer", u"Section", u"Value"});
}

// An aggregate text may read the layer only. CheckTexts and OpenScriptEditor share this list too.
std::vector<TSCustomScriptObject*> AggregateTextObjects() { return SheetTextScriptObjects({u"Layer"}); }

// AName has to be "cb" followed by the option's name without its "sfo" prefix, because
// LinkControls finds the option through it.
QCheckBox* NewOptionBox(QWidget* AParent, QBoxLayout* ALayout, const char* AName, const char* ACaption) {
  auto* box = NewNamedButton<QCheckBox>(AParent, AName, QString::fromUtf8(ACaption));
  ALayout->addWidget(box);
  return box;
}

TSSpinEdit* NewLinesEdit(QWidget* AParent, const char* AName, int AMinimum, int AMaximum) {
  auto* edit = new TSSpinEdit(AParent);
  edit->setObjectName(QLatin1String(AName));
  edit->setDecimals(0);
  // The edit starts at its minimum until LinkControls puts in the format's value.
  edit->SetValues(AMinimum, AMaximum, AMinimum);
  return edit;
}

QWidget* LabelledRow(QWidget* AParent, const char* ACaption, QWidget* AControl) {
  auto* row = new QWidget(AParent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QString::fromUtf8(ACaption), row);
  label->setBuddy(AControl);
  // The control was made as a child of the page. Moving it into the row lets the row lay it out
  // and own it.
  AControl->setParent(row);
  layout->addWidget(label);
  layout->addWidget(AControl, 1);
  return row;
}

void FillHeaderModes(QComboBox* ACombo) {
  ACombo->clear();
  // The ordinal is kept as item data, so selecting and reading a mode do not depend on its
  // position in the list.
  for (TSColumnHeaderMode mode : EnumValues<TSColumnHeaderMode>()) ACombo->addItem(ColumnHeaderModeCaption(mode), Ord(mode));
}

void SelectHeaderMode(QComboBox* ACombo, TSColumnHeaderMode AMode) {
  const QSignalBlocker blocker(ACombo);
  // A mode missing from the list gives index -1, which clears the selection. SelectedHeaderMode
  // then falls back to chmDisplay.
  ACombo->setCurrentIndex(ACombo->findData(Ord(AMode)));
}

TSColumnHeaderMode SelectedHeaderMode(const QComboBox* ACombo) {
  const QVariant data = ACombo->currentData();
  return data.isValid() ? static_cast<TSColumnHeaderMode>(data.toInt()) : TSColumnHeaderMode::chmDisplay;
}

// The texts are kept as they are when they equal the script's default, so that an unchanged
// default stays language-dependent.
void SetScriptText(TSScript& AScript, const QString& AText) {
  if (!AScript.IsDefaultString(AText)) AScript.SetSourceCode(AText);
}

}  // namespace

QString ColumnHeaderModeCaption(TSColumnHeaderMode AMode) {
  // The captions are indexed by ordinal, so they must stay in the order of the enum. A sixth mode
  // would need a sixth caption, or this would read past the end of the array.
  return QString::fromUtf16(HeaderModeCaptions[std::size_t(Ord(AMode))]);
}

// ------------------------------------------------------------------------------ format frame

TSSheetFormatFrame::TSSheetFormatFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  pcSheetFormat = new QTabWidget(this);
  pcSheetFormat->setObjectName(QStringLiteral("pcSheetFormat"));
  // Pages become tabs in the order of the calls, which makes the data page index 0, the one
  // LinkControls returns to. The help context sits on the page so that the dialog's help can
  // follow the current tab.
  const auto newPage = [this](const char* AName, const char* ACaption, int AHelpContext) {
    auto* page = new QWidget(pcSheetFormat);
    page->setObjectName(QLatin1String(AName));
    page->setProperty("helpContext", AHelpContext);
    pcSheetFormat->addTab(page, QString::fromUtf8(ACaption));
    return page;
  };
  tabData = newPage("tabData", "Dati", 1710);
  tabHeaders = newPage("tabHeaders", "Intestazioni", 1720);
  tabLevels = newPage("tabLevels", "Livelli", 1730);

  // The boxes from here on are tied to their options by object name alone. To add an option, a box
  // with the matching name on one of the three pages is enough, as loading, saving and change
  // handling go through OptionBoxes.
  auto* data = new QVBoxLayout(tabData);
  cbShowTotals = NewOptionBox(tabData, data, "cbShowTotals", "&Totali");
  cbShowPivotTotals = NewOptionBox(tabData, data, "cbShowPivotTotals", "Totali &pivot");
  cbShowRowNumbers = NewOptionBox(tabData, data, "cbShowRowNumbers", "&Numero di riga");
  cbShowZeros = NewOptionBox(tabData, data, "cbShowZeros", "&Zeri");
  cbShowUnitOfMeasurements = NewOptionBox(tabData, data, "cbShowUnitOfMeasurements", "Simboli &unità di misura");
  cbShowSortArrows = NewOptionBox(tabData, data, "cbShowSortArrows", "Simboli &ordinamento");
  cbAutoSectionPosition = NewOptionBox(tabData, data, "cbAutoSectionPosition",
                                       "Disponi le sezioni automaticamente in ordine &cronologico");
  cbShowSeasonsFromLast = NewOptionBox(tabData, data, "cbShowSeasonsFromLast",
                                       "Visualizza le &query su più periodi dal periodo più recente");
  cbGroupSectionsBySectionKind = NewOptionBox(tabData, data, "cbGroupSectionsBySectionKind",
                                              "&Raggruppa le sezioni per tipo scenario");
  cbHideNotAvailableGroups = NewOptionBox(tabData, data, "cbHideNotAvailableGroups",
                                          "Nascondi i ra&ggruppamenti non disponibili");
  cbHideExtendedRow = NewOptionBox(tabData, data, "cbHideExtendedRow",
                                   "Nascondi gli item non significativi in modalità &estesa");
  cbMultiLineCells = NewOptionBox(tabData, data, "cbMultiLineCells", "Testo &multilinea");
  // The range starts at 2, as a single line is what the cleared multiline box stands for. The
  // header count below follows the same pattern.
  txtMaxCellLinesCount = NewLinesEdit(tabData, "txtMaxCellLinesCount", 2, 8);
  data->addWidget(LabelledRow(tabData, "Numero massimo di &linee:", txtMaxCellLinesCount));
  txtNotAvailableText = new TSButtonEdit(tabData);
  txtNotAvailableText->setObjectName(QStringLiteral("txtNotAvailableText"));
  data->addWidget(LabelledRow(tabData, "Testo &valori non disponibili:", txtNotAvailableText));
  txtAggregateText = new TSButtonEdit(tabData);
  txtAggregateText->setObjectName(QStringLiteral("txtAggregateText"));
  data->addWidget(LabelledRow(tabData, "Testo &item aggregati:", txtAggregateText));
  data->addStretch();

  auto* headers = new QVBoxLayout(tabHeaders);
  cmbDisplayColumnHeaderMode = new QComboBox(tabHeaders);
  cmbDisplayColumnHeaderMode->setObjectName(QStringLiteral("cmbDisplayColumnHeaderMode"));
  headers->addWidget(LabelledRow(tabHeaders, "Ti&po intestazione colonna:", cmbDisplayColumnHeaderMode));
  cmbLabelColumnHeaderMode = new QComboBox(tabHeaders);
  cmbLabelColumnHeaderMode->setObjectName(QStringLiteral("cmbLabelColumnHeaderMode"));
  headers->addWidget(LabelledRow(tabHeaders, "Tipo intestazion&e riga:", cmbLabelColumnHeaderMode));
  // The combos are filled once here; LinkControls only selects in them.
  FillHeaderModes(cmbDisplayColumnHeaderMode);
  FillHeaderModes(cmbLabelColumnHeaderMode);
  cbShowSectionHeaders = NewOptionBox(tabHeaders, headers, "cbShowSectionHeaders", "&Sezioni");
  cbShowSliceHeaders = NewOptionBox(tabHeaders, headers, "cbShowSliceHeaders", "&Bande");
  cbShowColumnHeaders = NewOptionBox(tabHeaders, headers, "cbShowColumnHeaders", "&Colonne");
  cbShowTitle = NewOptionBox(tabHeaders, headers, "cbShowTitle", "&Titolo");
  cbMultiLineHeaders = NewOptionBox(tabHeaders, headers, "cbMultiLineHeaders", "Testo &multilinea");
  txtMaxHeaderLinesCount = NewLinesEdit(tabHeaders, "txtMaxHeaderLinesCount", 2, 8);
  headers->addWidget(LabelledRow(tabHeaders, "&Numero massimo di linee:", txtMaxHeaderLinesCount));
  headers->addStretch();

  auto* levels = new QVBoxLayout(tabLevels);
  txtMaxTopLevelsCount = NewLinesEdit(tabLevels, "txtMaxTopLevelsCount", 4, 16);
  levels->addWidget(LabelledRow(tabLevels, "Numero massimo di livelli visualizzati &contemporaneamente:",
                                txtMaxTopLevelsCount));
  cbHideRedundantHeaders = NewOptionBox(tabLevels, levels, "cbHideRedundantHeaders", "&Nascondi intestazioni ridondanti");
  cbShowLevelLabels = NewOptionBox(tabLevels, levels, "cbShowLevelLabels", "Visualizza etic&hette");
  cbShowLevelHeaders = NewOptionBox(tabLevels, levels, "cbShowLevelHeaders", "&Visualizza intestazioni colonne");
  cbShowLevelModesIcons = NewOptionBox(tabLevels, levels, "cbShowLevelModesIcons", "&Icone");
  cbShowTopModeCaptions = NewOptionBox(tabLevels, levels, "cbShowTopModeCaptions", "&Descrizione limitazione item");
  cbShowVerboseColumnHeaders = NewOptionBox(tabLevels, levels, "cbShowVerboseColumnHeaders",
                                            "&Mostra intestazioni dettagliate");
  levels->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcSheetFormat);

  // These are the boxes UpdateEnabling reads. A new dependency there needs its box in this list
  // too, or the dependent controls would not follow a click.
  const QList<QCheckBox*> governing = {cbAutoSectionPosition, cbShowLevelHeaders, cbShowLevelLabels, cbMultiLineCells,
                                       cbMultiLineHeaders};
  // This must come after the boxes are created, since only those already on the pages are found.
  // The clicked signal comes from the user and not from setChecked, so filling the boxes does not
  // report a change.
  for (QCheckBox* box : OptionBoxes())
    connect(box, &QCheckBox::clicked, this, [this, box, governing] {
      if (governing.contains(box)) UpdateEnabling();
      NotifyChange();
    });
  for (QComboBox* combo : {cmbDisplayColumnHeaderMode, cmbLabelColumnHeaderMode})
    connect(combo, &QComboBox::activated, this, [this] { NotifyChange(); });
  for (TSSpinEdit* edit : {txtMaxCellLinesCount, txtMaxHeaderLinesCount, txtMaxTopLevelsCount})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] {
      // Unlike clicked, valueChanged also fires when code sets the value, so changes made while
      // the controls are being filled are left out.
      if (!UpdatingControls()) NotifyChange();
    });
  for (TSButtonEdit* edit : {txtNotAvailableText, txtAggregateText}) {
    // Editing also finishes when the field merely loses the focus, so the modified flag decides
    // whether there is anything to report.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (!UpdatingControls() && edit->isModified()) {
        // The flag is cleared before the change is reported. If applying takes the focus away, for
        // instance with a message, the second editingFinished finds nothing modified and does not
        // apply again.
        edit->setModified(false);
        NotifyChange();
      }
    });
    // Both edits share one handler; comparing the pointer tells it which of the two scripts to
    // open.
    edit->OnButtonClick = [this, edit] { OpenScriptEditor(edit, edit == txtNotAvailableText); };
  }
  // Help follows the visible page, so the context is refreshed when the tab changes.
  connect(pcSheetFormat, &QTabWidget::currentChanged, this, [this] { UpdatePageControlHelpContext(pcSheetFormat); });
}

// The boxes are gathered from the pages at each call, and no separate list has to be kept in step.
QList<QCheckBox*> TSSheetFormatFrame::OptionBoxes() const {
  QList<QCheckBox*> result;
  for (QWidget* page : {tabHeaders, tabData, tabLevels}) result += OptionCheckBoxes(page);
  return result;
}

// Both pointers are borrowed and must stay valid while the frame is linked. AResponseSheet may be
// null; the scripts then run without its script stack.
void TSSheetFormatFrame::Link(TSSheetFormat* ASheetFormat, TSResponseSheet* AResponseSheet) {
  fSheetFormat = ASheetFormat;
  FResponseSheet = AResponseSheet;
  UpdateControls();
}

void TSSheetFormatFrame::LinkControls() {
  if (!fSheetFormat) return;
  const TSSheetFormat& format = *fSheetFormat;
  for (QCheckBox* box : OptionBoxes()) {
    // The option comes from the box's name: "cbShowTotals" loses its first two characters, "sfo"
    // goes in front, and "sfoShowTotals" is looked up in the enum. Renaming a box or an option on
    // one side only would break the link between them.
    const auto option = EnumFromName<TSSheetFormatOption>(QStringLiteral("sfo") + box->objectName().mid(2));
    // The ordinal is kept in the tag so that Apply need not parse the name again. A box without a
    // matching option gets -1, stays unchecked and is skipped when saving.
    SetControlTag(box, option ? Ord(*option) : -1);
    SetCheckedSilent(box, option && format.Options.Contains(*option));
  }
  SelectHeaderMode(cmbDisplayColumnHeaderMode, format.DisplayColumnHeaderMode);
  SelectHeaderMode(cmbLabelColumnHeaderMode, format.LabelColumnHeaderMode);
  txtMaxHeaderLinesCount->InitValue(format.MaxHeaderLinesCount);
  txtMaxCellLinesCount->InitValue(format.MaxCellLinesCount);
  txtMaxTopLevelsCount->InitValue(format.MaxTopLevelsCount);
  // A missing script shows as an empty text.
  SetEditTextSilent(txtNotAvailableText, format.NotAvailableTextScript ? format.NotAvailableTextScript->GetSourceCode() : QString());
  SetEditTextSilent(txtAggregateText, format.AggregateTextScript ? format.AggregateTextScript->GetSourceCode() : QString());
  // This reads the check boxes, so it must come after they have been set.
  UpdateEnabling();
  pcSheetFormat->setCurrentIndex(0);
}

// Keeps the dependent controls in step with the boxes that govern them. With automatic section
// position cleared, for example, the two options that refine it are disabled. Apply saves a
// disabled box by its check state like any other.
void TSSheetFormatFrame::UpdateEnabling() {
  const bool autoPosition = cbAutoSectionPosition->isChecked();
  EnableControls({cbShowSeasonsFromLast, cbGroupSectionsBySectionKind}, autoPosition);
  EnableControl(cbHideRedundantHeaders, cbShowLevelHeaders->isChecked());
  EnableControls({cbShowLevelModesIcons, cbShowTopModeCaptions}, cbShowLevelLabels->isChecked());
  EnableControl(txtMaxCellLinesCount, cbMultiLineCells->isChecked());
  EnableControl(txtMaxHeaderLinesCount, cbMultiLineHeaders->isChecked());
}

void TSSheetFormatFrame::OpenScriptEditor(TSButtonEdit* AEdit, bool ANotAvailable) {
  if (!fSheetFormat) return;
  TSScript* script = ANotAvailable ? fSheetFormat->NotAvailableTextScript.get() : fSheetFormat->AggregateTextScript.get();
  const std::vector<TSCustomScriptObject*> objects = ANotAvailable ? NotAvailableTextObjects() : AggregateTextObjects();
  // The editor works on the edit's text, so comparing it before and after shows whether anything
  // was changed. Closing the editor with the same text reports nothing.
  const QString before = AEdit->text();
  OpenScriptEditorForm(script, FResponseSheet ? &FResponseSheet->ScriptStack : nullptr, nullptr, objects, AEdit);
  if (AEdit->text() != before) NotifyChange();
}

bool TSSheetFormatFrame::CheckTexts(TSSheetFormat& ASheetFormat) {
  Q_UNUSED(ASheetFormat);
  // The checks run on scratch scripts: a run on the format's own would leave its source
  // rewritten (a default text made explicit), and a failing text must leave it untouched.
  TSScriptStack* stack = FResponseSheet ? &FResponseSheet->ScriptStack : nullptr;
  TSScript notAvailableScript;
  // The first failing text ends the check; the aggregate text is looked at only when this one
  // passes.
  if (!CheckScriptText(&notAvailableScript, stack, nullptr, NotAvailableTextObjects(), txtNotAvailableText)) return false;
  TSScript aggregateScript;
  return CheckScriptText(&aggregateScript, stack, nullptr, AggregateTextObjects(), txtAggregateText);
}

bool TSSheetFormatFrame::Apply(TSSheetFormat& ASheetFormat) {
  // The check comes before the first write, so a false result means that ASheetFormat has not been
  // touched.
  if (!CheckTexts(ASheetFormat)) return false;
  // Options outside the boxes (the omissis) keep their value.
  for (QCheckBox* box : OptionBoxes()) {
    const int tag = ControlTag(box);
    // Leaves out boxes whose name matched no option. Their tag of -1 must not be cast to the enum.
    if (tag < 0 || !IsEnumValue<TSSheetFormatOption>(tag)) continue;
    const auto option = static_cast<TSSheetFormatOption>(tag);
    if (box->isChecked())
      ASheetFormat.Options.Include(option);
    else
      ASheetFormat.Options.Exclude(option);
  }
  ASheetFormat.DisplayColumnHeaderMode = SelectedHeaderMode(cmbDisplayColumnHeaderMode);
  ASheetFormat.LabelColumnHeaderMode = SelectedHeaderMode(cmbLabelColumnHeaderMode);
  ASheetFormat.MaxHeaderLinesCount = txtMaxHeaderLinesCount->AsInteger();
  ASheetFormat.MaxCellLinesCount = txtMaxCellLinesCount->AsInteger();
  ASheetFormat.MaxTopLevelsCount = txtMaxTopLevelsCount->AsInteger();
  // The two scripts are written last and only where the format has them; a format without a script
  // ignores the text in the edit.
  if (ASheetFormat.NotAvailableTextScript) SetScriptText(*ASheetFormat.NotAvailableTextScript, txtNotAvailableText->text());
  if (ASheetFormat.AggregateTextScript) SetScriptText(*ASheetFormat.AggregateTextScript, txtAggregateText->text());
  return true;
}

// ------------------------------------------------------------------------------ format dialog

TfrmSheetFormat::TfrmSheetFormat(QWidget* AParent) : TfrmResponseSheetForm(AParent) {
  setWindowTitle(QStringLiteral("Formato foglio"));
  setProperty("helpContext", 1700);
  frameSheetFormat = new TSSheetFormatFrame(ClientArea());
  frameSheetFormat->setObjectName(QStringLiteral("frameSheetFormat"));
  FillClientArea(*this, frameSheetFormat);
  pbAsFavorite = new QPushButton(QStringLiteral("Preferenze..."), pnlButtons);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  // Index 0 puts the button before those already in the row. The cast needs the panel's layout to
  // be a box layout.
  static_cast<QBoxLayout*>(pnlButtons->layout())->insertWidget(0, pbAsFavorite);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
  frameSheetFormat->OnChange = [this](TSPrefsFrame*) { Apply(); };
}

// The format is fetched from the sheet at each call and not kept, so callers work with the one the
// sheet holds at that moment. Null means that there is no frame or no sheet.
TSSheetFormat* TfrmSheetFormat::EditedFormat() const {
  TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  return sheet ? &sheet->AcquireSheetFormat(true) : nullptr;
}

void TfrmSheetFormat::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  TSResponseSheet* sheet = AResponseSheetFrame ? AResponseSheetFrame->ResponseSheet() : nullptr;
  if (!sheet) return;
  TSSheetFormat& format = sheet->AcquireSheetFormat(true);
  // The backup has to precede Link, because from then on the controls write into this same object.
  BackupObject(&format);
  using O = TSSheetFormatOption;
  // Only these two options are remembered, since a change in either makes InternalApply ask for a
  // reopened sheet.
  FAppliedSheetFormatOptions = format.Options & TSSheetFormatOptions{O::sfoHideExtendedRow, O::sfoHideNotAvailableGroups};
  FAutoSectionPosition = format.Options.Contains(O::sfoAutoSectionPosition);
  FSectionOptions.clear();
  FSectionOptionLeftPositions.clear();
  // Positions are worth keeping only when the user has placed the sections by hand. The two
  // vectors run in parallel: entry i of one is the left position of section i in the other. The
  // section pointers are borrowed from the sheet's customization.
  if (!FAutoSectionPosition && sheet->SheetCustomization)
    for (TSSheetObjectOption* option : sheet->SheetCustomization->SectionOptions)
      if (auto* section = dynamic_cast<TSSectionOption*>(option)) {
        FSectionOptions.push_back(section);
        FSectionOptionLeftPositions.push_back(section->LeftPosition);
      }
  frameSheetFormat->Link(&format, sheet);
  UpdatePageControlHelpContext(frameSheetFormat->pcSheetFormat);
}

bool TfrmSheetFormat::CheckData() {
  TSSheetFormat* format = EditedFormat();
  // Without a sheet there is nothing to check, and the dialog may go on.
  return !format || frameSheetFormat->CheckTexts(*format);
}

void TfrmSheetFormat::InternalApply() {
  // Actions left from the previous apply are dropped first, so a reopen is asked for only when
  // this change needs one.
  FResponseSheetUpdateActions.Clear();
  TSSheetFormat* format = EditedFormat();
  if (!format) return;
  frameSheetFormat->Apply(*format);
  using O = TSSheetFormatOption;
  const TSSheetFormatOptions hidden = format->Options & TSSheetFormatOptions{O::sfoHideExtendedRow, O::sfoHideNotAvailableGroups};
  // If sfoHideExtendedRow is ticked, the pair goes from empty to one option, differs from the
  // remembered value and asks for a reopen. Ticking cbShowZeros next leaves the pair equal, and
  // UpdateSheet alone does the work.
  if (hidden != FAppliedSheetFormatOptions) {
    FAppliedSheetFormatOptions = hidden;
    FResponseSheetUpdateActions.Include(TSResponseSheetUpdateAction::rsuaReopenSheet);
  }
}

void TfrmSheetFormat::PrepareApplication() {
  // Manual section positions survive an automatic arrangement tried in between.
  TSSheetFormat* format = EditedFormat();
  // Nothing is put back if the sheet opened with automatic positions, as none were recorded, or
  // while the automatic arrangement is on. A section opened at 40 and moved by a trial of the
  // automatic option returns to 40 once that option is cleared.
  if (FAutoSectionPosition || !format || format->Options.Contains(TSSheetFormatOption::sfoAutoSectionPosition)) return;
  for (std::size_t i = 0; i < FSectionOptions.size(); ++i) FSectionOptions[i]->LeftPosition = FSectionOptionLeftPositions[i];
}

void TfrmSheetFormat::UpdateSheet() {
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetFormat();
}

// Moves settings between the dialog and the preferred format. Result 1 stores the controls in the
// preferences, result 4 loads the preferences into the controls, and other results change nothing.
void TfrmSheetFormat::pbAsFavoriteClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs || !prefs->SheetPrefs.SheetFormat) return;
  TSSheetFormat& favorite = *prefs->SheetPrefs.SheetFormat;
  switch (OpenAsFavoriteForm()) {
    case 1:
      // The sheet is updated only if the texts passed the check and the preferences were written.
      if (frameSheetFormat->Apply(favorite)) Apply();
      return;
    case 4:
      // Linking fills the controls from the preferred format; the Apply after it then writes those
      // values into the sheet's format.
      frameSheetFormat->Link(&favorite, FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr);
      Apply();
      return;
    default: return;
  }
}

// ------------------------------------------------------------------------------ look frame

TSSheetLookFrame::TSSheetLookFrame(QWidget* AParent) : TSLookFrame(AParent) {
  frameSheetStyle = new TSSheetStyleFrame(this);
  frameSheetStyle->setObjectName(QStringLiteral("frameSheetStyle"));
  // The base class has already laid out its controls in a grid. The style frame goes into row 3
  // across five columns, so changing the base layout affects this position.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(frameSheetStyle, 3, 0, 1, 5);
}

void TSSheetLookFrame::Link(TSSheetLook* ASheetLook) {
  fSheetLook = ASheetLook;
  const TSSheetStyle styleClass;
  // The local style tells Init which class to work with. The casts of WorkingStyle to TSGridStyle
  // and TSSheetStyle in this class depend on it. A null look is passed on as a null style.
  Init(styleClass, ASheetLook ? ASheetLook->SheetStyle(TSBandKind::bkItem) : nullptr);
  frameSheetStyle->Link(static_cast<TSGridStyle*>(WorkingStyle()));
  UpdateControls();
}

void TSSheetLookFrame::LinkControls() {
  if (!fSheetLook) return;
  // The list has to be prepared before a style can be selected in it. UpdateStyle comes last
  // because it uses both the selected style and the font size adjustment.
  PrepareStylesList(nullptr, false, nullptr);
  SelectStyle(fSheetLook->SheetStyle(TSBandKind::bkItem), false);
  SetFontSizeAdjustment(fSheetLook->FontSizeAdjustment, false);
  UpdateStyle();
}

void TSSheetLookFrame::UpdateStyle() {
  // The base class goes first, as the working style is read only after it has run.
  TSLookFrame::UpdateStyle();
  auto* style = static_cast<TSSheetStyle*>(WorkingStyle());
  if (!style || !fSheetLook) return;
  // The style is prepared for this screen's resolution with the chosen font adjustment. Whether
  // borders collapse is taken from the linked look, not from a control of this frame.
  style->Prepare(1, ControlPixelsPerInch(this), FontSizeAdjustment(), true, false, fSheetLook->CollapseBorders());
  // The preview is linked again after the style is prepared, and its grid is built from that
  // state.
  frameSheetStyle->Link(style);
  frameSheetStyle->PrepareGrid(true);
}

void TSSheetLookFrame::Apply(TSSheetLook& ASheetLook) {
  // With no style selected, the look keeps the item style it has and only the font size changes.
  if (const TSStyle* selected = GetStyle()) ASheetLook.AcquireGridStyle(TSBandKind::bkItem).Assign(selected);
  // The look stores the adjustment in eight signed bits, so only values from -128 to 127 survive
  // the cast.
  ASheetLook.FontSizeAdjustment = static_cast<qint8>(FontSizeAdjustment());
  // Preparing must follow both assignments, or it would work from the old style and font size.
  ASheetLook.Prepare(1.0, ControlPixelsPerInch(this), true);
}

// ------------------------------------------------------------------------------ look dialog

TfrmSheetLook::TfrmSheetLook(QWidget* AParent) : TfrmResponseSheetForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto foglio"));
  setProperty("helpContext", 1900);
  SetCanApply(false);
  frameSheetLook = new TSSheetLookFrame(ClientArea());
  frameSheetLook->setObjectName(QStringLiteral("frameSheetLook"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frameSheetLook);
  pbAsFavorite = new QPushButton(QStringLiteral("&Preferenze..."), pnlButtons);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  pbPivotGridStyles = new QPushButton(QStringLiteral("Stili pi&vot..."), pnlButtons);
  pbPivotGridStyles->setObjectName(QStringLiteral("pbPivotGridStyles"));
  auto* buttons = static_cast<QBoxLayout*>(pnlButtons->layout());
  // Both buttons go in at index 0, so the second call pushes the first one along: the preferences
  // button comes first, then the pivot styles, then the buttons that were there before.
  buttons->insertWidget(0, pbPivotGridStyles);
  buttons->insertWidget(0, pbAsFavorite);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
  connect(pbPivotGridStyles, &QPushButton::clicked, this, [this] { pbPivotGridStylesClick(); });
  // Changes in the frame are applied as they are made, as in the format dialog.
  frameSheetLook->OnChange = [this](TSPrefsFrame*) { Apply(); };
}

void TfrmSheetLook::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  TSResponseSheet* sheet = AResponseSheetFrame ? AResponseSheetFrame->ResponseSheet() : nullptr;
  if (!sheet) return;
  TSSheetLook& look = sheet->AcquireSheetLook(true);
  // The backup is taken while the look is still as the sheet had it; Apply later assigns into this
  // same object.
  BackupObject(&look);
  frameSheetLook->Link(&look);
}

void TfrmSheetLook::InternalApply() {
  TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  // Writes the frame's choices into the sheet's look. The sheet on screen is updated separately,
  // in PrepareApplication.
  if (sheet) frameSheetLook->Apply(sheet->AcquireSheetLook(true));
}

void TfrmSheetLook::PrepareApplication() {
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetLook();
}

// Result 1 stores the look in the preferences and leaves the sheet alone, as the frame's changes
// have already been applied to it through OnChange. Result 4 loads the preferred look into the
// frame and then applies it to the sheet.
void TfrmSheetLook::pbAsFavoriteClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs || !prefs->SheetPrefs.SheetLook) return;
  switch (OpenAsFavoriteForm()) {
    case 1: frameSheetLook->Apply(*prefs->SheetPrefs.SheetLook); return;
    case 4:
      frameSheetLook->Link(prefs->SheetPrefs.SheetLook.get());
      Apply();
      return;
    default: return;
  }
}

void TfrmSheetLook::pbPivotGridStylesClick() {
  TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheetFrame->ResponseSheet() : nullptr;
  // The pivot styles form gets the sheet's own look and not a copy, so it works on the same object
  // as this dialog.
  if (sheet) OpenPivotGridStylesForm(this, &sheet->AcquireSheetLook(true));
}

// Makes both dialogs available by class name. This has to run before either is asked for by that
// name.
void InstallSheetFormatForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmSheetFormat"), [] { return std::make_unique<TfrmSheetFormat>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmSheetLook"), [] { return std::make_unique<TfrmSheetLook>(); });
}
