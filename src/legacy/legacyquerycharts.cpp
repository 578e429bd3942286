// The legacy query import, chart records: the chart's look and layout (record 6310) and the
// look of one series (record 7300).
#include "charts/chart.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/storedranges.h"
#include "foundation/storednumber.h"
#include "foundation/tagfile.h"
#include "legacy/legacyquery.h"
#include "legacy/legacyqueryreader.h"
#include "query/kernelroutines.h"
#include "query/responsesheet.h"

namespace {

constexpr quint32 ChartLocaleId = 1040;

// One field is used up whether or not its text names a member of E, so the fields after it keep
// their places. An unknown name comes back as an empty optional, and the caller decides what to
// keep and whether to report a dropped setting.
template <class E>
std::optional<E> NextChartEnum(TSTagFile& ATagFile) {
  return EnumFromName<E>(ATagFile.NextAnsiString());
}

// Writes the option both ways, so a stored false also clears an option that the current defaults
// had switched on.
template <TSEnumeration E>
void SetOption(TSSet<E>& AOptions, E AOption, bool AValue) {
  if (AValue) AOptions.Include(AOption);
  else AOptions.Exclude(AOption);
}

TSBarSeriesStyle LegacyBarSeriesStyle(TSLegacyBarStyle AStyle) {
  // The switch has no default and names each legacy style; the return after it serves a value
  // outside the enumerators, which then draws as a plain bar.
  switch (AStyle) {
    case TSLegacyBarStyle::barRectangle: return TSBarSeriesStyle::bssBar;
    case TSLegacyBarStyle::barCylinder: return TSBarSeriesStyle::bssCylinder;
    case TSLegacyBarStyle::barEllipse: return TSBarSeriesStyle::bssEllipse;
    case TSLegacyBarStyle::barArrow: return TSBarSeriesStyle::bssArrow;
    case TSLegacyBarStyle::barPyramid: return TSBarSeriesStyle::bssPyramid;
    case TSLegacyBarStyle::barInvPyramid: return TSBarSeriesStyle::bssInvertedPyramid;
  }
  return TSBarSeriesStyle::bssBar;
}

TSFunctionPeriodAlign LegacyFunctionPeriodAlign(TSLegacyFunctionPeriodAlign AAlign) {
  // A value outside the three enumerators falls through to the last alignment.
  switch (AAlign) {
    case TSLegacyFunctionPeriodAlign::paFirst: return TSFunctionPeriodAlign::fpaFirst;
    case TSLegacyFunctionPeriodAlign::paCenter: return TSFunctionPeriodAlign::fpaCenter;
    case TSLegacyFunctionPeriodAlign::paLast: return TSFunctionPeriodAlign::fpaLast;
  }
  return TSFunctionPeriodAlign::fpaLast;
}

// An empty style and linOblique both end as the plain line, so the caller can pass on what it read
// without testing it first.
TSChartSeriesStyle LegacyLineSeriesStyle(std::optional<TSLegacyLineStyle> AStyle) {
  if (AStyle == TSLegacyLineStyle::linStairs) return TSChartSeriesStyle::cssLineStairs;
  if (AStyle == TSLegacyLineStyle::linInvStairs) return TSChartSeriesStyle::cssLineInvertedStairs;
  return TSChartSeriesStyle::cssLine;
}

}  // namespace

TSChart* TSLegacyQueryReader::NeedChart() {
  // On null the drop has already been recorded, so callers just return and must not record it
  // again.
  auto* chart = dynamic_cast<TSChart*>(NeedSheet().AcquireChart());
  // Without the chart services installed a document holds no chart: its settings drop.
  if (!chart) DropSettings();
  return chart;
}

void TSLegacyQueryReader::ReadChartKind() {
  TSResponseSheet& sheet = NeedSheet();
  // The name is read before anything is changed: an unknown kind leaves the sheet's modes and its
  // chart as they were.
  const auto kind = NextChartEnum<TSLegacyChartKind>(FTagFile);
  if (!kind) return DropSettings();
  sheet.SheetModes.Include(TSSheetMode::smChart);
  TSChart* chart = NeedChart();
  if (!chart) return;
  // ckStat has no test of its own below: it keeps this starting value and becomes a vertical
  // chart, while ckBar turns horizontal and ckPie becomes pies.
  TSChartKind chartKind = TSChartKind::ckVertical;
  if (*kind == TSLegacyChartKind::ckBar) chartKind = TSChartKind::ckHorizontal;
  else if (*kind == TSLegacyChartKind::ckPie) chartKind = TSChartKind::ckPies;
  chart->AcquireChartFormat(true)->ChartKind = chartKind;
}

// Takes three consecutive fields, colour, style name and width, and takes all three even when the
// style is unknown. ReadSeriesLook relies on this, since it reads two pens in the middle of its
// record.
void TSLegacyQueryReader::ReadLegacyPen(TSChartPen& APen) {
  APen.Color = FTagFile.NextColor();
  const auto style = NextChartEnum<TPenStyle>(FTagFile);
  if (!style) DropSettings();
  // The clear style is an invisible pen, kept with the first style.
  APen.Visible = style != TPenStyle::psClear;
  // An empty optional also compares unequal to psClear, so an unknown style name gives a visible
  // solid pen rather than a hidden one.
  APen.Style = APen.Visible && style ? *style : TPenStyle::psSolid;
  APen.Width = NextIntegerIn(FTagFile, 1, MaxChartPenWidth);
}

// Splits one legacy setting over two places: the grid colour belongs to the chart's look, its
// visibility to the chart's format. AAxis indexes both arrays without a check here; ReadChartLook
// passes 0, 1 and 2.
void TSLegacyQueryReader::SetLegacyAxisGrid(TSChart& AChart, int AAxis, TColor AColor, bool AShowGrid) {
  AChart.AcquireChartLook(true)->ChartStyle.AxisStyles[std::size_t(AAxis)].Grid.Pen.Color = AColor;
  SetOption(AChart.AcquireChartFormat(true)->AxisFormats[std::size_t(AAxis)].Options,
            TSAxisFormatOption::afoShowGrid, AShowGrid);
}

// The record has no field names, so meaning comes from position alone. Each read or skip below
// moves on to the next field, and adding, removing or reordering one shifts all the settings after
// it.
void TSLegacyQueryReader::ReadChartLook() {
  TSChart* found = NeedChart();
  if (!found) return;
  TSChart& chart = *found;
  TSChartFormat& format = *chart.AcquireChartFormat(true);
  TSChartStyle& style = chart.AcquireChartLook(true)->ChartStyle;
  TSChartLayout& layout = *chart.AcquireChartLayout(true);
  layout.Options.Exclude(TSChartLayoutOption::cloUniformAxisScale);
  layout.Options.Exclude(TSChartLayoutOption::cloUniformItemSize);
  // The record carries background colours for walls 1 and 2 but none for wall 0, which is
  // therefore made see-through here.
  style.WallStyles[0].Background.Kind = TSChartBackgroundKind::cbkTransparent;

  FTagFile.IncNextIndex(8);
  TSWallPaper& wallPaper = style.ChartPanelStyle.WallPaper;
  wallPaper.Color = FTagFile.NextColor();
  SetOption(layout.Options, TSChartLayoutOption::cloUniformItemSize, FTagFile.NextBoolean());
  FTagFile.IncNextIndex(3);
  SetOption(layout.Options, TSChartLayoutOption::cloUniformAxisScale, FTagFile.NextBoolean());
  // This flag picks between gradient and flat colour, yet the direction and both gradient colours
  // are stored in either case and have to be read regardless.
  wallPaper.Kind = FTagFile.NextBoolean() ? TSWallPaperKind::wpkGradient : TSWallPaperKind::wpkColor;
  // The direction is carried over by ordinal, not by name: gdLeftRight is number 2 and becomes the
  // current direction number 2. Both enumerations must keep the same order, or imported gradients
  // would silently turn.
  if (const auto direction = NextChartEnum<TSLegacyGradientDirection>(FTagFile))
    wallPaper.Gradient.Direction = static_cast<TSChartGradientDirection>(Ord(*direction));
  else
    DropSettings();
  wallPaper.Gradient.StartColor = FTagFile.NextColor();
  wallPaper.Gradient.EndColor = FTagFile.NextColor();
  const auto readAxisGrid = [&](int AAxis) {
    // The colour is read into a local first because C++ leaves the order of evaluating call
    // arguments open; with both reads inside the call, the flag could be taken from the colour's
    // field.
    const TColor color = FTagFile.NextColor();
    SetLegacyAxisGrid(chart, AAxis, color, FTagFile.NextBoolean());
  };
  // Axis 0 stands here in the record, while axes 1 and 2 follow after the legend and paging
  // fields, so the three calls cannot be gathered into a loop.
  readAxisGrid(0);

  TSChartShape& legendShape = style.LegendStyles[0].Shape;
  legendShape.Border.Color = FTagFile.NextColor();
  legendShape.Border.Visible = FTagFile.NextBoolean();
  legendShape.Background.Color = FTagFile.NextColor();
  SetOption(format.LegendFormats[0].Options, TSLegendFormatOption::lfoDrawOnChart, FTagFile.NextBoolean());
  legendShape.Background.Kind =
      FTagFile.NextBoolean() ? TSChartBackgroundKind::cbkColor : TSChartBackgroundKind::cbkTransparent;
  // Hiding the legend takes two steps: the chart legend is removed and automatic legends are
  // switched off too. A shown legend leaves the automatic option as it was.
  if (FTagFile.NextBoolean()) {
    format.LegendKinds.Include(TSLegendKind::lkChart);
  } else {
    format.Options.Exclude(TSChartFormatOption::cfoAutomaticLegends);
    format.LegendKinds.Exclude(TSLegendKind::lkChart);
  }
  FTagFile.IncNextIndex();  // the multi-bar kind, which every series sets for itself now
  SetOption(layout.Options, TSChartLayoutOption::cloBestChartPageSize, FTagFile.NextBoolean());
  layout.ChartPageSize = NextIntegerIn(FTagFile, 0, MaxChartPageSize);
  // An unknown paging name leaves the custom page size option untouched, though the page size
  // before it has already been stored.
  if (const auto paging = NextChartEnum<TSLegacyChartPagingKind>(FTagFile))
    SetOption(layout.Options, TSChartLayoutOption::cloCustomChartPageSize,
              *paging == TSLegacyChartPagingKind::cpgCustom);
  else
    DropSettings();
  readAxisGrid(1);
  readAxisGrid(2);
  SetOption(format.Options, TSChartFormatOption::cfoShow3D, FTagFile.NextBoolean());
  format.Depth = NextIntegerIn(FTagFile, 0, MaxChartDepth);
  style.WallStyles[1].Background.Color = FTagFile.NextColor();
  style.WallStyles[2].Background.Color = FTagFile.NextColor();
}

// Looks up the series option by the slice's value and section and by the series kind, with
// interval and season 0, and creates one with those same values if none is found. It reads the
// slice option without a null check, so callers test FSliceOption first.
TSSeriesOption* TSLegacyQueryReader::AcquireLegacySeriesOption(TSSliceOption* ASliceOption, TSSeriesKind ASeriesKind) {
  TSSheetCustomization& customization = *NeedSheet().SheetCustomization;
  TSSeriesOption* option = FindSeriesOption(&customization.SeriesOptions, ASliceOption->Value, ASeriesKind,
                                            ASliceOption->SectionKind, 0, TSIntervalKind::ikRequest, 0);
  if (!option) {
    option = new TSSeriesOption(&customization);
    option->SeriesKind = ASeriesKind;
    option->Value = ASliceOption->Value;
    option->SectionKind = ASliceOption->SectionKind;
    option->IntervalId = 0;
    option->SeasonId = 0;
  }
  // Applies to a found option as well as a new one: being named by a record is what makes the
  // series visible.
  option->SetVisible(true);
  return option;
}

void TSLegacyQueryReader::ReadSeriesKinds() {
  if (!FSliceOption || FSliceOption->SliceKind != TSSliceKind::slkQuantity) return;
  // The loop ends because each pass uses up one field, known or not. An unknown name loses just
  // itself: of three names with a bad second one, the first and third still get their options.
  while (FTagFile.NextIndex() < FTagFile.FieldCount()) {
    if (const auto kind = NextChartEnum<TSSeriesKind>(FTagFile)) AcquireLegacySeriesOption(FSliceOption, *kind);
    else DropSettings();
  }
}

void TSLegacyQueryReader::ReadSeriesLook() {
  // Only a quantity's slice has series; any other skips the record whole.
  if (!FSliceOption || FSliceOption->SliceKind != TSSliceKind::slkQuantity) return;
  const auto kind = NextChartEnum<TSSeriesKind>(FTagFile);
  // Without a kind there is no series to attach the rest to, so the remaining fields are left
  // unread.
  if (!kind) return DropSettings();
  TSSeriesOption& option = *AcquireLegacySeriesOption(FSliceOption, *kind);
  TSSeriesStyle& style = option.SeriesStyle;

  style.Background.Color = FTagFile.NextColor();
  const auto brush = NextChartEnum<TSLegacyBrushStyle>(FTagFile);
  // Solid and clear are both kept as a plain colour background, and so is an unknown brush, which
  // is reported below as well.
  if (!brush || *brush == TSLegacyBrushStyle::bsSolid || *brush == TSLegacyBrushStyle::bsClear) {
    style.Background.Kind = TSChartBackgroundKind::cbkColor;
  } else {
    style.Background.Kind = TSChartBackgroundKind::cbkBrush;
    // Solid and clear, ordinals 0 and 1, never get here. The hatched styles run from bsHorizontal,
    // 2 + 3 = 5, to bsDiagCross, 7 + 3 = 10, so the order of TSLegacyBrushStyle matters.
    style.Background.Brush.BrushId = Ord(*brush) + 3;
  }
  if (!brush) DropSettings();
  style.BarOffsetPercent = NextIntegerIn(FTagFile, -MaxBarPercent, MaxBarPercent);
  if (const auto bar = NextChartEnum<TSLegacyBarStyle>(FTagFile)) style.BarSeriesStyle = LegacyBarSeriesStyle(*bar);
  else DropSettings();
  style.BarWidthPercent = NextIntegerIn(FTagFile, 1, MaxBarPercent);
  ReadLegacyPen(style.BorderPen);
  // The previous version kept a period for every kind: it becomes one of the choices this
  // series' kind offers, as its dialog shows them.
  if (FTagFile.NextBoolean()) {
    option.FunctionPeriod = FitFunctionPeriod(*kind, 0);
    // The stored period is not used in this case but still occupies its field; without the skip it
    // would be read as the alignment name.
    FTagFile.IncNextIndex();
  } else {
    option.FunctionPeriod = FitFunctionPeriod(*kind, NextIntegerIn(FTagFile, 0, MaxFunctionPeriod));
  }
  if (const auto align = NextChartEnum<TSLegacyFunctionPeriodAlign>(FTagFile))
    option.FunctionPeriodAlign = LegacyFunctionPeriodAlign(*align);
  else
    DropSettings();
  ReadLegacyPen(style.LinePen);
  // Held back until the series style is known, near the end of the record, because it matters to
  // line series alone.
  const auto lineStyle = NextChartEnum<TSLegacyLineStyle>(FTagFile);
  FTagFile.IncNextIndex();  // the multi-bar kind
  style.Pointer.Background.Color = FTagFile.NextColor();
  style.Pointer.Height = style.Pointer.Width = NextIntegerIn(FTagFile, 1, MaxPointerSize);
  if (const auto pointer = NextChartEnum<TSeriesPointerStyle>(FTagFile)) style.Pointer.Style = *pointer;
  else DropSettings();
  style.Pointer.Visible = FTagFile.NextBoolean();
  style.CustomColor = FTagFile.NextColor();

  bool colorEachPoint = false;
  const auto colorKind = NextChartEnum<TSLegacySeriesColorKind>(FTagFile);
  // Unassigned, automatic and unknown names all take the default branch. The multi kind has no
  // counterpart among the colour kinds: it falls through to automatic and survives as the flag
  // that colours each point.
  switch (colorKind.value_or(TSLegacySeriesColorKind::sckUnassigned)) {
    case TSLegacySeriesColorKind::sckCustom: option.SeriesColorKind = TSSeriesColorKind::sckCustom; break;
    case TSLegacySeriesColorKind::sckLinked: option.SeriesColorKind = TSSeriesColorKind::sckLinked; break;
    case TSLegacySeriesColorKind::sckMulti: colorEachPoint = true; [[fallthrough]];
    default: option.SeriesColorKind = TSSeriesColorKind::sckAutomatic;
  }
  if (!colorKind) DropSettings();
  option.Position = NextIntegerIn(FTagFile, -1, MaxStoredPosition);
  option.AcquireScript(option.LegendScript)->SetSourceCode(FTagFile.NextAnsiString(), ChartLocaleId);

  const auto seriesStyle = NextChartEnum<TSLegacySeriesStyle>(FTagFile);
  // An unknown series style is treated as a bar and reported after the switch.
  switch (seriesStyle.value_or(TSLegacySeriesStyle::ssBar)) {
    case TSLegacySeriesStyle::ssArea: option.ChartSeriesStyle = TSChartSeriesStyle::cssArea; break;
    case TSLegacySeriesStyle::ssLine: option.ChartSeriesStyle = LegacyLineSeriesStyle(lineStyle); break;
    // A pie settles its own colouring, overriding the colour kind read above: automatic, with a
    // colour for each point. It also gets item marks with dashed callouts on a transparent
    // background.
    case TSLegacySeriesStyle::ssPie:
      option.ChartSeriesStyle = TSChartSeriesStyle::cssPie;
      colorEachPoint = true;
      option.SeriesColorKind = TSSeriesColorKind::sckAutomatic;
      option.SeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
      option.SeriesMarkFormat.SeriesMarkKind = TSSeriesMarkKind::smkItem;
      option.SeriesMarkFormat.Options.Include(TSSeriesMarkFormatOption::smfoShowCallout);
      option.SeriesMarkStyle.Callout.Pen.Style = TPenStyle::psDash;
      option.SeriesMarkStyle.Shape.Background.Kind = TSChartBackgroundKind::cbkTransparent;
      break;
    case TSLegacySeriesStyle::ssPoint: option.ChartSeriesStyle = TSChartSeriesStyle::cssPoint; break;
    case TSLegacySeriesStyle::ssBar:
    case TSLegacySeriesStyle::ssHorizBar: option.ChartSeriesStyle = TSChartSeriesStyle::cssBar; break;
  }
  if (!seriesStyle) DropSettings();
  // Written last, since both the colour kind and the pie case can set the flag, and the slot is
  // chosen by the series family, asked for once the series style is in place.
  style.ColorEachPoint[std::size_t(Ord(option.ChartSeriesFamily()))] = colorEachPoint;
}
