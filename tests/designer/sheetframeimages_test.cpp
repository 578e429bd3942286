// Pictures of the sheet frames compared with reference images within a tolerance: a list
// sheet with row numbers and check boxes, and the demo's response sheet plain, drilled into a
// region with the level scroll bars, and as a chart in the bottom level's place.
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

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

// The demo's sheet with totals, headers, level labels and row numbers on 900 x 420 pixels.
struct TSSheetImageFixture : TSResponseSheetFrameFixture {
  TSSheetImageFixture() : TSResponseSheetFrameFixture({u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 900, 420) {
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

}  // namespace
}  // namespace ulmaro::test
