#!/usr/bin/env python3
"""Prints every record of an xBase table as read by an independent reader, one line per record:
"*" for a deleted record or " ", then the field values separated by TAB. Values: text with
CR, LF, TAB and backslash escaped; numbers in %.15g form; dates YYYYMMDD; date-times
"YYYYMMDD HH:MM:SS"; logicals T/F; empty or null values as nothing.
Usage: read_table.py dbfread|dbf TABLE"""
import datetime
import decimal
import sys


def show(v):
    if v is None:
        return ''
    if isinstance(v, bool):
        return 'T' if v else 'F'
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y%m%d %H:%M:%S')
    if isinstance(v, datetime.date):
        return v.strftime('%Y%m%d')
    if isinstance(v, (int, float, decimal.Decimal)):
        return '%.15g' % float(v)
    if isinstance(v, bytes):
        v = v.decode('cp1252', errors='replace')
    v = str(v).rstrip(' ')
    return (v.replace('\\', '\\\\').replace('\r', '\\r').replace('\n', '\\n')
            .replace('\t', '\\t').encode('cp1252', errors='replace').decode('latin-1'))


def main():
    reader, path = sys.argv[1], sys.argv[2]
    out = []
    if reader == 'dbfread':
        import dbfread
        import dbfread.exceptions
        try:
            table = dbfread.DBF(path, encoding='cp1252', load=False, char_decode_errors='strict')
        except dbfread.exceptions.MissingMemoFile:
            # dbfread takes every B field for a memo; in Visual FoxPro it is a double, and a
            # table whose only such fields are doubles has no memo file.
            table = dbfread.DBF(path, encoding='cp1252', load=False, char_decode_errors='strict',
                                ignore_missing_memofile=True)
            if any(f.type in 'MGP' for f in table.fields):
                raise
        for deleted, records in ((False, table.records), (True, table.deleted)):
            for rec in records:
                values = [show(v) for k, v in rec.items() if k != '_NullFlags']
                out.append(('*' if deleted else ' ') + '\t'.join(values))
    else:
        import dbf
        table = dbf.Table(path, codepage='cp1252')
        table.open(dbf.READ_ONLY)
        try:
            for rec in table:
                values = [show(rec[name]) for name in table.field_names]
                out.append(('*' if dbf.is_deleted(rec) else ' ') + '\t'.join(values))
        finally:
            table.close()
    sys.stdout.buffer.write(('\n'.join(sorted(out)) + '\n').encode('latin-1'))


if __name__ == '__main__':
    main()
