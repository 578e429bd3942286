// The button edit's button: where it sits, what it raises, and the password reveal that
// must never let the text out of the edit.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "gui/buttonedit.h"

namespace ulmaro::test {
namespace {

TEST(ButtonEditTest, ButtonSitsInsideTheBorderAtTheReadingEnd) {
  TSButtonEdit edit;
  edit.resize(200, 24);
  edit.show();
  // A single border takes 2 pixels on each side: the square is 4 pixels less than the height.
  EXPECT_EQ(edit.GetButtonRect(), QRect(178, 2, 20, 20));
  EXPECT_EQ(edit.Button()->geometry(), edit.GetButtonRect());
  EXPECT_GE(edit.textMargins().right(), 20);

  edit.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(edit.GetButtonRect(), QRect(2, 2, 20, 20));
  EXPECT_EQ(edit.Button()->geometry().left(), 2);
  EXPECT_GE(edit.textMargins().left(), 20);
  EXPECT_EQ(edit.textMargins().right(), 0);
}

TEST(ButtonEditTest, ClickAndF4RaiseTheAction) {
  TSButtonEdit edit;
  edit.resize(200, 24);
  edit.show();
  int clicks = 0;
  edit.OnButtonClick = [&] { ++clicks; };
  EXPECT_EQ(edit.Button()->text(), QStringLiteral("..."));
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(&edit, Qt::Key_F4);
  EXPECT_EQ(clicks, 2);
  // Pressed on the button, released outside it: no click.
  QTest::mousePress(edit.Button(), Qt::LeftButton);
  QTest::mouseRelease(edit.Button(), Qt::LeftButton, {}, QPoint(-50, 5));
  EXPECT_EQ(clicks, 2);
}

TEST(ButtonEditTest, PasswordRevealStaysOnScreen) {
  QApplication::clipboard()->clear();
  TSButtonEdit edit;
  edit.setEchoMode(QLineEdit::Password);
  edit.resize(200, 24);
  edit.show();
  int clicks = 0;
  edit.OnButtonClick = [&] { ++clicks; };
  edit.setText(QStringLiteral("s3greto"));
  ASSERT_TRUE(edit.IsPassword());
  EXPECT_EQ(edit.Button()->text(), QStringLiteral("?"));

  QTest::mousePress(edit.Button(), Qt::LeftButton);
  EXPECT_TRUE(edit.ShowsPassword());
  // While shown, the edit is still a password edit: copying and the displayed text stay masked.
  EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
  edit.selectAll();
  edit.copy();
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_NE(edit.displayText(), edit.text());
  // The plain text is on screen only while the button is held.
  const QImage shown = edit.grab().toImage();
  QTest::mouseRelease(edit.Button(), Qt::LeftButton);
  EXPECT_FALSE(edit.ShowsPassword());
  EXPECT_NE(edit.grab().toImage(), shown);
  EXPECT_EQ(clicks, 0);

  // Losing the focus hides it as well.
  QTest::mousePress(edit.Button(), Qt::LeftButton);
  ASSERT_TRUE(edit.ShowsPassword());
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &out);
  EXPECT_FALSE(edit.ShowsPassword());
  QTest::mouseRelease(edit.Button(), Qt::LeftButton);
  QTest::keyClick(&edit, Qt::Key_F4);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace ulmaro::test
