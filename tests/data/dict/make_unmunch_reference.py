#!/usr/bin/python3
"""Writes the reference lists of Debian's en_US word forms for the WordsWithPrefix test, made with
Hunspell's own `unmunch` (Debian package hunspell-tools) rather than with the program's code.

Run by hand when the prefixes or the dictionary change:

    tests/data/dict/make_unmunch_reference.py [DIC AFF] > tests/data/dict/en_US_prefixes.txt

The program lists no form of a stem flagged NOSUGGEST, ONLYINCOMPOUND, FORBIDDENWORD or
NEEDAFFIX, while unmunch expands every stem. So unmunch is run twice: once on the whole .dic and
once on the flagged stems alone; the reference is the first list less the forms of the second.
(A run on the unflagged stems alone must give the same set; the script checks it.) The program
works in code page 1252, so forms that code page 1252 cannot hold are left out as well (none: en_US is
ASCII). Counts go to standard error.

Output (UTF-8): a header of "# " lines with the sha256 of the two files, then for each prefix a
line "[prefix] count" followed by its forms, one a line, in byte order. Forms are matched against
the prefix without regard to case."""
import hashlib
import os
import subprocess
import sys
import tempfile

PREFIXES = [
    "q",                  # one letter
    "zo",                 # two letters, short list
    "tri",                # try -> tried, tries: a suffix rule strips the y the prefix runs into
    "happi",              # happy -> happier, happiest, happily, happiness
    "comput",             # compute -> computing: the e is stripped
    "walke",              # walk -> walked, walker: the suffix carries on past the stem's end
    "un",                 # prefix rule U, plus every stem beginning with "un"
    "rea",                # prefix rule A on stems beginning with "a" (reapply), and "rea..." stems
    "reappli",            # prefix rule and a suffix that strips: reapplied, reapplies
    "o'",                 # an apostrophe
    "MCD",                # upper case given, mixed case found: McDonald, McDowell
    "internationaliz",    # a long prefix
    "xyzzy",              # nothing
]

FLAG_KEYWORDS = ("NOSUGGEST", "ONLYINCOMPOUND", "FORBIDDENWORD", "NEEDAFFIX")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def unmunch(stem_lines, aff, folder, name):
    dic = os.path.join(folder, name)
    with open(dic, "wb") as f:
        f.write(b"%d\n" % len(stem_lines))
        f.writelines(line + b"\n" for line in stem_lines)
    out = subprocess.run(["unmunch", dic, aff], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    return set(out.decode("utf-8").split())


def main():
    dic, aff = (sys.argv[1], sys.argv[2]) if len(sys.argv) == 3 else (
        "/usr/share/hunspell/en_US.dic", "/usr/share/hunspell/en_US.aff")
    aff_lines = open(aff, "rb").read().decode("utf-8").splitlines()
    flags = set()
    for line in aff_lines:
        fields = line.split()
        if fields and fields[0] in ("FLAG", "AF"):
            sys.exit("only one-character flags without aliases are handled (en_US's kind)")
        if len(fields) >= 2 and fields[0] in FLAG_KEYWORDS:
            flags.update(fields[1])

    stems = open(dic, "rb").read().splitlines()[1:]
    flagged, unflagged = [], []
    for line in stems:
        text = line.decode("utf-8")
        stem_flags = text.split("/", 1)[1].split()[0] if "/" in text else ""
        (flagged if flags & set(stem_flags) else unflagged).append(line)

    with tempfile.TemporaryDirectory() as folder:
        everything = unmunch(stems, aff, folder, "all.dic")
        flagged_forms = unmunch(flagged, aff, folder, "flagged.dic")
        unflagged_forms = unmunch(unflagged, aff, folder, "unflagged.dic")
    reference = everything - flagged_forms
    if reference != unflagged_forms:
        sys.exit("the forms of flagged stems overlap those of other stems: %s"
                 % sorted(unflagged_forms & flagged_forms))

    def cp1252(word):
        try:
            word.encode("cp1252")
            return True
        except UnicodeEncodeError:
            return False

    outside = {w for w in reference if not cp1252(w)}
    reference -= outside
    print("unmunch: %d forms; %d flagged stems give %d forms; %d forms outside code page 1252; "
          "%d in the reference" % (len(everything), len(flagged), len(flagged_forms),
                                   len(outside), len(reference)), file=sys.stderr)

    out = sys.stdout
    out.write("# unmunch reference of WordsWithPrefix, made by make_unmunch_reference.py\n")
    out.write("# %s  %s\n" % (sha256(dic), os.path.basename(dic)))
    out.write("# %s  %s\n" % (sha256(aff), os.path.basename(aff)))
    for prefix in PREFIXES:
        words = sorted((w for w in reference if w.lower().startswith(prefix.lower())),
                       key=lambda w: w.encode("utf-8"))
        print("%-16s %6d" % (prefix, len(words)), file=sys.stderr)
        out.write("[%s] %d\n" % (prefix, len(words)))
        out.writelines(w + "\n" for w in words)


if __name__ == "__main__":
    main()
