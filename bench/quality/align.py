"""Aligns a wrapped rendering of a document with its truth, the same renderer unwrapped.

A truth line is found in the input as a run of consecutive non-blank input lines whose text
without white space (the line's key) adds up to the truth line's key. A run of two or more lines
is a paragraph the renderer wrapped; a run of one line is a one-line structure line. Truth lines
that appear nowhere so (tables and rules laid out anew at each width) are left unscored.
"""

import bisect
import re

HYPHENATION_MARKS = ("\u2010", "-")  # groff's hyphenation break; '-' once it went through cp1251
PREFIX_LENGTH = 8  # the key's first characters by which candidate runs are looked up
ANCHOR_LENGTH = 16  # a truth line at least this long, found once, anchors the alignment
GAP_LOOKAHEAD = 300  # how far past the last match a line of a gap is looked for


def non_white(text):
    """The text without its white space."""
    return "".join(text.split())


def key_function(family):
    """How a line is compared: its text without white space, and for mail and Markdown without
    quotation marks too, since a converter keeps the prefix of a quoted block once on a joined
    line, or leaves it inside."""
    if family in ("mail", "markdown"):
        return lambda line: non_white(line).replace(">", "")
    return non_white


def match_run(target, keys, first, limit, hyphenated):
    """The last input line of the run that begins at `first` and spells `target`, or None.

    With `hyphenated`, a line may end in a hyphenation mark that the truth lacks (the word was
    hyphenated only because it was wrapped)."""
    position, line = 0, first
    while position < len(target):
        if line >= limit or not keys[line]:
            return None
        key = keys[line]
        if target.startswith(key, position):
            position += len(key)
        elif (hyphenated and key[-1] in HYPHENATION_MARKS
              and target.startswith(key[:-1], position) and position + len(key) - 1 < len(target)):
            position += len(key) - 1
        else:
            return None
        line += 1
    return line - 1


def increasing_subsequence(pairs):
    """The longest subsequence of (truth, input) pairs, sorted by truth, whose inputs rise."""
    tails, previous, tail_index = [], [None] * len(pairs), []
    for number, (_, first, _last) in enumerate(pairs):
        at = bisect.bisect_left(tails, first)
        if at == len(tails):
            tails.append(first)
            tail_index.append(number)
        else:
            tails[at] = first
            tail_index[at] = number
        previous[number] = tail_index[at - 1] if at else None
    out, number = [], tail_index[-1] if tail_index else None
    while number is not None:
        out.append(pairs[number])
        number = previous[number]
    return out[::-1]


def align(input_lines, truth_lines, family, skip=frozenset()):
    """Matches truth lines to runs of input lines, in order.

    Returns (items, unscored): items are (truth line, first input line, line count) sorted by
    truth line; unscored counts the non-blank truth lines left out (those in `skip` are left out
    by the caller's choice and not counted here)."""
    key = key_function(family)
    keys = [key(line) for line in input_lines]
    truth_keys = [key(line) for line in truth_lines]
    hyphenated = family == "man"
    by_prefix = {}
    for number, k in enumerate(keys):
        if len(k) >= PREFIX_LENGTH:
            by_prefix.setdefault(k[:PREFIX_LENGTH], []).append(number)
    seen = {}
    for k in truth_keys:
        seen[k] = seen.get(k, 0) + 1

    anchors = []
    for number, target in enumerate(truth_keys):
        if number in skip or len(target) < ANCHOR_LENGTH or seen[target] != 1:
            continue
        found = []
        for first in by_prefix.get(target[:PREFIX_LENGTH], ()):
            last = match_run(target, keys, first, len(keys), hyphenated)
            if last is not None:
                found.append((number, first, last))
                if len(found) > 1:
                    break
        if len(found) == 1:
            anchors.append(found[0])
    anchors = increasing_subsequence(anchors)

    matched = {}
    bounds = [(-1, -1, -1)] + anchors + [(len(truth_keys), len(keys), len(keys))]
    for (truth_a, _, last_a), (truth_b, first_b, last_b) in zip(bounds, bounds[1:]):
        if truth_b < len(truth_keys):
            matched[truth_b] = (first_b, last_b)
        pointer = last_a + 1
        for number in range(truth_a + 1, truth_b):
            target = truth_keys[number]
            if not target or number in skip:
                continue
            for first in range(pointer, min(first_b, pointer + GAP_LOOKAHEAD)):
                if not keys[first] or not target.startswith(keys[first][:1]):
                    continue
                last = match_run(target, keys, first, first_b, hyphenated)
                if last is not None:
                    matched[number] = (first, last)
                    pointer = last + 1
                    break
    items = [(number, first, last - first + 1) for number, (first, last) in sorted(matched.items())]
    unscored = sum(1 for number, k in enumerate(truth_keys)
                   if k and number not in matched and number not in skip)
    return items, unscored
