#!/usr/bin/env python3
"""Converts every file of a folder into another folder on the workers of a Dask cluster.

    dask_unwrap.py --scheduler tcp://scheduler:8786 [OPTION]... INPUT_DIR OUTPUT_DIR
    dask_unwrap.py --local-workers 4 [OPTION]... INPUT_DIR OUTPUT_DIR

Each file of INPUT_DIR (not of its subfolders) is converted by linejoin.convert_file on a worker
into OUTPUT_DIR under its own name, which is what `linejoin-cli -o OUTPUT_DIR INPUT_DIR/*` writes.
The workers open the files by these names, so both folders must be where every worker sees them
under the same path (a shared file system); see docs/scale.md. A file that fails does not stop
the others: its failure is one line on standard error, in the order of the file names, as the
command line prints it, and the exit status is 1. The options of the automatic mode and --fixed
are those of linejoin-cli.
"""

import argparse
import contextlib
import os
import sys

import linejoin
from dask.distributed import Client, LocalCluster

PROGRAM = "dask_unwrap"


def convert_files(pairs, options):
    """Runs on a worker: converts each (source, target) pair; the failure line of each, or
    None."""
    lines = []
    for source, target in pairs:
        try:
            linejoin.convert_file(source, target, **options)
            lines.append(None)
        except linejoin.Error as failure:
            lines.append(failure.line)
    return lines


def files_of(folder):
    """The regular files of `folder` (links to them included), sorted by name."""
    with os.scandir(folder) as entries:
        names = sorted(entry.name for entry in entries if entry.is_file())
    return [os.path.join(folder, name) for name in names]


def convert_folder(client, source_dir, target_dir, options, files_per_task=16):
    """Converts the files of `source_dir` into `target_dir` on the workers of `client`; yields
    the failure line of each file that failed, in the order of the file names."""
    sources = files_of(source_dir)
    pairs = [(source, os.path.join(target_dir, os.path.basename(source))) for source in sources]
    # Tasks of several files each: a task costs the scheduler about a millisecond, so that a
    # corpus of millions of small files is not held up by the scheduling of each.
    batches = [pairs[at : at + files_per_task] for at in range(0, len(pairs), files_per_task)]
    futures = client.map(convert_files, batches, options=options, pure=False)
    for future in futures:  # in order, each as soon as it and those before it are done
        for line in future.result():
            if line is not None:
                yield line


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog=PROGRAM, description="Convert every file of INPUT_DIR into OUTPUT_DIR on a Dask cluster."
    )
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", metavar="ADDRESS", help="the address of a running scheduler")
    where.add_argument(
        "--local-workers", metavar="N", type=int, help="start a cluster of N worker processes here"
    )
    parser.add_argument("--files-per-task", metavar="N", type=int, default=16)
    parser.add_argument("--fixed", action="store_true", help="the window's fixed rule")
    parser.add_argument("-w", "--width", type=int)
    parser.add_argument("--layout", choices=["indent", "blank", "flush"])
    parser.add_argument("--count", choices=["chars", "bytes"])
    parser.add_argument("--eol", choices=["keep", "lf", "crlf"])
    parser.add_argument("--dehyphenate", action="store_true")
    parser.add_argument("--markup", choices=["markdown", "none"])
    parser.add_argument("input_dir", metavar="INPUT_DIR")
    parser.add_argument("output_dir", metavar="OUTPUT_DIR")
    arguments = parser.parse_args(argv)
    if arguments.files_per_task < 1:
        parser.error("--files-per-task takes a whole number from 1")
    if arguments.local_workers is not None and arguments.local_workers < 1:
        parser.error("--local-workers takes a whole number from 1")
    options = {
        name: getattr(arguments, name)
        for name in ("fixed", "width", "layout", "count", "eol", "dehyphenate", "markup")
        if getattr(arguments, name) not in (None, False)
    }
    try:
        linejoin.unwrap(b"", **options)  # options that cannot run fail here, not on every file
    except linejoin.OptionError as problem:
        parser.error(str(problem))
    return arguments, options


def main(argv):
    arguments, options = parse_arguments(argv)
    if not os.path.isdir(arguments.input_dir):
        print(f"{PROGRAM}: {arguments.input_dir}: not a folder", file=sys.stderr)
        return 1
    os.makedirs(arguments.output_dir, exist_ok=True)
    failed = False
    with contextlib.ExitStack() as stack:
        if arguments.scheduler:
            client = stack.enter_context(Client(arguments.scheduler))
        else:
            cluster = stack.enter_context(
                LocalCluster(n_workers=arguments.local_workers, dashboard_address=None)
            )
            client = stack.enter_context(Client(cluster))
        for line in convert_folder(
            client, arguments.input_dir, arguments.output_dir, options, arguments.files_per_task
        ):
            print(f"{PROGRAM}: {line}", file=sys.stderr, flush=True)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
