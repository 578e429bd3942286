// The favourites window and its folder tree on the main window of the tests: adding files
// (once each, whatever the letter case), dropping files, moving nodes by dropping them,
// deleting after the question, collapsing and saving, the Ok and Cancel rules, and the
// main window's command that opens the chosen files.
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "formats/customtree.h"
#include "formats/favorites.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/menus.h"
#include "gui/movedragobject.h"
#include "gui/virtualtree.h"
#include "query/queryfile.h"
#include "shell/customtreeframe.h"
#include "shell/favoritesform.h"
#include "shell/login.h"
#include "notedocument.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class Favourites : public testing::Test {
 protected:
  void SetUp() override {
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Prefs().FavoritesRoot.Clear();
    SetOpenDialogHandler([this](QStringList& AFileNames, const QString&, const QString&, const QString& ATitle) {
      Titles << ATitle;
      if (Picked.isEmpty()) return false;
      AFileNames = Picked;
      return true;
    });
  }
  void TearDown() override {
    SetOpenDialogHandler(nullptr);
    SetShellDialogScript(nullptr);
    Prefs().FavoritesRoot.Clear();
    Prefs().SaveFavorites();
    Form.reset();
    FlushDeletes();
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
  }
  TSUserPrefs& Prefs() const { return Form->UserPrefs(); }
  // A note file in the folder.
  QString Note(const QString& AName) {
    const QString path = Dir.filePath(AName);
    TSNoteFile author;
    author.Note = AName;
    EXPECT_TRUE(author.SaveToFile(path));
    author.UnlockFile();
    return path;
  }
  TSFavoritesTreeItem* Favourite(TSCustomTreeFolder* AFolder, const QString& APath) {
    auto* item = new TSFavoritesTreeItem(AFolder);
    item->SetFilePath(APath);
    return item;
  }
  TSCustomTreeFolder* Folder(TSCustomTreeFolder* AParent, const QString& ACaption) {
    auto* folder = new TSCustomTreeFolder(AParent);
    folder->SetDescription(ACaption);
    return folder;
  }
  // Runs the favourites window with AScript acting while it is shown; the window's result.
  int RunWindow(const std::function<void(TfrmFavorites&)>& AScript) {
    SetShellDialogScript([&](TfrmDialogForm& AForm) {
      auto& window = dynamic_cast<TfrmFavorites&>(AForm);
      window.frameFavorites->vtvCustomTree->setFocus();
      AScript(window);
    });
    if (!Window) Window = std::make_unique<TfrmFavorites>();
    const int result = Window->Open();
    SetShellDialogScript(nullptr);
    return result;
  }
  static TSVirtualNode* NodeOf(TfrmFavorites& AWindow, const TSCustomTreeNode* ANode) {
    std::function<TSVirtualNode*(TSVirtualNode*)> find = [&](TSVirtualNode* AParent) -> TSVirtualNode* {
      for (auto& child : AParent->Children) {
        if (child->DataObject<TSCustomTreeNode>() == ANode) return child.get();
        if (TSVirtualNode* found = find(child.get())) return found;
      }
      return nullptr;
    };
    return find(AWindow.frameFavorites->vtvCustomTree->RootNode());
  }
  static void Select(TfrmFavorites& AWindow, std::initializer_list<const TSCustomTreeNode*> ANodes) {
    TSVirtualTree* tree = AWindow.frameFavorites->vtvCustomTree;
    tree->clearSelection();
    for (const TSCustomTreeNode* node : ANodes) {
      const QModelIndex index = tree->Model().IndexOf(NodeOf(AWindow, node));
      tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    AWindow.UpdateBar();
  }
  // The shape of a folder: captions, a folder's children in brackets.
  static std::string Shape(const TSCustomTreeFolder& AFolder) { return ShapeText(AFolder).toStdString(); }
  static QString ShapeText(const TSCustomTreeFolder& AFolder) {
    QStringList parts;
    for (const TSCustomTreeNode* node : AFolder.Children) {
      QString part = node->GetCaption();
      if (const auto* folder = dynamic_cast<const TSCustomTreeFolder*>(node)) {
        part += u'(' + ShapeText(*folder) + u')';
        EXPECT_EQ(node->Parent(), &AFolder) << node->GetCaption().toStdString();
      }
      parts << part;
    }
    return parts.join(u' ');
  }
  QStringList DialogTexts() {
    DrainDeferredMessages();
    return Ui.DialogTexts();
  }

  TSScriptedMessageUI Ui;
  TSNoteWindows Windows;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
  std::unique_ptr<TfrmFavorites> Window;
  QStringList Picked, Titles;
};

TEST_F(Favourites, AFileAlreadyAmongThemIsSelectedWhateverItsLetterCase) {
  const QString path = Note(u"Vendite.sqry"_s);
  TSFavoritesTreeItem* existing = Favourite(&Prefs().FavoritesRoot, path);
  Q_UNUSED(existing);
  RunWindow([&](TfrmFavorites& AWindow) {
    Select(AWindow, {});
    Picked = {Dir.filePath(u"vendite.SQRY"_s)};
    AWindow.mniFavoritesAdd->trigger();
    EXPECT_EQ(Titles, QStringList({u"Aggiungi a preferiti"_s}));
    EXPECT_EQ(AWindow.FavoritesRoot().CustomTreeNodes.Count(), 1);
    EXPECT_FALSE(AWindow.FormChanged());
    const QList<TSCustomTreeNode*> selected = AWindow.frameFavorites->SelectedCustomTreeNodes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(static_cast<TSFavoritesTreeItem*>(selected[0])->FilePath(), path);

    // A new one goes into the folder of the selected node and makes the window changed.
    TSCustomTreeFolder* folder = Folder(&AWindow.FavoritesRoot(), u"Cartella"_s);
    AWindow.frameFavorites->UpdateTree();
    Select(AWindow, {folder});
    Picked = {Note(u"Nuova.sqry"_s)};
    AWindow.mniFavoritesAdd->trigger();
    EXPECT_EQ(Shape(AWindow.FavoritesRoot()), "Vendite Cartella(Nuova)");
    EXPECT_TRUE(AWindow.FormChanged());
    EXPECT_TRUE(AWindow.mniSave->isEnabled());
  });
}

// "Nuova cartella" from the tree's menu, then a right click on the new folder's row while
// its name is being typed, and "Aggiungi..." from the menu. The favourite goes into the
// current folder: the new folder while it stays selected, as a click on its name leaves it;
// a click beside the name hits no node, clears the selection, and the favourite goes to the
// top. Either way it is listed once with its name, though the folder's row is laid out
// again at once, before the new favourite's node is linked to it.
TEST_F(Favourites, AFileAddedRightAfterANewFolderIsListedOnceWithItsName) {
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };
  const auto noMenus = qScopeGuard([] { Menus().ShowMenu = nullptr; });
  const struct {
    const char* Where;
    bool OnTheName;
    QString Shape;
  } cases[] = {
      {"on the folder's name", true, u"Nuova cartella(Vendite)"_s},
      {"beside the folder's name", false, u"Nuova cartella() Vendite"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    Prefs().FavoritesRoot.Clear();
    RunWindow([&](TfrmFavorites& AWindow) {
      TSVirtualTree* tree = AWindow.frameFavorites->vtvCustomTree;
      // A right click, as the window system sends it: the button, then the menu's request.
      const auto rightClick = [tree](const QPoint& APoint) {
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, APoint);
        QContextMenuEvent request(QContextMenuEvent::Mouse, APoint, tree->viewport()->mapToGlobal(APoint));
        QCoreApplication::sendEvent(tree->viewport(), &request);
      };
      shown = nullptr;
      rightClick(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4));
      ASSERT_EQ(shown, AWindow.pmFavorites);
      ASSERT_TRUE(AWindow.mniFolderNew->isEnabled());
      AWindow.mniFolderNew->trigger();
      shown = nullptr;
      TSVirtualNode* folderNode = tree->RootNode()->Child(0);
      const QRect name = tree->NodeLabelRect(folderNode);
      ASSERT_TRUE(name.isValid());
      rightClick(c.OnTheName ? name.center() : QPoint(name.right() + 20, name.center().y()));
      ASSERT_EQ(shown, AWindow.pmFavorites);
      Picked = {Note(u"Vendite.sqry"_s)};
      ASSERT_TRUE(AWindow.mniFavoritesAdd->isEnabled());
      AWindow.mniFavoritesAdd->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(ShapeText(AWindow.FavoritesRoot()), c.Shape);
      // The favourite is listed once, and its row shows its name.
      auto* favourite = dynamic_cast<TSFavoritesTreeItem*>(AWindow.FavoritesRoot().CustomTreeItemByCode(Picked.front()));
      ASSERT_NE(favourite, nullptr);
      const QModelIndex row = tree->Model().IndexOf(NodeOf(AWindow, favourite));
      EXPECT_EQ(tree->Model().data(row, Qt::DisplayRole).toString(), u"Vendite"_s);
      EXPECT_TRUE(AWindow.FormChanged());
    });
  }
}

TEST_F(Favourites, DroppedFilesOfDocumentKindsBecomeFavouritesAtTheRoot) {
  const QString query = Note(u"a.sqry"_s);
  Favourite(&Prefs().FavoritesRoot, query);
  QFile text(Dir.filePath(u"note.txt"_s));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.close();
  const QString package = Dir.filePath(u"b.spkg"_s);
  QFile::copy(query, package);
  RunWindow([&](TfrmFavorites& AWindow) {
    AWindow.DropFiles({QUrl::fromLocalFile(text.fileName()), QUrl::fromLocalFile(query),
                       QUrl(u"https://example.com/c.sqry"_s), QUrl::fromLocalFile(Dir.filePath(u"missing.sqry"_s)),
                       QUrl::fromLocalFile(package)});
    EXPECT_EQ(Shape(AWindow.FavoritesRoot()), "a b");
    EXPECT_TRUE(AWindow.FormChanged());
  });
}

TEST_F(Favourites, DroppedNodesMoveAsTheDropSaysAndTheModelFollows) {
  TSCustomTreeRoot& root = Prefs().FavoritesRoot;
  TSCustomTreeFolder* sales = Folder(&root, u"Vendite"_s);
  Favourite(sales, Dir.filePath(u"nord.sqry"_s));
  TSFavoritesTreeItem* south = Favourite(sales, Dir.filePath(u"sud.sqry"_s));
  TSCustomTreeFolder* inner = Folder(sales, u"Interno"_s);
  Favourite(&root, Dir.filePath(u"ultimo.sqry"_s));
  RunWindow([&](TfrmFavorites& AWindow) {
    TSCustomTreeFrame& frame = *AWindow.frameFavorites;
    TSCustomTreeRoot& copy = AWindow.FavoritesRoot();
    const auto find = [&](const QString& ACaption) {
      for (TSCustomTreeNode* node : copy.CustomTreeNodes)
        if (node->GetCaption() == ACaption) return node;
      return static_cast<TSCustomTreeNode*>(nullptr);
    };
    TSMoveDragObject move(frame.vtvCustomTree);
    // Onto a favourite: before it, in its folder.
    Select(AWindow, {find(u"ultimo"_s)});
    TSVirtualNode* target = NodeOf(AWindow, find(u"sud"_s));
    ASSERT_TRUE(frame.DragOver(&move, target, TSDropMode::dmOnNode));
    frame.DragDrop(move, target, TSDropMode::dmOnNode);
    EXPECT_EQ(Shape(copy), "Vendite(nord ultimo sud Interno())");
    EXPECT_EQ(find(u"ultimo"_s)->Parent(), find(u"Vendite"_s));
    EXPECT_TRUE(AWindow.FormChanged());

    // Onto a folder: its first children, in their order; below a node: after it.
    Select(AWindow, {find(u"nord"_s), find(u"sud"_s)});
    target = NodeOf(AWindow, find(u"Interno"_s));
    ASSERT_TRUE(frame.DragOver(&move, target, TSDropMode::dmOnNode));
    frame.DragDrop(move, target, TSDropMode::dmOnNode);
    EXPECT_EQ(Shape(copy), "Vendite(ultimo Interno(nord sud))");
    Select(AWindow, {find(u"sud"_s)});
    frame.DragDrop(move, NodeOf(AWindow, find(u"Vendite"_s)), TSDropMode::dmBelow);
    EXPECT_EQ(Shape(copy), "Vendite(ultimo Interno(nord)) sud");

    // Below the last node: the end of the root.
    Select(AWindow, {find(u"ultimo"_s)});
    EXPECT_TRUE(frame.DragOver(&move, nullptr, TSDropMode::dmNowhere));
    frame.DragDrop(move, nullptr, TSDropMode::dmNowhere);
    EXPECT_EQ(Shape(copy), "Vendite(Interno(nord)) sud ultimo");

    // A folder never goes into itself or below itself; a drag of another tree is refused.
    Select(AWindow, {find(u"Vendite"_s)});
    EXPECT_FALSE(frame.DragOver(&move, NodeOf(AWindow, find(u"Interno"_s)), TSDropMode::dmOnNode));
    EXPECT_FALSE(frame.DragOver(&move, NodeOf(AWindow, find(u"nord"_s)), TSDropMode::dmAbove));
    EXPECT_FALSE(frame.DragOver(&move, NodeOf(AWindow, find(u"Vendite"_s)), TSDropMode::dmOnNode));
    TSVirtualTree other;
    TSMoveDragObject foreign(&other);
    EXPECT_FALSE(frame.DragOver(&foreign, NodeOf(AWindow, find(u"sud"_s)), TSDropMode::dmAbove));
    EXPECT_EQ(Shape(copy), "Vendite(Interno(nord)) sud ultimo");
    // The user's favourites are untouched until saved.
    EXPECT_EQ(Shape(root), "Vendite(nord sud Interno()) ultimo");
    Q_UNUSED(south);
    Q_UNUSED(inner);
  });
}

TEST_F(Favourites, DeletingAsksFirstAndTakesAFolderWithWhatItHolds) {
  TSCustomTreeRoot& root = Prefs().FavoritesRoot;
  TSCustomTreeFolder* sales = Folder(&root, u"Vendite"_s);
  // Open, so that selecting a node inside changes nothing.
  sales->SetState(TSObjectState::osExpanded, true);
  Favourite(sales, Dir.filePath(u"nord.sqry"_s));
  Folder(sales, u"Interno"_s);
  Favourite(&root, Dir.filePath(u"ultimo.sqry"_s));
  RunWindow([&](TfrmFavorites& AWindow) {
    TSCustomTreeRoot& copy = AWindow.FavoritesRoot();
    TSCustomTreeNode* folder = copy.Children[0];
    TSCustomTreeNode* north = static_cast<TSCustomTreeFolder*>(folder)->Children[0];
    // The folder and a node inside it, both selected.
    Select(AWindow, {folder, north});
    EXPECT_TRUE(AWindow.mniFavoritesDelete->isEnabled());
    Ui.QueueAnswer(TSMsgAnswer::No);
    AWindow.mniFavoritesDelete->trigger();
    EXPECT_EQ(copy.CustomTreeNodes.Count(), 4);
    EXPECT_FALSE(AWindow.FormChanged());
    Ui.QueueAnswer(TSMsgAnswer::Yes);
    AWindow.mniFavoritesDelete->trigger();
    EXPECT_EQ(Shape(copy), "ultimo");
    EXPECT_EQ(copy.CustomTreeNodes.Count(), 1);
    EXPECT_EQ(AWindow.frameFavorites->vtvCustomTree->RootNode()->ChildCount(), 1);
    EXPECT_TRUE(AWindow.FormChanged());
  });
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(7012), GetEventMessage(7012)}));
}

// Renaming by keys (F2, a name, Return) and a new folder leave the commands on the tree's
// selection enabled, with no click on the tree first.
TEST_F(Favourites, TheCommandsStayEnabledAfterARenameAndANewFolder) {
  TSCustomTreeRoot& root = Prefs().FavoritesRoot;
  Favourite(&root, Dir.filePath(u"nord.sqry"_s));
  RunWindow([&](TfrmFavorites& AWindow) {
    TSVirtualTree* tree = AWindow.frameFavorites->vtvCustomTree;
    Select(AWindow, {AWindow.FavoritesRoot().Children[0]});
    const auto states = [&AWindow] {
      QStringList enabled;
      for (QAction* action :
           {AWindow.mniOpen, AWindow.mniFavoritesAdd, AWindow.mniFavoritesDelete, AWindow.mniFolderNew})
        if (action->isEnabled()) enabled << action->objectName();
      return enabled;
    };
    const QStringList all{u"mniOpen"_s, u"mniFavoritesAdd"_s, u"mniFavoritesDelete"_s, u"mniFolderNew"_s};
    ASSERT_EQ(states(), all);
    QTest::keyClick(tree, Qt::Key_F2);
    QWidget* editor = AWindow.focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, tree) << "F2 opened no editor";
    QTest::keyClicks(editor, u"Nord"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(AWindow.FavoritesRoot().Children[0]->GetCaption(), u"Nord"_s);
    EXPECT_EQ(states(), all) << "after a rename";
    AWindow.mniFolderNew->trigger();
    QCoreApplication::processEvents();
    if (QWidget* folderEditor = AWindow.focusWidget(); folderEditor && folderEditor != tree)
      QTest::keyClick(folderEditor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(AWindow.FavoritesRoot().CustomTreeNodes.Count(), 2);
    EXPECT_EQ(states(), (QStringList{u"mniFavoritesAdd"_s, u"mniFavoritesDelete"_s, u"mniFolderNew"_s}))
        << "after a new folder";
  });
}

// Opening or closing a folder edits nothing: the window asks nothing when it closes, and
// the folder stays as it was left, in the settings store too.
TEST_F(Favourites, ACollapsedFolderStaysCollapsedAfterClosingAndReopening) {
  TSCustomTreeRoot& root = Prefs().FavoritesRoot;
  TSCustomTreeFolder* sales = Folder(&root, u"Vendite"_s);
  sales->SetState(TSObjectState::osExpanded, true);
  Favourite(sales, Dir.filePath(u"nord.sqry"_s));
  const int result = RunWindow([&](TfrmFavorites& AWindow) {
    TSVirtualTree* tree = AWindow.frameFavorites->vtvCustomTree;
    TSVirtualNode* folder = tree->RootNode()->Child(0);
    EXPECT_TRUE(tree->IsExpanded(folder));
    EXPECT_FALSE(AWindow.FormChanged());
    // The user closes the folder with the keyboard, as its arrow would.
    Select(AWindow, {AWindow.FavoritesRoot().Children[0]});
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(tree->IsExpanded(folder));
    EXPECT_FALSE(AWindow.FormChanged());
    EXPECT_FALSE(AWindow.mniSave->isEnabled());
    AWindow.pbOkClick();
    EXPECT_FALSE(AWindow.isVisible());
  });
  EXPECT_EQ(result, TSModalResult::mrIgnore);
  EXPECT_TRUE(DialogTexts().isEmpty()) << "closing asked about changes";
  EXPECT_FALSE(root.Children[0]->States.Contains(TSObjectState::osExpanded));
  // The value in the settings store reads back the same tree.
  TSUserPrefs stored;
  stored.LoadFromRegistry();
  ASSERT_EQ(stored.FavoritesRoot.Children.Count(), 1);
  const TSCustomTreeNode* read = stored.FavoritesRoot.Children[0];
  EXPECT_EQ(read->GetCaption(), u"Vendite"_s);
  EXPECT_FALSE(read->States.Contains(TSObjectState::osExpanded));
  ASSERT_EQ(static_cast<const TSCustomTreeFolder*>(read)->Children.Count(), 1);
  EXPECT_EQ(static_cast<const TSFavoritesTreeItem*>(static_cast<const TSCustomTreeFolder*>(read)->Children[0])->FilePath(),
            Dir.filePath(u"nord.sqry"_s));
  RunWindow([&](TfrmFavorites& AWindow) {
    TSVirtualTree* tree = AWindow.frameFavorites->vtvCustomTree;
    EXPECT_FALSE(tree->IsExpanded(tree->RootNode()->Child(0)));
  });
}

TEST_F(Favourites, OkOpensOnlySelectedFavouritesAndAsksAboutUnsavedChanges) {
  TSCustomTreeRoot& root = Prefs().FavoritesRoot;
  TSCustomTreeFolder* sales = Folder(&root, u"Vendite"_s);
  Favourite(sales, Dir.filePath(u"nord.sqry"_s));
  // Only folders selected: nothing to open.
  EXPECT_EQ(RunWindow([&](TfrmFavorites& AWindow) {
              Select(AWindow, {AWindow.FavoritesRoot().Children[0]});
              EXPECT_FALSE(AWindow.mniOpen->isEnabled());
              AWindow.pbOkClick();
            }),
            TSModalResult::mrIgnore);
  EXPECT_TRUE(Window->SelectedFavorites.isEmpty());

  // Changes: Cancel in the question keeps the window; Yes saves and closes.
  EXPECT_EQ(RunWindow([&](TfrmFavorites& AWindow) {
              TSCustomTreeFolder* copy = static_cast<TSCustomTreeFolder*>(AWindow.FavoritesRoot().Children[0]);
              AWindow.frameFavorites->AddCustomTreeFolder();
              AWindow.frameFavorites->vtvCustomTree->setFocus();
              Select(AWindow, {copy->Children[0]});
              EXPECT_TRUE(AWindow.mniOpen->isEnabled());
              EXPECT_TRUE(AWindow.mniOpenFilePath->isEnabled());
              Ui.QueueAnswer(TSMsgAnswer::Cancel);
              AWindow.pbOkClick();
              EXPECT_TRUE(AWindow.isVisible());
              Ui.QueueAnswer(TSMsgAnswer::Yes);
              AWindow.pbOkClick();
              EXPECT_FALSE(AWindow.isVisible());
            }),
            TSModalResult::mrOk);
  EXPECT_EQ(Window->SelectedFavorites, QStringList({Dir.filePath(u"nord.sqry"_s)}));
  EXPECT_EQ(Shape(root), "Vendite(nord Nuova cartella())");
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(7901), GetEventMessage(7901)}));

  // The window's Cancel drops the changes without a question.
  RunWindow([&](TfrmFavorites& AWindow) {
    AWindow.frameFavorites->AddCustomTreeFolder();
    AWindow.pbCancel->click();
  });
  EXPECT_EQ(Shape(root), "Vendite(nord Nuova cartella())");
  EXPECT_EQ(DialogTexts().size(), 2);
}

TEST_F(Favourites, OpenPathNeedsAnExistingFolder) {
  Favourite(&Prefs().FavoritesRoot, Dir.filePath(u"gone/a.sqry"_s));
  RunWindow([&](TfrmFavorites& AWindow) {
    Select(AWindow, {AWindow.FavoritesRoot().Children[0]});
    ASSERT_TRUE(AWindow.mniOpenFilePath->isEnabled());
    AWindow.mniOpenFilePath->trigger();
  });
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9103, {QDir::toNativeSeparators(Dir.filePath(u"gone"_s))})}));
}

TEST_F(Favourites, TheCommandOpensTheChosenFilesAndOffersToForgetMissingOnes) {
  const QString kept = Note(u"a.sqry"_s);
  const QString gone = Dir.filePath(u"b.sqry"_s);
  Favourite(&Prefs().FavoritesRoot, kept);
  Favourite(&Prefs().FavoritesRoot, gone);
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto& window = dynamic_cast<TfrmFavorites&>(AForm);
    window.frameFavorites->vtvCustomTree->setFocus();
    Select(window, {window.FavoritesRoot().Children[0], window.FavoritesRoot().Children[1]});
    window.pbOkClick();
  });
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Form->FavoritesOpen();
  SetShellDialogScript(nullptr);
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9902, {QDir::toNativeSeparators(gone)})}));
  ASSERT_EQ(CustomForms().size(), 1);
  EXPECT_EQ(CustomForms()[0]->CustomFormFile()->FilePath(), kept);
  EXPECT_EQ(Prefs().FavoritesRoot.CustomTreeNodes.Count(), 1);
  EXPECT_EQ(Prefs().FavoritesRoot.CustomTreeItemByCode(gone), nullptr);
  // The window is kept for the next time.
  EXPECT_NE(Form->Favorites(), nullptr);
}

}  // namespace
