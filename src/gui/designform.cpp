// Design forms: backup and applied images of the edited objects.
#include "gui/designform.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "foundation/tagfileobject.h"
#include "gui/guihelpers.h"

// Lets a dialog edit objects in place and still undo the edits. BackupObject registers an object
// together with an image of its state, Apply compares the objects with what was last applied,
// Cancel pastes the backups back, and closing forgets them all. The three vectors run parallel:
// one index names an object, its backup and its applied image, which stays null until a first
// difference or UpdateAppliedObject fills it. Objects are held by plain pointer, so they must
// outlive their registration.
TfrmDesignForm::TfrmDesignForm(QWidget* AParent) : TfrmInputForm(AParent) {
  pbApply = new QPushButton(QStringLiteral("Applica"), pnlButtons);
  pbApply->setObjectName(QStringLiteral("pbApply"));
  auto* buttons = static_cast<QHBoxLayout*>(pnlButtons->layout());
  buttons->insertWidget(1, pbApply);  // after the stretch, left of Ok
  setTabOrder(pbApply, pbOk);
  setTabOrder(pbOk, pbCancel);
  connect(pbApply, &QPushButton::clicked, this, [this] { pbApplyClick(); });
}

TfrmDesignForm::~TfrmDesignForm() = default;

// isHidden() asks for the button's own flag; isVisible() would also be false whenever the dialog
// itself is not showing.
bool TfrmDesignForm::CanApply() const { return !pbApply->isHidden(); }
void TfrmDesignForm::SetCanApply(bool AValue) { pbApply->setVisible(AValue); }

int TfrmDesignForm::IndexOf(const TSTagFileObject* AObject) const {
  for (size_t i = 0; i < FBackupObjects.size(); ++i)
    if (FBackupObjects[i] == AObject) return static_cast<int>(i);
  return -1;
}

void TfrmDesignForm::BackupObject(TSTagFileObject* AObject) {
  // A repeated registration is ignored, so the backup keeps the state of the first one, which is
  // what Cancel returns to.
  if (!AObject || IndexOf(AObject) >= 0) return;
  FAppliedClipboardFiles.push_back(nullptr);
  FBackupClipboardFiles.push_back(AObject->CopyToClipboardFile());
  FBackupObjects.push_back(AObject);
}

void TfrmDesignForm::BackupObjects(std::initializer_list<TSTagFileObject*> AObjects) {
  for (TSTagFileObject* object : AObjects) BackupObject(object);
}

TSClipboardFile* TfrmDesignForm::GetBackupClipboardFile(const TSTagFileObject* AObject) const {
  const int i = IndexOf(AObject);
  return i < 0 ? nullptr : FBackupClipboardFiles[i].get();
}

bool TfrmDesignForm::IsBackupEqual(const TSTagFileObject* AObject) const {
  const TSClipboardFile* backup = GetBackupClipboardFile(AObject);
  return backup && AObject->CopyToClipboardFile()->IsEqual(*backup);
}

void TfrmDesignForm::RestoreBackupObject(TSTagFileObject* AObject) {
  if (TSClipboardFile* backup = GetBackupClipboardFile(AObject)) AObject->PasteFromClipboardFile(*backup);
}

void TfrmDesignForm::RestoreBackupObjects() {
  for (size_t i = 0; i < FBackupObjects.size(); ++i) FBackupObjects[i]->PasteFromClipboardFile(*FBackupClipboardFiles[i]);
  // Runs last, so an override finds the objects already restored.
  RestoreBackup();
}

void TfrmDesignForm::UpdateAppliedObject(TSTagFileObject* AObject) {
  const int i = IndexOf(AObject);
  if (i < 0) return;
  if (FAppliedClipboardFiles[i])
    AObject->CopyToClipboardFile(*FAppliedClipboardFiles[i]);
  else
    FAppliedClipboardFiles[i] = AObject->CopyToClipboardFile();
}

void TfrmDesignForm::pbApplyClick() {
  try {
    Apply();
  } catch (const std::exception& e) {
    NotifyException(e);
  }
}

bool TfrmDesignForm::NeedsApplication() {
  bool result = IsChangedSinceApplied();
  // Every object is compared, so that all applied images are current afterwards.
  for (size_t i = 0; i < FBackupObjects.size(); ++i) {
    // Say backup A was edited to B: the first Apply compares B with A, keeps B and returns true; a
    // second compares B with B and adds nothing. Cancel then puts A back, which differs from B, so
    // the refresh runs. Without any Apply, A is compared with A.
    const TSClipboardFile& reference = FAppliedClipboardFiles[i] ? *FAppliedClipboardFiles[i] : *FBackupClipboardFiles[i];
    auto image = FBackupObjects[i]->CopyToClipboardFile();
    if (image->IsEqual(reference)) continue;
    FAppliedClipboardFiles[i] = std::move(image);
    result = true;
  }
  return result;
}

int TfrmDesignForm::GetOkModalResult() {
  // The comparison is with the backup, not the applied image, so edits already applied still give
  // mrOk; mrIgnore means that Ok found nothing changed.
  if (IsChangedFromBackup()) return TSModalResult::mrOk;
  for (const TSTagFileObject* object : FBackupObjects)
    if (!IsBackupEqual(object)) return TSModalResult::mrOk;
  return TSModalResult::mrIgnore;
}

void TfrmDesignForm::changeEvent(QEvent* AEvent) {
  TfrmInputForm::changeEvent(AEvent);
  if (AEvent->type() != QEvent::ActivationChange) return;
  // The notice takes the activation while it shows and hands it back as it closes: that
  // return is no new visit of the user's.
  if (FNotifying) {
    FNoticeTookActivation = !isActiveWindow();
    return;
  }
  if (!isActiveWindow()) return;
  // The flag is cleared as it is read, so one activation is skipped and the next visit shows the
  // notice again.
  if (std::exchange(FNoticeTookActivation, false)) return;
  Activate();
}

void TfrmDesignForm::Activate() {
  if (!IsProtected()) return;
  pbOk->setEnabled(false);
  if (FNotifying) return;
  FNotifying = true;
  // If the dialog is destroyed while the notice shows, the guard below finds a null pointer
  // instead of writing to freed memory.
  const QPointer<TfrmDesignForm> self(this);
  // Reset whatever the notice does, throwing included: else it would never show again.
  const auto reset = qScopeGuard([&self] {
    if (self) self->FNotifying = false;
  });
  NotifyProtection();
}

void TfrmDesignForm::DoClose(int AResult) {
  if (AResult == TSModalResult::mrCancel) {
    // Must precede NeedsApplication, which compares the restored objects with the applied images.
    RestoreBackupObjects();
    PrepareApplication();
    if (NeedsApplication()) {
      const TSWaitScope wait(UsesWaitCursor());
      UpdateApplication();
    }
  }
  ClearObjects();
  TfrmInputForm::DoClose(AResult);
}

void TfrmDesignForm::ClearObjects() {
  FAppliedClipboardFiles.clear();
  FBackupClipboardFiles.clear();
  FBackupObjects.clear();
}

int TfrmResponseSheetFrameForm::Open(TSResponseSheetFrame* AResponseSheetFrame) {
  // Set before InternalOpen, so that an override can already use ResponseSheetFrame().
  FResponseSheetFrame = AResponseSheetFrame;
  InternalOpen(AResponseSheetFrame);
  return ShowModal();
}

TfrmWorkForm::TfrmWorkForm(QWidget* AParent) : TfrmDesignForm(AParent) {
  SetBorderStyle(TSBorderStyle::bsSizeable);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumWidth(200);
  pnlButtons->setFixedHeight(48);
  // Hidden rather than deleted: CanApply still reads the button, and now returns false.
  pbApply->hide();
  pbApply->setText(QString());
  pbApply->setFocusPolicy(Qt::NoFocus);
  static_cast<QBoxLayout*>(pnlButtons->layout())->setAlignment(Qt::AlignTop | Qt::AlignRight);
}

void TfrmWorkForm::DoShow() {
  TfrmDesignForm::DoShow();
  if (QWidget* first = FindFirstTabControl(this)) first->setFocus();
}
