// The demo's data warehouse closed while two of its queries are open with changes, one run on
// its view page and one only saved: from the explorer's Chiudi and "Connetti come..." (each
// run from a loop of the explorer's own, as its modal loop runs them) and by Esci, the save
// question answered No, Sì or Annulla; and so while a query whose "Salva con nome..." failed
// is open. The data warehouse closes only once the documents that read it are gone: what
// the closed windows leave behind when they are freed later reads nothing of it.
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include "demoquerymainwindow.h"
#include "foundation/messages.h"
#include "gui/virtualtree.h"
#include "repository/datawarehouse.h"
#include "repository/user.h"
#include "shell/customform.h"
#include "shell/explorer.h"
#include "shell/login.h"
#include "shell/userpassword.h"
#include "support/nodacoverride.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

enum class TSWarehouseClose { wcExplorerClose, wcConnectAs, wcExit };

struct TSWarehouseCloseCase {
  TSWarehouseClose Way;
  int Answer;
  const char* Name;
};

class CloseWarehouseWithQueries : public TSDemoQueryMainWindowTest<testing::TestWithParam<TSWarehouseCloseCase>> {
 protected:
  // The explorer's tree is built once a program run: each test's repository builds its own.
  void SetUp() override {
    TfrmExplorer::RepositoryTreeBuilt() = false;
    TSDemoQueryMainWindowTest::SetUp();
  }
  void TearDown() override {
    TSDemoQueryMainWindowTest::TearDown();
    TfrmExplorer::RepositoryTreeBuilt() = false;
  }
  TSDatawarehouse* Demo() const {
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo) return datawarehouse;
    return nullptr;
  }
  // Runs AWork from a loop of its own, as the explorer's modal loop runs its commands: the
  // windows closed there are freed when that loop resumes, not inside the command.
  static void FromExplorerLoop(const std::function<void()>& AWork) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      AWork();
      loop.quit();
    });
    loop.exec();
  }
  // Shows the explorer with the demo's node focused and AWork acting in it.
  void InExplorer(const std::function<void(TfrmExplorer&)>& AWork) {
    SetShellDialogScript([&](TfrmDialogForm& AForm) {
      if (auto* user = dynamic_cast<TfrmPlayGroundUser*>(&AForm)) {
        for (const auto& node : user->vtvUsers->RootNode()->Children)
          if (static_cast<TSUser*>(node->Data.value<void*>())->GetCode() == u"Commerciale"_s) {
            user->vtvUsers->clearSelection();
            user->vtvUsers->SetSelected(node.get(), true);
          }
        user->cbKeepWorkArea->setChecked(false);
        user->pbOkClick();
        return;
      }
      auto* explorer = dynamic_cast<TfrmExplorer*>(&AForm);
      ASSERT_NE(explorer, nullptr) << AForm.windowTitle().toStdString();
      TSVirtualNode* node = explorer->FindNode(explorer->vtvRepository, Demo());
      ASSERT_NE(node, nullptr);
      explorer->vtvRepository->setFocus();
      explorer->SetCurrentVirtualTree(explorer->vtvRepository);
      explorer->FocusNode(explorer->vtvRepository, node);
      explorer->UpdateBar();
      FromExplorerLoop([&] { AWork(*explorer); });
      explorer->pbCancel->click();
    });
    Choose("mniExplorer");
    SetShellDialogScript(nullptr);
  }
  // Closes the demo AWay: Chiudi or "Connetti come..." in the explorer, or Esci.
  void CloseBy(TSWarehouseClose AWay) {
    if (AWay == TSWarehouseClose::wcExit) {
      Choose("mniExit");
      return;
    }
    InExplorer([AWay](TfrmExplorer& E) {
      QAction* command = AWay == TSWarehouseClose::wcConnectAs ? E.mniLoginAs : E.mniClose;
      ASSERT_TRUE(command->isEnabled());
      command->trigger();
    });
  }
  // Each question the closing asked is the save question of one of AFiles.
  void ExpectOnlySaveQuestionsOf(const QStringList& AFiles) {
    QStringList questions;
    for (const QString& file : AFiles) questions << SplitMessageMarkup(GetEventMessage(7902, {file})).Text;
    ASSERT_FALSE(Ui.Dialogs.isEmpty());
    for (const TSMsgBoxRequest& question : Ui.Dialogs)
      EXPECT_TRUE(questions.contains(question.Text)) << question.Text.toStdString();
  }
  // What the answer leaves of the two documents and their data warehouse, once the main
  // window's loop has freed what the closed windows left: Annulla closes nothing.
  void ExpectClosedAsAnswered(const TSWarehouseCloseCase& ACase, TSDatawarehouse* ADemo,
                              const QPointer<TfrmCustom>& AFirst, const QPointer<TfrmCustom>& ASecond) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (ACase.Answer == TSMsgAnswer::Cancel) {
      EXPECT_TRUE(AFirst && ASecond);
      EXPECT_TRUE(ADemo->States.Contains(TSObjectState::osOpened));
      EXPECT_EQ(ADemo->GetPlaygroundUser()->GetCode(), u"Admin"_s);
      EXPECT_FALSE(Main->Closing());
    } else if (ACase.Way == TSWarehouseClose::wcExit) {
      ASSERT_TRUE(Main->Closing());
      Main.reset();
    } else {
      EXPECT_FALSE(AFirst);
      EXPECT_FALSE(ASecond);
      EXPECT_TRUE(CustomForms().isEmpty());
      if (ACase.Way == TSWarehouseClose::wcExplorerClose)
        EXPECT_FALSE(ADemo->States.Contains(TSObjectState::osOpened));
      if (ACase.Way == TSWarehouseClose::wcConnectAs)
        EXPECT_EQ(ADemo->GetPlaygroundUser()->GetCode(), u"Commerciale"_s);
    }
  }
};

TEST_P(CloseWarehouseWithQueries, TheDataWarehouseClosesOnlyOnceItsDocumentsAreGone) {
  const TSWarehouseCloseCase& c = GetParam();
  TSDatawarehouse* demo = Demo();
  ASSERT_NE(demo, nullptr);
  QPointer<TfrmCustom> ran = Main->CurrentCustomForm();
  ASSERT_NE(ran, nullptr);
  // A second query on the demo, saved from its design page and never run.
  const QString savedPath = Dir.filePath(u"salvata.sqry"_s);
  ASSERT_TRUE(QFile::copy(ran->CustomFormFile()->FilePath(), savedPath));
  ASSERT_TRUE(Main->OpenCustomFiles({savedPath})) << Ui.DialogTexts().join(u'\n').toStdString();
  QPointer<TfrmCustom> saved = Main->CurrentCustomForm();
  ASSERT_TRUE(saved && saved != ran);
  saved->CustomFormFile()->FormFile()->States.Include(TSObjectState::osModified);
  Choose("mniFileSave");
  ASSERT_EQ(Ui.DialogTexts(), QStringList());
  // Both changed since, so that closing asks about each.
  for (TfrmCustom* window : {ran.data(), saved.data()})
    window->CustomFormFile()->FormFile()->States.Include(TSObjectState::osModified);
  const QDateTime savedAt = QFileInfo(savedPath).lastModified();

  for (int i = 0; i < 2; ++i) Ui.QueueAnswer(c.Answer);
  CloseBy(c.Way);
  ExpectOnlySaveQuestionsOf({u"regioni.sqry"_s, u"salvata.sqry"_s});
  ExpectClosedAsAnswered(c, demo, ran, saved);
  // Sì saved the changes before the window went; No left the file as it was.
  EXPECT_EQ(QFileInfo(savedPath).lastModified() != savedAt, c.Answer == TSMsgAnswer::Yes);
}

// A query neither run nor saved whose "Salva con nome..." failed (9127, a folder that refuses
// new files) keeps its own file; closing its data warehouse asks about it and about the
// query that ran, and what the failed save left is freed before the data warehouse goes.
TEST_P(CloseWarehouseWithQueries, AQueryWhoseSaveAsFailedClosesWithItsDataWarehouse) {
  const TSWarehouseCloseCase& c = GetParam();
  TSDatawarehouse* demo = Demo();
  ASSERT_NE(demo, nullptr);
  QPointer<TfrmCustom> ran = Main->CurrentCustomForm();
  ASSERT_NE(ran, nullptr);
  const QString ownPath = Dir.filePath(u"copia.sqry"_s);
  ASSERT_TRUE(QFile::copy(ran->CustomFormFile()->FilePath(), ownPath));
  ASSERT_TRUE(Main->OpenCustomFiles({ownPath})) << Ui.DialogTexts().join(u'\n').toStdString();
  QPointer<TfrmCustom> failed = Main->CurrentCustomForm();
  ASSERT_TRUE(failed && failed != ran);

  const QString closed = Dir.filePath(u"chiusa"_s);
  ASSERT_TRUE(QDir().mkdir(closed));
  ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // The folder opens again however the test ends, so that the temporary folder goes.
  const auto reopen = qScopeGuard(
      [&] { QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
  const QString refused = closed + u"/altrove.sqry"_s;
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = refused;
    return true;
  });
  const auto noDialog = qScopeGuard([] { SetSaveDialogHandler(nullptr); });
  {
    const TSNoDacOverride noOverride;
    if (!noOverride.Binds())
      GTEST_SKIP() << "root keeps its right to write into any folder here: a closed folder cannot be made";
    Choose("mniFileSaveAs");
  }
  ASSERT_EQ(Ui.TakeShownTexts(), QStringList({SplitMessageMarkup(GetEventMessage(9127, {refused})).Text}));
  ASSERT_EQ(failed->CustomFormFile()->FilePath(), ownPath);
  for (TfrmCustom* window : {ran.data(), failed.data()})
    window->CustomFormFile()->FormFile()->States.Include(TSObjectState::osModified);
  const QDateTime ownAt = QFileInfo(ownPath).lastModified();

  for (int i = 0; i < 2; ++i) Ui.QueueAnswer(c.Answer);
  CloseBy(c.Way);
  ExpectOnlySaveQuestionsOf({u"regioni.sqry"_s, u"copia.sqry"_s});
  ExpectClosedAsAnswered(c, demo, ran, failed);
  // Sì saved the query to its own file; nothing ever reached the refusing folder.
  EXPECT_EQ(QFileInfo(ownPath).lastModified() != ownAt, c.Answer == TSMsgAnswer::Yes);
  EXPECT_FALSE(QFileInfo::exists(refused));
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndAnswers, CloseWarehouseWithQueries,
    testing::Values(TSWarehouseCloseCase{TSWarehouseClose::wcExplorerClose, TSMsgAnswer::No, "ChiudiNo"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcExplorerClose, TSMsgAnswer::Yes, "ChiudiSi"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcExplorerClose, TSMsgAnswer::Cancel, "ChiudiAnnulla"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcConnectAs, TSMsgAnswer::No, "ConnettiComeNo"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcConnectAs, TSMsgAnswer::Yes, "ConnettiComeSi"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcConnectAs, TSMsgAnswer::Cancel, "ConnettiComeAnnulla"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcExit, TSMsgAnswer::No, "EsciNo"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcExit, TSMsgAnswer::Yes, "EsciSi"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcExit, TSMsgAnswer::Cancel, "EsciAnnulla"}),
    [](const testing::TestParamInfo<TSWarehouseCloseCase>& AInfo) { return std::string(AInfo.param.Name); });

// Two new queries and a saved one: "Sì a tutti" to the first save question, the first new
// query saved under the name the save dialog gives, the save dialog of the second one
// cancelled. That window stays open, so its data warehouse stays open and is opened for the
// same user, and the query left reads it as before.
class CloseWarehouseWithAQuerySaveCancelled : public CloseWarehouseWithQueries {};

TEST_P(CloseWarehouseWithAQuerySaveCancelled, TheDataWarehouseStaysOpenForTheQueryLeftOpen) {
  const TSWarehouseCloseCase& c = GetParam();
  TSDatawarehouse* demo = Demo();
  ASSERT_NE(demo, nullptr);
  QPointer<TfrmCustom> ran = Main->CurrentCustomForm();
  ASSERT_NE(ran, nullptr);
  auto* sales = static_cast<TSDatamart*>(demo->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  ASSERT_NE(sales, nullptr);
  auto* tpl = static_cast<TSKernelObject*>(sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  QList<QPointer<TfrmCustom>> fresh;
  for (int i = 0; i < 2; ++i) {
    Main->OpenKernelObjects({tpl});
    fresh << Main->CurrentCustomForm();
    ASSERT_TRUE(fresh.last() && fresh.last() != ran);
    ASSERT_TRUE(fresh.last()->CustomFormFile()->FilePath().isEmpty());
  }
  for (TfrmCustom* window : {ran.data(), fresh[0].data(), fresh[1].data()})
    window->CustomFormFile()->FormFile()->States.Include(TSObjectState::osModified);
  // The questions go from the rightmost tab: the second new query is asked first.
  const QString savedPath = Dir.filePath(u"nuova.sqry"_s);
  int saveDialogs = 0;
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    if (++saveDialogs > 1) return false;
    AFileName = savedPath;
    return true;
  });
  const auto noDialog = qScopeGuard([] { SetSaveDialogHandler(nullptr); });
  Ui.QueueAnswer(TSMsgAnswer::YesToAll);
  for (int i = 0; i < 4; ++i) Ui.QueueAnswer(TSMsgAnswer::Cancel);

  CloseBy(c.Way);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(saveDialogs, 2);
  EXPECT_TRUE(QFileInfo::exists(savedPath));
  EXPECT_FALSE(fresh[1]);
  ASSERT_TRUE(fresh[0]);
  EXPECT_TRUE(CustomForms().contains(fresh[0].data()));
  EXPECT_TRUE(demo->States.Contains(TSObjectState::osOpened));
  EXPECT_TRUE(sales->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(demo->GetPlaygroundUser()->GetCode(), u"Admin"_s);
  EXPECT_EQ(fresh[0]->CustomFormFile()->GetDatamart(), sales);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWarehouseWithAQuerySaveCancelled,
    testing::Values(TSWarehouseCloseCase{TSWarehouseClose::wcExplorerClose, TSMsgAnswer::YesToAll, "Chiudi"},
                    TSWarehouseCloseCase{TSWarehouseClose::wcConnectAs, TSMsgAnswer::YesToAll, "ConnettiCome"}),
    [](const testing::TestParamInfo<TSWarehouseCloseCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
}  // namespace ulmaro::test
