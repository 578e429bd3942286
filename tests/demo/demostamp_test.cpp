// The stamp that lets the demo's rows stay on a server from one test program to the next.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "demochecks.h"
#include "demodata.h"
#include "enginetargets.h"
#include "foundation/dialect.h"
#include "support/databaseturn.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

void SetEdition(TSDatabaseEngine& AEngine, const QString& AEdition) {
  const auto q = [&](const QString& AName) { return QuoteDBMSName(AEngine.Database()->DBMSKind, AName); };
  ASSERT_TRUE(AEngine.ExecCommand(u"UPDATE "_s + q(u"DEMO_STAMP"_s) + u" SET "_s + q(u"EDITION"_s) + u" = '"_s +
                                  AEdition + u"'"_s))
      << AEngine.ErrorMessage.toStdString();
}

double MarkerRows(TSDatabaseEngine& AEngine) {
  return SelectNumber(AEngine, u"SELECT COUNT(*) FROM REGIONI WHERE COD_REGIONE = 'ZZ7'"_s);
}

// On a database of its own: rows kept while the stamp holds, written again when it does not.
TEST(DemoStamp, RowsAreWrittenOnlyWhenTheStampIsNotTheWritersEdition) {
  QTemporaryDir folder;
  TSDatabase database;
  EngineTargets().first().Configure(database);
  database.DatabaseName = folder.path() + u"/stamp.db"_s;
  // An empty file is an empty database; the engine opens only what exists.
  QFile(database.DatabaseName).open(QIODevice::WriteOnly);
  const auto engine = EngineTargets().first().Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();

  EXPECT_FALSE(DemoDataStamped(*engine));
  ASSERT_TRUE(EnsureDemoData(*engine)) << engine->ErrorMessage.toStdString();
  EXPECT_TRUE(DemoDataStamped(*engine));
  EXPECT_GT(SelectNumber(*engine, u"SELECT COUNT(*) FROM VENDITE"_s), 200000.0);

  // A row the writer never writes survives while the stamp holds.
  ASSERT_TRUE(engine->ExecCommand(
      u"INSERT INTO REGIONI (COD_REGIONE, DES_REGIONE, AREA) VALUES ('ZZ7', 'Segno', 'Nord')"_s));
  ASSERT_TRUE(EnsureDemoData(*engine));
  EXPECT_EQ(MarkerRows(*engine), 1.0);

  // Another edition's stamp, or none, sends the rows again.
  for (const bool stamp : {true, false}) {
    SCOPED_TRACE(stamp ? "another edition" : "no stamp");
    if (stamp) {
      SetEdition(*engine, u"0:older"_s);
    } else {
      UnstampDemoData(*engine);
      UnstampDemoData(*engine);  // taking it away twice is no error
    }
    EXPECT_FALSE(DemoDataStamped(*engine));
    ASSERT_TRUE(EnsureDemoData(*engine)) << engine->ErrorMessage.toStdString();
    EXPECT_TRUE(DemoDataStamped(*engine));
    EXPECT_EQ(MarkerRows(*engine), 0.0);
    ASSERT_TRUE(engine->ExecCommand(
        u"INSERT INTO REGIONI (COD_REGIONE, DES_REGIONE, AREA) VALUES ('ZZ7', 'Segno', 'Nord')"_s));
  }

  // Dropping the demo takes its stamp too.
  DropDemoData(*engine);
  EXPECT_FALSE(DemoDataStamped(*engine));
}

// Each server reads and writes the stamp in its own SQL; the rows are left as they are.
class DemoStampServerTest : public ::testing::TestWithParam<TSEngineTarget> {};

TEST_P(DemoStampServerTest, TheStampIsReadWrittenAndTakenAway) {
  ULMARO_REQUIRE_TARGET(GetParam());
  TSDatabase database;
  GetParam().Configure(database);
  const auto engine = GetParam().Make(&database);
  ASSERT_TRUE(engine->Open()) << engine->ErrorMessage.toStdString();
  TSDatabaseTurn turn(database);
  ASSERT_TRUE(turn.Held());
  ASSERT_TRUE(EnsureDemoData(*engine)) << engine->ErrorMessage.toStdString();
  EXPECT_TRUE(DemoDataStamped(*engine));
  SetEdition(*engine, u"0:older"_s);
  EXPECT_FALSE(DemoDataStamped(*engine));
  UnstampDemoData(*engine);
  EXPECT_FALSE(DemoDataStamped(*engine));
  ASSERT_TRUE(StampDemoData(*engine)) << engine->ErrorMessage.toStdString();
  EXPECT_TRUE(DemoDataStamped(*engine));
}

std::vector<TSEngineTarget> ServerTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"MariaDB"_s || t.Name == u"PostgreSQL"_s || t.Name == u"Firebird"_s) targets.push_back(t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoStampServerTest, ::testing::ValuesIn(ServerTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
