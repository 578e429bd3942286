// The paper and cover style editors: their pattern frames in order, the commands they
// hide, an edit of a pattern through the pattern editor recorded for undo, and the file.
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "dialogs/paperstyleform.h"
#include "dialogs/undomanager.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/printprefs.h"
#include "gui/barmanager.h"
#include "gui/richview.h"
#include "gui/smalldialogs.h"
#include "shell/paperpatterneditor.h"
#include "shell/paperpatternframe.h"
#include "styleeditorfixture.h"

namespace ulmaro::test {
namespace {

struct PaperStyleEditorTest : TSGridSampleFixture {
  void SetUp() override {
    TSGridSampleFixture::SetUp();
    Area.Options.Include(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    TSGridSampleFixture::TearDown();
  }
  // The pattern editor, when "Modifica..." opens it, types AText at the start and says Ok.
  static void TypeInPatternEditor(const QString& AText) {
    SetDialogFormScript([AText](TfrmDialogForm& AForm) {
      auto& editor = dynamic_cast<TfrmPaperPatternEditor&>(AForm);
      editor.rvPaperPattern->moveCursor(QTextCursor::Start);
      editor.rvPaperPattern->insertPlainText(AText);
      editor.pbOk->click();
    });
  }
  static QString PatternText(const TSPaperPattern& APattern) {
    QTextDocument document;
    ReadPatternDocument(APattern.DataStream, document);
    return document.toPlainText();
  }
  TSPrintAreaPrefs Area;
};

// How much of its grey box a pattern sample fills: its larger share of the box's width or
// height (1: the sample meets the box's edges on one side).
double SampleShareOfBox(const TSPaperPatternFrame& AFrame) {
  const QSize box = AFrame.sbPaperPattern->viewport()->size();
  const QSize sample = AFrame.imgPaperPattern->size();
  if (box.isEmpty()) return 0;
  return std::max(double(sample.width()) / box.width(), double(sample.height()) / box.height());
}

// The pixels of the sample as the window shows it that are not white: the page's edges and
// shadow, and the text of the pattern.
int SampleInkPixels(TSPaperPatternFrame& AFrame) {
  const QImage shown = AFrame.imgPaperPattern->grab().toImage();
  int ink = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 250 ? 1 : 0;
  return ink;
}

// Both editors: help context, frames top to bottom with their captions, no copy, paste,
// preview or "Modifica" menu.
TEST_F(PaperStyleEditorTest, FramesInOrderAndHiddenCommands) {
  struct Case {
    std::function<std::unique_ptr<TfrmPaperStyle>()> Make;
    int HelpContext;
    QString Caption;
    QStringList Frames;
  };
  const Case cases[] = {
      {[] { return std::make_unique<TSScriptedEditor<TfrmPaperStyle>>(); }, 4700,
       QStringLiteral("Intestazione/piè di pagina (Nuovo)"),
       {QStringLiteral("Intestazione:"), QStringLiteral("Piè di pagina:")}},
      {[] { return std::make_unique<TSScriptedEditor<TfrmCoverStyle>>(); }, 4800, QStringLiteral("Copertina (Nuovo)"),
       {QStringLiteral("Intestazione:"), QStringLiteral("Corpo:"), QStringLiteral("Piè di pagina:")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.HelpContext);
    std::unique_ptr<TfrmPaperStyle> editor = c.Make();
    editor->PrintAreaPrefs = &Area;
    auto* scripted = dynamic_cast<TSScriptedEditor<TfrmPaperStyle>*>(editor.get());
    auto* cover = dynamic_cast<TSScriptedEditor<TfrmCoverStyle>*>(editor.get());
    const auto script = [&](TfrmPaperStyle& AEditor) {
      EXPECT_EQ(AEditor.property("helpContext").toInt(), c.HelpContext);
      EXPECT_EQ(AEditor.windowTitle(), c.Caption);
      QList<TSPaperPatternFrame*> frames = AEditor.ClientArea()->findChildren<TSPaperPatternFrame*>();
      QLayout* client = AEditor.ClientArea()->layout();
      std::sort(frames.begin(), frames.end(),
                [client](auto* A, auto* B) { return client->indexOf(A) < client->indexOf(B); });
      QStringList captions;
      for (const TSPaperPatternFrame* frame : frames) captions << frame->lblCaption->text();
      EXPECT_EQ(captions, c.Frames);
      EXPECT_FALSE(AEditor.framePaperPatternHelper->isVisible());
      for (TSBarButton* hidden : {AEditor.mniCopy, AEditor.mniPaste, AEditor.mniPreview})
        EXPECT_FALSE(hidden->isVisible());
      EXPECT_FALSE(AEditor.mniEdit->menuAction()->isVisible());
      EXPECT_TRUE(AEditor.mniUndo->isVisible()) << "undo stays on the tool bar";
      AEditor.pbCancel->click();
    };
    if (scripted) scripted->Script = [&](TSScriptedEditor<TfrmPaperStyle>& A) { script(A); };
    if (cover) cover->Script = [&](TSScriptedEditor<TfrmCoverStyle>& A) { script(A); };
    EXPECT_EQ(editor->Open(nullptr), TSModalResult::mrCancel);
  }
}

// An edit of the header through the pattern editor is one undo step; the frame's preview
// follows undo and redo.
TEST_F(PaperStyleEditorTest, AHeaderEditIsUndoneInTheStyleAndThePreview) {
  TSPaperStyle style;
  TSScriptedEditor<TfrmPaperStyle> editor;
  editor.PrintAreaPrefs = &Area;
  editor.Script = [&](TSScriptedEditor<TfrmPaperStyle>& AEditor) {
    TSPaperStyle& working = *AEditor.PaperStyle();
    const QByteArray header = working.HeaderPattern.DataStream;
    const QByteArray footer = working.FooterPattern.DataStream;
    const auto shown = [&] {
      const QPicture& picture = AEditor.frameHeaderPattern->imgPaperPattern->Picture;
      return QByteArray(picture.data(), int(picture.size()));
    };
    const QByteArray before = shown();
    TypeInPatternEditor(QStringLiteral("Riservato "));
    AEditor.frameHeaderPattern->pbPaperPattern->click();
    EXPECT_TRUE(PatternText(working.HeaderPattern).startsWith(QStringLiteral("Riservato ")));
    EXPECT_EQ(working.FooterPattern.DataStream, footer);
    EXPECT_EQ(AEditor.UndoManager()->Count(), 2);
    EXPECT_TRUE(AEditor.FormChanged());
    const QByteArray edited = shown();
    EXPECT_NE(edited, before);
    AEditor.mniUndo->trigger();
    EXPECT_EQ(working.HeaderPattern.DataStream, header);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(AEditor.frameHeaderPattern->PaperPattern(), &working.HeaderPattern) << "linked to the working copy";
    AEditor.mniRedo->trigger();
    EXPECT_TRUE(PatternText(working.HeaderPattern).startsWith(QStringLiteral("Riservato ")));
    EXPECT_EQ(shown(), edited);
    AEditor.pbCancel->click();
  };
  EXPECT_EQ(editor.Open(&style), TSModalResult::mrCancel);
  EXPECT_FALSE(PatternText(style.HeaderPattern).startsWith(QStringLiteral("Riservato"))) << "the caller's copy";
}

// A cover's body edited and saved: the file read back has it, the header and footer as
// they were.
TEST_F(PaperStyleEditorTest, ACoverBodyEditIsSaved) {
  TSCoverStyle style;
  const QString path = Dir.filePath(QStringLiteral("copertina.scvs"));
  ASSERT_TRUE(style.SaveToFile(path));
  style.FilePath = path;
  TSScriptedEditor<TfrmCoverStyle> editor;
  editor.PrintAreaPrefs = &Area;
  editor.Script = [&](TSScriptedEditor<TfrmCoverStyle>& AEditor) {
    EXPECT_EQ(AEditor.windowTitle(), QStringLiteral("Copertina (copertina)"));
    TypeInPatternEditor(QStringLiteral("Bilancio "));
    AEditor.frameBodyPattern->pbPaperPattern->click();
    UI.QueueAnswer(TSMsgAnswer::Yes);  // 7903: save the changes
    AEditor.pbOk->click();
  };
  EXPECT_EQ(editor.Open(&style), TSModalResult::mrOk);
  TSCoverStyle written;
  ASSERT_TRUE(written.LoadFromFile(path));
  EXPECT_TRUE(PatternText(written.BodyPattern).startsWith(QStringLiteral("Bilancio ")));
  EXPECT_EQ(written.HeaderPattern.DataStream, style.HeaderPattern.DataStream);
  EXPECT_EQ(written.FooterPattern.DataStream, style.FooterPattern.DataStream);
}

// A new style's samples fill their boxes as the editor opens (a picture fitted to the box
// before the dialog was laid out was a speck in its corner); a cover's body typed in the
// pattern editor shows in its sample at the box's size.
TEST_F(PaperStyleEditorTest, TheSamplesFillTheirBoxesFromTheStartAndShowWhatIsTyped) {
  TSScriptedEditor<TfrmPaperStyle> paper;
  paper.PrintAreaPrefs = &Area;
  paper.Script = [](TSScriptedEditor<TfrmPaperStyle>& AEditor) {
    for (TSPaperPatternFrame* frame : {AEditor.frameHeaderPattern, AEditor.frameFooterPattern}) {
      SCOPED_TRACE(frame->lblCaption->text().toStdString());
      EXPECT_GE(SampleShareOfBox(*frame), 0.8);
      EXPECT_LE(SampleShareOfBox(*frame), 1.0);
    }
    AEditor.pbCancel->click();
  };
  EXPECT_EQ(paper.Open(nullptr), TSModalResult::mrCancel);

  TSScriptedEditor<TfrmCoverStyle> cover;
  cover.PrintAreaPrefs = &Area;
  cover.Script = [](TSScriptedEditor<TfrmCoverStyle>& AEditor) {
    TSPaperPatternFrame& body = *AEditor.frameBodyPattern;
    for (TSPaperPatternFrame* frame : {AEditor.frameHeaderPattern, &body, AEditor.frameFooterPattern}) {
      SCOPED_TRACE(frame->lblCaption->text().toStdString());
      EXPECT_GE(SampleShareOfBox(*frame), 0.8);
    }
    const int empty = SampleInkPixels(body);
    TypeInPatternEditor(QStringLiteral("BILANCIO CONSUNTIVO DELLE VENDITE"));
    body.pbPaperPattern->click();
    EXPECT_GE(SampleShareOfBox(body), 0.8);
    EXPECT_LE(SampleShareOfBox(body), 1.0);
    EXPECT_GT(SampleInkPixels(body), empty + 20) << "the typed body shows";
    AEditor.pbCancel->click();
  };
  UI.QueueAnswer(TSMsgAnswer::No);  // a changed new style closed by Annulla: not saved
  EXPECT_EQ(cover.Open(nullptr), TSModalResult::mrCancel);
}

}  // namespace
}  // namespace ulmaro::test
