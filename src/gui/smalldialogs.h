// Three small modal dialogs: the password of a protected package file, the choice of a
// repository object that replaces a code that no longer exists, and the choice between
// saving a style to the preferences and restoring it from them.
#pragma once

#include <functional>

#include "gui/dialogform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class TSButtonEdit;
class TSRepositoryList;
class TSRepositoryObject;

// Answers whether an entered password is the right one; the package decides how it keeps
// its secret.
using TSPasswordCheck = std::function<bool(const QString& APassword)>;
// Compares two secrets in time that does not depend on where they differ.
bool SecretsEqual(const QString& A, const QString& B);

class TfrmFilePassword : public TfrmDialogForm {
  Q_OBJECT

 public:
  explicit TfrmFilePassword(QWidget* AParent = nullptr);
  // Shows the dialog until the check accepts the entry (mrOk) or the user cancels.
  int Open(TSPasswordCheck ACheck);
  void pbOkClick();

  QLabel* lblPassword;
  TSButtonEdit* txtPassword;
  QPushButton* pbOk;
  QPushButton* pbCancel;

 private:
  TSPasswordCheck FCheck;
};

class TfrmObjectRefInput : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmObjectRefInput(QWidget* AParent = nullptr);
  int Open(const QString& ACode, TSRepositoryList* ARepositoryList, TSRepositoryObject* ACurrentRepositoryObject,
           bool AForceInput);
  bool CheckData() override;
  void InternalApply() override;
  bool NeedsApplication() override { return false; }

  // Whether "&Applica per tutta la sessione di lavoro" was ticked last, for the process.
  static bool& SaveAliasCode();

  QLabel* lblMessage;
  QComboBox* cmbRepositoryObject;
  QCheckBox* cbSaveAliasCode;
  TSRepositoryObject* RepositoryObject = nullptr;

 private:
  QString FCode;
  TSRepositoryList* FRepositoryList = nullptr;
};

class TfrmAsFavorite : public TfrmDialogForm {
  Q_OBJECT

 public:
  explicit TfrmAsFavorite(QWidget* AParent = nullptr);
  void rbSaveToPrefsClick();
  void pbOkClick();

  QRadioButton* rbSaveToPrefs;
  QRadioButton* rbRestoreFromPrefs;
  QPushButton* pbOk;
  QPushButton* pbCancel;
};

// Asks whether to save to (mrOk) or restore from (mrRetry) the preferences; mrCancel for
// neither.
int OpenAsFavoriteForm();
// Runs a dialog instead of the modal loop, for tests: it gets the form once it is "open".
void SetSmallDialogScript(std::function<void(TfrmDialogForm& AForm)> AScript);
// Tests: a script that every dialog runs instead of its modal loop, dialogs that other
// dialogs open included; it gets the shown form and may close it. Empty: the modal loop.
void SetDialogFormScript(std::function<void(TfrmDialogForm& AForm)> AScript);
