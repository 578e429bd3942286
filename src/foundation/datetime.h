// Date-times as the model keeps them: days since 30 December 1899 as a double,
// the time of day as the fraction. All conversions to Qt's types live here.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

// The date-time that means "no date": the smallest positive normalised double.
inline constexpr TDateTime NullDateTime = 2.2250738585072014E-308;
// Where a date has no end (passwords that never expire, open time frames).
inline constexpr TDateTime MaxDateTime = 1.7976931348623157E+308;
// Start values of minimum and maximum searches, and the "no value" mark of fetched numbers.
inline constexpr double MinDoubleValue = 2.2250738585072014E-308;
inline constexpr double MaxDoubleValue = 1.7976931348623157E+308;
// Tolerance of floating-point equality in quantity fetching.
inline constexpr double DoubleTolerance = 1E-9;

// Day number of 30 December 1899 in Qt's Julian day count.
inline constexpr qint64 DateTimeJulianBase = 2415019;
inline constexpr double MSecsPerDay = 86400000.0;

// True for the two values that mean "no date".
inline bool IsNullDateTime(TDateTime d) { return d == NullDateTime || d == MaxDateTime; }

TDateTime EncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMSec);
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& AResult);
void DecodeDate(TDateTime ADate, int& AYear, int& AMonth, int& ADay);
void DecodeTime(TDateTime ATime, int& AHour, int& AMinute, int& ASecond, int& AMSec);

// Whole days, as Delphi truncates (towards zero); negative dates keep their time positive.
TDateTime DateOf(TDateTime ADateTime);
// Day of the week, 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime ADate);

QDate ToQDate(TDateTime ADate);
QDateTime ToQDateTime(TDateTime ADateTime);
TDateTime FromQDate(const QDate& ADate);
TDateTime FromQDateTime(const QDateTime& ADateTime);
