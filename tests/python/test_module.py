"""The Python module on the built package: the cases it shares with linejoin-cli, the types it
takes and gives, its failures as exceptions, and its conversions on several threads at once."""

import errno
import os
import pickle
import stat
import sys
import threading

import pytest

import linejoin
from cases import CASES, copy_fixtures, keywords, rows

CONVERSIONS = rows("conversions.tsv")
FAILURES = rows("failures.tsv")
OPTIONS = rows("options.tsv")
PROSE = (CASES / "prose.txt").read_bytes()
PARAGRAPHS = (CASES / "prose.joined.txt").read_bytes()


def first_field(row):
    return row[0]


@pytest.mark.parametrize("name, options, source, expected", CONVERSIONS, ids=first_field)
def test_unwrap_gives_what_the_command_line_writes(name, options, source, expected):
    text, want = (CASES / source).read_bytes(), (CASES / expected).read_bytes()
    assert linejoin.unwrap(text, **keywords(options)) == want
    try:
        decoded = text.decode("utf-8")
    except UnicodeDecodeError:
        return  # a single-byte text has no str but its bytes
    assert linejoin.unwrap(decoded, **keywords(options)) == want.decode("utf-8")


@pytest.mark.parametrize("name, options, source, expected", CONVERSIONS, ids=first_field)
def test_convert_file_writes_what_the_command_line_writes(name, options, source, expected, tmp_path):
    want = (CASES / expected).read_bytes()
    report = linejoin.convert_file(CASES / source, tmp_path / "out.txt", **keywords(options))
    assert (tmp_path / "out.txt").read_bytes() == want
    assert report["bytes_read"] == (CASES / source).stat().st_size
    assert report["bytes_written"] == len(want)
    assert (report["analysis"] is None) == ("--fixed" in options)
    in_place = tmp_path / source
    in_place.write_bytes((CASES / source).read_bytes())
    linejoin.convert_file(str(in_place), **keywords(options))
    assert in_place.read_bytes() == want
    assert sorted(os.listdir(tmp_path)) == sorted({"out.txt", source})


def names(row):
    """The input, the output and the file named, with the table's placeholders filled in."""
    name, source, target, named = row[:4]
    fill = {"@missing": "missing", "@folder": "folder", "@out": "out.txt"}
    for placeholder, value in fill.items():
        source, target = source.replace(placeholder, value), target.replace(placeholder, value)
    return source, target, source if named == "input" else target


@pytest.mark.parametrize("row", FAILURES, ids=first_field)
def test_a_failing_file_fails_as_on_the_command_line(row, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    copy_fixtures(tmp_path)
    os.mkdir("folder")
    source, target, named = names(row)
    message, reason, kind = row[4:]
    with pytest.raises(getattr(linejoin, kind)) as raised:
        linejoin.convert_file(source, target)
    failure = raised.value
    assert failure.filename == named
    if reason == "-":
        assert not isinstance(failure, OSError)
        assert failure.line == f"{named}: {message}."
    else:
        code = getattr(errno, reason)
        assert isinstance(failure, OSError) and failure.errno == code
        assert failure.strerror == os.strerror(code)
        assert failure.line == f"{named}: {message} ({os.strerror(code)})."
    assert isinstance(failure, linejoin.Error)
    if row[3] == "input":
        assert not os.path.exists("out.txt")


@pytest.mark.parametrize("option, bad, takes, good", OPTIONS, ids=first_field)
def test_an_option_is_refused_as_on_the_command_line(option, bad, takes, good, tmp_path):
    if bad != "-":
        value = int(bad) if option == "width" else bad
        with pytest.raises(linejoin.OptionError, match=f"^{option} takes {takes}, not {value!r}$"):
            linejoin.unwrap(PROSE, **{option: value})
        with pytest.raises(linejoin.OptionError):
            linejoin.convert_file(CASES / "prose.txt", tmp_path / "out.txt", **{option: value})
        assert not (tmp_path / "out.txt").exists()
    value = True if good == "-" else int(good) if option == "width" else good
    with pytest.raises(linejoin.OptionError, match=f"^{option} cannot be used with fixed$"):
        linejoin.unwrap(PROSE, fixed=True, **{option: value})


@pytest.mark.parametrize(
    "width", ["72", 7.5, True, -1, 100001, 2**70], ids=["str", "float", "bool", "negative", "too_wide", "huge"]
)
def test_a_width_that_is_no_whole_number_in_range_is_refused(width):
    with pytest.raises(linejoin.OptionError, match=f"^width takes a whole number from 1 to 100000, not {width!r}$"):
        linejoin.unwrap(PROSE, width=width)


def test_str_gives_str_and_bytes_like_gives_bytes():
    assert linejoin.unwrap(PROSE.decode()) == PARAGRAPHS.decode()
    for given in (PROSE, bytearray(PROSE), memoryview(PROSE)):
        converted = linejoin.unwrap(given)
        assert type(converted) is bytes and converted == PARAGRAPHS
    assert linejoin.unwrap("") == "" and linejoin.unwrap(b"") == b""
    with pytest.raises(TypeError, match="expected str or bytes, not int"):
        linejoin.unwrap(5)
    with pytest.raises(UnicodeEncodeError):
        linejoin.unwrap("a lone surrogate \udc80")


def test_explain_says_what_linejoin_cli_explain_says():
    # linejoin-cli --explain: "width 40 characters, layout blank, encoding UTF-8, line endings
    # LF; 6 breaks joined, 5 kept"
    assert linejoin.explain(PROSE) == {
        "width": 40,
        "unit": "characters",
        "layout": "blank",
        "encoding": "UTF-8",
        "byte_order_mark": False,
        "line_endings": "LF",
        "markup": "plain",
        "flowed": False,
        "justified": False,
        "margin_widths": {},
        "quoted_widths": {},
        "breaks_joined": 6,
        "breaks_kept": 5,
        "found_no_width": False,
    }
    indented = linejoin.explain((CASES / "indented.txt").read_bytes().decode())
    assert (indented["margin_widths"], indented["line_endings"]) == ({2: 70}, "CR LF")
    assert linejoin.explain("A short line\nand another\n")["found_no_width"]
    assert linejoin.explain(PROSE, width=20)["width"] == 20
    with pytest.raises(linejoin.OptionError, match="^explain cannot be used with fixed$"):
        linejoin.explain(PROSE, fixed=True)


def test_convert_file_takes_paths_str_and_bytes_and_keeps_the_mode_in_place(tmp_path, monkeypatch):
    book = tmp_path / "book.txt"
    book.write_bytes(PROSE)
    book.chmod(0o640)
    linejoin.convert_file(os.fsencode(book), str(tmp_path / "a.txt"))
    linejoin.convert_file(book)
    assert book.read_bytes() == PARAGRAPHS == (tmp_path / "a.txt").read_bytes()
    assert stat.S_IMODE(book.stat().st_mode) == 0o640
    # "-" is a file's name here, not standard input.
    (tmp_path / "-").write_bytes(PROSE)
    monkeypatch.chdir(tmp_path)
    linejoin.convert_file("-", "joined-")
    assert (tmp_path / "joined-").read_bytes() == PARAGRAPHS


def test_a_failed_conversion_in_place_leaves_the_file_whole(tmp_path):
    book = tmp_path / "book.txt"
    book.write_bytes((CASES / "utf16.txt").read_bytes())
    with pytest.raises(linejoin.EncodingError):
        linejoin.convert_file(book)
    assert book.read_bytes() == (CASES / "utf16.txt").read_bytes()
    assert os.listdir(tmp_path) == ["book.txt"]


def test_failures_cross_processes_whole(tmp_path):
    with pytest.raises(linejoin.OpenError) as raised:
        linejoin.convert_file(tmp_path / "missing.txt", tmp_path / "out.txt")
    again = pickle.loads(pickle.dumps(raised.value))
    assert type(again) is type(raised.value) and isinstance(again, FileNotFoundError)
    assert (again.line, again.errno, again.filename, str(again)) == (
        raised.value.line,
        errno.ENOENT,
        str(tmp_path / "missing.txt"),
        f"Cannot open file {tmp_path / 'missing.txt'}",
    )
    with pytest.raises(linejoin.OptionError) as raised:
        linejoin.unwrap(PROSE, layout="centre")
    again = pickle.loads(pickle.dumps(raised.value))
    assert isinstance(again, ValueError) and str(again) == str(raised.value)


def wrapped_texts(count, paragraphs):
    """`count` different wrapped texts of `paragraphs` paragraphs each."""
    texts = []
    for i in range(count):
        words = [f"w{(i * 7919 + j * 104729) % 9973}" for j in range(paragraphs * 60)]
        lines, line = [], ""
        for j, word in enumerate(words):
            if len(line) + 1 + len(word) > 64:
                lines.append(line)
                line = word
            else:
                line = f"{line} {word}" if line else word
            if j % 60 == 59:
                lines += [line, ""]
                line = ""
        texts.append("\n".join(lines).encode())
    return texts


def test_threads_converting_at_once_give_what_one_gives():
    texts = wrapped_texts(8, 3000)  # about 1.3 MiB each: several parts, so threads in each
    alone = [linejoin.unwrap(text) for text in texts]
    results = [None] * len(texts)

    def convert(index):
        for _ in range(3):
            results[index] = linejoin.unwrap(texts[index])

    threads = [threading.Thread(target=convert, args=(i,)) for i in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == alone
    assert all(result.count(b"\n") * 3 < text.count(b"\n") for result, text in zip(results, texts))


@pytest.mark.parametrize("call", ["unwrap", "explain", "convert_file"])
def test_the_conversion_lets_other_threads_run(call, tmp_path):
    # The interpreter is told not to switch threads on its own, so this thread runs again before
    # the conversion ends only if the conversion gave the GIL up.
    text = b"".join(wrapped_texts(1, 30000))  # about 13 MiB
    (tmp_path / "in.txt").write_bytes(text)
    convert = {
        "unwrap": lambda: linejoin.unwrap(text),
        "explain": lambda: linejoin.explain(text),
        "convert_file": lambda: linejoin.convert_file(tmp_path / "in.txt", tmp_path / "out.txt"),
    }[call]
    finished = threading.Event()
    ran_meanwhile = 0

    def worker():
        convert()
        finished.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        while not finished.is_set():
            ran_meanwhile += 1
            finished.wait(0.001)
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert ran_meanwhile > 0
