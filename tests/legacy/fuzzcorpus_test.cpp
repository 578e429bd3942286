// The connection import over its committed seed corpus and over damaged forms of a store
// file that holds connections.
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "fuzz/legacytargets.h"
#include "support/fuzzcorpus.h"

namespace {

TEST(LegacyConnectionsFuzz, CommittedSeedsAndDamagedStoresRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzLegacyConnections, QStringLiteral("legacyconnections"));
  QFile seed(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/legacyconnections/connections.ini")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  QRandomGenerator random(49);
  ulmaro::test::RunDamagedImage(FuzzLegacyConnections, seed.readAll(), 200, random);
}

}  // namespace
