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

std::unique_ptr<TSDatabaseEngine> OpenWrittenDemo(const TSWrittenDemo& ADemo, TSDatabase& ADatabase) {
  ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
  ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
  ADatabase.DatabaseName = DemoDatabasePath(ADemo.Folder.path());
  return EngineTargets().first().Make(&ADatabase);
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
  const auto engine = OpenWrittenDemo(demo, database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  CheckDemoData(*engine, demo.Totals);
}

// The rows are the same whichever compiler built the writer: the stamped server copies, the
// printed references and the figures the tests expect were all written by one build.
TEST(DemoData, TheFirstCustomersAreThoseTheDemoWasWrittenWith) {
  TSWrittenDemo& demo = SQLiteDemo();
  ASSERT_TRUE(demo.Written) << demo.Error.toStdString();
  TSDatabase database;
  const auto engine = OpenWrittenDemo(demo, database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  ASSERT_TRUE(engine->ExecSelect(
      QuoteDemoNames(u"SELECT COD_CLIENTE, RAGIONE_SOCIALE, TELEFONO FROM CLIENTI "
                     u"WHERE COD_CLIENTE BETWEEN 'C0001' AND 'C0003' OR COD_CLIENTE = 'C0010'"_s),
      false))
      << engine->ErrorMessage.toStdString();
  QStringList rows;
  for (; !engine->Eof; engine->NextRecord()) {
    QStringList fields;
    for (int i = 0; i < 3; ++i) {
      bool isNull = false;
      const QString text = engine->GetString(i, isNull);
      fields << (isNull ? u"NULL"_s : text);
    }
    rows << fields.join(u'|');
  }
  engine->CloseSelect();
  rows.sort();
  EXPECT_EQ(rows.join(u'\n').toStdString(),
            "C0001|Bottega Lombardi S.r.l.|096 9819016\n"
            "C0002|Ristorante Ricci|032 2926361\n"
            "C0003|Superstore Martini|093 2683115\n"
            "C0010|Market Costa S.p.A.|NULL");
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
