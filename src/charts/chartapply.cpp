// Applying stored chart elements, styles and formats to the drawing objects.
#include "charts/chartapply.h"

#include <cmath>

#include "charts/chartpictures.h"
#include "charts/charttools.h"

// Copies stored chart settings onto drawing objects through a family of overloads: the compound
// ones (shapes, titles, panels, axes, marks) hand their parts down to those for pens, brushes,
// gradients and fonts. The file keeps no state of its own; results go into the target passed by
// reference. Most lengths are scaled by the resolution on the way. A field that an overload does
// not assign keeps what the target held before, so the target's earlier state and the order of
// calls can matter.
void Apply(const TSChartBrush& AElement, TSDrawBrush& ABrush) {
  ABrush.Color = AElement.Color;
  // A number without a pattern leaves no image: the brush draws its plain colour.
  ABrush.Image = LoadChartBrushBitmap(AElement.BrushId);
}

// A picture with a graphic wins over the texture number and is returned at its own size; only the
// numbered texture bitmap is scaled by the resolution.
static QImage ChartTextureImage(const TSChartTexture& AElement, double AResolution) {
  if (AElement.Picture && AElement.Picture->HasGraphic()) return AElement.Picture->Image();
  return ScaleChartBitmap(LoadChartTextureBitmap(AElement.TextureId), AResolution);
}

void Apply(const TSChartTexture& AElement, TSDrawBrush& ABrush, double AResolution) {
  ABrush.Image = ChartTextureImage(AElement, AResolution);
}

void ApplyBackImage(const TSChartTexture& AElement, TSDrawPanel& APanel, double AResolution) {
  APanel.BackImage = ChartTextureImage(AElement, AResolution);
  APanel.BackImageMode = TSPicturePosition::ppTile;
}

// Visible is left alone here: whether the gradient shows depends on the kind of the background,
// wallpaper or band that owns it, so those callers set it. Without the middle colour option
// MidColor becomes clNone, which also clears a middle colour applied earlier.
void Apply(const TSChartGradient& AElement, TSDrawGradient& AGradient) {
  AGradient.Balance = AElement.Balance;
  AGradient.Direction = AElement.Direction;
  AGradient.StartColor = AElement.StartColor;
  AGradient.EndColor = AElement.EndColor;
  AGradient.MidColor =
      AElement.Options.Contains(TSChartGradientOption::cgoUseMiddleColor) ? AElement.MiddleColor : clNone;
}

// Sets up only the brush. The gradient has its own overload and the plain colour goes to the
// owner's Color field, so a complete background needs all three, as ApplyBackground does.
void Apply(const TSChartBackground& AElement, TSDrawBrush& ABrush, double AResolution) {
  using enum TSChartBackgroundKind;
  switch (AElement.Kind) {
    case cbkBrush:
      Apply(AElement.Brush, ABrush);
      // The pattern's own colour went to Color just above; the background's colour lies behind it.
      ABrush.BackColor = AElement.Color;
      break;
    case cbkColor:
      ABrush.ClearImage();
      ABrush.Style = TSDrawBrushStyle::dbsSolid;
      break;
    case cbkGradient:
      // The brush carries the end colour as a plain fill; the gradient itself is applied by the
      // overload for TSDrawGradient.
      ABrush.Color = AElement.Gradient.EndColor;
      ABrush.ClearImage();
      ABrush.Style = TSDrawBrushStyle::dbsSolid;
      break;
    case cbkTexture: Apply(AElement.Texture, ABrush, AResolution); break;
    case cbkTransparent:
      ABrush.ClearImage();
      ABrush.Style = TSDrawBrushStyle::dbsClear;
      break;
  }
}

void Apply(const TSChartBackground& AElement, TSDrawGradient& AGradient) {
  Apply(AElement.Gradient, AGradient);
  // Set for every kind, so changing from a gradient to another kind hides the gradient although
  // its colours are still copied.
  AGradient.Visible = AElement.Kind == TSChartBackgroundKind::cbkGradient;
}

void ApplyBackground(const TSChartBackground& AElement, TSDrawBrush& ABrush, TColor& AColor,
                     TSDrawGradient& AGradient, double AResolution) {
  Apply(AElement, ABrush, AResolution);
  // Written whatever the kind, even for cbkTransparent, where it is the brush style that is clear.
  AColor = AElement.Color;
  Apply(AElement, AGradient);
}

void Apply(const TSChartBackground& AElement, TSDrawShape& AShape, double AResolution) {
  ApplyBackground(AElement, AShape.Brush, AShape.Color, AShape.Gradient, AResolution);
}

void Apply(const TSWallPaper& AElement, TSDrawPanel& APanel, double AResolution) {
  using enum TSWallPaperKind;
  // Each case sets both the back image and the gradient's visibility, so nothing of a previously
  // applied kind stays on the panel. The panel's Color changes only for wpkColor. A new kind must
  // keep to this.
  switch (AElement.Kind) {
    case wpkColor:
      APanel.BackImage = QImage();
      APanel.Color = AElement.Color;
      APanel.Gradient.Visible = false;
      break;
    case wpkGradient:
      APanel.BackImage = QImage();
      Apply(AElement.Gradient, APanel.Gradient);
      APanel.Gradient.Visible = true;
      break;
    case wpkPicture:
      // A wallpaper without a picture gives an empty image, which removes the earlier one. The
      // picture is not scaled by the resolution.
      APanel.BackImage = AElement.Picture ? AElement.Picture->Image() : QImage();
      APanel.BackImageMode = AElement.PicturePosition;
      APanel.Gradient.Visible = false;
      break;
    case wpkTexture:
      ApplyBackImage(AElement.Texture, APanel, AResolution);
      APanel.Gradient.Visible = false;
      break;
  }
}

void Apply(const TSChartPen& AElement, TSDrawPen& APen, double AResolution, bool DoVisible) {
  APen.Color = AElement.Color;
  APen.EndStyle = AElement.EndStyle;
  APen.SmallDots = AElement.SmallDots;
  APen.Style = AElement.Style;
  // With DoVisible false the pen keeps the visibility it has; callouts and axes use this, while
  // borders take theirs from the stored pen.
  if (DoVisible) APen.Visible = AElement.Visible;
  APen.Width = ScaleLength(AElement.Width, AResolution);
}

void Apply(const TSChartCallout& AElement, TSDrawCallout& ACallout, double AResolution) {
  ACallout.ArrowHead = TSArrowHeadStyle::ahNone;
  ACallout.Length = ScaleLength(AElement.Length, AResolution);
  ACallout.Distance = ScaleLength(AElement.Distance, AResolution);
  Apply(AElement.Pen, ACallout.ArrowPen, AResolution, false);
}

void Apply(const TSChartPointer& AElement, TSDrawPointer& APointer, double AResolution, bool DoVisible) {
  APointer.Color = AElement.Background.Color;
  Apply(AElement.Background, APointer.Brush, AResolution);
  Apply(AElement.Background, APointer.Gradient);
  // The border always takes its stored visibility; DoVisible governs only the pointer as a whole.
  Apply(AElement.Border, APointer.Pen, AResolution, true);
  APointer.HorizSize = ScaleLength(AElement.Width, AResolution);
  APointer.VertSize = ScaleLength(AElement.Height, AResolution);
  APointer.Style = AElement.Style;
  APointer.Transparency = AElement.Transparency;
  if (DoVisible) APointer.Visible = AElement.Visible;
}

void Apply(const TSChartShadow& AElement, TSDrawShadow& AShadow, double AResolution, bool DoVisible) {
  AShadow.Color = AElement.Color;
  AShadow.Smooth = AElement.Smooth;
  AShadow.Transparency = AElement.Transparency;
  // A hidden shadow is expressed as size 0. With DoVisible false the size is not touched at all,
  // so the stored size is not applied either.
  if (DoVisible) AShadow.Size = AElement.Visible ? ScaleLength(AElement.Size, AResolution) : 0;
}

void Apply(const TSChartFont& AElement, TSDrawFont& AFont, double AResolution, qint8 AFontSizeAdjustment) {
  const TSFontParams& params = AElement.FontParams;
  AFont.Color = params.Color;
  // A record without a name or a size (the built-in styles leave them open) keeps the
  // drawing font's own, which the resolution still scales.
  if (!params.Name.isEmpty()) AFont.Name = params.Name;
  // A size of zero or less counts as 8 points. The product is truncated: 8 points at resolution
  // 1.5 give 12, and 10 points at 1.25 give 12, not 13.
  const int points = params.Size > 0 ? params.Size : 8;
  AFont.SetSize(static_cast<int>(std::trunc(points * AResolution)));
  // Adjustment 3 is neutral. Starting from the height held after SetSize, 5 at resolution 1.5
  // subtracts 3 (-16 becomes -19) and 1 adds 3 (-16 becomes -13).
  AFont.Height = RoundLength(AFont.Height - (AFontSizeAdjustment - 3) * AResolution);
  AFont.Style = params.Style;
}

void Apply(const TSChartShape& AElement, TSDrawShape& AShape, double AResolution) {
  Apply(AElement.Background, AShape, AResolution);
  Apply(AElement.Border, AShape.Pen, AResolution, true);
  Apply(AElement.Shadow, AShape.Shadow, AResolution, true);
  const bool rounded = AElement.Options.Contains(TSChartShapeOption::csoRounded);
  AShape.ShapeStyle = rounded ? TSDrawShapeStyle::dssRoundRectangle : TSDrawShapeStyle::dssRectangle;
  // A rounded frame drawn fully opaque leaves square corners of its background behind.
  AShape.Transparency = rounded && AElement.Transparency == 0 ? 1 : AElement.Transparency;
  // Visible is read as the target holds it now; nothing above assigns it, so it has to be set
  // before the shape is applied.
  AShape.Transparent = !AShape.Visible;
}

void Apply(const TSChartBand& AElement, TSDrawBrush& ABandBrush, TSDrawGradient& ABandGradient) {
  ABandBrush.Color = AElement.Color;
  Apply(AElement.Gradient, ABandGradient);
  ABandGradient.Visible = AElement.Kind == TSChartBandKind::cbnkGradient;
  ABandBrush.Transparency = AElement.Transparency;
}

void Apply(TSChartGridBand& AElement, const TSDrawAxis& AAxis, TSGridBandTool& ATool) {
  // Comes before the bands are copied, because a change of orientation turns their gradients. This
  // is also why the stored element is not const.
  AElement.SetHorizontal(AAxis.Horizontal());
  Apply(AElement.ChartBand1, ATool.Band1, ATool.Band1Gradient);
  Apply(AElement.ChartBand2, ATool.Band2, ATool.Band2Gradient);
}

void Apply(const TSChartTitle& AElement, TSDrawShape& AShape, double AResolution, qint8 AFontSizeAdjustment) {
  Apply(AElement.Font, AShape.Font, AResolution, AFontSizeAdjustment);
  Apply(AElement.Shape, AShape, AResolution);
}

// The axis, grid and tick pens are applied without their visibility, which stays as the axis has
// it. ATool may be null; the grid bands are then skipped.
void Apply(TSAxisStyle& AStyle, TSDrawAxis& AAxis, TSGridBandTool* ATool, double AResolution,
           qint8 AFontSizeAdjustment) {
  Apply(AStyle.AxisPen, AAxis.AxisPen, AResolution, false);
  Apply(AStyle.LabelsFont, AAxis.LabelsFont, AResolution, AFontSizeAdjustment);
  if (ATool) Apply(AStyle.GridBand, AAxis, *ATool);
  Apply(AStyle.Grid.Pen, AAxis.GridPen, AResolution, false);
  Apply(AStyle.Grid.Ticks.Pen, AAxis.TicksPen, AResolution, false);
  AAxis.TickLength = ScaleLength(AStyle.Grid.Ticks.Length, AResolution);
  Apply(AStyle.MinorGrid.Pen, AAxis.MinorGridPen, AResolution, false);
  Apply(AStyle.MinorGrid.Ticks.Pen, AAxis.MinorTicksPen, AResolution, false);
  AAxis.MinorTickLength = ScaleLength(AStyle.MinorGrid.Ticks.Length, AResolution);
  // The hidden inner ticks keep the labels' room from the axis line.
  AAxis.TicksInnerVisible = false;
  AAxis.TickInnerLength = ScaleLength(AStyle.AxisMargin, AResolution);
}

void Apply(const TSAxisHeaderStyle& AStyle, TSDrawAxis& AAxis, double AResolution, qint8 AFontSizeAdjustment) {
  Apply(AStyle.TitleFont, AAxis.TitleFont, AResolution, AFontSizeAdjustment);
}

void Apply(const TSChartPanelStyle& AStyle, TSDrawPanel& APanel, double AResolution) {
  Apply(AStyle.Border, APanel.Border, AResolution, true);
  Apply(AStyle.Shadow, APanel.Shadow, AResolution, true);
  Apply(AStyle.WallPaper, APanel, AResolution);
  // The shadow falls to the right and below, and takes its room there.
  const int shadow = AStyle.Shadow.Visible ? ScaleLength(AStyle.Shadow.Size, AResolution) : 0;
  // Right and bottom add the scaled shadow to the scaled margin: a margin of 10 and a visible
  // shadow of 4 at resolution 1.5 give 15 + 6 = 21, while the same margin on the left stays 15.
  APanel.MarginLeft = ScaleLength(AStyle.Margins.Left, AResolution);
  APanel.MarginTop = ScaleLength(AStyle.Margins.Top, AResolution);
  APanel.MarginRight = ScaleLength(AStyle.Margins.Right, AResolution) + shadow;
  APanel.MarginBottom = ScaleLength(AStyle.Margins.Bottom, AResolution) + shadow;
}

// Covers font and shape only; alignment and frame width come from the overload for
// TSChartTitleFormat.
void Apply(const TSChartTitleStyle& AStyle, TSDrawTitle& ATitle, double AResolution, qint8 AFontSizeAdjustment) {
  Apply(AStyle.ChartTitle, ATitle, AResolution, AFontSizeAdjustment);
}

static Qt::Alignment ChartHorizontalAlignment(TSHorizontalAlignment AAlignment) {
  switch (AAlignment) {
    case TSHorizontalAlignment::haLeft: return Qt::AlignLeft;
    case TSHorizontalAlignment::haRight: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
  }
}

// The stored alignment moves either the frame or the text. For haLeft, a frame fitted to its text
// goes left with the text centred in it; with ctfoFullWidth the frame is centred and the text goes
// left inside it.
void Apply(const TSChartTitleFormat& AFormat, TSDrawTitle& ATitle) {
  ATitle.AdjustFrame = !AFormat.Options.Contains(TSChartTitleFormatOption::ctfoFullWidth);
  if (ATitle.AdjustFrame) {
    ATitle.Alignment = ChartHorizontalAlignment(AFormat.HorizontalAlignment);
    ATitle.TextAlignment = Qt::AlignHCenter;
  } else {
    ATitle.Alignment = Qt::AlignHCenter;
    ATitle.TextAlignment = ChartHorizontalAlignment(AFormat.HorizontalAlignment);
  }
}

void Apply(const TSLegendFormat& AFormat, TSDrawLegend& ALegend) {
  // Indexed by the ordinal of the stored alignment, so the order must match that enumeration: 0
  // left, 1 top, 2 right, 3 bottom. The ordinal is not range checked.
  static constexpr TSLegendAlignmentSide sides[] = {TSLegendAlignmentSide::laLeft, TSLegendAlignmentSide::laTop,
                                                    TSLegendAlignmentSide::laRight, TSLegendAlignmentSide::laBottom};
  ALegend.Alignment = sides[Ord(AFormat.Alignment)];
  ALegend.ResizeChart = !AFormat.Options.Contains(TSLegendFormatOption::lfoDrawOnChart);
}

void Apply(const TSLegendStyle& AStyle, TSDrawShape& AShape, double AResolution) {
  Apply(AStyle.Shape, AShape, AResolution);
}

void Apply(const TSWallStyle& AStyle, TSDrawWall& AWall, double AResolution) {
  ApplyBackground(AStyle.Background, AWall.Brush, AWall.Color, AWall.Gradient, AResolution);
  Apply(AStyle.Border, AWall.Pen, AResolution, true);
  AWall.Transparency = AStyle.Transparency;
  // Fixed for walls, unlike shapes, whose flag follows their visibility.
  AWall.Transparent = false;
}

void Apply(const TSSeriesMarkStyle& AStyle, TSDrawMarks& AMarks, double AResolution, qint8 AFontSizeAdjustment) {
  Apply(AStyle.Callout, AMarks.Callout, AResolution);
  Apply(AStyle.Shape, AMarks, AResolution);
  Apply(AStyle.ChartFont, AMarks.Font, AResolution, AFontSizeAdjustment);
  // Must follow the shape, whose background also writes Color; in the other order the custom
  // colour would be lost.
  AMarks.Color = AStyle.CustomColor;
}
