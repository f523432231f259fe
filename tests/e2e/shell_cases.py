"""The user's path through the program: port dialog, main window, start-up chain, closing."""

import os
import time

from e2e import (case, check, check_equal, hex_bytes, keys, marker_exchange, press_and_settle,
                 wait_for, Failure, _showing)
from lan_cases import LAN, LAN_MEMORY, check_lan_page


@case
def startup_chain(s):
    dev, v, win = s.connected(LAN_MEMORY)
    # The window stays once the chain is done and its box is gone: a query after it is heard.
    win.select_tab("LAN网口参数")
    press_and_settle(win, dev, "查询")
    check(v.running(), "velqo ended after the start-up chain")
    check_lan_page(win)


@case
def demo(s):
    v = s.velqo("--demo")
    win = v.connect()
    # Its device is inside the program: a query after the chain runs (查询 goes and comes
    # back, three reads 100 ms apart) while the window stays.
    query = win.find("查询", "push button")
    win.press("查询")
    wait_for("the query to start", lambda: not query.enabled, 5)
    wait_for("the query to end", lambda: query.enabled, 10)
    check(v.running(), "velqo --demo ended after the start-up chain")
    # Started where no 系统配置.ini is (a clone of the project, the desktop menu's home), it
    # keeps its choice in the user's config folder and leaves the current directory as it was.
    check_equal([n for n in os.listdir(s.dir) if n.endswith(".ini")], [],
                "settings files in the current directory")
    settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "velqo", "系统配置.ini")
    check(os.path.isfile(settings), f"no {settings}")


@case
def silent_device_then_another_port(s):
    silent = s.device(args=["--silent"], name="silent")
    good = s.device(LAN_MEMORY, name="good")
    v = s.velqo("--port", silent.path, "--port", good.path)
    dialog = v.window("选择串口号")
    check_equal(dialog.find("串口号", "combo box").text, silent.path, "the port first selected")
    dialog.press("确定")
    # The dialog says what it waits for, and counts the requests that got no answer.
    wait_for("the unanswered count",
             lambda: any("等待设备应答" in t and "次请求无应答" in t for t in dialog.labels()), 8)
    dialog.press("停止")
    wait_for("the stopped text", lambda: "已停止连接，端口已关闭。" in dialog.labels(), 3)
    wait_for("确定 enabled again", lambda: dialog.find("确定", "push button").enabled, 3)
    dialog.pick("串口号", good.path)
    dialog.press("确定")
    v.main_window(15)
    v.dismiss("完成", "已完成查询", 15)
    check(v.running(), "velqo ended")


@case
def typed_port_path(s):
    dev = s.device(LAN_MEMORY)
    v = s.velqo()  # no port given: the path is typed into the list, as for /dev/serial/by-id/...
    dialog = v.window("选择串口号")
    dialog.set_text("串口号", dev.path)
    v.connect()


@case
def close_question(s):
    dev, v, win = s.connected(LAN_MEMORY)
    win.find("通讯参数", "page tab").focus()  # Escape inside a page does nothing
    keys("Escape")
    question = v.box("关闭软件")
    check("是否关闭软件？" in question.labels(), f"close question says {question.labels()}")
    question.press("取消")
    wait_for("the close question to go", lambda: gone(question), 3)
    check(not v.boxes(), "a box is still up after 取消")
    # The About box comes and goes without ending the program: the next window it opens after
    # each shows that it went on past them.
    win.press("关于")
    about = wait_for("the About box", lambda: [w for w in v.windows() if "关于" in w.name], 5)[0]
    check(v.running(), "取消 in the close question ended the program")
    about.press("确定")
    wait_for("the About box to go", lambda: gone(about), 3)
    win.find("通讯参数", "page tab").focus()  # Escape inside a page does nothing
    keys("Escape")
    question = v.box("关闭软件")
    check(v.running(), "closing the About box ended the program")
    question.press("确定")
    t0 = time.monotonic()
    rc = v.wait_exit(1.0)
    check_equal(rc, 0, "exit status after 确定 in the close question")
    print(f"ended {1000 * (time.monotonic() - t0):.0f} ms after 确定")


@case
def cancel_port_dialog(s):
    dev = s.device(LAN_MEMORY)
    v = s.velqo("--port", dev.path)
    # The dialog takes the keys as a user's click gives it (a click on 确定 would connect).
    v.window("选择串口号").controls("label")[0].click()
    keys("Escape")
    rc = v.wait_exit(2.0)
    check_equal(rc, 0, "exit status after cancelling the port dialog")
    check(not v.boxes(), "a question was asked")


def gone(node):
    try:
        return not _showing(node.acc)
    except Exception:  # the window itself is gone
        return True


def lost_port(v, dev, win, since):
    """The one warning about the lost port within 1 s of since, no CPU spin while it is up,
    and then the main window still up, saying it is disconnected, its buttons locked."""
    box = v.box("警告", max(0.05, since + 1.0 - time.monotonic()))
    print(f"warning {1000 * (time.monotonic() - since):.0f} ms after the hang-up")
    text = " ".join(box.labels())
    check("通信串口已断开" in text and dev.path in text, f"the warning says {box.labels()}")
    # Measured while nothing polls the window (reading the tree costs velqo CPU time too);
    # long enough for a query that was running to have given up, had it gone on. A measurement
    # window, not a wait for an event.
    cpu0 = v.cpu_seconds()
    time.sleep(6.0)
    used = v.cpu_seconds() - cpu0
    print(f"CPU time over 6 s after the hang-up: {used:.2f} s")
    check(used < 0.5, f"velqo used {used:.2f} s of CPU in 6 s after the hang-up")
    check_equal([b.name for b in v.boxes()], ["警告"], "boxes after the hang-up")
    v.dismiss("警告")
    check(not gone(win), "the main window went with the port")
    check_equal(win.name, "RK20/RK60参数设置软件（已断开）", "the window's title")
    check(f"通信串口已断开：{dev.path}" in win.labels(), f"the window says {win.labels()}")
    check(any(t.startswith(f"已断开：{dev.path}") for t in win.labels()),
          f"the status bar does not say the port was lost: {win.labels()}")
    for name in ("设置", "查询"):
        check(not win.find(name, "push button").enabled, f"{name} enabled while disconnected")
    check(win.find("重新连接", "push button").enabled, "重新连接 not enabled")
    check(not v.boxes(), "a box came up after the warning")


def reconnect(v, win, path, dev):
    """重新连接, then 确定 in the port dialog with path selected: connected again, no page
    read (no 完成 box)."""
    win.press("重新连接")
    dialog = v.window("选择串口号")
    check_equal(dialog.find("串口号", "combo box").text, path, "the port selected again")
    dialog.press("确定")
    wait_for("the window connected again", lambda: win.name == "RK20/RK60参数设置软件", 15)
    wait_for("设置 enabled again", lambda: win.find("设置", "push button").enabled, 5)
    check(not win.has("重新连接", "push button"), "重新连接 still shown")
    wait_for("the status bar connected again",
             lambda: not any(t.startswith("已断开：") for t in win.labels()), 3)
    # A read of the pages would have run, and its box come, before an exchange after it.
    marker_exchange(win, dev)
    check(not v.boxes(), f"a box came up after reconnecting: {[b.name for b in v.boxes()]}")


@case
def hangup_while_idle(s):
    """The device goes away while nothing runs: the window stays, locked; 重新连接 cancelled
    leaves it so, and the close question still ends the program."""
    dev, v, win = s.connected(LAN_MEMORY)
    dev.control("hangup")
    lost_port(v, dev, win, time.monotonic())
    win.select_tab("调试功能")
    # 关于, 重新连接 and the windows 通信监视 and 趋势 send nothing themselves: they stay.
    buttons = [b for b in win.controls("push button")
               if b.name not in ("关于", "重新连接", "通信监视", "趋势")]
    check(any(b.name == "DO0 通" for b in buttons), f"the debug page's buttons: {buttons}")
    for button in buttons:
        check(not button.enabled, f"button {button.name} enabled while disconnected")
    win.press("重新连接")
    dialog = v.window("选择串口号")
    dialog.controls("label")[0].click()  # the dialog takes the keys, as a user's click gives it
    keys("Escape")
    wait_for("the port dialog to close", lambda: gone(dialog), 3)
    check(v.running(), "cancel in the port dialog of 重新连接 ended the program")
    check(not win.find("设置", "push button").enabled, "设置 enabled after the cancel")
    check_equal(win.name, "RK20/RK60参数设置软件（已断开）", "the window's title after the cancel")
    win.find("调试功能", "page tab").focus()
    keys("Escape")
    v.box("关闭软件").press("确定")
    check_equal(v.wait_exit(2.0), 0, "exit status after 确定 in the close question")


@case
def busy_port(s):
    """A second program on the same device finds it busy; the first is undisturbed."""
    dev, first, win = s.connected(LAN_MEMORY)
    second = s.velqo("--port", dev.path)
    second.window("选择串口号").press("确定")
    second.dismiss("警告", "无法打开当前通信串口！串口被占用。")
    check(second.running(), "the second program ended")
    # The first still talks to the device.
    win.select_tab("LAN网口参数")
    win.press("设置")
    first.dismiss("设置完成", "设置参数完成！", 10)


@case
def wrong_baud_then_right(s):
    """A device that answers only on its own line settings: silent at 115200, found at 9600."""
    dev = s.device(LAN_MEMORY, ["--line-match", "--line", "9600,N,8,1"])
    v = s.velqo("--port", dev.path)
    dialog = v.window("选择串口号")
    dialog.press("确定")
    wait_for("the unanswered count",
             lambda: any("次请求无应答" in t for t in dialog.labels()), 8)
    dialog.press("停止")
    wait_for("确定 enabled again", lambda: dialog.find("确定", "push button").enabled, 3)
    dialog.pick("波特率", "9600")
    dialog.press("确定")
    v.main_window(15)
    v.dismiss("完成", "已完成查询", 20)


@case
def hangup_mid_exchange(s):
    """The device goes away while a query waits for its reply: one warning, the window locked,
    and the same port chosen again with 重新连接 once the device is back."""
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    dev.control("silent on")  # the query is still waiting when the port goes
    mark = dev.log_mark()
    win.press("查询")
    dev.wait_heard(mark, "the query")
    dev.control("hangup")
    lost_port(v, dev, win, time.monotonic())
    dev.control("reopen")
    dev.control("clear")
    reconnect(v, win, dev.path, dev)
    press_and_settle(win, dev, "查询")
    check(not v.boxes(), f"a box came up: {[b.name for b in v.boxes()]}")
    check(v.running(), "velqo ended")


# Each tab and the form its page is built from.
PAGE_FORMS = [("通讯参数", "pages/comm_page.ui"), ("服务器参数", "pages/server_page.ui"),
              ("IO参数", "pages/io_page.ui"), ("RTU参数", "pages/rtu_page.ui"),
              ("LAN网口参数", "pages/lan_page.ui"), ("调试功能", "debug/debug_page.ui")]


def group_titles(form):
    """The titles of the group boxes of a Qt Designer form."""
    import xml.etree.ElementTree as ET
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    root = ET.parse(os.path.join(src, form)).getroot()
    titles = []
    for w in root.iter("widget"):
        if w.get("class") == "QGroupBox":
            for p in w.findall("property"):
                if p.get("name") == "title":
                    titles.append(p.findtext("string"))
    return titles


@case
def group_boxes_named_by_title(s):
    """A screen reader hears each group box by its own title, never by the group around it."""
    dev, v, win = s.connected(LAN_MEMORY)
    for tab, form in PAGE_FORMS:
        win.select_tab(tab)
        titles = group_titles(form)
        check(titles, f"{form}: no group boxes found")
        for title in titles:
            named = [n.name for n in win.find_all(title, "panel")]
            check(len(named) == 1 and named[0] == title,
                  f"{tab}: the group box {title!r} is heard as {named or 'nothing'}")
        print(f"  {tab}: {len(titles)} group boxes, each by its title")


@case
def reconnect_keeps_typed_value(s):
    """A value typed and not set survives the lost port and the restarted device; 设置 after
    重新连接 writes it."""
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    win.set_text("LAN网络通道1 端口", "1234")
    dev.control("hangup")
    lost_port(v, dev, win, time.monotonic())
    check_equal(win.find("LAN网络通道1 端口").text, "1234", "the typed port after the loss")
    dev.stop()
    again = s.device(LAN_MEMORY, name="dev0")  # the device restarted on the same link path
    check_equal(again.path, dev.path, "the link path")
    reconnect(v, win, again.path, again)
    check_equal(win.find("LAN网络通道1 端口").text, "1234", "the typed port after reconnecting")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    again.expect_memory({LAN: hex_bytes(
        "02 00 0302010A D204 0B01A8C0 901F 0A01A8C0 00FFFFFF 0101A8C0")})


@case
def reconnect_another_station(s):
    """The device comes back at another station number (same model, same MAC): another
    device, its pages read afresh, and the debug page's 站点号 follows it."""
    dev, v, win = s.connected(LAN_MEMORY, "调试功能")
    wait_for("站点号 1", lambda: win.find("站点号").text == "1", 3)
    dev.control("hangup")
    lost_port(v, dev, win, time.monotonic())
    dev.stop()
    memory = dict(LAN_MEMORY)
    memory[(1, 0x0008)] = hex_bytes("0107")  # 263: Modbus station 7
    again = s.device(memory, name="dev0")
    check_equal(again.path, dev.path, "the link path")
    win.press("重新连接")
    dialog = v.window("选择串口号")
    dialog.press("确定")
    v.dismiss("提示", "已连接到另一台设备（单片机：M12V21）。将重新读取参数。", 15)
    v.dismiss("完成", "已完成查询", 15)
    win.select_tab("调试功能")
    wait_for("站点号 263", lambda: win.find("站点号").text == "263", 3)


@case
def auto_detect_line(s):
    """自动检测 in the port dialog: a device at another rate and stop bits is found and
    selected, 确定 connects with it; on a silent device 停止 ends the scan at once."""
    dev = s.device(LAN_MEMORY, ["--line-match", "--line", "19200,O,8,2"])
    silent = s.device(args=["--silent"], name="silent")
    v = s.velqo("--port", silent.path, "--port", dev.path)
    dialog = v.window("选择串口号")
    for name in ("串口号", "波特率", "格式"):
        dialog.find(name, "combo box")  # each list carries its label
    dialog.press("自动检测")
    wait_for("the scan's progress",
             lambda: any(t.startswith("正在尝试 ") and "/72）" in t for t in dialog.labels()), 3)
    wait_for("the fifth try", lambda: any("（5/72）" in t for t in dialog.labels()), 5)
    dialog.press("停止")
    wait_for("the stopped text", lambda: "已停止自动检测，端口已关闭。" in dialog.labels(), 2)
    check(dialog.find("自动检测", "push button").enabled, "自动检测 not enabled after 停止")
    check(not v.boxes(), f"a box came up after 停止: {[b.name for b in v.boxes()]}")

    dialog.pick("串口号", dev.path)
    t0 = time.monotonic()
    dialog.press("自动检测")
    wait_for("the found line", lambda: any(t.startswith("已找到设备") for t in dialog.labels()),
             15)
    print(f"found 19200 with 2 stop bits in {time.monotonic() - t0:.1f} s")
    check_equal(dialog.find("波特率", "combo box").text, "19200", "the baud rate selected")
    # A pty keeps odd (PARODD) apart from none, even and mark: O-8-2 itself answers.
    check_equal(dialog.find("格式", "combo box").text, "O-8-2", "the format selected")
    check(not v.boxes(), f"a box came up: {[b.name for b in v.boxes()]}")
    dialog.press("确定")
    v.main_window(15)
    v.dismiss("完成", "已完成查询", 15)




def settings_text(s):
    """系统配置.ini as velqo left it: in the case's folder, else in the user's config folder."""
    for path in (os.path.join(s.dir, "系统配置.ini"),
                 os.path.join(os.environ["XDG_CONFIG_HOME"], "velqo", "系统配置.ini")):
        if os.path.exists(path):
            raw = open(path, "rb").read()
            return raw.decode("utf-16") if raw.startswith(b"\xff\xfe") else raw.decode("utf-8")
    return ""


@case
def device_server_address(s):
    """A serial device server's RFC 2217 address typed into the port list: 自动检测 finds the
    device's line through it, identified, every
    page read, the status bar naming the address with the line, the address kept under the
    port's key and among the recent ones; the server gone is the lost port. Then raw TCP: the
    dialog says the server sets the line, 自动检测 says it cannot, and 确定 connects."""
    dev = s.device(LAN_MEMORY, ["--line", "9600,O,8,2", "--line-match"],
                   listen="rfc2217://127.0.0.1:0")
    check(dev.path.startswith("rfc2217://127.0.0.1:"), f"the simulator listens on {dev.path}")
    v = s.velqo()
    dialog = v.window("选择串口号")
    dialog.set_text("串口号", dev.path)
    # 自动检测 sets the far line through the server at each try.
    dialog.press("自动检测")
    found = "已找到设备：9600 O-8-2，单片机版本 M12V21。请按确定连接。"
    wait_for("自动检测 to find the device", lambda: found in dialog.labels(), 30)
    win = v.connect()
    check(f"{dev.path} 9600,O,8,2" in win.labels(),
          f"the status bar does not name {dev.path} with its line: {win.labels()}")
    ini = wait_for("the settings file naming the address", lambda: dev.path in settings_text(s) and settings_text(s), 5)
    check(f"串口号={dev.path}" in ini, f"系统配置.ini: {ini!r}")
    check(f"最近网络地址={dev.path}" in ini, f"系统配置.ini: {ini!r}")
    dev.control("hangup")
    lost_port(v, dev, win, time.monotonic())

    raw = s.device(LAN_MEMORY, listen="tcp://127.0.0.1:0", name="raw")
    win.press("重新连接")
    dialog = v.window("选择串口号")
    dialog.set_text("串口号", raw.path)
    note = "原始TCP：设备的线路由串口服务器设置，波特率和格式只用于计算等待时间。"
    wait_for("the raw TCP note", lambda: note in dialog.labels(), 3)
    dialog.press("自动检测")
    box = v.box("警告")
    check(any("无法自动检测" in t for t in box.labels()), f"自动检测 over raw TCP: {box.labels()}")
    v.dismiss("警告")
    dialog.press("确定")
    wait_for("the window connected again", lambda: win.name == "RK20/RK60参数设置软件", 15)
    check(any(t.startswith(f"{raw.path} ") for t in win.labels()),
          f"the status bar does not name {raw.path}: {win.labels()}")
    check(raw.requests() > 0, "the raw TCP device heard nothing")


@case
def disconnect_and_connect(s):
    """断开 closes the port and keeps the pages; 连接设备 opens the port dialog: the same device
    keeps them (a typed value then set), another one is read afresh."""
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    win.set_text("LAN网络通道1 端口", "1234")
    check(win.find("断开", "push button").enabled, "断开 disabled while idle")
    win.press("断开")
    wait_for("the window disconnected", lambda: win.name.endswith("（已断开）"), 3)
    for name in ("设置", "查询", "保存配置…", "加载配置…"):
        check(not win.find(name, "push button").enabled, f"{name} enabled after 断开")
    check(not win.has("断开", "push button"), "断开 still shown after 断开")
    check(any(t == f"已断开：{dev.path}，点击“连接设备”再连接" for t in win.labels()),
          f"the status bar after 断开: {win.labels()}")
    check_equal(win.find("LAN网络通道1 端口").text, "1234", "the typed port after 断开")
    check(not v.boxes(), "a box came up after 断开")
    # The port is closed: another program can open it.
    with open(dev.path, "rb+", buffering=0):
        pass

    win.press("连接设备")
    dialog = v.window("选择串口号")
    check_equal(dialog.find("串口号", "combo box").text, dev.path, "the port selected")
    # 刷新 lists the machine's ports again and keeps the one selected.
    dialog.press_handled("刷新")
    check_equal(dialog.find("串口号", "combo box").text, dev.path, "the port after 刷新")
    dialog.press("确定")
    wait_for("the window connected again", lambda: win.name == "RK20/RK60参数设置软件", 15)
    wait_for("设置 enabled again", lambda: win.find("设置", "push button").enabled, 5)
    check(win.has("断开", "push button"), "断开 not shown after 连接设备")
    check_equal(win.find("LAN网络通道1 端口").text, "1234", "the typed port after 连接设备")
    check(not v.boxes(), "the same device was read again")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    dev.expect_memory({LAN: hex_bytes(
        "02 00 0302010A D204 0B01A8C0 901F 0A01A8C0 00FFFFFF 0101A8C0")})

    # Another device on the same port: read afresh after saying so.
    win.press("断开")
    wait_for("the window disconnected", lambda: win.name.endswith("（已断开）"), 3)
    dev.stop()
    memory = dict(LAN_MEMORY)
    memory[(1, 0x0008)] = hex_bytes("0107")
    other = s.device(memory, name="dev0")
    win.press("连接设备")
    v.window("选择串口号").press("确定")
    # Asked first: the page shows 1234, set but not read back since.
    ask = v.box("另一台设备", 15)
    check(any(t.startswith("已连接到另一台设备（单片机：M12V21）。") for t in ask.labels()),
          f"the question says {ask.labels()}")
    ask.press("确定")
    v.dismiss("完成", "已完成查询", 15)
    win.select_tab("LAN网口参数")
    check_equal(win.find("LAN网络通道1 端口").text, "502", "the other device's port")
