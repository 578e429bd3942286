// What the shell does for data access beside its dialogs: the progress bar of a remote
// transfer, the command bars refreshed on the GUI thread whichever thread asks, and the
// break key (Ctrl+C or Esc) where no X display is there to read.
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

#include "shell/login.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

class DataAccessHooks : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    FlushDeletes();
  }
  TSScriptedMessageUI Ui;
  QStringList Log;
  std::unique_ptr<TfrmTestPellam> Form;
};

TEST_F(DataAccessHooks, TheProgressBarFollowsTransfersOfAnySize) {
  TSShellLoginUI& ui = ShellLoginUI();
  struct TSCase {
    qint64 Size;
    int Maximum;
  };
  // A payload may come close to 4 GiB: the bar's range is scaled into an int.
  for (const TSCase c : {TSCase{20000, 20000}, TSCase{qint64(3) << 30, int((qint64(3) << 30) / 2)}}) {
    SCOPED_TRACE(c.Size);
    ui.ShowProgressBar(c.Size, 6540);
    EXPECT_TRUE(Form->pbProgress->isVisible());
    EXPECT_EQ(Form->pbProgress->maximum(), c.Maximum);
    ASSERT_FALSE(Ui.StatusTexts.isEmpty());
    EXPECT_EQ(Ui.StatusTexts.back(), u"Ricezione dati...");
    ui.SetProgressBarPosition(c.Size / 2);
    EXPECT_NEAR(Form->pbProgress->value(), c.Maximum / 2, c.Maximum / 50);
    // The bar moves in fiftieths of its range.
    ui.SetProgressBarPosition(c.Size);
    EXPECT_NEAR(Form->pbProgress->value(), c.Maximum, c.Maximum / 50);
    ui.HideProgressBar();
    EXPECT_FALSE(Form->pbProgress->isVisible());
  }
}

TEST_F(DataAccessHooks, TheBarsRefreshOnTheGuiThreadWhicheverThreadAsks) {
  QCoreApplication::processEvents();
  const int before = Form->UpdateBarCount;
  // The watchdog's thread finds the connection lost.
  std::thread([] { ShellLoginUI().UpdateBars(); }).join();
  EXPECT_EQ(Form->UpdateBarCount, before);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->UpdateBarCount, before + 1);
  // On the GUI thread the bars show the new state at once.
  ShellLoginUI().UpdateBars();
  EXPECT_EQ(Form->UpdateBarCount, before + 2);
}

// Offscreen there is no X display: the break key comes from the application's key events.
TEST_F(DataAccessHooks, WithoutADisplayTheBreakKeyComesFromKeyEvents) {
  TSShellLoginUI& ui = ShellLoginUI();
  QLineEdit edit(Form.get());
  edit.show();
  EXPECT_FALSE(ui.IsBreakKeyPressed());
  QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(ui.IsBreakKeyPressed());
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(ui.IsBreakKeyPressed());
  QTest::keyPress(&edit, Qt::Key_C);
  EXPECT_FALSE(ui.IsBreakKeyPressed());
  QTest::keyRelease(&edit, Qt::Key_C);
  // Esc as well; when it closes a window its release may reach no window, and the press
  // ends with the window.
  QTest::keyPress(&edit, Qt::Key_Escape);
  EXPECT_TRUE(ui.IsBreakKeyPressed());
  QTest::keyRelease(&edit, Qt::Key_Escape);
  EXPECT_FALSE(ui.IsBreakKeyPressed());
  QWidget window;
  window.show();
  QTest::keyPress(&window, Qt::Key_Escape);
  EXPECT_TRUE(ui.IsBreakKeyPressed());
  window.hide();
  EXPECT_FALSE(ui.IsBreakKeyPressed());
}

}  // namespace
