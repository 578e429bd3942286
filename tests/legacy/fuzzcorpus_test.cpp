// The previous version's connections and datamart definitions over their committed seed
// corpora and over damaged forms of a real input.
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

TEST(LegacyMartFuzz, CommittedSeedsAndDamagedDefinitionsRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzLegacyMart, QStringLiteral("legacymart"));
  QFile seed(ulmaro::test::TestDataPath(QStringLiteral("legacy/mart.txt")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  QRandomGenerator random(54);
  ulmaro::test::RunDamagedImage(FuzzLegacyMart, seed.readAll(), 200, random);
}

// The query target reads each seed into a package of the fixture datamart; the package
// target also opens what it read.
TEST(LegacyDocumentsFuzz, CommittedSeedsAndDamagedDocumentsRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzLegacyQuery, QStringLiteral("legacyquery"));
  ulmaro::test::RunCommittedSeeds(FuzzLegacyPackage, QStringLiteral("legacypackage"));
  QRandomGenerator random(58);
  using TSSeed = std::pair<ulmaro::test::TSFuzzTarget, QString>;
  for (const auto& [target, seed] : {TSSeed{FuzzLegacyQuery, QStringLiteral("legacyquery/package_query")},
                                     TSSeed{FuzzLegacyPackage, QStringLiteral("legacypackage/package")}}) {
    QFile file(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/") + seed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
    ulmaro::test::RunDamagedImage(target, file.readAll(), 50, random);
  }
}

}  // namespace
