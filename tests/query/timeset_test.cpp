// Time sets: the period, SQL and season ranges of every linear period scale against the table
// that tools/time_ranges_oracle.py computes with Python's datetime; the selection's storage,
// undo and adjustment; data availability, the time-frame text and the SQL condition texts.
#include <QFile>
#include <QTextStream>

#include "query/request.h"
#include "queryfixture.h"
#include "repository/datarange.h"
#include "repository/grant.h"
#include "repository/sqlengine.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TDateTime Day(const QString& AText) {
  return AText == u"-"_s ? NullDateTime : FromQDate(QDate::fromString(AText, Qt::ISODate));
}

class TimeSetTest : public testing::Test {
 protected:
  TimeSetTest() {
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    query.KernelObject = f.SalesFact;
    fiscal->SetCode(u"FISCAL"_s);
    fiscal->BeginMonth = 4;
    EXPECT_TRUE(f.SalesFact->Open());
  }
  TSRequest& Request() { return *query.Request; }
  TSTimeSet& Primary() { return *Request().PrimaryScenery()->TimeSet; }
  // A period of the scale, in the fiscal calendar when ABeginMonth is 4 (made once per kind).
  TSPeriod* Period(const QString& AScale, int ABeginMonth) {
    const QString key = AScale + QString::number(ABeginMonth);
    if (!periods.contains(key)) {
      TSPeriod* period = f.NewPeriod(key, *EnumFromName<TSPeriodScale>(AScale));
      if (ABeginMonth != 1) period->Calendar = fiscal;
      periods.insert(key, period);
    }
    return periods.value(key);
  }

  TSQueryFixture f;
  TSCalendar* fiscal = new TSCalendar(&f.Library);
  QHash<QString, TSPeriod*> periods;
  TSGrant grant;
  TSQuery query{&grant};
};

QString Text(TDateTime ADate) { return IsNullDateTime(ADate) ? u"-"_s : ToQDate(ADate).toString(Qt::ISODate); }

TEST_F(TimeSetTest, RangesOfEveryScaleMatchTheOracle) {
  QFile file(TestDataPath(u"time_ranges.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int checked = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList c = line.split(u' ');
    SCOPED_TRACE(line.toStdString());
    ++checked;
    if (c[0] == u"range"_s) {
      const int bm = c[2].toInt();
      TSPeriod* p = Period(c[1], bm);
      TSPeriod* i = c[3] == u"-"_s ? nullptr : Period(c[3], bm);
      Primary().SetSelection(Day(c[4]), Day(c[5]), false);
      const int k = c[6].toInt();
      const TSTimeRange period = Primary().GetPeriodTimeRange(p, i, 0, k);
      EXPECT_EQ(Text(period.BeginDateTime), c[7]);
      EXPECT_EQ(Text(period.EndDateTime), c[8]);
      // The SQL range in whole milliseconds: its end is exactly midnight after the last day.
      const TSTimeRange sql = Primary().GetSQLTimeRange(p, i, 0, k);
      EXPECT_EQ(sql.BeginDateTime, Day(c[9]));
      EXPECT_EQ(sql.EndDateTime, Day(c[10]));
    } else if (c[0] == u"count"_s) {
      TSPeriod* i = Period(c[1], c[2].toInt());
      Request().IntervalPeriod = i;
      Request().SetScalePeriod(f.Day);
      Primary().SetSelection(Day(c[3]), Day(c[4]), false);
      Request().Check(false);
      EXPECT_EQ(Request().IntervalCount, std::min(c[5].toInt(), 127));
      Request().IntervalPeriod = nullptr;
    } else if (c[0] == u"season"_s) {
      Request().SetScalePeriod(Period(c[1], 1));
      Request().SeasonPeriod = f.Year;
      Request().SeasonCount = 3;
      Primary().SetSelection(Day(c[2]), Day(c[3]), false);
      const TSTimeRange range = Primary().GetRequestTimeRange(c[4].toInt());
      EXPECT_EQ(Text(DateOf(range.BeginDateTime)), c[5]);
      EXPECT_EQ(Text(DateOf(range.EndDateTime)), c[6]);
      // The season keeps the selection's times: it ends at 23:59:59.
      EXPECT_NEAR(range.EndDateTime - DateOf(range.EndDateTime), EndOfDayTime, 1e-9);
      Request().SeasonPeriod = nullptr;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(TimeSetTest, TheSelectionLivesInAManualHookAndCanBeUndone) {
  TSTimeSet& set = Primary();
  const TSHook& hook = *Request().Hook(0);
  set.SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
  EXPECT_TRUE(set.Flags.Contains(TSTimeSetFlag::tsfSelected));
  // Without time part the selection ends at 23:59:59 of its last day.
  EXPECT_DOUBLE_EQ(hook.SelectionEndDateTime, EncodeDate(2011, 3, 31) + EndOfDayTime);
  EXPECT_EQ(hook.SelectionBeginDateTime, EncodeDate(2011, 3, 1));
  // A null end removes the selection and leaves the dates.
  set.SetSelection(EncodeDate(2011, 4, 1), NullDateTime, false);
  EXPECT_FALSE(set.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(set.SelectionBeginDate(), EncodeDate(2011, 3, 1));
  set.SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
  set.SetSelection(EncodeDate(2011, 5, 1) + EncodeTime(8, 0, 0, 0), EncodeDate(2011, 5, 2), true);
  EXPECT_DOUBLE_EQ(set.SelectionBeginDateTime(), EncodeDate(2011, 5, 1) + EncodeTime(8, 0, 0, 0));
  set.UndoSelection();
  EXPECT_EQ(set.SelectionBeginDate(), EncodeDate(2011, 3, 1));
  EXPECT_EQ(set.SelectionEndDate(), EncodeDate(2011, 3, 31));
  // While the time bar drags, reads and writes go to the temporary selection.
  set.Flags.Include(TSTimeSetFlag::tsfSelecting);
  set.SetSelectionBeginDate(EncodeDate(2011, 7, 1));
  EXPECT_EQ(set.SelectionBeginDate(), EncodeDate(2011, 7, 1));
  set.Flags.Exclude(TSTimeSetFlag::tsfSelecting);
  EXPECT_EQ(set.SelectionBeginDate(), EncodeDate(2011, 3, 1));
  // Other hooks leave the dates in the time set.
  Request().Hook(0)->Kind = TSHookKind::hkLinked;
  set.SetSelection(EncodeDate(2012, 1, 1), EncodeDate(2012, 1, 31), false);
  EXPECT_EQ(set.SelectionBeginDate(), EncodeDate(2012, 1, 1));
  EXPECT_EQ(hook.SelectionBeginDateTime, EncodeDate(2011, 3, 1));
}

TEST_F(TimeSetTest, AvailabilityAgainstTheDataRange) {
  ASSERT_TRUE(f.SalesFact->Open());
  f.SalesFact->AcquireDataRange()->Update(EncodeDate(2010, 1, 1), EncodeDate(2011, 3, 15));
  const struct {
    TDateTime Begin, End;
    int Availability;
  } cases[] = {{EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), 1},
               {EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 10), 2},
               {EncodeDate(2011, 3, 20), EncodeDate(2011, 3, 31), 0},
               {EncodeDate(2009, 1, 1), EncodeDate(2012, 1, 1), 1},
               {EncodeDate(2009, 1, 1), EncodeDate(2009, 2, 1), 0}};
  for (const auto& c : cases) {
    Primary().SetSelection(c.Begin, c.End, false);
    EXPECT_EQ(Primary().GetSelectionDataAvailability(0), c.Availability) << ToQDate(c.Begin).toString().toStdString();
  }
  Primary().Clear();
  EXPECT_EQ(Primary().GetSelectionDataAvailability(0), 0);
  EXPECT_EQ(Primary().GetRequestTimeFrame(0, {}), u"non selezionato"_s);
  // An unavailable selection says so after its time frame.
  Request().SetScalePeriod(f.Day);
  Primary().SetSelection(EncodeDate(2011, 3, 20), EncodeDate(2011, 3, 31), false);
  EXPECT_EQ(Primary().GetRequestTimeFrame(0, u"dd/mm/yyyy"_s), u"20/03/2011 - 31/03/2011 (non disponibile)"_s);
  Primary().SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 10), false);
  EXPECT_EQ(Primary().GetRequestTimeFrame(0, u"dd/mm/yyyy"_s), u"01/03/2011 - 10/03/2011"_s);
}

TEST_F(TimeSetTest, SQLConditionsAreWrittenByTheDialect) {
  f.Datamart.Database->DBMSKind = TSDBMSKind::dbPostgreSQL;
  Primary().SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 3, 31), false);
  // A day-level date-time field: from 1 March inclusive to 1 April exclusive.
  auto* stamp = f.NewDimension(u"STAMP"_s);
  stamp->SetPeriod(f.Day);
  stamp->SetDataType(TSDataType::dtDateTime);
  EXPECT_EQ(Primary().AsSQLText(stamp, u"T.STAMP"_s, 0, -1),
            u"(T.STAMP >= '2011-03-01 00:00:00') AND (T.STAMP < '2011-04-01 00:00:00')"_s);
  f.Date->SetDataType(TSDataType::dtDate);
  EXPECT_EQ(Primary().AsSQLText(f.Date, u"T.DAY"_s, 0, -1), u"(T.DAY >= '2011-03-01') AND (T.DAY < '2011-04-01')"_s);
  // A selection ending at 18:00 ends one second later on a date-time field.
  Primary().SetSelection(EncodeDate(2011, 3, 1) + EncodeTime(6, 0, 0, 0), EncodeDate(2011, 3, 2) + EncodeTime(18, 0, 0, 0),
                         true);
  EXPECT_EQ(Primary().AsSQLText(stamp, u"T.STAMP"_s, 0, -1),
            u"(T.STAMP >= '2011-03-01 06:00:00') AND (T.STAMP < '2011-03-02 18:00:01')"_s);
  // Period keys: a text key is a string literal, a numeric key a number; a mask whose key is no
  // number is still escaped as a literal.
  Primary().SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 5, 31), false);
  auto* monthKey = f.NewDimension(u"MONTH_KEY"_s);
  monthKey->SetPeriod(f.Month);
  f.Month->DataMask = u"yyyymm"_s;
  monthKey->SetDataType(TSDataType::dtVarChar);
  EXPECT_EQ(Primary().AsSQLText(monthKey, u"M"_s, 0, -1), u"(M >= '201103') AND (M < '201106')"_s);
  monthKey->SetDataType(TSDataType::dtInteger);
  EXPECT_EQ(Primary().AsSQLText(monthKey, u"M"_s, 0, -1), u"(M >= 201103) AND (M < 201106)"_s);
  f.Month->DataMask = u"yyyy\"'\"mm"_s;
  EXPECT_EQ(Primary().AsSQLText(monthKey, u"M"_s, 0, -1), u"(M >= '2011''03') AND (M < '2011''06')"_s);
}

}  // namespace
