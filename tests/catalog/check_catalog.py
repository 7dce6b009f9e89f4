#!/usr/bin/python3
"""Reads the built-in corruption catalog with PyYAML, a reader independent of the tool's own,
and checks the document against what the tool promises of it: its header, the number of
entries per layer, the rules every entry keeps, and the capability mapping.

Usage: check_catalog.py <catalog.yaml>. Prints every finding and exits 1 when there is one.
"""

import sys

import yaml

LAYER_COUNTS = {"L0": 5, "L1": 5, "L2": 9, "L3": 7, "L4": 7, "L5": 6, "UNI": 6, "REV": 7}
EXPECTATIONS = {"rejection", "acceptance", "warning"}
CONFIDENCES = {"hard", "soft"}
SUPPLIERS = {"writer", "schema", "provider", "corpus", "engine"}
ENTRY_KEYS = {"id", "layer", "summary", "applies_to", "parameters", "expectation", "confidence",
              "reversible", "requires", "example", "applicability_condition", "limitation"}


def styles(path):
    """The scalar style of every example value and summary, by entry position, from the node
    tree: loading alone cannot tell a quoted "12" from a bare one."""
    with open(path, "rb") as f:
        root = yaml.compose(f)
    found = {}
    for key, value in root.value:
        if key.value != "mutators":
            continue
        for position, entry in enumerate(value.value):
            for k, v in entry.value:
                if k.value == "summary":
                    found[(position, "summary")] = v.style
                if k.value == "example":
                    for ek, ev in v.value:
                        found[(position, ek.value)] = getattr(ev, "style", None)
    return found


def main(path):
    with open(path, "rb") as f:
        doc = yaml.safe_load(f)
    findings = []

    def fail(text):
        findings.append(text)

    if doc.get("catalog_version") != "0.1":
        fail("catalog_version is %r, not '0.1'" % (doc.get("catalog_version"),))
    if doc.get("status") != "draft":
        fail("status is %r, not 'draft'" % (doc.get("status"),))

    entries = doc.get("mutators") or []
    if len(entries) != 52:
        fail("%d entries, not 52" % len(entries))
    counts = {}
    for e in entries:
        counts[e.get("layer")] = counts.get(e.get("layer"), 0) + 1
    if counts != LAYER_COUNTS:
        fail("layer counts %r, not %r" % (counts, LAYER_COUNTS))

    capabilities = doc.get("capabilities") or {}
    if len(capabilities) != 30:
        fail("%d capabilities, not 30" % len(capabilities))
    for name, c in capabilities.items():
        if not isinstance(c, dict) or c.get("supplied_by") not in SUPPLIERS:
            fail("capability %s has no known supplier" % name)
        elif not isinstance(c.get("description"), str) or not c["description"].strip().endswith("."):
            fail("capability %s has no description sentence" % name)

    style = styles(path)
    seen = set()
    for position, e in enumerate(entries):
        ident = e.get("id", "entry %d" % (position + 1))
        if ident in seen:
            fail("%s: a second entry with this identifier" % ident)
        seen.add(ident)
        if set(e) - ENTRY_KEYS:
            fail("%s: keys outside the schema %s" % (ident, sorted(set(e) - ENTRY_KEYS)))
        if not str(ident).startswith(str(e.get("layer")) + "."):
            fail("%s: does not begin with its layer" % ident)
        if e.get("expectation") not in EXPECTATIONS:
            fail("%s: expectation %r" % (ident, e.get("expectation")))
        if e.get("confidence") not in CONFIDENCES:
            fail("%s: confidence %r" % (ident, e.get("confidence")))
        if not isinstance(e.get("summary"), str) or not e["summary"].strip():
            fail("%s: no summary" % ident)
        if style.get((position, "summary")) != ">":
            fail("%s: the summary is not a folded block" % ident)
        applies = e.get("applies_to") or {}
        for key in ("field_types", "formats", "providers"):
            values = applies.get(key)
            if not isinstance(values, list) or not values or not all(isinstance(v, str) for v in values):
                fail("%s: applies_to.%s is not a list of texts" % (ident, key))
        for p in e.get("parameters", []):
            if "default" not in p:
                fail("%s: parameter %s has no default" % (ident, p.get("name")))
            if not isinstance(p.get("description"), str) or not p["description"].strip().endswith("."):
                fail("%s: parameter %s has no description sentence" % (ident, p.get("name")))
        for r in e.get("requires") or []:
            if r not in capabilities:
                fail("%s: requires %s, which the capability mapping lacks" % (ident, r))
        if not e.get("requires"):
            fail("%s: requires nothing" % ident)
        if not isinstance(e.get("reversible"), bool):
            fail("%s: reversible is not true or false" % ident)
        if (e.get("reversible") is False) != (ident == "L0.file.truncated"):
            fail("%s: reversible is %r" % (ident, e.get("reversible")))
        example = e.get("example") or {}
        for key in ("before", "after"):
            if not isinstance(example.get(key), str):
                fail("%s: example %s is not text" % (ident, key))
            if style.get((position, key)) != '"':
                fail("%s: example %s is not in double quotes" % (ident, key))
        if not str(example.get("before", "")).strip():
            fail("%s: example before is blank" % ident)
        if example.get("before") == example.get("after"):
            fail("%s: the example shows no damage" % ident)
        note = example.get("note")
        if e.get("confidence") == "soft" and not (isinstance(note, str) and note.strip()):
            fail("%s: soft without a note" % ident)
        special = ident == "L3.range.unassigned"
        for key in ("applicability_condition", "limitation"):
            if (key in e) != special:
                fail("%s: %s %s" % (ident, "lacks" if special else "has", key))

    for text in findings:
        print(text)
    print("%d entries, %d findings" % (len(entries), len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
