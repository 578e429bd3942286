// The SQL time bounds of a time set on real DATE and TIMESTAMP columns (DATETIME(3) on
// MariaDB) of every server: rows at 23:59:59, 23:59:59.5 and midnight fall on the right side
// of the exclusive end, with and without intervals.
#include <QDateTime>

#include "enginetargets.h"
#include "foundation/dialect.h"
#include "query/request.h"
#include "queryfixture.h"
#include "repository/grant.h"
#include "support/dataaccessenvironment.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class SQLTimeBounds : public testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(*f.Datamart.Database);
    ASSERT_TRUE(f.Datamart.Database->Open());
    engine = f.Datamart.Database->DatabaseEngine();
    kind = f.Datamart.Database->DBMSKind;
    table = u"TB_"_s + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString stamp = kind == TSDBMSKind::dbMySQL    ? u"DATETIME(3)"_s
                          : kind == TSDBMSKind::dbSQLite ? u"DATETIME"_s
                                                         : u"TIMESTAMP"_s;
    ASSERT_TRUE(engine->ExecCommand(u"CREATE TABLE "_s + table + u" (D DATE, S "_s + stamp + u')'))
        << engine->ErrorMessage.toStdString();
    // Each row: a day and a time stamp, as literal texts every server reads.
    const char* rows[][2] = {{"2011-01-14", "2011-01-14 23:59:59.500"}, {"2011-01-15", "2011-01-15 00:00:00.000"},
                             {"2011-01-31", "2011-01-31 23:59:59.500"}, {"2011-02-01", "2011-02-01 00:00:00.000"},
                             {"2011-03-01", "2011-03-01 00:00:00.000"}, {"2011-03-31", "2011-03-31 23:59:59.000"},
                             {"2011-03-31", "2011-03-31 23:59:59.500"}, {"2011-04-01", "2011-04-01 00:00:00.000"}};
    for (const auto& row : rows)
      ASSERT_TRUE(engine->ExecCommand(u"INSERT INTO "_s + table + u" (D, S) VALUES ('"_s + QLatin1StringView(row[0]) +
                                      u"', '"_s + QLatin1StringView(row[1]) + u"')"_s))
          << engine->ErrorMessage.toStdString();
    grant.SetDatamart(&f.Datamart);
    query.KernelObject = f.SalesFact;
    day->SetPeriod(f.Day);
    day->SetDataType(TSDataType::dtDate);
    stampEntity->SetPeriod(f.Day);
    stampEntity->SetDataType(TSDataType::dtDateTime);
  }
  void TearDown() override {
    if (engine && !table.isEmpty()) engine->ExecCommand(u"DROP TABLE "_s + table);
  }
  int Count(const QString& ACondition) {
    EXPECT_FALSE(ACondition.isEmpty());
    if (!engine->ExecSelect(u"SELECT COUNT(*) FROM "_s + table + u" WHERE "_s + ACondition, false)) {
      ADD_FAILURE() << engine->ErrorMessage.toStdString() << " " << ACondition.toStdString();
      return -1;
    }
    bool isNull = false;
    const int result = int(engine->GetDouble(0, isNull, false));
    engine->CloseSelect();
    return result;
  }
  TSTimeSet& Primary() { return *query.Request->PrimaryScenery()->TimeSet; }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSDatabaseEngine* engine = nullptr;
  TSDBMSKind kind = TSDBMSKind::dbSQLite;
  QString table;
  TSGrant grant;
  TSQuery query{&grant};
  TSDimension* day = f.NewDimension(u"D"_s);
  TSDimension* stampEntity = f.NewDimension(u"S"_s);
};

TEST_P(SQLTimeBounds, TheExclusiveEndIsMidnightAfterTheLastDay) {
  // The whole of March: its first midnight, 23:59:59 and 23:59:59.5 of its last day; not 1 April.
  Primary().SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
  EXPECT_EQ(Count(Primary().AsSQLText(stampEntity, u"S"_s, 0, -1)), 3);
  EXPECT_EQ(Count(Primary().AsSQLText(day, u"D"_s, 0, -1)), 3);

  // Split into months from 15 January: the first interval keeps 31 January 23:59:59.5 and stops
  // before 1 February; the last keeps its last day.
  query.Request->IntervalPeriod = f.Month;
  Primary().SetSelection(EncodeDate(2011, 1, 15), EncodeDate(2011, 3, 31), false);
  EXPECT_EQ(Count(Primary().AsSQLText(stampEntity, u"S"_s, 0, 0)), 2);
  EXPECT_EQ(Count(Primary().AsSQLText(day, u"D"_s, 0, 0)), 2);
  EXPECT_EQ(Count(Primary().AsSQLText(stampEntity, u"S"_s, 0, 1)), 1);
  EXPECT_EQ(Count(Primary().AsSQLText(stampEntity, u"S"_s, 0, 2)), 3);
  EXPECT_EQ(Count(Primary().AsSQLText(day, u"D"_s, 0, 2)), 3);

  // A selection that ends at a time of day: one second after it.
  query.Request->IntervalPeriod = nullptr;
  Primary().SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31) + EncodeTime(23, 59, 58, 0), true);
  EXPECT_EQ(Count(Primary().AsSQLText(stampEntity, u"S"_s, 0, -1)), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLTimeBounds,
                         testing::ValuesIn([] {
                           QList<TSEngineTarget> targets;
                           for (const TSEngineTarget& target : EngineTargets())
                             if (!target.Name.startsWith(u"ODBC"_s)) targets << target;
                           return targets;
                         }()),
                         [](const testing::TestParamInfo<TSEngineTarget>& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
