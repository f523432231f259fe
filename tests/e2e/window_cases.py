"""How the window behaves around its user: read-only fields that say so, focus that comes back
after an exchange, the tab keys, changed fields not lost unseen, boxes that take the keyboard,
Qt's own texts in Chinese and a size that is kept."""

import os
import subprocess

import pyatspi

from comm_cases import COMM_MEMORY
from debug_cases import DEBUG, STATION_42, wait_idle
from e2e import (INPUTS, Failure, case, check, check_equal, check_heard_only, keys, wait_for,
                 _showing, _walk)
from lan_cases import LAN_MEMORY

CHANGED = "已修改，尚未写入设备"
OPT_OUT_UNLOCK = '勾选"不使用澜序云"后可编辑'


def focused(node):
    return node.states().contains(pyatspi.STATE_FOCUSED)


def current_tab(win):
    return win.find("通讯参数", "page tab").acc.parent.name


@case
def window_read_only_fields(s):
    dev, v, win = s.connected(COMM_MEMORY)
    # Read-only for good: each says why.
    for name, why in (("终端ID", "终端ID由设备提供，不可修改"),
                      ("MODBUS地址", "由站点号决定（站点号的低字节），修改站点号即可"),
                      ("MAC地址", "MAC地址由设备提供，不可修改")):
        edit = win.find(name)
        check(edit.read_only, f"{name} is not read-only")
        check_equal(edit.description, why, f"what {name} says")
    # Mask, gateway and DNS until 编辑 (the IP is fixed in COMM_MEMORY).
    edits = [win.find(n) for n in ("子网掩码", "默认网关", "DNS服务器")]
    for e in edits:
        check(e.read_only and e.enabled, f"{e.name} is not read-only before 编辑")
        check_equal(e.description, '点击"编辑"后可修改', f"what {e.name} says")
    win.press("编辑")
    for e in edits:
        wait_for(f"{e.name} editable", lambda: e.editable, 2)
        check_equal(e.description, "", f"what {e.name} says once editable")

    # The server page's fields while 不使用澜序云 is unchecked; a group's fields until its box.
    opt_out = win.find("不使用澜序云")
    if opt_out.checked:
        win.toggle("不使用澜序云")
        wait_for("不使用澜序云 unchecked", lambda: not opt_out.checked, 2)
    win.select_tab("服务器参数")
    station = win.find("站点号")
    wait_for("the server fields locked", lambda: station.read_only, 3)
    check_equal(station.description, OPT_OUT_UNLOCK, "what the locked 站点号 says")
    win.select_tab("通讯参数")
    win.toggle("不使用澜序云")
    win.select_tab("服务器参数")
    wait_for("the server fields open", lambda: station.editable, 3)
    check_equal(station.description, "", "what the open 站点号 says")
    header = win.find("数据包加头")
    if not win.find("指定数据头 启用").checked:
        check(header.read_only, "数据包加头 is editable with its group off")
        check_equal(header.description, '勾选"指定数据头 启用"后可编辑', "what 数据包加头 says")
    win.toggle("指定数据头 启用")
    wait_for("数据包加头 to follow its box", lambda: header.read_only != header.editable, 2)
    check_equal(header.description, "" if header.editable else '勾选"指定数据头 启用"后可编辑',
                "what 数据包加头 says after its box")


@case
def window_focus_after_exchange(s):
    dev, v, win = s.connected({**LAN_MEMORY, **STATION_42}, "LAN网口参数")
    # The bottom row's Tab order is the screen's, left to right.
    row = ["关于", "通信监视", "保存配置…", "加载配置…", "设置", "查询"]
    win.find("关于", "push button").focus()
    for name in row[1:]:
        keys("Tab")
        button = win.find(name, "push button")
        wait_for(f"Tab to reach {name}", lambda: focused(button), 2)

    # Space on 设置 twice: two sets, the box answered with Return each time; the focus is back
    # on 设置 (not on 关于, whose box a second Space would open).
    setb = win.find("设置", "push button")
    setb.focus()
    for n in range(2):
        keys("space")
        v.box("设置完成", 10)
        keys("Return")
        wait_for("the box to go", lambda: not v.boxes(), 3)
        wait_for(f"focus back on 设置 after set {n + 1}", lambda: focused(setb), 3)
    query = win.find("查询", "push button")
    query.focus()
    heard = dev.requests()
    keys("space")
    # A query of one block can end before the accessibility bus shows 查询 disabled: the
    # device hearing it shows that it ran.
    wait_for("the device to hear the query", lambda: dev.requests() > heard, 5)
    wait_for("the query to end", lambda: query.enabled, 10)
    wait_for("focus back on 查询", lambda: focused(query), 2)
    check(not v.boxes(), f"boxes after the query: {[b.name for b in v.boxes()]}")

    # 调试功能: 设置 and 查询 do nothing there and are disabled; a relay's button and a group's
    # 查询 keep the focus through their exchange.
    win.select_tab(DEBUG)
    wait_for("设置 and 查询 disabled on 调试功能", lambda: not setb.enabled and not query.enabled, 2)
    analogue0 = win.find("模拟量输入（电流档单位为mA，电压档单位为V） IN0")
    for name in ("DO2 通", "开关量输出 查询", "DO2 断"):
        button = win.find(name, "push button")
        button.focus()
        heard = dev.requests()
        keys("space")
        wait_for(f"the device to hear {name}", lambda: dev.requests() > heard, 5)
        wait_idle(win)
        wait_for(f"focus back on {name}", lambda: focused(button), 2)
        check(not focused(analogue0), f"IN0 has the focus after {name}")
    win.select_tab("LAN网口参数")
    wait_for("设置 and 查询 enabled again", lambda: setb.enabled and query.enabled, 2)


@case
def window_tab_keys(s):
    dev, v, win = s.connected(LAN_MEMORY, "IO参数")
    # From a list of the IO page, from a bottom-row button, and back.
    win.find("IO参数", "page tab").focus()
    keys("Tab")
    wait_for("a list of the IO page focused",
             lambda: any(focused(c) for c in win.group("IO设置").controls("combo box")), 2)
    keys("ctrl+Tab")
    wait_for("Ctrl+Tab from a list", lambda: current_tab(win) == "RTU参数", 2)
    win.find("关于", "push button").focus()
    keys("ctrl+shift+Tab")
    wait_for("Ctrl+Shift+Tab from a button", lambda: current_tab(win) == "IO参数", 2)
    keys("ctrl+shift+Tab", "ctrl+shift+Tab")
    wait_for("Ctrl+Shift+Tab twice", lambda: current_tab(win) == "通讯参数", 2)
    keys("ctrl+shift+Tab")  # round to the last tab
    wait_for("Ctrl+Shift+Tab from the first tab", lambda: current_tab(win) == "LAN网口参数", 2)
    check(not v.boxes(), "a box came up")


def close_question_lines(v, win):
    win.find("关于", "push button").focus()  # Escape inside a page does nothing
    keys("Escape")
    box = v.box("关闭软件")
    lines = box.labels()
    box.press("取消")
    wait_for("the close question to go", lambda: not v.boxes(), 3)
    return lines


@case
def window_unsaved_edits(s):
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    own_ip = win.find("本机IP")
    check_equal(own_ip.description, "", "本机IP before an edit")
    win.set_text("本机IP", "192.168.1.77")
    wait_for("the changed marker", lambda: own_ip.description == CHANGED, 2)
    # Typed back to the device's value: no change left.
    win.set_text("本机IP", "192.168.1.10")
    wait_for("the marker gone", lambda: own_ip.description == "", 2)
    win.set_text("本机IP", "192.168.1.77")
    win.set_text("LAN网络通道1 端口", "503")
    lines = close_question_lines(v, win)
    check("是否关闭软件？" in lines and "有2项修改尚未写入设备。" in lines,
          f"the close question says {lines}")

    # 加载配置… asks before the pages are read again; 取消 keeps the edits.
    win.press("加载配置…")
    box = v.box("加载配置")
    check("有2项修改尚未写入设备。" in box.labels(), f"the load question says {box.labels()}")
    box.press("取消")
    wait_for("the load question to go", lambda: not v.boxes(), 3)
    check_equal(own_ip.text, "192.168.1.77", "本机IP after 取消")

    # 设置 writes them: nothing changed is left, and the close question says only its own text.
    # A file dialog opened after 取消 would still be up once the set after it has ended.
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    check(not showing_window(v, "打开配置"), "the file dialog opened after 取消")
    wait_for("the marker gone after 设置", lambda: own_ip.description == "", 2)
    lines = close_question_lines(v, win)
    check(not any("修改尚未写入设备" in t for t in lines), f"the close question says {lines}")

    # 查询 drops an edit for the device's value.
    win.set_text("LAN网络通道1 端口", "600")
    win.press("查询")
    port = win.find("LAN网络通道1 端口")
    wait_for("the device's port back", lambda: port.text == "503", 10)
    wait_for("the marker gone after 查询", lambda: port.description == "", 2)


@case
def window_lost_port_box_takes_return(s):
    dev, v, win = s.connected(LAN_MEMORY)
    dev.control("hangup")
    box = v.box("警告", 3)
    # Return goes to the box once it is the active window with its 确定 focused.
    ok = box.find("确定", "push button")
    wait_for("the warning to take the keys", lambda: box.states().contains(pyatspi.STATE_ACTIVE)
             and ok.states().contains(pyatspi.STATE_FOCUSED), 3)
    keys("Return")
    wait_for("Return to answer the warning", lambda: not v.boxes(), 3)
    # The main window stays (disconnected) and takes the keys again.
    wait_for("the window disconnected", lambda: win.name.endswith("（已断开）"), 3)
    win.find("通讯参数", "page tab").focus()  # Escape inside a page does nothing
    keys("Escape")
    v.box("关闭软件", 3).press("确定")
    check_equal(v.wait_exit(3), 0, "exit status after the close question")


@case
def window_qt_texts_in_chinese(s):
    dev, v, win = s.connected(LAN_MEMORY)
    win.press("加载配置…")
    # The system's file dialog at once (Qt's own here, with no desktop to give one).
    fd = v.window("打开配置", "dialog")
    texts = set(fd.labels()) | {n.name for n in _walk(fd.acc) if n.getRoleName() == "push button"}
    for english in ("Look in:", "File name:", "Files of type:", "&Open", "Open", "Cancel"):
        check(english not in texts, f"the file dialog shows {english!r}: {sorted(texts)}")
    check(any("查找范围" in t for t in texts) and any("文件名称" in t for t in texts),
          f"the file dialog's texts: {sorted(texts)}")
    check(not any(n.name == "浏览…" for n in _walk(fd.acc)), "a path box came before the dialog")
    keys("Escape")
    wait_for("the file dialog to go",
             lambda: not any(w.name == "打开配置" and _showing(w.acc) for w in v.windows()), 3)


def window_extents(win):
    box = win.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def xwindow_of(v):
    out = subprocess.run(["xdotool", "search", "--pid", str(v.proc.pid), "--name",
                          "RK20/RK60参数设置软件"], capture_output=True, text=True)
    ids = out.stdout.split()
    check(ids, "no X window for the main window")
    return ids[-1]


@case
def window_size_kept(s):
    dev, v, win = s.connected(LAN_MEMORY)
    group = win.find("串口1（TTL）", "panel")
    narrow = group.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    xid = xwindow_of(v)
    # 300 px wider than it opened (two columns of groups share the width), and taller.
    width, height = window_extents(win)[2] + 300, window_extents(win)[3] + 60
    subprocess.run(["xdotool", "windowsize", xid, str(width), str(height)], check=True)
    subprocess.run(["xdotool", "windowmove", xid, "40", "20"], check=True)
    wait_for("the new size", lambda: window_extents(win)[2:] == (width, height), 3)
    # The page follows the window: its groups widen.
    wide = lambda: group.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    try:
        # Three port groups share a row: each takes a third of the width gained.
        wait_for("the page to follow the size", lambda: wide() > narrow + 60, 3)
    except Failure:
        raise Failure(f"the group 串口1（TTL） is {wide()} px wide, {narrow} before the window "
                      f"grew by 300 px")
    shown = window_extents(win)
    win.find("关于", "push button").focus()
    keys("Escape")
    v.box("关闭软件").press("确定")
    check_equal(v.wait_exit(3), 0, "exit status")

    # Kept in the user's config folder, not in 系统配置.ini.
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "velqo", "window.ini")
    check(os.path.isfile(config), f"no {config}")
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "velqo", "系统配置.ini"), "rb") as f:
        check(b"g\x00e\x00o\x00m" not in f.read(), "the geometry went into 系统配置.ini")
    again = s.velqo("--port", dev.path)
    win = again.connect()
    check_equal(window_extents(win), shown, "the window's place and size at the next start")


def showing_window(v, title):
    return any(w.name == title and _showing(w.acc) for w in v.windows())


@case
def window_keys(s):
    dev, v, win = s.connected(LAN_MEMORY, "IO参数")
    for name, key in (("查询", "F5"), ("保存配置…", "Ctrl+S"), ("加载配置…", "Ctrl+O"),
                      ("通信监视", "Ctrl+M")):
        check_equal(win.find(name, "push button").description, f"快捷键：{key}",
                    f"the tooltip of {name}")
    # F5: the visible page's query.
    win.find("关于", "push button").focus()
    before = dev.requests()
    keys("F5")
    button = win.find("查询", "push button")
    wait_for("the query F5 sends", lambda: dev.requests() > before, 3)
    wait_for("the query to end", lambda: button.enabled, 10)
    check(not v.boxes(), "a box came up after F5")
    # Ctrl+S and Ctrl+O: the profile's file dialogs.
    keys("ctrl+s")
    v.window("保存配置", "dialog")
    keys("Escape")
    wait_for("the save dialog to close", lambda: not showing_window(v, "保存配置"), 3)
    # No window manager here gives the window the keyboard back: a click on its tab does.
    win.find("IO参数", "page tab").click()
    keys("ctrl+o")
    v.window("打开配置", "dialog")
    keys("Escape")
    wait_for("the open dialog to close", lambda: not showing_window(v, "打开配置"), 3)
    # On the debug page 查询 is disabled, and so is its key.
    win.find("调试功能", "page tab").click()
    wait_for("the debug tab", lambda: not win.find("查询", "push button").enabled, 3)
    mark = dev.log_mark()
    keys("F5")
    # A click after the key on the inputs' 查询: its read is all the device hears.
    inputs = win.find(f"{INPUTS} 查询", "push button")
    inputs.click()
    dev.wait_heard(mark, "the inputs' read")
    wait_for("the inputs' read to end", lambda: inputs.enabled, 10)
    check_heard_only(dev, mark, "modbus 02", "F5 on the debug page")
    # Ctrl+M: the traffic monitor.
    keys("ctrl+m")
    v.window("通信监视")
