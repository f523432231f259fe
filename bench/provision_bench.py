#!/usr/bin/env python3
"""Provisioning benchmark: 8 simulated devices on 8 ports, one of them silent, provisioned by
one velqo-cli run, against the same template on one healthy device, in the same run.

Prints both times and their ratio to the floor (goal: ratio <= FLOOR, 1.2 by default); exits 1
when the ratio is above it or a unit ends otherwise than expected.

    bench/provision_bench.py BIN_DIR [--floor 1.2]
"""
import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import time

TEMPLATE = {
    "format": "velqo-profile",
    "version": 1,
    "taken": {"mcu": "M12V21"},
    "comm": {"group": 4242, "channel2": {"port": 8100}},
    "server": {"heartbeat_interval": 90},
    "lan": {"mask": "255.255.0.0"},
}


def start_sims(bin_dir, folder, count, silent):
    sims, ports = [], []
    for i in range(count):
        link = os.path.join(folder, f"dev{i}")
        args = [os.path.join(bin_dir, "velqo-sim"), "--link", link]
        if i in silent:
            args.append("--silent")
        sims.append(subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL))
        ports.append(link)
    deadline = time.monotonic() + 10
    while not all(os.path.exists(p) for p in ports):
        if time.monotonic() > deadline:
            sys.exit("velqo-sim did not start")
        time.sleep(0.05)
    return sims, ports


def provision(bin_dir, folder, name, ports):
    units = os.path.join(folder, f"{name}.csv")
    with open(units, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["port", "comm.station", "lan.own_ip"])
        for i, p in enumerate(ports):
            w.writerow([p, 20 + i, f"10.1.0.{20 + i}"])
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"))
    t = time.monotonic()
    run = subprocess.run([os.path.join(bin_dir, "velqo-cli"), "provision",
                          os.path.join(folder, "template.json"), "--units", units, "--json"],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)
    elapsed = time.monotonic() - t
    return elapsed, run.returncode, json.loads(run.stdout)["units"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin_dir")
    ap.add_argument("--floor", type=float, default=1.2)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "template.json"), "w") as f:
            json.dump(TEMPLATE, f)
        sims, ports = start_sims(a.bin_dir, folder, 9, silent={8})
        try:
            one, one_code, one_units = provision(a.bin_dir, folder, "one", ports[:1])
            many, many_code, many_units = provision(a.bin_dir, folder, "eight", ports[1:])
        finally:
            for s in sims:
                s.terminate()
            for s in sims:
                s.wait()
    ok = (one_code == 0 and [u["ok"] for u in one_units] == [True]
          and many_code == 1 and [u["ok"] for u in many_units] == [True] * 7 + [False])
    ratio = many / one
    print(f"one healthy device: {one:.2f} s")
    print(f"8 devices, one silent: {many:.2f} s ({sum(u['ok'] for u in many_units)} ok, "
          f"{sum(not u['ok'] for u in many_units)} failed: {many_units[-1]['error']})")
    print(f"ratio {ratio:.3f} (floor {a.floor})")
    if not ok:
        print("unexpected unit results:", json.dumps(one_units + many_units, ensure_ascii=False))
        return 1
    return 0 if ratio <= a.floor else 1


if __name__ == "__main__":
    sys.exit(main())
