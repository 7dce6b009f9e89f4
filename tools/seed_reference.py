#!/usr/bin/python3
"""Reference values for the seed package, computed apart from the C++ code.

Run with /usr/bin/python3 (standard library only). It prints two C++ tables that
src/domain/seed/draws_test.cpp and share_test.cpp pin:

  kDraws   seed, coordinate, bound -> IntN value, rounds rejected, Bytes digest (hex)
  kShares  seed, coordinate, percent -> parts, Within(INT64_MAX), how far below INT64_MAX
           the highest taken row lies, and which of the first rows and of the last rows up
           to INT64_MAX are taken

The message, the rejection rule of IntN and the block arithmetic of a share are written
out again here from their definitions, on Python's unbounded integers, so the C++ code's
64-bit and 128-bit arithmetic is checked against plain mathematics.
"""

import contextlib
import hashlib
import io
import os
import sys
from decimal import Decimal, ROUND_HALF_UP

INT64_MAX = 2**63 - 1
INT64_MIN = -(2**63)
WHOLE = 10000


def framed(text: bytes) -> bytes:
    return len(text).to_bytes(8, "big") + text


def derive(seed: bytes, entity: bytes, row: int, field: bytes, purpose: bytes, rnd: int) -> bytes:
    message = (framed(seed) + framed(entity) + (row % 2**64).to_bytes(8, "big")
               + framed(field) + framed(purpose) + rnd.to_bytes(4, "big"))
    return hashlib.sha256(message).digest()


def int_n(seed, entity, row, field, purpose, bound):
    """The value and the number of rounds rejected before it."""
    assert bound >= 1
    threshold = 2**64 % bound
    rnd = 0
    while True:
        v = int.from_bytes(derive(seed, entity, row, field, purpose, rnd)[:8], "big")
        if v >= threshold:
            return v % bound, rnd
        rnd += 1


def parts(percent: float) -> int:
    """percent x 100, halves away from zero, of the decimal the number was written as."""
    if percent != percent or percent <= 0:
        return 0
    if percent >= 100:
        return WHOLE
    return int((Decimal(repr(percent)) * 100).quantize(Decimal(1), rounding=ROUND_HALF_UP))


class Share:
    def __init__(self, seed, entity, field, purpose, percent):
        self.key = (seed, entity, field, purpose)
        self.parts = parts(percent)
        self.part, self.flipped = self.parts, False
        if 2 * self.part > WHOLE:
            self.part, self.flipped = WHOLE - self.part, True

    def start(self, b):
        return -(-b * WHOLE // self.part)  # ceiling of b * WHOLE / part

    def place(self, b):
        seed, entity, field, purpose = self.key
        value, _ = int_n(seed, entity, b, field, purpose, self.start(b + 1) - self.start(b))
        return value

    def picked(self, row):
        if self.part == 0:
            return False
        b = self.part * row // WHOLE
        return row == self.start(b) + self.place(b)

    def takes(self, row):
        return row >= 0 and (self.picked(row) != self.flipped)

    def within(self, rows):
        if rows <= 0:
            return 0
        picked = 0
        if self.part != 0:
            full = self.part * rows // WHOLE
            picked = full
            if self.start(full) < rows and self.start(full) + self.place(full) < rows:
                picked += 1
        return rows - picked if self.flipped else picked


def cpp_text(raw: bytes) -> str:
    """A C++ expression for raw bytes: a string literal, or Repeat(unit, n) for a repeated unit."""
    for width in range(1, 11):
        count = len(raw) // width
        if count > 3 and raw[:width] * count == raw:
            return f"Repeat({cpp_literal(raw[:width])}, {count})"
    return cpp_literal(raw)


def cpp_literal(raw: bytes) -> str:
    out = []
    hex_before = False
    for b in raw:
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in '"\\':
            if hex_before and c in "0123456789abcdefABCDEF":
                out.append('" "')  # end the hex escape before a hex digit
            out.append(c)
            hex_before = False
        else:
            out.append(f"\\x{b:02x}")
            hex_before = True
    return '"' + "".join(out) + '"'


def cpp_int(value: int) -> str:
    if value == INT64_MIN:
        return "INT64_MIN"
    if value == INT64_MAX:
        return "INT64_MAX"
    return str(value)


def first_rejected_row(seed, entity, field, purpose, bound, rounds):
    """The first row whose draw rejects exactly `rounds` rounds before it serves."""
    row = 0
    while int_n(seed, entity, row, field, purpose, bound)[1] != rounds:
        row += 1
    return row


def at(seed=b"demo", entity=b"customer", row=12345, field=b"email", purpose=b"value"):
    """A seed and coordinate: the typical one, with the fields given changed."""
    return seed, entity, row, field, purpose


def draws():
    big = 2**62 + 1
    cases = [
        ("a typical coordinate", at(), 1000),
        ("bound 1 gives 0 at once", at(), 1),
        ("bound 2", at(), 2),
        ("bound 2^32", at(), 2**32),
        ("largest bound", at(), INT64_MAX),
        ("purpose with a suffix of its own", at(purpose=b"value:2"), 1000),
        ("seed changed", at(seed=b"demp"), 1000),
        ("entity changed", at(entity=b"customer_"), 1000),
        ("row changed", at(row=12346), 1000),
        ("field changed", at(field=b"emails"), 1000),
        ("purpose changed", at(purpose=b"values"), 1000),
        ("row 0", at(row=0), 1000),
        ("row -1, two's complement", at(row=-1), 1000),
        ("lowest row", at(row=INT64_MIN), 1000),
        ("highest row", at(row=INT64_MAX), 1000),
        ("all texts empty", at(b"", b"", 0, b"", b""), 1000),
        ("entity ab, field c", at(entity=b"ab", row=7, field=b"c"), 1000),
        ("entity a, field bc", at(entity=b"a", row=7, field=b"bc"), 1000),
        ("seed of letters beyond ASCII", at(seed="żółw 🐢 ñ".encode()), 1000),
        ("texts of 212 bytes: the message fills the buffer exactly",
         at(b"s" * 128, b"e" * 50, 3, b"f" * 30, b"p" * 4), 1000),
        ("texts of 213 bytes: the first message that needs an allocated buffer",
         at(b"s" * 128, b"e" * 50, 3, b"f" * 30, b"p" * 5), 1000),
        ("long texts with a large bound",
         at("é".encode() * 128, b"order_line" * 20, 99, b"note" * 25, b"value"), big),
    ]
    # Bound 2^62 + 1 rejects about one value in four; find rows where the first round and
    # the first two rounds are rejected, so the rejection loop itself is pinned.
    for rounds in (0, 1, 2):
        row = first_rejected_row(b"demo", b"customer", b"email", b"value", big, rounds)
        cases.append((f"bound 2^62+1, {rounds} rounds rejected", at(row=row), big))
    return cases


def print_draws():
    print("// Generated by tools/seed_reference.py; do not edit by hand.")
    print("const Draw kDraws[] = {")
    for note, (seed, entity, row, field, purpose), bound in draws():
        value, rejected = int_n(seed, entity, row, field, purpose, bound)
        digest = derive(seed, entity, row, field, purpose, 0).hex()
        print(f"    // {note}")
        print(f"    {{{cpp_text(seed)}, {cpp_text(entity)}, {cpp_int(row)}, {cpp_text(field)}, "
              f"{cpp_text(purpose)},")
        print(f"     {cpp_int(bound)}, {cpp_int(value)}, {rejected},")
        print(f'     "{digest}"}},')
    print("};")


def share_cases():
    key = (b"demo", b"customer", b"email", b"empty")
    percents = [0.0, 0.004, 0.005, 0.02, 5.0, 12.5, 33.33, 50.0, 50.01, 75.0, 99.99, 100.0]
    return [(key, p) for p in percents] + [
        ((b"other seed", b"order", b"note", b"damage"), 5.0),
        ((b"", b"", b"", b""), 33.33),
    ]


HEAD = 60  # rows 0 to 59
TAIL = 40  # rows INT64_MAX - 40 to INT64_MAX


def marks(share, rows):
    return "".join("x" if share.takes(r) else "." for r in rows)


def highest_taken(share):
    """How far below INT64_MAX the highest taken row lies; -1 when no row is taken."""
    if share.part == 0 and not share.flipped:
        return -1
    row = INT64_MAX
    while not share.takes(row):
        row -= 1
    return INT64_MAX - row


def print_shares():
    print("// Generated by tools/seed_reference.py; do not edit by hand.")
    print(f"// head: rows 0 to {HEAD - 1}; tail: rows INT64_MAX - {TAIL} to INT64_MAX;"
          " x marks a taken row.")
    print("const ShareCase kShares[] = {")
    for (seed, entity, field, purpose), percent in share_cases():
        share = Share(seed, entity, field, purpose, percent)
        print(f"    {{{cpp_text(seed)}, {cpp_text(entity)}, {cpp_text(field)}, "
              f"{cpp_text(purpose)}, {percent!r}, {share.parts}, {share.within(INT64_MAX)}, "
              f"{highest_taken(share)},")
        print(f'     "{marks(share, range(HEAD))}",')
        print(f'     "{marks(share, range(INT64_MAX - TAIL, INT64_MAX + 1))}"}},')
    print("};")


PINNED_IN = ("src/domain/seed/draws_test.cpp", "src/domain/seed/share_test.cpp")


def pinned_block(path):
    """The generated table pinned in a test file: from its "Generated by" line to the "};"
    that closes it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("// Generated by tools/seed_reference.py"))
    end = next(i for i in range(start, len(lines)) if lines[i] == "};")
    return "\n".join(lines[start:end + 1])


def check(root):
    """Whether the tables the tests pin are the ones this script computes; says which is not."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        print_draws()
        print()
        print_shares()
    computed = out.getvalue().rstrip("\n").split("\n\n")
    ok = True
    for path, table in zip(PINNED_IN, computed):
        if pinned_block(os.path.join(root, path)) != table:
            print(f"{path}: the pinned table differs from what tools/seed_reference.py computes")
            ok = False
    return ok


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(0 if check(sys.argv[2]) else 1)
    print_draws()
    print()
    print_shares()
