"""趋势 on the debug page: AI0..AI7 read every period into a plot, exported as CSV, against a
simulator whose analogue inputs are pinned and changed through its control FIFO."""

import csv
import datetime
import os
import re
import statistics
import time

from e2e import case, check, check_equal, choose_file, program_seconds, wait_for
from debug_cases import DEBUG, STATION_42

HEADER = ["time"] + [f"AI{k}" for k in range(8)]
FIRST = ["1.25", "2.5", "3.75", "5", "6.25", "7.5", "8.75", "10"]
SECOND = ["11", "-0.5", "0.125", "19.75", "4", "12.5", "0", "2.25"]


def pin(dev, values):
    for k, value in enumerate(values):
        dev.control(f"analog {k} {value}")


def status(trend):
    """The trend window's read status line ("最近读取 ...，已存 N 行", a give-up, 已暂停)."""
    lines = [t for t in trend.labels() if t.startswith(("最近读取", "已暂停", "正在读取")) or
             "下个周期再试" in t]
    return lines[0] if lines else ""


def rows_kept(trend):
    m = re.search(r"已存 (\d+) 行", status(trend))
    return int(m.group(1)) if m else 0


def wait_rows(trend, n, timeout):
    wait_for(f"{n} rows in the trend", lambda: rows_kept(trend) >= n, timeout)


def open_trend(v, win):
    win.press("趋势")
    return v.window("趋势")


def export(v, trend, path):
    trend.press("导出…")
    choose_file(v, "导出趋势", path)
    wait_for("the export to end", lambda: any(t.startswith("已导出") for t in trend.labels()), 10)
    with open(path, newline="") as f:
        return list(csv.reader(f))


@case
def debug_trend(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    pin(dev, FIRST)
    started = datetime.datetime.now()
    trend = open_trend(v, win)
    trend.set_text("周期", "0.5")
    wait_rows(trend, 6, 15)
    pin(dev, SECOND)
    n = rows_kept(trend)
    wait_rows(trend, n + 6, 15)

    # A hidden channel leaves the plot, not the rows.
    trend.toggle("AI3")
    wait_for("AI3 unchecked", lambda: not trend.find("AI3").checked, 3)

    trend.toggle("暂停")
    check(trend.find("暂停").checked, "暂停 not shown pressed")
    wait_for("the trend paused", lambda: status(trend).startswith("已暂停"), 5)
    paused = rows_kept(trend)
    mark = dev.log_mark()
    program_seconds(win)  # two periods of the program's own time
    check_equal(rows_kept(trend), paused, "rows kept while paused")
    check_equal(dev.heard_since(mark), [], "what the device heard while the trend was paused")
    check(not v.boxes(), "a box came up")

    rows = export(v, trend, os.path.join(s.dir, "trend.csv"))
    ended = datetime.datetime.now()
    check_equal(rows[0], HEADER, "the CSV header")
    body = rows[1:]
    check_equal(len(body), paused, "rows exported (the count the window showed)")
    times = [datetime.datetime.fromisoformat(r[0]) for r in body]
    for r in body:
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}", r[0]), f"time {r[0]!r}")
    for a, b in zip(times, times[1:]):
        check(a < b, f"times not increasing: {a} then {b}")
    check(started - datetime.timedelta(seconds=1) <= times[0] and
          times[-1] <= ended, f"times {times[0]} .. {times[-1]} outside the run "
          f"{started} .. {ended} (local time)")
    gaps = [(b - a).total_seconds() for a, b in zip(times, times[1:])]
    gap = statistics.median(gaps)
    print(f"{len(body)} rows, median interval {gap:.3f} s (period 0.5 s)")
    check(0.4 <= gap <= 0.8, f"median interval {gap:.3f} s with a period of 0.5 s")

    # The simulator's values: the first pinned set, then the second, nothing else between.
    values = [r[1:] for r in body]
    check(values[0] == FIRST, f"first row {values[0]}")
    check(values[-1] == SECOND, f"last row {values[-1]}")
    switched = values.index(SECOND)
    check(all(v_ == FIRST for v_ in values[:switched]) and
          all(v_ == SECOND for v_ in values[switched:]),
          f"rows other than the simulator's two sets: {values}")
    check(switched >= 6 and len(values) - switched >= 6, f"rows per set: {switched}, "
          f"{len(values) - switched}")


@case
def debug_trend_give_up(s):
    # A device that stops answering: the trend says so in its window, keeps trying every
    # period, and no message box comes up.
    dev, v, win = s.connected(STATION_42, DEBUG)
    pin(dev, FIRST)
    trend = open_trend(v, win)
    wait_rows(trend, 2, 10)
    dev.control("silent on")
    t0 = time.monotonic()
    wait_for("the give-up in the status line",
             lambda: "无法查询模拟量输入！" in status(trend), 12)
    print(f"give-up shown {time.monotonic() - t0:.2f} s after the device fell silent: "
          f"{status(trend)!r}")
    check("下个周期再试" in status(trend), f"status {status(trend)!r}")
    check(not v.boxes(), "a box came up for a give-up of the trend")
    # The page's own buttons come back between tries.
    wait_for("the debug page's buttons between tries",
             lambda: win.find("修改", "push button").enabled, 5, 0.005)
    n = rows_kept(trend)
    dev.control("silent off")
    wait_for("reads again", lambda: status(trend).startswith("最近读取"), 10)
    check(rows_kept(trend) > n, "no row after the device answered again")
    check(not v.boxes(), "a box came up")

    # A lost port with the trend open: one warning, the window stays disconnected, and the
    # trend waits (no box a period) until the port is back.
    dev.control("hangup")
    box = v.box("警告", 3)
    check(any("通信串口已断开" in t for t in box.labels()), f"the warning says {box.labels()}")
    v.dismiss("警告")
    wait_for("the window disconnected", lambda: win.name.endswith("（已断开）"), 3)
    program_seconds(win, 2)  # two periods of the program's own time
    check(not v.boxes(), f"a box came up with the trend open: {[b.name for b in v.boxes()]}")
    check(v.running(), "velqo ended after the port was lost with the trend open")

