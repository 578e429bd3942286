// The application base form: process-wide model objects, start-up steps, bar layout,
// primary data warehouse and datamart, and the program's own requests.
#include "shell/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <exception>

#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "gui/resources.h"
#include "gui/statusbar.h"
#include "formats/builtinstyles.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "query/task.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "shell/handoverwait.h"
#include "shell/maindatawarehouseshell.h"
#include "shell/maindocumenthost.h"
#include "shell/powerevents.h"
#include "shell/printoutabortui.h"
#include "shell/recentfilelist.h"
#include "shell/singleforms.h"
#include "shell/splash.h"
#include "shell/toolbarprefs.h"

namespace {

// The picture of the icon set that stands for the program: the bars of a chart.
constexpr int ProgramImageIndex = 4;

TfrmApplication* TheMainForm = nullptr;

// Passes every request on to the interface it replaces, except the news that messages
// were queued: those wait for the main window's idle turn, which skips them while the
// window closes. The dialogs it shows are counted while they wait for an answer.
class TSIdleMessageUI : public TSMessageUI {
 public:
  TSIdleMessageUI(TSMessageUI* APrevious, std::function<void()> AArm)
      : FPrevious(APrevious), FArm(std::move(AArm)) {}
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    if (!FPrevious) return {};
    const TSMessageDialogShowing showing;
    return FPrevious->ShowDialog(ARequest);
  }
  void SetStatusText(const QString& AText) override {
    if (FPrevious) FPrevious->SetStatusText(AText);
  }
  void SetClipboardText(const QString& AText) override {
    if (FPrevious) FPrevious->SetClipboardText(AText);
  }
  void Beep() override {
    if (FPrevious) FPrevious->Beep();
  }
  void MessagesQueued() override { FArm(); }

 private:
  TSMessageUI* FPrevious;
  std::function<void()> FArm;
};

// The bars that an upgrade from a release before 7 puts back to their designed state.
const QStringList ResetBarsBelow7 = {QStringLiteral("barMainMenu"), QStringLiteral("barQuery"),
                                     QStringLiteral("barTools")};

}  // namespace

TfrmApplication* MainForm() { return TheMainForm; }

TfrmApplication::TfrmApplication(std::unique_ptr<TSRepository> ARepository) {
  setProperty("helpContext", 100);
  sbStatus = new TSStatusBar(7, this);
  sbStatus->setObjectName(QStringLiteral("sbStatus"));
  FIdleTimer = new QTimer(this);
  FIdleTimer->setSingleShot(true);
  FIdleTimer->setInterval(0);
  connect(FIdleTimer, &QTimer::timeout, this, [this] { IdleUpdate(); });
  FRepository = ARepository ? std::move(ARepository) : std::make_unique<TSRepository>();
  FUserPrefs = std::make_unique<TSUserPrefs>();
  FUserPrefs->CreateObjects();
  InstallUserPrefs(FUserPrefs.get());
  FRecentFiles = std::make_unique<TSRecentFileList>(*FUserPrefs);
  // The demo data warehouse is listed when the user's general preferences ask for it.
  TSRepository::SetDemoActivation([] {
    const TSUserPrefs* prefs = ::UserPrefs();
    return prefs && prefs->GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoActivateDemo);
  });
  FDatawarehouseShell = std::make_unique<TSMainDatawarehouseShell>();
  SetDatawarehouseShell(FDatawarehouseShell.get());
  FDocumentHost = std::make_unique<TSMainDocumentHost>(*this);
  SetDocumentHost(FDocumentHost.get());
  FQueryPrefs = std::make_unique<TSMainQueryPrefs>(*this);
  SetQueryPrefs(FQueryPrefs.get());
  BarManager = new TSBarManager(this);
  // Paginations handle the window events at every page start and stop on Esc.
  FPrintoutAbortUI = std::make_unique<TSGuiPrintoutAbortUI>();
  SetPrintoutAbortUI(FPrintoutAbortUI.get());
}

TfrmApplication::~TfrmApplication() {
  // The single-instance windows end with the program's main window.
  FreeSingleForms();
  if (PrintoutAbortUI() == FPrintoutAbortUI.get()) SetPrintoutAbortUI(nullptr);
  if (FIdleMessageUI && MessageUI() == FIdleMessageUI.get()) SetMessageUI(FPreviousMessageUI);
  SetMainFormUpdateBarHandler(nullptr);
  if (MainStatusBar() == sbStatus) SetMainStatusBar(nullptr);
  // The data warehouses close without a window to tell.
  if (DatawarehouseShell() == FDatawarehouseShell.get()) SetDatawarehouseShell(nullptr);
  if (TheMainForm == this) TheMainForm = nullptr;
  FRepository->Close();
  FRepository.reset();
  if (&DocumentHost() == FDocumentHost.get()) SetDocumentHost(nullptr);
  if (QueryPrefs() == FQueryPrefs.get()) SetQueryPrefs(nullptr);
  TSRepository::SetDemoActivation(nullptr);
  if (::UserPrefs() == FUserPrefs.get()) InstallUserPrefs(nullptr);
  if (FWaitBegun) EndWait();
}

bool TfrmApplication::Init() {
  TheMainForm = this;
  FPreviousMessageUI = MessageUI();
  FIdleMessageUI = std::make_unique<TSIdleMessageUI>(FPreviousMessageUI, [this] { ArmIdleTimer(); });
  SetMessageUI(FIdleMessageUI.get());
  SetMainFormUpdateBarHandler([this](int AWParam, int ALParam) { UpdateBarRequest(AWParam, ALParam); });
  try {
    // No application display name: the window system would add it to every title, and
    // the main window's title already begins with the product's name.
    // The program's icon (the bars of a chart) on every window that has none of its own.
    QApplication::setWindowIcon(AcquireVirtualImageList(32).Icon(ProgramImageIndex));
    UpdateCaption();
    SetMainStatusBar(sbStatus);
    FUserPrefs->LoadFromRegistry();
    BarManager->RegistryPath = Product().RegistryKey(TSProductRegistryKey::prkProductToolbars);
    BarManager->RegistryValue = QStringLiteral("Main");
    BarManager->CaptureDesignedLayout();
    BarManager->LoadLayoutFromRegistry();
    BarManager->ResetOldLayout(Product().RegistryRelease, ResetBarsBelow7);
    ApplyUserPrefs();
    if (InitMainForm()) {
      // The databases are closed before the machine sleeps and reopened after it woke.
      WatchMachineSleep(this, [this] { return FDatawarehouses; });
      NotifyReady();
      FInitialised = true;
      return true;
    }
    NotifyEvent(9007, {}, false);
  } catch (const std::exception& e) {
    NotifyException(e);
  }
  close();
  return false;
}

bool TfrmApplication::Open() {
  const bool opened = FRepository->Open();
  UpdateDatawarehouses();
  if (!opened) return false;
  AutoOpen();
  NotifyUpdateBar(false);
  return true;
}

void TfrmApplication::ApplyUserPrefs() {
  // The bars and menus take the stored toolbar preferences (icon size, brightness,
  // tooltips, animation, adaptive menus) at start as at the preferences dialog's Ok.
  if (FUserPrefs) ApplyToolBarPrefs(FUserPrefs->ToolBarPrefs);
  for (TSBarManager* manager : BarManagers()) manager->ApplyPrefs();
}

void TfrmApplication::SetPrimaryDatawarehouse(TSDatawarehouse* AValue) {
  if (AValue && !AValue->States.Contains(TSObjectState::osOpened)) AValue = nullptr;
  if (!AValue) {
    TSDatawarehouse* single = nullptr;
    int opened = 0;
    for (TSDatawarehouse* datawarehouse : FDatawarehouses)
      if (datawarehouse->States.Contains(TSObjectState::osOpened)) {
        single = datawarehouse;
        ++opened;
      }
    if (opened == 1) AValue = single;
  }
  if (AValue == FPrimaryDatawarehouse) return;
  FPrimaryDatawarehouse = AValue;
  SetPrimaryDatamart(nullptr);
  UpdateStatusIndicators(GetStatusFlags());
}

void TfrmApplication::SetPrimaryDatamart(TSDatamart* AValue) {
  if (AValue && !AValue->States.Contains(TSObjectState::osOpened)) AValue = nullptr;
  if (!AValue && FPrimaryDatawarehouse) {
    TSDatamart* single = nullptr;
    int opened = 0;
    for (TSObject* object : FPrimaryDatawarehouse->Datamarts) {
      auto* datamart = static_cast<TSDatamart*>(object);
      if (datamart->States.Contains(TSObjectState::osOpened)) {
        single = datamart;
        ++opened;
      }
    }
    if (opened == 1) AValue = single;
  }
  if (AValue != FPrimaryDatamart) FPrimaryDatamart = AValue;
}

QRect TfrmApplication::WorkAreaRect() const {
  QRect rect = centralWidget() ? centralWidget()->geometry() : this->rect();
  for (QToolBar* bar : findChildren<QToolBar*>()) {
    if (!bar->isVisible() || bar->isFloating()) continue;
    const QRect r = bar->geometry();
    switch (toolBarArea(bar)) {
      case Qt::LeftToolBarArea: rect.setLeft(std::max(rect.left(), r.right() + 1)); break;
      case Qt::TopToolBarArea: rect.setTop(std::max(rect.top(), r.bottom() + 1)); break;
      case Qt::RightToolBarArea: rect.setRight(std::min(rect.right(), r.left() - 1)); break;
      case Qt::BottomToolBarArea: rect.setBottom(std::min(rect.bottom(), r.top() - 1)); break;
      default: break;
    }
  }
  if (sbStatus->isVisible()) {
    const QRect status(sbStatus->mapTo(this, QPoint(0, 0)), sbStatus->size());
    if (status.top() <= rect.bottom()) rect.setBottom(status.top() - 1);
  }
  AdjustWorkAreaRect(rect);
  return rect;
}

int TfrmApplication::ScaledPixels(int APixels) const { return ScaleControlPixels(this, APixels); }

void TfrmApplication::IdleUpdate() {
  if (FClosing) return;
  if (TaskRunning()) {
    // A running task lets timers through while it polls: the idle work waits for its end.
    QTimer::singleShot(100, this, [this] { RequestIdleUpdate(); });
    return;
  }
  DrainDeferredMessages();
}

void TfrmApplication::ArmIdleTimer() {
  // Any thread may queue a message: the timer is started on the window's own thread.
  QMetaObject::invokeMethod(FIdleTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void TfrmApplication::HandleException(const QString& AClassName, const QString& AMessage) {
  if (FClosing) return;
  NotifyException(AClassName, AMessage);
}

void TfrmApplication::UpdateBarRequest(int AWParam, int ALParam) {
  if (FClosing) return;
  if (AWParam == 0) {
    BarManager->RepaintMenuBar();
    return;
  }
  UpdateBar();
  if (ALParam == 1) BarManager->RepaintBars();
  UpdateStatusIndicators(GetStatusFlags());
}

void TfrmApplication::BringToFront() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TfrmApplication::AfterFirstShow() {
  QCoreApplication::processEvents();
  FreeSplash();
}

void TfrmApplication::setVisible(bool AVisible) {
  // Placed once, just before it first appears: the remembered place of the last session,
  // else the default one, so that its normal state is a real rectangle to return to.
  if (AVisible && !FPlaced) {
    FPlaced = true;
    ApplyMainFormPosition(this);
  }
  QMainWindow::setVisible(AVisible);
}

void TfrmApplication::showEvent(QShowEvent* AEvent) {
  QMainWindow::showEvent(AEvent);
  if (FShown) return;
  FShown = true;
  FLastPixelsPerInch = logicalDpiY();
  if (QWindow* window = windowHandle())
    connect(window, &QWindow::screenChanged, this, [this] { ScreenChanged(); });
  UpdateDatawarehouses();
  UpdateCaption();
  UpdateStatusBarHeight();
  QMetaObject::invokeMethod(this, [this] { AfterFirstShow(); }, Qt::QueuedConnection);
}

void TfrmApplication::changeEvent(QEvent* AEvent) {
  QMainWindow::changeEvent(AEvent);
  // The colours of the system changed: light panels follow the window colour, and the
  // built-in system sheet style the system's colours.
  if (AEvent->type() != QEvent::PaletteChange) return;
  UpdateLightPanelColor();
  if (SystemSheetStyle) UpdateSystemSheetStyle(*SystemSheetStyle);
}

void TfrmApplication::ScreenChanged() {
  const int ppi = logicalDpiY();
  if (ppi == FLastPixelsPerInch) return;
  const int old = FLastPixelsPerInch;
  FLastPixelsPerInch = ppi;
  FormBeforeMonitorDpiChanged(old, ppi);
  FormAfterMonitorDpiChanged(old, ppi);
}

void TfrmApplication::FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  Q_UNUSED(AOldDPI);
  Q_UNUSED(ANewDPI);
  BeginWait();
  SetRedraw(this, false);
}

void TfrmApplication::FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  struct TSEndOnExit {
    QWidget* Form;
    ~TSEndOnExit() {
      SetRedraw(Form, true);
      Form->update();
      EndWait();
    }
  } end{this};
  ApplyMonitorDpiChange(this, AOldDPI, ANewDPI, QRect());
  UpdateStatusBarHeight();
}

void TfrmApplication::closeEvent(QCloseEvent* AEvent) {
  if (FClosing) return;
  if (!FormCloseQuery()) {
    AEvent->ignore();
    return;
  }
  FormClose();
  AEvent->accept();
}

void TfrmApplication::FormClose() {
  BeginWait();  // ended when the window is freed: the program is ending
  FWaitBegun = true;
  FClosing = true;
  if (FInitialised) {
    BarManager->SaveLayoutToRegistry();
    FUserPrefs->SaveToRegistry();
    Product().SaveToRegistry();
  }
}

TSPagedFrame* TfrmApplication::CurrentPagedFrame() const {
  return qobject_cast<TSPagedFrame*>(CurrentCustomFrame());
}

TSPageFrame* TfrmApplication::CurrentPageFrame() const {
  TSPagedFrame* paged = CurrentPagedFrame();
  return paged ? paged->CurrentPageFrame() : nullptr;
}

TSViewFrame* TfrmApplication::CurrentViewFrame() const { return qobject_cast<TSViewFrame*>(CurrentPageFrame()); }

void TfrmApplication::SetPageMode(TSPageMode APageMode) {
  TSWaitScope wait(true);
  if (TSCustomFrame* frame = CurrentCustomFrame()) frame->SetPageMode(APageMode);
}

void TfrmApplication::RefreshViewFrame(TSViewFrame* AViewFrame) {
  if (!AViewFrame || !AViewFrame->CanRefresh() || !AViewFrame->PrepareRefresh()) return;
  TSWaitScope wait(true);
  // The veil goes and the bars are unlocked (without a repaint) also after an exception.
  struct TSRefreshScope {
    TSViewFrame* View;
    TSRefreshScope(TSViewFrame* AView) : View(AView) {
      BeginUpdateBar();
      View->ShowBlendedForm(true);
    }
    ~TSRefreshScope() {
      View->ShowBlendedForm(false);
      EndUpdateBar(false);
    }
  } scope(AViewFrame);
  if (AViewFrame->Refresh()) return;
  TSCustomFrame* frame = AViewFrame->CustomFrame();
  if (frame && frame->CanDesign()) frame->SetPageMode(TSPageMode::pmDesign);
}
