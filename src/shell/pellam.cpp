// The main window: document area and tab strip, arrangement, closing sets of windows,
// menus of windows and recent files, status indicators and the automatic opening.
#include "shell/pellam.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "data/dataengine.h"
#include "foundation/color.h"
#include "foundation/guiservices.h"
#include "foundation/messages.h"
#include "foundation/types.h"
#include "gui/adaptivemenus.h"
#include "gui/chrometabs.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/frame.h"
#include "gui/eventloops.h"
#include "gui/guihelpers.h"
#include "gui/resources.h"
#include "gui/statusbar.h"
#include "formats/customformfile.h"
#include "formats/favorites.h"
#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "formats/xmlrequest.h"
#include "foundation/product.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "repository/connection.h"
#include "repository/kernelobject.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/remoteaccess.h"
#include "repository/repository.h"
#include "shell/antifreeze.h"
#include "shell/customform.h"
#include "shell/ddehandler.h"
#include "shell/explorer.h"
#include "shell/favoritesform.h"
#include "shell/handoverwait.h"
#include "shell/legacyfilesfilter.h"
#include "shell/powerevents.h"
#include "shell/formfiledocument.h"
#include "shell/recentfilelist.h"
#include "query/task.h"

namespace {

// The indicator bits this window computes.
constexpr int StatusUnwritten = 1 << 0;
// The page shown of the current document is protected.
constexpr int StatusProtected = 1 << 2;
// The current data warehouse is open in socket mode but its client lost the service.
constexpr int StatusDisconnected = 1 << 6;

// Tab outlines and the line under the strip while the strip stays inside the window.
constexpr TColor ActiveTabOutlineColor = 0xB0967B;
constexpr TColor InactiveTabOutlineColor = 0xCEB396;

bool HasCardOption(const TSUserPrefs& APrefs, TSCardPrefsOption AOption) {
  return APrefs.CardPrefs.Options.Contains(AOption);
}

bool GForceInput = false;
bool GIgnoreOpenMode = false;

Qt::WindowState WindowStateOf(TSWindowState AState) {
  switch (AState) {
    case TSWindowState::wsMinimized: return Qt::WindowMinimized;
    case TSWindowState::wsMaximized: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
  }
}

TSWindowState WindowStateOf(const QWidget* AWindow) {
  if (AWindow->isMaximized()) return TSWindowState::wsMaximized;
  if (AWindow->isMinimized()) return TSWindowState::wsMinimized;
  return TSWindowState::wsNormal;
}

// A new document that opens in a window, of the kind; none for a kind whose library is
// missing or that has no window (a work area).
std::unique_ptr<TSCustomFormFile> NewCustomFormFile(TSCustomFileKind AKind) {
  std::unique_ptr<TSCustomFile> created = CreateCustomFile(AKind);
  auto* formFile = dynamic_cast<TSCustomFormFile*>(created.get());
  if (!formFile) return nullptr;
  created.release();
  return std::unique_ptr<TSCustomFormFile>(formFile);
}

// The document file a window shows, when it is one.
TSCustomFormFile* FormFileOf(const TfrmCustom* AWindow) {
  TSCustomFormDocument* document = AWindow ? AWindow->CustomFormFile() : nullptr;
  return document ? document->FormFile() : nullptr;
}

// Ends a bar-update lock when the scope ends.
struct TSPellamBarScope {
  TSPellamBarScope() { BeginUpdateBar(); }
  ~TSPellamBarScope() { EndUpdateBar(true); }
};

}  // namespace

TfrmPellam* PellamForm() { return qobject_cast<TfrmPellam*>(MainForm()); }
bool ForceInput() { return GForceInput; }
bool IgnoreOpenMode() { return GIgnoreOpenMode; }

TfrmPellam::TfrmPellam(std::unique_ptr<TSRepository> ARepository) : TfrmApplication(std::move(ARepository)) {
  setObjectName(QStringLiteral("frmPellam"));
  setMinimumWidth(200);
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ctCardsBar = new TSChromeTabs(client);
  ctCardsBar->setObjectName(QStringLiteral("ctCardsBar"));
  ctCardsBar->setContentsMargins(2, 2, 2, 2);
  ctCardsBar->ExtraTabWidth = 4;
  ctCardsBar->Images = [this](int AImageIndex) { return CardImage(AImageIndex); };
  ctCardsBar->AddButton()->hide();
  ctCardsBar->hide();
  ctCardsBar->installEventFilter(this);
  mdiArea = new QMdiArea(client);
  mdiArea->setObjectName(QStringLiteral("mdiArea"));
  mdiArea->installEventFilter(this);
  mdiArea->setBackground(QApplication::palette().color(QPalette::Dark));
  mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(ctCardsBar->MakeRow(client));
  layout->addWidget(mdiArea, 1);
  sbStatus->setParent(client);
  layout->addWidget(sbStatus);
  setCentralWidget(client);
  pbProgress = new QProgressBar(sbStatus);
  pbProgress->setTextVisible(false);
  pbProgress->hide();

  connect(ctCardsBar, &QTabBar::currentChanged, this, &TfrmPellam::CardsBarTabChanged);
  connect(ctCardsBar, &QTabBar::tabBarDoubleClicked, this, &TfrmPellam::CardsBarTabDoubleClicked);
  connect(ctCardsBar, &QTabBar::tabCloseRequested, this, [this](int AIndex) {
    if (TfrmCustom* window = TabWindow(AIndex)) window->close();
  });
  connect(ctCardsBar, &TSChromeTabs::AddButtonClick, this, [this] { CloneCustomForm(CurrentCustomForm()); });
  connect(mdiArea, &QMdiArea::subWindowActivated, this, &TfrmPellam::SubWindowActivated);
  CreateMenus();
  SetPrintPreviewShell(&FPrintPreviewShell);
  setAcceptDrops(true);
  // Documents handed over before the window existed (this start's own) wait for its idle turn.
  DDEHandler().OnQueued = [this] { RequestIdleUpdate(); };
  if (!DDEHandler().IsEmpty()) RequestIdleUpdate();
}

TfrmPellam::~TfrmPellam() {
  AntiFreeze().SetActive(false);
  if (PrintPreviewShell() == &FPrintPreviewShell) SetPrintPreviewShell(nullptr);
  // Commands not opened by now are dropped with the window.
  DDEHandler().OnQueued = nullptr;
  DDEHandler().Clear();
  // The document windows go first, while the strip and the lists they leave still exist.
  const QList<TfrmCustom*> windows = CustomForms();
  for (TfrmCustom* window : windows) delete window;
  // The work windows point into the repository, which goes with the base part.
  delete FExplorer.data();
  delete FFavorites.data();
}

// ---- current document ------------------------------------------------------------------

TfrmCustom* TfrmPellam::CurrentCustomForm() const {
  auto* window = qobject_cast<TfrmCustom*>(mdiArea->activeSubWindow());
  if (!window || window->States.Contains(TSObjectState::osClosing)) return nullptr;
  return window;
}

TSCustomFormDocument* TfrmPellam::CurrentCustomFormFile() const {
  TfrmCustom* window = CurrentCustomForm();
  return window ? window->CustomFormFile() : nullptr;
}

TSCustomFrame* TfrmPellam::CurrentCustomFrame() const {
  TfrmCustom* window = CurrentCustomForm();
  return window ? window->GetCustomFrame() : nullptr;
}

TSDatamart* TfrmPellam::CurrentDatamart() const {
  TSCustomFormDocument* document = CurrentCustomFormFile();
  return document ? document->GetDatamart() : nullptr;
}

TSDatawarehouse* TfrmPellam::CurrentDatawarehouse() const {
  TSDatamart* datamart = CurrentDatamart();
  return datamart ? datamart->GetDatawarehouse() : nullptr;
}

int TfrmPellam::GetStatusFlags() const {
  int flags = TfrmApplication::GetStatusFlags();
  if (TSCustomFormDocument* document = CurrentCustomFormFile(); document && document->Unwritten())
    flags |= StatusUnwritten;
  if (const TSPageFrame* page = CurrentPageFrame(); page && page->IsProtected()) flags |= StatusProtected;
  if (const TSDatawarehouse* datawarehouse = CurrentDatawarehouse();
      datawarehouse && datawarehouse->States.Contains(TSObjectState::osOpened)) {
    const TSRemoteAccessClient* client = datawarehouse->Connection->RemoteAccessClient();
    if (client && !client->Connected()) flags |= StatusDisconnected;
  }
  return flags;
}

// ---- start-up and life cycle -------------------------------------------------------------

bool TfrmPellam::InitMainForm() {
  SetMinColumnWidth(MulDiv(16, logicalDpiY(), 96));
  ctCardsBar->Init();
  pbProgress->hide();
  pbProgress->setGeometry(QRect());
  SetStatusProgressBar(pbProgress);
  UpdateRecentFileList();
  return true;
}

void TfrmPellam::AdjustWorkAreaRect(QRect& ARect) const {
  if (HasCardOption(UserPrefs(), TSCardPrefsOption::cpoShowCards) && ctCardsBar->isVisible())
    ARect.setTop(ARect.top() + ctCardsBar->height());
  // Within the document area's frame: a window reaching under it brings scroll bars.
  if (!isVisible()) return;
  const QRect contents = mdiArea->contentsRect();
  ARect &= QRect(mdiArea->mapTo(this, contents.topLeft()), contents.size());
}

void TfrmPellam::AutoOpen() {
  // Documents handed over at the start come first: they open their own data warehouses.
  if (FDatawarehouses.size() != 1 || !DDEHandler().IsEmpty() ||
      UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoSkipLoginOnStartup))
    return;
  TSDatawarehouse* datawarehouse = FDatawarehouses.constFirst();
  setEnabled(false);
  struct Enable {
    QWidget* Form;
    ~Enable() { Form->setEnabled(true); }
  } enable{this};
  if (!datawarehouse->Open()) return;
  TSWaitScope wait(true);
  SetPrimaryDatawarehouse(datawarehouse);
  TSDatamart* showable = nullptr;
  int count = 0;
  for (TSObject* object : datawarehouse->Datamarts) {
    auto* datamart = static_cast<TSDatamart*>(object);
    if (!datamart->CanShow()) continue;
    showable = datamart;
    ++count;
  }
  if (count == 1 && showable->Open()) SetPrimaryDatamart(showable);
}

void TfrmPellam::IdleUpdate() {
  TfrmApplication::IdleUpdate();
  TDDEHandler& dde = DDEHandler();
  if (Closing() || FShellExecuteOpening || (dde.IsEmpty() && FXMLOpenQueue.isEmpty())) return;
  if (HandOverWaits(FDatawarehouses)) {
    // Looked at again once in a while until what holds them back is done.
    QTimer::singleShot(250, this, [this] { RequestIdleUpdate(); });
    return;
  }
  if (!FXMLOpenQueue.isEmpty()) {
    // One handed-over request per idle turn; the next one waits for the next turn.
    const QString request = FXMLOpenQueue.takeFirst();
    if (!FXMLOpenQueue.isEmpty() || !dde.IsEmpty()) RequestIdleUpdate();
    OpenXMLRequest(request);
    return;
  }
  FShellExecuteOpening = true;
  // Commands that arrive while the batch opens (a login may be showing) wait for the
  // next batch instead of being dropped with this one.
  const qsizetype taken = dde.Queue().size();
  struct TSEndBatch {
    TfrmPellam* Form;
    qsizetype Taken;
    ~TSEndBatch() {
      DDEHandler().Remove(Taken);
      Form->FShellExecuteOpening = false;
      if (!DDEHandler().IsEmpty()) Form->RequestIdleUpdate();
    }
  } end{this, taken};
  OpenCustomFiles(dde.OpenPaths(taken));
}

bool TfrmPellam::FormCloseQuery() {
  // Closed while an exchange with the service waits: the user may stop it, and the window
  // then closes once the exchange is over (on a timer, which the anti-freeze holds until
  // then).
  if (AntiFreeze().Waiting()) {
    if (NotifyEvent(7402, {}, false) == TSMsgAnswer::Yes) {
      AntiFreeze().RequestBreak();
      QTimer::singleShot(1, this, [this] {
        AntiFreeze().ClearBreak();
        close();
      });
    }
    return false;
  }
  const QList<TfrmCustom*> windows = CustomForms();
  if (windows.size() > 1) SetAnswerToAllMode(AnswerToAllSeries);
  bool agreed = true;
  for (TfrmCustom* window : windows)
    if (!window->FormCloseQuery()) {
      agreed = false;
      break;
    }
  SetAnswerToAllMode(0);
  return agreed;
}

void TfrmPellam::FormClose() {
  TfrmApplication::FormClose();
  // The windows stay until the main window is freed; deleting the active one then brings
  // the next forward, which must find nothing of its closed document.
  for (TfrmCustom* window : CustomForms()) window->CloseDocument();
}

void TfrmPellam::ApplyUserPrefs() {
  TfrmApplication::ApplyUserPrefs();
  ApplyCardPrefs();
  ApplyUserPrefsToCustomForms();
}

void TfrmPellam::UpdateCaption() { setWindowTitle(Product().ProductName); }

void TfrmPellam::UpdateDatawarehouses() {
  FDatawarehouses.clear();
  const TSRepositoryList& list = Repository().Datawarehouses;
  for (int i = 0; i < list.Count(); ++i) FDatawarehouses << static_cast<TSDatawarehouse*>(list.Item(i));
}

void TfrmPellam::UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) {
  TSPellamBarScope bars;
  const bool opening = ADatawarehouse->States.Contains(TSObjectState::osOpening);
  const auto isSocket = [](const TSDatawarehouse* AItem) {
    return AItem->Connection->ConnectionMode() == TSConnectionMode::cmSocket;
  };
  // The window stays alive during exchanges with the service while some data warehouse
  // talks to one.
  if (isSocket(ADatawarehouse))
    AntiFreeze().SetActive(opening || std::any_of(FDatawarehouses.cbegin(), FDatawarehouses.cend(), [&](auto* AItem) {
                             return AItem->States.Contains(TSObjectState::osOpened) &&
                                    !AItem->States.Contains(TSObjectState::osClosing) && isSocket(AItem);
                           }));
  ADatawarehouse->States.Set(TSObjectState::osExpanded, opening);
  // The machine's sleep waits for open databases to close.
  UpdateSleepDelayLocks(this);
}

void TfrmPellam::ShowFullScreen() {
  if (TfrmCustom* window = CurrentCustomForm()) window->ShowFullScreen();
}

// ---- tab strip ---------------------------------------------------------------------------

void TfrmPellam::ApplyCardPrefs() {
  const TSUserPrefs& prefs = UserPrefs();
  ctCardsBar->setUpdatesEnabled(false);
  ctCardsBar->setTabsClosable(HasCardOption(prefs, TSCardPrefsOption::cpoShowTabCloseButtons));
  ctCardsBar->MaxTabWidth = prefs.CardPrefs.TabMaxWidth > 0 ? prefs.CardPrefs.TabMaxWidth : ctCardsBar->MaxTabWidth;
  ctCardsBar->AdjustToContent = HasCardOption(prefs, TSCardPrefsOption::cpoAdjustTabWidths);
  // The tab images follow the density: the image list of the snapped size of a small icon.
  const int imageSize = SnapImageSize(ScaledPixels(16));
  ctCardsBar->setIconSize(QSize(imageSize, imageSize));
  const bool icons = HasCardOption(prefs, TSCardPrefsOption::cpoShowTabIcons);
  for (int i = 0; i < ctCardsBar->count(); ++i) {
    TfrmCustom* window = TabWindow(i);
    const bool icon = icons && window && window->CustomFormFile();
    ctCardsBar->setTabIcon(i, icon ? CardImage(GetCustomFileImageIndex(window->CustomFormFile()->Kind())) : QIcon());
  }
  // The window systems here draw their own frames, so the strip never moves into the title
  // bar: its outlines always take the colours of the strip inside the window.
  ctCardsBar->ActiveOutlineColor = ColorToQColor(ActiveTabOutlineColor);
  ctCardsBar->BaseLineColor = ctCardsBar->ActiveOutlineColor;
  ctCardsBar->InactiveOutlineColor = ColorToQColor(InactiveTabOutlineColor);
  ctCardsBar->setUpdatesEnabled(true);
  CheckCardsBarVisibility();
}

QIcon TfrmPellam::CardImage(int AImageIndex) const {
  return AcquireVirtualImageList(ctCardsBar->iconSize().width()).Icon(AImageIndex);
}

void TfrmPellam::CheckCardsBarVisibility() {
  bool holdsWindow = false, anyVisible = false;
  for (int i = 0; i < ctCardsBar->count(); ++i) {
    if (!TabWindow(i)) continue;
    holdsWindow = true;
    anyVisible = anyVisible || ctCardsBar->isTabVisible(i);
  }
  const bool show = HasCardOption(UserPrefs(), TSCardPrefsOption::cpoShowCards) && holdsWindow;
  // The add button copies the current document, so it shows only beside a visible tab.
  if (show && ctCardsBar->AddButton()->isHidden() == anyVisible)
    ctCardsBar->AddButton()->setVisible(anyVisible);
  if (ctCardsBar->isVisibleTo(centralWidget()) == show) return;
  ctCardsBar->setVisible(show);
  if (show) ctCardsBar->Init();
}

int TfrmPellam::TabIndexOf(const TfrmCustom* AWindow) const {
  for (int i = 0; i < ctCardsBar->count(); ++i)
    if (TabWindow(i) == AWindow) return i;
  return -1;
}

TfrmCustom* TfrmPellam::TabWindow(int AIndex) const {
  if (AIndex < 0 || AIndex >= ctCardsBar->count()) return nullptr;
  return qobject_cast<TfrmCustom*>(ctCardsBar->tabData(AIndex).value<QObject*>());
}

void TfrmPellam::UpdateTabText(TfrmCustom* AWindow, const QString& AText) {
  const int index = TabIndexOf(AWindow);
  if (index >= 0) ctCardsBar->setTabText(index, AText);
}

void TfrmPellam::ActivateTabOf(TfrmCustom* AWindow) {
  const int index = TabIndexOf(AWindow);
  if (index >= 0 && index != ctCardsBar->currentIndex()) ctCardsBar->setCurrentIndex(index);
}

void TfrmPellam::CardsBarTabChanged(int AIndex) {
  if (AnswerToAllMode() != 0 || FDeletingTab) return;
  TfrmCustom* window = TabWindow(AIndex);
  if (!window || window == mdiArea->activeSubWindow()) return;
  SetMDIRedraw(false, false);
  if (window->isMinimized()) window->SetWindowStateQuietly(Qt::WindowNoState);
  mdiArea->setActiveSubWindow(window);
  ctCardsBar->update();
  SetMDIRedraw(true, false);
}

void TfrmPellam::CardsBarTabDoubleClicked(int AIndex) {
  TfrmCustom* window = TabWindow(AIndex);
  if (!window) return;
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
    window->SetWindowStateQuietly(Qt::WindowNoState);
  UserPrefs().PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
}

bool TfrmPellam::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AObject == ctCardsBar && AEvent->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    if (mouse->button() == Qt::RightButton) {
      const int index = ctCardsBar->tabAt(mouse->position().toPoint());
      if (index >= 0) {
        ctCardsBar->setCurrentIndex(index);
        if (TabWindow(index)) {
          pmCardTab->popup(mouse->globalPosition().toPoint());
          return true;
        }
      }
    }
  }
  if (AObject == mdiArea && AEvent->type() == QEvent::Resize) PlaceWindowsFollowingTheArea();
  return TfrmApplication::eventFilter(AObject, AEvent);
}

// ---- document area -----------------------------------------------------------------------

void TfrmPellam::SetMDIRedraw(bool AOn, bool AUpdateNow) {
  if (!AOn) {
    if (++FMDIRedrawCounter == 1) mdiArea->viewport()->setUpdatesEnabled(false);
    return;
  }
  if (FMDIRedrawCounter == 0) return;
  if (--FMDIRedrawCounter > 0) return;
  mdiArea->viewport()->setUpdatesEnabled(true);
  if (AUpdateNow)
    mdiArea->viewport()->repaint();
  else
    mdiArea->viewport()->update();
}

void TfrmPellam::ArrangeCustomForms(int AMode) {
  SetMDIRedraw(false, false);
  if (AMode < 0) {
    CascadeCustomForms();
  } else {
    TileCustomForms(AMode == 1);
  }
  SetMDIRedraw(true, false);
  UserPrefs().PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
}

void TfrmPellam::CascadeCustomForms() {
  // The toolkit's own cascade sizes each window by its size hint, which leaves a document
  // window a few pixels wide: here every window gets two thirds of the area.
  QMdiSubWindow* active = mdiArea->activeSubWindow();
  QList<TfrmCustom*> windows;
  for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* custom = qobject_cast<TfrmCustom*>(window); custom && !custom->isHidden() && !custom->isMinimized())
      windows << custom;
  if (windows.isEmpty()) return;
  // The active window ends the diagonal, in front of the others.
  if (auto* current = qobject_cast<TfrmCustom*>(active); current && windows.removeOne(current)) windows << current;
  for (TfrmCustom* window : windows)
    if (window->isMaximized()) window->SetWindowStateQuietly(Qt::WindowNoState);
  // The area without scroll bars: once every window lies within it they go.
  const QSize area = mdiArea->contentsRect().size();
  const QSize size(std::max(1, area.width() * 2 / 3), std::max(1, area.height() * 2 / 3));
  // One title bar down the diagonal: the top margin of a restored window is its title bar.
  int step = windows.front()->contentsMargins().top();
  if (step <= 0) step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
  step = std::max(step, 1);
  // The diagonal starts again at the corner where a window would leave the area.
  const int steps =
      std::max(1, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
  for (int i = 0; i < int(windows.size()); ++i) {
    const int offset = (i % steps) * step;
    windows[i]->SetNormalBounds(QRect(QPoint(offset, offset), size));
    windows[i]->raise();
  }
  if (active) mdiArea->setActiveSubWindow(active);
}

void TfrmPellam::TileCustomForms(bool AVertical) {
  QList<TfrmCustom*> windows;
  for (QMdiSubWindow* window : mdiArea->subWindowList())
    if (auto* custom = qobject_cast<TfrmCustom*>(window); custom && !custom->isMinimized()) windows << custom;
  if (windows.isEmpty()) return;
  const QRect area = mdiArea->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    TfrmCustom* window = windows[i];
    if (window->isMaximized()) window->SetWindowStateQuietly(Qt::WindowNoState);
    // Vertical tiling sets the windows side by side, horizontal one above the other.
    const QRect r = AVertical ? QRect(area.left() + area.width() * i / n, area.top(),
                                      area.width() * (i + 1) / n - area.width() * i / n, area.height())
                              : QRect(area.left(), area.top() + area.height() * i / n, area.width(),
                                      area.height() * (i + 1) / n - area.height() * i / n);
    window->setGeometry(r);
  }
}

void TfrmPellam::MaximizeCustomForms() {
  TfrmCustom* window = CurrentCustomForm();
  if (!window) return;
  SetMDIRedraw(false, false);
  window->SetWindowStateQuietly(Qt::WindowMaximized);
  SetMDIRedraw(true, false);
  UserPrefs().PellamPrefs.Options.Include(TSPellamPrefsOption::epoShowCustomFormMaximized);
}

void TfrmPellam::SubWindowActivated(QMdiSubWindow* AWindow) {
  if (auto* window = qobject_cast<TfrmCustom*>(AWindow)) window->FormActivate();
  NotifyUpdateBar(false);
}

void TfrmPellam::FillCustomFormsMenu() {
  ClearMenuItems(mniCustomForms);
  QMdiSubWindow* active = mdiArea->activeSubWindow();
  for (TfrmCustom* window : CustomForms()) {
    if (!window->HasChromeTab) continue;
    QAction* entry = mniCustomForms->addAction(window->windowTitle());
    entry->setCheckable(true);
    entry->setChecked(window == active);
    connect(entry, &QAction::triggered, this, [this, window] {
      if (CustomForms().contains(window)) mdiArea->setActiveSubWindow(window);
    });
  }
}

// ---- placing and removing document windows ----------------------------------------------

QRect TfrmPellam::CascadeRect(const QRect& AWorkArea, const QList<QPoint>& AWindowCorners) {
  // Edges as the window system counts them: right and bottom lie outside the rectangle.
  int left = 8, top = 8;
  const int right = AWorkArea.width() - 8, bottom = AWorkArea.height() - 8;
  while (AWindowCorners.contains(QPoint(left, top))) {
    if (left > right / 2 || top > bottom / 2) break;
    left += 16;
    top += 16;
  }
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TfrmPellam::ShowCustomForm(TfrmCustom* AWindow, bool AUseBounds, const QRect& ABounds, Qt::WindowState AState) {
  TSCustomFormDocument* document = AWindow->CustomFormFile();
  SetPrimaryDatawarehouse(document ? document->GetDatawarehouse() : nullptr);
  SetMDIRedraw(false, false);
  mdiArea->addSubWindow(AWindow);
  QList<QPoint> corners;
  if (AUseBounds) {
    AWindow->SetNormalBounds(ABounds);
    AWindow->SetWindowStateQuietly(AState);
  } else {
    corners = NormalCornersBesides(AWindow, {});
    const QRect rect = CascadeRect(WorkAreaRect(), corners);
    AWindow->SetNormalBounds(rect);
    const bool maximized = UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowCustomFormMaximized);
    if (maximized) AWindow->SetWindowStateQuietly(Qt::WindowMaximized);
    if (!isVisible()) FOpenedBeforeShow.append({AWindow, maximized});
  }
  AWindow->UpdateCaption();
  AWindow->show();
  TSCustomFrame* frame = AWindow->GetCustomFrame();
  if (frame) frame->ShowPageFrame();
  const int image = document ? GetCustomFileImageIndex(document->Kind()) : -1;
  // The window's own icon, also on its title bar, is its document kind's.
  if (image >= 0) AWindow->setWindowIcon(CardImage(image));
  ctCardsBar->AddChromeTab(document ? document->Description() : AWindow->windowTitle(),
                           QVariant::fromValue<QObject*>(AWindow),
                           HasCardOption(UserPrefs(), TSCardPrefsOption::cpoShowTabIcons) ? image : -1);
  AWindow->HasChromeTab = true;
  EnableBusyWindows();
  if (frame) frame->AcquireFocus();
  DisableBusyWindows();
  CheckCardsBarVisibility();
  if (!AUseBounds && isVisible()) {
    // The strip that came with the first tab takes its height from the area: the window
    // is placed in the area as it is now.
    if (QLayout* client = centralWidget()->layout()) client->activate();
    AWindow->SetNormalBounds(CascadeRect(WorkAreaRect(), corners));
  }
  SetMDIRedraw(true, false);
  AWindow->States.Include(TSObjectState::osActive);
  if (mdiArea->activeSubWindow() == AWindow) ActivateTabOf(AWindow);
}

void TfrmPellam::showEvent(QShowEvent* AEvent) {
  TfrmApplication::showEvent(AEvent);
  PlaceWindowsOpenedBeforeShow();
}

void TfrmPellam::PlaceWindowsOpenedBeforeShow() {
  if (FOpenedBeforeShow.isEmpty()) return;
  const auto windows = std::exchange(FOpenedBeforeShow, {});
  if (QLayout* client = centralWidget()->layout()) client->activate();
  QList<TfrmCustom*> unplaced;
  for (const auto& [window, maximized] : windows) unplaced << window.data();
  for (const auto& [window, maximized] : windows) {
    unplaced.removeOne(window.data());
    if (!window || !CustomForms().contains(window.data())) continue;
    // Cascaded after the windows already in their places.
    window->SetNormalBounds(CascadeRect(WorkAreaRect(), NormalCornersBesides(window, unplaced)));
    // The window system gives this window its size (maximised, or placed on the screen) only
    // after it shows, and the area follows.
    if (!maximized) {
      FFollowingTheArea.append({window, window->geometry()});
      continue;
    }
    if (!window->isMaximized()) window->SetWindowStateQuietly(Qt::WindowMaximized);
    window->SetNormalBoundsOnFirstRestore([this, placed = window.data()] {
      return CascadeRect(WorkAreaRect(), NormalCornersBesides(placed, {}));
    });
  }
}

void TfrmPellam::PlaceWindowsFollowingTheArea() {
  for (auto entry = FFollowingTheArea.begin(); entry != FFollowingTheArea.end();) {
    auto& [window, placed] = *entry;
    // Moved, sized, maximised or minimised since: its place is the user's.
    if (!window || !CustomForms().contains(window.data()) ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) || window->geometry() != placed) {
      entry = FFollowingTheArea.erase(entry);
      continue;
    }
    window->SetNormalBounds(CascadeRect(WorkAreaRect(), NormalCornersBesides(window, {})));
    placed = window->geometry();
    ++entry;
  }
}

QList<QPoint> TfrmPellam::NormalCornersBesides(const TfrmCustom* AWindow, const QList<TfrmCustom*>& AUnplaced) {
  QList<QPoint> corners;
  for (TfrmCustom* window : CustomForms())
    if (window != AWindow && !AUnplaced.contains(window)) corners << window->NormalBounds().topLeft();
  return corners;
}

void TfrmPellam::DeleteTab(TfrmCustom* AWindow) {
  const int index = TabIndexOf(AWindow);
  // The strip's own change of the current tab must not bring another window forward.
  FDeletingTab = true;
  if (index >= 0) ctCardsBar->DeleteChromeTab(index);
  FDeletingTab = false;
  AWindow->HasChromeTab = false;
}

void TfrmPellam::RemoveCustomForm(TfrmCustom* AWindow) {
  const bool hadTab = AWindow->HasChromeTab;
  if (hadTab) {
    SetMDIRedraw(false, false);
    AWindow->hide();
    DeleteTab(AWindow);
    SetMDIRedraw(true, !AWindow->isMaximized());
    CheckCardsBarVisibility();
  }
  RemoveFromCustomForms(AWindow);
  if (AWindow->CustomFormFile() && !AWindow->CustomFormFile()->FilePath().isEmpty()) {
    RecentFiles().ForgetWindow(AWindow);
    if (hadTab) UpdateRecentFileList();
  }
}

void TfrmPellam::ForgetCustomForm(TfrmCustom* AWindow) {
  if (AWindow->HasChromeTab) {
    DeleteTab(AWindow);
    CheckCardsBarVisibility();
  }
  RecentFiles().ForgetWindow(AWindow);
}

// ---- closing sets of windows ---------------------------------------------------------------

void TfrmPellam::CloseWindowsAtOnce(const QList<TfrmCustom*>& AWindows, TSWorkAreaFile* AWorkArea,
                                    bool AAllMaximized) {
  SetMDIRedraw(false, false);
  ctCardsBar->setUpdatesEnabled(false);
  for (TfrmCustom* window : AWindows) {
    if (AWorkArea) CreateWorkAreaItem(*AWorkArea, window, AAllMaximized);
    DeleteTab(window);
    window->hide();
    window->close();
  }
  ctCardsBar->setUpdatesEnabled(true);
  SetMDIRedraw(true, false);
  CheckCardsBarVisibility();
}

bool TfrmPellam::CloseCustomForms(const QList<TfrmCustom*>& AWindows, TSWorkAreaFile* AWorkArea) {
  if (AWindows.isEmpty()) return true;
  BeginUpdateBar();
  SetAnswerToAllMode(AnswerToAllSeries);
  QList<TfrmCustom*> modified, unmodified;
  bool allMaximized = false;
  for (TfrmCustom* window : AWindows) {
    const bool isModified = window->CustomFormFile() && window->CustomFormFile()->Modified();
    (isModified ? modified : unmodified) << window;
    if (window->isMaximized()) allMaximized = true;
  }
  if (!AWorkArea) allMaximized = false;
  // The items keep the tab order the set had before any of its tabs went.
  FClosingTabIndexes.clear();
  for (TfrmCustom* window : AWindows) FClosingTabIndexes.insert(window, TabIndexOf(window));
  // From the rightmost tab to the leftmost.
  const auto byTab = [this](TfrmCustom* A, TfrmCustom* B) { return TabIndexOf(A) > TabIndexOf(B); };
  std::stable_sort(modified.begin(), modified.end(), byTab);
  std::stable_sort(unmodified.begin(), unmodified.end(), byTab);
  // In the order they close.
  QList<QPointer<TfrmCustom>> closing(unmodified.cbegin(), unmodified.cend());
  for (TfrmCustom* window : modified) closing << window;

  bool result = true;
  CloseWindowsAtOnce(unmodified, AWorkArea, allMaximized);
  for (int i = 0; i < modified.size(); ++i) {
    TfrmCustom* window = modified[i];
    if (AWorkArea) CreateWorkAreaItem(*AWorkArea, window, allMaximized);
    window->close();
    const int mode = AnswerToAllMode();
    if (mode == 0) {
      result = false;
      break;
    }
    if (mode == TSMsgAnswer::Yes || mode == TSMsgAnswer::No) {
      CloseWindowsAtOnce(modified.mid(i + 1), AWorkArea, allMaximized);
      break;
    }
  }
  if (AWorkArea) AWorkArea->WorkAreaItems.SortByCode(true);
  // Every window closed, or the caller must not go on: a save that failed or was cancelled
  // after an answer for all keeps its window open, and its document still reads its data.
  for (const QPointer<TfrmCustom>& window : closing)
    if (window && CustomForms().contains(window.data())) result = false;
  FClosingTabIndexes.clear();
  SetAnswerToAllMode(0);
  // A closed window is freed only once the loop it was closed in resumes (the explorer's,
  // a question's), while the caller may close the data warehouse its document reads as soon
  // as this returns: the documents of the windows that closed close now.
  for (const QPointer<TfrmCustom>& window : closing)
    if (window && !CustomForms().contains(window.data())) window->CloseDocument();
  EndUpdateBar(true);
  // The closed windows go; the user's input and the timers (the idle work may open a
  // document handed over) wait for the caller's operation to end.
  ProcessEventsHoldingTimers(QEventLoop::ExcludeUserInputEvents);
  UpdateRecentFileList();
  return result;
}

bool TfrmPellam::CloseCustomForms(TSPlayGroundObject* AObject, TSWorkAreaFile* AWorkArea) {
  QList<TfrmCustom*> windows;
  for (TfrmCustom* window : CustomForms()) {
    TSCustomFormDocument* document = window->CustomFormFile();
    TSDatamart* datamart = document ? document->GetDatamart() : nullptr;
    if (!datamart) continue;
    if (datamart == AObject || datamart->GetDatawarehouse() == AObject) windows << window;
  }
  return CloseCustomForms(windows, AWorkArea);
}

// ---- recent files ------------------------------------------------------------------------

void TfrmPellam::AddRecentFile(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop) {
  RecentFiles().Add(APath, AWindow, AMoveToTop);
}

void TfrmPellam::UpdateRecentFileList() {
  ClearMenuItems(mniRecentFileList);
  const TSUserPrefs& prefs = UserPrefs();
  if (prefs.FilePrefs.Options.Contains(TSFilePrefsOption::fpoShowRecentFileList)) {
    const QFontMetrics metrics(font());
    const QString customFolder = prefs.FilePrefs.CustomFilesFolder();
    const QString customPath = QFileInfo(customFolder).absoluteFilePath();
    const TSRecentFileList& recent = RecentFiles();
    for (int i = 0; i < recent.Count(); ++i) {
      if (recent.Window(i)) continue;
      const QString path = recent.Path(i);
      const QFileInfo info(path);
      QString text = path;
      if (!customFolder.isEmpty() && info.absolutePath().compare(customPath, Qt::CaseInsensitive) == 0)
        text = info.fileName();
      QAction* item = mniRecentFileList->addAction(metrics.elidedText(text, Qt::ElideMiddle, ScaledPixels(400)));
      item->setData(i);
      // Queued: opening may close a window and so rebuild this menu, while the entry is
      // still being chosen and the menus above it still read it. The list may change before
      // the call runs: it carries the file, not its place.
      connect(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); }, Qt::QueuedConnection);
    }
  }
  mniRecentFileList->setEnabled(!mniRecentFileList->isEmpty());
}

void TfrmPellam::OpenRecentFile(const QString& APath) {
  TSRecentFileList& recent = RecentFiles();
  if (QFileInfo(APath).isFile()) {
    TSWaitScope wait(true);
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const bool ignore = UserPrefs().FilePrefs.Options.Contains(TSFilePrefsOption::fpoIgnoreCustomFileOpenMode) ||
                        (keys & Qt::ShiftModifier);
    OpenCustomFile(APath, keys & Qt::AltModifier, ignore);
    return;
  }
  if (NotifyEvent(9901, {APath}, false) != TSMsgAnswer::Yes) return;
  // The answer may have taken a while: the entry is found where it is now.
  const int index = recent.IndexOf(APath);
  if (index >= 0) recent.Delete(index);
  UpdateRecentFileList();
}

// ---- opening documents -------------------------------------------------------------------

bool TfrmPellam::OpenCustomFile(const QString& APath, bool AForceInput, bool AIgnoreOpenMode) {
  struct TSFlags {
    TSFlags(bool AForce, bool AIgnore) {
      GForceInput = AForce;
      GIgnoreOpenMode = AIgnore;
      // Query documents read it to let the user choose their data warehouse and datamart.
      SetForceObjectInput(AForce);
    }
    ~TSFlags() {
      GForceInput = GIgnoreOpenMode = false;
      SetForceObjectInput(false);
    }
  } flags(AForceInput, AIgnoreOpenMode);
  TSCustomFileKind kind;
  if (!TSProduct::FileNameToCustomFileKind(APath, kind)) {
    NotifyEvent(9371, {APath});
    return false;
  }
  BeginModalBusy(false);
  BeginUpdateBar();
  bool opened = false;
  TfrmCustom* window = nullptr;
  try {
    if (kind == TSCustomFileKind::cfkWorkArea) {
      TSWorkAreaFile workArea;
      opened = workArea.LoadFromFile(APath) && OpenWorkAreaFile(workArea);
      if (opened) FWorkAreaFilePath = APath;
    } else {
      window = CreateCustomFormFromFile(APath, false, {}, Qt::WindowNoState, TSPageMode::pmDesign);
      opened = window != nullptr;
    }
    if (opened) {
      AddRecentFile(APath, window, true);
      UpdateRecentFileList();
    }
  } catch (...) {
    EndUpdateBar(true);
    EndModalBusy(true);
    throw;
  }
  EndUpdateBar(true);
  EndModalBusy(true);
  return opened;
}

bool TfrmPellam::OpenCustomFiles(const QStringList& APaths) {
  if (APaths.isEmpty()) return true;
  TSWaitScope wait(true);
  TSPellamBarScope bars;
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  const bool force = keys & Qt::AltModifier;
  const bool ignore = UserPrefs().FilePrefs.Options.Contains(TSFilePrefsOption::fpoIgnoreCustomFileOpenMode) ||
                      (keys & Qt::ShiftModifier);
  for (const QString& path : APaths)
    if (!OpenCustomFile(path, force, ignore)) return false;
  return true;
}

void TfrmPellam::FileOpen() {
  TSWaitScope wait(true);
  TSFilePrefs& prefs = UserPrefs().FilePrefs;
  QStringList paths;
  if (!RunOpenDialog(paths, prefs.CustomFilesInitialDir(), GetCustomFilesFilter() + u'|' + GetLegacyFilesFilter(),
                     QStringLiteral("Apri")))
    return;
  // The next dialog starts where this file was found: the file preferences keep that folder
  // in place of the process's current folder, which nothing else here reads.
  prefs.SetWorkingFolder(QFileInfo(paths.constFirst()).absolutePath());
  OpenCustomFiles(paths);
}

void TfrmPellam::FavoritesAdd() {
  TfrmCustom* window = CurrentCustomForm();
  TSCustomFormDocument* document = window ? window->CustomFormFile() : nullptr;
  if (!document) return;
  const QString path = document->FilePath();
  const int answer = path.isEmpty() ? NotifyEvent(7118, {}, false)
                                    : NotifyEvent(7119, {QFileInfo(path).fileName()}, false);
  if (answer != TSMsgAnswer::Yes) return;
  TSWaitScope wait(true);
  // A favourite is a file: a new document is saved first, under a name the user chooses.
  if (path.isEmpty() && !window->Save()) return;
  const QString saved = document->FilePath();
  if (saved.isEmpty()) return;
  TSUserPrefs& prefs = UserPrefs();
  if (!prefs.FavoritesRoot.CustomTreeItemByCode(saved)) (new TSFavoritesTreeItem(&prefs.FavoritesRoot))->SetFilePath(saved);
  if (TSCustomFormFile* file = document->FormFile()) file->Flags.Include(TSCustomFileFlag::cffFavorite);
  prefs.SaveFavorites();
  NotifyUpdateBar(false);
}

TfrmExplorer* TfrmPellam::Explorer() const { return FExplorer; }
TfrmFavorites* TfrmPellam::Favorites() const { return FFavorites; }

void TfrmPellam::ExplorerOpen() {
  if (!FExplorer) FExplorer = new TfrmExplorer(this, this);
  if (FExplorer->Open() != TSModalResult::mrOk) return;
  // The objects of the choice, before anything that opens can touch the window's list.
  QList<TSKernelObject*> chosen;
  for (TSObject* object : FExplorer->SelectedRepositoryObjects) {
    auto* kernelObject = dynamic_cast<TSKernelObject*>(object);
    if (!kernelObject) continue;
    const TSRepositoryObjectKind kind = kernelObject->RepositoryObjectKind();
    // Facts are not opened from here.
    if (kind == TSRepositoryObjectKind::rokTemplate || kind == TSRepositoryObjectKind::rokTheme) chosen << kernelObject;
  }
  OpenKernelObjects(chosen);
}

void TfrmPellam::OpenKernelObjects(const QList<TSKernelObject*>& AKernelObjects) {
  BeginModalBusy(false);
  struct TSBusyScope {
    ~TSBusyScope() { EndModalBusy(true); }
  } busy;
  TSPellamBarScope bars;
  for (TSKernelObject* kernelObject : AKernelObjects) {
    NotifyStatus(6531, {kernelObject->GetDescription()});
    std::unique_ptr<TSCustomFormFile> file = NewCustomFormFile(TSCustomFileKind::cfkQuery);
    if (!file || !file->LoadFromKernelObject(kernelObject)) continue;
    if (TfrmCustom* window = CreateCustomFormForFile(std::move(file), TSPageMode::pmDesign))
      ShowCustomForm(window, false, {}, Qt::WindowNoState);
  }
}

void TfrmPellam::FavoritesOpen() {
  QStringList paths;
  {
    TSWaitScope wait(true);
    TSPellamBarScope bars;
    if (!FFavorites) FFavorites = new TfrmFavorites(this);
    if (FFavorites->Open() != TSModalResult::mrOk) return;
    paths = FFavorites->SelectedFavorites;
    TSUserPrefs& prefs = UserPrefs();
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
      const QString path = paths[i];
      if (QFileInfo(path).isFile()) continue;
      paths.removeAt(i);
      if (NotifyEvent(9902, {QDir::toNativeSeparators(path)}, false) != TSMsgAnswer::Yes) continue;
      if (TSCustomTreeNode* favourite = prefs.FavoritesRoot.CustomTreeItemByCode(path)) {
        prefs.FavoritesRoot.CustomTreeNodes.Remove(favourite);
        prefs.SaveFavorites();
      }
    }
  }
  OpenCustomFiles(paths);
}

TfrmCustom* TfrmPellam::CreateCustomFormFromFile(const QString& APath, bool AUseBounds, const QRect& ABounds,
                                                 Qt::WindowState AState, TSPageMode APageMode) {
  if (TfrmCustom* open = FindCustomFormByPath(APath)) {
    TSCustomFormDocument* document = open->CustomFormFile();
    if (!document || !document->Modified()) return open;
    if (NotifyEvent(7111, {QFileInfo(APath).fileName()}, false) != TSMsgAnswer::Yes) return open;
    // The changes are dropped: the window closes without asking and the file is read again.
    document->SetModified(false);
    open->close();
    ProcessEventsHoldingTimers(QEventLoop::ExcludeUserInputEvents);
  }
  TSCustomFileKind kind;
  if (!TSProduct::FileNameToCustomFileKind(APath, kind)) {
    NotifyEvent(9371, {APath});
    return nullptr;
  }
  std::unique_ptr<TSCustomFormFile> file = NewCustomFormFile(kind);
  if (!file || !file->LoadFromFile(APath)) return nullptr;
  TfrmCustom* window = CreateCustomFormForFile(std::move(file), APageMode);
  if (window) ShowCustomForm(window, AUseBounds, ABounds, AState);
  return window;
}

TfrmCustom* TfrmPellam::CreateCustomFormForFile(std::unique_ptr<TSCustomFormFile> AFile, TSPageMode APageMode) {
  const int shownBefore = ShownMessageCount();
  TSCustomFormFilePrefs& prefs = *AFile->CustomFormFilePrefs;
  const bool storedMode = !IgnoreOpenMode();
  TSOpenMode mode;
  if (storedMode) {
    mode = AFile->CheckOpenMode(prefs.OpenMode);
    prefs.OpenMode = mode;
  } else {
    mode = AFile->CheckOpenMode(AFile->Kind() == TSCustomFileKind::cfkQuery ? TSOpenMode::omDesign
                                                                           : TSOpenMode::omView);
  }
  if (APageMode == TSPageMode::pmView && mode == TSOpenMode::omDesign) mode = TSOpenMode::omView;

  TfrmCustom* window = nullptr;
  if (mode == TSOpenMode::omPrint) {
    // Printed without a window; the file still counts as opened last.
    if (AFile->Open() && AFile->Execute()) {
      AFile->Print(prefs.OpenModeReportKind, TSOpenMode::omPrint);
      if (!AFile->GetFilePath().isEmpty()) AddRecentFile(AFile->GetFilePath(), nullptr, true);
    }
  } else {
    window = CreateCustomForm(std::make_unique<TSFormFileDocument>(std::move(AFile)));
    bool opened = false;
    if (window) {
      try {
        opened = window->Open();
      } catch (...) {
        opened = false;
      }
    }
    if (opened && mode == TSOpenMode::omView) {
      TSCustomFrame* frame = window->GetCustomFrame();
      if (frame) frame->SetPageMode(TSPageMode::pmView);
      // A query that did not run and cannot be designed leaves nothing to show.
      if (frame && frame->PageMode() == TSPageMode::pmDesign && !frame->CanDesign()) opened = false;
    }
    if (window && !opened) {
      RemoveFromCustomForms(window);
      ForgetCustomForm(window);
      delete window;
      window = nullptr;
    }
  }
  if (!window && ShownMessageCount() == shownBefore && !(mode == TSOpenMode::omPrint && storedMode))
    NotifyEvent(9001);
  return window;
}

TfrmCustom* TfrmPellam::CreateCustomFormFromXML(const QString& AXML, bool AUseBounds, const QRect& ABounds,
                                                Qt::WindowState AState, TSPageMode APageMode) {
  if (!CheckXMLRequestRoot(AXML)) return nullptr;
  TSWaitScope wait(true);
  BeginModalBusy(false);
  struct TSEndBusy {
    ~TSEndBusy() { EndModalBusy(true); }
  } endBusy;
  std::unique_ptr<TSCustomFormFile> file = NewCustomFormFile(TSCustomFileKind::cfkQuery);
  if (!file || !file->LoadFromXML(AXML)) return nullptr;
  TfrmCustom* window = CreateCustomFormForFile(std::move(file), APageMode);
  if (window) ShowCustomForm(window, AUseBounds, ABounds, AState);
  return window;
}

bool TfrmPellam::OpenXMLRequest(const QString& AXML) {
  if (CreateCustomFormFromXML(AXML, false, {}, Qt::WindowNoState, TSPageMode::pmDesign)) return true;
  raise();
  activateWindow();
  return false;
}

bool TfrmPellam::OpenWorkAreaFile(const TSWorkAreaFile& AWorkArea) {
  bool listChanged = false;
  for (int i = 0; i < AWorkArea.WorkAreaItems.Count(); ++i) {
    const TSWorkAreaItem* item = AWorkArea.Item(i);
    const Qt::WindowState state = WindowStateOf(item->WindowState);
    if (!item->ClipboardFile) {
      if (item->FilePath.isEmpty()) continue;
      // An open document is no entry of the recent-file list, also when a work area opened it.
      TfrmCustom* window = CreateCustomFormFromFile(item->FilePath, true, item->BoundsRect, state, item->PageMode);
      const int recent = window ? RecentFiles().IndexOf(item->FilePath) : -1;
      if (recent >= 0) {
        RecentFiles().SetWindow(recent, window);
        listChanged = true;
      }
      continue;
    }
    // A document that had no file comes back from its image as a query document.
    std::unique_ptr<TSCustomFormFile> file = NewCustomFormFile(TSCustomFileKind::cfkQuery);
    if (!file || !file->PasteFromClipboardFile(*item->ClipboardFile)) continue;
    // No file holds it: closing it again must ask to save it.
    file->SetModified(true);
    if (TfrmCustom* window = CreateCustomFormForFile(std::move(file), item->PageMode))
      ShowCustomForm(window, true, item->BoundsRect, state);
  }
  if (listChanged) UpdateRecentFileList();
  return true;
}

TSWorkAreaItem* TfrmPellam::CreateWorkAreaItem(TSWorkAreaFile& AWorkArea, TfrmCustom* AWindow, bool AAllMaximized) {
  auto item = std::make_unique<TSWorkAreaItem>();
  const int tabIndex = FClosingTabIndexes.value(AWindow, TabIndexOf(AWindow));
  item->SetCode(QStringLiteral("%1").arg(std::max(0, tabIndex), 7, 10, QLatin1Char('0')));
  // The place the window comes back to when restored, also while it is maximised.
  item->BoundsRect = AWindow->NormalBounds();
  if (TSCustomFormDocument* document = AWindow->CustomFormFile()) {
    item->FilePath = document->FilePath();
    if (item->FilePath.isEmpty())
      if (TSCustomFormFile* file = document->FormFile()) item->ClipboardFile = file->CopyToClipboardFile();
  }
  if (TSCustomFrame* frame = AWindow->GetCustomFrame()) item->PageMode = frame->PageMode();
  item->WindowState = AAllMaximized ? TSWindowState::wsMaximized : WindowStateOf(AWindow);
  TSWorkAreaItem* result = item.get();
  AWorkArea.WorkAreaItems.Add(item.release());
  return result;
}

bool TfrmPellam::SaveWorkArea() {
  const QList<TfrmCustom*> windows = CustomForms();
  for (TfrmCustom* window : windows)
    if (!window->CustomFormFile() || window->CustomFormFile()->FilePath().isEmpty()) {
      NotifyEvent(8026, {}, false);
      return false;
    }
  TSWaitScope wait(true);
  const bool allMaximized =
      std::any_of(windows.begin(), windows.end(), [](const TfrmCustom* AWindow) { return AWindow->isMaximized(); });
  TSWorkAreaFile workArea;
  for (TfrmCustom* window : windows) CreateWorkAreaItem(workArea, window, allMaximized);
  workArea.WorkAreaItems.SortByCode(true);

  const QString extension = TSProduct::GetCustomFileExt(TSCustomFileKind::cfkWorkArea, false);
  QString name = FWorkAreaFilePath;
  QString folder = name.isEmpty() ? QString() : QFileInfo(name).absolutePath();
  if (name.isEmpty()) name = CustomFileKindCaption(TSCustomFileKind::cfkWorkArea) + u'.' + extension;
  if (folder.isEmpty()) folder = UserPrefs().FilePrefs.CustomFilesFolder();
  if (!RunSaveDialog(name, folder, extension, GetCustomFileFilter(TSCustomFileKind::cfkWorkArea))) return false;
  FWorkAreaFilePath = ForceFileExtension(name, extension);
  if (!workArea.SaveToFile(FWorkAreaFilePath)) return false;
  AddRecentFile(FWorkAreaFilePath, nullptr, true);
  UpdateRecentFileList();
  return true;
}

void TfrmPellam::CloneCustomForm(TfrmCustom* AWindow) {
  TSCustomFormFile* source = FormFileOf(AWindow);
  if (!source) return;
  TSWaitScope wait(true);
  TSPellamBarScope bars;
  // Copying a document runs no query: the SQL trace window stays shut, also on failure.
  const bool traced = TraceEnabled();
  SetTraceEnabled(false);
  struct TSTraceScope {
    bool Traced;
    ~TSTraceScope() { SetTraceEnabled(Traced); }
  } trace{traced};
  std::unique_ptr<TSCustomFormFile> copy = NewCustomFormFile(source->Kind());
  if (!copy) return;
  // The copy works on the source's datamart, without looking it up or logging in again.
  copy->CloneDatamart = source->GetDatamart();
  copy->SetDatamart(source->GetDatamart());
  copy->Assign(source);
  copy->CloneDatamart = nullptr;
  // A document stored to be printed on opening was opened for design here: its copy opens
  // in a window too instead of printing.
  const bool wasIgnoring = GIgnoreOpenMode;
  if (copy->CustomFormFilePrefs->OpenMode == TSOpenMode::omPrint) GIgnoreOpenMode = true;
  TSCustomFrame* frame = AWindow->GetCustomFrame();
  TfrmCustom* window = CreateCustomFormForFile(std::move(copy), frame ? frame->PageMode() : TSPageMode::pmDesign);
  GIgnoreOpenMode = wasIgnoring;
  if (!window) return;
  QRect bounds = AWindow->NormalBounds();
  bounds.setTopLeft(bounds.topLeft() + QPoint(16, 16));
  const Qt::WindowState state = AWindow->isMaximized()   ? Qt::WindowMaximized
                                : AWindow->isMinimized() ? Qt::WindowMinimized
                                                         : Qt::WindowNoState;
  ShowCustomForm(window, true, bounds, state);
}

bool TfrmPellam::ReversePackage() {
  auto* package = dynamic_cast<TSPackageFile*>(FormFileOf(CurrentCustomForm()));
  if (!package) return false;
  TSWaitScope wait(true);
  TSPellamBarScope bars;
  if (!package->UpdateSourceDatamart()) return false;
  // A package without a query has nothing to derive.
  const TSQuery* packageQuery = package->GetQuery();
  if (!packageQuery) return false;
  std::unique_ptr<TSCustomFormFile> created = NewCustomFormFile(TSCustomFileKind::cfkQuery);
  auto* query = dynamic_cast<TSQueryFile*>(created.get());
  if (!query) return false;
  query->SetDatamart(package->GetSourceDatamart());
  query->GetQuery()->Assign(packageQuery);
  if (!query->Open()) return false;
  if (!query->CheckPermissions()) {
    NotifyEvent(9048);
    return false;
  }
  query->SetFormCaption(QFileInfo(package->GetFilePath()).completeBaseName());
  TfrmCustom* window = CreateCustomForm(std::make_unique<TSFormFileDocument>(std::move(created)));
  if (!window) return false;
  if (!window->Open()) {
    RemoveFromCustomForms(window);
    ForgetCustomForm(window);
    delete window;
    return false;
  }
  query->Init();
  query->SetModified(true);
  ShowCustomForm(window, false, {}, Qt::WindowNoState);
  return true;
}

// ---- monitor density ---------------------------------------------------------------------

void TfrmPellam::FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  TfrmApplication::FormBeforeMonitorDpiChanged(AOldDPI, ANewDPI);
  FWorkAreaRect = WorkAreaRect();
}

void TfrmPellam::FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI) {
  const QRect area = WorkAreaRect();
  const double x = FWorkAreaRect.width() > 0 ? double(area.width()) / FWorkAreaRect.width() : 1.0;
  const double y = FWorkAreaRect.height() > 0 ? double(area.height()) / FWorkAreaRect.height() : 1.0;
  for (TfrmCustom* window : CustomForms()) {
    // Maximised and minimised windows follow the document area by themselves.
    if (window->isMaximized() || window->isMinimized()) continue;
    const QRect r = window->NormalBounds();
    window->SetNormalBounds(QRect(QPoint(qRound(r.left() * x), qRound(r.top() * y)),
                                  QPoint(qRound((r.right() + 1) * x) - 1, qRound((r.bottom() + 1) * y) - 1)));
  }
  TfrmApplication::FormAfterMonitorDpiChanged(AOldDPI, ANewDPI);
  // Sheet columns are sized in steps of the new density.
  SetMinColumnWidth(MulDiv(16, ANewDPI, 96));
  ApplyCardPrefs();
}

// ---- progress in the status bar ------------------------------------------------------------

void TfrmPellam::ShowProgressBar(int AMin, int AMax, int AMessageId) {
  InitProgressBar(pbProgress, AMin, AMax, AMessageId);
  PlaceProgressBar(sbStatus, pbProgress);
  pbProgress->show();
  pbProgress->repaint();
}

void TfrmPellam::HideProgressBar() {
  pbProgress->setValue(pbProgress->maximum());
  pbProgress->repaint();
  pbProgress->hide();
}
