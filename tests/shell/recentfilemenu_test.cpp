// The recent-file menu clicked as the user clicks it: File, "Elenco file utilizzati di
// recente", an entry. Opening the file rebuilds the menu while its entry is still being
// chosen; the menus above it still read the chosen entry, and the rebuilt menu lists the
// files that have no window, also when the menu opened in its short form.
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/adaptivemenus.h"
#include "gui/barmanager.h"
#include "formats/customfile.h"
#include "foundation/messages.h"
#include "notedocument.h"
#include "query/queryfile.h"
#include "shell/customform.h"
#include "shell/recentfilelist.h"
#include "shellfixture.h"
#include "support/windowsystem.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class RecentFileMenu : public testing::Test {
 protected:
  void SetUp() override {
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->show();
    Form->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    FileMenu = Form->findChild<QMenu*>(u"mniFile"_s);
    ASSERT_NE(FileMenu, nullptr);
  }
  void TearDown() override {
    Form.reset();
    FlushDeletes();
    RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
  }
  // A note saved in an earlier session: it is in the recent files, without a window.
  QString SavedNote(const QString& AName) {
    const QString path = Dir.filePath(AName);
    TSNoteFile author;
    author.Note = AName;
    EXPECT_TRUE(author.SaveToFile(path));
    author.UnlockFile();
    Form->AddRecentFile(path, nullptr, true);
    Form->UpdateRecentFileList();
    return path;
  }
  // The texts of the recent-file menu's entries.
  QStringList Entries() const {
    QStringList texts;
    for (const QAction* item : Form->mniRecentFileList->actions()) texts << item->text();
    return texts;
  }
  // File → "Elenco file utilizzati di recente" → the entry AText, each a click of the user.
  void ClickRecentEntry(const QString& AText) {
    QMenuBar* bar = Form->menuBar();
    QueueWindowSystemClick(bar, bar->actionGeometry(FileMenu->menuAction()).center());
    QTRY_VERIFY(FileMenu->isVisible());
    QMenu* recent = Form->mniRecentFileList;
    QueueWindowSystemClick(FileMenu, FileMenu->actionGeometry(recent->menuAction()).center());
    QTRY_VERIFY(recent->isVisible());
    QAction* entry = nullptr;
    for (QAction* item : recent->actions())
      if (item->text() == AText) entry = item;
    ASSERT_NE(entry, nullptr) << AText.toStdString();
    QueueWindowSystemClick(recent, recent->actionGeometry(entry).center());
    QTRY_VERIFY(!FileMenu->isVisible());
    QCoreApplication::processEvents();
    FlushDeletes();
  }

  TSScriptedMessageUI Ui;
  TSNoteWindows Windows;
  QStringList Log;
  QTemporaryDir Dir;
  std::unique_ptr<TfrmTestPellam> Form;
  QMenu* FileMenu = nullptr;
};

TEST_F(RecentFileMenu, AClickedEntryOpensItsFileAndLeavesTheMenu) {
  const QString older = SavedNote(u"acquisti.sqry"_s);
  const QString path = SavedNote(u"vendite.sqry"_s);
  ASSERT_EQ(Entries(), QStringList({path, older}));
  ClickRecentEntry(path);
  TfrmCustom* window = FindCustomFormByPath(path);
  ASSERT_NE(window, nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(Form->CurrentCustomForm(), window);
  // An open file is no entry of the menu; the choice counts for the File menu too.
  EXPECT_EQ(Entries(), QStringList({older}));
  EXPECT_TRUE(Form->BarManager->MenuUsage.Used.contains(path));
  EXPECT_TRUE(Ui.DialogTexts().isEmpty());
}

// With recent commands first, the menu opens with the entry chosen before and the item
// that shows the rest; the rebuilt menu is kept when the short form is taken down.
TEST_F(RecentFileMenu, TheShortFormGivesWayToTheRebuiltMenu) {
  const QString first = SavedNote(u"acquisti.sqry"_s);
  const QString second = SavedNote(u"vendite.sqry"_s);
  const QString third = SavedNote(u"budget.sqry"_s);
  TSMenuUsage& usage = Form->BarManager->MenuUsage;
  usage.ShowRecentItemsFirst = true;
  usage.Used.insert(second);
  ClickRecentEntry(second);
  ASSERT_NE(FindCustomFormByPath(second), nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(Entries(), QStringList({third, first}));
  EXPECT_TRUE(Form->mniRecentFileList->isEnabled());
}

// A work area holding a document that is open with changes: opening the work area from its
// entry asks to drop them (7111), closes the document's window and reads its file again,
// all while the entry is still being chosen.
TEST_F(RecentFileMenu, AWorkAreaReopensAChangedDocumentFromItsEntry) {
  const QString path = SavedNote(u"vendite.sqry"_s);
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  const QString area = Dir.filePath(u"lavoro.swrk"_s);
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = area;
    return true;
  });
  const bool saved = Form->SaveWorkArea();
  SetSaveDialogHandler(nullptr);
  ASSERT_TRUE(saved);
  ASSERT_EQ(Entries(), QStringList({area}));
  QPointer<TfrmNoteWindow> changed = static_cast<TfrmNoteWindow*>(FindCustomFormByPath(path));
  ASSERT_NE(changed, nullptr);
  changed->Note().Note = u"cambiata"_s;
  changed->Note().SetModified(true);

  Ui.QueueAnswer(TSMsgAnswer::Yes);
  ClickRecentEntry(area);
  EXPECT_EQ(Ui.DialogTexts(), QStringList({GetEventMessage(7111, {u"vendite.sqry"_s})}));
  EXPECT_TRUE(changed.isNull());
  auto* reopened = static_cast<TfrmNoteWindow*>(FindCustomFormByPath(path));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Note().Note, u"vendite.sqry"_s);
  EXPECT_FALSE(reopened->Note().Modified());
  // The document open again is no entry of the list.
  EXPECT_EQ(Entries(), QStringList({area}));
}

}  // namespace

namespace {

// An entry chosen while another file comes to the top of the list before the chosen one
// opens (a file handed over, say): the file of the entry opens, not the one now at its place.
TEST_F(RecentFileMenu, AChosenEntryOpensItsFileWhenTheListChangesBeforeItRuns) {
  const QString chosen = SavedNote(u"acquisti.sqry"_s);
  const QString other = SavedNote(u"vendite.sqry"_s);
  ASSERT_EQ(Entries(), QStringList({other, chosen}));
  QAction* entry = Form->mniRecentFileList->actions().value(1);
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  SavedNote(u"budget.sqry"_s);
  QCoreApplication::processEvents();
  FlushDeletes();
  EXPECT_NE(FindCustomFormByPath(chosen), nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(FindCustomFormByPath(other), nullptr);
}

}  // namespace
