// The find window takes the keyboard when the user opens it, says how a part of a word is
// searched, and the messages of its search open in front of it; what the user types is
// searched as typed, whatever its history holds.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/responsesheetframe.h"
#include "designer/sheetfindform.h"
#include "designer/sheetsearch.h"
#include "gui/messagebox.h"
#include "query/level.h"
#include "responsesheetframefixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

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

// With "Maiuscole/minuscole" ticked, a text typed after an earlier search is searched as
// typed, Return or Ok: the history never completes it nor puts an entry that differs in case
// in its place. "Toscana" and "Lazio" are regions of the demo; "Tos" is no whole word.
TEST(SheetFindForm, TheTextIsSearchedAsTypedWhateverTheHistoryHolds) {
  TSResponseSheetFrameFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  f.Frame->LinkResponseSheetTools(false);
  const auto free = qScopeGuard([] { FreeSheetFind(); });
  TfrmSheetFind& find = SheetFind();
  find.Open();
  find.cbCaseSensitive->setChecked(true);
  // The user types into the field, which has the keyboard.
  QApplication::setActiveWindow(&find);
  find.cmbSearch->setFocus();
  ASSERT_TRUE(find.cmbSearch->hasFocus());
  const QString ended = u"Ricerca terminata."_s;
  const auto search = [&](const QString& AText, bool AReturn) {
    find.cmbSearch->clearEditText();
    QTest::keyClicks(find.cmbSearch, AText);
    if (AReturn)
      QTest::keyClick(find.cmbSearch, Qt::Key_Return);
    else
      find.pbOk->click();
  };
  // The name of the region row the search stands on.
  const auto foundRegion = [&] {
    TSGridLevel* region = f.Frame->GridLevel(f.Sheet().RootRowLevel->RightLevel->Id);
    region->Level->GotoRow(region->FocusedRowIndex, true, false);
    return SearchColumnTexts(*region->Level);
  };
  const struct {
    const char* Earlier;
    const char* Typed;
    bool Found;
  } cases[] = {
      {"toscana", "Toscana", true}, {"toscana", "TOSCANA", false}, {"Lazio", "lazio", false},
      {"Lazio", "Lazio", true},     {"Toscana", "Tos", false},
  };
  for (const bool byReturn : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Earlier << " then " << c.Typed << (byReturn ? " Return" : " Ok"));
      const QString typed = QString::fromLatin1(c.Typed);
      find.cmbSearch->clear();
      search(QString::fromLatin1(c.Earlier), byReturn);
      f.Ui.TakeShownTexts();
      search(typed, byReturn);
      EXPECT_EQ(find.cmbSearch->currentText(), typed);
      EXPECT_EQ(find.cmbSearch->itemText(0), typed);
      EXPECT_EQ(f.Ui.TakeShownTexts(), c.Found ? QStringList{} : QStringList{ended});
      if (c.Found) EXPECT_TRUE(foundRegion().contains(typed)) << foundRegion().join(u'|').toStdString();
    }
}

}  // namespace
