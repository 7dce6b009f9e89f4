#!/usr/bin/python3
"""The outside judge of the international identifier schemes.

Reads lines "mode<TAB>scheme<TAB>value" on standard input and writes one line per input line:
"1" or "0".
  judge  whether python-stdnum (or, where stdnum has no module, the check written out below
         from the published rule) accepts the value;
  gen    whether a generated value is accepted AND lies in the block the scheme draws from
         (never-issued, unallocated or test numbers).
With the argument "pin" it instead reads "scheme<TAB>seed<TAB>entity<TAB>row<TAB>field<TAB>
purpose[<TAB>country]" lines and writes the value the scheme must generate there, worked out
from the seed's SHA-256 draws here, apart from the C++ code.
"""

import hashlib
import re
import sys
import uuid

from stdnum import bic, ean, iban, imei, isbn, luhn

VIN_ALPHABET = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ"
VIN_YEARS = "123456789ABCDEFGHJKLMNPRSTVWXY"
# The transliteration of ISO 3779 as printed in 49 CFR 565.
VIN_VALUES = dict(zip("ABCDEFGH", range(1, 9)))
VIN_VALUES.update(dict(zip("JKLMN", range(1, 6))))
VIN_VALUES.update({"P": 7, "R": 9})
VIN_VALUES.update(dict(zip("STUVWXYZ", range(2, 10))))
VIN_VALUES.update({str(d): d for d in range(10)})
VIN_WEIGHTS = [8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2]

CARDS = ["4242424242424242", "4111111111111111", "5555555555554444", "378282246310005",
         "371449635398431", "6011111111111117", "3530111333300000", "6243030000000001"]

UUID_FORM = re.compile(r"^[0-9a-fA-F]{8}-(?:[0-9a-fA-F]{4}-){3}[0-9a-fA-F]{12}$")


def vin_check(v):
    total = sum(VIN_VALUES[c] * w for c, w in zip(v, VIN_WEIGHTS))
    r = total % 11
    return "X" if r == 10 else str(r)


def vin_valid(v):
    return re.fullmatch(r"[0-9A-HJ-NPR-Z]{17}", v) is not None and v[8] == vin_check(v)


def settlement_closes(v):
    digits = v.replace(" ", "")[4:12]
    return sum(int(d) * w for d, w in zip(digits, [3, 9, 7, 1, 3, 9, 7, 1])) % 10 == 0


def uuid_valid(v):
    if not UUID_FORM.match(v):
        return False
    u = uuid.UUID(v)
    if u.int == 0 or u.int == (1 << 128) - 1:
        return True
    return u.variant == uuid.RFC_4122 and 1 <= int(v[14], 16) <= 8


def judge(scheme, v):
    if scheme == "ean":
        return len(v) == 13 and ean.is_valid(v) and ean.compact(v) == v
    if scheme == "isbn":
        return len(v) == 13 and isbn.is_valid(v) and isbn.compact(v) == v
    if scheme == "imei":
        return len(v) == 15 and imei.is_valid(v) and imei.compact(v) == v
    if scheme == "vin":
        return vin_valid(v)
    if scheme == "iban":
        return iban.is_valid(v)
    if scheme == "bic":
        return bic.is_valid(v) and bic.compact(v) == v
    if scheme == "card":
        return v.isascii() and v.isdigit() and luhn.is_valid(v)
    if scheme == "uuid":
        return uuid_valid(v)
    raise SystemExit("unknown scheme " + scheme)


def in_block(scheme, v):
    if scheme == "ean":
        return v.startswith("952")
    if scheme == "isbn":
        # stdnum's range data knows no registration group there: the block is unallocated.
        return v[:5] in ("97867", "97868", "97869") and isbn.split(v)[1] == "" and ean.is_valid(v)
    if scheme == "imei":
        return v.startswith("00")
    if scheme == "vin":
        return v[9] in VIN_YEARS and v[12:].isdigit()
    if scheme == "iban":
        return len(v) == 28 and v.startswith("PL") and settlement_closes(v)
    if scheme == "bic":
        return v[7] == "0" and (len(v) == 8 or v[8:] == "XXX")
    if scheme == "card":
        return v in CARDS
    if scheme == "uuid":
        u = uuid.UUID(v)
        return v == v.lower() and u.version == 4 and u.variant == uuid.RFC_4122
    raise SystemExit("unknown scheme " + scheme)


def framed(text):
    b = text.encode()
    return len(b).to_bytes(8, "big") + b


def digest(seed, entity, row, field, purpose, rnd=0):
    message = (framed(seed) + framed(entity) + row.to_bytes(8, "big", signed=True) +
               framed(field) + framed(purpose) + rnd.to_bytes(4, "big"))
    return hashlib.sha256(message).digest()


def intn(at, purpose, bound):
    threshold = (2**64 - bound) % bound
    rnd = 0
    while True:
        v = int.from_bytes(digest(*at[:4], purpose, rnd)[:8], "big")
        if v >= threshold:
            return v % bound
        rnd += 1


def gs1(body):
    return str((10 - sum(int(d) * (1 if i % 2 == 0 else 3) for i, d in enumerate(body)) % 10) % 10)


def base(n, alphabet, width):
    out = ""
    for _ in range(width):
        out = alphabet[n % len(alphabet)] + out
        n //= len(alphabet)
    return out


def pin(scheme, seed, entity, row, field, purpose, country=""):
    at = (seed, entity, row, field)

    def draw(suffix, bound):
        return intn(at, purpose + suffix, bound)

    if scheme == "ean":
        body = "952" + str(draw(":ean-body", 10**9)).zfill(9)
        return body + gs1(body)
    if scheme == "isbn":
        n = draw(":isbn-body", 29900000)
        body = "978" + str(6700000 + n // 100) + str(n % 100).zfill(2)
        return body + gs1(body)
    if scheme == "imei":
        body = "00" + str(draw(":imei-body", 10**12)).zfill(12)
        return body + luhn.calc_check_digit(body)
    if scheme == "vin":
        v = (base(draw(":vin-front", 33**8), VIN_ALPHABET, 8) + "0" +
             VIN_YEARS[draw(":vin-year", 30)] + base(draw(":vin-middle", 33**2), VIN_ALPHABET, 2) +
             str(draw(":vin-tail", 100000)).zfill(5))
        return v[:8] + vin_check(v) + v[9:]
    if scheme == "iban":
        seven = str(draw(":iban-settlement", 10**7)).zfill(7)
        s = sum(int(d) * w for d, w in zip(seven, [3, 9, 7, 1, 3, 9, 7]))
        national = seven + str((10 - s % 10) % 10) + str(draw(":iban-account", 10**16)).zfill(16)
        return "PL" + iban.calc_check_digits("PL00" + national) + national
    if scheme == "bic":
        return (base(draw(":bic-party", 26**4), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4) + country +
                chr(ord("A") + draw(":bic-location", 26)) + "0" +
                ("XXX" if draw(":bic-form", 2) == 1 else ""))
    if scheme == "card":
        return CARDS[intn(at, purpose, 8)]
    if scheme == "uuid":
        b = bytearray(digest(seed, entity, row, field, purpose + ":uuid")[:16])
        b[6] = (b[6] & 0x0F) | 0x40
        b[8] = (b[8] & 0x3F) | 0x80
        return str(uuid.UUID(bytes=bytes(b)))
    raise SystemExit("unknown scheme " + scheme)


def main():
    out = []
    if sys.argv[1:] == ["pin"]:
        for line in sys.stdin.read().splitlines():
            f = line.split("\t")
            out.append(pin(f[0], f[1], f[2], int(f[3]), f[4], f[5], *f[6:]))
    else:
        for line in sys.stdin.buffer.read().decode("utf-8", "surrogateescape").splitlines():
            mode, scheme, value = line.split("\t", 2)
            ok = judge(scheme, value)
            if mode == "gen":
                ok = ok and in_block(scheme, value)
            out.append("1" if ok else "0")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
