// The chart model: its titles, the queries of its kind, the reordering of its series
// options, the items its legends show by themselves, and a chart control set up from it
// without a window.
#include <QImage>
#include <QPainter>

#include "chartfixture.h"
#include "charts/teechart.h"
#include "foundation/formatsettings.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "query/shot.h"
#include "repository/fact.h"
#include "repository/script.h"
#include "support/scriptedscripter.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {
using ChartModel = ChartModelTest;
using LK = TSLegendItemKind;
}  // namespace

// Builds charts, series options and series on a response sheet and checks what the chart derives
// from them. Tests edit the chart format directly; such an edit reaches the legends' item kinds
// through UpdateLegendKinds and a chart control through ApplyChartFormat. A control is first given
// its layout and look by InitTeeChart and only then the format. The last tests compare two
// controls, or two drawings of one control, instead of fixed values, so they hold for any font or
// style.
TEST_F(ChartModel, TitlesByKindAndThroughTheirScripts) {
  TSScriptedScripter scripter;
  // Locale 1040 is Italian, which gives the day and month names in the expected titles.
  f.Datamart.FormatSettings = GetLocaleFormatSettings(1040);
  // The whole part counts days from 30 December 1899 and the fraction is the part of the day, so
  // .5 is noon.
  query.Response->Shot->ExecutionDateTime = 46000.5;  // Tuesday 9 December 2025, noon
  TSChart& chart = NewChart();
  EXPECT_EQ(chart.GetTitle(TSChartTitleKind::ctkSubFooter), u"Data esecuzione: martedì 9 dicembre 2025 12:00:00"_s);
  EXPECT_EQ(chart.GetTitle(TSChartTitleKind::ctkFooter),
            u"Data aggiornamento: "_s + f.SalesFact->GetDataUpdateTimeFrame());
  // A title without a script of its own is the title of the sheet.
  EXPECT_EQ(chart.GetTitle(TSChartTitleKind::ctkTitle), Sheet->GetTitle());
  // None of the three titles has a script yet, so the texts above must come about without running
  // one.
  EXPECT_EQ(scripter.Runs, 0);

  // Each kind runs its own script: the foot is "Data aggiornamento", the sub-foot "Data esecuzione".
  chart.AcquireScript(chart.TitleScripts[Ord(TSChartTitleKind::ctkFooter)])->SetSourceCode(u"=Foot"_s);
  chart.AcquireScript(chart.TitleScripts[Ord(TSChartTitleKind::ctkTitle)])->SetSourceCode(u"Vendite"_s);
  // The scripted scripter answers with the source and a colon, so the colon proves that the script
  // ran and its result was used.
  EXPECT_EQ(chart.GetTitle(TSChartTitleKind::ctkFooter), u"=Foot:"_s);
  // Source text without a leading equals sign is the title itself and is not run.
  EXPECT_EQ(chart.GetTitle(TSChartTitleKind::ctkTitle), u"Vendite"_s);
  EXPECT_TRUE(chart.GetTitle(TSChartTitleKind::ctkSubFooter).startsWith(u"Data esecuzione: "_s));
  // Three titles were read but only the foot's source starts with an equals sign, so there is one
  // run in all.
  EXPECT_EQ(scripter.Runs, 1);
}

TEST_F(ChartModel, QueriesOfTheKindAndTheSheet) {
  TSChart& chart = NewChart();
  // Goes through the enumeration instead of a list, so a chart kind added later is checked here
  // too and must fit these rules.
  for (TSChartKind kind : EnumValues<TSChartKind>()) {
    chart.ChartFormat->ChartKind = kind;
    EXPECT_EQ(chart.Kind(), kind);
    EXPECT_EQ(chart.HasAxes(), kind != TSChartKind::ckPies);
    EXPECT_FALSE(chart.IsGaugesKind());
    for (const bool pivot : {false, true}) {
      Sheet->PivotMode = pivot;
      // The pivot mode of the sheet alone decides this; the chart kind makes no difference.
      EXPECT_EQ(chart.HasOneChartSeriesPerItem(), pivot);
    }
  }
  EXPECT_FALSE(chart.CanDrillDown());  // no bottom level
  EXPECT_EQ(chart.ClassCaption(), u"Grafico"_s);
  EXPECT_EQ(chart.ProtectionFamily(), TSProtectionFamily::prfChart);
  EXPECT_EQ(chart.ProtectionImageIndex(), 3);
}

TEST_F(ChartModel, ReorderedVisibleOptionsTakeTheirPositionsInTheNewOrder) {
  TSChart& chart = NewChart();
  TSSeriesOption* a = NewOption(TSSectionKind::sckPrimary);
  TSSeriesOption* b = NewOption(TSSectionKind::sckSecondary);
  TSSeriesOption* c = NewOption(TSSectionKind::sckCompare);
  TSSeriesOption* hidden = NewOption(TSSectionKind::sckItem);
  // The hidden option is also left out of VisibleSeriesOptions below, yet it holds position 1
  // between the visible ones.
  hidden->SetVisible(false);
  a->Position = 0;
  hidden->Position = 1;
  b->Position = 2;
  c->Position = 5;
  for (TSSeriesOption* option : {a, b, c}) chart.VisibleSeriesOptions.Add(option);
  TSList order(false);
  for (TSSeriesOption* option : {c, a, b}) order.Add(option);
  // The visible options hold the positions 0, 2 and 5 between them. These are handed out again in
  // rising order to c, a and b, so no new position is made up and none can collide with the hidden
  // option's 1.
  chart.UpdateVisibleSeriesOptionsOrder(order);
  EXPECT_EQ(c->Position, 0);
  EXPECT_EQ(a->Position, 2);
  EXPECT_EQ(b->Position, 5);
  EXPECT_EQ(hidden->Position, 1);
}

TEST_F(ChartModel, ASliceCountsItsVisibleSeriesAndTheirKinds) {
  TSChart& chart = NewChart();
  TSSeries* data = NewMaster(chart, NewOption(TSSectionKind::sckPrimary));
  TSSlice& slice = *data->Slice;
  EXPECT_EQ(slice.VisibleSeriesCount(), 1);
  EXPECT_EQ(slice.VisibleSeriesKinds(), TSSeriesKinds{TSSeriesKind::skData});
  // A derived series goes on the slice of the master series, so the slice now counts two series.
  NewSliceSeries(slice, NewOption(TSSectionKind::sckPrimary, TSSeriesKind::skCumulative));
  TSSeriesOption* trend = NewOption(TSSectionKind::sckPrimary, TSSeriesKind::skTrend);
  NewSliceSeries(slice, trend);
  EXPECT_EQ(slice.VisibleSeriesCount(), 3);
  EXPECT_EQ(slice.VisibleSeriesKinds(), (TSSeriesKinds{TSSeriesKind::skData, TSSeriesKind::skCumulative, TSSeriesKind::skTrend}));
  // Hiding works through the option: the series stays in the slice but drops out of both the count
  // and the set of kinds.
  trend->SetVisible(false);
  EXPECT_EQ(slice.VisibleSeriesCount(), 2);
  EXPECT_EQ(slice.VisibleSeriesKinds(), (TSSeriesKinds{TSSeriesKind::skData, TSSeriesKind::skCumulative}));
  // A series without an option is not shown.
  slice.Serieses.back()->SetSeriesOption(nullptr);
  // The trend option is visible again, but the last series no longer refers to it, so the count
  // stays at 2.
  trend->SetVisible(true);
  EXPECT_EQ(slice.VisibleSeriesCount(), 2);
}

// Each row gives the state of a chart and the items expected in its two legends. The rows show the
// rules: a slice item appears when a slice has two visible series, data items appear when nothing
// else names the points, and a pie chart of several sections moves its items to the series legend.
TEST_F(ChartModel, AutomaticLegendItemsByKindPivotAndSeries) {
  struct Case {
    const char* Name;
    TSChartKind Kind;
    bool Pivot;
    // Without item labels on the axis the bars cannot be told apart, so outside pivot mode the
    // chart legend adds data items on rows.
    bool ItemLabels;
    bool SecondSection;     // a second master series in another section
    bool SecondSliceSeries;  // a visible derived series on the first master's slice
    // Marks do for pies what item labels do for bars: without them the chart legend adds data
    // items on rows.
    bool Marks;
    // The chart legend's expected items come first, then those of the series legend; an empty set
    // means that the legend has nothing to show by itself.
    TSLegendItemKinds Chart;
    TSLegendItemDataKind ChartData;
    TSLegendItemKinds Series;
    TSLegendItemDataKind SeriesData;
  };
  const auto onRows = TSLegendItemDataKind::lidkOnRows, onColumns = TSLegendItemDataKind::lidkOnColumns;
  const Case cases[] = {
      {"bars", TSChartKind::ckVertical, false, true, false, false, true, {LK::likSection, LK::likSeries}, onColumns, {}, onColumns},
      {"bars, slice with two series", TSChartKind::ckVertical, false, true, false, true, true,
       {LK::likSection, LK::likSlice, LK::likSeries}, onColumns, {}, onColumns},
      {"bars without item labels", TSChartKind::ckHorizontal, false, false, false, false, true,
       {LK::likSection, LK::likSeries, LK::likData}, onRows, {}, onColumns},
      {"bars in pivot mode", TSChartKind::ckVertical, true, false, false, true, true,
       {LK::likSection, LK::likData, LK::likSeries}, onColumns, {}, onColumns},
      {"pies of two sections", TSChartKind::ckPies, false, true, true, false, true, {}, onColumns,
       {LK::likSection, LK::likSeries}, onColumns},
      {"pies without marks", TSChartKind::ckPies, false, true, false, false, false,
       {LK::likSection, LK::likSeries, LK::likData}, onRows, {}, onColumns},
      {"pies in pivot mode", TSChartKind::ckPies, true, true, false, false, true, {LK::likSection, LK::likSeries},
       onColumns, {LK::likData}, onColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new sheet for each case keeps the sections and series of the case before out of the
    // counts.
    Sheet = query.Response->CreateResponseSheet();
    Sheet->PivotMode = c.Pivot;
    TSChart& chart = NewChart();
    TSChartFormat& format = *chart.ChartFormat;
    format.ChartKind = c.Kind;
    // The options of the format are set one by one, so the others keep their defaults and only the
    // column of the table varies.
    format.AxisFormats[Ord(TSAxisKind::akItem)].Options.Set(TSAxisFormatOption::afoShowLabels, c.ItemLabels);
    const auto master = [&](TSSectionKind ASection) {
      TSSeriesOption* option = NewOption(ASection);
      option->SeriesFormat.Options.Set(TSSeriesFormatOption::sfoShowMarks, c.Marks);
      return NewMaster(chart, option);
    };
    // The first master series is kept because the derived series, visible or hidden, are added to
    // its slice.
    TSSeries* first = master(TSSectionKind::sckPrimary);
    if (c.SecondSection) master(TSSectionKind::sckSecondary);
    if (c.SecondSliceSeries) NewSliceSeries(*first->Slice, NewOption(TSSectionKind::sckPrimary, TSSeriesKind::skCumulative));
    // A hidden series of the slice counts for nothing.
    TSSeriesOption* hidden = NewOption(TSSectionKind::sckPrimary, TSSeriesKind::skAverage);
    hidden->SetVisible(false);
    NewSliceSeries(*first->Slice, hidden);
    // Called after the format and all series are in place, since the automatic items are worked
    // out from them at this moment.
    chart.UpdateLegendKinds();
    const TSLegendFormat& chartLegend = format.LegendFormats[Ord(TSLegendKind::lkChart)];
    const TSLegendFormat& seriesLegend = format.LegendFormats[Ord(TSLegendKind::lkSerieses)];
    EXPECT_EQ(chartLegend.AutomaticLegendItemsFormat.LegendItemKinds, c.Chart);
    EXPECT_EQ(seriesLegend.AutomaticLegendItemsFormat.LegendItemKinds, c.Series);
    // An empty legend has no data items to arrange, so its data kind is not checked.
    if (!c.Chart.IsEmpty()) {
      EXPECT_EQ(chartLegend.AutomaticLegendItemsFormat.LegendItemDataKind, c.ChartData);
    }
    if (!c.Series.IsEmpty()) {
      EXPECT_EQ(seriesLegend.AutomaticLegendItemsFormat.LegendItemDataKind, c.SeriesData);
    }
    // Without custom items the legends show the automatic ones.
    EXPECT_EQ(chartLegend.LegendItemsFormat().LegendItemKinds, c.Chart);
    // The hidden average belongs to the primary section as well, so only the second master series
    // can raise the count to 2.
    EXPECT_EQ(chart.VisibleSectionCount(), c.SecondSection ? 2 : 1);
  }
}

// With cfoAutomaticLegends a legend is shown when it has items, whatever its show option says;
// without it the show option alone decides. In the last case the series legend has custom items
// and still stays hidden.
TEST_F(ChartModel, ShownLegendsFollowTheirItemsOrTheShowOptions) {
  using O = TSChartFormatOption;
  struct Case {
    const char* Name;
    TSChartFormatOptions Options;
    bool CustomSeriesItems;
    TSLegendKinds Shown;
  };
  const Case cases[] = {
      // Automatic: a legend without items is hidden even when its show option is set.
      {"automatic", {O::cfoAutomaticLegends, O::cfoShowChartLegend, O::cfoShowSeriesesLegend}, false,
       {TSLegendKind::lkChart}},
      {"automatic, custom series items", {O::cfoAutomaticLegends}, true,
       {TSLegendKind::lkChart, TSLegendKind::lkSerieses}},
      {"by option", {O::cfoShowSeriesesLegend}, false, {TSLegendKind::lkSerieses}},
      {"none", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChart& chart = NewChart();
    TSChartFormat& format = *chart.ChartFormat;
    format.ChartKind = TSChartKind::ckVertical;
    format.Options = c.Options;
    TSLegendFormat& series = format.LegendFormats[Ord(TSLegendKind::lkSerieses)];
    series.Options.Set(TSLegendFormatOption::lfoCustomLegendItemsFormat, c.CustomSeriesItems);
    // Set in every case, even where custom items are off, so that the check at the end can tell
    // items that were kept from items that were overwritten.
    series.CustomLegendItemsFormat.LegendItemKinds = {LK::likData};
    // Does two things checked below: it works out which legends are shown, and it replaces custom
    // items that are not in use with the automatic ones.
    chart.UpdateLegendKinds();
    EXPECT_EQ(format.LegendKinds, c.Shown);
    // Custom items stay; otherwise they become a copy of the automatic ones.
    EXPECT_EQ(series.CustomLegendItemsFormat.LegendItemKinds,
              c.CustomSeriesItems ? TSLegendItemKinds{LK::likData} : TSLegendItemKinds{});
  }
}

TEST_F(ChartModel, ControlSetUpWithoutAWindow) {
  TSChart& chart = NewChart();
  TSChartFormat& format = *chart.ChartFormat;
  format.ChartKind = TSChartKind::ckVertical;
  TSChartStyle& style = chart.ChartLook->ChartStyle;
  // Every colour has a different value, so two colours exchanged on their way to the control would
  // be noticed.
  style.Colors[Ord(TSChartStyleColor::cscHotText)] = 0x112233;
  style.Colors[Ord(TSChartStyleColor::cscSelection)] = 0x445566;
  style.Colors[Ord(TSChartStyleColor::cscSelectionText)] = 0x778899;
  style.ColorPalette.Colors = {0x0000FF, 0x00FF00};
  style.ChartTitleStyles[Ord(TSChartTitleKind::ctkFooter)].ChartTitle.Font.FontParams.Color = 0x0A0B0C;

  TSTeeChart control;
  // The control keeps pointers to the chart's own layout and look, not copies, so both objects
  // must outlive its use of them.
  chart.InitTeeChart(control, chart.ChartLayout.get(), chart.ChartLook.get());
  EXPECT_EQ(control.ChartKind(), TSChartKind::ckVertical);
  EXPECT_EQ(control.ChartLayout, chart.ChartLayout.get());
  EXPECT_EQ(control.ChartLook, chart.ChartLook.get());
  EXPECT_EQ(control.HotTextColor, 0x112233);
  EXPECT_EQ(control.SelectionColor, 0x445566);
  EXPECT_EQ(control.SelectionTextColor, 0x778899);
  EXPECT_EQ(control.ColorPalette, (QList<TColor>{0x0000FF, 0x00FF00}));
  // The foot title takes the foot's style.
  EXPECT_EQ(control.Foot().Font.Color, 0x0A0B0C);

  struct Case {
    TSChartKind Kind;
    bool Show3D;
    // Bars are drawn orthogonally in 3D, with depth and angle; pies are not, and use the elevation
    // instead.
    bool Orthogonal;
  };
  // Three different numbers, so that each view setting can be traced to the format field it comes
  // from.
  format.Depth = 30;
  format.Angle = 20;
  format.Elevation = 10;
  for (const Case& c : {Case{TSChartKind::ckVertical, true, true}, Case{TSChartKind::ckPies, true, false},
                        Case{TSChartKind::ckHorizontal, false, true}}) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString());
    format.ChartKind = c.Kind;
    // Assigning the whole set clears what the case before left, including cfoShow3D, which is then
    // set from the table.
    format.Options = {TSChartFormatOption::cfoShowFooter, TSChartFormatOption::cfoShowSubTitle,
                      TSChartFormatOption::cfoShowChartLegend};
    format.Options.Set(TSChartFormatOption::cfoShow3D, c.Show3D);
    // InitTeeChart ran only once, before the loop, so the control is given the new kind here as
    // well as the format.
    control.SetChartKind(c.Kind);
    chart.ApplyChartFormat(control, true);
    EXPECT_EQ(control.View3DOptions.View3D, c.Show3D);
    if (c.Show3D && c.Orthogonal) {
      EXPECT_TRUE(control.View3DOptions.Orthogonal);
      // Depth 30 becomes the 3D percentage and angle 20 the orthogonal angle, both unchanged.
      EXPECT_EQ(control.View3DOptions.Chart3DPercent, 30);
      EXPECT_EQ(control.View3DOptions.OrthoAngle, 20);
    }
    if (c.Show3D && !c.Orthogonal) {
      EXPECT_FALSE(control.View3DOptions.Orthogonal);
      // A pie's elevation is converted: the format's 10 arrives as 280, which is 270 + 10.
      EXPECT_EQ(control.View3DOptions.Elevation, 280);
    }
    // Each title kind is shown by its own option.
    EXPECT_TRUE(control.Foot().Visible);
    EXPECT_FALSE(control.SubFoot().Visible);
    EXPECT_FALSE(control.Title().Visible);
    EXPECT_TRUE(control.SubTitle().Visible);
    EXPECT_TRUE(control.Legend.Visible);
  }
}

// A title or the legend set up hidden and shown later by the chart format draws with its
// frame and font as if it had been shown from the start.
TEST_F(ChartModel, PartsShownByTheFormatKeepTheirStyle) {
  TSChart& chart = NewChart();
  TSChartFormat& format = *chart.ChartFormat;
  TSChartStyle& style = chart.ChartLook->ChartStyle;
  TSChartTitle& titleStyle = style.ChartTitleStyles[Ord(TSChartTitleKind::ctkTitle)].ChartTitle;
  // A font size and visible borders are set on purpose, so that a part which lost its style when
  // shown late would differ from the reference.
  titleStyle.Font.FontParams.Size = 14;
  titleStyle.Shape.Border.Visible = true;
  style.LegendStyles[Ord(TSLegendKind::lkChart)].Shape.Border.Visible = true;
  const TSChartFormatOptions shown{TSChartFormatOption::cfoShowTitle, TSChartFormatOption::cfoShowChartLegend};

  // This control shows its parts from the first set-up and serves as the reference for the other
  // one.
  format.Options = shown;
  TSTeeChart fromStart;
  chart.InitTeeChart(fromStart, chart.ChartLayout.get(), chart.ChartLook.get());
  chart.ApplyChartFormat(fromStart, true);

  // The second control goes through the same set-up with no option on, so title and legend start
  // hidden.
  format.Options = {};
  TSTeeChart later;
  chart.InitTeeChart(later, chart.ChartLayout.get(), chart.ChartLook.get());
  chart.ApplyChartFormat(later, true);
  // If the title were visible already, the loop would not test showing it later.
  ASSERT_FALSE(later.Title().Visible);
  // The parts must get their style back whether or not the second argument asks for more than the
  // options, so both values are tried on the same control.
  for (bool partFormats : {false, true}) {
    SCOPED_TRACE(partFormats);
    format.Options = shown;
    chart.ApplyChartFormat(later, partFormats);
    ASSERT_TRUE(later.Title().Visible);
    ASSERT_TRUE(later.Legend.Visible);
    // Title and legend are compared through their common base TSDrawShape, which lets one set of
    // checks serve both.
    for (const auto& [drawn, expected] : {std::pair<const TSDrawShape*, const TSDrawShape*>{&later.Title(), &fromStart.Title()},
                                          {&later.Legend, &fromStart.Legend}}) {
      // Equality with the reference would also hold if both shapes were transparent, so this is
      // checked by itself.
      EXPECT_FALSE(drawn->Transparent);
      EXPECT_EQ(drawn->Transparent, expected->Transparent);
      EXPECT_EQ(drawn->Pen.Visible, expected->Pen.Visible);
      EXPECT_EQ(drawn->Font.Height, expected->Font.Height);
    }
    // Hides the parts again, so that the second pass also starts from hidden ones.
    format.Options = {};
    chart.ApplyChartFormat(later, partFormats);
  }
}

// The frame stores the canvas it widens its chart to after the chart was laid out, and the
// title's margin is set only as the drawing starts: a drawing after either lays the chart
// out for what it draws, as a second drawing does.
TEST_F(ChartModel, ADrawingLaysOutAgainWhatWasLaidOutForAnotherCanvasOrMargin) {
  TSChart& chart = NewChart();
  chart.ChartFormat->Options.Include(TSChartFormatOption::cfoShowTitle);
  const QRect canvas(0, 0, 400, 300);
  // Draws on a fresh white image each time, so nothing of an earlier drawing can make two results
  // look alike.
  const auto draw = [&](TSTeeChart& AControl) {
    QImage image(canvas.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    AControl.Draw(painter, canvas);
    return image;
  };
  // In the first case the canvas is the same and only the title's margin is still missing from the
  // layout; in the second the layout is 14 pixels narrower than the canvas drawn on.
  const struct {
    const char* Name;
    QRect LaidOut;
    bool DrawnBefore;
  } cases[] = {{"laid out before the first drawing", canvas, false},
               {"laid out for a narrower canvas", canvas.adjusted(0, 0, -14, 0), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSTeeChart control;
    chart.InitTeeChart(control, chart.ChartLayout.get(), chart.ChartLook.get());
    chart.ApplyChartFormat(control, true);
    control.Title().Text = {u"Vendite per regione"_s};
    // Gives the control a complete earlier drawing, so that only the change of canvas is left to
    // be noticed.
    if (c.DrawnBefore) draw(control);
    control.CalculateBounds(c.LaidOut);
    // Stored after the layout and without a new one, so the canvas already equals the one to be
    // drawn while the bounds still belong to the other. Comparing the canvas alone would therefore
    // miss the change.
    control.CanvasRect = canvas;
    const QImage first = draw(control);
    // Taken before the second drawing, which lays the title out again.
    const QRect title = control.Title().ShapeBounds;
    // Forces a full layout for the next drawing, which makes that drawing the reference for the
    // first one.
    control.InvalidateLayout();
    // The images must match exactly, with no tolerance, as both come from the same control and
    // canvas.
    EXPECT_EQ(draw(control), first);
    EXPECT_EQ(control.Title().ShapeBounds, title);
  }
}
