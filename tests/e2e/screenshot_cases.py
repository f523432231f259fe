"""The README's pictures, taken from the real program as a user reaches each screen."""

import os
import subprocess
import time

import pyatspi

from e2e import case, check, wait_for
from lan_cases import LAN_MEMORY


def capture(node, path):
    """A screen capture of the window node, cropped to its extents."""
    time.sleep(0.4)  # the last repaint
    box = node.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{box.width}x{box.height}+{box.x}+{box.y}", "+repage", path], check=True)
    print(f"wrote {path} ({box.width}x{box.height})")


@case
def screenshots(s):
    out = os.environ.get("VELQO_SHOTS", os.path.join(s.dir, "shots"))
    os.makedirs(out, exist_ok=True)
    dev = s.device(LAN_MEMORY)
    v = s.velqo("--port", dev.path)
    capture(v.window("选择串口号"), os.path.join(out, "port-dialog.png"))
    win = v.connect()
    pages = {"通讯参数": "page-comm.png", "服务器参数": "page-server.png", "IO参数": "page-io.png",
             "RTU参数": "page-rtu.png", "调试功能": "page-debug.png", "LAN网口参数": "page-lan.png"}
    for title, name in pages.items():
        win.select_tab(title)
        capture(win, os.path.join(out, name))
    win.press("关于")
    about = wait_for("the About box", lambda: [w for w in v.windows() if "关于" in w.name], 5)[0]
    capture(about, os.path.join(out, "about.png"))
    about.press("确定")

    # The diff dialog: a profile saved, the device changed behind the program's back, loaded.
    profile = os.path.join(s.dir, "unit.json")
    for button, title, path in (("保存配置…", "保存配置", profile), ("加载配置…", "打开配置", None)):
        if path is None:
            dev.control("write 1 134 6401A8C0")
            path = profile
        win.press(button)
        d = v.window(title, "dialog")
        d.set_text("文件", path)
        d.press("确定")
        if button == "保存配置…":
            v.dismiss("完成")
    diff = v.window("加载配置", "dialog", 10)
    capture(diff, os.path.join(out, "profile-diff.png"))
    diff.press("取消")

    # A field typed and not yet written, beside the read-only ones.
    win.select_tab("通讯参数")
    win.set_text("组号", "1002")
    wait_for("the changed marker", lambda: win.find("组号").description, 3)
    capture(win, os.path.join(out, "changed-field.png"))

    # 趋势: the simulator's inputs follow their 20 s wave; 40 reads at 0.5 s show one turn.
    win.select_tab("调试功能")
    win.press("趋势")
    trend = v.window("趋势")
    trend.set_text("周期", "0.5")
    wait_for("40 rows in the trend",
             lambda: any("已存 40 行" in t or "已存 41 行" in t for t in trend.labels()), 40)
    capture(trend, os.path.join(out, "trend.png"))
    check(v.running(), "velqo ended")


@case
def screenshots_monitor(s):
    """通信监视 beside the main window: a query with a damaged reply and its resend, then a relay
    switched on the debug page; the status bar counts the resend."""
    out = os.environ.get("VELQO_SHOTS", os.path.join(s.dir, "shots"))
    os.makedirs(out, exist_ok=True)
    dev = s.device(LAN_MEMORY)
    v = s.velqo("--port", dev.path)
    win = v.connect()
    dev.control("badcrc 1")
    query = win.find("查询", "push button")
    win.press("查询")
    wait_for("the query to start", lambda: not query.enabled, 2)
    wait_for("the query to end", lambda: query.enabled, 10)
    capture(win, os.path.join(out, "status-bar.png"))
    win.select_tab("调试功能")
    win.press("DO3 通")
    time.sleep(1.5)
    win.press("通信监视")
    mon = v.window("通信监视")
    capture(mon, os.path.join(out, "monitor.png"))
    check(v.running(), "velqo ended")
