// The response-sheet tool windows: linking a frame (again, forced, unlinking another one),
// opening, hiding while no sheet is current and the toolbar button; and the find window on
// the demo's response sheet: its level list, finding, finding again with F3 and marking.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/controlpanel.h"
#include "designer/sheetfindform.h"
#include "gui/barmanager.h"
#include "query/leveltrack.h"
#include "responsesheetframefixture.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

// A tool window that counts its loads and links.
class TfrmCountingTool : public TfrmResponseSheetTool {
 public:
  int Loads = 0;
  int Links = 0;
  bool LinkingSeen = false;

 protected:
  void InternalLinkResponseSheet(TSResponseSheet* ASheet, bool AForce) override {
    TfrmResponseSheetTool::InternalLinkResponseSheet(ASheet, AForce);
    ++Links;
    LinkingSeen = Linking();
  }
  void InternalUpdateData() override { ++Loads; }
};

class ResponseSheetToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.ShowFrame();
  }
  void TearDown() override { FreeSheetFind(); }
  TSResponseSheetFrameFixture F;
};

}  // namespace

TEST_F(ResponseSheetToolTest, LinkingFollowsTheCurrentFrame) {
  TfrmCountingTool tool;
  TSResponseSheetFrame& frame = *F.Frame;
  auto other = std::make_unique<TSResponseSheetFrame>(F.Owner.get());
  // Each step: what it does, then the links and loads counted so far and the sheet linked.
  struct TSLinkStep {
    const char* Name;
    std::function<void()> Run;
    int Links, Loads;
    bool Linked;
  };
  const TSLinkStep steps[] = {
      {"link", [&] { tool.LinkResponseSheetFrame(&frame, false); }, 1, 1, true},
      {"the same frame again", [&] { tool.LinkResponseSheetFrame(&frame, false); }, 1, 1, true},
      {"forced", [&] { tool.LinkResponseSheetFrame(&frame, true); }, 2, 2, true},
      {"unlink another frame", [&] { tool.UnlinkResponseSheetFrame(other.get()); }, 2, 2, true},
      {"unlink the linked one", [&] { tool.UnlinkResponseSheetFrame(&frame); }, 4, 2, false},
      {"link a frame without a sheet", [&] { tool.LinkResponseSheetFrame(other.get(), false); }, 4, 2, false},
      {"link back", [&] { tool.LinkResponseSheetFrame(&frame, false); }, 5, 3, true},
  };
  for (const TSLinkStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Run();
    EXPECT_EQ(tool.Links, step.Links);
    EXPECT_EQ(tool.Loads, step.Loads);
    EXPECT_EQ(tool.ResponseSheet(), step.Linked ? &F.Sheet() : nullptr);
    EXPECT_EQ(tool.ResponseSheetFrame() == &frame, step.Linked);
  }
  EXPECT_TRUE(tool.LinkingSeen);
  EXPECT_FALSE(tool.Linking());
  // A linked frame that goes takes its sheet from the window.
  tool.LinkResponseSheetFrame(other.get(), false);
  other->Sheet = &F.Sheet();
  tool.LinkResponseSheetFrame(other.get(), true);
  EXPECT_EQ(tool.ResponseSheet(), &F.Sheet());
  other.reset();
  EXPECT_EQ(tool.ResponseSheetFrame(), nullptr);
  EXPECT_EQ(tool.ResponseSheet(), nullptr);
}

TEST_F(ResponseSheetToolTest, OpenHiddenAndClosedWithTheButton) {
  TfrmCountingTool tool;
  tool.LinkResponseSheetFrame(F.Frame, false);
  TSBarButton button;
  button.SetButtonStyle(TSBarButtonStyle::bsChecked);
  button.setCheckable(true);
  const auto state = [&] {
    return std::string(tool.Opened() ? "open" : "closed") + (tool.isVisible() ? " shown" : " hidden") +
           (button.isEnabled() ? " enabled" : " disabled") + (button.Checked() ? " pressed" : "");
  };
  tool.UpdateVisibility(true, &button);
  EXPECT_EQ(state(), "closed hidden enabled");
  tool.ToggleVisibility();
  EXPECT_TRUE(tool.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(tool.testAttribute(Qt::WA_ShowWithoutActivating));
  tool.UpdateVisibility(true, &button);
  EXPECT_EQ(state(), "open shown enabled pressed");
  // No sheet current: hidden but still open; a sheet again: shown again.
  tool.UpdateVisibility(false, &button);
  EXPECT_EQ(state(), "open hidden disabled");
  EXPECT_TRUE(tool.Hidden());
  tool.UpdateVisibility(true, &button);
  EXPECT_EQ(state(), "open shown enabled pressed");
  EXPECT_FALSE(tool.Hidden());
  // Closed by the user, it stays closed while sheets come and go.
  tool.close();
  tool.UpdateVisibility(false, &button);
  tool.UpdateVisibility(true, &button);
  EXPECT_EQ(state(), "closed hidden enabled");
  // Open while hidden for lack of a sheet, Open shows it again.
  tool.Open();
  tool.UpdateVisibility(false, &button);
  tool.Open();
  EXPECT_FALSE(tool.Hidden());
  EXPECT_TRUE(tool.isVisible());
  tool.ToggleVisibility();
  EXPECT_FALSE(tool.Opened());
  EXPECT_FALSE(tool.isVisible());
}

// Under a real window system (xvfb-run): showing a tool window leaves the sheet's window
// active. With ULMARO_SCREENSHOT_DIR set, the control panel floating beside the sheet is saved
// there as a picture.
TEST_F(ResponseSheetToolTest, ShowingAToolWindowKeepsTheSheetsWindowActive) {
  if (QGuiApplication::platformName() != u"xcb"_s) GTEST_SKIP() << "needs a window system (xvfb-run)";
  QWidget* sheetWindow = F.Frame->window();
  sheetWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheetWindow));
  F.Frame->LinkResponseSheetTools(false);
  TfrmControlPanel& panel = ControlPanel();
  panel.move(sheetWindow->frameGeometry().topRight() + QPoint(8, 0));
  panel.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QTest::qWait(200);
  EXPECT_EQ(QApplication::activeWindow(), sheetWindow);
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    // The two windows as they stand on the screen, the panel a window of its own.
    const QRect sheetRect = sheetWindow->geometry();
    const QRect panelRect = panel.geometry();
    QPixmap picture(sheetRect.united(panelRect).size());
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    const QPoint origin = sheetRect.united(panelRect).topLeft();
    painter.drawPixmap(sheetRect.topLeft() - origin, sheetWindow->grab());
    painter.drawPixmap(panelRect.topLeft() - origin, panel.grab());
    painter.end();
    EXPECT_TRUE(picture.save(folder + u"/controlpanel-beside-sheet.png"_s));
  }
  FreeControlPanel();
}

TEST_F(ResponseSheetToolTest, TheFindWindowFindsAgainWithF3AndMarks) {
  F.Frame->LinkResponseSheetTools(false);
  TfrmSheetFind& find = SheetFind();
  EXPECT_EQ(find.ResponseSheetFrame(), F.Frame);
  EXPECT_EQ(find.windowTitle(), u"Trova"_s);
  // Closed, it does not load its levels.
  EXPECT_EQ(find.cmbLevels->count(), 0);
  find.Open();
  QStringList levels;
  for (int i = 0; i < find.cmbLevels->count(); ++i) levels << find.cmbLevels->itemText(i);
  ASSERT_EQ(levels.size(), 4) << levels.join(u", "_s).toStdString();
  EXPECT_EQ(levels[0], u"Tutti i livelli"_s);
  EXPECT_EQ(find.cmbLevels->itemData(3).value<void*>(), F.Level(3).LevelEntity());
  // The level chosen stays chosen when the window reloads.
  find.cmbLevels->setCurrentIndex(3);
  F.Frame->LinkResponseSheetTools(true);
  EXPECT_EQ(find.cmbLevels->currentIndex(), 3);
  find.cmbLevels->setCurrentIndex(0);

  // A new text is searched from the top; the next one continues.
  find.cmbSearch->setEditText(u"%russo%"_s);
  EXPECT_TRUE(find.cbFromTop->isChecked());
  find.pbOk->click();
  EXPECT_FALSE(find.cbFromTop->isChecked());
  EXPECT_TRUE(find.CanFindAgain);
  EXPECT_EQ(find.cmbSearch->itemText(0), u"%russo%"_s);
  EXPECT_EQ(find.cmbSearch->currentText(), u"%russo%"_s);
  TSGridLevel* bottom = F.Frame->BottomGridLevel();
  ASSERT_EQ(bottom->Level, &F.Level(3));
  const int first = bottom->FocusedRowIndex;
  const int firstProvinceRow = F.Frame->GridLevel(2)->FocusedRowIndex;
  QTest::keyClick(find.cmbSearch, Qt::Key_F3);
  EXPECT_TRUE(find.CanFindAgain);
  // F3 went on to another customer.
  EXPECT_TRUE(first != bottom->FocusedRowIndex || firstProvinceRow != F.Frame->GridLevel(2)->FocusedRowIndex);
  EXPECT_TRUE(F.Ui.Dialogs.isEmpty());
  // A changed text starts again from the top.
  find.cmbSearch->setEditText(u"bar+russo"_s);
  EXPECT_FALSE(find.CanFindAgain);
  EXPECT_TRUE(find.cbFromTop->isChecked());

  // Marking turns the sheet's mark mode on and marks the customers.
  EXPECT_FALSE(F.Sheet().SheetModes.Contains(TSSheetMode::smMark));
  find.cbSetMarks->setChecked(true);
  find.cmbLevels->setCurrentIndex(3);
  find.pbOk->click();
  EXPECT_TRUE(F.Sheet().SheetModes.Contains(TSSheetMode::smMark));
  EXPECT_TRUE(F.Level(3).MarkLevelTrack()->MarkBits.HasBit(true));
  EXPECT_TRUE(F.Sheet().IsMarked);

  // Annulla closes the window; a frame that goes unlinks itself.
  find.pbCancel->click();
  EXPECT_FALSE(find.Opened());
  delete F.Frame;
  F.Frame = nullptr;
  EXPECT_EQ(find.ResponseSheet(), nullptr);
  EXPECT_EQ(find.cmbLevels->count(), 0);
}
