#!/usr/bin/python3
# Expected keyword-in-context report sections, written out from the formatting rules by hand:
# " " + record number centred in max(6, longest record number); the before text's last 35
# characters right-justified in 35; the keyword centred in its column's widest text + 2; the
# after text left-justified in 35 (first 35 kept); " " + each further trimmed cell centred in its
# column's widest text. CR LF in a cell becomes " \xb6 ", a lone CR or LF a blank.
import sys

# Run by hand: /usr/bin/python3 kwic_section.py > kwic_section.expected


def centre(t, n):
    if len(t) >= n:
        s = (len(t) - n) // 2
        return t[s:s + n]
    left = (n - len(t)) // 2
    return " " * left + t + " " * (n - len(t) - left)


def rj(t, n):
    return t[:n] if len(t) >= n else " " * (n - len(t)) + t


def lj(t, n):
    return t[:n] if len(t) >= n else t + " " * (n - len(t))


def one_line(t):
    return t.replace("\r\n", " \xb6 ").replace("\r", " ").replace("\n", " ")


def section(title, header, rows, upper=True):
    # rows: (record, before, keyword, after, [further...]); header: further column names
    recs = [str(r[0]) for r in rows]
    kws = [(r[2].upper() if upper else r[2]) for r in rows]
    w0 = max([6] + [len(x) for x in recs])
    w2 = max([len("KEYWORD")] + [len(k) for k in kws])
    nf = len(header)
    wf = [max([len(header[i].strip())] + [len(one_line(r[4][i]).strip()) for r in rows])
          for i in range(nf)]
    out = ["", title, ""]

    def line(rec, before, kw, after, further):
        before = one_line(before)
        before = before[-35:] if len(before) > 35 else before
        s = " " + centre(rec, w0) + rj(before, 35) + centre(kw, w2 + 2) + lj(one_line(after), 35)
        for i in range(nf):
            s += " " + centre(one_line(further[i]).strip(), wf[i])
        return s

    out.append(line("RECORDNO", "", "KEYWORD", "", header))
    out.append("")
    if not rows:
        out.append(line("", "", "", "", [""] * nf))
    for r, kw in zip(rows, kws):
        out.append(line(str(r[0]), r[1], kw, r[3], r[4]))
    return out


cases = {}
long_text_before = "aaaa bbbb cccc dddd eeee ffff gggg hhhh"
long_text_after = "iiii jjjj kkkk llll mmmm nnnn oooo pppp"
rows = [
    (1234567, long_text_before, "key", long_text_after, ["Female", "TEXT1"]),
    (12, "x\n", "Key", "y \xb6 z", ["Male", "TEXT2"]),
]
cases["long"] = section("Key-Word-in-context for KEY sorted by Record number",
                        ["SEX", "VARIABLE"], rows)
cases["long_case"] = section("Key-Word-in-context for key sorted by Record number",
                             ["SEX", "VARIABLE"], rows, upper=False)
cases["sentence"] = section("Key-Word-in-context for KEY sorted by Record number", [],
                            [(3, "Alpha", "key", "beta\r\ngamma.", [])])
cases["empty"] = section("Key-Word-in-context for NOTHING sorted by Record number",
                         ["SEX"], [])
out = sys.stdout.buffer
for name, lines in cases.items():
    out.write(("== " + name + "\n").encode("cp1252"))
    for l in lines:
        out.write(l.encode("cp1252") + b"\n")
