#!/usr/bin/env python3
"""Writes tests/data/period_counts.txt: period counts computed with datetime.

Each line: scale begin end keyscale keydate lastyear filtermonths count
  scale      day | month | year          the periods counted
  keyscale   - | dayofweek | dayofmonth | dayofyear | month   the row's key period
  keydate    the row's key (before the last-year shift), - without key
  lastyear   1: the key moves back one year (the 29th of February to the 28th)
  filter     - or the months a period filter keeps (first days, comma separated)
A period counts when one of its days lies in the range, passes the filter and, under a
cyclic key, falls on the key's weekday, day of month or day and month; months without
the key day (the 31st of April, the 29th of February) count nothing.
"""
import calendar
import datetime as dt
import random
from pathlib import Path

D = dt.date


def shift_year(d):
    try:
        return d.replace(year=d.year - 1)
    except ValueError:
        return d.replace(year=d.year - 1, day=28)


def period_start(d, scale):
    if scale == "day":
        return d
    if scale == "month":
        return d.replace(day=1)
    return d.replace(month=1, day=1)


def period_end(d, scale):
    if scale == "day":
        return d
    if scale == "month":
        return d.replace(day=calendar.monthrange(d.year, d.month)[1])
    return d.replace(month=12, day=31)


def count(scale, b, e, keyscale, key, months):
    def qualifies(d):
        return b <= d <= e and (months is None or d.replace(day=1) in months)

    n = 0
    if keyscale == "dayofweek":
        return sum(1 for i in range((e - b).days + 1)
                   if (b + dt.timedelta(i)).weekday() == key.weekday() and qualifies(b + dt.timedelta(i)))
    if keyscale == "dayofmonth":
        y, m = b.year, b.month
        while D(y, m, 1) <= e:
            if key.day <= calendar.monthrange(y, m)[1] and qualifies(D(y, m, key.day)):
                n += 1
            y, m = (y + 1, 1) if m == 12 else (y, m + 1)
        return n
    if keyscale == "dayofyear":
        y = b.year
        while D(y, 1, 1) <= e:
            if key.day <= calendar.monthrange(y, key.month)[1] and qualifies(D(y, key.month, key.day)):
                n += 1
            y += 1
        return n
    p = period_start(b, scale)
    while p <= e:
        last = period_end(p, scale)
        d = max(p, b)
        while d <= min(last, e):
            if (keyscale != "month" or d.replace(day=1) == key) and qualifies(d):
                n += 1
                break
            d += dt.timedelta(1)
        p = last + dt.timedelta(1)
    return n


def main():
    rng = random.Random(27)
    cases = [
        # The month row of a request from the 10th to the 20th, counted in days.
        ("day", D(2011, 3, 10), D(2011, 3, 20), "month", D(2011, 3, 1), False, None),
        # A key of the 29th of February counts leap years only.
        ("day", D(2007, 1, 1), D(2013, 12, 31), "dayofyear", D(2008, 2, 29), False, None),
        ("year", D(2007, 1, 1), D(2013, 12, 31), "dayofyear", D(2008, 2, 29), False, None),
        # The 31st counts in long months only.
        ("day", D(2011, 1, 1), D(2011, 12, 31), "dayofmonth", D(2011, 1, 31), False, None),
        ("month", D(2011, 4, 15), D(2011, 8, 30), "dayofmonth", D(2011, 1, 31), False, None),
        ("day", D(2012, 2, 1), D(2012, 3, 31), "dayofmonth", D(2012, 1, 30), False, None),
        # Last year's 29th of February is the 28th.
        ("day", D(2011, 1, 1), D(2011, 12, 31), "dayofyear", D(2012, 2, 29), True, None),
        ("day", D(2011, 1, 1), D(2011, 12, 31), "dayofweek", D(2012, 2, 29), True, None),
    ]
    scales = ["day", "month", "year"]
    keyscales = ["-", "dayofweek", "dayofmonth", "dayofyear", "month"]
    for _ in range(120):
        b = D(2006, 1, 1) + dt.timedelta(rng.randrange(0, 365 * 8))
        e = b + dt.timedelta(rng.randrange(0, 800))
        keyscale = rng.choice(keyscales)
        scale = rng.choice(scales) if keyscale in ("-", "month") else rng.choice(["day", "month"])
        if keyscale == "dayofweek":
            scale = "day"
        key = b + dt.timedelta(rng.randrange(0, 40)) if keyscale != "-" else None
        if keyscale == "month":
            key = key.replace(day=1)
        lastyear = keyscale not in ("-", "month") and rng.random() < 0.3
        months = None
        if rng.random() < 0.4:
            months = sorted({D(2006 + rng.randrange(0, 9), rng.randrange(1, 13), 1) for _ in range(rng.randrange(1, 30))})
        cases.append((scale, b, e, keyscale, key, lastyear, months))
    lines = [line.rstrip() for line in __doc__.strip().splitlines()]
    out = ["# " + line if line else "#" for line in lines]
    for scale, b, e, keyscale, key, lastyear, months in cases:
        shifted = shift_year(key) if key and lastyear else key
        n = count(scale, b, e, keyscale, shifted, set(months) if months is not None else None)
        out.append(" ".join([scale, b.isoformat(), e.isoformat(), keyscale, key.isoformat() if key else "-",
                             "1" if lastyear else "0",
                             ",".join(m.isoformat() for m in months) if months is not None else "-", str(n)]))
    path = Path(__file__).resolve().parent.parent / "tests" / "data" / "period_counts.txt"
    path.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
