// The sheet report fuzz target over its committed seeds (the demo's packages, whose reports
// are laid out on a small page) and over random damage done to one of them: no crash, no
// leak, no hang.
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "fuzz/sheetreporttargets.h"
#include "support/fuzzcorpus.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

TEST(SheetReportFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzSheetReport, QStringLiteral("sheetreport"));
}

TEST(SheetReportFuzz, DamagedDocumentsNeverCrashThePagination) {
  TSScriptedMessageUI ui;
  QFile seed(TestDataPath(QStringLiteral("../fuzz/corpus/sheetreport/demo-lookups")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  QRandomGenerator random(20261216);  // fixed: a failure must repeat
  RunDamagedImage(FuzzSheetReport, seed.readAll(), 40, random);
}

}  // namespace
}  // namespace ulmaro::test
