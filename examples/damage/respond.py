"""Writes the response record of an application that does exactly what a manifest expects: it
refuses every row that carries damage it should refuse, takes every row that carries damage it
should take and says something about it, and takes every other row without a word. Compared
with the manifest by rvane verify, such a record passes; a real application's record is what
your own test writes in its place (docs/application-response.md describes the format).

The manifest is read an entry at a time and the record written a row at a time, so that a run
of millions of rows costs the memory of its damaged rows, not of its two documents.

Usage: respond.py <expectation-manifest.json> <response.json>
"""

import json
import sys

PIECE = 1 << 20  # characters read from the manifest at a time
BATCH = 1 << 16  # rows of the record written at a time
SPACE = " \t\n\r"


class Reader:
    """One JSON text read a piece at a time: the values it is made of, each decoded by the json
    module as it comes, so that no more of the text is held than a piece and the value being read."""

    def __init__(self, f):
        self.f = f
        self.text = ""
        self.at = 0
        self.ended = False
        self.decoder = json.JSONDecoder()

    def more(self):
        """Reads the next piece after what is left unread; False at the end of the file."""
        if self.ended:
            return False
        piece = self.f.read(PIECE)
        if not piece:
            self.ended = True
            return False
        self.text = self.text[self.at:] + piece
        self.at = 0
        return True

    def peek(self):
        """The next character that is not white space, left unread; "" at the end."""
        while True:
            while self.at < len(self.text) and self.text[self.at] in SPACE:
                self.at += 1
            if self.at < len(self.text):
                return self.text[self.at]
            if not self.more():
                return ""

    def take(self, mark):
        if self.peek() != mark:
            raise ValueError("the manifest is not JSON as a manifest is written: %r expected at %r"
                             % (mark, self.text[self.at:self.at + 40]))
        self.at += 1

    def value(self):
        """The next whole value. One that the piece cuts short is decoded again with the next
        piece, and so is one that ends with the piece, since a number may go on after it."""
        self.peek()
        while True:
            try:
                found, end = self.decoder.raw_decode(self.text, self.at)
            except json.JSONDecodeError:
                if self.more():
                    continue
                raise
            if end == len(self.text) and self.more():
                continue
            self.at = end
            return found

    def items(self, opening, closing, item):
        """What item reads of each entry of a list or an object, from its opening mark to its
        closing one."""
        self.take(opening)
        if self.peek() == closing:
            self.at += 1
            return
        while True:
            yield item()
            if self.peek() != ",":
                self.take(closing)
                return
            self.at += 1

    def name(self):
        name = self.value()
        self.take(":")
        return name

    def members(self):
        """The names of an object's members, each followed by reading its value (the caller's)."""
        return self.items("{", "}", self.name)

    def elements(self):
        """The values of a list, one at a time."""
        return self.items("[", "]", self.value)


def owe(owed, entry):
    """Adds what an entry of the manifest owes its row, when its damage was applied: whether it
    expects a refusal, the field it damaged and the value it left there."""
    if entry["applied"]:
        place = entry["location"]
        owed.setdefault((place["entity"], place["row"]), []).append(
            (entry["expectation"], place["field"], entry["value_after"]))


def read(f):
    """The manifest's run and, by (entity, row), what the applied entries there owe."""
    reader = Reader(f)
    run, owed = None, {}
    for name in reader.members():
        if name == "defects":
            owed = {}  # a name given twice counts once, the last time, as the json module reads it
            for entry in reader.elements():
                owe(owed, entry)
        elif name == "run":
            run = reader.value()
        else:
            reader.value()
    if reader.peek() != "":
        raise ValueError("the manifest has more after its document")
    return run, owed


def answer(entity, row, entries):
    """The record's answer for one row, given what the manifest's entries there owe (None for a
    row nothing was done to)."""
    answer = {"entity": entity, "row": row}
    if entries and any(expectation == "rejection" for expectation, _, _ in entries):
        answer.update(verdict="rejected", code="E_INVALID", stored={}, warnings=[])
    elif entries:
        # Taken, held exactly as sent, and remarked on.
        answer.update(verdict="accepted",
                      stored={field: value for _, field, value in entries},
                      warnings=[field + ": unusual value" for _, field, _ in entries])
    else:
        answer.update(verdict="accepted", warnings=[])
    return answer


def respond(manifest):
    """The record, as a document, for a manifest read whole with the json module."""
    owed = {}
    for entry in manifest["defects"]:
        owe(owed, entry)
    rows = [answer(table["entity"], row, owed.get((table["entity"], row)))
            for table in manifest["run"]["entities"] for row in range(1, table["rows_total"] + 1)]
    return {"spec_version": "0.2", "dataset": {"rows_total": manifest["run"]["rows_total"]}, "rows": rows}


def rows(run, owed):
    """The record's rows as text, one to a line, in the order of the manifest's tables."""
    for table in run["entities"]:
        entity = table["entity"]
        # A row nothing was done to is written without the json module: one shape for all of them,
        # the text json.dumps gives its answer.
        start = '{"entity": ' + json.dumps(entity, ensure_ascii=False) + ', "row": '
        clean = ', "verdict": "accepted", "warnings": []}'
        for row in range(1, table["rows_total"] + 1):
            entries = owed.get((entity, row))
            if entries:
                yield json.dumps(answer(entity, row, entries), ensure_ascii=False)
            else:
                yield start + str(row) + clean


def write(run, owed, out):
    """The record, one row to a line, so that a person can read it and a diff shows a row."""
    head = json.dumps({"spec_version": "0.2", "dataset": {"rows_total": run["rows_total"]}}, ensure_ascii=False)
    out.write(head[:-1] + ', "rows": [\n  ')
    batch = []
    first = True
    for line in rows(run, owed):
        batch.append(line)
        if len(batch) == BATCH:
            out.write(("" if first else ",\n  ") + ",\n  ".join(batch))
            batch.clear()
            first = False
    if batch:
        out.write(("" if first else ",\n  ") + ",\n  ".join(batch))
    out.write("]}\n")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        run, owed = read(f)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        write(run, owed, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
