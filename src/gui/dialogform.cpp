// Modal dialogs and the Apply protocol of input forms.
#include "gui/dialogform.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "gui/smalldialogs.h"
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
  // The dialog border: a caption with the system menu and the close button only. Without
  // the customize hint Qt and some window managers add minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
}

int TfrmDialogForm::CaptionWidth() const {
  // The title bar shows the caption followed by the program's name, in a bold font, beside
  // the window's icon and close button.
  QString caption = windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (program != QCoreApplication::applicationName() && !caption.endsWith(program))
    caption += (caption.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
  QFont font = this->font();
  font.setBold(true);
  const int needed = QFontMetrics(font).horizontalAdvance(caption) + ScaledPixels(CaptionButtonsRoom);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return screen ? std::min(needed, screen->availableGeometry().width() * 9 / 10) : needed;
}

void TfrmDialogForm::DoShow() {
  // A dialog that may widen is as wide as its caption needs, so that no window manager
  // cuts it.
  if (minimumWidth() != maximumWidth() && width() < CaptionWidth()) resize(CaptionWidth(), height());
  TfrmForm::DoShow();
}

namespace {
std::function<void(TfrmDialogForm&)>& DialogFormScript() {
  static std::function<void(TfrmDialogForm&)> script;
  return script;
}
}  // namespace

void SetDialogFormScript(std::function<void(TfrmDialogForm& AForm)> AScript) { DialogFormScript() = std::move(AScript); }

int TfrmDialogForm::RunModalLoop() {
  if (!DialogFormScript()) return exec();
  show();
  // A copy: the script may replace itself while it runs.
  const std::function<void(TfrmDialogForm&)> script = DialogFormScript();
  script(*this);
  // A dialog the script left open is cancelled, as closing its window would.
  if (isVisible()) done(TSModalResult::mrCancel);
  return result();
}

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
