"""Turns the evaluation's counts into tables: per slice, per dimension, and against the targets."""

import collections

NAMES = {"ideal": "the truth itself (a check of the scoring)",
         "auto": "automatic mode (`--auto`)", "fixed": "fixed rule (`--fixed`)",
         "fmt": "`fmt -c -w 2500`", "par": "`par w9999 p0 s0`"}
SHORT = {"ideal": "ideal", "auto": "auto", "fixed": "fixed", "fmt": "fmt -c", "par": "par"}
DIMENSIONS = ["wrapper", "width", "layout", "encoding", "eol", "lang", "split"]
SLICE_KEYS = ["lang", "wrapper", "width", "layout", "encoding", "eol"]
# Targets: paragraphs restored and structure lines kept, per slice; exactness is 100 % of files.
TARGETS = {"indent": (99.0, 99.0), "blank": (99.0, 99.0), "flush": (85.0, 97.0)}
FLUSH_OVERALL = 90.0


def add(total, counts):
    """Adds one set of counts to a total."""
    for key, value in counts.items():
        total[key] += value


def grouped(per_file, keys):
    """The counts of the files summed per value of the slice keys, in sorted order."""
    groups = collections.OrderedDict()
    for row in sorted(per_file, key=lambda r: tuple(str(r["slice"][k]).zfill(4) for k in keys)):
        key = tuple(row["slice"][k] for k in keys)
        add(groups.setdefault(key, collections.Counter()), row["counts"])
    return groups


def share(counts, part, whole):
    """`part` as a share of `whole`, in per cent; NaN when there is no whole."""
    return 100.0 * counts[part] / counts[whole] if counts[whole] else float("nan")


def scores(counts):
    """In per cent: paragraphs restored, structure lines kept, files exact; then, in the flush
    layout, the paragraphs and structure lines whose ends can be told by fit, and those that
    the best one-threshold reader of lengths restores."""
    return (share(counts, "para_ok", "para"), share(counts, "struct_ok", "struct"),
            share(counts, "exact", "files"), share(counts, "para_fit", "para_bounded"),
            share(counts, "struct_fit", "struct_bounded"),
            share(counts, "para_threshold", "para_bounded"),
            share(counts, "struct_threshold", "struct_bounded"))


def pct(value):
    """A share as the tables show it."""
    return "–" if value != value else f"{value:.1f}"


def passes(layout, values):
    """True when the scores of one slice meet the targets of its layout."""
    para, struct, exact = values[:3]
    para_target, struct_target = TARGETS[layout]
    return para >= para_target and struct >= struct_target and exact >= 100.0


def summary(figures):
    """A few lines for the terminal: the scores per layout of each converter."""
    lines = [f"{figures['files']} files, corpus {figures['corpus']}"]
    for converter, state in figures["status"].items():
        lines.append(f"{SHORT[converter]:7} {state}")
    for converter, per_file in figures["results"].items():
        parts = []
        for (layout,), counts in grouped(per_file, ["layout"]).items():
            para, struct, exact = scores(counts)[:3]
            parts.append(f"{layout} {pct(para)}/{pct(struct)}/{pct(exact)}")
        lines.append(f"{SHORT[converter]:7} paragraphs/structure/exact %: " + "  ".join(parts))
    return "\n".join(lines)


def converter_columns(figures):
    """(converter, per-file counts or None when it was not built), in the tables' order."""
    columns = []
    for converter in ["ideal", "auto", "fixed", "fmt", "par"]:
        if converter in figures["results"]:
            columns.append((converter, figures["results"][converter]))
        elif converter in figures["status"]:
            columns.append((converter, None))
    return columns


def dimension_table(figures, dimension, with_bound=False):
    """The scores of each converter per value of one dimension, as a Markdown table."""
    columns = converter_columns(figures)
    head = f"| {dimension} |"
    rule = "|---|"
    for converter, _ in columns:
        head += f" {SHORT[converter]}: para | struct | exact |"
        rule += "---:|---:|---:|"
    if with_bound:
        head += " fit bound: para | struct | threshold reader: para | struct |"
        rule += "---:|---:|---:|---:|"
    rows = [head, rule]
    keys = None
    tables = {}
    for converter, per_file in columns:
        if per_file is not None:
            tables[converter] = grouped(per_file, [dimension])
            keys = keys or list(tables[converter])
    for key in keys or []:
        row = f"| {key[0]} |"
        bound = None
        for converter, per_file in columns:
            if per_file is None:
                row += " not built | | |"
                continue
            values = scores(tables[converter][key])
            bound = values[3:]
            row += f" {pct(values[0])} | {pct(values[1])} | {pct(values[2])} |"
        if with_bound and bound:
            row += "".join(f" {pct(value)} |" for value in bound)
        rows.append(row)
    return "\n".join(rows)


def overall_by_layout(figures):
    """The scores per layout, with the flush layout's bounds."""
    return dimension_table(figures, "layout", with_bound=True)


def flush_only(per_file):
    """The counts of the flush layout's files."""
    return [row for row in per_file if row["slice"]["layout"] == "flush"]


def target_table(figures):
    """Per layout: how many slices meet every target, for each converter."""
    columns = converter_columns(figures)
    rows = ["| layout | target per slice | " + " | ".join(SHORT[c] for c, _ in columns) + " |",
            "|---|---|" + "---:|" * len(columns)]
    for layout, (para_target, struct_target) in TARGETS.items():
        cells = []
        for converter, per_file in columns:
            if per_file is None:
                cells.append("not built")
                continue
            slices = grouped([r for r in per_file if r["slice"]["layout"] == layout], SLICE_KEYS)
            good = sum(1 for counts in slices.values() if passes(layout, scores(counts)))
            cells.append(f"{good} of {len(slices)}")
        rows.append(f"| {layout} | paragraphs ≥ {para_target:g} %, structure ≥ "
                    f"{struct_target:g} %, exact 100 % | " + " | ".join(cells) + " |")
    cells = []
    for converter, per_file in columns:
        if per_file is None:
            cells.append("not built")
            continue
        total = collections.Counter()
        for row in flush_only(per_file):
            add(total, row["counts"])
        para = scores(total)[0]
        cells.append(f"{pct(para)} % {'pass' if para >= FLUSH_OVERALL else 'fail'}")
    rows.append(f"| flush, all slices | paragraphs ≥ {FLUSH_OVERALL:g} % | " + " | ".join(cells)
                + " |")
    any_files = next((p for _, p in columns if p is not None), None)
    if any_files:
        slices = grouped(any_files, SLICE_KEYS)
        para = sum(c["para"] for c in slices.values()) / len(slices)
        struct = sum(c["struct"] for c in slices.values()) / len(slices)
        rows.append("")
        rows.append(f"A slice holds on average {para:.0f} paragraphs and {struct:.0f} structure "
                    f"lines (its dev and test files), so that one miss costs it "
                    f"{100 / para:.1f} % of its paragraphs or {100 / struct:.1f} % of its "
                    f"structure lines.")
        flush = grouped(flush_only(any_files), SLICE_KEYS)
        para_target, struct_target = TARGETS["flush"]
        fit = sum(1 for c in flush.values() if scores(c)[3] >= para_target)
        both = sum(1 for c in flush.values()
                   if scores(c)[3] >= para_target and scores(c)[4] >= struct_target)
        total = collections.Counter()
        for counts in flush.values():
            add(total, counts)
        rows.append("")
        rows.append(f"In the flush layout, the fit bound reaches the paragraph target in {fit} "
                    f"of {len(flush)} slices, and both that target and the structure target in "
                    f"{both}; over all flush files it is {pct(scores(total)[3])} % for "
                    f"paragraphs (target {FLUSH_OVERALL:g} %) and {pct(scores(total)[4])} % for "
                    f"structure lines. Past those figures only cues other than the line lengths "
                    f"can take a converter.")
    return "\n".join(rows)


def slice_table(figures):
    """Every slice: the automatic mode's scores and verdict, then the baselines' scores."""
    columns = converter_columns(figures)
    head = "| language | wrapper | width | layout | encoding | eol |"
    rule = "|---|---|---:|---|---|---|"
    for converter, _ in columns:
        head += f" {SHORT[converter]} para / struct / exact |"
        rule += "---|"
        if converter == "auto":
            head += " auto meets targets |"
            rule += "---|"
    head += " flush: fit bound / threshold reader para |"
    rule += "---|"
    rows = [head, rule]
    tables = {c: grouped(p, SLICE_KEYS) for c, p in columns if p is not None}
    keys = next(iter(tables.values()), {}).keys()
    for key in keys:
        lang, wrapper, width, layout, encoding, eol = key
        row = f"| {lang} | {wrapper} | {width} | {layout} | {encoding} | {eol} |"
        bound = ""
        for converter, per_file in columns:
            if per_file is None:
                row += " not built |"
                if converter == "auto":
                    row += " – |"
                continue
            values = scores(tables[converter][key])
            bound = f"{pct(values[3])} / {pct(values[5])}" if layout == "flush" else "–"
            row += f" {pct(values[0])} / {pct(values[1])} / {pct(values[2])} |"
            if converter == "auto":
                row += f" {'yes' if passes(layout, values) else '**no**'} |"
        row += f" {bound} |"
        rows.append(row)
    return "\n".join(rows)


def sources_table(figures):
    """The corpus's sources and what each gave, as a Markdown table."""
    rows = ["| source | language | split | Debian package | paragraphs found | of them dialogue "
            "| with a hyphenated word | used in the files | short paragraphs | verse stanzas | "
            "headings | list items |",
            "|---|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    totals = collections.Counter()
    for source in figures["sources"]:
        counts = source["counts"]
        rows.append(f"| {source['name']} | {source['lang']} | {source['split']} | "
                    f"`{source['package']}` | {counts.get('long', 0)} | "
                    f"{counts.get('dialogue', 0)} | {counts.get('hyphenated', 0)} | "
                    f"{source['used']} | "
                    f"{counts.get('short', 0)} | {counts.get('verse', 0)} | "
                    f"{counts.get('heading', 0)} | {counts.get('item', 0)} |")
        totals[(source["lang"], source["split"])] += source["used"]
    lines = "\n".join(rows)
    per = ", ".join(f"{lang} {split}: {n}" for (lang, split), n in sorted(totals.items()))
    return lines + f"\n\nDistinct prose paragraphs in the files ({per}).\n"


def results_section(figures):
    """The tables of the results: per layout, against the targets, per dimension."""
    parts = []
    status = "; ".join(f"{NAMES[c]}: {s}" for c, s in figures["status"].items())
    parts.append(f"{figures['files']} files, corpus digest `{figures['corpus']}`."
                 + (f" {status}." if status else "") + "\n")
    parts.append("Each cell is a share in per cent: **para** the paragraphs that come out as one "
                 "whole line, **struct** the structure lines kept as their own line, **exact** "
                 "the files whose bytes other than white space are unchanged. The **fit bound** "
                 "and **threshold reader** columns, for the flush layout, say how much of it a "
                 "reader of line lengths can restore at all (see below).\n")
    parts.append("### By layout\n")
    parts.append(overall_by_layout(figures) + "\n")
    parts.append("### Against the targets\n")
    parts.append(target_table(figures) + "\n")
    flush = {"results": {c: flush_only(p) for c, p in figures["results"].items()},
             "status": figures["status"]}
    for dimension in ["wrapper", "width", "encoding", "eol", "lang", "split"]:
        parts.append(f"### By {dimension}\n")
        parts.append(dimension_table(figures, dimension) + "\n")
        parts.append("Flush layout only:\n\n" + dimension_table(flush, dimension, True) + "\n")
    return "\n".join(parts)


def markdown(figures, template):
    """The template with its places filled: @SOURCES@, @RESULTS@ and @SLICES@."""
    slices = "Dev and test files of a slice are counted together.\n\n" + slice_table(figures)
    return (template.replace("@SOURCES@", sources_table(figures))
            .replace("@RESULTS@", results_section(figures)).replace("@SLICES@", slices + "\n"))
