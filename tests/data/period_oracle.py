#!/usr/bin/env python3
"""Independent computation of calendar periods with Python's datetime, for comparison
with the C++ period calendar. Written from the calendar's rules by other means: searches
and day-by-day walks where the C++ code uses formulas.

Prints one case per line (dates as YYYY-MM-DD):
  first <scale> <begin month> <begin of week> <date> <result>
  last <scale> <begin month> <begin of week> <date> <result>
  inc <scale> <count> <date> <result>
  between <scale> <begin month> <begin of week> <date1> <date2> <count>
  weekm <plain> <begin of week> <date> <week>
  weeky <plain> <begin month> <begin of week> <date> <week>
  iso <date> <week> <year>
"""
import calendar
import datetime as dt
import random
import sys

D = dt.timedelta
LINEAR = ["psDay", "psWeek", "ps10Days", "ps15Days", "psMonth", "ps2Months", "ps3Months",
          "ps4Months", "ps6Months", "ps12Months"]
CYCLIC = ["psDayOfTheWeek", "psDayOfTheMonth", "psDayOfTheYear", "psWeekOfTheMonth",
          "psWeekOfTheYear", "ps10DaysOfTheMonth", "ps10DaysOfTheYear", "ps15DaysOfTheMonth",
          "ps15DaysOfTheYear", "psMonthOfTheYear", "ps2MonthsOfTheYear", "ps3MonthsOfTheYear",
          "ps4MonthsOfTheYear", "ps6MonthsOfTheYear"]
MONTHS = {"psMonth": 1, "ps2Months": 2, "ps3Months": 3, "ps4Months": 4, "ps6Months": 6,
          "ps12Months": 12, "psMonthOfTheYear": 1, "ps2MonthsOfTheYear": 2,
          "ps3MonthsOfTheYear": 3, "ps4MonthsOfTheYear": 4, "ps6MonthsOfTheYear": 6}


def reference_year(w):
    # The leap year after 2200 in which 2 January and 1 October fall on weekday w,
    # found by search rather than taken from a table.
    for y in range(2201, 2300):
        if calendar.isleap(y) and dt.date(y, 1, 2).isoweekday() == w \
                and dt.date(y, 10, 1).isoweekday() == w:
            return y
    raise ValueError(w)


def add_months(d, n):
    for _ in range(abs(n)):
        y, m = (d.year, d.month + 1) if n > 0 else (d.year, d.month - 1)
        if m == 13:
            y, m = y + 1, 1
        if m == 0:
            y, m = y - 1, 12
        d = dt.date(y, m, min(d.day, calendar.monthrange(y, m)[1]))
    return d


def month_add_from_original(d, n):
    # Month addition from the original day (not step by step), as the calendar clamps once.
    total = d.year * 12 + d.month - 1 + n
    y, m = divmod(total, 12)
    m += 1
    return dt.date(y, m, min(d.day, calendar.monthrange(y, m)[1]))


def week_start(d, w):
    while d.isoweekday() != w:
        d -= D(1)
    return d


def slots(y, m, length):
    last = calendar.monthrange(y, m)[1]
    starts = [1, 11, 21] if length == 10 else [1, 16]
    return [(dt.date(y, m, s), dt.date(y, m, (starts[i + 1] - 1) if i + 1 < len(starts) else last))
            for i, s in enumerate(starts)]


def slot_of(d, length):
    for s, e in slots(d.year, d.month, length):
        if s <= d <= e:
            return s, e


def months_start(d, n, b):
    m = dt.date(d.year, d.month, 1)
    while (m.month - b) % n != 0:
        m = add_months(m, -1)
    return m


def month_position_start(d, first_of_month, w):
    # Weeks whose fourth day lies on or after the month's first day are numbered from 1;
    # the week before them is position 0.
    s = week_start(d, w)
    if s + D(3) < first_of_month:
        return 0
    return (s - (first_of_month - D(3))).days // 7 + 1


def first(scale, b, w, d):
    R = reference_year(w)
    if scale == "psDay":
        return d
    if scale == "psWeek":
        return week_start(d, w)
    if scale in ("ps10Days", "ps15Days"):
        return slot_of(d, 10 if scale == "ps10Days" else 15)[0]
    if scale == "psMonth":
        return dt.date(d.year, d.month, 1)
    if scale in MONTHS and scale in LINEAR:
        return months_start(d, MONTHS[scale], b)
    if scale == "psDayOfTheWeek":
        return next(dt.date(R, 10, k) for k in range(1, 8) if dt.date(R, 10, k).isoweekday() == d.isoweekday())
    if scale == "psDayOfTheMonth":
        return dt.date(R, 1, d.day)
    if scale == "psDayOfTheYear":
        return dt.date(R, d.month, d.day)
    if scale in ("psWeekOfTheMonth", "psWeekOfTheYear"):
        start = dt.date(d.year, d.month if scale == "psWeekOfTheMonth" else 1, 1)
        p = month_position_start(d, start, w)
        return dt.date(R, 1, 1) + D(0 if p == 0 else 1 + 7 * (p - 1))
    if scale in ("ps10DaysOfTheMonth", "ps15DaysOfTheMonth"):
        return dt.date(R, 1, slot_of(d, 10 if "10" in scale else 15)[0].day)
    if scale in ("ps10DaysOfTheYear", "ps15DaysOfTheYear"):
        return dt.date(R, d.month, slot_of(d, 10 if "10" in scale else 15)[0].day)
    if scale == "psMonthOfTheYear":
        return dt.date(R, d.month, 1)
    f = months_start(d, MONTHS[scale], b)
    return dt.date(R, f.month, 1)


def last(scale, b, w, d):
    f = first(scale, b, w, d)
    if scale in ("psDay", "psDayOfTheWeek", "psDayOfTheMonth", "psDayOfTheYear"):
        return f
    if scale in ("psWeek", "psWeekOfTheMonth", "psWeekOfTheYear"):
        return f + D(6)
    if "10Days" in scale or "15Days" in scale:
        return slot_of(f, 10 if "10" in scale else 15)[1]
    return add_months(f, MONTHS[scale]) - D(1)


def inc(scale, count, d):
    if scale == "psDay":
        return d + D(count)
    if scale == "psWeek":
        return d + D(7 * count)
    if scale in ("ps10Days", "ps15Days"):
        length = 10 if scale == "ps10Days" else 15
        s, _ = slot_of(d, length)
        offset = (d - s).days
        # Walk slot by slot.
        cur = s
        for _ in range(abs(count)):
            if count > 0:
                cur = slot_of(cur, length)[1] + D(1)
            else:
                cur = slot_of(cur - D(1), length)[0]
        return min(cur + D(offset), slot_of(cur, length)[1])
    if scale in MONTHS:
        return month_add_from_original(d, count * MONTHS[scale])
    return d


def between(scale, b, w, d1, d2):
    # Count the distinct periods met walking day by day from date 1 to date 2.
    seen = set()
    d = d1
    while d <= d2:
        seen.add(first(scale, b, w, d))
        d += D(1)
    return len(seen)


def fiscal_start(d, b):
    return dt.date(d.year if d.month >= b else d.year - 1, b, 1)


def week_of_month(plain, w, d):
    if plain:
        return ((d - dt.date(d.year, d.month, 1)).days + 6) // 7
    fourth = week_start(d, w) + D(3)
    return (fourth.day - 1) // 7 + 1


def week_of_year(plain, b, w, d):
    if plain:
        return ((d - fiscal_start(d, b)).days + 6) // 7
    fourth = week_start(d, w) + D(3)
    return (fourth - fiscal_start(fourth, b)).days // 7 + 1


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
    rnd = random.Random(20240301)
    base = dt.date(1900, 1, 1)
    span = (dt.date(2100, 12, 31) - base).days
    dates = [base + D(rnd.randrange(span)) for _ in range(count)]
    # Year ends, leap days and month ends are where calendars go wrong.
    for y in (1900, 1999, 2000, 2023, 2024, 2025, 2100):
        for m, dd in ((1, 1), (1, 2), (1, 4), (2, 28), (3, 1), (12, 28), (12, 31)):
            dates.append(dt.date(y, m, dd))
    dates.append(dt.date(2024, 2, 29))
    out = []
    for i, d in enumerate(dates):
        b = rnd.randint(1, 12)
        w = rnd.randint(1, 7)
        for s in LINEAR + CYCLIC:
            out.append(f"first {s} {b} {w} {d} {first(s, b, w, d)}")
            out.append(f"last {s} {b} {w} {d} {last(s, b, w, d)}")
        for s in LINEAR + CYCLIC[-5:]:
            c = rnd.randint(-40, 40)
            out.append(f"inc {s} {c} {d} {inc(s, c, d)}")
        if i % 20 == 0:
            for s in LINEAR:
                d2 = d + D(rnd.randint(0, 500 if s in MONTHS else 120))
                out.append(f"between {s} {b} {w} {d} {d2} {between(s, b, w, d, d2)}")
        for plain in (0, 1):
            out.append(f"weekm {plain} {w} {d} {week_of_month(plain, w, d)}")
            out.append(f"weeky {plain} {b} {w} {d} {week_of_year(plain, b, w, d)}")
        iy, iw, _ = d.isocalendar()
        out.append(f"iso {d} {iw} {iy}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
