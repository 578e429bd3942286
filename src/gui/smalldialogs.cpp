// The package password, object reference and favourite-settings dialogs.
#include "gui/smalldialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/guihelpers.h"
#include "repository/repositorykind.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

namespace {
// Runs three small modal dialogs: a password prompt that closes with Ok only once the caller's
// check accepts the text, a chooser for one object of a repository list, and a choice between
// saving and restoring preferences. Each opens through RunDialog, which enters the modal loop
// unless a script is set here; then the form is just shown, the script works its controls and the
// form's result is read back. The script, like the chooser's remembered tick box, is a
// function-local static, so it outlives the forms and is shared by them.
std::function<void(TfrmDialogForm&)>& Script() {
  static std::function<void(TfrmDialogForm&)> script;
  return script;
}

// The modal loop, or the test's script acting on the open dialog.
int RunDialog(TfrmDialogForm& AForm, const std::function<int()>& AExec) {
  // With a script no event loop is entered: the result is read as soon as the script returns, so
  // the script itself must press the button that sets it.
  if (!Script()) return AExec();
  AForm.show();
  Script()(AForm);
  return AForm.result();
}

// The row is created without a parent; the caller's addLayout takes ownership of it. The leading
// stretch keeps both buttons at the far end.
QHBoxLayout* ButtonRow(QPushButton* AOk, QPushButton* ACancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(AOk);
  row->addWidget(ACancel);
  return row;
}
}  // namespace

// The script stays in force for each later dialog until another call replaces it; an empty
// function brings the modal loop back.
void SetSmallDialogScript(std::function<void(TfrmDialogForm& AForm)> AScript) { Script() = std::move(AScript); }

// Compares the UTF-8 bytes without stopping at the first difference. The shorter text is padded
// with zeros, so the lengths must count as well: "ab" against "ab" plus a NUL character gives no
// differing byte, but 2 ^ 3 = 1 makes the result false. A null and an empty string are equal.
bool SecretsEqual(const QString& A, const QString& B) {
  const QByteArray a = A.toUtf8(), b = B.toUtf8();
  // Every byte of the longer text is looked at, whatever the texts hold.
  unsigned difference = unsigned(a.size() ^ b.size());
  const qsizetype length = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
    const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
    difference |= unsigned(x ^ y);
  }
  return difference == 0;
}

// ---- package password

TfrmFilePassword::TfrmFilePassword(QWidget* AParent) : TfrmDialogForm(AParent) {
  setWindowTitle(QStringLiteral("Inserire password"));
  setWindowFlags(windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
  lblPassword = new QLabel(QStringLiteral("&Password:"), this);
  txtPassword = new TSButtonEdit(this);
  txtPassword->setEchoMode(QLineEdit::Password);
  lblPassword->setBuddy(txtPassword);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setDefault(true);
  pbCancel = new QPushButton(QStringLiteral("Annulla"), this);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(lblPassword);
  row->addWidget(txtPassword, 1);
  layout->addLayout(row);
  layout->addLayout(ButtonRow(pbOk, pbCancel));
  setTabOrder(txtPassword, pbOk);
  setTabOrder(pbOk, pbCancel);
  connect(pbOk, &QPushButton::clicked, this, &TfrmFilePassword::pbOkClick);
  connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(TSModalResult::mrCancel); });
}

int TfrmFilePassword::Open(TSPasswordCheck ACheck) {
  FCheck = std::move(ACheck);
  txtPassword->setFocus();
  return RunDialog(*this, [this] { return ShowModal(); });
}

// An empty FCheck refuses whatever is typed. After a refusal the dialog stays open with the text
// selected, so that the next attempt overwrites it.
void TfrmFilePassword::pbOkClick() {
  if (FCheck && FCheck(txtPassword->text())) {
    SetModalResult(TSModalResult::mrOk);
    return;
  }
  NotifyControlMessage(txtPassword, 9021);
  txtPassword->selectAll();
  txtPassword->setFocus();
}

// ---- object reference

TfrmObjectRefInput::TfrmObjectRefInput(QWidget* AParent) : TfrmInputForm(AParent) {
  setWindowTitle(QStringLiteral("Seleziona oggetto"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  lblMessage = new QLabel(ClientArea());
  cmbRepositoryObject = new QComboBox(ClientArea());
  cmbRepositoryObject->setEditable(false);
  cmbRepositoryObject->setMaxVisibleItems(24);
  lblMessage->setBuddy(cmbRepositoryObject);
  cbSaveAliasCode = new QCheckBox(QStringLiteral("&Applica per tutta la sessione di lavoro"), ClientArea());
  layout->addWidget(lblMessage);
  layout->addWidget(cmbRepositoryObject);
  layout->addWidget(cbSaveAliasCode);
}

// One value for the whole run, returned by reference: InternalApply writes it and the next Open
// ticks the box from it, even in a new form.
bool& TfrmObjectRefInput::SaveAliasCode() {
  static bool remembered = false;
  return remembered;
}

// Refills the combo box from the list at each call, so one form can serve several lists.
// AForceInput changes only the wording of the label, not which answers are accepted.
int TfrmObjectRefInput::Open(const QString& ACode, TSRepositoryList* ARepositoryList,
                             TSRepositoryObject* ACurrentRepositoryObject, bool AForceInput) {
  Q_ASSERT(ARepositoryList);  // every caller asks about the objects of one list
  FCode = ACode;
  FRepositoryList = ARepositoryList;
  const TSRepositoryObjectKind kind = ARepositoryList->RepositoryObjectKind;
  const QString caption = GetRepositoryObjectKindCaption(kind);
  setWindowTitle(QStringLiteral("Selezione ") + caption);
  lblMessage->setText(AForceInput ? QStringLiteral("Selezionare il ") + caption + QStringLiteral(" da utilizzare:")
                                  : GetRepositoryObjectKindPluralCaption(kind) + QStringLiteral(" disponibili:"));
  cmbRepositoryObject->clear();
  const bool mainKind = kind == TSRepositoryObjectKind::rokDatamart || kind == TSRepositoryObjectKind::rokDatawarehouse;
  // The row carries a null pointer as its data, which InternalApply hands on as a null
  // RepositoryObject. Data marts and data warehouses don't get this row.
  if (!mainKind) cmbRepositoryObject->addItem(QStringLiteral("<nessun oggetto>"), QVariant::fromValue<void*>(nullptr));
  for (int i = 0; i < ARepositoryList->Count(); ++i) {
    TSRepositoryObject* object = ARepositoryList->Item(i);
    if (object->States.Contains(TSObjectState::osLegacy)) continue;
    cmbRepositoryObject->addItem(object->GetUniqueDescription(ARepositoryList), QVariant::fromValue<void*>(object));
  }
  cmbRepositoryObject->model()->sort(0);
  // Filling an empty combo box makes its first row current. Clearing that after the sort means
  // that, outside the two main kinds, the user has to pick a row before CheckData passes.
  cmbRepositoryObject->setCurrentIndex(-1);
  if (mainKind) {
    SelectComboBoxObject(cmbRepositoryObject, ACurrentRepositoryObject);
    setProperty("helpContext", 216000);
  } else {
    setProperty("helpContext", 216010);
  }
  SetCheckedSilent(cbSaveAliasCode, SaveAliasCode());
  return RunDialog(*this, [this] { return ShowModal(); });
}

// Tells no choice from the choice of no object: at index -1 the current data would also read as a
// null pointer, just like the "<nessun oggetto>" row.
bool TfrmObjectRefInput::CheckData() {
  if (cmbRepositoryObject->currentIndex() >= 0) return true;
  cmbRepositoryObject->setFocus();
  NotifyControlMessage(cmbRepositoryObject, 9876);
  return false;
}

// RepositoryObject is set in either case; the tick box decides only whether the answer is also
// kept in the list's Aliases under FCode. Unticked, Aliases is left as it was.
void TfrmObjectRefInput::InternalApply() {
  RepositoryObject = static_cast<TSRepositoryObject*>(cmbRepositoryObject->currentData().value<void*>());
  SaveAliasCode() = cbSaveAliasCode->isChecked();
  if (!cbSaveAliasCode->isChecked()) return;
  // The alias list is created with the first alias, so it may be null until then.
  if (!FRepositoryList->Aliases) FRepositoryList->Aliases = std::make_unique<TSStringList>();
  // Asked once more for the same code, the choice is replaced, not doubled.
  const int index = FRepositoryList->Aliases->IndexOf(FCode);
  if (index >= 0) FRepositoryList->Aliases->Delete(index);
  // A null RepositoryObject is recorded too: "no object" is remembered for the code like any other
  // answer.
  FRepositoryList->Aliases->AddObject(FCode, RepositoryObject);
}

// ---- favourite settings

TfrmAsFavorite::TfrmAsFavorite(QWidget* AParent) : TfrmDialogForm(AParent) {
  setWindowTitle(QStringLiteral("Preferenze"));
  setProperty("helpContext", 1800);
  rbSaveToPrefs = new QRadioButton(QStringLiteral("&Salva nelle preferenze"), this);
  rbRestoreFromPrefs = new QRadioButton(QStringLiteral("&Ripristina dalle preferenze"), this);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setDefault(true);
  // Neither option starts checked, so Ok waits for a click on one of them.
  pbOk->setEnabled(false);
  pbCancel = new QPushButton(QStringLiteral("Annulla"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rbSaveToPrefs);
  layout->addWidget(rbRestoreFromPrefs);
  layout->addLayout(ButtonRow(pbOk, pbCancel));
  connect(rbSaveToPrefs, &QRadioButton::clicked, this, &TfrmAsFavorite::rbSaveToPrefsClick);
  connect(rbRestoreFromPrefs, &QRadioButton::clicked, this, &TfrmAsFavorite::rbSaveToPrefsClick);
  connect(pbOk, &QPushButton::clicked, this, &TfrmAsFavorite::pbOkClick);
  connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(TSModalResult::mrCancel); });
}

// Serves both radio buttons. It hangs on clicked, which setChecked doesn't emit, so a script has
// to click the option to enable Ok.
void TfrmAsFavorite::rbSaveToPrefsClick() { pbOk->setEnabled(true); }

// The modal result carries the choice: mrOk for saving, mrRetry for restoring.
void TfrmAsFavorite::pbOkClick() {
  if (rbSaveToPrefs->isChecked())
    SetModalResult(TSModalResult::mrOk);
  else if (rbRestoreFromPrefs->isChecked())
    SetModalResult(TSModalResult::mrRetry);
}

// The form lives only for this call, so the caller learns the choice from the returned result
// alone.
int OpenAsFavoriteForm() {
  const TSWaitScope wait(true);
  TfrmAsFavorite form;
  return RunDialog(form, [&form] { return form.ShowModal(); });
}
