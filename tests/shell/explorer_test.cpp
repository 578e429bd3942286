// The repository explorer on the demo as the program's folder holds it, logged in by the
// scripted login as "Admin" or as "Commerciale": the tree of the data warehouse, its one
// datamart and its groups, the bodies, the command masks, connecting as another user; the
// demo's template chosen from the main window's explorer, opening on the query its name
// says; and on small fixtures, the data warehouse without datamarts (9718) and the datamart
// that does not open (9356).
#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <utility>

#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/inspector.h"
#include "gui/menus.h"
#include "gui/resources.h"
#include "gui/virtualtree.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "demodatabase.h"
#include "foundation/datetime.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "repository/library.h"
#include "shell/explorer.h"
#include "shell/guide.h"
#include "shell/login.h"
#include "shell/recentfilelist.h"
#include "shell/userpassword.h"
#include "notedocument.h"
#include "shellfixture.h"
#include "support/dataaccessenvironment.h"
#include "support/responsesheetreader.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

QString Text(const TfrmExplorer& AExplorer, const TSVirtualTree* ATree, const TSVirtualNode* ANode, int AColumn = 0) {
  Q_UNUSED(AExplorer);
  return ATree->Model().Text(ANode, AColumn);
}

// The visible children's texts of a node.
QStringList Children(const TSVirtualTree* ATree, const TSVirtualNode* ANode) {
  QStringList texts;
  for (const auto& child : ANode->Children)
    if (child->Visible) texts << ATree->Model().Text(child.get(), 0);
  return texts;
}

class ExplorerOnTheDemo : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFolderTree(QStringLiteral(ULMARO_DEMO_FOLDER), Home.filePath(QStringLiteral("Demo"))));
    SavedHome = Product().HomePath;
    Product().HomePath = Home.path();
    SetLoginUI(&ShellLoginUI());
    SetDataAccessUI(&ShellLoginUI());
    SetDemoAdminPassword(TSProduct::DefaultDemoAdminPassword());
    TfrmTestPellam::ForgetStoredPrefs();
    TfrmExplorer::RepositoryTreeBuilt() = false;
  }
  void TearDown() override {
    SetShellDialogScript(nullptr);
    Explorer.reset();
    Main.reset();
    SetDemoAdminPassword({});
    SetDataAccessUI(nullptr);
    SetLoginUI(nullptr);
    Product().HomePath = SavedHome;
    TfrmExplorer::RepositoryTreeBuilt() = false;
  }
  // The program starts with the demo, whose login the user answers as AUser.
  void Start(const QString& AUser) {
    SetShellDialogScript([&](TfrmDialogForm& AForm) { Login(AForm); });
    Main = std::make_unique<TfrmPellam>();
    ASSERT_TRUE(Main->Init());
    ASSERT_TRUE(Main->Open());
    ASSERT_EQ(Main->Datawarehouses().size(), 1);
    Demo = Main->Datawarehouses().constFirst();
    ASSERT_TRUE(Demo->States.Contains(TSObjectState::osOpened)) << User.toStdString();
    Explorer = std::make_unique<TfrmExplorer>(Main.get());
    (void)AUser;
  }
  void Login(TfrmDialogForm& AForm) {
    auto* login = dynamic_cast<TfrmLogin*>(&AForm);
    ASSERT_NE(login, nullptr) << AForm.windowTitle().toStdString();
    login->txtUserCode->setText(User);
    login->txtPassword->setText(TSProduct::DefaultDemoAdminPassword());
    login->pbOkClick();
  }
  // Shows the explorer with AScript acting in it; the explorer's result.
  int Run(const std::function<void(TfrmExplorer&)>& AScript) {
    SetShellDialogScript([&](TfrmDialogForm& AForm) {
      if (auto* explorer = dynamic_cast<TfrmExplorer*>(&AForm)) return AScript(*explorer);
      if (auto* user = dynamic_cast<TfrmPlayGroundUser*>(&AForm)) return ChooseUser(*user);
      Login(AForm);
    });
    const int result = Explorer->Open();
    SetShellDialogScript(nullptr);
    return result;
  }
  void ChooseUser(TfrmPlayGroundUser& AForm) {
    for (const auto& node : AForm.vtvUsers->RootNode()->Children)
      if (static_cast<TSUser*>(node->Data.value<void*>())->GetCode() == ConnectAs) {
        AForm.vtvUsers->clearSelection();
        AForm.vtvUsers->SetSelected(node.get(), true);
      }
    AForm.cbKeepWorkArea->setChecked(KeepWorkArea);
    AForm.pbOkClick();
  }
  TSVirtualNode* DemoNode(TfrmExplorer& AExplorer) const { return AExplorer.FindNode(AExplorer.vtvRepository, Demo); }
  TSDatamart* Mart() const { return static_cast<TSDatamart*>(Demo->PlaygroundDatamarts.Item(0)); }
  void Focus(TfrmExplorer& AExplorer, TSVirtualTree* ATree, TSVirtualNode* ANode) {
    ATree->setFocus();
    AExplorer.SetCurrentVirtualTree(ATree);
    AExplorer.FocusNode(ATree, ANode);
    AExplorer.UpdateBar();
  }
  bool Shown(const QAction* AItem) const { return AItem->isEnabled(); }

  TSScriptedMessageUI Ui;
  QTemporaryDir Home;
  QString SavedHome;
  QString User = u"Admin"_s;
  QString ConnectAs;
  bool KeepWorkArea = false;
  std::unique_ptr<TfrmPellam> Main;
  std::unique_ptr<TfrmExplorer> Explorer;
  TSDatawarehouse* Demo = nullptr;
};

TEST_F(ExplorerOnTheDemo, ShowsTheOpenDemoDownToItsGroupsAndReturnsTheChosenTemplate) {
  Start(User);
  const int result = Run([&](TfrmExplorer& E) {
    TSVirtualTree* tree = E.vtvRepository;
    ASSERT_EQ(tree->RootNode()->ChildCount(), 1);
    TSVirtualNode* demo = DemoNode(E);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(Text(E, tree, demo), Demo->GetCaption());
    // The demo opened at start-up with its one datamart: both expanded, the groups shown.
    EXPECT_TRUE(tree->IsExpanded(demo));
    ASSERT_EQ(demo->ChildCount(), 1);
    TSVirtualNode* mart = demo->Child(0);
    EXPECT_TRUE(tree->IsExpanded(mart));
    EXPECT_EQ(Children(tree, mart), QStringList({u"Temi"_s, u"Modelli"_s}));
    // The first group of the primary datamart has the focus; its tree is the body.
    EXPECT_EQ(tree->FocusedNode(), mart->Child(0));
    EXPECT_TRUE(E.vtvThemes->isVisible());
    EXPECT_FALSE(E.vtvTemplates->isVisible());
    EXPECT_EQ(Children(E.vtvThemes, E.vtvThemes->RootNode()), QStringList({u"Vendite e budget"_s}));

    // The data warehouse's body and commands: Admin of the demo keeps the password.
    Focus(E, tree, demo);
    EXPECT_TRUE(E.iDatawarehouse->isVisible());
    EXPECT_EQ(E.txtLoginUser->Text, u"Admin (Amministratore)"_s);
    EXPECT_EQ(E.txtHomePath->Text, Demo->Connection->HomePath);
    EXPECT_EQ(E.txtDatawarehouseCode->Text, Demo->GetCode());
    EXPECT_EQ(E.VisibleMask(), TfrmExplorer::CloseBit | TfrmExplorer::OpenBit | TfrmExplorer::LoginAsBit |
                                   TfrmExplorer::SetPasswordBit);
    EXPECT_EQ(E.EnabledMask(), TfrmExplorer::CloseBit | TfrmExplorer::LoginAsBit);
    EXPECT_EQ(CurrentGuideObject(), nullptr);

    // The datamart's body; its guide.
    Focus(E, tree, mart);
    EXPECT_TRUE(E.iDatamart->isVisible());
    EXPECT_FALSE(E.iDatawarehouse->isVisible());
    EXPECT_EQ(E.txtDatamartCode->Text, u"VENDITE"_s);
    EXPECT_EQ(CurrentGuideObject(), Mart());
    EXPECT_TRUE(E.mniShowGuide->isEnabled());

    // "Modelli": the template; nothing selected, Ok would open nothing.
    Focus(E, tree, mart->Child(1));
    ASSERT_TRUE(E.vtvTemplates->isVisible());
    EXPECT_FALSE(E.vtvThemes->isVisible());
    EXPECT_EQ(E.vtvThemes->RootNode()->ChildCount(), 0);
    TSVirtualNode* tpl = E.vtvTemplates->RootNode()->Child(0);
    EXPECT_EQ(Text(E, E.vtvTemplates, tpl), u"Vendite per regione e categoria"_s);
    E.vtvTemplates->setFocus();
    E.SetCurrentVirtualTree(E.vtvTemplates);
    E.vtvTemplates->clearSelection();
    E.UpdateBar();
    EXPECT_EQ(E.VisibleMask(), TfrmExplorer::OpenBit);
    EXPECT_EQ(E.EnabledMask(), 0);
    E.InternalApply();
    EXPECT_EQ(E.GetOkModalResult(), TSModalResult::mrIgnore);
    Focus(E, E.vtvTemplates, tpl);
    EXPECT_EQ(E.EnabledMask(), TfrmExplorer::OpenBit);
    ASSERT_NE(CurrentGuideObject(), nullptr);
    EXPECT_EQ(CurrentGuideObject()->GetCode(), u"VENDITE_REGIONE"_s);
    // The data update column follows its option.
    const bool updates = Main->UserPrefs().PellamPrefs.Options.Contains(TSPellamPrefsOption::epoShowDataUpdateDescriptions);
    E.mniShowDataUpdateDescriptions->trigger();
    EXPECT_EQ(E.vtvTemplates->isColumnHidden(1), updates);
    E.mniShowDataUpdateDescriptions->trigger();
    EXPECT_EQ(E.vtvTemplates->isColumnHidden(1), !updates);
    E.mniOpen->trigger();
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  ASSERT_EQ(Explorer->SelectedRepositoryObjects.Count(), 1);
  EXPECT_EQ(static_cast<TSRepositoryObject*>(Explorer->SelectedRepositoryObjects[0])->GetCode(), u"VENDITE_REGIONE"_s);

  // A second opening keeps the tree as it was left, the objects' states deciding.
  Run([&](TfrmExplorer& E) {
    TSVirtualNode* demo = DemoNode(E);
    EXPECT_TRUE(E.vtvRepository->IsExpanded(demo));
    EXPECT_TRUE(E.vtvRepository->IsExpanded(demo->Child(0)));
    E.pbCancel->click();
  });
}

TEST_F(ExplorerOnTheDemo, ASelectionOfTemplatesHoldsNoFolder) {
  Start(User);
  // A folder of templates beside the template.
  TSLayoutFolder* folder = Mart()->Presentation->TemplatesLayoutRoot->AddLayoutFolder();
  folder->SetDescription(u"Cartella"_s);
  folder->AddLayoutObject(static_cast<TSLocalizedObject*>(Mart()->Presentation->Templates.Item(0)));
  Run([&](TfrmExplorer& E) {
    Focus(E, E.vtvRepository, E.FindGroupNode(Mart(), TSRepositoryObjectKind::rokTemplate));
    TSVirtualTree* tree = E.vtvTemplates;
    ASSERT_EQ(tree->RootNode()->ChildCount(), 2);
    TSVirtualNode* tpl = nullptr;
    TSVirtualNode* folderNode = nullptr;
    for (const auto& child : tree->RootNode()->Children)
      (TfrmExplorer::NodeRecord(child.get())->Kind == TSRepositoryObjectKind::rokFolder ? folderNode : tpl) = child.get();
    ASSERT_TRUE(tpl && folderNode);
    EXPECT_EQ(tree->Model().Text(folderNode, 0), u"Cartella"_s);
    // Extending from a template to a folder is refused, and so from a folder.
    bool allowed = true;
    tree->OnFocusChanging(tree, tpl, folderNode, allowed);
    EXPECT_FALSE(allowed);
    allowed = true;
    tree->OnFocusChanging(tree, folderNode, tpl, allowed);
    EXPECT_FALSE(allowed);
    // A folder that joins a selection of templates leaves it.
    Focus(E, tree, tpl);
    tree->SetSelected(folderNode, true);
    EXPECT_EQ(tree->SelectedNodes(), QList<TSVirtualNode*>({tpl}));
    EXPECT_EQ(E.EnabledMask(), TfrmExplorer::OpenBit);
    // A folder alone: the open command hidden.
    Focus(E, tree, folderNode);
    EXPECT_EQ(E.VisibleMask(), 0);
    E.pbCancel->click();
  });
}

TEST_F(ExplorerOnTheDemo, ClosingAndOpeningTheDataWarehouseGoesThroughItsNode) {
  Start(User);
  Run([&](TfrmExplorer& E) {
    TSVirtualTree* tree = E.vtvRepository;
    TSVirtualNode* demo = DemoNode(E);
    Focus(E, tree, demo);
    E.mniClose->trigger();
    EXPECT_FALSE(Demo->States.Contains(TSObjectState::osOpened));
    EXPECT_FALSE(tree->IsExpanded(demo));
    EXPECT_EQ(Main->PrimaryDatawarehouse(), nullptr);
    // One placeholder below the closed node; the body shows the closed data warehouse.
    ASSERT_EQ(demo->ChildCount(), 1);
    EXPECT_EQ(E.txtLoginUser->Text, QString());
    EXPECT_EQ(E.EnabledMask(), TfrmExplorer::OpenBit);
    // Expanding logs in and opens the one datamart at once.
    E.mniOpen->trigger();
    EXPECT_TRUE(Demo->States.Contains(TSObjectState::osOpened));
    EXPECT_TRUE(tree->IsExpanded(demo));
    ASSERT_EQ(demo->ChildCount(), 1);
    EXPECT_TRUE(Mart()->States.Contains(TSObjectState::osOpened));
    EXPECT_TRUE(tree->IsExpanded(demo->Child(0)));
    EXPECT_EQ(Main->PrimaryDatawarehouse(), Demo);
    E.pbCancel->click();
  });
}

TEST_F(ExplorerOnTheDemo, ConnectingAsAnotherUserIsForAdministratorsAndLocksThePassword) {
  Start(User);
  ConnectAs = u"Commerciale"_s;
  Run([&](TfrmExplorer& E) {
    TSVirtualTree* tree = E.vtvRepository;
    TSVirtualNode* demo = DemoNode(E);
    Focus(E, tree, demo);
    ASSERT_TRUE(E.mniLoginAs->isEnabled());
    E.mniLoginAs->trigger();
    EXPECT_EQ(Demo->GetPlaygroundUser()->GetCode(), u"Commerciale"_s);
    EXPECT_EQ(Demo->GetLoginUser()->GetCode(), u"Admin"_s);
    // The node filled again for the salesman, its datamart open and expanded.
    EXPECT_TRUE(tree->IsExpanded(demo));
    ASSERT_EQ(demo->ChildCount(), 1);
    EXPECT_TRUE(Mart()->States.Contains(TSObjectState::osOpened));
    EXPECT_TRUE(tree->IsExpanded(demo->Child(0)));
    Focus(E, tree, demo);
    EXPECT_FALSE(E.EnabledMask() & TfrmExplorer::SetPasswordBit);
    EXPECT_TRUE(E.EnabledMask() & TfrmExplorer::LoginAsBit);
    E.pbCancel->click();
  });
  DrainDeferredMessages();
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.Dialogs[0].Text.toStdString();
}

// The administrator's documents of the demo close for the change of user and, with the work
// area kept, open again as the new user sees them; a document of no data warehouse stays.
TEST_F(ExplorerOnTheDemo, ConnectingAsAnotherUserReopensTheWorkAreasDocuments) {
  TSNoteWindows windows;
  // As the program does at start-up: templates open through the query model.
  InstallKernelObjectModel();
  Start(User);
  ConnectAs = u"Commerciale"_s;
  KeepWorkArea = true;
  QTemporaryDir dir;
  auto* tpl = static_cast<TSKernelObject*>(Mart()->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  QStringList paths;
  for (const QString& name : {u"nord.sqry"_s, u"sud.sqry"_s}) {
    paths << dir.filePath(name);
    TSQueryFile query;
    ASSERT_TRUE(query.LoadFromKernelObject(tpl));
    ASSERT_TRUE(query.SaveToFile(paths.last()));
    query.UnlockFile();
    ASSERT_TRUE(Main->OpenCustomFile(paths.last(), false, false)) << Ui.DialogTexts().join(u'\n').toStdString();
  }
  const QString notePath = dir.filePath(u"nota.sqry"_s);
  {
    TSNoteFile note;
    note.Note = u"senza dati"_s;
    ASSERT_TRUE(note.SaveToFile(notePath));
    note.UnlockFile();
  }
  RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
  const bool noteOpened = Main->OpenCustomFile(notePath, false, false);
  RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
  ASSERT_TRUE(noteOpened);
  // Marks on the windows tell a window opened again from one that stayed.
  for (TfrmCustom* window : CustomForms()) window->setProperty("before", true);
  ASSERT_EQ(CustomForms().size(), 3);
  DrainDeferredMessages();
  Ui.Dialogs.clear();

  // Their windows closed inside the explorer, which still shows: the files are free for the
  // documents opened again, which nobody else holds.
  Run([&](TfrmExplorer& E) {
    Focus(E, E.vtvRepository, DemoNode(E));
    E.mniLoginAs->trigger();
    EXPECT_EQ(Ui.DialogTexts(), QStringList()) << Ui.DialogTexts().join(u'\n').toStdString();
    E.pbCancel->click();
  });
  FlushDeletes();
  ASSERT_EQ(Demo->GetPlaygroundUser()->GetCode(), u"Commerciale"_s);
  ASSERT_EQ(CustomForms().size(), 3) << Ui.DialogTexts().join(u'\n').toStdString();
  for (const QString& path : paths) {
    TfrmCustom* window = FindCustomFormByPath(path);
    ASSERT_NE(window, nullptr) << path.toStdString();
    EXPECT_FALSE(window->property("before").isValid()) << path.toStdString();
    EXPECT_EQ(window->CustomFormFile()->GetDatamart(), Mart());
  }
  TfrmCustom* note = FindCustomFormByPath(notePath);
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->property("before").isValid());
  // The files of the recent-file list's entries: documents open again are none of them.
  const auto recentEntries = [&] {
    QStringList entries;
    for (const QAction* item : Main->mniRecentFileList->actions())
      entries << Main->RecentFiles().Path(item->data().toInt());
    return entries;
  };
  for (const QString& path : paths) EXPECT_FALSE(recentEntries().contains(path)) << path.toStdString();

  // Without the work area kept, the documents close and stay closed.
  ConnectAs = u"Admin"_s;
  KeepWorkArea = false;
  Run([&](TfrmExplorer& E) {
    Focus(E, E.vtvRepository, DemoNode(E));
    E.mniLoginAs->trigger();
    E.pbCancel->click();
  });
  FlushDeletes();
  EXPECT_EQ(Demo->GetPlaygroundUser()->GetCode(), u"Admin"_s);
  EXPECT_EQ(CustomForms(), QList<TfrmCustom*>({note}));
  // Closed, they are entries again.
  for (const QString& path : paths) EXPECT_TRUE(recentEntries().contains(path)) << path.toStdString();
  Main->CloseCustomForms(CustomForms());
  FlushDeletes();
}

// The datamart's guide row takes the inspector's height less its other rows, again after a
// change of density has changed the rows' height; captions stand on the shared colour.
TEST_F(ExplorerOnTheDemo, TheGuideRowFillsTheDatamartsInspectorAtEveryDensity) {
  Start(User);
  Run([&](TfrmExplorer& E) {
    Focus(E, E.vtvRepository, DemoNode(E)->Child(0));
    ASSERT_TRUE(E.iDatamart->isVisible());
    const auto rest = [&] {
      return E.iDatamart->viewport()->height() - E.iDatamart->RowHeight(E.txtDatamartDescription) -
             E.iDatamart->RowHeight(E.txtDatamartCode);
    };
    EXPECT_EQ(E.txtGuide->Height, rest());
    const int before = E.iDatamart->RowHeight(E.txtDatamartCode);
    QFont larger = E.iDatamart->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    E.iDatamart->setFont(larger);
    ASSERT_GT(E.iDatamart->RowHeight(E.txtDatamartCode), before);
    E.iDatamart->ResolutionChanged();
    EXPECT_EQ(E.txtGuide->Height, rest());
    E.resize(E.width(), E.height() + 50);
    EXPECT_EQ(E.txtGuide->Height, rest());
    // The captions' cells, as both inspectors draw them.
    for (TSInspector* inspector : {E.iDatawarehouse, E.iDatamart}) {
      QColor background, text;
      ASSERT_TRUE(inspector->OnDrawCaption);
      inspector->OnDrawCaption(*E.txtDatamartCode, background, text);
      EXPECT_EQ(background, TdmResources::InspectorCaptionColor());
    }
    E.pbCancel->click();
  });
}

TEST_F(ExplorerOnTheDemo, TheSalesmanCannotConnectAsAnybodyButMayChangeHisPassword) {
  User = u"Commerciale"_s;
  Start(User);
  ConnectAs = u"Admin"_s;
  Run([&](TfrmExplorer& E) {
    TSVirtualTree* tree = E.vtvRepository;
    TSVirtualNode* demo = DemoNode(E);
    Focus(E, tree, demo);
    EXPECT_EQ(E.VisibleMask() & TfrmExplorer::LoginAsBit, TfrmExplorer::LoginAsBit);
    EXPECT_FALSE(E.EnabledMask() & TfrmExplorer::LoginAsBit);
    EXPECT_FALSE(E.mniLoginAs->isEnabled());
    EXPECT_TRUE(E.EnabledMask() & TfrmExplorer::SetPasswordBit);
    // Reached anyhow, the command does nothing: no user is asked for.
    E.mniLoginAsClick();
    EXPECT_EQ(Demo->GetPlaygroundUser()->GetCode(), u"Commerciale"_s);

    // The groups follow the grant: without rights on templates "Modelli" goes.
    TSVirtualNode* mart = demo->Child(0);
    EXPECT_EQ(Children(tree, mart), QStringList({u"Temi"_s, u"Modelli"_s}));
    TSGrantParams& params = *Mart()->PlayGroundGrant->GrantParams;
    params.VisibleRepositoryObjectKinds.Exclude(TSRepositoryObjectKind::rokTemplate);
    params.FullRightsRepositoryObjectKinds.Exclude(TSRepositoryObjectKind::rokTemplate);
    E.FillDatawarehouseNode(demo, true);
    EXPECT_EQ(Children(tree, demo->Child(0)), QStringList({u"Temi"_s}));
    E.pbCancel->click();
  });
}

// A data warehouse of the fixtures: it opens without a login and shows the datamarts it is
// given, of which a "broken" one never opens.
class TSBrokenDatamart : public TSDatamart {
 public:
  using TSDatamart::TSDatamart;

 protected:
  bool InternalOpen() override { return false; }
  void InternalClose() override {}
};

class TSFixtureDatawarehouse : public TSDatawarehouse {
 public:
  bool WithBrokenDatamart = false;

 protected:
  bool InternalOpen() override {
    if (WithBrokenDatamart) {
      auto* datamart = new TSBrokenDatamart(this);
      datamart->SetCode(u"ROTTO"_s);
      PlaygroundDatamarts.Add(datamart);
    }
    return true;
  }
  void InternalClose() override {
    PlaygroundDatamarts.Clear();
    Datamarts.Clear();
  }
};

// The menu key and Shift+F10 open the menu of the focused node in the repository tree and
// in a group's tree, at that node, the menu a right click on it opens.
TEST_F(ExplorerOnTheDemo, TheMenuKeysOpenTheFocusedNodesMenu) {
  Start(User);
  QMenu* shown = nullptr;
  QPoint shownAt;
  Menus().ShowMenu = [&](QMenu* AMenu, const QPoint& APos) {
    shown = AMenu;
    shownAt = APos;
  };
  const auto noMenus = qScopeGuard([] { Menus().ShowMenu = nullptr; });
  Run([&](TfrmExplorer& E) {
    const auto check = [&](TSVirtualTree* ATree, QMenu* AMenu) {
      QApplication::setActiveWindow(ATree->window());
      ATree->setFocus();
      ASSERT_TRUE(ATree->hasFocus());
      const QModelIndex current = ATree->currentIndex();
      ASSERT_TRUE(current.isValid());
      const QRect node = ATree->visualRect(current);
      const QRect place(ATree->viewport()->mapToGlobal(node.topLeft()), node.size());
      for (const auto& [key, modifiers] : {std::pair(Qt::Key_Menu, Qt::KeyboardModifiers()),
                                           std::pair(Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier))}) {
        SCOPED_TRACE(key);
        shown = nullptr;
        QTest::keyClick(ATree, key, modifiers);
        EXPECT_EQ(shown, AMenu);
        EXPECT_TRUE(place.contains(shownAt)) << shownAt.x() << "," << shownAt.y();
        shown = nullptr;
        QTest::mousePress(ATree->viewport(), Qt::RightButton, {}, node.center());
        QContextMenuEvent click(QContextMenuEvent::Mouse, node.center(), ATree->viewport()->mapToGlobal(node.center()));
        QApplication::sendEvent(ATree->viewport(), &click);
        QTest::mouseRelease(ATree->viewport(), Qt::RightButton, {}, node.center());
        EXPECT_EQ(shown, AMenu);
      }
    };
    Focus(E, E.vtvRepository, DemoNode(E));
    check(E.vtvRepository, E.pmRepository);
    Focus(E, E.vtvRepository, E.FindGroupNode(Mart(), TSRepositoryObjectKind::rokTemplate));
    TSVirtualTree* templates = E.vtvTemplates;
    ASSERT_GT(templates->RootNode()->ChildCount(), 0);
    Focus(E, templates, templates->RootNode()->Child(0));
    check(templates, E.pmKernelObject);
    E.pbCancel->click();
  });
}

TEST(ExplorerOnFixtures, ADataWarehouseWithoutDatamartsClosesAgainAndOneThatFailsStaysShut) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmExplorer::RepositoryTreeBuilt() = false;
  TfrmTestPellam main(&log);
  ASSERT_TRUE(main.Init());
  auto* empty = main.TestRepository().AddDatawarehouse<TSFixtureDatawarehouse>();
  empty->SetCode(u"VUOTO"_s);
  empty->SetName(u"Vuoto"_s);
  auto* broken = main.TestRepository().AddDatawarehouse<TSFixtureDatawarehouse>();
  broken->SetCode(u"GUASTO"_s);
  broken->SetName(u"Guasto"_s);
  broken->WithBrokenDatamart = true;
  ASSERT_TRUE(main.Open());
  ASSERT_EQ(main.Datawarehouses().size(), 2);
  TfrmExplorer explorer(&main);
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto& E = dynamic_cast<TfrmExplorer&>(AForm);
    TSVirtualTree* tree = E.vtvRepository;
    // Sorted by description.
    ASSERT_EQ(tree->RootNode()->ChildCount(), 2);
    EXPECT_EQ(tree->Model().Text(tree->RootNode()->Child(0), 0), u"Guasto"_s);
    TSVirtualNode* emptyNode = E.FindNode(tree, empty);
    tree->SetExpanded(emptyNode, true);
    EXPECT_FALSE(empty->States.Contains(TSObjectState::osOpened));
    EXPECT_FALSE(tree->IsExpanded(emptyNode));
    EXPECT_EQ(emptyNode->ChildCount(), 1);
    TSVirtualNode* brokenNode = E.FindNode(tree, broken);
    tree->SetExpanded(brokenNode, true);
    EXPECT_TRUE(broken->States.Contains(TSObjectState::osOpened));
    EXPECT_TRUE(tree->IsExpanded(brokenNode));
    ASSERT_EQ(brokenNode->ChildCount(), 1);
    EXPECT_FALSE(tree->IsExpanded(brokenNode->Child(0)));
    E.pbCancel->click();
  });
  explorer.Open();
  SetShellDialogScript(nullptr);
  DrainDeferredMessages();
  const TSDatamart* mart = static_cast<TSDatamart*>(broken->Datamarts.Item(0));
  EXPECT_EQ(ui.DialogTexts(), QStringList({GetEventMessage(9718), GetEventMessage(9356, {mart->GetDescription()})}));
  TfrmExplorer::RepositoryTreeBuilt() = false;
}

// The amounts of 2011 as SQLite sums them on the demo's database file: by region and
// category (keys "region/category") and by region (keys "region").
std::map<QString, double> SalesOf2011ByRegionAndCategory(const QString& ADatabasePath) {
  std::map<QString, double> sums;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ADatabasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << ADatabasePath.toStdString();
    sqlite3_close(db);
    return sums;
  }
  const QByteArray from =
      "from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE "
      "join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA "
      "join ARTICOLI A on A.COD_ARTICOLO = V.COD_ARTICOLO "
      "join SOTTOCATEGORIE S on S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA "
      "where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01' ";
  for (const QByteArray& select : {"select P.COD_REGIONE, S.COD_CATEGORIA, sum(V.IMPORTO) " + from + "group by 1, 2",
                                  "select P.COD_REGIONE, null, sum(V.IMPORTO) " + from + "group by 1"}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, select.constData(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << ": " << select.toStdString();
      break;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      QStringList keys;
      for (int column = 0; column < 2; ++column)
        if (sqlite3_column_type(statement, column) != SQLITE_NULL)
          keys << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))).trimmed();
      sums[keys.join(u'/')] = sqlite3_column_double(statement, 2);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return sums;
}

// The demo's template, chosen the way the user chooses it (Esplora, then "Modelli", then the
// template opened from the explorer's window), opens a query on what its name says: the
// regions, then the categories, by the amount sold; run over 2011 it shows the database's
// sums. The salesman, whose profile leaves out costs and agents, sees the same query.
class SalesTemplateFromTheExplorer : public ExplorerOnTheDemo, public testing::WithParamInterface<const char16_t*> {};

TEST_P(SalesTemplateFromTheExplorer, OpensOnTheAmountsByRegionAndCategory) {
  TSNoteWindows windows;
  // As the program does at start-up: templates open through the query model.
  InstallKernelObjectModel();
  InstallDisplays();
  User = QString::fromUtf16(GetParam());
  Start(User);
  QString chosen;
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto* explorer = dynamic_cast<TfrmExplorer*>(&AForm);
    if (!explorer) return Login(AForm);
    TfrmExplorer& E = *explorer;
    Focus(E, E.vtvRepository, E.FindGroupNode(Mart(), TSRepositoryObjectKind::rokTemplate));
    ASSERT_TRUE(E.vtvTemplates->isVisible());
    ASSERT_EQ(E.vtvTemplates->RootNode()->ChildCount(), 1);
    TSVirtualNode* tpl = E.vtvTemplates->RootNode()->Child(0);
    chosen = Text(E, E.vtvTemplates, tpl);
    Focus(E, E.vtvTemplates, tpl);
    E.mniOpen->trigger();
  });
  Main->UpdateBar();
  QAction* explore = Main->Command(u"mniExplorer"_s);
  ASSERT_TRUE(explore && explore->isEnabled());
  explore->trigger();
  SetShellDialogScript(nullptr);
  EXPECT_EQ(chosen, u"Vendite per regione e categoria"_s);
  ASSERT_EQ(CustomForms().size(), 1) << Ui.DialogTexts().join(u'\n').toStdString();
  auto& file = dynamic_cast<TSQueryFile&>(static_cast<TfrmNoteWindow*>(CustomForms().first())->File());
  TSQuery& query = *file.GetQuery();
  ASSERT_NE(query.KernelObject, nullptr);
  EXPECT_EQ(query.KernelObject->GetCode(), u"VENDITE_REGIONE"_s);

  // The levels and the measure, as the design page names them.
  TSRequest& request = *query.Request;
  const auto descriptions = [](const TSList& AList) {
    QStringList result;
    for (TSObject* item : AList) result << static_cast<TSCaptionObject*>(item)->GetDescription();
    return result;
  };
  EXPECT_EQ(descriptions(request.LevelEntities), (QStringList{u"Regione"_s, u"Categoria"_s}))
      << descriptions(request.LevelEntities).join(u", "_s).toStdString();
  EXPECT_EQ(descriptions(request.QuantityEntities), QStringList{u"Importo venduto"_s})
      << descriptions(request.QuantityEntities).join(u", "_s).toStdString();

  // Run over 2011, as the user picks it on the time bar.
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  query.Response->CheckHasResponseSheets();
  ASSERT_TRUE(file.Execute()) << Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_GT(query.Response->ResponseSheets.Count(), 0);
  auto& sheet = *static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  ASSERT_TRUE(sheet.Opened());
  sheet.LinkDisplays();
  std::map<QString, double> shown;
  for (const auto& [text, entry] : TSResponseSheetReader(sheet).Read(false)) {
    const TSSheetCellKey& key = entry.first;
    if (key.DisplayKind != TSDisplayKind::dkDataCell || key.Value != u"IMPORTO"_s ||
        key.SectionKind != TSSectionKind::sckPrimary || key.Row.isEmpty() || entry.second.Blank())
      continue;
    QStringList row;
    for (const QString& item : key.Row) row << item.trimmed();
    shown[row.join(u'/')] = entry.second.Number;
  }
  const std::map<QString, double> expected =
      SalesOf2011ByRegionAndCategory(DemoDatabasePath(Home.filePath(u"Demo"_s)));
  // Every region with every category it sold, and the regions' subtotals.
  ASSERT_GT(expected.size(), 4u);
  EXPECT_EQ(shown.size(), expected.size());
  for (const auto& [key, amount] : expected) {
    const auto found = shown.find(key);
    if (found == shown.end()) {
      ADD_FAILURE() << "no amount shown for " << key.toStdString();
      continue;
    }
    EXPECT_NEAR(found->second, amount, 0.005) << key.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Users, SalesTemplateFromTheExplorer, testing::Values(u"Admin", u"Commerciale"),
                         [](const testing::TestParamInfo<const char16_t*>& AInfo) {
                           return QString::fromUtf16(AInfo.param).toStdString();
                         });

}  // namespace
