#!/usr/bin/python3
"""Reads the built-in corruption catalog with PyYAML and compares every entry with the table
the tool promises: identity, verdict, requirements, what it applies to and the parameter
defaults, in document order.

Usage: compare_table.py <catalog.yaml>. Prints every difference and exits 1 when there is one.
"""

import re
import sys

import yaml

# ID | expectation | confidence | requires | field types / formats / providers | parameters
# (default) | summary in a few words. Where only field types are given, formats and providers
# are "any"; "–" means none.
TABLE = """
| L0.encoding.wrong_charset | rejection | hard | output.charset-control | none / csv, json, xml, txt / any | target_charset "windows-1250"; declared_charset "utf-8" | output written in another encoding than declared |
| L0.eol.mixed | rejection | soft | output.line-ending-control | none / csv, json, xml, txt / any | ratio 0.5 | CRLF and LF mixed in one file |
| L0.file.truncated | rejection | hard | output.byte-level-write | none / csv, json, xml, xlsx, txt / any | cut_at 0.75; split_character true | file cut short, possibly inside a multi-byte character (not reversible) |
| L0.byte.nul_injected | rejection | hard | output.byte-level-write | string / csv, json, xml, txt / any | position "middle" | zero byte injected into a text value |
| L0.bom.unexpected | rejection | soft | output.bom-control | none / csv, json, xml, txt / any | – | unexpected byte order mark |
| L1.csv.ragged_row | rejection | hard | format.csv | none / csv / any | delta 1 | one row with a different column count than the header |
| L1.csv.unescaped_quote | rejection | hard | format.csv | string / csv / any | – | quote inside a quoted field, not escaped |
| L1.csv.wrong_delimiter | rejection | hard | format.csv | none / csv / any | delimiter ";" | file written with another delimiter than declared |
| L1.json.unclosed_brace | rejection | hard | format.json | none / json, jsonl / any | depth "outermost" | closing brace or bracket removed |
| L1.json.duplicate_key | warning | soft | format.json | any / json, jsonl / any | second_value null | key repeated in one object with another value |
| L2.string.exceeds_maxlength | rejection | hard | schema.max-length | string | overshoot 1; unit "characters" | text longer than the declared maximum |
| L2.string.empty | rejection | soft | schema.required-fields | string | – | text replaced by the empty string |
| L2.type.string_in_numeric | rejection | hard | schema.field-type | integer, decimal | value "n/a" | text where a number is declared |
| L2.enum.outside_set | rejection | hard | schema.enum-values | enum | value "UNKNOWN" | value outside the declared set |
| L2.date.impossible | rejection | hard | date.arithmetic | date, datetime | kind "day_out_of_month" | well-formed date that does not exist |
| L2.date.wrong_format | rejection | hard | date.arithmetic | date, datetime | format "MM/DD/YYYY" | real date in another format than declared |
| L2.number.comma_decimal_separator | rejection | soft | schema.field-type | decimal / csv, json, xml, txt / any | – | comma as decimal separator |
| L2.coercion.text_to_date | acceptance | soft | corpus.coercible-values | string, identifier, enum / csv, xlsx, txt / any | shape "month_abbreviation" | text a spreadsheet silently turns into a date |
| L2.coercion.text_to_number | acceptance | soft | corpus.coercible-values | string, identifier, postal_code / csv, xlsx, txt / any | leading_zeros 1 | text with leading zeros a tool turns into a number |
| L3.checksum.off_by_one | rejection | hard | identifier.check-digit | identifier / any / PL.pesel, PL.nip, PL.regon, PL.id_card, US.aba, iban, vin, imei, ean, isbn, card | position "last" | one digit changed, check digit no longer matches |
| L3.checksum.transposed_digits | rejection | hard | identifier.check-digit | identifier / any / the same eleven schemes | position "random" | two adjacent digits swapped |
| L3.national_id.impossible_date | rejection | hard | identifier.check-digit, identifier.encodes-date, date.arithmetic | identifier / any / PL.pesel | kind "day_out_of_month" | national identifier encoding a date that does not exist |
| L3.date.future_birthdate | rejection | soft | date.arithmetic | date | offset_days 1 | birth date in the future |
| L3.currency.wrong_scale | rejection | hard | currency.minor-units | money | scale 3 | amount with the wrong number of decimal places |
| L3.range.unassigned | rejection | soft | identifier.unassigned-target | identifier / any / US.ssn, US.aba | target "structurally_never_issued" | identifier moved into a range never assigned |
| L3.sentinel.placeholder_value | warning | soft | schema.field-type, corpus.sentinel-values | date, datetime, postal_code, string, identifier | kind "by_field_type" | meaningless placeholder that passes format checks |
| L4.coherence.national_id_vs_birthdate | rejection | soft | identifier.check-digit, identifier.encodes-date, schema.field-relations | identifier / any / PL.pesel | drift_years 5 | valid identifier encoding another birth date than the field beside it |
| L4.coherence.national_id_vs_gender | rejection | soft | identifier.check-digit, identifier.encodes-gender, schema.field-relations | identifier / any / PL.pesel | – | valid identifier encoding another gender than the field beside it |
| L4.coherence.postal_vs_city | rejection | soft | reference.postal-to-place | postal_code / any / PL.postal, US.postal | – | real postal code beside a place it does not belong to |
| L4.order.dates_reversed | rejection | soft | date.arithmetic, schema.field-relations | date, datetime | gap_days 1 | two dates in a forbidden order |
| L4.sum.invoice_total_mismatch | rejection | soft | schema.field-relations, currency.minor-units | money | delta 0.01 | total that does not match its lines |
| L4.range.discount_over_100 | rejection | soft | schema.field-type | decimal, percentage | value 120 | discount above one hundred percent |
| L4.coherence.declared_rule | rejection | soft | schema.field-relations | any | rule "first_declared" | a consistency rule of the recipe broken |
| L5.fk.orphan | rejection | hard | relation.foreign-key | identifier, integer | – | foreign key pointing at a parent not in the set |
| L5.pk.duplicate | rejection | hard | key.primary | identifier, integer | – | primary key repeated on a second row |
| L5.unique.case_collision | rejection | soft | key.unique | string, email | – | two unique values differing only by case |
| L5.entity.near_duplicate | rejection | soft | key.primary, corpus.names-international | string, identifier | differing_field "middle_name" | second record for the same real-world entity |
| L5.aggregate.mismatch | rejection | soft | schema.field-relations, currency.minor-units | money, decimal, integer | delta 0.01 | rolled-up figure not matching its records |
| L5.cardinality.violated | rejection | soft | relation.foreign-key | none | target "child" | related record required by the cardinality removed |
| UNI.emoji.basic | acceptance | soft | corpus.unicode | string | position "end" | single emoji inside a text value |
| UNI.emoji.zwj_sequence | acceptance | soft | corpus.unicode | string | – | one visible character built with zero width joiners |
| UNI.zero_width.space | rejection | soft | corpus.unicode | string, email | position "middle" | invisible zero width space inserted |
| UNI.normalization.nfc_vs_nfd | acceptance | hard | unicode.normalization | string, email | form "NFD" | same text in another normalisation form |
| UNI.normalization.non_idempotent | rejection | soft | unicode.normalization, corpus.unicode | string, email | – | value whose normalisation twice differs from once |
| UNI.case.turkish_dotless_i | acceptance | soft | corpus.unicode | string | – | i and I swapped for the Turkish dotless and dotted forms |
| REV.email.plus_addressing | acceptance | hard | provider.email | email | tag "shop" | address with a plus tag in the local part |
| REV.name.apostrophe | acceptance | hard | corpus.names-international, schema.surname | string | – | surname with an apostrophe |
| REV.name.diacritics | acceptance | hard | corpus.names-international, schema.person-name | string | – | name with diacritical marks |
| REV.name.null_surname | acceptance | hard | corpus.names-international, schema.surname | string | – | the real surname Null |
| REV.name.cjk | acceptance | hard | corpus.names-international, schema.person-name | string | – | name in Chinese, Japanese or Korean characters |
| REV.identifier.reserved_range | acceptance | soft | identifier.reserved-range | identifier / any / US.ssn | – | correct identifier from a block never assigned |
| REV.amount.negative_legal | acceptance | soft | schema.field-type, currency.minor-units | money, decimal | value -37.63 | negative amount that is legal in its domain |
"""

ELEVEN = ["PL.pesel", "PL.nip", "PL.regon", "PL.id_card", "US.aba", "iban", "vin", "imei", "ean",
          "isbn", "card"]


def split_list(text):
    return [part.strip() for part in text.split(",") if part.strip()]


def parse_default(text):
    text = text.strip()
    if text.startswith('"'):
        return text.strip('"')
    if text == "true":
        return True
    if text == "null":
        return None
    try:
        return int(text)
    except ValueError:
        return float(text)


def expected_rows():
    rows = []
    for line in TABLE.strip().splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        ident, expectation, confidence, requires, applies, parameters = cells[:6]
        parts = [part.strip() for part in applies.split("/")]
        if len(parts) == 1:
            parts += ["any", "any"]
        field_types, formats, providers = parts
        providers = ELEVEN if providers == "the same eleven schemes" else split_list(providers)
        params = []
        if parameters != "–":
            # A semicolon and a space part two parameters; the delimiter default ";" has none.
            for piece in re.split(r";\s+", parameters):
                name, default = piece.strip().split(" ", 1)
                params.append((name, parse_default(default)))
        rows.append({
            "id": ident,
            "layer": ident.split(".")[0],
            "expectation": expectation,
            "confidence": confidence,
            "requires": split_list(requires),
            "applies_to": {"field_types": split_list(field_types), "formats": split_list(formats),
                           "providers": providers},
            "parameters": params,
        })
    return rows


def main(path):
    with open(path, "rb") as f:
        doc = yaml.safe_load(f)
    want = expected_rows()
    got = doc.get("mutators") or []
    differences = []
    if len(want) != len(got):
        differences.append("%d entries, not %d" % (len(got), len(want)))
    for w, g in zip(want, got):
        have = {
            "id": g.get("id"),
            "layer": g.get("layer"),
            "expectation": g.get("expectation"),
            "confidence": g.get("confidence"),
            "requires": g.get("requires"),
            "applies_to": g.get("applies_to"),
            "parameters": [(p.get("name"), p.get("default")) for p in g.get("parameters") or []],
        }
        for key in w:
            # True == 1 in Python, so the kinds of defaults are compared as well as their values.
            if w[key] != have[key] or (key == "parameters" and
                                        [type(d) for _, d in w[key]] != [type(d) for _, d in have[key]]):
                differences.append("%s: %s is %r, not %r" % (w["id"], key, have[key], w[key]))
    for text in differences:
        print(text)
    print("%d entries compared, %d differences" % (len(want), len(differences)))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
