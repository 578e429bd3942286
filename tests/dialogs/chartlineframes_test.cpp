// The chart element frames for lines and text in a host dialog: the enable pass, the
// option check boxes, and what Link and Apply carry between controls and elements.
#include <QLabel>

#include <gtest/gtest.h>

#include "chartframehost.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartelements.h"
#include "formats/formats.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

// ---- option check boxes

struct TSOptionBoxCase {
  // The check box's object name, matched case-sensitively: "cbShowAxis" binds to afoShowAxis under
  // the prefix "afo", while "cbshowaxis" binds to nothing.
  const char* Name;
  int ExpectedTag;  // the member's ordinal, -1 for a name of no member
};

// Link and Apply find the boxes by walking the host's children, so the three stray names sit
// beside the real ones to show that they are passed over. They get the tag -1, are left unticked
// by Link and add nothing on Apply.
TEST(ChartOptionCheckBoxTest, NamesBindToMembersAndStrayNamesNeverChangeTheSet) {
  const TSOptionBoxCase cases[] = {
      {"cbShowAxis", Ord(TSAxisFormatOption::afoShowAxis)},
      {"cbShowGrid", Ord(TSAxisFormatOption::afoShowGrid)},
      {"cbShowGridBand", Ord(TSAxisFormatOption::afoShowGridBand)},
      {"cbShowAxes", -1},
      {"cbshowaxis", -1},
      {"cbFullWidth", -1},
  };
  QWidget host;
  QList<QCheckBox*> boxes;
  for (const TSOptionBoxCase& c : cases) {
    boxes << new QCheckBox(&host);
    boxes.back()->setObjectName(QLatin1String(c.Name));
  }
  // afoShowTitle has no box in this host. It is in the set before Apply and missing from the
  // expected set afterwards, so a member without a box does not survive Apply here.
  const TSSet<TSAxisFormatOption> stored{TSAxisFormatOption::afoShowGrid, TSAxisFormatOption::afoShowTitle};
  LinkOptionCheckBoxes(&host, QStringLiteral("afo"), stored);
  for (int i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(ControlTag(boxes[i]), cases[i].ExpectedTag);
    // Of the three bound members only afoShowGrid is in the stored set, and its box is the one at
    // index 1.
    EXPECT_EQ(boxes[i]->isChecked(), i == 1);
  }
  // Every box ticked: the set holds exactly the named members, whatever the stray boxes say.
  for (QCheckBox* box : boxes) box->setChecked(true);
  TSSet<TSAxisFormatOption> applied = stored;
  ApplyOptionCheckBoxes(&host, applied);
  EXPECT_EQ(applied, (TSSet<TSAxisFormatOption>{TSAxisFormatOption::afoShowAxis, TSAxisFormatOption::afoShowGrid,
                                                TSAxisFormatOption::afoShowGridBand}));
  // The set now holds three members, so unticking has to remove them again and not merely fail to
  // add them.
  for (QCheckBox* box : boxes) box->setChecked(false);
  ApplyOptionCheckBoxes(&host, applied);
  EXPECT_TRUE(applied.IsEmpty());
}

// ---- enable pass

TEST(ChartElementFrameTest, InvisibleTickKeepsItsControlsDisabledAndItsPenInvisible) {
  TSChartFrameHost<TSChartTickFrame> host;
  TSChartTick tick;
  tick.Pen.Visible = false;
  tick.Pen.Color = 0x123456;
  host.Frame->Link(&tick);
  // isHidden asks for the box's own hidden state, which means something even though the host
  // dialog is not shown. isVisible would be false here for any child.
  EXPECT_TRUE(host.Frame->framePen->cbVisible->isHidden());
  for (QWidget* control : std::initializer_list<QWidget*>{host.Frame->txtLength, host.Frame->framePen->cmbStyle,
                                                          host.Frame->framePen->cpColor, host.Frame->framePen->txtWidth})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // The hidden box never writes Visible: neither into the stored pen nor into a copy.
  host.Frame->Apply(tick);
  EXPECT_FALSE(tick.Pen.Visible);
  // The two targets hold opposite values: the linked tick's pen is invisible and this default
  // one's is visible. Neither changes, so the frame writes neither true nor false, while the
  // colour does come across.
  TSChartTick copy;
  host.Frame->Apply(copy);
  EXPECT_TRUE(copy.Pen.Visible);
  EXPECT_EQ(copy.Pen.Color, TColor(0x123456));

  // Setting the field does not reach the controls. Linking again runs the enable pass with the new
  // value.
  tick.Pen.Visible = true;
  host.Frame->Link(&tick);
  EXPECT_TRUE(host.Frame->txtLength->isEnabled());
  EXPECT_TRUE(host.Frame->framePen->cmbStyle->isEnabled());
}

TEST(ChartElementFrameTest, CalloutLineOffGreysEverythingButTheDistance) {
  TSChartFrameHost<TSChartCalloutFrame> host;
  // Where a mark style frame embeds the callout, the line's check box shows.
  host.Frame->framePen->cbVisible->show();
  TSChartCallout callout;
  callout.Pen.Visible = true;
  host.Frame->Link(&callout);
  EXPECT_TRUE(host.Frame->txtLength->isEnabled());
  // click toggles the box as a user would, so the pen goes from visible to invisible, the enable
  // pass runs and OnChange is raised once.
  host.Frame->framePen->cbVisible->click();
  EXPECT_EQ(host.Changes, 1);
  for (QWidget* control : std::initializer_list<QWidget*>{host.Frame->framePen->cpColor, host.Frame->framePen->cmbStyle,
                                                          host.Frame->framePen->txtWidth, host.Frame->txtLength})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_TRUE(host.Frame->txtDistance->isEnabled());
  EXPECT_TRUE(host.Frame->lblDistance->isEnabled());
  // The box itself stays usable, so the line can be switched on again.
  EXPECT_TRUE(host.Frame->framePen->cbVisible->isEnabled());
  // With the check box shown, Apply writes its state into the pen, unlike the tick frame above,
  // whose box is hidden.
  host.Frame->Apply(callout);
  EXPECT_FALSE(callout.Pen.Visible);
  host.Frame->framePen->cbVisible->click();
  EXPECT_TRUE(host.Frame->txtLength->isEnabled());
}

TEST(ChartElementFrameTest, DisablingTheFrameDisablesEvenTaggedControls) {
  TSChartFrameHost<TSChartCalloutFrame> host;
  TSChartCallout callout;
  host.Frame->Link(&callout);
  // This switches the frame as a whole, over the state its own enable pass gave the controls. Both
  // the length, which follows the line's check box, and the distance, which does not, must go
  // grey.
  host.Frame->SetEnabled(false);
  EXPECT_FALSE(host.Frame->txtLength->isEnabled());
  EXPECT_FALSE(host.Frame->txtDistance->isEnabled());
  host.Frame->SetEnabled(true);
  EXPECT_TRUE(host.Frame->txtLength->isEnabled());
}

TEST(ChartElementFrameTest, ShadowCheckBoxGovernsItsControlsAndChangesAreNotRaisedWhileLinking) {
  TSChartFrameHost<TSChartShadowFrame> host;
  TSChartShadow shadow;
  shadow.Visible = false;
  shadow.Size = 7;
  // Link fills the edits and check boxes from the shadow. Had their change signals passed through
  // to OnChange, the count below would not be 0.
  host.Frame->Link(&shadow);
  EXPECT_EQ(host.Changes, 0);
  EXPECT_FALSE(host.Frame->txtSize->isEnabled());
  EXPECT_FALSE(host.Frame->cbSmooth->isEnabled());
  EXPECT_TRUE(host.Frame->cbVisible->isEnabled());
  host.Frame->cbVisible->click();
  EXPECT_TRUE(host.Frame->txtSize->isEnabled());
  host.Frame->txtSize->setValue(99);  // clamped by the edit
  // One change from the click and one from the edit. Clamping 99 down to 32 does not raise a
  // further one.
  EXPECT_EQ(host.Changes, 2);
  host.Frame->Apply(shadow);
  EXPECT_TRUE(shadow.Visible);
  EXPECT_EQ(shadow.Size, 32);
}

// ---- pens and fonts

TEST(ChartPenFrameTest, SmallDotsAreStoredAsASolidPenAndReselected) {
  TSChartFrameHost<TSChartPenFrame> host;
  TSChartPen pen;
  pen.Style = TPenStyle::psDash;
  host.Frame->Link(&pen);
  // The list's indexes follow the pen styles: psDash is entry 1, and entry 4 further down is
  // psDashDotDot.
  EXPECT_EQ(host.Frame->cmbStyle->currentIndex(), 1);
  host.Frame->cmbStyle->setCurrentIndex(TSChartPenFrame::SmallDotsIndex);
  EXPECT_EQ(host.Changes, 1);
  host.Frame->Apply(pen);
  // Small dots are no pen style of their own. They are kept in a separate flag, with the style set
  // to psSolid.
  EXPECT_TRUE(pen.SmallDots);
  EXPECT_EQ(pen.Style, TPenStyle::psSolid);
  // The selection is moved away first, so that Link has to find the small dots entry from the
  // pen's flag. Left where it was, the check would pass without Link doing anything.
  host.Frame->cmbStyle->setCurrentIndex(0);
  host.Frame->Link(&pen);
  EXPECT_EQ(host.Frame->cmbStyle->currentIndex(), TSChartPenFrame::SmallDotsIndex);
  host.Frame->cmbStyle->setCurrentIndex(4);
  host.Frame->Apply(pen);
  // An ordinary style clears the flag again, otherwise the pen would go on being linked as small
  // dots.
  EXPECT_FALSE(pen.SmallDots);
  EXPECT_EQ(pen.Style, TPenStyle::psDashDotDot);

  host.Frame->RemoveSmallDots();
  EXPECT_EQ(host.Frame->cmbStyle->count(), 5);
  // The two -1 mean different things: the argument is the item data of the small dots entry, the
  // result is Qt's answer for data that is not found.
  EXPECT_EQ(host.Frame->cmbStyle->findData(-1), -1);
}

TEST(ChartPenFrameTest, ShownCheckBoxWritesVisibleAndColourRepaintsTheList) {
  TSChartFrameHost<TSChartPenFrame> host;
  TSChartPen pen;
  pen.Width = 5;
  host.Frame->Link(&pen);
  host.Frame->SetColor(0x00FF00);
  EXPECT_EQ(host.Frame->Color(), TColor(0x00FF00));
  // The solid entry shows a line in the picker's colour.
  const QImage entry = host.Frame->cmbStyle->ItemImage(0, QSize(60, 16));
  // The point (30, 8) is the middle of the 60 x 16 image, where the sample line runs.
  EXPECT_EQ(entry.pixelColor(30, 8), QColor(0, 255, 0));
  // The pen frame on its own shows its check box, so this click reaches the pen on Apply. The
  // width of 5 set before Link has to come back unchanged through its edit.
  host.Frame->cbVisible->click();
  host.Frame->Apply(pen);
  EXPECT_FALSE(pen.Visible);
  EXPECT_EQ(pen.Width, 5);
  EXPECT_EQ(pen.Color, TColor(0x00FF00));
}

TEST(ChartFontFrameTest, StrikeOutIsDroppedAndUnderlineKept) {
  TSChartFrameHost<TSChartFontFrame> host;
  TSChartFont font;
  font.FontParams.Name = QStringLiteral("DejaVu Sans");
  font.FontParams.Size = 12;
  font.FontParams.Color = 0x0000FF;
  font.FontParams.Style = {TFontStyle::fsBold, TFontStyle::fsStrikeOut, TFontStyle::fsUnderline};
  host.Frame->Link(&font);
  EXPECT_TRUE(host.Frame->cbUnderline->isChecked());
  // Apply goes into a fresh font, so the values checked below came through the controls and were
  // not simply left in place.
  TSChartFont applied;
  host.Frame->Apply(applied);
  EXPECT_EQ(applied.FontParams.Name, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(applied.FontParams.Size, 12);
  EXPECT_EQ(applied.FontParams.Color, TColor(0x0000FF));
  EXPECT_EQ(applied.FontParams.Style, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
  // Sizes outside 4..64 are clamped by the edit.
  host.Frame->txtSize->setValue(200);
  host.Frame->Apply(applied);
  EXPECT_EQ(applied.FontParams.Size, 64);
}

// ---- grids and pie pages

TEST(ChartGridFrameTest, LinkThenApplyIntoADefaultGridGivesTheSameGrid) {
  TSChartFrameHost<TSChartGridFrame> host;
  TSChartGrid grid;
  grid.Pen.Color = 0x112233;
  grid.Pen.Style = TPenStyle::psDot;
  grid.Pen.Width = 3;
  grid.Pen.Visible = false;
  grid.Ticks.Length = 9;
  grid.Ticks.Pen.Color = 0x445566;
  // Apply stores small dots together with psSolid, so another style set on this pen as well would
  // not come back in the copy.
  grid.Ticks.Pen.SmallDots = true;
  host.Frame->Link(&grid);
  TSChartGrid copy;
  copy.Pen.Visible = false;  // Visible is not the frame's to write
  host.Frame->Apply(copy);
  EXPECT_TRUE(copy.IsEqual(&grid));
  // The edit belongs to the nested tick frame, and its change must reach the outer frame's
  // OnChange. A count of 1 also shows that the Link and Apply before it raised none.
  host.Frame->frameTicks->txtLength->setValue(3);
  EXPECT_EQ(host.Changes, 1);
}

TEST(ChartPiePagingTest, ApplyResizesThePiesPage) {
  TSChartFrameHost<TSChartPiePaging> host;
  TSChartLayout layout;
  layout.PiesPageSize = QSize(2, 3);
  host.Frame->Link(&layout);
  EXPECT_EQ(host.Frame->txtChartPiePagingSizeX->AsInteger(), 2);
  EXPECT_EQ(host.Frame->txtChartPiePagingSizeY->AsInteger(), 3);
  host.Frame->txtChartPiePagingSizeX->setValue(9);
  host.Frame->Apply(layout);
  // The width is clamped from 9 to 5 by its edit, and the height, left alone, stays 3. X is the
  // page's width and Y its height.
  EXPECT_EQ(layout.PiesPageSize, QSize(5, 3));
}

}  // namespace
}  // namespace ulmaro::test
