// The chart of the demo's amounts by region in the room a small main window leaves it: every
// region reached by scrolling, the item labels whole and the axis titles inside the room;
// and an axis title longer than its axis shortened to it.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/charttools.h"
#include "charts/teechart.h"
#include "designer/scriptform.h"
#include "gui/buttonedit.h"
#include "gui/chartroom.h"
#include "responsesheetframefixture.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The part of the grid panel the frame shows the chart in, in the panel's pixels.
QRect ChartRoom(const TSResponseSheetFrame& AFrame) {
  const QWidget& viewport = *AFrame.TeeChartRoom()->viewport();
  return QRect(viewport.mapTo(AFrame.pnlGrid, QPoint(0, 0)), viewport.size());
}

// A rectangle of the chart's canvas in the grid panel's pixels.
QRect InPanel(const TSResponseSheetFrame& AFrame, const QRect& ACanvasRect) {
  return ACanvasRect.translated(AFrame.TeeChart->mapTo(AFrame.pnlGrid, QPoint(0, 0)));
}

struct TSChartRoomCase {
  QSize Room;  // the frame's size, what a main window of that size leaves it
  const char* Window;
};

class ResponseSheetChartRoomTest : public ::testing::TestWithParam<TSChartRoomCase> {
 protected:
  void SetUp() override {
    F.Prefs.ChartPrefs.ChartFormat.SetProgramDefaults();
    ShowChartFrame(F);
  }
  void TearDown() override {
    SetScriptFormMaker(nullptr);
    UninstallChartServices();
  }
  TSResponseSheetFrameFixture F{{u"REGIONE"_s}, GetParam().Room.width(), GetParam().Room.height()};
};

// Scrolled from end to end with the frame's bars and the bars of the chart's room, the chart
// shows each region at a place of the room, its label whole at some place when the label is
// drawn, and the axes' titles whole.
TEST_P(ResponseSheetChartRoomTest, EveryRegionIsReachedWithItsLabelAndTheAxisTitles) {
  TSResponseSheetFrame& frame = *F.Frame;
  frame.TeeChart->grab();
  TSTeeChart& C = *frame.TeeChartControl();
  const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_EQ(items.Items.size(), C.PointCount);
  ASSERT_GE(C.PointCount, 20) << "the demo sells in every region";
  ASSERT_TRUE(items.TitleVisible && !items.TitleCaption.isEmpty()) << "the program's format titles the item axis";
  std::set<QString> reached, labelled, drawn;
  std::set<int> titled, titles;
  const auto look = [&] {
    frame.TeeChart->grab();
    const QRect room = ChartRoom(frame);
    for (int k = 0; k < 3; ++k) {
      const TSDrawAxis* axis = C.ChartAxes[std::size_t(k)];
      if (!axis || !axis->Shown || !axis->TitleVisible || axis->TitleCaption.isEmpty()) continue;
      titles.insert(k);
      if (room.contains(InPanel(frame, axis->TitleRect))) titled.insert(k);
    }
    const QRect plot = InPanel(frame, C.ChartRect());
    for (int i = 0; i < C.PointCount; ++i) {
      if (!(items.Minimum < i && i < items.Maximum)) continue;
      const int x = plot.left() + int(items.CalcPosValue(i)) - C.ChartRect().left();
      if (x < room.left() || x > room.right()) continue;
      reached.insert(items.Items[i].Text);
      const QRect label = C.GetLabelRect(0, i, true, true, false);
      if (label.isEmpty()) continue;
      drawn.insert(items.Items[i].Text);
      if (room.contains(InPanel(frame, label))) labelled.insert(items.Items[i].Text);
    }
  };
  // Every position of the room's bars at each page of the frame's.
  const auto lookAround = [&] {
    std::vector<QScrollBar*> bars;
    for (QScrollBar* bar : {frame.TeeChartRoom()->horizontalScrollBar(), frame.TeeChartRoom()->verticalScrollBar()})
      if (bar->maximum() > bar->minimum()) bars.push_back(bar);
    for (int at = 0; at < (1 << bars.size()); ++at) {
      for (std::size_t b = 0; b < bars.size(); ++b)
        bars[b]->setValue(at & (1 << b) ? bars[b]->maximum() : bars[b]->minimum());
      look();
    }
  };
  QScrollBar& across = *frame.sbHorizontal;
  QScrollBar& down = *frame.sbVertical;
  for (QScrollBar* bar : {&across, &down})
    if (bar->isVisibleTo(&frame)) bar->triggerAction(QAbstractSlider::SliderToMinimum);
  for (bool more = true; more;) {
    lookAround();
    more = false;
    if (across.isVisibleTo(&frame) && across.value() < across.maximum()) {
      across.triggerAction(QAbstractSlider::SliderPageStepAdd);
      more = true;
      continue;
    }
    if (down.isVisibleTo(&frame) && down.value() < down.maximum()) {
      if (across.isVisibleTo(&frame)) across.triggerAction(QAbstractSlider::SliderToMinimum);
      down.triggerAction(QAbstractSlider::SliderPageStepAdd);
      more = true;
    }
  }
  std::set<QString> all;
  for (const TSAxisItem& item : items.Items) all.insert(item.Text);
  EXPECT_EQ(reached, all);
  EXPECT_EQ(labelled, drawn) << "a label never shown whole";
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(titled, titles) << "an axis title never shown whole";
}

// Tab on the chart's last stop leaves the chart for the grid, and Shift+Tab too, also where
// the room scrolls the chart: nothing that scrolls it takes the focus on the way.
TEST_P(ResponseSheetChartRoomTest, TabLeavesTheChartForTheGrid) {
  TSResponseSheetFrame& frame = *F.Frame;
  frame.TeeChart->grab();
  TSTeeChart& C = *frame.TeeChartControl();
  frame.grGrid->setFocusPolicy(Qt::StrongFocus);
  for (const Qt::KeyboardModifiers shift : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(shift ? "Shift+Tab" : "Tab");
    F.Owner->activateWindow();
    QApplication::setActiveWindow(F.Owner.get());
    frame.TeeChart->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame.TeeChart->hasFocus());
    int first = -1;
    const int series = C.GetNextFocusedChartSeriesIndex(-1, 1, first);
    ASSERT_GE(series, 0);
    C.UpdateFocusedPoint(series, 0);
    EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Tab, shift));
    QApplication::processEvents();
    EXPECT_TRUE(frame.grGrid->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  }
  for (QWidget* w : frame.TeeChartRoom()->findChildren<QWidget*>())
    if (w != frame.TeeChart) {
      EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << w->metaObject()->className();
    }
  EXPECT_EQ(frame.TeeChartRoom()->focusPolicy(), Qt::NoFocus);
}

INSTANTIATE_TEST_SUITE_P(Windows, ResponseSheetChartRoomTest,
                         ::testing::Values(TSChartRoomCase{{620, 200}, "640x560"},
                                           TSChartRoomCase{{980, 240}, "1000x600"},
                                           TSChartRoomCase{{980, 400}, "1000x800"}),
                         [](const auto& AInfo) { return std::string("w") + AInfo.param.Window; });

// An axis title of 300 characters typed in the text dialog is shortened with an ellipsis to
// its axis: nothing of it is drawn beside the plot, the axis's own room.
TEST(ResponseSheetChartAxisTitleTest, ALongTitleIsShortenedToItsAxis) {
  TSResponseSheetFrameFixture F{{u"REGIONE"_s}, 1000, 700};
  F.Prefs.ChartPrefs.ChartFormat.SetProgramDefaults();
  ShowChartFrame(F);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  TSResponseSheetFrame& frame = *F.Frame;
  const QString title = u"Imposta testo per l'asse delle regioni "_s.repeated(8).left(300);
  class TfrmAxisTitleScript : public TfrmScript {
   public:
    QString Text;

   protected:
    int RunModalLoop() override {
      frameScript->rbCustom->click();
      frameScript->txtCustom->setText(Text);
      pbOkClick();
      return result();
    }
  };
  SetScriptFormMaker([title] {
    auto form = std::make_unique<TfrmAxisTitleScript>();
    form->Text = title;
    return form;
  });
  frame.TeeChart->grab();
  TSTeeChart& C = *frame.TeeChartControl();
  frame.SelectorTool()->Part.Part = TSChartClickedPartStyle::cpAxisTitle;
  frame.SelectorTool()->Part.AAxis = C.ChartAxes[Ord(TSAxisKind::akItem)];
  frame.BeginTeeChartEdit();
  SetScriptFormMaker(nullptr);
  const TSDrawAxis& axis = *C.ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_EQ(axis.TitleCaption, title);
  QImage image(C.CanvasRect.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    C.Draw(painter, C.CanvasRect);
    frame.TeeChartAfterDraw(painter);
  }
  // The title's clickable box lies along its axis, and so does every dark pixel of its band.
  const QRect box = C.AxisHeaderRects[Ord(TSAxisKind::akItem)];
  ASSERT_FALSE(box.isEmpty());
  ASSERT_TRUE(axis.Horizontal());
  EXPECT_GE(box.left(), axis.IStartPos);
  EXPECT_LE(box.right(), axis.IEndPos);
  int inside = 0, beside = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      (x >= axis.IStartPos && x <= axis.IEndPos ? inside : beside) += 1;
    }
  EXPECT_GT(inside, 50) << "the title is drawn";
  EXPECT_EQ(beside, 0) << "the title reaches beyond its axis";
}

}  // namespace
}  // namespace ulmaro::test
