// Spin edits linked as from/to pairs, the colour dialog rules with the shared custom
// colours, and the font pickers.
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/formatsettings.h"
#include "gui/calendarpopup.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

// The event is sent, not posted, so the widget's focus handler has run by the time this returns,
// and the event can live on the stack. No real focus change or active window is needed.
void SendPickerFocus(QWidget& AWidget, QEvent::Type AType) {
  QFocusEvent event(AType, Qt::OtherFocusReason);
  QApplication::sendEvent(&AWidget, &event);
}

// A date's calendar names months and days in the language of the program's formats; a locale
// without formats of its own has those of English (UK).
TEST(CalendarPopupTest, TakesTheLanguageOfTheFormats) {
  const struct {
    int LocaleID;
    QLocale::Language Language;
    QLocale::Territory Territory;
  } cases[] = {
      {LocaleItalian, QLocale::Italian, QLocale::Italy},
      {LocaleEnglishUS, QLocale::English, QLocale::UnitedStates},
      {LocaleEnglishUK, QLocale::English, QLocale::UnitedKingdom},
      {1031, QLocale::English, QLocale::UnitedKingdom},  // German
      {0, QLocale::English, QLocale::UnitedKingdom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocaleID);
    TFormatSettings settings;
    // LocaleID is set by hand and the other fields keep their defaults, so the expected language
    // and territory must follow from the ID.
    settings.LocaleID = c.LocaleID;
    const QLocale locale = FormatSettingsLocale(settings);
    EXPECT_EQ(locale.language(), c.Language);
    EXPECT_EQ(locale.territory(), c.Territory);
  }
}

TEST(SpinEditTest, LinkedPairStaysOrdered) {
  TSSpinEdit from, to;
  // The arguments are minimum, maximum and value, so both edits start with the range 1 to 100.
  from.SetValues(1, 100, 10);
  to.SetValues(1, 100, 50);
  // The link is set from each side: from takes its upper bound from to, and to takes its lower
  // bound from from.
  from.SetUpperSpinEdit(&to);
  to.SetLowerSpinEdit(&from);
  to.InitValue(40);
  from.InitValue(20);
  // Filling the pair silently still moves the partners' bounds.
  EXPECT_EQ(from.maximum(), 40);
  EXPECT_EQ(to.minimum(), 20);
  // 70 is above from's maximum of 40, so from stops at 40. That lifts to's minimum to 40 as well:
  // the two values may meet but not cross.
  from.setValue(70);
  EXPECT_EQ(from.value(), 40);
  EXPECT_EQ(to.minimum(), 40);
  // Moving from back to 20 lowers to's minimum to 20, which is why the 5 on the next line ends as
  // 20.
  from.setValue(20);
  to.setValue(5);
  EXPECT_EQ(to.value(), 20);
  // With to at 30, from's maximum follows it up.
  to.setValue(30);
  EXPECT_EQ(from.maximum(), 30);
  {
    // A destroyed partner unlinks itself.
    auto partner = std::make_unique<TSSpinEdit>();
    // from keeps a plain pointer to the partner, which dies at the closing brace. The same
    // unlinking matters at the end of the test, where to is destroyed before from.
    from.SetLowerSpinEdit(partner.get());
  }
  EXPECT_EQ(from.LowerSpinEdit(), nullptr);
  // Setting a value consults the partners, so this would reach through a dangling pointer if the
  // link had stayed. 25 fits below to's 30.
  from.setValue(25);
}

TEST(SpinEditTest, SilentInitClampedReadsAndExit) {
  TSSpinEdit edit;
  edit.SetValues(0, 10, 5);
  // The spies are attached after SetValues, so the counts start with InitValue.
  QSignalSpy changed(&edit, &QDoubleSpinBox::valueChanged);
  QSignalSpy changeValue(&edit, &TSSpinEdit::ChangeValue);
  edit.InitValue(7);
  EXPECT_EQ(edit.value(), 7);
  EXPECT_EQ(changed.count(), 0);

  // The text goes straight into the inner line edit, past the range check. AsInteger must still
  // answer within 0 to 10: 25 reads as 10, and -4 as 0.
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("25"));
  EXPECT_EQ(edit.AsInteger(), 10);
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("-4"));
  EXPECT_EQ(edit.AsInteger(), 0);

  edit.findChild<QLineEdit*>()->selectAll();
  // A key press empties the field as a user would, leaving no number to read when the focus goes.
  QTest::keyClick(edit.findChild<QLineEdit*>(), Qt::Key_Backspace);
  SendPickerFocus(edit, QEvent::FocusOut);
  EXPECT_EQ(edit.value(), 0);
  EXPECT_EQ(changeValue.count(), 1);
  // Nothing was edited since the last exit, so a second focus loss must not report a change again.
  SendPickerFocus(edit, QEvent::FocusOut);
  EXPECT_EQ(changeValue.count(), 1);
}

// Replaces the modal colour dialog with a runner that answers at once, so the tests need no user.
// The runner and the saved custom colours are shared by the whole program, so both are reset
// around each test.
class ColorDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    CustomColors().clear();
    SetColorDialogRunner([this](QWidget*, TColor& AColor, TSCustomColorArray& ACustom) {
      // The colours are recorded before slot 0 is overwritten, so Given shows what the dialog was
      // started with.
      Given.append(ACustom);
      // Slot 0 changes even when the dialog is then refused, which lets a test see that a
      // cancelled edit is dropped.
      ACustom[0] = 0x123456;
      if (!Accept) return false;
      AColor = Choice;
      return true;
    });
  }
  void TearDown() override {
    // The runner captures this fixture, so it has to go before the fixture does.
    SetColorDialogRunner({});
    CustomColors().clear();
  }
  // One entry for each opening of the dialog, so its size also counts the openings.
  QList<TSCustomColorArray> Given;
  bool Accept = true;
  TColor Choice = 0x0000FF;
};

TEST_F(ColorDialogTest, FixedColoursAndTheirLines) {
  const TSCustomColorArray fixed = FixedCustomColors();
  EXPECT_EQ(fixed[0], 0x8080FF);
  EXPECT_EQ(fixed[7], 0x0000F4);
  EXPECT_EQ(fixed[15], 0x00FFFF);
  const QStringList lines = CustomColorsToLines(fixed);
  // Slot 0 is written as letter A and slot 15 as P, with the value padded to six hexadecimal
  // digits.
  EXPECT_EQ(lines.first(), QStringLiteral("ColorA=8080FF"));
  EXPECT_EQ(lines.last(), QStringLiteral("ColorP=00FFFF"));
  EXPECT_EQ(CustomColorsFromLines(lines), fixed);
  // Missing and unreadable lines give white.
  const TSCustomColorArray partial =
      CustomColorsFromLines({QStringLiteral("ColorB=00EC00"), QStringLiteral("ColorC=zz"), QStringLiteral("junk")});
  // The letter picks the slot, not the line's place in the list: ColorB comes first here but fills
  // slot 1.
  EXPECT_EQ(partial[0], 0xFFFFFF);
  EXPECT_EQ(partial[1], 0x00EC00);
  EXPECT_EQ(partial[2], 0xFFFFFF);
}

TEST_F(ColorDialogTest, ExecuteStartsFromTheFixedColoursAndKeepsThemOnlyOnOk) {
  TColor color = 0xFFFFFF;
  Accept = false;
  EXPECT_FALSE(ExecuteColorDialog(color));
  EXPECT_EQ(color, 0xFFFFFF);
  EXPECT_TRUE(CustomColors().isEmpty());

  Accept = true;
  // The saved list is filled with other colours first, so that the check of Given[1] shows
  // ExecuteColorDialog starting from the fixed ones regardless.
  CustomColors() = CustomColorsToLines(TSCustomColorArray{});
  EXPECT_TRUE(ExecuteColorDialog(color));
  EXPECT_EQ(color, Choice);
  ASSERT_EQ(Given.size(), 2);
  EXPECT_EQ(Given[1], FixedCustomColors());
  // What is saved is the array as the dialog left it: slot 0 from the runner, the rest still the
  // fixed colours.
  EXPECT_EQ(CustomColors().first(), QStringLiteral("ColorA=123456"));
  EXPECT_EQ(CustomColors()[1], QStringLiteral("ColorB=00EC00"));
}

TEST_F(ColorDialogTest, PickerUsesTheSharedColoursAndReportsRealChanges) {
  TSColorPicker picker;
  EXPECT_EQ(picker.SelectedColor(), 0xFFFFFF);
  int changes = 0;
  picker.OnChange = [&] { ++changes; };
  picker.click();
  // No saved colours: the dialog's defaults (white).
  ASSERT_EQ(Given.size(), 1);
  EXPECT_EQ(Given[0][5], 0xFFFFFF);
  EXPECT_EQ(picker.SelectedColor(), Choice);
  EXPECT_EQ(changes, 1);

  TColor color = 0;
  // This saves the fixed colours with slot 0 changed. The picker's next opening must start from
  // that saved list, unlike ExecuteColorDialog itself.
  ASSERT_TRUE(ExecuteColorDialog(color));
  picker.click();  // the same colour again
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(Given.size(), 3);
  EXPECT_EQ(Given[2][1], 0x00EC00);
  EXPECT_EQ(Given[2][0], 0x123456);

  // A colour set from code does not call OnChange.
  picker.SetSelectedColor(0x00FF00);
  EXPECT_EQ(changes, 1);
  Accept = false;
  // Space opens the dialog just as a click does. The refusal leaves the picker's colour alone.
  QTest::keyClick(&picker, Qt::Key_Space);
  EXPECT_EQ(Given.size(), 4);
  EXPECT_EQ(picker.SelectedColor(), 0x00FF00);
  picker.setEnabled(false);
  picker.click();
  EXPECT_EQ(Given.size(), 4);
}

TEST(FontComboTest, StyleItemsAndName) {
  TSFontStyleComboBox styles;
  ASSERT_EQ(styles.count(), 4);
  EXPECT_EQ(styles.itemText(0), QStringLiteral("Normale"));
  EXPECT_EQ(styles.itemText(3), QStringLiteral("Grassetto Corsivo"));
  // The four items cover bold and italic alone, so the underline is lost when the style is read
  // back.
  styles.SetFontStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  EXPECT_EQ(styles.currentText(), QStringLiteral("Grassetto"));
  EXPECT_EQ(styles.FontStyle(), TFontStyles{TFontStyle::fsBold});
  styles.setCurrentIndex(1);
  EXPECT_EQ(styles.FontStyle(), TFontStyles{TFontStyle::fsItalic});
  styles.Init({TFontStyle::fsBold, TFontStyle::fsItalic});
  EXPECT_EQ(styles.currentIndex(), 3);

  TSFontNameComboBox names;
  EXPECT_EQ(names.maxVisibleItems(), 16);
  const QString missing = QStringLiteral("Nessun Font Così");
  // The name must be absent from the list, or the next lines would not test an unknown font.
  ASSERT_EQ(names.findText(missing), -1);
  names.SetFontName(missing);
  EXPECT_EQ(names.currentText(), missing);
  EXPECT_EQ(names.FontName(), missing);
  // The fonts installed differ between machines, so picking from the list is tested when there is
  // something to pick.
  if (names.count() > 1) {
    names.setCurrentIndex(0);
    EXPECT_EQ(names.FontName(), names.itemText(0));
  }
}

TEST(FontComboTest, OwnerDrawnListIsAsLongAsItsItems) {
  TSOwnerDrawComboBox combo;
  combo.setMaxVisibleItems(8);
  combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  combo.OnMeasureItem = [](int) { return 20; };
  EXPECT_EQ(combo.VisibleItemCount(), 3);
  // Three items of 20 pixels, plus 2 more pixels: 62.
  EXPECT_EQ(combo.DropDownListHeight(), 62);
  for (int i = 0; i < 10; ++i) combo.addItem(QString::number(i));
  // 13 items are now capped by the limit of 8, while an empty list below still counts as one row.
  EXPECT_EQ(combo.VisibleItemCount(), 8);
  combo.clear();
  EXPECT_EQ(combo.VisibleItemCount(), 1);
}

TEST(FontComboTest, OwnerDrawnItemsPaintThemselvesInTheBoxAndTheList) {
  TSOwnerDrawComboBox combo;
  combo.addItems({QStringLiteral("red"), QStringLiteral("blue")});
  QList<std::pair<int, bool>> calls;
  combo.OnDrawItem = [&](QPainter& APainter, int AIndex, const QRect& ARect, bool AInList) {
    calls.append({AIndex, AInList});
    APainter.fillRect(ARect, AIndex == 0 ? Qt::red : Qt::blue);
  };
  const QImage item = combo.ItemImage(1, QSize(30, 10));
  EXPECT_EQ(item.pixelColor(15, 5), QColor(Qt::blue));
  EXPECT_EQ(calls, (QList<std::pair<int, bool>>{{1, true}}));
  // The closed box paints the current item inside its edit field.
  combo.resize(120, 28);
  combo.setCurrentIndex(0);
  // Earlier calls are dropped so that the list holds just those made by the grab.
  calls.clear();
  const QImage box = combo.grab().toImage();
  EXPECT_EQ(calls, (QList<std::pair<int, bool>>{{0, false}}));
  // A quarter of the way along and halfway down lies inside the edit field, clear of the drop-down
  // arrow.
  EXPECT_EQ(box.pixelColor(box.width() / 4, box.height() / 2), QColor(Qt::red));
  // The drop-down list's items are measured and drawn by the same handlers.
  combo.OnMeasureItem = [](int) { return 17; };
  QStyleOptionViewItem option;
  EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(1, 0)).height(), 17);
}

}  // namespace
}  // namespace ulmaro::test
