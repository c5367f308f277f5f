#!/usr/bin/env python3
"""The speed of the Python module beside the C++ library: python_speed.py BUILD_DIR.

linejoin.unwrap on the 64 MiB of wrapped Russian text of the benchmarks in memory, as bytes and as
str, against the library's C++ Unwrap over the same text (bench/library_bench, a new string each
time, as a Python call makes a new object), in paired rounds: one of each after the other, so
that a machine busy with something else slows both; the median of each and of the per-round
ratios. Beside them, Unwrap into a sink whose memory is reused (unwrap_bench's BM_Unwrap), which
a call that returns a new object cannot be. Then 8 Python threads over 8 texts against one
thread over the same 8, for texts of several sizes. The output's size is printed beside each
time, so that a fast wrong answer shows. LINEJOIN_BENCH_DIR picks the folder of the text
(default BUILD_DIR/bench-data), LINEJOIN_BENCH_RUNS the rounds (default 9).
"""

import json
import os
import statistics
import subprocess
import sys
import threading
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
DATA = os.environ.get("LINEJOIN_BENCH_DIR", os.path.join(BUILD, "bench-data"))
RUNS = int(os.environ.get("LINEJOIN_BENCH_RUNS", "9"))
SIZE = 64 << 20
sys.path.insert(0, os.path.join(BUILD, "python"))

import linejoin  # noqa: E402  (from the build, not from the machine)


def google_benchmark(program, name, repetitions, text=None):
    """The median wall time in ms of benchmark `name` of `program` over `repetitions`, and its
    output_bytes; over the text in the file `text` where the benchmark reads one."""
    out = subprocess.run(
        [os.path.join(BUILD, "bench", program), f"--benchmark_filter=^{name}",
         f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.3", "--benchmark_format=json"],
        check=True, capture_output=True, text=True,
        env=dict(os.environ, LINEJOIN_BENCH_TEXT=text) if text else None,
    ).stdout
    for run in json.loads(out)["benchmarks"]:
        if run.get("aggregate_name") == "median" or repetitions == 1:
            return run["real_time"], run.get("output_bytes")
    raise RuntimeError(f"no median of {name}")


def median_ms(call, runs=5):
    """The median wall time in ms of `call()`, the release of its result included (as a C++
    caller's string is released at the end of its scope), after one warm-up."""
    result = call()
    size = len(result)
    del result
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        del result
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), size


def texts_of(data, size, count=8):
    """`count` texts of about `size` bytes each, cut from `data` at line ends."""
    texts, at = [], 0
    for _ in range(count):
        end = data.rindex(b"\n", 0, at + size) + 1
        texts.append(data[at:end])
        at = end
    return texts


def threads_seconds(texts, threads, rounds):
    """Seconds for `threads` threads to convert each of `texts` `rounds` times: one thread takes
    them all in turn, or each of as many threads as texts takes its own."""

    def convert(mine):
        for _ in range(rounds):
            for text in mine:
                linejoin.unwrap(text)

    start = time.perf_counter()
    if threads == 1:
        convert(texts)
    else:
        workers = [threading.Thread(target=convert, args=([text],)) for text in texts]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    return time.perf_counter() - start


def main():
    os.makedirs(DATA, exist_ok=True)
    path = os.path.join(DATA, "russian-64m.txt")
    if not os.path.exists(path) or os.path.getsize(path) > SIZE:
        subprocess.run([os.path.join(BUILD, "bench", "make_wrapped_text"), str(SIZE), path, "russian"], check=True)
    with open(path, "rb") as file:
        data = file.read()
    text = data.decode("utf-8")

    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    print(f"== commit {commit or 'unknown'}, Python {sys.version.split()[0]}, {os.cpu_count()} cores, {RUNS} runs")
    print(f"== linejoin.unwrap on {len(data)} bytes of wrapped Russian text, {RUNS} paired rounds (median)")
    rounds = []
    for _ in range(RUNS):
        library, library_bytes = google_benchmark("library_bench", "BM_LibraryUnwrap/", 1, path)
        from_bytes, bytes_out = median_ms(lambda: linejoin.unwrap(data))
        from_str, str_out = median_ms(lambda: linejoin.unwrap(text))
        rounds.append((library, from_bytes, from_str))
    library, from_bytes, from_str = (statistics.median(column) for column in zip(*rounds))
    bytes_ratio = statistics.median(b / c for c, b, _ in rounds)
    str_ratio = statistics.median(s / c for c, _, s in rounds)
    reused, reused_bytes = google_benchmark("unwrap_bench", "BM_Unwrap/0/", RUNS)
    print(f"C++ linejoin::Unwrap(text) -> new string   {library:7.1f} ms   {int(library_bytes)} output bytes")
    print(f"linejoin.unwrap(bytes)                    {from_bytes:7.1f} ms   {bytes_out} output bytes   {bytes_ratio:.2f} x the C++ call")
    print(f"linejoin.unwrap(str)                      {from_str:7.1f} ms   {str_out} output characters   {str_ratio:.2f} x the C++ call")
    print(f"C++ Unwrap into a reused sink (BM_Unwrap) {reused:7.1f} ms   {int(reused_bytes)} output bytes   (bytes: {from_bytes / reused:.2f} x)")

    print("== 8 Python threads over 8 texts against one thread over the same 8, bytes, 256 MiB in all (median of 3)")
    for size in (64 << 10, 128 << 10, 1 << 20, 8 << 20):
        texts = texts_of(data, size)
        rounds = max(1, (256 << 20) // sum(map(len, texts)))
        threads_seconds(texts, 8, 1)
        one = statistics.median(threads_seconds(texts, 1, rounds) for _ in range(3))
        eight = statistics.median(threads_seconds(texts, 8, rounds) for _ in range(3))
        megabytes = rounds * sum(map(len, texts)) / 1e6
        print(f"texts of {size >> 10:5} KiB: one thread {one:6.3f} s ({megabytes / one:6.0f} MB/s), "
              f"8 threads {eight:6.3f} s ({megabytes / eight:6.0f} MB/s): {one / eight:.1f} x")


if __name__ == "__main__":
    main()
