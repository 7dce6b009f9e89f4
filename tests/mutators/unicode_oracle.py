#!/usr/bin/python3
"""Judges text with Python's unicodedata, the outside oracle of the Unicode mutators' tests.

Reads a file of lines "ask<TAB>code points", the code points in hexadecimal separated by
spaces, and prints one line per input line:
- for "nfd": the NFD form's code points the same way, then a tab, "1" or "0" for whether the
  text is already in NFD, a tab, and "1" or "0" for whether it is already in NFC;
- for "category": the general category of the one code point given, such as "Lu" or "Cn".
"""

import sys
import unicodedata


def text_of(points):
    return "".join(chr(int(p, 16)) for p in points.split())


def points_of(text):
    return " ".join("%x" % ord(c) for c in text)


def judged(ask, text):
    if ask == "nfd":
        return "%s\t%d\t%d" % (
            points_of(unicodedata.normalize("NFD", text)),
            unicodedata.is_normalized("NFD", text),
            unicodedata.is_normalized("NFC", text),
        )
    if ask == "category":
        return unicodedata.category(text)
    raise SystemExit("unknown question " + ask)


def main():
    with open(sys.argv[1], encoding="ascii", newline="\n") as given:
        for line in given:
            ask, points = line.rstrip("\n").split("\t", 1)
            print(judged(ask, text_of(points)))


if __name__ == "__main__":
    main()
