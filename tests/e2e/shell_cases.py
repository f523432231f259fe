"""The user's path through the program: port dialog, main window, start-up chain, closing."""

import time

from e2e import case, check, check_equal, keys, wait_for, Failure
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
    v.window("选择串口号").find("确定", "push button").focus()
    keys("Escape")
    rc = v.wait_exit(2.0)
    check_equal(rc, 0, "exit status after cancelling the port dialog")
    check(not v.boxes(), "a question was asked")


@case
def hangup_while_idle(s):
    dev, v, win = s.connected(LAN_MEMORY)
    dev.control("hangup")
    v.box("警告", 5)
    time.sleep(0.5)
    check_equal(len(v.boxes()), 1, "boxes after the hang-up")
    v.dismiss("警告")
    # Responsive: the window answers the tree and a tab switch.
    win.select_tab("LAN网口参数")
    cpu0 = v.cpu_seconds()
    time.sleep(5.0)
    used = v.cpu_seconds() - cpu0
    print(f"CPU time over 5 s after the hang-up: {used:.2f} s")
    check(used < 0.5, f"velqo used {used:.2f} s of CPU in 5 s after the hang-up")
    check(not v.boxes(), "another box came up after the first warning")
    check(v.running(), "velqo ended after the hang-up")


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
    """The device goes away while a query runs: a warning within 1 s, no spinning, and the
    exchange still ends."""
    dev, v, win = s.connected(LAN_MEMORY)
    win.press("查询")
    dev.control("hangup")
    t0 = time.monotonic()
    v.box("警告", 1.0)
    print(f"warning {1000 * (time.monotonic() - t0):.0f} ms after the hang-up")
    v.dismiss("警告")
    # Measured while nothing polls the window (reading the tree costs velqo CPU time too).
    cpu0 = v.cpu_seconds()
    time.sleep(6.0)
    used = v.cpu_seconds() - cpu0
    print(f"CPU time over 6 s after the hang-up: {used:.2f} s")
    check(used < 0.5, f"velqo used {used:.2f} s of CPU in 6 s after the hang-up")
    # The query ran out of resends on the closed port and said so; nothing claims success.
    v.dismiss("错误", "无法查询参数！")
    check(win.find("查询", "push button").enabled, "查询 stays disabled")
    check(v.running(), "velqo ended after the hang-up")
