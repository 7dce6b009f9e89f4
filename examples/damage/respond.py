"""Writes the response record of an application that does exactly what a manifest expects: it
refuses every row that carries damage it should refuse, takes every row that carries damage it
should take and says something about it, and takes every other row without a word. Compared
with the manifest by rvane verify, such a record passes; a real application's record is what
your own test writes in its place (docs/application-response.md describes the format).

Usage: respond.py <expectation-manifest.json> <response.json>
"""

import json
import sys


def respond(manifest):
    """The record, as a document, for a manifest read with the json module."""
    owed = {}  # (entity, row) -> the entries applied there
    for entry in manifest["defects"]:
        if entry["applied"]:
            place = entry["location"]
            owed.setdefault((place["entity"], place["row"]), []).append(entry)
    rows = []
    for table in manifest["run"]["entities"]:
        for row in range(1, table["rows_total"] + 1):
            entries = owed.get((table["entity"], row), [])
            answer = {"entity": table["entity"], "row": row}
            if any(e["expectation"] == "rejection" for e in entries):
                answer.update(verdict="rejected", code="E_INVALID", stored={}, warnings=[])
            elif entries:
                # Taken, held exactly as sent, and remarked on.
                answer.update(verdict="accepted",
                              stored={e["location"]["field"]: e["value_after"] for e in entries},
                              warnings=[e["location"]["field"] + ": unusual value" for e in entries])
            else:
                answer.update(verdict="accepted", warnings=[])
            rows.append(answer)
    return {"spec_version": "0.2", "dataset": {"rows_total": manifest["run"]["rows_total"]}, "rows": rows}


def dumped(record):
    """The record as text, one row to a line, so that a person can read it and a diff shows a row."""
    head = json.dumps({k: v for k, v in record.items() if k != "rows"}, ensure_ascii=False)
    rows = ",\n  ".join(json.dumps(row, ensure_ascii=False) for row in record["rows"])
    return head[:-1] + ', "rows": [\n  ' + rows + "]}\n"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(dumped(respond(manifest)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
