"""The unwrappers the evaluation compares, and how each is run on one file."""

import os
import subprocess
import sys

CONVERTERS = ["auto", "fixed", "fmt", "par"]
# "ideal" writes the truth itself: a check of the scoring, which must give it 100 % throughout.
CHECKS = ["ideal"]
# The widest width each filter accepts, used to make it join rather than wrap.
FMT_WIDTH = 2500
PAR_WIDTH = 9999


def read_arguments(program, usage, options):
    """The two positional arguments of an evaluation script's command line, with the values of
    `options` (a dict of each option's default) filled in from it; exits with `usage` otherwise."""
    args = sys.argv[1:]
    positional = []
    while args:
        arg = args.pop(0)
        if arg in options:
            if not args:
                sys.exit(f"{program}: {arg} needs a value")
            options[arg] = args.pop(0)
        else:
            positional.append(arg)
    if len(positional) != 2:
        sys.exit(usage)
    return positional


def chosen_converters(program, listed):
    """The converters named in a comma-separated list, each of them known."""
    converters = [c for c in listed.split(",") if c]
    unknown = [c for c in converters if c not in CONVERTERS + CHECKS]
    if unknown:
        sys.exit(f"{program}: unknown converter {unknown[0]} "
                 f"(known: {', '.join(CONVERTERS + CHECKS)})")
    return converters


def probe(cli, scratch, option):
    """False when linejoin-cli rejects `option` as a usage error (exit 2)."""
    source = os.path.join(scratch, "probe.txt")
    with open(source, "wb") as handle:
        handle.write(b"probe\r\n")
    result = subprocess.run([cli, option, source, source + ".out"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return result.returncode != 2


def fixed_options(cli, scratch):
    """How the command line is told to use the fixed rule: `--fixed` where it takes that
    option (the automatic mode being its default), else no option at all."""
    return ["--fixed"] if probe(cli, scratch, "--fixed") else []


def command_of(converter, cli, source, target, fixed=()):
    """The command and whether it reads standard input and writes standard output."""
    if converter == "auto":
        return [cli, "--auto", source, target], False
    if converter == "fixed":
        return [cli, *fixed, source, target], False
    if converter == "fmt":
        return ["fmt", "-c", "-w", str(FMT_WIDTH)], True
    # p0 s0: take no prefix or suffix from the text, so that every character stays body.
    return ["par", f"w{PAR_WIDTH}", "p0", "s0"], True


def run(converter, cli, source, target, fixed=()):
    """Runs one conversion; returns None on success, or what went wrong."""
    command, filters = command_of(converter, cli, source, target, fixed)
    env = {"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    try:
        if filters:
            with open(source, "rb") as src, open(target, "wb") as dst:
                result = subprocess.run(command, stdin=src, stdout=dst, stderr=subprocess.PIPE,
                                        env=env, timeout=60)
        else:
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, env=env, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as failure:
        return str(failure)
    if result.returncode != 0:
        return f"exit {result.returncode}: {result.stderr.decode(errors='replace').strip()}"
    return None
