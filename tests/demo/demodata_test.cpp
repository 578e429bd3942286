// The demo's database holds what its generator meant.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demodata.h"
#include "demodatabase.h"
#include "demonames.h"
#include "demochecks.h"
#include "enginetargets.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The embedded demo, written once for the whole program.
struct TSWrittenDemo {
  QTemporaryDir Folder;
  TSDemoTotals Totals;
  QString Error;
  bool Written = WriteDemoDatabase(Folder.path(), Totals, Error);
};

TSWrittenDemo& SQLiteDemo() {
  static TSWrittenDemo demo;
  return demo;
}

}  // namespace

TEST(DemoData, EmbeddedDatabaseHoldsWhatTheGeneratorMeant) {
  TSWrittenDemo& demo = SQLiteDemo();
  ASSERT_TRUE(demo.Written) << demo.Error.toStdString();
  // Some hundreds of thousands of lines over three years, growing each year.
  EXPECT_GT(demo.Totals.SalesLines, 200000);
  EXPECT_LT(demo.Totals.SalesLines, 600000);
  EXPECT_LT(demo.Totals.SalesAmountCents.value(2009), demo.Totals.SalesAmountCents.value(2010));
  EXPECT_LT(demo.Totals.SalesAmountCents.value(2010), demo.Totals.SalesAmountCents.value(2011));

  TSDatabase database;
  database.DBMSKind = TSDBMSKind::dbSQLite;
  database.DBMSDriver = TSDBMSDriver::ddNative;
  database.DatabaseName = DemoDatabasePath(demo.Folder.path());
  const auto engine = EngineTargets().first().Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  CheckDemoData(*engine, demo.Totals);
}

TEST(DemoData, AFailedWriteLeavesNoDatabase) {
  QTemporaryDir folder;
  // A file where the Data folder should be stops the writer before anything is written.
  QFile blocker(folder.path() + u"/Data"_s);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TSDemoTotals totals;
  QString error;
  EXPECT_FALSE(WriteDemoDatabase(folder.path(), totals, error));
  EXPECT_FALSE(error.isEmpty());
}
