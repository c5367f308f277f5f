#!/usr/bin/python3
"""Makes the evaluation's real documents: wrapped renderings of installed documentation, each
with the truth it is scored against, the same program's rendering where nothing wraps.

Usage: make_documents.py BASE_DIR CORPUS.json --set main|held-out [--quick]

Renders HTML pages with seven text renderers, manual pages with `man`, Markdown with pandoc,
and makes mail from the prose corpus; at widths 60, 72, 80 and 100, in English and Russian,
UTF-8 and Windows-1251, LF and CR LF. Each rendering is kept in a folder of BASE_DIR named by
the versions of the packages involved, of these scripts and of the corpus, so that a rerun
renders only what is missing. Writes BASE_DIR/manifest-SET[-quick].json: every file with its
slice, its truth and the alignment of the two (align.py).
"""

import concurrent.futures
import glob
import gzip
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import align
import mail

WIDTHS = [60, 72, 80, 100]
QUICK_WIDTHS = [60, 80]
QUICK_EVERY = 6  # --quick takes every sixth document
VARIANTS = {"en": [("utf-8", "lf"), ("utf-8", "crlf")],
            "ru": [("utf-8", "lf"), ("cp1251", "crlf"), ("utf-8", "crlf"), ("cp1251", "lf")]}
EOLS = {"lf": "\n", "crlf": "\r\n"}
SLACK = 40  # a truth line this close to a renderer's widest width may itself be wrapped

# Each renderer: the command at a width (None: where nothing wraps), the width it renders the
# truth at (its widest: lynx, w3m and links2 cap the width they take), and whether that caps it.
RENDERERS = {
    "lynx": (lambda w, f: ["lynx", "-dump", f"-width={w or 1024}", "-display_charset=utf-8", f],
             1004, True),
    "w3m": (lambda w, f: ["w3m", "-dump", "-cols", str(w or 1024), "-O", "UTF-8", "-T",
                          "text/html", f], 1023, True),
    "elinks": (lambda w, f: ["elinks", "-no-home", "1", "-dump", "-dump-width", str(w or 4096),
                             "-dump-charset", "utf-8", f], 4096, False),
    "links2": (lambda w, f: ["links2", "-dump", "-width", str(w or 512), "-codepage", "utf-8",
                             f], 506, True),
    "html2text": (lambda w, f: ["html2text", "-utf8", "-width", str(w or 4096), f], 4096, False),
    "pandoc": (lambda w, f: ["pandoc", "-f", "html", "-t", "plain",
                             f"--columns={w}" if w else "--wrap=none", f], None, False),
    "html2markdown": (lambda w, f: ["html2markdown", f"--body-width={w or 0}", f, "utf-8"],
                      None, False),
}
MAN_TRUTH_WIDTH = 4000

# HTML manuals, as the prose corpus reads them; the held-out set's are of packages the
# evaluation does not otherwise install.
HTML_MAIN = [
    ("debian-faq", "en", "debian-faq", "/usr/share/doc/debian/FAQ/*.en.html"),
    ("maint-guide", "en", "maint-guide", "/usr/share/doc/maint-guide/html/*.en.html"),
    ("developers-reference", "en", "developers-reference", "/usr/share/developers-reference/*.html"),
    ("aptitude-doc-en", "en", "aptitude-doc-en", "/usr/share/doc/aptitude/html/en/*.html"),
    ("debian-faq-ru", "ru", "debian-faq-ru", "/usr/share/doc/debian/FAQ/ru/*.ru.html"),
    ("maint-guide-ru", "ru", "maint-guide-ru", "/usr/share/doc/maint-guide-ru/html/*.ru.html"),
    ("developers-reference-ru", "ru", "developers-reference-ru",
     "/usr/share/developers-reference/ru/*.html"),
    ("aptitude-doc-ru", "ru", "aptitude-doc-ru", "/usr/share/doc/aptitude/html/ru/*.html"),
]
HTML_HELD_OUT = [
    ("debian-history", "en", "debian-history", "/usr/share/doc/debian-history/docs/*.en.html"),
    ("debian-history-ru", "ru", "debian-history", "/usr/share/doc/debian-history/docs/*.ru.html"),
    ("debian-reference", "en", "debian-reference-en", "/usr/share/debian-reference/*.en.html"),
    ("apt-guide", "en", "apt-doc", "/usr/share/doc/apt-doc/guide.html/*.html"),
    ("apt-offline", "en", "apt-doc", "/usr/share/doc/apt-doc/offline.html/*.html"),
]
# English manual pages: all those of packages the build installs; held out, those of base
# packages it does not install, and the Russian pages of manpages-ru.
MAN_MAIN = ["coreutils", "util-linux", "e2fsprogs", "man-db", "groff-base", "dpkg-dev", "gzip",
            "par", "time", "bc", "w3m", "links2", "html2text", "cmark-gfm", "pandoc", "cmake",
            "make"]
MAN_HELD_OUT = ["apt", "dpkg", "tar", "grep", "sed", "findutils"]
MAN_RU_HELD_OUT = "manpages-ru"
MAN_RU_HELD_OUT_EVERY = 8  # of its several hundred pages, every eighth
MARKDOWN_HELD_OUT = "/usr/share/doc"
MAIL_FILES = {"mail-par": 4, "mail-fmt": 4, "mail-quote": 4, "mail-flowed": 2}
MAIL_FILES_HELD_OUT = 2

# Windows-1251 lacks these; each becomes one character that it has, so that lengths hold.
CP1251_STAND_INS = {"\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2212": "-", "\u25a1": "o",
                    "\u2022": "\u2022", "\u00b7": "\u00b7"}
for _char in "\u2500\u2501\u2550\u2574\u2576\u2578\u257a":
    CP1251_STAND_INS[_char] = "-"
for _char in "\u2502\u2503\u2551\u2575\u2577\u2579\u257b":
    CP1251_STAND_INS[_char] = "|"
BOX_CORNERS = range(0x250C, 0x254C)


def in_cp1251(text):
    """The text with each character Windows-1251 lacks replaced by one it has (as `iconv -t
    CP1251//TRANSLIT` would, but one character for one)."""
    out = []
    for char in text:
        try:
            char.encode("cp1251")
            out.append(char)
        except UnicodeEncodeError:
            if char in CP1251_STAND_INS:
                out.append(CP1251_STAND_INS[char])
            elif ord(char) in BOX_CORNERS:
                out.append("+")
            else:
                out.append("?")
    return "".join(out)


def run(command, data=None, env=None):
    """A command's standard output as text; its standard error is set aside."""
    result = subprocess.run(command, input=data, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, timeout=600)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed ({result.returncode}) on {command[-1]}")
    return result.stdout.decode("utf-8", errors="replace")


def renderer_env(home):
    """The environment of every renderer: a UTF-8 locale, a home of its own, no pager."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "HOME": home,
            "TERM": "dumb", "MANPAGER": "cat", "PAGER": "cat"}


def cached(path, make):
    """The text at `path`, made by `make()` and written there first if missing."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    text = make()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write(text)
    os.replace(temporary, path)
    return text


def man_page(source, width, truth, env):
    """A manual page as `man` shows it to a file at `width`; the truth unjustified and without
    hyphenation where nothing wraps."""
    env = dict(env, MANWIDTH=str(MAN_TRUTH_WIDTH if truth else width))
    return run(["man"] + (["--nj", "--nh"] if truth else []) + ["-l", source], env=env)


def render(job, width, env):
    """One rendering of a job's document at `width` (None: its truth)."""
    kind, source = job["kind"], job["source"]
    if kind in RENDERERS:
        return run(RENDERERS[kind][0](width, source), env=env)
    if kind == "man":
        return man_page(source, width, width is None, env)
    if kind == "man-ru":
        cached(job["cache"] + "/page.7", lambda: run(
            ["pandoc", "-s", "-f", "html", "-t", "man", "-M", f"title={job['title']}",
             "-M", "section=7", source], env=env))
        return man_page(job["cache"] + "/page.7", width, width is None, env)
    if kind == "markdown":
        if source.endswith(".html"):
            text = cached(job["cache"] + "/source.md", lambda: run(
                ["pandoc", "-f", "html-native_divs-native_spans", "-t", "gfm-raw_html",
                 "--wrap=none", source], env=env))
        else:
            text = read_maybe_gzipped(source)
        columns = f"--columns={width}" if width else "--wrap=none"
        return run(["pandoc", "-f", "gfm", "-t", "gfm", columns], data=text.encode(), env=env)
    raise ValueError(kind)


def read_maybe_gzipped(path):
    """A text file's content, decompressed when it ends in .gz."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as handle:
        return handle.read().decode("utf-8", errors="replace")


def truth_wrapped(job, truth_lines):
    """The truth lines that the renderer's widest width may itself have wrapped: a line as
    long as it, and the lines after it down to the first shorter one."""
    if job["kind"] not in RENDERERS or not RENDERERS[job["kind"]][2]:
        return set()
    widest = RENDERERS[job["kind"]][1]
    out, inside = set(), False
    for number, line in enumerate(truth_lines):
        # A centred line is long with spaces alone.
        if len(line.rstrip()) >= widest - SLACK and len(line.strip()) >= (widest - SLACK) // 2:
            out.add(number)
            inside = True
        elif inside and line.strip():
            out.add(number)  # the last piece of a line the truth wrapped
            inside = False
        else:
            inside = False
    return out


def write_file(job, width, encoding, eol, text, truth):
    """Writes one input file and its alignment; returns its manifest entry."""
    name = f"{job['kind']}-w{width}-{job['lang']}-{encoding}-{eol}-{job['id']}"
    path = os.path.join("in", job["kind"], name + ".txt")
    full = os.path.join(job["root"], path)
    lines = text.rstrip("\n").split("\n")
    truth_lines = truth.rstrip("\n").split("\n")
    if encoding == "cp1251":
        lines = [in_cp1251(line) for line in lines]
        truth_lines = [in_cp1251(line) for line in truth_lines]
    lines = [line.rstrip("\r") for line in lines]
    if not os.path.exists(full + ".align.json"):
        skip = truth_wrapped(job, truth_lines)
        items, unscored = align.align(lines, truth_lines, job["family"], skip)
        data = EOLS[eol].join(lines) + EOLS[eol]
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full + ".tmp", "wb") as handle:
            handle.write(data.encode(encoding))
        os.replace(full + ".tmp", full)
        with open(full + ".align.json.tmp", "w", encoding="utf-8") as handle:
            json.dump({"items": items, "unscored": unscored, "truth_wrapped": len(skip)}, handle)
        os.replace(full + ".align.json.tmp", full + ".align.json")
    slice_ = {"family": job["family"], "kind": job["kind"], "width": width, "lang": job["lang"],
              "encoding": encoding, "eol": eol, "source": job["source_name"]}
    return {"name": name, "path": path, "truth": job["truth_path"], "slice": slice_}


def run_job(job):
    """Renders one document at its widths and writes its files; returns their entries."""
    with tempfile.TemporaryDirectory(prefix="home-") as home:
        env = renderer_env(home)
        if job["kind"].startswith("mail-"):
            return run_mail_job(job)
        os.makedirs(job["cache"], exist_ok=True)
        try:
            truth = cached(job["cache"] + "/truth.txt", lambda: render(job, None, env))
        except (RuntimeError, subprocess.TimeoutExpired) as failure:
            return {"error": str(failure)}
        job["truth_path"] = os.path.relpath(job["cache"] + "/truth.txt", job["root"])
        entries = []
        for width_index, width in enumerate(job["widths"]):
            text = cached(job["cache"] + f"/w{width}.txt", lambda: render(job, width, env))
            variants = VARIANTS[job["lang"]]
            encoding, eol = variants[(job["index"] + width_index + job["kind_index"])
                                     % len(variants)]
            entries.append(write_file(job, width, encoding, eol, text, truth))
        return entries


def run_mail_job(job):
    """Makes one message at each width (each its own text) and writes its files."""
    entries = []
    with open(job["corpus"], encoding="utf-8") as handle:
        corpus = json.load(handle)
    pool = [it for it in corpus["items"] if it["lang"] == job["lang"]
            and it["split"] == job["split"]]
    for width_index, width in enumerate(job["widths"]):
        seed = int(hashlib.sha256(f"{job['id']}-{width}-{corpus['digest']}".encode())
                   .hexdigest()[:12], 16)
        rng = random.Random(seed)
        paragraphs = [it["text"] for it in pool if it["kind"] == "long"]
        shorts = [it["text"] for it in pool if it["kind"] == "short"]
        paragraphs = rng.sample(paragraphs, min(40, len(paragraphs)))
        shorts = rng.sample(shorts, min(20, len(shorts)))
        lines, truth = mail.make(rng, job["lang"], job["kind"], width, paragraphs, shorts)
        job["truth_path"] = os.path.join("truth", job["kind"], f"{job['lang']}-{job['id']}-w{width}.txt")
        full = os.path.join(job["root"], job["truth_path"])
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write("\n".join(truth) + "\n")
        variants = VARIANTS[job["lang"]]
        encoding, eol = variants[(job["index"] + width_index) % len(variants)]
        entries.append(write_file(job, width, encoding, eol, "\n".join(lines), "\n".join(truth)))
    return entries


def man_pages(packages):
    """The manual pages of the packages (sections 1 to 8), without the ones that only point
    to another page, in name order."""
    pages = []
    for package in packages:
        listed = subprocess.run(["dpkg", "-L", package], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True).stdout.split("\n")
        for path in listed:
            if re.search(r"/man/man[1-8]/[^/]+$", path) and os.path.isfile(path) and \
                    not os.path.islink(path):
                head = read_maybe_gzipped(path)[:200]
                if not head.lstrip().startswith(".so "):
                    pages.append((package, path))
    return sorted(set(pages))


def russian_man_pages():
    """Every eighth Russian manual page of manpages-ru."""
    listed = subprocess.run(["dpkg", "-L", MAN_RU_HELD_OUT], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True).stdout.split("\n")
    pages = sorted(p for p in listed if re.search(r"/man/ru/man[1-8]/[^/]+$", p)
                   and os.path.isfile(p) and not os.path.islink(p)
                   and not read_maybe_gzipped(p)[:200].lstrip().startswith(".so "))
    return pages[::MAN_RU_HELD_OUT_EVERY]


def shipped_markdown():
    """The Markdown files that installed packages ship with their documentation."""
    found = glob.glob(MARKDOWN_HELD_OUT + "/*/*.md") + glob.glob(MARKDOWN_HELD_OUT + "/*/*.md.gz")
    return sorted(p for p in found if os.path.isfile(p) and os.path.getsize(p) > 2000)


def page_id(source_name, path):
    """A short name for a document: its source and its file name without extensions."""
    stem = os.path.basename(path)
    stem = re.sub(r"(\.gz)?$", "", stem)
    stem = re.sub(r"\.(en|ru)?\.?html$|\.html$|\.md$", "", stem)
    return re.sub(r"[^A-Za-z0-9_.+-]", "_", f"{source_name}-{stem}")


def documents(which):
    """(family, kind, lang, source name, id, path, title) of every document of the set."""
    docs = []
    html = HTML_MAIN if which == "main" else HTML_HELD_OUT
    for source_name, lang, package, pattern in html:
        paths = sorted(glob.glob(pattern))
        if not paths:
            sys.exit(f"make_documents.py: no files of {package} ({pattern}); is it installed?")
        for path in paths:
            docs.append(("html", None, lang, source_name, page_id(source_name, path), path, ""))
            if which == "main":
                docs.append(("markdown", "markdown", lang, source_name,
                             page_id(source_name, path), path, ""))
            if which == "main" and lang == "ru":
                title = page_id(source_name, path).upper()[:40]
                docs.append(("man", "man-ru", lang, source_name, page_id(source_name, path),
                             path, title))
    for package, path in man_pages(MAN_MAIN if which == "main" else MAN_HELD_OUT):
        docs.append(("man", "man", "en", package, page_id(package, path), path, ""))
    if which == "held-out":
        for path in russian_man_pages():
            docs.append(("man", "man", "ru", MAN_RU_HELD_OUT, page_id("manpages-ru", path), path,
                         ""))
        for path in shipped_markdown():
            package = path.split("/")[4]
            lang = "ru" if re.search(r"[._-]ru\.md", path) else "en"
            docs.append(("markdown", "markdown", lang, package, page_id(package, path), path,
                         ""))
    names = [(family, kind, doc_id) for family, kind, _, _, doc_id, _, _ in docs]
    if len(set(names)) != len(names):
        sys.exit("make_documents.py: two documents of one set have the same name")
    return docs


def jobs_of(which, root, corpus, quick):
    """The rendering jobs of a set: one per document and renderer, one per message of mail."""
    widths = QUICK_WIDTHS if quick else WIDTHS
    jobs, counters = [], {}
    for family, kind, lang, source_name, doc_id, path, title in documents(which):
        kinds = list(RENDERERS) if family == "html" else [kind]
        count = counters.get((family, lang), 0)
        counters[(family, lang)] = count + 1
        if quick and count % QUICK_EVERY:
            continue
        for kind_index, kind_name in enumerate(kinds):
            jobs.append({"family": family, "kind": kind_name, "lang": lang, "source": path,
                         "source_name": source_name, "id": doc_id, "title": title,
                         "root": root, "index": count, "kind_index": kind_index,
                         "widths": widths, "cache": os.path.join(root, "render", kind_name,
                                                                 doc_id)})
    split = "dev" if which == "main" else "test"
    for lang in ["en", "ru"]:
        for kind in mail.KINDS:
            files = MAIL_FILES[kind] if which == "main" else MAIL_FILES_HELD_OUT
            for number in range(1 if quick else files):
                jobs.append({"family": "mail", "kind": kind, "lang": lang, "split": split,
                             "source": "", "source_name": f"corpus-{split}",
                             "id": f"{which}-{number + 1}", "root": root, "index": number,
                             "kind_index": 0, "widths": widths, "corpus": corpus})
    # The slow ones first, so that they do not finish alone at the end.
    slow = {"pandoc": 0, "markdown": 0, "man-ru": 0}
    jobs.sort(key=lambda j: (j["kind"] not in slow, -os.path.getsize(j["source"])
                             if j["source"] else 0))
    return jobs


PACKAGES = ["lynx", "w3m", "elinks", "links2", "pandoc", "html2text", "python3-html2text",
            "man-db", "groff-base", "par", "coreutils", "cmark-gfm"]
SCRIPTS = ["make_documents.py", "mail.py", "align.py"]


def cache_key(which, corpus):
    """A name for the renderings of a set: the versions of the packages that render them and
    of those whose documents they are, the scripts that make them, and the corpus's digest."""
    if which == "main":
        packages = PACKAGES + sorted({p for _, _, p, _ in HTML_MAIN}) + MAN_MAIN
    else:
        packages = PACKAGES + sorted({p for _, _, p, _ in HTML_HELD_OUT}) + MAN_HELD_OUT
        packages.append(MAN_RU_HELD_OUT)
    listed = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\n"] + packages,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    digest = hashlib.sha256(listed.encode())
    here = os.path.dirname(os.path.abspath(__file__))
    for script in SCRIPTS:
        with open(os.path.join(here, script), "rb") as handle:
            digest.update(handle.read())
    with open(corpus, encoding="utf-8") as handle:
        digest.update(json.load(handle)["digest"].encode())
    if which == "held-out":
        for path in shipped_markdown():
            digest.update(f"{path} {os.path.getsize(path)}".encode())
    return f"{which}-{digest.hexdigest()[:16]}"


def prune(base, keep):
    """Removes the renderings of the same set made under other versions."""
    prefix = keep.split("-")[0]
    for name in os.listdir(base):
        path = os.path.join(base, name)
        if name != keep and name.startswith(prefix + "-") and os.path.isdir(path):
            shutil.rmtree(path, ignore_errors=True)


def main():
    """Renders what is missing and writes the manifest."""
    args = sys.argv[1:]
    quick = "--quick" in args
    args = [a for a in args if a != "--quick"]
    which = "main"
    if "--set" in args:
        at = args.index("--set")
        which = args[at + 1]
        del args[at:at + 2]
    if len(args) != 2 or which not in ("main", "held-out"):
        sys.exit(__doc__)
    base, corpus = os.path.abspath(args[0]), os.path.abspath(args[1])
    os.makedirs(base, exist_ok=True)
    key = cache_key(which, corpus)
    prune(base, key)
    root = os.path.join(base, key)
    os.makedirs(root, exist_ok=True)
    jobs = jobs_of(which, root, corpus, quick)
    entries, errors = [], []
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for result in pool.map(run_job, jobs, chunksize=1):
            if isinstance(result, dict):
                errors.append(result["error"])
            else:
                entries += result
    entries.sort(key=lambda e: e["name"])
    manifest = {"set": which, "quick": quick, "files": entries, "render_errors": errors,
                "root": root}
    manifest_path = os.path.join(base, f"manifest-{which}{'-quick' if quick else ''}.json")
    with open(manifest_path, "w", encoding="utf-8") as handle:
        json.dump(manifest, handle)
    print(f"make_documents.py: {len(entries)} files of the {which} set in {root}"
          + (f"; {len(errors)} renderings failed" if errors else ""))


if __name__ == "__main__":
    main()
