// Grid cell styles: their records in tag files, their painters, and the shared caches
// of brushes, pens, borders and fonts.
#include "foundation/gridcellstyle.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/color.h"
#include "foundation/displaylist.h"
#include "foundation/exceptiontext.h"
#include "foundation/storednumber.h"
#include "foundation/tagfile.h"

// Reads and writes grid cell styles as tagged values, and turns a style into a painter that draws
// the cell's background, borders, selection and text. AcquirePainter scales the style to a
// resolution and takes brushes, border and font from process-wide caches; ReleasePainter gives
// them back, and Clear and the destructor call it too. Cached objects are shared by equal key and
// counted by hand, so each acquire needs exactly one release. When painting, ComputeRects first
// splits a cell into fill and border edges, which PaintBackGround and PaintSelection then draw.
TS_REGISTER_TAGFILE_CLASS(TSGridCellStyle);

namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor DefaultFontColor = 3684408;  // red, green and blue 56 each
constexpr int LegacyEndFileTag = 2;
constexpr int ClipboardStyleVersion = 7001004;  // gradients keep their own start colour from here on

// On a recorded page (a picture or a display list) every change of pen or brush is a
// record that is kept and replayed with the page, and fillRect sets both and puts them back
// around each rectangle: four records beside the rectangle's own. A recorded fill switches the pen
// off and leaves the brush set instead, so that a run of cells in one colour records a
// rectangle each; whatever is drawn next on a page sets its own pen (texts, borders) or
// saves the painter around the background (legends).
void FillCellRect(QPainter& ADC, const QRect& ARect, const QBrush& ABrush) {
  // A painter that is not active has no engine and takes the plain fillRect path.
  const QPaintEngine* engine = ADC.paintEngine();
  if (!engine || (engine->type() != QPaintEngine::Picture && engine->type() != DisplayListPaintEngineType)) {
    ADC.fillRect(ARect, ABrush);
    return;
  }
  // With a pen set, drawRect would also draw an outline and cover one pixel more to the right and
  // below than fillRect does.
  ADC.setPen(Qt::NoPen);
  ADC.setBrush(ABrush);
  ADC.drawRect(ARect);
}

// ---- process-wide caches; painters live on the GUI thread only -----------------------

struct Caches {
  // Painters keep plain pointers to these objects. Holding each one through a unique_ptr keeps its
  // address fixed when a vector grows or an entry is erased.
  std::vector<std::unique_ptr<TSGridBrush>> Brushes;
  std::vector<std::unique_ptr<TSGridCellBorder>> Borders;
  std::vector<std::unique_ptr<TSGridFont>> Fonts;
  std::vector<std::unique_ptr<TSGridPen>> Pens;
};

Caches& GridCaches() {
  static Caches caches;
  return caches;
}

// Gives back one reference and does nothing on null. At zero the entry is erased, which destroys
// the object, so the caller must not touch AItem afterwards.
template <class T>
void ReleaseFrom(std::vector<std::unique_ptr<T>>& AList, T* AItem) {
  if (!AItem || --AItem->Count > 0) return;
  const auto it = std::find_if(AList.begin(), AList.end(), [AItem](const auto& p) { return p.get() == AItem; });
  Q_ASSERT(it != AList.end());  // every counted object lives in its cache
  if (it != AList.end()) AList.erase(it);
}

// The key is the colour as given, before ColorToRGB, so two values that come out as the same RGB
// still get an entry each.
TSGridBrush* AcquireBrush(TColor AColor) {
  auto& list = GridCaches().Brushes;
  for (const auto& b : list)
    if (b->Color == AColor) {
      ++b->Count;
      return b.get();
    }
  auto brush = std::make_unique<TSGridBrush>();
  brush->Color = AColor;
  brush->Brush = QBrush(ColorToQColor(ColorToRGB(AColor)));
  brush->Count = 1;
  list.push_back(std::move(brush));
  return list.back().get();
}

QPen MakePen(const QColor& AColor, int AWidth) {
  // Width 1 is a cosmetic pen; wider pens are geometric with flat ends.
  QPen pen(AColor, AWidth == 1 ? 0 : AWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setCosmetic(AWidth == 1);
  return pen;
}

// Colour and width together form the key. PaintBorders takes just the colour from these pens and
// draws the lines as filled strips.
TSGridPen* AcquirePen(TColor AColor, int AWidth) {
  auto& list = GridCaches().Pens;
  for (const auto& p : list)
    if (p->Color == AColor && p->Width == AWidth) {
      ++p->Count;
      return p.get();
    }
  auto pen = std::make_unique<TSGridPen>();
  pen->Color = AColor;
  pen->Width = AWidth;
  pen->Pen = MakePen(ColorToQColor(ColorToRGB(AColor)), AWidth);
  pen->Count = 1;
  list.push_back(std::move(pen));
  return list.back().get();
}

// Finds or builds a border for the style's drawn sides. Sides the style does not draw are left out
// of the comparison: a style with only a red left line can share a border that has red left and
// blue top, because painting checks the style's own BorderKinds.
TSGridCellBorder* AcquireBorder(const TSGridCellStyle& AStyle, int AWidth) {
  auto& list = GridCaches().Borders;
  for (const auto& b : list) {
    if (b->PenWidth != AWidth) continue;
    bool same = true;
    for (TSGridCellBorderKind side : EnumValues<TSGridCellBorderKind>())
      if (AStyle.BorderKinds.Contains(side) && b->GridPens[Ord(side)]->Color != AStyle.BorderColors[Ord(side)])
        same = false;
    if (same) {
      // A shared border holds its pens once, however many painters use it, so a hit counts the
      // border and not the pens.
      ++b->Count;
      return b.get();
    }
  }
  auto border = std::make_unique<TSGridCellBorder>();
  border->PenWidth = AWidth;
  // Undrawn sides get a white pen instead of null, so ReleaseBorder can give back every side
  // without checking which are drawn. Sides of one colour share a pen that is counted once per
  // side.
  for (TSGridCellBorderKind side : EnumValues<TSGridCellBorderKind>())
    border->GridPens[Ord(side)] =
        AcquirePen(AStyle.BorderKinds.Contains(side) ? AStyle.BorderColors[Ord(side)] : White, AWidth);
  border->Count = 1;
  list.push_back(std::move(border));
  return list.back().get();
}

// Counts down while others still use the border; just the last user gives back the pens as well.
void ReleaseBorder(TSGridCellBorder* ABorder) {
  if (!ABorder || ABorder->Count > 1) {
    if (ABorder) --ABorder->Count;
    return;
  }
  // The pens must go first: releasing the border destroys it, and GridPens with it.
  for (TSGridPen* pen : ABorder->GridPens) ReleaseFrom(GridCaches().Pens, pen);
  ReleaseFrom(GridCaches().Borders, ABorder);
}

// The key is the whole requested description. A hit saves the constructor's measuring of the
// character table.
TSGridFont* AcquireFont(const TSGridFont::TSLogFont& ALogFont) {
  auto& list = GridCaches().Fonts;
  for (const auto& f : list)
    if (f->LogFont == ALogFont) {
      ++f->Count;
      return f.get();
    }
  list.push_back(std::make_unique<TSGridFont>(ALogFont));
  list.back()->Count = 1;
  return list.back().get();
}

// The one device fonts are measured on: a fixed 96-dpi image, like a screen.
QPaintDevice& MeasuringDevice() {
  // 3780 dots per metre times 0.0254 gives 96.01 dots per inch. With a fixed device, widths do not
  // change with the screen or printer painted on.
  static QImage image = [] {
    QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
    i.setDotsPerMeterX(3780);
    i.setDotsPerMeterY(3780);
    return i;
  }();
  return image;
}

// 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(double AValue) { return static_cast<int>(std::lround(AValue)); }

}  // namespace

// Counts the distinct objects in the caches, not the painters that share them. The values must
// stay in the field order of TSGridCacheSizes.
TSGridCacheSizes GridCacheSizes() {
  const Caches& c = GridCaches();
  return {static_cast<int>(c.Brushes.size()), static_cast<int>(c.Borders.size()), static_cast<int>(c.Fonts.size()),
          static_cast<int>(c.Pens.size())};
}

// Replaces a listed Windows face by its counterpart, ignoring case, so "TAHOMA" gives "DejaVu
// Sans". A face not in the table is returned unchanged.
QString MapFontFaceName(const QString& AFaceName) {
  static const struct {
    const char16_t* Windows;
    const char16_t* Here;
  } table[] = {
      {u"Tahoma", u"DejaVu Sans"},           {u"Verdana", u"DejaVu Sans"},
      {u"MS Sans Serif", u"DejaVu Sans"},    {u"Microsoft Sans Serif", u"DejaVu Sans"},
      {u"Segoe UI", u"DejaVu Sans"},         {u"Arial", u"Liberation Sans"},
      {u"Helvetica", u"Liberation Sans"},    {u"Times New Roman", u"Liberation Serif"},
      {u"Courier New", u"Liberation Mono"},  {u"Consolas", u"DejaVu Sans Mono"},
  };
  for (const auto& entry : table)
    if (AFaceName.compare(QStringView(entry.Windows), Qt::CaseInsensitive) == 0) return QString::fromUtf16(entry.Here);
  return AFaceName;
}

// ---- fonts ------------------------------------------------------------------------

TSGridFont::TSGridFont(const TSLogFont& ALogFont) : LogFont(ALogFont) {
  // Just the QFont gets the mapped face. LogFont keeps the requested one, so Tahoma and Verdana of
  // equal size and style remain two cache entries.
  Font.setFamily(MapFontFaceName(ALogFont.FaceName));
  // QFont does not accept a pixel size of zero or less, which a small size with a negative
  // adjustment can produce.
  Font.setPixelSize(std::max(1, ALogFont.PixelSize));
  Font.setBold(ALogFont.Style.Contains(TFontStyle::fsBold));
  Font.setItalic(ALogFont.Style.Contains(TFontStyle::fsItalic));
  Font.setUnderline(ALogFont.Style.Contains(TFontStyle::fsUnderline));
  Font.setStrikeOut(ALogFont.Style.Contains(TFontStyle::fsStrikeOut));
  Font.setStyleStrategy(QFont::PreferAntialias);
  // This has to come before the metrics are taken, since they are made for the font as it is at
  // that moment. TextWidth adds up single characters, which a ligature would upset.
  Font = WithoutLigatures(Font);

  const QFontMetrics metrics(Font, &MeasuringDevice());
  FFontHeight = metrics.height();
  FFontAscent = metrics.ascent();
  FFontDescent = metrics.descent();
  // Only italic fonts have their overhang measured; for the others both margins stay 0.
  UseDrawTextParams = Font.italic();
  int leftOverhang = 0;
  int rightOverhang = 0;
  for (int c = 32; c <= 126; ++c) {
    const QChar ch(c);
    // The table covers the codes 32 to 126, so "A" (65) is at index 33. TextWidth relies on the
    // same range and offset.
    CharWidths[c - 32] = metrics.horizontalAdvance(ch);
    if (UseDrawTextParams) {
      // A negative bearing means that the glyph reaches outside its advance: a left bearing of -2
      // gives an overhang of 2. Positive bearings leave the maximum at 0 or above.
      leftOverhang = std::max(leftOverhang, -metrics.leftBearing(ch));
      rightOverhang = std::max(rightOverhang, -metrics.rightBearing(ch));
    }
  }
  // The division drops the remainder: a height of 16 with overhangs of 1 and 2 gives 3 + 1 + 2 =
  // 6.
  BestFitMargin = FFontHeight / 5 + leftOverhang + rightOverhang;
  EllipsisTextExtent = static_cast<quint16>(metrics.horizontalAdvance(QChar(0x2026)));
  DrawTextParams = {leftOverhang, rightOverhang};
  PrinterExtentSize = QSize(metrics.horizontalAdvance(QStringLiteral("Wg5")), FFontHeight);
}

// Adds up the measured widths of plain ASCII text; an empty text gives 0. One character outside
// the table, such as "é", discards the sum and has the whole text measured by Qt.
int TSGridFont::TextWidth(const QString& AText) const {
  int width = 0;
  bool plain = true;
  for (QChar c : AText) {
    if (c.unicode() < 32 || c.unicode() > 126) {
      plain = false;
      break;
    }
    width += CharWidths[c.unicode() - 32];
  }
  if (plain) return width;  // the common case needs no shaping
  return QFontMetrics(Font, &MeasuringDevice()).horizontalAdvance(AText);
}

// ---- the style ----------------------------------------------------------------------

TSGridCellStyle::TSGridCellStyle() { Clear(); }

// The painter's share of the cached objects is counted by hand, so destroying the painter without
// this call would leave the counts too high.
TSGridCellStyle::~TSGridCellStyle() { ReleasePainter(); }

void TSGridCellStyle::Clear() {
  inherited::Clear();
  BorderKinds = {};
  FontParams = TSFontParams{};
  FontParams.Color = DefaultFontColor;
  FontParams.Name = QStringLiteral("Tahoma");
  FontParams.Size = 8;
  GradientKind = TSGradientKind::gkFromLeftToRight;
  GradientFromColor = White;
  GradientToColor = White;
  Options = TSGridCellStyleOptions{TSGridCellStyleOption::gcsoAutoHorizontalAlignment};
  HorizontalAlignment = TSHorizontalAlignment::haLeft;
  HorizontalMargin = 3;
  VerticalAlignment = TSVerticalAlignment::vaTop;
  VerticalMargin = 3;
  // The painter was built from the old values and would go on drawing with their brushes and font.
  ReleasePainter();
}

namespace {

// A style left as Clear makes it, which WriteTags compares with.
const TSGridCellStyle& DefaultStyle() {
  static const TSGridCellStyle style;
  return style;
}

}  // namespace

// Apart from the background colour, the style's own fields are written only where they differ from
// the defaults. A reader must therefore start from Clear, as ReadFromTagFile does, and a changed
// default in Clear would change what existing files mean.
void TSGridCellStyle::WriteTags(TSTagFile& ATagFile) const {
  const TSGridCellStyle& d = DefaultStyle();
  ATagFile.AppendColor(1000, BackgroundColor);
  if (!BorderKinds.IsEmpty()) {
    ATagFile.AppendFileTag(1010);
    // The colours of undrawn sides are written too, because ReadTag reads one for each side.
    for (TColor c : BorderColors) ATagFile.AddColor(c);
    ATagFile.AppendSet(1020, BorderKinds);
  }
  if (!(FontParams == d.FontParams)) ATagFile.AppendFontParams(1030, FontParams);
  // The kind and both colours share one tag, so a change in one of them writes all three.
  if (GradientKind != d.GradientKind || GradientFromColor != d.GradientFromColor ||
      GradientToColor != d.GradientToColor) {
    ATagFile.AppendEnum(1050, GradientKind);
    ATagFile.AddColor(GradientFromColor);
    ATagFile.AddColor(GradientToColor);
  }
  if (HorizontalAlignment != TSHorizontalAlignment::haLeft) ATagFile.AppendEnum(1055, HorizontalAlignment);
  // The 3 here, like haLeft and vaTop nearby, repeats the default set in Clear and has to change
  // along with it.
  if (HorizontalMargin != 3 || VerticalMargin != 3) {
    ATagFile.AppendInteger(1060, HorizontalMargin);
    ATagFile.AddInteger(VerticalMargin);
  }
  if (!(Options == d.Options)) ATagFile.AppendSet(1070, Options);
  if (VerticalAlignment != TSVerticalAlignment::vaTop) ATagFile.AppendEnum(1090, VerticalAlignment);
  inherited::WriteTags(ATagFile);
}

// Reads the values of one tag, in the order WriteTags puts them, and passes tags it does not know
// to the base class. Reading too few or too many values would leave the file at the wrong place
// for the next tag.
bool TSGridCellStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // The cell style dialog edits each margin from 1 to 8 pixels; no margin (0) stays.
  auto margin = [&ATagFile] { return static_cast<quint8>(NextIntegerIn(ATagFile, 0, 8)); };
  switch (AFileTag) {
    case 1000:
      BackgroundColor = ATagFile.NextColor();
      return true;
    case 1010:
      for (TColor& c : BorderColors) c = ATagFile.NextColor();
      return true;
    case 1020:
      BorderKinds = ATagFile.NextSet<TSGridCellBorderKind>();
      return true;
    case 1030:
      FontParams = ATagFile.NextFontParams();
      return true;
    case 1040:
      ATagFile.NextString();  // a field of older files that means nothing now
      return true;
    case 1050:
      // Without a usable kind the present one stays, but both colours are still read, since they
      // follow in the file.
      if (const auto kind = ATagFile.NextEnum<TSGradientKind>()) GradientKind = *kind;
      GradientFromColor = ATagFile.NextColor();
      GradientToColor = ATagFile.NextColor();
      return true;
    case 1055:
      if (const auto a = ATagFile.NextEnum<TSHorizontalAlignment>()) HorizontalAlignment = *a;
      return true;
    case 1060:
      // Two separate statements fix the order, horizontal before vertical; as arguments of one
      // call they could be read either way round.
      HorizontalMargin = margin();
      VerticalMargin = margin();
      return true;
    case 1070:
      Options = ATagFile.NextSet<TSGridCellStyleOption>();
      return true;
    case 1080:
      // WriteTags does not write this tag, as the colour goes out within the font parameters. When
      // read after 1030 it replaces the colour from there.
      FontParams.Color = ATagFile.NextColor();
      return true;
    case 1090:
      if (const auto a = ATagFile.NextEnum<TSVerticalAlignment>()) VerticalAlignment = *a;
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Replaces the whole style with the one in the file. Returns true when an end tag is reached, and
// false when the file runs out first.
bool TSGridCellStyle::ReadFromTagFile(TSTagFile& ATagFile) {
  Clear();
  while (!ATagFile.IsEOF()) {
    // Set anew for each round, so that a failure in reading the tag number itself is recorded with
    // -1 and not with the previous tag.
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      if (fileTag == EndFileTag || fileTag == LegacyEndFileTag) {
        // This waits for the end tag because it needs the final Options and BackgroundColor,
        // whatever order their tags came in.
        if (!ATagFile.IsClipboard()) {
          // Older files kept the gradient's start in the background colour, and a style
          // without gradient fills from white to its background.
          const bool gradient = Options.Contains(TSGridCellStyleOption::gcsoDrawGradient);
          // A file of version 7001003 gets its start colour from the background; one of 7001004
          // keeps the colour it stored.
          if (gradient && ATagFile.FileFormatVersion() < ClipboardStyleVersion) GradientFromColor = BackgroundColor;
          if (!gradient) {
            GradientFromColor = White;
            GradientToColor = BackgroundColor;
          }
        }
        return true;
      }
      // The result is not used, so a tag unknown to the base class as well does not end the loop.
      ReadTag(ATagFile, fileTag);
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      // Neither handler leaves the loop: the values read so far are kept and reading goes on.
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  return false;
}

// ---- painters -----------------------------------------------------------------------

void TSGridCellStyle::ReleasePainter() {
  // Makes a repeated call harmless, as when the destructor follows Clear.
  if (!FPainter) return;
  // Each slot holds a reference of its own. With no light adjustment all four point to one brush
  // with a count of 4, so it is released four times.
  for (auto& row : FPainter->BackgroundGridBrushes)
    for (TSGridBrush* brush : row) ReleaseFrom(GridCaches().Brushes, brush);
  ReleaseBorder(FPainter->GridCellBorder);
  ReleaseFrom(GridCaches().Fonts, FPainter->GridFont);
  FPainter.reset();
}

// Builds the painter for one resolution and one set of adjustments, replacing any earlier one.
// Pixel sizes, brushes and font are fixed here, so a style changed afterwards needs another call.
void TSGridCellStyle::AcquirePainter(double AResolution, int APixelsPerInch, int AFontSizeAdjustment,
                                     int ABandLightAdjustment, int ARowLightAdjustment, int ABorderWidth,
                                     bool AIsOnScreen, bool AClearType, bool ACollapseBorders) {
  Q_UNUSED(AClearType);  // text is always antialiased
  ReleasePainter();
  auto painter = std::make_unique<TSGridCellPainter>();
  // Painting reads Options, BorderKinds, HorizontalAlignment and the text colour through this
  // link, so the painter must not outlive its style.
  painter->GridCellStyle = this;
  painter->IsOnScreen = AIsOnScreen;
  const bool gradient = Options.Contains(TSGridCellStyleOption::gcsoDrawGradient);
  // Prepares the four mixes of band (b) and row (r). With adjustments of 100 and 60 they are 0,
  // 60, 100 and 127, the last being 160 clamped.
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < 2; ++r) {
      // Clamped, where a signed byte would wrap a very light adjustment into a dark one.
      const int light = std::clamp(b * ABandLightAdjustment + r * ARowLightAdjustment, -128, 127);
      painter->BackgroundGridBrushes[b][r] = AcquireBrush(AdjustColorBrightness(BackgroundColor, light));
      if (gradient) {
        // PaintBackGround computes the same index, 2 * row + band, whereas the brushes are indexed
        // by band first.
        painter->GradientFromColors[2 * r + b] = AdjustColorBrightness(GradientFromColor, light);
        painter->GradientToColors[2 * r + b] = AdjustColorBrightness(GradientToColor, light);
      }
    }
  // Lines grow half as fast as margins, in whole steps: a border width of 1 gives 1 pixel at
  // resolutions 1 and 2, and 2 pixels at 3 and 4.
  const int w = ABorderWidth * static_cast<int>(std::ceil(AResolution / 2));
  if (!BorderKinds.IsEmpty()) {
    painter->CollapseBorders = ACollapseBorders;
    painter->GridCellBorder = AcquireBorder(*this, w);
  }
  const int h = RoundHalfAway(HorizontalMargin * AResolution);
  const int v = RoundHalfAway(VerticalMargin * AResolution);
  // With collapsed borders each side makes room for a line, even one this style does not draw.
  // With a margin of 3 and a line of 1 the text starts at 4.
  auto side = [&](TSGridCellBorderKind AKind) {
    return painter->CollapseBorders || BorderKinds.Contains(AKind) ? w : 0;
  };
  // The margins are stored in one byte: a margin of 8 at resolution 40 is 320 and becomes 255,
  // where a plain cast would give 64.
  auto byte = [](int AValue) { return static_cast<quint8>(std::clamp(AValue, 0, 255)); };
  painter->DCLeftMargin = byte(h + side(TSGridCellBorderKind::gcbkLeft));
  painter->DCRightMargin = byte(h + side(TSGridCellBorderKind::gcbkRight));
  painter->DCTopMargin = byte(v + side(TSGridCellBorderKind::gcbkTop));
  painter->DCBottomMargin = byte(v + side(TSGridCellBorderKind::gcbkBottom));

  TSGridFont::TSLogFont logFont;
  logFont.FaceName = FontParams.Name;
  logFont.Style = FontParams.Style;
  const int ppi = RoundHalfAway(APixelsPerInch * AResolution);
  // Points to pixels: size 8 at 96 per inch is 10.67, so 11. At resolution 2 it is 21.33, so 21
  // and not twice 11.
  logFont.PixelSize = RoundHalfAway(static_cast<double>(FontParams.Size) * ppi / 72);
  // -1 means no adjustment, and 3 is the neutral step: at resolution 1 a value of 5 adds 2 pixels
  // and a value of 1 takes 2 away.
  if (AFontSizeAdjustment != -1) logFont.PixelSize += RoundHalfAway((AFontSizeAdjustment - 3) * AResolution);
  painter->GridFont = AcquireFont(logFont);
  FPainter = std::move(painter);
}

void TSGridCellPainter::ComputeRects(const QRect& ARect, bool ACollapseLeft, bool ACollapseTop, Edges& AFill,
                                     Edges& ABorder) const {
  // Right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and width 20 give
  // 30, not 29. This keeps the sums below free of corrections by one.
  const Edges r{ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()};
  AFill = r;
  ABorder = r;
  if (!GridCellBorder) return;
  const int w = GridCellBorder->PenWidth;
  const TSGridCellBorderKinds& kinds = GridCellStyle->BorderKinds;
  if (kinds.Contains(TSGridCellBorderKind::gcbkLeft)) {
    // For a cell from 10 to 30 and a line of 1, collapsing puts the line at 9 and fills from 10;
    // otherwise the line is at 10 and the fill starts at 11.
    if (CollapseBorders && ACollapseLeft)
      ABorder.Left -= w;  // the line is drawn over the neighbour's edge
    else
      AFill.Left += w;
  }
  if (kinds.Contains(TSGridCellBorderKind::gcbkTop)) {
    if (CollapseBorders && ACollapseTop)
      ABorder.Top -= w;
    else
      AFill.Top += w;
  }
  // These two lines stay inside the cell. The right line of a cell ending at 10 covers pixel 9,
  // just where a collapsed left line of the next cell falls, so the two do not add up.
  if (kinds.Contains(TSGridCellBorderKind::gcbkRight)) AFill.Right -= w;
  if (kinds.Contains(TSGridCellBorderKind::gcbkBottom)) AFill.Bottom -= w;
}

// Each side is a line of width w: the strips below are exactly the pixels such a line
// with flat ends covers.
void TSGridCellPainter::PaintBorders(QPainter& ADC, const Edges& B, const QColor* AColor) const {
  if (!GridCellBorder) return;
  const int w = GridCellBorder->PenWidth;
  const TSGridCellBorderKinds& kinds = GridCellStyle->BorderKinds;
  auto strip = [&](TSGridCellBorderKind AKind, int ALeft, int ATop, int ARight, int ABottom) {
    if (!kinds.Contains(AKind) || ARight <= ALeft || ABottom <= ATop) return;
    // PaintSelection passes one colour for all sides; without it each side has its own.
    const QColor color = AColor ? *AColor : GridCellBorder->GridPens[Ord(AKind)]->Pen.color();
    FillCellRect(ADC, QRect(ALeft, ATop, ARight - ALeft, ABottom - ATop), color);
  };
  // The strips overlap at the corners and the later one wins: top over left, right over top, and
  // bottom over both sides.
  strip(TSGridCellBorderKind::gcbkLeft, B.Left, B.Top, B.Left + w, B.Bottom);
  strip(TSGridCellBorderKind::gcbkTop, B.Left, B.Top, B.Right, B.Top + w);
  strip(TSGridCellBorderKind::gcbkRight, B.Right - w, B.Top, B.Right, B.Bottom);
  strip(TSGridCellBorderKind::gcbkBottom, B.Left, B.Bottom - w, B.Right, B.Bottom);
}

void TSGridCellPainter::PaintBackGround(QPainter& ADC, const QRect& ARect, const QRect* AClipRect,
                                        bool AApplyBandLightAdjustment, bool AApplyRowLightAdjustment,
                                        bool ACollapseLeftBorder, bool ACollapseTopBorder) const {
  Edges fill{}, border{};
  ComputeRects(ARect, ACollapseLeftBorder, ACollapseTopBorder, fill, border);
  const TSGridCellStyleOptions& options = GridCellStyle->Options;
  // Lines thicker than the cell make the edges cross; such a rectangle becomes empty instead of
  // negative.
  auto rect = [](int l, int t, int r, int b) { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); };
  // A transparent cell skips just the fill; its borders are still drawn below.
  if (!options.Contains(TSGridCellStyleOption::gcsoTransparent)) {
    const int band = AApplyBandLightAdjustment ? 1 : 0;
    const int row = AApplyRowLightAdjustment ? 1 : 0;
    const QRect f = rect(fill.Left, fill.Top, fill.Right, fill.Bottom);
    if (options.Contains(TSGridCellStyleOption::gcsoDrawGradient)) {
      const int i = 2 * row + band;
      const TColor from = GradientFromColors[i];
      const TColor to = GradientToColors[i];
      // The two reversed kinds use the same fill with the colours swapped. AClipRect plays no part
      // in a gradient, which covers the whole fill area.
      switch (GridCellStyle->GradientKind) {
        case TSGradientKind::gkFromLeftToRight: FillGradient(ADC, f, from, to, true); break;
        case TSGradientKind::gkFromRightToLeft: FillGradient(ADC, f, to, from, true); break;
        case TSGradientKind::gkFromTopToBottom: FillGradient(ADC, f, from, to, false); break;
        case TSGradientKind::gkFromBottomToTop: FillGradient(ADC, f, to, from, false); break;
      }
    } else {
      const QBrush& brush = BackgroundGridBrushes[band][row]->Brush;
      if (!AClipRect) {
        FillCellRect(ADC, f, brush);
      } else {
        const Edges c{AClipRect->left(), AClipRect->top(), AClipRect->left() + AClipRect->width(),
                      AClipRect->top() + AClipRect->height()};
        // AClipRect is a hole to leave unpainted. In a fill of 100 by 20 with a hole from 10,5 to
        // 90,15, the left and right strips run the full height, and the upper and lower ones fill
        // 10 to 90 between them. The hole must lie within the fill, because the middle strips use
        // its edges unchecked.
        FillCellRect(ADC, rect(fill.Left, fill.Top, c.Left, fill.Bottom), brush);
        FillCellRect(ADC, rect(c.Left, fill.Top, c.Right, c.Top), brush);
        FillCellRect(ADC, rect(c.Right, fill.Top, fill.Right, fill.Bottom), brush);
        FillCellRect(ADC, rect(c.Left, c.Bottom, c.Right, fill.Bottom), brush);
      }
    }
  }
  // Drawn last, since a collapsed line lies outside this cell's fill, on pixels the neighbour may
  // have painted already.
  PaintBorders(ADC, border, nullptr);
}

void TSGridCellPainter::PaintSelection(QPainter& ADC, TColor AColor, TColor ATextColor, const QRect& ARect,
                                       bool ACollapseLeftBorder, bool ACollapseTopBorder) const {
  Edges fill{}, border{};
  ComputeRects(ARect, ACollapseLeftBorder, ACollapseTopBorder, fill, border);
  // The selection colour covers transparent and gradient cells too, as Options are not looked at
  // here.
  ADC.fillRect(QRect(fill.Left, fill.Top, std::max(0, fill.Right - fill.Left), std::max(0, fill.Bottom - fill.Top)),
               ColorToQColor(ColorToRGB(AColor)));
  const QColor textColor = ColorToQColor(ColorToRGB(ATextColor));
  // Borders take the text colour so that they stand out from the selection as the text does.
  PaintBorders(ADC, border, &textColor);
}

// Draws at the top of ARect. The cell margins and VerticalAlignment are not applied here, so the
// caller passes a rectangle already placed for them.
void TSGridCellPainter::PaintText(QPainter& ADC, const QRect& ARect, const QString& AText) const {
  int flags = Qt::AlignTop;
  switch (GridCellStyle->HorizontalAlignment) {
    case TSHorizontalAlignment::haLeft: flags |= Qt::AlignLeft; break;
    case TSHorizontalAlignment::haCenter: flags |= Qt::AlignHCenter; break;
    case TSHorizontalAlignment::haRight: flags |= Qt::AlignRight; break;
  }
  QRect r = ARect;
  // The inset keeps slanted glyphs from being cut at the edges, as the clip below stays at the
  // full ARect.
  if (GridFont->UseDrawTextParams) r.adjust(GridFont->DrawTextParams.LeftMargin, 0, -GridFont->DrawTextParams.RightMargin, 0);
  // Clip, font and pen are changed for this text alone; without the restore the clip would also
  // cut whatever is drawn next.
  ADC.save();
  ADC.setClipRect(ARect, Qt::IntersectClip);
  ADC.setFont(GridFont->Font);
  ADC.setPen(ColorToQColor(ColorToRGB(GridCellStyle->FontParams.Color)));
  ADC.setBackgroundMode(Qt::TransparentMode);
  ADC.drawText(r, flags, AText);
  ADC.restore();
}

// Adds the same overhang margins that PaintText takes off, so a rectangle of this width leaves the
// text its measured width. For upright fonts both are 0.
int TSGridCellPainter::GetTextExtent(const QString& AText, bool AWrapText) const {
  return GetTextWidth(AText, AWrapText, *GridFont) + GridFont->DrawTextParams.LeftMargin +
         GridFont->DrawTextParams.RightMargin;
}
