"""Whole-program runs of rvane verify: a manifest and a response record written into a temporary
directory, the exit status and both channels as a test pipeline sees them.

Usage: test_verify.py <path to the rvane binary>
"""

import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

import yaml

import e2e
from expected import sent_and_held

RVANE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

TRY_FILES = (
    "       try: check that each file is the document it is meant to be. The message above names "
    "which one and what was wrong with it\n"
)
USAGE = (
    "error: verify takes a manifest and a response record\n"
    "       it compares what a run promised about a dataset against what an application actually "
    "did with it\n"
    "       allowed: two paths, the manifest first and the response record second\n"
    "       try: rvane verify expectation-manifest.json response.json\n"
)
ALL_WELL = "the application did what the manifest said it should, for every entry compared\n"
SOFT_NOTE = (
    " rests on rules belonging to your application rather than to the data, so it is reported "
    "and does not fail the run\n"
)
SOFT_NOTES = (
    " rest on rules belonging to your application rather than to the data, so they are reported "
    "and do not fail the run\n"
)
def closing(hard, soft=0, unsettled=0):
    """The line every report ends with, counting what it found."""
    return "%d hard finding%s, %d soft finding%s and %d unsettled entr%s, so this run %s\n" % (
        hard, "" if hard == 1 else "s", soft, "" if soft == 1 else "s", unsettled, "y" if unsettled == 1 else "ies",
        "fails" if hard else "passes")


def raised(text):
    """The text with its first letter raised, as the second sentence of a line has it."""
    return text[:1].upper() + text[1:]


def lacks(field, holds="no field"):
    """Why a row taken, whose stored does not name the damaged field, leaves what is held open."""
    return ("the row's stored does not name %s, so whether the value is held as sent is not settled here. "
            "It names %s" % (field, holds))


NO_ANSWER = (
    "The response record says nothing about this row, so the application neither took it nor "
    "refused it"
)


def run(*args):
    return e2e.run(RVANE, *args, errors="replace")


def entry(entity, row, field, mutator, expectation, confidence, after="x", applied=True):
    e = {
        "id": f"{entity}-{row}-{mutator}",
        "location": {"entity": entity, "row": row, "field": field},
        "mutator": mutator,
        "layer": mutator.split(".")[0],
        "applied": applied,
    }
    if applied:
        e["value_after"] = after
    e.update({"expectation": expectation, "confidence": confidence, "rationale": "A damaged value."})
    if not applied:
        e["failure_reason"] = "this build carries no implementation of this damage, only its description"
        e["failure_kind"] = "unimplemented"
    return e


def manifest(entities, defects, version="0.2"):
    total = sum(rows for _, rows in entities)
    mutated = len({(d["location"].get("entity", ""), d["location"]["row"]) for d in defects if d["applied"]})
    return {
        "spec_version": version,
        "defects": defects,
        "run": {
            "generated_at": "2024-05-01T10:00:00Z",
            "seed": "42",
            "locale": "pl_PL",
            "catalog_version": "0.1",
            "rows_total": total,
            "entities": [{"entity": name, "rows_total": rows} for name, rows in entities],
            "rows_mutated": mutated,
            "defects_requested": len(defects),
            "defects_applied": sum(1 for d in defects if d["applied"]),
        },
    }


def answer(row, verdict, entity=None, **more):
    a = {"row": row, "verdict": verdict}
    if entity is not None:
        a = {"entity": entity, **a}
    a.setdefault("stored", {})
    a.setdefault("warnings", [])
    a.update(more)
    return a


def record(rows, total=None, version="0.2"):
    doc = {"spec_version": version, "rows": rows}
    doc["dataset"] = {"rows_total": len(rows) if total is None else total}
    return doc


def bare(rows):
    """A record that says nothing beyond verdicts: no stored, no warnings, no rows_total."""
    for r in rows:
        r.pop("stored", None)
        r.pop("warnings", None)
    return {"spec_version": "0.2", "rows": rows}


ORDERS = [("orders", 3)]
EMAIL_EMPTY = ("orders", 2, "email", "L2.type.string_in_numeric", "rejection", "hard", "")
SURNAME = ("orders", 1, "surname", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")
PLACEHOLDER = ("orders", 3, "birth_date", "L3.sentinel.placeholder_value", "warning", "soft", "1900-01-01")


def three(**changes):
    """Answers for rows 1 to 3 of orders unless changed: row 2, which EMAIL_EMPTY damages, refused,
    and the other two taken, as rows nothing was done to should be."""
    rows = {n: answer(n, "rejected" if n == 2 else "accepted") for n in (1, 2, 3)}
    for n, a in changes.items():
        rows[int(n[1:])] = a
    return [rows[n] for n in sorted(rows)]


CASES = [
    # name, manifest, response, extra flags, exit status, log channel
    (
        "everything as expected",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three()),
        [],
        0,
        "compared 1 entry against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "entries that were not applied are not compared",
        manifest(ORDERS, [entry(*EMAIL_EMPTY), entry("orders", 1, "pesel", "L3.range.unassigned", "rejection",
                                                     "soft", applied=False)]),
        record(three()),
        [],
        0,
        "compared 1 entry against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "a hard rejection taken",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three(r2=answer(2, "accepted", stored={"email": ""}))),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.type.string_in_numeric at row 2, email: accepted although it should have been rejected. The value "
        "was taken and is held exactly as sent. Sent \"\", held \"\"\n" + closing(1),
    ),
    (
        "a hard rejection taken and changed on the way in",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three(r2=answer(2, "accepted", stored={"email": "n/a"}))),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.type.string_in_numeric at row 2, email: accepted although it should have been rejected. The value "
        "was taken and what is held now is not what was sent, so it was not refused and not kept either. "
        "Sent \"\", held \"n/a\"\n" + closing(1),
    ),
    (
        "a hard acceptance refused with a code",
        manifest(ORDERS, [entry(*SURNAME)]),
        record(three(r1=answer(1, "rejected", code="E_NAME", message="bad name"), r2=answer(2, "accepted"))),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: REV.name.apostrophe at row 1, surname: rejected although it should have been accepted. "
        "The application answered E_NAME. Sent \"O'Brien\"\n" + closing(1),
    ),
    (
        "a soft warning met with silence does not fail the run",
        manifest(ORDERS, [entry(*PLACEHOLDER)]),
        record(three(r2=answer(2, "accepted"))),
        [],
        0,
        "compared 1 entry against what the application did\n"
        "warning: L3.sentinel.placeholder_value at row 3, birth_date: expected a mark, got silence. The "
        "value was taken and nothing was said about it. Sent \"1900-01-01\"\n"
        "warning: L3.sentinel.placeholder_value at row 3, birth_date: " + lacks("birth_date")
        + ". Sent \"1900-01-01\"\n"
        "1 disagreement" + SOFT_NOTE + closing(0, 1, 1),
    ),
    (
        "a warning whose marks the record does not give is unsettled",
        manifest(ORDERS, [entry(*PLACEHOLDER)]),
        record(three(r2=answer(2, "accepted"), r3={"row": 3, "verdict": "accepted", "stored": {}})),
        [],
        0,
        "compared 1 entry against what the application did\n"
        "warning: L3.sentinel.placeholder_value at row 3, birth_date: the manifest expected a mark and the "
        "response record does not say whether anything was marked. Add warnings to the row, even as an "
        "empty list, to settle it. " + raised(lacks("birth_date")) + ". Sent \"1900-01-01\"\n"
        + ALL_WELL + closing(0, 0, 1),
    ),
    (
        "a row nobody answered: the table's shortfall first, then the entry",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record([answer(1, "accepted"), answer(3, "accepted")]),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: the dataset arrived incomplete. The dataset had 3 records of orders and the response "
        "record answers for 2, so 1 was never reacted to: row 2\n"
        "error: L2.type.string_in_numeric at row 2, email: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"\"\n" + closing(2),
    ),
    (
        "two tables name the entity in the place",
        manifest([("orders", 2), ("customers", 2)],
                 [entry("customers", 1, "email", "L2.type.string_in_numeric", "rejection", "hard", ""),
                  entry("orders", 2, "name", "UNI.zero_width.space", "rejection", "soft", "A\u200bB")]),
        record([answer(1, "accepted", "orders"), answer(2, "accepted", "orders"),
                answer(1, "accepted", "customers"), answer(2, "accepted", "customers")]),
        [],
        4,
        "compared 2 entries against what the application did\n"
        "warning: UNI.zero_width.space at row 2 of orders, name: accepted although it should have been "
        "rejected. The value was taken. " + raised(lacks("name")) + ". Sent \"A\\u200bB\"\n"
        "error: L2.type.string_in_numeric at row 1 of customers, email: accepted although it should have been "
        "rejected. The value was taken. " + raised(lacks("email")) + ". Sent \"\"\n"
        "1 disagreement" + SOFT_NOTE + closing(1, 1),
    ),
    (
        "two tables: a shortfall names its table",
        manifest([("orders", 2), ("customers", 3)], []),
        record([answer(1, "accepted", "orders"), answer(2, "accepted", "orders"),
                answer(2, "accepted", "customers")]),
        [],
        4,
        "compared 0 entries against what the application did\n"
        "error: the dataset arrived incomplete. The dataset had 3 records of customers and the response "
        "record answers for 1, so 2 were never reacted to: rows 1 and 3\n" + closing(1),
    ),
    (
        "what the record leaves out is listed as not settled",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        bare(three()),
        [],
        0,
        "compared 1 entry against what the application did\n" + ALL_WELL +
        "       not settled here: no row says what the application holds now, so a value taken as sent "
        "and a value quietly changed on the way in look the same here\n"
        "       not settled here: no row says whether anything was marked, so an entry expecting a mark "
        "cannot be settled\n"
        "       not settled here: the response record does not say how many rows it was given, so the "
        "count of records that went missing rests on the manifest alone\n" + closing(0),
    ),
    (
        "a newer record is read as far as this build understands it",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        {**record(three(), version="0.3"), "comment": "written by a newer test"},
        [],
        0,
        "compared 1 entry against what the application did\n" + ALL_WELL +
        "       not settled here: the response record is written to version 0.3 of its format and this "
        "build speaks 0.2, so it is read as far as this build understands it and anything the newer "
        "version added is not part of this comparison\n" + closing(0),
    ),
    (
        "--quiet keeps the labelled lines only, and the status",
        manifest(ORDERS, [entry(*PLACEHOLDER)]),
        {"spec_version": "0.2", "rows": three(r2=answer(2, "accepted"))},
        ["--quiet"],
        0,
        "warning: L3.sentinel.placeholder_value at row 3, birth_date: expected a mark, got silence. The "
        "value was taken and nothing was said about it. Sent \"1900-01-01\"\n"
        "warning: L3.sentinel.placeholder_value at row 3, birth_date: " + lacks("birth_date")
        + ". Sent \"1900-01-01\"\n",
    ),
    (
        "--quiet with a hard finding still fails",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        bare(three(r2=answer(2, "accepted"))),
        ["--quiet"],
        4,
        "error: L2.type.string_in_numeric at row 2, email: accepted although it should have been rejected. The value "
        "was taken. The response record does not say what is held now, so whether it survived as sent or "
        "was quietly changed is not settled here. Sent \"\"\n",
    ),
    (
        "--json changes nothing, and a warning says so",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three()),
        ["--json"],
        0,
        "warning: --json changes nothing for verify, which has no machine readable output; generate, validate, "
        "--version and --license have one\n"
        "compared 1 entry against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "a record without rows is refused",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        {"spec_version": "0.2"},
        [],
        3,
        "error: {response} cannot be compared: the record carries no list of rows, and the format asks "
        "for one. A run where the application reacted to nothing is written as an empty list, so that "
        "leaving the list out is never read as every row going missing\n" + TRY_FILES,
    ),
    (
        "a record with a member it should not have",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        {**record(three()), "comment": "x"},
        [],
        3,
        "error: {response} is not a response record this build can read. See "
        "docs/application-response.md for the shape, and check the member names: the document has the "
        "member \"comment\", which this build does not know\n" + TRY_FILES,
    ),
    (
        "a record of another major version",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three(), version="1.0"),
        [],
        3,
        "error: {response} is written to version 1.0 of the response format, and this build speaks 0.2. "
        "A different major version is one where what a field means has changed, so a comparison against "
        "it would be a verdict on your application drawn from a document this build cannot read\n"
        "       try: write the record to a version this build speaks, or use a build that speaks the one "
        "it is written to\n",
    ),
    (
        "a record that cannot be placed",
        manifest(ORDERS, [entry(*EMAIL_EMPTY)]),
        record(three() + [answer(4, "rejected")]),
        [],
        3,
        "error: the response record cannot be put beside this manifest: row 4 is past the end of the "
        "dataset, which has 3 rows\n"
        "       try: number the rows of each entity from one, the first record after the header being one\n",
    ),
    (
        "a record of two tables naming none",
        manifest([("orders", 2), ("customers", 1)], []),
        record([answer(1, "accepted"), answer(2, "accepted")]),
        [],
        3,
        "error: the response record cannot be put beside this manifest: rows 1 and 2 name no entity, and "
        "the dataset has 2, orders and customers\n"
        "       try: name each row's entity as the manifest lists it, which every row needs when the dataset has "
        "more than one table\n",
    ),
]


# A REV run: three names a careful application takes as they are, the Polish one sent
# decomposed.
REV = [("people", 3)]
REV_NAMES = [
    entry("people", 1, "surname", "REV.name.apostrophe", "acceptance", "hard", "D'Angelo"),
    entry("people", 2, "surname", "REV.name.cjk", "acceptance", "hard", "\u4f50\u85e4"),
    entry("people", 3, "surname", "REV.name.diacritics", "acceptance", "hard", "Wo\u0301jcik"),
]


def held(*names):
    """Rows 1 to 3 taken and marked, each holding the given surname (None: stored says nothing)."""
    rows = []
    for n, name in enumerate(names, start=1):
        a = answer(n, "accepted", warnings=["surname: unusual"])
        if name is None:
            del a["stored"]
        else:
            a["stored"] = {"surname": name}
        rows.append(a)
    return record(rows)


CHANGED = "accepted, but what is held is not what was sent. Sent "
REFUSED_CLEAN = "warning: rejected although nothing was done to it. "
FROM_SOURCE = dict(manifest([("contacts", 6)], [entry("contacts", 2, "email", "L2.type.string_in_numeric",
                                                       "rejection", "hard", "")]))
FROM_SOURCE["run"] = dict(FROM_SOURCE["run"], source="contacts.csv", recipe="")

CASES += [
    (
        "a REV run held as sent, the decomposed name held composed",
        manifest(REV, REV_NAMES),
        held("D'Angelo", "\u4f50\u85e4", "W\u00f3jcik"),
        [],
        0,
        "compared 3 entries against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "a REV run whose names were mangled on the way in",
        manifest(REV, REV_NAMES),
        held("DAngelo", "?", "Wo\u0301jcik"),
        [],
        4,
        "compared 3 entries against what the application did\n"
        "error: REV.name.apostrophe at row 1, surname: " + CHANGED + "\"D'Angelo\", held \"DAngelo\"\n"
        "error: REV.name.cjk at row 2, surname: " + CHANGED + "\"\u4f50\u85e4\", held \"?\"\n" + closing(2),
    ),
    (
        "a REV run whose record does not say what is held leaves it open",
        manifest(REV, REV_NAMES),
        held(None, None, None),
        [],
        0,
        "compared 3 entries against what the application did\n" + ALL_WELL +
        "       not settled here: no row says what the application holds now, so a value taken as sent "
        "and a value quietly changed on the way in look the same here\n" + closing(0),
    ),
    (
        "a REV name held without its diacritic",
        manifest(REV, REV_NAMES),
        held("D'Angelo", "\u4f50\u85e4", "Wojcik"),
        [],
        4,
        "compared 3 entries against what the application did\n"
        "error: REV.name.diacritics at row 3, surname: " + CHANGED + "\"Wo\u0301jcik\", held \"Wojcik\"\n"
        + closing(1),
    ),
    (
        "a soft value held otherwise is a warning",
        manifest(ORDERS, [entry("orders", 2, "note", "UNI.emoji.basic", "acceptance", "soft",
                                "thanks \U0001f600")]),
        record(three(r2=answer(2, "accepted", stored={"note": "thanks ?"}))),
        [],
        0,
        "compared 1 entry against what the application did\n"
        "warning: UNI.emoji.basic at row 2, note: " + CHANGED + "\"thanks \U0001f600\", held \"thanks ?\"\n"
        "1 disagreement" + SOFT_NOTE + closing(0, 1),
    ),
    (
        "clean rows refused without codes",
        manifest([("orders", 9)], [entry(*EMAIL_EMPTY)]),
        record([answer(n, "rejected" if n in (1, 2, 3, 5, 9) else "accepted") for n in range(1, 10)]),
        [],
        0,
        "compared 1 entry against what the application did\n" + REFUSED_CLEAN +
        "4 rows carry no damage and were refused: rows 1, 3, 5 and 9\n"
        "1 disagreement" + SOFT_NOTE + closing(0, 1),
    ),
    (
        "clean rows refused with codes, one line a table, beside a hard finding",
        manifest([("orders", 3), ("customers", 300)],
                 [entry("orders", 2, "email", "L2.type.string_in_numeric", "rejection", "hard", "")]),
        record([answer(1, "rejected", "orders", code="E_EMAIL"), answer(2, "accepted", "orders", stored={"email": "n/a"}),
                answer(3, "accepted", "orders")] +
               [answer(n, "rejected" if n % 100 else "accepted", "customers",
                       code="E_SSN" if n % 3 else ("E_ZIP" if n % 2 else "E_AGE")) for n in range(1, 301)]),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.type.string_in_numeric at row 2 of orders, email: accepted although it should have been rejected. "
        "The value was taken and what is held now is not what was sent, so it was not refused and not kept "
        "either. Sent \"\", held \"n/a\"\n"
        "warning: rejected although nothing was done to it. 1 row of orders carries no damage and was "
        "refused: row 1. The application answered E_EMAIL\n"
        "warning: rejected although nothing was done to it. 297 rows of customers carry no damage and were "
        "refused: rows 1-99, 101-199 and 201-299. The application answered E_SSN for 198 of them, E_ZIP for "
        "50 and E_AGE for 49\n"
        "2 disagreements" + SOFT_NOTES + closing(1, 2),
    ),
    (
        "clean rows of a damaged file refused",
        FROM_SOURCE,
        record([answer(n, "rejected", code="E_PHONE") for n in range(1, 7)]),
        [],
        0,
        "compared 1 entry against what the application did\n" + REFUSED_CLEAN +
        "5 rows carry no damage and were refused: rows 1 and 3-6. The application answered E_PHONE for 5 of "
        "them. They are rows of the file as it was given, so the source may already hold values this "
        "application refuses\n"
        "1 disagreement" + SOFT_NOTE + closing(0, 1),
    ),
]


# Rows nobody answered, and stored naming something other than the damaged field.
CASES += [
    (
        "no row answered: soft and hard entries alike are failures, none rests on the application's rules",
        manifest(ORDERS, [entry(*SURNAME), entry(*EMAIL_EMPTY), entry(*PLACEHOLDER)]),
        record([], total=3),
        [],
        4,
        "compared 3 entries against what the application did\n"
        "error: the dataset arrived incomplete. The dataset had 3 records of orders and the response record "
        "answers for 0, so 3 were never reacted to: rows 1-3\n"
        "error: REV.name.apostrophe at row 1, surname: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"O'Brien\"\n"
        "error: L2.type.string_in_numeric at row 2, email: the dataset arrived incomplete. " + NO_ANSWER + ". Sent \"\"\n"
        "error: L3.sentinel.placeholder_value at row 3, birth_date: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"1900-01-01\"\n" + closing(4),
    ),
    (
        "rows of two tables unanswered: each table's missing rows as spans",
        manifest([("orders", 7), ("customers", 2)],
                 [entry("orders", 5, "note", "UNI.emoji.basic", "acceptance", "soft", "ok \U0001f600")]),
        record([answer(n, "accepted", "orders") for n in (1, 3, 4, 7)] + [answer(2, "accepted", "customers")]),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: the dataset arrived incomplete. The dataset had 7 records of orders and the response record "
        "answers for 4, so 3 were never reacted to: rows 2 and 5-6\n"
        "error: UNI.emoji.basic at row 5 of orders, note: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"ok \U0001f600\"\n"
        "error: the dataset arrived incomplete. The dataset had 2 records of customers and the response record "
        "answers for 1, so 1 was never reacted to: row 1\n" + closing(3),
    ),
    (
        "a rejection taken and mangled, the record not saying what is held",
        manifest(ORDERS, [entry("orders", 2, "surname", "L2.string.exceeds_maxlength", "rejection", "hard",
                                "Kowalskaaaaa")]),
        {"spec_version": "0.2", "dataset": {"rows_total": 3},
         "rows": [{"row": n, "verdict": "accepted", "warnings": []} for n in (1, 2, 3)]},
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.string.exceeds_maxlength at row 2, surname: accepted although it should have been rejected. "
        "The value was taken. The response record does not say what is held now, so whether it survived as "
        "sent or was quietly changed is not settled here. Sent \"Kowalskaaaaa\"\n"
        "       not settled here: no row says what the application holds now, so a value taken as sent and a "
        "value quietly changed on the way in look the same here\n" + closing(1),
    ),
    (
        "a rejection taken, stored naming the field in another case",
        manifest(ORDERS, [entry("orders", 2, "surname", "L2.string.exceeds_maxlength", "rejection", "hard",
                                "Kowalskaaaaa")]),
        record(three(r2=answer(2, "accepted", stored={"Surname": "Kowalska", "email": "k@example.com"}))),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.string.exceeds_maxlength at row 2, surname: accepted although it should have been rejected. "
        "The value was taken. " + raised(lacks("surname", '"Surname" and "email"')) + ". Sent \"Kowalskaaaaa\"\n"
        + closing(1),
    ),
    (
        "an acceptance taken, stored naming another field: unsettled, and the run passes",
        manifest(ORDERS, [entry(*SURNAME)]),
        record(three(r1=answer(1, "accepted", stored={"last_name": "O'Brien"}), r2=answer(2, "accepted"))),
        [],
        0,
        "compared 1 entry against what the application did\n"
        "warning: REV.name.apostrophe at row 1, surname: " + lacks("surname", '"last_name"') +
        ". Sent \"O'Brien\"\n" + ALL_WELL + closing(0, 0, 1),
    ),
    (
        "an acceptance taken, stored empty: unsettled; without stored nothing is open",
        manifest([("orders", 2)], [entry("orders", 1, "surname", "REV.name.apostrophe", "acceptance", "hard",
                                         "O'Brien"),
                                   entry("orders", 2, "surname", "REV.name.apostrophe", "acceptance", "hard",
                                         "D'Arcy")]),
        record([answer(1, "accepted"), {"row": 2, "verdict": "accepted", "warnings": []}]),
        [],
        0,
        "compared 2 entries against what the application did\n"
        "warning: REV.name.apostrophe at row 1, surname: " + lacks("surname") + ". Sent \"O'Brien\"\n"
        + ALL_WELL + closing(0, 0, 1),
    ),
]


# Manifests and records of every shape the readers take: each placed, compared and quoted as the
# docs say, an application doing what the manifest says passing and each single misbehaviour caught.
def whole_row(row, mutator="L0.byte.nul_injected"):
    """An applied entry about a row's bytes, which names neither entity nor field."""
    return {"id": "row-%d-%s" % (row, mutator), "location": {"row": row}, "mutator": mutator,
            "layer": mutator.split(".")[0], "applied": True, "expectation": "rejection", "confidence": "hard",
            "rationale": "A NUL byte in the row."}


def mutated(doc, rows):
    doc["run"]["rows_mutated"] = rows
    return doc


def old_manifest(defects, total):
    """A manifest written to 0.1: its envelope lists no entity."""
    doc = manifest([], defects, version="0.1")
    doc["run"].update(rows_total=total, entities=[])
    return doc


NOT_WRITTEN = "error: {manifest} is a manifest this build would not have written: "
TWO_ANSWERS = (": both are hard, one expects row 2 of \"orders\" to be refused and the other expects it to be taken, "
               "and a row gets one answer, so no application can meet both")
TAKE_G = entry("orders", 2, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")

CASES += [
    (
        "one table: a whole-row rejection and an acceptance on its row are refused, rows_mutated counted once",
        mutated(manifest(ORDERS, [whole_row(2), TAKE_G]), 2),
        record(three()),
        [],
        3,
        NOT_WRITTEN + "row-2-L0.byte.nul_injected and orders-2-REV.name.apostrophe" + TWO_ANSWERS +
        ". The envelope says 2 rows were mutated and the entries name 1\n" + TRY_FILES,
    ),
    (
        "one table: the same with the true rows_mutated is refused for the two answers alone",
        mutated(manifest(ORDERS, [whole_row(2), TAKE_G]), 1),
        record(three()),
        [],
        3,
        NOT_WRITTEN + "row-2-L0.byte.nul_injected and orders-2-REV.name.apostrophe" + TWO_ANSWERS + "\n" + TRY_FILES,
    ),
    (
        "one table: an entry naming no entity and one naming it leave two values in one cell",
        mutated(manifest(ORDERS, [
            dict(entry("", 2, "g", "REV.name.diacritics", "acceptance", "hard", "W\u00f3jcik"),
                 location={"row": 2, "field": "g", "path": "$[1].g"}),
            TAKE_G]), 1),
        record(three()),
        [],
        3,
        NOT_WRITTEN + "-2-REV.name.diacritics and orders-2-REV.name.apostrophe: both damage \"g\" in row 2 of "
        "\"orders\" and leave different values in it, so at most one of them describes the dataset\n" + TRY_FILES,
    ),
    (
        "an old manifest: rows 3 of two tables do not fit in a dataset of 3 rows",
        old_manifest([entry("a", 3, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien"),
                      entry("b", 3, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")], 3),
        record([]),
        [],
        3,
        NOT_WRITTEN + "the entries name row 3 of \"a\" and row 3 of \"b\", so the dataset has at least 6 rows, and "
        "the envelope counts 3\n" + TRY_FILES,
    ),
    (
        "an old manifest of two tables that fit: answered as it asks, it passes",
        old_manifest([entry("a", 3, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien"),
                      entry("b", 2, "g", "L2.type.string_in_numeric", "rejection", "hard", "")], 5),
        record([answer(n, "accepted", "a", stored={"g": "O'Brien"} if n == 3 else {}) for n in (1, 2, 3)] +
               [answer(1, "accepted", "b"), answer(2, "rejected", "b")]),
        [],
        0,
        "compared 2 entries against what the application did\n" + ALL_WELL +
        "       not settled here: the manifest does not say how many rows each entity had, which a manifest written "
        "to 0.1 never did, so a row past the end of its entity and the records that went missing are counted "
        "against the dataset as a whole\n" + closing(0),
    ),
    (
        "every entry on a row never answered has its line",
        manifest(ORDERS, [entry("orders", 2, "email", "L2.string.empty", "rejection", "soft", ""),
                          entry("orders", 2, "note", "UNI.emoji.basic", "acceptance", "soft", "ok \U0001f600"),
                          entry("orders", 2, "birth_date", "L3.sentinel.placeholder_value", "warning", "soft",
                                "1900-01-01")]),
        record([answer(1, "accepted"), answer(3, "accepted")]),
        [],
        4,
        "compared 3 entries against what the application did\n"
        "error: the dataset arrived incomplete. The dataset had 3 records of orders and the response "
        "record answers for 2, so 1 was never reacted to: row 2\n"
        "error: L2.string.empty at row 2, email: the dataset arrived incomplete. " + NO_ANSWER + ". Sent \"\"\n"
        "error: UNI.emoji.basic at row 2, note: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"ok \U0001f600\"\n"
        "error: L3.sentinel.placeholder_value at row 2, birth_date: the dataset arrived incomplete. " + NO_ANSWER +
        ". Sent \"1900-01-01\"\n" + closing(4),
    ),
]


NFC_NAME = "Dvo\u0159\u00e1k"
NFD_NAME = unicodedata.normalize("NFD", NFC_NAME)
DVORAK = [entry("orders", 1, "surname", "REV.name.diacritics", "acceptance", "hard", NFC_NAME),
          entry("orders", 1, "surname", "UNI.normalization.nfc_vs_nfd", "acceptance", "hard", NFD_NAME)]
LONG = "O'Brien" + "a" * 250
# A careful importer into a database: every row as the manifest asks, what it holds said, and one
# misbehaviour at a time.
CAREFUL = manifest(ORDERS, [entry("orders", 1, "surname", "REV.name.diacritics", "acceptance", "hard", "W\u00f3jcik"),
                            entry("orders", 2, "city", "L2.type.string_in_numeric", "rejection", "hard", ""),
                            entry("orders", 3, "surname", "REV.name.null_surname", "acceptance", "hard", "Null")])


def careful(r1=None, r3=None, r2=None):
    return record([answer(1, "accepted", stored={"surname": "W\u00f3jcik"} if r1 is None else r1),
                   r2 or answer(2, "rejected", code="E_CITY"),
                   answer(3, "accepted", stored={"surname": "Null"} if r3 is None else r3)])


def changed(row, field, mutator, values):
    """The hard finding of a value taken and held otherwise, with the values as the line quotes them."""
    return "error: %s at row %d, %s: accepted, but what is held is not what was sent. %s\n" % (
        mutator, row, field, values)


CASES += [
    (
        "a careful importer: everything as the manifest asks, a NULL held on a row it refused",
        CAREFUL,
        careful(r2=answer(2, "rejected", code="E_CITY", stored={"city": None})),
        [],
        0,
        "compared 3 entries against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "a careful importer that stores the surname Null as NULL",
        CAREFUL,
        careful(r3={"surname": None}),
        [],
        4,
        "compared 3 entries against what the application did\n" +
        changed(3, "surname", "REV.name.null_surname", "Sent \"Null\", held NULL") + closing(1),
    ),
    (
        "a careful importer that takes a value to refuse and holds NULL",
        CAREFUL,
        careful(r2=answer(2, "accepted", stored={"city": None})),
        [],
        4,
        "compared 3 entries against what the application did\n"
        "error: L2.type.string_in_numeric at row 2, city: accepted although it should have been rejected. The value "
        "was taken and what is held now is not what was sent, so it was not refused and not kept either. "
        "Sent \"\", held NULL\n" + closing(1),
    ),
    (
        "one text in NFC and NFD in one cell: held in NFC, both are kept",
        manifest(ORDERS, DVORAK),
        record([answer(1, "accepted", stored={"surname": NFC_NAME}, warnings=["odd name"]), answer(2, "accepted"),
                answer(3, "accepted")]),
        [],
        0,
        "compared 2 entries against what the application did\n" + ALL_WELL + closing(0),
    ),
    (
        "one text in NFC and NFD in one cell: held in NFD, the value sent in NFC is changed",
        manifest(ORDERS, DVORAK),
        record([answer(1, "accepted", stored={"surname": NFD_NAME}), answer(2, "accepted"), answer(3, "accepted")]),
        [],
        4,
        "compared 2 entries against what the application did\n" +
        changed(1, "surname", "REV.name.diacritics", sent_and_held(NFC_NAME, NFD_NAME)) + closing(1),
    ),
    (
        "a careful importer that stores NFD",
        CAREFUL,
        careful(r1={"surname": "Wo\u0301jcik"}),
        [],
        4,
        "compared 3 entries against what the application did\n" +
        changed(1, "surname", "REV.name.diacritics", sent_and_held("W\u00f3jcik", "Wo\u0301jcik")) + closing(1),
    ),
    (
        "a careful importer that stores NFKC, and one that changes the case",
        manifest(ORDERS, [entry("orders", 1, "surname", "REV.name.diacritics", "acceptance", "hard", "Ru\ufb01no"),
                          entry("orders", 2, "surname", "REV.name.diacritics", "acceptance", "hard", "W\u00f3jcik")]),
        record([answer(1, "accepted", stored={"surname": "Rufino"}),
                answer(2, "accepted", stored={"surname": "w\u00f3jcik"}), answer(3, "accepted")]),
        [],
        4,
        "compared 2 entries against what the application did\n" +
        changed(1, "surname", "REV.name.diacritics",
                "Sent ...\"\\ufb01no\" (5 characters), held ...\"fino\" (6 characters), alike in the first 2 "
                "characters") +
        changed(2, "surname", "REV.name.diacritics", "Sent \"W\u00f3jcik\", held \"w\u00f3jcik\"") + closing(2),
    ),
    (
        "a careful importer that takes a value to refuse and holds it in NFC",
        manifest(ORDERS, [entry("orders", 2, "city", "L2.string.exceeds_maxlength", "rejection", "hard",
                                "Wo\u0301jcik")]),
        record(three(r2=answer(2, "accepted", stored={"city": "W\u00f3jcik"}))),
        [],
        4,
        "compared 1 entry against what the application did\n"
        "error: L2.string.exceeds_maxlength at row 2, city: accepted although it should have been rejected. The "
        "value was taken and is held as sent, in NFC. " + sent_and_held("Wo\u0301jcik", "W\u00f3jcik") + "\n"
        + closing(1),
    ),
    (
        "values that differ past where quotes are cut are quoted from where they part",
        manifest(ORDERS, [entry("orders", 1, "surname", "REV.name.apostrophe", "acceptance", "hard", LONG)]),
        record(three(r1=answer(1, "accepted", stored={"surname": LONG[:-1] + "b"}), r2=answer(2, "accepted"))),
        [],
        4,
        "compared 1 entry against what the application did\n" +
        changed(1, "surname", "REV.name.apostrophe", "Sent ...\"a\" (257 characters), held ...\"b\" (257 characters), "
                "alike in the first 256 characters") + closing(1),
    ),
    (
        "stored naming a field twice is refused, the apostrophe second",
        manifest(ORDERS, [entry("orders", 2, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")]),
        '{"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}, '
        '{"row": 2, "verdict": "accepted", "stored": {"g": "OBrien", "g": "O\'Brien"}}, '
        '{"row": 3, "verdict": "accepted"}]}',
        [],
        3,
        "error: {response} is not a response record this build can read. See docs/application-response.md for the "
        "shape, and check the member names: rows[1].stored names the field \"g\" twice, so what row 2 holds there "
        "is not one value\n" + TRY_FILES,
    ),
    (
        "stored naming a field twice is refused, the apostrophe first",
        manifest(ORDERS, [entry("orders", 2, "g", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")]),
        '{"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}, '
        '{"row": 2, "verdict": "accepted", "stored": {"g": "O\'Brien", "g": "OBrien"}}, '
        '{"row": 3, "verdict": "accepted"}]}',
        [],
        3,
        "error: {response} is not a response record this build can read. See docs/application-response.md for the "
        "shape, and check the member names: rows[1].stored names the field \"g\" twice, so what row 2 holds there "
        "is not one value\n" + TRY_FILES,
    ),
]


class Verify(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rvane-verify-")
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, doc):
        p = self.path(name)
        with open(p, "w", encoding="utf-8") as f:
            if isinstance(doc, str):
                f.write(doc)
            else:
                json.dump(doc, f, ensure_ascii=False, indent=1)
        return p

    def test_table(self):
        for name, promised, actual, flags, status, log in CASES:
            with self.subTest(name):
                m = self.write("expectation-manifest.json", promised)
                r = self.write("response.json", actual)
                code, out, err = run("verify", *flags, m, r)
                self.assertEqual(err, log.replace("{response}", r).replace("{manifest}", m))
                self.assertEqual((code, out), (status, ""))

    def test_not_two_paths(self):
        m = self.write("expectation-manifest.json", manifest(ORDERS, []))
        for args in ([], [m], [m, m, m]):
            with self.subTest(len(args)):
                self.assertEqual(run("verify", *args), (2, "", USAGE))

    def test_files_that_cannot_be_read(self):
        m = self.write("expectation-manifest.json", manifest(ORDERS, []))
        r = self.write("response.json", record(three()))
        absent = self.path("absent.json")
        code, out, err = run("verify", m, absent)
        self.assertEqual((code, out), (6, ""))
        lines = err.splitlines()
        self.assertTrue(lines[0].startswith("error: cannot read the response record " + absent + ": "), err)
        self.assertEqual(lines[1], "       try: check the path exists and that this account may read it")
        # The manifest is read first: a missing one is reported even when the record is fine.
        code, out, err = run("verify", absent, r)
        self.assertEqual((code, out), (6, ""))
        self.assertTrue(err.startswith("error: cannot read the manifest " + absent), err)

    def test_the_manifest_is_reported_before_the_record(self):
        broken = manifest(ORDERS, [])
        broken["run"]["seed"] = ""
        m = self.write("expectation-manifest.json", broken)
        r = self.write("response.json", {"spec_version": "0.2"})
        code, out, err = run("verify", m, r)
        self.assertEqual((code, out), (3, ""))
        self.assertTrue(err.startswith("error: " + m + " is a manifest this build would not have written: "), err)
        self.assertNotIn("response.json", err)

    def test_a_record_over_the_bound(self):
        m = self.write("expectation-manifest.json", manifest(ORDERS, []))
        r = self.write("response.json", "")
        os.truncate(r, 16 * 1024 * 1024 * 1024 + 1)
        code, out, err = run("verify", m, r)
        self.assertEqual((code, out), (5, ""))
        self.assertEqual(
            err,
            "error: " + r + " is larger than 16 GiB, which is as much of a response record as this build reads\n"
            "       try: split the run into smaller datasets, each with its own manifest and record, and verify "
            "each record against its own manifest\n",
        )

    def test_a_record_naming_half_a_million_unknown_entities_is_told_in_a_few_sentences(self):
        m = self.write("expectation-manifest.json", manifest([("orders", 3), ("customers", 1)], []))
        rows = [{"entity": "e%d" % n, "row": n, "verdict": "accepted"} for n in range(1, 500001)]
        r = self.write("response.json", json.dumps({"spec_version": "0.2", "rows": rows}, separators=(",", ":")))
        code, out, err = run("verify", m, r)
        self.assertEqual((code, out), (3, ""))
        unlisted = "names the entity \"e%d\", which the manifest does not list. It lists orders and customers"
        self.assertEqual(
            err,
            "error: the response record cannot be put beside this manifest: row 1 " + unlisted % 1 + ". Row 2 "
            + unlisted % 2 + ". Row 3 " + unlisted % 3 + ". Rows 4, 5, 6 and 499994 more name 499997 further "
            "entities the manifest does not list\n"
            "       try: name each row's entity as the manifest lists it, which every row needs when the dataset has "
            "more than one table\n")

    def test_documents_in_named_pipes_are_read_from_writers_that_start_late(self):
        # The application under test and its manifest may stream into named pipes: verify waits
        # for each writer and judges what it wrote, as it judges the same files on disk.
        entries = [entry("orders", 2, "pesel", "L3.checksum.off_by_one", "rejection", "hard", "44051401358")]
        m_text = json.dumps(manifest(ORDERS, entries))
        good = json.dumps(record([answer(1, "accepted"), answer(2, "rejected"), answer(3, "accepted")], total=3))
        bad = json.dumps(record([answer(1, "accepted"), answer(2, "accepted"), answer(3, "accepted")], total=3))
        on_disk = {}
        for name, text in (("good", good), ("bad", bad)):
            r = self.write(name + ".json", text)
            on_disk[name] = run("verify", self.write("expectation-manifest.json", m_text), r)
        self.assertEqual(on_disk["good"][0], 0, on_disk["good"])
        self.assertEqual(on_disk["bad"][0], 4, on_disk["bad"])
        for name, text in (("good", good), ("bad", bad)):
            with self.subTest(name):
                m_fifo, r_fifo = self.path(name + "-m.pipe"), self.path(name + "-r.pipe")
                os.mkfifo(m_fifo)
                os.mkfifo(r_fifo)
                script = ("import sys, time\ntime.sleep(0.5)\n"
                          "for path, text in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                          "    with open(path, 'w', encoding='utf-8') as f: f.write(text)\n")
                writer = subprocess.Popen(["/usr/bin/python3", "-c", script, m_fifo, m_text, r_fifo, text])
                try:
                    proc = subprocess.run([RVANE, "verify", m_fifo, r_fifo], capture_output=True, timeout=60)
                finally:
                    writer.wait(timeout=60)
                want = on_disk[name]
                self.assertEqual((proc.returncode, proc.stdout.decode(), proc.stderr.decode()),
                                 (want[0], want[1], want[2]))

    def test_the_lines_the_format_page_shows_are_what_verify_prints(self):
        with open(os.path.join(ROOT, "docs", "application-response.md"), encoding="utf-8") as f:
            shown_lines = [line[4:] for line in f.read().splitlines()
                           if line.startswith("    error: ") or line.startswith("    warning: ")]
        self.assertEqual(len(shown_lines), 2)
        m = self.write("expectation-manifest.json", manifest([("patient", 5), ("visit", 1)], [
            entry("patient", 3, "last_name", "REV.name.apostrophe", "acceptance", "hard", "O'Brien"),
            entry("patient", 5, "last_name", "L2.string.exceeds_maxlength", "rejection", "hard",
                  "Kowalskaaaaaaaaa")]))
        rows = [answer(n, "accepted", "patient") for n in (1, 2, 4)] + [answer(1, "accepted", "visit")]
        rows += [answer(3, "accepted", "patient", stored={"LAST_NAME": "O'Brien"}, warnings=["last_name: odd"]),
                 answer(5, "accepted", "patient", stored={"last_name": "Kowalska"})]
        code, _, err = run("verify", m, self.write("response.json", record(rows)))
        self.assertEqual(code, 4, err)
        for line in shown_lines:
            self.assertIn(line, err.splitlines())

    def test_the_help_example_is_a_record_python_and_verify_read(self):
        # The three lines documented for the format, as the user would paste them.
        lines = [
            '{"spec_version": "0.2", "rows": [',
            '  {"row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},',
            '  {"row": 2, "verdict": "accepted"}]}',
        ]
        text = "\n".join(lines) + "\n"
        json.loads(text)
        m = self.write("expectation-manifest.json",
                       manifest([("orders", 2)], [entry("orders", 1, "pesel", "L3.checksum.off_by_one",
                                                        "rejection", "hard", "44051401358")]))
        r = self.write("response.json", text)
        code, _, err = run("verify", m, r)
        self.assertEqual(code, 0, err)
        self.assertTrue(err.startswith("compared 1 entry against what the application did\n" + ALL_WELL), err)


EXAMPLE = os.path.join(ROOT, "examples", "damage")
sys.path.insert(0, EXAMPLE)
from respond import respond  # noqa: E402  the example's application that does what it is told

def mangled(text):
    """What an importer that keeps plain ASCII only and drops apostrophes makes of a text."""
    return "".join(c for c in text if c.isascii() and c != "'")


def labelled(err):
    """The lines of a report that carry a label, by label, sorted."""
    lines = err.splitlines()
    return {label: sorted(line[len(label) + 2:] for line in lines if line.startswith(label + ": "))
            for label in ("error", "warning")}


def write_json(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False)
    return path


class DamageExample(unittest.TestCase):
    """examples/damage generated and answered by its stand-in application, then by one that
    mangles what it takes, and, damaged in its field values only, by one that cuts what is too
    long rather than refusing it."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="rvane-verify-example-")
        out = os.path.join(cls.dir, "damage")
        code, _, err = run("generate", os.path.join(EXAMPLE, "recipe.yaml"), "--out", out)
        if code != 0:
            raise AssertionError(err)
        cls.manifest = os.path.join(out, "expectation-manifest.json")
        cls.response = os.path.join(cls.dir, "response.json")
        proc = subprocess.run(["/usr/bin/python3", os.path.join(EXAMPLE, "respond.py"), cls.manifest, cls.response],
                              capture_output=True, text=True, timeout=60)
        if proc.returncode != 0:
            raise AssertionError(proc.stderr)
        with open(cls.manifest, encoding="utf-8") as f:
            cls.entries = [d for d in json.load(f)["defects"] if d["applied"]]
        with open(cls.response, encoding="utf-8") as f:
            cls.record = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_the_stand_in_application_passes(self):
        self.assertGreater(len(self.entries), 10)
        self.assertEqual(run("verify", self.manifest, self.response),
                         (0, "", "compared %d entries against what the application did\n" % len(self.entries)
                          + ALL_WELL + closing(0)))

    def test_an_importer_that_mangles_what_it_takes_fails(self):
        record = json.loads(json.dumps(self.record))
        for row in record["rows"]:
            if row["verdict"] == "accepted" and row.get("stored"):
                row["stored"] = {k: mangled(v) for k, v in row["stored"].items()}
        path = write_json(os.path.join(self.dir, "mangled.json"), record)
        # The findings Python's own NFC expects: every value taken whose mangled form is neither the
        # value nor its NFC form.
        want = {"hard": [], "soft": []}
        for d in self.entries:
            after = d["value_after"]
            if d["expectation"] == "rejection":
                continue
            if mangled(after) not in (after, unicodedata.normalize("NFC", after)):
                where = d["location"]
                want[d["confidence"]].append(
                    "%s at row %d of %s, %s: accepted, but what is held is not what was sent. %s"
                    % (d["mutator"], where["row"], where["entity"], where["field"],
                       sent_and_held(after, mangled(after))))
        self.assertTrue(want["hard"], "the example holds no hard value this importer mangles")
        code, out, err = run("verify", self.manifest, path)
        self.assertEqual((code, out), (4, ""), err)
        self.assertEqual(labelled(err), {"error": sorted(want["hard"]), "warning": sorted(want["soft"])})
        self.assertEqual(err.splitlines()[-1], closing(len(want["hard"]), len(want["soft"])).rstrip("\n"))

    def test_an_importer_that_cuts_what_is_too_long_fails_on_each_such_value(self):
        # Damage to field values alone, so that a length limit is broken somewhere.
        with open(os.path.join(EXAMPLE, "recipe.yaml"), encoding="utf-8") as f:
            recipe = yaml.safe_load(f)
        recipe["policy"]["layers"] = ["L2"]
        recipe_path = os.path.join(self.dir, "values.yaml")
        with open(recipe_path, "w", encoding="utf-8") as f:
            yaml.safe_dump(recipe, f, allow_unicode=True)
        out = os.path.join(self.dir, "values")
        code, _, err = run("generate", recipe_path, "--out", out)
        self.assertEqual(code, 0, err)
        manifest_path = os.path.join(out, "expectation-manifest.json")
        with open(manifest_path, encoding="utf-8") as f:
            manifest_doc = json.load(f)
        limits = {(entity, field): spec["max_length"] for entity, table in recipe["entities"].items()
                  for field, spec in table["fields"].items() if "max_length" in spec}
        tables = {}
        for entity in recipe["entities"]:
            with open(os.path.join(out, entity + ".csv"), encoding="utf-8", newline="") as f:
                tables[entity] = list(csv.DictReader(f))

        # The importer refuses what it should, except that a value over its column's length is cut
        # to fit and the row taken, holding every field as it was read.
        record = respond(manifest_doc)
        want = []
        for answer_ in record["rows"]:
            entity, row = answer_["entity"], answer_["row"]
            values = tables[entity][row - 1]
            cut = {f: v[:limits[(entity, f)]] if (entity, f) in limits and len(v) > limits[(entity, f)] else v
                   for f, v in values.items()}
            long_ = {f for f in values if cut[f] != values[f]}
            entries = [d for d in manifest_doc["defects"] if d["applied"] and
                       (d["location"]["entity"], d["location"]["row"]) == (entity, row)]
            if not long_ or any(d["expectation"] == "rejection" and d["location"]["field"] not in long_
                                for d in entries):
                continue
            answer_.pop("code", None)
            answer_.update(verdict="accepted", stored=cut,
                           warnings=[d["location"]["field"] + ": unusual value" for d in entries])
            for d in entries:
                field = d["location"]["field"]
                if field in long_:
                    want.append("%s at row %d of %s, %s: accepted although it should have been rejected. The value "
                                "was taken and what is held now is not what was sent, so it was not refused and not "
                                "kept either. %s"
                                % (d["mutator"], row, entity, field, sent_and_held(d["value_after"], cut[field])))
        self.assertTrue(want, "no value of the run is longer than its column")
        path = write_json(os.path.join(self.dir, "cut.json"), record)
        code, stdout, err = run("verify", manifest_path, path)
        self.assertEqual((code, stdout), (4, ""), err)
        self.assertEqual(labelled(err), {"error": sorted(want), "warning": []})
        for line in want:
            self.assertTrue(line.startswith("L2.string.exceeds_maxlength at row "), line)
        self.assertEqual(err.splitlines()[-1], closing(len(want)).rstrip("\n"))


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
