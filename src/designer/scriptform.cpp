// The text-setting dialog and its text frame, and the maker the commands open it through.
#include "designer/scriptform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/sheetframeseams.h"
#include "formats/userprefs.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "repository/script.h"
#include "shell/formlaunchers.h"
#include "shell/scriptrun.h"

// ---- text frame ----------------------------------------------------------------------------

TSScriptFrame::TSScriptFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rbAutomatic = new QRadioButton(QStringLiteral("&Automatico"), this);
  rbAutomatic->setObjectName(QStringLiteral("rbAutomatic"));
  rbCustom = new QRadioButton(QStringLiteral("&Personalizzato:"), this);
  rbCustom->setObjectName(QStringLiteral("rbCustom"));
  txtCustom = new TSButtonEdit(this);
  txtCustom->setObjectName(QStringLiteral("txtCustom"));
  txtCustom->setMinimumWidth(ScaledPixels(260));
  layout->addWidget(rbAutomatic, 0, 0, 1, 2);
  layout->addWidget(rbCustom, 1, 0);
  layout->addWidget(txtCustom, 1, 1);
  // The clicked signal comes from a click, not from code that sets the state, so filling the frame
  // does not run the handler. Both buttons share it because it reads the state of rbCustom rather
  // than the sender.
  connect(rbAutomatic, &QRadioButton::clicked, this, [this] { rbAutomaticClick(); });
  connect(rbCustom, &QRadioButton::clicked, this, [this] { rbAutomaticClick(); });
  txtCustom->OnButtonClick = [this] { txtCustomButtonClick(); };
}

// Keeps the three pointers without owning them; the check and the editor button use them later, so
// the objects must outlive that use. A null script counts as an empty text.
void TSScriptFrame::Link(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject) {
  fScript = AScript;
  FScriptStack = AScriptStack;
  FCaptionObject = ACaptionObject;
  const QString text = AScript ? AScript->GetSourceCode() : QString();
  // Qt refuses to uncheck the checked button of an auto-exclusive pair, so the button to check
  // goes first.
  SetCheckedSilent(text.isEmpty() ? rbAutomatic : rbCustom, true);
  SetCheckedSilent(text.isEmpty() ? rbCustom : rbAutomatic, false);
  SetEditTextSilent(txtCustom, text);
  // No click has run here, so the edit's enabled state has to be set by hand.
  txtCustom->setEnabled(rbCustom->isChecked());
}

// A text left in the edit is ignored under rbAutomatic but not erased, so switching back to
// rbCustom finds it again.
QString TSScriptFrame::GetSourceCode() const { return rbAutomatic->isChecked() ? QString() : txtCustom->text(); }

bool TSScriptFrame::CheckData() {
  // A leftover custom text that would not run must not block the automatic choice.
  if (rbAutomatic->isChecked()) return true;
  return CheckScriptText(fScript, FScriptStack, FCaptionObject, {}, txtCustom);
}

void TSScriptFrame::rbAutomaticClick() {
  txtCustom->setEnabled(rbCustom->isChecked());
  // A disabled widget takes no focus, so the enabling comes first.
  if (txtCustom->isEnabled()) txtCustom->setFocus();
}

// Hands over the same script, stack, caption object and empty object list as CheckData, so both
// work in one context.
void TSScriptFrame::txtCustomButtonClick() { OpenScriptEditorForm(fScript, FScriptStack, FCaptionObject, {}, txtCustom); }

// ---- dialog --------------------------------------------------------------------------------

namespace {

// The user's GUI option each check box stands for.
TSGUIPrefsOption ScriptFormBoxOption(const TfrmScript& AForm, const QCheckBox* ABox) {
  // Every box other than cbUpdateSameScripts falls to gpoUpdateAllSheets; a third box would need
  // its own case.
  return ABox == AForm.cbUpdateSameScripts ? TSGUIPrefsOption::gpoUpdateSameScripts
                                           : TSGUIPrefsOption::gpoUpdateAllSheets;
}

// The static is made on first use, so no start-up order matters. An empty maker means the standard
// dialog.
TSScriptFormMaker& ScriptFormMakerSeam() {
  static TSScriptFormMaker maker;
  return maker;
}

}  // namespace

TfrmScript::TfrmScript(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Impostazione testo"));
  SetBorderStyle(TSBorderStyle::bsDialog);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  frameScript = new TSScriptFrame(ClientArea());
  frameScript->setObjectName(QStringLiteral("frameScript"));
  cbUpdateSameScripts = new QCheckBox(QStringLiteral("Applica a &tutte le intestazioni dello stesso tipo"), ClientArea());
  cbUpdateSameScripts->setObjectName(QStringLiteral("cbUpdateSameScripts"));
  cbUpdateAllSheets = new QCheckBox(QStringLiteral("Applica a tutti i &fogli"), ClientArea());
  cbUpdateAllSheets->setObjectName(QStringLiteral("cbUpdateAllSheets"));
  layout->addWidget(frameScript);
  layout->addWidget(cbUpdateSameScripts);
  layout->addWidget(cbUpdateAllSheets);
  // The dialog has nothing to show before Ok: its Apply button stays empty and hidden.
  pbApply->setText(QString());
  SetCanApply(false);
}

int TfrmScript::Open(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
                     TSGUIPrefsOptions AGUIPrefsOptions) {
  frameScript->Link(AScript, AScriptStack, ACaptionObject);
  // Must follow Link, since the backup is read from the frame just filled, by the same call that
  // InternalApply uses.
  FBackupSourceCode = frameScript->GetSourceCode();
  FScriptStack = AScriptStack;
  const TSUserPrefs* prefs = UserPrefs();
  // Without preferences this is false, which also guards the use of prefs in the loop.
  const bool keep = prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoKeepMultipleUpdateOptions);
  for (QCheckBox* box : {cbUpdateSameScripts, cbUpdateAllSheets}) {
    const TSGUIPrefsOption option = ScriptFormBoxOption(*this, box);
    // A hidden box leaves its place to what follows: the layout closes the gap.
    box->setVisible(AGUIPrefsOptions.Contains(option));
    // The dialog is not shown yet, so isVisible() would be false for both boxes; isVisibleTo tells
    // whether the box will appear with it.
    if (box->isVisibleTo(this) && keep) SetCheckedSilent(box, prefs->GUIPrefs.Options.Contains(option));
  }
  adjustSize();
  return ShowModal();
}

void TfrmScript::DoShow() {
  TfrmDesignForm::DoShow();
  // With the automatic text the edit is disabled. A custom one is selected whole, so typing
  // replaces it.
  if (!frameScript->rbCustom->isChecked()) return;
  frameScript->txtCustom->selectAll();
  frameScript->txtCustom->setFocus();
}

bool TfrmScript::CheckData() { return frameScript->CheckData(); }

// Stores the state of the boxes shown, even when the option to keep them is off. A hidden box
// leaves its stored option alone.
void TfrmScript::InternalApply() {
  SourceCode = frameScript->GetSourceCode();
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return;
  for (QCheckBox* box : {cbUpdateSameScripts, cbUpdateAllSheets})
    if (box->isVisibleTo(this))
      SetGUIPrefsOption(prefs->GUIPrefs.Options, ScriptFormBoxOption(*this, box), box->isChecked() ? 1 : 0);
}

bool TfrmScript::IsChangedFromBackup() {
  // Compares the applied text, so the answer holds only after InternalApply. A ticked visible box
  // counts by itself: with "A" before and after and cbUpdateAllSheets ticked, the result is true.
  return SourceCode != FBackupSourceCode || (cbUpdateSameScripts->isVisibleTo(this) && cbUpdateSameScripts->isChecked()) ||
         (cbUpdateAllSheets->isVisibleTo(this) && cbUpdateAllSheets->isChecked());
}

void TfrmScript::DoClose(int AResult) {
  // The texts shown were computed from the old script.
  if (AResult == TSModalResult::mrOk && FScriptStack) FScriptStack->ClearCachedScripts();
  TfrmDesignForm::DoClose(AResult);
}

// ---- maker ---------------------------------------------------------------------------------

void SetScriptFormMaker(TSScriptFormMaker AMaker) { ScriptFormMakerSeam() = std::move(AMaker); }

std::unique_ptr<TfrmScript> CreateScriptForm() {
  if (ScriptFormMakerSeam()) return ScriptFormMakerSeam()();
  // The active window may be null, which leaves the dialog without a parent.
  return std::make_unique<TfrmScript>(QApplication::activeWindow());
}

void InstallScriptForm() {
  // Headers of list sheets offer neither option: the dialog shows only the text.
  SetSheetScriptEditor([](TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject,
                          const QString& ACaption, QString& ASourceCode) {
    std::unique_ptr<TfrmScript> form = CreateScriptForm();
    form->setWindowTitle(ACaption);
    // With no options both boxes stay hidden, so no stored option changes. On any result but Ok
    // the caller's ASourceCode keeps its value.
    if (form->Open(AScriptStack, AScript, ACaptionObject, {}) != TSModalResult::mrOk) return false;
    ASourceCode = form->SourceCode;
    return true;
  });
}

void UninstallScriptForm() { SetSheetScriptEditor(nullptr); }
