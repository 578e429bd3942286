// Period counts against the cases that tools/period_counts_oracle.py computes with
// Python's datetime: every scale, cyclic keys, period filters and the last-year key.
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include "displayfixture.h"
#include "foundation/periodcalendar.h"
#include "repository/filter.h"
#include "repository/period.h"
#include "support/testenv.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

// A bare item value that exists to carry a period: the filter in the test takes it as its value,
// and GetPeriod hands back whatever Period points to.
class TSMonthValue : public TSValue {
  TS_TAGFILE_CLASS(TSMonthValue, TSValue)

 public:
  int GetDataLength() const override { return 0; }
  TSDataType GetDataType() const override { return TSDataType::dtDate; }
  QString GetDisplayFormat() const override { return {}; }
  TSPeriod* GetPeriod() const override { return Period; }
  TSValueKind Kind() const override { return TSValueKind::vkItem; }
  // Not owned; the test points it at a local period declared before the value, which therefore
  // outlives it.
  TSPeriod* Period = nullptr;
};

TDateTime DateOf(const QString& AText) { return FromQDate(QDate::fromString(AText, Qt::ISODate)); }

// Any name not listed falls through to day of the year, so a misspelt scale in the data file is
// not reported here.
TSPeriodScale ScaleOf(const QString& AName) {
  if (AName == u"day"_s) return TSPeriodScale::psDay;
  if (AName == u"month"_s) return TSPeriodScale::psMonth;
  if (AName == u"year"_s) return TSPeriodScale::ps12Months;
  if (AName == u"dayofweek"_s) return TSPeriodScale::psDayOfTheWeek;
  if (AName == u"dayofmonth"_s) return TSPeriodScale::psDayOfTheMonth;
  return TSPeriodScale::psDayOfTheYear;
}

}  // namespace

// Each data line holds eight fields: scale, begin, end, key scale or "-", key date, last-year
// flag, filter dates or "-", and the expected count.
TEST(PeriodCountTest, CountsOfTheOracle) {
  QFile file(TestDataPath(u"period_counts.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  TSDisplayStack s({{1, 1, 1}}, {TSFunctionKind::fkSum});
  auto* display = static_cast<TSQuantityDisplay*>(s.Block(2)->CreateQuantityDisplay(TSDisplayKind::dkPeriod));
  auto* fetcher = static_cast<TSPeriodFetcher*>(display->Fetcher.get());
  TSPeriod month, key;
  month.PeriodScale = TSPeriodScale::psMonth;
  TSMonthValue monthValue;
  monthValue.Period = &month;
  TSFilter filter;
  filter.SetValue(&monthValue);
  int cases = 0;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(u'#') || line.isEmpty()) continue;
    const QStringList f = line.split(u' ');
    // Splitting keeps empty parts, so a doubled space gives a ninth field and stops the test here.
    ASSERT_EQ(f.size(), 8) << line.toStdString();
    fetcher->PeriodScale = ScaleOf(f[0]);
    // One fetcher serves every line, so the flags and key of the line before must go first.
    fetcher->PeriodFetcherFlags.Clear();
    fetcher->KeyPeriod = nullptr;
    if (f[3] != u"-"_s) {
      key.PeriodScale = f[3] == u"month"_s ? TSPeriodScale::psMonth : ScaleOf(f[3]);
      fetcher->KeyPeriod = &key;
      fetcher->PeriodFetcherFlags.Include(TSPeriodFetcherFlag::pffHasHigherKey);
      // The key as the row's key read gives it, moved back a year for the last-year section.
      TDateTime keyDate = DateOf(f[4]);
      if (f[5] == u"1"_s) keyDate = IncPeriod(keyDate, -1, TSPeriodScale::ps12Months);
      // The parts come from the shifted date itself, even when a cyclic key replaces KeyDate by
      // its reference date below.
      const QDate d = ToQDate(keyDate);
      // A cyclic key reads as the reference date of its position.
      fetcher->KeyDate =
          IsAbstractPeriodScale(key.PeriodScale) ? FirstDateOfPeriod(keyDate, key.PeriodScale, 1, 1) : keyDate;
      fetcher->KeyYear = quint16(d.year());
      fetcher->KeyMonth = quint16(d.month());
      fetcher->KeyDay = quint16(d.day());
    }
    fetcher->PeriodFilters.clear();
    filter.PeriodKeyList.Clear();
    if (f[6] != u"-"_s) {
      // Several dates are separated by commas, and each is stored as its whole day number.
      for (const QString& m : f[6].split(u','))
        filter.PeriodKeyList.Add(qint64(DateOf(m)));
      filter.PeriodKeyList.SetSortOrder(TSSortOrder::soAscending);
      fetcher->PeriodFilters.push_back(&filter);
    }
    TSNativeIntList keys;
    const int count = fetcher->GetPeriodCount(DateOf(f[1]), DateOf(f[2]), &keys);
    EXPECT_EQ(count, f[7].toInt()) << line.toStdString();
    // One key per counted period, sorted, without repeats.
    EXPECT_LE(keys.Count(), count);
    // Strictly rising neighbours prove both the sorting and the absence of repeats.
    for (int i = 1; i < keys.Count(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    ++cases;
  }
  // An empty or cut-off data file would otherwise pass without checking anything.
  EXPECT_GT(cases, 100);
  // The filter is declared after the display stack and so is destroyed before it; the fetcher must
  // not keep its pointer.
  fetcher->PeriodFilters.clear();
}
