// The favourites window: the frame edits a working copy; the window's changed flag follows
// every change of it until the copy is saved.
#include "shell/favoritesform.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "formats/customformfile.h"
#include "formats/customtree.h"
#include "formats/favorites.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "shell/customdocument.h"
#include "shell/customform.h"
#include "shell/customtreeframe.h"
#include "shell/login.h"

namespace {

// Edits the user's favourites on a copy and gathers the paths of the chosen documents. Open copies
// the tree from the preferences and links it to the frame; adding, dropping and the frame's own
// edits then change only that copy. Two flags follow it: the changed flag for edits, which
// CanCloseWith asks about, and FExpansionChanged for folders opened or closed, which DoClose saves
// without asking. Saving copies the tree back to the preferences. InternalApply fills
// SelectedFavorites from the selection, and a cancelled close empties it again.
constexpr int SaveChangesQuestionId = 7901;
constexpr int FolderMissingEventId = 9103;

TSUserPrefs& FavoritesPrefs() { return *UserPrefs(); }

// The local files of the documents kinds among dropped links, in drop order.
QStringList DroppedDocumentFiles(const QList<QUrl>& AUrls) {
  QStringList files;
  for (const QUrl& url : AUrls) {
    if (!url.isLocalFile()) continue;
    // Favourites are looked up by path, so dropped files and those picked in the dialog are both
    // cleaned first: "C:/a/../b" becomes "C:/b" and matches the entry already there.
    const QString path = QDir::cleanPath(url.toLocalFile());
    TSCustomFileKind kind;
    // The file must exist at the time of the drop; a folder is left out even when its name would
    // pass as a document's.
    if (QFileInfo(path).isFile() && TSProduct::FileNameToCustomFileKind(path, kind)) files << path;
  }
  return files;
}

}  // namespace

TfrmFavorites::TfrmFavorites(QWidget* AParent)
    : TfrmWorkForm(AParent), FFavoritesRoot(std::make_unique<TSCustomTreeRoot>()) {
  setWindowTitle(QStringLiteral("Preferiti"));
  setObjectName(QStringLiteral("frmFavorites"));
  setProperty("helpContext", 100400);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mnbFavorites = new QMenuBar(ClientArea());
  layout->addWidget(mnbFavorites);
  tbStandard = new QToolBar(QStringLiteral("Standard"), ClientArea());
  tbStandard->setObjectName(QStringLiteral("tbStandard"));
  layout->addWidget(tbStandard);
  frameFavorites = new TSCustomTreeFrame(ClientArea());
  frameFavorites->setObjectName(QStringLiteral("frameFavorites"));
  layout->addWidget(frameFavorites, 1);
  bmFavorites = new TSBarManager(this);
  BuildBars();

  frameFavorites->Init();
  TSVirtualTree* tree = frameFavorites->vtvCustomTree;
  tree->Model().SetColumns({QStringLiteral("Nome"), QStringLiteral("Percorso")});
  frameFavorites->OnGetText = [](const TSCustomTreeNode* ANode, int AColumn) -> QString {
    const auto* favourite = dynamic_cast<const TSFavoritesTreeItem*>(ANode);
    // Only a favourite has a path; folders, and the name column, get a null string.
    return AColumn == 1 && favourite ? QDir::toNativeSeparators(favourite->FilePath()) : QString();
  };
  frameFavorites->OnChange = [this] {
    SetFormChanged(true);
    UpdateBar();
  };
  // Kept apart from the changed flag, so that merely opening a folder does not bring up the save
  // question on closing.
  frameFavorites->OnExpandedChange = [this] { FExpansionChanged = true; };
  frameFavorites->OnDropFiles = [this](const QList<QUrl>& AUrls) { DropFiles(AUrls); };
  frameFavorites->OnInsertKey = [this] { mniFavoritesAdd->trigger(); };
  tree->OnNodeDblClick = [this](TSVirtualTree*, TSVirtualNode* ANode, bool& AHandled) {
    // On a folder AHandled is left as it came, so only a double click on a favourite is claimed
    // here.
    if (!dynamic_cast<TSFavoritesTreeItem*>(frameFavorites->GetCustomTreeNode(ANode))) return;
    AHandled = true;
    OpenSelected();
  };
  connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateBar(); });
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateBar(); });
  // A rename ends with the editor closed, and the focus back on the tree, after its change.
  connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { UpdateBar(); }, Qt::QueuedConnection);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this,
          [this] { Menus().PopupBarMenu(frameFavorites->vtvCustomTree, pmFavorites); });
  setAcceptDrops(true);
  resize(560, 420);
}

TfrmFavorites::~TfrmFavorites() {
  // The tree shows the working copy's nodes until the widgets go, after the copy.
  frameFavorites->Link(nullptr);
}

void TfrmFavorites::BuildBars() {
  // Makes a command that runs a method of the window and then refreshes the bars, so the methods
  // bound this way need not call UpdateBar themselves. AClick is captured by value because the
  // connection outlives this call.
  const auto action = [this](const char* AName, const char* ACaption, QKeySequence AShortcut,
                             void (TfrmFavorites::*AClick)()) {
    auto* item = new QAction(QString::fromUtf8(ACaption), this);
    item->setObjectName(QLatin1String(AName));
    item->setShortcut(AShortcut);
    // The shortcuts work wherever the focus is in the window.
    item->setShortcutContext(Qt::WindowShortcut);
    addAction(item);
    connect(item, &QAction::triggered, this, [this, AClick] {
      (this->*AClick)();
      UpdateBar();
    });
    return item;
  };
  mniOpen = action("mniOpen", "&Apri", {}, &TfrmFavorites::OpenSelected);
  mniOpenFilePath = action("mniOpenFilePath", "Apri &percorso", {}, &TfrmFavorites::mniOpenFilePathClick);
  mniSave = action("mniSave", "&Salva", QKeySequence(Qt::SHIFT | Qt::Key_F12), &TfrmFavorites::mniSaveClick);
  mniFavoritesAdd =
      action("mniFavoritesAdd", "A&ggiungi...", QKeySequence(Qt::Key_Insert), &TfrmFavorites::mniFavoritesAddClick);
  // Insert reaches the command from the tree through the frame, after its own handling.
  mniFavoritesAdd->setShortcutContext(Qt::WidgetShortcut);
  mniFavoritesDelete = new QAction(QStringLiteral("&Elimina"), this);
  mniFavoritesDelete->setObjectName(QStringLiteral("mniFavoritesDelete"));
  connect(mniFavoritesDelete, &QAction::triggered, this, [this] { frameFavorites->DeleteCustomTreeNodes(); });
  mniFolderNew = new QAction(QStringLiteral("&Nuova cartella"), this);
  mniFolderNew->setObjectName(QStringLiteral("mniFolderNew"));
  mniFolderNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  addAction(mniFolderNew);
  connect(mniFolderNew, &QAction::triggered, this, [this] { frameFavorites->AddCustomTreeFolder(); });
  mniRename = new QAction(QStringLiteral("&Rinomina"), this);
  mniRename->setObjectName(QStringLiteral("mniRename"));
  connect(mniRename, &QAction::triggered, this, [this] {
    TSVirtualTree* tree = frameFavorites->vtvCustomTree;
    // With no focused node there is nothing to edit; the editor opens on column 0, the name.
    if (TSVirtualNode* node = tree->FocusedNode()) tree->edit(tree->Model().IndexOf(node, 0));
  });
  mniShowFavoritesFilePath = action("mniShowFavoritesFilePath", "Mostra &percorso", {},
                                    &TfrmFavorites::mniShowFavoritesFilePathClick);
  mniShowFavoritesFilePath->setCheckable(true);

  mniFile = mnbFavorites->addMenu(QStringLiteral("&File"));
  mniFile->setObjectName(QStringLiteral("mniFile"));
  mniFile->addActions({mniOpen, mniOpenFilePath});
  mniFile->addSeparator();
  mniFile->addActions({mniFavoritesAdd, mniFavoritesDelete, mniFolderNew, mniRename});
  mniFile->addSeparator();
  mniFile->addAction(mniSave);
  mniOptions = mnbFavorites->addMenu(QStringLiteral("&Opzioni"));
  mniOptions->setObjectName(QStringLiteral("mniOptions"));
  mniOptions->addAction(mniShowFavoritesFilePath);
  tbStandard->addActions({mniOpen, mniSave});
  tbStandard->addSeparator();
  tbStandard->addActions({mniFavoritesAdd, mniFavoritesDelete, mniFolderNew});

  pmFavorites = new QMenu(this);
  pmFavorites->setObjectName(QStringLiteral("pmFavorites"));
  pmFavorites->addActions({mniOpen, mniOpenFilePath});
  pmFavorites->addSeparator();
  pmFavorites->addActions({mniFavoritesAdd, mniFavoritesDelete, mniFolderNew, mniRename});
  pmFavorites->addSeparator();
  pmFavorites->addAction(mniShowFavoritesFilePath);
}

int TfrmFavorites::Open() {
  // Emptied at once, so that a window closed without a choice does not leave the paths of the
  // previous opening.
  SelectedFavorites.clear();
  // Each opening starts again from the preferences, which discards edits left unsaved the last
  // time.
  FFavoritesRoot->Assign(&FavoritesPrefs().FavoritesRoot);
  frameFavorites->Link(FFavoritesRoot.get());
  // Both flags are cleared after the link, so whatever the frame reports while it takes the new
  // tree does not count as the user's change.
  SetFormChanged(false);
  FExpansionChanged = false;
  frameFavorites->vtvCustomTree->ShowColumn(
      1, FavoritesPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowFavoritesFilePath));
  frameFavorites->vtvCustomTree->setFocus();
  UpdateBar();
  return RunShellDialog(*this);
}

void TfrmFavorites::UpdateBar() {
  TSVirtualTree* tree = frameFavorites->vtvCustomTree;
  // The tree's in-place editor (a rename, a new folder) counts as the tree.
  QWidget* focused = focusWidget();
  const bool active = focused && (focused == tree || tree->isAncestorOf(focused));
  // With the focus outside the tree the selection counts as empty, which disables the commands
  // that act on selected nodes.
  const QList<TSCustomTreeNode*> selected = active ? frameFavorites->SelectedCustomTreeNodes() : QList<TSCustomTreeNode*>();
  const auto isFavourite = [](const TSCustomTreeNode* ANode) { return dynamic_cast<const TSFavoritesTreeItem*>(ANode); };
  // One favourite in a mixed selection is enough, since InternalApply skips the folders.
  mniOpen->setEnabled(std::any_of(selected.begin(), selected.end(), isFavourite));
  // The size test must come first: constFirst needs a list that is not empty.
  mniOpenFilePath->setEnabled(selected.size() == 1 && isFavourite(selected.constFirst()));
  mniSave->setEnabled(FormChanged());
  mniFavoritesAdd->setEnabled(active && selected.size() <= 1);
  mniFavoritesDelete->setEnabled(!selected.isEmpty());
  mniFolderNew->setEnabled(active && selected.size() <= 1);
  mniRename->setEnabled(selected.size() == 1);
  SetBarItemVisible(mniRename, selected.size() == 1, true);
  mniShowFavoritesFilePath->setChecked(
      FavoritesPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowFavoritesFilePath));
}

void TfrmFavorites::mniSaveClick() {
  const TSWaitScope wait(true);
  TSUserPrefs& prefs = FavoritesPrefs();
  // The user's tree takes the copy before it is written and before the open documents are told, so
  // that both steps find the new favourites.
  prefs.FavoritesRoot.Assign(FFavoritesRoot.get());
  prefs.SaveFavorites();
  // A window may have no document, or a document no form file; both are skipped.
  for (TfrmCustom* window : CustomForms())
    if (TSCustomFormFile* file = window->CustomFormFile() ? window->CustomFormFile()->FormFile() : nullptr)
      file->UpdateFavorite();
  SetFormChanged(false);
  // Saving also stores which folders are open, so DoClose has nothing left to write.
  FExpansionChanged = false;
}

void TfrmFavorites::DoClose(int AResult) {
  // Without edits the working copy differs from the user's favourites only in the folders
  // opened or closed, a view state kept as it was left; unsaved edits go with their own.
  if (FExpansionChanged && !FormChanged()) {
    // Neither answer that closes the window leads here: after Yes both flags are down, and after
    // No the changed flag is still up. The open documents are not told, as no favourite was added
    // or removed.
    TSUserPrefs& prefs = FavoritesPrefs();
    prefs.FavoritesRoot.Assign(FFavoritesRoot.get());
    prefs.SaveFavorites();
    FExpansionChanged = false;
  }
  TfrmWorkForm::DoClose(AResult);
}

// The question is asked on any modal result while there are unsaved edits. Yes saves and closes,
// No closes and leaves the preferences as they were, and any other answer keeps the window open
// and empties SelectedFavorites, so that no earlier choice lingers.
bool TfrmFavorites::CanCloseWith(int AModalResult) {
  Q_UNUSED(AModalResult);
  if (!FormChanged()) return true;
  switch (NotifyEvent(SaveChangesQuestionId, {}, false)) {
    case TSMsgAnswer::Yes: mniSaveClick(); return true;
    case TSMsgAnswer::No: return true;
    default: SelectedFavorites.clear(); return false;
  }
}

void TfrmFavorites::InternalApply() {
  // Starting from an empty list keeps a repeated apply from adding the same paths twice.
  SelectedFavorites.clear();
  for (const TSCustomTreeNode* node : frameFavorites->SelectedCustomTreeNodes())
    if (const auto* favourite = dynamic_cast<const TSFavoritesTreeItem*>(node)) SelectedFavorites << favourite->FilePath();
}

// Opens no document itself: it takes the way of the Ok button, and the paths are gathered by
// InternalApply.
void TfrmFavorites::OpenSelected() { pbOkClick(); }

// Expects a path already cleaned, in the form in which the favourites are stored. The answer is
// nullptr both when nothing has that code and when the node found is not a favourite.
TSFavoritesTreeItem* TfrmFavorites::FindFavorite(const QString& APath) const {
  return dynamic_cast<TSFavoritesTreeItem*>(FFavoritesRoot->CustomTreeItemByCode(APath));
}

void TfrmFavorites::mniFavoritesAddClick() {
  const TSWaitScope wait(true);
  QStringList files;
  if (!RunOpenDialog(files, FavoritesPrefs().FilePrefs.CustomFilesInitialDir(), GetCustomFilesFilter(),
                     QStringLiteral("Aggiungi a preferiti")))
    return;
  TSVirtualTree* tree = frameFavorites->vtvCustomTree;
  // The folder and its node are read once, before the loop moves the current item, so that all the
  // new files go to the same folder.
  TSCustomTreeFolder* folder = frameFavorites->GetCurrentCustomTreeFolder();
  TSVirtualNode* folderNode = frameFavorites->GetCurrentCustomTreeFolderVirtualNode();
  tree->BeginUpdate();
  tree->clearSelection();
  bool changed = false;
  for (const QString& file : files) {
    const QString path = QDir::cleanPath(file);
    TSFavoritesTreeItem* favourite = FindFavorite(path);
    // A file that is already a favourite is not added again, only selected. Picking one known file
    // and one new one adds a single entry and selects both; picking only the known one leaves the
    // changed flag alone.
    TSVirtualNode* node = favourite ? frameFavorites->GetVirtualNode(favourite) : nullptr;
    if (!favourite) {
      favourite = new TSFavoritesTreeItem(folder);
      favourite->SetFilePath(path);
      node = frameFavorites->AddCustomTreeNodeVirtualNode(favourite, folderNode);
      changed = true;
    }
    // A favourite may have no node in the tree, and then there is nothing to select.
    if (!node) continue;
    const QModelIndex index = tree->Model().IndexOf(node);
    // Select without Clear adds each row to the selection, so all the picked files end up selected
    // and the last one becomes current.
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  tree->EndUpdate();
  tree->AdjustColumnsWidth();
  if (changed) SetFormChanged(true);
}

// Unlike the add command, a drop puts the files at the top level, whatever folder is current, and
// does not select them.
void TfrmFavorites::DropFiles(const QList<QUrl>& AUrls) {
  TSVirtualTree* tree = frameFavorites->vtvCustomTree;
  tree->BeginUpdate();
  tree->clearSelection();
  bool changed = false;
  for (const QString& path : DroppedDocumentFiles(AUrls)) {
    // Known files are passed over; when there are no others, the only effect is the cleared
    // selection.
    if (FindFavorite(path)) continue;
    auto* favourite = new TSFavoritesTreeItem(FFavoritesRoot.get());
    favourite->SetFilePath(path);
    frameFavorites->AddCustomTreeNodeVirtualNode(favourite, tree->RootNode());
    changed = true;
  }
  tree->EndUpdate();
  if (!changed) return;
  tree->AdjustColumnsWidth();
  SetFormChanged(true);
  // A drop does not come through a menu action, so the bars must be refreshed here.
  UpdateBar();
}

void TfrmFavorites::mniOpenFilePathClick() {
  const QList<TSCustomTreeNode*> selected = frameFavorites->SelectedCustomTreeNodes();
  const auto* favourite = selected.isEmpty() ? nullptr : dynamic_cast<const TSFavoritesTreeItem*>(selected.constFirst());
  if (!favourite) return;
  const QFileInfo info(favourite->FilePath());
  const QString folder = info.absolutePath();
  // Only the folder is tested: when the document itself has gone but its folder remains, the
  // folder is still shown.
  if (QFileInfo(folder).isDir())
    ShowFileInExplorer(folder, info.fileName());
  else
    NotifyEvent(FolderMissingEventId, {QDir::toNativeSeparators(folder)});
}

void TfrmFavorites::mniShowFavoritesFilePathClick() {
  TSPellamPrefs& prefs = FavoritesPrefs().PellamPrefs;
  // The new state comes from the preference and not from the action, whose check mark Qt has
  // already toggled; UpdateBar then sets the mark from the preference. This bypasses the working
  // copy, so it does not raise the changed flag.
  const bool show = !prefs.Options.Contains(TSPellamPrefsOption::epoShowFavoritesFilePath);
  prefs.Options.Set(TSPellamPrefsOption::epoShowFavoritesFilePath, show);
  frameFavorites->vtvCustomTree->ShowColumn(1, show);
}

void TfrmFavorites::dragEnterEvent(QDragEnterEvent* AEvent) {
  // Accepts any drag that carries links; unsuitable ones are sorted out only at the drop, so
  // dragging a folder is accepted but adds nothing.
  if (AEvent->mimeData()->hasUrls()) AEvent->acceptProposedAction();
}

void TfrmFavorites::dropEvent(QDropEvent* AEvent) {
  // Drops on the window itself end in the same routine as those the frame passes on through
  // OnDropFiles.
  DropFiles(AEvent->mimeData()->urls());
  AEvent->acceptProposedAction();
}
