// Conversions between the model's day numbers and calendar fields.
#include "foundation/datetime.h"

#include <cmath>

namespace {

// Delphi's date part: negative date-times count days back but their time runs forward.
double DayPart(TDateTime d) { return std::trunc(d); }

// The fraction counts forward from the truncated day even when negative: -1.25 is day -1 with time
// 0.25, six in the morning.
double TimePart(TDateTime d) { return std::fabs(d - DayPart(d)); }

}  // namespace

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& AResult) {
  if (AYear < 1 || AYear > 9999) return false;
  const QDate date(AYear, AMonth, ADay);
  if (!date.isValid()) return false;
  // 1 January 1900 is Julian day 2415021, which gives 2. On false AResult is left as it was.
  AResult = static_cast<double>(date.toJulianDay() - DateTimeJulianBase);
  return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  TDateTime result = 0;
  // The result is ignored: an invalid date yields 0, the same number as 30 December 1899. Use
  // TryEncodeDate to tell them apart.
  TryEncodeDate(AYear, AMonth, ADay, result);
  return result;
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMSec) {
  return (((AHour * 60.0 + AMinute) * 60.0 + ASecond) * 1000.0 + AMSec) / MSecsPerDay;
}

void DecodeDate(TDateTime ADate, int& AYear, int& AMonth, int& ADay) {
  ToQDate(ADate).getDate(&AYear, &AMonth, &ADay);
}

void DecodeTime(TDateTime ATime, int& AHour, int& AMinute, int& ASecond, int& AMSec) {
  qint64 ms = std::llround(TimePart(ATime) * MSecsPerDay);
  // A time within half a millisecond of midnight rounds up to a full day; it is held at
  // 23:59:59.999 so the hour cannot become 24.
  if (ms >= 86400000) ms = 86399999;
  AHour = static_cast<int>(ms / 3600000);
  AMinute = static_cast<int>(ms / 60000 % 60);
  ASecond = static_cast<int>(ms / 1000 % 60);
  AMSec = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime ADateTime) { return DayPart(ADateTime); }

int DayOfTheWeek(TDateTime ADate) { return ToQDate(ADate).dayOfWeek(); }

QDate ToQDate(TDateTime ADate) {
  return QDate::fromJulianDay(static_cast<qint64>(DayPart(ADate)) + DateTimeJulianBase);
}

QDateTime ToQDateTime(TDateTime ADateTime) {
  int h, m, s, ms;
  DecodeTime(ADateTime, h, m, s, ms);
  return QDateTime(ToQDate(ADateTime), QTime(h, m, s, ms));
}

TDateTime FromQDate(const QDate& ADate) {
  return static_cast<double>(ADate.toJulianDay() - DateTimeJulianBase);
}

TDateTime FromQDateTime(const QDateTime& ADateTime) {
  const double day = FromQDate(ADateTime.date());
  const double time = ADateTime.time().msecsSinceStartOfDay() / MSecsPerDay;
  // Before day 0 the time is subtracted, matching TimePart: day -1 at 06:00 becomes -1.25, whereas
  // adding would give -0.75, which truncates to day 0.
  return day < 0 ? day - time : day + time;
}
