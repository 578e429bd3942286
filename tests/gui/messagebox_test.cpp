// The message dialog: its parts, its buttons' answers, the check box and Ctrl+C.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/messagebox.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace {

// Checks how a message request becomes a Qt message box and how the user's choice comes back.
// Tests of appearance build the dialog from a request and inspect it without running it modally.
// Tests of answers start a modal dialog after queuing a zero timer, which fires inside the
// dialog's event loop and clicks a button. Tests that install a message UI globally take it out
// again before their local object is destroyed. The last two tests cover the wait cursor and the
// question asked before a link is opened.
TSMsgBoxRequest Question() {
  TSMsgBoxRequest request;
  request.Caption = u"Tolvar Ulmaro"_s;
  request.Text = u"Salvare le modifiche?"_s;
  request.ExpandedText = u"Il documento è stato modificato."_s;
  request.VerificationText = u"Non chiedere più"_s;
  request.Icon = TSMsgFlag::IconQuestion;
  request.Buttons = {{u"&Sì"_s, TSMsgAnswer::Yes}, {u"&No"_s, TSMsgAnswer::No}, {u"Annulla"_s, TSMsgAnswer::Cancel}};
  return request;
}

TEST(MessageBox, ShowsEveryPartOfTheRequest) {
  const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(Question());
  const QMessageBox& box = *dialog.Box;
  EXPECT_EQ(box.windowTitle(), u"Tolvar Ulmaro"_s);
  EXPECT_EQ(box.text(), u"Salvare le modifiche?"_s);
  EXPECT_EQ(box.detailedText(), u"Il documento è stato modificato."_s);
  // A question request is shown with Qt's warning icon, not its question icon.
  EXPECT_EQ(box.icon(), QMessageBox::Warning);
  ASSERT_NE(dialog.CheckBox, nullptr);
  EXPECT_EQ(dialog.CheckBox->text(), u"Non chiedere più"_s);
  QStringList captions;
  // Answers pairs each button with its answer in the order of the request, and the captions keep
  // their "&" marks.
  for (const auto& [button, answer] : dialog.Answers) captions << button->text();
  EXPECT_EQ(captions, QStringList({u"&Sì"_s, u"&No"_s, u"Annulla"_s}));
}

TEST(MessageBox, PlainMessageHasNoDetailsAndNoCheckBox) {
  TSMsgBoxRequest request;
  request.Text = u"Fatto."_s;
  request.Icon = TSMsgFlag::IconInformation;
  request.Buttons = {{u"OK"_s, TSMsgAnswer::OK}};
  const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(request);
  EXPECT_TRUE(dialog.Box->detailedText().isEmpty());
  EXPECT_EQ(dialog.CheckBox, nullptr);
  EXPECT_EQ(dialog.Box->icon(), QMessageBox::Information);
}

// A short message leaves the window manager room for its whole caption in a bold title
// beside the title bar's icon and three buttons (about 120 pixels).
TEST(MessageBox, AShortMessageIsWideEnoughForItsCaption) {
  // The longer caption is far wider than the text "Fatto.", so a box sized by its text alone would
  // fail here.
  for (const QString& caption : {u"Tolvar Ulmaro"_s, u"Tolvar Ulmaro - Impostazioni di stampa predefinite"_s}) {
    SCOPED_TRACE(caption.toStdString());
    TSMsgBoxRequest request;
    request.Caption = caption;
    request.Text = u"Fatto."_s;
    request.Icon = TSMsgFlag::IconInformation;
    request.Buttons = {{u"OK"_s, TSMsgAnswer::OK}};
    const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(request);
    dialog.Box->show();
    QApplication::processEvents();
    // The caption is measured in a bold copy of the box's font, since bold text runs wider than
    // the regular face.
    QFont title = dialog.Box->font();
    title.setBold(true);
    EXPECT_GE(dialog.Box->width(), QFontMetrics(title).horizontalAdvance(caption) + 120);
    dialog.Box->hide();
  }
}

// A file name longer than the box is wide, which no line break can split, is shortened in
// its middle: the box shows both quotes and the words around them, nothing runs past its
// edge, and Ctrl+C still copies the whole name.
TEST(MessageBox, ALongFileNameIsShortenedInTheMiddleWithItsQuotes) {
  // 130 letters plus the 10 of the ending make 140 characters without a space, so word wrapping
  // finds nowhere to break.
  const QString name = QString(130, u'à') + u"-fine.sqry"_s;
  TSMsgBoxRequest request;
  request.Text = u"Nome file '"_s + name + u"' non valido."_s;
  request.Icon = TSMsgFlag::IconError;
  request.Buttons = {{u"OK"_s, TSMsgAnswer::OK}};
  const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(request);
  dialog.Box->show();
  QApplication::processEvents();
  const QString shown = dialog.Box->text();
  EXPECT_TRUE(shown.startsWith(u"Nome file 'ààà"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(u"-fine.sqry' non valido."_s)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u'…'));
  // This is the object name Qt gives to the label holding a message box's main text.
  auto* label = dialog.Box->findChild<QLabel*>(u"qt_msgbox_label"_s);
  ASSERT_NE(label, nullptr);
  const QFontMetrics metrics(label->font());
  // Lines may break at spaces, so it is enough that each single word fits the label's width.
  for (const QString& word : shown.split(u' '))
    EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString();
  // The clipboard text is made from the request, not from the shortened text in the box.
  EXPECT_EQ(TSMessageBoxUI::ClipboardText(request), request.Text);
  dialog.Box->hide();
}

TEST(MessageBox, ReturnsThePressedButtonAndTheCheckBox) {
  TSMessageBoxUI ui;
  // Each pair is a button position and whether to tick the check box: first "&No" unticked, then
  // "Annulla" ticked.
  const QList<QPair<int, bool>> presses = {{1, false}, {2, true}};
  for (const auto& [index, tick] : presses) {
    // ShowDialog blocks until the box closes, so the click must be queued beforehand. The lambda
    // takes its own copies of index and tick.
    QTimer::singleShot(0, [index = index, tick = tick] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      if (tick) box->checkBox()->setChecked(true);
      QList<QAbstractButton*> buttons;
      // Qt adds its details button with the action role, so this filter leaves the answer buttons.
      // They are found by caption because the box may order them differently from the request.
      for (QAbstractButton* b : box->buttons())
        if (b->text() != box->detailedText() && box->buttonRole(b) != QMessageBox::ActionRole) buttons << b;
      for (QAbstractButton* b : buttons)
        if ((index == 1 && b->text() == u"&No"_s) || (index == 2 && b->text() == u"Annulla"_s)) b->click();
    });
    const TSMsgBoxResult result = ui.ShowDialog(Question());
    EXPECT_EQ(result.Answer, index == 1 ? TSMsgAnswer::No : TSMsgAnswer::Cancel);
    // The tick comes back together with the answer, even when that answer is Cancel.
    EXPECT_EQ(result.Checked, tick);
  }
}

TEST(MessageBox, CtrlCCopiesTextAndDetails) {
  TSMessageBoxUI ui;
  SetMessageUI(&ui);
  const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(Question());
  dialog.Box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Box.get()));
  // An empty clipboard ensures that the text compared below comes from this key press.
  QApplication::clipboard()->clear();
  QTest::keyClick(dialog.Box.get(), Qt::Key_C, Qt::ControlModifier);
  SetMessageUI(nullptr);
  // Text and details are joined by a blank line; the window caption, the buttons and the check box
  // text are left out.
  EXPECT_EQ(QApplication::clipboard()->text(), u"Salvare le modifiche?\n\nIl documento è stato modificato."_s);
}

TEST(MessageBox, ServiceShowsItsDialogThroughTheBox) {
  TSMessageBoxUI ui;
  SetMessageUI(&ui);
  QTimer::singleShot(0, [] {
    // Clicking the default button also proves which one it is: with YesNo flags and no further
    // choice, the answer must be Yes.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->defaultButton()->click();
  });
  const int answer = ShowMessageBox(u"Continuare?"_s, {}, {}, TSMsgFlag::YesNo | TSMsgFlag::IconQuestion);
  SetMessageUI(nullptr);
  EXPECT_EQ(answer, TSMsgAnswer::Yes);
}

TEST(CursorUI, WaitCursorIsOneOverride) {
  TSOverrideCursorUI cursor;
  cursor.SetWaitCursor(true);
  // Qt stacks override cursors, and each needs its own restore. The second request must therefore
  // add nothing, or the single release below would leave a wait cursor in place.
  cursor.SetWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  cursor.SetWaitCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

namespace {

TEST(LinkConfirmation, OpensOnlyWhenTheUserSaysYes) {
  ulmaro::test::TSScriptedMessageUI ui;
  TSLinkConfirmationUI confirmation;
  // The answers are used in the order queued: No for the first link request, Yes for the second.
  ui.QueueAnswer(TSMsgAnswer::No);
  ui.QueueAnswer(TSMsgAnswer::Yes);
  const QUrl link(u"https://example.org/report?id=7"_s);
  EXPECT_FALSE(confirmation.ConfirmOpenLink(link));
  EXPECT_TRUE(confirmation.ConfirmOpenLink(link));
  // Two dialogs for the same link show that an earlier answer is not remembered; the user is asked
  // each time.
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(7190, {link.toDisplayString()}));
}

}  // namespace
