"""通信监视 and the status bar, through the real program against the simulator."""

import json
import os
import re
import time

import Xlib.display
from Xlib import X

from e2e import Failure, Node, case, choose_file, check, check_equal, wait_for

COMM = "通讯参数"
# The communication page's first read: area 01, offset 0x0006, 19 bytes.
COMM_READ_HEX = "4F 3F 2F 1F 5F 6F FF FE 01 02 06 00 13 00"
COMM_READ = "区01 读 偏移0x0006 长度19"
COMM_REPLY = "区01 读应答 偏移0x0006 长度19"
COLUMNS = ("时间", "Δt（毫秒）", "方向", "类型", "内容", "解读", "结果")


def open_monitor(v, win):
    win.press("通信监视")
    mon = v.window("通信监视")
    return mon, mon.find("通信记录", "table")


def rows(table, start=0):
    """The table's rows from start on, each a dict by column title."""
    t = table.acc.queryTable()
    out = []
    for r in range(start, t.nRows):
        out.append({c: t.getAccessibleAt(r, i).name for i, c in enumerate(COLUMNS)})
    return out


def clipboard_text(timeout=3.0):
    """The CLIPBOARD selection as UTF-8 text, asked of its owner as any X client asks."""
    d = Xlib.display.Display()
    try:
        w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        clip, utf8, prop = (d.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "VELQO_CLIP"))
        w.convert_selection(clip, utf8, prop, X.CurrentTime)
        d.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionNotify:
                    check(e.property != X.NONE, "the clipboard holds no text")
                    return w.get_full_property(prop, X.AnyPropertyType).value.decode("utf-8")
            time.sleep(0.02)
        raise Failure("no answer from the clipboard's owner")
    finally:
        d.close()


def row_count(table):
    return table.acc.queryTable().nRows


def status(win):
    """The status bar's texts."""
    bars = win.controls("status bar")
    check(len(bars) == 1, f"{len(bars)} status bars")
    return bars[0].labels()


def status_has(win, pattern):
    return next((t for t in status(win) if re.search(pattern, t)), None)


def query(dev, win, reads=3, timeout=10):
    """查询 on the current page, through to its end: the device has answered its reads (the
    communication page reads three blocks, one exchange each) and the button is enabled again.
    The button alone can show enabled before the press is handled, or between two reads."""
    button = win.find("查询", "push button")
    before = dev.requests()
    win.press("查询")
    wait_for(f"the device to answer {reads} reads", lambda: dev.requests() >= before + reads,
             timeout)
    wait_for("the query to end", lambda: button.enabled, timeout)


def wait_rows(table, what, probe, timeout=3):
    """Waits until probe(rows) holds, then the rows; the table takes up to 100 ms to show new
    records."""
    last = {}

    def ok():
        last["rows"] = rows(table)
        return probe(last["rows"])

    try:
        wait_for(what, ok, timeout, interval=0.1)
        return last["rows"]
    except Failure:
        shown = "\n".join(" | ".join(r.values()) for r in last.get("rows", [])[-12:])
        raise Failure(f"{what}; the table's last rows:\n{shown}")


def exchange_of(rs, decoded):
    """The rows from the last request decoded so, on."""
    starts = [i for i, r in enumerate(rs) if r["方向"] == "发送" and r["解读"] == decoded]
    return rs[starts[-1]:] if starts else []


@case
def monitor_query_pause_export(s):
    dev, v, win = s.connected(None, COMM)
    mon, table = open_monitor(v, win)
    # Opened after the start-up chain, it holds the handshake's and the chain's records.
    first = rows(table)
    check(any(r["解读"] == "识别查询" for r in first), "the handshake's identity query is listed")

    query(dev, win)
    memory = dev.memory()[1]
    reply_hex = " ".join(f"{b:02X}" for b in memory[0x0006:0x0006 + 19])

    def comm_read_accepted(rs):
        ex = exchange_of(rs, COMM_READ)
        return len(ex) >= 2 and ex[0]["内容"].startswith(COMM_READ_HEX) and ex[0]["类型"] == "参数读" \
            and ex[1]["方向"] == "接收" and ex[1]["解读"] == COMM_REPLY and ex[1]["结果"] == "正确" \
            and reply_hex in ex[1]["内容"]

    wait_rows(table, "the request's bytes and its accepted reply", comm_read_accepted)
    check(mon.acc.parent is not None and v.window("通信监视"), "the window stays open")

    # Paused: the table stands still while the records are counted; resumed, they show.
    mon.toggle("暂停")
    before = row_count(table)
    query(dev, win)

    # The count under the table takes the records in batches (every 100 ms): the three reads'
    # requests and replies reach it after the device has answered the third.
    def paused_count():
        text = next((t for t in mon.labels() if "已暂停" in t), None)
        m = text and re.search(r"新记录(\d+)条", text)
        return m and int(m.group(1)) >= 6 and int(m.group(1))

    try:
        n = wait_for("six records counted while paused (three reads)", paused_count, 5)
    except Failure:
        raise Failure(f"while paused, under the table: {mon.labels()}")
    check_equal(row_count(table), before, "rows while paused")
    mon.toggle("暂停")
    wait_for("the records of the paused query", lambda: row_count(table) == before + n, 2)

    # 导出… through the system's file dialog: JSON Lines, the request and its reply in them.
    path = os.path.join(s.dir, "traffic.jsonl")
    mon.press("导出…")
    choose_file(v, "导出通信记录", path)
    wait_for("the export's note", lambda: any(t.startswith("已导出") for t in mon.labels()), 5)
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    check_equal(len(lines), row_count(table), "exported lines")
    recs = [json.loads(line) for line in lines]
    for r in recs:
        check(set(("t", "dir", "kind", "hex", "decoded", "verdict")) <= set(r), f"fields of {r}")
    reads = [i for i, r in enumerate(recs) if r["dir"] == "tx" and r["decoded"] == COMM_READ]
    check(reads, "the communication page's read is exported")
    check_equal(recs[reads[-1] + 1]["verdict"], "accepted", "verdict of its reply")
    check(reply_hex in recs[reads[-1] + 1]["hex"], "the reply's bytes are exported")

    # 复制: a row clicked, then copied as its cells' texts separated by tabs.
    all_rows = rows(table)
    pick = max(i for i, r in enumerate(all_rows) if r["解读"] == COMM_READ)
    Node(v, table.acc.queryTable().getAccessibleAt(pick, COLUMNS.index("解读"))).click()
    mon.press("复制")
    wait_for("the copy's note", lambda: "已复制1行" in mon.labels(), 3)
    check_equal(clipboard_text(), "\t".join(all_rows[pick][c] for c in COLUMNS) + "\n",
                "the clipboard")

    # 清除 empties the table; the next query fills it again.
    mon.press("清除")
    wait_for("an empty table", lambda: row_count(table) == 0, 2)
    query(dev, win)
    wait_rows(table, "the query after 清除", comm_read_accepted)
    check(rows(table)[0]["解读"] == COMM_READ, "the table starts with the new query")


@case
def monitor_bad_crc(s):
    dev, v, win = s.connected(None, COMM)
    mon, table = open_monitor(v, win)
    mon.pick("显示", "参数帧")
    dev.control("badcrc 1")
    query(dev, win)

    # The first reply of the query names the CRC; the resend's reply is accepted.
    def first_reply_bad_crc(rs):
        starts = [i for i, r in enumerate(rs) if r["解读"] == COMM_READ]
        if len(starts) < 2:
            return False
        first = rs[starts[-2]:starts[-1]]
        return [r["结果"] for r in first] == ["", "CRC错误", "第1次重发（共4次）"] and \
            rs[starts[-1] + 1]["结果"] == "正确"

    wait_rows(table, "a reply refused for its CRC, then the resend accepted", first_reply_bad_crc)
    check(status_has(win, r"^重发1次 失败0次$"), f"status bar counters: {status(win)}")
    check(status_has(win, r"^上次通信 \d\d:\d\d:\d\d\.\d{3} 正确$"), f"status bar: {status(win)}")

    # 仅错误 shows the refused reply alone.
    mon.pick("显示", "仅错误")
    faults = wait_rows(table, "the refused reply alone", lambda rs: len(rs) == 1)
    check_equal(faults[0]["结果"], "CRC错误", "the one fault")


@case
def status_bar_chain_resends_backup(s):
    dev = s.device()
    v = s.velqo("--port", dev.path)
    v.window("选择串口号").press("确定")
    win = v.main_window()
    # The start-up chain names the page it reads, n of 5.
    steps = set()
    deadline = time.monotonic() + 15
    while not v.boxes() and time.monotonic() < deadline:
        t = status_has(win, r"（\d/5）")
        if t:
            steps.add(t)
    v.dismiss("完成", "已完成查询")
    numbers = sorted(int(re.search(r"（(\d)/5）", t).group(1)) for t in steps)
    check(len(numbers) >= 3, f"chain steps seen in the status bar: {sorted(steps)}")
    check(any(t == "正在读取通讯参数（1/5）" for t in steps) or numbers[0] > 1,
          f"the first step names its page: {sorted(steps)}")
    wait_for("the chain's text to go", lambda: not status_has(win, r"（\d/5）"), 2)
    check(status_has(win, r"^站号1 单片机M12"), f"station and MCU: {status(win)}")
    check(status_has(win, re.escape(dev.path) + r" 115200,N,8,1$"), f"port: {status(win)}")

    # A silent device: the resends counted while 查询 waits, then where to look.
    dev.control("silent on")
    win.press("查询")
    for n in (1, 2):
        wait_for(f"resend {n} in the status bar",
                 lambda: status_has(win, f"等待应答，第{n}次重发（共4次）"), 4)
    v.dismiss("错误", "无法查询参数！", 8)
    hint = status_has(win, "^通信失败")
    check_equal(hint, "通信失败：无应答，已发送5次。详情请看“通信监视”", "the hint after the give-up")
    check(status_has(win, r"^重发4次 失败1次$"), f"counters: {status(win)}")
    dev.control("clear")

    # The first write saves the backup; the status bar says where, once for the connection.
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 8)
    note = wait_for("the backup's place", lambda: status_has(win, "^已自动备份到 "), 3)
    path = note.split(" ", 1)[1]
    check(os.path.isfile(path), f"the backup {path!r} exists")
    check(path.startswith(os.environ["XDG_DATA_HOME"]), f"the backup {path!r} is in the data folder")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 8)
    check_equal(status_has(win, "^已自动备份到 "), note, "the note after the second write")


@case
def monitor_filter_delta_copy(s):
    dev, v, win = s.connected(None, COMM)
    mon, table = open_monitor(v, win)
    # Replies 300 ms late: their Δt says so.
    dev.control("delay 300")
    first = rows(table)
    check_equal(first[0]["Δt（毫秒）"], "", "Δt of the first record")
    before = len(first)

    def replies_of_query(rs):
        return [r for r in rs[before:] if r["解读"].startswith("区01 读应答")]
    query(dev, win)
    rs = wait_rows(table, "the three replies of the query",
                   lambda rs: len(replies_of_query(rs)) >= 3, 10)
    deltas = [int(r["Δt（毫秒）"]) for r in replies_of_query(rs)]
    print(f"Δt of the replies 300 ms late: {deltas} ms")
    check(all(295 <= d < 1200 for d in deltas), f"Δt of replies 300 ms late: {deltas}")

    # 查找: only the records holding the text, in any column.
    mon.set_text("查找", "读应答 偏移0x0006")
    wait_rows(table, "only the block 0x0006's replies", lambda rs: rs and all(
        r["解读"] == COMM_REPLY for r in rs), 10)
    shown = rows(table)
    check(len(shown) >= 2, f"the replies of the chain and the query: {len(shown)} rows")
    wait_for("the count of the rows shown", lambda: any(
        f"显示{len(shown)}条" in t for t in mon.labels()), 10)

    # 全部复制: the rows shown, after the column titles, as text.
    mon.press("全部复制")
    wait_for("the copy's note", lambda: f"已复制{len(shown)}行" in mon.labels(), 3)
    lines = clipboard_text().splitlines()
    check_equal(lines[0], "\t".join(COLUMNS), "the first line copied")
    check_equal(lines[1:], ["\t".join(r[c] for c in COLUMNS) for r in shown], "the lines copied")

    # The filter emptied: every record again.
    mon.set_text("查找", "")
    wait_rows(table, "every record again", lambda rs: len(rs) > len(shown) + 6, 10)
