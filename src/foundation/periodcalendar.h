// The period calendar: first and last dates of periods of every scale, stepping by
// periods, counting periods, week numbers and the classification of the scales.
#pragma once

#include "foundation/datetime.h"
#include "foundation/types.h"

using TSPeriodScales = TSSet<TSPeriodScale>;

// Every routine takes the calendar's begin month (1 = January ... 12, the month in which
// its year begins) and begin-of-week day (1 = Monday ... 7 = Sunday) from its caller.

// True for the fourteen cyclic scales, whose periods are positions that repeat every
// year or month and are represented by a date of the reference year.
bool IsAbstractPeriodScale(TSPeriodScale AScale);
// True when the periods of the scale depend on the begin month.
bool IsCalendarPeriodScale(TSPeriodScale AScale);
// The linear scale whose periods a cyclic scale repeats; a linear scale gives itself.
TSPeriodScale LinearPeriodScale(TSPeriodScale AScale);
// Months in one period of the month-based scales, 0 for the others.
int MonthsPerPeriod(TSPeriodScale AScale);
// The scales whose period is determined by the period of the given scale.
TSPeriodScales GetHigherPeriodScales(TSPeriodScale AScale);

// The year that represents the positions of the cyclic scales: a leap year in which
// 2 January and 1 October fall on the begin-of-week day.
int PeriodReferenceYear(int ABeginOfWeek);

// First day (1, 11, 21 or 1, 16) of the 10- or 15-day slot holding a day of the month;
// 0 for other scales or days out of range.
int FirstDayOfDaysPeriod(TSPeriodScale AScale, int ADay);
// The 1-based number of the n-month period holding a month, counted from the begin month.
int PeriodOfTheYear(int AMonth, int AMonthsPerPeriod, int ABeginMonth);

// The first date of the period holding the date; for cyclic scales the reference date of
// its position. The time of day of ADate is kept by every date result below.
TDateTime FirstDateOfPeriod(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek);
// The last date of the period holding the date; for cyclic scales the last date of the
// position in the reference year (the year after for a position that runs past December).
TDateTime LastDateOfPeriod(TDateTime ADate, TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek);
// The date moved by a number of periods (cyclic day, week, 10- and 15-day scales do not move).
TDateTime IncPeriod(TDateTime ADate, int ACount, TSPeriodScale AScale);
// Number of periods from the period holding ADate1 to the one holding ADate2, both
// included; 0 or negative when ADate2 comes first. Linear scales only: a cyclic scale gives 0.
int PeriodsBetween(TSPeriodScale AScale, int ABeginMonth, int ABeginOfWeek, TDateTime ADate1, TDateTime ADate2);

// Week of the month. Plain: (days since the 1st + 6) div 7, the numbering of the
// reference dates of psWeekOfTheMonth. Otherwise weeks begin on the begin-of-week day and
// a week counts in the month that holds at least four of its days.
int GetWeekOfTheMonth(TDateTime ADate, bool APlain, int ABeginMonth, int ABeginOfWeek);
// Week of the year, counted from the first day of the (fiscal) year that holds the date,
// plain or with the four-day rule as GetWeekOfTheMonth.
int GetWeekOfTheYear(TDateTime ADate, bool APlain, int ABeginMonth, int ABeginOfWeek);

// Whole-day calendar arithmetic shared by the period routines and the date texts; the
// day number counts days since 30 December 1899, like the integer part of a TDateTime.
namespace ulmaro::calendar {

struct TSCivilDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

int DayNumber(int AYear, int AMonth, int ADay);
TSCivilDate CivilDate(int ADayNumber);
int DaysInMonth(int AYear, int AMonth);
bool IsLeapYear(int AYear);
// ISO weekday of a day number, 1 = Monday ... 7 = Sunday.
int IsoWeekday(int ADayNumber);
// ISO week (1..53) and its year.
void IsoWeek(int ADayNumber, int& AWeek, int& AYear);
// The whole day of a date-time and its time of day (0 <= time < 1).
int DayOf(TDateTime ADateTime);
double TimeOf(TDateTime ADateTime);
// A day number with a time of day, in TDateTime's form (negative days keep their time positive).
TDateTime Combine(int ADayNumber, double ATime);
// Day-number range in which dates are valid (1 January 0001 .. 31 December 9999).
bool IsValidDayNumber(double ADay);

}  // namespace ulmaro::calendar
