#!/usr/bin/env python3
"""Writes the program's icon set: 93 simple SVG pictures on a 32-unit grid, one
stroke weight and one palette, so that the set reads as one family at 16, 24 and
32 pixels, and the toolbars' own named pictures in the same manner. Run from the
source root; the files go to src/gui/icons/ and src/gui/icons/bar/."""
import os

STROKE = 'stroke-width="2" stroke-linejoin="round" stroke-linecap="round"'
PALETTE = ["#2f6db5", "#3a8f4b", "#c9792b", "#8a4fb0", "#b53a3a", "#2a8f8f", "#6b6b6b"]

def doc(c):      return f'<path d="M8 3h11l6 6v20H8z" fill="#fff" stroke="{c}" {STROKE}/><path d="M19 3v6h6" fill="none" stroke="{c}" {STROKE}/>'
def folder(c):   return f'<path d="M3 8h10l3 3h13v16H3z" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/>'
def gear(c):     return f'<circle cx="16" cy="16" r="9" fill="none" stroke="{c}" stroke-width="5" stroke-dasharray="4 3"/><circle cx="16" cy="16" r="4" fill="none" stroke="{c}" {STROKE}/>'
def database(c): return f'<ellipse cx="16" cy="8" rx="10" ry="4" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><path d="M6 8v16c0 2.2 4.5 4 10 4s10-1.8 10-4V8M6 16c0 2.2 4.5 4 10 4s10-1.8 10-4" fill="none" stroke="{c}" {STROKE}/>'
def chart(c):    return f'<path d="M4 28h24" stroke="{c}" {STROKE}/><rect x="7" y="16" width="4" height="10" fill="{c}"/><rect x="14" y="9" width="4" height="17" fill="{c}"/><rect x="21" y="13" width="4" height="13" fill="{c}"/>'
def table(c):    return f'<rect x="4" y="6" width="24" height="20" fill="#fff" stroke="{c}" {STROKE}/><path d="M4 12h24M4 19h24M12 6v20" stroke="{c}" {STROKE}/>'
def funnel(c):   return f'<path d="M4 5h24l-9 11v9l-6 3V16z" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/>'
def lock(c):     return f'<rect x="7" y="14" width="18" height="14" rx="2" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><path d="M11 14V10a5 5 0 0 1 10 0v4" fill="none" stroke="{c}" {STROKE}/>'
def user(c):     return f'<circle cx="16" cy="11" r="6" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><path d="M5 28c1-6 6-9 11-9s10 3 11 9z" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/>'
def star(c):     return f'<path d="M16 3l4 8.5 9 1.2-6.6 6.3 1.7 9L16 23.6 7.9 28l1.7-9L3 12.7l9-1.2z" fill="{c}" fill-opacity=".35" stroke="{c}" {STROKE}/>'
def clock(c):    return f'<circle cx="16" cy="16" r="12" fill="#fff" stroke="{c}" {STROKE}/><path d="M16 9v7l5 3" fill="none" stroke="{c}" {STROKE}/>'
def warning(c):  return f'<path d="M16 3l13 24H3z" fill="#f2c230" stroke="#9a6a00" {STROKE}/><path d="M16 11v8M16 23v1" stroke="#333" {STROKE}/>'
def info(c):     return f'<circle cx="16" cy="16" r="12" fill="{c}" stroke="{c}" {STROKE}/><path d="M16 14v9M16 9v1" stroke="#fff" stroke-width="3" stroke-linecap="round"/>'
def error(c):    return f'<circle cx="16" cy="16" r="12" fill="#c83232" stroke="#8a1c1c" {STROKE}/><path d="M11 11l10 10M21 11L11 21" stroke="#fff" stroke-width="3" stroke-linecap="round"/>'
def check(c):    return f'<path d="M5 17l7 7L27 8" fill="none" stroke="{c}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
def cross(c):    return f'<path d="M8 8l16 16M24 8L8 24" stroke="{c}" stroke-width="4" stroke-linecap="round"/>'
def arrow(c, r): return f'<g transform="rotate({r} 16 16)"><path d="M16 4l10 11h-6v13h-8V15H6z" fill="{c}" fill-opacity=".35" stroke="{c}" {STROKE}/></g>'
def plus(c):     return f'<path d="M16 5v22M5 16h22" stroke="{c}" stroke-width="4" stroke-linecap="round"/>'
def minus(c):    return f'<path d="M5 16h22" stroke="{c}" stroke-width="4" stroke-linecap="round"/>'
def printer(c):  return f'<rect x="9" y="4" width="14" height="8" fill="#fff" stroke="{c}" {STROKE}/><rect x="4" y="12" width="24" height="10" rx="2" fill="{c}" fill-opacity=".3" stroke="{c}" {STROKE}/><rect x="9" y="19" width="14" height="9" fill="#fff" stroke="{c}" {STROKE}/>'
def disk(c):     return f'<path d="M5 4h18l4 4v20H5z" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><rect x="10" y="4" width="11" height="7" fill="#fff" stroke="{c}" {STROKE}/><rect x="9" y="18" width="14" height="10" fill="#fff" stroke="{c}" {STROKE}/>'
def search(c):   return f'<circle cx="13" cy="13" r="8" fill="#fff" stroke="{c}" stroke-width="3"/><path d="M19 19l8 8" stroke="{c}" stroke-width="4" stroke-linecap="round"/>'
def eye(c):      return f'<path d="M3 16c4-7 9-10 13-10s9 3 13 10c-4 7-9 10-13 10S7 23 3 16z" fill="#fff" stroke="{c}" {STROKE}/><circle cx="16" cy="16" r="4" fill="{c}"/>'
def link(c):     return f'<rect x="3" y="11" width="14" height="10" rx="5" fill="none" stroke="{c}" stroke-width="3"/><rect x="15" y="11" width="14" height="10" rx="5" fill="none" stroke="{c}" stroke-width="3"/>'
def tree(c):     return f'<rect x="4" y="4" width="8" height="6" fill="{c}"/><rect x="18" y="13" width="10" height="6" fill="{c}" fill-opacity=".5"/><rect x="18" y="23" width="10" height="6" fill="{c}" fill-opacity=".5"/><path d="M8 10v16h10M8 16h10" fill="none" stroke="{c}" {STROKE}/>'
def levels(c):   return f'<rect x="4" y="5" width="24" height="6" fill="{c}"/><rect x="8" y="13" width="20" height="6" fill="{c}" fill-opacity=".6"/><rect x="12" y="21" width="16" height="6" fill="{c}" fill-opacity=".35"/>'
def calendar(c): return f'<rect x="4" y="6" width="24" height="22" rx="2" fill="#fff" stroke="{c}" {STROKE}/><path d="M4 12h24M10 3v6M22 3v6" stroke="{c}" {STROKE}/><rect x="9" y="16" width="4" height="4" fill="{c}"/>'
def sigma(c):    return f'<path d="M25 6H8l9 10-9 10h17" fill="none" stroke="{c}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>'
def pen(c):      return f'<path d="M5 27l2-7L21 6l5 5-14 14z" fill="{c}" fill-opacity=".3" stroke="{c}" {STROKE}/>'
def box(c):      return f'<path d="M4 10l12-6 12 6v13l-12 6-12-6z" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><path d="M4 10l12 6 12-6M16 16v13" fill="none" stroke="{c}" {STROKE}/>'
def window(c):   return f'<rect x="3" y="5" width="26" height="22" rx="2" fill="#fff" stroke="{c}" {STROKE}/><path d="M3 11h26" stroke="{c}" stroke-width="4"/>'
def pie(c):      return f'<circle cx="16" cy="16" r="12" fill="{c}" fill-opacity=".25" stroke="{c}" {STROKE}/><path d="M16 16V4a12 12 0 0 1 12 12z" fill="{c}" stroke="{c}" {STROKE}/>'
def bolt(c):     return f'<path d="M18 3L7 18h8l-2 11 12-16h-8z" fill="#f2c230" stroke="#9a6a00" {STROKE}/>'
def shelf(c):    return f'<path d="M4 5v23M28 5v23M4 12h24M4 20h24M4 28h24" fill="none" stroke="{c}" {STROKE}/><rect x="7" y="6" width="5" height="6" fill="{c}" fill-opacity=".35"/><rect x="17" y="14" width="7" height="6" fill="{c}" fill-opacity=".35"/>'
def shelfon(c):  return shelf(c) + f'<rect x="8" y="22" width="16" height="6" fill="{c}"/>'
def podium(c):   return f'<path d="M3 28V19h9v9M12 28V9h8v19M20 28V15h9v13" fill="{c}" fill-opacity=".3" stroke="{c}" {STROKE}/><path d="M16 2l1.5 3 3.3.5-2.4 2.3.6 3.2L16 9.5l-3 1.5.6-3.2-2.4-2.3 3.3-.5z" fill="{c}"/>'
def plug(c):     return f'<path d="M11 3v7M21 3v7M7 10h18v5a9 9 0 0 1-18 0zM16 24v5" fill="none" stroke="{c}" {STROKE}/>'

def tagged(base, mark):
    return lambda c: base(c) + mark

BADGE = '<circle cx="25" cy="25" r="6" fill="{0}" stroke="#fff" stroke-width="1.5"/>'
SHAPES = [doc, folder, gear, database, chart, table, funnel, lock, user, star, clock, warning, info, error,
          check, cross, lambda c: arrow(c, 0), lambda c: arrow(c, 90), lambda c: arrow(c, 180),
          lambda c: arrow(c, 270), plus, minus, printer, disk, search, eye, link, tree, levels, calendar,
          sigma, pen, box, window, pie, bolt, plug]

# The pictures that a fixed place of the program shows.
FIXED = {
    3: (levels, 0),     # the empty levels tree's drop slot
    7: (chart, 1),      # a level shown as a chart
    8: (lock, 4),       # status indicators
    9: (bolt, 2),
    10: (clock, 0),
    13: (shelf, 0),     # a level that can be put on a shelf
    24: (user, 1),
    28: (database, 5),
    33: (link, 3),      # an external link of the data
    49: (warning, 2),
    57: (box, 2),       # package document
    64: (funnel, 3),
    68: (doc, 0),       # query document
    73: (plug, 1),
    78: (shelfon, 0),   # a level on its shelf
    87: (podium, 2),    # a level showing only its top items
    92: (window, 5),    # work area document
}

def picture(index):
    if index in FIXED:
        shape, colour = FIXED[index]
        return shape(PALETTE[colour])
    shape = SHAPES[index % len(SHAPES)]
    colour = PALETTE[(index // len(SHAPES)) % len(PALETTE)]
    body = shape(colour)
    if index >= len(SHAPES) * 2:
        body += BADGE.format(PALETTE[(index + 3) % len(PALETTE)])
    return body

# The pictures of the windows' toolbar commands that have none in the numbered set, by name
# (the control panel, the list filter, the print preview and the window arrangement); the
# numbered set keeps its 93.
BAR = {
    "banner-page": f'<rect x="7" y="3" width="18" height="26" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M11 14h10" stroke="{PALETTE[2]}" stroke-width="3" stroke-linecap="round"/><path d="M13 19h6" stroke="{PALETTE[2]}" {STROKE}/>',
    "cancel": f'<circle cx="16" cy="16" r="12" fill="{PALETTE[4]}" fill-opacity=".25" stroke="{PALETTE[4]}" {STROKE}/><path d="M11 11l10 10M21 11L11 21" stroke="{PALETTE[4]}" stroke-width="3" stroke-linecap="round"/>',
    "collapse-all": f'<rect x="4" y="4" width="9" height="9" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M6 8.5h5M8.5 6v5M16 8.5h12" stroke="{PALETTE[0]}" {STROKE}/><rect x="4" y="19" width="9" height="9" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M6 23.5h5M8.5 21v5M16 23.5h12" stroke="{PALETTE[0]}" {STROKE}/>',
    "cover-page": f'<rect x="7" y="3" width="18" height="26" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><rect x="11" y="8" width="10" height="9" fill="{PALETTE[2]}" fill-opacity=".35" stroke="{PALETTE[2]}" {STROKE}/><path d="M11 22h10" stroke="{PALETTE[2]}" {STROKE}/>',
    "exit": f'<path d="M15 4H6v24h9" fill="none" stroke="{PALETTE[0]}" {STROKE}/><path d="M12 16h16M23 11l5 5-5 5" fill="none" stroke="{PALETTE[4]}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>',
    "expand-all": f'<rect x="2" y="2" width="8" height="8" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M4 6h4M13 6h15" stroke="{PALETTE[0]}" {STROKE}/><path d="M6 10v7h4" fill="none" stroke="{PALETTE[0]}" stroke-width="1.5"/><rect x="10" y="13" width="8" height="8" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M12 17h4M21 17h8" stroke="{PALETTE[0]}" {STROKE}/><path d="M14 21v6h4" fill="none" stroke="{PALETTE[0]}" stroke-width="1.5"/><path d="M21 27h8" stroke="{PALETTE[0]}" {STROKE}/>',
    "expand-second-level": f'<rect x="3" y="3" width="9" height="9" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M5 7.5h5M15 7.5h13" stroke="{PALETTE[0]}" {STROKE}/><path d="M7.5 12v8.5h3" fill="none" stroke="{PALETTE[0]}" stroke-width="1.5"/><rect x="11" y="16" width="9" height="9" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M13 20.5h5M15.5 18v5M23 20.5h6" stroke="{PALETTE[0]}" {STROKE}/>',
    "fast-back": f'<path d="M16 7L5 16l11 9zM28 7L17 16l11 9z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/>',
    "fast-forward": f'<path d="M4 7l11 9-11 9zM16 7l11 9-11 9z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/>',
    "first-page": f'<path d="M8 7v18" stroke="{PALETTE[0]}" stroke-width="3" stroke-linecap="round"/><path d="M25 7L13 16l12 9z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/>',
    "fit-height": f'<rect x="9" y="6" width="14" height="20" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M16 2v28M12 6l4-4 4 4M12 26l4 4 4-4" fill="none" stroke="{PALETTE[2]}" {STROKE}/>',
    "fit-page": f'<rect x="9" y="6" width="14" height="20" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 8V3h5M24 3h5v5M29 24v5h-5M8 29H3v-5" fill="none" stroke="{PALETTE[2]}" {STROKE}/>',
    "fit-width": f'<rect x="9" y="6" width="14" height="20" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 16h26M7 12l-4 4 4 4M25 12l4 4-4 4" fill="none" stroke="{PALETTE[2]}" {STROKE}/>',
    "header-footer": f'<rect x="7" y="3" width="18" height="26" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M7 3h18v6H7zM7 23h18v6H7z" fill="{PALETTE[2]}" fill-opacity=".35" stroke="{PALETTE[2]}" {STROKE}/><path d="M11 14h10M11 18h10" stroke="{PALETTE[0]}" {STROKE}/>',
    "last-page": f'<path d="M7 7l12 9-12 9z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/><path d="M24 7v18" stroke="{PALETTE[0]}" stroke-width="3" stroke-linecap="round"/>',
    "next-page": f'<path d="M10 6l12 10-12 10z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/>',
    "orientation-auto": f'<rect x="4" y="3" width="14" height="20" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><rect x="11" y="14" width="18" height="14" fill="#fff" stroke="{PALETTE[1]}" {STROKE}/><path d="M15 19h10M15 23h10" stroke="{PALETTE[1]}" {STROKE}/>',
    "orientation-landscape": f'<rect x="3" y="7" width="26" height="18" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M8 12h16M8 16h16M8 20h10" stroke="{PALETTE[0]}" {STROKE}/>',
    "orientation-portrait": f'<rect x="7" y="3" width="18" height="26" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M11 9h10M11 14h10M11 19h10M11 24h6" stroke="{PALETTE[0]}" {STROKE}/>',
    "pivot-mode": f'<rect x="3" y="3" width="16" height="16" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 9h16M9 3v16" stroke="{PALETTE[0]}" {STROKE}/><path d="M26 13v9a4 4 0 0 1-4 4h-9M23 16l3-3 3 3M16 23l-3 3 3 3" fill="none" stroke="{PALETTE[2]}" {STROKE}/>',
    "post": f'<circle cx="16" cy="16" r="12" fill="{PALETTE[1]}" fill-opacity=".25" stroke="{PALETTE[1]}" {STROKE}/><path d="M10 16l4 4 8-8" fill="none" stroke="{PALETTE[1]}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>',
    "previous-page": f'<path d="M22 6L10 16l12 10z" fill="{PALETTE[0]}" fill-opacity=".35" stroke="{PALETTE[0]}" {STROKE}/>',
    "scan": f'<path d="M3 7v14c0 1.7 4 3 9 3s9-1.3 9-3V7" fill="{PALETTE[0]}" fill-opacity=".25" stroke="{PALETTE[0]}" {STROKE}/><ellipse cx="12" cy="7" rx="9" ry="3" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><circle cx="22" cy="20" r="5" fill="#fff" stroke="{PALETTE[2]}" stroke-width="2.5"/><path d="M26 24l3.5 3.5" stroke="{PALETTE[2]}" stroke-width="3" stroke-linecap="round"/>',
    "show-checked-only": f'<rect x="3" y="4" width="10" height="10" fill="{PALETTE[1]}" fill-opacity=".25" stroke="{PALETTE[1]}" {STROKE}/><path d="M5.5 9l2.5 2.5L11 6.5" fill="none" stroke="{PALETTE[1]}" {STROKE}/><path d="M16 9h12" stroke="{PALETTE[0]}" {STROKE}/><rect x="3" y="18" width="10" height="10" fill="{PALETTE[1]}" fill-opacity=".25" stroke="{PALETTE[1]}" {STROKE}/><path d="M5.5 23l2.5 2.5L11 20.5" fill="none" stroke="{PALETTE[1]}" {STROKE}/><path d="M16 18h13l-5 5v6l-3-2v-4z" fill="{PALETTE[2]}" fill-opacity=".35" stroke="{PALETTE[2]}" {STROKE}/>',
    "tile-horizontal": f'<rect x="3" y="3" width="26" height="12" rx="1.5" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 7h26" stroke="{PALETTE[0]}" stroke-width="3"/><rect x="3" y="17" width="26" height="12" rx="1.5" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 21h26" stroke="{PALETTE[0]}" stroke-width="3"/>',
    "tile-vertical": f'<rect x="3" y="3" width="12" height="26" rx="1.5" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 7h12" stroke="{PALETTE[0]}" stroke-width="3"/><rect x="17" y="3" width="12" height="26" rx="1.5" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M17 7h12" stroke="{PALETTE[0]}" stroke-width="3"/>',
    "zoom-in": f'<circle cx="13" cy="13" r="8" fill="#fff" stroke="{PALETTE[0]}" stroke-width="3"/><path d="M19 19l8 8" stroke="{PALETTE[0]}" stroke-width="4" stroke-linecap="round"/><path d="M9 13h8M13 9v8" stroke="{PALETTE[0]}" {STROKE}/>',
    "zoom-out": f'<circle cx="13" cy="13" r="8" fill="#fff" stroke="{PALETTE[0]}" stroke-width="3"/><path d="M19 19l8 8" stroke="{PALETTE[0]}" stroke-width="4" stroke-linecap="round"/><path d="M9 13h8" stroke="{PALETTE[0]}" {STROKE}/>',
}

def letters(text, colour, size=20, weight="bold", style="normal", y=23, decoration=""):
    return (f'<text x="16" y="{y}" font-family="DejaVu Sans, sans-serif" font-size="{size}" font-weight="{weight}" '
            f'font-style="{style}" text-anchor="middle" fill="{colour}">{text}</text>' + decoration)

def lines(xs, colour):
    return "".join(f'<path d="M{x0} {y}h{x1 - x0}" stroke="{colour}" {STROKE}/>' for (x0, x1, y) in xs)

def field(body):
    # A field of a header or footer: a tag's rounded frame around what it stands for.
    return f'<rect x="2" y="5" width="28" height="22" rx="5" fill="{PALETTE[2]}" fill-opacity=".15" stroke="{PALETTE[2]}" {STROKE}/>' + body

# The rich-text editing commands of the header and footer editor, and its fields.
BAR.update({
    "edit-cut": f'<circle cx="10" cy="24" r="4" fill="none" stroke="{PALETTE[0]}" {STROKE}/><circle cx="22" cy="24" r="4" fill="none" stroke="{PALETTE[0]}" {STROKE}/><path d="M12.5 21L22 4M19.5 21L10 4" stroke="{PALETTE[6]}" {STROKE}/>',
    "edit-copy": f'<rect x="4" y="3" width="15" height="19" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><rect x="13" y="10" width="15" height="19" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M17 16h7M17 20h7M17 24h5" stroke="{PALETTE[0]}" {STROKE}/>',
    "edit-paste": f'<rect x="5" y="5" width="18" height="23" rx="2" fill="{PALETTE[2]}" fill-opacity=".35" stroke="{PALETTE[2]}" {STROKE}/><rect x="10" y="2" width="8" height="6" rx="1" fill="#fff" stroke="{PALETTE[2]}" {STROKE}/><rect x="14" y="13" width="14" height="16" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M17 18h8M17 22h8" stroke="{PALETTE[0]}" {STROKE}/>',
    "edit-undo": f'<path d="M9 13h12a7 7 0 0 1 0 14h-6" fill="none" stroke="{PALETTE[0]}" stroke-width="3" stroke-linecap="round"/><path d="M11 6l-7 7 7 7" fill="none" stroke="{PALETTE[0]}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>',
    "edit-redo": f'<path d="M23 13H11a7 7 0 0 0 0 14h6" fill="none" stroke="{PALETTE[0]}" stroke-width="3" stroke-linecap="round"/><path d="M21 6l7 7-7 7" fill="none" stroke="{PALETTE[0]}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>',
    "insert-table": f'<rect x="3" y="5" width="26" height="22" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M3 12h26M3 19.5h26M11.7 5v22M20.3 5v22" stroke="{PALETTE[0]}" {STROKE}/>',
    "insert-picture": f'<rect x="3" y="5" width="26" height="22" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M5 25l8-9 5 5 4-4 6 8z" fill="{PALETTE[1]}" fill-opacity=".5" stroke="{PALETTE[1]}" {STROKE}/><circle cx="22" cy="11" r="3" fill="{PALETTE[2]}"/>',
    "insert-line": lines([(6, 26, 8), (6, 26, 24)], PALETTE[6]) + f'<path d="M3 16h26" stroke="{PALETTE[0]}" stroke-width="3" stroke-linecap="round"/>',
    "text-bold": letters("B", PALETTE[6], size=24),
    "text-italic": letters("I", PALETTE[6], size=24, weight="normal", style="italic"),
    "text-underline": letters("U", PALETTE[6], size=22, weight="normal", y=21) + f'<path d="M7 28h18" stroke="{PALETTE[6]}" stroke-width="2.5" stroke-linecap="round"/>',
    "text-color": letters("A", PALETTE[6], size=20, y=20) + f'<rect x="5" y="24" width="22" height="5" fill="{PALETTE[4]}"/>',
    "text-background": f'<rect x="3" y="3" width="26" height="26" rx="2" fill="#f2c230"/>' + letters("A", PALETTE[6], size=20, y=24),
    "align-left": lines([(5, 27, 7), (5, 19, 12.5), (5, 27, 18), (5, 19, 23.5), (5, 27, 29)], PALETTE[0]),
    "align-center": lines([(5, 27, 7), (9, 23, 12.5), (5, 27, 18), (9, 23, 23.5), (5, 27, 29)], PALETTE[0]),
    "align-right": lines([(5, 27, 7), (13, 27, 12.5), (5, 27, 18), (13, 27, 23.5), (5, 27, 29)], PALETTE[0]),
    "align-justify": lines([(5, 27, 7), (5, 27, 12.5), (5, 27, 18), (5, 27, 23.5), (5, 20, 29)], PALETTE[0]),
    "list-bullets": "".join(f'<circle cx="7" cy="{y}" r="2.5" fill="{PALETTE[2]}"/>' for y in (8, 16, 24)) + lines([(13, 28, 8), (13, 28, 16), (13, 28, 24)], PALETTE[0]),
    "list-numbers": "".join(letters(str(n), PALETTE[2], size=8, y=y + 3).replace('x="16"', 'x="7"') for n, y in ((1, 8), (2, 16), (3, 24))) + lines([(13, 28, 8), (13, 28, 16), (13, 28, 24)], PALETTE[0]),
    "field-date": field(f'<rect x="8" y="9" width="16" height="14" rx="1" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M8 13h16" stroke="{PALETTE[0]}" {STROKE}/><rect x="11" y="16" width="3" height="3" fill="{PALETTE[0]}"/>'),
    "field-file-name": field(f'<path d="M10 8h8l4 4v12H10z" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M13 16h6M13 20h6" stroke="{PALETTE[0]}" stroke-width="1.5"/>'),
    "field-file-path": field(f'<path d="M6 11h6l2 2h12v11H6z" fill="{PALETTE[0]}" fill-opacity=".25" stroke="{PALETTE[0]}" {STROKE}/><path d="M10 19h12" stroke="{PALETTE[0]}" stroke-width="1.5"/>'),
    "field-page-count": field(letters("#", PALETTE[0], size=15, y=21)),
    "field-page-number": field(letters("12", PALETTE[0], size=12, y=20)),
    "field-script": field(letters("=", PALETTE[3], size=18, y=22)),
    "field-time": field(f'<circle cx="16" cy="16" r="7" fill="#fff" stroke="{PALETTE[0]}" {STROKE}/><path d="M16 12v4l3 2" fill="none" stroke="{PALETTE[0]}" stroke-width="1.5" stroke-linecap="round"/>'),
    "field-title": field(letters("T", PALETTE[0], size=16, y=22)),
    "field-user": field(f'<circle cx="16" cy="13" r="3.5" fill="{PALETTE[1]}" fill-opacity=".35" stroke="{PALETTE[1]}" stroke-width="1.5"/><path d="M9.5 24c.6-4 3.4-6 6.5-6s5.9 2 6.5 6z" fill="{PALETTE[1]}" fill-opacity=".35" stroke="{PALETTE[1]}" stroke-width="1.5"/>'),
})

def main():
    out = os.path.join("src", "gui", "icons")
    os.makedirs(out, exist_ok=True)
    for index in range(93):
        with open(os.path.join(out, f"item{index + 1:02d}.svg"), "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
                    + picture(index) + "</svg>\n")
    os.makedirs(os.path.join(out, "bar"), exist_ok=True)
    for name, body in BAR.items():
        with open(os.path.join(out, "bar", f"{name}.svg"), "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
                    + body + "</svg>\n")

if __name__ == "__main__":
    main()
