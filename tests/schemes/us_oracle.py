#!/usr/bin/python3
"""The outside judge of the US identifier schemes, with python-stdnum.

Standard input holds lines "mode<TAB>scheme<TAB>value"; one line is written per input line:
  judge   "<verdict>" for the value as it stands, where <verdict> is "valid" or the name of the
          exception stdnum raises (InvalidFormat, InvalidLength, InvalidChecksum,
          InvalidComponent); stdnum's routing numbers know no grouped form, so a routing
          number written dddd-dddd-d is judged by its nine digits;
  canon   "1" when the value is in one of the two written forms (nine digits, or the hyphenated
          form: ddd-dd-dddd for ssn, dddd-dddd-d for aba), else "0";
  rest    for ssn only: the verdict on the same number with its area replaced by 123, which
          stdnum accepts, so that what is left (group, serial, hyphens) is judged on its own.
With the argument "sample N SEED" it instead writes N lines "scheme<TAB>value" of candidates
(good, broken and odd) drawn from Python's seeded random generator, for the C++ side to judge.
With the argument "pin" it reads "scheme<TAB>seed<TAB>entity<TAB>row<TAB>field<TAB>purpose"
lines and writes the value the scheme must generate there, worked out from the SHA-256 draws
here, apart from the C++ code.
"""

import hashlib
import random
import re
import struct
import sys

from stdnum import exceptions
from stdnum.us import rtn, ssn

# [0-9], not \d: Python's \d also matches the digits of other scripts, which no scheme reads.
FORMS = {
    "ssn": re.compile(r"^([0-9]{9}|[0-9]{3}-[0-9]{2}-[0-9]{4})$"),
    "aba": re.compile(r"^([0-9]{9}|[0-9]{4}-[0-9]{4}-[0-9])$"),
}
MODULES = {"ssn": ssn, "aba": rtn}


GROUPED = re.compile(r"^[0-9]{4}-[0-9]{4}-[0-9]$")


def verdict(scheme, value):
    if scheme == "aba" and GROUPED.match(value):
        value = value.replace("-", "")
    try:
        MODULES[scheme].validate(value)
        return "valid"
    except exceptions.ValidationError as e:
        return type(e).__name__


def framed(text):
    data = text.encode("utf-8")
    return struct.pack(">Q", len(data)) + data


def intn(seed, entity, row, field, purpose, bound):
    threshold = (2**64 - bound) % bound
    r = 0
    while True:
        message = (framed(seed) + framed(entity) + struct.pack(">q", row) + framed(field) +
                   framed(purpose) + struct.pack(">I", r))
        v = struct.unpack(">Q", hashlib.sha256(message).digest()[:8])[0]
        if v >= threshold:
            return v % bound
        r += 1


def pin(scheme, seed, entity, row, field, purpose):
    draw = lambda suffix, bound: intn(seed, entity, row, field, purpose + suffix, bound)
    if scheme == "ssn":
        return "666-%02d-%04d" % (1 + draw(":ssn-group", 99), 1 + draw(":ssn-serial", 9999))
    if scheme == "aba":
        body = "%02d%06d" % (1 + draw(":aba-series", 12), draw(":aba-body", 1000000))
        return body + rtn.calc_check_digit(body)
    raise SystemExit("no scheme " + scheme)


def sample(n, seed):
    rnd = random.Random(seed)
    digits = lambda k: "".join(rnd.choice("0123456789") for _ in range(k))
    for i in range(n):
        scheme = ("ssn", "aba")[i % 2]
        if scheme == "ssn":
            area = rnd.choice(["000", "666", "9" + digits(2), digits(3), digits(3)])
            group = rnd.choice(["00", digits(2), digits(2)])
            serial = rnd.choice(["0000", digits(4), digits(4), digits(4)])
            value = rnd.choice([area + group + serial, "-".join([area, group, serial])])
        else:
            value = digits(8)
            value += rnd.choice([rtn.calc_check_digit(value), digits(1)])
            if rnd.random() < 0.4:
                value = value[:4] + "-" + value[4:8] + "-" + value[8]
        roll = rnd.random()
        if roll < 0.08:  # one character replaced
            k = rnd.randrange(len(value))
            value = value[:k] + rnd.choice("a -+_/x٣") + value[k + 1:]
        elif roll < 0.12:  # one digit too many or too few
            value = value + digits(1) if rnd.random() < 0.5 else value[:-1]
        elif roll < 0.14:  # a hyphen moved
            value = value.replace("-", "", 1)
        elif roll < 0.16:
            value = " " + value
        print("%s\t%s" % (scheme, value))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "sample":
        sample(int(sys.argv[2]), sys.argv[3])
        return
    pinning = len(sys.argv) > 1 and sys.argv[1] == "pin"
    for line in sys.stdin.read().split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        if pinning:
            scheme, seed, entity, row, field, purpose = fields
            print(pin(scheme, seed, entity, int(row), field, purpose))
            continue
        mode, scheme, value = fields
        if mode == "judge":
            print(verdict(scheme, value))
        elif mode == "canon":
            print("1" if FORMS[scheme].match(value) else "0")
        elif mode == "rest":
            print(verdict(scheme, "123" + value[3:]))
        else:
            raise SystemExit("no mode " + mode)


if __name__ == "__main__":
    main()
