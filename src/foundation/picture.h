// A picture as tag files keep it: the name of its graphic class and the bytes the
// graphic saved of itself, decoded into an image only for an allow-list of formats.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TSPicture {
 public:
  // False when the picture holds no graphic.
  bool HasGraphic() const { return !FGraphicClass.isEmpty(); }
  const QString& GraphicClass() const { return FGraphicClass; }
  const QByteArray& Data() const { return FData; }
  const QImage& Image() const { return FImage; }
  void Clear();
  // Takes a graphic of a registered class; false (and nothing changed) for a class that
  // is not registered or bytes that do not decode within the allocation limit.
  bool SetGraphic(const QString& AGraphicClass, const QByteArray& AData);
  // Stores an image as a PNG graphic.
  void SetImage(const QImage& AImage);
  bool operator==(const TSPicture& AOther) const {
    return FGraphicClass == AOther.FGraphicClass && FData == AOther.FData;
  }

  // The image format of a registered graphic class name, empty for any other name.
  static QByteArray GraphicFormat(const QString& AGraphicClass);
  // Largest decoded image, in megabytes.
  static constexpr int AllocationLimitMB = 256;

 private:
  QString FGraphicClass;
  QByteArray FData;
  QImage FImage;
};
