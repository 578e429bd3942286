// Pictures of the sheet frames compared with reference images within a tolerance: a list
// sheet with row numbers and check boxes, and the demo's response sheet plain, drilled into a
// region with the level scroll bars, as a chart in the bottom level's place, and with the
// months on the columns, from the left and scrolled half way.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "listsheetframefixture.h"
#include "responsesheetframefixture.h"
#include "support/referenceimage.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

QImage SheetFramePicture(QWidget& AWidget) {
  QCoreApplication::processEvents();
  return AWidget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SheetFrameImages, AListSheetWithRowNumbersAndCheckBoxes) {
  TSListFrameFixture f(40);
  f.Frame->resize(420, 240);
  f.Frame->UpdateView();
  // Two members marked.
  for (int position : {1, 3}) f.Frame->grGridCheck(f.Rows()->Row(position)->CheckBoxGridCell);
  ASSERT_NE(f.Rows()->Row(0)->CheckBoxGridCell, nullptr);
  ExpectLooksLike(SheetFramePicture(*f.Frame), u"designer/listsheet-rownumbers-checkboxes"_s);
}

// The demo's sheet with totals, headers, level labels and row numbers on 900 x 420 pixels;
// by default the regions, provinces and customers with a section a month.
struct TSSheetImageFixture : TSResponseSheetFrameFixture {
  explicit TSSheetImageFixture(const QStringList& ALevels = {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s},
                               const char* AIntervalPeriod = "MESE", int AWidth = 900)
      : TSResponseSheetFrameFixture(ALevels, AWidth, 420, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, {},
                                    AIntervalPeriod) {
    if (!Failure.isEmpty()) return;
    TSSheetFormat& format = Sheet().AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowRowNumbers})
      format.Options.Include(option);
    format.MaxTopLevelsCount = 8;
  }
  // With the program's own styles.
  void Show() {
    Prefs.CreateObjects();
    Sheet().SheetLook.reset();
    ShowFrame();
  }
};

TEST(SheetFrameImages, TheResponseSheetPlain) {
  TSSheetImageFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Show();
  ExpectLooksLike(SheetFramePicture(*f.Owner), u"designer/responsesheet-plain"_s);
}

TEST(SheetFrameImages, TheResponseSheetDrilledWithLevelScrollBars) {
  TSSheetImageFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Prefs.SheetPrefs.Options.Include(TSSheetPrefsOption::spoShowLevelScrollBars);
  f.Show();
  f.Frame->GridLevel(1)->FocusedRowIndex = 2;
  f.Frame->DrillDown(f.Frame->GridLevel(1), true, false, true);
  f.Frame->UpdateView();
  ASSERT_EQ(f.Frame->BottomGridLevel()->Level, &f.Level(2));
  ASSERT_TRUE(f.Frame->GridLevel(1)->ScrollBar && f.Frame->GridLevel(1)->ScrollBar->isVisible());
  ExpectLooksLike(SheetFramePicture(*f.Owner), u"designer/responsesheet-drilled-levelbars"_s);
}

TEST(SheetFrameImages, TheResponseSheetAsAChart) {
  TSSheetImageFixture f;
  f.Prefs.CreateObjects();
  f.Sheet().SheetLook.reset();
  ShowChartFrame(f);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_TRUE(f.Frame->IsTeeChartVisible());
  ExpectLooksLike(SheetFramePicture(*f.Owner), u"designer/responsesheet-chart"_s);
}

// The months on the columns (MESE the request's first level, one interval for the year) and
// the regions on the rows: shown from the left, then with the frame's own horizontal bar
// dragged half way. The pivots built are those that fit the frame's screen: the frame is no
// wider than the test screen.
TEST(SheetFrameImages, TheResponseSheetInPivotModeAndScrolledHalfWay) {
  TSSheetImageFixture f({u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, "ANNO",
                        std::min(900, QGuiApplication::primaryScreen()->geometry().width()));
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Show();
  f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  f.Frame->UpdateSheet(true);
  ASSERT_TRUE(f.Sheet().PivotMode);
  ExpectLooksLike(SheetFramePicture(*f.Owner), u"designer/responsesheet-pivot"_s);
  ASSERT_TRUE(f.Frame->HasHorizontalScrollBar());
  QScrollBar* bar = f.Frame->sbHorizontal;
  bar->setSliderPosition(bar->maximum() / 2);
  bar->triggerAction(QAbstractSlider::SliderMove);
  ASSERT_EQ(-f.Sheet().LeftOffset, bar->maximum() / 2);
  ExpectLooksLike(SheetFramePicture(*f.Owner), u"designer/responsesheet-pivot-halfway"_s);
}

}  // namespace
}  // namespace ulmaro::test
