// TfrmMenus, the hidden form that carries the popup menus many windows share (the edit
// menu of every edit field, include/exclude of check trees, the value-table search menu,
// the trace menu), and the helpers of every bar menu: popping a menu up for a control,
// showing and hiding items, multi-choice sub-menus and accelerator letters.
#pragma once

#include <QEvent>
#include <QHash>
#include <QPointer>

#include <functional>

#include "gui/form.h"

class QAction;
class QMenu;
class TSVirtualTree;

// What the value-table menu needs of the value table frame that pops it up.
class TSValueTableMenuHost {
 public:
  virtual ~TSValueTableMenuHost() = default;
  // Whether the value of the table can be searched in the data.
  virtual bool CanScan() const = 0;
  // Adds the values of a tab-separated clipboard text to the table.
  virtual void InsertFromClipboard() = 0;
};

// The search request (3030) that the value-table menu posts to the form of its table:
// AKind 0 looks the value up in its lookup table, 1 searches the data.
inline constexpr QEvent::Type SearchRequestEventType = static_cast<QEvent::Type>(QEvent::User + 2006);
class TSSearchRequestEvent : public QEvent {
 public:
  explicit TSSearchRequestEvent(int AKind) : QEvent(SearchRequestEventType), Kind(AKind) {}
  int Kind;
};

class TfrmMenus : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmMenus(QWidget* AParent = nullptr);
  ~TfrmMenus() override;

  QMenu* pmStandardEdit = nullptr;
  QAction* mniCut = nullptr;
  QAction* mniCopy = nullptr;
  QAction* mniPaste = nullptr;
  QAction* mniDelete = nullptr;
  QAction* mniUndo = nullptr;
  QAction* mniRedo = nullptr;
  QAction* mniSelectAll = nullptr;
  QMenu* pmIncludeExclude = nullptr;
  QAction* mniInclude = nullptr;
  QAction* mniExclude = nullptr;
  QMenu* pmValueTable = nullptr;
  QAction* mniLookupSheet = nullptr;
  QAction* mniScanSheet = nullptr;
  QAction* mniInsertFromClipboard = nullptr;
  QMenu* pmTrace = nullptr;
  QAction* mniTraceCopy = nullptr;
  QAction* mniTraceSelectAll = nullptr;
  QMenu* pmComboBoxPatch = nullptr;

  QWidget* EditControl() const { return FEditControl; }
  QWidget* PopupMenuControl() const { return FPopupMenuControl; }

  // Offers the shared edit menu for edit fields, combo boxes and script memos; any other
  // control keeps its own menu (AHandled stays false).
  void CustomEditContextPopup(QWidget* ASender, const QPoint& AMousePos, bool& AHandled);
  // Prepares the menu (its OnPopup handler) and shows it at the mouse cursor (at the
  // focused item when the keyboard asked for it) when some item is visible.
  void PopupBarMenu(QWidget* AControl, QMenu* AMenu);
  // The handler that prepares a menu before it is shown.
  void SetOnPopup(QMenu* AMenu, std::function<void()> AHandler);
  // Where menus open; tests read it instead of showing a menu.
  std::function<void(QMenu* AMenu, const QPoint& AGlobalPos)> ShowMenu;

  void pmIncludeExcludePopup();
  void mniIncludeClick(bool AInclude);
  void pmValueTablePopup();

 private:
  void EditCommand(QAction* AItem);

  QPointer<QWidget> FEditControl;
  QPointer<QWidget> FPopupMenuControl;
  QHash<QMenu*, std::function<void()>> FOnPopup;
};

// The shared menus, made on first use.
TfrmMenus& Menus();
void FreeMenus();

void SetBarItemVisible(QAction* AItem, bool AVisible, bool AKeepOnToolbars);
void SetBarItemEnabled(QAction* AItem, bool AEnabled, bool AVisible);
// True for an item without sub-menu, and for a sub-menu with a visible item.
bool HasVisibleItemLinks(const QAction* AItem);
// A multi-choice sub-menu stays open while its check items are clicked, and shows a
// coloured strip at its side.
void SetMultiChoice(QMenu* ASubItem, bool AOn);
bool IsMultiChoice(const QMenu* ASubItem);
void UpdateIncludeExcludeItems(TSVirtualTree* ATree, QAction* AIncludeItem, QAction* AExcludeItem);

// Gives every caption that has no accelerator one ("&" before a free letter), in the
// letter order of the locale when they cannot all get one in order.
QStringList AssignAcceleratorCaptions(const QStringList& ACaptions, int ALocaleId);
void AssignAccelerators(QMenu* AMenu, int ALocaleId);
