#!/usr/bin/env python3
"""The spelling list of the fortune corpus with Debian's en_US dictionary, made by calling
libhunspell through ctypes: one line per unknown occurrence, in record order then text order:
record number, TAB, the word, TAB, its 0-based offset in the field's text (code page 1252).
Words: runs of letters and digits; an apostrophe only between two letters. Words with a digit,
and words with letters but no lower-case letter, are left out (the default ignore options).
Writes the total line count and the number of distinct words first, then the lines of the
first 300 records. Run by hand: /usr/bin/python3 spell_list.py > spell_list.txt"""
import ctypes
import sys
import os
import dbfread

HERE = os.path.dirname(os.path.abspath(__file__))
lib = ctypes.CDLL('libhunspell-1.7.so.0')
lib.Hunspell_create.restype = ctypes.c_void_p
lib.Hunspell_create.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.Hunspell_spell.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
h = lib.Hunspell_create(b'/usr/share/hunspell/en_US.aff', b'/usr/share/hunspell/en_US.dic')


def is_letter(c):
    return c.isalpha()


def words(text):
    i, n = 0, len(text)
    while i < n:
        if not (is_letter(text[i]) or text[i].isdigit()):
            i += 1
            continue
        start = i
        while i < n:
            c = text[i]
            if is_letter(c) or c.isdigit():
                i += 1
            elif c == "'" and i > start and is_letter(text[i - 1]) and i + 1 < n \
                    and is_letter(text[i + 1]):
                i += 1
            else:
                break
        yield start, text[start:i]


def skipped(w):
    if any(c.isdigit() for c in w):
        return True
    letters = any(c.isalpha() for c in w)
    lower = any(c.isalpha() and c.upper() != c and len(c.upper()) == 1 for c in w)
    return letters and not lower


table = dbfread.DBF(os.path.join(HERE, '..', 'fortunes', 'FORTUNE.DBF'), encoding='cp1252')
assert len(table.deleted) == 0
cache = {}
lines = []
for recno, record in enumerate(table, start=1):
    text = record['TEXT'] or ''
    for offset, w in words(text):
        if skipped(w):
            continue
        if w not in cache:
            cache[w] = lib.Hunspell_spell(h, w.encode('utf-8')) != 0
        if not cache[w]:
            lines.append((recno, w, offset))
sys.stdout.reconfigure(encoding='cp1252')
print(len(lines), len({w for _, w, _ in lines}))
for recno, w, offset in lines:
    if recno <= 300:
        print('%d\t%s\t%d' % (recno, w, offset))
