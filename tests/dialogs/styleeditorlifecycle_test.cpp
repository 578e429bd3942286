// Every style editor through one life cycle on a real file of the pattern files folder:
// its caption, one change made with the editor's own controls, then OK with the save
// question answered Yes (the file read back equals the working copy), No (the working copy
// leaves its file, which stays as it was) or Cancel (the editor stays open; its own Cancel
// then puts the working copy back), "Applica" and then Cancel (no question; the working copy
// and the file as at the opening), and a save made to fail (the message with the path,
// the file byte for byte as it was, the changed flag and the history as they were).
#include <QDir>
#include <QPushButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "dialogs/chartstyleform.h"
#include "dialogs/paperstyleform.h"
#include "dialogs/sheetprintoutstyleform.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/undomanager.h"
#include "formats/chartstyle.h"
#include "formats/paperstyle.h"
#include "formats/printprefs.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "gui/barmanager.h"
#include "gui/richview.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "shell/paperpatterneditor.h"
#include "shell/paperpatternframe.h"
#include "styleeditorfixture.h"
#include "support/filesizelimit.h"

namespace ulmaro::test {
namespace {

// An editor of class T whose modal loop shows it and runs a script on the open form.
struct TSLifeCycleScript {
  virtual ~TSLifeCycleScript() = default;
  std::function<void(TfrmStyle&)> Script;
};

template <class T>
class TSLifeCycleEditor : public T, public TSLifeCycleScript {
 protected:
  int RunModalLoop() override {
    this->show();
    if (Script) Script(*this);
    return this->result();
  }
};

// One kind of style: how to make its editor and a style of it, and one change that the
// editor's own controls make.
struct TSEditorKind {
  const char* Name;
  QString Caption;  // the kind's caption
  std::function<std::unique_ptr<TfrmStyle>(TSPrintAreaPrefs*)> NewEditor;
  std::function<std::unique_ptr<TSStyle>()> NewStyle;
  std::function<void(TfrmStyle&)> Change;
};

template <class T>
std::unique_ptr<TfrmStyle> NewLifeCycleEditor(TSPrintAreaPrefs* AArea) {
  auto editor = std::make_unique<TSLifeCycleEditor<T>>();
  if constexpr (std::is_base_of_v<TfrmPaperStyle, T>) editor->PrintAreaPrefs = AArea;
  return editor;
}

// The pattern editor, when a pattern frame's "Modifica..." opens it, types at the start.
void TypeInNextPatternEditor(const QString& AText) {
  SetDialogFormScript([AText](TfrmDialogForm& AForm) {
    auto& editor = dynamic_cast<TfrmPaperPatternEditor&>(AForm);
    editor.rvPaperPattern->moveCursor(QTextCursor::Start);
    editor.rvPaperPattern->insertPlainText(AText);
    editor.pbOk->click();
  });
}

enum class TSEnding { Yes, No, Cancel, ApplyThenCancel, FailedSave };

struct StyleEditorLifeCycleTest : TSGridSampleFixture {
  void SetUp() override {
    TSGridSampleFixture::SetUp();
    Prefs.CreateObjects();
    Prefs.FilePrefs.SetPatternFilesFolder(Dir.path());
    InstallUserPrefs(&Prefs);
    Area.Options.Include(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    InstallUserPrefs(nullptr);
    TSGridSampleFixture::TearDown();
  }
  static QByteArray FileBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  TSUserPrefs Prefs;
  TSPrintAreaPrefs Area;
};

TEST_F(StyleEditorLifeCycleTest, EveryEditorSavesAsksAndRestores) {
  const TSEditorKind kinds[] = {
      {"sheet", QStringLiteral("Stile foglio"), NewLifeCycleEditor<TfrmSheetStyle>,
       [] { return std::make_unique<TSSheetStyle>(); },
       [](TfrmStyle& AEditor) { dynamic_cast<TfrmSheetStyle&>(AEditor).txtBorderWidth->setValue(3); }},
      {"sheet printout", QStringLiteral("Stile report"), NewLifeCycleEditor<TfrmSheetPrintoutStyle>,
       [] { return std::make_unique<TSSheetPrintoutStyle>(); },
       [](TfrmStyle& AEditor) { dynamic_cast<TfrmSheetPrintoutStyle&>(AEditor).txtBorderWidth->setValue(3); }},
      {"chart", QStringLiteral("Stile grafico"), NewLifeCycleEditor<TfrmChartStyle>,
       [] { return std::make_unique<TSChartStyle>(); },
       [this](TfrmStyle& AEditor) {
         NextColor = RGBToColor(128, 64, 32);
         dynamic_cast<TfrmChartStyle&>(AEditor).pbAddPaletteColor->click();
       }},
      {"paper", QStringLiteral("Intestazione/piè di pagina"), NewLifeCycleEditor<TfrmPaperStyle>,
       [] { return std::make_unique<TSPaperStyle>(); },
       [](TfrmStyle& AEditor) {
         TypeInNextPatternEditor(QStringLiteral("Riservato "));
         dynamic_cast<TfrmPaperStyle&>(AEditor).frameHeaderPattern->pbPaperPattern->click();
       }},
      {"cover", QStringLiteral("Copertina"), NewLifeCycleEditor<TfrmCoverStyle>,
       [] { return std::make_unique<TSCoverStyle>(); },
       [](TfrmStyle& AEditor) {
         TypeInNextPatternEditor(QStringLiteral("Bilancio "));
         dynamic_cast<TfrmCoverStyle&>(AEditor).frameBodyPattern->pbPaperPattern->click();
       }},
  };
  const struct {
    TSEnding Ending;
    const char* Name;
  } endings[] = {{TSEnding::Yes, "yes"}, {TSEnding::No, "no"}, {TSEnding::Cancel, "cancel"},
                 {TSEnding::ApplyThenCancel, "apply then cancel"}, {TSEnding::FailedSave, "failed save"}};

  for (const TSEditorKind& kind : kinds) {
    for (const auto& ending : endings) {
      SCOPED_TRACE(std::string(kind.Name) + ", " + ending.Name);
      UI.Dialogs.clear();
      // The style's file in the pattern files folder, opened as the picker hands it in.
      const std::unique_ptr<TSStyle> written = kind.NewStyle();
      written->AssignDefault();
      const QString path = QDir(Dir.path()).filePath(QStringLiteral("prova") + TSProduct::GetPatternObjectExt(written->PatternObjectKind(), true));
      ASSERT_TRUE(written->SaveToFile(path));
      const std::unique_ptr<TSStyle> opened = kind.NewStyle();
      ASSERT_TRUE(opened->LoadFromFile(path));
      const QByteArray fileBefore = FileBytes(path);
      const auto openedImage = opened->CopyToClipboardFile();

      std::unique_ptr<TfrmStyle> editor = kind.NewEditor(&Area);
      bool changedImage = false;
      dynamic_cast<TSLifeCycleScript&>(*editor).Script = [&](TfrmStyle& AEditor) {
        EXPECT_EQ(AEditor.windowTitle(), kind.Caption + QStringLiteral(" (prova)"));
        kind.Change(AEditor);
        EXPECT_TRUE(AEditor.FormChanged());
        changedImage = !AEditor.Style()->CopyToClipboardFile()->IsEqual(*openedImage);
        switch (ending.Ending) {
          case TSEnding::Yes:
            UI.QueueAnswer(TSMsgAnswer::Yes);
            AEditor.pbOk->click();
            break;
          case TSEnding::No:
            UI.QueueAnswer(TSMsgAnswer::No);
            AEditor.pbOk->click();
            break;
          case TSEnding::Cancel:
            UI.QueueAnswer(TSMsgAnswer::Cancel);
            AEditor.pbOk->click();
            EXPECT_EQ(AEditor.result(), 0) << "Cancel keeps the editor open";
            AEditor.pbCancel->click();
            break;
          case TSEnding::ApplyThenCancel:
            EXPECT_TRUE(AEditor.CanApply());
            AEditor.pbApply->click();
            EXPECT_EQ(AEditor.result(), 0) << "Applica keeps the editor open";
            AEditor.pbCancel->click();
            EXPECT_TRUE(UI.DialogTexts().isEmpty()) << "Cancel asks nothing";
            break;
          case TSEnding::FailedSave: {
            const int count = AEditor.UndoManager()->Count(), index = AEditor.UndoManager()->Index();
            {
              TSFileSizeLimit limit(1);
              AEditor.mniSave->trigger();
            }
            EXPECT_EQ(UI.DialogTexts(), QStringList{GetEventMessage(9115, {path})});
            EXPECT_TRUE(AEditor.FormChanged());
            EXPECT_EQ(AEditor.UndoManager()->Count(), count);
            EXPECT_EQ(AEditor.UndoManager()->Index(), index);
            EXPECT_TRUE(AEditor.mniUndo->isEnabled());
            AEditor.pbCancel->click();
            break;
          }
        }
      };
      const int result = editor->Open(opened.get());
      EXPECT_TRUE(changedImage) << "the change reached the working copy";

      const TSStyle& working = *editor->Style();
      switch (ending.Ending) {
        case TSEnding::Yes: {
          EXPECT_EQ(result, TSModalResult::mrOk);
          EXPECT_EQ(working.FilePath, path);
          const std::unique_ptr<TSStyle> reread = kind.NewStyle();
          ASSERT_TRUE(reread->LoadFromFile(path));
          EXPECT_TRUE(reread->IsEqual(&working)) << "the file holds the working copy";
          EXPECT_NE(FileBytes(path), fileBefore);
          break;
        }
        case TSEnding::No:
          EXPECT_EQ(result, TSModalResult::mrOk);
          EXPECT_TRUE(working.FilePath.isEmpty()) << "a custom style now";
          EXPECT_EQ(FileBytes(path), fileBefore);
          break;
        case TSEnding::Cancel:
        case TSEnding::ApplyThenCancel:
        case TSEnding::FailedSave:
          EXPECT_EQ(result, TSModalResult::mrCancel);
          EXPECT_TRUE(working.CopyToClipboardFile()->IsEqual(*openedImage)) << "the working copy put back";
          EXPECT_EQ(FileBytes(path), fileBefore);
          break;
      }
      EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()})
          << "no stray file beside the style's";
      QFile::remove(path);
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
