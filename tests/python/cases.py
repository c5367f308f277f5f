"""The tables of tests/cases/, which the command line's end-to-end tests read too."""

import shutil
from pathlib import Path

CASES = Path(__file__).resolve().parent.parent / "cases"


def rows(table):
    """The rows of a table, each a list of its tab-separated fields; comments left out."""
    lines = (CASES / table).read_text(encoding="utf-8").splitlines()
    return [line.split("\t") for line in lines if line and not line.startswith("#")]


def keywords(options):
    """The library's keyword arguments for options as linejoin-cli takes them: "--width=40
    --fixed" gives {"width": 40, "fixed": True}."""
    given = {}
    for option in [] if options == "-" else options.split():
        name, _, value = option[2:].partition("=")
        given[name] = True if not value else int(value) if name == "width" else value
    return given


def copy_fixtures(folder):
    """Copies the texts of the tables into `folder`."""
    for text in CASES.glob("*.txt"):
        shutil.copy(text, folder)
