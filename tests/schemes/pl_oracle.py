#!/usr/bin/python3
"""Judges Polish identifiers with python-stdnum, the outside oracle of the pl schemes' tests.

Reads a file of lines "scheme<TAB>value" (scheme one of pesel, nip, regon) and prints one line
per input line: "1" when stdnum calls the value valid, else "0"; for a valid PESEL the line
goes on with the birth date stdnum reads (YYYY-MM-DD) and the gender (M or F).
"""

import sys

from stdnum.pl import nip, pesel, regon

SCHEMES = {"pesel": pesel, "nip": nip, "regon": regon}


def judged(scheme, value):
    module = SCHEMES[scheme]
    if not module.is_valid(value):
        return "0"
    if scheme == "pesel":
        return "1\t%s\t%s" % (pesel.get_birth_date(value).isoformat(), pesel.get_gender(value))
    return "1"


def main():
    with open(sys.argv[1], encoding="utf-8", newline="\n") as given:
        for line in given:
            scheme, value = line.rstrip("\n").split("\t", 1)
            print(judged(scheme, value))


if __name__ == "__main__":
    main()
