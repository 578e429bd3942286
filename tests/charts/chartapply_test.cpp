// Applying stored chart elements and styles to the drawing objects: scaled lengths with
// halves to even, truncated font sizes, shadows, shapes, backgrounds, textures, panel
// margins, axis ticks, grid band gradients, title frames and legends.
#include <gtest/gtest.h>

#include "charts/chartapply.h"
#include "charts/chartpictures.h"
#include "charts/charttools.h"
#include "charts/teechart.h"

namespace ulmaro::test {
namespace {

TEST(ChartApply, LengthsRoundHalvesToEven) {
  struct Case {
    int Width;
    double Resolution;
    int Expected;
  };
  // 2.5 → 2, 3.5 → 4, 7.5 → 8 (halves to the even neighbour); 6.25 for 600 dpi.
  for (const Case& c : {Case{1, 2.5, 2}, Case{1, 3.5, 4}, Case{3, 2.5, 8}, Case{1, 6.25, 6}, Case{2, 1.0, 2}, Case{5, 1.5, 8}}) {
    TSChartPen pen;
    pen.Width = c.Width;
    TSDrawPen drawn;
    Apply(pen, drawn, c.Resolution, true);
    EXPECT_EQ(drawn.Width, c.Expected) << c.Width << " at " << c.Resolution;
  }
}

// The style is copied by both calls, but the drawn pen stays visible until the last argument asks
// for visibility as well.
TEST(ChartApply, PenVisibilityOnlyWhenAsked) {
  TSChartPen pen;
  pen.Visible = false;
  pen.Style = TPenStyle::psDash;
  TSDrawPen drawn;
  Apply(pen, drawn, 1, false);
  EXPECT_TRUE(drawn.Visible);
  EXPECT_EQ(drawn.Style, TPenStyle::psDash);
  Apply(pen, drawn, 1, true);
  EXPECT_FALSE(drawn.Visible);
}

// The point size is scaled and cut, so 10 at 1.55 is 15.5 and becomes 15. The height follows from
// the cut size: 15 pt is 20 pixels. In the last row 20 pt is 26.67 pixels, rounded to 27, and two
// steps of adjustment at resolution 2 add 4, which makes 31. An adjustment below 3 takes pixels
// away, as 13 - 2 = 11 shows.
TEST(ChartApply, FontSizeTruncatesAndAdjustmentChangesHeight) {
  struct Case {
    int Points;
    double Resolution;
    qint8 Adjustment;
    int Size;
    int Height;
  };
  // 10 pt is 13 pixels at 96 dpi; each step of adjustment above 3 one scaled pixel more.
  for (const Case& c : {Case{10, 1.5, 3, 15, -20}, Case{10, 1.55, 3, 15, -20}, Case{10, 1, 3, 10, -13},
                        Case{10, 1, 5, 10, -15}, Case{10, 1, 1, 10, -11}, Case{10, 2, 5, 20, -31}}) {
    TSChartFont font;
    font.FontParams.Size = static_cast<qint16>(c.Points);
    font.FontParams.Name = QStringLiteral("DejaVu Sans");
    font.FontParams.Color = 0x0000FF;
    TSDrawFont drawn;
    Apply(font, drawn, c.Resolution, c.Adjustment);
    EXPECT_EQ(drawn.Size, c.Size) << c.Points << " at " << c.Resolution;
    EXPECT_EQ(drawn.Height, c.Height) << c.Points << " at " << c.Resolution << " adjustment " << int(c.Adjustment);
    EXPECT_EQ(drawn.Color, 0x0000FF);
    // A negative height is the character height in pixels, so the Qt font must carry the same
    // number without the sign.
    EXPECT_EQ(drawn.ToQFont().pixelSize(), -c.Height);
  }
}

TEST(ChartApply, ShadowSizeOnlyWithVisibility) {
  TSChartShadow shadow;
  shadow.Size = 5;
  shadow.Visible = false;
  TSDrawShadow drawn;
  // The 9 is neither the stored size 5 nor its scaled value 10, so an unwanted write would show.
  drawn.Size = 9;
  Apply(shadow, drawn, 2, false);
  EXPECT_EQ(drawn.Size, 9);  // kept when visibility is not asked for
  Apply(shadow, drawn, 2, true);
  EXPECT_EQ(drawn.Size, 0);  // hidden shadow is size 0
  shadow.Visible = true;
  Apply(shadow, drawn, 2, true);
  EXPECT_EQ(drawn.Size, 10);
}

TEST(ChartApply, ShapeStyleAndTransparency) {
  struct Case {
    bool Rounded;
    int Transparency;
    TSDrawShapeStyle Style;
    int Applied;
  };
  // A rounded shape with transparency 0 comes out with 1, while a plain rectangle keeps its 0 and
  // a rounded shape at 30 keeps its 30.
  for (const Case& c : {Case{true, 0, TSDrawShapeStyle::dssRoundRectangle, 1}, Case{false, 0, TSDrawShapeStyle::dssRectangle, 0},
                        Case{true, 30, TSDrawShapeStyle::dssRoundRectangle, 30}}) {
    TSChartShape shape;
    if (c.Rounded) shape.Options.Include(TSChartShapeOption::csoRounded);
    shape.Transparency = c.Transparency;
    TSDrawShape drawn;
    Apply(shape, drawn, 1);
    EXPECT_EQ(drawn.ShapeStyle, c.Style);
    EXPECT_EQ(drawn.Transparency, c.Applied);
    EXPECT_FALSE(drawn.Transparent);
  }
  TSDrawShape hidden;
  // Visibility is set on the drawn shape before the call, and Apply turns a hidden shape into a
  // transparent one.
  hidden.Visible = false;
  Apply(TSChartShape(), hidden, 1);
  EXPECT_TRUE(hidden.Transparent);
}

// One shape goes through all four kinds in turn, so a call must also remove what the kind before
// left behind: the pattern image, for example, has to be gone once the background is transparent.
TEST(ChartApply, BackgroundKinds) {
  using enum TSChartBackgroundKind;
  TSChartBackground background;
  background.Color = 0x112233;
  background.Gradient.EndColor = 0x445566;
  background.Brush.BrushId = 5;
  background.Brush.Color = 0x00FF00;

  TSDrawShape shape;
  shape.Brush.Color = 0xABCDEF;
  background.Kind = cbkColor;
  Apply(background, shape, 1);
  EXPECT_EQ(shape.Brush.Color, 0xABCDEF);  // the caller's colour stays
  EXPECT_FALSE(shape.Brush.HasImage());
  EXPECT_EQ(shape.Color, 0x112233);
  EXPECT_FALSE(shape.Gradient.Visible);

  // For a gradient the brush takes the end colour 0x445566, not the background colour.
  background.Kind = cbkGradient;
  Apply(background, shape, 1);
  EXPECT_EQ(shape.Brush.Color, 0x445566);
  EXPECT_TRUE(shape.Gradient.Visible);
  EXPECT_EQ(shape.Gradient.EndColor, 0x445566);

  // A pattern needs two colours: the brush's own for the drawing and the background colour behind
  // it.
  background.Kind = cbkBrush;
  Apply(background, shape, 1);
  EXPECT_EQ(shape.Brush.Color, 0x00FF00);
  EXPECT_EQ(shape.Brush.BackColor, 0x112233);
  ASSERT_TRUE(shape.Brush.IsPattern());
  EXPECT_EQ(shape.Brush.Image.size(), QSize(16, 16));

  background.Kind = cbkTransparent;
  Apply(background, shape, 1);
  EXPECT_EQ(shape.Brush.Style, TSDrawBrushStyle::dbsClear);
  EXPECT_FALSE(shape.Brush.HasImage());
}

TEST(ChartApply, PatternsAndTexturesOutsideTheirRangesDrawPlainColour) {
  // Ids on both sides of the range are tried; they must give a brush without image rather than
  // fail.
  for (int id : {-1, 24, 100}) {
    TSChartBrush brush;
    brush.BrushId = id;
    TSDrawBrush drawn;
    Apply(brush, drawn);
    EXPECT_FALSE(drawn.HasImage()) << id;
  }
  // All ids below the counts must load a picture. A bitmap that failed to load would be a null
  // image of size 0 and miss both the 16 by 16 pattern size and the minimum texture width of 69.
  for (int id = 0; id < ChartBrushCount; ++id) EXPECT_EQ(LoadChartBrushBitmap(id).size(), QSize(16, 16));
  for (int id = 0; id < ChartTextureCount; ++id) {
    const QImage texture = LoadChartTextureBitmap(id);
    EXPECT_GE(texture.width(), 69);
    EXPECT_LE(texture.width(), 210);
  }
  TSChartTexture texture;
  texture.TextureId = 16;
  TSDrawBrush drawn;
  Apply(texture, drawn, 1);
  EXPECT_FALSE(drawn.HasImage());
}

TEST(ChartApply, TexturesScaleWithResolutionAndOwnPictureWins) {
  TSChartTexture texture;
  texture.TextureId = 0;
  // The scaling checks rest on this size, so the test stops here if it differs: 128 by 128 at
  // resolution 2 must become 256 by 256.
  ASSERT_EQ(LoadChartTextureBitmap(0).size(), QSize(128, 128));
  TSDrawBrush brush;
  Apply(texture, brush, 1);
  EXPECT_EQ(brush.Image.size(), QSize(128, 128));
  Apply(texture, brush, 2);
  EXPECT_EQ(brush.Image.size(), QSize(256, 256));

  // At 10 pixels the picture is narrower than any built-in texture, so its size alone shows which
  // image was used. The texture id 7 set afterwards must not displace it.
  QImage own(10, 20, QImage::Format_RGB32);
  own.fill(Qt::red);
  texture.AcquirePicture().SetImage(own);
  texture.TextureId = 7;
  TSDrawPanel panel;
  ApplyBackImage(texture, panel, 2);
  EXPECT_EQ(panel.BackImage.size(), QSize(10, 20));  // never scaled
  EXPECT_EQ(panel.BackImageMode, TSPicturePosition::ppTile);
  texture.ReleasePicture();
  ApplyBackImage(texture, panel, 1);
  EXPECT_EQ(panel.BackImage.size(), QSize(128, 128));  // back to texture 0
}

// Without the option the drawn middle colour is clNone, meaning there is none. The test never sets
// a middle colour, so the clSilver that appears with the option is the gradient's default.
TEST(ChartApply, GradientMiddleColourOnlyWithItsOption) {
  TSChartGradient gradient;
  gradient.Direction = TSChartGradientDirection::cgdRadial;
  gradient.Balance = 30;
  TSDrawGradient drawn;
  Apply(gradient, drawn);
  EXPECT_EQ(drawn.MidColor, clNone);
  EXPECT_EQ(drawn.Balance, 30);
  EXPECT_EQ(drawn.Direction, TSChartGradientDirection::cgdRadial);
  gradient.Options.Include(TSChartGradientOption::cgoUseMiddleColor);
  Apply(gradient, drawn);
  EXPECT_EQ(drawn.MidColor, clSilver);
  // Every direction gives a gradient brush.
  for (TSChartGradientDirection direction : EnumValues<TSChartGradientDirection>()) {
    drawn.Direction = direction;
    // QBrush::gradient() returns null for a brush of any other style, so a direction that ended in
    // a plain colour would be caught.
    EXPECT_NE(drawn.ToQBrush(QRectF(0, 0, 40, 20)).gradient(), nullptr) << EnumName(direction).toStdString();
  }
}

TEST(ChartApply, PanelMarginsMakeRoomForTheShadow) {
  struct Case {
    bool ShadowVisible;
    double Resolution;
    std::array<int, 4> Margins;
  };
  // The base margin is 8 on all sides, and a visible shadow adds its size on the right and at the
  // bottom: 8 + 4 = 12. At resolution 2 both parts double, to 16 and 16 + 8 = 24. A hidden shadow
  // takes no room.
  for (const Case& c : {Case{true, 1, {8, 8, 12, 12}}, Case{false, 1, {8, 8, 8, 8}}, Case{true, 2, {16, 16, 24, 24}}}) {
    TSChartPanelStyle style;
    style.Shadow.Visible = c.ShadowVisible;
    style.Shadow.Size = 4;
    TSDrawPanel panel;
    Apply(style, panel, c.Resolution);
    EXPECT_EQ((std::array<int, 4>{panel.MarginLeft, panel.MarginTop, panel.MarginRight, panel.MarginBottom}), c.Margins);
    EXPECT_EQ(panel.Shadow.Size, c.ShadowVisible ? 4 * c.Resolution : 0);
  }
}

TEST(ChartApply, AxisStyleTicksAndHiddenInnerTicks) {
  TSAxisStyle style;
  TSDrawAxis axis(TSAxisSide::asLeft);
  // Inner ticks start switched on so that the call can be seen to hide them; their length is set
  // all the same. The resolution 2 doubles the lengths, a grid tick of 3 becoming 6 and a minor
  // tick of 2 becoming 4.
  axis.TicksInnerVisible = true;
  Apply(style, axis, nullptr, 2, 3);
  EXPECT_FALSE(axis.TicksInnerVisible);
  EXPECT_EQ(axis.TickInnerLength, 8);
  EXPECT_EQ(axis.TickLength, 6);       // grid tick length 3
  EXPECT_EQ(axis.MinorTickLength, 4);  // minor tick length 2
  EXPECT_TRUE(axis.GridPen.SmallDots);
}

// The tool keeps the orientation from one call to the next, and the gradient turns when that
// changes. The order of the calls is therefore part of the test.
TEST(ChartApply, GridBandGradientsTurnWithTheAxis) {
  TSChartGridBand band;
  band.ChartBand1.Gradient.Direction = TSChartGradientDirection::cgdTopBottom;
  band.ChartBand1.Kind = TSChartBandKind::cbnkGradient;
  TSGridBandTool tool;
  const TSDrawAxis vertical(TSAxisSide::asLeft), horizontal(TSAxisSide::asBottom);
  Apply(band, vertical, tool);  // the first assignment only records the orientation
  EXPECT_EQ(tool.Band1Gradient.Direction, TSChartGradientDirection::cgdTopBottom);
  EXPECT_TRUE(tool.Band1Gradient.Visible);
  // Only the first band was given the gradient kind, so the second one's gradient stays hidden.
  EXPECT_FALSE(tool.Band2Gradient.Visible);
  // The same orientation again must leave the direction alone; repeated applying may not turn it
  // further.
  Apply(band, vertical, tool);
  EXPECT_EQ(tool.Band1Gradient.Direction, TSChartGradientDirection::cgdTopBottom);
  struct Step {
    const TSDrawAxis& Axis;
    TSChartGradientDirection Expected;
  };
  // The steps go to horizontal, back and to horizontal again, so the turn has to work both ways
  // and more than once, from the direction the step before left.
  for (const Step& step : {Step{horizontal, TSChartGradientDirection::cgdLeftRight},
                           Step{vertical, TSChartGradientDirection::cgdTopBottom},
                           Step{horizontal, TSChartGradientDirection::cgdLeftRight}}) {
    Apply(band, step.Axis, tool);
    EXPECT_EQ(tool.Band1Gradient.Direction, step.Expected);
  }
  EXPECT_EQ(tool.Band1.Color, clCream);
  EXPECT_EQ(tool.Band2.Color, clWhite);
}

TEST(ChartApply, TitleFrameAndTextAlignment) {
  struct Case {
    bool FullWidth;
    TSHorizontalAlignment Alignment;
    Qt::Alignment Frame;
    Qt::Alignment Text;
  };
  // The chosen alignment goes to the text of a full-width title and to the frame of any other,
  // while the remaining one is centred. Right alignment thus gives a centred frame with
  // right-aligned text at full width, and a right-aligned frame with centred text otherwise.
  for (const Case& c : {Case{true, TSHorizontalAlignment::haRight, Qt::AlignHCenter, Qt::AlignRight},
                        Case{false, TSHorizontalAlignment::haRight, Qt::AlignRight, Qt::AlignHCenter},
                        Case{false, TSHorizontalAlignment::haLeft, Qt::AlignLeft, Qt::AlignHCenter}}) {
    TSChartTitleFormat format;
    if (c.FullWidth) format.Options.Include(TSChartTitleFormatOption::ctfoFullWidth);
    format.HorizontalAlignment = c.Alignment;
    TSDrawTitle title;
    Apply(format, title);
    EXPECT_EQ(title.AdjustFrame, !c.FullWidth);
    EXPECT_EQ(title.Alignment, c.Frame);
    EXPECT_EQ(title.TextAlignment, c.Text);
  }
}

TEST(ChartApply, LegendSideAndRoom) {
  TSLegendFormat format;
  format.Alignment = TSLegendAlignment::lgaBottom;
  TSDrawLegend legend;
  Apply(format, legend);
  EXPECT_EQ(legend.Alignment, TSLegendAlignmentSide::laBottom);
  EXPECT_TRUE(legend.ResizeChart);
  // The same legend is applied again, so the option must switch ResizeChart back off: a legend
  // drawn on the chart takes no room from it.
  format.Options.Include(TSLegendFormatOption::lfoDrawOnChart);
  Apply(format, legend);
  EXPECT_FALSE(legend.ResizeChart);
}

TEST(ChartApply, PointerCalloutWallAndMarks) {
  TSChartPointer pointer;
  pointer.Width = 3;
  pointer.Height = 5;
  pointer.Visible = true;
  pointer.Background.Color = 0x010203;
  TSDrawPointer drawnPointer;
  // With false as last argument the drawn pointer is not visible although the stored one is; the
  // second call, with true, shows it.
  Apply(pointer, drawnPointer, 1.5, false);
  EXPECT_EQ(drawnPointer.HorizSize, 4);  // 4.5 → 4
  EXPECT_EQ(drawnPointer.VertSize, 8);   // 7.5 → 8
  EXPECT_EQ(drawnPointer.Color, 0x010203);
  EXPECT_FALSE(drawnPointer.Visible);
  Apply(pointer, drawnPointer, 1.5, true);
  EXPECT_TRUE(drawnPointer.Visible);

  TSSeriesMarkStyle marks;
  marks.Callout.Pen.Visible = false;
  TSDrawMarks drawnMarks;
  // A solid arrow head is planted first to show that applying the marks resets it to none. Length
  // and distance are not set by the test, so the expected 16 and 8 rest on the style's defaults.
  drawnMarks.Callout.ArrowHead = TSArrowHeadStyle::ahSolid;
  Apply(marks, drawnMarks, 2, 3);
  EXPECT_EQ(drawnMarks.Callout.ArrowHead, TSArrowHeadStyle::ahNone);
  EXPECT_EQ(drawnMarks.Callout.Length, 16);
  EXPECT_EQ(drawnMarks.Callout.Distance, 8);
  EXPECT_TRUE(drawnMarks.Callout.ArrowPen.Visible);  // the arrow's visibility is the series format's
  EXPECT_EQ(drawnMarks.Color, clCream);

  TSWallStyle wall;
  wall.Transparency = 40;
  TSDrawWall drawnWall;
  // The flag is set beforehand to show that Apply clears it. A wall at 40 is still drawn, only
  // partly see-through, which is a different thing from a transparent one.
  drawnWall.Transparent = true;
  Apply(wall, drawnWall, 1);
  EXPECT_EQ(drawnWall.Transparency, 40);
  EXPECT_FALSE(drawnWall.Transparent);
}

}  // namespace
}  // namespace ulmaro::test
