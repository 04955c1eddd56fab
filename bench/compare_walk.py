#!/usr/bin/env python3
"""Compares the whole-file walk of the marker reader (lyrics_bench, all tracks) with Debian's
midicsv and python3-mido on the same corpus, in one run, and prints the ratios.
Usage: compare_walk.py LYRICS_BENCH CORPUS_DIR
Times are CPU seconds (user + system) so that a busy machine does not skew the comparison."""
import json
import os
import pathlib
import resource
import subprocess
import sys
import time

MIDO_PYTHON = "/usr/bin/python3"  # Debian's interpreter sees python3-mido
MIDO_SCRIPT = "import mido, sys\nfor f in sys.argv[1:]:\n    mido.MidiFile(f)\n"


def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(run):
    cpu, wall = child_cpu(), time.perf_counter()
    run()
    return child_cpu() - cpu, time.perf_counter() - wall


def main():
    bench, corpus = sys.argv[1], pathlib.Path(sys.argv[2])
    files = sorted(str(p) for p in corpus.iterdir() if p.is_file())
    megabytes = sum(os.path.getsize(f) for f in files) / 1e6

    out = subprocess.run([bench, f"--corpus={corpus}", "--benchmark_filter=BM_MarkerReader",
                          "--benchmark_format=json", "--benchmark_min_time=2"],
                         check=True, capture_output=True, text=True).stdout
    ours = json.loads(out)["benchmarks"][0]["MB/s"]

    def midicsv():
        with open(os.devnull, "wb") as null:
            for f in files:
                subprocess.run(["midicsv", f], stdout=null, stderr=null, check=False)

    def mido():
        subprocess.run([MIDO_PYTHON, "-c", MIDO_SCRIPT, *files], check=True)

    results = {"midicsv": timed(midicsv), "mido": timed(mido)}
    print(f"corpus: {len(files)} files, {megabytes:.1f} MB")
    print(f"marker reader (all tracks): {ours:8.1f} MB/s")
    for name, (cpu, wall) in results.items():
        rate = megabytes / cpu
        print(f"{name:>8}: {rate:8.2f} MB/s (cpu {cpu:.2f} s, wall {wall:.2f} s)  "
              f"ratio {ours / rate:7.1f}x")


if __name__ == "__main__":
    main()
