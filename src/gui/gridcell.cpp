// Measuring, laying out and painting grid cells.
#include "gui/gridcell.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

#include "foundation/color.h"
#include "gui/glyphcache.h"
#include "gui/grid.h"
#include "gui/imagelist.h"

namespace {

// Measures, places and paints grid cells, with text helpers at the top that wrap, measure, shorten
// and draw alpha-numeric text. Measuring comes first: CalcContentHeight finds the content height
// and, in text cells, the hot size. CalcCellRects then turns the sector's paint rectangle into the
// paint, content and hot rectangles, and the paint methods only read these, so text, images and
// alignment must be in place before the first measure. Derived cells call the inherited
// CalcCellRects first and refine its result. A cell without a style or painter has no font or
// margins, which is why the painter is tested before use.
const QChar Ellipsis(0x2026);

// The lines of a text laid out in a width: line breaks of the text always start a new
// line; with a word break, words that do not fit move to the next line (a word wider
// than the width stands alone on its line). Widths are the font's own, which place the
// glyphs of a plain text and give a cell its extent: a shaped measure can be a few pixels
// wider, and would cut a text that has its room.
std::vector<QString> TextLines(const QString& AText, const TSGridFont& AFont, int AWidth, bool AWordBreak) {
  std::vector<QString> lines;
  // Splitting an empty text still gives one empty paragraph, so the result holds at least one line
  // and callers may index or resize it without a test for empty.
  for (const QString& paragraph : AText.split(QLatin1Char('\n'))) {
    if (!AWordBreak) {
      lines.push_back(paragraph);
      continue;
    }
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // The test for an empty line lets a word wider than AWidth start a line instead of pushing
      // an empty one before it. With width 50, words of 20 and a space of 5, "aa bb" takes 45 and
      // stays together; adding "cc" gives 70, so "aa bb" is stored and "cc" starts the next line.
      if (!line.isEmpty() && AFont.TextWidth(candidate) > AWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The size a text needs in a width, as the calculate-rectangle mode of text drawing answers.
QSize MeasureText(const QString& AText, const TSGridFont& AFont, int AWidth, int AFlags) {
  const auto lines = TextLines(AText, AFont, AWidth, AFlags & tfWordBreak);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, AFont.TextWidth(line));
  if (AFont.UseDrawTextParams) width += AFont.DrawTextParams.LeftMargin + AFont.DrawTextParams.RightMargin;
  // The height counts every line, without a limit; CalcTextContentHeight caps it, while
  // GetHintText needs the full value to notice a cut text.
  return {width, static_cast<int>(lines.size()) * AFont.FontHeight()};
}

// The longest beginning of a line that fits AWidth with "…" after it, measured as the line
// is drawn (the font's cached widths): the whole-text measure of the font's metrics is often
// narrower, and would keep a line whole that the drawing then cuts without "…".
QString ElideCellLine(const TSGridFont& AFont, const QString& ALine, int AWidth) {
  // Binary search over the prefix length: a prefix of length low is known to fit (or is empty),
  // and one longer than high is known not to. This relies on the width growing with the length. If
  // even the ellipsis has no room, low stays 0 and "…" is returned alone.
  const int room = AWidth - AFont.EllipsisTextExtent;
  qsizetype low = 0;
  qsizetype high = ALine.size();
  while (low < high) {
    // Rounding up keeps the loop moving: with low 3 and high 4 the middle is 4, so either low
    // rises or high falls. Rounding down would give 3 again and never end.
    const qsizetype middle = (low + high + 1) / 2;
    if (AFont.TextWidth(ALine.left(middle)) <= room) low = middle;
    else high = middle - 1;
  }
  return ALine.left(low).trimmed() + Ellipsis;
}

// Draws a text into a rectangle with the cell's text flags; lines that do not fit are cut,
// and with the ellipsis flag the last line shown ends with "…".
void DrawCellText(QPainter& APainter, const TRect& ARect, const QString& AText,
                  const TSGridFont& AFont, int AFlags) {
  TRect r = ARect;
  if (AFont.UseDrawTextParams) {
    r.Left += AFont.DrawTextParams.LeftMargin;
    r.Right -= AFont.DrawTextParams.RightMargin;
  }
  const QFontMetrics fm(AFont.Font);
  auto lines = TextLines(AText, AFont, r.Width(), AFlags & tfWordBreak);
  // At least one line is shown, even in a rectangle lower than the font. A height of 40 with a
  // font height of 15 gives 2 lines; the inner maximum keeps a zero font height from dividing by
  // zero.
  const int fits = std::max(1, ARect.Height() / std::max(1, AFont.FontHeight()));
  if (static_cast<int>(lines.size()) > fits) {
    if (AFlags & tfEndEllipsis) {
      // The lines that do not fit are joined to the last one shown, so that shortening can fill
      // its whole width rather than stop at the old word break.
      QString rest = lines[static_cast<std::size_t>(fits - 1)];
      for (std::size_t i = static_cast<std::size_t>(fits); i < lines.size(); ++i)
        rest += QLatin1Char(' ') + lines[i];
      lines.resize(static_cast<std::size_t>(fits));
      lines.back() = rest + Ellipsis;  // elided below
    } else {
      lines.resize(static_cast<std::size_t>(fits));
    }
  }
  APainter.save();
  // Intersecting keeps a clip the caller has already set; replacing it would let the text paint
  // outside that area.
  APainter.setClipRect(ARect.ToQRect(), Qt::IntersectClip);
  APainter.setFont(AFont.Font);
  int y = r.Top;
  for (QString line : lines) {
    // The "…" added for hidden lines is taken off before shortening, since ElideCellLine adds its
    // own and the line would otherwise risk ending in two. A joined line that fits with its "…" is
    // drawn as it is.
    if ((AFlags & tfEndEllipsis) && AFont.TextWidth(line) > r.Width())
      line = ElideCellLine(AFont, line.endsWith(Ellipsis) ? line.chopped(1) : line, r.Width());
    // Measured after shortening, because centring and right alignment need the width of what is
    // really drawn.
    const int w = AFont.TextWidth(line);
    int x = r.Left;
    if (AFlags & tfCenter) x = r.Left + (r.Width() - w) / 2;
    else if (AFlags & tfRight) x = r.Right - w;
    // The text is placed by its baseline, hence the ascent added to the line's top. A line that
    // DrawAsciiText declines goes to Qt's own text drawing.
    if (!DrawAsciiText(APainter, AFont, x, y + fm.ascent(), line)) APainter.drawText(x, y + fm.ascent(), line);
    y += AFont.FontHeight();
  }
  APainter.restore();
}

// In the default rounding mode a tie goes to the even neighbour: 6.5 gives 6 and 7.5 gives 8.
int RoundCellHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace

// ---------------------------------------------------------------------------- TSGridCell

TSGridCell::TSGridCell(TSGridSector* AGridSector, TSGridCellStyle* AGridCellStyle)
    : TSGridItem(AGridSector->Grid()),
      GridCellStyle(AGridCellStyle ? AGridCellStyle : AGridSector->GridCellStyle),
      GridSector(AGridSector) {}

void TSGridCell::Setup(int ALeft, int AWidth, int ALeftPosition, int ATopPosition) {
  // The sector remembers the highest cell line in use, whatever order its cells are created in.
  GridSector->LastTopPosition = std::max(GridSector->LastTopPosition, ATopPosition);
  Left = ALeft;
  LeftPosition = ALeftPosition;
  TopPosition = ATopPosition;
  FWidth = AWidth;
  // The margin starts as the painter's left margin alone; AddImage computes it anew once pictures
  // stand before the text.
  if (TSGridCellPainter* painter = Painter()) FContentMargin = painter->DCLeftMargin;
  if (GridCellStyle) {
    // DefaultHorizontalAlignment is virtual, so this runs from Create after construction: a
    // numeric cell gets its right alignment here, whereas a call from the base constructor would
    // reach only the base version.
    FHorizontalAlignment =
        GridCellStyle->Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment)
            ? DefaultHorizontalAlignment()
            : GridCellStyle->HorizontalAlignment;
    VerticalAlignment = GridCellStyle->VerticalAlignment;
  }
}

// Null when the cell has no style.
TSGridCellPainter* TSGridCell::Painter() const {
  return GridCellStyle ? GridCellStyle->Painter() : nullptr;
}

TSGridRow* TSGridCell::GridRow() const { return GridSector->GridRow(); }
TSGridBand* TSGridCell::GridBand() const { return GridSector->GridBand(); }
QPainter& TSGridCell::Canvas() const { return FGrid->Canvas(); }

// Measures on first use: -1 means not measured yet. The value is then kept, and SetText and
// AddImage do not reset it, so a later change needs a new CalcContentHeight.
int TSGridCell::ContentHeight() {
  if (FContentHeight == -1) CalcContentHeight();
  return FContentHeight;
}

void TSGridCell::CalcHeight() {
  const TSGridCellPainter* p = Painter();
  FHeight = (p ? p->DCTopMargin + p->DCBottomMargin : 0) + ContentHeight();
}

// Both must agree: the cell through its option and the row set through its own rule.
bool TSGridCell::GetCanMark() const {
  return Options.Contains(TSGridCellOption::gcoCanMark) && GridRow()->GridRowSet()->CanMark();
}

bool TSGridCell::CanAccept(TSGridCell* ASourceGridCell) const {
  Q_UNUSED(ASourceGridCell);
  return Options.Contains(TSGridCellOption::gcoCanAccept) || CanMove();
}

void TSGridCell::SetHorizontalAlignment(TSHorizontalAlignment AValue) {
  if (GridCellStyle &&
      GridCellStyle->Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment))
    FHorizontalAlignment = AValue;
}

// FContentRect must be set before this call, as left and right are clamped to it; top and bottom
// are taken as given.
void TSGridCell::SetHotRect(const TRect& AValue) {
  TRect r = AValue;
  r.Left = std::max(r.Left, FContentRect.Left);
  r.Right = std::min(r.Right, FContentRect.Right);
  // Only a scrollable band can slide under the fixed ones, so only there is their area cut out.
  // The state records whether the cut changed anything, which IsHotRectFullyVisible reads later.
  TRect visible = r;
  if (GridBand()->States.Contains(TSGridLayerState::glsScrollable))
    visible = SubtractRect(r, FGrid->FixedRect());
  States.Set(TSGridCellState::gcsHotRectVisible, visible == r);
  FHotRect = visible;
}

// The cell's bounds are relative to its sector, so they are shifted by the sector's painted
// position. A bottom anchor stretches the cell to the end of the row; otherwise it fills at least
// its own cell line. A cell 18 high on a line of 24 grows to 24, while a taller one keeps its
// height.
void TSGridCell::CalcCellRects() {
  const TRect& sector = GridSector->PaintRect();
  TRect r = BoundsRect().Offset(sector.Left, sector.Top);
  if (FAnchors.Contains(TAnchorKind::akBottom)) {
    r.Bottom = GridRow()->PaintRect().Bottom;
  } else if (TopPosition >= 0 && TopPosition < static_cast<int>(GridSector->Heights().size())) {
    const int lineHeight = GridSector->Heights()[static_cast<std::size_t>(TopPosition)];
    if (r.Height() < lineHeight) r.Bottom = r.Top + lineHeight;
  }
  if (FAnchors.Contains(TAnchorKind::akRight)) r.Right = sector.Right;
  FPaintRect = r;
}

void TSGridCell::CalcPaintRect() {
  CalcCellRects();
  // A cell that starts at or beyond the control's right edge is marked hidden and adds nothing to
  // the sector's rectangles; both paint methods skip it by that mark.
  if (FPaintRect.Left >= FGrid->width()) {
    States.Include(TSGridCellState::gcsHidden);
    return;
  }
  GridSector->IncludeCellRects(FPaintRect, FVisibleRect);
}

void TSGridCell::PaintCellBackground(bool ASelected) {
  if (States.Contains(TSGridCellState::gcsHidden) || FPaintRect.Left >= FGrid->VisibleRect().Right)
    return;
  PaintBackground(ASelected);
}

// The order gives the layering: the arrow lies over the text, the veil over both, and the focus
// frame comes last so that nothing dims it. The frame is drawn one pixel inside the cell.
void TSGridCell::PaintCell(bool ASelected) {
  if (States.Contains(TSGridCellState::gcsHidden) || FPaintRect.Left >= FGrid->VisibleRect().Right)
    return;
  PaintContent(ASelected);
  if (SortOrder != TSSortOrder::soNone) PaintSortArrow();
  if (States.Contains(TSGridCellState::gcsDragging)) PaintDraggingVeil();
  if (States.Contains(TSGridCellState::gcsContext) && (FGrid->ShowContextFocus() || FGrid->ContextFocusByKeys())) {
    FGrid->DrawFocusRect(FPaintRect.Inflated(-1, -1));
  }
}

void TSGridCell::PaintSortArrow() {
  // The arrow needs 11 pixels and each rank square 5 more, so SortIndex 2 takes 21. A narrower
  // cell limits the box to its own width.
  const int len = std::min(SortIndex * 5 + 11, FPaintRect.Width());
  if (len <= 0) return;
  // The arrow takes the right end for left-aligned content and the left end otherwise, which keeps
  // it away from where a left- or right-aligned text starts.
  const bool rightEnd = FHorizontalAlignment == TSHorizontalAlignment::haLeft;
  const int boxLeft = rightEnd ? FPaintRect.Right - len : FPaintRect.Left;
  const int boxTop = FPaintRect.Top;
  QPainter& canvas = Canvas();
  canvas.save();
  canvas.setClipRect(QRect(boxLeft, boxTop, len, 8), Qt::IntersectClip);
  // The arrow is blended over what lies under it, so that it never hides a text fully.
  canvas.setOpacity(160.0 / 255.0);
  const TColor color = FGrid->SheetColor(TSSheetStyleColor::sscSortArrow);
  const bool ascending = SortOrder == TSSortOrder::soAscending;
  const int x0 = rightEnd ? len - 10 : 1;
  int y = ascending ? 6 : 2;
  // Five one-pixel rows, 9, 7, 5, 3 and 1 wide, form the triangle. Ascending starts at row 6 and
  // climbs to 2, so it points up; descending runs from 2 to 6 and points down.
  for (int i = 0; i < 5; ++i) {
    const int n = 9 - 2 * i;
    canvas.fillRect(boxLeft + x0 + i, boxTop + y, n, 1, ColorToQColor(color));
    y += ascending ? -1 : 1;
  }
  if (SortIndex > 0) {
    const bool descending = SortOrder == TSSortOrder::soDescending;
    // The squares run away from the arrow, 5 pixels apart, and start 2 pixels further off when
    // descending. At the right end with SortIndex 2, ascending, the arrow covers 11 to 19, x
    // starts at 13 and the squares are centred on 8 and 3. At the left end the arrow covers 1 to 9
    // and the centres are 11 and 16.
    int x = x0 + 5;
    if (!rightEnd) x += descending ? 2 : 0;
    else x -= (descending ? 2 : 0) + 3;
    const int step = rightEnd ? -5 : 5;
    for (int rank = 0; rank < SortIndex; ++rank) {
      x += step;
      // Reached when a narrow cell has shortened the box: ranks without room are left out.
      if (x < 0 || x >= len) break;
      canvas.fillRect(boxLeft + x - 1, boxTop + 3 - 1, 3, 3, ColorToQColor(color));
    }
  }
  canvas.restore();
}

void TSGridCell::PaintDraggingVeil() {
  QPainter& canvas = Canvas();
  // Saving and restoring keeps the lowered opacity from reaching whatever is painted next.
  canvas.save();
  canvas.setOpacity(120.0 / 255.0);
  canvas.fillRect(FPaintRect.ToQRect(), ColorToQColor(FGrid->SheetColor(TSSheetStyleColor::sscSelection)));
  canvas.restore();
}

// ------------------------------------------------------------------ background and opaque

void TSBackGroundGridCell::CalcCellRects() {
  TSGridCell::CalcCellRects();
  // The whole paint rectangle counts as visible here, without the cut to the sector's visible part
  // that opaque cells make.
  FVisibleRect = FPaintRect;
}

void TSBackGroundGridCell::PaintBackground(bool ASelected) {
  Q_UNUSED(ASelected);
  Canvas().fillRect(FPaintRect.ToQRect(), ColorToQColor(FGrid->Color()));
}

void TSOpaqueGridCell::CalcCellRects() {
  TSGridCell::CalcCellRects();
  FVisibleRect = FPaintRect.Intersected(GridSector->VisibleRect());
}

void TSOpaqueGridCell::PaintBackground(bool ASelected) {
  TSGridCellPainter* painter = Painter();
  if (!painter) return;
  // A cell that does not touch the control's left or top edge asks the painter to collapse its
  // border on that side.
  const bool collapseLeft = FPaintRect.Left > 0;
  const bool collapseTop = FPaintRect.Top > 0;
  // The selection replaces the normal background altogether, so light adjustments and transparency
  // play no part in a selected cell.
  if (ASelected) {
    painter->PaintSelection(Canvas(), FGrid->SheetColor(TSSheetStyleColor::sscSelection),
                            FGrid->SheetColor(TSSheetStyleColor::sscSelectionText), FPaintRect.ToQRect(),
                            collapseLeft, collapseTop);
    return;
  }
  // The control's colour goes down first, to lie under what a transparent style paints. The style
  // needs no null test, since a painter was found through it.
  if (GridCellStyle->Options.Contains(TSGridCellStyleOption::gcsoTransparent))
    Canvas().fillRect(FPaintRect.ToQRect(), ColorToQColor(FGrid->Color()));
  painter->PaintBackGround(Canvas(), FPaintRect.ToQRect(), nullptr, GridBand()->ApplyLightAdjustment,
                           GridRow()->ApplyLightAdjustment, collapseLeft, collapseTop);
}

// -------------------------------------------------------------------------- check boxes

TSCheckBoxGridCell::TSCheckBoxGridCell(TSGridSector* AGridSector, TSGridCellStyle* AGridCellStyle)
    : TSOpaqueGridCell(AGridSector, AGridCellStyle) {
  // The row keeps one pointer to its check box cell, so a second such cell in the same row would
  // take the first one's place.
  AGridSector->GridRow()->CheckBoxGridCell = this;
  Options = {TSGridCellOption::gcoTrackContent};
}

// The checked state is held twice, in the cell for painting and in the row's states; changing it
// only here keeps both alike.
void TSCheckBoxGridCell::SetChecked(bool AValue) {
  FChecked = AValue;
  GridRow()->States.Set(TSGridLayerState::glsChecked, AValue);
}

void TSCheckBoxGridCell::CalcContentHeight() { FContentHeight = FGrid->CheckBoxSize; }

void TSCheckBoxGridCell::CalcCellRects() {
  TSOpaqueGridCell::CalcCellRects();
  const int size = FGrid->CheckBoxSize;
  // Centres the box in the cell: edges 10 and 41 with a size of 13 give (51 - 13) / 2 = 19, so it
  // spans 19 to 32.
  const int left = (FPaintRect.Left + FPaintRect.Right - size) / 2;
  const int top = (FPaintRect.Top + FPaintRect.Bottom - size) / 2;
  FContentRect = {left, top, left + size, top + size};
  // Must follow the assignment of FContentRect, against which the hot rectangle is clamped.
  SetHotRect(FContentRect);
}

void TSCheckBoxGridCell::PaintContent(bool ASelected) {
  Q_UNUSED(ASelected);
  QStyleOptionButton option;
  option.initFrom(FGrid);
  option.rect = FContentRect.ToQRect();
  option.state = QStyle::State_Enabled | (FChecked ? QStyle::State_On : QStyle::State_Off);
  // Pressed wins over hot, so a box held down under the mouse looks sunken.
  if (States.Contains(TSGridCellState::gcsContentPressed)) option.state |= QStyle::State_Sunken;
  else if (States.Contains(TSGridCellState::gcsContentHot)) option.state |= QStyle::State_MouseOver;
  FGrid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &Canvas(), FGrid);
}

// -------------------------------------------------------------------------------- texts

void TSTextGridCell::SetText(const QString& AText) {
  FText = AText;
  FTextExtent = 0;
  const TSGridCellPainter* painter = Painter();
  // Without a painter there is no font to measure with, and the extent stays 0.
  if (!painter) return;
  const TSGridFont& font = *painter->GridFont;
  bool ascii = true;
  int sum = 0;
  for (const QChar c : AText) {
    const char16_t u = c.unicode();
    // The width table starts at the space, so "A" (65) is found at index 33. Any character outside
    // 32 to 126, a line break included, ends the sum, and the whole text is measured instead.
    if (u < 32 || u > 126) {
      ascii = false;
      break;
    }
    sum += font.CharWidths[u - 32];
  }
  FTextExtent = ascii ? sum : GetTextWidth(AText, false, font);
  // The extent includes the font's side margins, except for an empty text, which stays at 0.
  // TSNumericTextGridCell::PaintContent takes them off again.
  if (FTextExtent > 0) FTextExtent += font.DrawTextParams.LeftMargin + font.DrawTextParams.RightMargin;
}

void TSTextGridCell::CalcWidth() {
  const TSGridCellPainter* painter = Painter();
  // FContentMargin already holds the left margin and the room for any pictures.
  FWidth = FContentMargin + FTextExtent + (painter ? painter->DCRightMargin : 0);
}

void TSTextGridCell::CalcCellRects() {
  TSOpaqueGridCell::CalcCellRects();
  const TSGridCellPainter* painter = Painter();
  TRect c = FPaintRect;
  c.Left += FContentMargin;
  if (painter) {
    c.Top += painter->DCTopMargin;
    c.Right -= painter->DCRightMargin;
    c.Bottom -= painter->DCBottomMargin;
  }
  // ContentHeight may measure here for the first time and thereby set FHotWidth and FHotHeight, so
  // it must come before the hot rectangle below. The content rectangle is then moved as a whole:
  // with a height of 30 and content of 14, centring shifts it down by 8 and bottom alignment by
  // 16.
  const int spare = c.Height() - ContentHeight();
  if (VerticalAlignment == TSVerticalAlignment::vaCenter) c = c.Offset(0, spare / 2);
  else if (VerticalAlignment == TSVerticalAlignment::vaBottom) c = c.Offset(0, spare);
  FContentRect = c;
  // The hot rectangle is as wide as the measured text, not the cell, and follows the text's
  // alignment.
  int x = c.Left;
  if (FHorizontalAlignment == TSHorizontalAlignment::haCenter)
    x = static_cast<int>((c.Left + c.Right) / 2.0 - FHotWidth / 2.0);
  else if (FHorizontalAlignment == TSHorizontalAlignment::haRight)
    x = c.Right - FHotWidth;
  SetHotRect({x, c.Top, x + FHotWidth, c.Top + FHotHeight});
}

// Two separate cuts are tested: by the fixed bands, noted by SetHotRect, and by the edge of the
// grid's visible area.
bool TSTextGridCell::IsHotRectFullyVisible() const {
  return States.Contains(TSGridCellState::gcsHotRectVisible) &&
         FHotRect.Intersected(FGrid->VisibleRect()) == FHotRect;
}

// The first match wins: hot tracked content, selection, mark colours, description colour, then the
// style's font colour, with black for a cell without a style.
QColor TSTextGridCell::TextColor(bool ASelected) const {
  using enum TSSheetStyleColor;
  if (Options.Contains(TSGridCellOption::gcoTrackContent) &&
      States.Contains(TSGridCellState::gcsContentHot))
    return ColorToQColor(FGrid->SheetColor(sscHotText));
  if (ASelected) return ColorToQColor(FGrid->SheetColor(sscSelectionText));
  if (FGrid->UseMarkTextColors() && CanMark())
    return ColorToQColor(FGrid->SheetColor(
        GridRow()->States.Contains(TSGridLayerState::glsMarked) ? sscMarkedText : sscNotMarkedText));
  if (Options.Contains(TSGridCellOption::gcoUseDescriptionTextColor))
    return ColorToQColor(FGrid->SheetColor(sscDescriptionText));
  return GridCellStyle ? ColorToQColor(GridCellStyle->FontParams.Color) : QColor(Qt::black);
}

// ------------------------------------------------------------------------------ numbers

void TSNumericTextGridCell::CalcContentHeight() {
  // A number takes one line, and its hot width is the full extent, margins included.
  const TSGridCellPainter* painter = Painter();
  FContentHeight = painter ? painter->GridFont->FontHeight() : 0;
  FHotWidth = TextExtent();
  FHotHeight = FContentHeight;
}

void TSNumericTextGridCell::CalcCellRects() {
  TSTextGridCell::CalcCellRects();
  const TSGridCellPainter* painter = Painter();
  const int extent = TextExtent();
  // A number cut by the fixed bands would read as another amount ("34.567" of "1.234.567"),
  // so a text that would start under them shows ellipses, like one wider than its cell; its
  // hint gives it whole. A number wholly right of the fixed bands is drawn.
  const bool startsUnderFixed = GridBand()->States.Contains(TSGridLayerState::glsScrollable) &&
                                FContentRect.Right - extent - 1 < FGrid->FixedRect().Right;
  if (painter && (startsUnderFixed || extent >= FContentRect.Width())) {
    const int ellipsis = std::max(1, static_cast<int>(painter->GridFont->EllipsisTextExtent));
    // The number of ellipses comes close to the number's own width: an extent of 65 with ellipses
    // of 10 gives 6. The hot rectangle then shrinks to those 60 pixels, counted from its right
    // edge.
    const int n = RoundCellHalfEven(static_cast<double>(extent) / ellipsis);
    FPaintText = QString(n, Ellipsis);
    FHotRect.Left = std::max(FHotRect.Left, FHotRect.Right - n * ellipsis);
  } else {
    FPaintText = Text();
  }
}

QString TSNumericTextGridCell::GetHintText() {
  // No hint is needed when the number itself, not its ellipses, was painted and nothing covers it.
  if (IsHotRectFullyVisible() && FPaintText == Text()) return {};
  return Text();
}

void TSNumericTextGridCell::PaintContent(bool ASelected) {
  const TSGridCellPainter* painter = Painter();
  if (Text().isEmpty() || !painter) return;
  const TSGridFont& font = *painter->GridFont;
  QPainter& canvas = Canvas();
  // Grids paint thousands of numbers: the width is known from the extent, and only a
  // text wider than its content needs a clip.
  const int margins = font.DrawTextParams.LeftMargin + font.DrawTextParams.RightMargin;
  // Both widths come from values already known, without measuring again. They must match what is
  // drawn, since alignment and the clip test rest on them.
  const int w = FPaintText == Text() ? TextExtent() - margins
                                     : static_cast<int>(FPaintText.size()) * font.EllipsisTextExtent;
  int x = FContentRect.Left + font.DrawTextParams.LeftMargin;
  if (FHorizontalAlignment == TSHorizontalAlignment::haCenter)
    x = (FContentRect.Left + FContentRect.Right) / 2 - w / 2;
  else if (FHorizontalAlignment == TSHorizontalAlignment::haRight)
    x = FContentRect.Right - font.DrawTextParams.RightMargin - w;
  const bool clip = x < FContentRect.Left || x + w > FContentRect.Right;
  if (clip) {
    canvas.save();
    canvas.setClipRect(FContentRect.ToQRect(), Qt::IntersectClip);
  }
  // Font and pen are set only when they differ and, without a clip, stay on the canvas, so a run
  // of like numbers sets them once.
  if (canvas.font() != font.Font) canvas.setFont(font.Font);
  const QColor color = TextColor(ASelected);
  if (canvas.pen().color() != color || canvas.pen().style() != Qt::SolidLine) canvas.setPen(color);
  const int baseline = FContentRect.Top + QFontMetrics(font.Font).ascent();
  if (!DrawAsciiText(canvas, font, x, baseline, FPaintText)) canvas.drawText(x, baseline, FPaintText);
  if (clip) canvas.restore();
}

// ------------------------------------------------------------------------- alpha texts

int TSAlphaNumericTextGridCell::GetTextLineHeight() const {
  const TSGridCellPainter* painter = Painter();
  return painter ? painter->GridFont->FontHeight() : 0;
}

int TSAlphaNumericTextGridCell::GetMaxLinesCount() const { return FGrid->MaxCellLinesCount; }

void TSAlphaNumericTextGridCell::CalcContentHeight() { CalcTextContentHeight(GetTextLineHeight(), false); }

// Measures the text and stores the flags that PaintTextContent and GetHintText use later, so that
// all three wrap alike. The alignment must therefore be final before this call.
void TSAlphaNumericTextGridCell::CalcTextContentHeight(int AStartHeight, bool AImageFloor) {
  const TSGridCellPainter* painter = Painter();
  FHotWidth = 0;
  if (!painter) {
    FContentHeight = 0;
    FHotHeight = 0;
    return;
  }
  const TSGridFont& font = *painter->GridFont;
  int flags = 0;
  if (FHorizontalAlignment == TSHorizontalAlignment::haCenter) flags |= tfCenter;
  else if (FHorizontalAlignment == TSHorizontalAlignment::haRight) flags |= tfRight;
  if (GridCellStyle->Options.Contains(TSGridCellStyleOption::gcsoShowEndEllipsis)) flags |= tfEndEllipsis;
  // Without the multi-line option the height is capped at one font line, even if the text has line
  // breaks of its own.
  int lineLimit = 1;
  if (Options.Contains(TSGridCellOption::gcoMultiLineText)) {
    flags |= tfWordBreak;
    lineLimit = std::max(1, GetMaxLinesCount());
  }
  FTextFlags = flags;
  if (Text().isEmpty()) {
    FContentHeight = AStartHeight;
  } else {
    // A right-anchored cell reaches to the end of its band, so its room is counted from there: a
    // band 300 wide and a cell starting at 40 leave 260.
    const int available = FAnchors.Contains(TAnchorKind::akRight)
                              ? GridBand()->BoundsRect().Width() - FBoundsRect.Left
                              : Width();
    const QSize needed =
        MeasureText(Text(), font, available - FContentMargin - painter->DCRightMargin, flags);
    // The start height is a floor, but the line limit has the last word: five lines of 15 need 75,
    // and a limit of 3 cuts that to 45.
    FContentHeight = std::min(std::max(AStartHeight, needed.height()), font.FontHeight() * lineLimit);
    FHotWidth = std::min(available, needed.width());
  }
  // Applied after the line limit, which could otherwise push the cell below the height of its
  // picture: a font line of 15 with a picture of 16 gives 16.
  if (AImageFloor) FContentHeight = std::max(FContentHeight, FGrid->ImageSize());
  FHotHeight = FContentHeight;
}

// The hint appears when the text is partly covered, when it wraps to more lines than the content
// rectangle holds, or when it is wider than that rectangle.
QString TSAlphaNumericTextGridCell::GetHintText() {
  if (Text().isEmpty()) return {};
  if (!IsHotRectFullyVisible()) return Text();
  const TSGridCellPainter* painter = Painter();
  if (!painter) return {};
  const TSGridFont& font = *painter->GridFont;
  const QSize needed = MeasureText(Text(), font, FContentRect.Width(), FTextFlags);
  if (needed.height() > FContentRect.Height()) return Text();
  const bool multiLine = Options.Contains(TSGridCellOption::gcoMultiLineText);
  if (GetTextWidth(Text(), multiLine, font) > FContentRect.Width()) return Text();
  return {};
}

void TSAlphaNumericTextGridCell::PaintContent(bool ASelected) { PaintTextContent(ASelected); }

void TSAlphaNumericTextGridCell::PaintTextContent(bool ASelected) {
  const TSGridCellPainter* painter = Painter();
  if (Text().isEmpty() || !painter) return;
  QPainter& canvas = Canvas();
  // DrawCellText sets the font but no colour, so the pen has to be ready before the call.
  canvas.setPen(TextColor(ASelected));
  DrawCellText(canvas, FContentRect, Text(), *painter->GridFont, FTextFlags);
}

// ------------------------------------------------------------------------- image texts

void TSImageTextGridCell::AddImage(int AImageIndex, bool AGhosted, int AImageTag,
                                   const QString& AExternalLinkURL) {
  FGridCellImages.push_back({AExternalLinkURL, AGhosted, AImageIndex, AImageTag, {}});
  const TSGridCellPainter* painter = Painter();
  // Computed from the full list each time rather than added to, so repeated calls do not count a
  // picture twice.
  FContentMargin = (painter ? painter->DCLeftMargin : 0) + ImagesExtent();
}

int TSImageTextGridCell::ImagesExtent() const {
  if (FGridCellImages.empty()) return 0;
  // Two pictures of 16 with a padding of 2 and an image margin of 4 take 2 * 18 + 4 = 40 pixels.
  return static_cast<int>(FGridCellImages.size()) * (FGrid->ImageSize() + FGrid->ImagePadding) +
         FGrid->ImageMargin;
}

QString TSImageTextGridCell::ExternalLinkURL() const {
  // The first picture with the link tag decides; without one the answer is empty.
  for (const auto& image : FGridCellImages)
    if (image.ImageTag == ExternalLinkImageTag) return image.ExternalLinkURL;
  return {};
}

int TSImageTextGridCell::GetTextLineHeight() const {
  const int h = TSAlphaNumericTextGridCell::GetTextLineHeight();
  return FGridCellImages.empty() ? h : std::max(h, FGrid->ImageSize());
}

void TSImageTextGridCell::CalcContentHeight() {
  const TSGridCellPainter* painter = Painter();
  // The bare font height is passed as the start, and the picture's height goes in through the
  // floor flag, where the line limit cannot cut it.
  CalcTextContentHeight(painter ? painter->GridFont->FontHeight() : 0, !FGridCellImages.empty());
}

void TSImageTextGridCell::CalcCellRects() {
  TSAlphaNumericTextGridCell::CalcCellRects();
  if (FGridCellImages.empty()) return;
  const TSGridCellPainter* painter = Painter();
  const int size = FGrid->ImageSize();
  const int top = painter ? painter->DCTopMargin : 0;
  const int bottom = painter ? painter->DCBottomMargin : 0;
  TRect square{FPaintRect.Left + (painter ? painter->DCLeftMargin : 0), FPaintRect.Top + top, 0, 0};
  square.Right = square.Left + size;
  square.Bottom = square.Top + size;
  const int spare = FPaintRect.Height() - size - top - bottom;
  const bool multiLine = Options.Contains(TSGridCellOption::gcoMultiLineText);
  // A single-line cell centres its pictures whatever its vertical alignment. With a height of 30,
  // margins of 2 and 2 and a size of 16, the spare 10 moves them down by 5.
  if (!multiLine || VerticalAlignment == TSVerticalAlignment::vaCenter)
    square = square.Offset(0, spare / 2);
  else if (VerticalAlignment == TSVerticalAlignment::vaBottom)
    square = square.Offset(0, spare);
  for (auto& image : FGridCellImages) {
    image.PaintRect = square;
    // This step must equal the one in ImagesExtent, or the pictures would run into the text or
    // leave a gap before it.
    square = square.Offset(size + FGrid->ImagePadding, 0);
  }
}

void TSImageTextGridCell::PaintContent(bool ASelected) {
  QPainter& canvas = Canvas();
  // Without an image list only the text is painted. A picture with a negative index is not drawn
  // but keeps its place in the row.
  if (const TSImageList* images = FGrid->VirtualImageList())
    for (const auto& image : FGridCellImages)
      if (image.ImageIndex >= 0)
        images->Draw(canvas, image.PaintRect.Left, image.PaintRect.Top, image.ImageIndex,
                     !image.Ghosted);
  PaintTextContent(ASelected);
  if (!HasRoundCorner()) return;
  const TSGridCellPainter* painter = Painter();
  const int r = FGrid->RoundCornerRadius;
  // The corner is cut by painting a triangle in the control's colour over the finished cell, so it
  // comes after pictures and text. Its top is raised by the painter's collapse offset to cover the
  // border there too.
  const int top = FPaintRect.Top - (painter ? painter->GetCollapseBordersOffset() : 0);
  const QPolygon corner({QPoint(FPaintRect.Right - r, top), QPoint(FPaintRect.Right, top),
                         QPoint(FPaintRect.Right, top + r)});
  canvas.save();
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(ColorToQColor(FGrid->Color()));
  canvas.drawPolygon(corner);
  // The triangle also wipes out the border at the corner, so a style with a right border gets a
  // diagonal line in that border's pen.
  if (painter && painter->GridCellBorder &&
      GridCellStyle->BorderKinds.Contains(TSGridCellBorderKind::gcbkRight)) {
    canvas.setPen(painter->GridCellBorder->GridPens[Ord(TSGridCellBorderKind::gcbkRight)]->Pen);
    canvas.drawLine(FPaintRect.Right - r, top, FPaintRect.Right, top + r);
  }
  canvas.restore();
}

// Called through CalcTextContentHeight, this gives headers their own line limit for multi-line
// texts.
int TSHeaderGridCell::GetMaxLinesCount() const { return FGrid->MaxHeaderLinesCount; }

bool TSCaptionGridCell::CanAccept(TSGridCell* ASourceGridCell) const {
  // The cast yields null for a cell of another kind and for a null source, so both are refused.
  return TSImageTextGridCell::CanAccept(ASourceGridCell) &&
         dynamic_cast<TSCaptionGridCell*>(ASourceGridCell) != nullptr;
}
