// Axes: captions and descriptions by unit and stacking, the labels format and increment,
// headers from scripts, finding axes by unit and by control axis, and what an axis applies
// to the control's axis.
#include "chartfixture.h"
#include "charts/teechart.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "repository/script.h"
#include "support/scriptedscripter.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {
using AxisTest = ChartModelTest;
}  // namespace

// Tests how a chart axis derives its caption, label format, increment and header from its unit,
// stacking and scale options, and how it passes format and style on to the drawing control. A null
// unit has two meanings throughout: AcquireAxis(nullptr) gives the item axis, while
// AcquireValueAxis(nullptr) gives a value axis without unit, the case marked by NoUnit in the
// tables. Tests that touch the control set FKind by hand, because the kind decides which of the
// control's axes is meant.
TEST_F(AxisTest, CaptionsDescriptionsAndLabelsFormatsByUnitAndGroup) {
  TSChart& chart = NewChart();
  SystemUnit(TSSystemObjectKind::sokPercUnitOfMeasurement)->SetSymbol(u"%"_s);
  struct Case {
    TSUnitOfMeasurement* Unit;  // nullptr with NoUnit false: the item axis
    bool NoUnit;
    TSAxisGroupKind Group;
    QString Caption, Description, LabelsFormat;
  };
  const QString seriesFormat = u"#,##0.0"_s;
  // Plain stacking changes nothing, but stacking to 100 % wraps caption and description as "%
  // (...)" and switches the labels to the format "0". Without a unit only the bare "%" is left.
  // The item axis has no caption and no number format, even in a 100 % stack.
  const Case cases[] = {
      {euro, false, TSAxisGroupKind::agkNone, u"Euro"_s, u"Valuta (Euro)"_s, seriesFormat},
      {euro, false, TSAxisGroupKind::agkStack, u"Euro"_s, u"Valuta (Euro)"_s, seriesFormat},
      {euro, false, TSAxisGroupKind::agkStack100, u"% (Euro)"_s, u"% (Valuta (Euro))"_s, u"0"_s},
      {nullptr, true, TSAxisGroupKind::agkNone, {}, {}, seriesFormat},
      {nullptr, true, TSAxisGroupKind::agkStack100, u"%"_s, u"%"_s, u"0"_s},
      {nullptr, false, TSAxisGroupKind::agkStack100, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption.toStdString() + " " + EnumName(c.Group).toStdString());
    TSAxis axis(&chart);
    axis.UnitOfMeasurement = c.Unit;
    axis.NoUnit = c.NoUnit;
    axis.AxisGroup.Kind = c.Group;
    EXPECT_EQ(axis.GetCaption(), c.Caption);
    EXPECT_EQ(axis.GetDescription(), c.Description);
    const TSNumberFormatter formatter(seriesFormat, &f.Datamart.FormatSettings);
    EXPECT_EQ(axis.LabelsDisplayFormat({&formatter}), c.LabelsFormat);
    // The axis lives on the stack, so it has to leave chart.Axes before the iteration destroys it;
    // otherwise the list could keep a pointer to a dead object.
    chart.Axes.Extract(&axis);
  }
}

// A format shared by all series is used as it is. Differing formats or a series without formatter
// fall back to the unit's format, and an empty list gives an empty format although a unit is
// passed.
TEST_F(AxisTest, SeriesShareTheirFormatOrFallBackToTheUnits) {
  const TFormatSettings& settings = f.Datamart.FormatSettings;
  const TSNumberFormatter integer(u"#,##0"_s, &settings), decimal(u"#,##0.00"_s, &settings);
  // The fallback is read from the unit instead of being written out, so the expectations follow
  // whatever format the fixture's euro has.
  const QString unit = euro->GetSeriesValueFormat();
  const TSNumberFormatter sameAsUnit(unit, &settings);
  struct Case {
    std::vector<const TSDataFormatter*> Formatters;
    QString Expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{&integer}, u"#,##0"_s},
      {{&integer, &integer}, u"#,##0"_s},
      {{&integer, &decimal}, unit},
      {{&integer, nullptr}, unit},
      {{nullptr}, unit},
      // A series without formatter sets the unit's format and the walk goes on.
      {{nullptr, &sameAsUnit}, unit},
      {{nullptr, &integer}, unit},
  };
  for (const Case& c : cases) EXPECT_EQ(CommonSeriesValueFormat(c.Formatters, euro), c.Expected);
  // With no unit to fall back on, differing formats leave an empty string.
  EXPECT_EQ(CommonSeriesValueFormat({&integer, &decimal}, nullptr), QString());
}

// Stored label settings count only on a value axis with asoCustomLabels set. The increment 25 is
// stored in all rows, yet it reads back as 0 in the row without the option and in the row for the
// item axis.
TEST_F(AxisTest, CustomLabelsHoldOnValueAxesOnly) {
  TSChart& chart = NewChart();
  struct Case {
    TSUnitOfMeasurement* Unit;
    bool NoUnit;
    TSAxisScaleOptions Options;
    QString StoredFormat;
    double Increment;
    QString Format;
  };
  using O = TSAxisScaleOption;
  const Case cases[] = {
      {euro, false, {O::asoCustomLabels}, u"0.0 €"_s, 25, u"0.0 €"_s},
      {euro, false, {}, u"0.0 €"_s, 0, u"#,##0"_s},
      // Custom labels without a stored format keep the series' format.
      {euro, false, {O::asoCustomLabels}, {}, 25, u"#,##0"_s},
      {nullptr, true, {O::asoCustomLabels}, u"0.0"_s, 25, u"0.0"_s},
      {nullptr, false, {O::asoCustomLabels}, u"0.0"_s, 0, {}},
  };
  const TSNumberFormatter formatter(u"#,##0"_s, &f.Datamart.FormatSettings);
  for (const Case& c : cases) {
    // The three euro rows get the same axis back, so options, increment and format are all written
    // again on each pass; a value left from the row before would spoil the next one.
    TSAxis* axis = c.NoUnit ? chart.AcquireValueAxis(nullptr) : chart.AcquireAxis(c.Unit);
    axis->AxisScale.Options = c.Options;
    axis->AxisScale.LabelsIncrement = 25;
    axis->AxisScale.SetLabelsDisplayFormat(c.StoredFormat);
    EXPECT_EQ(axis->LabelsIncrement(), c.Increment) << c.StoredFormat.toStdString();
    EXPECT_EQ(axis->LabelsDisplayFormat({&formatter}), c.Format) << c.StoredFormat.toStdString();
  }
}

// Acquiring creates an axis on first demand and returns the same one afterwards, so the six
// acquiring calls leave three axes. AxisByUnitOfMeasurement only looks up: null finds the item
// axis rather than the value axis without unit, and the percent unit, which no axis uses, gives
// null without adding one.
TEST_F(AxisTest, AxesAreFoundByUnitAndValuesWithoutUnitNeverJoinTheItemAxis) {
  TSChart& chart = NewChart();
  TSAxis* item = chart.AcquireAxis(nullptr);
  TSAxis* noUnit = chart.AcquireValueAxis(nullptr);
  TSAxis* amounts = chart.AcquireValueAxis(euro);
  EXPECT_NE(item, noUnit);
  EXPECT_FALSE(item->IsValueAxis());
  EXPECT_TRUE(noUnit->IsValueAxis());
  EXPECT_EQ(chart.AcquireAxis(nullptr), item);
  EXPECT_EQ(chart.AcquireValueAxis(nullptr), noUnit);
  EXPECT_EQ(chart.AcquireAxis(euro), amounts);
  EXPECT_EQ(chart.AxisByUnitOfMeasurement(nullptr), item);
  EXPECT_EQ(chart.AxisByUnitOfMeasurement(SystemUnit(TSSystemObjectKind::sokPercUnitOfMeasurement)), nullptr);
  EXPECT_EQ(chart.Axes.Count(), 3);

  TSTeeChart control;
  control.SetChartKind(TSChartKind::ckVertical);
  // In a vertical chart the items lie at the bottom, the primary values on the left and the
  // secondary ones on the right. No axis has a kind that belongs to the top, so that lookup ends
  // in null.
  item->FKind = TSAxisKind::akItem;
  amounts->FKind = TSAxisKind::akPrimary;
  noUnit->FKind = TSAxisKind::akSecondary;
  EXPECT_EQ(chart.AxisByChartAxis(control, &control.BottomAxis), item);
  EXPECT_EQ(chart.AxisByChartAxis(control, &control.LeftAxis), amounts);
  EXPECT_EQ(chart.AxisByChartAxis(control, &control.RightAxis), noUnit);
  EXPECT_EQ(chart.AxisByChartAxis(control, &control.TopAxis), nullptr);
}

// The Runs counter tells a constant header from an evaluated one: it stays 0 for the caption and
// for plain text, and reaches 1 only with the formula.
TEST_F(AxisTest, HeaderIsTheCaptionOrWhatTheScriptMakesOfIt) {
  TSScriptedScripter scripter;
  TSChart& chart = NewChart();
  TSAxis* amounts = chart.AcquireAxis(euro);
  EXPECT_EQ(amounts->Header(), u"Euro"_s);
  EXPECT_EQ(scripter.Runs, 0);
  // A plain text is a constant header; a formula runs with the axis as caption object.
  chart.AcquireScript(amounts->HeaderScript)->SetSourceCode(u"Importi"_s);
  EXPECT_EQ(amounts->Header(), u"Importi"_s);
  EXPECT_EQ(scripter.Runs, 0);
  amounts->HeaderScript->SetSourceCode(u"=Caption"_s);
  EXPECT_EQ(amounts->Header(), u"=Caption:"_s);
  EXPECT_EQ(scripter.Runs, 1);
}

TEST_F(AxisTest, AxisFormatAndStyleGoToTheControlAxisOfItsKind) {
  TSChart& chart = NewChart();
  chart.ChartFormat->ChartKind = TSChartKind::ckVertical;
  // Formats and header styles are arrays indexed by axis kind, so the slot filled here must match
  // the FKind given to the axis below.
  TSAxisFormat& format = chart.ChartFormat->AxisFormats[Ord(TSAxisKind::akPrimary)];
  // The assignment replaces the whole set, so anything not listed is off. That is why the axis
  // line, labels, main grid, main ticks and title are expected to be hidden.
  format.Options = {TSAxisFormatOption::afoHideLabelOnAxis, TSAxisFormatOption::afoShowMinorGrid,
                    TSAxisFormatOption::afoShowGridBand};
  // An interval of 4 splits the space between two main grid lines into four parts, which takes 4 -
  // 1 = 3 minor ticks.
  format.MinorGridInterval = 4;
  TSAxis* amounts = chart.AcquireAxis(euro);
  amounts->FKind = TSAxisKind::akPrimary;
  TSTeeChart control;
  chart.InitTeeChart(control, chart.ChartLayout.get(), chart.ChartLook.get());
  // The buffer has to exist before a label size can be planted in it. The 40 is a marker that
  // formatting must replace, as checked once both axes have been formatted.
  chart.ChartLayout->InitChartLayoutBuffers(1);
  chart.ChartLayout->ChartLayoutBuffers[0]->AxisLabelsSizes[Ord(TSAxisKind::akPrimary)] = 40;
  amounts->ApplyAxisFormat(control);
  // A reference, not a copy, so the style checks at the end see what later calls write to the
  // control.
  const TSDrawAxis& axis = control.LeftAxis;
  EXPECT_FALSE(axis.LabelsOnAxis);
  EXPECT_FALSE(axis.AxisPen.Visible);
  EXPECT_FALSE(axis.LabelsVisible);
  EXPECT_FALSE(axis.GridVisible);
  EXPECT_FALSE(axis.TicksVisible);
  EXPECT_TRUE(axis.MinorGridVisible);
  EXPECT_TRUE(axis.MinorTicksVisible);
  EXPECT_EQ(axis.MinorTickCount, 3);
  EXPECT_FALSE(axis.TitleVisible);
  EXPECT_FALSE(axis.GridCentered);
  EXPECT_TRUE(control.GridBandTools[Ord(TSAxisKind::akPrimary)].Active);
  TSAxis* items = chart.AcquireAxis(nullptr);
  items->FKind = TSAxisKind::akItem;
  items->ApplyAxisFormat(control);
  EXPECT_TRUE(control.BottomAxis.GridCentered);  // the item axis' grid runs between the items
  EXPECT_NE(chart.ChartLayout->ChartLayoutBuffers[0]->AxisLabelsSizes[Ord(TSAxisKind::akPrimary)], 40);

  // The control look's style, or the chart's own when the look says so.
  TSChartLook controlLook;
  // Two different colours show whose style was taken. The control look's 0x0000FF wins at first;
  // with ApplyChartPartStyles switched on, the same call brings in the chart's own 0x00FF00.
  controlLook.ChartStyle.AxisHeaderStyles[Ord(TSAxisKind::akPrimary)].TitleFont.FontParams.Color = 0x0000FF;
  chart.ChartLook->ChartStyle.AxisHeaderStyles[Ord(TSAxisKind::akPrimary)].TitleFont.FontParams.Color = 0x00FF00;
  control.ChartLook = &controlLook;
  amounts->ApplyAxisStyle(control);
  EXPECT_EQ(axis.TitleFont.Color, 0x0000FF);
  controlLook.ApplyChartPartStyles = true;
  amounts->ApplyAxisStyle(control);
  EXPECT_EQ(axis.TitleFont.Color, 0x00FF00);
}
