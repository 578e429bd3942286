// The repository explorer on the demo as the program's folder holds it, logged in by the
// scripted login as "Admin" or as "Commerciale": the tree of the data warehouse, its one
// datamart and its groups, the bodies, the command masks, connecting as another user;
// and on small fixtures, the data warehouse without datamarts (9718) and the datamart that
// does not open (9356).
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/inspector.h"
#include "gui/resources.h"
#include "gui/virtualtree.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "shell/explorer.h"
#include "shell/guide.h"
#include "shell/login.h"
#include "shell/userpassword.h"
#include "notedocument.h"
#include "shellfixture.h"
#include "support/dataaccessenvironment.h"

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

  Run([&](TfrmExplorer& E) {
    Focus(E, E.vtvRepository, DemoNode(E));
    E.mniLoginAs->trigger();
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

}  // namespace
