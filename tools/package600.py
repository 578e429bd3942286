#!/usr/bin/env python3
"""Writes tests/data/package/format600.spkg: a small package document of format 600, the
text tag file of the major version before the current one, which the program reads and
never writes. Written from the file grammar alone, so that the tests open through the real
reader what no code of ours produced.

The text format: fields separated by the byte 1, a record ended by the byte 2, a field
opened by the byte 3 holding a block (four bytes of length, least significant first, then
the bytes); numbers as decimal text, texts in Windows-1252, a null as an empty field.
The rows of the stored data use the same separators: each record holds the last fields of
its row, the fields before them being those of the row above.

The package: a datamart with two localizations (Italian, British English), the dimensions
REGIONE and PROVINCIA (a province's region coming from its table, so that the region is the
higher level), the measure IMPORTO over the family VENDITE, a fact and its theme; the query asks for
IMPORTO by region and province. Its preferences name the British localization with the
option of that version, ppoLanguage. Two data streams: a shelf, which the format stored
with its last level only, and the shot, last. ROWS below are the amounts by province.

    tools/package600.py        writes the fixture (packed as every document is)
"""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from fuzz_seeds import packed  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
TARGET = ROOT / 'tests' / 'data' / 'package' / 'format600.spkg'

VERSION = 6000100
# The kind number of a package document, then the version of its header.
PACKAGE_KIND = 2000

# Region, province, amount: the shot's rows, in the order of their keys.
ROWS = [
    ('LOM', 'BG', 1250.5),
    ('LOM', 'MI', 4000),
    ('PIE', 'TO', 2500.25),
    ('VEN', 'PD', 800),
    ('VEN', 'VR', 1200),
]


class Block(bytes):
    """A field holding any bytes."""


def field(value):
    if value is None:
        return b''
    if isinstance(value, Block):
        return b'\x03' + struct.pack('<I', len(value)) + value
    if isinstance(value, float):
        return (str(int(value)) if value.is_integer() else repr(value)).encode()
    if isinstance(value, int):
        return str(value).encode()
    return value.encode('cp1252')


def record(*values):
    return b'\x01'.join(field(v) for v in values) + b'\x02'


def obj(tag, *records):
    # A nested object: its tag alone, its records, the end tag 9.
    return record(tag) + b''.join(records) + record(9)


# The tags of the kinds a reference to a datamart object names before its code.
DIMENSION, MEASURE, THEME = 386, 615, 947


def code(text):
    return record(767, text)


def rows(values):
    """Rows in the text layout: a record holds the fields from the first that differs from
    the row above to the last."""
    out, previous = b'', None
    for row in values:
        texts = [field(v) for v in row]
        first = 0
        if previous is not None:
            while first < len(texts) - 1 and texts[first] == previous[first]:
                first += 1
        out += b'\x01'.join(texts[first:]) + b'\x02'
        previous = texts
    return Block(out)


def dimension(name, size):
    return obj(386, code(name), record(433, 'dtVarChar'), record(437, size), record(389, 0))


def table_field(column, entity_tag, entity, key_kind=None):
    records = [code(column), record(entity_tag, entity)]
    if key_kind:
        records.append(record(402, key_kind))
    return obj(397 if key_kind else 639, *records)


def datamart():
    library = obj(
        589,
        obj(463, code('VENDITE'), record(464, 'dudkSystemTable'), record(465, 'dukBatch')),
        dimension('REGIONE', 3),
        dimension('PROVINCIA', 2),
        obj(615, code('IMPORTO'), record(627, 'mkFamily'), record(625, 'VENDITE'), record(626, 'fkSum')),
        obj(456, code('F_VENDITE'), record(457, 'drdkAutomatic'), record(459, 'VENDITE'), record(460, 0)),
        # A theme over the fact, with every measure. Its lists hold whether all objects are
        # assigned, then the codes (the version kept no sort flag between them).
        obj(947, code('T_VENDITE'), record(456, 0, 'F_VENDITE'), record(615, 1)),
    )
    catalog = obj(
        166,
        obj(391, code('REGIONI'), table_field('COD_REGIONE', 470, 'REGIONE', 'kkPrimary'),
            record(933, 'REGIONI'), record(392, 'REGIONE')),
        obj(391, code('PROVINCE'), table_field('COD_PROVINCIA', 470, 'PROVINCIA', 'kkPrimary'),
            table_field('COD_REGIONE', 470, 'REGIONE', 'kkForeign'),
            record(933, 'PROVINCE'), record(392, 'PROVINCIA')),
        obj(638, table_field('COD_PROVINCIA', 470, 'PROVINCIA'), table_field('IMPORTO', 472, 'IMPORTO'),
            record(933, 'VENDITE')),
    )
    # Italian first (the default), then British English.
    return obj(642, code('VENDITE'), record(367, 1040), record(560, 2057), library, catalog)


def stream(kind, data, *levels):
    return obj(641, record(363, kind), record(364, data), *(record(365, DIMENSION, level) for level in levels))


def package():
    prefs = obj(648, record(1105, 2057), record(653, 'ppoLanguage'), record(655, 'peLoad', 'pePrint', 'peSave'))
    query = obj(650, record(741, THEME, 'T_VENDITE'),
                obj(742, record(781, DIMENSION, 'REGIONE', DIMENSION, 'PROVINCIA'), record(784, MEASURE, 'IMPORTO')))
    return obj(
        651,
        record(640, VERSION),
        record(645, 'DW'),
        datamart(),
        record(644, 40000.5),
        record(646, 40001.25),
        prefs,
        query,
        # The shelf of the two levels, stored as the format did: with its last level only.
        stream('dekShelf', rows([(r, p) for r, p, _ in ROWS]), 'PROVINCIA'),
        stream('dekShot', rows(ROWS), 'REGIONE', 'PROVINCIA'),
    )


def document():
    # The header of the author's preferences: the document may be loaded and saved.
    header = obj(308, record(317, 'omDesign'), record(320, 'peLoad', 'peSave'))
    return record(PACKAGE_KIND) + record(303, VERSION) + package() + header + record(9)


def main():
    TARGET.parent.mkdir(parents=True, exist_ok=True)
    TARGET.write_bytes(packed(document()))


if __name__ == '__main__':
    main()
