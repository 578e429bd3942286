#!/usr/bin/python3
# Reads a CSV file with Python's csv module in the dialect given and prints its rows as
# JSON: readcsv.py FILE ENCODING DELIMITER QUOTECHAR
import csv
import json
import sys

path, encoding, delimiter, quotechar = sys.argv[1:5]
with open(path, newline='', encoding=encoding) as f:
    rows = list(csv.reader(f, delimiter=delimiter, quotechar=quotechar, doublequote=True, strict=True))
print(json.dumps(rows))
