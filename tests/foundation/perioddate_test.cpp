/*
 * Checks how dates become text under a format, a period scale and a fiscal calendar, and how such
 * texts and 14-digit stamps turn back into dates. Formatting is compared with a table and with
 * fixed texts, parsing with a list of good and bad inputs. A last parsing test joins the two
 * directions by formatting a day, reading the text and formatting the result again. Null dates get
 * their own cases throughout, because they must stay distinct from real dates.
 */
#include "foundation/perioddate.h"

#include "foundation/periodcalendar.h"
#include "support/testenv.h"

#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;
using PS = TSPeriodScale;

namespace {

// Adding the time suits days from 30 December 1899 on. For an earlier day the time would have to
// be subtracted, so use those with midnight only.
TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return ulmaro::calendar::DayNumber(y, m, d) + EncodeTime(h, n, s, ms);
}

// "2024-03-05" or "2024-03-05T14:30[:05[.042]]".
TDateTime ParseIso(const QString& AText) {
  // A text without a time ends up as midnight, whichever of the two parsers accepts it.
  const QDateTime dt = QDateTime::fromString(AText, AText.contains(u'.') ? Qt::ISODateWithMs : Qt::ISODate);
  const QDate date = dt.isValid() ? dt.date() : QDate::fromString(AText, Qt::ISODate);
  EXPECT_TRUE(date.isValid()) << AText.toStdString();
  const QTime time = dt.isValid() ? dt.time() : QTime(0, 0);
  return D(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec());
}

const TFormatSettings& Italian() { return GetLocaleFormatSettings(LocaleItalian); }

// The defaults describe the plain calendar: single days, a year from January and a week from
// Monday.
QString F(QStringView AFormat, TDateTime ADate, PS AScale = PS::psDay, int ABeginMonth = 1, int ABeginOfWeek = 1) {
  return FormatPeriodDate(AFormat, ADate, AScale, ABeginMonth, ABeginOfWeek, Italian());
}

TEST(PeriodDateFormat, TableOfFormats) {
  QFile file(ulmaro::test::TestDataPath(u"period_date_formats.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int cases = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // Unlike the calendar's case lines, these are not trimmed and empty fields are kept, since
    // blanks and empty texts can be meaningful in a format or a result. The order is format, date,
    // scale, begin month, begin of week, locale and expected text.
    const QStringList f = line.split(u'\t');
    ASSERT_EQ(f.size(), 7) << line.toStdString();
    const auto scale = EnumFromName<PS>(f[2]);
    ASSERT_TRUE(scale.has_value()) << line.toStdString();
    const QString got = FormatPeriodDate(f[0], ParseIso(f[1]), *scale, f[3].toInt(), f[4].toInt(),
                                         GetLocaleFormatSettings(f[5].toInt()));
    EXPECT_EQ(got, f[6]) << line.toStdString();
    ++cases;
  }
  EXPECT_GE(cases, 60);
}

TEST(PeriodDateFormat, NullDateGivesEmptyText) {
  // Even a format of pure literal text must give nothing, and MaxDateTime counts as no date here
  // just like NullDateTime.
  for (const char16_t* format : {u"", u"c", u"dd/mm/yyyy", u"'text'"}) {
    EXPECT_TRUE(F(format, NullDateTime).isEmpty());
    EXPECT_TRUE(F(format, MaxDateTime, PS::psMonth).isEmpty());
  }
}

TEST(PeriodDateFormat, DayOfTheWeekFollowsTheBeginOfWeek) {
  // Where the week begins on Sunday, Sunday is day 1 and Monday day 2, whether the date is
  // the reference date of its position or any date of the time line.
  const TDateTime sunday = D(2024, 3, 3), monday = D(2024, 3, 4);
  for (TDateTime date : {sunday, FirstDateOfPeriod(sunday, PS::psDayOfTheWeek, 1, 7)})
    EXPECT_EQ(F(u"d dddd", date, PS::psDayOfTheWeek, 1, 7), u"1 domenica");
  for (TDateTime date : {monday, FirstDateOfPeriod(monday, PS::psDayOfTheWeek, 1, 7)})
    EXPECT_EQ(F(u"d dddd", date, PS::psDayOfTheWeek, 1, 7), u"2 lunedì");
  for (int w = 1; w <= 7; ++w)
    for (int day = 0; day < 7; ++day) {
      const TDateTime date = D(2024, 3, 4) + day;
      const QString text = F(u"d", FirstDateOfPeriod(date, PS::psDayOfTheWeek, 1, w), PS::psDayOfTheWeek, 1, w);
      // Day 0 is a Monday, so day + 1 is the ISO weekday. Adding 7 keeps the left side of % from
      // going negative. With w = 7, Monday gives (1 - 7 + 7) % 7 + 1 = 2, the second day of a week
      // from Sunday.
      EXPECT_EQ(text.toInt(), (day + 1 - w + 7) % 7 + 1) << w << ' ' << day;
    }
}

TEST(PeriodDateFormat, ExpansionsStopAtTheThirdLevel) {
  // A copy, because the format is replaced below by one that refers to itself. Two levels expand
  // and leave their brackets, the third yields nothing, so "[c]" ends as "[[]]" instead of
  // recursing without end.
  TFormatSettings settings = Italian();
  settings.ShortDateFormat = u"[c]"_s;
  EXPECT_EQ(FormatPeriodDate(u"c", D(2024, 3, 5), PS::psDay, 1, 1, settings), u"[[]]");
  settings.ShortDateFormat = u"<ddddd>"_s;
  EXPECT_EQ(FormatPeriodDate(u"ddddd", D(2024, 3, 5), PS::psDay, 1, 1, settings), u"<<>>");
}

TEST(PeriodDateFormat, LongTextsAndReusedResult) {
  const QString format = QString(u"dd/mm/yyyy "_s).repeated(40);
  const QString text = F(format, D(2024, 3, 5));
  EXPECT_EQ(text, QString(u"05/03/2024 "_s).repeated(40));
  QString reused;
  // This form replaces what the string held rather than appending to it, and a null date has to
  // clear it too.
  FormatPeriodDate(reused, u"dd/mm", D(2024, 3, 5), PS::psDay, 1, 1, Italian());
  EXPECT_EQ(reused, u"05/03");
  FormatPeriodDate(reused, u"yyyy", D(2024, 3, 5), PS::psDay, 1, 1, Italian());
  EXPECT_EQ(reused, u"2024");
  FormatPeriodDate(reused, u"c", NullDateTime, PS::psDay, 1, 1, Italian());
  EXPECT_TRUE(reused.isEmpty());
}

TEST(PeriodDateFormat, TimeRanges) {
  const TFormatSettings& it = Italian();
  auto range = [&](QStringView AFormat, TDateTime ABegin, TDateTime AEnd, PS AScale) {
    return FormatTimeRange(AFormat, TSTimeRange{ABegin, AEnd}, AScale, 1, 1, it);
  };
  // When both ends format to the same text, it is written once: 1 and 31 March both give "Marzo
  // 2024". The first letter becomes a capital even with "mmmm" or "dddd", which FormatPeriodDate
  // alone leaves small, and a single null end makes the whole range unavailable.
  EXPECT_EQ(range(u"Mmmm yyyy", D(2024, 3, 1), D(2024, 3, 31), PS::psMonth), u"Marzo 2024");
  EXPECT_EQ(range(u"Mmmm yyyy", D(2024, 3, 1), D(2024, 4, 30), PS::psMonth), u"Marzo 2024 - Aprile 2024");
  EXPECT_EQ(range(u"mmmm yyyy", D(2024, 3, 1), D(2024, 4, 30), PS::psMonth), u"Marzo 2024 - Aprile 2024");
  EXPECT_EQ(range(u"dddd", D(2024, 3, 5), D(2024, 3, 5), PS::psDay), u"Martedì");
  EXPECT_EQ(range(u"Mmmm yyyy", D(2024, 3, 1), NullDateTime, PS::psMonth), u"Non disponibile");
  EXPECT_EQ(range(u"Mmmm yyyy", NullDateTime, D(2024, 3, 1), PS::psMonth), u"Non disponibile");
  TSTimeRange cleared;
  cleared.Clear();
  EXPECT_EQ(FormatTimeRange(u"yyyy", cleared, PS::psDay, 1, 1, it), u"Non disponibile");
}

TEST(PeriodDateFormat, DateTimeFormatsOfTheSettings) {
  EXPECT_EQ(GetLongDateTimeFormat(Italian()), u"dddd d mmmm yyyy hh:nn:ss");
  EXPECT_EQ(GetShortDateTimeFormat(Italian(), true), u"dd/mm/yyyy hh:nn:ss");
  EXPECT_EQ(GetShortDateTimeFormat(GetLocaleFormatSettings(LocaleEnglishUS), false), u"m/d/yyyy h:nn ampm");
}

struct ParseCase {
  const char16_t* Text;
  const char16_t* Format;
  int BeginMonth;
  // This works as a marker because no row expects day 0, 30 December 1899.
  TDateTime Expected;  // 0 when the text must not parse
};

TEST(PeriodDateParse, TextsAndFailures) {
  // A row gives the first day of the period its text names: day 060 of 2024 is 31 + 29 days in, so
  // 29 February, and week 01 of 2025 starts on 30 December 2024. With a year from April, quarter 4
  // of jjjj 2023 and of yyyy 2024 are both January 2024, as jjjj names the year of the start and
  // yyyy the calendar year. The failing rows cover missing padding, values out of range, a missing
  // year and trailing text.
  const ParseCase cases[] = {
      {u"05/03/24", u"dd/mm/yy", 1, D(2024, 3, 5)},
      {u"05/03/51", u"dd/mm/yy", 1, D(1951, 3, 5)},
      {u"05/03/50", u"dd/mm/yy", 1, D(2050, 3, 5)},
      {u"03/2024", u"mm/yyyy", 1, D(2024, 3, 1)},
      {u"2/2024", u"q/yyyy", 1, D(2024, 4, 1)},
      {u"05/03/2024 14:30", u"dd/mm/yyyy hh:mm", 1, D(2024, 3, 5, 14, 30)},
      {u"05/03/2024 14:30:15", u"dd/mm/yyyy hh:nn:ss", 1, D(2024, 3, 5, 14, 30, 15)},
      {u"3/03/2024", u"v/mm/yyyy", 1, D(2024, 3, 21)},
      {u"2/02/2024", u"f/mm/yyyy", 1, D(2024, 2, 16)},
      {u"060/2024", u"xxx/yyyy", 1, D(2024, 2, 29)},
      {u"01/2025", u"ww/yyyy", 1, D(2024, 12, 30)},
      {u"53/2020", u"ww/yyyy", 1, D(2020, 12, 28)},
      {u"3/2024", u"b/yyyy", 1, D(2024, 5, 1)},
      {u"2/2024", u"r/yyyy", 1, D(2024, 5, 1)},
      {u"2/2024", u"u/yyyy", 1, D(2024, 7, 1)},
      {u"2024", u"yyyy", 1, D(2024, 1, 1)},
      // Fiscal years from April: January to March belong to the year after the start year.
      {u"02/2023", u"mm/jjjj", 4, D(2024, 2, 1)},
      {u"05/2023", u"mm/jjjj", 4, D(2023, 5, 1)},
      {u"02/2024", u"mm/kkkk", 4, D(2024, 2, 1)},
      {u"4/2023", u"q/jjjj", 4, D(2024, 1, 1)},
      {u"4/2024", u"q/yyyy", 4, D(2024, 1, 1)},
      {u"2023", u"jjjj", 4, D(2023, 4, 1)},
      {u"5/3/24", u"dd/mm/yy", 1, 0},
      {u"32/01/2024", u"dd/mm/yyyy", 1, 0},
      {u"29/02/2023", u"dd/mm/yyyy", 1, 0},
      {u"13/2024", u"mm/yyyy", 1, 0},
      {u"5/2024", u"q/yyyy", 1, 0},
      {u"4/03/2024", u"v/mm/yyyy", 1, 0},
      {u"53/2024", u"ww/yyyy", 1, 0},
      {u"367/2024", u"xxx/yyyy", 1, 0},
      {u"03", u"mm", 1, 0},
      {u"ab/2024", u"mm/yyyy", 1, 0},
      {u"03/2024x", u"mm/yyyy", 1, 0},
      {u"03/20", u"mm/yyyy", 1, 0},
      {u"03/202", u"mm/yyy", 1, 0},
      {u"25/03/2024", u"hh/mm/yyyy", 1, 0},
      {u"", u"dd/mm/yyyy", 1, 0},
  };
  for (const ParseCase& c : cases) {
    TDateTime date = -1;
    const bool ok = TryStrToPeriodDate(date, c.Text, c.Format, c.BeginMonth);
    EXPECT_EQ(ok, c.Expected != 0) << QStringView(c.Text).toString().toStdString() << " / " << QStringView(c.Format).toString().toStdString();
    // A text that parsed against expectation was already reported above, so its date is not
    // compared with the marker 0.
    if (ok && c.Expected != 0) {
      EXPECT_EQ(date, c.Expected) << QStringView(c.Text).toString().toStdString();
    }
  }
}

// What a format writes reads back as the first day of the period it names, whatever the
// year, the fiscal begin month or the weekday of 1 January.
TEST(PeriodDateParse, FormattedTextsReadBack) {
  const struct {
    const char16_t* Format;
    int BeginMonth;
  } formats[] = {{u"dd/mm/yyyy", 1}, {u"ww/yyyy", 1},    {u"mm/jjjj", 4},  {u"mm/kkkk", 10}, {u"q/yyyy", 4},
                 {u"q/jjjj", 4},      {u"b/kkkk", 7},     {u"u/jj", 9},      {u"r/yyyy", 1},    {u"v/mm/yyyy", 1},
                 {u"f/mm/yy", 1},     {u"xxx/yyyy", 1},   {u"jjjj", 4},      {u"yyyymmddhhnnss", 1}};
  for (const auto& f : formats) {
    int failures = 0;
    // These years include leap years and have 1 January on each of the seven weekdays, which moves
    // the week numbers through their edge cases.
    for (TDateTime day = D(2017, 12, 1); day <= D(2030, 1, 31); day += 1) {
      const QString text = F(f.Format, day, PS::psDay, f.BeginMonth);
      TDateTime back = 0;
      const bool ok = TryStrToPeriodDate(back, text, f.Format, f.BeginMonth);
      // The result may lie before the day but never after it, and must format to the same text.
      // With "q/jjjj" from April, 15 February 2024 is written "4/2023", reads back as 1 January
      // 2024 and gives "4/2023" again.
      if ((!ok || back > day || F(f.Format, back, PS::psDay, f.BeginMonth) != text) && ++failures <= 3)
        ADD_FAILURE() << QStringView(f.Format).toString().toStdString() << ": " << text.toStdString() << " read as "
                      << (ok ? F(u"yyyy-mm-dd", back).toStdString() : std::string("nothing"));
    }
  }
}

TEST(TimeStamp, RoundTripsToTheSecond) {
  const TDateTime moment = D(2024, 3, 5, 14, 30, 5);
  EXPECT_EQ(DateTimeToStamp(moment), u"20240305143005");
  // Fractions of a second are lost in a stamp, so the way back is exact only to the second.
  EXPECT_EQ(DateTimeToStamp(moment + 0.4 / 86400), u"20240305143005");
  EXPECT_NEAR(StampToDateTime(DateTimeToStamp(moment)), moment, 1e-9);
  EXPECT_EQ(DateTimeToStamp(D(1, 1, 1)), u"00010101000000");
  // Midnight is a whole number of days, which a double holds exactly, so no tolerance is needed.
  EXPECT_EQ(StampToDateTime(u"00010101000000"), D(1, 1, 1));
}

TEST(TimeStamp, NullDateSurvives) {
  EXPECT_EQ(DateTimeToStamp(NullDateTime), u"");
  EXPECT_EQ(StampToDateTime(u""), NullDateTime);
  EXPECT_EQ(StampToDateTime(DateTimeToStamp(NullDateTime)), NullDateTime);
  // 30 December 1899 is a real date, not the null date.
  EXPECT_EQ(StampToDateTime(DateTimeToStamp(0.0)), 0.0);
}

TEST(TimeStamp, TextsThatAreNoStamps) {
  // The rows cover wrong lengths (4, 13 and 15 characters), month 13, 30 February, hour 24, and a
  // letter or a blank within the right length, which a lenient number conversion could let
  // through.
  for (const char16_t* text : {u"2024", u"2024030514300", u"202403051430051", u"20241305143005",
                               u"20240230143005", u"20240305243005", u"2024030514300x", u" 0240305143005"}) {
    TDateTime result = 0;
    EXPECT_FALSE(TryStampToDateTime(text, result)) << QStringView(text).toString().toStdString();
    EXPECT_EQ(StampToDateTime(text), NullDateTime);
  }
}

}  // namespace
