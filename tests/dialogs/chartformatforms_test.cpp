// The chart format and chart kind dialogs on the demo chart: 3D values kept while 3D is
// off, the series legend box for custom pie legends only, a kind switch rebuilding the
// chart control, Ok and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/chartformatforms.h"
#include "formats/formats.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

class ChartFormatFormsTest : public TSChartDialogFixture {
 protected:
  TSChartFormat& Format() { return *Chart().ChartFormat; }
  static void PickKind(TSChartFormatFrame& AFrame, TSChartKind AKind) {
    const int index = AFrame.cmbChartKind->findData(Ord(AKind));
    ASSERT_GE(index, 0);
    AFrame.cmbChartKind->setCurrentIndex(index);
    Q_EMIT AFrame.cmbChartKind->activated(index);
  }
};

TEST_F(ChartFormatFormsTest, OkUntouchedIsNoChangeAndCancelGivesTheFormatBack) {
  const auto before = Image(Format());
  Scripts.On<TfrmChartFormat>([](TfrmChartFormat& AForm) {
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Formato grafico"));
    EXPECT_FALSE(AForm.CanApply());
    AForm.pbOk->click();
  });
  TfrmChartFormat untouched;
  EXPECT_EQ(untouched.Open(F.Frame), TSModalResult::mrIgnore);
  EXPECT_TRUE(SameImage(Format(), *before));

  Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
    AForm.frameChartFormat->cbShowTitle->click();
    EXPECT_FALSE(SameImage(Format(), *before)) << "applied at once";
    AForm.pbCancel->click();
  });
  TfrmChartFormat cancelled;
  EXPECT_EQ(cancelled.Open(F.Frame), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(Format(), *before));
}

// With 3D off none of angle, depth and elevation is written; with 3D on pies write only
// the elevation and axes only angle and depth.
TEST_F(ChartFormatFormsTest, ThreeDValuesAreWrittenOnlyForTheKindThatUsesThem) {
  struct TSCase {
    const char* Name;
    TSChartKind Kind;
    bool Show3D;
    int Angle, Depth, Elevation;
  };
  const TSCase cases[] = {
      {"3D off", TSChartKind::ckVertical, false, 10, 20, 30},
      {"3D axes", TSChartKind::ckVertical, true, 45, 50, 30},
      {"3D pies", TSChartKind::ckPies, true, 10, 20, 60},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSChartFormat format;
    format.ChartKind = c.Kind;
    format.Angle = 10;
    format.Depth = 20;
    format.Elevation = 30;
    if (c.Show3D) format.Options.Include(TSChartFormatOption::cfoShow3D);
    TSChartFormatFrame frame;
    frame.Link(&format);
    EXPECT_EQ(frame.txtAngle->isEnabled(), c.Show3D && c.Kind != TSChartKind::ckPies);
    EXPECT_EQ(frame.txtElevation->isEnabled(), c.Show3D && c.Kind == TSChartKind::ckPies);
    frame.txtAngle->setValue(45);
    frame.txtDepth->setValue(50);
    frame.txtElevation->setValue(60);
    frame.Apply(format);
    EXPECT_EQ(format.Angle, c.Angle);
    EXPECT_EQ(format.Depth, c.Depth);
    EXPECT_EQ(format.Elevation, c.Elevation);
    EXPECT_EQ(format.Options.Contains(TSChartFormatOption::cfoShow3D), c.Show3D);
  }
}

// "Se&rie" is usable only for pie charts with custom legends; automatic legends keep the
// greyed boxes as stored, for a later switch to custom.
TEST_F(ChartFormatFormsTest, TheSeriesLegendBoxIsForCustomPieLegendsOnly) {
  struct TSCase {
    TSChartKind Kind;
    bool Custom;
    bool ChartLegendUsable, SeriesLegendUsable;
  };
  const TSCase cases[] = {{TSChartKind::ckPies, true, true, true},
                          {TSChartKind::ckPies, false, false, false},
                          {TSChartKind::ckVertical, true, true, false},
                          {TSChartKind::ckHorizontal, false, false, false}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + (c.Custom ? " custom" : " automatic"));
    TSChartFormat format;
    format.ChartKind = c.Kind;
    format.Options = {TSChartFormatOption::cfoShowChartLegend, TSChartFormatOption::cfoShowSeriesesLegend};
    if (!c.Custom) format.Options.Include(TSChartFormatOption::cfoAutomaticLegends);
    TSChartFormatFrame frame;
    frame.Link(&format);
    EXPECT_EQ(frame.cbShowChartLegend->isEnabled(), c.ChartLegendUsable);
    EXPECT_EQ(frame.cbShowSeriesesLegend->isEnabled(), c.SeriesLegendUsable);
    frame.Apply(format);
    EXPECT_EQ(format.Options.Contains(TSChartFormatOption::cfoAutomaticLegends), !c.Custom);
    EXPECT_TRUE(format.Options.Contains(TSChartFormatOption::cfoShowChartLegend));
    EXPECT_TRUE(format.Options.Contains(TSChartFormatOption::cfoShowSeriesesLegend));
  }
  // A kind change re-evaluates the rule.
  TSChartFormat format;
  format.ChartKind = TSChartKind::ckVertical;
  TSChartFormatFrame frame;
  frame.Link(&format);
  EXPECT_FALSE(frame.cbShowSeriesesLegend->isEnabled());
  PickKind(frame, TSChartKind::ckPies);
  EXPECT_TRUE(frame.cbShowSeriesesLegend->isEnabled());
}

TEST_F(ChartFormatFormsTest, SwitchingToPiesRebuildsTheChartControl) {
  ASSERT_NE(Control().ChartKind(), TSChartKind::ckPies);
  const QImage before = Render();
  Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
    PickKind(*AForm.frameChartFormat, TSChartKind::ckPies);
    EXPECT_EQ(Control().ChartKind(), TSChartKind::ckPies);
    AForm.pbOk->click();
  });
  TfrmChartFormat form;
  EXPECT_EQ(form.Open(F.Frame), TSModalResult::mrOk);
  EXPECT_EQ(Format().ChartKind, TSChartKind::ckPies);
  EXPECT_NE(Render(), before);
}

// ---- chart kind

// The dialog opens on the kind it is given (the user's preferred one), whatever the chart
// has; Ok switches the chart, Cancel leaves it.
TEST_F(ChartFormatFormsTest, TheKindDialogOpensOnTheGivenKindAndSwitchesOnOk) {
  const TSChartKind kindBefore = Chart().Kind();
  Scripts.On<TfrmChartKind>([](TfrmChartKind& AForm) {
    EXPECT_TRUE(AForm.rbPies->isChecked());
    EXPECT_FALSE(AForm.CanApply());
    AForm.rbHorizontal->click();
    AForm.pbCancel->click();
  });
  TfrmChartKind cancelled;
  EXPECT_EQ(cancelled.Open(F.Frame, TSChartKind::ckPies), TSModalResult::mrCancel);
  EXPECT_EQ(Chart().Kind(), kindBefore);

  Scripts.On<TfrmChartKind>([](TfrmChartKind& AForm) {
    EXPECT_TRUE(AForm.rbHorizontal->isChecked());
    AForm.pbOk->click();
  });
  TfrmChartKind form;
  EXPECT_EQ(form.Open(F.Frame, TSChartKind::ckHorizontal), TSModalResult::mrOk);
  EXPECT_EQ(Chart().Kind(), TSChartKind::ckHorizontal);
  EXPECT_EQ(Control().ChartKind(), TSChartKind::ckHorizontal);
}

// Both dialogs are made by class name, as the sheet's chart commands make them.
TEST_F(ChartFormatFormsTest, BothDialogsAreRegisteredByClassName) {
  for (const char* name : {"TfrmChartFormat", "TfrmChartKind"}) EXPECT_NE(CreateResponseSheetDialog(QLatin1String(name)), nullptr) << name;
}

}  // namespace
}  // namespace ulmaro::test
