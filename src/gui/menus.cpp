// The shared popup menus, bar item helpers and accelerator letters.
#include "gui/menus.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

#include <memory>

#include "foundation/guiservices.h"
#include "gui/keyboardmenu.h"
#include "gui/virtualtree.h"

namespace {

// A clipboard without mime data (null) counts as having no text, which leaves the paste items
// disabled.
bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// Strips the accelerator marks and the closing dots: "&Cerca nei dati..." gives the hint "Cerca
// nei dati".
QString HintOf(const QString& ACaption) {
  QString hint = ACaption;
  hint.remove(u'&');
  while (hint.endsWith(u'.')) hint.chop(1);
  return hint;
}

QAction* AddItem(QMenu* AMenu, const QString& ACaption) {
  QAction* item = AMenu->addAction(ACaption);
  item->setToolTip(HintOf(ACaption));
  item->setStatusTip(HintOf(ACaption));
  return item;
}

void SetItem(QAction* AItem, bool AEnabled, bool AVisible) {
  AItem->setEnabled(AEnabled);
  AItem->setVisible(AVisible);
}

// Only a guarded pointer is static, never the object itself, which must not outlive the
// application object (a program may end without destroying that).
QPointer<TfrmMenus>& MenusInstance() {
  static QPointer<TfrmMenus> instance;
  return instance;
}

}  // namespace

// The guarded pointer turns null when the form is deleted, so a call after FreeMenus builds a new
// form and registers the post routine again. The extra run of FreeMenus then deletes a null
// pointer, which does nothing.
TfrmMenus& Menus() {
  auto& instance = MenusInstance();
  if (!instance) {
    instance = new TfrmMenus;
    // A widget must go before the application object does.
    qAddPostRoutine(FreeMenus);
  }
  return *instance;
}

void FreeMenus() { delete MenusInstance().data(); }

TfrmMenus::TfrmMenus(QWidget* AParent) : TfrmForm(AParent) {
  InstallKeyboardContextMenu();
  pmStandardEdit = new QMenu(this);
  mniCut = AddItem(pmStandardEdit, QStringLiteral("&Taglia"));
  mniCopy = AddItem(pmStandardEdit, QStringLiteral("&Copia"));
  mniPaste = AddItem(pmStandardEdit, QStringLiteral("&Incolla"));
  mniDelete = AddItem(pmStandardEdit, QStringLiteral("Ca&ncella"));
  pmStandardEdit->addSeparator();
  mniUndo = AddItem(pmStandardEdit, QStringLiteral("&Annulla"));
  mniRedo = AddItem(pmStandardEdit, QStringLiteral("&Ripeti"));
  pmStandardEdit->addSeparator();
  mniSelectAll = AddItem(pmStandardEdit, QStringLiteral("&Seleziona tutto"));
  // One handler serves all seven items; EditCommand tells them apart by comparing the action
  // pointer.
  for (QAction* item : {mniCut, mniCopy, mniPaste, mniDelete, mniUndo, mniRedo, mniSelectAll})
    connect(item, &QAction::triggered, this, [this, item] { EditCommand(item); });

  pmIncludeExclude = new QMenu(this);
  mniInclude = AddItem(pmIncludeExclude, QStringLiteral("&Includi"));
  mniExclude = AddItem(pmIncludeExclude, QStringLiteral("&Escludi"));
  connect(mniInclude, &QAction::triggered, this, [this] { mniIncludeClick(true); });
  connect(mniExclude, &QAction::triggered, this, [this] { mniIncludeClick(false); });
  // The handler is run by PopupBarMenu, not by a signal of QMenu, so a menu shown by another route
  // keeps the item states of its last preparation.
  SetOnPopup(pmIncludeExclude, [this] { pmIncludeExcludePopup(); });

  pmValueTable = new QMenu(this);
  mniLookupSheet = AddItem(pmValueTable, QStringLiteral("Cerca nella &tabella di decodifica..."));
  mniScanSheet = AddItem(pmValueTable, QStringLiteral("&Cerca nei dati..."));
  pmValueTable->addSeparator();
  mniInsertFromClipboard = AddItem(pmValueTable, QStringLiteral("&Inserisci da appunti"));
  SetOnPopup(pmValueTable, [this] { pmValueTablePopup(); });
  const auto postSearch = [this](int AKind) {
    // The event is posted, so the form handles it after this menu handler has returned; postEvent
    // takes ownership of the event, which therefore must come from the heap. A control destroyed
    // since the menu opened leaves a null pointer and nothing is sent.
    if (FPopupMenuControl) QApplication::postEvent(FPopupMenuControl->window(), new TSSearchRequestEvent(AKind));
  };
  connect(mniLookupSheet, &QAction::triggered, this, [postSearch] { postSearch(0); });
  connect(mniScanSheet, &QAction::triggered, this, [postSearch] { postSearch(1); });
  connect(mniInsertFromClipboard, &QAction::triggered, this, [this] {
    // A cross cast from the widget to an interface that is no QObject, so qobject_cast would not
    // do. It gives null for a control that is gone or does not implement the interface.
    if (auto* host = dynamic_cast<TSValueTableMenuHost*>(FPopupMenuControl.data())) host->InsertFromClipboard();
  });

  pmTrace = new QMenu(this);
  mniTraceCopy = AddItem(pmTrace, QStringLiteral("&Copia"));
  pmTrace->addSeparator();
  mniTraceSelectAll = AddItem(pmTrace, QStringLiteral("&Seleziona tutto"));
  // EditCommand knows only the items of the edit menu, so the trace items pass mniCopy and
  // mniSelectAll as the names of their commands.
  connect(mniTraceCopy, &QAction::triggered, this, [this] { EditCommand(mniCopy); });
  connect(mniTraceSelectAll, &QAction::triggered, this, [this] { EditCommand(mniSelectAll); });

  pmComboBoxPatch = new QMenu(this);
  ShowMenu = [](QMenu* AMenu, const QPoint& APos) { AMenu->popup(APos); };
}

TfrmMenus::~TfrmMenus() = default;

// A second handler for the same menu replaces the first, as the hash holds one per menu.
void TfrmMenus::SetOnPopup(QMenu* AMenu, std::function<void()> AHandler) { FOnPopup.insert(AMenu, std::move(AHandler)); }

// Sets the state of every edit item but "select all" anew for the sender, since the one menu still
// carries the state left by the previous control. FEditControl must be set before the menu shows:
// popup() returns at once, and EditCommand reads the field when an item is chosen later.
void TfrmMenus::CustomEditContextPopup(QWidget* ASender, const QPoint& AMousePos, bool& AHandled) {
  Q_UNUSED(AMousePos);
  AHandled = false;
  if (auto* edit = qobject_cast<QLineEdit*>(ASender)) {
    FEditControl = edit;
    // A password never leaves its field.
    const bool copy = edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
    // Built on copy, so a password field offers neither cut nor delete, even with a selection.
    const bool cut = copy && !edit->isReadOnly();
    SetItem(mniCopy, copy, true);
    SetItem(mniCut, cut, true);
    SetItem(mniDelete, cut, true);
    SetItem(mniPaste, !edit->isReadOnly() && ClipboardHasText(), true);
    SetItem(mniUndo, edit->isUndoAvailable(), true);
    // Redo is hidden for a line edit, and EditCommand accordingly has no redo branch for one.
    SetItem(mniRedo, false, false);
    AHandled = true;
    PopupBarMenu(ASender, pmStandardEdit);
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(ASender)) {
    FEditControl = combo;
    // Set before the line edit is looked for, so a drop-down list counts as handled too and the
    // caller can tell it from an unknown control.
    AHandled = true;
    QLineEdit* line = combo->lineEdit();
    if (!line) return;  // a drop-down list shows no menu at all
    const bool copy = line->hasSelectedText();
    SetItem(mniCopy, copy, true);
    SetItem(mniCut, copy, true);
    SetItem(mniDelete, copy, true);
    SetItem(mniPaste, ClipboardHasText(), true);
    SetItem(mniUndo, false, false);
    SetItem(mniRedo, false, false);
    PopupBarMenu(ASender, pmStandardEdit);
    return;
  }
  // Plain and rich text memos share their cursor and document operations.
  const auto showMemoMenu = [&](auto* AMemo) {
    FEditControl = AMemo;
    const bool copy = AMemo->textCursor().hasSelection();
    const bool writable = !AMemo->isReadOnly();
    SetItem(mniCopy, copy, true);
    SetItem(mniCut, copy && writable, true);
    SetItem(mniDelete, copy && writable, true);
    SetItem(mniPaste, writable && ClipboardHasText(), true);
    SetItem(mniUndo, AMemo->document()->isUndoAvailable(), true);
    SetItem(mniRedo, AMemo->document()->isRedoAvailable(), true);
    AHandled = true;
    PopupBarMenu(ASender, pmStandardEdit);
  };
  if (auto* memo = qobject_cast<QPlainTextEdit*>(ASender)) {
    showMemoMenu(memo);
  } else if (auto* memo = qobject_cast<QTextEdit*>(ASender)) {
    showMemoMenu(memo);
  }
}

// The control is recorded first because a handler may read it, as pmValueTablePopup does. Visible
// items are counted only after the handler has run, since it decides what is visible.
void TfrmMenus::PopupBarMenu(QWidget* AControl, QMenu* AMenu) {
  if (!AControl || !AMenu) return;
  FPopupMenuControl = AControl;
  // value() returns an empty function for a menu without a handler, which the condition skips.
  if (const auto handler = FOnPopup.value(AMenu)) handler();
  // Separators do not count, so a menu left with nothing else is not opened as an empty frame.
  bool anyVisible = false;
  for (const QAction* item : AMenu->actions())
    if (!item->isSeparator() && item->isVisible()) anyVisible = true;
  if (!anyVisible) return;
  // The menu is a child of the hidden form, so it is given the font of the window it opens for, at
  // each opening.
  AMenu->setFont(AControl->window()->font());
  if (ShowMenu) ShowMenu(AMenu, KeyboardMenuPos().value_or(QCursor::pos()));
}

// Acts on the control remembered when the edit menu was asked for. If that control has been
// destroyed, the pointer is null, every cast below fails and the command does nothing.
void TfrmMenus::EditCommand(QAction* AItem) {
  QWidget* control = FEditControl;
  // An editable combo box is edited through its inner line edit; without one, control becomes null
  // and no branch applies.
  if (auto* combo = qobject_cast<QComboBox*>(control)) control = combo->lineEdit();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    if (AItem == mniCut) edit->cut();
    else if (AItem == mniCopy) edit->copy();
    else if (AItem == mniPaste) edit->paste();
    else if (AItem == mniDelete) edit->del();
    else if (AItem == mniSelectAll) edit->selectAll();
    else if (AItem == mniUndo) edit->undo();
    return;
  }
  // A generic lambda, because the two memo classes have these methods under the same names but no
  // common base that declares them. For delete, textCursor() returns a copy, yet removing its
  // selection changes the document itself.
  const auto apply = [&](auto* AMemo) {
    if (AItem == mniCut) AMemo->cut();
    else if (AItem == mniCopy) AMemo->copy();
    else if (AItem == mniPaste) AMemo->paste();
    else if (AItem == mniDelete) AMemo->textCursor().removeSelectedText();
    else if (AItem == mniSelectAll) AMemo->selectAll();
    else if (AItem == mniUndo) AMemo->undo();
    else if (AItem == mniRedo) AMemo->redo();
  };
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) apply(memo);
  else if (auto* memo = qobject_cast<QTextEdit*>(control)) apply(memo);
}

void TfrmMenus::pmIncludeExcludePopup() {
  UpdateIncludeExcludeItems(GetActiveVirtualTree(), mniInclude, mniExclude);
}

// Works on the selection of the tree that is active when the item is clicked, and passes over
// selected nodes that are not visible.
void TfrmMenus::mniIncludeClick(bool AInclude) {
  TSVirtualTree* tree = GetActiveVirtualTree();
  if (!tree) return;
  // Painting is off while the states change, so a large selection does not repaint node by node.
  // The early return stands above this line, so updates are always switched on again.
  tree->setUpdatesEnabled(false);
  for (TSVirtualNode* node : tree->SelectedNodes())
    if (node->Visible) tree->Model().SetCheckState(node, AInclude ? Qt::Checked : Qt::Unchecked);
  tree->setUpdatesEnabled(true);
}

void TfrmMenus::pmValueTablePopup() {
  auto* host = dynamic_cast<TSValueTableMenuHost*>(FPopupMenuControl.data());
  SetBarItemVisible(mniLookupSheet, false, true);
  // Without a host the search item is treated like one that cannot scan.
  SetBarItemVisible(mniScanSheet, host && host->CanScan(), true);
  mniInsertFromClipboard->setEnabled(ClipboardHasText());
}

// ---- bar items ---------------------------------------------------------------------------------------

bool HasVisibleItemLinks(const QAction* AItem) {
  if (!AItem) return false;
  const QMenu* sub = AItem->menu();
  if (!sub) return true;
  // Looks one level down only: a nested sub-menu counts by its own visible flag, not by what it
  // contains.
  for (const QAction* item : sub->actions())
    if (!item->isSeparator() && item->isVisible()) return true;
  return false;
}

void SetBarItemVisible(QAction* AItem, bool AVisible, bool AKeepOnToolbars) {
  if (!AItem) return;
  // A sub-menu with no visible item stays hidden even when the caller asks for it to be shown.
  bool visible = AVisible && HasVisibleItemLinks(AItem);
  if (!visible && AKeepOnToolbars) {
    // A Qt action has one visibility for all its places: an item that also sits on a
    // toolbar stays visible so that the toolbar keeps its button.
    for (const QObject* link : AItem->associatedObjects())
      if (qobject_cast<const QToolBar*>(link)) visible = true;
  }
  if (AItem->isVisible() != visible) AItem->setVisible(visible);
}

// Toolbar places are kept here, so an item asked to hide that also sits on a toolbar remains
// there, enabled or disabled as AEnabled says.
void SetBarItemEnabled(QAction* AItem, bool AEnabled, bool AVisible) {
  if (!AItem) return;
  AItem->setEnabled(AEnabled);
  SetBarItemVisible(AItem, AVisible, true);
}

namespace {

// The filter, found by this name among the menu's direct children, is itself the record that
// multi-choice is on; no separate flag exists.
const QString MultiChoiceFilterName = QStringLiteral("multiChoiceFilter");

bool IsMultiChoiceItem(const QAction* AItem) { return AItem && AItem->isCheckable() && AItem->isEnabled(); }

// The one shown, enabled item whose accelerator is AText's letter; null for none or several.
QAction* MultiChoiceItemOfLetter(const QMenu& AMenu, const QString& AText) {
  // Key text can be empty (arrow keys) or a control character; both end here and the key is left
  // to the menu.
  if (AText.size() != 1 || !AText.at(0).isLetterOrNumber()) return nullptr;
  const QKeySequence letter(AText.toUpper());
  QAction* found = nullptr;
  for (QAction* item : AMenu.actions()) {
    if (item->isSeparator() || !item->isVisible() || !item->isEnabled()) continue;
    // For the text "t" the sequence holds the key T, and the mnemonic of "&Taglia" is Alt+T, so
    // the two match once Alt is added.
    if (QKeySequence::mnemonic(item->text()) != QKeySequence(Qt::ALT | letter[0].key())) continue;
    // With two items on one letter neither is ticked; the null result lets QMenu handle the key in
    // its own way.
    if (found) return nullptr;
    found = item;
  }
  return found;
}

// Keeps a multi-choice menu open while its check items are ticked: by a click, and by keys
// (Space or Return on the current item, or the item's letter), as the mouse does.
class TSMultiChoiceFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning false passes the event on to QMenu, whose normal handling activates the item and
  // closes the menu. Returning true after trigger() keeps the event from it, and so the menu stays
  // open.
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    auto* menu = qobject_cast<QMenu*>(AObject);
    if (!menu) return false;
    QAction* item = nullptr;
    if (AEvent->type() == QEvent::MouseButtonRelease) {
      item = menu->actionAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
    } else if (AEvent->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(AEvent);
      // Shift is not in this mask, so a capital letter still reaches its item.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
      if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        item = menu->activeAction();
      else
        item = MultiChoiceItemOfLetter(*menu, key->text());
    } else {
      return false;
    }
    // Commands that cannot be checked, and disabled items, go the ordinary way, so choosing a
    // plain command still closes the menu.
    if (!IsMultiChoiceItem(item)) return false;
    // Moves the highlight to an item reached by its letter, so that a following Space acts on that
    // same item.
    if (AEvent->type() == QEvent::KeyPress) menu->setActiveAction(item);
    item->trigger();
    return true;
  }
};

}  // namespace

// Repeating a call with the same AOn changes nothing, because the presence of the filter is tested
// first. The filter is a child of the menu and goes with it if it is never switched off.
void SetMultiChoice(QMenu* ASubItem, bool AOn) {
  if (!ASubItem) return;
  QObject* filter = ASubItem->findChild<QObject*>(MultiChoiceFilterName, Qt::FindDirectChildrenOnly);
  if (AOn && !filter) {
    filter = new TSMultiChoiceFilter(ASubItem);
    filter->setObjectName(MultiChoiceFilterName);
    ASubItem->installEventFilter(filter);
    const QColor strip = ASubItem->palette().color(QPalette::Highlight);
    ASubItem->setStyleSheet(QStringLiteral("QMenu { border-left: 8px solid %1; }").arg(strip.name()));
  } else if (!AOn && filter) {
    ASubItem->removeEventFilter(filter);
    delete filter;
    ASubItem->setStyleSheet(QString());
  }
}

bool IsMultiChoice(const QMenu* ASubItem) {
  return ASubItem && ASubItem->findChild<QObject*>(MultiChoiceFilterName, Qt::FindDirectChildrenOnly);
}

// Include is offered if some selected box is not checked, exclude if some is not unchecked. A
// partly checked node therefore asks for both, and a null tree or a selection without check boxes
// for neither.
void UpdateIncludeExcludeItems(TSVirtualTree* ATree, QAction* AIncludeItem, QAction* AExcludeItem) {
  bool include = false, exclude = false;
  if (ATree) {
    for (const TSVirtualNode* node : ATree->SelectedNodes()) {
      if (!node->Visible ||
          (node->CheckType != TSCheckType::ctCheckBox && node->CheckType != TSCheckType::ctTriStateCheckBox))
        continue;
      if (node->CheckState != Qt::Checked) include = true;
      if (node->CheckState != Qt::Unchecked) exclude = true;
      if (include && exclude) break;
    }
  }
  SetBarItemVisible(AExcludeItem, exclude, true);
  SetBarItemVisible(AIncludeItem, include, true);
}

// ---- accelerators ---------------------------------------------------------------------------------------

namespace {

// Item is the index in the caption list, which survives the reordering by length; Caption is the
// text without its mark.
struct TSCollected {
  int Item;
  QString Caption;
};

// Gives 0 to 25 for A to Z in either case ('c' gives 2), and -1 for digits, spaces and accented
// letters such as 'à'.
int LetterIndex(QChar AChar) {
  const QChar upper = AChar.toUpper();
  return upper >= u'A' && upper <= u'Z' ? upper.unicode() - u'A' : -1;
}

// Cleans the captions and takes the letters of the accelerators that stay; returns the
// captions that have none.
QList<TSCollected> Collect(QStringList& ACaptions, std::array<bool, 26>& ATaken) {
  // Clearing first lets the second pass call this again and forget the letters that the first pass
  // gave out.
  ATaken.fill(false);
  QList<TSCollected> collected;
  for (int i = 0; i < ACaptions.size(); ++i) {
    QString& caption = ACaptions[i];
    // Handled before the search below, so that a mark found there always has a character after it
    // at amp + 1.
    if (caption.endsWith(u'&')) {
      caption.chop(1);
      collected.append({i, caption});
      continue;
    }
    const qsizetype amp = caption.indexOf(u'&');
    if (amp < 0) {
      collected.append({i, caption});
      continue;
    }
    const int letter = LetterIndex(caption[amp + 1]);
    if (letter < 0) continue;  // "&" before something else: left alone
    // The first caption with a letter keeps it. With "&Copia" and "&Cerca", the second loses its
    // mark and is collected as "Cerca" to get another letter.
    if (!ATaken[letter]) {
      ATaken[letter] = true;
      continue;
    }
    caption.remove(amp, 1);
    collected.append({i, caption});
  }
  return collected;
}

}  // namespace

QStringList AssignAcceleratorCaptions(const QStringList& ACaptions, int ALocaleId) {
  if (ACaptions.isEmpty()) return ACaptions;
  // Must precede the reading of AcceleratorLetters() in the second pass, which depends on the
  // locale.
  InitAcceleratorLetters(ALocaleId);
  std::array<bool, 26> taken{};
  QStringList captions = ACaptions;
  QList<TSCollected> collected = Collect(captions, taken);
  // First pass: each caption in order takes its first free letter.
  bool complete = true;
  QStringList result = captions;
  // With "Copia" and "Cerca" unmarked, C goes to the first, and the second gets its next free
  // letter: "&Copia", "C&erca".
  for (const TSCollected& item : collected) {
    qsizetype position = -1;
    for (qsizetype p = 0; p < item.Caption.size(); ++p) {
      const int letter = LetterIndex(item.Caption[p]);
      if (letter >= 0 && !taken[letter]) {
        taken[letter] = true;
        position = p;
        break;
      }
    }
    // One caption without a free letter, an empty one included, ends this pass, and all that it
    // assigned is dropped.
    if (position < 0) {
      complete = false;
      break;
    }
    result[item.Item] = item.Caption.left(position) + u'&' + item.Caption.mid(position);
  }
  if (complete) return result;
  // Second pass: the letters, in the locale's order, go to the shortest caption that
  // contains them.
  captions = ACaptions;
  collected = Collect(captions, taken);
  QList<TSCollected> byLength;
  for (const TSCollected& item : collected) {
    qsizetype at = 0;
    while (at < byLength.size() && byLength[at].Caption.size() < item.Caption.size()) ++at;
    // Kept sorted from shortest to longest. The search stops at an equal length, so of two equally
    // long captions the later one comes first.
    byLength.insert(at, item);
  }
  for (const QChar letter : AcceleratorLetters()) {
    const int index = LetterIndex(letter);
    if (index < 0 || taken[index]) continue;
    for (qsizetype i = 0; i < byLength.size(); ++i) {
      const QString& caption = byLength[i].Caption;
      // The lower-case form is tried first, wherever it stands: for C, "Cerca" becomes "Cer&ca",
      // not "&Cerca".
      qsizetype position = caption.indexOf(letter.toLower());
      if (position < 0) position = caption.indexOf(letter.toUpper());
      if (position < 0) continue;
      taken[index] = true;
      captions[byLength[i].Item] = caption.left(position) + u'&' + caption.mid(position);
      // A caption that has its letter leaves the list and cannot get a second mark. The removal
      // ends the life of the caption reference, so it comes after the last use, and the loop stops
      // there.
      byLength.removeAt(i);
      break;
    }
  }
  // Captions still in byLength come back without a mark, as no letter was left for them.
  return captions;
}

// Hidden items take part as well, so their letters stay distinct if they are shown later. The two
// lists grow together, which lets the result be matched to the actions by index.
void AssignAccelerators(QMenu* AMenu, int ALocaleId) {
  if (!AMenu) return;
  QList<QAction*> items;
  QStringList captions;
  for (QAction* item : AMenu->actions()) {
    if (item->isSeparator()) continue;
    items << item;
    captions << item->text();
  }
  if (items.isEmpty()) return;
  const QStringList assigned = AssignAcceleratorCaptions(captions, ALocaleId);
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i]->text() != assigned[i]) items[i]->setText(assigned[i]);
}
