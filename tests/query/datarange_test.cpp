// The data ranges of facts read from the database: the automatic MIN and MAX select, a
// fact's own SQL command and the system table, with their fallbacks and notices, on the
// embedded database and on the PostgreSQL test server.
#include <QDateTime>

#include "enginetargets.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "queryfixture.h"
#include "repository/sqlengine.h"
#include "support/dataaccessenvironment.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs the data range detection of a fact against real tables, once for each engine chosen at the
// end. Setup creates two sales tables and a stock table with known days, and points the query
// fixture's tables at them. A test then opens the sales fact, acquires its range and updates it,
// in that order. It compares the dates, the drfUpdated flag and the number of 8110 notices.
// Teardown drops what setup created.
class DataRange : public testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(*f.Datamart.Database);
    ASSERT_TRUE(f.Datamart.Database->Open());
    engine = f.Datamart.Database->DatabaseEngine();
    kind = f.Datamart.Database->DBMSKind;
    // Up to eight digits of the millisecond clock, so a name comes round again only after 100,000
    // seconds, about 27.8 hours.
    suffix = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // The fixture's tables under names of this run.
    f.SalesTable->DBMSTableName = Create(u"SALES"_s, {EncodeDate(2010, 3, 15), EncodeDate(2011, 11, 2)});
    f.SalesByCustomer->DBMSTableName = Create(u"SALESC"_s, {EncodeDate(2010, 2, 20), EncodeDate(2011, 12, 5)});
    f.StockTable->DBMSTableName = Create(u"STOCK"_s, {EncodeDate(2009, 7, 1)});
    f.Day->SetDataType(TSDataType::dtDate);
  }
  void TearDown() override {
    // The list is empty when setup stopped before its first table. The database is opened again
    // because a test may have closed it.
    if (created.isEmpty() || !f.Datamart.Database->Open()) return;
    for (const QString& table : created) f.Datamart.Database->DatabaseEngine()->ExecCommand(u"DROP TABLE "_s + table);
  }
  // Names quoted as the datamart's SQL quotes them, so that every DBMS keeps their case.
  QString Quoted(const QString& AName) const { return GetDBMSOpenQuote(kind) + AName + GetDBMSCloseQuote(kind); }
  // Returns the bare name, which the fixture's tables take, but records the quoted one for the
  // DROP. It is recorded before the CREATE, so a setup that fails halfway is still cleaned up.
  QString Create(const QString& ABase, std::initializer_list<TDateTime> ADays) {
    const QString name = ABase + u'_' + suffix;
    created << Quoted(name);
    EXPECT_TRUE(engine->ExecCommand(u"CREATE TABLE "_s + Quoted(name) + u" ("_s + Quoted(u"DAY"_s) + u' ' +
                                    GetDBMSColumnType(kind, f.Datamart.Database->DBMSVersion, TSDataType::dtDate, 0) +
                                    u", CUSTOMER_ID INTEGER, PRODUCT_ID INTEGER, AMOUNT INTEGER, PIECES INTEGER)"_s))
        << engine->ErrorMessage.toStdString();
    // Only the day is filled; the other columns stay null, as the detection needs nothing but
    // dates.
    for (const TDateTime day : ADays)
      EXPECT_TRUE(engine->ExecCommand(u"INSERT INTO "_s + Quoted(name) + u" ("_s + Quoted(u"DAY"_s) + u") VALUES ("_s +
                                      FormatDBMSDate(kind, day) + u')'));
    return name;
  }
  // Counts the dialogs that begin with the first 30 characters of the catalogue text, so arguments
  // filled in further on don't matter. The dialogs are not cleared, so the count runs over the
  // whole test.
  int Notices(int AId) {
    DrainDeferredMessages();
    int count = 0;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) count += dialog.Text.startsWith(SplitMessageMarkup(CatalogueText(AId)).Text.left(30)) ? 1 : 0;
    return count;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSDatabaseEngine* engine = nullptr;
  TSDBMSKind kind{};
  QString suffix;
  QStringList created;
};

}  // namespace

// The expected dates come from SALESC alone: its first day, 20 February 2010, goes back to the
// 1st, while its last, 5 December 2011, stays as it is. SALES would have given March 2010 and 2
// November 2011.
TEST_P(DataRange, AutomaticDetectionReadsWholeMonthsOfTheLightestTable) {
  ASSERT_TRUE(f.SalesFact->Open());
  ASSERT_TRUE(f.SalesFact->AcquireDataRange());
  EXPECT_TRUE(f.SalesFact->UpdateDataRange()) << f.SalesFact->GetAutomaticDataRangeSelectCommand().toStdString() << ": "
                                              << engine->ErrorMessage.toStdString();
  const TSDataRange& range = *f.SalesFact->GetDataRange();
  EXPECT_TRUE(range.Flags.Contains(TSDataRangeFlag::drfUpdated));
  // The later of the two equally heavy tables carries the time field.
  EXPECT_EQ(range.BeginDate, EncodeDate(2010, 2, 1));
  EXPECT_EQ(range.EndDate, EncodeDate(2011, 12, 5));
  // Read: nothing more to do.
  EXPECT_TRUE(f.SalesFact->UpdateDataRange());
  EXPECT_EQ(Notices(8110), 0);
}

TEST_P(DataRange, FailingCommandIsNoticedAndFallsBackToTheAutomaticSelect) {
  f.SalesFact->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkSQLCommand;
  f.SalesFact->AcquireDataRangeSQLQuery()->SQLCommand = u"SELECT MIN(NOPE), MAX(NOPE) FROM NOWHERE_"_s + suffix;
  ASSERT_TRUE(f.SalesFact->Open());
  f.SalesFact->AcquireDataRange();
  // The update still succeeds, because the automatic select supplies the dates after the notice.
  EXPECT_TRUE(f.SalesFact->UpdateDataRange());
  EXPECT_EQ(Notices(8110), 1);
  EXPECT_EQ(f.SalesFact->GetDataRange()->BeginDate, EncodeDate(2010, 2, 1));

  // A working command gives its dates as they stand.
  f.SalesFact->GetDataRange()->Flags.Exclude(TSDataRangeFlag::drfUpdated);
  f.SalesFact->DataRangeSQLQuery->SQLCommand = u"SELECT MIN("_s + Quoted(u"DAY"_s) + u"), MAX("_s +
                                               Quoted(u"DAY"_s) + u") FROM "_s + Quoted(f.StockTable->DBMSTableName);
  f.Day->SetDataType(TSDataType::dtDate);
  EXPECT_TRUE(f.SalesFact->UpdateDataRange());
  // Both ends are the stock table's single day, which lies before the days of both sales tables,
  // so the dates can only come from the command.
  EXPECT_EQ(f.SalesFact->GetDataRange()->BeginDate, EncodeDate(2009, 7, 1));
  EXPECT_EQ(f.SalesFact->GetDataRange()->EndDate, EncodeDate(2009, 7, 1));
  // Still the notice of the first update; the working command adds none.
  EXPECT_EQ(Notices(8110), 1);
}

// Having nothing to read counts as success but leaves drfUpdated unset, whereas a historical fact
// on a closed database reports failure.
TEST_P(DataRange, NonHistoricalFactsAndClosedDatabasesReadNothing) {
  f.SalesFact->Historical = false;
  ASSERT_TRUE(f.SalesFact->Open());
  f.SalesFact->AcquireDataRange();
  EXPECT_TRUE(f.SalesFact->UpdateDataRange());
  EXPECT_FALSE(f.SalesFact->GetDataRange()->Flags.Contains(TSDataRangeFlag::drfUpdated));
  f.SalesFact->Close();
  f.SalesFact->Historical = true;
  ASSERT_TRUE(f.SalesFact->Open());
  f.Datamart.Database->Close();
  EXPECT_FALSE(f.SalesFact->UpdateDataRange());
}

INSTANTIATE_TEST_SUITE_P(Engines, DataRange,
                         testing::ValuesIn([] {
                           QList<TSEngineTarget> targets;
                           for (const TSEngineTarget& target : EngineTargets())
                             if (target.Name == u"SQLite"_s || target.Name == u"PostgreSQL"_s) targets << target;
                           return targets;
                         }()),
                         [](const testing::TestParamInfo<TSEngineTarget>& AInfo) { return AInfo.param.Name.toStdString(); });
