#!/usr/bin/env python3
"""Headless speed: game seconds per wall second of `zimble --headless` playing a whole Blitz
game with no input (the runner's process start and exit included). Prints each run and the
median.

    tools/headless-speed.py [--zimble build/release/desktop/zimble] [--runs 7]
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile
import time


def one_run(zimble, seed):
    with tempfile.TemporaryDirectory(prefix="zimble-speed.") as work:
        script = os.path.join(work, "script.txt")
        dump = os.path.join(work, "end.json")
        with open(script, "w") as f:
            # Blitz from the menu, then the whole minute and the summary untouched.
            f.write(f"frames 2\ntap 240 206\nwait 70\ndump {dump}\nquit\n")
        t0 = time.perf_counter()
        rc = subprocess.call([zimble, "--headless", "--writable", work, "--seed", str(seed),
                              "--script", script], cwd=work,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - t0
        with open(dump) as f:
            clock = float(json.load(f)["time"])
    return rc, wall, clock


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimble", default="build/release/desktop/zimble")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    zimble = os.path.abspath(args.zimble)
    speeds = []
    for seed in range(1, args.runs + 1):
        rc, wall, clock = one_run(zimble, seed)
        speed = clock / wall
        speeds.append(speed)
        print(f"run {seed}: rc={rc} wall={wall:.3f} s game={clock:.2f} s speed={speed:.0f}x")
    print(f"median speed: {statistics.median(speeds):.0f} game seconds per wall second")


if __name__ == "__main__":
    main()
