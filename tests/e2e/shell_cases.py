"""The user's path through the program: port dialog, main window, start-up chain, closing."""

import os
import time

from e2e import case, check, check_equal, keys, press_and_settle, wait_for, Failure, _showing
from lan_cases import LAN_MEMORY, check_lan_page


@case
def startup_chain(s):
    dev, v, win = s.connected(LAN_MEMORY)
    # The window stays once the chain is done and its box is gone.
    time.sleep(1.0)
    check(v.running(), "velqo ended after the start-up chain")
    win.select_tab("LAN网口参数")
    check_lan_page(win)


@case
def demo(s):
    v = s.velqo("--demo")
    v.connect()
    time.sleep(0.5)
    check(v.running(), "velqo --demo ended after the start-up chain")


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
    time.sleep(1.0)
    check(v.running(), "取消 in the close question ended the program")
    check(not v.boxes(), "a box is still up after 取消")
    # The About box comes and goes without ending the program.
    win.press("关于")
    about = wait_for("the About box", lambda: [w for w in v.windows() if "关于" in w.name], 5)[0]
    about.press("确定")
    time.sleep(0.5)
    check(v.running(), "closing the About box ended the program")
    win.find("通讯参数", "page tab").focus()  # Escape inside a page does nothing
    keys("Escape")
    question = v.box("关闭软件")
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
    and then the port dialog in place of the main window, with the lost port selected."""
    box = v.box("警告", max(0.05, since + 1.0 - time.monotonic()))
    print(f"warning {1000 * (time.monotonic() - since):.0f} ms after the hang-up")
    text = " ".join(box.labels())
    check("通信串口已断开" in text and dev.path in text, f"the warning says {box.labels()}")
    # Measured while nothing polls the window (reading the tree costs velqo CPU time too);
    # long enough for a query that was running to have given up, had it gone on.
    cpu0 = v.cpu_seconds()
    time.sleep(6.0)
    used = v.cpu_seconds() - cpu0
    print(f"CPU time over 6 s after the hang-up: {used:.2f} s")
    check(used < 0.5, f"velqo used {used:.2f} s of CPU in 6 s after the hang-up")
    check_equal([b.name for b in v.boxes()], ["警告"], "boxes after the hang-up")
    v.dismiss("警告")
    dialog = v.window("选择串口号")
    check(gone(win), "the main window is still up after the port was lost")
    check_equal(dialog.find("串口号", "combo box").text, dev.path, "the port selected again")
    check(not v.boxes(), "a box came up after the warning")
    return dialog


@case
def hangup_while_idle(s):
    """The device goes away while nothing runs; cancel in the port dialog that comes back
    ends the program as it does at start."""
    dev, v, win = s.connected(LAN_MEMORY)
    dev.control("hangup")
    dialog = lost_port(v, dev, win, time.monotonic())
    dialog.controls("label")[0].click()  # the dialog takes the keys, as a user's click gives it
    keys("Escape")
    check_equal(v.wait_exit(2.0), 0, "exit status after cancelling the port dialog")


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
    """The device goes away while a query waits for its reply: one warning, the port dialog
    back, and the same port chosen again once the device is back."""
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    dev.control("silent on")  # the query is still waiting when the port goes
    win.press("查询")
    time.sleep(0.3)
    dev.control("hangup")
    dialog = lost_port(v, dev, win, time.monotonic())
    dev.control("reopen")
    dev.control("clear")
    dialog.press("确定")
    win = v.main_window(15)
    v.dismiss("完成", "已完成查询", 15)
    win.select_tab("LAN网口参数")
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
