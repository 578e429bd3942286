// TSDisplayList: a paint engine that keeps each call and state change as a value, and its
// replay. A recorded page is kept in memory and played a few times at most, so nothing is
// serialised, checksummed or looked up again: texts keep the font they were laid out with
// and are drawn at their baseline, without a second line layout.
#include "foundation/displaylist.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QRegion>
#include <QTextItem>

#include <cmath>
#include <variant>

// The records a list keeps, named outside an anonymous namespace because the list's own
// record type holds them.
namespace displaylistrecords {

struct TSSetPen { QPen Pen; };
struct TSSetBrush { QBrush Brush; };
struct TSSetBrushOrigin { QPointF Origin; };
struct TSSetBackground { Qt::BGMode Mode; QBrush Brush; };
struct TSSetTransform { QTransform Transform; };
struct TSSetClipEnabled { bool Enabled; };
struct TSSetClipRegion { QRegion Region; Qt::ClipOperation Operation; };
struct TSSetClipPath { QPainterPath Path; Qt::ClipOperation Operation; };
struct TSSetHints { QPainter::RenderHints Hints; };
struct TSSetCompositionMode { QPainter::CompositionMode Mode; };
struct TSSetOpacity { qreal Opacity; };
struct TSDrawRects { QList<QRectF> Rects; };
struct TSDrawLines { QList<QLineF> Lines; };
struct TSDrawPoints { QList<QPointF> Points; };
struct TSDrawEllipse { QRectF Rect; };
struct TSDrawPath { QPainterPath Path; };
struct TSDrawPolygon { QPolygonF Points; QPaintEngine::PolygonDrawMode Mode; };
struct TSDrawPixmap { QRectF Target; QPixmap Pixmap; QRectF Source; };
struct TSDrawTiledPixmap { QRectF Target; QPixmap Pixmap; QPointF Offset; };
struct TSDrawImage { QRectF Target; QImage Image; QRectF Source; Qt::ImageConversionFlags Flags; };
// A text run at its baseline in a font of the list's font table. A justified run keeps the
// width it was stretched to and the ascent of its font, to be laid out again to that width.
struct TSDrawText {
  QPointF Baseline;
  QString Text;
  int Font;
  qreal JustifiedWidth;
  int Ascent;
};

}  // namespace displaylistrecords

using namespace displaylistrecords;

struct TSDisplayList::TSRecord {
  std::variant<TSSetPen, TSSetBrush, TSSetBrushOrigin, TSSetBackground, TSSetTransform, TSSetClipEnabled,
               TSSetClipRegion, TSSetClipPath, TSSetHints, TSSetCompositionMode, TSSetOpacity, TSDrawRects,
               TSDrawLines, TSDrawPoints, TSDrawEllipse, TSDrawPath, TSDrawPolygon, TSDrawPixmap,
               TSDrawTiledPixmap, TSDrawImage, TSDrawText>
      Value;
  // The fonts of the texts, recorded once each: appended to the table where first used,
  // with the size in pixels they were laid out in (a text laid out for another device
  // than the list, such as a rich text, has its font at that device's resolution).
  QFont NewFont;
  qreal NewFontPixels = 0;
  bool HasNewFont = false;
};

class TSDisplayListEngine : public QPaintEngine {
 public:
  TSDisplayListEngine() : QPaintEngine(AllFeatures) {}

  // A painter begun on a list records it anew, as on a picture.
  bool begin(QPaintDevice* ADevice) override {
    FList = static_cast<TSDisplayList*>(ADevice);
    FList->FRecords.clear();
    FFonts.clear();
    return true;
  }
  bool end() override {
    FList = nullptr;
    return true;
  }
  Type type() const override { return DisplayListPaintEngineType; }

  void updateState(const QPaintEngineState& AState) override {
    const DirtyFlags flags = AState.state();
    if (flags & DirtyPen) Add(TSSetPen{AState.pen()});
    if (flags & DirtyBrush) Add(TSSetBrush{AState.brush()});
    if (flags & DirtyBrushOrigin) Add(TSSetBrushOrigin{AState.brushOrigin()});
    if (flags & (DirtyBackground | DirtyBackgroundMode))
      Add(TSSetBackground{AState.backgroundMode(), AState.backgroundBrush()});
    if (flags & DirtyTransform) Add(TSSetTransform{AState.transform()});
    if (flags & DirtyClipEnabled) Add(TSSetClipEnabled{AState.isClipEnabled()});
    if (flags & DirtyClipRegion) Add(TSSetClipRegion{AState.clipRegion(), AState.clipOperation()});
    if (flags & DirtyClipPath) Add(TSSetClipPath{AState.clipPath(), AState.clipOperation()});
    if (flags & DirtyHints) Add(TSSetHints{AState.renderHints()});
    if (flags & DirtyCompositionMode) Add(TSSetCompositionMode{AState.compositionMode()});
    if (flags & DirtyOpacity) Add(TSSetOpacity{AState.opacity()});
  }

  void drawRects(const QRectF* ARects, int ACount) override { Add(TSDrawRects{QList<QRectF>(ARects, ARects + ACount)}); }
  void drawLines(const QLineF* ALines, int ACount) override { Add(TSDrawLines{QList<QLineF>(ALines, ALines + ACount)}); }
  void drawPoints(const QPointF* APoints, int ACount) override {
    Add(TSDrawPoints{QList<QPointF>(APoints, APoints + ACount)});
  }
  void drawEllipse(const QRectF& ARect) override { Add(TSDrawEllipse{ARect}); }
  void drawPath(const QPainterPath& APath) override { Add(TSDrawPath{APath}); }
  void drawPolygon(const QPointF* APoints, int ACount, PolygonDrawMode AMode) override {
    Add(TSDrawPolygon{QPolygonF(QList<QPointF>(APoints, APoints + ACount)), AMode});
  }
  void drawPixmap(const QRectF& ATarget, const QPixmap& APixmap, const QRectF& ASource) override {
    Add(TSDrawPixmap{ATarget, APixmap, ASource});
  }
  void drawTiledPixmap(const QRectF& ATarget, const QPixmap& APixmap, const QPointF& AOffset) override {
    Add(TSDrawTiledPixmap{ATarget, APixmap, AOffset});
  }
  void drawImage(const QRectF& ATarget, const QImage& AImage, const QRectF& ASource,
                 Qt::ImageConversionFlags AFlags) override {
    Add(TSDrawImage{ATarget, AImage, ASource, AFlags});
  }

  void drawTextItem(const QPointF& APoint, const QTextItem& AItem) override {
    const QString text = AItem.text();
    // Glyphs without characters (a glyph run) are kept as their outlines.
    if (text.isEmpty()) return QPaintEngine::drawTextItem(APoint, AItem);
    // The painter draws underlines, overlines and strike-outs itself, as lines of their own.
    // The font was resolved when the text was laid out: every property is kept as it was,
    // so that replaying onto another device changes none (a spacing left to the default
    // would let the device's shaping join letters into ligatures the layout did not make).
    QFont font = AItem.font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    if (font.underline()) font.setUnderline(false);
    if (font.overline()) font.setOverline(false);
    if (font.strikeOut()) font.setStrikeOut(false);
    TSDisplayList::TSRecord record;
    int index = -1;
    for (int i = int(FFonts.size()) - 1; i >= 0 && index < 0; --i)
      if (FFonts[std::size_t(i)] == font) index = i;
    if (index < 0) {
      index = int(FFonts.size());
      FFonts.push_back(font);
      record.NewFont = font;
      record.NewFontPixels = font.pixelSize() > 0 ? font.pixelSize() : QRawFont::fromFont(font).pixelSize();
      record.HasNewFont = true;
    }
    // Only a run with spaces can have been stretched to a justified line.
    qreal justified = 0;
    int ascent = 0;
    if (text.contains(u' ')) {
      const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
      if (std::abs(natural - AItem.width()) > 0.5) {
        justified = AItem.width();
        ascent = QFontMetrics(font).ascent();
      }
    }
    record.Value = TSDrawText{APoint, text, index, justified, ascent};
    FList->FRecords.push_back(std::move(record));
  }

 private:
  template <class T>
  void Add(T&& AValue) {
    TSDisplayList::TSRecord record;
    record.Value = std::forward<T>(AValue);
    FList->FRecords.push_back(std::move(record));
  }

  TSDisplayList* FList = nullptr;
  // The fonts recorded so far, in the order of the list's font table.
  std::vector<QFont> FFonts;
};

TSDisplayList::TSDisplayList(int APixelsPerInchX, int APixelsPerInchY)
    : FPixelsPerInchX(APixelsPerInchX), FPixelsPerInchY(APixelsPerInchY > 0 ? APixelsPerInchY : APixelsPerInchX) {}

TSDisplayList::~TSDisplayList() = default;

bool TSDisplayList::IsEmpty() const { return FRecords.empty(); }

QPaintEngine* TSDisplayList::paintEngine() const {
  if (!FEngine) FEngine = std::make_unique<TSDisplayListEngine>();
  return FEngine.get();
}

int TSDisplayList::metric(PaintDeviceMetric AMetric) const {
  switch (AMetric) {
    case PdmDpiX:
    case PdmPhysicalDpiX: return FPixelsPerInchX;
    case PdmDpiY:
    case PdmPhysicalDpiY: return FPixelsPerInchY;
    // No extent of its own, as an empty picture: the painter's window is its default.
    case PdmWidth:
    case PdmHeight:
    case PdmWidthMM:
    case PdmHeightMM: return 0;
    case PdmNumColors: return 16777216;
    case PdmDepth: return 24;
    case PdmDevicePixelRatio: return 1;
    default: return QPaintDevice::metric(AMetric);
  }
}

namespace {

// The font of a recorded text for a painter: a size in points is set so that on the
// painter's device it comes out in the pixels it was laid out in.
QFont ReplayFont(const QFont& AFont, qreal APixels, int APainterDpiY) {
  if (AFont.pixelSize() > 0 || APixels <= 0 || APainterDpiY <= 0) return AFont;
  QFont font(AFont);
  font.setPointSizeF(APixels * 72 / APainterDpiY);
  return font;
}

template <class... T>
struct TSVisitor : T... {
  using T::operator()...;
};
template <class... T>
TSVisitor(T...) -> TSVisitor<T...>;

}  // namespace

void TSDisplayList::Play(QPainter& APainter) const {
  if (FRecords.empty()) return;
  APainter.save();
  const QTransform world = APainter.transform();
  const QPaintDevice* device = APainter.device();
  const int painterDpiY = device ? device->logicalDpiY() : FPixelsPerInchY;
  std::vector<QFont> fonts;
  // The painter's font is set only where a text needs another one; the restore at the end
  // gives the painter its own back.
  int current = -1;
  for (const TSRecord& record : FRecords) {
    if (record.HasNewFont) fonts.push_back(ReplayFont(record.NewFont, record.NewFontPixels, painterDpiY));
    std::visit(
        TSVisitor{
            [&](const TSSetPen& A) { APainter.setPen(A.Pen); },
            [&](const TSSetBrush& A) { APainter.setBrush(A.Brush); },
            [&](const TSSetBrushOrigin& A) { APainter.setBrushOrigin(A.Origin); },
            [&](const TSSetBackground& A) {
              APainter.setBackgroundMode(A.Mode);
              APainter.setBackground(A.Brush);
            },
            [&](const TSSetTransform& A) { APainter.setTransform(A.Transform * world); },
            [&](const TSSetClipEnabled& A) { APainter.setClipping(A.Enabled); },
            [&](const TSSetClipRegion& A) { APainter.setClipRegion(A.Region, A.Operation); },
            [&](const TSSetClipPath& A) { APainter.setClipPath(A.Path, A.Operation); },
            [&](const TSSetHints& A) {
              APainter.setRenderHint(QPainter::Antialiasing, A.Hints.testFlag(QPainter::Antialiasing));
              APainter.setRenderHint(QPainter::SmoothPixmapTransform,
                                     A.Hints.testFlag(QPainter::SmoothPixmapTransform));
            },
            [&](const TSSetCompositionMode& A) { APainter.setCompositionMode(A.Mode); },
            [&](const TSSetOpacity& A) { APainter.setOpacity(A.Opacity); },
            [&](const TSDrawRects& A) { APainter.drawRects(A.Rects.constData(), int(A.Rects.size())); },
            [&](const TSDrawLines& A) { APainter.drawLines(A.Lines.constData(), int(A.Lines.size())); },
            [&](const TSDrawPoints& A) { APainter.drawPoints(A.Points.constData(), int(A.Points.size())); },
            [&](const TSDrawEllipse& A) { APainter.drawEllipse(A.Rect); },
            [&](const TSDrawPath& A) { APainter.drawPath(A.Path); },
            [&](const TSDrawPolygon& A) {
              switch (A.Mode) {
                case QPaintEngine::PolylineMode: APainter.drawPolyline(A.Points); break;
                case QPaintEngine::ConvexMode: APainter.drawConvexPolygon(A.Points); break;
                case QPaintEngine::WindingMode: APainter.drawPolygon(A.Points, Qt::WindingFill); break;
                default: APainter.drawPolygon(A.Points, Qt::OddEvenFill); break;
              }
            },
            [&](const TSDrawPixmap& A) { APainter.drawPixmap(A.Target, A.Pixmap, A.Source); },
            [&](const TSDrawTiledPixmap& A) { APainter.drawTiledPixmap(A.Target, A.Pixmap, A.Offset); },
            [&](const TSDrawImage& A) { APainter.drawImage(A.Target, A.Image, A.Source, A.Flags); },
            [&](const TSDrawText& A) {
              if (A.Font != current) {
                APainter.setFont(fonts[std::size_t(A.Font)]);
                current = A.Font;
              }
              if (A.JustifiedWidth <= 0) {
                APainter.drawText(A.Baseline, A.Text);
                return;
              }
              const int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::TextForceLeftToRight |
                                Qt::TextJustificationForced | Qt::AlignJustify;
              APainter.drawText(QRectF(A.Baseline.x(), A.Baseline.y() - A.Ascent, A.JustifiedWidth, 1), flags, A.Text);
            },
        },
        record.Value);
  }
  APainter.restore();
}
