// ISO date-time texts as day numbers.
#include "foundation/isodatetime.h"

#include "foundation/datetime.h"

namespace {

// Days from 1 March of year 0 in the proleptic Gregorian calendar, shifted so that
// 30 December 1899 is day 0.
qint64 DaysFromCivil(qint64 AYear, unsigned AMonth, unsigned ADay) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps the month formula free of leap cases.
  AYear -= AMonth <= 2;
  // Division truncates towards zero, so a negative year is shifted first to round down: -1 falls
  // in era -1.
  const qint64 era = (AYear >= 0 ? AYear : AYear - 399) / 400;
  const unsigned yoe = unsigned(AYear - era * 400);
  const unsigned doy = (153 * (AMonth + (AMonth > 2 ? -3 : 9)) + 2) / 5 + ADay - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 30 December 1899, era 4 gives 584388 and doe is 109511; together they make 693899, hence
  // day 0.
  return era * 146097 + qint64(doe) - 693899;
}

}  // namespace

TDateTime IsoTextToDateTime(const char* AText, qsizetype ALength) {
  const auto digits = [&](qsizetype AFrom, int ACount, int& AValue) {
    // The length is checked before reading, so the text needs no terminating zero.
    if (AFrom + ACount > ALength) return false;
    AValue = 0;
    for (int i = 0; i < ACount; ++i) {
      const char c = AText[AFrom + i];
      if (c < '0' || c > '9') return false;
      AValue = AValue * 10 + (c - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double days = 0;
  qsizetype at = 0;
  if (ALength >= 10 && AText[4] == '-' && AText[7] == '-') {
    if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > 31)
      return NullDateTime;
    days = double(DaysFromCivil(year, unsigned(month), unsigned(day)));
    at = 10;
    if (at < ALength && (AText[at] == ' ' || AText[at] == 'T')) ++at;
  }
  // After a date, text that does not have this shape is ignored and the date alone is returned.
  if (at + 8 <= ALength && AText[at + 2] == ':' && AText[at + 5] == ':') {
    if (!digits(at, 2, hour) || !digits(at + 3, 2, minute) || !digits(at + 6, 2, second)) return NullDateTime;
    double fraction = 0;
    qsizetype i = at + 8;
    if (i < ALength && AText[i] == '.') {
      double scale = 0.1;
      for (++i; i < ALength && AText[i] >= '0' && AText[i] <= '9'; ++i, scale /= 10) fraction += (AText[i] - '0') * scale;
    }
    // A fraction of a day: 06:00:00 is 0.25, so 29 December 1899 at that time becomes -1.25.
    const double time = ((hour * 60.0 + minute) * 60.0 + second + fraction) / 86400.0;
    // Before 1899-12-30 the time counts away from zero, as the day number does.
    days += days < 0 ? -time : time;
  } else if (at == 0) {
    return NullDateTime;
  }
  return days;
}

