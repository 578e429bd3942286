// The pattern-file readers over their committed seed corpus and over random damage done to
// real pattern files (truncations, flipped and replaced bytes), so that what the fuzzer
// found stays fixed and the normal test run covers the readers too.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "formats/customtree.h"
#include "formats/look.h"
#include "fuzz/formatstargets.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace {

int ReadPatternImage(const QByteArray& ABytes) {
  return FuzzPatternFile(reinterpret_cast<const uint8_t*>(ABytes.constData()), size_t(ABytes.size()));
}

// Real images: a packed sheet style, a plain chart look, a plain custom tree.
QList<QByteArray> RealImages() {
  QList<QByteArray> images;
  TSSheetStyle style;
  style.SetColor(TSSheetStyleColor::sscHotText, 0x123456);
  QByteArray packed;
  EXPECT_TRUE(style.SaveToStream(packed));
  images.append(packed);
  TSChartLook look;
  look.ChartStyle.AcquireLegendItemStyle(TSLegendKind::lkChart, TSSectionKind::sckItem, TSLegendItemKind::likData)
      .SetState(TSObjectState::osAutomatic, false);
  auto plain = TSTagFile::CreateTagFile({});
  look.WriteToTagFile(*plain);
  QByteArray lookImage;
  EXPECT_TRUE(plain->SaveToStream(lookImage, false));
  images.append(lookImage);
  TSCustomTreeRoot root;
  new TSCustomTreeItem(new TSCustomTreeFolder(&root));
  auto tree = TSTagFile::CreateTagFile({});
  root.WriteToTagFile(*tree);
  QByteArray treeImage;
  EXPECT_TRUE(tree->SaveToStream(treeImage, false));
  images.append(treeImage);
  return images;
}

TEST(PatternFileFuzz, CommittedSeedsRunCleanly) {
  const QDir folder(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/patternfile")));
  const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(seeds.isEmpty());
  for (const QString& seed : seeds) {
    SCOPED_TRACE(seed.toStdString());
    QFile file(folder.filePath(seed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadPatternImage(file.readAll()), 0);
  }
}

TEST(PatternFileFuzz, DamagedImagesNeverCrashTheReaders) {
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  for (const QByteArray& image : RealImages()) {
    ASSERT_FALSE(image.isEmpty());
    for (qsizetype length = 0; length < image.size(); length += 1 + length / 8)
      EXPECT_EQ(ReadPatternImage(image.left(length)), 0) << length;
    for (int round = 0; round < 150; ++round) {
      QByteArray damaged = image;
      const int changes = 1 + random.bounded(4);
      for (int i = 0; i < changes; ++i) {
        const auto at = random.bounded(damaged.size());
        damaged[at] = round % 2 ? char(damaged[at] ^ (1 << random.bounded(8))) : char(random.bounded(256));
      }
      SCOPED_TRACE(round);
      EXPECT_EQ(ReadPatternImage(damaged), 0);
    }
  }
}

}  // namespace
