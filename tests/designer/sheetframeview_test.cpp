// The sheet frame's view on a real open sheet: scrolling through its own bars (the row
// hint of slow rebuilds, line and page limits, the horizontal offset pulled back), the
// grid's fetches and drills, marks kept for saving, sorting and external links.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include "foundation/thread.h"
#include "query/marksbuffer.h"
#include "repositoryfixture.h"
#include "sheetframefixture.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

using TSScrollCode = TSSheetFrame::TSScrollCode;

TEST(SheetFrameView, TheVerticalBarScrollsTheBottomLevel) {
  TSSheetFrameFixture f(40);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  ASSERT_TRUE(frame.HasVerticalScrollBar());
  ASSERT_TRUE(frame.sbVertical->isVisible());
  const int R = frame.BottomGridRowSet()->RowCount;
  const int P = frame.BottomGridRowSet()->PageSize();
  ASSERT_EQ(R, 40);
  ASSERT_GT(P, 2);
  EXPECT_EQ(frame.sbVertical->maximum(), R - P);
  EXPECT_EQ(frame.sbVertical->pageStep(), P);

  // Arrow and page steps rebuild at once.
  frame.sbVertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 1);
  EXPECT_EQ(frame.BottomGridRowSet()->TopRowIndex(), 1);
  frame.sbVertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 1 + P);

  // Page down stops at the last page; line down beyond it changes nothing.
  int pos = R + 10;
  frame.sbVerticalScroll(TSScrollCode::scPageDown, pos);
  EXPECT_EQ(pos, R - P);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, R - P);
  frame.sbVertical->setValue(R - P);
  const int fills = frame.Fills;
  pos = R - P + 1;
  frame.sbVerticalScroll(TSScrollCode::scLineDown, pos);
  EXPECT_EQ(pos, R - P);
  EXPECT_EQ(frame.Fills, fills);
  pos = -1;
  frame.sbVerticalScroll(TSScrollCode::scLineUp, pos);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(frame.Fills, fills);
  frame.sbVertical->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 0);
}

// A sheet whose last rebuild took 51 ms shows "Riga: n" while the thumb is dragged and
// rebuilds once, when it is released; a fast one rebuilds on every move.
TEST(SheetFrameView, SlowRebuildsShowTheRowHintWhileTheThumbIsDragged) {
  TSSheetFrameFixture f(40);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  f.ClockStep = 51;
  frame.UpdateView();
  ASSERT_EQ(frame.GridUpdateTickCount(), 51);
  for (int i = 0; i < 5; ++i) frame.sbVertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(frame.BottomGridLevel()->TopRowIndex, 5);
  const int fills = frame.Fills;
  QLabel* hint = TSSheetFrame::ScrollHintWindow();
  frame.sbVertical->setSliderDown(true);
  frame.sbVertical->setSliderPosition(0);
  EXPECT_TRUE(frame.States.Contains(TSSheetFrameState::sfsVerticalTracking));
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("Riga: 1"));
  // Right of the hint stays 8 pixels left of the bar.
  EXPECT_EQ(hint->geometry().right() + 1, frame.pnlRight->mapToGlobal(QPoint(0, 0)).x() - 8);
  frame.sbVertical->setSliderPosition(12);
  EXPECT_EQ(hint->text(), QStringLiteral("Riga: 13"));
  EXPECT_EQ(frame.Fills, fills);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 5);
  frame.sbVertical->setSliderDown(false);
  EXPECT_EQ(frame.Fills, fills + 1);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 12);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_FALSE(frame.States.Contains(TSSheetFrameState::sfsVerticalTracking));

  f.ClockStep = 1;
  frame.UpdateView();
  frame.sbVertical->setSliderDown(true);
  const int fast = frame.Fills;
  frame.sbVertical->setSliderPosition(3);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(frame.Fills, fast + 1);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 3);
  frame.sbVertical->setSliderDown(false);
}

TEST(SheetFrameView, TheHorizontalOffsetFollowsTheBarAndIsPulledBackWhenTheFrameWidens) {
  TSSheetFrameFixture f(10, 60, 200);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSSheet& sheet = *f.Open.Sheet;
  frame.UpdateView();
  ASSERT_TRUE(frame.HasHorizontalScrollBar()) << frame.TotalGridWidth();
  EXPECT_FALSE(sheet.ItemBand->Fixed);
  const int maximum = frame.sbHorizontal->maximum();
  ASSERT_GT(maximum, 60);
  frame.ScrollRight();
  EXPECT_EQ(sheet.LeftOffset, -60);
  EXPECT_EQ(frame.sbHorizontal->value(), -sheet.LeftOffset);
  f.Modifiers = Qt::ShiftModifier;
  frame.ScrollRight();
  EXPECT_EQ(sheet.LeftOffset, -maximum);
  frame.ScrollLeft();
  EXPECT_EQ(sheet.LeftOffset, 0);
  f.Modifiers = {};
  frame.sbHorizontal->setSliderPosition(maximum);
  EXPECT_EQ(sheet.LeftOffset, -maximum);
  EXPECT_EQ(frame.grGrid->LeftOffset(), -maximum);

  // Wider than the sheet: no bar, and the offset back at 0 with no empty space.
  frame.resize(2000, 200);
  frame.UpdateView();
  EXPECT_FALSE(frame.HasHorizontalScrollBar());
  EXPECT_FALSE(frame.sbHorizontal->isVisible());
  EXPECT_EQ(sheet.LeftOffset, 0);
}

TEST(SheetFrameView, FetchingPastTheLastRowShowsItAtTheBottom) {
  TSSheetFrameFixture f(40);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  TSGridRowSet* body = frame.BottomGridRowSet();
  frame.grGridFetchFromBottom(body, 25);
  body = frame.BottomGridRowSet();
  const int built = int(body->Children.size());
  ASSERT_GT(built, 2);
  EXPECT_EQ(body->Row(built - 1)->Position, 25);
  EXPECT_EQ(frame.BottomGridLevel()->TopRowIndex, 25 - built + 1);
  EXPECT_EQ(frame.sbVertical->value(), frame.BottomGridLevel()->TopRowIndex);
  EXPECT_TRUE(frame.Drills.empty());
}

TEST(SheetFrameView, ReturnDrillsOnlyFromMasterRows) {
  TSSheetFrameFixture f(10);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  TSGridRow* row = frame.BottomGridRowSet()->Row(2);
  const int position = row->Position;  // the view is rebuilt after the drill
  frame.grGridReturnKeyDown(row);
  ASSERT_EQ(frame.Drills.size(), 1u);
  EXPECT_EQ(frame.Drills[0].LevelId, 1);
  EXPECT_TRUE(frame.Drills[0].Drill);  // the bottom level drills down
  EXPECT_FALSE(frame.Drills[0].Smart);
  EXPECT_TRUE(frame.Drills[0].Focus);
  EXPECT_EQ(frame.GridLevel(1)->FocusedRowIndex, position);
  EXPECT_EQ(f.Sounds, QStringList{QStringLiteral("DRILL")});
  // A detail row neither drills nor sounds.
  frame.SetBottomLevelId(2);
  frame.UpdateView();
  frame.grGridReturnKeyDown(frame.BottomGridRowSet()->Row(0));
  frame.grGridReturnKeyDown(nullptr);
  EXPECT_EQ(frame.Drills.size(), 1u);
  EXPECT_EQ(f.Sounds.size(), 1);
}

TEST(SheetFrameView, CheckBoxesToggleMarksAndFlagThemForSaving) {
  TSSheetFrameFixture f(10);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSSheet& sheet = *f.Open.Sheet;
  sheet.LinkDisplays();
  frame.UpdateView();
  TSGridRow* row = frame.BottomGridRowSet()->Row(1);
  TSGridCell* cell = nullptr;
  for (const auto& sector : row->GridSectors)
    if (!sector->GridCells.empty()) cell = sector->GridCells[0].get();
  ASSERT_NE(cell, nullptr);
  frame.grGridCheck(cell);
  EXPECT_TRUE(sheet.IsMarked);
  EXPECT_TRUE(sheet.MarksBuffer->States.Contains(TSObjectState::osModified));
  EXPECT_EQ(frame.Changes, 1);
  EXPECT_TRUE(frame.BottomGridRowSet()->Row(1)->States.Contains(TSGridLayerState::glsMarked));
  frame.grGridCheck(frame.BottomGridRowSet()->Row(1)->GridSectors.back()->GridCells[0].get());
  EXPECT_FALSE(sheet.IsMarked);
  sheet.MarksBuffer->SetState(TSObjectState::osModified, false);
  frame.ClearMarks();
  EXPECT_TRUE(sheet.MarksBuffer->States.Contains(TSObjectState::osModified));
}

// Rows marked by include are flagged like a toggle's, so they are saved with the
// document and come back when it is read again.
TEST(SheetFrameView, MarksSetByIncludeSurviveSavingAndReading) {
  TSSheetFrameFixture f(10);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  TSSheet& sheet = *f.Open.Sheet;
  sheet.LinkDisplays();
  frame.UpdateView();
  ASSERT_FALSE(sheet.MarksBuffer->States.Contains(TSObjectState::osModified));
  frame.SetMarks(frame.BottomGridRowSet(), 3, true, false);
  EXPECT_TRUE(sheet.IsMarked);
  EXPECT_TRUE(sheet.MarksBuffer->States.Contains(TSObjectState::osModified));
  EXPECT_EQ(frame.Changes, 1);
  f.Frame.reset();
  sheet.Close();
  const auto image = sheet.CopyToClipboardFile();

  TSOpenSheet again(ManyMasters(10));
  auto reread = Reread(*image);
  ASSERT_TRUE(again.Sheet->ReadFromTagFile(*reread));
  ASSERT_TRUE(again.Open());
  again.Sheet->LinkDisplays();
  EXPECT_TRUE(again.Sheet->IsMarked);
  TSLevel* level = again.Level(1);
  level->GotoRow(3, false, false);
  EXPECT_TRUE(level->IsMarkedRow());
  level->GotoRow(2, false, false);
  EXPECT_FALSE(level->IsMarkedRow());
}

TEST(SheetFrameView, SortingFiresTheEventAndReturnsTheFocusToTheRootRowLevel) {
  TSSheetFrameFixture f(10);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  int sorted = 0;
  frame.OnSortLevel = [&](TSSheetFrame* ASender) {
    EXPECT_EQ(ASender, &frame);
    ++sorted;
  };
  frame.GridLevel(1)->FocusedRowIndex = 4;
  frame.SortLevel(f.Open.Level(1));
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(frame.Changes, 1);
  EXPECT_EQ(frame.FocusedGridLevel(), frame.GridLevel(1));
  EXPECT_EQ(frame.GridLevel(1)->FocusedRowIndex, 0);
  // The top levels above the bottom one: none here, the bottom being the root row level.
  EXPECT_TRUE(frame.TopLevelEntities().empty());
  frame.SetBottomLevelId(2);
  frame.UpdateTopLevelEntities();
  ASSERT_EQ(frame.TopLevelEntities().size(), 1u);
  EXPECT_EQ(frame.TopLevelEntities()[0], f.Open.Level(1)->LevelEntity());
}

class TSRecordingOpener : public TSShellOpener {
 public:
  void OpenUrl(const QUrl& AUrl) override {
    QMutexLocker lock(&Mutex);
    Urls << AUrl;
  }
  int Count() {
    QMutexLocker lock(&Mutex);
    return Urls.size();
  }
  QMutex Mutex;
  QList<QUrl> Urls;
};

// A local path from the data is asked about like a link before the shell opens it.
TEST(SheetFrameView, ExternalLinksOfTheDataAreAskedAbout) {
  TSSheetFrameFixture f(10);
  ASSERT_TRUE(f.OpenOk);
  TSTestSheetFrame& frame = *f.Frame;
  frame.UpdateView();
  TSRecordingOpener opener;
  SetShellOpener(&opener);
  TSScriptedMessageUI ui;
  TSGridSector* sector = frame.BottomGridRowSet()->Row(0)->GridSectors.back().get();
  auto* cell = TSGridCell::Create<TSImageTextGridCell>(sector, 0, 50, 0, 0);
  cell->Data = static_cast<TSSheetObject*>(f.Open.Sheet->CodeSlice->Columns.front().get());
  cell->AddImage(33, false, TSImageTextGridCell::ExternalLinkImageTag, QStringLiteral("/tmp"));
  ui.QueueAnswer(7);
  frame.grGridCellImageClick(cell, 3);
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(QStringLiteral("/tmp")));
  ui.QueueAnswer(6);
  frame.grGridCellImageClick(cell, 3);
  EXPECT_EQ(ui.Dialogs.size(), 2);
  QElapsedTimer wait;
  wait.start();
  while (opener.Count() < 1 && wait.elapsed() < 5000) QThread::msleep(5);
  EXPECT_EQ(opener.Count(), 1);
  // Another image tag opens nothing.
  frame.grGridCellImageClick(cell, 2);
  EXPECT_EQ(ui.Dialogs.size(), 2);
  SetShellOpener(nullptr);
}

}  // namespace
}  // namespace ulmaro::test
