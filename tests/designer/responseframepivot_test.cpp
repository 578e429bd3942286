// A query on the months of 2011 pivoted, its chart beside the grid: the months' captions in
// the grid's pivot row and the chart's series titles name each month after the first run,
// after Aggiorna, after a run again and when the saved query opens again; each month's
// section is headed with its own month, and the value axis reaches the tallest bar; after
// Aggiorna the pivot looks as its reference picture.
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "gui/grid.h"
#include "query/column.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "formats/sheetoptions.h"
#include "querywindowfixture.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/period.h"
#include "support/gridreader.h"
#include "support/referenceimage.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The months of the request on the columns, the regions on the rows, with a chart.
void PivotMonthsAuthor(TSQueryFile& AFile) {
  TSQuery& query = *AFile.GetQuery();
  TSRequest& request = *query.Request;
  TSLibrary& library = *request.GetDatamart()->Library;
  request.LevelEntities.Clear();
  request.LevelEntities.Add(library.Periods.FindByCode(u"MESE"_s));
  request.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  query.Response->CheckHasResponseSheets();
  auto* sheet = static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  sheet->SheetModes.Include(TSSheetMode::smPivot);
  sheet->SheetModes.Include(TSSheetMode::smChart);
  sheet->AcquireChart();
}

TSResponseSheetFrame* PivotSheetFrame(const TSQueryWindowFixture& AFixture) {
  return dynamic_cast<TSResponseSheetFrame*>(AFixture.Frame().ResponseFrame->CurrentResponseSheetFrame());
}

const char* const PivotMonthNames[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                      "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};

// The texts of the pivot row: one caption per month on the screen, in grid order.
QStringList PivotCaptions(TSResponseSheetFrame& AFrame) {
  TSResponseSheet& sheet = *AFrame.ResponseSheet();
  QStringList captions;
  if (!sheet.PivotMode || !sheet.PivotLevel) return captions;
  const TSGridReader reader(*AFrame.grGrid, sheet);
  for (const TSGridShownRowSet& set : reader.Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells)
        if (cell.Column && cell.Column->GetLevel() == sheet.PivotLevel &&
            cell.Column->GetKind() != TSColumnKind::ckQuantity)
          captions << cell.Text;
  return captions;
}

// The titles of the chart's series, one per month.
QStringList PivotChartTitles(TSResponseSheetFrame& AFrame) {
  QStringList titles;
  if (TSTeeChart* chart = AFrame.TeeChartControl())
    for (int i = 0; i < chart->SeriesCount(); ++i) titles << chart->Series(i).Title;
  return titles;
}

// What the user sees of the months: the grid's captions from the first month on, and every
// month in the chart.
void ExpectMonthCaptions(TSResponseSheetFrame* AFrame, const char* AWhen) {
  SCOPED_TRACE(AWhen);
  ASSERT_NE(AFrame, nullptr);
  ASSERT_TRUE(AFrame->ResponseSheet()->PivotMode);
  QStringList months;
  for (const char* name : PivotMonthNames) months << QString::fromLatin1(name) + u" 2011"_s;
  const QStringList captions = PivotCaptions(*AFrame);
  ASSERT_GE(captions.size(), 3);
  EXPECT_EQ(captions.join(u", "_s).toStdString(), months.mid(0, captions.size()).join(u", "_s).toStdString());
  EXPECT_EQ(PivotChartTitles(*AFrame).join(u", "_s).toStdString(), months.join(u", "_s).toStdString());
}

// The headers of the data band's sections, one per month on the screen, in grid order.
QStringList PivotSectionHeaders(TSResponseSheetFrame& AFrame) {
  TSResponseSheet& sheet = *AFrame.ResponseSheet();
  QStringList headers;
  const TSGridReader reader(*AFrame.grGrid, sheet);
  for (const TSGridShownRowSet& set : reader.Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells)
        if (const auto* section = dynamic_cast<const TSSection*>(cell.Object);
            section && section->GetBand() == sheet.DataBand)
          headers << cell.Text;
  return headers;
}

}  // namespace

// Each month of a pivot on months heads its section with that month, not with the whole
// year the request selected.
TEST(ResponseFramePivot, EachMonthsSectionIsHeadedWithItsMonth) {
  TSQueryWindowFixture f(u"Admin"_s, [](TSQueryFile& AFile) {
    PivotMonthsAuthor(AFile);
    auto* sheet = static_cast<TSResponseSheet*>(AFile.GetQuery()->Response->ResponseSheets[0]);
    sheet->SheetModes.Exclude(TSSheetMode::smChart);
    sheet->AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowSectionHeaders);
  });
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSResponseSheetFrame* frame = PivotSheetFrame(f);
  ASSERT_NE(frame, nullptr);
  const QStringList headers = PivotSectionHeaders(*frame);
  ASSERT_GE(headers.size(), 3);
  QStringList months;
  for (const char* name : PivotMonthNames) months << QString::fromLatin1(name) + u" 2011"_s;
  EXPECT_EQ(headers.join(u", "_s).toStdString(), months.mid(0, headers.size()).join(u", "_s).toStdString());
}

// The value axis of the months' chart reaches the largest monthly sum of a region, as the
// database sums it: no bar stands above the plot.
TEST(ResponseFramePivot, TheValueAxisReachesTheLargestMonthlySum) {
  TSQueryWindowFixture f(u"Admin"_s, PivotMonthsAuthor);
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSResponseSheetFrame* frame = PivotSheetFrame(f);
  ASSERT_NE(frame, nullptr);
  TSTeeChart* chart = frame->TeeChartControl();
  ASSERT_NE(chart, nullptr);
  frame->TeeChart->grab();
  TSDatabaseEngine& engine = *f.Designer.Datamart->Database->DatabaseEngine();
  ASSERT_TRUE(engine.ExecSelect(
      u"select max(S) from (select P.\"COD_REGIONE\", substr(V.\"GIORNO\", 1, 7), sum(V.\"IMPORTO\") as S "
      u"from \"VENDITE\" V join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" join \"PROVINCE\" P "
      u"on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' "
      u"group by 1, 2)"_s,
      false))
      << engine.ErrorMessage.toStdString();
  bool isNull = false;
  const double largest = engine.GetDouble(0, isNull, false);
  engine.CloseSelect();
  ASSERT_GT(largest, 300000.0);
  const TSDrawAxis& axis = *chart->ChartAxes[Ord(TSAxisKind::akPrimary)];
  EXPECT_GE(axis.Maximum, largest - 0.005);
}

TEST(ResponseFramePivot, TheMonthsCaptionsStayAfterRefreshARunAgainAndReopening) {
  TSQueryWindowFixture f(u"Admin"_s, PivotMonthsAuthor);
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  ExpectMonthCaptions(PivotSheetFrame(f), "the first run");

  ASSERT_TRUE(frame.ResponseFrame->Refresh());
  ExpectMonthCaptions(PivotSheetFrame(f), "Aggiorna");

  frame.SetPageMode(TSPageMode::pmDesign);
  f.Designer.Shell.Shift = true;
  frame.SetPageMode(TSPageMode::pmView);
  f.Designer.Shell.Shift = false;
  ASSERT_EQ(f.Runs(), 3);
  ExpectMonthCaptions(PivotSheetFrame(f), "a run again");

  // Saved with its pivot and opened again in a window of its own.
  ASSERT_TRUE(f.Window->Save()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  delete f.Window;
  f.Window = nullptr;
  auto file = std::make_unique<TSQueryFile>();
  ASSERT_TRUE(file->LoadFromFile(f.Path));
  f.Window = new TfrmTestQuery(std::make_unique<TSFormFileDocument>(std::move(file)));
  ASSERT_TRUE(f.Window->Open());
  f.Window->resize(900, 600);
  f.Window->show();
  f.Frame().ShowPageFrame();
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  ExpectMonthCaptions(PivotSheetFrame(f), "the saved query opened again");
}

// The pivot on months with its chart after Aggiorna, as the user sees it in the query window
// (the months' captions over the grid, the regions' bars and the axes), as the reference
// shows it.
TEST(ResponseFramePivot, ThePivotAfterARefreshLooksAsItsReference) {
  TSQueryWindowFixture f(u"Admin"_s, PivotMonthsAuthor);
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Window->resize(1000, 700);
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  ASSERT_TRUE(f.Frame().ResponseFrame->Refresh());
  TSResponseSheetFrame* frame = PivotSheetFrame(f);
  ASSERT_NE(frame, nullptr);
  QCoreApplication::processEvents();
  ExpectLooksLike(frame->grab().toImage().convertToFormat(QImage::Format_RGB32), u"designer/pivot-after-refresh"_s);
}
