"""What the whole-program tests expect, built the way the tool writes it: the lines of a refusal on
the log channel, a value quoted in a message, and a JSON document read with its members in order.
"""

import json
import unicodedata

ESCAPES = {"\a": "\\a", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t", "\v": "\\v",
           '"': '\\"', "\\": "\\\\"}


def report(what, why="", allowed="", instead=""):
    """The refusal as the log channel prints it: the error line, then each non-empty line indented."""
    lines = ["error: " + what]
    if why:
        lines.append("       " + why)
    if allowed:
        lines.append("       allowed: " + allowed)
    if instead:
        lines.append("       try: " + instead)
    return "\n".join(lines) + "\n"


def shown(value, codes=False):
    """A value as a message quotes it: cut after 200 characters, then in double quotes, with every
    character that is not a letter, mark, number, punctuation, symbol or the ASCII space escaped;
    with codes, every character past ASCII as well."""
    if len(value) > 200:
        value = value[:200] + "... (shortened)"
    out = []
    for c in value:
        if c in ESCAPES:
            out.append(ESCAPES[c])
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append("\\x%02x" % ord(c))
        elif c == " " or (unicodedata.category(c)[0] in "LMNPS" and not (codes and ord(c) > 0x7F)):
            out.append(c)
        else:
            out.append("\\u%04x" % ord(c) if ord(c) <= 0xFFFF else "\\U%08x" % ord(c))
    return '"' + "".join(out) + '"'


def characters(n):
    return "%d character%s" % (n, "" if n == 1 else "s")


def sent_and_held(sent, held):
    """What a report line says of a value sent and a value held: both quoted whole, unless the quotes
    would read the same or the two look alike (one text in NFKC, by Python's own unicodedata); then
    each from where they part, by its code points, with its length."""
    whole = "Sent %s, held %s" % (shown(sent), shown(held))
    alike = unicodedata.normalize("NFKC", sent) == unicodedata.normalize("NFKC", held)
    if sent == held or (shown(sent) != shown(held) and not alike):
        return whole
    k = 0
    while k < min(len(sent), len(held)) and sent[k] == held[k]:
        k += 1

    def part(value):
        return ("..." if k else "") + shown(value[k:], codes=True) + " (%s)" % characters(len(value))

    said = "Sent %s, held %s" % (part(sent), part(held))
    return said + (", alike in the first " + characters(k) if k else "")


def ordered(text):
    """A document read with its members in order, as (name, value) pairs at every level."""
    return json.loads(text, object_pairs_hook=lambda pairs: pairs)


def as_dict(pairs):
    """A document read with its members in order, turned into plain dictionaries and lists."""
    if isinstance(pairs, list) and pairs and all(isinstance(p, tuple) and len(p) == 2 for p in pairs):
        return {k: as_dict(v) for k, v in pairs}
    if isinstance(pairs, list):
        return [as_dict(v) for v in pairs]
    return pairs
