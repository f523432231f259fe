#!/usr/bin/env python3
"""Line-detection benchmark: velqo-cli detect against velqo-sim --line-match --pace.

Two figures, each the median of RUNS runs, as a ratio to its goal:
  - the time to find a device at 9600 O-8-2 (goal 8 s), the 14th of the scan, after 115200
    M-8-1 and M-8-2 and 9600 M-8-1. A pty carries the speed, the stop bits and of the parity
    PARODD and CMSPAR the tool sets, so the simulator tells odd from mark and from none/even;
  - a full scan of a silent device, all 72 settings (goal 30 s).
Prints the figures; exits 1 when a run ends otherwise than expected or a median is past its
goal. Not a timed test: run by make bench.

    bench/detect_bench.py BIN_DIR [--runs 3]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

GOALS = {"found": 8.0, "silent": 30.0}


def sim(bin_dir, folder, name, args):
    link = os.path.join(folder, name)
    proc = subprocess.Popen([os.path.join(bin_dir, "velqo-sim"), "--link", link] + args,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if not proc.stdout.readline().strip():
        raise SystemExit("velqo-sim did not start")
    return proc, link


def detect(bin_dir, port):
    t0 = time.monotonic()
    run = subprocess.run([os.path.join(bin_dir, "velqo-cli"), "--port", port, "detect", "--json"],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    return time.monotonic() - t0, run.returncode, json.loads(run.stdout or "{}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bin_dir")
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        proc_found, link_found = sim(a.bin_dir, folder, "found",
                                     ["--line-match", "--pace", "--line", "9600,O,8,2"])
        proc_silent, link_silent = sim(a.bin_dir, folder, "silent", ["--silent"])
        try:
            times = {"found": [], "silent": []}
            for _ in range(a.runs):
                t, rc, doc = detect(a.bin_dir, link_found)
                if rc != 0 or doc.get("line") != "9600,O,8,2" or doc.get("tried") != 14:
                    print(f"found: exit {rc}, {doc}")
                    ok = False
                times["found"].append(t)
                t, rc, doc = detect(a.bin_dir, link_silent)
                if rc != 5:
                    print(f"silent: exit {rc}, {doc}")
                    ok = False
                times["silent"].append(t)
        finally:
            for proc in (proc_found, proc_silent):
                proc.terminate()
                proc.wait(5)
    for key, what in (("found", "9600 O-8-2 found"),
                      ("silent", "silent device given up, 72 settings")):
        median = statistics.median(times[key])
        runs = ", ".join(f"{t:.2f}" for t in times[key])
        print(f"{what}: median {median:.2f} s ({runs}), goal {GOALS[key]:.0f} s, "
              f"ratio {median / GOALS[key]:.3f}")
        ok = ok and median <= GOALS[key]
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
