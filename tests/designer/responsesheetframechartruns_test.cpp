// The chart of a query in the program's main window over the demo, as the user changes it: a
// change of kind there and back draws as a fresh chart of the same settings does, and a run
// whose answer is empty after one with data draws an empty chart, without the old items and
// scale; and the keyboard leaves the chart for the grid and comes back as it does in the
// frame alone.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "demoquerymainwindow.h"
#include "designer/queryform.h"
#include "gui/grid.h"
#include "query/query.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datawarehouse.h"
#include "support/demosalessums.h"
#include "support/windowsystem.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The amounts of June 2010 by region, as a chart.
class ChartOfAQueryRun : public TSDemoQueryMainWindowTest<::testing::Test> {
 protected:
  void SetUp() override {
    TSDemoQueryMainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Frame().PrepareChart(TSChartKind::ckVertical);
    Frame().FrameChanged();
    Frame().UpdateView();
    ASSERT_NE(Frame().TeeChartControl(), nullptr);
    Frame().TeeChart->grab();
  }
  void ShapeRequest(TSDatamart& ASales, TSRequest& ARequest) override {
    TSDemoQueryMainWindowTest::ShapeRequest(ASales, ARequest);
    ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 6, 1), EncodeDate(2010, 6, 30), true);
  }
  TfrmQuery& Window() { return *dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm()); }
  TSResponseSheetFrame& Frame() { return *SheetFrameOf(Main->CurrentCustomForm()); }
  TSTeeChart& Control() { return *Frame().TeeChartControl(); }

  // What a chart shows of its values: where each item and each point stands.
  struct TSDrawnChart {
    double ItemMinimum = 0, ItemMaximum = 0;
    std::vector<double> ItemPositions;
    std::vector<std::vector<QRectF>> Bars;
    double ValueMinimum = 0, ValueMaximum = 0;
    QRect ChartRect;
  };
  TSDrawnChart Drawn() {
    Frame().TeeChart->grab();
    const TSTeeChart& C = Control();
    TSDrawnChart drawn;
    const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
    const TSDrawAxis& values = *C.ChartAxes[Ord(TSAxisKind::akPrimary)];
    drawn.ItemMinimum = items.Minimum;
    drawn.ItemMaximum = items.Maximum;
    for (int i = 0; i < C.PointCount; ++i) drawn.ItemPositions.push_back(items.CalcPosValue(i));
    for (int k = 0; k < C.SeriesCount(); ++k) drawn.Bars.push_back(C.Series(k).BarRects);
    drawn.ValueMinimum = values.Minimum;
    drawn.ValueMaximum = values.Maximum;
    drawn.ChartRect = C.ChartRect();
    return drawn;
  }
};

// "Assi orizzontali", then "Assi verticali", as their commands run them: the items, their bars
// and the scale stand where a chart of the same settings made afresh puts them.
TEST_F(ChartOfAQueryRun, AChangeOfKindThereAndBackDrawsAsAFreshChart) {
  const auto chooseKind = [this](TSChartKind AKind) {
    Frame().PrepareChart(AKind);
    Frame().FrameChanged();
    Frame().UpdateView();
  };
  chooseKind(TSChartKind::ckHorizontal);
  ASSERT_EQ(Control().ChartKind(), TSChartKind::ckHorizontal);
  Frame().TeeChart->grab();
  chooseKind(TSChartKind::ckVertical);
  ASSERT_EQ(Control().ChartKind(), TSChartKind::ckVertical);
  const TSDrawnChart switched = Drawn();
  ASSERT_GE(switched.ItemPositions.size(), 20u) << "the demo sells in every region";
  // The same settings on a chart control made afresh, as a reopened query makes it.
  Frame().ReleaseTeeChart();
  chooseKind(TSChartKind::ckVertical);
  const TSDrawnChart fresh = Drawn();
  EXPECT_EQ(switched.ChartRect, fresh.ChartRect);
  EXPECT_DOUBLE_EQ(switched.ItemMinimum, fresh.ItemMinimum);
  EXPECT_DOUBLE_EQ(switched.ItemMaximum, fresh.ItemMaximum);
  EXPECT_DOUBLE_EQ(switched.ValueMinimum, fresh.ValueMinimum);
  EXPECT_DOUBLE_EQ(switched.ValueMaximum, fresh.ValueMaximum);
  ASSERT_EQ(switched.ItemPositions.size(), fresh.ItemPositions.size());
  for (std::size_t i = 0; i < fresh.ItemPositions.size(); ++i)
    EXPECT_NEAR(switched.ItemPositions[i], fresh.ItemPositions[i], 0.5) << "item " << i;
  ASSERT_EQ(switched.Bars.size(), fresh.Bars.size());
  for (std::size_t k = 0; k < fresh.Bars.size(); ++k) {
    ASSERT_EQ(switched.Bars[k].size(), fresh.Bars[k].size());
    for (std::size_t i = 0; i < fresh.Bars[k].size(); ++i) {
      const QRectF a = switched.Bars[k][i], b = fresh.Bars[k][i];
      EXPECT_TRUE(std::abs(a.left() - b.left()) < 0.5 && std::abs(a.top() - b.top()) < 0.5 &&
                  std::abs(a.right() - b.right()) < 0.5 && std::abs(a.bottom() - b.bottom()) < 0.5)
          << "bar " << i << " of series " << k;
    }
  }
}

// June 2010 shows every region's amount, as the database sums it; January 2012, which has no
// sales, run with F5 on the view page, says so and leaves a chart without items, points or
// the old answer's scale.
TEST_F(ChartOfAQueryRun, AnEmptyAnswerAfterOneWithDataDrawsAnEmptyChart) {
  {
    TSDatamart* sales = nullptr;
    for (TSDatawarehouse* datawarehouse : Main->Datawarehouses())
      if (datawarehouse->IsDemo)
        sales = static_cast<TSDatamart*>(datawarehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    ASSERT_TRUE(sales && sales->Database && sales->Database->DatabaseEngine());
    TSDatabaseEngine& engine = *sales->Database->DatabaseEngine();
    const std::map<QString, double> sums =
        DemoSalesSums(engine, u"P.\"COD_REGIONE\""_s, u"V.\"GIORNO\" >= '2010-06-01' and V.\"GIORNO\" < '2010-07-01'"_s);
    ASSERT_GE(sums.size(), 20u);
    const TSDrawSeries& amounts = Control().Series(0);
    ASSERT_EQ(amounts.Count(), int(sums.size()));
    double smallest = sums.begin()->second, largest = smallest;
    for (const auto& [region, sum] : sums) {
      smallest = std::min(smallest, sum);
      largest = std::max(largest, sum);
    }
    const auto [low, high] = std::minmax_element(amounts.Values.begin(), amounts.Values.end());
    EXPECT_NEAR(*low, smallest, 0.005);
    EXPECT_NEAR(*high, largest, 0.005);
  }
  const TSDrawAxis& values = *Control().ChartAxes[Ord(TSAxisKind::akPrimary)];
  const double oldMaximum = values.Maximum;
  ASSERT_GT(oldMaximum, 1000);
  Window().QueryFrame->Query()->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2012, 1, 1),
                                                                                 EncodeDate(2012, 1, 31), true);
  QueueWindowSystemKey(Main.get(), Qt::Key_F5);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Ui.DialogTexts().contains(u"La query non ha estratto alcun dato dal database."_s))
      << Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_NE(SheetFrameOf(Main->CurrentCustomForm()), nullptr);
  ASSERT_NE(Frame().TeeChartControl(), nullptr);
  Frame().TeeChart->grab();
  const TSTeeChart& C = Control();
  EXPECT_EQ(C.PointCount, 0);
  const TSDrawAxis& items = *C.ChartAxes[Ord(TSAxisKind::akItem)];
  EXPECT_TRUE(items.Items.isEmpty());
  EXPECT_LE(items.Maximum - items.Minimum, 1.0) << "no empty item slots are left";
  for (int k = 0; k < C.SeriesCount(); ++k) EXPECT_EQ(C.Series(k).Count(), 0);
  const TSDrawAxis& after = *C.ChartAxes[Ord(TSAxisKind::akPrimary)];
  EXPECT_LT(after.Maximum, oldMaximum / 100) << "the old answer's scale is gone";
}

// The amounts and pieces of 2011 by region, as a chart: the grid beside it has no row of its
// own to focus, but cells with menus the mouse reaches.
class ChartKeysInTheMainWindow : public TSDemoQueryMainWindowTest<::testing::TestWithParam<TSChartKind>> {
 protected:
  void SetUp() override {
    TSDemoQueryMainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(SheetFrameOf(Main->CurrentCustomForm()), nullptr);
    Frame().PrepareChart(GetParam());
    Frame().FrameChanged();
    Frame().UpdateView();
    ASSERT_NE(Frame().TeeChartControl(), nullptr);
    QApplication::processEvents();
  }
  void ShapeRequest(TSDatamart& ASales, TSRequest& ARequest) override {
    TSDemoQueryMainWindowTest::ShapeRequest(ASales, ARequest);
    ARequest.QuantityEntities.Add(ASales.Library->Measures.FindByCode(u"QUANTITA"_s));
  }
  TSResponseSheetFrame& Frame() { return *SheetFrameOf(Main->CurrentCustomForm()); }
  TSTeeChart& Control() { return *Frame().TeeChartControl(); }
  static std::string FocusName() {
    const QWidget* w = QApplication::focusWidget();
    return w ? (w->metaObject()->className() + (u' ' + w->objectName())).toStdString() : "none";
  }
};

// In the chart, Tab steps through its series; on the last one it leaves the chart for the grid,
// whose cells the mouse reaches too, and Shift+Tab from the grid comes back to the chart, as
// the window system delivers the keys to the main window.
TEST_P(ChartKeysInTheMainWindow, TabOnTheLastSeriesLeavesForTheGridAndShiftTabComesBack) {
  TSResponseSheetFrame& frame = Frame();
  QWidget* chart = frame.TeeChart;
  ASSERT_TRUE(chart && chart->isVisible());
  ASSERT_TRUE(frame.grGrid->isVisible());
  QApplication::setActiveWindow(Main.get());
  chart->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(chart->hasFocus()) << FocusName();
  // Tab steps from series to series while it keeps the focus in the chart, and leaves it on
  // the last one.
  const TSTeeChart& C = Control();
  for (int tabs = 0; chart->hasFocus() && tabs <= C.SeriesCount(); ++tabs) {
    const int before = C.FocusedChartSeriesIndex;
    QueueWindowSystemKey(Main.get(), Qt::Key_Tab);
    QApplication::processEvents();
    if (chart->hasFocus()) EXPECT_GT(C.FocusedChartSeriesIndex, before) << "Tab " << tabs + 1;
  }
  EXPECT_TRUE(frame.grGrid->hasFocus()) << FocusName();
  QueueWindowSystemKey(Main.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_TRUE(chart->hasFocus()) << FocusName();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChartKeysInTheMainWindow,
                         ::testing::Values(TSChartKind::ckVertical, TSChartKind::ckPies),
                         [](const auto& AInfo) { return AInfo.param == TSChartKind::ckPies ? "Pies" : "Vertical"; });

}  // namespace
}  // namespace ulmaro::test
