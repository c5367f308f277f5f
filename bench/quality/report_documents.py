"""Turns the document evaluation's counts into tables: per slice, per dimension, against the
targets, and the kinds of miss."""

import collections
import json
import sys

SHORT = {"ideal": "ideal", "auto": "auto", "fixed": "fixed", "fmt": "fmt -c", "par": "par"}
ORDER = ["ideal", "auto", "fixed", "fmt", "par"]
KIND_ORDER = ["lynx", "w3m", "elinks", "links2", "pandoc", "html2text", "html2markdown", "man",
              "man-ru", "markdown", "mail-par", "mail-fmt", "mail-quote", "mail-flowed"]
SLICE_KEYS = ["kind", "width", "lang", "encoding", "eol"]
# The targets the rules work towards; per renderer or kind and per width, paragraphs only.
TARGETS = {"para": 95.0, "clean": 93.0, "struct": 98.0, "lines": 95.0, "exact": 100.0}
PER_GROUP_PARA = 90.0
MEASURES = ["para", "clean", "struct", "lines", "exact"]


def add(total, counts):
    """Adds one set of counts to a total."""
    for key, value in counts.items():
        total[key] += value


def order_key(key, value):
    """How the values of a slice key sort: kinds in their own order, widths by number."""
    if key == "kind":
        return (KIND_ORDER.index(value) if value in KIND_ORDER else len(KIND_ORDER), value)
    if key == "width":
        return (int(value), "")
    return (0, str(value))


def grouped(rows, keys):
    """The counts of the rows summed per value of the slice keys, in order."""
    groups = {}
    for row in rows:
        key = tuple(row["slice"][k] for k in keys)
        add(groups.setdefault(key, collections.Counter()), row["counts"])
    ordered = sorted(groups, key=lambda key: [order_key(k, v) for k, v in zip(keys, key)])
    return collections.OrderedDict((key, groups[key]) for key in ordered)


def share(counts, part, whole):
    """`part` as a share of `whole`, in per cent; NaN when there is no whole."""
    return 100.0 * counts[part] / counts[whole] if counts[whole] else float("nan")


def scores(counts):
    """In per cent: paragraphs with their breaks right, clean, structure lines kept, all lines
    right, files exact, Markdown files that render as their input."""
    return {"para": share(counts, "para_ok", "para"),
            "clean": share(counts, "para_clean", "clean_scored"),
            "struct": share(counts, "struct_ok", "struct"),
            "lines": share(counts, "lines_ok", "lines"),
            "exact": share(counts, "exact", "files"),
            "md": share(counts, "md_same", "md_files")}


def pct(value):
    """A share as the tables show it."""
    return "–" if value != value else f"{value:.1f}"


def cell(counts):
    """para / clean / struct / lines / exact, as one cell."""
    values = scores(counts)
    return " / ".join(pct(values[m]) for m in MEASURES)


def columns(figures):
    """The converters in the tables' order, with their rows."""
    return [(c, figures["results"][c]) for c in ORDER if c in figures["results"]]


def summary(figures):
    """A few lines for the terminal: each converter's scores per family."""
    lines = [f"{figures['files']} document files ({figures['set']} set)"
             + (f"; {len(figures['render_errors'])} renderings failed"
                if figures["render_errors"] else "")]
    for converter, state in figures["status"].items():
        lines.append(f"{SHORT[converter]:7} {state}")
    for converter, rows in columns(figures):
        parts = [f"{family} {cell(counts)}" for (family,), counts in
                 grouped(rows, ["family"]).items()]
        total = collections.Counter()
        for row in rows:
            add(total, row["counts"])
        lines.append(f"{SHORT[converter]:7} para/clean/struct/lines/exact %: all {cell(total)}; "
                     + "; ".join(parts))
    return "\n".join(lines)


def sizes_table(figures):
    """Files, paragraphs, structure lines and unscored truth lines per renderer or kind."""
    rows = next(iter(figures["results"].values()), [])
    head = ["| renderer or kind | files | paragraphs | structure lines | unscored truth lines | "
            "of them wrapped in the truth too |", "|---|---:|---:|---:|---:|---:|"]
    total = collections.Counter()
    for (kind,), counts in grouped(rows, ["kind"]).items():
        add(total, counts)
        head.append(f"| {kind} | {counts['files']} | {counts['para']} | {counts['struct']} | "
                    f"{counts['unscored'] + counts['truth_wrapped']} | "
                    f"{counts['truth_wrapped']} |")
    head.append(f"| all | {total['files']} | {total['para']} | {total['struct']} | "
                f"{total['unscored'] + total['truth_wrapped']} | {total['truth_wrapped']} |")
    return "\n".join(head)


def overall_table(figures):
    """Each converter's scores over all files, with the targets beside them."""
    head = ["| converter | paragraphs, breaks right | clean | structure lines kept | all lines "
            "right | files exact | Markdown renders the same |", "|---|---:|---:|---:|---:|---:|---:|"]
    head.append("| target | ≥ 95 | ≥ 93 | ≥ 98 | ≥ 95 | 100 | |")
    for converter, rows in columns(figures):
        total = collections.Counter()
        for row in rows:
            add(total, row["counts"])
        values = scores(total)
        head.append(f"| {SHORT[converter]} | " + " | ".join(
            pct(values[m]) for m in MEASURES + ["md"]) + " |")
    return "\n".join(head)


def dimension_table(figures, keys, with_size=True):
    """Each converter's cell per value of the slice keys, as a Markdown table."""
    cols = columns(figures)
    head = "| " + " | ".join(keys) + " |" + (" files | paragraphs | structure lines |"
                                              if with_size else "")
    rule = "|" + "---|" * len(keys) + ("---:|---:|---:|" if with_size else "")
    for converter, _ in cols:
        head += f" {SHORT[converter]} |"
        rule += "---|"
    out = [head, rule]
    tables = {c: grouped(rows, keys) for c, rows in cols}
    if not tables:
        return "(no figures)"
    first = next(iter(tables.values()))
    for key, counts in first.items():
        row = "| " + " | ".join(str(k) for k in key) + " |"
        if with_size:
            row += f" {counts['files']} | {counts['para']} | {counts['struct']} |"
        for converter, _ in cols:
            row += f" {cell(tables[converter][key])} |"
        out.append(row)
    return "\n".join(out)


def markdown_table(figures):
    """The Markdown files that render as their input does, per width."""
    cols = columns(figures)
    out = ["| width | files | " + " | ".join(SHORT[c] for c, _ in cols) + " |",
           "|---:|---:|" + "---:|" * len(cols)]
    tables = {c: grouped([r for r in rows if r["slice"]["family"] == "markdown"], ["width"])
              for c, rows in cols}
    first = next(iter(tables.values()), {})
    for key, counts in first.items():
        out.append(f"| {key[0]} | {counts['md_files']} | " + " | ".join(
            pct(scores(tables[c][key])["md"]) for c, _ in cols) + " |")
    return "\n".join(out)


def target_table(figures):
    """Per target, each converter's figure and whether it meets it."""
    cols = columns(figures)
    out = ["| target | " + " | ".join(SHORT[c] for c, _ in cols) + " |",
           "|---|" + "---|" * len(cols)]
    totals = {}
    for converter, rows in cols:
        total = collections.Counter()
        for row in rows:
            add(total, row["counts"])
        totals[converter] = scores(total)
    names = {"para": "paragraphs with their breaks right ≥ 95 %", "clean": "clean ≥ 93 %",
             "struct": "structure lines kept ≥ 98 %", "lines": "all lines right ≥ 95 %",
             "exact": "files exact 100 %"}
    for measure in MEASURES:
        cells = []
        for converter, _ in cols:
            value = totals[converter][measure]
            verdict = "yes" if value >= TARGETS[measure] else "**no**"
            cells.append(f"{pct(value)} {verdict}")
        out.append(f"| {names[measure]} | " + " | ".join(cells) + " |")
    for key, label in (("kind", "renderer or kind"), ("width", "width")):
        cells = []
        for converter, rows in cols:
            groups = grouped(rows, [key])
            values = {k[0]: scores(c)["para"] for k, c in groups.items()}
            good = sum(1 for v in values.values() if v >= PER_GROUP_PARA)
            worst = min(values, key=lambda k: values[k]) if values else None
            cells.append(f"{good} of {len(values)}" + (
                f" (lowest: {worst} {pct(values[worst])})" if worst is not None else ""))
        out.append(f"| paragraphs ≥ {PER_GROUP_PARA:g} % for every {label} | "
                   + " | ".join(cells) + " |")
    return "\n".join(out)


def misses_table(figures, converter="auto", limit=20):
    """The most common kinds of miss of one converter, with an example of each."""
    rows = figures["results"].get(converter)
    if not rows:
        return f"(no figures of {converter})"
    kinds, examples = collections.Counter(), {}
    for row in rows:
        kinds.update(row["kinds"])
        for kind, where in row["examples"].items():
            examples.setdefault(kind, where)
    total = sum(kinds.values())
    out = ["| kind of miss: what the truth line looks like | misses | share | e.g. file:line |",
           "|---|---:|---:|---|"]
    for kind, count in kinds.most_common(limit):
        out.append(f"| {kind} | {count} | {100.0 * count / total:.1f} | `{examples[kind]}` |")
    return "\n".join(out)


def status_line(figures):
    """Which set, how many files, and what was not built."""
    text = f"{figures['files']} files."
    if figures["status"]:
        text += " " + "; ".join(f"{SHORT[c]}: {s}" for c, s in figures["status"].items()) + "."
    if figures.get("fixed_options"):
        text += (" The fixed rule was run as `linejoin-cli "
                 + " ".join(figures["fixed_options"]) + "`.")
    if figures["render_errors"]:
        text += f" {len(figures['render_errors'])} renderings failed and are left out."
    return text


def results_section(figures):
    """The main set's tables."""
    parts = [status_line(figures) + "\n", "### Sizes\n", sizes_table(figures) + "\n",
             "### Overall\n", overall_table(figures) + "\n",
             "### Against the targets\n", target_table(figures) + "\n",
             "Each cell below is **para / clean / struct / lines / exact**, in per cent: "
             "paragraphs with their breaks right, paragraphs clean (– for manual pages, scored "
             "by their breaks), structure lines kept, all lines right, files exact.\n"]
    for keys, title in ((["family"], "family"), (["kind"], "renderer or kind"),
                        (["width"], "width"), (["family", "width"], "family and width"),
                        (["lang"], "language"), (["encoding"], "encoding"),
                        (["eol"], "line ending")):
        parts.append(f"### By {title}\n")
        parts.append(dimension_table(figures, keys) + "\n")
    parts.append("### Markdown that renders as its input does\n")
    parts.append(markdown_table(figures) + "\n")
    return "\n".join(parts)


def held_out_section(figures):
    """The held-out set's tables, or a line saying that it was not run."""
    if figures is None:
        return ("Not run this time: `./build.sh quality --held-out` runs it and fills this "
                "section.\n")
    parts = [status_line(figures) + "\n", sizes_table(figures) + "\n",
             overall_table(figures) + "\n", target_table(figures) + "\n",
             dimension_table(figures, ["kind"]) + "\n", dimension_table(figures, ["width"]) + "\n",
             dimension_table(figures, ["lang"]) + "\n", markdown_table(figures) + "\n"]
    return "\n".join(parts)


def markdown(figures, held_out, template):
    """The template with its places filled."""
    slices = dimension_table(figures, SLICE_KEYS)
    return (template.replace("@DOC_RESULTS@", results_section(figures))
            .replace("@DOC_MISSES@", misses_table(figures))
            .replace("@DOC_SLICES@", slices + "\n")
            .replace("@DOC_HELD_OUT@", held_out_section(held_out)))


def main():
    """Writes the page: the prose part as evaluate.py wrote it, then the documents' part."""
    args = sys.argv[1:]
    options = {"--out": None, "--template": None, "--prose": None, "--figures": None,
               "--held-out": None}
    while args:
        arg = args.pop(0)
        if arg not in options or not args:
            sys.exit("usage: report_documents.py --out FILE --template FILE [--prose FILE] "
                     "[--figures FILE] [--held-out FILE]")
        options[arg] = args.pop(0)
    parts = []
    if options["--prose"]:
        with open(options["--prose"], encoding="utf-8") as handle:
            parts.append(handle.read().rstrip("\n") + "\n")
    if options["--figures"]:
        with open(options["--template"], encoding="utf-8") as handle:
            template = handle.read()
        figures = load(options["--figures"])
        held_out = load(options["--held-out"]) if options["--held-out"] else None
        parts.append(markdown(figures, held_out, template))
    with open(options["--out"], "w", encoding="utf-8") as handle:
        handle.write("\n".join(parts))


def load(path):
    """Figures as score_documents.py wrote them."""
    with open(path, encoding="utf-8") as handle:
        return json.load(handle)


if __name__ == "__main__":
    main()
