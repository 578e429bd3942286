// The printout, sheet printout format and read settings frames.
#include "dialogs/printprefsframes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formats/formats.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "query/sheet.h"
#include "repository/script.h"
#include "shell/formlaunchers.h"
#include "shell/scriptrun.h"

namespace {

// The value of the frame's own enumeration that a box's name stands for: APrefix and the
// name less its "cb". The lookup never leaves that enumeration, though "ppo" prefixes
// values of several.
template <class E>
E BoxOption(const QCheckBox* ABox, const QString& APrefix) {
  // The object name is part of the contract: cbPrintCover with the prefix "ppo" looks up
  // ppoPrintCover. Renaming a box or an enumerator on its own breaks the match.
  const std::optional<E> value = EnumFromName<E>(APrefix + ABox->objectName().mid(2));
  Q_ASSERT(value);
  // Where Q_ASSERT is compiled out, an unmatched name yields the enumerator with value zero
  // instead of stopping the program.
  return value.value_or(E{});
}

// Creates a box, names it and appends it to ABoxes. The name must be set before BoxOption sees the
// box, and the list is what the loading, applying and layout loops walk, so a box created another
// way would be left out of them. AParent owns the box.
QCheckBox* NewOptionBox(QWidget* AParent, QList<QCheckBox*>& ABoxes, const char* AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(QString::fromLatin1(AName));
  ABoxes << box;
  return box;
}

const QString PrintoutPrefix = QStringLiteral("ppo");
const QString SheetPrintoutPrefix = QStringLiteral("spfo");

}  // namespace

// ---- printout

TSPrintoutPrefsFrame::TSPrintoutPrefsFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  setObjectName(QStringLiteral("framePrintoutPrefs"));
  auto* layout = new QVBoxLayout(this);
  cbPrintCover = NewOptionBox(this, FCheckBoxes, "cbPrintCover", QStringLiteral("Stampa &copertina"));
  cbPrintBanner = NewOptionBox(this, FCheckBoxes, "cbPrintBanner", QStringLiteral("Stampa &frontespizio"));
  cbPrintPaper = NewOptionBox(this, FCheckBoxes, "cbPrintPaper", QStringLiteral("Stampa &intestazione/piè di pagina"));
  cbPrintHigherLevels =
      NewOptionBox(this, FCheckBoxes, "cbPrintHigherLevels", QStringLiteral("Stampa &livelli superiori"));
  // This loop runs after all the boxes exist, and their order in the list is their order on
  // screen.
  for (QCheckBox* box : FCheckBoxes) {
    box->setProperty("tag", Ord(BoxOption<TSPrintoutPrefsOption>(box, PrintoutPrefix)));
    layout->addWidget(box);
    // clicked is emitted for user clicks but not for setChecked, so filling the boxes from the
    // settings does not report a change through this connection.
    connect(box, &QCheckBox::clicked, this, [this] { NotifyChange(); });
  }
}

void TSPrintoutPrefsFrame::Link(TSPrintoutPrefs* APrintoutPrefs) {
  // The frame keeps the pointer, not a copy, so the settings must outlive the link. The field is
  // set before UpdateControls so that the refresh works on the new object; nullptr is accepted,
  // and LinkControls then leaves the boxes as they are.
  fPrintoutPrefs = APrintoutPrefs;
  UpdateControls();
}

void TSPrintoutPrefsFrame::LinkControls() {
  if (!fPrintoutPrefs) return;
  // Hidden boxes are skipped here and in Apply alike, so an option that a derived frame does not
  // offer is neither shown nor overwritten. isHidden is true for a box hidden explicitly, not for
  // one whose dialog is merely not on screen yet, so the frame can be filled before it is shown.
  for (QCheckBox* box : FCheckBoxes)
    if (!box->isHidden())
      SetCheckedSilent(box, fPrintoutPrefs->Options.Contains(BoxOption<TSPrintoutPrefsOption>(box, PrintoutPrefix)));
}

// Writes into the object passed in, which need not be the linked one. Options without a visible
// box keep the value they have in the target.
bool TSPrintoutPrefsFrame::Apply(TSPrintoutPrefs& APrintoutPrefs) const {
  try {
    for (const QCheckBox* box : FCheckBoxes)
      if (!box->isHidden())
        SetPrintoutPrefsOption(APrintoutPrefs.Options, BoxOption<TSPrintoutPrefsOption>(box, PrintoutPrefix),
                               box->isChecked() ? 1 : 0);
  } catch (const std::exception&) {
    // Options handled before the exception stay written, so after false the target may be partly
    // updated.
    return false;
  }
  return true;
}

TSChartPrintoutPrefsFrame::TSChartPrintoutPrefsFrame(QWidget* AParent) : TSPrintoutPrefsFrame(AParent) {
  // Only the caption differs for a chart. The object name stays cbPrintHigherLevels, so the box
  // still stands for the same option.
  cbPrintHigherLevels->setText(QStringLiteral("Stampa &legenda livelli superiori"));
}

TSSheetPrintoutPrefsFrame::TSSheetPrintoutPrefsFrame(QWidget* AParent) : TSPrintoutPrefsFrame(AParent) {
  // Hiding the box is enough to take the option out of this frame, because LinkControls and Apply
  // pass over hidden boxes. The base constructor has already created it at this point.
  cbPrintHigherLevels->hide();
}

// ---- sheet printout format

TSSheetPrintoutFormatFrame::TSSheetPrintoutFormatFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  setObjectName(QStringLiteral("frameSheetPrintoutFormat"));
  auto* layout = new QGridLayout(this);
  // Fills the member and registers the box in one step. The order of the calls below decides the
  // grid position, so inserting a line moves all the boxes after it.
  const auto box = [this](QCheckBox*& ABox, const char* AName, const QString& ACaption) {
    ABox = NewOptionBox(this, FCheckBoxes, AName, ACaption);
  };
  box(cbSkipRedundantTotals, "cbSkipRedundantTotals", QStringLiteral("&Ignora totali ridondanti"));
  box(cbMultiLineHeaders, "cbMultiLineHeaders", QStringLiteral("Stampa testo i&ntestazioni multilinea"));
  box(cbMultiLineCells, "cbMultiLineCells", QStringLiteral("Stampa testo dati m&ultilinea"));
  box(cbPrintRowNumbers, "cbPrintRowNumbers", QStringLiteral("Stampa numero di ri&ga"));
  box(cbKeepBodyOnPage, "cbKeepBodyOnPage", QStringLiteral("Mantieni dettaglio sulla stessa pagina"));
  box(cbSkipRedundantNulls, "cbSkipRedundantNulls", QStringLiteral("Ignora &valori nulli ridondanti"));
  box(cbRepeatItemBand, "cbRepeatItemBand", QStringLiteral("Riporta intestazioni di &riga su ogni pagina"));
  box(cbPrintTitle, "cbPrintTitle", QStringLiteral("Stampa &titolo"));
  box(cbMinimizePageCount, "cbMinimizePageCount", QStringLiteral("Minimi&zza numero di pagine"));
  box(cbPrintSectionHeaders, "cbPrintSectionHeaders", QStringLiteral("Stampa intestazioni &sezioni"));
  box(cbPrintSliceHeaders, "cbPrintSliceHeaders", QStringLiteral("Stampa intestazioni &bande"));
  box(cbPrintColumnHeaders, "cbPrintColumnHeaders", QStringLiteral("Stampa intestazioni &colonne"));
  box(cbPrintAlarms, "cbPrintAlarms", QStringLiteral("Stampa &allarmi"));
  box(cbKeepPivotItemOnPage, "cbKeepPivotItemOnPage", QStringLiteral("Mantieni item pivot sulla stessa pagina"));
  box(cbPrintItemSliceHeaders, "cbPrintItemSliceHeaders", QStringLiteral("Stampa int&estazioni bande item"));
  box(cbPrintItemColumnHeaders, "cbPrintItemColumnHeaders", QStringLiteral("Stampa intestazioni co&lonne item"));
  box(cbSkipRedundantSectionHeaders, "cbSkipRedundantSectionHeaders",
      QStringLiteral("Ignora intestazioni sezioni ridondanti"));
  box(cbSkipRedundantSliceHeaders, "cbSkipRedundantSliceHeaders", QStringLiteral("Ignora intestazioni bande ridondanti"));
  box(cbSkipRedundantColumnHeaders, "cbSkipRedundantColumnHeaders",
      QStringLiteral("Ignora intestazioni colonne ridondanti"));
  box(cbPrintItemsOnTotals, "cbPrintItemsOnTotals", QStringLiteral("Stampa &descrizione item sui totali"));
  box(cbPrintTotalsOnHeads, "cbPrintTotalsOnHeads", QStringLiteral("Stam&pa totali in testata"));
  box(cbPrintTotals, "cbPrintTotals", QStringLiteral("Stampa totali"));
  box(cbPrintHeads, "cbPrintHeads", QStringLiteral("Sta&mpa testate"));
  box(cbSkipRedundantPivotHeaders, "cbSkipRedundantPivotHeaders", QStringLiteral("Ignora intestazioni pivot ridondanti"));
  box(cbRepeatHeads, "cbRepeatHeads", QStringLiteral("Riporta testate su ogni pagina"));
  box(cbSkipNullItemsOnHeads, "cbSkipNullItemsOnHeads", QStringLiteral("Ignora item nulli in testata"));
  box(cbMinimizeColumnsWidth, "cbMinimizeColumnsWidth", QStringLiteral("Minimizza larg&hezza colonne"));
  for (int i = 0; i < FCheckBoxes.size(); ++i) {
    QCheckBox* checkBox = FCheckBoxes[i];
    checkBox->setProperty("tag", Ord(BoxOption<TSSheetPrintoutFormatOption>(checkBox, SheetPrintoutPrefix)));
    // The grid is filled row by row in two columns: index 5 lands in row 2, column 1.
    layout->addWidget(checkBox, i / 2, i % 2);
    connect(checkBox, &QCheckBox::clicked, this, [this] { NotifyChange(); });
  }
  // Rounds up to the first free row when the last one is half full. The 27 boxes take rows 0 to
  // 13, with the last one alone in its row, and (27 + 1) / 2 gives row 14 for the indentation
  // line.
  int row = int(FCheckBoxes.size() + 1) / 2;
  // The two radio buttons get this widget as their parent, and Qt makes radio buttons with the
  // same parent mutually exclusive, so checking one clears the other.
  auto* indent = new QWidget(this);
  auto* indentLayout = new QHBoxLayout(indent);
  indentLayout->setContentsMargins(0, 0, 0, 0);
  indentLayout->addWidget(new QLabel(QStringLiteral("Indentazione livelli:"), indent));
  rbAutoLevelHeaderIndent = new QRadioButton(QStringLiteral("Automatica"), indent);
  rbAutoLevelHeaderIndent->setObjectName(QStringLiteral("rbAutoLevelHeaderIndent"));
  rbCustomLevelHeaderIndent = new QRadioButton(QStringLiteral("Personalizzata:"), indent);
  rbCustomLevelHeaderIndent->setObjectName(QStringLiteral("rbCustomLevelHeaderIndent"));
  txtLevelHeaderIndent = new TSSpinEdit(indent);
  txtLevelHeaderIndent->setObjectName(QStringLiteral("txtLevelHeaderIndent"));
  // No decimals, since the value is read back with AsInteger in Apply.
  txtLevelHeaderIndent->setDecimals(0);
  txtLevelHeaderIndent->setRange(0, 50);
  for (QWidget* control : std::initializer_list<QWidget*>{rbAutoLevelHeaderIndent, rbCustomLevelHeaderIndent,
                                                          txtLevelHeaderIndent})
    indentLayout->addWidget(control);
  layout->addWidget(indent, row++, 0, 1, 2);
  auto* omissis = new QWidget(this);
  auto* omissisLayout = new QHBoxLayout(omissis);
  omissisLayout->setContentsMargins(0, 0, 0, 0);
  txtOmissisText = new TSButtonEdit(omissis);
  txtOmissisText->setObjectName(QStringLiteral("txtOmissisText"));
  auto* lblOmissisText = new QLabel(QStringLiteral("Testo omissis:"), omissis);
  lblOmissisText->setBuddy(txtOmissisText);
  omissisLayout->addWidget(lblOmissisText);
  omissisLayout->addWidget(txtOmissisText);
  layout->addWidget(omissis, row, 0, 1, 2);
  for (QRadioButton* button : {rbAutoLevelHeaderIndent, rbCustomLevelHeaderIndent})
    connect(button, &QRadioButton::clicked, this, [this] {
      // The edit is enabled or disabled before the notification, so whoever reacts to the change
      // finds the controls already consistent.
      rbLevelHeaderIndentClick();
      NotifyChange();
    });
  // valueChanged also fires when the value is changed by code, unlike textEdited below, which
  // reports only the user's typing. Code that sets this edit directly would therefore count as a
  // change.
  connect(txtLevelHeaderIndent, &QDoubleSpinBox::valueChanged, this, [this] { NotifyChange(); });
  connect(txtOmissisText, &QLineEdit::textEdited, this, [this] { NotifyChange(); });
  txtOmissisText->OnButtonClick = [this] { txtOmissisTextButtonClick(); };
}

// ASheet is not edited here; it is handed on as context when the omissis script is checked or
// opened in the editor. Both fields are set before the controls are refreshed.
void TSSheetPrintoutFormatFrame::Link(TSSheetPrintoutFormat* ASheetPrintoutFormat, TSSheet* ASheet) {
  fSheetPrintoutFormat = ASheetPrintoutFormat;
  FSheet = ASheet;
  UpdateControls();
}

void TSSheetPrintoutFormatFrame::LinkControls() {
  if (!fSheetPrintoutFormat) return;
  const TSSheetPrintoutFormat& format = *fSheetPrintoutFormat;
  for (QCheckBox* box : FCheckBoxes)
    SetCheckedSilent(box, format.Options.Contains(BoxOption<TSSheetPrintoutFormatOption>(box, SheetPrintoutPrefix)));
  // The automatic indentation is an option like the others but has no check box, so the loop above
  // does not cover it. It is shown through the pair of radio buttons instead.
  const bool automatic = format.Options.Contains(TSSheetPrintoutFormatOption::spfoAutoLevelHeaderIndent);
  SetCheckedSilent(automatic ? rbAutoLevelHeaderIndent : rbCustomLevelHeaderIndent, true);
  txtLevelHeaderIndent->InitValue(format.LevelHeaderIndent);
  // Settings without an omissis script show an empty text.
  SetEditTextSilent(txtOmissisText, format.OmissisTextScript ? format.OmissisTextScript->GetSourceCode() : QString());
  // Checking a radio button from code does not emit clicked, so the enabled state of the
  // indentation edit has to be brought up to date by hand.
  rbLevelHeaderIndentClick();
}

void TSSheetPrintoutFormatFrame::rbLevelHeaderIndentClick() {
  // Serves both the user's click and the loading of the settings; the indentation can be typed
  // only while the custom choice is checked.
  EnableControl(txtLevelHeaderIndent, rbCustomLevelHeaderIndent->isChecked());
}

bool TSSheetPrintoutFormatFrame::ValidateInput() {
  // With the text hidden or no settings linked there is nothing to check, and the input counts as
  // valid.
  if (txtOmissisText->isHidden() || !fSheetPrintoutFormat) return true;
  return CheckScriptText(fSheetPrintoutFormat->OmissisTextScript.get(), nullptr, FSheet, {}, txtOmissisText);
}

void TSSheetPrintoutFormatFrame::txtOmissisTextButtonClick() {
  if (!fSheetPrintoutFormat) return;
  // The editor gets the same script, sheet and edit as the check in ValidateInput, so both work in
  // the same context.
  OpenScriptEditorForm(fSheetPrintoutFormat->OmissisTextScript.get(), nullptr, FSheet, {}, txtOmissisText);
}

bool TSSheetPrintoutFormatFrame::Apply(TSSheetPrintoutFormat& ASheetPrintoutFormat) const {
  try {
    for (const QCheckBox* box : FCheckBoxes)
      if (!box->isHidden())
        ASheetPrintoutFormat.Options.Set(BoxOption<TSSheetPrintoutFormatOption>(box, SheetPrintoutPrefix),
                                         box->isChecked());
  } catch (const std::exception&) {
    // Leaving here also skips the indentation and the omissis text, while options set before the
    // exception remain in the target.
    return false;
  }
  // The edit's hidden state speaks for the whole indentation group, radio buttons included.
  if (!txtLevelHeaderIndent->isHidden()) {
    ASheetPrintoutFormat.Options.Set(TSSheetPrintoutFormatOption::spfoAutoLevelHeaderIndent,
                                     rbAutoLevelHeaderIndent->isChecked());
    // The number is stored even when the automatic choice is checked, so the custom value is still
    // there if the user switches back later.
    ASheetPrintoutFormat.LevelHeaderIndent = txtLevelHeaderIndent->AsInteger();
  }
  // The text goes into the script that the target already has; none is created, so a target
  // without one keeps no text. A text that the script recognises as its default is not written
  // either, and any other is stored for the active locale only.
  TSScript* script = ASheetPrintoutFormat.OmissisTextScript.get();
  if (!txtOmissisText->isHidden() && script && !script->IsDefaultString(txtOmissisText->text()))
    script->SetString(txtOmissisText->text(), script->GetActiveLocaleId());
  return true;
}

// ---- read settings

TSReadPrefsFrame::TSReadPrefsFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("frameReadPrefs"));
  auto* layout = new QVBoxLayout(this);
  // All three buttons are children of the frame itself, so Qt keeps them mutually exclusive
  // without a button group. The check box added after them is independent of that choice.
  const auto radio = [this, layout](QRadioButton*& AButton, const char* AName, const QString& ACaption) {
    AButton = new QRadioButton(ACaption, this);
    AButton->setObjectName(QString::fromLatin1(AName));
    layout->addWidget(AButton);
  };
  radio(rbAllLevels, "rbAllLevels", QStringLiteral("&Tutti i livelli"));
  radio(rbCurrentBottomLevel, "rbCurrentBottomLevel", QStringLiteral("Fino al livello &visualizzato "));
  radio(rbCurrentPage, "rbCurrentPage", QStringLiteral("La &pagina visualizzata"));
  cbMarkedOnly = new QCheckBox(QStringLiteral("Solo le rig&he evidenziate"), this);
  cbMarkedOnly->setObjectName(QStringLiteral("cbMarkedOnly"));
  layout->addWidget(cbMarkedOnly);
}

void TSReadPrefsFrame::Link(const TSReadPrefs& AReadPrefs) {
  // The settings are only read and no pointer is kept, so later changes to them do not reach the
  // controls. A mode other than the two tested here shows as all levels.
  QRadioButton* button = AReadPrefs.Mode == TSReadMode::rmCurrentPage          ? rbCurrentPage
                         : AReadPrefs.Mode == TSReadMode::rmCurrentBottomLevel ? rbCurrentBottomLevel
                                                                                : rbAllLevels;
  SetCheckedSilent(button, true);
  SetCheckedSilent(cbMarkedOnly, AReadPrefs.Options.Contains(TSReadOption::roMarkedOnly));
}

void TSReadPrefsFrame::Apply(TSReadPrefs& AReadPrefs) const {
  // Link should come first: the constructor checks no button, and with none checked the last
  // branch stores rmCurrentPage. The other read options in the target are left alone, since only
  // roMarkedOnly is set.
  AReadPrefs.Mode = rbAllLevels->isChecked()            ? TSReadMode::rmAllLevels
                    : rbCurrentBottomLevel->isChecked() ? TSReadMode::rmCurrentBottomLevel
                                                        : TSReadMode::rmCurrentPage;
  AReadPrefs.Options.Set(TSReadOption::roMarkedOnly, cbMarkedOnly->isChecked());
}
