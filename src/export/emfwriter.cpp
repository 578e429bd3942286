// The enhanced-metafile writer: little-endian records, the bitmap bottom-up at 32 bits per
// pixel with no colour table.
#include "export/emfwriter.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>

#include <cmath>

namespace {

constexpr quint32 EmfHeaderSize = 108;  // the base header with both extensions
constexpr quint32 EmfStretchFixedSize = 80;
constexpr quint32 EmfBitmapInfoSize = 40;
constexpr quint32 EmfEofSize = 20;
constexpr quint32 EmfSignature = 0x464D4520;  // " EMF"
constexpr quint32 EmfSrcCopy = 0x00CC0020;
constexpr double EmfPixelsPerInch = 96;

void EmfRect(QDataStream& AStream, qint32 ALeft, qint32 ATop, qint32 ARight, qint32 ABottom) {
  AStream << ALeft << ATop << ARight << ABottom;
}

qint32 EmfHundredthsOfMillimetre(int APixels) { return qint32(std::lround(APixels * 2540.0 / EmfPixelsPerInch)); }

}  // namespace

QByteArray WriteEmfImage(const QImage& AImage) {
  if (AImage.isNull()) return {};
  const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
  const qint32 w = image.width();
  const qint32 h = image.height();
  const quint32 bitsSize = quint32(w) * quint32(h) * 4;
  const quint32 stretchSize = EmfStretchFixedSize + EmfBitmapInfoSize + bitsSize;
  const quint32 total = EmfHeaderSize + stretchSize + EmfEofSize;
  const qint32 mmX = qint32(std::lround(w * 25.4 / EmfPixelsPerInch));
  const qint32 mmY = qint32(std::lround(h * 25.4 / EmfPixelsPerInch));

  QByteArray bytes;
  bytes.reserve(int(total));
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // Header: bounds in device pixels (inclusive), frame in hundredths of a millimetre.
  out << EmrHeader << EmfHeaderSize;
  EmfRect(out, 0, 0, w - 1, h - 1);
  EmfRect(out, 0, 0, EmfHundredthsOfMillimetre(w) - 1, EmfHundredthsOfMillimetre(h) - 1);
  out << EmfSignature << quint32(0x00010000) << total << quint32(3);
  out << quint16(1) << quint16(0);          // handles (the reserved one), reserved
  out << quint32(0) << quint32(0) << quint32(0);  // no description, no palette
  out << w << h << mmX << mmY;              // the reference device: the picture at 96 dpi
  out << quint32(0) << quint32(0) << quint32(0);  // no pixel format, no OpenGL
  out << quint32(mmX * 1000) << quint32(mmY * 1000);
  // The picture, stretched 1:1 to its own size.
  out << EmrStretchDIBits << stretchSize;
  EmfRect(out, 0, 0, w - 1, h - 1);
  out << qint32(0) << qint32(0) << qint32(0) << qint32(0) << w << h;
  out << EmfStretchFixedSize << EmfBitmapInfoSize << (EmfStretchFixedSize + EmfBitmapInfoSize) << bitsSize;
  out << quint32(0) << EmfSrcCopy << w << h;  // RGB colours, source copy
  out << EmfBitmapInfoSize << w << h << quint16(1) << quint16(32) << quint32(0) << bitsSize;
  out << qint32(3780) << qint32(3780) << quint32(0) << quint32(0);
  // RGB32 pixels are stored as blue, green, red, 0xff: the bitmap's own order; rows go
  // bottom-up.
  for (int y = h - 1; y >= 0; --y)
    out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), w * 4);
  out << EmrEof << EmfEofSize << quint32(0) << quint32(16) << EmfEofSize;
  return bytes;
}
