// TfrmQueryPopupMenus, the one hidden form that carries the context menus of a query
// document's pages. Before a page pops one of them up it links the form to what lies under
// the mouse (a query frame, a request frame with one of its trees or its period slider, a
// sheet frame); the menus show, enable and act from that context. The context fields are
// weak references, so a handler that runs after its frame or document went does nothing.
#pragma once

#include <QPointer>

#include <vector>

#include "gui/form.h"

class QAction;
class QMenu;
class TSBarButton;
class TSQueryFrame;
class TSRequestFrame;
class TSResponseFrame;
class TSResponseSheetFrame;
class TSSheetFrame;
class TSVirtualTree;

class TfrmQueryPopupMenus : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmQueryPopupMenus(QWidget* AParent = nullptr);
  ~TfrmQueryPopupMenus() override;

  QMenu* pmPeriodSlide = nullptr;
  QMenu* mniScalePeriod = nullptr;
  QAction* mniGoToBegin = nullptr;
  QAction* mniGoToEnd = nullptr;
  QAction* mniSelectAll = nullptr;
  QAction* mniClearTimeSelections = nullptr;
  QAction* mniScenery = nullptr;
  QAction* mniHook = nullptr;

  QMenu* pmQueryNode = nullptr;
  QAction* mniInclude = nullptr;
  QAction* mniExclude = nullptr;
  QMenu* mnuFilter = nullptr;
  QAction* mniEditFilter = nullptr;
  QAction* mniCopyFilters = nullptr;
  QAction* mniPasteFilters = nullptr;
  QAction* mniActivateFilters = nullptr;
  QAction* mniDeactivateFilters = nullptr;
  QAction* mniDeleteFilters = nullptr;
  QAction* mniDictionaryGuide = nullptr;
  QAction* mniDesignRepositoryObject = nullptr;

  QMenu* pmRequest = nullptr;
  QMenu* mnuRequestFilters = nullptr;
  QAction* mniRequestCopyFilters = nullptr;
  QAction* mniRequestPasteFilters = nullptr;
  QAction* mniRequestActivateFilters = nullptr;
  QAction* mniRequestDeactivateFilters = nullptr;
  QAction* mniRequestDeleteFilters = nullptr;

  QMenu* pmWarnings = nullptr;
  QAction* mniHideWarnings = nullptr;
  QAction* mniDisableWarnings = nullptr;

  QMenu* pmSheetTab = nullptr;
  QAction* mniEditTabCaption = nullptr;
  QAction* mniDuplicateSheet = nullptr;
  QAction* mniDeleteSheet = nullptr;

  // Forgets the context, enables again the items a toggle disabled and frees the items
  // built for the last menu. Every link starts with it.
  void ClearLinks();
  void LinkQueryFrame(TSQueryFrame* AQueryFrame);
  // ATree nullptr: the period slider.
  void LinkRequestFrame(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree);
  // Without a grid item: pops APopupMenu up on APopupMenuControl when both are given (the
  // sheet tabs), otherwise only links.
  void LinkSheetFrame(TSSheetFrame* ASheetFrame, const void* AGridItem, QWidget* APopupMenuControl, QMenu* APopupMenu);

  // A right click on a request tree: the node under APos (viewport coordinates) is selected
  // and the node menu pops up, or the request menu on the background.
  void PopupRequestTreeMenu(TSRequestFrame* ARequestFrame, TSVirtualTree* AVirtualTree, const QPoint& APos);

  // Disables every visible item of the menu that holds ASubMenu (the popup itself) until
  // the next link: the user goes on toggling in the open sub-menu only.
  void DisableOtherMenuItems(QMenu* ASubMenu);

  // The linked context, for the pages and tests.
  TSRequestFrame* RequestFrame() const;
  TSVirtualTree* VirtualTree() const;
  TSSheetFrame* SheetFrame() const;
  TSQueryFrame* QueryFrame() const;
  // The items built at run time for the last menu.
  const std::vector<QAction*>& TempBarButtons() const { return FTempBarButtons; }

 private:
  void pmPeriodSlidePopup();
  void pmQueryNodePopup();
  void pmRequestPopup();
  void pmSheetTabPopup();
  void AddScalePeriodItems();
  // The menu whose sub-menu chain holds AMenu.
  QMenu* RootMenuOf(QMenu* AMenu) const;

  QPointer<TSQueryFrame> FQueryFrame;
  QPointer<TSRequestFrame> FRequestFrame;
  QPointer<TSVirtualTree> FVirtualTree;
  QPointer<TSSheetFrame> FSheetFrame;
  QPointer<TSResponseSheetFrame> FResponseSheetFrame;
  QPointer<TSResponseFrame> FResponseFrame;
  bool FEditMode = false;
  quint32 FLocaleId = 0;
  std::vector<QPointer<QAction>> FDisabledBarItems;
  std::vector<QAction*> FTempBarButtons;  // owned
};

// The process's menus, made on first use.
TfrmQueryPopupMenus& QueryPopupMenus();
void FreeQueryPopupMenus();
