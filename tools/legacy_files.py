#!/usr/bin/env python3
"""Writes documents of the previous major version for the tests, which the program only
reads: from a case file of tests/data/legacy (one record a line, TAB between fields; a
field "@block:NAME" holds the bytes of tests/data/legacy/NAME as a block) it writes the
unpacked image as a fuzz seed and, with --packed DIR, the file packed as documents are.

    tools/legacy_files.py            the seeds of the legacy fuzz targets
    tools/legacy_files.py --packed DIR package.txt   DIR/package.zqp
"""
import argparse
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


def image(case):
    records = []
    for line in (DATA / case).read_bytes().decode('cp1252').splitlines():
        fields = []
        for field in line.split('\t'):
            if field.startswith('@block:'):
                fields.append(block(image(field[len('@block:'):])))
            else:
                fields.append(field.encode('cp1252'))
        records.append(b'\t'.join(fields))
    return b'\n'.join(records) + b'\n'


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
    # The document target reads whole files: a packed legacy query.
    (CORPUS / 'documentfile' / 'legacyquery').write_bytes(packed(image('package_query.txt')))


if __name__ == '__main__':
    main()
