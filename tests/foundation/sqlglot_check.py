#!/usr/bin/python3
# Parses SQL texts with sqlglot in their dialect; reads "dialect<TAB>sql" lines and
# prints the texts that do not parse. Exit status 1 when any failed.
import sys

import sqlglot

failed = 0
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line:
        continue
    dialect, sql = line.split("\t", 1)
    try:
        sqlglot.parse_one(sql, read=dialect)
    except Exception as error:  # sqlglot raises several kinds of errors
        failed += 1
        print(f"{dialect}: {sql}\n  {str(error).splitlines()[0]}")
sys.exit(1 if failed else 0)
