// Sheet printout cells: their getters by place, measuring and printing.
#include "printing/sheetprintoutcells.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

#include "formats/sheetoptions.h"
#include "foundation/color.h"
#include "printing/extentstyles.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sheet.h"
#include "repository/script.h"

namespace {

// Wrapped text is measured and drawn by one engine with the same flags (word break, no
// mnemonic prefix, not clipped), so that it never draws taller than it was measured.
constexpr int WrappedCellTextFlags = Qt::TextWordWrap | Qt::TextDontClip | Qt::AlignTop;

// The rectangle a wrapped text is laid out in: the font's own margins come off when the
// font draws with them.
QRect WrappedCellTextRect(const TSGridFont& AFont, QRect ARect) {
  // Only the sides move: a 300 wide rectangle with margins 5 and 7 starts 5 further right and is
  // 288 wide. Measuring and drawing both come through here, so they break lines at the same width.
  if (AFont.UseDrawTextParams) ARect.adjust(AFont.DrawTextParams.LeftMargin, 0, -AFont.DrawTextParams.RightMargin, 0);
  return ARect;
}

int MeasureWrappedCellText(QPaintDevice* ADevice, const TSGridFont& AFont, const QString& AText, int AWidth) {
  const QFontMetrics metrics(AFont.Font, ADevice);
  // The height is practically unbounded, so the text wraps by width alone; half the integer
  // maximum leaves room for Qt's own additions to the coordinates without overflow. A width of
  // zero or less is raised to 1 before the font's margins come off.
  const QRect area = WrappedCellTextRect(AFont, QRect(0, 0, qMax(AWidth, 1), std::numeric_limits<int>::max() / 2));
  return metrics.boundingRect(area, WrappedCellTextFlags, AText).height();
}

// Gives the Qt flag for wrapped text only; unwrapped text gets its x computed by hand in Print. A
// value that is neither center nor right falls through to left.
int HorizontalAlignmentFlag(TSHorizontalAlignment AAlignment) {
  switch (AAlignment) {
    case TSHorizontalAlignment::haCenter: return Qt::AlignHCenter;
    case TSHorizontalAlignment::haRight: return Qt::AlignRight;
    case TSHorizontalAlignment::haLeft: break;
  }
  return Qt::AlignLeft;
}

}  // namespace

// ---- cell

TSSheetPrintoutCell::TSSheetPrintoutCell(TSSheetPrintoutSector& ASheetPrintoutSector, int ALeft, int AWidth,
                                         int ATopPosition)
    : Left(ALeft), SheetPrintoutSector(&ASheetPrintoutSector), TopPosition(ATopPosition), Width(AWidth) {
  // Lies below the 0 that Prepare computes for a cell without a painter, so even a first call with
  // ADoFormat false records its own result.
  FHeight = -1;
  // The getters are replaceable: a derived constructor may install its own, as the band-object
  // cell does. These defaults call the virtual methods only when invoked, so a derived override is
  // found although the base constructor installs them. They capture this, so a cell must stay at
  // its address; a copy would go on asking the original.
  GetText = [this] { return GetCellText(); };
  GetGridCellStyle = [this] { return GetCellGridCellStyle(); };
  GetPrinterExtentGridCellStyles = [this] { return GetCellPrinterExtentGridCellStyles(); };
}

// Hands a new cell to the sector it was built for, which owns it from then on. The body is visible
// in this source file only, so the Create functions that instantiate it have to stay here too.
template <class TCell>
TCell& TSSheetPrintoutCell::Adopt(std::unique_ptr<TCell> ACell) {
  // The reference is taken before the pointer is moved away. The move changes the owner and not
  // the object's address, so the reference and the closures that captured this stay valid.
  TCell& cell = *ACell;
  TSSheetPrintoutSector& sector = *cell.SheetPrintoutSector;
  // Keeps the highest position used, whatever the order of creation: cells at positions 0, 2 and 1
  // leave 2.
  sector.LastTopPosition = qMax(sector.LastTopPosition, cell.TopPosition);
  sector.SheetPrintoutCells.push_back(std::move(ACell));
  return cell;
}

// Answers the sector's height for the cell's position, not the cell's own FHeight, so cells that
// share a position print equally tall. While the sector has no entry for the position the answer
// is 0; a negative position, cast to unsigned, ends up there as well.
qint32 TSSheetPrintoutCell::GetHeight() const {
  const std::vector<qint32>& heights = SheetPrintoutSector->Heights;
  return std::size_t(TopPosition) < heights.size() ? heights[std::size_t(TopPosition)] : 0;
}

// Looks up the sector's Tops as GetHeight does its Heights, with the same 0 for a position that
// has no entry.
qint32 TSSheetPrintoutCell::GetTop() const {
  const std::vector<qint32>& tops = SheetPrintoutSector->Tops;
  return std::size_t(TopPosition) < tops.size() ? tops[std::size_t(TopPosition)] : 0;
}

// A cell without extent styles of its own is measured in the style it prints with, given for both
// entries.
TSExtentGridCellStyleArray TSSheetPrintoutCell::GetCellPrinterExtentGridCellStyles() {
  const TSGridCellStyle* style = GetGridCellStyle();
  return {style, style};
}

// Measures the height the cell needs and keeps it in FHeight; GetHeight answers from the sector
// instead. With ADoFormat true the result replaces the old one, otherwise FHeight only grows:
// after 40, a text needing 30 leaves 40 with false and gives 30 with true.
void TSSheetPrintoutCell::Prepare(bool ADoFormat) {
  // The measure uses the first extent style, not GetGridCellStyle, because the style a cell prints
  // in can change with the row's data, as it does for alarms.
  const TSGridCellStyle* style = GetPrinterExtentGridCellStyles()[0];
  const TSGridCellPainter* painter = style ? style->Painter() : nullptr;
  qint32 h = 0;
  if (painter && painter->GridFont) {
    const TSGridFont& font = *painter->GridFont;
    // One line of the font is the starting height, and it stands for a cell that may not wrap or
    // whose text cannot break.
    h = font.FontHeight();
    if (CanWrapText) {
      const QString text = GetText();
      // A text without a break opportunity takes one line: it is never measured.
      if (text.contains(u' ') || text.contains(u'\r') || text.contains(u'\n')) {
        // Zero means that no height is stored for this text, so it is measured now and stored for
        // the next time the same text comes up.
        h = FindPrinterExtentHeight(text);
        if (h == 0) {
          // Width loses the painter's margins here and the font's margins inside the call, as in
          // Print. With Width 200, painter margins 4 and 6, and font margins 5 and 5 in use, lines
          // break at 180 both times.
          h = MeasureWrappedCellText(GetSheetPrintout()->PrintoutDevice->GetHandle(), font, text,
                                     Width - painter->DCLeftMargin - painter->DCRightMargin);
          StorePrinterExtentHeight(text, h);
        }
      }
    }
    // Added after the lookup, so stored heights are those of the bare text. Without a painter or a
    // font this is not reached and the height stays 0, margins included.
    h += painter->DCTopMargin + painter->DCBottomMargin;
  }
  FHeight = ADoFormat ? h : qMax(FHeight, h);
}

// Draws the background, then the text, at the cell's place moved by the two offsets. Style and
// text are asked for at this moment, so one cell can print row after row as the data behind it
// changes. The sector's Tops and Heights must be filled beforehand, or the cell is drawn at top 0
// with height 0.
void TSSheetPrintoutCell::Print(QPainter& ADC, int ALeftOffset, int ATopOffset, bool ApplyBandLightAdjustment,
                                bool ApplyRowLightAdjustment) {
  const TSGridCellStyle* style = GetGridCellStyle();
  const TSGridCellPainter* painter = style ? style->Painter() : nullptr;
  // Without a painter or a font nothing is drawn, not even the background.
  if (!painter || !painter->GridFont) return;
  const TSGridFont& font = *painter->GridFont;
  const QString text = GetText();
  // FAutoHorizontalAlignment, chosen by the cell's constructor, counts only when the style leaves
  // the alignment open; otherwise the style's own wins.
  const TSHorizontalAlignment horizontal = style->Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment)
                                               ? FAutoHorizontalAlignment
                                               : style->HorizontalAlignment;
  const TSVerticalAlignment vertical = style->VerticalAlignment;
  const int top = GetTop();
  const QRect cellRect = QRect(Left, top, Width, GetHeight()).translated(ALeftOffset, ATopOffset);
  const int textLeft = cellRect.left() + painter->DCLeftMargin;
  const int textTop = cellRect.top() + painter->DCTopMargin;
  // Left plus width is used because QRect::right() is one less: for left 10 and width 100 it
  // answers 109, while the edge needed here is 110.
  const int textRight = cellRect.left() + cellRect.width() - painter->DCRightMargin;
  const int textBottom = cellRect.top() + cellRect.height() - painter->DCBottomMargin;
  const QRect textRect(textLeft, textTop, textRight - textLeft, textBottom - textTop);
  // The background covers the whole cell, margins included. The last two arguments are computed
  // after the offsets, so they tell whether the cell starts right of and below the canvas origin,
  // not the sector's.
  painter->PaintBackGround(ADC, cellRect, nullptr, ApplyBandLightAdjustment, ApplyRowLightAdjustment,
                           cellRect.left() > 0, cellRect.top() > 0);
  // The sector's row saves and restores the canvas around its cells: a cell sets only the
  // state that changes and clips only a text that would cross its rectangle, so that a
  // recorded page holds a few records per cell (page-set recordings are replayed page by
  // page, and every record is replayed onto the printer, the preview or the PDF).
  if (ADC.font() != font.Font) ADC.setFont(font.Font);
  ADC.setPen(ColorToQColor(style->FontParams.Color));
  ADC.setBackgroundMode(Qt::TransparentMode);
  // The branch follows CanWrapText and not the text, so a single word in a wrapping cell is also
  // laid out by Qt.
  if (CanWrapText) {
    const int flags = WrappedCellTextFlags | HorizontalAlignmentFlag(horizontal);
    QRect rect = WrappedCellTextRect(font, textRect);
    // Qt lays wrapped text out from the top, so other alignments move the rectangle by the spare
    // height. In 100 pixels a text of 60 leaves 40: centered it moves down 20, at the bottom 40. A
    // text of 130 leaves -30 and moves up 15 or 30.
    if (vertical != TSVerticalAlignment::vaTop) {
      const QFontMetrics metrics(font.Font, ADC.device());
      int d = textRect.height() - metrics.boundingRect(rect, flags, text).height();
      // A signed halving: a text taller than its cell moves up by half the excess.
      if (vertical == TSVerticalAlignment::vaCenter) d /= 2;
      rect.translate(0, d);
    }
    ADC.drawText(rect, flags, text);
  } else {
    int x = textLeft + font.DrawTextParams.LeftMargin;
    // The middle is taken between the painter's margins, without the font's. For 10 and 111 it is
    // 60.5, which nearbyint in its default mode rounds to the even 60; a text 31 wide then starts
    // at 60 - 15 = 45.
    if (horizontal == TSHorizontalAlignment::haCenter) x = int(std::nearbyint((textLeft + textRight) / 2.0));
    if (horizontal == TSHorizontalAlignment::haRight) x = textRight - font.DrawTextParams.RightMargin;
    // The font's measures taken once: a pixel-size font measures alike on every device,
    // and the widths are those the columns were sized with.
    const int width = font.TextWidth(text);
    const int ascent = font.FontAscent();
    const int descent = font.FontDescent();
    if (horizontal == TSHorizontalAlignment::haCenter) x -= width / 2;
    if (horizontal == TSHorizontalAlignment::haRight) x -= width;
    // drawText at a point takes the baseline, so a top-aligned text is lowered by the ascent to
    // put its upper edge on textTop.
    int baseline = textTop + ascent;
    // Finds the top of a centered line, then its baseline: between 20 and 80 with font height 30
    // and ascent 24, the top is 35 and the baseline 59.
    if (vertical == TSVerticalAlignment::vaCenter)
      baseline = int(std::nearbyint((textTop + textBottom - font.FontHeight()) / 2.0)) + ascent;
    if (vertical == TSVerticalAlignment::vaBottom) baseline = textBottom - descent;
    // An exact fit counts as inside: x 10 and width 100 end at 110, the edge of a text area that
    // starts at 10 and is 100 wide. The test uses the font's measures, not the inked outline of
    // the letters.
    const bool inside = x >= textRect.left() && x + width <= textRect.left() + textRect.width() &&
                        baseline - ascent >= textRect.top() && baseline + descent <= textRect.top() + textRect.height();
    if (inside) {
      ADC.drawText(QPoint(x, baseline), text);
    } else {
      ADC.save();
      // IntersectClip narrows a clip already set on the canvas instead of replacing it, and the
      // surrounding save and restore bring the former clip back.
      ADC.setClipRect(textRect, Qt::IntersectClip);
      ADC.drawText(QPoint(x, baseline), text);
      ADC.restore();
    }
  }
}

// ---- cells of one style

TSSheetPrintoutGridCellStyleCell::TSSheetPrintoutGridCellStyleCell(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                                   const TSGridCellStyle* AGridCellStyle, int ALeft,
                                                                   int AWidth, int ATopPosition)
    : TSSheetPrintoutCell(ASheetPrintoutSector, ALeft, AWidth, ATopPosition), FGridCellStyle(AGridCellStyle) {}

// Builds the cell straight into its sector. The reference returned is not owned by the caller and
// is good only while the sector keeps the cell.
TSSheetPrintoutLabelCell& TSSheetPrintoutLabelCell::Create(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                           const TSGridCellStyle* AGridCellStyle, int ALeft,
                                                           int AWidth, int ATopPosition, const QString& AText,
                                                           bool ACanWrapText) {
  return Adopt(std::make_unique<TSSheetPrintoutLabelCell>(ASheetPrintoutSector, AGridCellStyle, ALeft, AWidth,
                                                          ATopPosition, AText, ACanWrapText));
}

TSSheetPrintoutLabelCell::TSSheetPrintoutLabelCell(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                   const TSGridCellStyle* AGridCellStyle, int ALeft, int AWidth,
                                                   int ATopPosition, const QString& AText, bool ACanWrapText)
    : TSSheetPrintoutGridCellStyleCell(ASheetPrintoutSector, AGridCellStyle, ALeft, AWidth, ATopPosition),
      FText(AText) {
  // CanWrapText belongs to the base class, so it cannot stand in the initializer list and is set
  // in the body.
  CanWrapText = ACanWrapText;
  FAutoHorizontalAlignment = TSHorizontalAlignment::haLeft;
}

TSSheetPrintoutIndicatorCell& TSSheetPrintoutIndicatorCell::Create(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                                   const TSGridCellStyle* AGridCellStyle, int ALeft,
                                                                   int AWidth, int ATopPosition, TSLevel* ALevel) {
  return Adopt(std::make_unique<TSSheetPrintoutIndicatorCell>(ASheetPrintoutSector, AGridCellStyle, ALeft, AWidth,
                                                              ATopPosition, ALevel));
}

TSSheetPrintoutIndicatorCell::TSSheetPrintoutIndicatorCell(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                           const TSGridCellStyle* AGridCellStyle, int ALeft,
                                                           int AWidth, int ATopPosition, TSLevel* ALevel)
    : TSSheetPrintoutGridCellStyleCell(ASheetPrintoutSector, AGridCellStyle, ALeft, AWidth, ATopPosition),
      Level(ALevel) {
  // Takes effect only in a style with automatic alignment.
  FAutoHorizontalAlignment = TSHorizontalAlignment::haRight;
}

// Asked from the level at each call, so the text follows the level's state; without a level the
// cell prints its background and an empty text.
QString TSSheetPrintoutIndicatorCell::GetCellText() { return Level ? Level->IndicatorText() : QString(); }

// ---- band cell

TSSheetPrintoutBandCell& TSSheetPrintoutBandCell::Create(TSSheetPrintoutSector& ASheetPrintoutSector, TSBand* ABand,
                                                         int ALeft, int AWidth, int ATopPosition, bool ACanWrapText) {
  return Adopt(
      std::make_unique<TSSheetPrintoutBandCell>(ASheetPrintoutSector, ABand, ALeft, AWidth, ATopPosition, ACanWrapText));
}

TSSheetPrintoutBandCell::TSSheetPrintoutBandCell(TSSheetPrintoutSector& ASheetPrintoutSector, TSBand* ABand,
                                                 int ALeft, int AWidth, int ATopPosition, bool ACanWrapText)
    : TSSheetPrintoutCell(ASheetPrintoutSector, ALeft, AWidth, ATopPosition), Band(ABand) {
  CanWrapText = ACanWrapText;
}

// Band is used unchecked here, so the cell must be given one that outlives it.
QString TSSheetPrintoutBandCell::GetCellText() { return Band->GetHeader(); }

// Looks the style up at each call, so the cell keeps no pointer into the provider. The band's
// heading borrows the style of the item band's pivot row; if the provider has no style for the
// band, the cell measures 0 and draws nothing.
const TSGridCellStyle* TSSheetPrintoutBandCell::GetCellGridCellStyle() {
  const TSSheetPrintoutStyle* style = GetSheetPrintout()->SheetPrintoutStyleProvider->GetSheetPrintoutStyle(Band);
  return style ? style->DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkPivot) : nullptr;
}

// ---- band-object cell

TSSheetPrintoutBandObjectCell& TSSheetPrintoutBandObjectCell::Create(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                                     TSBandObject* ABandObject, int ALeft, int AWidth,
                                                                     int ATopPosition, bool ACanWrapText) {
  return Adopt(std::make_unique<TSSheetPrintoutBandObjectCell>(ASheetPrintoutSector, ABandObject, ALeft, AWidth,
                                                               ATopPosition, ACanWrapText));
}

// Decides once, from the band object's type, the row kind and the layer, which text and styles the
// cell will use, and installs getters that look the actual values up later. The sector must
// already be attached to its row, because the row's kinds are read here.
TSSheetPrintoutBandObjectCell::TSSheetPrintoutBandObjectCell(TSSheetPrintoutSector& ASheetPrintoutSector,
                                                             TSBandObject* ABandObject, int ALeft, int AWidth,
                                                             int ATopPosition, bool ACanWrapText)
    : TSSheetPrintoutCell(ASheetPrintoutSector, ALeft, AWidth, ATopPosition), BandObject(ABandObject) {
  using R = TSGridRowKind;
  CanWrapText = ACanWrapText;
  // A band object without a section, or whose section has no option, is treated as part of the
  // item band.
  const TSSection* section = BandObject->GetSection();
  FGridBandKind = section && section->SectionOption ? section->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
  FGridRowKind = ASheetPrintoutSector.SheetPrintoutRow->GridRowKind;
  auto* column = dynamic_cast<TSColumn*>(BandObject);
  auto* displayColumn = dynamic_cast<TSDisplayColumn*>(BandObject);
  switch (FGridRowKind) {
    case R::grkSectionHeader:
    case R::grkSliceHeader: FAutoHorizontalAlignment = TSHorizontalAlignment::haLeft; break;
    case R::grkColumnHeader: {
      const TSColumnKind kind = column ? column->GetKind() : TSColumnKind::ckNone;
      // Headers of counters and quantities are centered; a band object that is no column at all
      // has kind ckNone here and goes left like the rest.
      FAutoHorizontalAlignment = kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity
                                     ? TSHorizontalAlignment::haCenter
                                     : TSHorizontalAlignment::haLeft;
      break;
    }
    default:
      FAutoHorizontalAlignment =
          displayColumn ? displayColumn->GetDefaultHorizontalAlignment() : TSHorizontalAlignment::haLeft;
  }
  const TSSheetPrintout& printout = *GetSheetPrintout();
  // With HeadLayerId 1, sectors of layers 0 and 1 qualify and layer 2 does not; with -1, layers
  // from 0 up all fail. Only indicator and item bands can qualify, and never on a pivot row.
  bool headLayer = (FGridBandKind == TSGridBandKind::gbkIndicator || FGridBandKind == TSGridBandKind::gbkItem) &&
                   FGridRowKind != R::grkPivot && ASheetPrintoutSector.LayerId <= printout.HeadLayerId;
  bool label = true;
  bool alarm = false;
  auto* quantityColumn = dynamic_cast<TSQuantityColumn*>(BandObject);
  // A display column outside the column header row shows data. Everything else is a label,
  // including a display column's own header.
  if (FGridRowKind != R::grkColumnHeader && displayColumn) {
    label = false;
    // All three must hold: a quantity column, a printout that shows alarms and an alarm option on
    // the column. From here on the flag picks the text getter and both style getters.
    alarm = quantityColumn && printout.PrintAlarms && quantityColumn->AlarmOption;
  } else {
    // A label in a top row gives up the head-layer style, so the label branch below picks it up.
    headLayer = headLayer && FGridRowKind != R::grkTop;
  }
  // Being in a head layer is not enough for the head styles: the row itself must be of the head
  // kind too.
  const bool headRow = headLayer && ASheetPrintoutSector.SheetPrintoutRow->Kind == TSSheetPrintoutRowKind::sprkHead;

  // The three header rows show the band object's header and alarm cells the column's alarm text;
  // other cells keep the default getter, which goes to GetCellText.
  if (FGridRowKind == R::grkSectionHeader || FGridRowKind == R::grkSliceHeader || FGridRowKind == R::grkColumnHeader)
    GetText = [this] { return BandObject->GetHeader(); };
  else if (alarm)
    GetText = [quantityColumn] {
      // GetAlarmText also reports the alarm kind through its argument. Only the text is wanted
      // here; the style getter makes its own call for the kind.
      TSAlarmKind kind = TSAlarmKind::akNone;
      return quantityColumn->GetAlarmText(kind);
    };

  // Local copies let the closures below hold the kinds by value, fixed as they are at
  // construction.
  const TSGridBandKind band = FGridBandKind;
  const TSGridRowKind row = FGridRowKind;
  // The order matters, since a head row is also in a head layer and must be caught first. Each
  // branch sets the printing style and the extent styles as a pair taken from the same kind of
  // entry, so that a cell is measured in the counterpart of what it prints in.
  if (headRow) {
    GetGridCellStyle = [this, band, row]() -> const TSGridCellStyle* {
      const TSSheetPrintoutStyle* style = PrintStyle();
      return style ? style->HeadGridCellStyle(band, row) : nullptr;
    };
    GetPrinterExtentGridCellStyles = [this, band, row] {
      return ExtentStyles([band, row](const TSPrinterExtentSheetStyle& S) { return ExtentHeadStyle(S, band, row); });
    };
  } else if (headLayer) {
    // Cells of a head layer outside head rows use the item band's top-row style, whatever their
    // own band and row kind: an indicator cell looks like an item cell here.
    GetGridCellStyle = [this]() -> const TSGridCellStyle* {
      const TSSheetPrintoutStyle* style = PrintStyle();
      return style ? style->DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkTop) : nullptr;
    };
    GetPrinterExtentGridCellStyles = [this] {
      return ExtentStyles([](const TSPrinterExtentSheetStyle& S) {
        return ExtentDisplayStyle(S, TSGridBandKind::gbkItem, TSGridRowKind::grkTop);
      });
    };
  } else if (label) {
    GetGridCellStyle = [this, band, row]() -> const TSGridCellStyle* {
      const TSSheetPrintoutStyle* style = PrintStyle();
      return style ? style->LabelGridCellStyle(band, row) : nullptr;
    };
    GetPrinterExtentGridCellStyles = [this, band, row] {
      return ExtentStyles([band, row](const TSPrinterExtentSheetStyle& S) { return ExtentLabelStyle(S, band, row); });
    };
  } else {
    GetGridCellStyle = [this, band, row, alarm, quantityColumn]() -> const TSGridCellStyle* {
      const TSSheetPrintoutStyle* style = PrintStyle();
      if (!style) return nullptr;
      // The alarm kind is asked for at each call because it can differ from row to row. Without an
      // alarm, or when the style has no entry for that kind, the ordinary display style is used.
      if (alarm) {
        TSAlarmKind kind = TSAlarmKind::akNone;
        quantityColumn->GetAlarmText(kind);
        if (kind != TSAlarmKind::akNone)
          if (const TSGridCellStyle* alarmStyle = style->AlarmGridCellStyle(kind, row)) return alarmStyle;
      }
      return style->DisplayGridCellStyle(band, row);
    };
    if (alarm) {
      // The entry is looked up when the height is measured, so AlarmExtentStyles may be filled
      // after the cell is built, but must be filled before Prepare. A column with no entry gives
      // two null styles and a height of 0.
      GetPrinterExtentGridCellStyles = [this, quantityColumn]() -> TSExtentGridCellStyleArray {
        const auto& chosen = GetSheetPrintout()->AlarmExtentStyles;
        const auto found = chosen.find(quantityColumn);
        const TSGridCellStyle* style = found != chosen.end() ? found->second : nullptr;
        return {style, style};
      };
    } else {
      GetPrinterExtentGridCellStyles = [this, band, row] {
        return ExtentStyles(
            [band, row](const TSPrinterExtentSheetStyle& S) { return ExtentDisplayStyle(S, band, row); });
      };
    }
  }
}

// Can answer null, which is why the getters that call it test the result before asking for an
// entry.
const TSSheetPrintoutStyle* TSSheetPrintoutBandObjectCell::PrintStyle() const {
  return GetSheetPrintout()->SheetPrintoutStyleProvider->GetSheetPrintoutStyle(BandObject);
}

// Applies AEntry to each of the two extent sheet styles of the band object. An entry whose sheet
// style is missing stays null, and both do when there is no option; Prepare then takes a null
// first entry as height 0.
TSExtentGridCellStyleArray TSSheetPrintoutBandObjectCell::ExtentStyles(
    const std::function<const TSGridCellStyle*(const TSPrinterExtentSheetStyle&)>& AEntry) const {
  TSExtentGridCellStyleArray result{};
  const TSBandObjectOption* option = BandObject->GetBandObjectOption();
  if (!option) return result;
  for (std::size_t e = 0; e < 2; ++e)
    if (const TSPrinterExtentSheetStyle* extent = option->PrinterExtentSheetStyles[e]) result[e] = AEntry(*extent);
  return result;
}

// Columns answer their text, which is the data in a body row; other band objects have no text of
// their own and show their header.
QString TSSheetPrintoutBandObjectCell::GetCellText() {
  auto* column = dynamic_cast<TSColumn*>(BandObject);
  return column ? column->GetText() : BandObject->GetHeader();
}

// Runs the printout's script on the sheet's script stack with the band object as its subject.
// Without a script or a sheet the result stays empty.
QString TSSheetPrintoutBandObjectCell::GetOmissisText() {
  TSScript* script = GetSheetPrintout()->OmissisTextScript;
  TSSheet* sheet = BandObject->GetSheet();
  QString result;
  if (script && sheet) script->Execute(&sheet->ScriptStack, BandObject, result);
  return result;
}

// Answers 0 for an unknown text, which Prepare takes as a request to measure. A stored 0 looks the
// same and is simply measured again.
qint32 TSSheetPrintoutBandObjectCell::FindPrinterExtentHeight(const QString& AText) {
  const auto found = FPrinterExtentTexts.find(AText);
  return found == FPrinterExtentTexts.end() ? 0 : found->second;
}

// The key is the text alone, so an entry holds only for the width and the extent style it was
// measured with.
void TSSheetPrintoutBandObjectCell::StorePrinterExtentHeight(const QString& AText, qint32 AHeight) {
  FPrinterExtentTexts[AText] = AHeight;
}
