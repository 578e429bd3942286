// Reference images compared within a tolerance.
#include "support/referenceimage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/testenv.h"

namespace ulmaro::test {

// Brings the drawn picture and its reference to one pixel format, counts the pixels that differ
// and fails the running test when there are too many. In update mode it saves the picture and
// skips the comparison.
void ExpectLooksLike(const QImage& AImage, const QString& AName) {
  const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
  const QString file = TestDataPath(AName + QStringLiteral(".png"));
  // Only the last part of the name is kept: "gui/grid-plain" gives grid-plain-actual.png.
  const QString actual = QDir::temp().filePath(QFileInfo(AName).fileName() + QStringLiteral("-actual.png"));
  if (qEnvironmentVariableIsSet("ULMARO_UPDATE_REFERENCES")) {
    const QString source = QStringLiteral(ULMARO_SOURCE_DIR "/tests/data/%1.png").arg(AName);
    ASSERT_TRUE(image.save(source));
    // Returns from this function only; the calling test's body runs on.
    GTEST_SKIP() << "reference written: " << source.toStdString();
  }
  const QImage reference = QImage(file).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << "missing reference " << file.toStdString();
  // Must come before the loop, which reads both images at the same coordinates.
  ASSERT_EQ(reference.size(), image.size());
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y);
      const QRgb b = reference.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48)
        ++differing;
    }
  // Integer division rounds down: 100 x 100 pixels allow 50, an image under 200 pixels allows
  // none.
  const int allowed = image.width() * image.height() / 200;
  if (differing > allowed) image.save(actual);
  EXPECT_LE(differing, allowed) << AName.toStdString() << ": the picture differs; see " << actual.toStdString();
}

}  // namespace ulmaro::test
