// The number edit as the user types into it: key filtering, parsing on every change,
// range clamping, the range messages, and what leaving the edit does to its text.
#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/numberedit.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// sendEvent delivers synchronously, so the edit's focus handlers have already run when this
// returns. It needs no shown or active window, and the application's own focus widget stays as it
// was.
void SendFocus(QWidget& AWidget, QEvent::Type AType) {
  QFocusEvent event(AType, Qt::OtherFocusReason);
  QApplication::sendEvent(&AWidget, &event);
}

// One row per typing session. The text is checked twice because some corrections wait for the
// focus to leave: with a minimum of 10, a typed "5" still shows "5" and turns into "10" on exit.
struct NumberEditCase {
  const char* Name;
  TEditTypes Type;
  // Rows with Check false leave both at 0, and these limits are then ignored: "12" stays 12. The
  // limits of the integer type itself still apply, as the row with 2147483648 shows.
  double Min, Max;
  bool Check, Negative;
  int Precision, LengthAlign;
  const char* Preset;  // text set by the program before typing, "" for none
  const char* Keys;    // typed after the focus arrived
  const char* Shown;   // text while focused
  const char* Left;    // text after the focus left
  qint32 Integer;  // values after the focus left
  double Float;
  int Messages;  // range messages shown
};

// The decimal separator of the program's default locale is a comma.
const NumberEditCase Cases[] = {
    {"minus typed last", TEditTypes::etInteger, 0, 0, false, true, 0, 0, "", "12-", "12-", "-12", -12, -12, 0},
    {"minus refused without negatives", TEditTypes::etInteger, 0, 0, false, false, 0, 0, "", "1-2", "12", "12", 12, 12, 0},
    {"second minus refused", TEditTypes::etInteger, 0, 0, false, true, 0, 0, "", "-1-2", "-12", "-12", -12, -12, 0},
    {"letters refused", TEditTypes::etInteger, 0, 0, false, false, 0, 0, "", "4a2", "42", "42", 42, 42, 0},
    {"integer beyond the range", TEditTypes::etInteger, 0, 0, false, false, 0, 0, "", "2147483648", "2147483648",
     "2147483648", 0, 0, 1},
    {"full stop becomes the separator", TEditTypes::etFloat, 0, 0, false, false, 0, 0, "", "3.1", "3,1", "3,1", 3,
     3.1, 0},
    {"second separator refused", TEditTypes::etFloat, 0, 0, false, false, 0, 0, "", "3,.,1", "3,1", "3,1", 3, 3.1, 0},
    {"decimals padded on exit", TEditTypes::etFloat, 0, 0, false, false, 2, 0, "", "3", "3", "3,00", 3, 3, 0},
    {"decimals cut on exit", TEditTypes::etFloat, 0, 0, false, false, 2, 0, "", "3,14159", "3,14159", "3,14", 3,
     3.14, 0},
    {"above the maximum clamps at once", TEditTypes::etInteger, 10, 20, true, false, 0, 0, "", "25", "20", "20", 20,
     20, 0},
    {"below the minimum clamps on exit", TEditTypes::etInteger, 10, 20, true, false, 0, 0, "", "5", "5", "10", 10, 10,
     0},
    {"the integer part is clamped", TEditTypes::etFloat, 0, 10.5, true, false, 0, 0, "", "10,7", "10", "10", 10, 10,
     0},
    {"a wider value clamps to the maximum", TEditTypes::etFloat, 0, 10.5, true, false, 0, 0, "11,7", "", "10,5",
     "10,5", 10, 10.5, 0},
    {"leading zeros on exit", TEditTypes::etInteger, 0, 0, false, false, 0, 4, "", "42", "42", "0042", 42, 42, 0},
    {"a decimal in an integer edit", TEditTypes::etInteger, 0, 0, false, false, 0, 0, "1,5", "", "1,5", "1,5", 0, 0,
     1},
    {"pasted signs and blanks cleaned", TEditTypes::etFloat, 0, 0, false, true, 0, 0, "+ 2,5", "", "2,5", "2,5", 2,
     2.5, 0},
};

class NumberEditCaseTest : public testing::TestWithParam<NumberEditCase> {};

TEST_P(NumberEditCaseTest, TypesAndLeaves) {
  const NumberEditCase& c = GetParam();
  // Declared before the edit so that it outlives it. It collects the range messages in Dialogs,
  // where the test counts them.
  TSScriptedMessageUI ui;
  TSNumberEdit edit;
  edit.EditType = c.Type;
  edit.ValueMin = c.Min;
  edit.ValueMax = c.Max;
  edit.CheckMaxMin = c.Check;
  edit.AllowNegative = c.Negative;
  edit.EditPrecision = c.Precision;
  edit.EditLengthAlign = c.LengthAlign;
  SendFocus(edit, QEvent::FocusIn);
  // A preset arrives whole, in a single change, and does not pass the key filter. Typed keys are
  // parsed after each character, so "11,7" could not reach the edit in one piece that way.
  if (*c.Preset) edit.setText(QString::fromUtf8(c.Preset));
  QTest::keyClicks(&edit, QString::fromUtf8(c.Keys));
  // Must be read before FocusOut, which may rewrite the text: with precision 2, "3,14159" is still
  // complete here and becomes "3,14" below.
  EXPECT_EQ(edit.text(), QString::fromUtf8(c.Shown));
  SendFocus(edit, QEvent::FocusOut);
  EXPECT_EQ(edit.text(), QString::fromUtf8(c.Left));
  EXPECT_EQ(edit.ValueInteger, c.Integer);
  EXPECT_DOUBLE_EQ(edit.ValueFloat, c.Float);
  EXPECT_EQ(ui.Dialogs.size(), c.Messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberEditCaseTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<NumberEditCase>& AInfo) {
                           std::string name = AInfo.param.Name;
                           // GoogleTest accepts only letters, digits and underscores in
                           // parameterized names, and they must be unique, so two rows may not
                           // differ in punctuation alone. "minus typed last" becomes
                           // "minus_typed_last". The cast is needed because isalnum is undefined
                           // for negative char values.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(NumberEditTest, RangeMessagesGoThroughTheMessageService) {
  TSScriptedMessageUI ui;
  TSNumberEdit edit;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  // One more than the largest qint32, 2147483647, so the text is a whole number that the integer
  // value cannot hold.
  edit.setText(QStringLiteral("2147483648"));
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, QStringLiteral("Range Max. : -2147483647 <-> 2147483647"));
  // The number did not fit, yet OnChange was raised once: a range message does not suppress the
  // notification.
  EXPECT_EQ(changes, 1);
  // A conversion failure shows the long text, zeroes both values and still reports the change.
  edit.CheckMaxMin = false;
  // A value other than zero, so that the 0 expected below must come from the failed conversion and
  // cannot be left over from the first one.
  edit.ValueInteger = 5;
  edit.setText(QStringLiteral("1,5"));
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[1].Text,
            QStringLiteral("Range Max. :\n - Integer : -2147483647 <-> 2147483647\n - Float   : 5.0e-324 <-> 1.7e+308"));
  EXPECT_EQ(edit.ValueInteger, 0);
  EXPECT_EQ(changes, 2);
}

// A minus alone is not a number yet, so it stays in the text without raising OnChange. The digit
// completes it, and "-4" is reported as a single change.
TEST(NumberEditTest, LoneMinusRaisesNoChange) {
  TSNumberEdit edit;
  edit.AllowNegative = true;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  QTest::keyClicks(&edit, QStringLiteral("-"));
  EXPECT_EQ(edit.text(), QStringLiteral("-"));
  EXPECT_EQ(changes, 0);
  QTest::keyClicks(&edit, QStringLiteral("4"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.ValueInteger, -4);
}

TEST(NumberEditTest, MinusDroppedInTextEditsToo) {
  TSNumberEdit edit;
  edit.EditType = TEditTypes::etString;
  // AllowNegative has not been set here, so this half also pins its default: the minus is filtered
  // out even though the edit holds text.
  QTest::keyClicks(&edit, QStringLiteral("a-b"));
  EXPECT_EQ(edit.text(), QStringLiteral("ab"));
  edit.AllowNegative = true;
  edit.FirstCharUpper = true;
  edit.clear();
  // With negatives allowed the minus stays, even in the middle of the text. Capitals are given to
  // the first letter and to the one after the bracket, but not to the one after the minus: "est"
  // stays small.
  QTest::keyClicks(&edit, QStringLiteral("via (roma-est"));
  EXPECT_EQ(edit.text(), QStringLiteral("Via (Roma-est"));
}

TEST(NumberEditTest, EscapeRestoresTheTextAtEnter) {
  TSNumberEdit edit;
  edit.CheckMaxMin = false;
  edit.SetInteger(7);
  // Entering is the moment the text to restore is remembered, so the 7 must be set before it.
  // Escape then brings back both the text and ValueInteger.
  SendFocus(edit, QEvent::FocusIn);
  QTest::keyClicks(&edit, QStringLiteral("8"));
  EXPECT_EQ(edit.text(), QStringLiteral("78"));
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
  EXPECT_EQ(edit.ValueInteger, 7);
}

TEST(NumberEditTest, SilentSettersAndBoundVariables) {
  TSNumberEdit edit;
  edit.CheckMaxMin = false;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  edit.SetValue(QVariant(42));
  EXPECT_EQ(edit.text(), QStringLiteral("42"));
  EXPECT_EQ(edit.ValueInteger, 42);
  // A null QVariant empties the text instead of writing a 0. The change count is read after both
  // calls, so it covers the filling and the emptying.
  edit.SetValue(QVariant());
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_EQ(changes, 0);

  qint32 port = 5432;
  edit.BindInteger(&port);
  // The bound variable is read on entering: the text becomes 5432 without any setter call. By the
  // time the focus has left, the typed number is in the variable.
  SendFocus(edit, QEvent::FocusIn);
  EXPECT_EQ(edit.text(), QStringLiteral("5432"));
  // Without the selection the new digits would be added to the old ones instead of replacing them.
  edit.selectAll();
  QTest::keyClicks(&edit, QStringLiteral("3306"));
  SendFocus(edit, QEvent::FocusOut);
  EXPECT_EQ(port, 3306);

  TSNumberEdit decimal;
  decimal.EditType = TEditTypes::etFloat;
  decimal.CheckMaxMin = false;
  double threshold = 2.5;
  decimal.BindFloat(&threshold);
  SendFocus(decimal, QEvent::FocusIn);
  EXPECT_EQ(decimal.text(), QStringLiteral("2,5"));
  EXPECT_EQ(decimal.maxLength(), 16);
  // The key is appended to "2,5", which gives "2,55" and so 2.55 in the bound variable.
  QTest::keyClicks(&decimal, QStringLiteral("5"));
  SendFocus(decimal, QEvent::FocusOut);
  EXPECT_DOUBLE_EQ(threshold, 2.55);
}

TEST(NumberEditTest, FocusColoursAndWidth) {
  TSNumberEdit edit;
  edit.resize(60, 20);
  // The low byte is red: 0x00FFFF has blue 00, green FF and red FF. Read as red-green-blue it
  // would be cyan, and the palette check below would fail.
  edit.ColorOnFocus = 0x00FFFF;  // yellow, stored blue-green-red
  edit.WidthOnFocus = 120;
  SendFocus(edit, QEvent::FocusIn);
  EXPECT_EQ(edit.width(), 120);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 0));
  SendFocus(edit, QEvent::FocusOut);
  // Leaving must restore the width from before the focus, 60, and not keep the 120 set for it.
  EXPECT_EQ(edit.width(), 60);
  EXPECT_NE(edit.palette().color(QPalette::Base), QColor(255, 255, 0));
}

}  // namespace
}  // namespace ulmaro::test
