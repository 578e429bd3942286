// The glyphs of the characters 32..126 of each grid font, kept for the life of the
// process (a handful of fonts).
#include "gui/glyphcache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QVector>

#include <array>
#include <deque>

#include "foundation/gridcellstyle.h"

namespace {

struct GlyphTable {
  QFont Font;
  QRawFont Raw;
  std::array<quint32, 95> Glyphs{};
};

const GlyphTable& TableOf(const QFont& AFont) {
  static std::deque<GlyphTable> tables;
  static const GlyphTable* last = nullptr;
  if (last && last->Font == AFont) return *last;
  for (const GlyphTable& t : tables)
    if (t.Font == AFont) return *(last = &t);
  GlyphTable& t = tables.emplace_back();
  t.Font = AFont;
  t.Raw = QRawFont::fromFont(AFont);
  QString chars;
  for (int c = 32; c <= 126; ++c) chars += QChar(c);
  const QList<quint32> glyphs = t.Raw.glyphIndexesForString(chars);
  for (int i = 0; i < 95 && i < glyphs.size(); ++i) t.Glyphs[i] = glyphs[i];
  return *(last = &t);
}

}  // namespace

bool DrawAsciiText(QPainter& APainter, const TSGridFont& AFont, int AX, int ABaseline, const QString& AText) {
  for (const QChar c : AText)
    if (c.unicode() < 32 || c.unicode() > 126) return false;
  const GlyphTable& table = TableOf(AFont.Font);
  if (!table.Raw.isValid()) return false;
  QList<quint32> glyphs(AText.size());
  QList<QPointF> positions(AText.size());
  // The font's own cached widths place the glyphs, so that a text covers exactly the
  // extent that was measured for it.
  int x = 0;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const int index = AText[i].unicode() - 32;
    glyphs[i] = table.Glyphs[static_cast<std::size_t>(index)];
    positions[i] = QPointF(x, 0);
    x += AFont.CharWidths[static_cast<std::size_t>(index)];
  }
  QGlyphRun run;
  run.setRawFont(table.Raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  APainter.drawGlyphRun(QPointF(AX, ABaseline), run);
  return true;
}
