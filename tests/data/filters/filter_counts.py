#!/usr/bin/python3
"""Counts the records each record-filter expression keeps, read with dbfread independently of
the program. Each expression is paired with its meaning in Python; deleted records never count
(the filter's condition ends in "AND !DELETED()"). Writes filter_counts.tsv:
table TAB expression TAB count. Run by hand from this folder; the output is committed."""
import datetime

import dbfread

def rows(path):
    t = dbfread.DBF(path, encoding='cp1252', load=True)
    return t.records

def starts(field, prefix):
    # xBase "=" on text: the left side compared up to the length of the right side.
    return (field or '').ljust(len(prefix))[:len(prefix)] == prefix

CASES = [
    ('austen/AUSTEN.DBF', 'BOOK = 2', lambda i, r: r['BOOK'] == 2),
    ('austen/AUSTEN.DBF', 'BOOK > 3 .AND. CHAPTER < 10',
     lambda i, r: r['BOOK'] > 3 and r['CHAPTER'] < 10),
    ('austen/AUSTEN.DBF', "'Elinor' $ TEXT", lambda i, r: 'Elinor' in (r['TEXT'] or '')),
    ('austen/AUSTEN.DBF', "UPPER(LEFT(TEXT, 7)) = 'CHAPTER'",
     lambda i, r: (r['TEXT'] or '')[:7].upper() == 'CHAPTER'),
    ('austen/AUSTEN.DBF', 'RECNO() <= 450', lambda i, r: i <= 450),
    ('austen/AUSTEN.DBF', 'LEN(TEXT) > 1000 .OR. EMPTY(CHAPTER)',
     lambda i, r: len(r['TEXT'] or '') > 1000 or r['CHAPTER'] == 0),
    ('austen/AUSTEN.DBF', 'DELETED()', lambda i, r: False),
    ('fortunes/FORTUNE.DBF', 'TOPIC = 5', lambda i, r: r['TOPIC'] == 5),
    ('fortunes/FORTUNE.DBF', "SOURCE = 'Mark'", lambda i, r: starts(r['SOURCE'], 'Mark')),
    ('fortunes/FORTUNE.DBF', "SOURCE == 'Mark Twain'", lambda i, r: False),
    ('fortunes/FORTUNE.DBF', "TRIM(SOURCE) == 'Mark Twain'",
     lambda i, r: (r['SOURCE'] or '').rstrip(' ') == 'Mark Twain'),
    ('fortunes/FORTUNE.DBF', "NLINES >= 10 .OR. .NOT. 'the' $ TEXT",
     lambda i, r: r['NLINES'] >= 10 or 'the' not in (r['TEXT'] or '')),
    ('xbase/DB3MEMO.DBF', 'YEAR(BORN) = 1989', lambda i, r: r['BORN'] and r['BORN'].year == 1989),
    ('xbase/DB3MEMO.DBF', 'OK', lambda i, r: r['OK'] is True),
    # An empty date is smaller than every date in xBase comparisons.
    ('xbase/DB3MEMO.DBF', "BORN < CTOD('01/01/90')",
     lambda i, r: r['BORN'] is None or r['BORN'] < datetime.date(1990, 1, 1)),
    ('xbase/DB3MEMO.DBF', "EMPTY(BORN)", lambda i, r: r['BORN'] is None),
    ('xbase/VFP.DBF', 'ID < 0', lambda i, r: r['ID'] < 0),
    ('xbase/VFP.DBF', 'AMOUNT > 3', lambda i, r: r['AMOUNT'] is not None and r['AMOUNT'] > 3),
    ('xbase/VFP.DBF', "'memo' $ NOTE", lambda i, r: 'memo' in (r['NOTE'] or '')),
]

def deleted_flags(path):
    # The deleted flag of every record in file order, from the header's lengths.
    data = open(path, 'rb').read()
    count = int.from_bytes(data[4:8], 'little')
    header = int.from_bytes(data[8:10], 'little')
    length = int.from_bytes(data[10:12], 'little')
    return [data[header + k * length:header + k * length + 1] == b'*' for k in range(count)]

def main():
    with open('filter_counts.tsv', 'w', newline='\n') as out:
        for path, expression, keep in CASES:
            live = iter(rows('../' + path))
            count = 0
            for recno, deleted in enumerate(deleted_flags('../' + path), start=1):
                if deleted:
                    continue
                if keep(recno, next(live)):
                    count += 1
            out.write('%s\t%s\t%d\n' % (path, expression, count))

if __name__ == '__main__':
    main()
