#!/usr/bin/python3
"""The pinned values of the list-backed generators and of gender, recomputed apart from C++.

Run with /usr/bin/python3 (standard library only):

  registry_reference.py TEST_SOURCE WORDLISTS

TEST_SOURCE holds the table between "// reference:begin" and "// reference:end", rows of
{locale, seed, entity, row, field, purpose, agrees, generator, expected}; WORDLISTS is the
folder of the built-in word lists. Every row of gender, currency, card, city, region,
first_name and last_name (the last outside Polish locales) is recomputed here from the
definition of a draw and the list files read afresh; the rows of other generators are
passed over. The values of the identifier generators are judged by python3-stdnum, and a
PESEL with an agreed birth date and gender must encode both. Exits 1 naming every row that
differs, or when no row was checked.
"""

import hashlib
import re
import sys
from pathlib import Path

CURRENCIES = """AED AFN ALL AMD AOA ARS AUD AWG AZN BAM BBD BDT BHD BIF BMD BND BOB BRL BSD BTN BWP
BYN BZD CAD CDF CHF CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP GEL
GHS GIP GMD GNF GTQ GYD HKD HNL HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW
KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MYR MZN
NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK
SGD SHP SLE SOS SRD SSP STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USD UYU UZS
VED VES VND VUV WST XAF XCD XCG XOF XPF YER ZAR ZMW ZWG""".split()

# The published test card numbers, in the order the card scheme lists them.
CARDS = ["4242424242424242", "4111111111111111", "5555555555554444", "378282246310005",
         "371449635398431", "6011111111111117", "3530111333300000", "6243030000000001"]

FEMALE = {"2", "f", "female", "k", "kobieta", "woman"}
MALE = {"1", "m", "male", "man", "mezczyzna", "m\u0119\u017cczyzna"}


def framed(text: bytes) -> bytes:
    return len(text).to_bytes(8, "big") + text


def int_n(seed, entity, row, field, purpose, bound):
    threshold = 2**64 % bound
    rnd = 0
    while True:
        message = (framed(seed.encode()) + framed(entity.encode()) + (row % 2**64).to_bytes(8, "big")
                   + framed(field.encode()) + framed(purpose.encode()) + rnd.to_bytes(4, "big"))
        v = int.from_bytes(hashlib.sha256(message).digest()[:8], "big")
        if v >= threshold:
            return v % bound
        rnd += 1


class Lists:
    def __init__(self, root: Path):
        self.root = root

    def load(self, locale, name):
        text = (self.root / locale / (name + ".txt")).read_text(encoding="utf-8")
        lines = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
        return [line for line in lines if line and not line.startswith("#")]

    def postal(self):
        return [line.split("|") for line in self.load("en-US", "postal-places")]


def gender_of(agreed):
    if "gender" not in agreed:
        return None
    spelled = agreed["gender"].strip().lower()
    if spelled in FEMALE:
        return "female"
    if spelled in MALE:
        return "male"
    return None


def entries(lists, locale, generator, agreed):
    """The list a generator picks from, or None when this script does not recompute it."""
    if generator == "currency":
        return CURRENCIES
    if generator == "card":
        return CARDS
    if generator == "city":
        if locale == "en-US":
            return [place for _, place, _ in lists.postal()]
        return lists.load(locale, "cities")
    if generator == "region":
        if locale != "en-US":
            return lists.load(locale, "regions")
        lines = lists.postal()
        of = [state for _, place, state in lines if place == agreed.get("city")]
        return of or [state for _, _, state in lines]
    if generator == "first_name":
        gender = gender_of(agreed)
        if gender:
            return lists.load(locale, "first-names-" + gender)
        return lists.load(locale, "first-names-female") + lists.load(locale, "first-names-male")
    if generator == "last_name" and not locale.startswith("pl"):
        return lists.load(locale, "last-names")
    return None


def judged(generator, value, agreed):
    """None when stdnum has no module for the generator; else whether the value passes."""
    from stdnum import bic, ean, iban, imei, isbn, luhn
    from stdnum.pl import nip, pesel, regon
    from stdnum.us import rtn
    checks = {"pesel": pesel.is_valid, "nip": nip.is_valid, "regon": regon.is_valid,
              "iban": iban.is_valid, "ean": ean.is_valid, "isbn": isbn.is_valid,
              "imei": imei.is_valid, "aba": rtn.is_valid, "bic": bic.is_valid, "card": luhn.is_valid}
    if generator not in checks:
        return None
    if not checks[generator](value):
        return False
    if generator == "pesel" and "birth_date" in agreed:
        if pesel.get_birth_date(value).isoformat() != agreed["birth_date"]:
            return False
    if generator == "pesel" and gender_of(agreed):
        return pesel.get_gender(value) == gender_of(agreed)[0].upper()
    return True


ROW = re.compile(r'\{"([^"]*)", "([^"]*)", "([^"]*)", (-?\d+), "([^"]*)", "([^"]*)", '
                 r'"([^"]*)", "([^"]*)", "([^"]*)"\},')


def main():
    source, root = Path(sys.argv[1]), Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    table = text[text.index("// reference:begin"):text.index("// reference:end")]
    lists = Lists(root)
    checked, wrong = 0, []
    for match in ROW.finditer(table):
        locale, seed, entity, row, field, purpose, agrees, generator, expected = match.groups()
        agreed = dict(pair.split("=", 1) for pair in agrees.split(";") if pair)
        row = int(row)
        verdict = judged(generator, expected, agreed)
        if verdict is not None:
            checked += 1
            if not verdict:
                wrong.append(f"{generator} {locale} {seed!r} row {row}: stdnum refuses {expected!r}")
        if generator == "gender":
            drawn = int_n(seed, entity, row, field, purpose, 2)
            words = ["kobieta", "m\u0119\u017cczyzna"] if locale.startswith("pl") else ["female", "male"]
            value = words[drawn]
        else:
            listed = entries(lists, locale, generator, agreed)
            if listed is None:
                continue
            value = listed[int_n(seed, entity, row, field, purpose, len(listed))]
        checked += 1
        if value != expected:
            wrong.append(f"{generator} {locale} {seed!r} row {row}: pinned {expected!r}, reference {value!r}")
    for line in wrong:
        print(line)
    print(f"{checked} rows recomputed or judged, {len(wrong)} differ")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
