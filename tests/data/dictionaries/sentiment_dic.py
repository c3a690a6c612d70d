#!/usr/bin/python3
"""Writes SENTIMENT.dic, the LIWC-style ".dic" form of SENTIMENT.CAT, for the test that counts
the fortune corpus with a dictionary imported from ".dic" and with its ".CAT" original.

Written independently of the program's own writer, in the style such files usually have: lower
case, categories numbered in the header, one line per word with all its categories, words in
alphabetical order, LF line ends. Run by hand from this folder: ./sentiment_dic.py
"""

categories = []          # names in file order
words = {}               # word -> category numbers
with open("SENTIMENT.CAT", encoding="cp1252", newline="") as f:
    for line in f.read().split("\r\n"):
        if not line:
            continue
        if not line.startswith("\t"):
            categories.append(line)
            continue
        word = line.strip().split(" (")[0]
        words.setdefault(word, []).append(len(categories))

with open("SENTIMENT.dic", "w", encoding="utf-8", newline="\n") as out:
    out.write("%\n")
    for number, name in enumerate(categories, 1):
        out.write(f"{number}\t{name.lower()}\n")
    out.write("%\n")
    for word in sorted(words, key=str.lower):
        out.write(word.lower() + "".join(f"\t{n}" for n in words[word]) + "\n")
