"""Faults on the line, for every parameter page's query and set, through the real program.

Each fault is switched on in the simulator (its control FIFO) just before 查询 or 设置, and
the outcome must be what the engine's rules give: a reply lost, damaged, short or wrong once
costs one resend and the exchange succeeds; a silent device gives up after five sends (query) or three (set)
with the error box, and never a success box.
"""

import os
import re
import time

from e2e import case, check, wait_for

PAGES = {"comm": "通讯参数", "server": "服务器参数", "io": "IO参数", "rtu": "RTU参数",
         "lan": "LAN网口参数"}

QUERY_FAILED = ("错误", "无法查询参数！")
SET_FAILED = ("错误", "设置参数失败！")


def run(v, win, dev, action, fault, fails, bounds):
    """Presses action with fault on; checks the outcome and that it came within bounds (s)."""
    if fault:
        dev.control(fault)
    t0 = time.monotonic()
    win.press(action)
    button = win.find(action, "push button")
    if fails:
        title, text = QUERY_FAILED if action == "查询" else SET_FAILED
        box = v.box(title, bounds[1] + 1)
        elapsed = time.monotonic() - t0
        check(text in box.labels(), f"{action} with {fault!r}: box says {box.labels()}")
        v.dismiss(title)
    elif action == "设置":
        box = v.box("设置完成", bounds[1] + 1)
        elapsed = time.monotonic() - t0
        v.dismiss("设置完成", "设置参数完成！")
    else:
        # A query that succeeds says nothing: it has ended when 查询 is enabled again.
        wait_for("the query to end", lambda: not button.enabled, 1)
        wait_for("the query to end", lambda: button.enabled, bounds[1] + 1)
        elapsed = time.monotonic() - t0
        check(not v.boxes(), f"{action} with {fault!r}: a box came up: "
              f"{[b.name for b in v.boxes()]}")
    check(bounds[0] <= elapsed <= bounds[1],
          f"{action} with {fault!r} ended after {elapsed:.2f} s, not within {bounds} s")
    print(f"  {action:2} {fault or 'no fault':10} ended after {elapsed:.2f} s")
    dev.control("clear")


# (fault, fails, query bounds, set bounds): one lost or damaged reply costs one 1.2 s resend.
ROWS = [
    (None, False, (0.1, 2.5), (0.1, 3.0)),
    ("drop 1", False, (1.2, 4.0), (1.2, 4.5)),
    ("badcrc 1", False, (1.2, 4.0), (1.2, 4.5)),
    ("split 40", False, (0.1, 2.5), (0.1, 3.0)),    # below the 100 ms gap: one reply
    ("split 300", False, (1.2, 4.5), (1.2, 4.5)),   # past the gap: a resend
    ("short 1", False, (1.2, 4.0), (1.2, 4.5)),     # short with a good CRC: refused
    ("header 1", False, (1.2, 4.0), (1.2, 4.5)),    # wrong header with a good CRC
    ("silent on", True, (4.9, 6.5), (2.3, 3.5)),
]


def fault_matrix(s, tab, action, rows):
    dev, v, win = s.connected(None, tab)
    print(f"{tab}:")
    for fault, fails, query_bounds, set_bounds in rows:
        run(v, win, dev, action, fault, fails, query_bounds if action == "查询" else set_bounds)
    check(v.running(), "velqo ended")


# A case per page, action and half of the rows, so that each stays short.
def make_case(key, tab, action, suffix, rows):
    def fn(s):
        fault_matrix(s, tab, action, rows)
    fn.__name__ = f"faults_{key}_{suffix}"
    case(fn)


for _key, _tab in PAGES.items():
    for _action, _name in (("查询", "query"), ("设置", "set")):
        make_case(_key, _tab, _action, _name + "_1", ROWS[:4])
        make_case(_key, _tab, _action, _name + "_2", ROWS[4:])


def low_baud_pacing(s, tabs):
    """1200 baud with the device pacing its bytes at line speed: the start-up chain and the
    pages' sets and queries succeed, and no request is ever sent twice."""
    log = os.path.join(s.dir, "sim.log")
    dev = s.device(args=["--pace", "--log", log])
    v = s.velqo("--port", dev.path)
    dialog = v.window("选择串口号")
    dialog.pick("波特率", "1200")
    dialog.press("确定")
    win = v.main_window(30)
    v.dismiss("完成", "已完成查询", 90)
    for tab in tabs:
        win.select_tab(tab)
        run(v, win, dev, "设置", None, False, (0.1, 20))
        run(v, win, dev, "查询", None, False, (0.1, 20))
    requests = [line.split("|")[0].split("RX", 1)[1].strip()
                for line in open(log, encoding="utf-8") if re.search(r"\bRX\b", line)]
    # Requests follow one another; the same request twice in a row is a resend.
    resends = sum(1 for a, b in zip(requests, requests[1:]) if a == b)
    print(f"{len(requests)} requests at 1200 baud, {resends} sent twice in a row")
    check(resends == 0, f"{resends} spurious resends at 1200 baud")


@case
def low_baud_comm_server(s):
    low_baud_pacing(s, ["通讯参数", "服务器参数"])


@case
def low_baud_io_rtu_lan(s):
    low_baud_pacing(s, ["IO参数", "RTU参数", "LAN网口参数"])
