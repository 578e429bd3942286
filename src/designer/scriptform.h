// TfrmScript ("Impostazione testo"), the dialog that edits a caption, title or legend text:
// the automatic text or a custom one, which may be a script, with the options of applying
// it to every header of the same kind and to every sheet. TSScriptFrame is its text part.
#pragma once

#include <functional>
#include <memory>

#include "formats/optionprefs.h"
#include "gui/designform.h"
#include "gui/frame.h"

class QCheckBox;
class QRadioButton;
class TSButtonEdit;
class TSCaptionObject;
class TSScript;
class TSScriptStack;

class TSScriptFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSScriptFrame(QWidget* AParent = nullptr);

  QRadioButton* rbAutomatic = nullptr;
  QRadioButton* rbCustom = nullptr;
  TSButtonEdit* txtCustom = nullptr;

  // Shows the script's text: custom when it has one, automatic otherwise.
  void Link(TSScript* AScript, TSScriptStack* AScriptStack, TSCaptionObject* ACaptionObject);
  // Empty for the automatic text.
  QString GetSourceCode() const;
  // A custom text must be given and must run.
  bool CheckData();
  void rbAutomaticClick();
  void txtCustomButtonClick();

 private:
  TSCaptionObject* FCaptionObject = nullptr;
  TSScriptStack* FScriptStack = nullptr;
  TSScript* fScript = nullptr;
};

class TfrmScript : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmScript(QWidget* AParent = nullptr);

  TSScriptFrame* frameScript = nullptr;
  QCheckBox* cbUpdateSameScripts = nullptr;
  QCheckBox* cbUpdateAllSheets = nullptr;
  // The text chosen, set when the dialog applies.
  QString SourceCode;

  // Offers the check boxes of the options in AGUIPrefsOptions; answers the modal result.
  int Open(TSScriptStack* AScriptStack, TSScript* AScript, TSCaptionObject* ACaptionObject,
           TSGUIPrefsOptions AGUIPrefsOptions);

  bool CheckData() override;
  void InternalApply() override;
  bool IsChangedFromBackup() override;

 protected:
  void DoShow() override;
  void DoClose(int AResult) override;

 private:
  QString FBackupSourceCode;
  TSScriptStack* FScriptStack = nullptr;
};

// Makes the dialog the text commands open; tests install one whose modal loop they drive.
using TSScriptFormMaker = std::function<std::unique_ptr<TfrmScript>()>;
void SetScriptFormMaker(TSScriptFormMaker AMaker);
std::unique_ptr<TfrmScript> CreateScriptForm();

// Makes the sheet frames edit their header texts in the dialog, and stops it again.
void InstallScriptForm();
void UninstallScriptForm();
