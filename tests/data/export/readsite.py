#!/usr/bin/python3
# Reads an exported web site with html5lib in strict mode (a parse error fails the page)
# and prints it as JSON: per page its title, the rows of its sheet table (cell texts and
# attributes and style hooks), the ids of its elements, the width of each row counted as a browser lays out spans, its links,
# script elements, byte-order mark and line ends; the style sheet's rule selectors and
# pictures; and every problem found (a failed parse, a relative link or picture that does
# not reach a file). readsite.py FOLDER
import json
import os
import re
import struct
import sys

import html5lib

folder = sys.argv[1]
site = {"pages": {}, "problems": [], "selectors": [], "pictures": {}, "css_lines": []}


def table_rows(table):
    body = table.find("tbody")
    return (body if body is not None else table).findall("tr")


def row_widths(rows):
    # Columns still covered by a cell of an earlier row, by their index.
    covered = {}
    widths = []
    for row in rows:
        column = 0
        for td in row.findall("td"):
            while covered.get(column, 0) > 0:
                column += 1
            span = int(td.get("colspan", "1"))
            rows_down = int(td.get("rowspan", "1"))
            for k in range(column, column + span):
                covered[k] = max(covered.get(k, 0), rows_down)
            column += span
        widths.append(max([column] + [k + 1 for k, v in covered.items() if v > 0]))
        covered = {k: v - 1 for k, v in covered.items() if v > 1}
    return widths


for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if name.endswith(".png"):
        data = open(path, "rb").read()
        ok = data[:8] == b"\x89PNG\r\n\x1a\n"
        width, height = struct.unpack(">II", data[16:24]) if ok else (0, 0)
        site["pictures"][name] = [width, height]
    if not name.endswith(".htm"):
        continue
    data = open(path, "rb").read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        doc = parser.parse(data)
    except Exception as error:  # strict mode raises at the first parse error
        site["problems"].append("%s: parse error %s" % (name, error))
        continue
    page = {
        "bom": data.startswith(b"\xef\xbb\xbf"),
        "crlf": b"\n" not in data.replace(b"\r\n", b""),
        "title": doc.find(".//title").text or "",
        "scripts": len(doc.findall(".//script")),
        "rows": [],
        "widths": [],
        "links": [],
        "ids": [e.get("id") for e in doc.iter() if e.get("id")],
    }
    table = doc.find(".//table[@class='sheet']")
    rows = table_rows(table) if table is not None else []
    page["widths"] = row_widths(rows)
    for row in rows:
        cells = []
        for td in row.findall("td"):
            cells.append({
                "text": "".join(td.itertext()).replace("\xa0", " ").strip(),
                "id": td.get("id") or "",
                "class": td.get("class") or "",
                "ids": [e.get("id") for e in td.iter() if e.get("id")],
                "hooks": [c for e in td.iter() for c in (e.get("class") or "").split() if c.startswith("x-")],
            })
        page["rows"].append(cells)
    for a in doc.iter("a"):
        href = a.get("href") or ""
        page["links"].append({"href": href, "id": a.get("id") or "", "class": a.get("class") or "", "target": a.get("target") or "",
                              "rel": a.get("rel") or "", "text": "".join(a.itertext())})
        if href and ":" not in href and not os.path.exists(os.path.join(folder, href)):
            site["problems"].append("%s: link %s reaches no file" % (name, href))
    site["pages"][name] = page

css_path = os.path.join(folder, "sheet.css")
if os.path.exists(css_path):
    css = open(css_path, "rb").read().decode("utf-8")
    site["css_lines"] = css.split("\r\n")
    site["selectors"] = [line[:-2] for line in site["css_lines"] if line.endswith(" {")]
    for picture in re.findall(r"url\(([^)]*)\)", css):
        if not os.path.exists(os.path.join(folder, picture)):
            site["problems"].append("sheet.css: picture %s missing" % picture)
else:
    site["problems"].append("sheet.css missing")
print(json.dumps(site))
