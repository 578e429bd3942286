// The page-setup preview's geometry.
#include "dialogs/printarealayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// std::round would give 3 for the first and shift edges by a pixel.
int RoundEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace

TSPrintAreaLayout LayoutPrintArea(const TSPrintAreaLayoutInput& AInput) {
  TSPrintAreaLayout layout;
  // The early return prevents a division by zero below; the caller then gets Scale 0 and null
  // rectangles.
  if (AInput.PaperWidth <= 0 || AInput.PaperHeight <= 0) return layout;
  // The smaller ratio wins so that the whole sheet fits. With the default input, 145 / 297 = 0.488
  // beats 145 / 210 = 0.690, so the sheet is 103 by 145 pixels at (29, 8).
  const double s = std::min((AInput.DesktopHeight - AInput.Border) / AInput.PaperHeight,
                            (AInput.DesktopWidth - AInput.Border) / AInput.PaperWidth);
  layout.Scale = s;
  const int w = RoundEven(AInput.PaperWidth * s);
  const int h = RoundEven(AInput.PaperHeight * s);
  // A band is a tenth of the sheet's height, 14 pixels for 145, but does not shrink below
  // MinBandHeight on a small preview.
  const int b = std::max(AInput.MinBandHeight, h / 10);
  layout.Sheet = QRect(RoundEven((AInput.DesktopWidth - w) / 2.0), RoundEven((AInput.DesktopHeight - h) / 2.0), w, h);
  layout.Shadow = layout.Sheet.translated(AInput.ShadowOffset, AInput.ShadowOffset);
  const int l = RoundEven(AInput.LeftMargin * s);
  const int r = w - RoundEven(AInput.RightMargin * s);
  const int headerTop = RoundEven(AInput.HeaderMargin * s);
  layout.Header = QRect(l, headerTop, r - l, b);
  const int footerBottom = h - RoundEven(AInput.FooterMargin * s);
  layout.Footer = QRect(l, footerBottom - b, r - l, b);
  // The print area never crosses the middle of the sheet.
  const int top = std::min(h / 2, headerTop + b + RoundEven(AInput.TopMargin * s));
  // The top and bottom margins are counted from the inner edges of the bands, not from the paper's
  // edges. Since top stays at or above h / 2 and bottom at or below it, the height of the print
  // area cannot become negative.
  const int bottom = std::max(h / 2, footerBottom - b - RoundEven(AInput.BottomMargin * s));
  layout.PrintArea = QRect(l, top, r - l, bottom - top);
  const int bodyWidth = RoundEven(layout.PrintArea.width() / 1.5);
  const int bodyHeight = RoundEven(layout.PrintArea.height() / 1.5);
  int bodyLeft = l;
  int bodyTop = top;
  if (AInput.CenterHorizontally) bodyLeft += (layout.PrintArea.width() - bodyWidth) / 2;
  if (AInput.CenterVertically) bodyTop += (layout.PrintArea.height() - bodyHeight) / 2;
  layout.Body = QRect(bodyLeft, bodyTop, bodyWidth, bodyHeight);
  return layout;
}

TSPrintAreaMargin PrintAreaMarginAt(int AX, int AY, int AWidth, int AHeight) {
  // In an 80 by 60 area, (10, 20) is 10 from the left and 20 from the top, so it gives pamLeft.
  // Equal distances, as at (5, 5), go to the top or bottom margin.
  if (AY <= AHeight / 2) {
    if (AX > AWidth / 2) return AWidth - AX < AY ? TSPrintAreaMargin::pamRight : TSPrintAreaMargin::pamTop;
    return AX < AY ? TSPrintAreaMargin::pamLeft : TSPrintAreaMargin::pamTop;
  }
  if (AX > AWidth / 2)
    return AWidth - AX < AHeight - AY ? TSPrintAreaMargin::pamRight : TSPrintAreaMargin::pamBottom;
  return AX < AHeight - AY ? TSPrintAreaMargin::pamLeft : TSPrintAreaMargin::pamBottom;
}

TSPrintAreaMargin SheetMarginAt(const TSPrintAreaLayout& ALayout, QPoint APoint) {
  const QRect& area = ALayout.PrintArea;
  if (area.contains(APoint))
    return PrintAreaMarginAt(APoint.x() - area.x(), APoint.y() - area.y(), area.width(), area.height());
  if (ALayout.Header.contains(APoint)) return TSPrintAreaMargin::pamHeader;
  if (ALayout.Footer.contains(APoint)) return TSPrintAreaMargin::pamFooter;
  // The side strips are tested before the heights, so a corner of the sheet counts as left or
  // right. The tests below therefore only see points between the two side margins.
  if (APoint.x() <= area.x()) return TSPrintAreaMargin::pamLeft;
  if (APoint.x() >= area.x() + area.width()) return TSPrintAreaMargin::pamRight;
  if (APoint.y() <= ALayout.Header.y()) return TSPrintAreaMargin::pamHeader;
  if (APoint.y() <= area.y()) return TSPrintAreaMargin::pamTop;
  if (APoint.y() > ALayout.Footer.y()) return TSPrintAreaMargin::pamFooter;
  return TSPrintAreaMargin::pamBottom;
}

QLine MarginGuideLine(const TSPrintAreaLayout& ALayout, TSPrintAreaMargin AMargin, int ABorder) {
  const QRect& sheet = ALayout.Sheet;
  const auto horizontal = [&](int AY) {
    return QLine(sheet.x() - ABorder, sheet.y() + AY, sheet.x() + sheet.width() + ABorder, sheet.y() + AY);
  };
  const auto vertical = [&](int AX) {
    return QLine(sheet.x() + AX, sheet.y() - ABorder, sheet.x() + AX, sheet.y() + sheet.height() + ABorder);
  };
  switch (AMargin) {
    case TSPrintAreaMargin::pamTop: return horizontal(ALayout.PrintArea.y());
    // QRect::bottom() would be one pixel less than y + height, so the sum is used to put the line
    // on the edge itself.
    case TSPrintAreaMargin::pamBottom: return horizontal(ALayout.PrintArea.y() + ALayout.PrintArea.height());
    case TSPrintAreaMargin::pamHeader: return horizontal(ALayout.Header.y());
    case TSPrintAreaMargin::pamFooter: return horizontal(ALayout.Footer.y() + ALayout.Footer.height());
    case TSPrintAreaMargin::pamLeft: return vertical(ALayout.PrintArea.x());
    case TSPrintAreaMargin::pamRight: return vertical(ALayout.PrintArea.x() + ALayout.PrintArea.width());
  }
  return {};
}
