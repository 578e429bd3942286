// The period panel of the design page dragged with the mouse, as the window system delivers
// the button and the moves: the drag starts only past the drag distance with the left
// button held, and another document on the same datamart takes the time selection dropped
// on its own period panel, turning its hook to manual; a document never takes its own.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/querynodesdragobject.h"
#include "gui/periodslide.h"
#include "query/hook.h"
#include "query/scenery.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A point of the period panel that none of its children covers: where the panel itself
// gets the mouse.
QPoint BarePanelPoint(QWidget& APanel) {
  for (int x = APanel.width() - 2; x > 0; x -= 4)
    for (int y = 1; y < APanel.height() - 1; y += 2)
      if (!APanel.childAt(x, y)) return {x, y};
  return {-1, -1};
}

// Qt hands a drag over a control that takes no drops to its first ancestor that does: the
// drag enters there and is dropped; whether the drop was taken.
bool DropPeriodDragOn(QWidget& AControl, QMimeData& AMime) {
  QWidget* target = &AControl;
  while (target && !target->acceptDrops()) target = target->parentWidget();
  if (!target) return false;
  const QPointF at = AControl.mapTo(target, AControl.rect().center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &AMime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &AMime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

TEST(PeriodSlideDrag, ThePanelDraggedOntoAnotherDocumentBringsItsTime) {
  TSRequestDesigner first(u"Admin"_s);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  ASSERT_TRUE(first.Frame->Open());
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(second.Frame->Open());
  first.Request().PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 4, 1), EncodeDate(2010, 9, 30), false);
  first.Frame->UpdatePeriodSlideSelections();
  second.Request().Hook(0)->Kind = TSHookKind::hkLinked;
  const TDateTime secondBegin = second.Request().PrimaryScenery()->TimeSet->SelectionBeginDate();
  ASSERT_NE(secondBegin, EncodeDate(2010, 4, 1));
  for (TSRequestDesigner* d : {&first, &second}) {
    d->CustomFrame->resize(900, 600);
    d->CustomFrame->show();
    d->Frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->CustomFrame.get()));
  }
  QWidget& panel = *first.Frame->pnlRequestPeriodSlide;
  ASSERT_TRUE(panel.isVisible());
  const QPoint start = BarePanelPoint(panel);
  ASSERT_GE(start.x(), 0) << "the panel is covered by its children";
  QWindow* window = first.CustomFrame->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const auto inWindow = [&](const QPoint& APoint) { return panel.mapTo(first.CustomFrame->window(), APoint); };

  // The platform's drag loop, replaced: the pointer crosses this document's own panel, then
  // the other document's, and drops there.
  QMimeData mime;
  mime.setData(u"application/x-ulmaro-request"_s, {});
  int drags = 0;
  bool ownAccepted = true, otherAccepted = false;
  TSRequestFrame::PeriodSlideDragRunner() = [&](TSRequestDragObject& ADragObject) {
    ++drags;
    EXPECT_EQ(ADragObject.Request, &first.Request());
    EXPECT_EQ(ADragObject.Control(), &panel);
    ownAccepted = DropPeriodDragOn(*first.Frame->pnlRequestPeriodSlide, mime);
    otherAccepted = DropPeriodDragOn(*second.Frame->pnlRequestPeriodSlide, mime);
  };
  struct TSRunnerReset {
    ~TSRunnerReset() { TSRequestFrame::PeriodSlideDragRunner() = nullptr; }
  } reset;
  const int distance = QApplication::startDragDistance();

  // A click, and a press with a short move, start nothing.
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(start));
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow(start));
  QTest::mouseMove(window, inWindow(start + QPoint(-(distance - 1), 0)));
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(start + QPoint(-(distance - 1), 0)));
  // Moved without a button held, it starts nothing either.
  QTest::mouseMove(window, inWindow(start + QPoint(-(distance + 4), 0)));
  EXPECT_EQ(drags, 0);

  // Pressed and moved past the drag distance: one drag, of this request.
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow(start));
  QTest::mouseMove(window, inWindow(start + QPoint(-(distance + 4), 0)));
  QTest::mouseMove(window, inWindow(start + QPoint(-(distance + 8), 0)));
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(start + QPoint(-(distance + 8), 0)));
  ASSERT_EQ(drags, 1);
  EXPECT_EQ(TSDragObjectEx::Current(), nullptr);
  EXPECT_FALSE(ownAccepted);
  EXPECT_TRUE(otherAccepted);

  // The other document took the primary selection, as the slider shows it, and its hook
  // is manual now; the dragged document kept its own.
  const TSTimeSet& taken = *second.Request().PrimaryScenery()->TimeSet;
  EXPECT_EQ(taken.SelectionBeginDate(), EncodeDate(2010, 4, 1));
  EXPECT_EQ(taken.SelectionEndDate(), EncodeDate(2010, 9, 30));
  EXPECT_EQ(second.Frame->psTime->SelectionBeginDate(0), EncodeDate(2010, 4, 1));
  EXPECT_EQ(second.Request().Hook(0)->Kind, TSHookKind::hkManual);
  EXPECT_EQ(first.Request().PrimaryScenery()->TimeSet->SelectionBeginDate(), EncodeDate(2010, 4, 1));
}
