// The scaled page of the page-setup frame as plain geometry: where the sheet, its shadow,
// the header and footer bands, the print area and the body block lie in a preview area of
// a given size, which margin a click on the page governs, and the guide line of a margin.
// Rounding is to the nearest integer with halves to even.
#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>

#include "foundation/enumeration.h"

TS_ENUM(TSPrintAreaMargin, pamTop, pamBottom, pamHeader, pamFooter, pamLeft, pamRight)

struct TSPrintAreaLayoutInput {
  // The paper in its current orientation, in the margins' unit (millimetres).
  double PaperWidth = 210;
  double PaperHeight = 297;
  int DesktopWidth = 161;
  int DesktopHeight = 161;
  int HeaderMargin = 0;
  int TopMargin = 0;
  int LeftMargin = 0;
  int RightMargin = 0;
  int BottomMargin = 0;
  int FooterMargin = 0;
  bool CenterHorizontally = false;
  bool CenterVertically = false;
  // Pixel constants at 96 pixels per inch, scaled with the frame.
  int Border = 16;
  int ShadowOffset = 4;
  int MinBandHeight = 4;
};

struct TSPrintAreaLayout {
  double Scale = 0;
  // In the preview area's coordinates.
  QRect Sheet;
  QRect Shadow;
  // In the sheet's coordinates.
  QRect Header;
  QRect Footer;
  QRect PrintArea;
  QRect Body;
};

TSPrintAreaLayout LayoutPrintArea(const TSPrintAreaLayoutInput& AInput);

// The margin a click at (AX, AY) in the print area's own coordinates governs: the nearest
// side, split along the diagonals.
TSPrintAreaMargin PrintAreaMarginAt(int AX, int AY, int AWidth, int AHeight);
// The margin a click at APoint in the sheet's coordinates governs, whatever part it hits
// (the body passes its clicks to the print area).
TSPrintAreaMargin SheetMarginAt(const TSPrintAreaLayout& ALayout, QPoint APoint);
// The one-pixel guide line of a margin, in the preview area's coordinates, reaching
// ABorder pixels beyond the sheet on both sides.
QLine MarginGuideLine(const TSPrintAreaLayout& ALayout, TSPrintAreaMargin AMargin, int ABorder);
