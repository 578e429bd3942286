// The small windows of the shell: the dictionary guide on the demo's dictionary, the
// full-screen window with its Esc rule and its one-time fading hint, and the about window.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QFormLayout>

#include <gtest/gtest.h>

#include "demomodel.h"
#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/thread.h"
#include "gui/dialogform.h"
#include "gui/inspector.h"
#include "gui/messagebox.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "shell/about.h"
#include "shell/fademessage.h"
#include "shell/fullscreen.h"
#include "shell/guide.h"
#include "support/demohome.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

// Exercises the guide, full-screen and about windows mostly by calling their handlers and reading
// their controls, with no modal loop to answer. The guide test hands over one object at a time
// through a shared current guide object, which a fresh form reads when it links. The full-screen
// tests depend on a pending flag that outlives the windows, so the fixture sets it around each
// test. The about test links one form twice, and a scripted message interface answers for the
// user.
class GuideWindow : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the body can use Sales without
    // a null check; TearDown runs all the same.
    ASSERT_TRUE(SQLiteHome().Written) << SQLiteHome().Error.toStdString();
    Sales = Demo.OpenDatamart(SQLiteHome().Folder.path());
    ASSERT_NE(Sales, nullptr);
  }
  // The current guide object is kept outside the fixture and is reached through Demo, so it is
  // cleared here, before the fixture's members are destroyed.
  void TearDown() override { SetCurrentGuideObject(nullptr); }
  TSGuideObject* Measure(const QString& ACode) const {
    return static_cast<TSGuideObject*>(Sales->Library->Measures.FindByCode(ACode));
  }

  TSDemoSession Demo;
  TSDatamart* Sales = nullptr;
};

TEST_F(GuideWindow, EachObjectShowsTheRowsThatApplyToIt) {
  auto* tpl = static_cast<TSTemplate*>(Sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_TRUE(tpl && tpl->Theme);
  // Theme and template get different texts so that the cases can tell them apart: the template is
  // expected to show the theme's text, a line break and its own, the theme only the first. The
  // bold tags must come through unchanged.
  tpl->Theme->SetGuide(u"Le vendite del <b>tema</b>."_s);
  tpl->SetGuide(u"Per regione."_s);
  struct TSCase {
    TSGuideObject* Object;
    bool Expression;
    bool DataUpdate;
    QString Guide;
  };
  // Two measures are listed because the expression row depends on the object, not on its type:
  // MARGINE is calculated and shows it, IMPORTO does not.
  const std::vector<TSCase> cases = {
      {Measure(u"MARGINE"_s), true, false, {}},
      {Measure(u"IMPORTO"_s), false, false, {}},
      {tpl, false, true, u"Le vendite del <b>tema</b>.\nPer regione."_s},
      {tpl->Theme, false, true, u"Le vendite del <b>tema</b>."_s},
      {Sales, false, false, {}},
  };
  for (const TSCase& c : cases) {
    // Must precede the trace, which dereferences the object; it also stops the test when a
    // measure's lookup gave null.
    ASSERT_NE(c.Object, nullptr);
    SCOPED_TRACE(c.Object->GetCode().toStdString());
    // Link takes no argument and works on the current guide object, so this has to be set first.
    SetCurrentGuideObject(c.Object);
    TfrmGuide form;
    ASSERT_TRUE(form.Link());
    EXPECT_EQ(form.windowTitle(), u"Guida dizionario"_s);
    EXPECT_EQ(form.txtCode->Text, c.Object->GetCode());
    EXPECT_EQ(form.txtDescription->Text, c.Object->GetDescription());
    EXPECT_EQ(form.txtExpression->Visible, c.Expression);
    EXPECT_EQ(form.txtDataUpdateTimeFrame->Visible, c.DataUpdate);
    EXPECT_EQ(form.txtGuide->Text, c.Guide);
    if (c.Expression) {
      EXPECT_EQ(form.txtExpression->Text, u"[IMPORTO]-[COSTO]"_s);
    }
    if (c.DataUpdate) {
      EXPECT_FALSE(form.txtDataUpdateTimeFrame->Text.isEmpty());
    }
    // The guide takes what the other shown rows leave of the grid.
    form.resize(500, 400);
    form.show();
    // Called directly so that the row heights belong to the size just set, whenever the resize
    // event itself arrives.
    form.FormResize();
    int others = 0;
    for (const TSInspectorRow* row : form.iGuide->Model()->AllRows())
      if (row->Visible && row != form.txtGuide) others += form.iGuide->RowHeight(row);
    EXPECT_EQ(form.RowsHeight(), others);
    // With a viewport 380 high and other visible rows adding up to 120, the guide row must be 260
    // high.
    EXPECT_EQ(form.txtGuide->Height, form.iGuide->viewport()->height() - others);
    form.hide();
  }

  // Without a guide object nothing shows.
  SetCurrentGuideObject(nullptr);
  TfrmGuide form;
  EXPECT_FALSE(form.Link());
  EXPECT_EQ(form.Open(), TSModalResult::mrCancel);
  EXPECT_FALSE(form.isVisible());
}

class FullScreenWindow : public testing::Test {
 protected:
  // Showing a window uses the flag up, so it is set here whatever ran before, and again in the
  // destructor for whatever runs next.
  FullScreenWindow() { SetFullScreenHintPending(true); }
  ~FullScreenWindow() override { SetFullScreenHintPending(true); }
  // A window with an edit and a button, shown without its modal loop, within the wait
  // level its caller holds.
  struct TSShown {
    // Declared before Window, so it is constructed first and destroyed last: the window lives
    // entirely inside the wait level.
    TSWaitScope Wait{true};
    TfrmFullScreen Window;
    QLineEdit* Edit;
    QPushButton* Button;
    TSShown() {
      // The window is the parent of both controls and deletes them; the raw pointers are valid
      // only as long as it is.
      Edit = new QLineEdit(&Window);
      Button = new QPushButton(u"Ok"_s, &Window);
      Window.layout()->addWidget(Edit);
      Window.layout()->addWidget(Button);
      Window.show();
    }
  };
};

TEST_F(FullScreenWindow, EscLeavesUnlessAnEditHasTheFocus) {
  TSShown shown;
  shown.Window.activateWindow();
  // A widget gets the keyboard focus only in an active window, so without this wait the focus
  // check below could fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.Window));
  shown.Edit->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), shown.Edit);
  QTest::keyClick(shown.Edit, Qt::Key_Escape);
  EXPECT_TRUE(shown.Window.isVisible());
  shown.Button->setFocus();
  QApplication::processEvents();
  QTest::keyClick(shown.Button, Qt::Key_Escape);
  EXPECT_FALSE(shown.Window.isVisible());
  // Leaving with Esc counts as OK, not as a cancel.
  EXPECT_EQ(shown.Window.result(), TSModalResult::mrOk);
  // The hint went with the window.
  ASSERT_NE(shown.Window.FadeMessage(), nullptr);
  EXPECT_FALSE(shown.Window.FadeMessage()->isVisible());
}

TEST_F(FullScreenWindow, TheHintShowsOnceAndFadesIn110Steps) {
  {
    // The inner block destroys this window before the second is built, so only the flag can carry
    // over that the hint was shown.
    TSShown first;
    TfrmFadeMessage* hint = first.Window.FadeMessage();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->lblMessage->text(), u"Premere ESC per uscire dalla modalità a schermo intero"_s);
    EXPECT_EQ(hint->lblMessage->textFormat(), Qt::PlainText);
    // Three label heights high, a label height of margin on each side.
    const int h = hint->lblMessage->height();
    EXPECT_EQ(hint->height(), 3 * h);
    EXPECT_EQ(hint->width(), 2 * h + hint->lblMessage->width());
    // The hint must not take the activation, or Esc would no longer go to the full-screen window.
    EXPECT_TRUE(hint->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(hint->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(hint->tmrShow->isActive());
    EXPECT_FALSE(hint->tmrHide->isActive());
    EXPECT_EQ(hint->Opacity(), 220);

    // Stands in for the wait at full opacity: the show timer's handler starts the fading timer.
    hint->tmrShowTimer();
    EXPECT_TRUE(hint->tmrHide->isActive());
    int steps = 0;
    // Each step takes 2 off the opacity, so 220 reaches 0 after 110 steps. The limit of 1000 ends
    // the loop if the hint never hides.
    while (hint->isVisible() && steps < 1000) {
      hint->tmrHideTimer();
      ++steps;
    }
    EXPECT_EQ(steps, 110);
    EXPECT_EQ(hint->Opacity(), 0);
    EXPECT_FALSE(hint->tmrHide->isActive());
  }
  EXPECT_FALSE(FullScreenHintPending());
  TSShown second;
  EXPECT_EQ(second.Window.FadeMessage(), nullptr);
}

TEST(AboutWindow, ShowsTheReleaseAndOpensItsLinkOnlyWhenThereIsOne) {
  TSScriptedMessageUI ui;
  TfrmAbout form;
  // The release number holds three digits each for the second and third parts: 7001004 reads as 7,
  // 001, 004 and shows as 7.1.4, while the product line takes only the 7.
  form.Link({u"Ulmaro"_s, 7001004, u"2011-05-02"_s, {}});
  EXPECT_EQ(form.lblProduct->text(), u"Ulmaro 7"_s);
  EXPECT_EQ(form.lblRelease->text(), u"7.1.4"_s);
  EXPECT_EQ(form.lblPlatform->text(), u"64 bit"_s);
  EXPECT_TRUE(form.lblReleaseDate->text().contains(u"2011"_s));
  EXPECT_TRUE(form.lblInfo->text().isEmpty());
  // No empty "Informazioni:" line.
  const auto* rows = form.findChild<QFormLayout*>();
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(rows->isRowVisible(form.lblInfo));
  form.lblInfoClick();
  // Messages can be deferred, so they are drained before the list is checked; otherwise a late
  // dialog would go unnoticed.
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty());

  // A link asks before the desktop opens it.
  form.Link({u"Ulmaro"_s, 7001004, {}, u"https://example.org/ulmaro"_s});
  EXPECT_TRUE(form.lblReleaseDate->text().isEmpty());
  EXPECT_EQ(form.lblInfo->text(), u"https://example.org/ulmaro"_s);
  EXPECT_TRUE(rows->isRowVisible(form.lblInfo));
  EXPECT_EQ(form.lblInfo->palette().color(QPalette::WindowText), QColor(24, 87, 156));
  // The consent the desktop shell asks for, as the program installs it.
  TSLinkConfirmationUI consent;
  SetShellConfirmation(&consent);
  // Queued before the click, so that the question is answered with No and the link is not opened.
  ui.QueueAnswer(TSMsgAnswer::No);
  form.show();
  QTest::mouseClick(form.lblInfo, Qt::LeftButton);
  DrainDeferredMessages();
  // The installed pointer refers to a local object, so it is reset before that object goes out of
  // scope.
  SetShellConfirmation(nullptr);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"https://example.org/ulmaro"_s));

  // This program's: its own release, and a date when one was set.
  const TSAboutInfo program = ProgramAboutInfo();
  EXPECT_EQ(program.ProductName, u"Ulmaro"_s);
  EXPECT_EQ(program.Release, ProgramRelease());
}

}  // namespace
