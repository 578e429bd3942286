// The style editor base on a small style class: captions, the question on OK, saving
// (also when the write fails), opening files, and undo through the commands.
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/installdialogs.h"
#include "dialogs/styleform.h"
#include "dialogs/undomanager.h"
#include "foundation/messages.h"
#include "foundation/style.h"
#include "foundation/tagfile.h"
#include "gui/barmanager.h"
#include "shell/customform.h"
#include "support/filesizelimit.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// Runs an editor over a style of two tagged fields, with the modal loop replaced by a script, so
// Open performs the test's clicks and returns the result they leave. Change alters the working
// copy and records it in the undo history. The checks then compare three separate things: the
// editor's copy, the style passed to Open and the file on disk. An answer has to be queued in UI
// before the click that raises its question, and file dialogs are answered by handlers that the
// tests install and then reset.
class TSEditorTestStyle : public TSStyle {
  TS_TAGFILE_CLASS(TSEditorTestStyle, TSStyle)

 public:
  qint32 Value = 1;
  QString Padding;  // makes the file larger than a small size limit
  // The sheet kind is borrowed, which is why the titles below begin with "Stile foglio".
  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokSheetStyle; }

 protected:
  // Each case must read the type that WriteTags stored under the same number; a number not listed
  // here is left to the base class.
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case 30101: Value = ATagFile.NextInteger(); return true;
      case 30102: Padding = ATagFile.NextString(); return true;
      default: return inherited::ReadTag(ATagFile, AFileTag);
    }
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendInteger(30101, Value);
    ATagFile.AppendString(30102, Padding);
    inherited::WriteTags(ATagFile);
  }
};

// An editor whose modal loop runs the test's script on the open form.
class TfrmTestStyle : public TfrmStyle {
 public:
  std::unique_ptr<TSStyle> StyleClass() const override { return std::make_unique<TSEditorTestStyle>(); }
  // The unchecked cast relies on StyleClass creating this type.
  TSEditorTestStyle& Edited() const { return static_cast<TSEditorTestStyle&>(*Style()); }
  // The value is set before RecordChange so that the recorded step already holds it.
  void Change(int AValue) {
    Edited().Value = AValue;
    RecordChange();
  }
  std::function<void(TfrmTestStyle&)> Script;
  int Updates = 0;
  void UpdateStyleControls() override { ++Updates; }

 protected:
  // The script has to click a button that closes the editor, because the returned result stays 0
  // while it is open.
  int RunModalLoop() override {
    if (Script) Script(*this);
    return result();
  }
};

struct TSStyleEditorFixture : ::testing::Test {
  void SetUp() override { InstallDialogs(); }
  QString WriteStyle(const QString& AName, int AValue) {
    TSEditorTestStyle style;
    style.Value = AValue;
    const QString path = Dir.filePath(AName);
    EXPECT_TRUE(style.SaveToFile(path));
    return path;
  }
  QByteArray FileBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Loads into a fresh style, so the value comes from the disk and not from an editor's copy.
  int ReadValue(const QString& APath) {
    TSEditorTestStyle style;
    EXPECT_TRUE(style.LoadFromFile(APath));
    return style.Value;
  }
  QTemporaryDir Dir;
  TSScriptedMessageUI UI;
};

TEST_F(TSStyleEditorFixture, NewStyleAsksOnOkAndNoKeepsItWithoutFile) {
  TfrmTestStyle form;
  QString caption;
  form.Script = [&](TfrmTestStyle& AForm) {
    caption = AForm.windowTitle();
    EXPECT_FALSE(AForm.mniUndo->isEnabled());
    AForm.Change(5);
    EXPECT_TRUE(AForm.mniUndo->isEnabled());
    // Queued before the click because the question is raised and answered inside it.
    UI.QueueAnswer(TSMsgAnswer::Cancel);
    AForm.pbOk->click();
    EXPECT_EQ(AForm.result(), 0) << "Cancel keeps the editor open";
    UI.QueueAnswer(TSMsgAnswer::No);
    AForm.pbOk->click();
  };
  EXPECT_EQ(form.Open(nullptr), TSModalResult::mrOk);
  EXPECT_EQ(caption, QStringLiteral("Stile foglio (Nuovo)"));
  EXPECT_EQ(UI.Dialogs.size(), 2);
  // A new style has no caption yet: the question names it as the title does.
  EXPECT_EQ(UI.Dialogs.value(0).Text, GetEventMessage(7903, {QStringLiteral("Nuovo")}));
  EXPECT_EQ(form.Edited().Value, 5);
  EXPECT_TRUE(form.Edited().FilePath.isEmpty());
}

TEST_F(TSStyleEditorFixture, YesOnANewStyleSavesThroughTheSaveDialog) {
  const QString target = Dir.filePath(QStringLiteral("nuovo.style"));
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = target;
    return true;
  });
  TfrmTestStyle form;
  form.Script = [&](TfrmTestStyle& AForm) {
    AForm.Change(8);
    UI.QueueAnswer(TSMsgAnswer::Yes);
    AForm.pbOk->click();
  };
  EXPECT_EQ(form.Open(nullptr), TSModalResult::mrOk);
  // The handler holds a reference to the local path, so it must be removed before the test
  // returns.
  SetSaveDialogHandler(nullptr);
  EXPECT_EQ(form.Edited().FilePath, target);
  EXPECT_EQ(ReadValue(target), 8);
  // The lower-case name comes from nuovo.style; an unsaved new style would read "Nuovo".
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Stile foglio (nuovo)"));
}

TEST_F(TSStyleEditorFixture, FileStyleUnchangedIsIgnoredAndCustomStyleNeverAsks) {
  TSEditorTestStyle fileStyle;
  ASSERT_TRUE(fileStyle.LoadFromFile(WriteStyle(QStringLiteral("blu.style"), 3)));
  TfrmTestStyle first;
  first.Script = [](TfrmTestStyle& AForm) { AForm.pbOk->click(); };
  // OK without a change ends in mrIgnore, not mrOk, which tells the caller that there is nothing
  // to take over.
  EXPECT_EQ(first.Open(&fileStyle), TSModalResult::mrIgnore);
  EXPECT_EQ(first.windowTitle(), QStringLiteral("Stile foglio (blu)"));

  // A style passed in without a file path counts as custom, while Open(nullptr) starts a new one;
  // only the new one leads to a question on OK.
  TSEditorTestStyle custom;
  custom.Value = 4;
  TfrmTestStyle second;
  second.Script = [](TfrmTestStyle& AForm) {
    AForm.Change(9);
    AForm.pbOk->click();
  };
  EXPECT_EQ(second.Open(&custom), TSModalResult::mrOk);
  EXPECT_EQ(second.windowTitle(), QStringLiteral("Stile foglio (Personalizzato)"));
  EXPECT_TRUE(UI.Dialogs.isEmpty());
  // The editor works on a copy.
  EXPECT_EQ(custom.Value, 4);
  EXPECT_EQ(second.Edited().Value, 9);
}

TEST_F(TSStyleEditorFixture, CancelRestoresTheWorkingCopyButKeepsWhatWasSaved) {
  TSEditorTestStyle fileStyle;
  const QString path = WriteStyle(QStringLiteral("verde.style"), 3);
  ASSERT_TRUE(fileStyle.LoadFromFile(path));
  TfrmTestStyle form;
  form.Script = [&](TfrmTestStyle& AForm) {
    AForm.Change(6);
    AForm.mniSave->trigger();
    // The file holds 6 by now and this 7 is never saved, so Cancel takes the copy back to the 3 it
    // was opened with, not to the saved 6.
    AForm.Change(7);
    AForm.pbCancel->click();
  };
  EXPECT_EQ(form.Open(&fileStyle), TSModalResult::mrCancel);
  EXPECT_EQ(form.Edited().Value, 3);
  EXPECT_EQ(ReadValue(path), 6);
}

TEST_F(TSStyleEditorFixture, SaveKeepsTheHistorySaveAsStartsANewOne) {
  TSEditorTestStyle fileStyle;
  ASSERT_TRUE(fileStyle.LoadFromFile(WriteStyle(QStringLiteral("rosso.style"), 1)));
  const QString other = Dir.filePath(QStringLiteral("altro.style"));
  TfrmTestStyle form;
  form.Script = [&](TfrmTestStyle& AForm) {
    AForm.Change(2);
    AForm.Change(3);
    EXPECT_TRUE(AForm.SaveStyle(AForm.Style()->FilePath));
    EXPECT_FALSE(AForm.FormChanged());
    EXPECT_FALSE(AForm.mniSave->isEnabled());
    // The opened state plus two changes make 3; saving to the same path neither adds nor drops a
    // step.
    EXPECT_EQ(AForm.UndoManager()->Count(), 3);
    AForm.mniUndo->trigger();
    EXPECT_EQ(AForm.Edited().Value, 2);
    EXPECT_TRUE(AForm.mniRedo->isEnabled());
    // Redo brings the value back from 2 to 3, the value expected in the other file.
    AForm.mniRedo->trigger();
    EXPECT_TRUE(AForm.SaveStyle(other));
    EXPECT_EQ(AForm.UndoManager()->Count(), 1);
    EXPECT_FALSE(AForm.mniUndo->isEnabled());
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Stile foglio (altro)"));
    AForm.pbCancel->click();
  };
  form.Open(&fileStyle);
  EXPECT_EQ(ReadValue(other), 3);
  EXPECT_GE(form.Updates, 3);
}

TEST_F(TSStyleEditorFixture, FailedSaveShows9115AndChangesNothing) {
  TSEditorTestStyle fileStyle;
  const QString path = WriteStyle(QStringLiteral("giallo.style"), 1);
  ASSERT_TRUE(fileStyle.LoadFromFile(path));
  const QByteArray before = FileBytes(path);
  TfrmTestStyle form;
  form.Script = [&](TfrmTestStyle& AForm) {
    // Files are packed: only text that does not compress makes the file large.
    quint32 seed = 12345;
    for (int i = 0; i < 8192; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Codes run from 0x4E00 to 0x9DFF, below the surrogates, so each is a whole character. At
      // about 14 bits apiece, 8192 of them need some 14 KB, far over the 1024 byte limit. The
      // fixed seed gives the same text on each run.
      AForm.Edited().Padding += QChar(0x4E00 + static_cast<int>((seed >> 16) % 0x5000));
    }
    // Recorded after the padding is in place, so text and value form a single step.
    AForm.Change(2);
    {
      // The block confines the limit to this one save.
      TSFileSizeLimit limit(1024);
      EXPECT_FALSE(AForm.SaveStyle(path));
    }
    EXPECT_EQ(UI.DialogTexts(), QStringList{GetEventMessage(9115, {path})});
    EXPECT_TRUE(AForm.FormChanged());
    // Two entries are the opened state at index 0 and the change at index 1; the failed save moves
    // neither number.
    EXPECT_EQ(AForm.UndoManager()->Count(), 2);
    EXPECT_EQ(AForm.UndoManager()->Index(), 1);
    EXPECT_EQ(AForm.Style()->FilePath, path);
    // Yes on OK with a save that fails keeps the editor open.
    UI.QueueAnswer(TSMsgAnswer::Yes);
    {
      TSFileSizeLimit limit(1024);
      AForm.pbOk->click();
    }
    EXPECT_EQ(AForm.result(), 0);
    AForm.pbCancel->click();
  };
  EXPECT_EQ(form.Open(&fileStyle), TSModalResult::mrCancel);
  EXPECT_EQ(FileBytes(path), before);
}

TEST_F(TSStyleEditorFixture, OpeningAFileReplacesCopyPathAndHistory) {
  const QString path = WriteStyle(QStringLiteral("caricato.style"), 42);
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
    AFileNames = QStringList{path};
    return true;
  });
  TfrmTestStyle form;
  form.Script = [&](TfrmTestStyle& AForm) {
    // Gives the history a second entry, so the count of 1 at the end shows that opening the file
    // started it afresh.
    AForm.Change(2);
    AForm.mniOpen->trigger();
    AForm.pbCancel->click();
  };
  form.Open(nullptr);
  SetOpenDialogHandler(nullptr);
  // Cancel came after the file was opened, yet the title still names that file.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Stile foglio (caricato)"));
  EXPECT_EQ(form.UndoManager()->Count(), 1);
}

}  // namespace
}  // namespace ulmaro::test
