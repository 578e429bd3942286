// The vertical bar of the demo's response sheet follows the rows the bottom level shows:
// the months, then with the months on the columns the regions, a region's provinces after
// drilling into it, the regions again after drilling up, and the months again out of pivot
// mode; each count is the DBMS's own.
#include <QScrollBar>

#include <gtest/gtest.h>

#include "formats/sheetoptions.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// One number the DBMS counts over the sales of 2011.
int CountSalesOf2011(TSResponseSheet& ASheet, const QString& AWhat, const QString& AWhere = {}) {
  TSDatabaseEngine& engine = *ASheet.GetDatamart()->Database->DatabaseEngine();
  const bool ok = engine.ExecSelect(
      u"select count(distinct %1) from \"VENDITE\" V join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
      u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
      u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'%2"_s.arg(AWhat, AWhere),
      false);
  EXPECT_TRUE(ok) << engine.ErrorMessage.toStdString();
  bool isNull = false;
  return ok && !engine.Eof ? int(engine.GetDouble(0, isNull, false)) : -1;
}

// The rows the vertical bar spans: its range and page; without a bar, the rows the grid
// shows for the bottom level, all of them.
int VerticalBarRows(TSResponseSheetFrame& AFrame, const TSResponseSheet& ASheet) {
  QScrollBar* bar = AFrame.sbVertical;
  if (bar->isVisibleTo(&AFrame)) return bar->maximum() + bar->pageStep();
  return int(TSGridReader(*AFrame.grGrid, ASheet).LevelRows(AFrame.BottomGridLevel()->Level).size());
}

// Drills the frame into the first row of its bottom level; answers that row's key.
QString DrillIntoTheFirstRow(TSResponseSheetFrame& AFrame) {
  TSLevel& level = *AFrame.BottomGridLevel()->Level;
  TSGridLevel* gridLevel = AFrame.GridLevel(level.Id);
  if (!gridLevel) {
    ADD_FAILURE() << "the bottom level has no grid level";
    return {};
  }
  gridLevel->FocusedRowIndex = 0;
  level.GotoRow(0, true, false);
  const QString key = TSResponseSheetReader::KeyOf(level).trimmed();
  AFrame.DrillDown(gridLevel, true, false, true);
  AFrame.UpdateView();
  return key;
}

TEST(ResponseSheetFrameScrollRange, TheVerticalBarFollowsTheRowsShownAcrossModesAndDrilling) {
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 900, 200, {u"IMPORTO"_s},
                                QString::fromUtf16(DemoAdminUser), false, {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  const int months = CountSalesOf2011(sheet, u"substr(V.\"GIORNO\", 1, 7)"_s);
  const int regions = CountSalesOf2011(sheet, u"P.\"COD_REGIONE\""_s);
  ASSERT_EQ(months, 12);
  ASSERT_GT(regions, 12);

  // The months at the bottom.
  ASSERT_EQ(frame.BottomGridLevel()->Level, &f.Level(1));
  EXPECT_EQ(VerticalBarRows(frame, sheet), months);

  // The months on the columns: the regions at the bottom.
  frame.ToggleSheetMode(TSSheetMode::smPivot);
  frame.UpdateSheet(true);
  ASSERT_TRUE(sheet.PivotMode);
  TSLevel& regionLevel = *frame.BottomGridLevel()->Level;
  EXPECT_EQ(VerticalBarRows(frame, sheet), regions) << "in pivot mode";

  // Into the first region: its provinces.
  const QString region = DrillIntoTheFirstRow(frame);
  ASSERT_NE(frame.BottomGridLevel()->Level, &regionLevel);
  const int provinces = CountSalesOf2011(sheet, u"P.\"COD_PROVINCIA\""_s, u" and P.\"COD_REGIONE\" = '%1'"_s.arg(region));
  ASSERT_GT(provinces, 0);
  EXPECT_EQ(VerticalBarRows(frame, sheet), provinces) << "drilled into " << region.toStdString();

  // Back up: the regions again.
  frame.DrillDown(frame.GridLevel(regionLevel.Id), false, false, true);
  frame.UpdateView();
  ASSERT_EQ(frame.BottomGridLevel()->Level, &regionLevel);
  EXPECT_EQ(VerticalBarRows(frame, sheet), regions) << "drilled up";

  // Out of pivot mode: the months again.
  frame.ToggleSheetMode(TSSheetMode::smPivot);
  frame.UpdateSheet(true);
  ASSERT_FALSE(sheet.PivotMode);
  EXPECT_EQ(VerticalBarRows(frame, sheet), months) << "out of pivot mode";
}

// A frame 200 px high under a title and headers: the bar's page is the bottom level's rows
// that lie wholly inside the frame (however many the grid fills to the screen's height)
// and its range the rest of the level's rows, the DBMS's count; without rest, no bar. The
// months (twelve), the regions pivoted on the months, and one region's provinces.
TEST(ResponseSheetFrameScrollRange, AFrame200PixelsHighScrollsTheRowsThatDoNotFit) {
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 900, 200, {u"IMPORTO"_s},
                                QString::fromUtf16(DemoAdminUser), false, {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
  for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTitle, TSSheetFormatOption::sfoShowColumnHeaders,
                                     TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowSectionHeaders,
                                     TSSheetFormatOption::sfoShowTotals})
    format.Options.Include(option);
  f.ShowFrame();
  TSResponseSheetFrame& frame = *f.Frame;
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_EQ(frame.height(), 200);
  const auto expectBar = [&](int ATotal) {
    const std::vector<TSGridShownRow> rows = TSGridReader(*frame.grGrid, sheet).LevelRows(frame.BottomGridLevel()->Level);
    ASSERT_FALSE(rows.empty());
    // The grid's height inside the frame, less the horizontal bar when there is one.
    const int bottom = frame.height() - (frame.sbHorizontal->isVisibleTo(&frame) ? frame.sbHorizontal->height() : 0);
    int fit = 0;
    for (const TSGridShownRow& row : rows) fit += row.Row->PaintRect().Bottom <= bottom ? 1 : 0;
    ASSERT_GT(fit, 0);
    ASSERT_EQ(frame.sbVertical->isVisibleTo(&frame), fit < ATotal) << fit << " of " << ATotal << " rows fit";
    if (fit == ATotal) return;
    EXPECT_EQ(frame.sbVertical->pageStep(), fit);
    EXPECT_EQ(frame.sbVertical->maximum(), ATotal - fit);
  };
  const int months = CountSalesOf2011(sheet, u"substr(V.\"GIORNO\", 1, 7)"_s);
  ASSERT_EQ(months, 12);
  {
    SCOPED_TRACE("the months");
    expectBar(months);
  }
  frame.ToggleSheetMode(TSSheetMode::smPivot);
  frame.UpdateSheet(true);
  ASSERT_TRUE(sheet.PivotMode);
  {
    SCOPED_TRACE("the regions, pivoted");
    expectBar(CountSalesOf2011(sheet, u"P.\"COD_REGIONE\""_s));
  }
  TSLevel& regionLevel = *frame.BottomGridLevel()->Level;
  const QString region = DrillIntoTheFirstRow(frame);
  ASSERT_NE(frame.BottomGridLevel()->Level, &regionLevel);
  {
    SCOPED_TRACE("the provinces of " + region.toStdString());
    expectBar(CountSalesOf2011(sheet, u"P.\"COD_PROVINCIA\""_s, u" and P.\"COD_REGIONE\" = '%1'"_s.arg(region)));
  }
}

}  // namespace
}  // namespace ulmaro::test

