// The icon set, its image lists and the drag-copy cursor.
#include "gui/resources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>

#include "gui/controlhelpers.h"

// Integer division drops the remainder, so a size between steps goes down: 27 gives 20 + 7 / 4 * 4
// = 24, and 31 gives 28. Negative sizes count as 32, like 0.
int SnapImageSize(int ASize) {
  if (ASize <= 0 || ASize >= 32) return 32;
  if (ASize < 20) return 16;
  return 20 + (ASize - 20) / 4 * 4;
}

int GetImageCollectionIndex(int ASize) {
  if (ASize == 16) return 0;
  if (ASize == 20 || ASize == 24) return 1;
  return 2;
}

QImage RenderSvg(const QString& APath, int ASize) {
  QImage image(ASize, ASize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(APath);
  QPainter painter(&image);
  renderer.render(&painter);
  // Painting has to end before the image is converted and handed out with straight alpha.
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QString ResourceImagePath(int AIndex) {
  // Files count from 1 with two digits: index 0 is item01.svg, index 92 is item93.svg.
  return QStringLiteral(":/icons/item%1.svg").arg(AIndex + 1, 2, 10, QLatin1Char('0'));
}

TdmResources::TdmResources() = default;
TdmResources::~TdmResources() = default;

// Fills a collection on first need; a non-empty list counts as complete, so later calls cost
// nothing and keep any fading applied to it.
void TdmResources::Render(int ACollection) const {
  QList<QImage>& images = FCollections[ACollection];
  if (!images.isEmpty()) return;
  images.reserve(ResourceImageCount);
  for (int i = 0; i < ResourceImageCount; ++i)
    images.append(RenderSvg(ResourceImagePath(i), CollectionSize(ACollection)));
}

QImage TdmResources::CollectionImage(int ACollection, int AIndex) const {
  if (ACollection < 0 || ACollection > 2 || AIndex < 0 || AIndex >= ResourceImageCount) return {};
  Render(ACollection);
  // The copy shares its pixels until written to, so a caller may change it without touching the
  // collection.
  return FCollections[ACollection][AIndex];
}

QByteArray PngBytes(const QImage& AImage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  AImage.save(&buffer, "PNG");
  return bytes;
}

QByteArray TdmResources::CollectionPng(int ACollection, int AIndex) const {
  const QImage image = CollectionImage(ACollection, AIndex);
  return image.isNull() ? QByteArray() : PngBytes(image);
}

// Lists are found by snapped size: 27 and 24 share the list of 24, cut from collection 1. Each
// list is held by pointer, so references handed out stay valid as the vector grows.
TSVirtualImageList& TdmResources::AcquireVirtualImageList(int ASize) {
  const int size = SnapImageSize(ASize);
  for (const auto& list : FVirtualImageLists)
    if (list->Height() == size) return *list;
  const int collection = GetImageCollectionIndex(size);
  if (!FTranslucent[collection]) {
    // Lists show their pictures slightly faded, so that the set sits quietly in trees
    // and bars; the collection is changed once, for every list cut from it.
    FTranslucent[collection] = true;
    // The pictures must exist before the loop: fading an empty collection would do nothing, and
    // the flag already set would rule out a second try.
    Render(collection);
    for (QImage& image : FCollections[collection]) SetPngOpacity(image, 200);
  }
  FVirtualImageLists.push_back(std::make_unique<TSVirtualImageList>(size, collection));
  return *FVirtualImageLists.back();
}

QPixmap TSVirtualImageList::Pixmap(int AIndex, bool AEnabled) const {
  QImage image = Resources().CollectionImage(FCollectionIndex, AIndex);
  if (image.isNull()) return {};
  // Sizes 20 and 28 have no collection of their own and are scaled down from 24 and 32.
  if (image.width() != FSize) image = image.scaled(FSize, FSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (!AEnabled) SetPngOpacity(image, 150);
  return QPixmap::fromImage(image);
}

QIcon TSVirtualImageList::Icon(int AIndex) const {
  if (const auto found = FIcons.constFind(AIndex); found != FIcons.constEnd()) return *found;
  QIcon icon;
  icon.addPixmap(Pixmap(AIndex, true), QIcon::Normal);
  icon.addPixmap(Pixmap(AIndex, false), QIcon::Disabled);
  FIcons.insert(AIndex, icon);
  return icon;
}

// The lists themselves stay; an icon asked for later is built anew.
void TdmResources::ReleaseIcons() {
  for (const auto& list : FVirtualImageLists) list->ReleaseIcons();
}

TdmResources& Resources() {
  static TdmResources& resources = [] () -> TdmResources& {
    static TdmResources instance;
    // Registered once, with the instance. The routine runs as the application object is destroyed,
    // before statics go, and by then the inner call finds the reference initialised.
    qAddPostRoutine([] { Resources().ReleaseIcons(); });
    return instance;
  }();
  return resources;
}

TSVirtualImageList& AcquireVirtualImageList(int ASize) { return Resources().AcquireVirtualImageList(ASize); }

QCursor DragCopyCursor() {
  // The picture is kept, not the cursor: a cursor must not outlive the application object.
  static const QImage picture = RenderSvg(QStringLiteral(":/icons/dragcopy.svg"), 32);
  // The hot spot lies 2 pixels in from the top left corner.
  return QCursor(QPixmap::fromImage(picture), 2, 2);
}
