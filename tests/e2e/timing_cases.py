"""Start-up time through the real program: 确定 in the port dialog to the 完成 box, with the
default timing (each reply taken when whole) and with --spec-timing (the fixed timers); and
one set per page with the fixed timers."""

import os
import re
import statistics
import subprocess
import time

from e2e import BIN, case, check, wait_for
from fault_cases import PAGES, sim_requests
from lan_cases import LAN_MEMORY

RUNS = 3
# The benchmark's simulated device: paced at line speed, 5 ms before every reply.
DEVICE_ARGS = ["--pace", "--delay", "5"]


def start_bench(runs, timing):
    """The benchmark's runs of one timing, in the background: both programs mostly wait on the
    protocol, so they run side by side and the case stays short."""
    bench = os.path.join(BIN, "velqo-bench-startup")
    floor = float(subprocess.run([bench, "--floor", timing], check=True, capture_output=True,
                                 text=True).stdout)
    return floor, subprocess.Popen([bench, str(runs), timing], stdout=subprocess.PIPE, text=True)


def read_bench_ratio(proc):
    out = proc.communicate(timeout=120)[0]
    check(proc.returncode == 0, "velqo-bench-startup failed:\n" + out)
    m = re.search(r"median ([\d.]+) ms: ratio ([\d.]+)", out)
    check(m, "velqo-bench-startup printed no median:\n" + out)
    return float(m.group(2))


def one_start(s, dev, args):
    v = s.velqo("--port", dev.path, *args)
    dialog = v.window("选择串口号")
    ok = dialog.find("确定", "push button")
    # A user reads the dialog before pressing OK: the pause is the scenario measured, not a
    # wait for an event (the figure is the span from the click on).
    time.sleep(0.5)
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


def startup_timing_of(s, timing, args, goal, tolerance):
    """The real program's median start-up against the floor of its timing, and against the
    benchmark's in-process figure of the same timing."""
    dev = s.device(LAN_MEMORY, args=DEVICE_ARGS)
    floor, bench = start_bench(RUNS, timing)
    times = [one_start(s, dev, args) for _ in range(RUNS)]
    bench_ratio = read_bench_ratio(bench)
    median = statistics.median(times)
    ratio = median / floor
    print("runs: " + ", ".join(f"{t:.1f} ms" for t in times))
    print(f"确定 to the 完成 box through the real program ({timing}), median {median:.1f} ms: "
          f"ratio {ratio:.3f} to the floor of {floor:.0f} ms (goal <= {goal})")
    print(f"make bench (in-process), same floor: ratio {bench_ratio:.3f}; "
          f"difference {100 * abs(ratio - bench_ratio) / bench_ratio:.2f}% "
          f"(goal <= {100 * tolerance:.0f}%)")
    check(ratio <= goal, f"start-up ratio {ratio:.3f} above {goal}")
    check(abs(ratio - bench_ratio) / bench_ratio <= tolerance,
          f"the real program's ratio {ratio:.3f} and the benchmark's {bench_ratio:.3f} differ "
          f"by more than {100 * tolerance:.0f}%")


@case
def startup_timing(s):
    # About 1.3 s: 5% is 65 ms, room for the accessibility bus to see the box late.
    startup_timing_of(s, "--fast", [], 1.15, 0.05)


@case
def startup_timing_fixed(s):
    startup_timing_of(s, "--spec-timing", ["--spec-timing"], 1.03, 0.02)


@case
def set_per_page_fixed_timers(s):
    """With --spec-timing, every parameter page's set succeeds and each of its writes takes
    the fixed 300 ms at least (100 ms start delay, the 100 ms poll, the 100 ms quiet look)."""
    log = os.path.join(s.dir, "sim.log")
    dev = s.device(args=["--log", log])
    v = s.velqo("--port", dev.path, "--spec-timing")
    win = v.connect(30)
    for tab in PAGES.values():
        win.select_tab(tab)
        before = len(sim_requests(log))
        t0 = time.monotonic()
        win.press("设置")
        v.dismiss("设置完成", "设置参数完成！", 15)
        elapsed = time.monotonic() - t0
        writes = len(sim_requests(log)) - before
        print(f"  {tab}: {writes} writes in {elapsed:.2f} s")
        check(writes > 0, f"{tab}: no write reached the device")
        check(elapsed >= 0.3 * writes - 0.05,
              f"{tab}: {writes} writes in {elapsed:.2f} s, faster than the fixed timers allow")
