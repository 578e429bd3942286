// The find window takes the keyboard when the user opens it, says how a part of a word is
// searched, and the messages of its search open in front of it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/responsesheetframe.h"
#include "designer/sheetfindform.h"
#include "gui/messagebox.h"

using namespace Qt::StringLiterals;

namespace {

TEST(SheetFindForm, OpeningGivesTheSearchTextTheKeyboard) {
  TfrmSheetFind find;
  find.cmbSearch->setEditText(u"Puglia"_s);
  find.Open();
  ASSERT_TRUE(find.isVisible());
  const auto inSearchText = [&](QWidget* AWidget) {
    return AWidget && (AWidget == find.cmbSearch || find.cmbSearch->isAncestorOf(AWidget));
  };
  EXPECT_TRUE(inSearchText(find.focusWidget()));
  EXPECT_EQ(find.cmbSearch->lineEdit()->selectedText(), u"Puglia"_s) << "a new text replaces the last one";
  EXPECT_TRUE(find.lblHint->text().contains(u"Pug%"_s));
  if (!QTest::qWaitForWindowActive(&find)) GTEST_SKIP() << "no active window on this platform";
  EXPECT_TRUE(inSearchText(QApplication::focusWidget()));

  // "Ricerca terminata." belongs to the window the user searches in.
  TSMsgBoxRequest request;
  request.Text = u"Ricerca terminata."_s;
  const TSMessageBoxDialog dialog = TSMessageBoxUI::BuildDialog(request);
  EXPECT_EQ(dialog.Box->parentWidget(), &find);
  find.close();
}

}  // namespace
