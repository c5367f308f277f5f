#!/usr/bin/python3
"""Extracts the evaluation's corpus of real prose from installed Debian documentation packages.

Usage: extract_corpus.py OUT.json

Reads the HTML manuals and fortune files that bench/quality/run.sh installs, keeps the real prose
paragraphs (each joined into one line, markup removed), the short paragraphs, headings, list
items and verse stanzas found there, and writes them as JSON, each tagged with its source, its
language and its split ("dev" or "test"). The same packages give the same corpus.
"""

import glob
import hashlib
import html.parser
import json
import os
import re
import sys

# Each source: name, language, split, Debian package, how to read it, its files (a glob), and
# for fortune files which of them (alternate files in name order: 0 the first, 1 the second).
FORTUNES_RU = "/usr/share/games/fortunes/ru/*"
FORTUNES_EN = "/usr/share/games/fortunes/*"
SOURCES = [
    ("fortunes-ru/a", "ru", "dev", "fortunes-ru", "fortune", FORTUNES_RU, 0),
    ("fortunes-ru/b", "ru", "test", "fortunes-ru", "fortune", FORTUNES_RU, 1),
    ("maint-guide-ru", "ru", "dev", "maint-guide-ru", "html",
     "/usr/share/doc/maint-guide-ru/html/*.ru.html", None),
    ("debian-faq-ru", "ru", "dev", "debian-faq-ru", "html",
     "/usr/share/doc/debian/FAQ/ru/*.ru.html", None),
    ("developers-reference-ru", "ru", "test", "developers-reference-ru", "html",
     "/usr/share/developers-reference/ru/*.html", None),
    ("aptitude-doc-ru", "ru", "test", "aptitude-doc-ru", "html",
     "/usr/share/doc/aptitude/html/ru/*.html", None),
    ("fortunes/a", "en", "dev", "fortunes", "fortune", FORTUNES_EN, 0),
    ("fortunes/b", "en", "test", "fortunes", "fortune", FORTUNES_EN, 1),
    ("maint-guide", "en", "dev", "maint-guide", "html",
     "/usr/share/doc/maint-guide/html/*.en.html", None),
    ("debian-faq", "en", "dev", "debian-faq", "html", "/usr/share/doc/debian/FAQ/*.en.html", None),
    ("developers-reference", "en", "test", "developers-reference", "html",
     "/usr/share/developers-reference/*.html", None),
    ("aptitude-doc-en", "en", "test", "aptitude-doc-en", "html",
     "/usr/share/doc/aptitude/html/en/*.html", None),
]

# Fortune files that are not prose: pictures, program code, word lists.
FORTUNE_SKIP = {"ascii-art", "perl", "translate-me", "zippy", "definitions", "haiku"}

# English is kept ASCII; these typographic characters have plain equivalents.
ASCII_EQUIVALENTS = {
    "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2014": "--", "\u2013": "-",
    "\u2026": "...", "\u00a0": " ", "\u2010": "-", "\u2011": "-",
}

LONGEST_WORD = 24  # longer words are paths or addresses, and would not fit the narrowest width
SHORT_MAX = 38  # a short paragraph fits on one line at the narrowest width
LONG_MIN = 100
LONG_MAX = 1200
# A sentence's end: its mark, closing quotes or brackets, space, and the next one's capital.
SENTENCE_END = re.compile(
    r"[.!?\u2026][\"'\u00bb)]*\s+[\"'\u00ab(\u2014-]*[A-Z\u0410-\u042f\u0401]")


def collapse(text):
    """The text with each run of white space read as one space."""
    return " ".join(text.split())


def encodable(text, lang):
    """True when the language's files can hold every character of the text."""
    try:
        text.encode("cp1251" if lang == "ru" else "ascii")
        return True
    except UnicodeEncodeError:
        return False


def normalise(text, lang):
    """One line of text in the characters the language's files can hold, or None."""
    text = text.replace("\u00a0", " ").replace("\u00ad", "").replace("\u00b6", "")
    if lang == "en":
        for char, plain in ASCII_EQUIVALENTS.items():
            text = text.replace(char, plain)
    text = collapse(text)
    return text if text and encodable(text, lang) else None


def letters_of_language(text, lang):
    """True when the text's letters are those of its language."""
    letters = [c for c in text if c.isalpha()]
    if not letters:
        return False
    cyrillic = sum(1 for c in letters if "\u0400" <= c <= "\u04ff")
    share = cyrillic / len(letters)
    return share >= 0.85 if lang == "ru" else share == 0


def plain_prose(text):
    """True for text without markup remnants, code or over-long words."""
    if re.search(r"[<>{}|\\$=`@#_~^*\[\]]", text):
        return False
    return all(len(word) <= LONGEST_WORD for word in text.split())


def starts_well(text):
    """True for text that begins as a paragraph does, not in the middle of a sentence."""
    return bool(re.match(r"[A-Z\u0410-\u042f\u0401\u2014\"'\u00ab(0-9]", text))


def sentences(text):
    """The number of sentences the text seems to hold."""
    return len(SENTENCE_END.findall(text)) + 1


class HtmlText(html.parser.HTMLParser):
    """Collects the text of <p>, <li>, <h1>..<h4> elements, outside <pre> and tables."""

    BLOCKS = {"p", "li", "h1", "h2", "h3", "h4", "dt", "dd", "td", "th", "pre", "table", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []  # (tag, text)
        self.stack = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("pre", "table", "script", "style", "head"):
            self.skip += 1
        if tag in ("p", "li", "h1", "h2", "h3", "h4"):
            self.stack.append([tag, [], self.skip])

    def handle_endtag(self, tag):
        if tag in ("pre", "table", "script", "style", "head"):
            self.skip = max(0, self.skip - 1)
        if tag in ("p", "li", "h1", "h2", "h3", "h4"):
            for i in range(len(self.stack) - 1, -1, -1):
                if self.stack[i][0] == tag:
                    name, parts, skipped = self.stack.pop(i)
                    if not skipped:
                        self.items.append((name, "".join(parts)))
                    break

    def handle_data(self, data):
        if self.stack:
            self.stack[-1][1].append(data)


def from_html(paths, lang):
    """Prose paragraphs, short paragraphs, headings and list items of HTML manual pages."""
    found = {"long": [], "short": [], "heading": [], "item": []}
    for path in paths:
        reader = HtmlText()
        with open(path, encoding="utf-8", errors="replace") as handle:
            reader.feed(handle.read())
        for tag, raw in reader.items:
            text = normalise(raw, lang)
            if not text or not letters_of_language(text, lang) or not plain_prose(text):
                continue
            if tag == "p" and not starts_well(text):
                continue
            if tag == "p":
                if LONG_MIN <= len(text) <= LONG_MAX and sentences(text) >= 2:
                    found["long"].append(text)
                elif len(text) <= SHORT_MAX and text[-1] in ".!?" and len(text.split()) >= 3:
                    found["short"].append(text)
            elif tag == "li":
                if 8 <= len(text) <= 40 and len(text.split()) >= 2:
                    found["item"].append(text.rstrip(".;,"))
            elif 5 <= len(text) <= 36:
                found["heading"].append(text)
    return found


def fortune_entries(path):
    """The entries of one fortune file, or none when it is not UTF-8 text."""
    with open(path, "rb") as handle:
        data = handle.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return []
    return [entry for entry in re.split(r"\n%\n", text.replace("\r", ""))]


def verse_like(block):
    """True for lines laid out as verse: nearly every line after the first begins with a
    capital letter, which the lines of wrapped prose seldom do."""
    if len(block) < 2:
        return False
    capitals = sum(1 for line in block[1:] if re.match(r"[A-Z\u0410-\u042f\u0401]", line))
    return capitals >= 0.7 * (len(block) - 1) and (len(block) >= 3 or max(map(len, block)) < 45)


def join_wrapped(lines):
    """Joins the lines of one fortune paragraph, a word broken after a hyphen back into one."""
    out = ""
    for line in lines:
        line = line.strip()
        if not out:
            out = line
        elif re.search(r"\w-$", out) and re.match(r"[a-z\u0430-\u044f\u0451]", line):
            out += line
        else:
            out += " " + line
    return out


def from_fortunes(paths, lang, parity):
    """Prose paragraphs, short paragraphs and verse stanzas of the fortune files whose place
    in name order has the given parity."""
    found = {"long": [], "short": [], "verse": []}
    files = [p for p in sorted(paths) if "." not in os.path.basename(p)
             and os.path.basename(p) not in FORTUNE_SKIP and os.path.isfile(p)]
    files = [p for i, p in enumerate(files) if i % 2 == parity]
    dash = r"^- (?=[A-Z\u0410-\u042f\u0401])"
    for path in files:
        for entry in fortune_entries(path):
            lines = [line for line in entry.split("\n") if not re.match(r"^\s+--|^\s*--\s", line)]
            lines = [line.rstrip() for line in lines]
            if any(line.startswith(("\t", "  ")) for line in lines if line.strip()):
                continue  # laid out by hand: pictures, tables, programs
            blocks, block = [], []
            for line in lines + [""]:
                if line.strip():
                    block.append(line)
                elif block:
                    blocks.append(block)
                    block = []
            for block in blocks:
                if 2 <= len(block) <= 8 and all(6 <= len(l) <= 34 for l in block) and not any(
                        re.match(r"^[-\u2014]", l) for l in block):
                    verse = [normalise(l, lang) for l in block]
                    if all(verse) and all(letters_of_language(v, lang) and plain_prose(v)
                                          for v in verse):
                        found["verse"].append(verse)
                    continue
                if verse_like(block):
                    continue  # verse with long lines: neither a stanza of short lines nor prose
                paragraphs, current = [], []
                for line in block:
                    if re.match(dash, line) and current:
                        paragraphs.append(current)
                        current = []
                    current.append(line)
                paragraphs.append(current)
                dialogue = len(paragraphs) > 1 or re.match(dash, block[0])
                for lines_of_one in paragraphs:
                    text = join_wrapped(lines_of_one)
                    if lang == "ru" and re.match(dash, text):
                        text = "\u2014 " + text[2:]  # a book's dialogue dash
                    text = normalise(text, lang)
                    if not text or not letters_of_language(text, lang) or not plain_prose(text):
                        continue
                    if not starts_well(text):
                        continue
                    if len(text) <= SHORT_MAX and text[-1] in ".!?" and len(text.split()) >= 2:
                        found["short"].append(text)
                    elif LONG_MIN <= len(text) <= LONG_MAX and (sentences(text) >= 2 or dialogue):
                        found["long"].append(text)
                    elif dialogue and 40 <= len(text) < LONG_MIN:
                        found["long"].append(text)
    return found


def unique(items):
    """The items without repeats, in their first order."""
    seen, out = set(), []
    for item in items:
        key = json.dumps(item, ensure_ascii=False)
        if key not in seen:
            seen.add(key)
            out.append(item)
    return out


def main():
    """Extracts every source and writes the corpus."""
    if len(sys.argv) != 2:
        sys.exit("usage: extract_corpus.py OUT.json")
    corpus = {"sources": [], "items": []}
    for name, lang, split, package, kind, pattern, parity in SOURCES:
        paths = glob.glob(pattern)
        if not paths:
            sys.exit(f"extract_corpus.py: no files of {package} ({pattern}); is it installed?")
        found = from_fortunes(paths, lang, parity) if kind == "fortune" else from_html(paths, lang)
        counts = {}
        for what, items in found.items():
            items = unique(items)
            counts[what] = len(items)
            if what == "long":
                counts["dialogue"] = sum(1 for t in items if t.startswith("\u2014 "))
                counts["hyphenated"] = sum(1 for t in items if re.search(r"\w-\w", t))
            for item in items:
                corpus["items"].append({"source": name, "lang": lang, "split": split,
                                        "kind": what, "text": item})
        corpus["sources"].append({"name": name, "lang": lang, "split": split, "package": package,
                                  "counts": counts})
    # The digest names the texts alone, so that it changes only when they do.
    blob = json.dumps(corpus["items"], ensure_ascii=False, sort_keys=True)
    corpus["digest"] = hashlib.sha256(blob.encode()).hexdigest()[:16]
    with open(sys.argv[1], "w", encoding="utf-8") as handle:
        json.dump(corpus, handle, ensure_ascii=False, indent=0, sort_keys=True)
    for source in corpus["sources"]:
        print(f"{source['name']:26} {source['lang']} {source['split']:4} {source['counts']}")


if __name__ == "__main__":
    main()
