#!/usr/bin/python3
"""Runs the unwrappers on the real documents and scores what they give back.

Usage: score_documents.py MANIFEST CLI [--converters auto,fixed,fmt,par] [--failures DIR]
                          [--json FILE]

MANIFEST is what make_documents.py wrote; CLI is the built linejoin-cli. Each input is scored
through its alignment with its truth (align.py): per file and converter, the paragraphs whose
breaks are right, those that come out clean, the one-line structure lines kept, all lines
right, whether the file is exact and, for Markdown, whether it renders as its input does.
--failures writes, per converter and file, each miss with its truth and the lines around it,
and DIR/summary.txt, the most common kinds of miss per slice.
"""

import bisect
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import tempfile

import align
import converters as unwrappers
import make_documents
import report_documents
from converters import CONVERTERS
from evaluate import shown

EOLS = {"lf": "\n", "crlf": "\r\n"}
CONTEXT = 2  # input and output lines shown around a miss
BOX = re.compile("[\u2500-\u257f]")
LIST_ITEM = re.compile(r"^\s*(?:[*+\-\u2022\u00b7o\u25a1\u25e6\u2023#@]|\d{1,3}[.)]|[a-zA-Z][.)]"
                       r"|\(\w{1,4}\)|\[\d{1,3}\])\s")
RULE = re.compile(r"^[-=_*~#.\u2500-\u257f ]{3,}$")
MARKDOWN_RENDERER = ["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "autolink",
                     "-e", "tagfilter"]


def shape(line):
    """What a line looks like, in a word or two: how a miss is filed in the summary."""
    text = line.strip()
    if not text:
        return "empty"
    if text.startswith(">") or text.startswith("|") and not text.endswith("|"):
        return "quoted"
    if RULE.match(text) or re.fullmatch(r"(\* ?){3,}", text):
        return "rule"
    if BOX.search(text) or text.count("|") >= 2 or re.match(r"^[+|][-=+|]", text):
        return "table row"
    if text.startswith("```") or text.startswith("~~~"):
        return "code fence"
    if re.match(r"#{1,6} ", text):
        return "heading"
    if LIST_ITEM.match(line):
        return "list item"
    if re.match(r"^[$#] ", text) or re.search(r"\S {3,}\S", text):
        return "code or columns"
    if "://" in text:
        return "URL"
    if len(text) < 50 and text[-1] not in ".!?:;,":
        return "heading or label"
    return "prose"


def expected_clean(input_line, truth_line):
    """The line a paragraph must become: its first input line's indent, then its truth."""
    return input_line[:len(input_line) - len(input_line.lstrip())] + truth_line.strip()


def spans_of(keys):
    """Each line's (start, end) in the text of all the keys run together."""
    out, offset = [], 0
    for key in keys:
        out.append((offset, offset + len(key)))
        offset += len(key)
    return out


def clean_miss(out, want):
    """Why a paragraph whose breaks are right is not its truth line."""
    out = out.rstrip()
    if len(out) - len(out.lstrip()) != len(want) - len(want.lstrip()):
        return "indent changed"
    if out.count(">") > want.count(">"):
        return "quotation prefix left inside"
    at = next((i for i, (a, b) in enumerate(zip(out, want)) if a != b), min(len(out), len(want)))
    if at < len(out) and out[at].isspace():
        before = out[:at].rstrip()[-1:] if out[:at].strip() else ""
        if before in "-\u2010/":
            return "space after the hyphen or slash a line ended in"
        if at + 1 < len(out) and out[at + 1].isspace():
            return "margin or justification spaces left inside"
        return "space added inside"
    if at < len(want) and want[at].isspace():
        return "space lost at a join (words run together)"
    return "white space differs"


class FileScore:
    """One input and its truth: the lines, keys and items that every converter is scored on."""

    def __init__(self, root, entry):
        slice_ = entry["slice"]
        self.entry, self.slice = entry, slice_
        self.encoding, self.eol = slice_["encoding"], EOLS[slice_["eol"]]
        self.family = slice_["family"]
        self.key = align.key_function(self.family)
        with open(os.path.join(root, entry["path"]), "rb") as handle:
            self.raw = handle.read()
        self.lines = self.raw.decode(self.encoding).split(self.eol)
        with open(os.path.join(root, entry["truth"]), encoding="utf-8") as handle:
            truth = handle.read().rstrip("\n").split("\n")
        if self.encoding == "cp1251":
            truth = [make_documents.in_cp1251(line) for line in truth]
        with open(os.path.join(root, entry["path"]) + ".align.json", encoding="utf-8") as handle:
            aligned = json.load(handle)
        self.unscored, self.truth_wrapped = aligned["unscored"], aligned["truth_wrapped"]
        self.keys = [self.key(line) for line in self.lines]
        self.in_spans = spans_of(self.keys)
        self.in_text = "".join(self.keys)
        self.items = []
        for number, first, count in aligned["items"]:
            start, end = self.in_spans[first][0], self.in_spans[first + count - 1][1]
            self.items.append({"truth": truth[number], "first": first, "count": count,
                               "span": (start, end), "para": count > 1})

    def ideal(self):
        """What a perfect unwrapper gives: each paragraph as its truth, the rest unchanged."""
        by_first = {item["first"]: item for item in self.items}
        out, number = [], 0
        while number < len(self.lines):
            item = by_first.get(number)
            if item and item["para"]:
                if self.family == "man":
                    parts = [line.strip() for line in
                             self.lines[number:number + item["count"]]]
                    out.append(self.lines[number][:len(self.lines[number])
                                                  - len(self.lines[number].lstrip())]
                               + " ".join(parts))
                else:
                    out.append(expected_clean(self.lines[number], item["truth"]))
                number += item["count"]
            else:
                out.append(self.lines[number])
                number += 1
        return self.eol.join(out).encode(self.encoding)

    def score(self, raw_out):
        """Counts and misses of one output."""
        counts = collections.Counter(files=1, unscored=self.unscored,
                                     truth_wrapped=self.truth_wrapped)
        out_lines = raw_out.decode(self.encoding, errors="replace").split(self.eol)
        out_keys = [self.key(line) for line in out_lines]
        exact = "".join(out_keys) == self.in_text
        counts["exact"] += int(exact)
        out_spans = spans_of(out_keys)
        by_span = {span: n for n, span in enumerate(out_spans) if span[0] != span[1]}
        starts = [span[0] for span in out_spans]
        misses, pointer = [], 0
        for item in self.items:
            counts["para" if item["para"] else "struct"] += 1
            counts["lines"] += 1
            if item["para"] and self.family != "man":
                counts["clean_scored"] += 1
            target = "".join(self.keys[item["first"]:item["first"] + item["count"]])
            if exact:
                found = by_span.get(item["span"])
                where = found if found is not None else self.covering(item["span"], starts)
            else:
                found = next((n for n in range(pointer, min(len(out_lines), pointer + 400))
                              if out_keys[n] == target), None)
                where = found if found is not None else pointer
            if found is not None:
                pointer = found + 1
            kind = self.judge(item, found, where, out_lines, out_spans, exact, counts)
            if kind:
                misses.append((item, where, kind))
        return counts, misses, out_lines

    def covering(self, span, starts):
        """The output line in which a span begins."""
        return max(0, bisect.bisect_right(starts, span[0]) - 1)

    def judge(self, item, found, where, out_lines, out_spans, exact, counts):
        """Adds the item's score to `counts`; returns its kind of miss, or None."""
        look = shape(item["truth"] if item["para"] else self.lines[item["first"]])
        if item["para"]:
            if found is None:
                return f"paragraph {self.split_kind(item, where, out_spans, exact)}: {look}"
            counts["para_ok"] += 1
            if self.family == "man":
                counts["lines_ok"] += 1
                return None
            want = expected_clean(self.lines[item["first"]], item["truth"])
            if out_lines[found].rstrip() == want.rstrip():
                counts["para_clean"] += 1
                counts["lines_ok"] += 1
                return None
            return f"paragraph not clean, {clean_miss(out_lines[found], want)}: {look}"
        if found is not None and out_lines[found].rstrip() == self.lines[item["first"]].rstrip():
            counts["struct_ok"] += 1
            counts["lines_ok"] += 1
            return None
        if found is not None:
            return f"structure line's white space changed: {look}"
        if not exact:
            return f"structure line lost in an output that is not exact: {look}"
        start, end = item["span"]
        line_start, line_end = out_spans[where]
        before, after = line_start < start, line_end > end
        side = ("joined with the lines before and after" if before and after else
                "joined onto the line before" if before else "joined with the next line")
        return f"structure line {side}: {look}"

    def split_kind(self, item, where, out_spans, exact):
        """How a paragraph whose breaks are wrong came out."""
        if not exact:
            return "lost in an output that is not exact"
        start, end = item["span"]
        first = where
        last = first
        while last + 1 < len(out_spans) and out_spans[last + 1][0] < end:
            last += 1
        pieces = sum(1 for n in range(first, last + 1) if out_spans[n][0] != out_spans[n][1])
        outside = out_spans[first][0] < start or out_spans[last][1] > end
        if pieces == 1:
            return "joined with a neighbouring line"
        kept = "not joined at all" if pieces == item["count"] else "partly joined"
        return kept + (" and joined with a neighbouring line" if outside else "")


def rendered(data, encoding):
    """Markdown rendered to HTML, white space read as one space."""
    text = data.decode(encoding, errors="replace").replace("\r\n", "\n")
    result = subprocess.run(MARKDOWN_RENDERER, input=text.encode("utf-8"), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=120)
    return " ".join(result.stdout.decode("utf-8", errors="replace").split())


def write_failures(directory, converter, file_score, misses, out_lines, failure):
    """Writes the report of what did not come out right in one output, if anything."""
    if not misses:
        return
    entry = file_score.entry
    path = os.path.join(directory, converter, entry["name"] + ".txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = file_score.lines
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(f"{converter} on {entry['path']}: " + ", ".join(
            f"{k}={v}" for k, v in file_score.slice.items()) + "\n")
        handle.write(f"{len(misses)} of {len(file_score.items)} scored lines not right.\n")
        if failure:
            handle.write(f"the conversion failed: {failure}\n")
        for item, where, kind in misses:
            first, count = item["first"], item["count"]
            handle.write(f"\n== {kind}; input lines {first + 1}-{first + count}; truth:\n"
                         f"   {shown(item['truth'], 600)}\n-- input:\n")
            for n in range(max(0, first - CONTEXT), min(len(lines), first + count + CONTEXT)):
                mark = ">" if first <= n < first + count else " "
                handle.write(f"{mark}{n + 1:5} {shown(lines[n], 400)}\n")
            if out_lines:
                handle.write("-- output:\n")
                for n in range(max(0, where - CONTEXT), min(len(out_lines), where + CONTEXT + 1)):
                    handle.write(f" {n + 1:5} {shown(out_lines[n], 400)}\n")


def score_entry(task):
    """Runs every converter on one file and scores each; returns {converter: (counts, kinds)}."""
    root, entry, cli, converters, fixed, scratch, failures = task
    file_score = FileScore(root, entry)
    source = os.path.join(root, entry["path"])
    markdown = entry["slice"]["family"] == "markdown"
    want_html = rendered(file_score.raw, file_score.encoding) if markdown else None
    results = {}
    for converter in converters:
        target = os.path.join(scratch, f"{converter}-{os.getpid()}.txt")
        failure = None
        if converter == "ideal":
            raw_out = file_score.ideal()
        else:
            failure = unwrappers.run(converter, cli, source, target, fixed)
            raw_out = b""
            if failure is None:
                with open(target, "rb") as handle:
                    raw_out = handle.read()
        counts, misses, out_lines = file_score.score(raw_out)
        if failure:
            counts["errors"] += 1
            counts["exact"] = 0
            misses = [(item, 0, "conversion failed") for item in file_score.items]
        if markdown:
            counts["md_files"] += 1
            counts["md_same"] += int(failure is None and rendered(raw_out, file_score.encoding)
                                     == want_html)
        kinds = collections.Counter(kind for _, _, kind in misses)
        examples = {}
        for item, _, kind in misses:
            examples.setdefault(kind, f"{entry['name']}:{item['first'] + 1}")
        if failures:
            write_failures(failures, converter, file_score, misses, out_lines, failure)
        results[converter] = (dict(counts), dict(kinds), examples)
    return entry, results


def slice_label(slice_):
    """The part of a slice the summary groups by: kind and width."""
    return f"{slice_['kind']} w{slice_['width']}"


def write_summary(directory, figures):
    """The most common kinds of miss per converter, overall and per kind and width."""
    with open(os.path.join(directory, "summary.txt"), "w", encoding="utf-8") as handle:
        for converter, rows in figures["results"].items():
            total, per_slice, examples = collections.Counter(), {}, {}
            for row in rows:
                total.update(row["kinds"])
                per_slice.setdefault(slice_label(row["slice"]), collections.Counter()).update(
                    row["kinds"])
                for kind, where in row["examples"].items():
                    examples.setdefault(kind, where)
            handle.write(f"# {converter}: {sum(total.values())} misses\n\n")
            for kind, count in total.most_common(25):
                handle.write(f"{count:8}  {kind}   (e.g. {examples[kind]})\n")
            for label in sorted(per_slice, key=lambda s: (s.split()[0], int(s.split()[1][1:]))):
                kinds = per_slice[label]
                if not kinds:
                    continue
                handle.write(f"\n## {converter}, {label}: {sum(kinds.values())} misses\n")
                for kind, count in kinds.most_common(8):
                    handle.write(f"{count:8}  {kind}\n")
            handle.write("\n")


def main():
    """Scores every file of the manifest with every converter and writes the figures."""
    options = {"--converters": ",".join(CONVERTERS), "--failures": None, "--json": None}
    manifest_path, cli = unwrappers.read_arguments("score_documents.py", __doc__, options)
    converters = unwrappers.chosen_converters("score_documents.py", options["--converters"])
    with open(manifest_path, encoding="utf-8") as handle:
        manifest = json.load(handle)
    root = manifest["root"]
    scratch = tempfile.mkdtemp(prefix="score-")
    status = {}
    if "auto" in converters and not unwrappers.probe(cli, scratch, "--auto"):
        status["auto"] = "not built"
        converters = [c for c in converters if c != "auto"]
    fixed = unwrappers.fixed_options(cli, scratch) if "fixed" in converters else []
    failures = options["--failures"]
    if failures:
        for converter in converters:
            shutil.rmtree(os.path.join(failures, converter), ignore_errors=True)
        os.makedirs(failures, exist_ok=True)
    tasks = [(root, entry, cli, converters, fixed, scratch, failures)
             for entry in manifest["files"]]
    results = {c: [] for c in converters}
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for entry, per_converter in pool.map(score_entry, tasks, chunksize=4):
            for converter, (counts, kinds, examples) in per_converter.items():
                results[converter].append({"name": entry["name"], "slice": entry["slice"],
                                           "counts": counts, "kinds": kinds,
                                           "examples": examples})
    shutil.rmtree(scratch, ignore_errors=True)
    figures = {"set": manifest["set"], "quick": manifest["quick"], "files": len(manifest["files"]),
               "status": status, "fixed_options": fixed, "results": results,
               "render_errors": manifest["render_errors"]}
    if failures:
        write_summary(failures, figures)
    if options["--json"]:
        with open(options["--json"], "w", encoding="utf-8") as handle:
            json.dump(figures, handle)
    print(report_documents.summary(figures))


if __name__ == "__main__":
    main()
