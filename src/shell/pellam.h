// TfrmPellam, the program's main window: the document area with one tab per document
// window, placing and arranging the windows, closing sets of them with the answers for
// all, the window list menu, the recent file menu, the status indicators and the
// automatic opening of the only data warehouse.
#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <utility>

#include "foundation/types.h"
#include "shell/application.h"
#include "shell/maincommands.h"
#include "shell/printcommands.h"

class QAction;
class QIcon;
class QMdiArea;
class QMimeData;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class TSChromeTabs;
class TSTableSizeFrame;
class TSCustomFormFile;
class TSKernelObject;
class TSPlayGroundObject;
class TSWorkAreaFile;
class TSWorkAreaItem;
class TfrmCustom;
class TfrmExplorer;
class TfrmFavorites;

class TfrmPellam : public TfrmApplication {
  Q_OBJECT

 public:
  explicit TfrmPellam(std::unique_ptr<TSRepository> ARepository = nullptr);
  ~TfrmPellam() override;

  QMdiArea* mdiArea = nullptr;
  TSChromeTabs* ctCardsBar = nullptr;
  QMenu* pmCardTab = nullptr;
  // The drop-down of mniChartPiesPaging and the picker of the pies page size in it.
  QMenu* pmChartPiesPageSize = nullptr;
  TSTableSizeFrame* frameChartPiesPageSize = nullptr;
  QProgressBar* pbProgress = nullptr;
  QMenu* mniCustomForms = nullptr;
  QMenu* mniRecentFileList = nullptr;
  QAction* mniFileOpen = nullptr;
  QAction* mniFileClose = nullptr;
  QAction* mniFileCloseAll = nullptr;
  QAction* mniFileSave = nullptr;
  QAction* mniFileSaveAs = nullptr;
  QAction* mniFileSaveWorkArea = nullptr;
  QAction* mniCloneCustomForm = nullptr;
  QAction* mniFavoritesAdd = nullptr;
  QAction* mniReversePackage = nullptr;
  QAction* mniExit = nullptr;
  QAction* mniWindowMaximized = nullptr;
  QAction* mniWindowTileHorizontal = nullptr;
  QAction* mniWindowTileVertical = nullptr;
  QAction* mniWindowCascade = nullptr;

  // The active document window, unless it is closing.
  TfrmCustom* CurrentCustomForm() const;
  TSCustomFormDocument* CurrentCustomFormFile() const override;
  TSCustomFrame* CurrentCustomFrame() const override;
  TSDatamart* CurrentDatamart() const override;
  TSDatawarehouse* CurrentDatawarehouse() const override;
  int GetStatusFlags() const override;

  void ApplyUserPrefs() override;
  void ApplyCardPrefs();
  void CheckCardsBarVisibility();
  void UpdateCaption() override;
  void UpdateDatawarehouses() override;
  void UpdateDatawarehouseStatus(TSDatawarehouse* ADatawarehouse) override;
  void UpdateRecentFileList() override;
  void UpdateBar() override;
  void ShowFullScreen() override;

  // The action of a command of the table (the sub-menu's action for a menu); nullptr for
  // a name that is none.
  QAction* Command(const QString& AName) const;
  // The eight toolbars, in the table's order.
  const QList<QToolBar*>& ToolBars() const { return FToolBars; }
  // What the command rules read of the current document now.
  TSCommandContext CommandContext() const;
  // The states the last UpdateBar gave each command, by name.
  const QHash<QString, TSCommandState>& CommandStates() const { return FCommandStates; }
  // Sets every command's state from a snapshot (UpdateBar's second half).
  void ApplyCommandStates(const TSCommandContext& AContext);
  // A command chosen: the shell's own work, else the work a library installed for it.
  void ExecuteCommand(const TSCommandRow& ARow, bool AChecked);
  // The pies page-size drop-down opens on the current size; a pick applies its size.
  void PiesPageSizePopup();
  void PiesPageSizeCloseUp();
  // The preview of the current document's report of the kind; on Ok its view is changed.
  int PreviewCurrentPrintout(TSReportKind AKind);
  // The base idle work, then the documents handed over by other starts, in one batch,
  // unless a data warehouse is being opened (its login may be showing).
  void IdleUpdate() override;

  // Switches the redrawing of the document area off and on, counted.
  void SetMDIRedraw(bool AOn, bool AUpdateNow);
  int MDIRedrawCounter() const { return FMDIRedrawCounter; }
  // -1 cascades, 0 tiles one above the other, 1 side by side.
  void ArrangeCustomForms(int AMode);
  // Maximises the active document window; new windows then open maximised.
  void MaximizeCustomForms();

  // Closes the windows; true when all of them closed. With AWorkArea each window leaves an
  // item there before it closes, and the items end in tab order.
  bool CloseCustomForms(const QList<TfrmCustom*>& AWindows, TSWorkAreaFile* AWorkArea = nullptr);
  // Closes the windows whose document belongs to a datamart or a data warehouse.
  bool CloseCustomForms(TSPlayGroundObject* AObject, TSWorkAreaFile* AWorkArea = nullptr);
  // A closing document window leaves the strip, the list and the recent files.
  void RemoveCustomForm(TfrmCustom* AWindow);
  // A window freed without closing leaves the strip and the recent files.
  void ForgetCustomForm(TfrmCustom* AWindow);

  // Places and shows a new document window: at ABounds in AState, or cascaded.
  void ShowCustomForm(TfrmCustom* AWindow, bool AUseBounds, const QRect& ABounds, Qt::WindowState AState);
  // Where the next window without bounds goes: the work area less 8 pixels, moved by 16
  // pixels while a window's normal position has its corner, up to half the area.
  static QRect CascadeRect(const QRect& AWorkArea, const QList<QPoint>& AWindowCorners);
  void AddRecentFile(const QString& APath, TfrmCustom* AWindow, bool AMoveToTop);

  // Opens a document file by the kind its extension names (9371 for none): a query or a
  // package in a window, a work area with its windows; it then goes first in the recent
  // files. AForceInput and AIgnoreOpenMode hold for the call (ForceInput(), IgnoreOpenMode()).
  bool OpenCustomFile(const QString& APath, bool AForceInput, bool AIgnoreOpenMode);
  // Opens the files in order with the key states read once (Alt forces the input, Shift or
  // the user's preference ignores stored open modes); the first failure stops the rest.
  bool OpenCustomFiles(const QStringList& APaths);
  // The file open command: the documents the user picks open in turn.
  void FileOpen();
  // The explorer command: the one explorer window; the templates and themes chosen there
  // open as new queries on their design page.
  void ExplorerOpen();
  // Each template or theme as a new query on its design page, cascaded; one that fails is
  // skipped.
  void OpenKernelObjects(const QList<TSKernelObject*>& AKernelObjects);
  // The favourites command: the one favourites window; the chosen files that still exist
  // open, and a missing one may leave the favourites (9902).
  void FavoritesOpen();
  // The kept work windows, once made.
  TfrmExplorer* Explorer() const;
  TfrmFavorites* Favorites() const;
  // Adds the current document to the favourites once the user agrees (7119, or 7118 for a
  // document that must be saved first).
  void FavoritesAdd();
  // The window of a query or package file, placed and shown; an open window of the same
  // path comes back as it is unless its changes are dropped to read the file again (7111).
  TfrmCustom* CreateCustomFormFromFile(const QString& APath, bool AUseBounds, const QRect& ABounds,
                                       Qt::WindowState AState, TSPageMode APageMode);
  // The window of a loaded document as its open mode asks: designing, viewing, or none
  // when it is only printed. The document goes with the window, or is freed.
  TfrmCustom* CreateCustomFormForFile(std::unique_ptr<TSCustomFormFile> AFile, TSPageMode APageMode);
  // The window of the query an XML open request asks for (9180 when the request is not
  // one), placed and shown; the document has no file and stays out of the recent files.
  TfrmCustom* CreateCustomFormFromXML(const QString& AXML, bool AUseBounds, const QRect& ABounds,
                                      Qt::WindowState AState, TSPageMode APageMode);
  // A copy-data request handed over by another program: logged first; kind 0 waits in the
  // XML queue for an idle turn (answer 0), kind 1 opens at once (0 when it opened, -1
  // otherwise), other kinds are only logged. A text that is not well-formed XML gets 9180
  // and is neither queued nor opened.
  int CopyDataRequest(int AKind, const QString& AText);
  const QStringList& XMLOpenQueue() const { return FXMLOpenQueue; }
  // Files dropped on the window: the local ones of document kinds open in drop order;
  // false when there is none (the drop is not taken).
  bool DropFiles(const QMimeData* AData);
  // Opens an XML request cascaded for design; when nothing opens the main window comes to
  // the front, where the messages were shown.
  bool OpenXMLRequest(const QString& AXML);
  // Opens the windows of a work area, skipping those that fail.
  bool OpenWorkAreaFile(const TSWorkAreaFile& AWorkArea);
  // Records a window in a work area: its tab index as code, its place, state and page, and
  // its file, or an image of the whole document when it has none yet.
  TSWorkAreaItem* CreateWorkAreaItem(TSWorkAreaFile& AWorkArea, TfrmCustom* AWindow, bool AAllMaximized);
  // Saves the open windows as a work area under a name the user chooses; every window must
  // have its file first (8026).
  bool SaveWorkArea();
  // The work area opened or saved last, which the next save proposes.
  QString WorkAreaFilePath() const { return FWorkAreaFilePath; }
  // A copy of the window's document in a new window just below and right of it.
  void CloneCustomForm(TfrmCustom* AWindow);
  // A new query, not yet saved, from the current package's query on the datamart the
  // package was made from (9048 when the user may not use what it holds).
  bool ReversePackage();
  // The recent-file menu entry of APath was chosen: the file opens, or a missing one may
  // leave the list (9901).
  void OpenRecentFile(const QString& APath);

  // Before: the work area is remembered; after: document windows in their normal state
  // keep their place in proportion to the work area.
  void FormBeforeMonitorDpiChanged(int AOldDPI, int ANewDPI) override;
  void FormAfterMonitorDpiChanged(int AOldDPI, int ANewDPI) override;

  void ShowProgressBar(int AMin, int AMax, int AMessageId);
  void HideProgressBar();

  int TabIndexOf(const TfrmCustom* AWindow) const;
  TfrmCustom* TabWindow(int AIndex) const;
  void UpdateTabText(TfrmCustom* AWindow, const QString& AText);
  void ActivateTabOf(TfrmCustom* AWindow);

 protected:
  bool InitMainForm() override;
  void AdjustWorkAreaRect(QRect& ARect) const override;
  void AutoOpen() override;
  bool FormCloseQuery() override;
  void FormClose() override;
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
  bool event(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  // Dropped local files of document kinds open in drop order.
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  void CreateMenus();
  void InstallOwnCommands();
  // The tab picture of an image index at the strip's image size.
  QIcon CardImage(int AImageIndex) const;
  void CardsBarTabChanged(int AIndex);
  void CardsBarTabDoubleClicked(int AIndex);
  void CloseWindowsAtOnce(const QList<TfrmCustom*>& AWindows, TSWorkAreaFile* AWorkArea, bool AAllMaximized);
  void DeleteTab(TfrmCustom* AWindow);
  void FillCustomFormsMenu();
  void SubWindowActivated(QMdiSubWindow* AWindow);
  void CascadeCustomForms();
  void TileCustomForms(bool AVertical);
  // Documents opened before this window first showed (this start's command line) were
  // placed in an area of no real size: placed again in the shown area, maximised as the
  // user's windows are. The window system sizes this window later still: a maximised one
  // takes its place when first restored, the others whenever the area changes its size,
  // until the user moves one or changes its state.
  void PlaceWindowsOpenedBeforeShow();
  void PlaceWindowsFollowingTheArea();
  // The top-left corners of the other document windows' normal bounds, but those of AUnplaced.
  static QList<QPoint> NormalCornersBesides(const TfrmCustom* AWindow, const QList<TfrmCustom*>& AUnplaced);

  int FMDIRedrawCounter = 0;
  // The work area just before a change of monitor density.
  QRect FWorkAreaRect;
  QString FWorkAreaFilePath;
  // The tab index of each window of a set being closed, taken before the first tab went.
  QHash<const TfrmCustom*, int> FClosingTabIndexes;
  bool FDeletingTab = false;
  // Each with whether it opens maximised.
  QList<std::pair<QPointer<TfrmCustom>, bool>> FOpenedBeforeShow;
  // Each with the bounds it was last given.
  QList<std::pair<QPointer<TfrmCustom>, QRect>> FFollowingTheArea;
  // Set while the documents of handed-over open commands are being opened.
  bool FShellExecuteOpening = false;
  QHash<QString, QAction*> FCommands;
  QHash<QString, std::function<void(const TSCommandRow&, bool)>> FOwnCommands;
  QHash<QString, TSCommandState> FCommandStates;
  QList<QToolBar*> FToolBars;
  // The deferred copy-data requests, oldest first.
  QStringList FXMLOpenQueue;
  QPointer<TfrmExplorer> FExplorer;
  QPointer<TfrmFavorites> FFavorites;
  // What the print preview asks of this window, installed while it lives.
  TSApplicationPrintPreviewShell FPrintPreviewShell;
};

// The help the help command opens in the desktop's browser: the product code's HTML file
// in the program folder.
QString HelpFilePath();
// The main window when it is a TfrmPellam.
TfrmPellam* PellamForm();
// Set while a document opens with the Alt key held: its data warehouse and datamart are
// asked for even when found.
bool ForceInput();
// Set while a document opens with the Shift key held or when the user ignores stored open
// modes: queries open for design, packages for viewing.
bool IgnoreOpenMode();
