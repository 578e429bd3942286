// Whether a chart must be rendered as a bitmap: transparency, textures, patterns and
// pictures that a recorded picture of drawing commands cannot reproduce faithfully.
#include "charts/chart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"

namespace {

// Two of the background kinds ask for a bitmap; a kind added to the enum later counts as
// reproducible by drawing commands until it is named here.
bool BackgroundNeedsBitmap(const TSChartBackground& ABackground) {
  return ABackground.Kind == TSChartBackgroundKind::cbkBrush || ABackground.Kind == TSChartBackgroundKind::cbkTexture;
}

bool ShapeNeedsBitmap(const TSChartShape& AShape) {
  return AShape.Transparency != 0 || BackgroundNeedsBitmap(AShape.Background);
}

}  // namespace

// Returns at the first element that needs a bitmap, so the order of the checks changes only the
// cost. Grid bands, titles, legends and marks count only while their option shows them; the
// panel's wallpaper and the walls are tested without such a condition.
bool TSChart::PrintAsBitmap() {
  const TSChartFormat& format = *AcquireChartFormat(true);
  const TSChartStyle& style = AcquireChartLook(true)->ChartStyle;
  // One index reads both AxisFormats and AxisStyles, so the styles need an entry for each format.
  for (std::size_t i = 0; i < format.AxisFormats.size(); ++i) {
    if (!format.AxisFormats[i].Options.Contains(TSAxisFormatOption::afoShowGridBand)) continue;
    const TSChartGridBand& band = style.AxisStyles[i].GridBand;
    if (band.ChartBand1.Transparency != 0 || band.ChartBand2.Transparency != 0) return true;
  }
  const TSWallPaperKind wallPaper = style.ChartPanelStyle.WallPaper.Kind;
  if (wallPaper != TSWallPaperKind::wpkColor) return true;
  // The titles in the order footer, title, sub-footer, sub-title, each with its option.
  constexpr TSChartFormatOption TitleOptions[] = {TSChartFormatOption::cfoShowFooter, TSChartFormatOption::cfoShowTitle,
                                                  TSChartFormatOption::cfoShowSubFooter,
                                                  TSChartFormatOption::cfoShowSubTitle};
  // The kind's ordinal picks both the option and the style: a change in the order of
  // TSChartTitleKind must be made in TitleOptions too.
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>())
    if (format.Options.Contains(TitleOptions[Ord(kind)]) &&
        ShapeNeedsBitmap(style.ChartTitleStyles[Ord(kind)].ChartTitle.Shape))
      return true;
  for (TSLegendKind kind : EnumValues<TSLegendKind>())
    if (format.LegendKinds.Contains(kind) && ShapeNeedsBitmap(style.LegendStyles[Ord(kind)].Shape)) return true;
  for (const TSObject* object : VisibleSeriesOptions) {
    // The cast is unchecked: VisibleSeriesOptions must hold nothing but TSSeriesOption objects.
    const auto* option = static_cast<const TSSeriesOption*>(object);
    if (option->SeriesStyle.Transparency != 0 || BackgroundNeedsBitmap(option->SeriesStyle.Background)) return true;
    if (option->SeriesFormat.Options.Contains(TSSeriesFormatOption::sfoShowMarks) &&
        ShapeNeedsBitmap(option->SeriesMarkStyle.Shape))
      return true;
  }
  for (const TSWallStyle& wall : style.WallStyles)
    if (wall.Transparency != 0 || BackgroundNeedsBitmap(wall.Background)) return true;
  return false;
}
