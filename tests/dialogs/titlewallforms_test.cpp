// The title and wall dialogs on the demo chart: what each writes, that the chart follows
// at once, Cancel, and their favourite copies.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "charts/drawparts.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/titlewallforms.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "gui/colorpicker.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

// Each test registers its scripts before calling Open, because Open is modal and returns only once
// a script has pressed OK or Cancel. What a script checks is therefore seen with the dialog still
// up, and what follows Open is the state it leaves behind.
class TitleWallFormsTest : public TSChartDialogFixture {
 protected:
  void SetUp() override {
    TSChartDialogFixture::SetUp();
    // A title to see: the chart's own title shown.
    Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShowTitle);
    // Setting the option changes only the format; this call carries it over to the control that
    // the tests read and render.
    Chart().ApplyChartFormat(Control(), false);
  }
};

TEST_F(TitleWallFormsTest, FullWidthUncheckedStoresNoOptionsAndTheAlignmentShowsAtOnce) {
  TSChartTitleFormat& format = Chart().ChartFormat->ChartTitleFormats[Ord(TSChartTitleKind::ctkTitle)];
  // Full width and centred at the start, so that unchecking the box and choosing left are both
  // real changes.
  format.Options = {TSChartTitleFormatOption::ctfoFullWidth};
  format.HorizontalAlignment = TSHorizontalAlignment::haCenter;
  Scripts.On<TfrmChartTitleFormat>([&](TfrmChartTitleFormat& AForm) {
    TSChartTitleFormatFrame& frame = *AForm.frameChartTitleFormat;
    EXPECT_TRUE(frame.cbFullWidth->isChecked());
    EXPECT_EQ(frame.cmbHorizontalAlignment->currentText(), QStringLiteral("Al centro"));
    frame.cbFullWidth->click();
    // The reference is to the chart's own format, so an empty set here, before OK, shows that the
    // click writes straight through.
    EXPECT_TRUE(format.Options.IsEmpty());
    frame.cmbHorizontalAlignment->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand.
    Q_EMIT frame.cmbHorizontalAlignment->activated(0);
    EXPECT_EQ(format.HorizontalAlignment, TSHorizontalAlignment::haLeft);
    // The mask drops the vertical flags, leaving only the horizontal one to compare.
    EXPECT_EQ(Control().Title().Alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    AForm.pbOk->click();
  });
  TfrmChartTitleFormat form;
  EXPECT_EQ(form.Open(F.Frame, TSChartTitleKind::ctkTitle), TSModalResult::mrOk);
  // Checked again after OK, since closing could still write the option back.
  EXPECT_TRUE(format.Options.IsEmpty());
}

TEST_F(TitleWallFormsTest, ATitleStyleChangeThenCancelGivesTheChartBackAsItWas) {
  TSChartTitleStyle& style = Chart().ChartLook->ChartStyle.ChartTitleStyles[Ord(TSChartTitleKind::ctkTitle)];
  // Taken before Open, because the reference follows the live style and would show the edited
  // values later.
  const auto styleBefore = Image(style);
  const QImage chartBefore = Render();
  QImage during;
  Scripts.On<TfrmChartTitleStyle>([&](TfrmChartTitleStyle& AForm) {
    TSSpinEdit* size = AForm.frameChartTitleStyle->frameFont->txtSize;
    // Relative to the current size, so the edit differs from whatever the style holds: 10 would
    // become 24.
    size->setValue(size->AsInteger() + 14);
    during = Render();
    AForm.pbCancel->click();
  });
  TfrmChartTitleStyle form;
  EXPECT_EQ(form.Open(F.Frame, TSChartTitleKind::ctkTitle), TSModalResult::mrCancel);
  // Without this, an edit that never reached the chart would pass as a successful Cancel.
  EXPECT_NE(during, chartBefore);
  EXPECT_TRUE(SameImage(style, *styleBefore));
}

TEST_F(TitleWallFormsTest, TheTitleFormatFavouriteSavesIntoItsKindAndApplies) {
  TSChartFormat& preferred = F.Prefs.ChartPrefs.ChartFormat;
  // The subtitle's format sits in the same array as the title's, so a save under the wrong kind
  // would show up here.
  const auto subTitleBefore = Image(preferred.ChartTitleFormats[Ord(TSChartTitleKind::ctkSubTitle)]);
  // This dialog opens from inside the title dialog's script, at the click on pbAsFavorite, so its
  // own script has to be registered by then.
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  Scripts.On<TfrmChartTitleFormat>([](TfrmChartTitleFormat& AForm) {
    // Index 2 is right alignment. No activated signal is sent here, yet the choice must reach both
    // the preferences and the chart.
    AForm.frameChartTitleFormat->cmbHorizontalAlignment->setCurrentIndex(2);
    AForm.pbAsFavorite->click();
    AForm.pbOk->click();
  });
  TfrmChartTitleFormat form;
  // The save's Apply writes the chart's own format as well.
  EXPECT_EQ(form.Open(F.Frame, TSChartTitleKind::ctkTitle), TSModalResult::mrOk);
  EXPECT_EQ(preferred.ChartTitleFormats[Ord(TSChartTitleKind::ctkTitle)].HorizontalAlignment,
            TSHorizontalAlignment::haRight);
  EXPECT_EQ(Chart().ChartFormat->ChartTitleFormats[Ord(TSChartTitleKind::ctkTitle)].HorizontalAlignment,
            TSHorizontalAlignment::haRight);
  EXPECT_TRUE(SameImage(preferred.ChartTitleFormats[Ord(TSChartTitleKind::ctkSubTitle)], *subTitleBefore));
}

// The wall picked decides the style edited, whatever the other walls show.
TEST_F(TitleWallFormsTest, TheLeftWallsDialogEditsTheLeftWallStyleOnly) {
  Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShow3D);
  Chart().ApplyChartFormat(Control(), false);
  // Hidden directly on the control, after the format is applied, so that applying it cannot
  // overwrite the value.
  Control().BottomWall.Visible = false;
  TSChartStyle& style = Chart().ChartLook->ChartStyle;
  const auto backBefore = Image(style.WallStyles[Ord(TSWallKind::wkBack)]);
  const auto bottomBefore = Image(style.WallStyles[Ord(TSWallKind::wkBottom)]);
  Scripts.On<TfrmWallStyle>([&](TfrmWallStyle& AForm) {
    AForm.frameWallStyle->txtTransparency->setValue(40);
    EXPECT_EQ(Control().LeftWall.Transparency, 40);
    AForm.pbOk->click();
  });
  TfrmWallStyle form;
  // The wall is passed as the address of the control's own part, and the dialog has to find the
  // matching entry, wkLeft, in the style's array.
  EXPECT_EQ(form.Open(F.Frame, &Control().LeftWall), TSModalResult::mrOk);
  EXPECT_EQ(style.WallStyles[Ord(TSWallKind::wkLeft)].Transparency, 40);
  EXPECT_TRUE(SameImage(style.WallStyles[Ord(TSWallKind::wkBack)], *backBefore));
  EXPECT_TRUE(SameImage(style.WallStyles[Ord(TSWallKind::wkBottom)], *bottomBefore));
}

TEST_F(TitleWallFormsTest, RestoringTheWallStyleMakesTheWallEqualTheCopy) {
  // The favourite lives in the preferences, apart from the chart's own look, and is filled before
  // the dialog opens so that there is something to restore.
  TSWallStyle& copy = F.Prefs.ChartPrefs.ChartLook.ChartStyle.WallStyles[Ord(TSWallKind::wkBack)];
  copy.Transparency = 25;
  copy.Border.Color = 0x00FF00;
  copy.Background.Kind = TSChartBackgroundKind::cbkColor;
  copy.Background.Color = 0x0000FF;
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbRestoreFromPrefs->click();
    AForm.pbOk->click();
  });
  Scripts.On<TfrmWallStyle>([](TfrmWallStyle& AForm) {
    AForm.pbAsFavorite->click();
    AForm.pbOk->click();
  });
  TfrmWallStyle form;
  EXPECT_EQ(form.Open(F.Frame, &Control().BackWall), TSModalResult::mrOk);
  const TSWallStyle& own = Chart().ChartLook->ChartStyle.WallStyles[Ord(TSWallKind::wkBack)];
  // The values cover the style's own field and its nested border and background, so a partial copy
  // would fail.
  EXPECT_EQ(own.Transparency, 25);
  EXPECT_EQ(own.Border.Color, TColor(0x00FF00));
  EXPECT_EQ(own.Background.Kind, TSChartBackgroundKind::cbkColor);
  EXPECT_EQ(own.Background.Color, TColor(0x0000FF));
  // The control must follow too, not just the stored style.
  EXPECT_EQ(Control().BackWall.Transparency, 25);
}

}  // namespace
}  // namespace ulmaro::test
