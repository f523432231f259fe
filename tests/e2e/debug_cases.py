"""The debug page (tab "调试功能"): relays, inputs, analogue values and the clock over Modbus,
against a simulator whose live values are set through its control FIFO."""

import datetime
import time

import pyatspi

from e2e import (DEBUG, INPUTS, Failure, case, check, check_equal, check_heard_only, keys,
                 press_and_settle, program_seconds, type_text, wait_for, _walk)

RELAYS = "开关量输出"
ANALOGUE = "模拟量输入（电流档单位为mA，电压档单位为V）"
CLOCK = "时钟"
CLOCK_EDITS = ("年", "月", "日", "时", "分", "秒")
NO_STATION = "缺少站点号，请先在通讯参数页查询站点号！"
BAD_TIME = "请输入有效的日期和时间，年份为2000～2255！"

STATION_42 = {(1, 0x0008): bytes([0x00, 0x2A])}


def input_icon(n):
    # IN0..IN7 also name analogue edits: those icons lead with their group's title.
    return f"{INPUTS} IN{n}" if n < 8 else f"IN{n}"


def state(win, name):
    """The state an icon reads out: "通", "断" or "未知"."""
    return win.find(name, "image").description


def wait_state(win, name, expected, timeout=5.0):
    wait_for(f"{name!r} to read {expected!r}", lambda: state(win, name) == expected, timeout)


def relays(dev):
    """The simulator's coils, bit k = DOk."""
    return int(dev.control("relays").split()[-1], 16)


def wait_relays(dev, expected, timeout=5.0):
    wait_for(f"the device's relays to be {expected:02x}", lambda: relays(dev) == expected, timeout)


def device_clock(dev):
    return datetime.datetime.fromisoformat(dev.control("clock").split()[-1])


def read_only(node):
    return node.states().contains(pyatspi.STATE_READ_ONLY)


def clock_texts(win):
    return [win.find(name).text for name in CLOCK_EDITS]


PAGE_BUTTONS = [f"DO{k} {s}" for k in range(8) for s in ("通", "断")] + \
    [f"{g} 查询" for g in (RELAYS, INPUTS, ANALOGUE, CLOCK)] + ["修改", "Modbus请求 发送"]


def page_buttons(win):
    """Whether each of the page's buttons is enabled, read in one walk of the tree."""
    found = {n.name: n.getState().contains(pyatspi.STATE_ENABLED) for n in _walk(win.acc)
             if n.getRoleName() == "push button" and n.name in PAGE_BUTTONS}
    check_equal(sorted(found), sorted(PAGE_BUTTONS), "the page's buttons")
    return found


def wait_idle(win, timeout=10.0):
    """The page's buttons are enabled. Only after something showed that the exchange started
    (the device's state, a changed icon): right after a press the buttons may not have gone
    yet, and an idle page then says nothing about the exchange."""
    wait_for("the page's buttons to come back", lambda: win.find("修改", "push button").enabled,
             timeout)


def wait_device_clock(dev, expected, what, timeout=5.0):
    """Waits until the device's clock is within 3 s of expected (a callable gives it anew)."""
    last = []

    def near():
        last[:] = [device_clock(dev)]
        return abs((last[0] - expected()).total_seconds()) < 3
    try:
        wait_for(what, near, timeout)
    except Failure:
        raise Failure(f"{what}: the device's clock reads {last[0] if last else 'nothing'}")


@case
def debug_relays(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    check_equal(win.find("站点号").text, "42", "the station edit")
    for k in range(8):
        check_equal(state(win, f"DO{k}(Q{k})"), "未知", f"DO{k} before anything was read")
    win.press("DO3 通")
    wait_state(win, "DO3(Q3)", "通", 1.0)  # shown at once, before the reply
    wait_relays(dev, 0x08)
    wait_idle(win)
    win.press("DO6 通")
    wait_relays(dev, 0x48)
    wait_idle(win)
    win.press("DO3 断")
    wait_state(win, "DO3(Q3)", "断", 1.0)
    wait_relays(dev, 0x40)
    wait_idle(win)
    check_equal(state(win, "DO6(Q6)"), "通", "DO6 after its 通")

    dev.control("relays 05")
    win.press(f"{RELAYS} 查询")
    wait_state(win, "DO0(Q0)", "通")
    for k in range(8):
        check_equal(state(win, f"DO{k}(Q{k})"), "通" if k in (0, 2) else "断", f"DO{k}")
    check(not v.boxes(), "a box came up")


@case
def debug_inputs_and_analogue(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    dev.control("inputs 8001")
    win.press(f"{INPUTS} 查询")
    wait_state(win, input_icon(15), "通")
    for n in range(16):
        check_equal(state(win, input_icon(n)), "通" if n in (0, 15) else "断", f"IN{n}")
    wait_idle(win)
    dev.control("inputs 0002")
    win.press(f"{INPUTS} 查询")
    wait_state(win, input_icon(1), "通")
    check_equal(state(win, input_icon(15)), "断", "IN15 after the second read")

    values = {0: "1", 3: "12.5", 5: "-0.25", 7: "19.996"}
    for k, value in values.items():
        dev.control(f"analog {k} {value}")
    win.press(f"{ANALOGUE} 查询")
    wait_for("the analogue values",
             lambda: win.find(f"{ANALOGUE} IN0").text == "1.00", 5)
    for k, shown in {0: "1.00", 3: "12.50", 5: "-0.25", 7: "20.00"}.items():
        check_equal(win.find(f"{ANALOGUE} IN{k}").text, shown, f"analogue IN{k}")
    check(not v.boxes(), "a box came up")


@case
def debug_clock(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    # A minute before the hour turns: the query below reads it well within that minute, even
    # on a loaded machine.
    dev.control("clock 2024-12-31T23:58:55")
    # The PC clock in the edits, read-only while it runs.
    win.toggle("系统时间")
    year = str(datetime.datetime.now().year)
    wait_for("the PC clock in the edits", lambda: win.find("年").text == year, 3)
    check(read_only(win.find("秒")), "the clock edits stay editable under 系统时间")
    # The clock query clears 系统时间 first; the device's time then stays.
    win.press(f"{CLOCK} 查询")
    wait_for("the device's time", lambda: clock_texts(win)[:4] == ["2024", "12", "31", "23"], 5)
    check(not win.find("系统时间").checked, "系统时间 still checked after the clock query")
    # The next exchange goes out at least 100 ms after the clock's reply (the gap between
    # exchanges), a period of the PC clock's timer: had the timer gone on, the edits would
    # show the PC's time by the end of that read.
    press_and_settle(win, dev, f"{INPUTS} 查询")
    check_equal(clock_texts(win)[:4], ["2024", "12", "31", "23"], "the edits after the next read")
    check(not read_only(win.find("秒")), "the clock edits are read-only after the clock query")

    # A typed time lands in the device's clock.
    for name, text in zip(CLOCK_EDITS, ("2031", "07", "15", "12", "34", "56")):
        win.set_text(name, text)
    win.press("修改")
    wait_device_clock(dev, lambda: datetime.datetime(2031, 7, 15, 12, 34, 56),
                      "the typed time in the device after 修改")
    wait_idle(win)

    # A year typed as 24 would go out as 2072: refused before anything is sent.
    win.set_text("年", "24")
    win.press("修改")
    v.dismiss("警告", BAD_TIME)
    check(device_clock(dev).year == 2031, "the device's clock changed after a refused time")

    # 系统时间 and 修改: the PC's time goes to the device.
    win.toggle("系统时间")
    wait_for("the PC clock in the edits", lambda: win.find("年").text == year, 3)
    win.press("修改")
    wait_device_clock(dev, datetime.datetime.now, "the PC's time in the device after 修改")
    wait_idle(win)
    check(not v.boxes(), "a box came up")


@case
def debug_give_ups(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    dev.control("silent on")
    t0 = time.monotonic()
    win.press("DO5 通")
    wait_state(win, "DO5(Q5)", "通", 1.0)
    box = v.box("错误", 10)
    elapsed = time.monotonic() - t0
    print(f"无法控制继电器输出！ {elapsed:.2f} s after 通")
    check(4.8 < elapsed < 6.5, f"the give-up came {elapsed:.2f} s after 通")
    v.dismiss("错误", "无法控制继电器输出！")
    wait_state(win, "DO5(Q5)", "未知", 1.0)
    check_equal(relays(dev), 0, "the silent device's relays")

    # A refusing device: the message names the exception code.
    dev.control("silent off")
    dev.control("exception 2")
    win.press(f"{INPUTS} 查询")
    v.dismiss("错误", "无法查询开关量输入！ (异常码 02)", 10)
    check_equal(state(win, input_icon(0)), "未知", "IN0 after the refused read")
    dev.control("clear")
    win.press(f"{ANALOGUE} 查询")
    wait_for("the analogue values", lambda: win.find(f"{ANALOGUE} IN0").text not in ("", "0.0"), 5)


@case
def debug_no_station(s):
    # Station number 0: the broadcast address, which the page never sends to.
    dev, v, win = s.connected({(1, 0x0008): bytes([0x00, 0x00])}, DEBUG)
    check_equal(win.find("站点号").text, "0", "the station edit (the communication page shows 0)")
    mark = dev.log_mark()
    win.press("DO0 通")
    v.dismiss("警告", NO_STATION)
    check_equal(state(win, "DO0(Q0)"), "未知", "DO0 after the refused 通")
    # The communication page's query after it is all the device hears.
    win.select_tab("通讯参数")
    press_and_settle(win, dev, "查询")
    check_heard_only(dev, mark, "read ", "通 without a station")
    check_equal(relays(dev), 0, "the device's relays")


@case
def debug_locked_during_startup_chain(s):
    # Replies 950 ms late keep each query of the start-up chain running for over a second.
    dev = s.device(STATION_42, ["--delay", "950"])
    v = s.velqo("--port", dev.path)
    v.window("选择串口号").press("确定")
    win = v.main_window(30)
    win.select_tab(DEBUG)
    states = page_buttons(win)
    check(not v.boxes(), "the start-up chain ended before the buttons were read")
    enabled = [name for name, on in states.items() if on]
    check(not enabled, f"buttons enabled while the start-up chain runs: {enabled}")
    v.dismiss("完成", "已完成查询", 30)
    wait_for("the page's buttons after the chain", lambda: all(page_buttons(win).values()), 3)
    # Set and Query do nothing on this tab: they are disabled while it shows.
    for name in ("设置", "查询"):
        check(not win.find(name, "push button").enabled, f"{name} enabled on the debug tab")
    check(all(page_buttons(win).values()), "a page button disabled after the chain")


def hidden_edit(win, name):
    """The edit name on the debug page while another tab shows (the server page has a 站点号
    of its own): the one nearest to the page's "DO0 通" button."""
    button = next((n for n in _walk(win.acc, only_showing=False)
                   if n.name == "DO0 通" and n.getRoleName() == "push button"), None)
    page = button
    while page is not None:
        for n in _walk(page, only_showing=False):
            if n.name == name and n.getRoleName() == "text" and \
                    not n.getState().contains(pyatspi.STATE_SHOWING):
                return n
        page = page.parent
    raise Failure(f"no hidden edit named {name!r} on the debug page")


def edit_text(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


@case
def debug_station_follows_comm_page(s):
    # Needs the communication page: its 站点号 edit is copied here within 100 ms.
    dev, v, win = s.connected(STATION_42, "通讯参数")
    station = hidden_edit(win, "站点号")
    check_equal(edit_text(station), "42", "the debug page's station after the start-up chain")
    win.set_text("站点号", "23")
    t0 = time.monotonic()
    wait_for("the debug page's station", lambda: edit_text(station) == "23", 1.0, 0.005)
    elapsed = time.monotonic() - t0
    print(f"station on the debug page {1000 * elapsed:.0f} ms after the edit")
    check(elapsed < 0.2, f"the station took {1000 * elapsed:.0f} ms to reach the debug page")
    win.select_tab(DEBUG)
    check_equal(win.find("站点号").text, "23", "the station edit on the debug page")


MODBUS = "Modbus请求"


def call_rows(win):
    """The Modbus request's result table: (address, decimal, hex) a row."""
    t = win.find(f"{MODBUS} 结果", "table").acc.queryTable()
    return [tuple(t.getAccessibleAt(r, c).name for c in range(3)) for r in range(t.nRows)]


def wait_call_rows(win, expected, timeout=5.0):
    last = []

    def same():
        last[:] = [call_rows(win)]
        return last[0] == expected
    try:
        wait_for("the Modbus request's result", same, timeout)
    except Failure:
        raise Failure(f"the result table holds {last[0] if last else None}, not {expected}")


@case
def debug_modbus_request(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    # 0F: four coils from 0; the device's relays take them, the table shows what was sent.
    win.pick(f"{MODBUS} 功能码", "0F 写多个线圈")
    check(read_only(win.find(f"{MODBUS} 数量")), "the count edit is editable for a write")
    win.set_text(f"{MODBUS} 地址", "0")
    win.set_text(f"{MODBUS} 写入值", "1 0 1 1")
    win.press(f"{MODBUS} 发送")
    wait_relays(dev, 0x0D)
    wait_call_rows(win, [("0x0000 (0)", "1", "0x1"), ("0x0001 (1)", "0", "0x0"),
                         ("0x0002 (2)", "1", "0x1"), ("0x0003 (3)", "1", "0x1")])
    wait_idle(win)

    # 03: the clock registers, as the device holds them (year - 2000 and month in the first).
    dev.control("clock 2024-12-31T23:58:55")
    win.pick(f"{MODBUS} 功能码", "03 读保持寄存器")
    check(read_only(win.find(f"{MODBUS} 写入值")), "the values edit is editable for a read")
    win.set_text(f"{MODBUS} 地址", "0x2710")
    win.set_text(f"{MODBUS} 数量", "2")
    win.press(f"{MODBUS} 发送")
    wait_call_rows(win, [("0x2710 (10000)", "6156", "0x180C"), ("0x2711 (10001)", "7959", "0x1F17")])
    wait_idle(win)

    # Past the protocol's 125 registers: refused with the limit named, nothing sent.
    mark = dev.log_mark()
    win.set_text(f"{MODBUS} 数量", "126")
    win.press(f"{MODBUS} 发送")
    box = v.box("警告")
    said = " ".join(box.labels())
    check("数量：应为1～125（协议一次最多读125个寄存器），而不是“126”" in said, f"the warning says {said!r}")
    box.press("确定")
    wait_for("the warning to go", lambda: not v.boxes(), 3)
    # Two registers again: that read is all the device hears.
    win.set_text(f"{MODBUS} 数量", "2")
    press_and_settle(win, dev, f"{MODBUS} 发送")
    check_heard_only(dev, mark, "modbus 03 0x2710 x2", "the refused count")

    # The device answers no single-coil write: its refusal is named by its code.
    win.pick(f"{MODBUS} 功能码", "05 写单线圈")
    win.set_text(f"{MODBUS} 写入值", "1")
    win.press(f"{MODBUS} 发送")
    v.dismiss("错误", "设备拒绝了Modbus请求：异常码 01 非法功能", 10)
    check_equal(call_rows(win), [], "the result table after the refusal")
    check_equal(relays(dev), 0x0D, "the relays after the refused write")


@case
def debug_auto_refresh(s):
    dev, v, win = s.connected(STATION_42, DEBUG)
    dev.control("relays 05")
    dev.control("inputs 8001")
    dev.control("analog 0 1.5")
    dev.control("clock 2024-12-31T23:58:55")
    interval = win.find("自动刷新 间隔")
    interval.focus()
    keys("ctrl+a", "BackSpace")
    type_text("0.5")
    keys("Tab")
    wait_for("the interval 0.5 s", lambda: interval.text.startswith("0.5"), 3)
    before = dev.requests()
    t0 = time.monotonic()
    win.toggle("自动刷新")
    # Relays, inputs, analogue values, clock: one read each half second, each shown as it comes.
    wait_state(win, "DO0(Q0)", "通", 5)
    wait_state(win, input_icon(15), "通", 5)
    wait_for("the analogue values", lambda: win.find(f"{ANALOGUE} IN0").text == "1.50", 5)
    wait_for("the device's time", lambda: clock_texts(win)[:4] == ["2024", "12", "31", "23"], 5)
    elapsed = time.monotonic() - t0
    print(f"four reads shown {elapsed:.2f} s after 自动刷新")
    check(elapsed >= 1.4, f"four reads 0.5 s apart took only {elapsed:.2f} s")
    # It goes round again: a change on the device shows without a press.
    dev.control("relays 02")
    wait_state(win, "DO1(Q1)", "通", 5)
    check(dev.requests() - before >= 5, "fewer than five reads in the refresh")
    # Relays switched while the refresh reads: the buttons stay enabled, and a press that comes
    # during a read goes out after it. Each press must reach the device, whenever it falls.
    for on in (True, False, True, False):
        button = "DO6 通" if on else "DO6 断"
        check(win.find(button, "push button").enabled, f"{button} disabled during the refresh")
        win.press(button)
        wait_for(f"DO6 {'on' if on else 'off'} on the device",
                 lambda: bool(relays(dev) & 0x40) == on, 5)
    check(win.find("自动刷新").checked, "自动刷新 ended after the buttons pressed during it")
    # A give-up stops it, and its message says why.
    dev.control("silent on")
    box = v.box("错误", 15)
    said = box.labels()
    check(any(t.startswith("无法查询") for t in said), f"the give-up says {said}")
    box.press("确定")
    check(not win.find("自动刷新").checked, "自动刷新 still on after the give-up")
    dev.control("silent off")
    mark = dev.log_mark()
    program_seconds(win)  # two refresh periods of the program's own time
    check_equal(dev.heard_since(mark), [], "what the device heard after the refresh stopped")
