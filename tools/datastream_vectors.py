#!/usr/bin/env python3
"""Writes tests/data/datastream_vectors.txt: the expected bytes of value-stream fields,
computed here from the byte rules alone, independently of the C++ encoder.

Each line: kind, TAB, input, TAB, field bytes in hex (prefix included), TAB, the value
the field reads back as (for doubles: the correctly rounded decimal, repr form).
Strings are given by length: the input is the number of characters, and the bytes
column holds only the size prefix (the content is that many 'x' characters)."""
import math
import struct
import sys
from pathlib import Path


def base255(n):
    digits = []
    while True:
        digits.append(n % 255)
        n //= 255
        if n == 0:
            return digits[::-1]


def integer(v):
    neg = v < 0
    a = abs(v)
    if a <= 127:
        return [1, a | (0x80 if neg else 0)]
    d = base255(a - 127)
    return [1 + len(d), 0x7F | (0x80 if neg else 0)] + d


def tag(t):
    d = base255(t)
    return [len(d)] + d


def double(v):
    if math.isnan(v):
        return [1, 0x00], 'nan'
    if math.isinf(v):
        return [1, 0x01 if v > 0 else 0x81], repr(v)
    if v == 0:
        return [2, 0, 0], '0.0'
    neg = v < 0
    mantissa, exponent = ('%.14e' % abs(v)).split('e')
    digits = mantissa.replace('.', '').rstrip('0')
    e = int(exponent) + 1 - len(digits)
    m = int(digits)
    if abs(e) > 63:
        return [9, 0] + list(struct.pack('<d', v)), repr(v)
    header = abs(e) | (0x40 if e < 0 else 0) | (0x80 if neg else 0)
    d = base255(m)
    back = float('%de%d' % (m, e))
    return [1 + len(d), header] + d, repr(-back if neg else back)


def prefix(size):
    if size <= 250:
        return [size]
    if size <= 255:
        return [251, size]
    if size <= 65535:
        return [252, size & 0xFF, size >> 8]
    return [253] + list(struct.pack('<I', size))


def hexs(bs):
    return ' '.join('%02X' % b for b in bs)


def main():
    lines = []
    for v in [0, 1, 5, -5, 127, -127, 128, -128, 129, 381, 382, 1000, -1000, 65151, 65152, 70000,
              16581501, 16581502, 2**31 - 1, -2**31 + 1, -2**31]:
        lines.append(('integer', str(v), hexs(integer(v)), str(v)))
    for t in [0, 9, 254, 255, 303, 767, 1126, 65024, 65025, 99999, 2**32 - 1]:
        lines.append(('tag', str(t), hexs(tag(t)), str(t)))
    doubles = ['0', '1.5', '-2.25', '0.1', '100', '1234.5', '1e20', '0.30000000000000004',
               '0.3333333333333333', '7e25', '3.3e-25', '123456789012345', '999999999999999',
               '1234567890123456', '1.23456789012345e-50', '-0.000123', '45000.5', '1e-7',
               '1e63', '1.5e64', '1e64', '1e-63', '1.234567e-58', '1e-70', '1e300', '-1e300',
               '1.7976931348623157e308', '2.2250738585072014e-308', '5e-324', '6.02214076e23',
               '0.7', '2.675', 'nan', 'inf', '-inf']
    for text in doubles:
        bs, back = double(float(text))
        lines.append(('double', text, hexs(bs), back))
    lines.append(('datetime', 'null', '00', 'null'))
    for text in ['0', '45000.5', '-693593.25', '2958465.99998843']:
        bs, back = double(float(text))
        lines.append(('datetime', text, hexs(bs), back))
    for n in [0, 1, 250, 251, 255, 256, 65535, 65536]:
        lines.append(('ansistring', str(n), hexs(prefix(n)), str(n)))
    for n in [0, 125, 126, 127, 128, 32767, 32768]:
        lines.append(('string', str(n), hexs(prefix(2 * n)), str(n)))
    for n in [0, 250, 251, 255, 256, 300]:
        kept = min(n, 255)
        lines.append(('shortstring', str(n), hexs(prefix(kept)), str(kept)))
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'tests/data/datastream_vectors.txt'
    with open(out, 'w') as f:
        f.write('# kind\tinput\tfield bytes (hex)\treads back as -- written by tools/datastream_vectors.py\n')
        for line in lines:
            f.write('\t'.join(line) + '\n')


if __name__ == '__main__':
    main()
