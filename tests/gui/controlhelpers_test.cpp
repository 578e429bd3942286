// Control helpers and image resources: sizes, image lists, pictures, fonts, the wait
// cursor around file dialogs.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "foundation/hourglass.h"
#include "gui/controlhelpers.h"
#include "gui/resources.h"

namespace {

// Checks the arithmetic and the side effects behind the program's pictures and controls, mostly by
// comparing results with values worked out by hand. Sizes are first snapped to a supported image
// size, which then chooses a collection; asking for a list can also fade that collection, once.
// The image functions change the picture they are given in place. The wait cursor tests share one
// process-wide count, so each must leave it at 0 for the next.
TEST(ImageResources, SnapAndCollectionIndexes) {
  // From 16 to 32 a size goes down to the nearest multiple of 4, so 23 gives 20 and 31 gives 28.
  // Smaller sizes give 16, larger ones 32, and 0 counts as 32.
  const int sizes[][2] = {{0, 32}, {1, 16}, {19, 16}, {20, 20}, {23, 20}, {24, 24}, {27, 24}, {31, 28}, {32, 32}, {64, 32}};
  for (const auto& s : sizes) EXPECT_EQ(SnapImageSize(s[0]), s[1]) << s[0];
  EXPECT_EQ(GetImageCollectionIndex(16), 0);
  EXPECT_EQ(GetImageCollectionIndex(20), 1);
  EXPECT_EQ(GetImageCollectionIndex(24), 1);
  EXPECT_EQ(GetImageCollectionIndex(28), 2);
}

TEST(ImageResources, ListsAreSharedAndCollectionsFadedOnce) {
  // A private instance, because fading changes the collection for good and the test must see it
  // before that.
  TdmResources resources;
  TSVirtualImageList& a = resources.AcquireVirtualImageList(18);
  EXPECT_EQ(&resources.AcquireVirtualImageList(18), &a);
  EXPECT_EQ(a.Height(), 16);
  // Must be read before the list of size 20 is acquired, since that call fades collection 1.
  const int alphaBefore = qAlpha(resources.CollectionImage(1, 0).pixel(16, 16));
  EXPECT_FALSE(resources.IsTranslucent(1));
  TSVirtualImageList& twenty = resources.AcquireVirtualImageList(20);
  const int alphaAfter = qAlpha(resources.CollectionImage(1, 0).pixel(16, 16));
  TSVirtualImageList& twentyFour = resources.AcquireVirtualImageList(24);
  EXPECT_NE(&twenty, &twentyFour);
  EXPECT_EQ(twenty.CollectionIndex(), twentyFour.CollectionIndex());
  EXPECT_TRUE(resources.IsTranslucent(1));
  EXPECT_EQ(qAlpha(resources.CollectionImage(1, 0).pixel(16, 16)), alphaAfter);  // only once
  EXPECT_LT(alphaAfter, alphaBefore);
  // Four requests made three lists: 18 was asked for twice and snaps to 16, then came 20 and 24.
  EXPECT_EQ(resources.VirtualImageListCount(), 3);
  for (int i = 0; i < ResourceImageCount; ++i) EXPECT_FALSE(resources.CollectionImage(2, i).isNull()) << i;
  EXPECT_TRUE(resources.CollectionImage(2, ResourceImageCount).isNull());
  EXPECT_FALSE(twenty.Pixmap(3).isNull());
}

TEST(PngHelpers, OpacityAndGreyscale) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(200, 100, 0, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  SetPngOpacity(image, 127);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 128);  // 255 / 256 * 128, rounded
  EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  QImage opaque(1, 1, QImage::Format_RGB32);
  opaque.fill(qRgb(10, 20, 30));
  // An RGB32 image reads as alpha 255 everywhere, so reading 200 shows that the image was given an
  // alpha channel.
  SetPngOpacity(opaque, 200);
  EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 200);
  QImage colour(1, 1, QImage::Format_ARGB32);
  colour.setPixel(0, 0, qRgba(255, 0, 0, 255));
  SetPngGreyscale(colour, 255);
  // 77 * 255 = 19635, and shifted by 8 this is 76; the full-strength blend in the next line keeps
  // it at 76.
  const int l = (77 * 255) >> 8;
  EXPECT_EQ(qRed(colour.pixel(0, 0)), (l * 255 + 128) >> 8);
  EXPECT_EQ(qGreen(colour.pixel(0, 0)), qBlue(colour.pixel(0, 0)));
  QImage grey(1, 1, QImage::Format_Grayscale8);
  grey.fill(77);
  SetPngGreyscale(grey, 255);
  EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
}

TEST(ControlHelpers, FontScalingEnablingAndScaling) {
  TSDefaultFont font;
  font.Name = QStringLiteral("DejaVu Sans");
  font.Height = -12;
  QFont target;
  // 12 pixels at 96 dpi become 12 * 144 / 96 = 18 at 144 dpi.
  font.ApplyTo(&target, 144);
  EXPECT_EQ(target.pixelSize(), 18);
  font.ApplyTo(nullptr, 96);
  // 15 / 2 = 7.5 gives 8 and -7.5 gives -8: halves are rounded away from zero.
  EXPECT_EQ(MulDiv(5, 3, 2), 8);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  QLabel label;
  const QPalette before = label.palette();
  EXPECT_FALSE(EnableControl(&label, false));
  EXPECT_FALSE(label.isEnabled());
  EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::Base), before.color(QPalette::Active, QPalette::Base));
  QLineEdit edit;
  EnableControl(&edit, false);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  int height = 0;
  edit.resize(100, 20);
  // Item -1 leaves the height as it was; item 0 gets the control's 20 pixels times 1.2, which is
  // 24.
  MeasureItemHeight(&edit, -1, height, 1.2);
  EXPECT_EQ(height, 0);
  MeasureItemHeight(&edit, 0, height, 1.2);
  EXPECT_EQ(height, 24);
}

TEST(HourGlass, FileDialogsReleaseOneWaitLevel) {
  EXPECT_TRUE(EndHourGlass());  // at 0 it stays 0
  EXPECT_EQ(HourGlassCount(), 0);
  BeginHourGlass();
  // No count is ever -1, so this value would show that the callback did not run.
  int inside = -1;
  WithHourGlassReleased([&] {
    inside = HourGlassCount();
    return true;
  });
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(HourGlassCount(), 1);
  EndHourGlass();
  // With no wait level to release, none may be added afterwards either.
  WithHourGlassReleased([] { return true; });
  EXPECT_EQ(HourGlassCount(), 0);
}

}  // namespace

namespace {

TEST(ImageResources, DragCopyCursorHasItsPicture) {
  const QCursor cursor = DragCopyCursor();
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(cursor.hotSpot(), QPoint(2, 2));
}

}  // namespace
