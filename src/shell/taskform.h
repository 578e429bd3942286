// TfrmTask ("Avanzamento"), the modal progress window in which every long output operation
// runs: the caller fills its inputs and opens it with a task kind; the task starts once the
// window is on screen, reports progress to it and polls it for a cancel. The shell installs
// it as the way tasks open (OpenTask), so the libraries below reach it without knowing it.
#pragma once

#include <QElapsedTimer>

#include "gui/dialogform.h"
#include "query/task.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmTask : public TfrmDialogForm, public TSTaskInputs, private TSTaskSink {
  Q_OBJECT

 public:
  TfrmTask();
  ~TfrmTask() override;

  QLabel* lblPercentage = nullptr;
  QProgressBar* pbProgress = nullptr;
  QLabel* lblPage = nullptr;
  QPushButton* pbAbort = nullptr;

  // Set by "Annulla", cleared by Open and by the poll that finds it.
  bool TaskAborted = false;

  // Runs the task of the kind inside the window's modal loop: 1 when it succeeded, else 2.
  int Open(TSTaskKind ATaskKind);
  TSTaskKind TaskKind() const { return FTaskKind; }
  int PageCount() const { return FPageCount; }

  // Progress of the running task (what the relays reach).
  void BeginProgress(int AMin, int AMax, int AEventId, int APageCount) override;
  void IncProgress(int AIncrement);
  void SetProgress(int APosition);
  void UpdateProgressMax(int AMax, int APageCount) override;
  void EndProgress() override;
  void pbAbortClick();
  // Escape and the window manager's close never end the task's loop: only the task does.
  void reject() override;

  // How long the task's polls go without letting the program's events through (50 ms);
  // 0 lets them through at every poll, which the tests use to place an event inside a task.
  static qint64 PumpIntervalMs();
  static void SetPumpIntervalMs(qint64 AMilliseconds);

 protected:
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  void RunTask();
  void LayoutPage(int APageCount);
  void ShowProgress(int APosition) override;
  int ProgressPosition() const override;
  bool TakeAbortRequest() override;
  bool TerminationRequested() const override;

  int FPageCount = 0;
  TSTaskKind FTaskKind = TSTaskKind::tkExport;
  bool FRunning = false;
  // When the poll last let events through: at most every PumpIntervalMs.
  QElapsedTimer FLastPump;
};

// The task window, created without owner when none exists.
TfrmTask* AcquireTaskForm();
// Frees the task window when it exists.
void FreeTaskForm();
