#!/usr/bin/python3
"""Makes the evaluation's wrapped files from the corpus, with the truth each is scored against.

Usage: make_files.py CORPUS.json OUT_DIR [--quick]

One file per slice and split: wrapper (GNU fmt, Python textwrap, par) x width x layout (indent,
blank, flush) x encoding (UTF-8, Windows-1251) x line ending (CR LF, LF) x language x split (dev,
test). Each file holds prose paragraphs, short one-line paragraphs, and structure lines between
them: verse stanzas, headings and short list items. OUT_DIR/manifest.json lists every file with
its slice and, in order, each paragraph and structure line as it must come out.
"""

import hashlib
import json
import os
import random
import subprocess
import sys
import textwrap

WRAPPERS = ["fmt", "textwrap", "par"]
WIDTHS = [40, 50, 60, 72, 80, 100]
QUICK_WIDTHS = [60, 80]
LAYOUTS = ["indent", "blank", "flush"]
ENCODINGS = ["utf-8", "cp1251"]
EOLS = {"crlf": "\r\n", "lf": "\n"}
LANGS = ["ru", "en"]
SPLITS = ["dev", "test"]

LONG_PER_FILE = 60
SHORT_PER_FILE = 10
BLOCKS_PER_FILE = {"verse": 3, "heading": 3, "list": 3}
TAB_COLUMNS = 4  # how wide the wrappers take an indenting tab to be, as a word processor's stop

CHAPTER_HEADINGS = {
    "ru": ["Глава {n}", "ГЛАВА {r}", "Часть {w}", "Глава {r}", "{n}", "{r}"],
    "en": ["CHAPTER {r}", "Chapter {n}", "Part {w}", "PART {r}", "{r}", "Chapter {w}"],
}
NUMBER_WORDS = {
    "ru": ["первая", "вторая", "третья", "четвёртая", "пятая", "шестая", "седьмая"],
    "en": ["One", "Two", "Three", "Four", "Five", "Six", "Seven"],
}
ROMAN = ["I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"]
LIST_MARKERS = {"ru": ["- ", "• ", "{n}. ", "{n}) "], "en": ["- ", "* ", "{n}. ", "{n}) "]}


def wrap_textwrap(paragraphs, width, lead):
    """Strictly greedy; breaks after the hyphens of compound words too."""
    out = []
    for text in paragraphs:
        out.append(textwrap.wrap(text, width=width, initial_indent="\0" * lead,
                                 break_on_hyphens=True, break_long_words=False))
    return out


def run_filter(command, paragraphs, lead, env=None):
    """Wraps paragraphs with an external filter, one line each, in single-byte form.

    The first line's indent is held by a placeholder word of the same width, so that the filter
    counts it inside the width; the placeholder is taken off afterwards.
    """
    placeholder = "Z" * (lead - 1) + " " if lead else ""
    text = "\n\n".join(placeholder + p for p in paragraphs) + "\n"
    # Cyrillic is wrapped in its single-byte form so that a filter counting bytes counts letters.
    data = text.encode("cp1251")
    result = subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True, env=env)
    blocks = result.stdout.decode("cp1251").rstrip("\n").split("\n\n")
    if len(blocks) != len(paragraphs):
        raise SystemExit(f"make_files.py: {command[0]} returned {len(blocks)} paragraphs of "
                         f"{len(paragraphs)}")
    out = []
    for block in blocks:
        lines = block.split("\n")
        if lead:
            if not lines[0].startswith(placeholder) or len(lines[0]) <= len(placeholder):
                raise SystemExit(f"make_files.py: {command[0]} moved the indent's placeholder")
            lines[0] = "\0" * lead + lines[0][len(placeholder):]
        out.append(lines)
    return out


def wrap(wrapper, paragraphs, width, lead):
    """Each paragraph wrapped at `width` by `wrapper`, its first line `lead` columns in."""
    if wrapper == "textwrap":
        return wrap_textwrap(paragraphs, width, lead)
    if wrapper == "fmt":
        return run_filter(["fmt", "-w", str(width)], paragraphs, lead,
                          env={"LC_ALL": "C", "PATH": os.environ["PATH"]})
    # p0 s0: no prefix or suffix taken from the text; R1: fail rather than cut a long word.
    env = {"LC_ALL": "C", "PATH": os.environ["PATH"]}
    return run_filter(["par", f"w{width}", "p0", "s0", "R1"], paragraphs, lead, env=env)


def non_space(text):
    """The text without its white space."""
    return "".join(text.split())


def roman(n):
    """A Roman numeral for a chapter number."""
    return ROMAN[(n - 1) % len(ROMAN)]


def heading_text(rng, lang, pool, number):
    """A heading: a real one of the manuals, or a chapter or part heading as books have."""
    if pool and rng.random() < 0.5:
        return rng.choice(pool)
    form = rng.choice(CHAPTER_HEADINGS[lang])
    return form.format(n=number, r=roman(number), w=NUMBER_WORDS[lang][(number - 1) % 7])


def pick(rng, pool, limit, count):
    """Up to `count` items of `pool`, each at most `limit` characters long."""
    fitting = [item for item in pool if len(item) <= limit]
    return rng.sample(fitting, min(count, len(fitting)))


def balanced_sample(rng, by_source, count):
    """`count` items drawn round-robin over the sources, so that no one source dominates."""
    sources = sorted(by_source)
    pools = {s: rng.sample(by_source[s], len(by_source[s])) for s in sources}
    out, i = [], 0
    while len(out) < count and any(pools.values()):
        source = sources[i % len(sources)]
        if pools[source]:
            out.append((source, pools[source].pop()))
        i += 1
    return out


def make_file(rng, corpus, slice_, width):
    """Returns (lines, items): the file's lines and its items in order, as they must come out."""
    lang, layout, wrapper = slice_["lang"], slice_["layout"], slice_["wrapper"]
    mine = [it for it in corpus if it["lang"] == lang and it["split"] == slice_["split"]]
    by_kind = {}
    for it in mine:
        by_kind.setdefault(it["kind"], {}).setdefault(it["source"], []).append(it["text"])
    structure_limit = max(20, int(width * 0.6))

    indent = ""
    if layout == "indent":
        indent = rng.choice(["  ", "   ", "    ", "     ", "  ", "   ", "    ", "\t"])
    lead = TAB_COLUMNS if indent == "\t" else len(indent)
    verse_indent = rng.choice(["", "", "    "])

    entries = [("para", s, t) for s, t in balanced_sample(rng, by_kind["long"], LONG_PER_FILE)]
    shorts = balanced_sample(rng, by_kind["short"], SHORT_PER_FILE * 3)
    # A short paragraph is one a reader sees end short: at most three quarters of the width.
    shorts = [(s, t) for s, t in shorts if len(t) + lead <= width * 0.75][:SHORT_PER_FILE]
    for source, text in shorts:
        entries.insert(rng.randrange(len(entries) + 1), ("short", source, text))

    verse_pool = [v for s in by_kind.get("verse", {}).values() for v in s
                  if max(len(verse_indent + line) for line in v) <= structure_limit]
    heading_pool = [h for s in by_kind.get("heading", {}).values() for h in s]
    item_pool = [i for s in by_kind.get("item", {}).values() for i in s]
    item_pool += [t.rstrip(".!?").rstrip() for s in by_kind["short"].values() for t in s
                  if not t.startswith("\u2014")]
    blocks = []
    for _ in range(BLOCKS_PER_FILE["verse"]):
        stanza = rng.choice(verse_pool)
        blocks.append(("verse", [verse_indent + line for line in stanza]))
    for n in range(BLOCKS_PER_FILE["heading"]):
        text = heading_text(rng, lang, [h for h in heading_pool if len(h) <= structure_limit],
                            rng.randrange(1, 13))
        if rng.random() < 0.3:
            text = " " * ((width - len(text)) // 2) + text  # centred
        blocks.append(("heading", [text]))
    for _ in range(BLOCKS_PER_FILE["list"]):
        marker = rng.choice(LIST_MARKERS[lang])
        items = pick(rng, item_pool, structure_limit - 4, rng.randrange(2, 6))
        blocks.append(("list", [marker.format(n=k + 1) + t for k, t in enumerate(items)]))
    for kind, lines in blocks:
        entries.insert(rng.randrange(len(entries) + 1), (kind, "", lines))

    paragraphs = [text for kind, _, text in entries if kind in ("para", "short")]
    wrapped = iter(wrap(wrapper, paragraphs, width, lead))

    lines, items = [], []
    for kind, source, payload in entries:
        if layout == "blank" and lines:
            lines.append("")
        first = len(lines)
        if kind in ("para", "short"):
            out = next(wrapped)
            if lead:
                out[0] = indent + out[0][lead:]
            expected = indent + payload
            if non_space("".join(out)) != non_space(expected):
                raise SystemExit(f"make_files.py: {wrapper} changed the text of a paragraph")
            for line in out:
                if len(line) > width and len(line.split()) > 1:
                    raise SystemExit(f"make_files.py: {wrapper} made a line of {len(line)} "
                                     f"characters at width {width}: {line!r}")
            lines.extend(out)
            items.append({"kind": "para", "short": kind == "short", "source": source,
                          "text": expected, "first": first, "count": len(out)})
        else:
            for line in payload:
                lines.append(line)
                items.append({"kind": kind, "source": "", "text": line,
                              "first": len(lines) - 1, "count": 1})
    return lines, items


def slices(quick):
    """Every slice and split to make a file for; with `quick`, dev files at two widths."""
    for lang in LANGS:
        for split in (["dev"] if quick else SPLITS):
            for wrapper in WRAPPERS:
                for width in (QUICK_WIDTHS if quick else WIDTHS):
                    for layout in LAYOUTS:
                        for encoding in ENCODINGS:
                            for eol in EOLS:
                                yield {"lang": lang, "split": split, "wrapper": wrapper,
                                       "width": width, "layout": layout, "encoding": encoding,
                                       "eol": eol}


def main():
    """Makes every file and the manifest."""
    args = [a for a in sys.argv[1:] if a != "--quick"]
    quick = "--quick" in sys.argv[1:]
    if len(args) != 2:
        sys.exit("usage: make_files.py CORPUS.json OUT_DIR [--quick]")
    with open(args[0], encoding="utf-8") as handle:
        corpus = json.load(handle)
    out_dir = args[1]
    os.makedirs(os.path.join(out_dir, "in"), exist_ok=True)
    manifest = {"corpus": corpus["digest"], "files": []}
    used = {}
    for slice_ in slices(quick):
        name = "{lang}-{split}-{wrapper}-w{width}-{layout}-{encoding}-{eol}".format(**slice_)
        # The same slice gives the same file however many slices are made.
        seed = int(hashlib.sha256((name + corpus["digest"]).encode()).hexdigest()[:12], 16)
        lines, items = make_file(random.Random(seed), corpus["items"], slice_, slice_["width"])
        text = EOLS[slice_["eol"]].join(lines) + EOLS[slice_["eol"]]
        path = os.path.join("in", name + ".txt")
        with open(os.path.join(out_dir, path), "wb") as handle:
            handle.write(text.encode(slice_["encoding"] if slice_["lang"] == "ru" else "ascii"))
        manifest["files"].append({"name": name, "path": path, "slice": slice_, "items": items})
        for item in items:
            if item["kind"] == "para" and not item["short"]:
                used.setdefault(item["source"], set()).add(item["text"].strip())
    manifest["sources"] = corpus["sources"]
    for source in manifest["sources"]:
        source["used"] = len(used.get(source["name"], ()))
    with open(os.path.join(out_dir, "manifest.json"), "w", encoding="utf-8") as handle:
        json.dump(manifest, handle, ensure_ascii=False)
    print(f"make_files.py: {len(manifest['files'])} files in {out_dir}")


if __name__ == "__main__":
    main()
