#!/usr/bin/env python3
"""Network-link benchmark: velqo-cli dump of the same simulated device (velqo-sim --pace on a
pty, 115200 N-8-1) straight on its pty, through ser2net's raw TCP and through ser2net's RFC 2217,
all on 127.0.0.1, in one run. Each figure is the median of RUNS dumps, taken in turn (pty, tcp,
rfc2217, pty, ...) so that a busy machine weighs on all alike; the network ones are printed as
a ratio to the pty's, against the goal of 1.15. Exits 1 when a dump fails or a ratio is past the
goal. Not a timed test: run by make bench.

    bench/net_dump_bench.py BIN_DIR [--runs 5]
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

GOAL = 1.15


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    local = "0100007F:%04X" % port
    with open("/proc/net/tcp") as f:
        return any(line.split()[1] == local and line.split()[3] == "0A"
                   for line in f.readlines()[1:])


def dump(bin_dir, port):
    t0 = time.monotonic()
    run = subprocess.run([os.path.join(bin_dir, "velqo-cli"), "--port", port, "dump", "--json"],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise SystemExit(f"dump on {port} failed ({run.returncode}): {run.stderr.strip()}")
    return time.monotonic() - t0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bin_dir")
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    if not shutil.which("ser2net"):
        raise SystemExit("ser2net is not installed (scripts/install-deps installs it)")
    folder = tempfile.mkdtemp(prefix="velqo-net-bench-")
    link = os.path.join(folder, "dev.tty")
    sim = subprocess.Popen([os.path.join(a.bin_dir, "velqo-sim"), "--link", link, "--pace"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    servers = []
    try:
        if not sim.stdout.readline().strip():
            raise SystemExit("velqo-sim did not start")
        ports = {}
        for kind, accepter in (("tcp", "tcp"), ("rfc2217", "telnet(rfc2217),tcp")):
            port = free_port()
            config = os.path.join(folder, f"{kind}.yaml")
            with open(config, "w") as f:
                f.write("%YAML 1.1\n---\nconnection: &device\n"
                        f"  accepter: {accepter},127.0.0.1,{port}\n"
                        f"  connector: serialdev,{os.path.realpath(link)},115200n81,local\n")
            servers.append(subprocess.Popen(["ser2net", "-n", "-c", config, "-P",
                                             os.path.join(folder, f"{kind}.pid")],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            end = time.monotonic() + 5
            while not listening(port):
                if time.monotonic() > end:
                    raise SystemExit(f"ser2net did not listen on 127.0.0.1:{port}")
                time.sleep(0.01)
            ports[kind] = f"{kind}://127.0.0.1:{port}"
        ports["pty"] = link
        times = {k: [] for k in ("pty", "tcp", "rfc2217")}
        for _ in range(a.runs):
            for kind in times:
                times[kind].append(dump(a.bin_dir, ports[kind]))
        median = {k: statistics.median(v) for k, v in times.items()}
        print(f"dump on the pty: {median['pty']:.2f} s (median of {a.runs}, device paced at "
              f"115200 N-8-1)")
        failed = False
        for kind in ("tcp", "rfc2217"):
            ratio = median[kind] / median["pty"]
            failed |= ratio > GOAL
            print(f"dump through {kind}:// (ser2net): {median[kind]:.2f} s, ratio to the pty "
                  f"{ratio:.3f} (goal <= {GOAL})")
        return 1 if failed else 0
    finally:
        for s in servers:
            s.terminate()
            s.wait(5)
        sim.terminate()
        sim.wait(5)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
