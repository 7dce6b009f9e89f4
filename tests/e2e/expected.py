"""What the whole-program tests expect, built the way the tool writes it: the lines of a refusal on
the log channel, and a JSON document read with its members in order.
"""

import json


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
