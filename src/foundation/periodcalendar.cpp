// Period arithmetic on whole day numbers; the time of day of the date given is put back
// on every result. No routine allocates: they run per cell and per row of large sheets.
#include "foundation/periodcalendar.h"

#include <algorithm>
#include <cmath>

namespace ulmaro::calendar {

namespace {

// Day number of 1 January 1970 counted from 30 December 1899.
constexpr int UnixEpochDay = 25569;
constexpr int FirstValidDay = -693593;  // 1 January 0001
constexpr int LastValidDay = 2958465;   // 31 December 9999

}  // namespace

bool IsLeapYear(int AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

int DaysInMonth(int AYear, int AMonth) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return AMonth == 2 && IsLeapYear(AYear) ? 29 : days[AMonth - 1];
}

// Civil-date conversions after H. Hinnant's public-domain algorithms (proleptic Gregorian).
int DayNumber(int AYear, int AMonth, int ADay) {
  const int y = AYear - (AMonth <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153u * static_cast<unsigned>(AMonth > 2 ? AMonth - 3 : AMonth + 9) + 2u) / 5u +
                       static_cast<unsigned>(ADay) - 1u;
  const unsigned doe = yoe * 365u + yoe / 4u - yoe / 100u + doy;
  return era * 146097 + static_cast<int>(doe) - 719468 + UnixEpochDay;
}

TSCivilDate CivilDate(int ADayNumber) {
  const int z = ADayNumber - UnixEpochDay + 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460u + doe / 36524u - doe / 146096u) / 365u;
  const unsigned doy = doe - (365u * yoe + yoe / 4u - yoe / 100u);
  const unsigned mp = (5u * doy + 2u) / 153u;
  const int day = static_cast<int>(doy - (153u * mp + 2u) / 5u + 1u);
  const int month = static_cast<int>(mp < 10u ? mp + 3u : mp - 9u);
  return {static_cast<int>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int IsoWeekday(int ADayNumber) {
  // Day 0, 30 December 1899, was a Saturday.
  int r = (ADayNumber + 5) % 7;
  if (r < 0) r += 7;
  return r + 1;
}

void IsoWeek(int ADayNumber, int& AWeek, int& AYear) {
  // The ISO week belongs to the year of its Thursday.
  const int thursday = ADayNumber - IsoWeekday(ADayNumber) + 4;
  AYear = CivilDate(thursday).Year;
  AWeek = (thursday - DayNumber(AYear, 1, 1)) / 7 + 1;
}

int DayOf(TDateTime ADateTime) {
  // Out-of-range values (MaxDateTime, NaN) are held inside the calendar instead of
  // overflowing the conversion.
  if (!(ADateTime >= FirstValidDay)) return ADateTime < 0 ? FirstValidDay : 0;
  if (ADateTime > LastValidDay + 1.0) return LastValidDay;
  return static_cast<int>(std::trunc(ADateTime));
}

double TimeOf(TDateTime ADateTime) {
  if (!std::isfinite(ADateTime) || std::fabs(ADateTime) > LastValidDay + 1.0) return 0;
  return std::fabs(ADateTime - std::trunc(ADateTime));
}

TDateTime Combine(int ADayNumber, double ATime) {
  return ADayNumber >= 0 ? ADayNumber + ATime : ADayNumber - ATime;
}

bool IsValidDayNumber(double ADay) { return ADay >= FirstValidDay && ADay < LastValidDay + 1.0; }

}  // namespace ulmaro::calendar

using namespace ulmaro::calendar;
using PS = TSPeriodScale;

namespace {

// Calendar parameters arrive from files through their owners; values out of range fall
// back to the plain calendar instead of building invalid dates.
int ValidBeginMonth(int ABeginMonth) { return ABeginMonth >= 1 && ABeginMonth <= 12 ? ABeginMonth : 1; }
int ValidBeginOfWeek(int ABeginOfWeek) { return ABeginOfWeek >= 1 && ABeginOfWeek <= 7 ? ABeginOfWeek : 1; }

int AddMonthsToDay(int ADayNumber, int AMonths) {
  const TSCivilDate c = CivilDate(ADayNumber);
  const int total = c.Year * 12 + (c.Month - 1) + AMonths;
  const int year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = total - year * 12 + 1;
  const int day = std::min(c.Day, DaysInMonth(year, month));
  return DayNumber(year, month, day);
}

int FirstDayOfWeek(int ADay, int w) { return ADay - (IsoWeekday(ADay) - w + 7) % 7; }

// First day of the n-month period holding a month, counted from the begin month.
int FirstDayOfMonths(const TSCivilDate& c, int n, int b) {
  const int offset = c.Month >= b ? c.Month - b : c.Month - b + 12;
  int start = b + offset / n * n;
  if (start > 12) start -= 12;
  return DayNumber(c.Month < start ? c.Year - 1 : c.Year, start, 1);
}

// Position of a week inside its month or year: c is the distance in days from the month's
// or year's first day to the first day of the date's week.
int WeekPosition(int R, int c) {
  if (c < -3) return DayNumber(R, 1, 1);
  return DayNumber(R, 1, 2) + (c + 3) / 7 * 7;
}

int FirstDay(int ADay, PS AScale, int b, int w) {
  const TSCivilDate c = CivilDate(ADay);
  const int R = PeriodReferenceYear(w);
  switch (AScale) {
    case PS::psDay: return ADay;
    case PS::psWeek: return FirstDayOfWeek(ADay, w);
    case PS::ps10Days:
    case PS::ps15Days: return DayNumber(c.Year, c.Month, FirstDayOfDaysPeriod(AScale, c.Day));
    case PS::psMonth: return DayNumber(c.Year, c.Month, 1);
    case PS::ps2Months:
    case PS::ps3Months:
    case PS::ps4Months:
    case PS::ps6Months:
    case PS::ps12Months: return FirstDayOfMonths(c, MonthsPerPeriod(AScale), b);
    case PS::psDayOfTheWeek:
      // The reference year puts the begin-of-week day on 1 October, so the position p
      // (1 = begin-of-week day) is 1..7 October: the reference date keeps the weekday.
      return DayNumber(R, 10, (IsoWeekday(ADay) - w + 7) % 7 + 1);
    case PS::psDayOfTheMonth: return DayNumber(R, 1, c.Day);
    case PS::psDayOfTheYear: return DayNumber(R, c.Month, c.Day);
    case PS::psWeekOfTheMonth: return WeekPosition(R, FirstDayOfWeek(ADay, w) - DayNumber(c.Year, c.Month, 1));
    case PS::psWeekOfTheYear: return WeekPosition(R, FirstDayOfWeek(ADay, w) - DayNumber(c.Year, 1, 1));
    case PS::ps10DaysOfTheMonth:
    case PS::ps15DaysOfTheMonth: return DayNumber(R, 1, FirstDayOfDaysPeriod(AScale, c.Day));
    case PS::ps10DaysOfTheYear:
    case PS::ps15DaysOfTheYear: return DayNumber(R, c.Month, FirstDayOfDaysPeriod(AScale, c.Day));
    case PS::psMonthOfTheYear: return DayNumber(R, c.Month, 1);
    case PS::ps2MonthsOfTheYear:
    case PS::ps3MonthsOfTheYear:
    case PS::ps4MonthsOfTheYear:
    case PS::ps6MonthsOfTheYear: {
      const TSCivilDate first = CivilDate(FirstDayOfMonths(c, MonthsPerPeriod(AScale), b));
      return DayNumber(R, first.Month, first.Day);
    }
  }
  return ADay;
}

int LastDayOfSlot(PS AScale, const TSCivilDate& c, int AYear, int AMonth) {
  const int slot = AScale == PS::ps15Days || AScale == PS::ps15DaysOfTheMonth || AScale == PS::ps15DaysOfTheYear ? 15 : 10;
  const int last = DaysInMonth(AYear, AMonth);
  const int first = FirstDayOfDaysPeriod(AScale, c.Day);
  // The last slot of a month (from the 21st or the 16th) runs to the month's end.
  const bool lastSlot = first == (slot == 10 ? 21 : 16);
  return DayNumber(AYear, AMonth, lastSlot ? last : first + slot - 1);
}

int LastDay(int ADay, PS AScale, int b, int w) {
  const TSCivilDate c = CivilDate(ADay);
  switch (AScale) {
    case PS::psDay:
    case PS::psDayOfTheWeek:
    case PS::psDayOfTheMonth:
    case PS::psDayOfTheYear: return FirstDay(ADay, AScale, b, w);
    case PS::psWeek:
    case PS::psWeekOfTheMonth:
    case PS::psWeekOfTheYear: return FirstDay(ADay, AScale, b, w) + 6;
    case PS::ps10Days:
    case PS::ps15Days: return LastDayOfSlot(AScale, c, c.Year, c.Month);
    case PS::ps10DaysOfTheMonth:
    case PS::ps15DaysOfTheMonth:
    case PS::ps10DaysOfTheYear:
    case PS::ps15DaysOfTheYear: {
      const TSCivilDate first = CivilDate(FirstDay(ADay, AScale, b, w));
      return LastDayOfSlot(AScale, c, first.Year, first.Month);
    }
    default:
      // Month-based scales, linear and cyclic: the day before the period's first day
      // moved on by its length, so December positions end on 31 December.
      return AddMonthsToDay(FirstDay(ADay, AScale, b, w), MonthsPerPeriod(AScale)) - 1;
  }
}

// Periods of 10 or 15 days: the slot index (0-based) of a day of the month.
int SlotIndex(PS AScale, int ADay, int ASlotLength) {
  return (FirstDayOfDaysPeriod(AScale, ADay) - 1) / ASlotLength;
}

// Ceiling of a count of days or weeks made of date-times with times; the tolerance keeps
// equal times that differ by rounding from adding a period.
int CeilCount(double AValue) { return static_cast<int>(std::ceil(AValue - DoubleTolerance)); }

}  // namespace

bool IsAbstractPeriodScale(TSPeriodScale AScale) { return Ord(AScale) >= Ord(PS::psDayOfTheWeek); }

bool IsCalendarPeriodScale(TSPeriodScale AScale) {
  static const TSPeriodScales calendar = {
      PS::ps2Months,         PS::ps3Months,          PS::ps4Months,          PS::ps6Months,
      PS::ps12Months,        PS::psDayOfTheYear,     PS::psWeekOfTheYear,    PS::psMonthOfTheYear,
      PS::ps2MonthsOfTheYear, PS::ps3MonthsOfTheYear, PS::ps4MonthsOfTheYear, PS::ps6MonthsOfTheYear};
  return calendar.Contains(AScale);
}

TSPeriodScale LinearPeriodScale(TSPeriodScale AScale) {
  switch (AScale) {
    case PS::psDayOfTheWeek:
    case PS::psDayOfTheMonth:
    case PS::psDayOfTheYear: return PS::psDay;
    case PS::psWeekOfTheMonth:
    case PS::psWeekOfTheYear: return PS::psWeek;
    case PS::ps10DaysOfTheMonth:
    case PS::ps10DaysOfTheYear: return PS::ps10Days;
    case PS::ps15DaysOfTheMonth:
    case PS::ps15DaysOfTheYear: return PS::ps15Days;
    case PS::psMonthOfTheYear: return PS::psMonth;
    case PS::ps2MonthsOfTheYear: return PS::ps2Months;
    case PS::ps3MonthsOfTheYear: return PS::ps3Months;
    case PS::ps4MonthsOfTheYear: return PS::ps4Months;
    case PS::ps6MonthsOfTheYear: return PS::ps6Months;
    default: return AScale;
  }
}

int MonthsPerPeriod(TSPeriodScale AScale) {
  switch (AScale) {
    case PS::psMonth:
    case PS::psMonthOfTheYear: return 1;
    case PS::ps2Months:
    case PS::ps2MonthsOfTheYear: return 2;
    case PS::ps3Months:
    case PS::ps3MonthsOfTheYear: return 3;
    case PS::ps4Months:
    case PS::ps4MonthsOfTheYear: return 4;
    case PS::ps6Months:
    case PS::ps6MonthsOfTheYear: return 6;
    case PS::ps12Months: return 12;
    default: return 0;
  }
}

TSPeriodScales GetHigherPeriodScales(TSPeriodScale AScale) {
  const TSPeriodScales monthsOfTheYear = {PS::psMonthOfTheYear, PS::ps2MonthsOfTheYear, PS::ps3MonthsOfTheYear,
                                          PS::ps4MonthsOfTheYear, PS::ps6MonthsOfTheYear};
  const TSPeriodScales fromMonth = TSPeriodScales{PS::ps2Months, PS::ps3Months, PS::ps4Months, PS::ps6Months,
                                                  PS::ps12Months} | monthsOfTheYear;
  switch (AScale) {
    case PS::psDay: {
      TSPeriodScales all;
      for (PS s : EnumValues<PS>())
        if (s != PS::psDay) all.Include(s);
      return all;
    }
    case PS::psWeek: return {PS::psWeekOfTheMonth, PS::psWeekOfTheYear};
    case PS::ps10Days: return TSPeriodScales{PS::psMonth, PS::ps10DaysOfTheMonth, PS::ps10DaysOfTheYear} | fromMonth;
    case PS::ps15Days: return TSPeriodScales{PS::psMonth, PS::ps15DaysOfTheMonth, PS::ps15DaysOfTheYear} | fromMonth;
    case PS::psMonth: return fromMonth;
    case PS::ps2Months:
      return {PS::ps4Months, PS::ps6Months, PS::ps12Months, PS::ps2MonthsOfTheYear, PS::ps4MonthsOfTheYear,
              PS::ps6MonthsOfTheYear};
    case PS::ps3Months: return {PS::ps6Months, PS::ps12Months, PS::ps3MonthsOfTheYear, PS::ps6MonthsOfTheYear};
    case PS::ps4Months: return {PS::ps12Months, PS::ps4MonthsOfTheYear};
    case PS::ps6Months: return {PS::ps12Months, PS::ps6MonthsOfTheYear};
    case PS::psDayOfTheMonth: return {PS::ps10DaysOfTheMonth, PS::ps15DaysOfTheMonth};
    case PS::psDayOfTheYear:
      return TSPeriodScales{PS::psDayOfTheMonth, PS::ps10DaysOfTheMonth, PS::ps10DaysOfTheYear,
                            PS::ps15DaysOfTheMonth, PS::ps15DaysOfTheYear} | monthsOfTheYear;
    case PS::ps10DaysOfTheYear: return {PS::ps10DaysOfTheMonth};
    case PS::ps15DaysOfTheYear: return {PS::ps15DaysOfTheMonth};
    case PS::psMonthOfTheYear: return monthsOfTheYear - TSPeriodScales{PS::psMonthOfTheYear};
    case PS::ps2MonthsOfTheYear: return {PS::ps4MonthsOfTheYear, PS::ps6MonthsOfTheYear};
    case PS::ps3MonthsOfTheYear: return {PS::ps6MonthsOfTheYear};
    default: return {};
  }
}

int PeriodReferenceYear(int ABeginOfWeek) {
  static constexpr int years[7] = {2204, 2216, 2228, 2212, 2224, 2208, 2220};
  return years[ValidBeginOfWeek(ABeginOfWeek) - 1];
}

int FirstDayOfDaysPeriod(TSPeriodScale AScale, int ADay) {
  if (ADay < 1 || ADay > 31) return 0;
  switch (AScale) {
    case PS::ps10Days:
    case PS::ps10DaysOfTheMonth:
    case PS::ps10DaysOfTheYear: return ADay <= 10 ? 1 : ADay <= 20 ? 11 : 21;
    case PS::ps15Days:
    case PS::ps15DaysOfTheMonth:
    case PS::ps15DaysOfTheYear: return ADay <= 15 ? 1 : 16;
    default: return 0;
  }
}

int PeriodOfTheYear(int AMonth, int AMonthsPerPeriod, int ABeginMonth) {
  if (AMonthsPerPeriod <= 0) return 0;
  const int b = ValidBeginMonth(ABeginMonth);
  return ((AMonth < b ? AMonth + 12 : AMonth) - b) / AMonthsPerPeriod + 1;
}

TDateTime FirstDateOfPeriod(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek) {
  return Combine(FirstDay(DayOf(ADate), AScale, ValidBeginMonth(ABeginMonth), ValidBeginOfWeek(ABeginOfWeek)),
                 TimeOf(ADate));
}

TDateTime LastDateOfPeriod(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek) {
  return Combine(LastDay(DayOf(ADate), AScale, ValidBeginMonth(ABeginMonth), ValidBeginOfWeek(ABeginOfWeek)),
                 TimeOf(ADate));
}

TDateTime IncPeriod(TDateTime ADate, int ACount, TSPeriodScale AScale) {
  if (ACount == 0) return ADate;
  const int day = DayOf(ADate);
  const double time = TimeOf(ADate);
  switch (AScale) {
    case PS::psDay: return Combine(day + ACount, time);
    case PS::psWeek: return Combine(day + 7 * ACount, time);
    case PS::ps10Days:
    case PS::ps15Days: {
      const int k = AScale == PS::ps10Days ? 3 : 2;
      const int offset = day - FirstDay(day, AScale, 1, 1);
      int r = AddMonthsToDay(day, ACount / k);
      for (int i = ACount % k; i != 0; i += i > 0 ? -1 : 1) {
        const int p = i > 0 ? LastDay(r, AScale, 1, 1) + 1 : FirstDay(FirstDay(r, AScale, 1, 1) - 1, AScale, 1, 1);
        r = p + offset;
        // The offset is clamped to a shorter period (the 21st to the 31st is longer than February's last slot).
        const int last = LastDay(p, AScale, 1, 1);
        if (r > last) r = last;
      }
      return Combine(r, time);
    }
    default: {
      const int n = MonthsPerPeriod(AScale);
      if (n == 0) return ADate;
      return Combine(AddMonthsToDay(day, ACount * n), time);
    }
  }
}

int PeriodsBetween(TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, TDateTime ADate1, TDateTime ADate2) {
  if (IsAbstractPeriodScale(AScale)) return 0;
  const TDateTime F = FirstDateOfPeriod(ADate1, AScale, ABeginMonth, ABeginOfWeek);
  const TDateTime L = LastDateOfPeriod(ADate2, AScale, ABeginMonth, ABeginOfWeek);
  switch (AScale) {
    case PS::psDay: return CeilCount(L - F + 1);
    case PS::psWeek: return CeilCount((L - F) / 7);
    case PS::ps10Days:
    case PS::ps15Days: {
      const int slot = AScale == PS::ps10Days ? 10 : 15;
      const int h = AScale == PS::ps10Days ? 3 : 2;
      const int M = PeriodsBetween(PS::psMonth, ABeginMonth, ABeginOfWeek, ADate1, ADate2);
      const int i = SlotIndex(AScale, CivilDate(DayOf(F)).Day, slot);
      const int j = SlotIndex(AScale, CivilDate(DayOf(L)).Day, slot);
      return h * (M - 1) + j - i + 1;
    }
    default: {
      const TSCivilDate f = CivilDate(DayOf(F));
      const TSCivilDate l = CivilDate(DayOf(L));
      const int M = (l.Year * 12 + l.Month) - (f.Year * 12 + f.Month) + 1;
      const int n = MonthsPerPeriod(AScale);
      // Integer ceiling that rounds towards zero below zero, like the day count.
      return M > 0 ? (M + n - 1) / n : M / n;
    }
  }
}

namespace {

// The four-day rule: c is the distance from the first day of the month or year to the first
// day of the date's week, ALength the length of that month or year.
int FourDayWeek(int c, int ALength) {
  if (c < 0) return 1;  // -3 <= c < 0: the week has at least four days here
  if (c > ALength - 4) return 1;  // it has at most three: it is the next one's first week
  return c / 7 + 1 + (c % 7 > 3 ? 1 : 0);
}

// First day of the fiscal year that holds a day.
int FirstDayOfFiscalYear(int ADay, int b) {
  const TSCivilDate c = CivilDate(ADay);
  return DayNumber(c.Month >= b ? c.Year : c.Year - 1, b, 1);
}

}  // namespace

int GetWeekOfTheMonth(TDateTime ADate, bool APlain, int /*ABeginMonth*/, int ABeginOfWeek) {
  const int day = DayOf(ADate);
  const TSCivilDate c = CivilDate(day);
  int a = DayNumber(c.Year, c.Month, 1);
  if (APlain) return (day - a + 6) / 7;
  const int s = FirstDayOfWeek(day, ValidBeginOfWeek(ABeginOfWeek));
  if (s - a < -3) a = AddMonthsToDay(a, -1);  // the week belongs to the previous month
  const TSCivilDate first = CivilDate(a);
  return FourDayWeek(s - a, DaysInMonth(first.Year, first.Month));
}

int GetWeekOfTheYear(TDateTime ADate, bool APlain, int ABeginMonth, int ABeginOfWeek) {
  const int day = DayOf(ADate);
  // Counting from the fiscal year that holds the date keeps every week number positive.
  int a = FirstDayOfFiscalYear(day, ValidBeginMonth(ABeginMonth));
  if (APlain) return (day - a + 6) / 7;
  const int s = FirstDayOfWeek(day, ValidBeginOfWeek(ABeginOfWeek));
  if (s - a < -3) a = AddMonthsToDay(a, -12);  // the week belongs to the previous year
  return FourDayWeek(s - a, AddMonthsToDay(a, 12) - a);
}
