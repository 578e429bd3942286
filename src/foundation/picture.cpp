// Pictures: the registered graphic classes and their decoding.
#include "foundation/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {

// The graphic classes that files name, and the only image formats they may decode to.
struct TSGraphicClass {
  const char* Name;
  const char* Format;
};
constexpr TSGraphicClass GraphicClasses[] = {
    {"TPngImage", "png"}, {"TBitmap", "bmp"}, {"TJPEGImage", "jpeg"}, {"TGIFImage", "gif"}};

}  // namespace

// Names are compared exactly, case included. The empty result for an unknown name is what
// SetGraphic takes as its refusal.
QByteArray TSPicture::GraphicFormat(const QString& AGraphicClass) {
  for (const auto& g : GraphicClasses)
    if (AGraphicClass == QLatin1String(g.Name)) return g.Format;
  return {};
}

void TSPicture::Clear() {
  FGraphicClass.clear();
  FData.clear();
  FImage = QImage();
}

bool TSPicture::SetGraphic(const QString& AGraphicClass, const QByteArray& AData) {
  const QByteArray format = GraphicFormat(AGraphicClass);
  if (format.isEmpty()) return false;
  QBuffer buffer;
  buffer.setData(AData);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  // The limit belongs to the whole process, not to this reader. Zero means no limit in Qt, so it
  // is replaced too, while a stricter limit set elsewhere stays.
  if (QImageReader::allocationLimit() == 0 || QImageReader::allocationLimit() > AllocationLimitMB)
    QImageReader::setAllocationLimit(AllocationLimitMB);
  QImage image = reader.read();
  if (image.isNull()) return false;
  // The fields change only from here on, after decoding succeeded, so a refused graphic leaves the
  // earlier picture whole.
  FGraphicClass = AGraphicClass;
  FData = AData;
  FImage = std::move(image);
  return true;
}

void TSPicture::SetImage(const QImage& AImage) {
  if (AImage.isNull()) {
    Clear();
    return;
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.write(AImage);
  FGraphicClass = QStringLiteral("TPngImage");
  // The stored bytes are the PNG encoding, while FImage keeps the image as given. Equality
  // compares the class and these bytes.
  FData = buffer.data();
  FImage = AImage;
}
