#!/usr/bin/python3
"""Runs the unwrappers on the evaluation's files and scores what they give back.

Usage: evaluate.py DATA_DIR CLI [--converters auto,fixed,fmt,par] [--failures DIR]
                   [--report FILE] [--template FILE] [--json FILE]

DATA_DIR holds the files and manifest.json that make_files.py wrote; CLI is the built
linejoin-cli. Scores, per slice and per dimension: the share of paragraphs that come out as one
whole line, the share of structure lines kept as their own line, and the share of files whose
bytes other than white space are unchanged. --report writes the figures as Markdown, into the
places a --template marks (@SOURCES@, @RESULTS@, @SLICES@).
"""

import collections
import concurrent.futures
import json
import os
import re
import shutil
import tempfile

import converters as unwrappers
import report
from converters import CONVERTERS

WHITE = re.compile(rb"[ \t\r\n\f\v]+")
EOLS = {"crlf": "\r\n", "lf": "\n"}
FAILURES_PER_FILE = 12


def write_ideal(entry, target):
    """Writes what a perfect unwrapper would give for the file of `entry`."""
    slice_ = entry["slice"]
    eol = EOLS[slice_["eol"]]
    lines, previous = [], None
    for item in entry["items"]:
        block = item["kind"] if item["kind"] != "para" else None
        if lines and slice_["layout"] == "blank" and (block is None or block != previous):
            lines.append("")
        lines.append(item["text"])
        previous = block
    encoding = slice_["encoding"] if slice_["lang"] == "ru" else "ascii"
    with open(target, "wb") as handle:
        handle.write((eol.join(lines) + eol).encode(encoding))


def run_one(converter, cli, source, target, entry=None, fixed=()):
    """Runs one conversion; returns None on success, or what went wrong."""
    if converter == "ideal":
        write_ideal(entry, target)
        return None
    return unwrappers.run(converter, cli, source, target, fixed)


def auto_available(cli, scratch):
    """False when linejoin-cli rejects --auto as a usage error (exit 2); the mode may still be
    only a placeholder, and its failures on single files are counted as such."""
    return unwrappers.probe(cli, scratch, "--auto")


def normalised(line):
    """A paragraph's line as compared: its leading white space kept, inner runs of white space
    read as one space, trailing white space dropped."""
    body = line.lstrip(" \t")
    return line[:len(line) - len(body)] + " ".join(body.split())


def first_chunk(line, wrapper):
    """The shortest piece of a line's first word that its wrapper could have moved up a line."""
    word = line.split()[0] if line.split() else ""
    if wrapper == "textwrap":
        # Where textwrap may break a hyphenated word: after two letters and a hyphen, before
        # a letter, an optional hyphen and a letter.
        match = re.match(r"^\S*?[^\W\d_]{2}-(?=[^\W\d_]-?[^\W\d_])", word)
        if match:
            return match.group(0)
    return word


def room_after(lines, width, wrapper):
    """For each line, the room that would be left on it had the next line's first word been put
    there (negative: it would not have fitted); None where a blank or indented next line, or the
    end of the text, marks the end plainly, since no wrapper begins a line so."""
    rooms = []
    for i, line in enumerate(lines):
        following = lines[i + 1] if i + 1 < len(lines) else ""
        if not following.strip() or not line.strip() or following[0] in " \t":
            rooms.append(None)
        else:
            rooms.append(width - len(line.rstrip()) - 1 - len(first_chunk(following, wrapper)))
    return rooms


def boundaries_kept(item, kept):
    """True when the breaks before and after the item are both kept."""
    first, last = item["first"], item["first"] + item["count"] - 1
    return (first == 0 or kept[first - 1]) and kept[last]


def fit_bound(items, rooms):
    """The items whose both ends a reader can tell by fit alone: the next line's first word
    would have fitted on the line before the break, so a wrapper would have put it there. For
    a greedy wrapper this is all a reader of lengths can tell; fmt and par also leave such room
    inside a paragraph, so for them it is an optimistic figure."""
    kept = [room is None or room >= 0 for room in rooms]
    return [boundaries_kept(item, kept) for item in items]


def threshold_bound(items, rooms):
    """What a reader that knows the lengths and the width restores when it keeps each break
    whose room reaches one threshold and joins the others, with the threshold best for this
    file (0 to 30 columns)."""
    best, best_count = [], -1
    for threshold in range(0, 31):
        kept = [room is None or room >= threshold for room in rooms]
        restored = [boundaries_kept(item, kept) and not any(
            kept[item["first"]:item["first"] + item["count"] - 1]) for item in items]
        count = sum(1 for item, ok in zip(items, restored) if ok and item["kind"] == "para")
        if count > best_count:
            best, best_count = restored, count
    return best


def score_file(entry, data_dir, output_path, failure):
    """Scores one output against its truth; returns counts and the items that failed."""
    slice_ = entry["slice"]
    encoding = slice_["encoding"] if slice_["lang"] == "ru" else "ascii"
    eol = EOLS[slice_["eol"]]
    with open(os.path.join(data_dir, entry["path"]), "rb") as handle:
        raw_in = handle.read()
    in_lines = raw_in.decode(encoding).split(eol)
    items = entry["items"]
    counts = collections.Counter()
    counts["files"] = 1
    # Only the flush layout leaves a reader nothing but the lengths to go by.
    bounds = {}
    if slice_["layout"] == "flush":
        rooms = room_after(in_lines, slice_["width"], slice_["wrapper"])
        bounds = {"fit": fit_bound(items, rooms), "threshold": threshold_bound(items, rooms)}
    for number, item in enumerate(items):
        key = "para" if item["kind"] == "para" else "struct"
        counts[key] += 1
        if bounds:
            counts[key + "_bounded"] += 1
        for name, restored in bounds.items():
            counts[f"{key}_{name}"] += int(restored[number])
    if failure is not None:
        return counts, [(item, None) for item in items], in_lines, [], failure
    with open(output_path, "rb") as handle:
        raw_out = handle.read()
    exact = WHITE.sub(b"", raw_in) == WHITE.sub(b"", raw_out)
    counts["exact"] += int(exact)
    out_lines = raw_out.decode(encoding, errors="replace").split(eol)

    # Where each output line starts and ends in the text without white space.
    spans, offset = {}, 0
    out_at = []
    for number, line in enumerate(out_lines):
        size = len("".join(line.split()))
        spans[(offset, offset + size)] = number
        out_at.append(offset)
        offset += size

    failed = []
    offset, pointer = 0, 0
    for item in items:
        size = len("".join(item["text"].split()))
        span = (offset, offset + size)
        offset += size
        want = item["text"]
        if item["kind"] == "para":
            matches = lambda line: normalised(line) == normalised(want)  # noqa: E731
        else:
            matches = lambda line: line == want  # noqa: E731
        found = None
        if exact:
            number = spans.get(span)
            if number is not None and size and matches(out_lines[number]):
                found = number
            where = number if number is not None else max(
                0, next((n for n, at in enumerate(out_at) if at > span[0]), len(out_at)) - 1)
        else:
            # The non-white bytes moved: look for the line in order instead.
            for number in range(pointer, min(len(out_lines), pointer + 400)):
                if matches(out_lines[number]):
                    found = number
                    break
            where = found if found is not None else pointer
        if found is not None:
            counts["para_ok" if item["kind"] == "para" else "struct_ok"] += 1
            pointer = found + 1
        else:
            failed.append((item, where))
    return counts, failed, in_lines, out_lines, None


def shown(line, limit=None):
    """A line with its tabs, stray CRs and end made visible; cut after `limit` characters."""
    more = ""
    if limit and len(line) > limit:
        more = f" \u2026 ({len(line) - limit} more characters)"
        line = line[:limit]
    return line.replace("\t", "\u21e5").replace("\r", "\u240d") + "\u00b6" + more


def write_failures(directory, converter, entry, failed, in_lines, out_lines, failure):
    """Writes the report of what did not come out whole in one output, if anything."""
    if not failed:
        return
    path = os.path.join(directory, converter, entry["name"] + ".txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    slice_ = entry["slice"]
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(f"{converter} on {entry['path']}: " + ", ".join(
            f"{k}={v}" for k, v in slice_.items()) + "\n")
        handle.write(f"{len(failed)} of {len(entry['items'])} items not restored; "
                     f"the first {min(len(failed), FAILURES_PER_FILE)} follow.\n")
        if failure:
            handle.write(f"the conversion failed: {failure}\n")
        for item, where in failed[:FAILURES_PER_FILE]:
            first, count = item["first"], item["count"]
            kind = "short paragraph" if item.get("short") else item["kind"]
            origin = f" from {item['source']}" if item["source"] else ""
            handle.write(f"\n== {kind}{origin}, input lines {first + 1}-{first + count}, "
                         f"expected as one line:\n   {shown(item['text'])}\n")
            handle.write("-- input:\n")
            for n in range(max(0, first - 2), min(len(in_lines), first + count + 2)):
                mark = ">" if first <= n < first + count else " "
                handle.write(f"{mark}{n + 1:5} {shown(in_lines[n])}\n")
            if where is not None and out_lines:
                handle.write("-- output:\n")
                for n in range(max(0, where - 2), min(len(out_lines), where + 3)):
                    handle.write(f" {n + 1:5} {shown(out_lines[n], 400)}\n")


def main():
    """Runs every converter on every file, scores them and writes the figures."""
    options = {"--converters": ",".join(CONVERTERS), "--failures": None, "--report": None,
               "--json": None, "--template": None}
    data_dir, cli = unwrappers.read_arguments("evaluate.py", __doc__, options)
    converters = unwrappers.chosen_converters("evaluate.py", options["--converters"])
    with open(os.path.join(data_dir, "manifest.json"), encoding="utf-8") as handle:
        manifest = json.load(handle)
    files = manifest["files"]

    scratch = tempfile.mkdtemp(prefix="out-", dir=data_dir)
    status = {}
    if "auto" in converters and not auto_available(cli, scratch):
        status["auto"] = "not built"
        converters = [c for c in converters if c != "auto"]

    fixed = unwrappers.fixed_options(cli, scratch) if "fixed" in converters else []
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for converter in converters:
            os.makedirs(os.path.join(scratch, converter), exist_ok=True)
            for entry in files:
                source = os.path.join(data_dir, entry["path"])
                target = os.path.join(scratch, converter, entry["name"] + ".txt")
                jobs[(converter, entry["name"])] = pool.submit(run_one, converter, cli, source,
                                                               target, entry, fixed)
    results = {}
    for converter in converters:
        if options["--failures"]:
            shutil.rmtree(os.path.join(options["--failures"], converter), ignore_errors=True)
        per_file = []
        for entry in files:
            failure = jobs[(converter, entry["name"])].result()
            target = os.path.join(scratch, converter, entry["name"] + ".txt")
            counts, failed, in_lines, out_lines, failure = score_file(entry, data_dir, target,
                                                                      failure)
            if failure:
                counts["errors"] += 1
            if options["--failures"]:
                write_failures(options["--failures"], converter, entry, failed, in_lines,
                               out_lines, failure)
            per_file.append({"slice": entry["slice"], "counts": dict(counts)})
        results[converter] = per_file
    shutil.rmtree(scratch, ignore_errors=True)

    figures = {"corpus": manifest["corpus"], "files": len(files), "status": status,
               "results": results, "sources": manifest["sources"]}
    if options["--json"]:
        with open(options["--json"], "w", encoding="utf-8") as handle:
            json.dump(figures, handle)
    print(report.summary(figures))
    if options["--report"]:
        template = "@RESULTS@\n@SLICES@\n"
        if options["--template"]:
            with open(options["--template"], encoding="utf-8") as handle:
                template = handle.read()
        with open(options["--report"], "w", encoding="utf-8") as handle:
            handle.write(report.markdown(figures, template))


if __name__ == "__main__":
    main()
