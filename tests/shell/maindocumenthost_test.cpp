// The program's document host on the demo data warehouse: documents log in and open their
// datamart through it, with its checks and their messages, and a query document's window
// opens from its file and closes with its save question answered by the scripted messages.
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "demomodel.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "query/kernelobjectmodel.h"
#include "query/queryfile.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "gui/smalldialogs.h"
#include "shell/guide.h"
#include "shell/login.h"
#include "shell/maincommands.h"
#include "shell/recentfilelist.h"
#include "maindemofixture.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class MainDocumentHost : public TSMainWindowOnTheDemo {
 protected:
  void AdjustPrefs(TSUserPrefs& APrefs) override {
    APrefs.PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
  }
  TSDocumentHost& Host() const { return DocumentHost(); }
  QStringList DialogTexts() {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& request : Ui.Dialogs) texts << SplitMessageMarkup(request.Text).Text;
    return texts;
  }
};

TEST_F(MainDocumentHost, AnswersFromTheUsersPreferencesAsTheyAreNow) {
  TSUserPrefs& prefs = Form->UserPrefs();
  EXPECT_EQ(Host().CustomFilesFolder(), prefs.FilePrefs.CustomFilesFolder());
  EXPECT_EQ(Host().Datawarehouses(), Form->Datawarehouses());
  prefs.FilePrefs.Options.Include(TSFilePrefsOption::fpoShowCustomFilePath);
  EXPECT_TRUE(Host().ShowCustomFilePath());
  prefs.FilePrefs.Options.Exclude(TSFilePrefsOption::fpoShowCustomFilePath);
  EXPECT_FALSE(Host().ShowCustomFilePath());
  prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoNotifyProtections);
  EXPECT_TRUE(Host().NotifyProtections());
  // A user who asks not to be told again is not told again.
  Host().ClearNotifyProtections();
  EXPECT_FALSE(prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoNotifyProtections));
  EXPECT_FALSE(Host().IsFavorite(Dir.filePath(u"a.sqry"_s)));
}

TEST_F(MainDocumentHost, ADatamartOpensForADocumentOnlyThroughItsChecks) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(Host().OpenDatawarehouse(Demo, {}, {}));
  EXPECT_EQ(Shell->LoginForms, 1);
  EXPECT_EQ(Host().PlaygroundUserKind(Demo), TSUserKind::ukAdministrator);
  TSDatamart* sales = Sales();
  ASSERT_NE(sales, nullptr);
  const QString code = sales->GetCode();
  const TSDatamartState state = sales->State;
  TSGrant* grant = sales->PlayGroundGrant;
  struct TSCase {
    const char* Name;
    std::function<void()> Change;
    int Message;
  };
  const std::vector<TSCase> cases = {
      {"invalid", [&] { sales->States.Include(TSObjectState::osInvalid); }, 9400},
      {"disabled", [&] { sales->State = TSDatamartState::dsDisabled; }, 9420},
      {"no grant", [&] { sales->PlayGroundGrant = nullptr; }, 9452},
      // An administrator may open a datamart still in test.
      {"in test", [&] { sales->State = TSDatamartState::dsTest; }, 0},
  };
  for (const TSCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Ui.Dialogs.clear();
    test.Change();
    EXPECT_EQ(Host().OpenDatamart(sales), test.Message == 0);
    EXPECT_EQ(DialogTexts(), test.Message ? QStringList({Message(test.Message, {code})}) : QStringList());
    sales->States.Exclude(TSObjectState::osInvalid);
    sales->State = state;
    sales->PlayGroundGrant = grant;
  }
  EXPECT_TRUE(sales->States.Contains(TSObjectState::osOpened));

  // A document that names another user than the one logged in is refused.
  Ui.Dialogs.clear();
  EXPECT_FALSE(Host().OpenDatawarehouse(Demo, QString::fromUtf16(DemoRestrictedUser), u"x"_s));
  EXPECT_EQ(DialogTexts(), QStringList({Message(9457, {Demo->GetCode()})}));
  // The same user, in any case of letters, is welcome.
  EXPECT_TRUE(Host().OpenDatawarehouse(Demo, QString::fromUtf16(DemoAdminUser).toUpper(), {}));

  // A document's own credentials log in without asking; a mere user may not open a
  // datamart still in test.
  Logout();
  ASSERT_TRUE(Host().OpenDatawarehouse(Demo, QString::fromUtf16(DemoRestrictedUser),
                                       TSProduct::DefaultDemoAdminPassword()));
  EXPECT_EQ(Shell->LoginForms, 1);
  EXPECT_EQ(Host().PlaygroundUserKind(Demo), TSUserKind::ukUser);
  Ui.Dialogs.clear();
  sales = Sales();
  sales->State = TSDatamartState::dsTest;
  EXPECT_FALSE(Host().OpenDatamart(sales));
  EXPECT_EQ(DialogTexts(), QStringList({Message(9420, {code})}));
  sales->State = state;
}

TEST_F(MainDocumentHost, AQueryWindowOpensFromItsFileAndAsksToSaveItsChanges) {
  const QString path = WriteQuery(u"vendite.sqry"_s);
  const QByteArray written = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_FALSE(written.isEmpty());

  // Opening the document logs into its data warehouse, which the user may refuse.
  Logout();
  EXPECT_FALSE(Form->OpenCustomFile(path, false, false));
  EXPECT_EQ(Shell->LoginForms, 2);
  EXPECT_TRUE(CustomForms().isEmpty());
  EXPECT_EQ(Form->RecentFiles().IndexOf(path), -1);
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString() << Shell->LoginForms;
  ASSERT_EQ(CustomForms().size(), 1);
  auto* window = static_cast<TfrmNoteWindow*>(CustomForms().first());
  EXPECT_EQ(window->File().GetDatamart(), Sales());
  EXPECT_EQ(Form->PrimaryDatawarehouse(), Demo);
  EXPECT_EQ(window->windowTitle(), u"vendite.sqry"_s);

  // Cancel keeps the window, with its changes; No closes it and leaves the file as it was.
  window->File().CustomFormFilePrefs->OpenMode = TSOpenMode::omView;
  window->CustomFormFile()->SetModified(true);
  Ui.QueueAnswer(TSMsgAnswer::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(DialogTexts().value(0), Message(7902, {u"vendite.sqry"_s}));
  EXPECT_EQ(CustomForms().size(), 1);
  Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_TRUE(window->close());
  FlushDeletes();
  EXPECT_TRUE(CustomForms().isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), written);
  file.close();

  // Yes saves it before it closes, here with the data warehouse's windows.
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  window = static_cast<TfrmNoteWindow*>(CustomForms().first());
  window->File().CustomFormFilePrefs->OpenMode = TSOpenMode::omView;
  window->CustomFormFile()->SetModified(true);
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_TRUE(Form->CloseCustomForms(Demo));
  FlushDeletes();
  EXPECT_TRUE(CustomForms().isEmpty());
  TSQueryFile reread;
  ASSERT_TRUE(reread.LoadFromFile(path));
  EXPECT_EQ(reread.CustomFormFilePrefs->OpenMode, TSOpenMode::omView);
}

// The save question names the document's file, whatever the window's caption adds to it:
// the read-only mark of a file another window holds, or the folder the user asked to see.
TEST_F(MainDocumentHost, TheSaveQuestionNamesTheFileNotTheCaption) {
  const QString path = WriteQuery(u"costo.sqry"_s);
  struct TSCase {
    const char* Name;
    bool HeldElsewhere;
    bool ShowPath;
    QString Caption;
  };
  const TSCase cases[] = {
      {"read-only", true, false, u"costo.sqry (Sola lettura)"_s},
      {"whole path shown", false, true, path},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->UserPrefs().FilePrefs.Options.Set(TSFilePrefsOption::fpoShowCustomFilePath, c.ShowPath);
    TSQueryFile holder;
    if (c.HeldElsewhere) {
      ASSERT_TRUE(holder.LoadFromFile(path));
      // Opening a file another document holds asks first; yes opens it read-only.
      Ui.QueueAnswer(TSMsgAnswer::Yes);
    }
    ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
    ASSERT_EQ(CustomForms().size(), 1);
    auto* window = static_cast<TfrmNoteWindow*>(CustomForms().first());
    EXPECT_EQ(window->windowTitle(), c.Caption);
    window->CustomFormFile()->SetModified(true);
    Ui.Dialogs.clear();
    Ui.QueueAnswer(TSMsgAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(DialogTexts(), QStringList{Message(7902, {u"costo.sqry"_s})});
    Ui.QueueAnswer(TSMsgAnswer::No);
    EXPECT_TRUE(window->close());
    FlushDeletes();
    Ui.Dialogs.clear();
  }
  Form->UserPrefs().FilePrefs.Options.Exclude(TSFilePrefsOption::fpoShowCustomFilePath);
}

TEST_F(MainDocumentHost, AnXMLRequestOpensItsQueryWithItsOwnLogin) {
  const QString request =
      u"<request name=\"tolvar.query\"><datawarehouse objectcode=\"%1\">"
      "<user objectcode=\"%2\" password=\"%3\"/>"
      "<datamart objectcode=\"%4\"><source objectcode=\"VENDITE_REGIONE\" objectkind=\"4\" caption=\"Vendite\"/>"
      "</datamart></datawarehouse></request>"_s.arg(Demo->GetCode(), QString::fromUtf16(DemoRestrictedUser),
                                                   TSProduct::DefaultDemoAdminPassword(),
                                                   QString::fromUtf16(DemoDatamart));
  // Not a request of ours: refused before anything logs in.
  EXPECT_FALSE(Form->OpenXMLRequest(u"<request name=\"altro\"/>"_s));
  EXPECT_EQ(DialogTexts(), QStringList({Message(9180)}));
  EXPECT_FALSE(Demo->States.Contains(TSObjectState::osOpened));

  ASSERT_TRUE(Form->OpenXMLRequest(request));
  EXPECT_EQ(Shell->LoginForms, 0);
  EXPECT_EQ(Host().PlaygroundUserKind(Demo), TSUserKind::ukUser);
  ASSERT_EQ(CustomForms().size(), 1);
  auto* window = static_cast<TfrmNoteWindow*>(CustomForms().first());
  EXPECT_EQ(window->windowTitle(), u"Vendite"_s);
  EXPECT_TRUE(window->CustomFormFile()->FilePath().isEmpty());
  // The request's default open mode shows the result.
  EXPECT_EQ(window->GetCustomFrame()->PageMode(), TSPageMode::pmView);
  EXPECT_TRUE(Form->UserPrefs().RecentFileList.isEmpty());

  // A request for another user while the data warehouse is open with this one is refused.
  Ui.Dialogs.clear();
  QString other = request;
  other.replace(QString::fromUtf16(DemoRestrictedUser), QString::fromUtf16(DemoAdminUser));
  EXPECT_FALSE(Form->OpenXMLRequest(other));
  EXPECT_EQ(DialogTexts(), QStringList({Message(9457, {Demo->GetCode()})}));
  EXPECT_EQ(CustomForms().size(), 1);
}

// The main window's commands open their windows: the document's properties and package
// creation on the query shown, the connections, the about window and the dictionary guide of
// the current guide object; each window closed again without a change.
TEST_F(MainDocumentHost, TheCommandRowsOpenTheirWindows) {
  const QString path = WriteQuery(u"vendite.sqry"_s);
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(CustomForms().size(), 1);
  Form->UpdateBar();
  QStringList opened;
  const auto record = [&](TfrmDialogForm& AForm) {
    opened << AForm.objectName();
    AForm.done(TSModalResult::mrCancel);
  };
  SetDialogFormScript(record);
  SetShellDialogScript(record);
  SetCurrentGuideObject(SalesTemplate());
  struct TSCase {
    const char* Command;
    const char* Window;
  };
  for (const TSCase& c : {TSCase{"mniFileProperties", "frmCustomFormFileProperties"},
                          TSCase{"mniPackageNew", "frmPackageProperties"}, TSCase{"mniConnections", "frmConnections"},
                          TSCase{"mniAbout", "frmAbout"}, TSCase{"mniShowGuide", "frmGuide"}}) {
    SCOPED_TRACE(c.Command);
    opened.clear();
    const TSCommandRow* row = FindMainCommand(QLatin1String(c.Command));
    ASSERT_NE(row, nullptr);
    // Run as the command's action does, whatever the note window's frame enables.
    Form->ExecuteCommand(*row, false);
    EXPECT_EQ(opened, QStringList{QLatin1String(c.Window)});
  }
  SetCurrentGuideObject(nullptr);
  SetShellDialogScript(nullptr);
  SetDialogFormScript(nullptr);
  // Nothing changed: the document stays unmodified.
  EXPECT_FALSE(CustomForms().first()->CustomFormFile()->Modified());
}

}  // namespace
