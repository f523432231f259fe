"""Faults on the line, for every parameter page's query and set, through the real program.

Each fault is switched on in the simulator (its control FIFO) just before 查询 or 设置, and
the outcome must be what the engine's rules give: a reply lost, damaged, short or wrong once
costs one resend and the exchange succeeds; a silent device gives up after five sends (query) or three (set)
with the error box, and never a success box.
"""

import os
import re
import time

from debug_cases import ANALOGUE, CLOCK, DEBUG, INPUTS, RELAYS, STATION_42, relays, wait_idle
from e2e import case, check, wait_for

PAGES = {"comm": "通讯参数", "server": "服务器参数", "io": "IO参数", "rtu": "RTU参数",
         "lan": "LAN网口参数"}

QUERY_FAILED = ("错误", "无法查询参数！")
SET_FAILED = ("错误", "设置参数失败！")


def run(v, win, dev, action, fault, fails, bounds, log):
    """Presses action with fault on; checks the outcome and that it came within bounds (s).
    log is the simulator's --log: a query of one block can end before the accessibility bus
    shows 查询 disabled, so the device's own log shows that it began."""
    if fault:
        dev.control(fault)
    before = len(sim_requests(log))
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
        # A query that succeeds says nothing: it has ended when 查询 is enabled again after
        # the device has seen a request.
        wait_for("the query to reach the device", lambda: len(sim_requests(log)) > before,
                 bounds[1] + 1)
        wait_for("the query to end", lambda: button.enabled, bounds[1] + 1)
        elapsed = time.monotonic() - t0
        check(not v.boxes(), f"{action} with {fault!r}: a box came up: "
              f"{[b.name for b in v.boxes()]}")
    check(bounds[0] <= elapsed <= bounds[1],
          f"{action} with {fault!r} ended after {elapsed:.2f} s, not within {bounds} s")
    print(f"  {action:2} {fault or 'no fault':10} ended after {elapsed:.2f} s")
    dev.control("clear")


# (fault, fails, query bounds, set bounds): one lost or damaged reply costs one 1.2 s resend.
# A reply is taken as soon as it is whole and the next request goes 100 ms after it: a query is
# 0.1-0.3 s without a fault, the communication page's eight writes 0.8 s; the upper bounds
# leave a busy machine about 0.8 s.
ROWS = [
    (None, False, (0.0, 1.1), (0.0, 1.8)),
    ("drop 1", False, (1.2, 2.6), (1.2, 3.2)),
    # A write reply is judged on its header: a damaged CRC costs a set nothing.
    ("badcrc 1", False, (1.2, 2.6), (0.0, 1.8)),
    ("split 40", False, (0.0, 1.1), (0.0, 1.8)),    # taken when its second half is there
    ("split 300", False, (0.3, 1.4), (0.3, 2.1)),   # so too 300 ms later: no resend
    ("short 1", False, (1.2, 2.6), (1.2, 3.2)),     # short with a good CRC: refused
    ("header 1", False, (1.2, 2.6), (1.2, 3.2)),    # wrong header with a good CRC
    ("silent on", True, (4.8, 6.2), (2.4, 3.6)),    # gives up 4.9 s (query), 2.5 s (set) in
    # The first reply comes 1.5 s late, after the resend, with the resend's reply behind it.
    # When the two arrive together they are refused as a read reply and the third send (2.4 s)
    # is answered; when the first is whole before the second comes (a slow device, a
    # sanitizer build) it is taken at 1.5 s. A write reply is judged on its header, so a set
    # takes them at 1.5 s. Either way the query ends after the resend, with no box.
    ("late 1", False, (1.4, 3.8), (1.4, 4.2)),
]


def fault_matrix(s, tab, action, rows):
    log = os.path.join(s.dir, "sim.log")
    dev, v, win = s.connected(None, tab, device_args=["--log", log])
    print(f"{tab}:")
    for fault, fails, query_bounds, set_bounds in rows:
        run(v, win, dev, action, fault, fails, query_bounds if action == "查询" else set_bounds,
            log)
    check(v.running(), "velqo ended")


# A case per page, action and third of the rows, so that each stays short.
def make_case(key, tab, action, suffix, rows):
    def fn(s):
        fault_matrix(s, tab, action, rows)
    fn.__name__ = f"faults_{key}_{suffix}"
    case(fn)


for _key, _tab in PAGES.items():
    for _action, _name in (("查询", "query"), ("设置", "set")):
        make_case(_key, _tab, _action, _name + "_1", ROWS[:4])
        make_case(_key, _tab, _action, _name + "_2", ROWS[4:7])
        make_case(_key, _tab, _action, _name + "_3", ROWS[7:])


def sim_requests(log):
    """The requests the simulator's --log recorded, as hex text, in order."""
    return [line.split("|")[0].split("RX", 1)[1].strip()
            for line in open(log, encoding="utf-8") if re.search(r"\bRX\b", line)]


@case
def write_replies_on_their_header(s):
    """A device that answers every write with no CRC, or with a wrong one, has its set
    accepted at the first send of each write, and the bytes are in its memory."""
    log = os.path.join(s.dir, "sim.log")
    dev, v, win = s.connected(None, "通讯参数", device_args=["--log", log])
    for fault, group in (("nocrc 20", "4321"), ("badcrc 20", "8765")):
        before = len(sim_requests(log))
        dev.control(fault)
        win.set_text("组号", group)
        win.press("设置")
        v.dismiss("设置完成", "设置参数完成！", 10)
        dev.expect_memory({(1, 0x000F): int(group).to_bytes(4, "big")})
        sent = sim_requests(log)[before:]
        print(f"  {fault}: {len(sent)} writes")
        # The page's eight writes (the default device dials a host name), none sent twice.
        check(len(sent) == 8 and len(set(sent)) == 8,
              f"set with {fault!r}: {len(sent)} requests, {len(set(sent))} distinct, not 8")
        dev.control("clear")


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
        run(v, win, dev, "设置", None, False, (0.1, 20), log)
        run(v, win, dev, "查询", None, False, (0.1, 20), log)
    requests = sim_requests(log)
    # Requests follow one another; the same request twice in a row is a resend.
    resends = sum(1 for a, b in zip(requests, requests[1:]) if a == b)
    print(f"{len(requests)} requests at 1200 baud, {resends} sent twice in a row")
    check(resends == 0, f"{resends} spurious resends at 1200 baud")


# The chain at 1200 baud takes most of a case: a page or three after it, so each stays short.
@case
def low_baud_comm(s):
    low_baud_pacing(s, ["通讯参数"])


@case
def low_baud_server(s):
    low_baud_pacing(s, ["服务器参数"])


@case
def low_baud_io_rtu_lan(s):
    low_baud_pacing(s, ["IO参数", "RTU参数", "LAN网口参数"])


# The debug page's Modbus requests: the button that sends each, and the give-up it ends in.
DEBUG_REQUESTS = [
    ("DO5 通", "无法控制继电器输出！"),
    (f"{RELAYS} 查询", "无法查询开关量输出！"),
    (f"{INPUTS} 查询", "无法查询开关量输入！"),
    (f"{ANALOGUE} 查询", "无法查询模拟量输入！"),
    (f"{CLOCK} 查询", "无法查询时间！"),
    ("修改", "无法设置时间！"),
]


def debug_request(v, win, dev, button, give_up, fault, note):
    """Presses button with fault on. A fault that lasts (another station answering, an
    exception) ends in the request's give-up after five sends, with note in it; a late reply
    succeeds without a box after the resend, at 1.5 s, whether the resend's reply comes behind
    it or in the same read: the device hears the request twice."""
    if button == "修改" and not win.find("系统时间").checked:
        win.toggle("系统时间")  # the PC's time in the edits: a time the device can be given
    dev.control(fault)
    heard = dev.requests()
    t0 = time.monotonic()
    win.press(button)
    if give_up:
        box = v.box("错误", 8)
        elapsed = time.monotonic() - t0
        text = " ".join(box.labels())
        check(give_up in text and note in text, f"{button} with {fault!r}: box says {text}")
        v.dismiss("错误")
        bounds = (4.8, 6.5)
    else:
        wait_for("the device to hear the request", lambda: dev.requests() > heard, 6)
        wait_idle(win, 6)
        elapsed = time.monotonic() - t0
        check(not v.boxes(), f"{button} with {fault!r}: a box came up: "
              f"{[b.name for b in v.boxes()]}")
        heard = dev.requests() - heard
        check(heard == 2, f"{button} with {fault!r}: the device heard it {heard} times, not 2")
        bounds = (1.4, 5.0)
    check(bounds[0] <= elapsed <= bounds[1],
          f"{button} with {fault!r} ended after {elapsed:.2f} s, not within {bounds} s")
    print(f"  {button:8} {fault:12} ended after {elapsed:.2f} s")
    dev.control("clear")


def debug_faults(s, fault, requests, note=""):
    dev, v, win = s.connected(STATION_42, DEBUG)
    for button, give_up in requests:
        debug_request(v, win, dev, button, give_up if fault != "late 1" else None, fault, note)
    if fault == "late 1" and any(b == "DO5 通" for b, _ in requests):
        check(relays(dev) & 0x20, "DO5 is not on after its late reply")
    check(v.running(), "velqo ended")


# Replies from station 7 to requests for station 42; exception code 02 on every request;
# late replies. Lasting faults take six seconds a request: three requests a case.
for _name, _fault, _note in (("station", "station 7", ""), ("exception", "exception 2", "(异常码 02)")):
    for _half, _requests in (("1", DEBUG_REQUESTS[:3]), ("2", DEBUG_REQUESTS[3:])):
        def _fn(s, fault=_fault, requests=_requests, note=_note):
            debug_faults(s, fault, requests, note)
        _fn.__name__ = f"faults_debug_{_name}_{_half}"
        case(_fn)


@case
def faults_debug_late(s):
    debug_faults(s, "late 1", DEBUG_REQUESTS)
