// The chart appearance elements in their stored form: fills, gradients, textures, pens,
// ticks, grids, callouts, pointers, shadows, fonts, shapes, grid bands and titles.
// Drawing them on a chart control belongs to the charts library.
#pragma once

#include <array>
#include <memory>

#include "foundation/color.h"
#include "foundation/picture.h"
#include "foundation/tagfileobject.h"
#include "formats/formatobject.h"
#include "formats/formattypes.h"

// Colours the elements start with.
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clCream = 0xF0FBFF;

// Margins of a chart part in pixels, stored as four integers: left, top, right, bottom.
struct TSMargins {
  qint32 Left = 0;
  qint32 Top = 0;
  qint32 Right = 0;
  qint32 Bottom = 0;
  bool operator==(const TSMargins&) const = default;
};
void AppendMargins(TSTagFile& ATagFile, int AFileTag, const TSMargins& AMargins);
// Reads a sub-element from the records that follow, cleared first so that what its
// record does not hold (a picture) does not linger from before.
void NextElement(TSTagFile& ATagFile, TSTagFileObject& AElement);
TSMargins NextMargins(TSTagFile& ATagFile);

class TSChartBrush : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartBrush, TSFormatObject)

 public:
  qint32 BrushId = 0;  // built-in pattern 0 to 23
  TColor Color = clWhite;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartTexture : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartTexture, TSFormatObject)

 public:
  // An own picture takes precedence over the built-in texture 0 to 15.
  std::unique_ptr<TSPicture> Picture;
  qint32 TextureId = 0;

  TSPicture& AcquirePicture();
  // Frees the picture and goes back to texture 0; nothing without a picture.
  void ReleasePicture();
  // A copy of a texture without picture must not keep the picture it had.
  void Clear() override { Picture.reset(); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartGradient : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartGradient, TSFormatObject)

 public:
  // The end colour comes from the owner (a series colour); never stored.
  bool AutomaticEndColor = false;
  qint32 Balance = 50;
  TSChartGradientDirection Direction = TSChartGradientDirection::cgdDiagonalDown;
  TColor EndColor = 0xEAECDD;
  TColor MiddleColor = clSilver;
  TSChartGradientOptions Options;
  TColor StartColor = clWhite;

  // A quarter turn between the vertical and horizontal directions; others stay.
  void RotateDirection();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartBackground : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartBackground, TSFormatObject)

 public:
  TSChartBackground();
  TSChartBrush Brush;
  TColor Color = clWhite;
  TSChartGradient Gradient;
  TSChartBackgroundKind Kind = TSChartBackgroundKind::cbkColor;
  TSChartTexture Texture;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSWallPaper : public TSFormatObject {
  TS_TAGFILE_CLASS(TSWallPaper, TSFormatObject)

 public:
  TColor Color = clWhite;
  TSChartGradient Gradient;
  TSWallPaperKind Kind = TSWallPaperKind::wpkColor;
  std::unique_ptr<TSPicture> Picture;
  TSPicturePosition PicturePosition = TSPicturePosition::ppStretch;
  TSChartTexture Texture;

  TSPicture& AcquirePicture();
  void ReleasePicture() { Picture.reset(); }
  void Clear() override { Picture.reset(); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartPen : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartPen, TSFormatObject)

 public:
  TColor Color = clSilver;
  TPenEndStyle EndStyle = TPenEndStyle::esRound;
  bool SmallDots = false;
  TPenStyle Style = TPenStyle::psSolid;
  bool Visible = true;
  qint32 Width = 1;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartTick : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartTick, TSFormatObject)

 public:
  TSChartTick() { Pen.Color = clGray; }
  qint32 Length = 4;
  TSChartPen Pen;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartGrid : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartGrid, TSFormatObject)

 public:
  TSChartGrid() { Pen.Color = clGray; }
  TSChartPen Pen;
  TSChartTick Ticks;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartCallout : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartCallout, TSFormatObject)

 public:
  qint32 Distance = 4;
  qint32 Length = 8;
  TSChartPen Pen;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartPointer : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartPointer, TSFormatObject)

 public:
  TSChartBackground Background;
  TSChartPen Border;
  qint32 Height = 4;
  TSeriesPointerStyle Style = TSeriesPointerStyle::psRectangle;
  qint32 Transparency = 0;
  bool Visible = false;
  qint32 Width = 4;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartShadow : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartShadow, TSFormatObject)

 public:
  TColor Color = clSilver;
  qint32 Size = 4;
  bool Smooth = true;
  qint32 Transparency = 0;
  bool Visible = false;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartFont : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartFont, TSFormatObject)

 public:
  TSFontParams FontParams;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartShape : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartShape, TSFormatObject)

 public:
  TSChartBackground Background;
  TSChartPen Border;
  TSChartShapeOptions Options;
  TSChartShadow Shadow;
  qint32 Transparency = 0;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartBand : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartBand, TSFormatObject)

 public:
  TColor Color = clCream;
  TSChartGradient Gradient;
  TSChartBandKind Kind = TSChartBandKind::cbnkColor;
  qint32 Transparency = 0;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSChartGridBand : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartGridBand, TSFormatObject)

 public:
  TSChartGridBand() { ChartBand2.Color = clWhite; }
  TSChartBand ChartBand1;
  TSChartBand ChartBand2;

  bool Horizontal() const { return FHorizontal; }
  // The first assignment records the orientation; each later change turns both band
  // gradients by a quarter, so that they follow the axis.
  void SetHorizontal(bool AValue);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  bool FHorizontal = false;
};

class TSChartTitle : public TSFormatObject {
  TS_TAGFILE_CLASS(TSChartTitle, TSFormatObject)

 public:
  TSChartFont Font;
  TSChartShape Shape;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};


// Records of one object per value of an enumeration: the tag, the value's name, then the
// object's own records. Reading a name this build does not know reads the object into a
// scratch copy that is dropped, so the stream stays in step and no array is overrun.
template <TSEnumeration E, class T, std::size_t N>
void AppendKeyedObjects(TSTagFile& ATagFile, int AFileTag, const std::array<T, N>& AObjects) {
  static_assert(N == EnumCount<E>());
  for (E key : EnumValues<E>()) {
    ATagFile.AppendEnum(AFileTag, key);
    AObjects[Ord(key)].WriteToTagFile(ATagFile);
  }
}
template <TSEnumeration E, class T, std::size_t N>
void NextKeyedObject(TSTagFile& ATagFile, std::array<T, N>& AObjects) {
  static_assert(N == EnumCount<E>());
  if (const auto key = ATagFile.NextEnum<E>()) {
    NextElement(ATagFile, AObjects[Ord(*key)]);
    return;
  }
  T scratch;
  ATagFile.NextTagFileObject(scratch);
}
