// The long output operations of the program (packages, exports, printed reports, sends to
// a spreadsheet) and what a running one reports to: the kinds, the inputs a caller fills,
// the task functions by kind, and the sink that shows progress and hears a cancel. The
// shell installs its progress window as the sink; the libraries that run tasks stand
// below it and see only this interface, so that they run headless as well.
#pragma once

#include <QString>

#include "foundation/enumeration.h"
#include "formats/formattypes.h"

class TSCustomFormFile;
class TSQueryFile;
class TSReadPrefs;
class TSReport;
class TSSheet;
class TSTeeChart;

TS_ENUM(TSTaskKind, tkCreatePackage, tkExport, tkPrintReport, tkSendToExcel)

// What a task reads; the caller owns every object named here.
struct TSTaskInputs {
  // send: bring the spreadsheet application to the front afterwards
  bool ActivateExcel = false;
  // print
  qint32 Copies = 1;
  // export: the document that owns the report (PDF)
  TSCustomFormFile* CustomFormFile = nullptr;
  // export: file name without folder (extension optional), and its folder
  QString ExportFileName;
  QString ExportFolderPath;
  // send
  TSExportFormatOptions ExportFormatOptions;
  qint32 FirstExcelColIndex = 1;
  qint32 FirstExcelRowIndex = 1;
  // print: 0-based, both included
  qint32 FirstPageIndex = 0;
  // create package: full path of the package file
  QString FilePath;
  bool IsNewWorkSheet = false;
  qint32 LastExcelColIndex = 0;
  qint32 LastExcelRowIndex = 0;
  qint32 LastPageIndex = 0;
  qint32 MaxExcelColCount = 0;
  qint32 MaxExcelRowCount = 0;
  TSQueryFile* QueryFile = nullptr;
  TSReadPrefs* ReadPrefs = nullptr;
  // print; export of a report as PDF
  TSReport* Report = nullptr;
  // export (its export prefs select the kind, for every export); send
  TSSheet* Sheet = nullptr;
  // export: the chart of an image export
  TSTeeChart* TeeChart = nullptr;
};

// The display and the cancel button of a running task.
class TSTaskSink {
 public:
  virtual ~TSTaskSink() = default;
  // Prepares the bar for a range and a status-bar message, and the page label for a page
  // count (0 for none).
  virtual void BeginProgress(int AMin, int AMax, int AEventId, int APageCount) = 0;
  // Shows an exact position; the cancel poll has already run.
  virtual void ShowProgress(int APosition) = 0;
  // The exact position last shown.
  virtual int ProgressPosition() const = 0;
  virtual void UpdateProgressMax(int AMax, int APageCount) = 0;
  virtual void EndProgress() = 0;
  // Lets pending input through (a window pumps its events here) and answers whether the
  // user asked to cancel since the last call; the request is cleared by the answer.
  virtual bool TakeAbortRequest() = 0;
  // Whether the program was asked to end: the task then stops without a question.
  virtual bool TerminationRequested() const { return false; }
};

// The sink of the running task (not owned); nullptr when none runs.
void SetTaskSink(TSTaskSink* ASink);
TSTaskSink* TaskSink();
// Whether a task runs: what waits for its end (hand-over requests, the idle turn) asks.
inline bool TaskRunning() { return TaskSink() != nullptr; }

// The cancel poll: false without a running task or without a request; after a request,
// question 7402, and true when the user confirms. An end of the program requested meanwhile
// answers true without a question.
bool PollTaskAbort();

// Installs the function that runs tasks of a kind (nullptr removes it); the libraries
// that own the tasks install theirs when the program starts.
using TSTaskFunction = bool (*)(TSTaskInputs& AInputs);
void SetTaskFunction(TSTaskKind AKind, TSTaskFunction AFunction);
// Runs the task function of a kind: false when none is installed or it failed. An
// exception that a task function let through is reported (silently for the abort).
bool RunTaskFunction(TSTaskKind AKind, TSTaskInputs& AInputs);

// How a task is opened: the shell installs its progress window (inputs copied into it, the
// modal result back). Without one the task runs at once with whatever sink is installed.
// The answer is 1 on success and 2 otherwise.
using TSTaskOpener = int (*)(TSTaskKind AKind, TSTaskInputs& AInputs);
void SetTaskOpener(TSTaskOpener AOpener);
int OpenTask(TSTaskKind AKind, TSTaskInputs& AInputs);

// The progress relays: each forwards to the running task's sink and does nothing without
// one. Setting or advancing the position polls for a cancel first, and a confirmed cancel
// raises the silent abort (EAbort) in the caller.
void BeginTaskProgress(int AMin, int AMax, int AEventId, int APageCount);
void IncTaskProgress(int AIncrement);
void SetTaskProgress(int APosition);
void UpdateTaskProgressMax(int AMax, int APageCount);
void EndTaskProgress();
