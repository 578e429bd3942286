// Charts of executed demo sheets, made by the steps a sheet view runs, on a control without
// a window: amounts in euro and quantities without a unit on two value axes, every point
// equal to the database's own sums for its region (on the embedded database and on the
// PostgreSQL twin), a marked sheet charting its marked regions; a pivot sheet charted as
// one series per region with stacked limits; and two reference images with the chart's
// own legends.
#include <QImage>
#include <QProcess>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <optional>

#include "chartdemofixture.h"
#include "chartsamples.h"
#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/charttools.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "enginetargets.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "foundation/dialect.h"
#include "foundation/enumeration.h"
#include "query/band.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/column.h"
#include "query/level.h"
#include "query/response.h"
#include "query/shot.h"
#include "query/leveltrack.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "support/demoexportsheet.h"
#include "support/demosalessums.h"
#include "support/responsesheetreader.h"
#include "support/italiannumber.h"
#include "support/piemarks.h"
#include "support/referenceimage.h"
#include "support/textrecorder.h"
#include "../demo/demotarget.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class ChartDemo : public TSChartDemoTest {
 protected:
  // The sheet shown as pies in the format a new user's chart has, in 3D or in 2D.
  TSChart& ShowAsPies(TSResponseSheet& ASheet, bool AShow3D) {
    return ShowAsChart(ASheet, TSChartKind::ckPies, [AShow3D](TSChart& AChart) {
      AChart.ChartFormat->SetProgramDefaults();
      AChart.ChartFormat->ChartKind = TSChartKind::ckPies;
      AChart.ChartFormat->Options.Set(TSChartFormatOption::cfoShow3D, AShow3D);
    });
  }
  // The pies laid out again on a canvas of ACanvas, as a view whose chart changes size.
  void LayOutPiesAt(TSChart& AChart, TSResponseSheet& ASheet, QSize ACanvas) {
    AChart.ChartLayout->InitAxesLabels();
    AChart.ChartLayout->InitUniformPiesRadius();
    Control.CanvasRect = QRect(QPoint(), ACanvas);
    Control.ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                                  TSChartUpdateAction::cuaLegendRect};
    Control.BeginUpdate();
    AChart.PrepareTeeChart(Control, ASheet.BottomLevel);
    Control.EndUpdate();
  }
  // The number a sheet text shows ("1.292.680,49 €" is 1292680.49); nullopt for no text.
  static std::optional<double> ShownNumber(const QString& AText) {
    QString digits;
    for (const QChar c : AText)
      if (c.isDigit() || c == u'-') digits += c;
      else if (c == u',') digits += u'.';
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
  }
  // Every point of every control series is what the sheet shows for its row and pivot in
  // the master series' column: a null point where the sheet shows nothing, else the number
  // it shows (to its shown decimals).
  void ExpectThePointsTheSheetShows(TSChart& AChart, TSLevel& ALevel) {
    ASSERT_EQ(ALevel.RowCount(), Control.PointCount) << "an unmarked sheet charts every row";
    int compared = 0;
    for (TSObject* object : AChart.MasterSerieses) {
      auto* series = static_cast<TSSeries*>(object);
      ASSERT_NE(series->DisplayColumn, nullptr);
      for (int p = 0; p < series->ChartSeriesCount(); ++p) {
        const TSDrawSeries& points = *GetChartSeries(*series, Control, p);
        for (int k = 0; k < points.Count(); ++k) {
          SCOPED_TRACE(testing::Message() << points.Labels[k].toStdString() << " pivot " << p);
          ALevel.GotoRow(k, true, false);
          ALevel.GotoPivot(TSBandKind::bkData, p, true);
          const QString text = series->DisplayColumn->GetText();
          SCOPED_TRACE(text.toStdString());
          TSDisplay& display = *series->DisplayColumn->Display;
          if (!display.Fetcher->DataFormatter) {
            // A value with neither unit nor format shows no text: the point is the
            // display's own value for the row.
            display.Fetch(ALevel.IsPackRow(), ALevel.IsPackPivot(), false);
            const bool null = display.FetchFlags().Contains(TSFetchFlag::ffNull);
            ASSERT_EQ(points.IsNull(k), null);
            if (!null) EXPECT_DOUBLE_EQ(points.Values[std::size_t(k)], display.AsConvertedDouble());
            continue;
          }
          const std::optional<double> shown = ShownNumber(text);
          ASSERT_EQ(points.IsNull(k), !shown.has_value());
          if (!shown) continue;
          // Half the last shown digit: two decimals after a comma, else units.
          EXPECT_NEAR(points.Values[std::size_t(k)], *shown, text.contains(u',') ? 0.005 : 0.5);
          ++compared;
        }
      }
    }
    EXPECT_GT(compared, 0);
  }

  // Amounts on the primary axis in euro, quantities without a unit on the secondary axis,
  // and each region's point the database's sums under the region's name.
  void ExpectTwoUnitsWithTheDatabaseSums(TSResponseSheet& ASheet) {
    TSChart& chart = ShowAsChart(ASheet, TSChartKind::ckVertical);
    ShowEverySlice(ASheet);
    Rebuild(ASheet, chart);
    ASSERT_EQ(chart.VisibleSeriesCount(), 2);
    ASSERT_EQ(Control.SeriesCount(), 2);
    std::map<TSAxisKind, const TSAxis*> axes;
    for (TSObject* object : chart.Axes) axes[static_cast<TSAxis*>(object)->Kind()] = static_cast<TSAxis*>(object);
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[TSAxisKind::akItem]->UnitOfMeasurement, nullptr);
    ASSERT_NE(axes[TSAxisKind::akPrimary]->UnitOfMeasurement, nullptr) << "the amounts are in euro";
    EXPECT_EQ(axes[TSAxisKind::akSecondary]->UnitOfMeasurement, nullptr) << "quantities have no unit";
    const TSDrawSeries& amounts = Control.Series(0);
    const TSDrawSeries& quantities = Control.Series(1);
    EXPECT_TRUE(amounts.IsPrimary);
    EXPECT_FALSE(quantities.IsPrimary);
    const std::map<QString, TSDemoSums> sums = DatabaseSums(false);
    ASSERT_GT(sums.size(), 1u);
    ASSERT_EQ(amounts.Count(), int(sums.size()));
    ASSERT_EQ(Control.PointCount, amounts.Count());
    for (int k = 0; k < amounts.Count(); ++k) {
      SCOPED_TRACE(amounts.Labels[k].toStdString());
      const auto found = sums.find(amounts.Labels[k]);
      ASSERT_NE(found, sums.end()) << "the label is the region's name";
      ASSERT_FALSE(amounts.IsNull(k));
      EXPECT_EQ(qRound64(amounts.Values[std::size_t(k)] * 100), found->second.Amount);
      EXPECT_EQ(qRound64(quantities.Values[std::size_t(k)] * 100), found->second.Quantity);
    }
    ExpectThePointsTheSheetShows(chart, *ASheet.BottomLevel);
    // Automatic limits hold every value of their axis.
    for (const TSDrawSeries* series : {&amounts, &quantities}) {
      const TSDrawAxis& axis = *Control.ChartAxes[Ord(series->IsPrimary ? TSAxisKind::akPrimary : TSAxisKind::akSecondary)];
      for (double value : series->Values) {
        EXPECT_LE(axis.Minimum, value);
        EXPECT_GE(axis.Maximum, value);
      }
      // Its labels group the thousands, as the sheet's cells do.
      EXPECT_TRUE(Control.AxisValueText(axis, 3000000).startsWith(u"3.000.000"_s))
          << Control.AxisValueText(axis, 3000000).toStdString();
    }
  }

};

TEST_F(ChartDemo, TwoUnitsOnTheirAxesCarryTheDatabaseSums) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"QUANTITA"_s}});
  ASSERT_NE(sheet, nullptr);
  ExpectTwoUnitsWithTheDatabaseSums(*sheet);

  // Marked, the sheet charts its marked regions only, with their own sums.
  TSChart& chart = *static_cast<TSChart*>(sheet->Chart.get());
  TSLevel& level = *sheet->BottomLevel;
  TSLevelTrack* marks = level.MarkLevelTrack();
  ASSERT_NE(marks, nullptr);
  sheet->IsMarked = true;
  for (const int row : {1, 3}) {
    level.GotoRow(row, true, false);
    marks->SetMarkBit(marks->MarkBits, true);
  }
  Control.ChartUpdateActions = {TSChartUpdateAction::cuaData};
  chart.PrepareTeeChart(Control, &level);
  EXPECT_TRUE(Control.IsMarked);
  EXPECT_EQ(Control.MarkedRowIndexes, (std::vector<int>{1, 3}));
  const std::map<QString, TSDemoSums> sums = DatabaseSums(false);
  const TSDrawSeries& amounts = Control.Series(0);
  ASSERT_EQ(amounts.Count(), 2);
  for (int k = 0; k < 2; ++k) {
    const auto found = sums.find(amounts.Labels[k]);
    ASSERT_NE(found, sums.end()) << amounts.Labels[k].toStdString();
    EXPECT_EQ(qRound64(amounts.Values[std::size_t(k)] * 100), found->second.Amount);
  }
}

TEST_F(ChartDemo, TwoUnitsOnTheirAxesCarryThePostgreSQLTwinsSums) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSDemoTarget& demo = WrittenDemoTarget(target);
  std::optional<TSDatabaseTurn> turn;
  ASSERT_TRUE(demo.Claim(turn)) << demo.Error.toStdString();
  TSResponseSheet* sheet = Executed.Execute(Demo, demo.Folder.path(), {.Measures = {u"IMPORTO"_s, u"QUANTITA"_s}});
  Datamart = Executed.Datamart;
  ASSERT_NE(sheet, nullptr) << Executed.Error.toStdString();
  ASSERT_EQ(Datamart->Database->DBMSKind, TSDBMSKind::dbPostgreSQL);
  ExpectTwoUnitsWithTheDatabaseSums(*sheet);
}

// Regions on the columns, categories on the rows: one series, one control series per
// region titled with its name, each point the database's sum for its category and region;
// stacked, the value axis reaches each category's total; stacked to 100 %, 0 to 100.
TEST_F(ChartDemo, APivotSheetChartsOneSeriesPerRegion) {
  TSResponseSheet* sheet =
      DemoSheet({.Levels = {u"REGIONE"_s, u"CATEGORIA"_s}, .Measures = {u"IMPORTO"_s, u"QUANTITA"_s}, .Pivot = true});
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->PivotMode);
  TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical);
  ShowEverySlice(*sheet);
  Rebuild(*sheet, chart);
  EXPECT_EQ(chart.VisibleSeriesCount(), 1) << "pivot mode shows one series";
  const int regions = int(sheet->DataBand->PivotCount);
  ASSERT_GT(regions, 1);
  ASSERT_EQ(Control.SeriesCount(), regions);
  const std::map<QString, TSDemoSums> sums = DatabaseSums(true);
  std::map<QString, qint64> byCategory;
  for (const auto& [key, value] : sums) byCategory[key.section(u'|', 0, 0)] += value.Amount;
  qint64 largestStack = 0;
  for (const auto& [category, total] : byCategory) largestStack = std::max(largestStack, total);
  std::set<QString> titles;
  std::set<TColor> colours;
  int points = 0;
  for (int p = 0; p < regions; ++p) {
    const TSDrawSeries& region = Control.Series(p);
    SCOPED_TRACE(region.Title.toStdString());
    titles.insert(region.Title);
    colours.insert(region.Color);
    ASSERT_EQ(region.Count(), Control.PointCount);
    for (int k = 0; k < region.Count(); ++k) {
      if (region.IsNull(k)) continue;
      ++points;
      const QString category = region.Labels[k];
      const auto found = sums.find(category + u'|' + region.Title);
      ASSERT_NE(found, sums.end()) << region.Labels[k].toStdString();
      EXPECT_EQ(qRound64(region.Values[std::size_t(k)] * 100), found->second.Amount);
    }
  }
  EXPECT_EQ(points, int(sums.size())) << "every sum of the database is a point";
  ExpectThePointsTheSheetShows(chart, *sheet->BottomLevel);
  EXPECT_EQ(int(titles.size()), regions);
  EXPECT_EQ(int(colours.size()), std::min<int>(regions, int(Control.ColorPalette.size()))) << "a palette colour per region";

  TSAxis* amounts = nullptr;
  for (TSObject* object : chart.Axes)
    if (static_cast<TSAxis*>(object)->Kind() == TSAxisKind::akPrimary) amounts = static_cast<TSAxis*>(object);
  ASSERT_NE(amounts, nullptr);
  const TSDrawAxis& axis = *Control.ChartAxes[Ord(TSAxisKind::akPrimary)];
  amounts->AxisGroup.Kind = TSAxisGroupKind::agkStack;
  Rebuild(*sheet, chart);
  EXPECT_GE(qRound64(axis.Maximum * 100), largestStack);
  EXPECT_LE(axis.Minimum, 0);
  amounts->AxisGroup.Kind = TSAxisGroupKind::agkStack100;
  Rebuild(*sheet, chart);
  EXPECT_DOUBLE_EQ(axis.Minimum, 0);
  EXPECT_DOUBLE_EQ(axis.Maximum, 100);
}

// Regions and their categories: with a uniform axis scale every region's chart of its
// categories, read back after one pass over all regions, runs from 0 to the largest sum of
// one category in one region that the database gives; custom limits hold as set.
TEST_F(ChartDemo, AUniformScaleAndCustomLimitsHoldOnEveryRegion) {
  TSResponseSheet* sheet = DemoSheet({.Levels = {u"REGIONE"_s, u"CATEGORIA"_s}, .Measures = {u"IMPORTO"_s}});
  ASSERT_NE(sheet, nullptr);
  TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical, [](TSChart& AChart) {
    TSChartLayoutOptions& options = AChart.ChartLayout->Options;
    options.Include(TSChartLayoutOption::cloUniformAxisScale);
    options.Exclude(TSChartLayoutOption::cloHideSheet);
  });
  TSLevel* regions = nullptr;
  for (const auto& level : sheet->Levels)
    if (level->LevelKind == TSLevelKind::lvMaster && !regions) regions = level.get();
  ASSERT_NE(regions, nullptr);
  TSLevel* categories = regions->ChildLevel;
  ASSERT_NE(categories, nullptr);
  ASSERT_NE(categories->Layer, regions->Layer);
  qint64 largest = 0;
  for (const auto& [key, sums] : DatabaseSums(true)) largest = std::max(largest, sums.Amount);
  const TSDrawAxis& axis = *Control.ChartAxes[Ord(TSAxisKind::akPrimary)];
  // The first ACount regions' categories charted (all with -1), as a printout walks them.
  const auto eachRegion = [&](const std::function<void(int)>& AThen, int ACount = -1) {
    for (int r = 0; r < (ACount < 0 ? regions->RowCount() : ACount); ++r) {
      regions->GotoRow(r, true, false);
      regions->SynchronizeChildLevel(true);
      Control.ChartUpdateActions = {TSChartUpdateAction::cuaData};
      chart.PrepareTeeChart(Control, categories);
      AThen(r);
    }
  };
  ASSERT_GT(regions->RowCount(), 1);
  eachRegion([](int) {});
  Control.States.Include(TSTeeChartState::tcsKeepChartLayoutBuffers);
  eachRegion([&](int ARegion) {
    SCOPED_TRACE(ARegion);
    EXPECT_DOUBLE_EQ(axis.Minimum, 0);
    EXPECT_EQ(qRound64(axis.Maximum * 100), largest);
  });
  Control.States.Exclude(TSTeeChartState::tcsKeepChartLayoutBuffers);

  TSAxis* amounts = nullptr;
  for (TSObject* object : chart.Axes)
    if (static_cast<TSAxis*>(object)->Kind() == TSAxisKind::akPrimary) amounts = static_cast<TSAxis*>(object);
  ASSERT_NE(amounts, nullptr);
  TSAxisScale& scale = amounts->AxisScale;
  scale.Minimum = -1000;
  scale.Maximum = 123456;
  scale.Options = {TSAxisScaleOption::asoCustomMinimum, TSAxisScaleOption::asoCustomMaximum};
  eachRegion([&](int ARegion) {
    SCOPED_TRACE(ARegion);
    EXPECT_DOUBLE_EQ(axis.Minimum, -1000);
    EXPECT_DOUBLE_EQ(axis.Maximum, 123456);
  }, 2);
  // A custom maximum alone is one end of automatic limits: the uniform scale still spans
  // the regions with it.
  scale.Maximum = 5000000;
  scale.Options = {TSAxisScaleOption::asoCustomMaximum};
  eachRegion([&](int ARegion) {
    SCOPED_TRACE(ARegion);
    EXPECT_DOUBLE_EQ(axis.Minimum, 0);
    EXPECT_DOUBLE_EQ(axis.Maximum, 5000000);
  }, 2);
}

// On a copy of the demo whose first region sold nothing with an amount (every amount of
// its sales null), with regions beside their provinces in one layer: that region's
// provinces get null amount points (their quantities stay), every point is what the sheet
// shows, and each point's label is the region's and the province's names joined by CR.
TEST_F(ChartDemo, NullSumsGiveNullPointsAndSideLevelsJoinTheirLabels) {
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written && PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  QProcess python;
  python.start(u"/usr/bin/python3"_s,
               {u"-c"_s,
                u"import sqlite3, sys\n"
                u"db = sqlite3.connect(sys.argv[1])\n"
                u"region = db.execute('SELECT DES_REGIONE FROM REGIONI ORDER BY COD_REGIONE').fetchone()[0]\n"
                // The demo's amounts are declared NOT NULL: the table made again without it.
                u"sql = db.execute(\"SELECT sql FROM sqlite_master WHERE name = 'VENDITE'\").fetchone()[0]\n"
                u"db.execute('ALTER TABLE VENDITE RENAME TO VENDITE_OLD')\n"
                u"db.execute(sql.replace('\"IMPORTO\" DOUBLE PRECISION NOT NULL', '\"IMPORTO\" DOUBLE PRECISION'))\n"
                u"db.execute('INSERT INTO VENDITE SELECT * FROM VENDITE_OLD')\n"
                u"db.execute('DROP TABLE VENDITE_OLD')\n"
                u"db.execute('UPDATE VENDITE SET IMPORTO = NULL WHERE COD_CLIENTE IN (SELECT C.COD_CLIENTE'\n"
                u"           ' FROM CLIENTI C, PROVINCE P, REGIONI R WHERE P.COD_PROVINCIA = C.COD_PROVINCIA'\n"
                u"           ' AND R.COD_REGIONE = P.COD_REGIONE AND R.DES_REGIONE = ?)', (region,))\n"
                u"db.commit()\n"
                u"print(region)\n"_s,
                DemoDatabasePath(home.Demo())});
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QString nullRegion = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
  ASSERT_FALSE(nullRegion.isEmpty());

  TSResponseSheet* sheet =
      DemoSheet({.Levels = {u"REGIONE"_s, u"PROVINCIA"_s}, .Measures = {u"IMPORTO"_s, u"QUANTITA"_s}}, home);
  ASSERT_NE(sheet, nullptr);
  // The regions beside their provinces: the sheet opened again on its stack, as the view
  // reopens it after such a drop.
  TSLevel* regions = sheet->Levels[sheet->Levels.front()->LevelKind == TSLevelKind::lvTotal ? 1 : 0].get();
  ASSERT_NE(regions->LevelOption, nullptr);
  regions->LevelOption->LevelModes.SideMode = true;
  sheet->Close();
  sheet->DataStack = sheet->Response->Shot->AcquireDataStack(sheet->LevelEntities);
  ASSERT_NE(sheet->DataStack, nullptr);
  ASSERT_TRUE(sheet->Open());
  TSLevel& provinces = *sheet->BottomLevel;
  ASSERT_NE(provinces.Layer, nullptr);
  ASSERT_EQ(provinces.Layer->Levels.size(), 2u) << "regions and provinces share a layer";

  TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical);
  ShowEverySlice(*sheet);
  Rebuild(*sheet, chart);
  ASSERT_EQ(Control.SeriesCount(), 2);
  const TSDrawSeries& amounts = Control.Series(0);
  const TSDrawSeries& quantities = Control.Series(1);
  ASSERT_GT(amounts.Count(), 1);
  int nulls = 0;
  for (int k = 0; k < amounts.Count(); ++k) {
    SCOPED_TRACE(amounts.Labels[k].toStdString());
    const QStringList lines = amounts.Labels[k].split(u'\r');
    ASSERT_EQ(lines.size(), 2) << "the region's and the province's names";
    EXPECT_EQ(quantities.Labels[k], amounts.Labels[k]);
    EXPECT_EQ(amounts.IsNull(k), lines[0] == nullRegion);
    EXPECT_FALSE(quantities.IsNull(k));
    nulls += amounts.IsNull(k) ? 1 : 0;
  }
  EXPECT_GT(nulls, 0) << "the region has provinces";
  ExpectThePointsTheSheetShows(chart, provinces);
}

// The chart drawn with the model's own legends: bars by region with the data on rows in the
// chart legend, and pies of the two measures each with its series legend.
TEST_F(ChartDemo, ChartsWithTheirOwnLegendsLookLikeTheirReferences) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"QUANTITA"_s}});
  ASSERT_NE(sheet, nullptr);
  struct TSCase {
    TSChartKind Kind;
    const char* Name;
  };
  for (const TSCase c : {TSCase{TSChartKind::ckVertical, "demo-bars-legend-rows"},
                         TSCase{TSChartKind::ckPies, "demo-pies-series-legends"}}) {
    SCOPED_TRACE(c.Name);
    TSChart& chart = ShowAsChart(*sheet, c.Kind, [&](TSChart& AChart) {
      TSChartFormat& format = *AChart.ChartFormat;
      format.Options.Include(TSChartFormatOption::cfoAutomaticLegends);
      // One series: its regions listed in the chart legend instead of under the axis.
      if (c.Kind == TSChartKind::ckVertical)
        format.AxisFormats[Ord(TSAxisKind::akItem)].Options.Exclude(TSAxisFormatOption::afoShowLabels);
    });
    if (c.Kind == TSChartKind::ckPies) {
      ShowEverySlice(*sheet);
      Rebuild(*sheet, chart);
    }
    const TSLegendLayout& legend =
        Control.LegendLayouts[Ord(c.Kind == TSChartKind::ckPies ? TSLegendKind::lkSerieses : TSLegendKind::lkChart)];
    ASSERT_FALSE(legend.LegendItems.empty());
    if (c.Kind == TSChartKind::ckVertical) {
      // A data item per region on the page the legend shows, each bar in its own colour.
      EXPECT_EQ(legend.LegendItems.back()->Kind, TSLegendItemKind::likData);
      EXPECT_GT(legend.PointCount, 1);
      EXPECT_EQ(legend.PointCount < Control.PointCount, legend.ShowVerticalScrollBar);
      EXPECT_TRUE(Control.Series(0).ColorEachPoint);
    } else {
      EXPECT_EQ(Control.SeriesCount(), 2);
      for (int i = 0; i < 2; ++i) EXPECT_FALSE(Control.Helper(Control.Series(i))->LegendRect.isEmpty()) << i;
    }
    const QImage image = DrawOnMagenta();
    ExpectLooksLike(image, u"charts/"_s + QString::fromLatin1(c.Name));
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
  }
}

// A pie of the amounts by region in the format a new user's chart has: its marks name the
// regions beside their slices, each mark the database's region name, placed inside the
// chart and drawn; with the marks off, the chart legend lists the regions instead.
TEST_F(ChartDemo, APieNamesItsRegionsInItsMarksOrInItsLegend) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s}});
  ASSERT_NE(sheet, nullptr);
  const std::map<QString, TSDemoSums> sums = DatabaseSums(false);
  ASSERT_GT(sums.size(), 5u);
  for (const bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "marks" : "no marks");
    TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckPies, [&](TSChart& AChart) {
      AChart.ChartFormat->SetProgramDefaults();
      AChart.ChartFormat->ChartKind = TSChartKind::ckPies;
      AChart.ChartFormat->SeriesFormats[Ord(TSChartSeriesFamily::csfPie)].Options.Set(
          TSSeriesFormatOption::sfoShowMarks, marks);
    });
    // The series keeps its own format once made: the user's choice goes there too.
    for (TSObject* object : chart.VisibleSeriesOptions)
      static_cast<TSSeriesOption*>(object)->SeriesFormat.Options.Set(TSSeriesFormatOption::sfoShowMarks, marks);
    Rebuild(*sheet, chart);
    ASSERT_EQ(Control.SeriesCount(), 1);
    const TSDrawSeries& pie = Control.Series(0);
    ASSERT_EQ(pie.Count(), int(sums.size()));
    ASSERT_NE(pie.Tag, nullptr);
    QImage image(Control.CanvasRect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Control.Draw(painter, Control.CanvasRect);
    painter.end();
    const TSLegendLayout& legend = Control.LegendLayouts[Ord(TSLegendKind::lkChart)];
    std::set<QString> listed;
    for (const auto& item : legend.LegendItems)
      if (item->Kind == TSLegendItemKind::likData) listed.insert(item->Text);
    if (!marks) {
      EXPECT_FALSE(pie.Marks.Visible);
      std::set<QString> regions;
      for (const auto& [region, sum] : sums) regions.insert(region);
      EXPECT_EQ(listed, regions) << "the legend lists every region";
      sheet->SheetModes.Exclude(TSSheetMode::smChart);
      continue;
    }
    EXPECT_TRUE(listed.empty()) << "the marks name the regions";
    ASSERT_TRUE(pie.Marks.Visible);
    int shown = 0;
    for (int i = 0; i < pie.Count(); ++i) {
      if (i >= pie.Tag->VisibleMarks.Size() || !pie.Tag->VisibleMarks.GetBit(i)) continue;
      ++shown;
      const QString text = pie.MarkText(i, Control.FormatSettings);
      SCOPED_TRACE(text.toStdString());
      EXPECT_TRUE(sums.contains(text)) << "a mark names its region";
      const QRect rect = Control.GetMarkRect(pie, i, true, false, false);
      ASSERT_FALSE(rect.isEmpty());
      EXPECT_TRUE(Control.CanvasRect.contains(rect));
      // Its text is drawn: dark pixels inside the mark.
      int dark = 0;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          if (qGray(image.pixel(x, y)) < 80) ++dark;
      EXPECT_GT(dark, 10);
    }
    // Marks that would overlap are thinned out, never most of them.
    EXPECT_GT(shown, pie.Count() / 2);
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
  }
}

// The marks of the pies of the amounts and the quantities by region, in the format a new
// user's chart has, in 3D and in 2D, on a window's canvas (a small one too, where the marks
// crowd beside their pies) and in a cell of a printed page: each pie's marks stand within
// its own cell of the grid of pies, clear of the other pies' cells and of each other, every
// slice of a twentieth of its pie or more keeps its mark (Veneto's among them), and the
// marks go round each pie in the slices' order, no two callouts crossing, none running
// through another mark.
TEST_F(ChartDemo, PieMarksStayInTheirPiesCellsAndLargeSlicesKeepThem) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"QUANTITA"_s}});
  ASSERT_NE(sheet, nullptr);
  for (const bool show3D : {true, false}) {
    SCOPED_TRACE(show3D ? "3D" : "2D");
    TSChart& chart = ShowAsPies(*sheet, show3D);
    ShowEverySlice(*sheet);
    Rebuild(*sheet, chart);
    ASSERT_EQ(chart.VisibleSeriesCount(), 2);
    const auto expectMarksInTheirCells = [show3D](const TSTeeChart& C) {
      ASSERT_EQ(C.SeriesCount(), 2);
      ASSERT_EQ(C.View3DOptions.View3D, show3D);
      ExpectPieMarksInTheirCells(C, u"Veneto"_s);
      ExpectNoCalloutsCross(C);
      ExpectNoCalloutCrossesAMark(C);
    };
    for (const QSize canvas : {QSize(480, 300), QSize(640, 400), QSize(1000, 560)}) {
      SCOPED_TRACE(testing::Message() << "screen " << canvas.width());
      LayOutPiesAt(chart, *sheet, canvas);
      // Drawn as on the screen and in a picture, the layout stays the one tested.
      DrawOnMagenta();
      expectMarksInTheirCells(Control);
    }
    // A printed page's cell: a control of its own, at the printer's resolution, made as the
    // chart printout makes it; a quarter of a landscape A4 page at 600 dpi.
    SCOPED_TRACE("page");
    TSTeeChart paper;
    paper.States.Include(TSTeeChartState::tcsPrinting);
    paper.SetPixelsPerInch(600);
    chart.InitTeeChart(paper, chart.ChartLayout.get(), chart.AcquireChartLook(true));
    chart.UpdateChartSerieses(paper);
    paper.CanvasRect = QRect(0, 0, 3270, 2240);
    paper.ChartUpdateActions = {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaData,
                                TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect,
                                TSChartUpdateAction::cuaScale, TSChartUpdateAction::cuaScripts};
    chart.PrepareTeeChart(paper, sheet->BottomLevel);
    expectMarksInTheirCells(paper);
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
  }
}

// Pies of 2010 by region, one of the amounts and four of the amounts, quantities, costs and
// budget, in 2D and 3D, from a small chart to the sizes a window of 800 x 640 gives it:
// when marks must give way the thinnest slices lose theirs first, a row still free takes a
// mark before any is dropped (so every slice of a twentieth or more keeps its own).
TEST_F(ChartDemo, PieMarksGiveWayThinnestFirstAndUseEveryFreeRow) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"QUANTITA"_s, u"COSTO"_s, u"IMPORTO_BUDGET"_s},
                                      .Start = {2010, 1, 1},
                                      .End = {2010, 12, 31}});
  ASSERT_NE(sheet, nullptr);
  for (const int pies : {1, 4})
    for (const bool show3D : {false, true}) {
      SCOPED_TRACE(testing::Message() << pies << " pies " << (show3D ? "3D" : "2D"));
      TSChart& chart = ShowAsPies(*sheet, show3D);
      if (pies > 1) {
        ShowEverySlice(*sheet);
        Rebuild(*sheet, chart);
      }
      ASSERT_EQ(Control.SeriesCount(), pies);
      for (const QSize canvas : {QSize(480, 340), QSize(620, 420), QSize(640, 560), QSize(780, 500), QSize(800, 640)}) {
        SCOPED_TRACE(testing::Message() << "canvas " << canvas.width() << "x" << canvas.height());
        LayOutPiesAt(chart, *sheet, canvas);
        DrawOnMagenta();
        ExpectPieMarksInTheirCells(Control, u"Veneto"_s);
        ExpectNoCalloutsCross(Control);
        ExpectNoCalloutCrossesAMark(Control);
        ExpectThinnestMarksDroppedFirst(Control);
      }
      sheet->SheetModes.Exclude(TSSheetMode::smChart);
    }
}

// The demo's pie of the amounts of 2010 by region in 2D and 3D, as drawn at the sizes a
// window gives it: no callout runs through a mark's text (Abruzzo's ran through Basilicata's
// in 2D, Marche's through Molise's in 3D), while every slice of a twentieth or more keeps its
// mark.
TEST_F(ChartDemo, NoPieCalloutRunsThroughAMarksText) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s}, .Start = {2010, 1, 1}, .End = {2010, 12, 31}});
  ASSERT_NE(sheet, nullptr);
  for (const bool show3D : {false, true}) {
    SCOPED_TRACE(show3D ? "3D" : "2D");
    TSChart& chart = ShowAsPies(*sheet, show3D);
    ASSERT_EQ(Control.SeriesCount(), 1);
    for (const QSize canvas : {QSize(480, 340), QSize(640, 400), QSize(640, 560), QSize(800, 640), QSize(1000, 700)}) {
      SCOPED_TRACE(testing::Message() << "canvas " << canvas.width() << "x" << canvas.height());
      LayOutPiesAt(chart, *sheet, canvas);
      TSTextRecorder drawn(canvas);
      {
        QPainter painter(&drawn);
        Control.Draw(painter, Control.CanvasRect);
      }
      ASSERT_FALSE(drawn.Lines.empty()) << "the callouts are drawn";
      ExpectNoLineThroughAText(drawn.Lines, drawn.Texts);
      ExpectPieMarksInTheirCells(Control, u"Veneto"_s);
    }
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
  }
}

// Lines and areas of the demo's amounts by region in 3D: a line is a band at its series'
// depth whose front edge keeps the series' colour (in 2D its pixels are the line's), an
// area its front face with its top face; both look like their references.
TEST_F(ChartDemo, LinesAndAreasIn3DLookLikeTheirReferences) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s}});
  ASSERT_NE(sheet, nullptr);
  struct TSCase {
    TSChartSeriesStyle Style;
    const char* Name;
  };
  for (const TSCase c : {TSCase{TSChartSeriesStyle::cssLine, "demo-line-3d"},
                         TSCase{TSChartSeriesStyle::cssArea, "demo-area-3d"}}) {
    SCOPED_TRACE(c.Name);
    // The chart drawn in 2D or 3D, and how many pixels have the series' colour.
    const auto draw = [&](bool AShow3D, int& ASeriesPixels) {
      TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical, [&](TSChart& AChart) {
        AChart.ChartFormat->Options.Set(TSChartFormatOption::cfoShow3D, AShow3D);
        AChart.ChartFormat->Depth = 15;
        AChart.ChartFormat->Angle = 45;
      });
      for (TSObject* object : chart.VisibleSeriesOptions) static_cast<TSSeriesOption*>(object)->ChartSeriesStyle = c.Style;
      Rebuild(*sheet, chart);
      EXPECT_EQ(Control.View3DOptions.View3D, AShow3D);
      EXPECT_EQ(Control.Width3D() > 0, AShow3D);
      const QImage image = DrawOnMagenta();
      sheet->SheetModes.Exclude(TSSheetMode::smChart);
      EXPECT_GT(Control.SeriesCount(), 0);
      const QColor colour = ColorToQColor(Control.Series(0).Color);
      ASeriesPixels = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor p = image.pixelColor(x, y);
          if (std::abs(p.red() - colour.red()) <= 8 && std::abs(p.green() - colour.green()) <= 8 &&
              std::abs(p.blue() - colour.blue()) <= 8)
            ++ASeriesPixels;
        }
      return image;
    };
    int flat = 0, deep = 0;
    draw(false, flat);
    const QImage image = draw(true, deep);
    EXPECT_GT(flat, 100);
    EXPECT_GT(deep, flat / 2) << "the front edge in the series' colour";
    ExpectLooksLike(image, u"charts/"_s + QString::fromLatin1(c.Name));
  }
}

// Amounts sold, their cost and the budget by region, three series on the euro axis drawn
// as lines, areas and bars in 3D: each series stands at its own depth, the first in
// front. The front series is painted over those behind it (every point of its front
// edge keeps its colour), each mark rises to the middle of its own series' depth, and
// the pictures look like their references.
TEST_F(ChartDemo, ThreeSeriesIn3DStandAtTheirDepthsFrontOverBack) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"COSTO"_s, u"IMPORTO_BUDGET"_s}});
  ASSERT_NE(sheet, nullptr);
  struct TSCase {
    TSChartSeriesStyle Style;
    const char* Name;
  };
  for (const TSCase c : {TSCase{TSChartSeriesStyle::cssLine, "demo-line-3d-three"},
                         TSCase{TSChartSeriesStyle::cssArea, "demo-area-3d-three"},
                         TSCase{TSChartSeriesStyle::cssBar, "demo-bars-3d-three"}}) {
    SCOPED_TRACE(c.Name);
    TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical, [&](TSChart& AChart) {
      AChart.ChartFormat->Options.Include(TSChartFormatOption::cfoShow3D);
      AChart.ChartFormat->Depth = 30;
      AChart.ChartFormat->Angle = 45;
    });
    ShowEverySlice(*sheet);
    Rebuild(*sheet, chart);
    ASSERT_EQ(chart.VisibleSeriesOptions.Count(), 3);
    for (TSObject* object : chart.VisibleSeriesOptions) static_cast<TSSeriesOption*>(object)->ChartSeriesStyle = c.Style;
    Rebuild(*sheet, chart);
    ASSERT_EQ(Control.SeriesCount(), 3);
    ASSERT_GT(Control.Width3D(), 0);
    const QImage image = DrawOnMagenta();
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
    const TSDrawSeries& front = Control.Series(0);
    if (c.Style != TSChartSeriesStyle::cssBar) {
      // The front edge of the front series lies at depth 0, on its own points.
      const QColor colour = ColorToQColor(front.Color);
      ASSERT_GT(front.Count(), 5);
      // The front series takes the palette's blue, those behind it orange and grey: around
      // each of its points (edges are smoothed, faces shaded) its blue shows.
      ASSERT_GT(colour.blue() - colour.red(), 80);
      for (int k = 0; k < front.Count(); ++k) {
        const QPoint p = front.LinePoints[std::size_t(k)].toPoint();
        bool own = false;
        for (int dy = -2; dy <= 2 && !own; ++dy)
          for (int dx = -2; dx <= 2 && !own; ++dx) {
            const QColor shown = image.pixelColor(p + QPoint(dx, dy));
            own = shown.blue() - shown.red() > 60;
          }
        EXPECT_TRUE(own) << "point " << k << " of the front series is covered: " << image.pixelColor(p).name().toStdString();
      }
    }
    ExpectLooksLike(image, u"charts/"_s + QString::fromLatin1(c.Name));

    // With marks: each rises from its point to the middle of its series' slice of the depth.
    sheet->SheetModes.Include(TSSheetMode::smChart);
    for (TSObject* object : chart.VisibleSeriesOptions)
      static_cast<TSSeriesOption*>(object)->SeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
    Rebuild(*sheet, chart);
    QImage marked(Control.CanvasRect.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter markedPainter(&marked);
    Control.Draw(markedPainter, Control.CanvasRect);
    markedPainter.end();
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
    for (TSObject* object : chart.VisibleSeriesOptions)
      static_cast<TSSeriesOption*>(object)->SeriesFormat.Options.Exclude(TSSeriesFormatOption::sfoShowMarks);
    int lifted = 0;
    for (int i = 0; i < 3; ++i) {
      const TSDrawSeries& series = Control.Series(i);
      SCOPED_TRACE(i);
      ASSERT_TRUE(series.Marks.Visible);
      // Bars side by side share the whole depth, filled to their depth percent; lines and
      // areas take a third each.
      const bool side = series.Kind == TSChartSeriesKind::cskBar && series.MultiBar == TSMultiBar::mbSide;
      const double middle = side ? series.DepthPercent / 200.0 : (2 * i + 1) / 6.0;
      for (int k = 0; k < series.Count(); ++k) {
        if (k >= int(series.Marks.ArrowFrom.size()) || series.Marks.Positions[std::size_t(k)].isEmpty()) continue;
        const QPointF foot = series.Kind == TSChartSeriesKind::cskBar
                                 ? QPointF(series.BarRects[std::size_t(k)].center().x(), series.BarRects[std::size_t(k)].top())
                                 : series.LinePoints[std::size_t(k)];
        const QPointF lift = QPointF(series.Marks.ArrowFrom[std::size_t(k)]) - foot;
        EXPECT_NEAR(lift.x(), Control.Width3D() * middle, 1.5) << "point " << k;
        EXPECT_NEAR(lift.y(), -Control.Height3D() * middle, 1.5) << "point " << k;
        ++lifted;
      }
    }
    EXPECT_GT(lifted, 3);
  }
}

// The same three series in 3D, clicked where each is drawn: on the front edge of its slice
// of the depth (its pointers there), along the band its line or area shows back to the
// slice's rear, and on the front, top and side of its bars. A point counts for a series
// where the picture changes when that series is left out (no series in front covers it
// there); each click finds that series, never one behind or in front of it.
TEST_F(ChartDemo, ThreeSeriesIn3DAreFoundWhereTheyAreDrawn) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"IMPORTO"_s, u"COSTO"_s, u"IMPORTO_BUDGET"_s}});
  ASSERT_NE(sheet, nullptr);
  for (const TSChartSeriesStyle style :
       {TSChartSeriesStyle::cssLine, TSChartSeriesStyle::cssArea, TSChartSeriesStyle::cssBar}) {
    SCOPED_TRACE(EnumName(style).toStdString());
    TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical, [&](TSChart& AChart) {
      AChart.ChartFormat->Options.Include(TSChartFormatOption::cfoShow3D);
      AChart.ChartFormat->Depth = 30;
      AChart.ChartFormat->Angle = 45;
    });
    ShowEverySlice(*sheet);
    Rebuild(*sheet, chart);
    ASSERT_EQ(chart.VisibleSeriesOptions.Count(), 3);
    for (TSObject* object : chart.VisibleSeriesOptions) static_cast<TSSeriesOption*>(object)->ChartSeriesStyle = style;
    Rebuild(*sheet, chart);
    ASSERT_EQ(Control.SeriesCount(), 3);
    // The lines with their pointers, clicked on their centres.
    if (style == TSChartSeriesStyle::cssLine)
      for (int i = 0; i < 3; ++i) Control.Series(i).Pointer.Visible = true;
    const double w3D = Control.Width3D(), h3D = Control.Height3D();
    ASSERT_GT(w3D, 6);
    const QImage whole = DrawOnMagenta();
    int tested[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      TSDrawSeries& series = Control.Series(i);
      // The series' slice of the depth as a fraction of the whole: lines, areas and bars
      // behind one another take a third each from the front in series order; bars side by
      // side share the front, as deep as their depth percent.
      const bool side = series.Kind == TSChartSeriesKind::cskBar && series.MultiBar == TSMultiBar::mbSide;
      const double bar = series.Kind == TSChartSeriesKind::cskBar ? series.DepthPercent / 100.0 : 1.0;
      const double front = side ? 0 : i / 3.0, back = side ? bar : (i + bar) / 3.0;
      const auto at = [&](QPointF APoint, double ADepth) {
        return QPointF(APoint.x() + w3D * ADepth, APoint.y() - h3D * ADepth).toPoint();
      };
      // Where the series is drawn, and the part a click there names.
      std::vector<std::pair<QPoint, TSChartClickedPartStyle>> clicks;
      for (int k = 0; k < series.Count(); ++k) {
        if (!series.PointShown[std::size_t(k)]) continue;
        if (series.Kind == TSChartSeriesKind::cskBar) {
          const QRectF r = series.BarRects[std::size_t(k)];
          if (r.height() < 8) continue;
          clicks.emplace_back(at(r.center(), front), TSChartClickedPartStyle::cpSeries);
          clicks.emplace_back(at(QPointF(r.center().x(), r.top()), (front + back) / 2), TSChartClickedPartStyle::cpSeries);
          clicks.emplace_back(at(QPointF(r.right(), r.center().y()), (front + back) / 2), TSChartClickedPartStyle::cpSeries);
          continue;
        }
        const QPointF p = series.LinePoints[std::size_t(k)];
        if (series.Pointer.Visible) clicks.emplace_back(at(p, front), TSChartClickedPartStyle::cpSeriesPointer);
        if (k + 1 < series.Count() && series.PointShown[std::size_t(k + 1)]) {
          const QPointF middle = (p + series.LinePoints[std::size_t(k + 1)]) / 2;
          clicks.emplace_back(at(middle, front), TSChartClickedPartStyle::cpSeries);
          clicks.emplace_back(at(middle, (front + back) / 2), TSChartClickedPartStyle::cpSeries);
        }
      }
      ASSERT_FALSE(clicks.empty());
      // The picture without this series.
      series.Active = false;
      const QImage without = DrawOnMagenta();
      series.Active = true;
      const auto drawnThere = [&](QPoint APoint) {
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = APoint + QPoint(dx, dy);
            if (!whole.rect().contains(q)) return false;
            const QColor a = whole.pixelColor(q), b = without.pixelColor(q);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60)
              return false;
          }
        return true;
      };
      for (const auto& [point, part] : clicks) {
        if (!drawnThere(point)) continue;
        ++tested[i];
        const TSChartClickedPart hit = Control.CalcClickedPart(point);
        EXPECT_EQ(hit.ASeries, &series) << point.x() << "," << point.y() << " names series "
                                        << (hit.ASeries ? Control.IndexOfSeries(hit.ASeries) : -1);
        // A line's pointer lies over it: a click on the line beside a pointer may name that.
        if (part == TSChartClickedPartStyle::cpSeries && hit.Part == TSChartClickedPartStyle::cpSeriesPointer) continue;
        EXPECT_EQ(hit.Part, part) << point.x() << "," << point.y();
      }
    }
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
    for (int i = 0; i < 3; ++i) EXPECT_GT(tested[i], 3) << "series " << i << " is drawn in too few of the places tried";
  }
}

// Quantities and the margin in percent have no unit and differ in their formats, so their
// axis has no format of its own: its labels are the datamart's general numbers, grouped
// and with the decimal comma.
TEST_F(ChartDemo, ValueLabelsWithoutAFormatAreTheDatamartsGeneralNumbers) {
  TSResponseSheet* sheet = DemoSheet({.Measures = {u"QUANTITA"_s, u"MARGINE_PERC"_s}});
  ASSERT_NE(sheet, nullptr);
  TSChart& chart = ShowAsChart(*sheet, TSChartKind::ckVertical);
  ShowEverySlice(*sheet);
  Rebuild(*sheet, chart);
  ASSERT_EQ(Control.SeriesCount(), 2);
  ASSERT_EQ(Control.Series(0).IsPrimary, Control.Series(1).IsPrimary) << "one axis for the series without a unit";
  const TSDrawAxis& axis =
      *Control.ChartAxes[Ord(Control.Series(0).IsPrimary ? TSAxisKind::akPrimary : TSAxisKind::akSecondary)];
  ASSERT_TRUE(axis.ValueFormat.isEmpty()) << axis.ValueFormat.toStdString();
  EXPECT_EQ(Control.AxisValueText(axis, 3000000), u"3.000.000"_s);
  EXPECT_EQ(Control.AxisValueText(axis, 12.5), u"12,5"_s);
  // Every label drawn is the tick's value written the Italian way.
  ASSERT_FALSE(axis.TickValues.empty());
  for (double value : axis.TickValues) {
    const double whole = std::round(value);
    if (std::abs(value - whole) > 1e-9) continue;
    EXPECT_EQ(Control.AxisValueText(axis, value), ItalianNumber(value, 0));
  }
  sheet->SheetModes.Exclude(TSSheetMode::smChart);
}

// Two sheets on the regions share one data stack, and each level keeps its own cursor on
// it: whatever the other sheet's reading left the shared block on, the first sheet's chart
// and its rows read are the database's sums, region by region, from the first region on.
TEST_F(ChartDemo, ASheetSharingItsBlocksReadsItsOwnRowsWhereverTheOtherLeftThem) {
  TSResponseSheet* first = DemoSheet({});
  ASSERT_NE(first, nullptr);
  TSQuery& query = *Executed.Query;
  TSResponseSheet* second = query.Response->CreateResponseSheet();
  ASSERT_TRUE(query.Execute());
  ASSERT_NE(first->DataStack, nullptr);
  ASSERT_EQ(first->DataStack, second->DataStack) << "sheets with the same rows share their stack";
  TSChart& chart = ShowAsChart(*first, TSChartKind::ckVertical);
  ShowEverySlice(*first);

  // The database's sums by region code, and by region name as the chart labels its points.
  TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
  const std::map<QString, double> byCode = DemoSalesSums(engine, u"P.\"COD_REGIONE\""_s, DemoSales2011);
  const std::map<QString, TSDemoSums> byName = DatabaseSums(false);
  ASSERT_GT(byCode.size(), 2u);
  const auto readThe = [](TSResponseSheet& ASheet) {
    std::map<QString, double> sums;
    for (const auto& [text, cell] : TSResponseSheetReader(ASheet).Read(false))
      if (cell.first.Row.size() == 1 && cell.first.DisplayKind == TSDisplayKind::dkDataCell &&
          cell.first.SectionKind == TSSectionKind::sckPrimary && cell.first.Value == u"IMPORTO"_s)
        sums[cell.first.Row[0]] = cell.second.Number;
    return sums;
  };
  const auto expectSums = [&](const std::map<QString, double>& AShown) {
    ASSERT_EQ(AShown.size(), byCode.size());
    for (const auto& [code, sum] : byCode) {
      SCOPED_TRACE(code.toStdString());
      ASSERT_TRUE(AShown.count(code));
      EXPECT_NEAR(AShown.at(code), sum, 0.005);
    }
  };
  // The first sheet stands on its first region; the other sheet, active, is then shown down
  // to its last region, as its grid moves its rows.
  second->AcquireSheetLook(true);
  second->LinkDisplays();
  second->RefreshLevels(true);
  TSLevel& level = *first->BottomLevel;
  TSLevel& other = *second->BottomLevel;
  ASSERT_EQ(other.RowCount(), level.RowCount());
  level.GotoRow(0, true, false);
  for (int row = 0; row < other.RowCount(); ++row) other.GotoRow(row, true, false);
  Rebuild(*first, chart);
  ASSERT_GT(Control.SeriesCount(), 0);
  const TSDrawSeries& amounts = Control.Series(0);
  ASSERT_EQ(amounts.Count(), int(byName.size()));
  std::set<QString> labels;
  for (int k = 0; k < amounts.Count(); ++k) {
    SCOPED_TRACE(amounts.Labels[k].toStdString());
    labels.insert(amounts.Labels[k]);
    const auto found = byName.find(amounts.Labels[k]);
    ASSERT_NE(found, byName.end());
    EXPECT_EQ(qRound64(amounts.Values[std::size_t(k)] * 100), found->second.Amount);
  }
  EXPECT_EQ(labels.size(), byName.size()) << "every region is charted once";

  // The sheet's own reading, after the other's grid left the block on another region.
  level.GotoRow(0, true, false);
  other.GotoRow(other.RowCount() - 1, true, false);
  expectSums(readThe(*first));
  expectSums(readThe(*second));
  // A level's current row shows its own region, whichever level moved the block last.
  level.GotoRow(0, true, false);
  other.GotoRow(other.RowCount() - 1, true, false);
  const QString lastOfOther = TSResponseSheetReader::KeyOf(other);
  level.GotoRow(0, true, false);
  EXPECT_NE(TSResponseSheetReader::KeyOf(level), lastOfOther);
  first->SheetModes.Exclude(TSSheetMode::smChart);
}

}  // namespace
}  // namespace ulmaro::test
