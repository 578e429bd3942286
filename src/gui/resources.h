// TdmResources, the program's icon set in three resolutions, and the image lists cut
// from it for any icon size; also the drag-copy cursor.
#pragma once

#include <QColor>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <memory>
#include <vector>

// Number of pictures in the set; an image index is the picture's number less one.
inline constexpr int ResourceImageCount = 93;

// The resource path of the picture of an image index.
QString ResourceImagePath(int AIndex);
// An SVG picture of the resources drawn on a transparent square of ASize pixels.
QImage RenderSvg(const QString& APath, int ASize);
// A picture's PNG bytes, as bar buttons keep them.
QByteArray PngBytes(const QImage& AImage);

// 16 for 1..19, 20, 24 and 28 for their four-pixel ranges, 32 for 0 and 32 or more.
int SnapImageSize(int ASize);
// 0 (small) for 16, 1 (medium) for 20 and 24, 2 (large) for any other size.
int GetImageCollectionIndex(int ASize);

// The pictures of one list size, drawn from one collection.
class TSVirtualImageList {
 public:
  TSVirtualImageList(int ASize, int ACollectionIndex) : FSize(ASize), FCollectionIndex(ACollectionIndex) {}
  int Width() const { return FSize; }
  int Height() const { return FSize; }
  int CollectionIndex() const { return FCollectionIndex; }
  int Count() const { return ResourceImageCount; }
  // The picture at the list's size; disabled pictures are drawn at opacity 150.
  QPixmap Pixmap(int AIndex, bool AEnabled = true) const;
  QIcon Icon(int AIndex) const;
  void ReleaseIcons() const { FIcons.clear(); }

 private:
  int FSize;
  int FCollectionIndex;
  // Trees ask for the same pictures at every paint.
  mutable QHash<int, QIcon> FIcons;
};

class TdmResources {
 public:
  TdmResources();
  ~TdmResources();

  // The picture of an index in collection ACollection (0 small 16, 1 medium 24,
  // 2 large 32); a null image for an index out of range.
  QImage CollectionImage(int ACollection, int AIndex) const;
  // The PNG bytes of a picture, as bar buttons keep them.
  QByteArray CollectionPng(int ACollection, int AIndex) const;
  // Whether a collection was made translucent (once, for the first list cut from it).
  bool IsTranslucent(int ACollection) const { return FTranslucent[ACollection]; }

  // The list for a size: one per snapped size, made on first request.
  TSVirtualImageList& AcquireVirtualImageList(int ASize);
  int VirtualImageListCount() const { return static_cast<int>(FVirtualImageLists.size()); }

  static int CollectionSize(int ACollection) { return 16 + 8 * ACollection; }
  // The background of the property grids' caption cells, shared so every grid reads alike.
  static QColor InspectorCaptionColor() { return QColor(0xF5, 0xF5, 0xF5); }
  // Pixmaps must go before the application object does.
  void ReleaseIcons();

 private:
  void Render(int ACollection) const;

  mutable QList<QImage> FCollections[3];
  bool FTranslucent[3] = {false, false, false};
  std::vector<std::unique_ptr<TSVirtualImageList>> FVirtualImageLists;
};

// The process-wide resources, made on first use.
TdmResources& Resources();
TSVirtualImageList& AcquireVirtualImageList(int ASize);

// The drag-copy cursor (screen cursor -23 of the program).
inline constexpr int crDragCopy = -23;
QCursor DragCopyCursor();
