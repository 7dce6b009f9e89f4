#!/usr/bin/python3
"""Judges damaged identifiers with python-stdnum, the outside oracle of the check-digit mutators.

Reads a file of lines "scheme<TAB>value" (scheme one of pesel, nip, regon, iban, ean, isbn,
imei, card, aba) and prints one line per input line: "1" when stdnum calls the value valid,
else "0". A damage that promises a rejection must only ever be answered "0".
"""

import sys

from stdnum import ean, iban, imei, isbn, luhn
from stdnum.pl import nip, pesel, regon
from stdnum.us import rtn

SCHEMES = {
    "pesel": pesel,
    "nip": nip,
    "regon": regon,
    "iban": iban,
    "ean": ean,
    "isbn": isbn,
    "imei": imei,
    "card": luhn,
    "aba": rtn,
}


def main():
    out = []
    with open(sys.argv[1], encoding="utf-8", newline="\n") as given:
        for line in given:
            scheme, value = line.rstrip("\n").split("\t", 1)
            out.append("1" if SCHEMES[scheme].is_valid(value) else "0")
    sys.stdout.write("".join(v + "\n" for v in out))


if __name__ == "__main__":
    main()
