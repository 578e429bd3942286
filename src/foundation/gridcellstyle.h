// The stored look of one kind of grid cell (background or gradient, borders, font,
// alignment, margins) and its painter for one device, with the device objects that
// all painters share through reference-counted caches.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

#include "foundation/tagfileobject.h"
#include "foundation/textmeasure.h"
#include "foundation/types.h"

class QPainter;

// The kinds of cells of every sheet grid and printout, by which grid styles index their cell styles.
TS_ENUM(TSGridBandKind, gbkIndicator, gbkItem, gbkPrimary, gbkSecondary, gbkCompare, gbkCustom)
TS_ENUM(TSGridRowKind, grkSectionHeader, grkSliceHeader, grkColumnHeader, grkPivot, grkTotals, grkTop, grkBottom)
TS_ENUM(TSGridCellBorderKind, gcbkLeft, gcbkTop, gcbkRight, gcbkBottom)
using TSGridCellBorderKinds = TSSet<TSGridCellBorderKind>;
TS_ENUM(TSGridCellStyleOption, gcsoAutoHorizontalAlignment, gcsoDrawGradient, gcsoShowEndEllipsis, gcsoTransparent)
using TSGridCellStyleOptions = TSSet<TSGridCellStyleOption>;

// A solid brush of one colour, shared.
struct TSGridBrush {
  QBrush Brush;
  TColor Color = 0;
  int Count = 0;
};

// A solid pen of one colour and width, shared.
struct TSGridPen {
  TColor Color = 0;
  QPen Pen;
  int Width = 1;
  int Count = 0;
};

// The four pens of a bordered cell, shared; freeing it gives its pens back.
struct TSGridCellBorder {
  std::array<TSGridPen*, 4> GridPens{};
  int PenWidth = 1;
  int Count = 0;
};

// A font measured once: its height, the widths of the characters 32 to 126, the
// ellipsis and, for italic fonts, the overhangs that widen every text.
class TSGridFont : public TSTextMeasurer {
 public:
  struct TSDrawTextParams {
    int LeftMargin = 0;
    int RightMargin = 0;
  };
  // What makes two fonts the same; the colour is not part of it.
  struct TSLogFont {
    QString FaceName;
    int PixelSize = 0;
    TFontStyles Style;
    bool operator==(const TSLogFont&) const = default;
  };

  explicit TSGridFont(const TSLogFont& ALogFont);
  int TextWidth(const QString& AText) const override;
  int FontHeight() const override { return FFontHeight; }
  int FontAscent() const { return FFontAscent; }
  int FontDescent() const { return FFontDescent; }

  int BestFitMargin = 0;
  std::array<int, 95> CharWidths{};
  int Count = 0;
  TSDrawTextParams DrawTextParams;
  quint16 EllipsisTextExtent = 0;
  QFont Font;
  TSLogFont LogFont;
  QSize PrinterExtentSize;
  bool UseDrawTextParams = false;

 private:
  int FFontHeight = 0;
  int FFontAscent = 0;
  int FFontDescent = 0;
};

class TSGridCellStyle;

// Paints the cells of one style on one kind of device.
class TSGridCellPainter {
 public:
  // First index: band adjustment applied, second: row adjustment applied.
  std::array<std::array<TSGridBrush*, 2>, 2> BackgroundGridBrushes{};
  bool CollapseBorders = false;
  quint8 DCBottomMargin = 0;
  quint8 DCLeftMargin = 0;
  quint8 DCRightMargin = 0;
  quint8 DCTopMargin = 0;
  // Present only for a gradient style; index 2 × row applied + band applied.
  std::array<TColor, 4> GradientFromColors{};
  std::array<TColor, 4> GradientToColors{};
  TSGridCellBorder* GridCellBorder = nullptr;  // shared; nullptr without borders
  const TSGridCellStyle* GridCellStyle = nullptr;
  TSGridFont* GridFont = nullptr;  // shared
  bool IsOnScreen = true;

  int GetBestFitMargin() const { return GridFont->BestFitMargin + DCLeftMargin + DCRightMargin; }
  int GetLineHeight() const { return GridFont->FontHeight() + DCTopMargin + DCBottomMargin; }
  int GetCollapseBordersOffset() const { return CollapseBorders && GridCellBorder ? GridCellBorder->PenWidth : 0; }

  // Background and borders of one cell; AClipRect, when given, is a part of the cell
  // left unpainted (the gradient ignores it).
  void PaintBackGround(QPainter& ADC, const QRect& ARect, const QRect* AClipRect, bool AApplyBandLightAdjustment,
                       bool AApplyRowLightAdjustment, bool ACollapseLeftBorder, bool ACollapseTopBorder) const;
  // A selected cell: filled with AColor, its borders drawn in ATextColor.
  void PaintSelection(QPainter& ADC, TColor AColor, TColor ATextColor, const QRect& ARect, bool ACollapseLeftBorder,
                      bool ACollapseTopBorder) const;
  // A text from the top of the rectangle, aligned as the style says, clipped to it.
  void PaintText(QPainter& ADC, const QRect& ARect, const QString& AText) const;
  // The width of the text (or of its widest word) plus the italic overhangs.
  int GetTextExtent(const QString& AText, bool AWrapText) const;

 private:
  friend class TSGridCellStyle;
  struct Edges {
    int Left, Top, Right, Bottom;  // right and bottom exclusive
  };
  void ComputeRects(const QRect& ARect, bool ACollapseLeft, bool ACollapseTop, Edges& AFill, Edges& ABorder) const;
  void PaintBorders(QPainter& ADC, const Edges& ABorder, const QColor* AColor) const;
};

// Sizes of the process-wide caches (for tests and diagnostics).
struct TSGridCacheSizes {
  int Brushes = 0;
  int Borders = 0;
  int Fonts = 0;
  int Pens = 0;
};
TSGridCacheSizes GridCacheSizes();

// Windows face names as documents store them, mapped to the metric-compatible fonts
// installed here; other names stay as they are.
QString MapFontFaceName(const QString& AFaceName);

class TSGridCellStyle : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSGridCellStyle, TSTagFileObject)

 public:
  TSGridCellStyle();
  ~TSGridCellStyle() override;

  TColor BackgroundColor = 0;
  std::array<TColor, 4> BorderColors{};
  TSGridCellBorderKinds BorderKinds;
  TSFontParams FontParams;
  TColor GradientFromColor = 0;
  TSGradientKind GradientKind = TSGradientKind::gkFromLeftToRight;
  TColor GradientToColor = 0;
  TSHorizontalAlignment HorizontalAlignment = TSHorizontalAlignment::haLeft;
  quint8 HorizontalMargin = 3;
  qint32 Id = 0;
  TSGridCellStyleOptions Options;
  TSVerticalAlignment VerticalAlignment = TSVerticalAlignment::vaTop;
  quint8 VerticalMargin = 3;

  // A cell style is known by its place in its grid style, not by a code or a description.
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  // Defaults of everything but the background and border colours; releases the painter.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

  TSGridCellPainter* Painter() const { return FPainter.get(); }
  // Makes the painter for a device. AResolution: device pixels per screen pixel;
  // AFontSizeAdjustment 0..6 (3 no change) or -1; light adjustments for
  // AdjustColorBrightness; ABorderWidth in screen pixels. Text is always antialiased.
  void AcquirePainter(double AResolution, int APixelsPerInch, int AFontSizeAdjustment, int ABandLightAdjustment,
                      int ARowLightAdjustment, int ABorderWidth, bool AIsOnScreen, bool AClearType,
                      bool ACollapseBorders);
  void ReleasePainter();

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  std::unique_ptr<TSGridCellPainter> FPainter;
};
