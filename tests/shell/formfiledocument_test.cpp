// A document window over a real document file: it opens with the file's caption, saves
// through the file (which keeps its lock), and gives the lock up when it closes.
#include <QTest>

#include <gtest/gtest.h>

#include "formats/customformfile.h"
#include "foundation/messages.h"
#include "platform/filelock.h"
#include "shell/formfiledocument.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class TSNoteFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSNoteFile, TSCustomFormFile)

 public:
  TSNoteFile() { ResetPermissions(); }
  QString Note;
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag != 7777) return inherited::ReadTag(ATagFile, AFileTag);
    Note = ATagFile.NextString();
    return true;
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendString(7777, Note);
    inherited::WriteTags(ATagFile);
  }
};

class TfrmNoteWindow : public TfrmCustom {
 public:
  explicit TfrmNoteWindow(std::unique_ptr<TSCustomFormDocument> ADocument)
      : TfrmCustom(std::move(ADocument)), FFrame(new TSCustomFrame) {
    setWidget(FFrame);
  }
  TSCustomFrame* GetCustomFrame() const override { return FFrame; }
  TSNoteFile& Note() const { return static_cast<TSNoteFile&>(static_cast<TSFormFileDocument*>(CustomFormFile())->File()); }

 protected:
  bool InternalOpen() override { return true; }

 private:
  TSCustomFrame* FFrame;
};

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

}  // namespace
