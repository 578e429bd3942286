// Chart appearance elements: defaults and records.
#include "formats/chartelements.h"

#include "formats/storedranges.h"
#include "foundation/storednumber.h"
#include "repository/tagfilerecords.h"

// Saves and reloads chart appearance as tagged records. In each class WriteTags appends the fields
// under fixed tag numbers, and ReadTag receives one tag, takes its value from the stream and
// returns true, or hands a tag it does not know to the base class. Composite elements write their
// parts as nested objects and read them back through NextElement, so a title reaches its colours
// through several levels of the same two methods. The tag numbers are the stored format: writer
// and reader must agree on them, and no two classes here share one.
TS_REGISTER_TAGFILE_CLASS(TSChartBrush);
TS_REGISTER_TAGFILE_CLASS(TSChartTexture);
TS_REGISTER_TAGFILE_CLASS(TSChartGradient);
TS_REGISTER_TAGFILE_CLASS(TSChartBackground);
TS_REGISTER_TAGFILE_CLASS(TSWallPaper);
TS_REGISTER_TAGFILE_CLASS(TSChartPen);
TS_REGISTER_TAGFILE_CLASS(TSChartTick);
TS_REGISTER_TAGFILE_CLASS(TSChartGrid);
TS_REGISTER_TAGFILE_CLASS(TSChartCallout);
TS_REGISTER_TAGFILE_CLASS(TSChartPointer);
TS_REGISTER_TAGFILE_CLASS(TSChartShadow);
TS_REGISTER_TAGFILE_CLASS(TSChartFont);
TS_REGISTER_TAGFILE_CLASS(TSChartShape);
TS_REGISTER_TAGFILE_CLASS(TSChartBand);
TS_REGISTER_TAGFILE_CLASS(TSChartGridBand);
TS_REGISTER_TAGFILE_CLASS(TSChartTitle);

// Option sets are written also when empty, as a record of their tag alone that opens nothing.
[[maybe_unused]] static const bool ChartElementOptionTagsRegistered =
    RegisterNestingFileTag(204, false) && RegisterNestingFileTag(257, false);

// TSChartTexture and TSWallPaper override Clear to drop just their picture, because it is the one
// field their WriteTags may leave out. Their other fields are appended unconditionally, so the
// records that follow overwrite the old values.
void NextElement(TSTagFile& ATagFile, TSTagFileObject& AElement) {
  AElement.Clear();
  ATagFile.NextTagFileObject(AElement);
}

// Only the left margin carries the tag; the other three follow as bare values of the same record.
// They have no tags of their own, so their position alone tells them apart.
void AppendMargins(TSTagFile& ATagFile, int AFileTag, const TSMargins& AMargins) {
  ATagFile.AppendInteger(AFileTag, AMargins.Left);
  ATagFile.AddInteger(AMargins.Top);
  ATagFile.AddInteger(AMargins.Right);
  ATagFile.AddInteger(AMargins.Bottom);
}

// Expects the caller to have consumed the tag already, as a ReadTag case has.
TSMargins NextMargins(TSTagFile& ATagFile) {
  TSMargins result;
  // Every margin of a chart element is edited from 0 to 100 pixels.
  result.Left = NextIntegerIn(ATagFile, 0, 100);
  // Each call advances the stream, so these reads must keep the order in which AppendMargins
  // writes.
  result.Top = NextIntegerIn(ATagFile, 0, 100);
  result.Right = NextIntegerIn(ATagFile, 0, 100);
  result.Bottom = NextIntegerIn(ATagFile, 0, 100);
  return result;
}

namespace {
// Colours are read as plain integers: system colours must survive.
TColor NextColorValue(TSTagFile& ATagFile) { return ATagFile.NextInteger(); }
}  // namespace

// ---- brush

void TSChartBrush::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(182, BrushId);
  ATagFile.AppendInteger(183, Color);
}

bool TSChartBrush::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 182: BrushId = ATagFile.NextInteger(); return true;
    case 183: Color = NextColorValue(ATagFile); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- texture

TSPicture& TSChartTexture::AcquirePicture() {
  if (!Picture) Picture = std::make_unique<TSPicture>();
  return *Picture;
}

void TSChartTexture::ReleasePicture() {
  // The early return protects a chosen built-in texture: with TextureId 7 and no picture, 7 stays;
  // with a picture, the picture goes and TextureId becomes 0.
  if (!Picture) return;
  Picture.reset();
  TextureId = 0;
}

void TSChartTexture::WriteTags(TSTagFile& ATagFile) const {
  // No record is written without a picture, so a reader learns of its absence only by having
  // cleared the texture beforehand.
  if (Picture) ATagFile.AppendPicture(272, *Picture);
  ATagFile.AppendInteger(273, TextureId);
}

bool TSChartTexture::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The picture object is created here on demand, since a cleared texture has none to read into.
    case 272: ATagFile.NextPicture(&AcquirePicture()); return true;
    case 273: TextureId = ATagFile.NextInteger(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- gradient

void TSChartGradient::RotateDirection() {
  using D = TSChartGradientDirection;
  // The directions are swapped in pairs, not cycled through all four: top-bottom with left-right,
  // bottom-top with right-left. A second call therefore restores the first direction, which
  // SetHorizontal relies on when an axis is switched and switched back. Diagonal directions fall
  // to the default and stay.
  switch (Direction) {
    case D::cgdTopBottom: Direction = D::cgdLeftRight; break;
    case D::cgdBottomTop: Direction = D::cgdRightLeft; break;
    case D::cgdLeftRight: Direction = D::cgdTopBottom; break;
    case D::cgdRightLeft: Direction = D::cgdBottomTop; break;
    default: break;
  }
}

// AutomaticEndColor has no record, yet EndColor is written whatever that flag says. Tag 205 going
// out before 202 makes no difference to ReadTag, which selects the field by tag.
void TSChartGradient::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(199, Balance);
  ATagFile.AppendEnum(201, Direction);
  ATagFile.AppendInteger(205, StartColor);
  ATagFile.AppendInteger(202, EndColor);
  ATagFile.AppendInteger(203, MiddleColor);
  ATagFile.AppendSet(204, Options);
}

bool TSChartGradient::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 199: Balance = NextIntegerIn(ATagFile, 0, 100); return true;
    case 201: NextEnumInto(ATagFile, Direction); return true;
    case 202: EndColor = NextColorValue(ATagFile); return true;
    case 203: MiddleColor = NextColorValue(ATagFile); return true;
    case 204: Options = ATagFile.NextSet<TSChartGradientOption>(); return true;
    case 205: StartColor = NextColorValue(ATagFile); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- background

TSChartBackground::TSChartBackground() { Brush.Color = clGreen; }

// Brush, gradient and texture are all written whichever one Kind selects, so the settings of the
// fills not in use survive saving and loading.
void TSChartBackground::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(173, &Brush);
  ATagFile.AppendInteger(174, Color);
  ATagFile.AppendTagFileObject(175, &Gradient);
  ATagFile.AppendEnum(176, Kind);
  ATagFile.AppendTagFileObject(177, &Texture);
}

bool TSChartBackground::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 173: NextElement(ATagFile, Brush); return true;
    case 174: Color = NextColorValue(ATagFile); return true;
    case 175: NextElement(ATagFile, Gradient); return true;
    case 176: NextEnumInto(ATagFile, Kind); return true;
    case 177: NextElement(ATagFile, Texture); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- wall paper

TSPicture& TSWallPaper::AcquirePicture() {
  // This picture is separate from the one Texture may own: a wall paper can hold both, stored
  // under 984 here and under 272 inside the nested texture.
  if (!Picture) Picture = std::make_unique<TSPicture>();
  return *Picture;
}

void TSWallPaper::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(981, Color);
  ATagFile.AppendTagFileObject(982, &Gradient);
  ATagFile.AppendEnum(983, Kind);
  if (Picture) ATagFile.AppendPicture(984, *Picture);
  ATagFile.AppendEnum(985, PicturePosition);
  ATagFile.AppendTagFileObject(986, &Texture);
}

bool TSWallPaper::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 981: Color = NextColorValue(ATagFile); return true;
    case 982: NextElement(ATagFile, Gradient); return true;
    case 983: NextEnumInto(ATagFile, Kind); return true;
    case 984: ATagFile.NextPicture(&AcquirePicture()); return true;
    case 985: NextEnumInto(ATagFile, PicturePosition); return true;
    case 986: NextElement(ATagFile, Texture); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- pen

void TSChartPen::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(219, Color);
  ATagFile.AppendEnum(221, EndStyle);
  ATagFile.AppendBoolean(222, SmallDots);
  ATagFile.AppendEnum(223, Style);
  ATagFile.AppendBoolean(224, Visible);
  ATagFile.AppendInteger(225, Width);
}

bool TSChartPen::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 219: Color = NextColorValue(ATagFile); return true;
    case 221: NextEnumInto(ATagFile, EndStyle); return true;
    case 222: SmallDots = ATagFile.NextBoolean(); return true;
    case 223: NextEnumInto(ATagFile, Style); return true;
    case 224: Visible = ATagFile.NextBoolean(); return true;
    // The range starts at 1, so a line is hidden through Visible and not through a zero width.
    case 225: Width = NextIntegerIn(ATagFile, 1, MaxChartPenWidth); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- tick and grid

void TSChartTick::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(274, Length);
  ATagFile.AppendTagFileObject(275, &Pen);
}

bool TSChartTick::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 274: Length = NextIntegerIn(ATagFile, 0, 16); return true;
    case 275: NextElement(ATagFile, Pen); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// The grid lines and the ticks have separate pens. The tick pen lies one level deeper: 207 opens
// the tick, its 275 opens the pen, and 219 there is the colour, each tag being handled by the
// ReadTag of its own level.
void TSChartGrid::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(206, &Pen);
  ATagFile.AppendTagFileObject(207, &Ticks);
}

bool TSChartGrid::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 206: NextElement(ATagFile, Pen); return true;
    case 207: NextElement(ATagFile, Ticks); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- callout

void TSChartCallout::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(184, Distance);
  ATagFile.AppendInteger(185, Length);
  ATagFile.AppendTagFileObject(186, &Pen);
}

bool TSChartCallout::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // Unlike Length, the distance may be negative, so the lower bound must not be raised to 0.
    case 184: Distance = NextIntegerIn(ATagFile, -100, 100); return true;
    case 185: Length = NextIntegerIn(ATagFile, 0, 16); return true;
    case 186: NextElement(ATagFile, Pen); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- pointer

void TSChartPointer::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(226, &Background);
  ATagFile.AppendTagFileObject(227, &Border);
  ATagFile.AppendInteger(228, Height);
  ATagFile.AppendEnum(231, Style);
  ATagFile.AppendInteger(232, Transparency);
  ATagFile.AppendBoolean(233, Visible);
  ATagFile.AppendInteger(234, Width);
}

bool TSChartPointer::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 226: NextElement(ATagFile, Background); return true;
    case 227: NextElement(ATagFile, Border); return true;
    case 228: Height = NextIntegerIn(ATagFile, 1, MaxPointerSize); return true;
    // The chained assignment reads the stream once and gives both fields the result: a stored 6
    // makes Height 6 and Width 6. Two separate reads would consume a value belonging to what
    // follows. WriteTags never emits 229, so saving again produces the separate records 228 and
    // 234.
    case 229: Height = Width = NextIntegerIn(ATagFile, 1, MaxPointerSize); return true;  // older files: one size
    case 231: NextEnumInto(ATagFile, Style); return true;
    case 232: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    case 233: Visible = ATagFile.NextBoolean(); return true;
    case 234: Width = NextIntegerIn(ATagFile, 1, MaxPointerSize); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- shadow

void TSChartShadow::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(250, Color);
  ATagFile.AppendInteger(251, Size);
  ATagFile.AppendBoolean(252, Smooth);
  ATagFile.AppendInteger(253, Transparency);
  ATagFile.AppendBoolean(254, Visible);
}

bool TSChartShadow::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 250: Color = NextColorValue(ATagFile); return true;
    // As with the pen width, 0 is outside the range; Visible switches the shadow off.
    case 251: Size = NextIntegerIn(ATagFile, 1, 32); return true;
    case 252: Smooth = ATagFile.NextBoolean(); return true;
    case 253: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    case 254: Visible = ATagFile.NextBoolean(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- font

void TSChartFont::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendFontParams(187, FontParams); }

bool TSChartFont::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 187) return inherited::ReadTag(ATagFile, AFileTag);
  // The whole font is replaced first and its size adjusted afterwards: -3 becomes 0, 2 becomes 4,
  // 12 stays and 90 becomes 64. The clamp works in int so that the size and the literal bounds
  // share one type, and its result always fits back into qint16.
  FontParams = ATagFile.NextFontParams();
  // No size (0 or less) leaves the drawing font's own, as the built-in styles do; a size
  // keeps to the font frame's range.
  FontParams.Size = FontParams.Size <= 0 ? 0 : static_cast<qint16>(std::clamp<int>(FontParams.Size, 4, 64));
  return true;
}

// ---- shape

void TSChartShape::WriteTags(TSTagFile& ATagFile) const {
  // Transparency 259 belongs to the shape itself; the shadow carries its own as 253 inside record
  // 258.
  ATagFile.AppendTagFileObject(255, &Background);
  ATagFile.AppendTagFileObject(256, &Border);
  ATagFile.AppendSet(257, Options);
  ATagFile.AppendTagFileObject(258, &Shadow);
  ATagFile.AppendInteger(259, Transparency);
}

bool TSChartShape::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 255: NextElement(ATagFile, Background); return true;
    case 256: NextElement(ATagFile, Border); return true;
    case 257: Options = ATagFile.NextSet<TSChartShapeOption>(); return true;
    case 258: NextElement(ATagFile, Shadow); return true;
    case 259: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- bands

void TSChartBand::WriteTags(TSTagFile& ATagFile) const {
  // Colour and gradient are both kept whatever Kind says, as in the background.
  ATagFile.AppendInteger(178, Color);
  ATagFile.AppendTagFileObject(179, &Gradient);
  ATagFile.AppendEnum(180, Kind);
  ATagFile.AppendInteger(181, Transparency);
}

bool TSChartBand::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 178: Color = NextColorValue(ATagFile); return true;
    case 179: NextElement(ATagFile, Gradient); return true;
    case 180: NextEnumInto(ATagFile, Kind); return true;
    case 181: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// On a new object, SetHorizontal(true) only records the axis. A following SetHorizontal(false)
// turns a top-bottom gradient to left-right, repeating false changes nothing, and true turns it
// back to top-bottom.
void TSChartGridBand::SetHorizontal(bool AValue) {
  // The comparison needs the previous orientation, so it must come before FHorizontal is assigned.
  if (States.Contains(TSObjectState::osPrepared) && AValue != FHorizontal) {
    ChartBand1.Gradient.RotateDirection();
    ChartBand2.Gradient.RotateDirection();
  }
  FHorizontal = AValue;
  // Marked only after the test above. Set earlier, a first call with true would differ from the
  // initial false and turn gradients that already have their intended direction.
  SetState(TSObjectState::osPrepared, true);
}

// The orientation is not stored; the gradients go out in the direction they have been turned to. A
// new object that loads them therefore takes its first SetHorizontal as a statement of the axis,
// not as a change.
void TSChartGridBand::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(208, &ChartBand1);
  ATagFile.AppendTagFileObject(209, &ChartBand2);
}

bool TSChartGridBand::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 208: NextElement(ATagFile, ChartBand1); return true;
    case 209: NextElement(ATagFile, ChartBand2); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- title

void TSChartTitle::WriteTags(TSTagFile& ATagFile) const {
  // The deepest nesting in these elements: a picture on a title's background is reached through
  // 277 (shape), 255 (background), 177 (texture) and 272 (picture).
  ATagFile.AppendTagFileObject(276, &Font);
  ATagFile.AppendTagFileObject(277, &Shape);
}

bool TSChartTitle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The nested font applies its own size limits while it is read, so nothing needs checking
    // here.
    case 276: NextElement(ATagFile, Font); return true;
    case 277: NextElement(ATagFile, Shape); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
