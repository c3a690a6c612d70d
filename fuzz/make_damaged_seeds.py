#!/usr/bin/python3
"""Derives damaged tables for the table fuzzer's corpus from its sound seeds.

Each seed is 4 bytes (little-endian length of the DBF part), the DBF bytes, then the memo file.
The damages are those that once read a table wrongly instead of refusing it: a header length one
byte too large or too small, a record length that the fields do not fill, a record whose first
byte is not a deleted flag, a Visual FoxPro header without its backlink area, and memo blocks
whose length field claims 1 GB or 4 GB. Run from the repository root:
    fuzz/make_damaged_seeds.py
"""
import os
import struct

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "table")


def split(seed):
    n = struct.unpack_from("<I", seed)[0]
    return bytearray(seed[4:4 + n]), bytearray(seed[4 + n:])


def join(dbf, memo):
    return struct.pack("<I", len(dbf)) + bytes(dbf) + bytes(memo)


def first_memo(dbf, memo):
    """Offset in the memo file of record 1's first memo block, and the memo kind."""
    header_len, = struct.unpack_from("<H", dbf, 8)
    version = dbf[0]
    offset = 1
    pos = 32
    while dbf[pos] != 0x0D:
        code = chr(dbf[pos + 11])
        length = dbf[pos + 16]
        if code in "MGB" and (length in (4, 10)):
            raw = bytes(dbf[header_len + offset:header_len + offset + length])
            block = struct.unpack("<I", raw)[0] if length == 4 else int(raw.strip() or b"0")
            if block:
                if version in (0x83, 0x03):
                    return block * 512, "dbt3"
                if version == 0x8B:
                    size = struct.unpack_from("<H", memo, 20)[0] or 512
                    return block * size, "dbt4"
                size = struct.unpack_from(">H", memo, 6)[0] or 1
                return block * size, "fpt"
        offset += length
        pos += 32
    return None, None


def damaged(name, seed):
    dbf, memo = split(seed)
    header_len, record_len = struct.unpack_from("<HH", dbf, 8)
    out = {}

    d = bytearray(dbf)
    struct.pack_into("<H", d, 8, header_len + 1)
    out["header-plus-one"] = join(d, memo)
    d = bytearray(dbf)
    struct.pack_into("<H", d, 8, header_len - 1)
    out["header-minus-one"] = join(d, memo)
    d = bytearray(dbf)
    struct.pack_into("<H", d, 10, record_len + 1)
    out["record-plus-one"] = join(d, memo)
    d = bytearray(dbf)
    d[header_len] = ord("A")
    out["bad-flag"] = join(d, memo)
    if dbf[0] in (0x30, 0x31, 0x32):
        d = bytearray(dbf)
        struct.pack_into("<H", d, 8, header_len - 263)
        out["no-backlink"] = join(d, memo)

    at, kind = first_memo(dbf, memo)
    if kind in ("fpt", "dbt4"):
        for label, claim in (("memo-1gb", 1 << 30), ("memo-4gb", 0xFFFFFFFF)):
            m = bytearray(memo)
            if kind == "fpt":
                struct.pack_into(">I", m, at + 4, claim)
            else:
                struct.pack_into("<I", m, at + 4, claim)
            out[label] = join(dbf, m)
    for label, data in out.items():
        with open(os.path.join(CORPUS, "%s.%s.bin" % (name, label)), "wb") as f:
            f.write(data)


for seed_name in ("austen3.bin", "db3memo.dbf.bin", "db4memo.dbf.bin", "vfp.dbf.bin"):
    with open(os.path.join(CORPUS, seed_name), "rb") as f:
        damaged(seed_name.split(".")[0], f.read())
