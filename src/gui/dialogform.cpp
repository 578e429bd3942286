// Modal dialogs and the Apply protocol of input forms.
#include "gui/dialogform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "gui/guihelpers.h"

TSWaitScope::TSWaitScope(bool AActive) : FActive(AActive) {
  if (FActive) BeginWait();
}

TSWaitScope::~TSWaitScope() {
  if (FActive) EndWait();
}

// ---- dialog form ------------------------------------------------------------------------

TfrmDialogForm::TfrmDialogForm(QWidget* AParent) : TfrmForm(AParent) {
  SetBorderStyle(TSBorderStyle::bsDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
}

int TfrmDialogForm::RunModalLoop() { return exec(); }

int TfrmDialogForm::ShowModal() {
  FDisableMouseCursorChange = RemoveHourglassHook();
  FScreenHourglassCount = HourGlassCount();
  while (HourGlassCount() > 0) EndHourGlass();
  // The caller's wait comes back however the loop ends.
  struct Restore {
    TfrmDialogForm* Form;
    ~Restore() {
      for (int i = 0; i < Form->FScreenHourglassCount; ++i) BeginHourGlass();
      if (Form->FDisableMouseCursorChange) InstallHourglassHook();
    }
  } restore{this};
  NotifyReady();
  return RunModalLoop();
}

// ---- input form ----------------------------------------------------------------------------

TfrmInputForm::TfrmInputForm(QWidget* AParent) : TfrmDialogForm(AParent) {
  FMainLayout = new QVBoxLayout(this);
  FClientArea = new QWidget(this);
  FMainLayout->addWidget(FClientArea, 1);
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  pbOk = new QPushButton(QStringLiteral("Ok"), pnlButtons);
  pbOk->setObjectName(QStringLiteral("pbOk"));
  pbOk->setDefault(true);
  pbCancel = new QPushButton(QStringLiteral("Annulla"), pnlButtons);
  pbCancel->setObjectName(QStringLiteral("pbCancel"));
  buttons->addWidget(pbOk);
  buttons->addWidget(pbCancel);
  FMainLayout->addWidget(pnlButtons);
  connect(pbOk, &QPushButton::clicked, this, [this] { pbOkClick(); });
  // Cancel runs no step of the protocol (Esc reaches reject() as well).
  connect(pbCancel, &QPushButton::clicked, this, [this] { done(TSModalResult::mrCancel); });
}

bool TfrmInputForm::Apply() {
  const TSWaitScope wait(UsesWaitCursor());
  if (!CheckData()) return false;
  InternalApply();
  if (NeedsApplication()) {
    PrepareApplication();
    UpdateApplication();
  }
  return true;
}

void TfrmInputForm::OkClick() {
  const TSWaitScope wait(UsesWaitCursor());
  if (!Apply()) return;
  const int result = GetOkModalResult();
  if (CanCloseWith(result)) SetModalResult(result);
}

void TfrmInputForm::pbOkClick() {
  try {
    OkClick();
  } catch (const std::exception& e) {
    // The dialog stays open; the failure is reported as every unexpected one is.
    NotifyException(e);
  }
}
