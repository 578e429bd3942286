#!/usr/bin/env python3
"""Writes documents of the previous major version for the tests, which the program only
reads: from a case file of tests/data/legacy (one record a line, TAB between fields; a
field "@block:NAME" holds the bytes of tests/data/legacy/NAME as a block) it writes the
unpacked image as a fuzz seed and, with --packed DIR, the file packed as documents are.

A field "@sums:NAME" is a block of result rows: NAME holds detail rows (a key, TAB, an
amount), which Python's sqlite3 sums by key into the rows of the block, one a key in key
order; those sums are written beside the case as CASE_totals.txt, for the tests to hold
the opened package's stacks against.

    tools/legacy_files.py            the seeds of the legacy fuzz targets, each package case
                                     of PACKAGES packed beside it as .zqp (package_sums.zqp with
                                     its totals), and each query case query_NAME.txt packed
                                     beside it as query_NAME.zqf
    tools/legacy_files.py --packed DIR package.txt   DIR/package.zqp
"""
import argparse
import sqlite3
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from fuzz_seeds import packed  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / 'tests' / 'data' / 'legacy'
CORPUS = ROOT / 'tests' / 'fuzz' / 'corpus'


def block(data):
    # The block marker, four bytes of length (little-endian), the bytes.
    return b'\x08' + struct.pack('<I', len(data)) + data


def number(value):
    # The decimal text of a number field, without a fraction when it is whole.
    return str(int(value)) if float(value).is_integer() else repr(float(value))


def summed(name, totals):
    # The detail rows summed by key by the DBMS: the rows of a result block (format 400:
    # TAB between fields, LF after each row); the totals go to TOTALS.
    db = sqlite3.connect(':memory:')
    db.execute('CREATE TABLE detail (key TEXT, amount REAL)')
    rows = [line.split('\t') for line in (DATA / name).read_text('cp1252').splitlines() if line]
    db.executemany('INSERT INTO detail VALUES (?, ?)', [(k, float(a)) for k, a in rows])
    groups = db.execute('SELECT key, SUM(amount) FROM detail GROUP BY key ORDER BY key').fetchall()
    totals.extend(groups)
    return b''.join(key.encode('cp1252') + b'\t' + number(total).encode() + b'\n' for key, total in groups)


# Blocks made from another case file by one replacement: (case, old, new).
DERIVED = {
    # A datamart definition with a field of a table it does not have.
    'mart_damaged.txt': ('mart.txt', '3\t0\tCOD_CLIENTE', '3\t99\tCOD_CLIENTE'),
}


def case_text(case):
    if case in DERIVED:
        base, old, new = DERIVED[case]
        text = case_text(base)
        assert old in text, (case, old)
        return text.replace(old, new, 1)
    return (DATA / case).read_bytes().decode('cp1252')


def image(case, totals=None):
    records = []
    totals = [] if totals is None else totals
    for line in case_text(case).splitlines():
        fields = []
        for field in line.split('\t'):
            if field.startswith('@block:'):
                fields.append(block(image(field[len('@block:'):], totals)))
            elif field.startswith('@sums:'):
                fields.append(block(summed(field[len('@sums:'):], totals)))
            else:
                fields.append(field.encode('cp1252'))
        records.append(b'\t'.join(fields))
    return b'\n'.join(records) + b'\n'


# The packages the tests open: the password-less one, the same with a password, the same
# with a damaged datamart definition, the one whose result block the DBMS summed, and one
# whose hook days carry dates no calendar holds.
PACKAGES = ['package_open.txt', 'package_password.txt', 'package_damaged.txt', 'package_sums.txt',
            'package_hookdays.txt']

SEEDS = {
    'legacyquery/package_query': 'package_query.txt',
    'legacypackage/package': 'package.txt',
    'legacymart/mart': 'mart.txt',
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--packed', metavar='DIR')
    parser.add_argument('cases', nargs='*')
    args = parser.parse_args()
    if args.packed:
        for case in args.cases:
            kind = '.zqp' if image(case).startswith(b'1\t') else '.zqf'
            (Path(args.packed) / (Path(case).stem + kind)).write_bytes(packed(image(case)))
        return
    for seed, case in SEEDS.items():
        (CORPUS / seed).write_bytes(image(case))
    # The packages the tests open, and the totals a result block of sums must give.
    for case in PACKAGES:
        totals = []
        (DATA / case).with_suffix('.zqp').write_bytes(packed(image(case, totals)))
        if totals:
            (DATA / case).with_name(Path(case).stem + '_totals.txt').write_text(
                ''.join('%s\t%s\n' % (k, number(t)) for k, t in totals))
    # The queries the tests open on the demo.
    for case in sorted(DATA.glob('query_*.txt')):
        case.with_suffix('.zqf').write_bytes(packed(image(case.name)))
    # The document target reads whole files: a packed legacy query.
    (CORPUS / 'documentfile' / 'legacyquery').write_bytes(packed(image('package_query.txt')))


if __name__ == '__main__':
    main()
