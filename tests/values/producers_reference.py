#!/usr/bin/python3
"""The pinned draws of the value producers, recomputed apart from the C++ code.

Run with /usr/bin/python3 (standard library only):

  producers_reference.py FOLDER          check the tables of the tests in FOLDER: the pinned
                                         draws of composed_test.cpp ("// reference:begin" to
                                         "// reference:end"), the date outcomes of
                                         typed_test.cpp ("dates"), the plain names of
                                         composed_test.cpp ("names"), its e-mail addresses
                                         ("emails") and the positions of the birth-date
                                         domain in domains_test.cpp ("births")
  producers_reference.py --print         print that table afresh as C++ rows

Each row is {kind, setting, seed, entity, row, field, purpose, max_length (-1 for none),
min_value, max_value, expected}. The draw, the calendar, the password shuffle, the pattern
walk and the UUID layout are written out again here from their definitions, so the C++
arithmetic is checked against plain Python integers and the datetime module.
"""

import datetime
import hashlib
import re
import sys
import unicodedata


def framed(text: bytes) -> bytes:
    return len(text).to_bytes(8, "big") + text


def digest(seed, entity, row, field, purpose, rnd):
    message = (framed(seed) + framed(entity) + (row % 2**64).to_bytes(8, "big")
               + framed(field) + framed(purpose) + rnd.to_bytes(4, "big"))
    return hashlib.sha256(message).digest()


class At:
    def __init__(self, seed, entity, row, field, purpose):
        self.seed, self.entity, self.row, self.field, self.purpose = (
            seed.encode(), entity.encode(), row, field.encode(), purpose.encode())

    def int_n(self, suffix, bound):
        assert bound >= 1
        threshold = 2**64 % bound
        rnd = 0
        while True:
            d = digest(self.seed, self.entity, self.row, self.field,
                       self.purpose + suffix.encode(), rnd)
            v = int.from_bytes(d[:8], "big")
            if v >= threshold:
                return v % bound
            rnd += 1

    def bytes(self, suffix):
        return digest(self.seed, self.entity, self.row, self.field,
                      self.purpose + suffix.encode(), 0)


def birth_date(at, _setting, _limit, _lo, _hi):
    year = 1930 + at.int_n(":year", 78)
    month = at.int_n(":month", 12) + 1
    following = datetime.date(year + (month == 12), month % 12 + 1, 1)
    days = (following - datetime.date(year, month, 1)).days
    day = at.int_n(":day", days) + 1
    return datetime.date(year, month, day).isoformat()


CLASSES = ["abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789",
           "!#$%&*+-=?@^_"]
ALPHABET = "".join(CLASSES)


def password(at, _setting, limit, _lo, _hi):
    longest = limit if 0 <= limit < 16 else 16
    shortest = min(longest, 12)
    length = shortest + at.int_n(":length", longest - shortest + 1)
    chars = [CLASSES[i][at.int_n(f":class:{i}", len(CLASSES[i]))] for i in range(4)]
    chars += [ALPHABET[at.int_n(f":char:{i}", 75)] for i in range(4, length)]
    for i in range(length - 1, 0, -1):
        j = at.int_n(f":shuffle:{i}", i + 1)
        chars[i], chars[j] = chars[j], chars[i]
    if chars[0] in "=+-@":
        k = next(i for i in range(1, length) if chars[i] not in CLASSES[3])
        chars[0], chars[k] = chars[k], chars[0]
    return "".join(chars)


PATTERN = {"#": "0123456789", "?": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
           "*": "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}


def sku(at, setting, _limit, _lo, _hi):
    pattern = setting or "???-#####"
    return "".join(PATTERN[c][at.int_n(f":place:{p}", len(PATTERN[c]))] if c in PATTERN else c
                   for p, c in enumerate(pattern))


def read_units(text, places):
    negative = text.startswith("-")
    whole, _, fraction = text.lstrip("-").partition(".")
    value = int(whole + fraction + "0" * (places - len(fraction)))
    return -value if negative else value


def write(units, places):
    if places == 0:
        return str(units)
    sign = "-" if units < 0 else ""
    return f"{sign}{abs(units) // 100}.{abs(units) % 100:02d}"


def number(at, places, limit, lo, hi):
    digits = limit if 0 <= limit < 6 else 6
    if lo or hi:
        low = read_units(lo, places) if lo else 0
        high = read_units(hi, places) if hi else (10**digits - 1 if places == 0
                                                   else 10**max(digits - 3, 0) * 100 - 1)
        return write(low + at.int_n(":number", high - low + 1), places)
    if places == 0:
        return str(at.int_n(":number", 10**digits))
    whole = at.int_n(":number", 10**(digits - 3)) if digits - 3 >= 1 else 0
    return write(whole * 100 + at.int_n(":fraction", 100), 2)


def integer(at, _setting, limit, lo, hi):
    return number(at, 0, limit, lo, hi)


def decimal(at, _setting, limit, lo, hi):
    return number(at, 2, limit, lo, hi)


def uuid(at, _setting, _limit, _lo, _hi):
    b = bytearray(at.bytes(":uuid")[:16])
    b[6] = (b[6] & 0x0F) | 0x40
    b[8] = (b[8] & 0x3F) | 0x80
    h = b.hex()
    return f"{h[:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:]}"


KINDS = {"birth_date": birth_date, "password": password, "sku": sku, "integer": integer,
         "decimal": decimal, "uuid": uuid}

# The rows pinned: a spread of seeds and coordinates, limits that change the drawing, and a
# negative row (rows are signed on the wire).
ROWS = [
    ("birth_date", "", "0", "customer", 1, "born", "value", -1, "", ""),
    ("birth_date", "", "demo", "person", 12345, "dob", "value:key#3", -1, "", ""),
    ("birth_date", "", "zażółć", "", -7, "born", "", -1, "", ""),
    ("password", "", "0", "account", 1, "password", "value", -1, "", ""),
    ("password", "", "demo", "account", 99, "secret", "value", 4, "", ""),
    ("password", "", "demo", "account", 100, "secret", "value", 13, "", ""),
    ("password", "", "x", "", 0, "", "", -1, "", ""),
    ("sku", "", "0", "product", 1, "code", "value", -1, "", ""),
    ("sku", "PL-??-####", "demo", "product", 42, "code", "value", -1, "", ""),
    ("sku", "**#?", "demo", "product", -1, "code", "value", -1, "", ""),
    ("integer", "", "0", "order", 1, "quantity", "value", -1, "", ""),
    ("integer", "", "demo", "order", 7, "quantity", "value", 3, "", ""),
    ("integer", "", "demo", "order", 8, "quantity", "value", -1, "-50", "5"),
    ("integer", "", "demo", "order", 9, "quantity", "value", -1, "1000", ""),
    ("decimal", "", "0", "order", 1, "price", "value", -1, "", ""),
    ("decimal", "", "demo", "order", 2, "price", "value", 5, "", ""),
    ("decimal", "", "demo", "order", 3, "price", "value", -1, "-1.5", "2.25"),
    ("decimal", "", "demo", "order", 4, "price", "value", 4, "", ""),
    ("uuid", "", "0", "customer", 1, "id", "value", -1, "", ""),
    ("uuid", "", "demo", "customer", 2, "id", "value", -1, "", ""),
]


def literal(text):
    out = text.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
    return '"' + out + '"'


def compute(row):
    kind, setting, seed, entity, r, field, purpose, limit, lo, hi = row
    return KINDS[kind](At(seed, entity, r, field, purpose), setting, limit, lo, hi)


def print_table():
    for row in ROWS:
        kind, setting, seed, entity, r, field, purpose, limit, lo, hi = row
        texts = [literal(t) for t in (kind, setting, seed, entity)]
        print("    {" + ", ".join(texts) + f", {r}, {literal(field)}, {literal(purpose)}, {limit}, "
              f"{literal(lo)}, {literal(hi)}, {literal(compute(row))}}},")


STRING = r'"((?:[^"\\]|\\.)*)"'
ROW = re.compile(r"\{\s*" + r",\s*".join([STRING] * 4) + r",\s*(-?\d+),\s*" + STRING + r",\s*"
                 + STRING + r",\s*(-?\d+),\s*" + r",\s*".join([STRING] * 3) + r"\s*\}")


def unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def between(path, name):
    source = open(path, encoding="utf-8").read()
    begin, end = source.index(f"// {name}:begin"), source.index(f"// {name}:end")
    return source[begin:end]


def check_draws(path):
    found = ROW.findall(between(path, "reference"))
    if not found:
        print("no rows between the markers", file=sys.stderr)
        return 1
    wrong = 0
    for m in found:
        kind, setting, seed, entity = (unescape(t) for t in m[:4])
        r, field, purpose, limit = int(m[4]), unescape(m[5]), unescape(m[6]), int(m[7])
        lo, hi, expected = (unescape(t) for t in m[8:11])
        got = compute((kind, setting, seed, entity, r, field, purpose, limit, lo, hi))
        if got != expected:
            wrong += 1
            print(f"{kind} {seed!r} {entity}/{r}/{field}/{purpose}: table {expected!r}, reference {got!r}",
                  file=sys.stderr)
    print(f"{len(found)} pinned values checked, {wrong} differ")
    return wrong


def python_date(text):
    """The date Python reads from exactly four, two and two digits, or None."""
    if not re.fullmatch(r"[0-9]{4}-[0-9]{2}-[0-9]{2}", text):
        return None
    try:
        return datetime.date(int(text[:4]), int(text[5:7]), int(text[8:]))
    except ValueError:
        return None


def check_dates(path):
    found = re.findall(r'\{"([^"]*)", (true|false)\}', between(path, "dates"))
    wrong = 0
    for text, flag in found:
        if (python_date(text) is not None) != (flag == "true"):
            wrong += 1
            print(f"date {text!r}: table {flag}, datetime disagrees", file=sys.stderr)
    print(f"{len(found)} date outcomes checked, {wrong} differ")
    return wrong if found else 1


LITERALS = r'((?:\s*"(?:[^"\\]|\\.)*")+)'
NAME_PAIR = re.compile(r"\{" + LITERALS + r"\s*,\s*" + LITERALS + r"\s*\}")
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')


def c_bytes(text):
    """The bytes of adjacent C++ string literals (the escapes the tests use)."""
    out = bytearray()
    for piece in PIECE.findall(text):
        i = 0
        while i < len(piece):
            c = piece[i]
            if c != "\\":
                out += c.encode()
                i += 1
            elif piece[i + 1] == "x":
                out.append(int(piece[i + 2:i + 4], 16))
                i += 4
            elif piece[i + 1] == "u":
                out += chr(int(piece[i + 2:i + 6], 16)).encode()
                i += 6
            else:
                out += {"n": b"\n", "t": b"\t"}.get(piece[i + 1], piece[i + 1].encode())
                i += 2
    return bytes(out)


PLAIN = {"ł": "l", "đ": "d", "ø": "o", "ı": "i", "ß": "ss", "æ": "ae", "œ": "oe", "þ": "th"}


def ascii_name(raw):
    text = unicodedata.normalize("NFD", raw.decode("utf-8", errors="replace").lower())
    return "".join(c if c in "abcdefghijklmnopqrstuvwxyz0123456789" else PLAIN.get(c, "")
                   for c in text)


def check_names(path):
    found = NAME_PAIR.findall(between(path, "names"))
    wrong = 0
    for name, plain in found:
        got, expected = ascii_name(c_bytes(name)), c_bytes(plain).decode()
        if got != expected:
            wrong += 1
            print(f"name {c_bytes(name)!r}: table {expected!r}, unicodedata {got!r}", file=sys.stderr)
    print(f"{len(found)} plain names checked, {wrong} differ")
    return wrong if found else 1


# The lists the e-mail test hands out when a row agrees on no names, in the test's order.
EMAIL_GIVEN = ["Anna", "Łucja", "Zoë"]
EMAIL_SURNAMES = ["Kowalski", "Nowak-Żak", "Ørsted"]
EMAIL_SHAPES = [lambda g, s: f"{g}.{s}", lambda g, s: g[0] + s, lambda g, s: g + s,
                lambda g, s: f"{g}_{s}", lambda g, s: f"{s}.{g}"]


def email(at, given, surname, picked, limit):
    if picked:
        given = EMAIL_GIVEN[at.int_n(":given", len(EMAIL_GIVEN))].encode()
        surname = EMAIL_SURNAMES[at.int_n(":surname", len(EMAIL_SURNAMES))].encode()
    g, s = ascii_name(given), ascii_name(surname)
    shape = at.int_n(":shape", 5)
    local = EMAIL_SHAPES[shape](g, s) if g and s else g or s or "user"
    if at.int_n(":numbered", 2) == 1:
        local += f"{at.int_n(':number', 100):02d}"
    domain = ["example.com", "example.net", "example.org"][at.int_n(":domain", 3)]
    room = limit - 1 - len(domain)
    if limit >= 0 and len(local) > room:
        local = local[:room].rstrip("._")
    return local + "@" + domain


EMAIL_ROW = re.compile(r"\{" + LITERALS + r"\s*,\s*" + LITERALS + r",\s*(true|false),\s*(-?\d+),\s*(-?\d+),\s*"
                       + STRING + r"\s*\}")


def check_emails(path):
    found = EMAIL_ROW.findall(between(path, "emails"))
    wrong = 0
    for given, surname, picked, row, limit, expected in found:
        at = At("demo", "customer", int(row), "email", "value")
        got = email(at, c_bytes(given), c_bytes(surname), picked == "true", int(limit))
        if got != unescape(expected):
            wrong += 1
            print(f"email {c_bytes(given)!r} {c_bytes(surname)!r} row {row} limit {limit}: table "
                  f"{unescape(expected)!r}, reference {got!r}", file=sys.stderr)
    print(f"{len(found)} e-mail addresses checked, {wrong} differ")
    return wrong if found else 1


def check_births(path):
    found = re.findall(r'\{(\d+), "([^"]*)"\}', between(path, "births"))
    first = datetime.date(1930, 1, 1)
    wrong = 0
    for position, text in found:
        expected = (first + datetime.timedelta(days=int(position))).isoformat()
        if expected != text:
            wrong += 1
            print(f"birth date {position}: table {text}, datetime {expected}", file=sys.stderr)
    count = (datetime.date(2008, 1, 1) - first).days
    if count != 28489:
        wrong += 1
        print(f"birth dates: {count} days, the domain counts 28489", file=sys.stderr)
    print(f"{len(found)} birth-date positions checked, {wrong} differ")
    return wrong if found else 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--print"]:
        print_table()
        sys.exit(0)
    folder = sys.argv[1]
    failed = (check_draws(f"{folder}/composed_test.cpp") + check_dates(f"{folder}/typed_test.cpp")
              + check_names(f"{folder}/composed_test.cpp")
              + check_emails(f"{folder}/composed_test.cpp")
              + check_births(f"{folder}/domains_test.cpp"))
    sys.exit(1 if failed else 0)
