// Shared menus: the edit menu's rules per control, menus that prepare themselves, and
// accelerator letters.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/menus.h"

using namespace Qt::StringLiterals;

namespace {

struct TSAcceleratorCase {
  int Locale;
  QStringList Captions;
  QStringList Expected;
};

TEST(Accelerators, CaptionsGetFreeLetters) {
  const TSAcceleratorCase cases[] = {
      // In link order, each its first free letter; a taken accelerator stays.
      {1040, {u"Alfa"_s, u"Beta"_s, u"&Gamma"_s}, {u"&Alfa"_s, u"&Beta"_s, u"&Gamma"_s}},
      // The second "&A" loses its mark and gets another letter.
      {1040, {u"&Alfa"_s, u"&Anna"_s}, {u"&Alfa"_s, u"A&nna"_s}},
      // A trailing "&" is dropped; "&" before a non-letter is left alone.
      {1040, {u"Uno&"_s, u"&1 Due"_s}, {u"&Uno"_s, u"&1 Due"_s}},
      // Not all can be served in order: letters in the locale's order go to the
      // shortest caption containing them (Italian order ends ...A, E).
      {1040, {u"aa"_s, u"a"_s, u"ab"_s}, {u"aa"_s, u"&a"_s, u"a&b"_s}},
      {1033, {u"aa"_s, u"a"_s, u"ab"_s}, {u"aa"_s, u"&a"_s, u"a&b"_s}},
      {1040, {}, {}},
  };
  for (const TSAcceleratorCase& c : cases)
    EXPECT_EQ(AssignAcceleratorCaptions(c.Captions, c.Locale), c.Expected) << c.Captions.join(u',').toStdString();
}

TEST(Accelerators, MenuItemsTakeTheirCaptions) {
  QMenu menu;
  menu.addAction(u"Apri"_s);
  menu.addSeparator();
  menu.addAction(u"Annulla"_s);
  AssignAccelerators(&menu, 1040);
  QStringList captions;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) captions << a->text();
  EXPECT_EQ(captions, QStringList({u"&Apri"_s, u"A&nnulla"_s}));
}

class EditMenu : public testing::Test {
 protected:
  void SetUp() override {
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
    QApplication::clipboard()->setText(u"pasted"_s);
  }
  void TearDown() override { FreeMenus(); }
  QMenu* Shown = nullptr;
  bool Handled = false;
};

TEST_F(EditMenu, PasswordOffersPasteOnly) {
  QLineEdit edit(u"secret"_s);
  edit.setEchoMode(QLineEdit::Password);
  edit.selectAll();
  Menus().CustomEditContextPopup(&edit, {}, Handled);
  TfrmMenus& m = Menus();
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Shown, m.pmStandardEdit);
  EXPECT_FALSE(m.mniCopy->isEnabled());
  EXPECT_FALSE(m.mniCut->isEnabled());
  EXPECT_FALSE(m.mniDelete->isEnabled());
  EXPECT_TRUE(m.mniPaste->isEnabled());
  EXPECT_FALSE(m.mniRedo->isVisible());
}

TEST_F(EditMenu, ReadOnlyWithSelectionOffersCopyOnly) {
  QLineEdit edit(u"text"_s);
  edit.setReadOnly(true);
  edit.selectAll();
  Menus().CustomEditContextPopup(&edit, {}, Handled);
  TfrmMenus& m = Menus();
  EXPECT_TRUE(m.mniCopy->isEnabled());
  EXPECT_FALSE(m.mniCut->isEnabled());
  EXPECT_FALSE(m.mniDelete->isEnabled());
  EXPECT_FALSE(m.mniPaste->isEnabled());
}

TEST_F(EditMenu, DropDownListShowsNoMenuButIsHandled) {
  QComboBox combo;
  combo.addItem(u"uno"_s);
  Menus().CustomEditContextPopup(&combo, {}, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Shown, nullptr);
}

TEST_F(EditMenu, OtherControlsKeepTheirOwnMenu) {
  QWidget plain;
  Menus().CustomEditContextPopup(&plain, {}, Handled);
  EXPECT_FALSE(Handled);
  EXPECT_EQ(Shown, nullptr);
}

TEST_F(EditMenu, DeleteAndSelectAllActOnTheEdit) {
  QLineEdit edit(u"abcdef"_s);
  edit.setSelection(1, 2);
  Menus().CustomEditContextPopup(&edit, {}, Handled);
  Menus().mniDelete->trigger();
  EXPECT_EQ(edit.text(), u"adef"_s);
  Menus().mniSelectAll->trigger();
  EXPECT_EQ(edit.selectedText(), u"adef"_s);
}

TEST_F(EditMenu, MenuWhoseItemsAreAllHiddenIsNotShownAndPreparedOnce) {
  QMenu menu;
  QAction* only = menu.addAction(u"Solo"_s);
  int prepared = 0;
  Menus().SetOnPopup(&menu, [&] {
    ++prepared;
    only->setVisible(false);
  });
  QWidget control;
  Menus().PopupBarMenu(&control, &menu);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Shown, nullptr);
}

TEST(BarItems, VisibilityFollowsTheSubMenuAndToolbars) {
  QMenu sub;
  QAction* child = sub.addAction(u"Figlio"_s);
  QAction* parent = sub.menuAction();
  child->setVisible(false);
  EXPECT_FALSE(HasVisibleItemLinks(parent));
  SetBarItemVisible(parent, true, false);
  EXPECT_FALSE(parent->isVisible());
  child->setVisible(true);
  SetBarItemEnabled(parent, false, true);
  EXPECT_TRUE(parent->isVisible());
  EXPECT_FALSE(parent->isEnabled());
  SetMultiChoice(&sub, true);
  EXPECT_TRUE(IsMultiChoice(&sub));
  SetMultiChoice(&sub, false);
  EXPECT_FALSE(IsMultiChoice(&sub));
}

// A multi-choice menu ticks its items by keys as by clicks and stays open for the next tick:
// Space and Return tick the current item, its letter the item; a command item still runs
// and closes the menu.
TEST(BarItems, AMultiChoiceMenuTicksByKeysAndStaysOpen) {
  QWidget window;
  window.setGeometry(0, 0, 300, 200);
  window.show();
  QMenu menu(&window);
  QAction* first = menu.addAction(u"&Prima"_s);
  QAction* second = menu.addAction(u"&Seconda"_s);
  for (QAction* item : {first, second}) item->setCheckable(true);
  SetMultiChoice(&menu, true);
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  menu.setActiveAction(first);
  QTest::keyClick(&menu, Qt::Key_Space);
  EXPECT_TRUE(first->isChecked()) << "Space";
  EXPECT_TRUE(menu.isVisible()) << "Space";
  QTest::keyClick(&menu, Qt::Key_Return);
  EXPECT_FALSE(first->isChecked()) << "Return";
  EXPECT_TRUE(menu.isVisible()) << "Return";
  QTest::keyClick(&menu, Qt::Key_S);
  EXPECT_TRUE(second->isChecked()) << "the letter";
  EXPECT_TRUE(menu.isVisible()) << "the letter";
  EXPECT_EQ(menu.activeAction(), second);
  EXPECT_FALSE(first->isChecked());
  menu.hide();
}

}  // namespace
