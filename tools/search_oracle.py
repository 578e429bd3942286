#!/usr/bin/env python3
"""The customers a sheet search must find, computed straight from the demo database.

Usage: search_oracle.py DEMO_DB CASES_FILE

For every search text of CASES_FILE (one per line; "#" starts a comment line) prints the
text, a tab and the names of the customers sold to in 2011 whose name (the text their
level shows) matches it, ignoring case for a to z only: one per customer, sorted and
separated by "|".

The syntax, as the users' guide gives it: a space separates alternatives, a plus sign
chains conditions that must all hold; "%" before a word means anything may precede it,
after a word anything may follow; ab%cd means the text begins with ab and what follows ends
with cd; double quotes keep a phrase together; a "%" alone makes the text invalid. Without
"%" a word must stand whole, between spaces or the text's ends. A condition holds when any
occurrence of its text satisfies it.
"""
import sqlite3
import sys

MAX_TEXT = 255


def upper_ascii(text):
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


def tokenize(text):
    """Alternatives as lists of (word, quoted) with their joining separators."""
    text = text.strip()[:MAX_TEXT]
    alternatives, chain, word, quoted, in_quotes = [], [], "", False, False
    sep = None
    def flush():
        nonlocal word, quoted
        if word or quoted:
            chain.append(word)
        word, quoted = "", False
    for c in text:
        if c == '"':
            in_quotes = not in_quotes
            quoted = True
            # Percent signs inside quotes are plain characters: mark them.
            continue
        if not in_quotes and c in " +":
            if word or quoted:
                flush()
                sep = c
            elif sep is not None and c == "+":
                sep = "+"
            continue
        if sep is not None:
            if sep == " " and chain:
                alternatives.append(chain)
                chain = []
            sep = None
        word += ("\x00" + c) if (in_quotes and c == "%") else c
    flush()
    if chain:
        alternatives.append(chain)
    return alternatives


def conditions_of(word):
    """A word to conditions (text, kind, sequential) or None when invalid."""
    parts = []
    current = ""
    i = 0
    while i < len(word):
        if word[i] == "\x00":
            current += word[i + 1]
            i += 2
            continue
        if word[i] == "%":
            parts.append(current)
            current = ""
            while i < len(word) and word[i] == "%":
                i += 1
            continue
        current += word[i]
        i += 1
    parts.append(current)
    if len(parts) == 1:
        return [(parts[0], "whole")] if parts[0] else []
    texts = parts
    # A "%" standing alone: no text on either side of it.
    if not any(texts):
        return None
    conds = []
    for k, t in enumerate(texts):
        if not t:
            continue
        before = k > 0
        after = k < len(texts) - 1
        kind = "mid" if before and after else ("left" if after else ("right" if before else "whole"))
        conds.append((t, kind))
    # "ab%" then nothing, "%ab": fine; "%" between parts makes a sequence.
    return conds


def space_at(text, i):
    return 0 <= i < len(text) and text[i] == " "


def occurrences(text, sub, start):
    p = text.find(sub, start)
    while p >= 0:
        yield p
        p = text.find(sub, p + 1)


def holds(text, cond, start, chained):
    sub, kind = cond
    for p in occurrences(text, sub, start):
        end = p + len(sub)
        at_start, at_end = p == start, end == len(text)
        if kind == "left":
            ok = at_start or (chained and space_at(text, p - 1))
        elif kind == "mid":
            ok = True
        elif kind == "right":
            ok = at_end or (chained and space_at(text, end))
        else:
            ok = (at_start or space_at(text, p - 1)) and (at_end or space_at(text, end))
        if ok:
            return end
    return None


def parse(text):
    """Alternatives: each a list of chains (condition list, sequential)."""
    result = []
    for chain_words in tokenize(text):
        chain, sequential = [], False
        for word in chain_words:
            conds = conditions_of(word)
            if conds is None:
                return []
            if len(conds) > 1:
                sequential = True
            chain.extend(conds)
        if chain:
            result.append((chain, sequential))
    # A chain ending in a plus with nothing after it keeps what it has.
    return result


def matches(alternatives, texts):
    if not texts:
        return False
    for chain, sequential in alternatives:
        if sequential:
            k = 0
            for text in texts:
                pos = 0
                while k < len(chain):
                    end = holds(text, chain[k], pos, k > 0)
                    if end is None:
                        break
                    pos, k = end, k + 1
                if k == len(chain):
                    return True
        elif all(any(holds(t, c, 0, i > 0) is not None for t in texts) for i, c in enumerate(chain)):
            return True
    return False


def main():
    db, cases = sys.argv[1], sys.argv[2]
    con = sqlite3.connect(db)
    rows = con.execute(
        "SELECT DISTINCT C.COD_CLIENTE, C.RAGIONE_SOCIALE FROM VENDITE V JOIN CLIENTI C ON C.COD_CLIENTE = V.COD_CLIENTE"
        " WHERE V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'").fetchall()
    with open(cases, encoding="utf-8") as f:
        for line in f:
            text = line.rstrip("\n")
            if not text or text.startswith("#"):
                continue
            alternatives = parse(upper_ascii(text))
            found = sorted(name for code, name in rows if matches(alternatives, [upper_ascii(name)]))
            print(text + "\t" + "|".join(found))


if __name__ == "__main__":
    main()
