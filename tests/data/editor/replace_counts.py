#!/usr/bin/env python3
"""Counts of search strings in the TEXT field of the fortune corpus, made with Python's str.count
(non-overlapping occurrences, as "Replace all" replaces them). Ignoring case upper-cases both
texts; the strings are ASCII without "s", so no letter changes length when upper-cased.
Run by hand: /usr/bin/python3 replace_counts.py > replace_counts.txt"""
import os
import dbfread

HERE = os.path.dirname(os.path.abspath(__file__))
table = dbfread.DBF(os.path.join(HERE, '..', 'fortunes', 'FORTUNE.DBF'), encoding='cp1252')
texts = [r['TEXT'] or '' for r in table]
for find, case in [('the', 'case'), ('the', 'nocase'), ('love', 'nocase'), ('Life', 'case'),
                   ('computer', 'nocase')]:
    if case == 'case':
        n = sum(t.count(find) for t in texts)
    else:
        n = sum(t.upper().count(find.upper()) for t in texts)
    print(find, case, n)
