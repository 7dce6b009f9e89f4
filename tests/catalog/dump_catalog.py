#!/usr/bin/python3
"""Prints every value of every catalog entry as PyYAML reads it, one sorted line each:
"<id> <field> <hex of the value>". The tool's own loader prints the same lines from what it
decoded, and its test compares the two, so PyYAML stands as the outside reader of the catalog.

Texts the loader trims (summary, note, description, condition, limitation) are trimmed here
too; example values are kept exactly as written.

Usage: dump_catalog.py <catalog.yaml>
"""

import sys

import yaml


def default_text(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "bool:" + ("true" if value else "false")
    if isinstance(value, int):
        return "whole:%d" % value
    if isinstance(value, float):
        return "decimal:" + repr(value)
    return "text:" + value


def trimmed(value):
    return value.strip(" \t\n\r\v\f") if isinstance(value, str) else ""


def main(path):
    with open(path, "rb") as f:
        doc = yaml.safe_load(f)
    lines = []
    for e in doc["mutators"]:
        applies = e.get("applies_to") or {}
        example = e.get("example") or {}
        fields = [
            ("layer", e["layer"]),
            ("summary", trimmed(e.get("summary"))),
            ("expectation", e["expectation"]),
            ("confidence", e["confidence"]),
            ("reversible", "true" if e.get("reversible") else "false"),
            ("requires", ",".join(e.get("requires") or [])),
            ("field_types", ",".join(applies.get("field_types") or [])),
            ("formats", ",".join(applies.get("formats") or [])),
            ("providers", ",".join(applies.get("providers") or [])),
            ("before", example.get("before")),
            ("after", example.get("after")),
            ("note", trimmed(example.get("note"))),
            ("applicability_condition", trimmed(e.get("applicability_condition"))),
            ("limitation", trimmed(e.get("limitation"))),
        ]
        for position, p in enumerate(e.get("parameters") or [], start=1):
            fields.append(("parameter.%d" % position, "\x1f".join(
                [trimmed(p.get("name")), trimmed(p.get("description")), default_text(p.get("default"))])))
        for field, value in fields:
            lines.append("%s %s %s" % (e["id"], field, value.encode("utf-8").hex()))
    lines.sort()
    sys.stdout.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main(sys.argv[1])
