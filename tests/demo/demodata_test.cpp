// The demo's database holds what its generator meant, on SQLite and on the PostgreSQL twin.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demodata.h"
#include "demodatabase.h"
#include "demonames.h"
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

double SelectNumber(TSDatabaseEngine& AEngine, const QString& ASelect) {
  if (!AEngine.ExecSelect(ASelect, false) || AEngine.Eof) {
    ADD_FAILURE() << ASelect.toStdString() << ": " << AEngine.ErrorMessage.toStdString();
    return -1;
  }
  bool isNull = false;
  const double value = AEngine.GetDouble(0, isNull, false);
  AEngine.CloseSelect();
  return value;
}

// What the rows say about themselves, checked against what the generator counted.
void CheckDemoData(TSDatabaseEngine& AEngine, const TSDemoTotals& ATotals) {
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE"_s), double(ATotals.SalesLines));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM BUDGET"_s), double(ATotals.BudgetLines));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CLIENTI"_s), double(ATotals.Customers));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM ARTICOLI"_s), double(ATotals.Articles));
  for (int year = demo::FirstYear; year <= demo::LastYear; ++year) {
    const QString within = u" WHERE GIORNO BETWEEN '%1-01-01' AND '%1-12-31'"_s.arg(year);
    EXPECT_NEAR(SelectNumber(AEngine, u"SELECT SUM(IMPORTO) FROM VENDITE"_s + within),
                double(ATotals.SalesAmountCents.value(year)) / 100, 0.5)
        << year;
  }
  // The spanning copy holds exactly the last year.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE_2011"_s),
            SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE WHERE GIORNO >= '2011-01-01'"_s));
  // Every key of a fact and of a member is a member of its dimension.
  const QStringList orphans = {
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN ARTICOLI A ON A.COD_ARTICOLO = V.COD_ARTICOLO "
      u"WHERE A.COD_ARTICOLO IS NULL"_s,
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN CLIENTI C ON C.COD_CLIENTE = V.COD_CLIENTE "
      u"WHERE C.COD_CLIENTE IS NULL OR C.COD_AGENTE <> V.COD_AGENTE OR C.COD_CANALE <> V.COD_CANALE"_s,
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN CALENDARIO D ON D.GIORNO = V.GIORNO WHERE D.GIORNO IS NULL"_s,
      u"SELECT COUNT(*) FROM CLIENTI C LEFT JOIN PROVINCE P ON P.COD_PROVINCIA = C.COD_PROVINCIA "
      u"WHERE P.COD_PROVINCIA IS NULL"_s,
      u"SELECT COUNT(*) FROM BUDGET B LEFT JOIN MESI M ON M.MESE = B.MESE WHERE M.MESE IS NULL"_s,
      u"SELECT COUNT(*) FROM BUDGET B LEFT JOIN REGIONI R ON R.COD_REGIONE = B.COD_REGIONE "
      u"WHERE R.COD_REGIONE IS NULL"_s,
  };
  for (const QString& select : orphans) EXPECT_EQ(SelectNumber(AEngine, select), 0.0) << select.toStdString();
  // Five calendar years, 2008 and 2012 leap years.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CALENDARIO"_s), 1827.0);
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM MESI"_s), 60.0);
  // The fiscal year of a day in March is the one that began the April before.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CALENDARIO WHERE GIORNO = '2011-03-31' AND "
                                  u"ANNO_FISCALE = '2010-04-01'"_s),
            1.0);
  for (const char16_t* table : {demo::DataRanges, demo::DataUpdates, demo::HookDays})
    EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM "_s + QString::fromUtf16(table)), 2.0);
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM ENV_TABLESETS WHERE COD_SPAN_TABLE = 'VENDITE_2011'"_s),
            1.0);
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

// The server twin: the same seed writes the same rows, so every total agrees with the
// embedded file's.
TEST(DemoData, PostgreSQLTwinHoldsTheSameRows) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSWrittenDemo& demo = SQLiteDemo();
  ASSERT_TRUE(demo.Written) << demo.Error.toStdString();

  TSDatabase database;
  target.Configure(database);
  const auto engine = target.Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  DropDemoData(*engine);
  TSDemoTotals totals;
  ASSERT_TRUE(WriteDemoData(*engine, totals)) << engine->ErrorMessage.toStdString();
  EXPECT_EQ(totals.SalesLines, demo.Totals.SalesLines);
  EXPECT_EQ(totals.BudgetLines, demo.Totals.BudgetLines);
  EXPECT_EQ(totals.SalesAmountCents, demo.Totals.SalesAmountCents);
  CheckDemoData(*engine, totals);
  DropDemoData(*engine);
}
