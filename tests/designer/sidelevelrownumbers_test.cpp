// The row numbers of levels put side by side in the main window, as the user does it: F9,
// the level's menu in the control panel, "Affianca a livello superiore", "Conferma", then
// Ctrl+End in the sheet; every number shown reads in full, those past 99 too.
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "designer/controlpanel.h"
#include "gui/barmanager.h"
#include "designer/querynode.h"
#include "designer/responseframe.h"
#include "designer/sheetframe.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "shell/pellam.h"
#include "support/windowsystem.h"
#include "amountcell.h"
#include "querywindowfixture.h"

using namespace ulmaro::test;

namespace {

// Regions, provinces and customers of 2011: 20 regions, 51 provinces, hundreds of customers.
void SideLevelRowNumbersAuthor(TSQueryFile& AFile) {
  TSLibrary& library = *AFile.GetDatamart()->Library;
  TSRequest& request = *AFile.GetQuery()->Request;
  // The provinces are among the template's extended entities.
  request.Options.Include(TSRequestOption::roExtendedMode);
  for (const char* code : {"PROVINCIA", "CLIENTE"})
    request.LevelEntities.Add(library.Dimensions.FindByCode(QLatin1String(code)));
}

class SideLevelRowNumbers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    Main->ShowCustomForm(F.Window, false, {}, Qt::WindowNoState);
    Main->show();
    Main->resize(1400, 900);
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Main->mdiArea->setActiveSubWindow(F.Window);
    Main->Command(QStringLiteral("mniViewPage"))->trigger();
    ASSERT_EQ(F.Frame().PageMode(), TSPageMode::pmView) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
    Main->Command(QStringLiteral("mniSheetShowRowNumbers"))->trigger();
    Main->UpdateBar();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    FreeControlPanel();
    // The window goes before the main window that lists it.
    delete std::exchange(F.Window, nullptr);
    Main.reset();
  }
  TSSheetFrame* SheetFrame() const { return F.Frame().ResponseFrame->CurrentResponseSheetFrame(); }

  TSQueryWindowFixture F{QStringLiteral("Admin"), SideLevelRowNumbersAuthor};
  std::unique_ptr<TfrmPellam> Main;
};

}  // namespace

TEST_F(SideLevelRowNumbers, NumbersPast99OfLevelsSideBySideReadInFull) {
  ASSERT_NE(SheetFrame(), nullptr);
  QueueWindowSystemKey(Main.get(), Qt::Key_F9);
  QCoreApplication::processEvents();
  TfrmControlPanel& panel = ControlPanel();
  ASSERT_TRUE(panel.isVisible()) << "F9 shows the control panel";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.pcControlPanel->setCurrentWidget(panel.tabLevels);
  QCoreApplication::processEvents();

  // The level's menu on its node, and "Affianca a livello superiore" in it.
  TSVirtualTree& tree = *panel.vtvLevels;
  const auto putBeside = [&](const QString& ACode) {
    TSVirtualNode* level = nullptr;
    for (const auto& node : tree.RootNode()->Children) {
      const TSQueryNode* queryNode = panel.QueryNodeOf(node.get());
      if (queryNode && queryNode->LocalizedObject->GetCode() == ACode) level = node.get();
    }
    ASSERT_NE(level, nullptr);
    const QPoint onNode = tree.visualRect(tree.Model().IndexOf(level)).center();
    QueueWindowSystemClick(tree.viewport(), onNode, Qt::RightButton);
    QCoreApplication::processEvents();
    QMenu& menu = *panel.pmLevelsNode;
    ASSERT_TRUE(menu.isVisible()) << "a right click on the level opens its menu";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_TRUE(panel.mniSideMode->isVisible() && panel.mniSideMode->isEnabled());
    ASSERT_FALSE(panel.mniSideMode->Checked());
    QueueWindowSystemClick(&menu, menu.actionGeometry(panel.mniSideMode).center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(menu.isVisible());
  };
  putBeside(QStringLiteral("PROVINCIA"));
  putBeside(QStringLiteral("CLIENTE"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(panel.mniPost->isEnabled());
  QueueWindowSystemClick(panel.tbStandard->widgetForAction(panel.mniPost));
  QCoreApplication::processEvents();
  ASSERT_TRUE(F.Designer.Ui.Dialogs.isEmpty()) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();

  // A click on the first row's first amount gives the sheet the focus; Ctrl+End.
  TSSheetFrame& frame = *SheetFrame();
  TSGrid& grid = *frame.grGrid;
  ASSERT_TRUE(frame.BottomGridRowSet() && !frame.BottomGridRowSet()->Children.empty());
  const QPoint onAmount = FirstAmountCentre(*frame.BottomGridRowSet()->GetGridRow(0));
  ASSERT_GE(onAmount.x(), 0);
  // The window manager activates the main window that the click reaches.
  Main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  QueueWindowSystemClick(&grid, onAmount);
  QCoreApplication::processEvents();
  ASSERT_TRUE(grid.hasFocus());
  QueueWindowSystemKey(&grid, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();

  // The row numbers are the numeric cells that show no sheet object.
  int largest = 0;
  for (const auto& set : grid.GridStrip->Children)
    for (const auto& row : set->Children)
      for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
        for (const auto& cell : sector->GridCells) {
          const auto* number = dynamic_cast<const TSNumericTextGridCell*>(cell.get());
          if (!number || cell->Data) continue;
          largest = std::max(largest, number->Text().toInt());
          EXPECT_EQ(number->PaintText().toStdString(), number->Text().toStdString());
        }
  EXPECT_GT(largest, 99) << "Ctrl+End reaches the last of the customers beside their provinces and regions";
}
