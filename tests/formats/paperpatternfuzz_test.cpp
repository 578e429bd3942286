// The paper-pattern reader over its committed seed corpus and over random damage done to a
// real pattern document, so that what the fuzzer found stays fixed.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "formats/patterndocument.h"
#include "fuzz/formatstargets.h"
#include "patterntest.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace {

int ReadPaperPattern(const QByteArray& ABytes) {
  return FuzzPaperPattern(reinterpret_cast<const uint8_t*>(ABytes.constData()), size_t(ABytes.size()));
}

QByteArray RichPatternImage() {
  TSPatternDocument document;
  ulmaro::test::BuildRichPattern(document);
  return WritePatternDocument(document);
}

TEST(PaperPatternFuzz, CommittedSeedsRunCleanly) {
  const QDir folder(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/paperpattern")));
  const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(seeds.isEmpty());
  for (const QString& seed : seeds) {
    SCOPED_TRACE(seed.toStdString());
    QFile file(folder.filePath(seed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadPaperPattern(file.readAll()), 0);
  }
}

TEST(PaperPatternFuzz, DamagedImagesNeverCrashTheReader) {
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  const QByteArray image = RichPatternImage();
  for (qsizetype length = 0; length < image.size(); length += 1 + length / 8)
    EXPECT_EQ(ReadPaperPattern(image.left(length)), 0) << length;
  for (int round = 0; round < 200; ++round) {
    QByteArray damaged = image;
    const int changes = 1 + random.bounded(4);
    for (int i = 0; i < changes; ++i) {
      const auto at = random.bounded(damaged.size());
      damaged[at] = round % 2 ? char(damaged[at] ^ (1 << random.bounded(8))) : char(random.bounded(256));
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(ReadPaperPattern(damaged), 0);
  }
}

}  // namespace
