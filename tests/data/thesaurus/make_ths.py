#!/usr/bin/python3
"""Builds ENGLISH.THS from a MyThes .dat file by the converter's rules, independently of the
program, so that the program's file can be compared with it byte for byte.

usage: make_ths.py DAT OUT [BLOCK_LIMIT]"""
import re
import sys

GROUPS4 = ["ATIO", "TION", "INGS", "FIED", "ABLE", "NESS", "LESS", "MENT", "SIVE", "TIVE",
           "ANCE", "IBLE", "IOUS", "ENCE", "TING", "[TO ", "RATI", "PRES", "OVER", "NATI",
           "NTER", "CONT", "STRA", "INTE", "EMEN", "COMP", "CTIO"]
GROUPS3 = ["IST", "ISM", "ING", "ERS", "ERE", "TIC", "TER", "FUL", "OUS", "ATE", "ITY", "TED",
           "BLE", "IZE", "TRY", "IFY", "ITE", "NCE", "ENT", "ANT", "ACK", "IVE", "AVE", "ERY",
           "URE", "INE", "AND", "ISH", "EVE", "OMP", "ION", "ESS", "IER", "ARY", "[A ", "ICE",
           "UCE", "ISE"]
GROUPS2 = ["ES", "TS", "RS", "DS", "NS", "AS", "LL", "SS", "TT", "IL", "AR", "PP", "AT", "EL",
           "IN", "AI", "RD", "HE", "ER", "RE", "TH", "SH", "CH", "HT", "OO", "ED", "EE", "EA",
           "EI", "IE", "QU", "AL", "LY", "UN", "OU", "ET", "EN", "AN", "ON", "IC", "OR", "LE",
           "TY", "US", "CC", "MM", "TE", "OL", "LO", "BE", "DE", "LT", "TO", "IS", "TR", "CE",
           "ST", "IT", "ID", "DY"]
CODE = {}
for i, g in enumerate(GROUPS4 + GROUPS3 + GROUPS2):
    CODE[g] = 128 + i
assert CODE["DY"] == 252

KEEP = re.compile(r"^[A-Z][A-Z'-]*$")


def upper(s):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in s)


def pack(t):
    out = bytearray()
    i = 0
    while i < len(t):
        for n in (4, 3, 2):
            if t[i:i + n] in CODE and len(t[i:i + n]) == n:
                out.append(CODE[t[i:i + n]])
                i += n
                break
        else:
            out.append(ord(t[i]))
            i += 1
    return bytes(out)


def blocks(text, n):
    return (len(pack(text)) + 2 * n + 3) // 6 + 1


def read(path):
    raw = open(path, "rb").read()
    first, _, rest = raw.partition(b"\n")
    enc = "latin-1" if b"8859" in first.upper() else "utf-8"
    lines = rest.decode(enc).split("\n")
    entries = {}
    order = []
    i = 0
    while i < len(lines):
        line = lines[i].rstrip("\r")
        i += 1
        if "|" not in line:
            continue
        word, _, count = line.rpartition("|")
        n = int(count)
        meanings = [lines[i + k].rstrip("\r").split("|")[1:] for k in range(n)]
        i += n
        head = upper(word)
        if not KEEP.match(head) or head in entries:
            continue
        plain, similar = [], []
        for terms in meanings:
            for t in terms:
                if t.endswith(" (similar term)"):
                    similar.append(t[:-len(" (similar term)")])
                elif re.search(r" \((related|generic) term\)$|  ?\(antonym\)$", t):
                    continue
                else:
                    plain.append(t)
        related = []
        for t in plain + similar:
            u = upper(t)
            if KEEP.match(u) and u != head and u not in related:
                related.append(u)
        entries[head] = (n, related[:10])
        order.append(head)
    return entries


def build(path, limit=65536):
    entries = read(path)
    header = b"Kelvanor English thesaurus\r\n\x1a" + bytes([0x09, 0xFE]) + bytes(1352)
    base = (len(header) + 5) // 6
    candidates = sorted((h for h in entries if entries[h][1]),
                        key=lambda h: (-entries[h][0], h.encode()))
    records = {}  # text -> related list
    total = base
    for h in candidates:
        rel = entries[h][1]
        add = blocks(h, len(rel)) - (blocks(h, 0) if h in records else 0)
        add += sum(blocks(r, 0) for r in set(rel) if r not in records and r != h)
        if total + add > limit:
            continue
        total += add
        records[h] = rel
        for r in rel:
            records.setdefault(r, [])
    texts = sorted(records, key=lambda t: t.encode())
    block = {}
    pos = base
    for t in texts:
        block[t] = pos
        pos += blocks(t, len(records[t]))
    assert pos == total and pos <= limit
    out = bytearray(header)
    for x in range(26):
        for y in range(26):
            key = chr(65 + x) if y == 0 else chr(65 + x) + chr(65 + y)
            first = next((t for t in texts if t.encode() >= key.encode()), texts[-1])
            out[31 + 2 * (x * 26 + y):33 + 2 * (x * 26 + y)] = block[first].to_bytes(2, "little")
    out += bytes(base * 6 - len(out))
    for t in texts:
        p = pack(t)
        rec = bytes([len(p)]) + p + bytes([len(records[t]), 0])
        for r in records[t]:
            rec += block[r].to_bytes(2, "little")
        rec += bytes(blocks(t, len(records[t])) * 6 - len(rec))
        out += rec
    heads = sum(1 for t in texts if records[t])
    return bytes(out), heads, len(texts) - heads


if __name__ == "__main__":
    data, heads, empty = build(sys.argv[1], int(sys.argv[3]) if len(sys.argv) > 3 else 65536)
    open(sys.argv[2], "wb").write(data)
    print(f"{heads} headwords, {empty} records without related words, {len(data)} bytes")
