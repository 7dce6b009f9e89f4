#!/usr/bin/python3
"""Judges the values schema inference took a column by with python-stdnum, its outside oracle.

Reads a file of lines "module<TAB>value", the module one of stdnum's (pl.pesel, pl.nip,
pl.regon, iban, isbn, ean, imei), and prints one line per input line: "1" when that module
calls the value valid, else "0".
"""

import importlib
import sys


def main():
    modules = {}
    with open(sys.argv[1], encoding="utf-8", newline="\n") as given:
        for line in given:
            name, value = line.rstrip("\n").split("\t", 1)
            if name not in modules:
                modules[name] = importlib.import_module("stdnum." + name)
            print("1" if modules[name].is_valid(value) else "0")


if __name__ == "__main__":
    main()
