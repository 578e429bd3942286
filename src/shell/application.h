// TfrmApplication, the base of the main window: it owns the process-wide repository and
// user preferences, keeps the data warehouses the window works with and the primary data
// warehouse and datamart, loads and saves the bar layout, hooks unexpected errors and the
// idle turn, and answers the program's own requests (come to the front, after the first
// show, update the bars).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>

#include <memory>

#include "foundation/messages.h"
#include "repository/repository.h"

class QTimer;
class TSBarManager;
class TSCustomFormDocument;
class TSCustomFrame;
class TSDatamart;
class TSDatawarehouse;
class TSDocumentHost;
class TSQueryModelPrefs;
class TSDatawarehouseShell;
class TSGuiPrintoutAbortUI;
class TSRecentFileList;
class TSStatusBar;
class TSUserPrefs;
class TSPageFrame;
class TSPagedFrame;
class TSViewFrame;

class TfrmApplication : public QMainWindow {
  Q_OBJECT

 public:
  // Creates the repository (ARepository, or the program's own when none is given) and the
  // user preferences, which become the process-wide ones, and answers the model's
  // questions to the shell (opening data warehouses, documents' needs) while it lives.
  explicit TfrmApplication(std::unique_ptr<TSRepository> ARepository = nullptr);
  ~TfrmApplication() override;

  TSStatusBar* sbStatus = nullptr;
  TSBarManager* BarManager = nullptr;

  TSRepository& Repository() const { return *FRepository; }
  TSUserPrefs& UserPrefs() const { return *FUserPrefs; }
  // The user's recent files with the windows that show them.
  TSRecentFileList& RecentFiles() const { return *FRecentFiles; }
  bool Closing() const { return FClosing; }
  const QList<TSDatawarehouse*>& Datawarehouses() const { return FDatawarehouses; }

  TSDatawarehouse* PrimaryDatawarehouse() const { return FPrimaryDatawarehouse; }
  TSDatamart* PrimaryDatamart() const { return FPrimaryDatamart; }
  // A data warehouse or datamart that is not opened counts as none; none falls back to
  // the single opened one.
  virtual void SetPrimaryDatawarehouse(TSDatawarehouse* AValue);
  virtual void SetPrimaryDatamart(TSDatamart* AValue);

  virtual TSCustomFormDocument* CurrentCustomFormFile() const { return nullptr; }
  virtual TSCustomFrame* CurrentCustomFrame() const = 0;
  virtual TSDatamart* CurrentDatamart() const = 0;
  virtual TSDatawarehouse* CurrentDatawarehouse() const = 0;
  // CurrentCustomFrame when it has pages; its page shown; that page when it is a view.
  TSPagedFrame* CurrentPagedFrame() const;
  TSPageFrame* CurrentPageFrame() const;
  TSViewFrame* CurrentViewFrame() const;
  // The design-page and view-page commands: the current document frame switches, within
  // a wait level.
  void SetPageMode(TSPageMode APageMode);
  // The refresh command: a view that can refresh and is prepared refreshes under its veil;
  // when that fails, a document that can be designed goes back to its design page.
  void RefreshViewFrame(TSViewFrame* AViewFrame);
  // The bits of the status indicators.
  virtual int GetStatusFlags() const { return 0; }
  // The client rectangle left to document windows.
  QRect WorkAreaRect() const;
  int ScaledPixels(int APixels) const;

  // Called once each by the program's start: Init prepares the window (false: it closed
  // itself), Open opens the repository.
  virtual bool Init();
  virtual bool Open();
  virtual void ApplyUserPrefs();
  virtual void UpdateCaption() = 0;
  virtual void UpdateDatawarehouses() = 0;
  virtual void UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) { Q_UNUSED(ADatawarehouse); }
  virtual void UpdateRecentFileList() = 0;
  virtual void UpdateBar() = 0;
  virtual void ShowFullScreen() = 0;
  // Shows the deferred messages, unless the window is closing.
  virtual void IdleUpdate();
  // Asks for an idle turn: something was queued for it (from any thread).
  void RequestIdleUpdate() { ArmIdleTimer(); }

  // The window moved to a monitor of another density: redrawing stops before, the window
  // and its status bar take the new density after.
  virtual void FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI);
  virtual void FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI);

  // An unexpected error reached the event loop: message 9002, silent while closing.
  void HandleException(const QString& AClassName, const QString& AMessage);
  // The request to update the bars (3031).
  void UpdateBarRequest(int AWParam, int ALParam);
  // The request to come to the front (3024).
  void BringToFront();
  // Before it first becomes visible, the window takes its remembered or default place.
  void setVisible(bool AVisible) override;

 protected:
  virtual void AdjustWorkAreaRect(QRect& ARect) const { Q_UNUSED(ARect); }
  virtual bool InitMainForm() = 0;
  virtual void AutoOpen() {}
  // After the first show (3025): pending events, then the splash window goes.
  virtual void AfterFirstShow();
  // The window closes for good: saves what the program keeps and sets the closing mark.
  virtual void FormClose();
  // Whether the window may close now; the main window asks its documents.
  virtual bool FormCloseQuery() { return true; }
  void closeEvent(QCloseEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

  QList<TSDatawarehouse*> FDatawarehouses;

 private:
  void ArmIdleTimer();
  void ScreenChanged();

  bool FClosing = false;
  bool FShown = false;
  bool FPlaced = false;
  bool FInitialised = false;
  TSDatawarehouse* FPrimaryDatawarehouse = nullptr;
  TSDatamart* FPrimaryDatamart = nullptr;
  std::unique_ptr<TSRepository> FRepository;
  std::unique_ptr<TSUserPrefs> FUserPrefs;
  std::unique_ptr<TSRecentFileList> FRecentFiles;
  std::unique_ptr<TSDatawarehouseShell> FDatawarehouseShell;
  std::unique_ptr<TSDocumentHost> FDocumentHost;
  std::unique_ptr<TSQueryModelPrefs> FQueryPrefs;
  std::unique_ptr<TSMessageUI> FIdleMessageUI;
  std::unique_ptr<TSGuiPrintoutAbortUI> FPrintoutAbortUI;
  TSMessageUI* FPreviousMessageUI = nullptr;
  QTimer* FIdleTimer = nullptr;
  bool FWaitBegun = false;
  int FLastPixelsPerInch = 0;
};

// The process-wide main window while it lives (nullptr before and after); its user
// preferences are the process-wide ones (formats/userprefs.h).
TfrmApplication* MainForm();
