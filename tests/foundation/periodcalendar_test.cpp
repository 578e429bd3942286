/*
 * Checks the period arithmetic against three independent sources, a table of cases, a Python
 * script and QDate, and then with hand-picked values. The table and the script's output share one
 * line layout, so both go through CheckCases, which hands each line to CheckCase and counts the
 * failures. Dates are TDateTime values, whole days with the time of day as a fraction, and case
 * lines compare them as ISO text.
 */
#include "foundation/periodcalendar.h"

#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

using namespace ulmaro::calendar;
using PS = TSPeriodScale;
using namespace Qt::StringLiterals;

namespace {

// A bad text records a failure but does not end the test, so the caller still gets a value and
// goes on.
TDateTime ParsedDate(QStringView AText) {
  const QDate d = QDate::fromString(AText.toString(), Qt::ISODate);
  EXPECT_TRUE(d.isValid()) << AText.toString().toStdString();
  return DayNumber(d.year(), d.month(), d.day());
}

// DayOf drops the time of day, so a comparison through this text cannot notice a wrong time;
// EveryResultKeepsTheTimeOfDay looks at that.
QString Text(TDateTime ADate) {
  const TSCivilDate c = CivilDate(DayOf(ADate));
  return QDate(c.Year, c.Month, c.Day).toString(Qt::ISODate);
}

PS Scale(QStringView AName) {
  const auto s = EnumFromName<PS>(AName);
  EXPECT_TRUE(s.has_value()) << AName.toString().toStdString();
  return s.value_or(PS::psDay);
}

// Runs one case line of the calendar's table layout (see period_calendar_cases.txt);
// answers an empty text when it holds, else what went wrong.
QString CheckCase(const QString& ALine) {
  // Runs of spaces count as one separator, so columns may be aligned. f[0] exists because
  // CheckCases passes on only trimmed lines that are not empty.
  const QStringList f = ALine.split(u' ', Qt::SkipEmptyParts);
  QString got, want;
  const QString& op = f[0];
  // Fields are the operation, scale, begin month, begin of week, date and expected date. The size
  // test comes before the fields are indexed; an unknown operation or a wrong number of fields
  // ends as a malformed case, so a typing error in the table fails instead of being skipped.
  if ((op == u"first" || op == u"last") && f.size() == 6) {
    const PS s = Scale(f[1]);
    const TDateTime r = op == u"first" ? FirstDateOfPeriod(ParsedDate(f[4]), s, f[2].toInt(), f[3].toInt())
                                       : LastDateOfPeriod(ParsedDate(f[4]), s, f[2].toInt(), f[3].toInt());
    got = Text(r);
    want = f[5];
  } else if (op == u"inc" && f.size() == 5) {
    got = Text(IncPeriod(ParsedDate(f[3]), f[2].toInt(), Scale(f[1])));
    want = f[4];
  } else if (op == u"between" && f.size() == 7) {
    got = QString::number(PeriodsBetween(Scale(f[1]), f[2].toInt(), f[3].toInt(), ParsedDate(f[4]), ParsedDate(f[5])));
    want = f[6];
  } else if (op == u"weekm" && f.size() == 5) {
    // The third argument is fixed at 1 here, which is why this case has one field less than
    // "weeky".
    got = QString::number(GetWeekOfTheMonth(ParsedDate(f[3]), f[1] == u"1", 1, f[2].toInt()));
    want = f[4];
  } else if (op == u"weeky" && f.size() == 6) {
    got = QString::number(GetWeekOfTheYear(ParsedDate(f[4]), f[1] == u"1", f[2].toInt(), f[3].toInt()));
    want = f[5];
  } else if (op == u"iso" && f.size() == 4) {
    int week = 0, year = 0;
    IsoWeek(DayOf(ParsedDate(f[1])), week, year);
    got = QString::number(week) + u' ' + QString::number(year);
    // Week and year are two fields of the line, joined with one space on both sides so that one
    // comparison covers them.
    want = f[2] + u' ' + f[3];
  } else {
    return u"malformed case"_s;
  }
  return got == want ? QString() : u"got "_s + got;
}

// Checks every case line of a text; reports the first failures in full.
void CheckCases(QTextStream& AIn, int AMinimumCases) {
  int cases = 0, failures = 0;
  while (!AIn.atEnd()) {
    const QString line = AIn.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    ++cases;
    const QString error = CheckCase(line);
    // The counter moves only for a failed line, and goes on after the printing stops: 40 failures
    // give 25 messages and a final count of 40.
    if (!error.isEmpty() && ++failures <= 25) ADD_FAILURE() << line.toStdString() << ": " << error.toStdString();
  }
  EXPECT_EQ(failures, 0);
  // Without a minimum, an empty or truncated source would pass with no failures.
  EXPECT_GE(cases, AMinimumCases);
}

TEST(PeriodCalendar, TableOfCases) {
  QFile file(ulmaro::test::TestDataPath(u"period_calendar_cases.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  CheckCases(in, 100);
}

// A few thousand dates computed by Python's datetime with searches and day-by-day walks.
TEST(PeriodCalendar, AgreesWithPythonOracle) {
  QProcess python;
  python.start(u"python3"_s, {ulmaro::test::TestDataPath(u"period_oracle.py"_s), u"3000"_s});
  // The limit is two minutes. A false answer also covers a program that could not be started,
  // hence the message.
  ASSERT_TRUE(python.waitForFinished(120000)) << "python3 is needed for this test";
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QByteArray output = python.readAllStandardOutput();
  QTextStream in(&output);
  CheckCases(in, 100000);
}

TEST(PeriodCalendar, ReferenceYearsPutTheBeginOfWeekOnSecondJanuaryAndFirstOctober) {
  for (int w = 1; w <= 7; ++w) {
    // In a leap year 2 January is day 2 and 1 October day 275. The 273 days between them are
    // exactly 39 weeks, so both fall on the same weekday; in a common year they are 272 days apart
    // and cannot.
    const int R = PeriodReferenceYear(w);
    EXPECT_TRUE(QDate::isLeapYear(R));
    EXPECT_EQ(QDate(R, 1, 2).dayOfWeek(), w);
    EXPECT_EQ(QDate(R, 10, 1).dayOfWeek(), w);
  }
}

TEST(PeriodCalendar, DayArithmeticAgreesWithQDate) {
  // Runs from 1 January of year 1 towards the end of 9999. As 997 leaves 3 when divided by 7,
  // successive samples move on three weekdays and so reach all seven.
  for (int day = -693593; day <= 2958465; day += 997) {
    const QDate q = QDate::fromJulianDay(day + DateTimeJulianBase);
    const TSCivilDate c = CivilDate(day);
    ASSERT_EQ(QDate(c.Year, c.Month, c.Day), q) << day;
    ASSERT_EQ(DayNumber(q.year(), q.month(), q.day()), day);
    ASSERT_EQ(IsoWeekday(day), q.dayOfWeek());
    int week = 0, year = 0;
    IsoWeek(day, week, year);
    // The ISO year can differ from the calendar year around 1 January: 30 December 2024 is in week
    // 1 of 2025.
    int qyear = 0;
    ASSERT_EQ(week, q.weekNumber(&qyear));
    ASSERT_EQ(year, qyear);
  }
}

TEST(PeriodCalendar, EveryResultKeepsTheTimeOfDay) {
  const TDateTime date = ParsedDate(u"2024-03-01") + 0.75;
  for (PS s : EnumValues<PS>()) {
    for (const TDateTime r : {FirstDateOfPeriod(date, s, 4, 3), LastDateOfPeriod(date, s, 4, 3), IncPeriod(date, 2, s)})
      EXPECT_NEAR(r - std::trunc(r), 0.75, 1e-9) << EnumName(s).toStdString();
  }
  EXPECT_EQ(LastDateOfPeriod(date, PS::psDay, 1, 1), date);
  // Before 30 December 1899 the day counts back but the time still runs forward.
  const TDateTime old = -10.25;
  // -10.25 is 20 December 1899 at 06:00. The first of that month is day -29, so the same time
  // gives -29.25; adding 0.25 instead would give -28.75, which is 2 December at 18:00.
  EXPECT_EQ(FirstDateOfPeriod(old, PS::psMonth, 1, 1), ParsedDate(u"1899-12-01") - 0.25);
}

TEST(PeriodCalendar, CountsWithTimesOfDay) {
  // Equal times must not add a period through rounding of the differences.
  const TDateTime d1 = ParsedDate(u"2024-01-01") + 0.3, d2 = ParsedDate(u"2024-01-10") + 0.3;
  EXPECT_EQ(PeriodsBetween(PS::psDay, 1, 1, d1, d2), 10);
  // Both end days count: 9 whole days apart gives 10, and the later time makes it 9.6 days, which
  // counts as one more.
  EXPECT_EQ(PeriodsBetween(PS::psDay, 1, 1, d1, ParsedDate(u"2024-01-10") + 0.9), 11);
  EXPECT_EQ(PeriodsBetween(PS::psWeek, 1, 1, d1, d2), 2);
  EXPECT_EQ(PeriodsBetween(PS::psDayOfTheYear, 1, 1, d1, d2), 0);
}

TEST(PeriodCalendar, Classification) {
  int cyclic = 0;
  for (PS s : EnumValues<PS>()) {
    // A linear scale must never be cyclic itself, or replacing a scale by its linear one would not
    // settle in one step.
    if (IsAbstractPeriodScale(s)) ++cyclic;
    EXPECT_FALSE(IsAbstractPeriodScale(LinearPeriodScale(s)));
    // A cyclic scale repeats the periods of its linear scale, so both count the same months.
    if (MonthsPerPeriod(s) != 0) {
      EXPECT_EQ(MonthsPerPeriod(LinearPeriodScale(s)), MonthsPerPeriod(s));
    }
  }
  EXPECT_EQ(cyclic, 14);
  EXPECT_TRUE(IsCalendarPeriodScale(PS::psWeekOfTheYear));
  EXPECT_FALSE(IsCalendarPeriodScale(PS::psMonth));
  EXPECT_FALSE(IsCalendarPeriodScale(PS::psWeekOfTheMonth));
  EXPECT_EQ(LinearPeriodScale(PS::psDayOfTheWeek), PS::psDay);
  EXPECT_EQ(LinearPeriodScale(PS::ps15DaysOfTheYear), PS::ps15Days);
  EXPECT_EQ(LinearPeriodScale(PS::ps4MonthsOfTheYear), PS::ps4Months);
  EXPECT_EQ(MonthsPerPeriod(PS::ps12Months), 12);
  EXPECT_EQ(MonthsPerPeriod(PS::ps10DaysOfTheYear), 0);

  // These counts depend on the members of the enumeration, so adding a scale can change them.
  EXPECT_EQ(GetHigherPeriodScales(PS::psDay).Count(), 23u);
  EXPECT_EQ(GetHigherPeriodScales(PS::psWeek), (TSPeriodScales{PS::psWeekOfTheMonth, PS::psWeekOfTheYear}));
  EXPECT_EQ(GetHigherPeriodScales(PS::ps10Days).Count(), 13u);
  EXPECT_TRUE(GetHigherPeriodScales(PS::ps15Days).Contains(PS::ps15DaysOfTheYear));
  EXPECT_FALSE(GetHigherPeriodScales(PS::ps15Days).Contains(PS::ps10DaysOfTheYear));
  EXPECT_EQ(GetHigherPeriodScales(PS::psDayOfTheYear).Count(), 10u);
  EXPECT_EQ(GetHigherPeriodScales(PS::psMonthOfTheYear).Count(), 4u);
  // Six and twelve months are made of whole quarters; ps4Months is left out because 4 is no
  // multiple of 3.
  EXPECT_EQ(GetHigherPeriodScales(PS::ps3Months), (TSPeriodScales{PS::ps6Months, PS::ps12Months,
                                                                   PS::ps3MonthsOfTheYear, PS::ps6MonthsOfTheYear}));
  for (PS s : {PS::ps12Months, PS::psDayOfTheWeek, PS::psWeekOfTheMonth, PS::psWeekOfTheYear,
               PS::ps10DaysOfTheMonth, PS::ps15DaysOfTheMonth, PS::ps4MonthsOfTheYear, PS::ps6MonthsOfTheYear})
    EXPECT_TRUE(GetHigherPeriodScales(s).IsEmpty()) << EnumName(s).toStdString();
}

TEST(PeriodCalendar, Helpers) {
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::ps10Days, 10), 1);
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::ps10DaysOfTheYear, 20), 11);
  // Blocks of ten days start on 1, 11 and 21, and day 31 joins the third one instead of opening a
  // fourth. The answer 0 stands for a day or a scale that has no such block.
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::ps10DaysOfTheMonth, 31), 21);
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::ps15Days, 16), 16);
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::ps15Days, 32), 0);
  EXPECT_EQ(FirstDayOfDaysPeriod(PS::psMonth, 5), 0);
  // Arguments are month, months per period and begin month. February with quarters from April is
  // 10 months after the begin, 10 / 3 = 3, so it lies in period 4.
  EXPECT_EQ(PeriodOfTheYear(2, 3, 4), 4);
  EXPECT_EQ(PeriodOfTheYear(4, 3, 4), 1);
  EXPECT_EQ(PeriodOfTheYear(12, 2, 1), 6);
  EXPECT_EQ(PeriodOfTheYear(3, 6, 7), 2);
}

TEST(PeriodCalendar, ParametersOutOfRangeFallBackToThePlainCalendar) {
  const TDateTime d = ParsedDate(u"2024-02-15");
  EXPECT_EQ(FirstDateOfPeriod(d, PS::ps3Months, 0, 1), ParsedDate(u"2024-01-01"));
  EXPECT_EQ(FirstDateOfPeriod(d, PS::ps3Months, 13, 1), ParsedDate(u"2024-01-01"));
  // 9 is no weekday, so the week begins on Monday, 12 February. The reference year for 0 is
  // likewise the Monday one, as 2 January 2204 is a Monday.
  EXPECT_EQ(FirstDateOfPeriod(d, PS::psWeek, 1, 9), ParsedDate(u"2024-02-12"));
  EXPECT_EQ(PeriodReferenceYear(0), 2204);
  // Values far outside the calendar stay inside it instead of overflowing.
  EXPECT_EQ(Text(FirstDateOfPeriod(MaxDateTime, PS::psMonth, 1, 1)), u"9999-12-01");
}

}  // namespace
