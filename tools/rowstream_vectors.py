#!/usr/bin/env python3
"""The result row stream, written here from its byte rules alone, independently of the C++
writer and reader.

  rowstream_vectors.py [OUT]      writes tests/data/rowstream_vectors.txt (or OUT): cases of
                                  typed rows with the exact stream bytes they make.
  rowstream_vectors.py check DIR  reads DIR/manifest.tsv (name, data types tag, source,
                                  select), runs each select through the source's own client
                                  (sqlite:FILE with Python's sqlite3 module; postgresql with
                                  psql and mariadb with the mariadb client, both on the test
                                  server that the ULMARO_PG_* and ULMARO_MY_* variables name),
                                  writes its rows as a stream and compares that with the
                                  stream the program wrote into DIR/<name>.rows; prints each
                                  difference and exits 1 when there is one.

A vector line: name, TAB, data types tag, TAB, the rows as JSON (a text value
{"repeat": c, "count": n} stands for n copies of c; "damaged" when the stream must be
refused), TAB, the stream in hex."""
import datetime
import json
import os
import sqlite3
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from datastream_vectors import double, hexs, integer, prefix  # noqa: E402  the value encodings

# TSDataType ordinals, as the data types tag writes them.
BOOLEAN, CHAR, DATE, DATETIME, DOUBLE, INTEGER, LONGVARCHAR, SMALLINT, VARCHAR, WIDECHAR, WIDEVARCHAR = range(11)
NULL_FIELD = 254
END_OF_RECORD = 255
DAY_ZERO = datetime.date(1899, 12, 30)


def parse_tag(tag):
    return [int(tag[i:i + 2]) for i in range(0, len(tag), 2)]


def text_value(value):
    if isinstance(value, dict):
        return value['repeat'] * value['count']
    return value


def field(kind, value):
    """The bytes of one non-null field of a column of the kind."""
    if kind == BOOLEAN:
        return [1, 1 if value else 0]
    if kind in (DATE, INTEGER, SMALLINT):
        return integer(int(value))
    if kind in (DATETIME, DOUBLE):
        return double(float(value))[0]
    if kind in (CHAR, VARCHAR):
        data = list(text_value(value).encode('cp1252'))[:255]
        return prefix(len(data)) + data
    if kind == LONGVARCHAR:
        data = list(text_value(value).encode('cp1252'))
        return prefix(len(data)) + data
    data = list(text_value(value).encode('utf-16-le'))
    return prefix(len(data)) + data


def write(kinds, rows):
    """The stream of the rows: every column of the first, then of each row the columns from
    the first that differs; a row equal to the one before keeps its last column, and a null
    never equals a value."""
    out = []
    previous = None
    for row in rows:
        fields = [None if v is None else field(k, v) for k, v in zip(kinds, row)]
        first = 0
        if previous is not None:
            while first < len(fields) and fields[first] == previous[first]:
                first += 1
            first = min(first, len(fields) - 1)
        for f in fields[first:]:
            out += [NULL_FIELD] if f is None else f
        out.append(END_OF_RECORD)
        previous = fields
    return out


def day_number(text):
    return (datetime.date.fromisoformat(text[:10]) - DAY_ZERO).days


def date_time(text):
    moment = datetime.datetime.fromisoformat(text)
    midnight = datetime.datetime.combine(moment.date(), datetime.time())
    return day_number(text) + (moment - midnight).total_seconds() / 86400.0


def typed(kind, value):
    """A value of the sqlite3 module as the column's kind holds it."""
    if value is None:
        return None
    if kind == DATE:
        return day_number(value) if isinstance(value, str) else int(value)
    if kind == DATETIME:
        return date_time(value) if isinstance(value, str) else float(value)
    if kind in (INTEGER, SMALLINT, BOOLEAN):
        return int(value)
    if kind == DOUBLE:
        return float(value)
    if kind == LONGVARCHAR:
        # A database engine reads a long single-byte text as its first 4000 characters.
        return str(value)[:4000]
    return str(value)


def read_records(data):
    """The records of a stream as lists of fields (None for null); ValueError when damaged."""
    records, record, i = [], [], 0
    while i < len(data):
        b = data[i]
        i += 1
        if b == END_OF_RECORD:
            records.append(record)
            record = []
            continue
        if b == NULL_FIELD:
            record.append(None)
            continue
        size = b
        if b == 251:
            size, i = data[i], i + 1
        elif b == 252:
            size, i = int.from_bytes(data[i:i + 2], 'little'), i + 2
        elif b == 253:
            size, i = int.from_bytes(data[i:i + 4], 'little'), i + 4
        if i + size > len(data):
            raise ValueError('a field runs past the end of the stream')
        record.append(bytes(data[i:i + size]))
        i += size
    if record:
        raise ValueError('the last record has no end')
    return records


# The server clients print texts; these bytes occur in no value of the checked selects.
FIELD_SEPARATOR, RECORD_SEPARATOR, NULL_MARK = '\x1f', '\x1e', '\x1d'


def server(prefix):
    return {name: os.environ[prefix + '_' + name] for name in ('HOST', 'PORT', 'DATABASE', 'USER', 'PASSWORD')}


def psql_rows(select):
    s = server('ULMARO_PG')
    output = subprocess.run(
        ['psql', '-X', '-q', '-A', '-t', '-F', FIELD_SEPARATOR, '-R', RECORD_SEPARATOR, '-P', 'null=' + NULL_MARK,
         '-v', 'ON_ERROR_STOP=1', '-h', s['HOST'], '-p', s['PORT'], '-U', s['USER'], '-d', s['DATABASE'],
         '-c', select],
        env=dict(os.environ, PGPASSWORD=s['PASSWORD'], PGCLIENTENCODING='UTF8', PGDATESTYLE='ISO'),
        check=True, capture_output=True).stdout.decode('utf-8')
    records = output.rstrip('\n').split(RECORD_SEPARATOR) if output.strip('\n') else []
    return [[None if f == NULL_MARK else f for f in r.split(FIELD_SEPARATOR)] for r in records]


def mariadb_rows(select):
    s = server('ULMARO_MY')
    # Batch output: one line per row, fields between tabs, unescaped; a null prints NULL.
    output = subprocess.run(
        ['mariadb', '--no-defaults', '--batch', '--raw', '--skip-column-names', '--default-character-set=utf8mb4',
         '-h', s['HOST'], '-P', s['PORT'], '-u', s['USER'], '-e', select, s['DATABASE']],
        env=dict(os.environ, MYSQL_PWD=s['PASSWORD']), check=True, capture_output=True).stdout.decode('utf-8')
    return [[None if f == 'NULL' else f for f in line.split('\t')] for line in output.split('\n') if line]


def source_rows(source, select):
    """The rows of a select as its source's own client reads them."""
    if source == 'postgresql':
        return psql_rows(select)
    if source == 'mariadb':
        return mariadb_rows(select)
    connection = sqlite3.connect(source.removeprefix('sqlite:'))
    rows = list(connection.execute(select))
    connection.close()
    return rows


def check(folder):
    folder = Path(folder)
    failures = []
    for line in (folder / 'manifest.tsv').read_text(encoding='utf-8').splitlines():
        name, tag, source, select = line.split('\t', 3)
        kinds = parse_tag(tag)
        rows = [[typed(k, v) for k, v in zip(kinds, row)] for row in source_rows(source, select)]
        expected = bytes(write(kinds, rows))
        actual = (folder / (name + '.rows')).read_bytes()
        if actual == expected:
            continue
        at = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b), min(len(actual), len(expected)))
        failures.append('%s: %d bytes written, %d expected; first difference at byte %d: %s / %s' % (
            name, len(actual), len(expected), at, hexs(actual[at:at + 16]), hexs(expected[at:at + 16])))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def repeat(c, n):
    return {'repeat': c, 'count': n}


# name, types, rows; the Part's edge cases and every type.
CASES = [
    ('delta', [VARCHAR, INTEGER], [['A', 1], ['A', 2], ['B', 2]]),
    ('duplicate rows keep their last column', [VARCHAR, INTEGER], [['A', 1], ['A', 1], ['A', 1]]),
    ('null in the first column of a later row', [VARCHAR, INTEGER, DOUBLE], [['A', 1, 2.5], [None, 1, 2.5]]),
    ('a null never equals a value', [VARCHAR, INTEGER], [[None, 0], ['\u0000\u0000', 0], ['', 0], [None, 0]]),
    ('long text of 250 bytes', [LONGVARCHAR], [[repeat('a', 250)]]),
    ('long text of 251 bytes', [LONGVARCHAR], [[repeat('b', 251)]]),
    ('long text of 300 bytes', [LONGVARCHAR], [[repeat('c', 300)]]),
    ('short text of 255 bytes', [VARCHAR], [[repeat('e', 255)]]),
    ('every type', [BOOLEAN, CHAR, DATE, DATETIME, DOUBLE, INTEGER, LONGVARCHAR, SMALLINT, VARCHAR, WIDECHAR,
                    WIDEVARCHAR],
     [[True, 'Città', 40543, 40543.75, -1234.5, -2147483647, 'perché sì', -32768, 'àèìòù €', 'Ω', 'Привет'],
      [False, 'x', 0, 0.0, 0.1, 2147483647, '', 32767, 'x', '', 'ok'],
      [None] * 11]),
    ('numbers near their size steps', [INTEGER, DOUBLE],
     [[127, 1e20], [128, 1e64], [-128, 5e-324], [65152, -1.7976931348623157e308]]),
]

# Streams that must be refused: a wide field of odd length.
DAMAGED = [
    ('wide text of odd length', [WIDEVARCHAR], [3, 0x41, 0x00, 0x42, END_OF_RECORD]),
]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == 'check':
        sys.exit(check(sys.argv[2]))
    lines = []
    for name, kinds, rows in CASES:
        tag = ''.join('%02d' % k for k in kinds)
        lines.append('\t'.join([name, tag, json.dumps(rows, ensure_ascii=False), hexs(write(kinds, rows))]))
    for name, kinds, data in DAMAGED:
        tag = ''.join('%02d' % k for k in kinds)
        lines.append('\t'.join([name, tag, '"damaged"', hexs(data)]))
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / 'tests/data/rowstream_vectors.txt'
    with open(out, 'w', encoding='utf-8') as f:
        f.write('# name\tdata types tag\trows (JSON)\tstream (hex) -- written by tools/rowstream_vectors.py\n')
        for line in lines:
            f.write(line + '\n')


if __name__ == '__main__':
    main()
