"""Start-up time through the real program: 确定 in the port dialog to the 完成 box."""

import os
import re
import statistics
import subprocess
import time

from e2e import BIN, case, check, wait_for
from lan_cases import LAN_MEMORY

RUNS = 3


def start_bench(runs):
    """The benchmark's runs, in the background: both programs mostly wait on the protocol's
    timers, so they run side by side and the case stays short."""
    bench = os.path.join(BIN, "velqo-bench-startup")
    floor = float(subprocess.run([bench, "--floor"], check=True, capture_output=True,
                                 text=True).stdout)
    return floor, subprocess.Popen([bench, str(runs)], stdout=subprocess.PIPE, text=True)


def read_bench_ratio(proc):
    out = proc.communicate(timeout=120)[0]
    check(proc.returncode == 0, "velqo-bench-startup failed:\n" + out)
    m = re.search(r"median ([\d.]+) ms: ratio ([\d.]+)", out)
    check(m, "velqo-bench-startup printed no median:\n" + out)
    return float(m.group(2))


def one_start(s, dev):
    v = s.velqo("--port", dev.path)
    dialog = v.window("选择串口号")
    ok = dialog.find("确定", "push button")
    time.sleep(0.5)  # a user reads the dialog before pressing OK
    # A real click: the accessible Press action animates the click and adds 100 ms.
    ok.click()
    t0 = time.monotonic()  # the release is at the X server
    count = v.acc.childCount

    def done_box():
        n = v.acc.childCount  # one call a poll while nothing new is up
        nonlocal count
        if n == count:
            return None
        count = n
        return any(b.name == "完成" for b in v.boxes())

    wait_for("the 完成 box", done_box, 20, interval=0.002)
    ms = 1000 * (time.monotonic() - t0)
    v.dismiss("完成")
    v.stop()
    return ms


@case
def startup_timing(s):
    dev = s.device(LAN_MEMORY, args=["--pace"])
    floor, bench = start_bench(RUNS)
    times = [one_start(s, dev) for _ in range(RUNS)]
    bench_ratio = read_bench_ratio(bench)
    median = statistics.median(times)
    ratio = median / floor
    print("runs: " + ", ".join(f"{t:.1f} ms" for t in times))
    print(f"确定 to the 完成 box through the real program, median {median:.1f} ms: "
          f"ratio {ratio:.3f} to the protocol floor of {floor:.0f} ms (goal <= 1.03)")
    print(f"make bench (in-process), same floor: ratio {bench_ratio:.3f}; "
          f"difference {100 * abs(ratio - bench_ratio) / bench_ratio:.2f}% (goal <= 2%)")
    check(ratio <= 1.03, f"start-up ratio {ratio:.3f} above 1.03")
    check(abs(ratio - bench_ratio) / bench_ratio <= 0.02,
          f"the real program's ratio {ratio:.3f} and the benchmark's {bench_ratio:.3f} differ "
          "by more than 2%")
