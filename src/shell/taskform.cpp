// The task window: its layout, the run inside its modal loop, progress and the cancel.
#include "shell/taskform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "foundation/abort.h"
#include "gui/guihelpers.h"
#include "gui/statusbar.h"
#include "shell/shellapplication.h"

namespace {

TfrmTask* TheTaskForm = nullptr;

// Letting every pending event through at every poll would cost a long export more than its
// own work; a cancel is still noticed well within a blink.
qint64 TaskPumpIntervalMs = 50;

// Fills the task window with the caller's inputs and runs it: the way tasks open in the program.
int OpenTaskWindow(TSTaskKind AKind, TSTaskInputs& AInputs) {
  struct Free {
    ~Free() { FreeTaskForm(); }
  } free;
  TfrmTask* form = AcquireTaskForm();
  static_cast<TSTaskInputs&>(*form) = AInputs;
  return form->Open(AKind);
}

[[maybe_unused]] const bool TaskWindowInstalled = (SetTaskOpener(&OpenTaskWindow), true);

}  // namespace

TfrmTask::TfrmTask() {
  setObjectName(QStringLiteral("frmTask"));
  setWindowTitle(QStringLiteral("Avanzamento"));
  SetBorderStyle(TSBorderStyle::bsDialog);
  // No close box: only the task closes the window.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(298, 92);
  lblPercentage = new QLabel(QStringLiteral("0%"), this);
  lblPercentage->setObjectName(QStringLiteral("lblPercentage"));
  lblPercentage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  lblPercentage->setGeometry(12, 8, 275, 17);
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  pbProgress->setTextVisible(false);
  pbProgress->setGeometry(12, 28, 275, 17);
  lblPage = new QLabel(QStringLiteral("lblPage"), this);
  lblPage->setObjectName(QStringLiteral("lblPage"));
  lblPage->setGeometry(12, 60, 120, 17);
  lblPage->hide();
  pbAbort = new QPushButton(QStringLiteral("Annulla"), this);
  pbAbort->setObjectName(QStringLiteral("pbAbort"));
  pbAbort->setAutoDefault(false);
  pbAbort->setGeometry((298 - 75) / 2, 56, 75, 25);
  connect(pbAbort, &QPushButton::clicked, this, [this] { pbAbortClick(); });
}

TfrmTask::~TfrmTask() {
  if (TaskSink() == this) SetTaskSink(nullptr);
}

int TfrmTask::Open(TSTaskKind ATaskKind) {
  TaskAborted = false;
  FTaskKind = ATaskKind;
  // Posted before the modal loop starts: the task begins with the window already on screen.
  QMetaObject::invokeMethod(this, [this] { RunTask(); }, Qt::QueuedConnection);
  return ShowModal();
}

void TfrmTask::RunTask() {
  repaint();
  TSTaskSink* previous = TaskSink();
  SetTaskSink(this);
  FRunning = true;
  FLastPump.start();
  bool succeeded = false;
  {
    struct Restore {
      TfrmTask* Form;
      TSTaskSink* Previous;
      ~Restore() {
        Form->FRunning = false;
        SetTaskSink(Previous);
      }
    } restore{this, previous};
    succeeded = RunTaskFunction(FTaskKind, *this);
  }
  SetModalResult(succeeded ? TSModalResult::mrOk : TSModalResult::mrCancel);
}

void TfrmTask::reject() {
  if (FRunning) return;
  TfrmDialogForm::reject();
}

void TfrmTask::closeEvent(QCloseEvent* AEvent) {
  if (FRunning) {
    AEvent->ignore();
    return;
  }
  TfrmDialogForm::closeEvent(AEvent);
}

void TfrmTask::pbAbortClick() { TaskAborted = true; }

qint64 TfrmTask::PumpIntervalMs() { return TaskPumpIntervalMs; }

void TfrmTask::SetPumpIntervalMs(qint64 AMilliseconds) { TaskPumpIntervalMs = std::max<qint64>(0, AMilliseconds); }

bool TfrmTask::TakeAbortRequest() {
  if (TaskPumpIntervalMs == 0 || FLastPump.hasExpired(TaskPumpIntervalMs)) {
    // Documents handed over by other starts must not open under the task: their sockets are
    // left alone where the event dispatcher allows it, and what they queue waits for the
    // main window's idle turn, which waits for the task's end.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    FLastPump.start();
  }
  const bool aborted = TaskAborted;
  TaskAborted = false;
  return aborted;
}

bool TfrmTask::TerminationRequested() const { return TerminationSignalled(); }

void TfrmTask::LayoutPage(int APageCount) {
  FPageCount = APageCount;
  if (APageCount > 0) {
    const QRect bar = pbProgress->geometry();
    const QRect percentage = lblPercentage->geometry();
    lblPage->setText(QString());
    lblPage->setGeometry(percentage.left(), percentage.top(), bar.width() / 3 * 2, lblPage->height());
    lblPercentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int width = bar.width() / 4;
    lblPercentage->setGeometry(bar.right() + 1 - width, percentage.top(), width, percentage.height());
    lblPage->show();
    lblPercentage->show();
  }
  repaint();
}

void TfrmTask::BeginProgress(int AMin, int AMax, int AEventId, int APageCount) {
  LayoutPage(APageCount);
  InitProgressBar(pbProgress, AMin, AMax, AEventId);
}

void TfrmTask::SetProgress(int APosition) {
  if (TaskSink() == this) SetTaskProgress(APosition);
}

void TfrmTask::IncProgress(int AIncrement) {
  if (TaskSink() == this) IncTaskProgress(AIncrement);
}

void TfrmTask::ShowProgress(int APosition) {
  if (APosition <= FPageCount) {
    lblPage->setText(GetPageCaption(APosition, FPageCount));
    lblPage->repaint();
  }
  if (SetProgressBarPosition(pbProgress, APosition)) {
    const int maximum = std::max(1, pbProgress->maximum());
    lblPercentage->setText(QString::number(std::lround(pbProgress->value() * 100.0 / maximum)) + u'%');
    lblPercentage->repaint();
  }
}

int TfrmTask::ProgressPosition() const { return ProgressBarTag(pbProgress); }

void TfrmTask::UpdateProgressMax(int AMax, int APageCount) {
  SetProgressBarMax(pbProgress, AMax);
  LayoutPage(APageCount);
}

void TfrmTask::EndProgress() {
  pbProgress->setValue(pbProgress->maximum());
  pbProgress->repaint();
}

TfrmTask* AcquireTaskForm() {
  if (!TheTaskForm) TheTaskForm = new TfrmTask;
  return TheTaskForm;
}

void FreeTaskForm() {
  delete TheTaskForm;
  TheTaskForm = nullptr;
}
