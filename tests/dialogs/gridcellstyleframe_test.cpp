// The cell style frame working alone: what Link shows, what Apply writes, and which
// colour controls are usable.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartframehost.h"
#include "dialogs/gridcellstyleframe.h"
#include "foundation/gridcellstyle.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

// Fills a cell style with distinct sample values and passes it through the frame in both
// directions. Link loads the controls from a style and comes first in each test; the tests then
// read the controls or work them as a user would, and Apply writes what the controls hold into
// whichever style it is given. The host owns the frame under test and counts the changes it
// reports. Each test builds its own host and styles, so no state passes between them.
void FillSampleCellStyle(TSGridCellStyle& style) {
  style.BackgroundColor = 0x102030;
  // The low byte of a colour is its red part: 0x0000FF is red and 0xFF0000 is blue. The painting
  // test at the end relies on this when it compares red values.
  style.GradientFromColor = 0x0000FF;
  style.GradientToColor = 0xFF0000;
  style.GradientKind = TSGradientKind::gkFromBottomToTop;
  style.Options = {TSGridCellStyleOption::gcsoDrawGradient};
  style.FontParams = {0x00AA00, QStringLiteral("DejaVu Sans"), 11, {TFontStyle::fsItalic, TFontStyle::fsUnderline}};
  style.BorderKinds = {TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkBottom};
  // Four different values, so that colours exchanged between two borders can be told apart.
  style.BorderColors = {0x000001, 0x000002, 0x000003, 0x000004};
  style.HorizontalAlignment = TSHorizontalAlignment::haRight;
  style.VerticalAlignment = TSVerticalAlignment::vaBottom;
  style.HorizontalMargin = 5;
  style.VerticalMargin = 2;
}

TEST(GridCellStyleFrameTest, LinkShowsTheStyleAndChangesNothing) {
  TSChartFrameHost<TSGridCellStyleFrame> host;
  TSGridCellStyle style, before;
  FillSampleCellStyle(style);
  FillSampleCellStyle(before);
  host.Frame->Link(&style);
  // Filling the controls from the style must not count as an edit by the user.
  EXPECT_EQ(host.Changes, 0);
  EXPECT_TRUE(style.IsEqual(&before));
  EXPECT_TRUE(host.Frame->rbGradient->isChecked());
  EXPECT_EQ(host.Frame->cmbGradientKind->currentIndex(), Ord(TSGradientKind::gkFromBottomToTop));
  EXPECT_EQ(host.Frame->cmbHorizontalAlignment->currentText(), QStringLiteral("A destra"));
  EXPECT_EQ(host.Frame->cmbVerticalAlignment->currentText(), QStringLiteral("In basso"));
  EXPECT_TRUE(host.Frame->cbFontUnderline->isChecked());
  EXPECT_EQ(host.Frame->txtFontSize->AsInteger(), 11);
  // Only the gradient's colours and the ticked borders' colours are usable.
  EXPECT_FALSE(host.Frame->cpBackGroundColor->isEnabled());
  EXPECT_TRUE(host.Frame->cpGradientFromColor->isEnabled());
  EXPECT_TRUE(host.Frame->cmbGradientKind->isEnabled());
  // The sample has the left and bottom borders, so those two pickers are usable and the other two
  // are not.
  EXPECT_TRUE(host.Frame->cpLeftBorderColor->isEnabled());
  EXPECT_FALSE(host.Frame->cpTopBorderColor->isEnabled());
  EXPECT_FALSE(host.Frame->cpRightBorderColor->isEnabled());
  EXPECT_TRUE(host.Frame->cpBottomBorderColor->isEnabled());
  // The pickers and border boxes carry what they edit as their tags.
  EXPECT_EQ(host.Frame->cpTopBorderColor->property("Tag").toInt(), 7);
  EXPECT_EQ(host.Frame->cpGradientToColor->property("Tag").toInt(), 4);
  EXPECT_EQ(host.Frame->cbBottomBorder->property("Tag").toInt(), Ord(TSGridCellBorderKind::gcbkBottom));
}

TEST(GridCellStyleFrameTest, ApplyWritesEveryControlAndOnlyTheOptionsTheControlsGive) {
  TSChartFrameHost<TSGridCellStyleFrame> host;
  TSGridCellStyle style;
  FillSampleCellStyle(style);
  host.Frame->Link(&style);
  TSGridCellStyle applied;
  // Starts with an option that the sample lacks. The styles can be equal afterwards only if Apply
  // replaces the option set instead of adding to it.
  applied.Options = {TSGridCellStyleOption::gcsoShowEndEllipsis};
  host.Frame->Apply(applied);
  EXPECT_TRUE(applied.IsEqual(&style));
  EXPECT_FALSE(applied.Options.Contains(TSGridCellStyleOption::gcsoShowEndEllipsis));

  // One background button and the exact option set Apply must give once it is chosen.
  struct TSBackgroundCase {
    QRadioButton* Button;
    TSGridCellStyleOptions Options;
  };
  const TSBackgroundCase cases[] = {
      {host.Frame->rbTransparent, {TSGridCellStyleOption::gcsoTransparent}},
      {host.Frame->rbBackGroundColor, {}},
      {host.Frame->rbGradient, {TSGridCellStyleOption::gcsoDrawGradient}},
  };
  for (const TSBackgroundCase& c : cases) {
    SCOPED_TRACE(c.Button->objectName().toStdString());
    c.Button->click();
    host.Frame->Apply(applied);
    // The same style is reused from case to case and the whole set is compared, so an option left
    // over from the previous button would show here.
    EXPECT_EQ(applied.Options, c.Options);
    EXPECT_EQ(host.Frame->cpBackGroundColor->isEnabled(), c.Button == host.Frame->rbBackGroundColor);
    EXPECT_EQ(host.Frame->cmbGradientKind->isEnabled(), c.Button == host.Frame->rbGradient);
  }
  // Entry 0 is the automatic alignment: it sets an option and leaves the stored alignment at the
  // sample's haRight.
  host.Frame->cmbHorizontalAlignment->setCurrentIndex(0);
  host.Frame->cbTopBorder->click();
  EXPECT_TRUE(host.Frame->cpTopBorderColor->isEnabled());
  host.Frame->txtHorizontalMargin->setValue(20);
  host.Frame->Apply(applied);
  EXPECT_TRUE(applied.Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment));
  EXPECT_EQ(applied.HorizontalAlignment, TSHorizontalAlignment::haRight);
  EXPECT_TRUE(applied.BorderKinds.Contains(TSGridCellBorderKind::gcbkTop));
  // 20 was asked for and 8 is written: the value is capped on its way from the control to the
  // style.
  EXPECT_EQ(applied.HorizontalMargin, 8);
  // Three background buttons, one alignment, one border and one margin make 6. The calls of Link
  // and Apply add nothing.
  EXPECT_EQ(host.Changes, 6);
}

TEST(GridCellStyleFrameTest, GradientKindEntriesPaintTheirDirection) {
  TSChartFrameHost<TSGridCellStyleFrame> host;
  TSGridCellStyle style;
  FillSampleCellStyle(style);
  host.Frame->Link(&style);
  // From red (start) to blue (end): left to right starts red on the left.
  const QImage leftToRight = host.Frame->cmbGradientKind->ItemImage(0, QSize(60, 20));
  // Columns 3 and 56 lie equally far from the two edges of the 60 pixel image, so the comparison
  // shows the direction alone.
  EXPECT_GT(leftToRight.pixelColor(3, 10).red(), leftToRight.pixelColor(56, 10).red());
  const QImage rightToLeft = host.Frame->cmbGradientKind->ItemImage(1, QSize(60, 20));
  EXPECT_LT(rightToLeft.pixelColor(3, 10).red(), rightToLeft.pixelColor(56, 10).red());
  host.Frame->cpGradientFromColor->SetSelectedColor(0x00FF00);
  const QImage green = host.Frame->cmbGradientKind->ItemImage(0, QSize(60, 20));
  // No Apply comes in between: the entries are painted with the colour the picker holds now. Near
  // the left edge the start colour dominates, hence a green part above 200.
  EXPECT_GT(green.pixelColor(3, 10).green(), 200);
}

}  // namespace
}  // namespace ulmaro::test
