// A document window over a real document file: it opens with the file's caption, saves
// through the file (which keeps its lock), and gives the lock up when it closes.
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "formats/customformfile.h"
#include "foundation/messages.h"
#include "platform/filelock.h"
#include "query/queryfile.h"
#include "shell/formfiledocument.h"
#include "shell/recentfilelist.h"
#include "notedocument.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

TEST(FormFileDocument, WindowOpensSavesAndClosesARealDocumentFile) {
  TSScriptedMessageUI ui;
  QStringList log;
  QTemporaryDir folder;
  const QString path = folder.filePath(u"vendite.sqry"_s);
  {
    TSNoteFile author;
    author.Note = u"prima"_s;
    ASSERT_TRUE(author.SaveToFile(path));
  }
  auto form = std::make_unique<TfrmTestPellam>(&log);
  ASSERT_TRUE(form->Init());
  form->show();
  SetCustomFormCreator([](std::unique_ptr<TSCustomFormDocument> ADocument) -> TfrmCustom* {
    return new TfrmNoteWindow(std::move(ADocument));
  });

  auto file = std::make_unique<TSNoteFile>();
  ASSERT_TRUE(file->LoadFromFile(path));
  TfrmCustom* window = CreateCustomForm(std::make_unique<TSFormFileDocument>(std::move(file)));
  ASSERT_TRUE(window);
  form->ShowCustomForm(window, false, {}, Qt::WindowNoState);
  ASSERT_TRUE(window->Open());
  EXPECT_EQ(window->CustomFormFile()->FormCaption(), u"vendite.sqry"_s);
  EXPECT_EQ(window->CustomFormFile()->Description(), u"vendite"_s);
  EXPECT_FALSE(window->CustomFormFile()->Readonly());

  // The file is locked while the window shows it, also after a save.
  auto& note = static_cast<TfrmNoteWindow*>(window)->Note();
  note.Note = u"dopo"_s;
  window->CustomFormFile()->SetModified(true);
  EXPECT_TRUE(window->CustomFormFile()->Unwritten());
  ASSERT_TRUE(window->Save());
  EXPECT_FALSE(window->CustomFormFile()->Modified());
  TSFileLock other;
  EXPECT_FALSE(other.Lock(path));

  window->close();
  FlushDeletes();
  EXPECT_TRUE(other.Lock(path));
  other.Unlock();
  TSNoteFile reread;
  ASSERT_TRUE(reread.LoadFromFile(path));
  EXPECT_EQ(reread.Note, u"dopo"_s);
  SetCustomFormCreator(nullptr);
  form.reset();
  FlushDeletes();
}

// Opening documents from the recent files: an entry opens its file in a window and leaves
// the menu while the window shows it, the same file is not opened twice, a missing file may
// leave the list, and a path of no document kind is refused.
TEST(FormFileDocument, RecentFilesOpenTheirDocuments) {
  TSScriptedMessageUI ui;
  QStringList log;
  QTemporaryDir folder;
  const QString path = folder.filePath(u"vendite.sqry"_s);
  const QString missing = folder.filePath(u"sparito.sqry"_s);
  {
    TSNoteFile author;
    author.Note = u"prima"_s;
    ASSERT_TRUE(author.SaveToFile(path));
  }
  RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSNoteFile>(); });
  SetCustomFormCreator([](std::unique_ptr<TSCustomFormDocument> ADocument) -> TfrmCustom* {
    return new TfrmNoteWindow(std::move(ADocument));
  });
  auto form = std::make_unique<TfrmTestPellam>(&log);
  ASSERT_TRUE(form->Init());
  form->show();
  form->AddRecentFile(missing, nullptr, true);
  form->AddRecentFile(path, nullptr, true);
  form->UpdateRecentFileList();
  ASSERT_EQ(form->mniRecentFileList->actions().size(), 2);
  // An entry's command runs once its choice is over, when the events are next handled.
  const auto choose = [&] {
    form->mniRecentFileList->actions()[0]->trigger();
    QCoreApplication::processEvents();
  };

  choose();
  ASSERT_EQ(CustomForms().size(), 1);
  TfrmCustom* window = CustomForms().first();
  EXPECT_EQ(static_cast<TfrmNoteWindow*>(window)->Note().Note, u"prima"_s);
  EXPECT_EQ(form->RecentFiles().Window(0), window);
  EXPECT_EQ(form->TabIndexOf(window), 0);
  ASSERT_EQ(form->mniRecentFileList->actions().size(), 1);  // open files are not offered

  // The same file again: the open window, unless its changes are dropped to read it anew.
  EXPECT_TRUE(form->OpenCustomFile(path, false, false));
  EXPECT_EQ(CustomForms(), QList<TfrmCustom*>{window});
  window->CustomFormFile()->SetModified(true);
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_TRUE(form->OpenCustomFile(path, false, false));
  EXPECT_EQ(CustomForms(), QList<TfrmCustom*>{window});
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(7111, {u"vendite.sqry"_s}));

  // A file that is gone may leave the list.
  ui.QueueAnswer(TSMsgAnswer::No);
  choose();
  EXPECT_EQ(ui.Dialogs.last().Text, GetEventMessage(9901, {missing}));
  EXPECT_EQ(form->RecentFiles().IndexOf(missing), 1);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  choose();
  EXPECT_EQ(form->RecentFiles().IndexOf(missing), -1);
  EXPECT_TRUE(form->mniRecentFileList->actions().isEmpty());

  // No document kind: refused.
  EXPECT_FALSE(form->OpenCustomFile(folder.filePath(u"note.txt"_s), false, false));
  DrainDeferredMessages();
  EXPECT_EQ(ui.Dialogs.last().Text, GetEventMessage(9371, {folder.filePath(u"note.txt"_s)}));

  // A document that no window can show: one message, nothing left behind.
  window->CustomFormFile()->SetModified(false);
  window->close();
  FlushDeletes();
  SetCustomFormCreator(nullptr);
  const qsizetype shown = ui.Dialogs.size();
  EXPECT_FALSE(form->OpenCustomFile(path, false, false));
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), shown + 1);
  EXPECT_EQ(ui.Dialogs.last().Text, GetEventMessage(9001));
  EXPECT_TRUE(CustomForms().isEmpty());

  form.reset();
  FlushDeletes();
  RegisterCustomFileClass(TSCustomFileKind::cfkQuery, [] { return std::make_unique<TSQueryFile>(); });
}

}  // namespace
