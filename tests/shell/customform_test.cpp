// Document windows: saving under the rules of legacy, read-only and already open files,
// the recent file list they keep, and the close question.
#include <QMenu>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "formats/userprefs.h"
#include "shell/recentfilelist.h"
#include "shell/shellapplication.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class DocumentWindow : public testing::Test {
 protected:
  void SetUp() override {
    DocumentLog().clear();
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->UserPrefs().PellamPrefs.Options.Exclude(TSPellamPrefsOption::epoShowCustomFormMaximized);
    Form->show();
    // The save dialog proposes a name and answers the next chosen path (none: cancel).
    SetSaveDialogHandler([this](QString& AFileName, const QString& AInitialDir, const QString& AExtension,
                                const QString&) {
      Proposed << AFileName;
      InitialDirs << AInitialDir;
      EXPECT_EQ(AExtension, u"sqry");
      if (Chosen.isEmpty()) return false;
      AFileName = Chosen.takeFirst();
      return true;
    });
  }
  void TearDown() override {
    SetSaveDialogHandler(nullptr);
    Form.reset();
    FlushDeletes();
  }
  TfrmTestCustom* Show(const QString& AName, const QString& APath = {}) {
    auto document = std::make_unique<TSTestDocument>(AName, APath, true);
    document->Folder = Dir.path();
    if (!APath.isEmpty()) Write(APath);
    auto* window = new TfrmTestCustom(std::move(document));
    Form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
    if (!APath.isEmpty()) Form->AddRecentFile(APath, window, true);
    return window;
  }
  static void Write(const QString& APath) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  static QByteArray Read(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString Path(const QString& AName) const { return Dir.filePath(AName); }

  TSScriptedMessageUI Ui;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
  QStringList Proposed, InitialDirs, Chosen;
};

TEST_F(DocumentWindow, ANewDocumentIsSavedUnderAChosenNameWithTheKindsExtension) {
  TfrmTestCustom* window = Show("Vendite");
  Chosen << Path("vendite.txt");
  ASSERT_TRUE(window->Save());
  EXPECT_EQ(Proposed, QStringList({"Vendite.sqry"}));
  EXPECT_EQ(InitialDirs, QStringList({Dir.path()}));
  EXPECT_EQ(window->Document()->Path, Path("vendite.sqry"));
  EXPECT_EQ(window->windowTitle(), u"vendite.sqry");
  EXPECT_EQ(Form->UserPrefs().RecentFileList, QStringList({Path("vendite.sqry")}));
}

// A title proposes a name the file system takes: a separator in it makes no folder, and a
// title of accented letters longer than a name's 255 bytes is cut before the extension.
TEST_F(DocumentWindow, TheTitleProposesANameThatFitsWithItsExtension) {
  const QString accented = QString(130, u'è');
  const struct {
    QString Title;
    QString Proposed;
  } cases[] = {{u"Vendite 2010/2011"_s, u"Vendite 2010_2011.sqry"_s},
               {accented, QString(125, u'è') + u".sqry"_s}};  // 250 bytes, and 5 of the extension
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title.toStdString());
    Proposed.clear();
    TfrmTestCustom* window = Show(c.Title);
    EXPECT_FALSE(window->Save());  // cancelled
    ASSERT_EQ(Proposed.size(), 1);
    EXPECT_EQ(Proposed[0], c.Proposed);
    QFile file(Path(Proposed[0]));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.remove();
    window->Document()->SetModified(false);
    window->close();
    FlushDeletes();
  }
}

TEST_F(DocumentWindow, ALegacyDocumentAlwaysAsksForANameProposingTheCurrentExtension) {
  TfrmTestCustom* window = Show("Old", Path("old.zqf"));
  window->Document()->IsLegacy = true;
  Chosen << Path("old.sqry");
  ASSERT_TRUE(window->Save());
  EXPECT_EQ(Proposed, QStringList({"old.sqry"}));
  EXPECT_FALSE(window->Document()->IsLegacy);
  EXPECT_EQ(Read(Path("old.zqf")), "old");  // the old file stays as it was
}

TEST_F(DocumentWindow, SaveAsOntoAnotherOpenDocumentIsRefused) {
  TfrmTestCustom* a = Show("A", Path("a.sqry"));
  Show("B", Path("b.sqry"));
  Chosen << Path("b.sqry");
  EXPECT_FALSE(a->SaveAs());
  DrainDeferredMessages();
  ASSERT_EQ(Ui.Dialogs.size(), 1);
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(8011));
  EXPECT_EQ(Read(Path("b.sqry")), "old");
  EXPECT_EQ(a->Document()->Path, Path("a.sqry"));
  EXPECT_TRUE(DocumentLog().isEmpty());
}

TEST_F(DocumentWindow, AReadOnlyDocumentIsSavedOnlyUnderAnotherName) {
  TfrmTestCustom* window = Show("R", Path("r.sqry"));
  window->Document()->IsReadonly = true;
  // Save tells why a copy is needed, then asks for its name, proposing none.
  Chosen << Path("r.sqry");
  EXPECT_FALSE(window->Save());
  ASSERT_EQ(Ui.Dialogs.size(), 2);
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(8021, {"r.sqry"}));
  EXPECT_EQ(Ui.Dialogs[1].Text, GetEventMessage(8012, {"r.sqry"}));
  EXPECT_EQ(Proposed, QStringList({QString()}));
  EXPECT_EQ(Read(Path("r.sqry")), "old");
  Chosen << Path("copy.sqry");
  EXPECT_TRUE(window->SaveAs());
  EXPECT_EQ(Read(Path("copy.sqry")), "R");
}

TEST_F(DocumentWindow, RecentFilesFollowTheSavedPaths) {
  TfrmTestCustom* a = Show("A", Path("a.sqry"));
  Show("X", Path("x.sqry"));
  TSRecentFileList& recent = Form->RecentFiles();
  const QStringList& paths = Form->UserPrefs().RecentFileList;  // the list the preferences store
  ASSERT_EQ(paths, QStringList({Path("x.sqry"), Path("a.sqry")}));
  // The same path keeps its place.
  Chosen << Path("a.sqry");
  ASSERT_TRUE(a->SaveAs());
  EXPECT_EQ(paths, QStringList({Path("x.sqry"), Path("a.sqry")}));
  // A new path goes first, the old one second and without window.
  Chosen << Path("new.sqry");
  ASSERT_TRUE(a->SaveAs());
  EXPECT_EQ(paths, QStringList({Path("new.sqry"), Path("a.sqry"), Path("x.sqry")}));
  EXPECT_EQ(recent.Window(0), a);
  EXPECT_EQ(recent.Window(1), nullptr);
  // A closed window's file shows again in the recent menu.
  a->Document()->IsModified = false;
  ASSERT_TRUE(a->close());
  EXPECT_EQ(recent.Window(0), nullptr);
  EXPECT_EQ(Form->mniRecentFileList->actions().size(), 2);
}

TEST_F(DocumentWindow, ACancelledSaveKeepsTheWindowAndStopsAClosingSeries) {
  TfrmTestCustom* window = Show("A");
  Ui.QueueAnswer(TSMsgAnswer::Yes);  // save, then cancel the dialog
  SetAnswerToAllMode(AnswerToAllSeries);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(AnswerToAllMode(), 0);
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(7900, {"A"}));
  EXPECT_EQ(CustomForms().size(), 1);
  // A failing save also keeps it.
  window->Document()->FailSave = true;
  window->Document()->Path = Path("a.sqry");
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  EXPECT_FALSE(window->close());
  // A document with a path is named by its file.
  EXPECT_EQ(Ui.Dialogs[1].Text, GetEventMessage(7902, {"a.sqry"}));
  EXPECT_EQ(CustomForms().size(), 1);
}

// Asked by the system to end, the program closes as Esci closes it but asks nothing: a
// modified document is left as it was on disk, and the settings are written.
TEST_F(DocumentWindow, ATerminationSignalClosesWithoutAskingOrWritingDocuments) {
  TfrmTestCustom* window = Show("Vendite", Path("vendite.sqry"));
  window->Document()->IsModified = true;
  TSTerminationWatcher watcher;
  std::raise(SIGTERM);
  QTRY_VERIFY(Form->Closing());
  EXPECT_TRUE(Ui.Dialogs.isEmpty());
  EXPECT_FALSE(DocumentLog().contains(QStringLiteral("save Vendite")));
  EXPECT_EQ(Read(Path("vendite.sqry")), "old");
  TSUserPrefs stored;
  stored.LoadFromRegistry();
  EXPECT_EQ(stored.RecentFileList, QStringList({Path("vendite.sqry")}));
}

TEST(RecentFileList, KeepsTheUsersLengthAndComparesPathsWithoutCase) {
  TSUserPrefs prefs;
  prefs.FilePrefs.RecentFileListCount = 3;
  TSRecentFileList list(prefs);
  // Stand-ins for windows: the list only keeps the pointers.
  int windows[3] = {};
  const auto w = [&windows](int AId) { return reinterpret_cast<TfrmCustom*>(&windows[AId]); };
  for (const char* path : {"/d/a", "/d/b", "/d/c", "/d/d"}) list.Add(path, nullptr, true);
  EXPECT_EQ(prefs.RecentFileList, QStringList({"/d/d", "/d/c", "/d/b"}));
  list.Add("/D/B", w(1), false);  // known, neither moved nor given the window
  EXPECT_EQ(prefs.RecentFileList, QStringList({"/d/d", "/d/c", "/d/b"}));
  EXPECT_EQ(list.IndexOfWindow(w(1)), -1);
  list.Add("/D/B", w(1), true);
  EXPECT_EQ(prefs.RecentFileList, QStringList({"/D/B", "/d/d", "/d/c"}));
  EXPECT_EQ(list.Window(list.IndexOf("/d/b")), w(1));
  // A window that falls off the end is forgotten with its path.
  list.Add("/d/e", w(2), true);
  list.Add("/d/f", nullptr, true);
  list.Add("/d/g", nullptr, true);
  EXPECT_EQ(prefs.RecentFileList, QStringList({"/d/g", "/d/f", "/d/e"}));
  EXPECT_EQ(list.IndexOfWindow(w(1)), -1);
  EXPECT_EQ(list.IndexOfWindow(w(2)), 2);
  list.ForgetWindow(w(2));
  EXPECT_EQ(list.IndexOfWindow(w(2)), -1);
}

// The list reaches the settings store as it changes: a program that ends without closing
// (a crash, a lost display) finds it at the next start.
TEST(RecentFileList, IsSavedWhenItChanges) {
  TSUserPrefs prefs;
  prefs.FilePrefs.RecentFileListCount = 3;
  TSRecentFileList list(prefs);
  const auto stored = [] {
    TSUserPrefs next;
    next.FilePrefs.RecentFileListCount = 3;
    next.LoadFromRegistry();
    return next.RecentFileList;
  };
  for (const char* path : {"/d/a", "/d/b", "/d/c", "/d/d"}) list.Add(path, nullptr, true);
  EXPECT_EQ(stored(), QStringList({"/d/d", "/d/c", "/d/b"}));
  list.Delete(0);
  EXPECT_EQ(stored(), QStringList({"/d/c", "/d/b"}));
}

}  // namespace
