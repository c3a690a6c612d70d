#!/usr/bin/env python3
"""One page of the manual: Markdown to a whole HTML page.

    render.py CMARK IN.md OUT.html

CommonMark (cmark) has no tables, so pipe tables ("| a | b |" over "|---|---|") are turned into
HTML tables here first, their cells' code spans, emphasis and links included; cmark converts the
rest. Links to other pages ("crosstab.md") become links to their HTML ("crosstab.html"), and
pictures fit the help window's page width. The first heading is the page's title.
"""
import html
import re
import subprocess
import sys


def inline(text):
    """The inline Markdown of a table cell: code spans, links, bold; the rest escaped."""
    out = []
    for i, part in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("<code>" + html.escape(part[1:-1], quote=False) + "</code>")
            continue
        part = part.replace("\\|", "|")
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
        part = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", r'<a href="\2">\1</a>', part)
        out.append(part)
    return "".join(out)


def cells(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|") and not line.endswith("\\|"):
        line = line[:-1]
    return [c.strip() for c in re.split(r"(?<!\\)\|", line)]


def tables(markdown):
    lines = markdown.split("\n")
    out, i, fence = [], 0, False
    separator = re.compile(r"^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$")
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("```"):
            fence = not fence
        if (not fence and line.lstrip().startswith("|") and i + 1 < len(lines)
                and separator.match(lines[i + 1])):
            head = cells(line)
            # The help window sizes columns by their shortest content, so the shares are given:
            # the first column a quarter, the rest alike.
            widths = [100] if len(head) == 1 else [25] + [75 // (len(head) - 1)] * (len(head) - 1)
            rows = ['<table width="100%" border="1" cellspacing="0" cellpadding="3">',
                    "<tr>" + "".join('<th width="%d%%">%s</th>' % (w, inline(c))
                                     for w, c in zip(widths, head)) + "</tr>"]
            i += 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                rows.append("<tr>" + "".join("<td>%s</td>" % inline(c) for c in cells(lines[i])) + "</tr>")
                i += 1
            rows.append("</table>")
            out.extend(["", "".join(rows), ""])
            continue
        out.append(line)
        i += 1
    return "\n".join(out)


def main():
    cmark, source, target = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        markdown = f.read()
    body = subprocess.run([cmark, "--unsafe", "--to", "html"], input=tables(markdown),
                          capture_output=True, text=True, check=True).stdout
    body = re.sub(r'href="([^":]+)\.md"', r'href="\1.html"', body)
    body = body.replace("<img ", '<img width="640" ')
    # The help window would show the last line break of a code block as an empty line.
    body = body.replace("\n</code></pre>", "</code></pre>")
    title = next((l[2:].strip() for l in markdown.split("\n") if l.startswith("# ")), "Kelvanor")
    page = f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Kelvanor - {html.escape(title)}</title>
<style>
body {{ font-family: sans-serif; max-width: 52em; margin: 1em auto; line-height: 1.4; }}
code, pre {{ font-family: monospace; }}
pre {{ background: #f4f4f4; padding: 0.5em; }}
table {{ border-collapse: collapse; border-color: #bbb; margin: 0.5em 0; }}
th, td {{ vertical-align: top; }}
th {{ background: #e8e8e8; text-align: left; }}
</style>
</head>
<body>
{body}</body>
</html>
"""
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
