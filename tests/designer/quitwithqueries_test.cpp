// The program ends while two query windows of the demo show their sheets (one a copy made
// with "Duplica"), the first one in front with the control panel open on its sheet: by Esci,
// by the window system's close and by SIGTERM. The document files close with the main
// window, and no window whose document closed is brought forward again while the windows
// go, so nothing reads the sheets they freed.
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "demoquerymainwindow.h"
#include "designer/controlpanel.h"
#include "foundation/messages.h"
#include "gui/chrometabs.h"
#include "shell/shellapplication.h"
#include "support/windowsystem.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// How the user ends the program.
enum class TSQuitWay { qwExit, qwWindowSystemClose, qwTermination };

std::string QuitWayName(const testing::TestParamInfo<TSQuitWay>& AInfo) {
  switch (AInfo.param) {
    case TSQuitWay::qwExit: return "Esci";
    case TSQuitWay::qwWindowSystemClose: return "WindowSystemClose";
    case TSQuitWay::qwTermination: return "Sigterm";
  }
  return {};
}

class QuitWithTwoQueryTabs : public TSDemoQueryMainWindowTest<testing::TestWithParam<TSQuitWay>> {};

TEST_P(QuitWithTwoQueryTabs, TheWindowsGoWithoutBringingAClosedDocumentForward) {
  // File → Duplica: a second tab on the same query, in front.
  TfrmCustom* first = Main->CurrentCustomForm();
  Choose("mniCloneCustomForm");
  ASSERT_EQ(CustomForms().size(), 2);
  ASSERT_NE(Main->CurrentCustomForm(), first);
  // A click on the first tab, then F9 on its sheet.
  ASSERT_EQ(Main->TabIndexOf(first), 0);
  QueueWindowSystemClick(Main->ctCardsBar, Main->ctCardsBar->tabRect(0).center());
  QCoreApplication::processEvents();
  ASSERT_EQ(Main->CurrentCustomForm(), first);
  Choose("mniControlPanel");
  ASSERT_NE(ControlPanelIfMade(), nullptr);
  ASSERT_NE(ControlPanelIfMade()->ResponseSheet(), nullptr);
  ASSERT_EQ(ControlPanelIfMade()->ResponseSheetFrame(), SheetFrameOf(first));

  // A copy no file holds yet is left unsaved when Esci asks about it.
  for (int i = 0; i < 2; ++i) Ui.QueueAnswer(TSMsgAnswer::No);
  std::unique_ptr<TSTerminationWatcher> watcher;
  switch (GetParam()) {
    case TSQuitWay::qwExit: Choose("mniExit"); break;
    case TSQuitWay::qwWindowSystemClose:
      QueueWindowSystemClose(Main.get());
      QCoreApplication::processEvents();
      break;
    case TSQuitWay::qwTermination:
      watcher = std::make_unique<TSTerminationWatcher>();
      std::raise(SIGTERM);
      QTRY_VERIFY(Main->Closing());
      break;
  }
  ASSERT_TRUE(Main->Closing());
  EXPECT_FALSE(Main->isVisible());
  // The panel let go of the sheet its document freed.
  EXPECT_EQ(ControlPanelIfMade()->ResponseSheet(), nullptr);
  EXPECT_EQ(Main->CurrentCustomForm(), nullptr);
  // The program's end frees the main window with its document windows.
  Main.reset();
  EXPECT_TRUE(CustomForms().isEmpty());
  EXPECT_EQ(ControlPanelIfMade()->ResponseSheet(), nullptr);
  watcher.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWithTwoQueryTabs,
                         testing::Values(TSQuitWay::qwExit, TSQuitWay::qwWindowSystemClose, TSQuitWay::qwTermination),
                         QuitWayName);

}  // namespace
}  // namespace ulmaro::test
