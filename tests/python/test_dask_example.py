"""examples/dask_unwrap.py on a LocalCluster of two workers over 200 files: the same files as
`linejoin-cli -o DIR`, byte for byte, and the same failure lines."""

import os
import subprocess
import sys
from pathlib import Path

from cases import CASES, rows

EXAMPLE = Path(os.environ["LINEJOIN_EXAMPLES"]) / "dask_unwrap.py"
CLI = os.environ["LINEJOIN_CLI"]


def make_corpus(folder):
    """200 files: the shared cases' texts, many times and in different lengths, and two that
    fail (UTF-16)."""
    texts = sorted({source for _, _, source, _ in rows("conversions.tsv")})
    folder.mkdir()
    for i in range(198):
        text = (CASES / texts[i % len(texts)]).read_bytes()
        (folder / f"book{i:03}.txt").write_bytes(text * (1 + i % 5))
    for name in ("broken-a.txt", "broken-b.txt"):
        (folder / name).write_bytes((CASES / "utf16.txt").read_bytes())


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=300)


def files(folder):
    return {path.name: path.read_bytes() for path in sorted(folder.iterdir())}


def test_a_cluster_of_two_workers_writes_what_the_command_line_writes(tmp_path):
    make_corpus(tmp_path / "in")
    names = sorted(os.listdir(tmp_path / "in"))
    example = run([sys.executable, str(EXAMPLE), "--local-workers", "2", "in", "dask"], tmp_path)
    (tmp_path / "cli").mkdir()
    cli = run([CLI, "-o", "cli", *[f"in/{name}" for name in names]], tmp_path)

    assert (example.returncode, cli.returncode) == (1, 1)
    assert len(files(tmp_path / "dask")) == 198
    assert files(tmp_path / "dask") == files(tmp_path / "cli")
    # The failure lines: the same, in the same order, but for the program's name.
    failures = [line for line in example.stderr.splitlines() if line.startswith("dask_unwrap: ")]
    assert [line.replace("dask_unwrap: ", "linejoin-cli: ", 1) for line in failures] == [
        line for line in cli.stderr.splitlines() if "UTF-16" in line
    ]
    assert failures == [
        "dask_unwrap: in/broken-a.txt: UTF-16 text is not supported: convert it to UTF-8 first.",
        "dask_unwrap: in/broken-b.txt: UTF-16 text is not supported: convert it to UTF-8 first.",
    ]


def test_options_that_cannot_run_stop_it_before_any_file(tmp_path):
    make_corpus(tmp_path / "in")
    refused = run([sys.executable, str(EXAMPLE), "--local-workers", "1", "--fixed", "--width=72", "in", "out"], tmp_path)
    assert refused.returncode == 2
    assert "dask_unwrap: error: width cannot be used with fixed" in refused.stderr
    assert not (tmp_path / "out").exists()
