// Runs a fuzz target over its committed seed corpus and over random damage done to real
// images (truncations, flipped and replaced bytes), so that what the fuzzer found stays
// fixed and the normal test run covers the readers too.
#pragma once

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "support/testenv.h"

namespace ulmaro::test {

// A libFuzzer entry point: 0 for an input it took without fault.
using TSFuzzTarget = int (*)(const uint8_t*, size_t);

inline int RunFuzzTarget(TSFuzzTarget ATarget, const QByteArray& ABytes) {
  return ATarget(reinterpret_cast<const uint8_t*>(ABytes.constData()), size_t(ABytes.size()));
}

// Every seed of tests/fuzz/corpus/ACorpus, which must not be empty.
inline void RunCommittedSeeds(TSFuzzTarget ATarget, const QString& ACorpus) {
  const QDir folder(TestDataPath(QStringLiteral("../fuzz/corpus/") + ACorpus));
  const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(seeds.isEmpty());
  for (const QString& seed : seeds) {
    SCOPED_TRACE(seed.toStdString());
    QFile file(folder.filePath(seed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(RunFuzzTarget(ATarget, file.readAll()), 0);
  }
}

// Every prefix length stepping by an eighth, then ARounds copies with one to four bytes
// flipped or replaced; ARandom is seeded by the caller so that a failure repeats.
inline void RunDamagedImage(TSFuzzTarget ATarget, const QByteArray& AImage, int ARounds, QRandomGenerator& ARandom) {
  ASSERT_FALSE(AImage.isEmpty());
  for (qsizetype length = 0; length < AImage.size(); length += 1 + length / 8)
    EXPECT_EQ(RunFuzzTarget(ATarget, AImage.left(length)), 0) << length;
  for (int round = 0; round < ARounds; ++round) {
    QByteArray damaged = AImage;
    const int changes = 1 + ARandom.bounded(4);
    for (int i = 0; i < changes; ++i) {
      const auto at = ARandom.bounded(damaged.size());
      damaged[at] = round % 2 ? char(damaged[at] ^ (1 << ARandom.bounded(8))) : char(ARandom.bounded(256));
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(RunFuzzTarget(ATarget, damaged), 0);
  }
}

}  // namespace ulmaro::test
