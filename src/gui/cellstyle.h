// STAND-IN, TO BE REPLACED: the least of the foundation's grid cell style and painter
// that the grid needs, until the foundation's own (gridcellstyle.h) lands. The names
// live in their own namespace so that the two can never meet at link time; the grid
// reaches them only through the using-declarations at the end of this file.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/fontparams.h"
#include "foundation/types.h"
#include "gui/gridrect.h"

class QPainter;

namespace ulmaro::gridstandin {

TS_ENUM(TSGridBandKind, gbkIndicator, gbkItem, gbkPrimary, gbkSecondary, gbkCompare, gbkCustom)
TS_ENUM(TSGridCellBorderKind, gcbkLeft, gcbkTop, gcbkRight, gcbkBottom)
using TSGridCellBorderKinds = TSSet<TSGridCellBorderKind>;
TS_ENUM(TSGridCellStyleOption, gcsoAutoHorizontalAlignment, gcsoDrawGradient, gcsoShowEndEllipsis,
        gcsoTransparent)
using TSGridCellStyleOptions = TSSet<TSGridCellStyleOption>;

// A stored colour (0x00BBGGRR) as a QColor.
QColor TColorToQColor(TColor AColor);

// The measured font of a painter.
struct TSGridFont {
  QFont Font;
  int FontHeight = 0;
  std::array<int, 95> CharWidths{};  // characters 32 to 126
  int EllipsisTextExtent = 0;
  struct {
    int Left = 0;
    int Right = 0;
  } DrawTextParams;  // overhangs of italic fonts, which widen texts
  bool UseDrawTextParams = false;
  int BestFitMargin = 0;
};

struct TSGridPen {
  QColor Color;
  int Width = 1;
};

struct TSGridCellBorder {
  int PenWidth = 1;
  std::array<TSGridPen, 4> GridPens;
};

class TSGridCellStyle;

// Paints one cell style on one device.
class TSGridCellPainter {
 public:
  quint8 DCLeftMargin = 0;
  quint8 DCTopMargin = 0;
  quint8 DCRightMargin = 0;
  quint8 DCBottomMargin = 0;
  bool CollapseBorders = false;
  TSGridFont* GridFont = nullptr;
  TSGridCellBorder* GridCellBorder = nullptr;  // nil without borders
  TSGridCellStyle* GridCellStyle = nullptr;

  int GetCollapseBordersOffset() const {
    return CollapseBorders && GridCellBorder ? GridCellBorder->PenWidth : 0;
  }
  int BestFitMargin() const { return GridFont->BestFitMargin + DCLeftMargin + DCRightMargin; }
  int LineHeight() const { return GridFont->FontHeight + DCTopMargin + DCBottomMargin; }

  void PaintBackGround(QPainter& ADC, const TRect& ARect, const TRect* AClipRect,
                       bool AApplyBandLightAdjustment, bool AApplyRowLightAdjustment,
                       bool ACollapseLeftBorder, bool ACollapseTopBorder) const;
  void PaintSelection(QPainter& ADC, const QColor& AColor, const QColor& ATextColor,
                      const TRect& ARect, bool ACollapseLeftBorder, bool ACollapseTopBorder) const;
  void PaintText(QPainter& ADC, const TRect& ARect, const QString& AText) const;
  int GetTextExtent(const QString& AText, bool AWrapText) const;

 private:
  friend class TSGridCellStyle;
  void BorderRects(const TRect& ARect, bool ACollapseLeft, bool ACollapseTop, TRect& AFill,
                   TRect& ABorder) const;
  void PaintBorders(QPainter& ADC, const TRect& ABorder, const QColor* AColor) const;
  std::array<QColor, 4> FBackgroundColors;  // index 2 * row + band
  std::unique_ptr<TSGridFont> FFont;
  std::unique_ptr<TSGridCellBorder> FBorder;
};

// The stored look of one kind of cell.
class TSGridCellStyle {
 public:
  TSGridCellStyle();
  ~TSGridCellStyle();

  QColor BackgroundColor = Qt::white;
  std::array<QColor, 4> BorderColors;
  TSGridCellBorderKinds BorderKinds;
  TSFontParams FontParams{3684408, QStringLiteral("Tahoma"), 8, {}};
  QColor GradientFromColor = Qt::white;
  TSGradientKind GradientKind = TSGradientKind::gkFromLeftToRight;
  QColor GradientToColor = Qt::white;
  TSHorizontalAlignment HorizontalAlignment = TSHorizontalAlignment::haLeft;
  quint8 HorizontalMargin = 3;
  TSGridCellStyleOptions Options{TSGridCellStyleOption::gcsoAutoHorizontalAlignment};
  TSVerticalAlignment VerticalAlignment = TSVerticalAlignment::vaTop;
  quint8 VerticalMargin = 3;

  TSGridCellPainter* Painter() const { return FPainter.get(); }
  void AcquirePainter(double AResolution, int APixelsPerInch, int AFontSizeAdjustment,
                      qint8 ABandLightAdjustment, qint8 ARowLightAdjustment, int ABorderWidth,
                      bool AIsOnScreen, bool AClearType, bool ACollapseBorders);
  void ReleasePainter() { FPainter.reset(); }

 private:
  std::unique_ptr<TSGridCellPainter> FPainter;
};

// The pixel width of a text in a font; with AWidestWord, of its widest blank-separated word.
int GetTextWidth(const QString& AText, bool AWidestWord, const QFont& AFont);

}  // namespace ulmaro::gridstandin

using ulmaro::gridstandin::GetTextWidth;
using ulmaro::gridstandin::TColorToQColor;
using ulmaro::gridstandin::TSGridBandKind;
using ulmaro::gridstandin::TSGridCellBorder;
using ulmaro::gridstandin::TSGridCellBorderKind;
using ulmaro::gridstandin::TSGridCellPainter;
using ulmaro::gridstandin::TSGridCellStyle;
using ulmaro::gridstandin::TSGridCellStyleOption;
using ulmaro::gridstandin::TSGridFont;
