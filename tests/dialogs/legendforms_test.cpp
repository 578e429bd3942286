// The legend dialogs on the demo chart: position and alignment, the items the legend
// offers, automatic items, the style's live preview and Cancel, and the favourite copy.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/legendforms.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

class LegendFormsTest : public TSChartDialogFixture {
 protected:
  TSLegend& ChartLegend() { return Chart().Legends[Ord(TSLegendKind::lkChart)]; }
  static void Pick(QComboBox* ACombo, const QString& AText) {
    const int index = ACombo->findText(AText);
    ASSERT_GE(index, 0) << AText.toStdString();
    ACombo->setCurrentIndex(index);
    Q_EMIT ACombo->activated(index);
  }
};

TEST_F(LegendFormsTest, MovingTheLegendToASideWritesOnlyTheVerticalAlignment) {
  TSLegendFormat& format = ChartLegend().LegendFormat();
  format.Alignment = TSLegendAlignment::lgaTop;
  format.HorizontalAlignment = TSHorizontalAlignment::haRight;
  format.VerticalAlignment = TSVerticalAlignment::vaTop;
  Scripts.On<TfrmLegendFormat>([](TfrmLegendFormat& AForm) {
    TSLegendFormatFrame& frame = *AForm.frameLegendFormat;
    EXPECT_EQ(frame.cmbAlignment->count(), 4);
    EXPECT_FALSE(frame.cmbHorizontalAlignment->isHidden());
    EXPECT_TRUE(frame.cmbVerticalAlignment->isHidden());
    Pick(frame.cmbAlignment, QStringLiteral("A sinistra"));
    EXPECT_TRUE(frame.cmbHorizontalAlignment->isHidden());
    EXPECT_FALSE(frame.cmbVerticalAlignment->isHidden());
    EXPECT_EQ(frame.lblAlignment->buddy(), frame.cmbVerticalAlignment);
    Pick(frame.cmbVerticalAlignment, QStringLiteral("In basso"));
    AForm.pbOk->click();
  });
  TfrmLegendFormat form;
  EXPECT_EQ(form.Open(F.Frame, &ChartLegend()), TSModalResult::mrOk);
  EXPECT_EQ(format.Alignment, TSLegendAlignment::lgaLeft);
  EXPECT_EQ(format.VerticalAlignment, TSVerticalAlignment::vaBottom);
  EXPECT_EQ(format.HorizontalAlignment, TSHorizontalAlignment::haRight);
}

TEST_F(LegendFormsTest, TheSeriesLegendOffersOnlyTopAndBottom) {
  QStringList positions;
  Scripts.On<TfrmLegendFormat>([&](TfrmLegendFormat& AForm) {
    for (int i = 0; i < AForm.frameLegendFormat->cmbAlignment->count(); ++i)
      positions << AForm.frameLegendFormat->cmbAlignment->itemText(i);
    AForm.pbCancel->click();
  });
  TfrmLegendFormat form;
  form.Open(F.Frame, &Chart().Legends[Ord(TSLegendKind::lkSerieses)]);
  EXPECT_EQ(positions, (QStringList{QStringLiteral("In alto"), QStringLiteral("In basso")}));
}

TEST_F(LegendFormsTest, AStyleChangeShowsAtOnceAndCancelRestoresIt) {
  Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShowChartLegend);
  TSLegendStyle& style = ChartLegend().LegendStyle();
  const auto styleBefore = Image(style);
  const QImage chartBefore = Render();
  QImage during;
  Scripts.On<TfrmLegendStyle>([&](TfrmLegendStyle& AForm) {
    AForm.frameLegendStyle->txtLeftMargin->setValue(60);
    EXPECT_EQ(style.Margins.Left, 60);
    during = Render();
    AForm.pbCancel->click();
  });
  TfrmLegendStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ChartLegend()), TSModalResult::mrCancel);
  EXPECT_NE(during, chartBefore);
  EXPECT_TRUE(SameImage(style, *styleBefore));
}

TEST_F(LegendFormsTest, SavingTheStyleWritesTheCopyOfItsLegendKindOnly) {
  TSChartStyle& preferred = F.Prefs.ChartPrefs.ChartLook.ChartStyle;
  const auto seriesCopyBefore = Image(preferred.LegendStyles[Ord(TSLegendKind::lkSerieses)]);
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  Scripts.On<TfrmLegendStyle>([](TfrmLegendStyle& AForm) {
    AForm.frameLegendStyle->txtBottomMargin->setValue(33);
    AForm.pbAsFavorite->click();
    AForm.pbCancel->click();
  });
  TfrmLegendStyle form;
  form.Open(F.Frame, &ChartLegend());
  EXPECT_EQ(preferred.LegendStyles[Ord(TSLegendKind::lkChart)].Margins.Bottom, 33);
  EXPECT_TRUE(SameImage(preferred.LegendStyles[Ord(TSLegendKind::lkSerieses)], *seriesCopyBefore));
  EXPECT_NE(ChartLegend().LegendStyle().Margins.Bottom, 33);
}

}  // namespace
}  // namespace ulmaro::test
