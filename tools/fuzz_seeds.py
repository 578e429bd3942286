#!/usr/bin/env python3
"""Writes the small seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/),
built from the byte rules alone: value streams, tag files of every format, packed files."""
import io
import zipfile
from pathlib import Path

SIG701 = b'ZFFVERSION_SIGNATURE00701'
SIG700 = b'ZFFVERSION_SIGNATURE00700'
KEY, MUL, ADD = 0xB7E1, 0x6F4D, 0x3A29


def scramble(data, key=KEY):
    state, out = key, bytearray()
    for b in data:
        o = b ^ (state >> 8)
        out.append(o)
        state = ((state + o) * MUL + ADD) & 0xFFFF
    return bytes(out)


def packed(image, key=KEY):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo('F', (1980, 1, 1, 0, 0, 0)), image, zipfile.ZIP_DEFLATED)
    return scramble(buf.getvalue(), key) if key else buf.getvalue()


def utf16(text):
    data = text.encode('utf-16-le')
    return bytes([len(data)]) + data


# Records: tag 760 string, 761 integer, 762 double, 790 a nested object, a style copy
# and a reference to it (tags 6), a picture record, a locale string and the end.
records = (b'\xff\x02\x02\xfa' + utf16('AB') +
           b'\xff\x02\x02\xfb\x03\x7f\x03\x6c' +
           b'\xff\x02\x02\xfc\x03\x41\x30\x69' +
           b'\xff\x02\x03\x08' + b'\xff\x02\x02\xfb\x01\x05' + b'\xff\x01\x09' +
           b'\xff\x02\x03\x19' + b'\xff\x02\x03\x0f' + utf16('S') + b'\xff\x01\x09' +
           b'\xff\x02\x03\x19' + b'\xff\x01\x06\x01\x1e' +
           b'\xff\x02\x03\x0a\x09TPngImage\x03abc' +
           b'\xff\x02\x03\x0b\x01\x01' + utf16('x') +
           b'\xff\x01\x09')
# A data table: types dtInteger, dtWideVarChar and dtVarChar (tags 375), a record of
# values and a record of nulls (tags 374), and the end.
def ansi(text):
    return bytes([len(text)]) + text.encode('cp1252')


datatable = (b''.join(b'\xff\x02\x01\x78' + ansi(t) for t in ('dtInteger', 'dtWideVarChar', 'dtVarChar')) +
             b'\xff\x02\x01\x77\x01\x05' + utf16('ab') + ansi('cd') +
             b'\xff\x02\x01\x77\xfe\xfe\xfe' +
             b'\xff\x01\x09')

seeds = {
    'datastream': {
        'record': b'\x01\x05\x02\x7f\x01\xfe\x00\x04A\x00b\x00\xff\x01\x09',
        'dataset': b'\x01\x01\x01\x02\x01\x03\xff\x01\x09\xff\x01\x04\x01\x05\xff\xff',
        'sizes': b'\xfb\x03abc\xfc\x02\x00xy\xfd\x01\x00\x00\x00z\xff',
        'format700': b'\x03\x64\x21\x28\x02\xc9\x2f\x03125\x010',
    },
    'tagfile': {
        'format701': SIG701 + records,
        'format700': SIG700 + b'\xff\x06120100\x03\x64\x21\x28\xff\x019',
        'format400': b'A\tB\r\nC\n125\t1\t\x00\t\t\x08\x05\x00\x00\x00\t\n\x01\x02\r',
        'format600': b'1\x01\x01x\x02\x03\x02\x00\x00\x00\x01\x02\x010\x02' b'12',
        'datatable': SIG701 + datatable,
    },
    'unpack': {
        'packed': packed(SIG701 + records),
        'plainzip': packed(SIG701 + b'\xff\x01\x09', key=0),
    },
}

root = Path(__file__).resolve().parent.parent / 'tests/fuzz/corpus'
for target, files in seeds.items():
    (root / target).mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (root / target / name).write_bytes(data)
