#!/usr/bin/env python3
"""Writes the small xBase fixtures of this folder byte by byte, without any xBase library, so
that the engine's reader is checked against files laid out by hand. Run it from this folder;
the files it writes are committed. README.md lists what each file holds."""
import struct

def header(version, nrec, fields, vfp=False, flags=0, codepage=0x03):
    # fields: (name, type, length, decimals, fieldflags)
    hlen = 32 + 32 * len(fields) + 1 + (263 if vfp else 0)
    rlen = 1 + sum(f[2] for f in fields)
    h = struct.pack('<B3BIHH16xBB2x', version, 99, 12, 31, nrec, hlen, rlen, flags, codepage)
    off = 1
    for name, typ, length, dec, fflags in fields:
        h += struct.pack('<11scIBBB13x', name.encode().ljust(11, b'\0'), typ.encode(),
                         off if vfp else 0, length, dec, fflags)
        off += length
    h += b'\r' + (b'\0' * 263 if vfp else b'')
    assert len(h) == hlen
    return h, rlen

def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)

# dBase III with DBT memo ---------------------------------------------------------------
f3 = [('NAME', 'C', 10, 0, 0), ('AGE', 'N', 3, 0, 0), ('PRICE', 'N', 7, 2, 0),
      ('BORN', 'D', 8, 0, 0), ('OK', 'L', 1, 0, 0), ('NOTE', 'M', 10, 0, 0)]
h, rlen = header(0x83, 3, f3)
recs = [b' ' + b'Alice     ' + b' 34' + '  12.50'.encode() + b'19890215' + b'T' + b'         1',
        b'*' + b'Bob       ' + b'  7' + b'   -0.5' + b'20011231' + b'F' + b'         2',
        b' ' + b'Caf\xe9      ' + b'   ' + b'       ' + b'        ' + b'?' + b'          ']
for r in recs:
    assert len(r) == rlen
write('DB3MEMO.DBF', h + b''.join(recs) + b'\x1a')
memo = bytearray(struct.pack('<I', 3) + b'\0' * 12 + b'\x03' + b'\0' * 495)
m1 = b'First line\r\nSecond line' + b'\x1a\x1a'
m2 = b'Bob\'s note' + b'\x1a\x1a'
memo += m1.ljust(512, b'\0') + m2.ljust(512, b'\0')
write('DB3MEMO.DBT', bytes(memo))

# dBase IV with DBT memo (block headers) and a binary memo holding rich text -------------
f4 = [('TITLE', 'C', 8, 0, 0), ('QTY', 'F', 6, 1, 0), ('BODY', 'M', 10, 0, 0),
      ('DOC', 'B', 10, 0, 0)]
h, rlen = header(0x8B, 2, f4)
recs = [b' ' + b'one     ' + b'   2.5' + b'         1' + b'         2',
        b' ' + b'two     ' + b'  -1.0' + b'          ' + b'          ']
write('DB4MEMO.DBF', h + b''.join(recs) + b'\x1a')
rtf = (b'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}'
       b'\\f0 Hello \\b world\\b0\\par Caf\\\'e9 line\\line two\\tab end\\par}')
memo = bytearray(struct.pack('<I', 3) + b'\0' * 16 + struct.pack('<H', 512) + b'\0' * 490)
b1 = b'\xff\xff\x08\x00' + struct.pack('<I', 8 + 11) + b'Body text 1'
b2 = b'\xff\xff\x08\x00' + struct.pack('<I', 8 + len(rtf)) + rtf
memo += b1.ljust(512, b'\0') + b2.ljust(512, b'\0')
write('DB4MEMO.DBT', bytes(memo))

# Visual FoxPro with FPT memo: I, B, T, Y, a nullable field, general (binary) memo ---------
fv = [('ID', 'I', 4, 0, 0), ('AMOUNT', 'B', 8, 2, 0), ('STAMP', 'T', 8, 0, 0),
      ('PRICE', 'Y', 8, 4, 0), ('NAME', 'C', 6, 0, 2), ('NOTE', 'M', 4, 0, 0),
      ('DOC', 'G', 4, 0, 4), ('_NullFlags', '0', 1, 0, 5)]
h, rlen = header(0x30, 2, fv, vfp=True, flags=0x02)
jd = 2451545  # 01/01/2000
r1 = (b' ' + struct.pack('<i', -42) + struct.pack('<d', 3.25) +
      struct.pack('<ii', jd, (13 * 3600 + 5 * 60 + 9) * 1000) + struct.pack('<q', 123456) +
      b'Zoe   ' + struct.pack('<I', 8) + struct.pack('<I', 9) + b'\x00')
r2 = (b' ' + struct.pack('<i', 7) + struct.pack('<d', -0.5) + b'\0' * 8 +
      struct.pack('<q', -5000) + b'      ' + struct.pack('<I', 0) + struct.pack('<I', 0) +
      b'\x01')  # NAME is null
assert len(r1) == rlen and len(r2) == rlen
write('VFP.DBF', h + r1 + r2 + b'\x1a')
memo = bytearray(struct.pack('>I', 10) + b'\0\0' + struct.pack('>H', 64) + b'\0' * 504)
rtf2 = b'{\\rtf1 Plain \\u8364? euro\\par}'
blk8 = struct.pack('>II', 1, 9) + b'VFP memo!'
blk9 = struct.pack('>II', 0, len(rtf2)) + rtf2
memo += blk8.ljust(64, b'\0') + blk9.ljust(64, b'\0')
write('VFP.FPT', bytes(memo))

# Compact IDX and standard IDX headers ----------------------------------------------------
def compact_header(key, cond, keylen=8, options=0x20):
    hdr = bytearray(1024)
    struct.pack_into('<IiIH', hdr, 0, 1024, -1, 0, keylen)
    hdr[14] = options | (0x08 if cond else 0)
    pool = key.encode() + b'\0'
    struct.pack_into('<H', hdr, 510, len(pool))
    fpool = (cond.encode() + b'\0') if cond else b''
    struct.pack_into('<H', hdr, 506, len(fpool))
    hdr[512:512 + len(pool) + len(fpool)] = pool + fpool
    return bytes(hdr)

def empty_leaf():
    node = bytearray(512)
    struct.pack_into('<HHii', node, 0, 3, 0, -1, -1)
    return bytes(node)

write('COMPACT.IDX', compact_header('RECNO()', '(AGE > 30) AND !DELETED()') + empty_leaf())
std = bytearray(512)
struct.pack_into('<IiIH', std, 0, 512, -1, 1024, 8)
std[14] = 0x08
std[16:16 + 7] = b'RECNO()'
std[236:236 + 10] = b'!DELETED()'
write('STANDARD.IDX', bytes(std) + empty_leaf())

# CDX with two tags: the tag directory is a compact leaf whose keys are tag names -----------
def compact_leaf(entries, keylen):
    """entries: (key bytes, record number) sorted; packs with 1 byte dup and trail counts."""
    node = bytearray(512)
    recbits, dupbits, trailbits = 16, 4, 4
    nbytes = 3
    struct.pack_into('<HHii', node, 0, 3, len(entries), -1, -1)
    struct.pack_into('<I', node, 14, (1 << recbits) - 1)
    node[18], node[19] = 0x0F, 0x0F
    node[20], node[21], node[22], node[23] = recbits, dupbits, trailbits, nbytes
    pos = 512
    prev = b''
    for i, (key, rec) in enumerate(entries):
        key = key.ljust(keylen, b' ')
        stripped = key.rstrip(b' ')
        trail = keylen - len(stripped)
        dup = 0
        while dup < len(prev) and dup < len(stripped) and prev[dup] == stripped[dup]:
            dup += 1
        fresh = stripped[dup:]
        pos -= len(fresh)
        node[pos:pos + len(fresh)] = fresh
        v = rec | (dup << recbits) | (trail << (recbits + dupbits))
        node[24 + i * nbytes:24 + (i + 1) * nbytes] = v.to_bytes(nbytes, 'little')
        prev = stripped
    struct.pack_into('<H', node, 12, pos - 24 - len(entries) * nbytes)
    return bytes(node)

cdx = bytearray(compact_header('', None, keylen=10, options=0x60))
cdx[512:1024] = b'\0' * 512
struct.pack_into('<I', cdx, 0, 1024)  # root of the directory
tag1_at, tag2_at = 1536, 1536 + 1024 + 512
directory = compact_leaf([(b'BYAGE', tag2_at), (b'MAIN', tag1_at)], 10)
cdx += directory
t1 = bytearray(compact_header('RECNO()', '!DELETED()', options=0x60))
struct.pack_into('<I', t1, 0, tag1_at + 1024)
cdx += t1 + empty_leaf()
t2 = bytearray(compact_header('STR(AGE,3)+NAME', '', keylen=13, options=0x60))
struct.pack_into('<I', t2, 0, tag2_at + 1024)
struct.pack_into('<H', t2, 502, 1)  # descending
cdx += t2 + empty_leaf()
write('TWOTAGS.CDX', bytes(cdx))
