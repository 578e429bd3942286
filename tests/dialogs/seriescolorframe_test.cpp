// The series colour frame on a series of the demo chart: the colour kinds, the family whose
// one-colour-per-point flag it edits, and the derived series' linked colour.
#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "chartframehost.h"
#include "dialogs/seriescolorframe.h"
#include "formats/seriesoption.h"
#include "gui/colorpicker.h"
#include "query/series.h"

namespace ulmaro::test {
namespace {

class SeriesColorFrameTest : public TSChartDialogFixture {
 protected:
  TSSeries& FirstSeries() {
    for (TSObject* object : Chart().MasterSerieses) return *static_cast<TSSeries*>(object);
    ADD_FAILURE() << "the demo chart has no series";
    static TSSeries* none = nullptr;
    return *none;
  }
};

// The flag belongs to the series' family: a pie series never writes the axis family's.
TEST_F(SeriesColorFrameTest, EachFamilyWritesItsOwnColourPerPointFlag) {
  struct TSCase {
    TSChartSeriesStyle Style;
    TSChartSeriesFamily Written, Kept;
  };
  const TSCase cases[] = {{TSChartSeriesStyle::cssBar, TSChartSeriesFamily::csfAxis, TSChartSeriesFamily::csfPie},
                          {TSChartSeriesStyle::cssPie, TSChartSeriesFamily::csfPie, TSChartSeriesFamily::csfAxis}};
  for (const TSCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Style).toStdString());
    TSSeries& series = FirstSeries();
    TSSeriesOption& option = *series.SeriesOption;
    option.ChartSeriesStyle = c.Style;
    option.SeriesColorKind = TSSeriesColorKind::sckAutomatic;
    option.SeriesStyle.ColorEachPoint = {false, false};
    TSChartFrameHost<TSSeriesColorFrame> host;
    host.Frame->Link(&series);
    EXPECT_TRUE(host.Frame->rbAutomatic->isChecked());
    EXPECT_FALSE(host.Frame->cbColorEachPoint->isChecked());
    EXPECT_TRUE(host.Frame->cbColorEachPoint->isEnabled());
    EXPECT_FALSE(host.Frame->cpCustom->isEnabled());
    host.Frame->cbColorEachPoint->click();
    EXPECT_EQ(host.Changes, 1);
    host.Frame->Apply(series);
    EXPECT_TRUE(option.SeriesStyle.ColorEachPoint[std::size_t(Ord(c.Written))]);
    EXPECT_FALSE(option.SeriesStyle.ColorEachPoint[std::size_t(Ord(c.Kept))]);
  }
}

// A custom colour: the picker is usable, the colour is stored and one colour serves every
// point; a data series offers no linked colour.
TEST_F(SeriesColorFrameTest, ACustomColourIsStoredWithOneColourForEveryPoint) {
  TSSeries& series = FirstSeries();
  TSSeriesOption& option = *series.SeriesOption;
  option.ChartSeriesStyle = TSChartSeriesStyle::cssBar;
  option.SeriesStyle.ColorEachPoint = {true, true};
  TSChartFrameHost<TSSeriesColorFrame> host;
  host.Frame->Link(&series);
  EXPECT_TRUE(host.Frame->rbLinked->isHidden()) << "a data series has nothing to link to";
  host.Frame->rbCustom->click();
  EXPECT_TRUE(host.Frame->cpCustom->isEnabled());
  EXPECT_FALSE(host.Frame->cbColorEachPoint->isEnabled());
  host.Frame->cpCustom->SetSelectedColor(0x336699);
  host.Frame->Apply(series);
  EXPECT_EQ(option.SeriesColorKind, TSSeriesColorKind::sckCustom);
  EXPECT_EQ(option.SeriesStyle.CustomColor, TColor(0x336699));
  EXPECT_FALSE(option.SeriesStyle.ColorEachPoint[Ord(TSChartSeriesFamily::csfAxis)]);
  EXPECT_TRUE(option.SeriesStyle.ColorEachPoint[Ord(TSChartSeriesFamily::csfPie)]);
}

}  // namespace
}  // namespace ulmaro::test
