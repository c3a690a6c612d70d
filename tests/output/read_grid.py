#!/usr/bin/env python3
"""Reads an exported grid with Python's own parsers and prints one line per row, cells joined by
" | " with backslash, "|", CR and LF escaped. Usage: read_grid.py csv|html FILE"""
import csv
import html.parser
import sys


def esc(cell):
    return (cell.replace('\\', '\\\\').replace('|', '\\|').replace('\r', '\\r')
            .replace('\n', '\\n'))


class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.title, self.in_title = [], None, '', False

    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.rows.append([])
        elif tag in ('td', 'th'):
            self.cell = ''
        elif tag == 'title':
            self.in_title = True

    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == 'title':
            self.in_title = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.in_title:
            self.title += data


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, encoding='cp1252', newline='') as f:
        if kind == 'csv':
            rows = list(csv.reader(f))
        else:
            parser = Table()
            parser.feed(f.read())
            rows = parser.rows
            print('title: ' + parser.title)
    for row in rows:
        print(' | '.join(esc(c) for c in row))


if __name__ == '__main__':
    main()
