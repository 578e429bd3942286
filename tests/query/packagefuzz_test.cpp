// The package document reader over random damage done to a real package (truncations,
// flipped and replaced bytes): no crash, no leak, no hang.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "fuzz/querydocumenttargets.h"
#include "packagefixture.h"
#include "repository/userstore.h"
#include "support/fuzzcorpus.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

TEST(PackageFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzPackageFile, QStringLiteral("packagefile"));
}

TEST(PackageFuzz, DamagedPackagesNeverCrashTheReader) {
  TSScriptedMessageUI ui;
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  for (const bool isProtected : {false, true}) {
    QByteArray plain;
    // A hash of the least cost, so that reading needs no hashing of its own.
    const QString password = isProtected ? HashPassword(QStringLiteral("Segreto-1"), MinimumPasswordHashCost()) : QString();
    ASSERT_TRUE(PackageImage(isProtected, password)->SaveToStream(plain, false));
    // The fuzz target's seeds of a small package, plain and protected, are these images,
    // written where ULMARO_PACKAGE_SEEDS says when it is set.
    if (const QString seeds = qEnvironmentVariable("ULMARO_PACKAGE_SEEDS"); !seeds.isEmpty()) {
      QFile seed(QDir(seeds).filePath(isProtected ? QStringLiteral("protectedpackage") : QStringLiteral("package")));
      ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
      seed.write(plain);
    }
    if (!isProtected) {
      // The undamaged image is a package the reader takes, so that damage reaches its scan.
      ui.Dialogs.clear();
      EXPECT_EQ(RunFuzzTarget(FuzzPackageFile, plain), 0);
      EXPECT_TRUE(ui.Dialogs.isEmpty());
    }
    RunDamagedImage(FuzzPackageFile, plain, 120, random);
  }
}

}  // namespace
