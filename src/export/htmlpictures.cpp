/*
 * Paints the small page button and link pictures in memory and hands each back as the bytes of a
 * PNG file. The name is checked against the shared table first; it then decides the canvas size
 * and which shapes are drawn on a transparent ground. Nothing is cached, so each call paints its
 * picture anew.
 */
#include "export/htmlpictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A 17 × 17 arrow button at AX: a rounded frame and a triangle pointing up or down.
void DrawArrowButton(QPainter& APainter, int AX, bool AUp, const QColor& AFace, const QColor& AArrow) {
  APainter.setPen(QColor(0x80, 0x80, 0x80));
  APainter.setBrush(AFace);
  // The half pixel puts the one pixel wide outline on whole pixels: 16 wide from 0.5 reaches 16.5,
  // which fills pixels 0 to 16.
  APainter.drawRoundedRect(QRectF(AX + 0.5, 0.5, 16, 16), 3, 3);
  QPainterPath arrow;
  if (AUp) {
    arrow.moveTo(AX + 4, 11);
    arrow.lineTo(AX + 13, 11);
    arrow.lineTo(AX + 8.5, 5);
  } else {
    arrow.moveTo(AX + 4, 6);
    arrow.lineTo(AX + 13, 6);
    arrow.lineTo(AX + 8.5, 12);
  }
  arrow.closeSubpath();
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(AArrow);
  APainter.drawPath(arrow);
}

void DrawChainLink(QPainter& APainter) {
  APainter.setBrush(Qt::NoBrush);
  APainter.setPen(QPen(QColor(0x1f, 0x4e, 0x9a), 2));
  APainter.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
  APainter.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
}

QImage DrawPicture(const QString& AName) {
  const bool strip = AName == u"bun" || AName == u"bdn";
  const QSize size = AName == u"extlnk" || AName == u"empty" ? QSize(16, 16) : QSize(strip ? 34 : 17, 17);
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool up = AName == u"bun" || AName == u"bud";
  if (strip) {
    DrawArrowButton(painter, 0, up, QColor(0xf0, 0xf0, 0xf0), QColor(0x30, 0x30, 0x30));
    // The highlighted look starts at 17, the right half of the 34 pixel strip.
    DrawArrowButton(painter, 17, up, QColor(0xcc, 0xe4, 0xf7), QColor(0x00, 0x54, 0x99));
  } else if (AName == u"bud" || AName == u"bdd") {
    DrawArrowButton(painter, 0, up, QColor(0xf4, 0xf4, 0xf4), QColor(0xc0, 0xc0, 0xc0));
  } else if (AName == u"extlnk") {
    DrawChainLink(painter);
  }
  return image;
}

}  // namespace

QByteArray HtmlPicturePng(const QString& AName) {
  bool known = false;
  for (const char16_t* name : HtmlPictureNames) known = known || AName == QString::fromUtf16(name);
  // Without this check an unknown name would come back as a blank 17 × 17 picture.
  if (!known) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  DrawPicture(AName).save(&buffer, "PNG");
  return png;
}
