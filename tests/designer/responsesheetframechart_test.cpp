// The response-sheet frame in chart mode over the demo's amounts by region, province and
// customer: the chart control made with the grid levels, the grid it hides, deleting the
// chart, hiding its parts, paging its legend and drilling from its points.
#include <QRadioButton>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/scriptform.h"
#include "formats/chartparts.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "gui/buttonedit.h"
#include "gui/chartroom.h"
#include "gui/frame.h"
#include "query/band.h"
#include "query/section.h"
#include "query/series.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "responsesheetframefixture.h"
#include "scripting/scripter.h"
#include "shell/formlaunchers.h"
#include "support/textrecorder.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

class ResponseSheetChartTest : public ::testing::Test {
 protected:
  void SetUp() override { ShowChartFrame(F); }
  void TearDown() override {
    SetScriptFormMaker(nullptr);
    UninstallChartServices();
  }
  TSResponseSheetFrame& Frame() { return *F.Frame; }
  TSChart& Chart() { return *static_cast<TSChart*>(F.Sheet().Chart.get()); }
  TSTeeChart& Control() { return *Frame().TeeChartControl(); }
  TSResponseSheetFrameFixture F;
};

TEST_F(ResponseSheetChartTest, ChartModeMakesTheChartControlInTheBottomLevelsPlace) {
  ASSERT_NE(Frame().TeeChartControl(), nullptr);
  ASSERT_NE(Frame().TeeChart, nullptr);
  ASSERT_NE(Frame().SelectorTool(), nullptr);
  EXPECT_TRUE(Frame().IsTeeChartVisible());
  // The series of the sheet's slices are built.
  EXPECT_GT(Control().SeriesCount(), 0);
  // The legend bars belong to the chart's view and wait hidden until a legend overflows.
  ASSERT_NE(Frame().LegendHorizontalScrollBar(), nullptr);
  EXPECT_EQ(Frame().LegendHorizontalScrollBar()->parentWidget(), Frame().TeeChart);
  EXPECT_TRUE(Frame().LegendVerticalScrollBar()->isHidden());
  // The grid stays beside the chart until the layout hides the sheet.
  EXPECT_TRUE(Frame().CanShowGrid());
  EXPECT_TRUE(Frame().CanShowTopLevels());
  Chart().AcquireChartLayout(true)->Options.Include(TSChartLayoutOption::cloHideSheet);
  EXPECT_FALSE(Frame().CanShowGrid());
  EXPECT_FALSE(Frame().CanShowTopLevels());
  // A bottom level left out of charts shows its rows again.
  Frame().BottomGridLevel()->Level->LevelOption->LevelModes.ChartMode = false;
  EXPECT_TRUE(Frame().CanShowGrid());
  // While the chart is shown, the rows scrolled are its points.
  Frame().BottomGridLevel()->Level->LevelOption->LevelModes.ChartMode = true;
  EXPECT_EQ(Frame().GetRowCount(), Control().PointCount);
  EXPECT_EQ(Frame().GetPageSize(), Control().ChartPageSize);
}

TEST_F(ResponseSheetChartTest, DeletingTheChartNeedsYesAndThenLeavesNoChart) {
  TSSheetCustomization& customization = *F.Sheet().SheetCustomization;
  ASSERT_GT(customization.SeriesOptions.Count(), 0);
  ASSERT_GT(customization.LevelOptions.Count(), 0);
  auto* excluded = static_cast<TSLevelOption*>(customization.LevelOptions[0]);
  excluded->LevelModes.ChartMode = false;
  EXPECT_TRUE(Frame().CanAddTeeChart());
  EXPECT_TRUE(Frame().CanDeleteTeeChart());
  F.Ui.QueueAnswer(TSMsgAnswer::No);
  Frame().DeleteTeeChart();
  ASSERT_EQ(F.Ui.Dialogs.size(), 1);
  EXPECT_EQ(F.Ui.Dialogs[0].Text, QStringLiteral("Vuoi eliminare il grafico attivo?"));
  EXPECT_NE(F.Sheet().Chart, nullptr);
  EXPECT_NE(Frame().TeeChartControl(), nullptr);
  EXPECT_TRUE(F.Sheet().SheetModes.Contains(TSSheetMode::smChart));
  EXPECT_FALSE(excluded->LevelModes.ChartMode);
  F.Ui.QueueAnswer(TSMsgAnswer::Yes);
  Frame().DeleteTeeChart();
  EXPECT_EQ(F.Sheet().Chart, nullptr);
  EXPECT_EQ(Frame().TeeChartControl(), nullptr);
  EXPECT_EQ(Frame().TeeChart, nullptr);
  EXPECT_EQ(customization.SeriesOptions.Count(), 0);
  EXPECT_FALSE(F.Sheet().SheetModes.Contains(TSSheetMode::smChart));
  for (int i = 0; i < customization.LevelOptions.Count(); ++i)
    EXPECT_TRUE(static_cast<TSLevelOption*>(customization.LevelOptions[i])->LevelModes.ChartMode);
  EXPECT_FALSE(Frame().CanDeleteTeeChart());
  EXPECT_TRUE(Frame().CanAddTeeChart());
  EXPECT_TRUE(Frame().CanShowGrid());
}

TEST_F(ResponseSheetChartTest, AChartModeProtectionStopsAddingAndDeleting) {
  F.Sheet().ProtectionKinds.Include(TSProtectionKind::prkResponseSheetChartMode);
  EXPECT_FALSE(Frame().CanAddTeeChart());
  EXPECT_FALSE(Frame().CanDeleteTeeChart());
}

// Each part the selector picked loses its own option and nothing else.
TEST_F(ResponseSheetChartTest, HidingAPickedPartRemovesItsOption) {
  using P = TSChartClickedPartStyle;
  struct Case {
    P Part;
    TSChartFormatOption Option;
  };
  const Case cases[] = {{P::cpTitle, TSChartFormatOption::cfoShowTitle},
                        {P::cpFoot, TSChartFormatOption::cfoShowFooter},
                        {P::cpSubTitle, TSChartFormatOption::cfoShowSubTitle},
                        {P::cpSubFoot, TSChartFormatOption::cfoShowSubFooter},
                        {P::cpLegend, TSChartFormatOption::cfoAutomaticLegends}};
  TSChartFormat& format = *Chart().AcquireChartFormat(true);
  for (const Case& c : cases) {
    for (const Case& each : cases) format.Options.Include(each.Option);
    format.LegendKinds.Include(TSLegendKind::lkChart);
    Frame().SelectorTool()->Part.Part = c.Part;
    Frame().SelectorTool()->DrawHandles = true;
    // The view lays the chart out in its new shape at once: the axis headers' rectangles
    // are emptied for it.
    Control().ChartUpdateActions.Clear();
    Control().AxisHeaderRects.fill(QRect(1, 1, 5, 5));
    Frame().HideChartPart();
    EXPECT_FALSE(format.Options.Contains(c.Option)) << Ord(c.Part);
    for (const Case& each : cases) {
      if (each.Option != c.Option) {
        EXPECT_TRUE(format.Options.Contains(each.Option)) << Ord(c.Part);
      }
    }
    EXPECT_EQ(format.LegendKinds.Contains(TSLegendKind::lkChart), c.Part != P::cpLegend);
    for (const QRect& header : Control().AxisHeaderRects) EXPECT_TRUE(header.isNull()) << Ord(c.Part);
    EXPECT_TRUE(Control().ChartUpdateActions.IsEmpty());
    // The selection goes with the part.
    EXPECT_EQ(Frame().SelectorTool()->Part.Part, P::cpNone);
    EXPECT_FALSE(Frame().SelectorTool()->DrawHandles);
  }
  // An axis title loses the title of its axis kind.
  TSAxis* axis = static_cast<TSAxis*>(Chart().Axes.Count() > 0 ? Chart().Axes[0] : nullptr);
  ASSERT_NE(axis, nullptr);
  Frame().SelectorTool()->Part.Part = P::cpAxisTitle;
  Frame().SelectorTool()->Part.AAxis = axis->GetChartAxis(Control());
  ASSERT_EQ(Frame().SelectedAxis(), axis);
  Frame().HideChartPart();
  EXPECT_FALSE(format.AxisFormats[std::size_t(Ord(axis->Kind()))].Options.Contains(TSAxisFormatOption::afoShowTitle));
}

TEST_F(ResponseSheetChartTest, HidingALegendItemKindKeepsTheOthersInACustomFormat) {
  TSLegendFormat& legend = Chart().Legends[0].LegendFormat();
  legend.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likData, TSLegendItemKind::likSection,
                                                    TSLegendItemKind::likSlice};
  legend.Options.Exclude(TSLegendFormatOption::lfoCustomLegendItemsFormat);
  TSLegendItem item;
  item.LegendKind = TSLegendKind::lkChart;
  item.Kind = TSLegendItemKind::likSection;
  Frame().SelectorTool()->Part.Part = TSChartClickedPartStyle::cpNone;
  Frame().SelectorTool()->ChartPartKind = TSChartPartKind::cpkLegendItem;
  Frame().SelectorTool()->LegendItem = &item;
  Frame().HideChartPart();
  EXPECT_TRUE(legend.Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat));
  EXPECT_FALSE(legend.CustomLegendItemsFormat.LegendItemKinds.Contains(TSLegendItemKind::likSection));
  EXPECT_TRUE(legend.CustomLegendItemsFormat.LegendItemKinds.Contains(TSLegendItemKind::likData));
  EXPECT_TRUE(legend.CustomLegendItemsFormat.LegendItemKinds.Contains(TSLegendItemKind::likSlice));
}

TEST_F(ResponseSheetChartTest, TheLegendBarsPageTheLegendAndIgnoreThePageShown) {
  QScrollBar& bar = *Frame().LegendVerticalScrollBar();
  bar.setRange(0, 5);
  Control().ChartUpdateActions.Clear();
  bar.setValue(3);
  EXPECT_EQ(Control().LegendLayouts[0].PageRowIndex, 3);
  // The view lays the legend out for that page at once: nothing is left waiting.
  EXPECT_TRUE(Control().ChartUpdateActions.IsEmpty());
  // The page already shown changes nothing.
  Control().ChartUpdateActions.Clear();
  Frame().LegendScrollBarScroll(&bar);
  EXPECT_FALSE(Control().ChartUpdateActions.Contains(TSChartUpdateAction::cuaLegendItems));
  QScrollBar& across = *Frame().LegendHorizontalScrollBar();
  across.setRange(0, 2);
  across.setValue(2);
  EXPECT_EQ(Control().LegendLayouts[0].PageColIndex, 2);
  EXPECT_EQ(Control().LegendLayouts[0].PageRowIndex, 3);
}

// A point drills into its region; points outside the bottom level are ignored.
TEST_F(ResponseSheetChartTest, AChartPointDrillsIntoItsRow) {
  TSLevel& regions = F.Level(1);
  ASSERT_EQ(Frame().BottomGridLevel()->Level, &regions);
  ASSERT_GT(regions.NotPackedRowCount(), 1);
  for (int point : {-1, regions.NotPackedRowCount()}) {
    Frame().DrillDownToChartPoint(0, point);
    EXPECT_EQ(Frame().BottomGridLevel()->Level, &regions);
  }
  EXPECT_TRUE(F.Sounds.isEmpty());
  Control().ChartUpdateActions.Clear();
  Frame().DrillDownToChartPoint(0, 1);
  EXPECT_EQ(F.Sounds, QStringList{QStringLiteral("DRILL")});
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &F.Level(2));
  EXPECT_EQ(Frame().GridLevel(1)->FocusedRowIndex, 1);
  // The chart now shows the provinces of that region, one point each.
  EXPECT_EQ(Control().CurrentLevel, &F.Level(2));
  EXPECT_EQ(Control().PointCount, F.Level(2).NotPackedRowCount());
}

// A chart title edited in the dialog goes into the chart's title script.
TEST_F(ResponseSheetChartTest, AChartTitleIsEditedInTheTextDialog) {
  class TfrmTitleScript : public TfrmScript {
   protected:
    int RunModalLoop() override {
      frameScript->rbCustom->click();
      frameScript->txtCustom->setText(QStringLiteral("Vendite per regione"));
      pbOkClick();
      return result();
    }
  };
  SetScriptFormMaker([] { return std::make_unique<TfrmTitleScript>(); });
  Frame().SelectorTool()->Part.Part = TSChartClickedPartStyle::cpTitle;
  Frame().BeginTeeChartEdit();
  const auto& script = Chart().TitleScripts[std::size_t(Ord(TSChartTitleKind::ctkTitle))];
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->GetSourceCode(), QStringLiteral("Vendite per regione"));
  EXPECT_EQ(Chart().GetTitle(TSChartTitleKind::ctkTitle), QStringLiteral("Vendite per regione"));
  // The view update ran the title script into the chart.
  EXPECT_EQ(Control().Title().Text, QStringList{QStringLiteral("Vendite per regione")});
  EXPECT_FALSE(Frame().SelectorTool()->DrawHandles);
}

// A title of several lines, typed in the script editor the "…" button opens or given with
// line breaks, comes back whole from the text dialog and is drawn by the chart a line a row.
// A script's value is one line, as every script's is: the line breaks a script joins in with
// #13#10 (run by the real scripter) become blanks.
TEST_F(ResponseSheetChartTest, ATitleKeepsAndDrawsItsLines) {
  InstallScripting();
  struct TSScriptingEnd {
    ~TSScriptingEnd() { UninstallScripting(); }
  } end;
  // The title shown, to be drawn.
  Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShowTitle);
  Chart().ApplyChartFormat(Control(), false);
  struct TSCase {
    const char* Name;
    QString Typed;     // in the dialog's own field
    QString Edited;    // in the script editor, when it opens
    QStringList Lines;
  };
  const TSCase cases[] = {
      {"editor", u"Vendite"_s, u"Vendite\nper\nregione"_s, {u"Vendite"_s, u"per"_s, u"regione"_s}},
      {"line breaks", u"Vendite\r\nper regione"_s, {}, {u"Vendite"_s, u"per regione"_s}},
      {"script", u"='Riga1' + #13#10 + 'Riga2'"_s, {}, {u"Riga1 Riga2"_s}},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetScriptEditorLauncher([&](TSScript*, TSScriptStack*, TSCaptionObject*, TSScriptObjects, QString& ACode) {
      ACode = c.Edited;
      return 1;
    });
    class TfrmTitleScript : public TfrmScript {
     public:
      explicit TfrmTitleScript(const TSCase& ACase) : FCase(ACase) {}

     protected:
      int RunModalLoop() override {
        frameScript->rbCustom->click();
        frameScript->txtCustom->setText(FCase.Typed);
        if (!FCase.Edited.isEmpty()) frameScript->txtCustom->ButtonClick();
        pbOkClick();
        return result();
      }
      const TSCase& FCase;
    };
    SetScriptFormMaker([&c] { return std::make_unique<TfrmTitleScript>(c); });
    Frame().SelectorTool()->Part.Part = TSChartClickedPartStyle::cpTitle;
    Frame().BeginTeeChartEdit();
    const auto& script = Chart().TitleScripts[std::size_t(Ord(TSChartTitleKind::ctkTitle))];
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetSourceCode(), c.Edited.isEmpty() ? c.Typed : c.Edited);
    const TSDrawTitle& title = Control().Title();
    EXPECT_EQ(title.Text, c.Lines);
    // Drawn a line a row, each under the one before.
    TSTextRecorder drawn(Control().CanvasRect.size());
    {
      QPainter painter(&drawn);
      Control().Draw(painter, Control().CanvasRect);
    }
    double below = -1;
    for (const QString& line : c.Lines) {
      const auto text = std::find_if(drawn.Texts.begin(), drawn.Texts.end(),
                                     [&](const TSRecordedText& AText) { return AText.Text == line; });
      ASSERT_NE(text, drawn.Texts.end()) << "\"" << line.toStdString() << "\" is not drawn on its own";
      EXPECT_GE(text->Rect.top(), below) << "\"" << line.toStdString() << "\" is not under the line before";
      below = text->Rect.bottom() - 1;
    }
  }
  SetScriptEditorLauncher(nullptr);
}

// ---- the chart's events and options

// The view page above the frame, in edit mode when a test asks.
class TSChartViewFrame : public TSViewFrame {
 public:
  TSChartViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

// Lays the chart out as its window paints it.
void PaintChart(TSResponseSheetFrame& AFrame) { AFrame.TeeChart->grab(); }

TEST_F(ResponseSheetChartTest, TheChartViewTakesTheBottomLevelsPlaceOrTheWholeGrid) {
  PaintChart(Frame());
  // The view's room stands there; the view fills it when the room holds the chart.
  const QRect placed = Frame().TeeChartRoom()->geometry();
  EXPECT_EQ(Frame().TeeChart->geometry(), QRect(QPoint(0, 0), placed.size()));
  EXPECT_EQ(placed.top(), Frame().BottomGridLevel()->Top);
  EXPECT_EQ(placed.height(), Frame().VisibleGridHeight() - placed.top());
  EXPECT_EQ(Control().CanvasRect, QRect(QPoint(0, 0), placed.size()));
  // Sized and moved, never focused by it.
  EXPECT_FALSE(Frame().TeeChart->hasFocus() && !Frame().TeeChart->isActiveWindow());
  // Hiding the sheet gives the chart the whole grid.
  Frame().ToggleChartLayoutOption(TSChartLayoutOption::cloHideSheet);
  EXPECT_TRUE(Chart().ChartLayout->Options.Contains(TSChartLayoutOption::cloHideSheet));
  EXPECT_EQ(Frame().TeeChartRoom()->geometry().top(), 0);
  EXPECT_EQ(Frame().TeeChart->height(), std::max(Frame().VisibleGridHeight(), Control().MinHeight()));
  Frame().ToggleChartLayoutOption(TSChartLayoutOption::cloHideSheet);
  EXPECT_EQ(Frame().TeeChartRoom()->geometry().top(), Frame().BottomGridLevel()->Top);
}

// A view update lays the chart out for the canvas it shows, with or without the scroll bar
// on the right: nothing is left waiting, and a second update finds nothing to lay out.
TEST_F(ResponseSheetChartTest, AViewUpdateLaysTheChartOutForTheCanvasItShows) {
  for (const bool hideSheet : {false, true}) {
    SCOPED_TRACE(hideSheet);
    if (hideSheet) Frame().ToggleChartLayoutOption(TSChartLayoutOption::cloHideSheet);
    Frame().UpdateView();
    EXPECT_TRUE(Control().ChartUpdateActions.IsEmpty());
    EXPECT_EQ(Control().CanvasRect, QRect(QPoint(0, 0), Frame().TeeChart->size()));
    const int angle = Control().ChartAxes[Ord(TSAxisKind::akItem)]->LabelsAngle;
    Frame().UpdateView();
    EXPECT_TRUE(Control().ChartUpdateActions.IsEmpty());
    EXPECT_EQ(Control().ChartAxes[Ord(TSAxisKind::akItem)]->LabelsAngle, angle);
  }
}

TEST_F(ResponseSheetChartTest, PreparingTheKindTheChartShowsDoesNothing) {
  const TSChartKind kind = Control().ChartKind();
  Control().UpdateFocusedPoint(0, 2);
  ASSERT_EQ(Control().FocusedPointIndex, 2);
  const int series = Control().SeriesCount();
  Frame().PrepareChart(kind);
  EXPECT_EQ(Control().FocusedPointIndex, 2);
  EXPECT_EQ(Control().SeriesCount(), series);
  // Another kind builds the chart again, from no focused point.
  const TSChartKind other = kind == TSChartKind::ckPies ? TSChartKind::ckVertical : TSChartKind::ckPies;
  Frame().PrepareChart(other);
  EXPECT_EQ(Control().ChartKind(), other);
  EXPECT_EQ(Chart().Kind(), other);
  EXPECT_EQ(Control().FocusedPointIndex, -1);
  EXPECT_GT(Control().SeriesCount(), 0);
  EXPECT_TRUE(F.Sheet().SheetModes.Contains(TSSheetMode::smChart));
}

// A click 1 to 23 pixels beside the plot area picks the axis of that side, only when the
// axis is shown; on the edge or 24 pixels away nothing is picked.
TEST_F(ResponseSheetChartTest, AClickBesideThePlotAreaPicksTheAxisOfThatSide) {
  for (TSDrawTitle& title : Control().Titles) title.Visible = false;
  Control().Legend.Visible = false;
  PaintChart(Frame());
  const QRect plot = Control().ChartRect();
  ASSERT_FALSE(plot.isEmpty());
  // The series' legend boxes stay out of the way.
  for (auto& helper : Control().ChartSeriesHelpers) helper->AnnotationTool.Bounds = QRect();
  // The vertical chart lays no top axis out: shown here, its line and labels lie far away,
  // so that only the band above the plot area can pick it.
  TSDrawAxis& top = Control().TopAxis;
  top.PosAxis = -1000;
  top.LabelsRect = top.TitleRect = QRect();
  const int x = plot.center().x();
  for (bool visible : {false, true}) {
    top.Visible = top.Shown = visible;
    for (int distance : {0, 1, 12, 23, 24, 30}) {
      const bool picked = Frame().SelectChartPart(QPoint(x, plot.top() - distance));
      const bool axis = picked && Frame().SelectorTool()->Part.Part == TSChartClickedPartStyle::cpAxis &&
                        Frame().SelectorTool()->Part.AAxis == &top;
      EXPECT_EQ(axis, visible && distance >= 1 && distance <= 23) << visible << " " << distance;
    }
  }
  // Below the plot area: the bottom axis, the item axis of this chart.
  ASSERT_TRUE(Control().BottomAxis.Shown);
  EXPECT_TRUE(Frame().SelectChartPart(QPoint(x, plot.bottom() + 5)));
  EXPECT_EQ(Frame().SelectorTool()->Part.AAxis, &Control().BottomAxis);
}

TEST_F(ResponseSheetChartTest, OutsideEditModeOnlyAxesAndSeriesStayPicked) {
  TSChartViewFrame view;
  Frame().ViewFrame = &view;
  using P = TSChartClickedPartStyle;
  const struct {
    P Part;
    bool Editing;
    P Kept;
  } cases[] = {{P::cpTitle, false, P::cpNone},         {P::cpTitle, true, P::cpTitle},
               {P::cpChartRect, false, P::cpNone},     {P::cpChartRect, true, P::cpChartRect},
               {P::cpAxis, false, P::cpAxis},          {P::cpSeries, false, P::cpSeries},
               {P::cpSeriesPointer, false, P::cpSeriesPointer},
               {P::cpLegend, true, P::cpNone},         {P::cpSeriesMarks, true, P::cpNone}};
  for (const auto& c : cases) {
    view.SetEditMode(c.Editing);
    Frame().SelectorTool()->Part.Part = c.Part;
    Frame().SelectorToolSelected();
    EXPECT_EQ(Frame().SelectorTool()->Part.Part, c.Kept) << Ord(c.Part) << c.Editing;
  }
  // Outside edit mode a click on the legend leaves the selection as it was.
  view.SetEditMode(false);
  Control().Legend.Visible = true;
  Control().Legend.Rect = QRect(10, 10, 100, 60);
  Frame().SelectorTool()->Part.Part = P::cpAxis;
  Frame().SelectChartPart(QPoint(20, 20));
  EXPECT_EQ(Frame().SelectorTool()->Part.Part, P::cpAxis);
  EXPECT_EQ(Frame().SelectorTool()->LegendItem, nullptr);
  // In edit mode the legend itself is picked where no item is.
  view.SetEditMode(true);
  Control().LegendLayouts[0].LegendItems.clear();
  EXPECT_TRUE(Frame().SelectChartPart(QPoint(20, 20)));
  EXPECT_EQ(Frame().SelectorTool()->Part.Part, P::cpLegend);
  Frame().ViewFrame = nullptr;
}

TEST_F(ResponseSheetChartTest, TheHotPointGoesInTheLegendAndWhenTheMouseLeaves) {
  Control().Legend.Visible = true;
  Control().Legend.Rect = QRect(5, 5, 80, 40);
  Control().UpdateHotPoint(0, 1);
  Frame().TeeChartMouseMove(10, 10);
  EXPECT_EQ(Control().HotPointIndex, -1);
  Control().UpdateHotPoint(0, 1);
  Frame().TeeChartMouseLeave();
  EXPECT_EQ(Control().HotPointIndex, -1);
  EXPECT_EQ(Control().HotChartSeriesIndex, -1);
}

// The mouse over an item label makes that item the hot point, with the hand cursor while a
// click can drill into it; elsewhere in an empty plot the hot point goes.
TEST_F(ResponseSheetChartTest, AnItemLabelUnderTheMouseIsTheHotPoint) {
  PaintChart(Frame());
  Control().UpdateFocusedPoint(0, 0);
  PaintChart(Frame());
  const QRect label = Control().GetLabelRect(Control().FocusedChartSeriesIndex, 1, false, false, false);
  ASSERT_FALSE(label.isEmpty());
  Frame().TeeChartMouseMove(label.center().x(), label.center().y());
  EXPECT_EQ(Control().HotPointIndex, 1);
  EXPECT_EQ(Control().HotChartSeriesIndex, 0);
  EXPECT_EQ(Frame().TeeChart->cursor().shape(), Qt::PointingHandCursor);
  // The top left corner of the plot area holds no bar of these amounts.
  const QRect plot = Control().ChartRect();
  Frame().TeeChartMouseMove(plot.left() + 2, plot.top() + 2);
  EXPECT_EQ(Control().HotPointIndex, -1);
  EXPECT_FALSE(Frame().TeeChart->testAttribute(Qt::WA_SetCursor));
}

TEST_F(ResponseSheetChartTest, KeysMoveTheFocusedPointOnOnePage) {
  PaintChart(Frame());
  ASSERT_FALSE(Control().MultiPage());
  const int last = Control().PointCount - 1;
  ASSERT_GT(last, 2);
  Control().UpdateFocusedPoint(0, 1);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_PageDown, {}));
  EXPECT_EQ(Control().FocusedPointIndex, last);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_PageUp, {}));
  EXPECT_EQ(Control().FocusedPointIndex, 0);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_End, {}));
  EXPECT_EQ(Control().FocusedPointIndex, last);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_Left, {}));
  EXPECT_EQ(Control().FocusedPointIndex, last - 1);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_Home, {}));
  EXPECT_EQ(Control().FocusedPointIndex, 0);
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_Right, {}));
  EXPECT_EQ(Control().FocusedPointIndex, 1);
  EXPECT_FALSE(Frame().TeeChartKeyDown(Qt::Key_F5, {}));
  // Enter drills into the focused region.
  Frame().TeeChartKeyDown(Qt::Key_Return, {});
  EXPECT_EQ(Frame().BottomGridLevel()->Level, &F.Level(2));
}

TEST_F(ResponseSheetChartTest, TabOnTheLastSeriesLeavesTheChart) {
  // The grid above the chart takes the focus next.
  Frame().grGrid->setFocusPolicy(Qt::StrongFocus);
  F.Owner->activateWindow();
  QApplication::setActiveWindow(F.Owner.get());
  Frame().TeeChart->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(Frame().TeeChart->hasFocus());
  EXPECT_EQ(Frame().FrameActiveControl, Frame().TeeChart);
  Control().UpdateFocusedPoint(0, 1);
  Frame().SelectorTool()->Part.Part = TSChartClickedPartStyle::cpAxis;
  EXPECT_TRUE(Frame().TeeChartKeyDown(Qt::Key_Tab, {}));
  QApplication::processEvents();
  EXPECT_TRUE(Frame().grGrid->hasFocus());
  EXPECT_EQ(Frame().FrameActiveControl, Frame().grGrid);
  // The chart's picked part goes with the focus.
  EXPECT_EQ(Frame().SelectorTool()->Part.Part, TSChartClickedPartStyle::cpNone);
}

TEST_F(ResponseSheetChartTest, ChartOptionsAndSeriesVisibility) {
  const bool titled = Chart().AcquireChartFormat(true)->Options.Contains(TSChartFormatOption::cfoShowTitle);
  Frame().ToggleChartFormatOption(TSChartFormatOption::cfoShowTitle);
  EXPECT_NE(Chart().ChartFormat->Options.Contains(TSChartFormatOption::cfoShowTitle), titled);
  EXPECT_NE(Control().Title().Visible, titled);
  Frame().ToggleChartFormatOption(TSChartFormatOption::cfoShowTitle);
  EXPECT_EQ(Chart().ChartFormat->Options.Contains(TSChartFormatOption::cfoShowTitle), titled);
  // The layout's commands leave the chart to lay itself out again.
  Control().ChartUpdateActions.Clear();
  Frame().SynchronizeTeeChart();
  EXPECT_EQ(Control().CurrentLevel, F.Sheet().BottomLevel);
  // A search that found a row on the chart asks for the found point only.
  Control().ChartUpdateActions.Clear();
  Frame().UpdateChartAfterSearch(false, false);
  EXPECT_EQ(Control().ChartUpdateActions, TSChartUpdateActions{TSChartUpdateAction::cuaSearch});
}

// The focused label, the axis titles' clickable areas and the legend's scroll bars drawn
// after the chart: each placed as the chart's own layout says.
TEST_F(ResponseSheetChartTest, AfterTheChartTheTitlesLegendBarsAndFocusedLabelArePlaced) {
  PaintChart(Frame());
  TSTeeChart& C = Control();
  // Every visible axis title got the rectangle of its text, centred on its axis.
  int titled = 0;
  for (int k = 0; k < 3; ++k) {
    const TSDrawAxis* axis = C.ChartAxes[std::size_t(k)];
    if (!axis || !axis->TitleVisible) continue;
    ++titled;
    const QRect& rect = C.AxisHeaderRects[std::size_t(k)];
    ASSERT_FALSE(rect.isEmpty()) << k;
    const int middle = (axis->IStartPos + axis->IEndPos) / 2;
    EXPECT_LE(std::abs((axis->Horizontal() ? rect.center().x() : rect.center().y()) - middle), 1) << k;
    EXPECT_EQ(axis->TitleRect, rect);
  }
  EXPECT_GT(titled, 0) << "the demo chart titles its axes";

  // A legend laid out in 4 rows and 3 columns of pages: both bars, inside its margins.
  QImage image(C.CanvasRect.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  TSLegendLayout& layout = C.LegendLayouts[0];
  C.Legend.Visible = true;
  C.Legend.Rect = QRect(C.CanvasRect.width() - 220, 40, 200, 160);
  layout.ShowVerticalScrollBar = layout.ShowHorizontalScrollBar = true;
  layout.RowCount = 4;
  layout.PageRowIndex = 2;
  layout.ColCount = 3;
  layout.PageColIndex = 1;
  {
    QPainter painter(&image);
    Frame().TeeChartAfterDraw(painter);
  }
  QScrollBar& down = *Frame().LegendVerticalScrollBar();
  QScrollBar& across = *Frame().LegendHorizontalScrollBar();
  ASSERT_TRUE(down.isVisibleTo(Frame().TeeChart));
  ASSERT_TRUE(across.isVisibleTo(Frame().TeeChart));
  EXPECT_EQ(std::make_tuple(down.maximum(), down.value(), down.pageStep()), std::make_tuple(3, 2, 1));
  EXPECT_EQ(std::make_tuple(across.maximum(), across.value()), std::make_tuple(2, 1));
  const QRect legend = C.Legend.Rect;
  EXPECT_EQ(down.geometry().right(), legend.right() - 1);
  EXPECT_EQ(down.geometry().top(), legend.top() + 1);
  EXPECT_EQ(down.geometry().bottom(), across.geometry().top() - 1) << "the bars meet in the corner";
  EXPECT_EQ(across.geometry().left(), legend.left() + 1);
  EXPECT_EQ(across.geometry().bottom(), legend.bottom() - 1);
  EXPECT_EQ(across.geometry().right(), down.geometry().left() - 1);
  // A hidden legend, or a layout that needs no bar, hides them.
  for (const bool shown : {false, true}) {
    C.Legend.Visible = shown;
    layout.ShowVerticalScrollBar = layout.ShowHorizontalScrollBar = !shown;
    QPainter painter(&image);
    Frame().TeeChartAfterDraw(painter);
    painter.end();
    EXPECT_FALSE(down.isVisibleTo(Frame().TeeChart)) << shown;
    EXPECT_FALSE(across.isVisibleTo(Frame().TeeChart)) << shown;
  }

  // The focused region's label in the selection colour while a search found a region; no
  // focus frame while the chart has no focus, and nothing while exporting.
  C.UpdateFocusedPoint(0, 1);
  C.SetSearchPointIndex(1);
  const QRect label = C.GetLabelRect(0, 1, false, false, false);
  ASSERT_FALSE(label.isEmpty());
  const QColor selection = ColorToQColor(C.SelectionColor);
  const auto drawn = [&](bool AExporting) {
    image.fill(Qt::white);
    C.States.Set(TSTeeChartState::tcsExporting, AExporting);
    QPainter painter(&image);
    Frame().TeeChartAfterDraw(painter);
    painter.end();
    C.States.Exclude(TSTeeChartState::tcsExporting);
    return image.pixelColor(label.left() + 1, label.top() + 1);
  };
  EXPECT_EQ(drawn(false), selection);
  EXPECT_EQ(drawn(true), QColor(Qt::white));
  C.SetSearchPointIndex(-1);
  EXPECT_EQ(drawn(false), QColor(Qt::white)) << "no search hit: no fill";
}

// Two measures on the regions' chart, each a data series.
class ResponseSheetTwoSeriesChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenSheetChart(F);
    ASSERT_FALSE(HasFatalFailure());
    F.ShowFrame();
    for (TSSeries* series : DataSeries())
      if (!AcquireSeriesOption(*series)->GetVisible()) F.Frame->ToggleSeriesVisibility(series);
    F.Frame->UpdateView();
  }
  void TearDown() override { UninstallChartServices(); }
  TSChart& Chart() { return *static_cast<TSChart*>(F.Sheet().Chart.get()); }
  TSTeeChart& Control() { return *F.Frame->TeeChartControl(); }
  // The data series of the first primary section's slices: the amounts', the quantities'.
  std::vector<TSSeries*> DataSeries() const {
    std::vector<TSSeries*> found;
    for (const auto& section : F.Sheet().DataBand->Sections) {
      if (section->Kind != TSSectionKind::sckPrimary) continue;
      for (const auto& slice : section->Slices)
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData) found.push_back(series.get());
      break;
    }
    return found;
  }
  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 1000, 700,
                                {QStringLiteral("IMPORTO"), QStringLiteral("QUANTITA")}};
};

// Pies one to a page: Page Down and Up step the focused pie and show its row; Tab moves to
// the next pie, showing it; Home and End do nothing without axes.
TEST_F(ResponseSheetTwoSeriesChartTest, KeysStepThePiesOfAMultiPagePieChart) {
  TSResponseSheetFrame& frame = *F.Frame;
  frame.PrepareChart(TSChartKind::ckPies);
  Chart().ChartLayout->PiesPageSize = QSize(1, 1);
  frame.UpdateChartLayout();
  PaintChart(frame);
  TSTeeChart& C = Control();
  ASSERT_FALSE(C.HasAxes());
  ASSERT_EQ(C.SeriesCount(), 2);
  ASSERT_TRUE(C.MultiPage());
  C.UpdateFocusedPoint(0, 1);
  const struct {
    int Key;
    Qt::KeyboardModifiers Shift;
    int Series;  // the focused pie afterwards, which is the pie row shown
  } steps[] = {{Qt::Key_PageDown, {}, 1}, {Qt::Key_PageDown, {}, 1}, {Qt::Key_PageUp, {}, 0},
               {Qt::Key_Tab, {}, 1},      {Qt::Key_End, {}, 1},      {Qt::Key_Tab, Qt::ShiftModifier, 0},
               {Qt::Key_Home, {}, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Key);
    EXPECT_TRUE(frame.TeeChartKeyDown(step.Key, step.Shift));
    EXPECT_EQ(C.FocusedChartSeriesIndex, step.Series);
    EXPECT_EQ(C.PiesPageTopRowIndex, step.Series);
  }
  // All pies on one page: Page Down changes nothing.
  Chart().ChartLayout->PiesPageSize = QSize(2, 1);
  frame.UpdateChartLayout();
  PaintChart(frame);
  ASSERT_FALSE(C.MultiPage());
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_PageDown, {}));
  EXPECT_EQ(C.FocusedChartSeriesIndex, 0);
}

// With one chart series per item (pivot mode) showing a hidden series hides every other;
// without, the others stay.
TEST_F(ResponseSheetTwoSeriesChartTest, ShowingAHiddenSeriesWithOneSeriesPerItemHidesTheOthers) {
  const std::vector<TSSeries*> series = DataSeries();
  ASSERT_EQ(series.size(), 2u);
  const auto visible = [&] {
    return std::make_pair(AcquireSeriesOption(*series[0])->GetVisible(), AcquireSeriesOption(*series[1])->GetVisible());
  };
  ASSERT_EQ(visible(), std::make_pair(true, true));
  F.Frame->ToggleSeriesVisibility(series[1]);
  EXPECT_EQ(visible(), std::make_pair(true, false));
  F.Frame->ToggleSeriesVisibility(series[1]);
  EXPECT_EQ(visible(), std::make_pair(true, true)) << "not pivoted: both show";
  F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  F.Frame->UpdateSheet(true);
  ASSERT_TRUE(Chart().HasOneChartSeriesPerItem());
  const std::vector<TSSeries*> pivoted = DataSeries();
  ASSERT_EQ(pivoted.size(), 2u);
  AcquireSeriesOption(*pivoted[0])->SetVisible(true);
  AcquireSeriesOption(*pivoted[1])->SetVisible(false);
  F.Frame->ToggleSeriesVisibility(pivoted[1]);
  EXPECT_TRUE(AcquireSeriesOption(*pivoted[1])->GetVisible());
  EXPECT_FALSE(AcquireSeriesOption(*pivoted[0])->GetVisible()) << "the shown series stands alone";
  // Hiding one hides only it.
  F.Frame->ToggleSeriesVisibility(pivoted[1]);
  EXPECT_FALSE(AcquireSeriesOption(*pivoted[1])->GetVisible());
}

// The customers of the demo, one point each: more than a page of the chart.
class ResponseSheetCustomerChartTest : public ::testing::Test {
 protected:
  void SetUp() override { ShowChartFrame(F); }
  void TearDown() override { UninstallChartServices(); }
  TSResponseSheetFrameFixture F{{QStringLiteral("CLIENTE")}, 700, 500};
};

// Page keys move the shown page and the focused point by a page, Home and End go to the
// ends, and an arrow past the page's edge scrolls the page to the item.
TEST_F(ResponseSheetCustomerChartTest, KeysPageAMultiPageChart) {
  TSResponseSheetFrame& frame = *F.Frame;
  TSTeeChart& control = *frame.TeeChartControl();
  PaintChart(frame);
  ASSERT_TRUE(control.MultiPage()) << control.PointCount << " points, " << control.ChartPageSize << " a page";
  const int page = frame.GetPageSize(), count = control.PointCount, lastPage = count - page;
  ASSERT_GT(count, 2 * page);
  control.UpdateFocusedPoint(0, 1);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_PageDown, {}));
  EXPECT_EQ(frame.GetTopRowIndex(), page);
  EXPECT_EQ(control.FocusedPointIndex, 1 + page);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_PageUp, {}));
  EXPECT_EQ(frame.GetTopRowIndex(), 0);
  EXPECT_EQ(control.FocusedPointIndex, 1);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_End, {}));
  EXPECT_EQ(frame.GetTopRowIndex(), lastPage);
  EXPECT_EQ(control.FocusedPointIndex, count - 1);
  // Page Down on the last page stays there.
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_PageDown, {}));
  EXPECT_EQ(frame.GetTopRowIndex(), lastPage);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Home, {}));
  EXPECT_EQ(frame.GetTopRowIndex(), 0);
  EXPECT_EQ(control.FocusedPointIndex, 0);
  // Right from the last item of the first page: the next page starts one item later.
  control.UpdateFocusedPoint(0, page - 1);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Right, {}));
  EXPECT_EQ(control.FocusedPointIndex, page);
  EXPECT_EQ(frame.GetTopRowIndex(), 1);
  // Left from the first item shown scrolls back to it.
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Left, {}));
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Left, {}));
  EXPECT_EQ(control.FocusedPointIndex, page - 2);
  EXPECT_EQ(frame.GetTopRowIndex(), 1);
  control.UpdateFocusedPoint(0, 1);
  EXPECT_TRUE(frame.TeeChartKeyDown(Qt::Key_Up, {}));
  EXPECT_EQ(control.FocusedPointIndex, 0);
  EXPECT_EQ(frame.GetTopRowIndex(), 0);
  // The vertical bar follows the page shown.
  EXPECT_EQ(frame.sbVertical->value(), 0);
}

// The frame's vertical bar pages the chart while the chart is shown, as the user moves it.
TEST_F(ResponseSheetCustomerChartTest, TheVerticalBarPagesTheChart) {
  TSResponseSheetFrame& frame = *F.Frame;
  PaintChart(frame);
  ASSERT_TRUE(frame.TeeChartControl()->MultiPage());
  QScrollBar& bar = *frame.sbVertical;
  ASSERT_GT(bar.maximum(), bar.pageStep());
  const struct {
    QAbstractSlider::SliderAction Action;
    int Top;  // the chart's first item afterwards; -1: the bar's last position
  } cases[] = {{QAbstractSlider::SliderSingleStepAdd, 1},
               {QAbstractSlider::SliderPageStepAdd, 1 + bar.pageStep()},
               {QAbstractSlider::SliderSingleStepSub, bar.pageStep()},
               {QAbstractSlider::SliderToMaximum, -1},
               {QAbstractSlider::SliderPageStepAdd, -1},
               {QAbstractSlider::SliderToMinimum, 0},
               {QAbstractSlider::SliderPageStepSub, 0}};
  for (const auto& c : cases) {
    bar.triggerAction(c.Action);
    const int top = c.Top < 0 ? bar.maximum() : c.Top;
    EXPECT_EQ(frame.GetTopRowIndex(), top) << int(c.Action);
    EXPECT_EQ(bar.value(), top) << int(c.Action);
  }
}

}  // namespace

namespace {

// The provinces' amounts by region in a small window, as tiled windows are: the program's
// own chart format, with marks on the pies.
class ResponseSheetSmallPiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    F.Prefs.ChartPrefs.ChartFormat.SetProgramDefaults();
    ShowChartFrame(F);
  }
  void TearDown() override { UninstallChartServices(); }
  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}, 640, 260};
};

// Pivoted, each region is a pie of its provinces, four pies to a page. Each pie keeps a share
// of its cell (a fifth of its smaller side at least), inside the cell and apart from the others,
// the chart at its least size in the small window.
TEST_F(ResponseSheetSmallPiesTest, EachPieKeepsAShareOfItsCell) {
  TSResponseSheetFrame& frame = *F.Frame;
  frame.ToggleSheetMode(TSSheetMode::smPivot);
  frame.UpdateSheet(true);
  frame.PrepareChart(TSChartKind::ckPies);
  frame.UpdateView();
  PaintChart(frame);
  TSTeeChart& C = *frame.TeeChartControl();
  ASSERT_GT(C.SeriesCount(), 4);
  const int columns = C.PiesPageSize.width();
  ASSERT_EQ(columns, 2);
  ASSERT_EQ(C.PiesPageRowCount, 2);
  const QRect pies = C.GetPiesRect(C.CanvasRect);
  const QSize cell(pies.width() / columns, pies.height() / C.PiesPageRowCount);
  // The window leaves the chart less than its least size, which its room then scrolls.
  ASSERT_GT(C.CanvasRect.height(), frame.TeeChartRoom()->viewport()->height()) << "a small window";
  std::vector<QRect> circles;
  for (int i = 0; i < C.SeriesCount(); ++i) {
    const TSDrawSeries& pie = C.Series(i);
    if (C.Helper(pie)->Hidden) continue;
    SCOPED_TRACE(i);
    const int row = i / columns - C.PiesPageTopRowIndex;
    const QRect own(pies.left() + (i % columns) * cell.width(), pies.top() + row * cell.height(), cell.width(),
                    cell.height());
    EXPECT_TRUE(own.contains(pie.CircleRect));
    EXPECT_GE(pie.CircleRect.width(), std::min(cell.width(), cell.height()) / 5);
    EXPECT_GT(C.Helper(pie)->VisibleMarks.Size(), 0);
    for (const QRect& other : circles) EXPECT_FALSE(other.intersects(pie.CircleRect));
    circles.push_back(pie.CircleRect);
  }
  EXPECT_EQ(circles.size(), 4u);
}

}  // namespace
