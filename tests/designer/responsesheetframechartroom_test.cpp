// The chart of the demo's amounts by region in the room a small main window leaves it: every
// region reached by scrolling, the item labels whole and the axis titles inside the room;
// and an axis title longer than its axis shortened to it.
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/charttools.h"
#include "charts/teechart.h"
#include "designer/scriptform.h"
#include "gui/buttonedit.h"
#include "responsesheetframefixture.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The part of the grid panel the frame shows the chart in, in the panel's pixels.
QRect ChartRoom(const TSResponseSheetFrame& AFrame) {
  const int top = AFrame.TeeChart->geometry().top();
  return QRect(0, top, AFrame.VisibleGridWidth(), AFrame.VisibleGridHeight() - top);
}

// A rectangle of the chart's canvas in the grid panel's pixels.
QRect InPanel(const TSResponseSheetFrame& AFrame, const QRect& ACanvasRect) {
  return ACanvasRect.translated(AFrame.TeeChart->pos());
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

// Scrolled from end to end with the frame's bars, the chart shows each region at a place
// of the room, with its label whole when the label is drawn, and the axes' titles inside.
TEST_P(ResponseSheetChartRoomTest, EveryRegionIsReachedWithItsLabelAndTheAxisTitles) {
  TSResponseSheetFrame& frame = *F.Frame;
  frame.TeeChart->grab();
  TSTeeChart& C = *frame.TeeChartControl();
  const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_EQ(items.Items.size(), C.PointCount);
  ASSERT_GE(C.PointCount, 20) << "the demo sells in every region";
  ASSERT_TRUE(items.TitleVisible && !items.TitleCaption.isEmpty()) << "the program's format titles the item axis";
  const QRect room = ChartRoom(frame);
  std::set<QString> reached;
  const auto look = [&] {
    frame.TeeChart->grab();
    for (int k = 0; k < 3; ++k) {
      const TSDrawAxis* axis = C.ChartAxes[std::size_t(k)];
      if (!axis || !axis->Shown || !axis->TitleVisible || axis->TitleCaption.isEmpty()) continue;
      EXPECT_TRUE(room.contains(InPanel(frame, axis->TitleRect))) << "the title of axis " << k;
    }
    const QRect plot = InPanel(frame, C.ChartRect());
    for (int i = 0; i < C.PointCount; ++i) {
      if (!(items.Minimum < i && i < items.Maximum)) continue;
      const int x = plot.left() + int(items.CalcPosValue(i)) - C.ChartRect().left();
      if (x < room.left() || x > room.right()) continue;
      reached.insert(items.Items[i].Text);
      const QRect label = C.GetLabelRect(0, i, true, true, false);
      if (label.isEmpty()) continue;
      EXPECT_TRUE(room.contains(InPanel(frame, label))) << items.Items[i].Text.toStdString();
    }
  };
  QScrollBar& across = *frame.sbHorizontal;
  QScrollBar& down = *frame.sbVertical;
  for (QScrollBar* bar : {&across, &down})
    if (bar->isVisibleTo(&frame)) bar->triggerAction(QAbstractSlider::SliderToMinimum);
  for (bool more = true; more;) {
    look();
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
