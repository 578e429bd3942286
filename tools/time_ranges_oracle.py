#!/usr/bin/env python3
"""Writes tests/data/time_ranges.txt: the period, SQL and season ranges of time selections for
every linear period scale, computed with Python's datetime alone, as an oracle for the time sets.

Each line: kind, then fields separated by blanks (dates as yyyy-mm-dd, '-' for none).
  range P BM I SB SE K PB PE QB QE   period scale P (begin month BM), interval scale I or '-',
                                     selection SB..SE (whole days), interval K (-1: none);
                                     the period range PB..PE and the SQL range QB..QE (QE exclusive)
  count I BM SB SE N                 intervals of scale I that the selection touches
  season S SB SE N B E               the selection moved back N seasons of one year, at scale S
"""
import datetime as dt
import os

D = dt.date
MONTHS = {"psMonth": 1, "ps2Months": 2, "ps3Months": 3, "ps4Months": 4, "ps6Months": 6, "ps12Months": 12}
SCALES = ["psDay", "psWeek", "ps10Days", "ps15Days"] + list(MONTHS)
ONE = dt.timedelta(days=1)


def add_months(d, n):
    y, m = divmod(d.month - 1 + n, 12)
    y += d.year
    m += 1
    last = (D(y + m // 12, m % 12 + 1, 1) - ONE).day
    return D(y, m, min(d.day, last))


def first(scale, bm, d):
    if scale == "psDay":
        return d
    if scale == "psWeek":  # weeks begin on Monday
        return d - dt.timedelta(days=d.weekday())
    if scale == "ps10Days":
        return D(d.year, d.month, 1 if d.day < 11 else 11 if d.day < 21 else 21)
    if scale == "ps15Days":
        return D(d.year, d.month, 1 if d.day < 16 else 16)
    n = MONTHS[scale]
    index = (d.year * 12 + d.month - 1) - (bm - 1)
    start = index - index % n + (bm - 1)
    return D(start // 12, start % 12 + 1, 1)


def last(scale, bm, d):
    if scale == "psDay":
        return d
    if scale == "psWeek":
        return first(scale, bm, d) + dt.timedelta(days=6)
    if scale in ("ps10Days", "ps15Days"):
        f = first(scale, bm, d)
        end_of_month = add_months(D(d.year, d.month, 1), 1) - ONE
        if scale == "ps10Days" and f.day < 21:
            return f + dt.timedelta(days=9)
        if scale == "ps15Days" and f.day == 1:
            return D(d.year, d.month, 15)
        return end_of_month
    return add_months(first(scale, bm, d), MONTHS[scale]) - ONE


def step(scale, bm, d, k):
    """The first day of the k-th period after the one holding d."""
    f = first(scale, bm, d)
    for _ in range(k):
        f = last(scale, bm, f) + ONE
    return f


def fmt(d):
    return d.isoformat()


SELECTIONS = [(D(2011, 1, 15), D(2011, 3, 10)), (D(2012, 2, 29), D(2012, 2, 29)), (D(2011, 12, 25), D(2012, 1, 7)),
              (D(2010, 3, 31), D(2011, 4, 1)), (D(2012, 1, 1), D(2012, 12, 31)), (D(2011, 5, 20), D(2011, 5, 31))]
FIELDS = ["psDay", "psWeek", "psMonth", "ps3Months"]


def main():
    out = [l.strip() for l in __doc__.splitlines() if l.strip() and not l.startswith('"')]
    lines = ["# " + l for l in out]
    for bm in (1, 4):
        for p in FIELDS:
            for i in ["-"] + [s for s in SCALES if SCALES.index(s) >= SCALES.index(p)]:
                for sb, se in SELECTIONS:
                    ks = [-1] if i == "-" else range(min(count(i, bm, sb, se), 14))
                    for k in ks:
                        if i == "-":
                            pb, pe = sb, se
                            qb, qe = first(p, bm, sb), last(p, bm, se) + ONE
                        else:
                            b = first(p, bm, sb)
                            if k > 0:
                                b = step(i, bm, b, k)
                            pb = max(sb, b)
                            pe = min(se, last(i, bm, pb))
                            qb = b
                            qe = min(se + ONE, last(i, bm, b) + ONE)
                        lines.append(" ".join(["range", p, str(bm), i, fmt(sb), fmt(se), str(k), fmt(pb), fmt(pe),
                                               fmt(qb), fmt(qe)]))
        for i in SCALES:
            for sb, se in SELECTIONS:
                lines.append(" ".join(["count", i, str(bm), fmt(sb), fmt(se), str(count(i, bm, sb, se))]))
    for s in SCALES:
        for sb, se in SELECTIONS:
            for n in (1, 2):
                b = add_months(sb, -12 * n)
                if s == "psDay":
                    e = add_months(se, -12 * n)
                elif s == "psWeek":
                    e = b + (se - sb)
                else:
                    e = last(s, 1, add_months(se, -12 * n))
                lines.append(" ".join(["season", s, fmt(sb), fmt(se), str(n), fmt(b), fmt(e)]))
    path = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "time_ranges.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def count(scale, bm, sb, se):
    n, f = 0, first(scale, bm, sb)
    while f <= se:
        n += 1
        f = last(scale, bm, f) + ONE
    return n


if __name__ == "__main__":
    main()
