// The amounts of the demo's months on the columns, in frames 900, 1280 and 1920 pixels wide
// on a 1920 pixel screen, walked across in small steps with the frame's own horizontal bar:
// a number wholly right of the fixed region column is drawn; one whose text would start under
// that column shows dots (a cut number reads as another amount), as does one wider than its
// whole cell.
#include <QScrollBar>

#include <gtest/gtest.h>

#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/band.h"
#include "query/column.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// A response-sheet frame on a screen as wide as asked, whatever the test screen.
class TSScreenWideFrame : public TSResponseSheetFrame {
 public:
  TSScreenWideFrame(QWidget* AParent, int AScreenWidth) : TSResponseSheetFrame(AParent), FScreenWidth(AScreenWidth) {}
  int ScreenWidth() const override { return FScreenWidth; }

 private:
  int FScreenWidth;
};

TEST(ResponseSheetFramePivotNumbers, AmountsRightOfTheFixedColumnAreDrawnAndHalfHiddenOnesShowDots) {
  for (const int width : {900, 1280, 1920}) {
    SCOPED_TRACE(width);
    TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, width, 600,
                                  {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, {}, "ANNO");
    ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
    // As the program shows it: its own styles, totals, headers, level labels, row numbers.
    TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders,
                                       TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowRowNumbers})
      format.Options.Include(option);
    f.Prefs.CreateObjects();
    f.Sheet().SheetLook.reset();
    f.MakeFrame = [](QWidget* AOwner) { return new TSScreenWideFrame(AOwner, 1920); };
    f.ShowFrame();
    f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
    f.Frame->UpdateSheet(true);
    ASSERT_TRUE(f.Sheet().PivotMode);
    TSResponseSheetFrame& frame = *f.Frame;
    const TSGridReader reader(*frame.grGrid, f.Sheet());
    QScrollBar* bar = frame.sbHorizontal;
    int dottedHalfHidden = 0;
    int drawnWhole = 0;
    int pages = 0;
    for (;;) {
      ++pages;
      // The fixed part ends where the regions' own column ends.
      int fixedRight = 0;
      for (const TSGridShownRow& row : reader.LevelRows(frame.BottomGridLevel()->Level))
        for (const TSGridShownCell& shown : row.Cells)
          if (shown.Column && shown.Column->GetBand() && shown.Column->GetBand()->Kind == TSBandKind::bkItem)
            fixedRight = std::max(fixedRight, shown.Cell->PaintRect().Right);
      ASSERT_GT(fixedRight, 0);
      const int right = frame.grGrid->VisibleRect().Right;
      for (const TSGridShownRow& row : reader.LevelRows(frame.BottomGridLevel()->Level))
        for (const TSGridShownCell& shown : row.Cells) {
          auto* number = dynamic_cast<TSNumericTextGridCell*>(shown.Cell);
          if (!number || number->Text().isEmpty() || !shown.Column ||
              shown.Column->GetBand() != f.Sheet().DataBand)
            continue;
          const TRect content = number->ContentRect();
          if (content.Right <= fixedRight || content.Left >= right) continue;  // not on the screen
          const bool fits = number->TextExtent() < content.Width();
          // The fixed part as the grid keeps it: the region column and whatever band joins it.
          const bool startsUnder = content.Right - number->TextExtent() - 1 < frame.grGrid->FixedRect().Right;
          EXPECT_EQ(number->PaintText() == number->Text(), fits && !startsUnder)
              << number->Text().toStdString() << " at " << content.Left << ".." << content.Right << ", fixed to "
              << fixedRight << ", page " << pages;
          if (fits && startsUnder) ++dottedHalfHidden;
          if (fits && !startsUnder) ++drawnWhole;
        }
      if (!frame.HasHorizontalScrollBar() || bar->value() >= bar->maximum() || pages > 40) break;
      const int before = bar->value();
      // Small steps, so that cells stand half under the fixed column.
      bar->setSliderPosition(std::min(bar->maximum(), before + 37));
      bar->triggerAction(QAbstractSlider::SliderMove);
      ASSERT_GT(bar->value(), before);
    }
    EXPECT_GT(drawnWhole, 0);
    // Only the narrowest frame needs its bar to show every month.
    if (width == 900) {
      EXPECT_GT(pages, 1);
      EXPECT_GT(dottedHalfHidden, 0) << "some amount of a half hidden pivot shows dots";
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
