"""The README's pictures, taken from the real program as a user reaches each screen, in Chinese
and, as their English twins (*-en.png), with --lang en."""

import os
import subprocess

import pyatspi

from debug_cases import relays, state
from e2e import _showing, case, choose_file, check, wait_for
from lan_cases import LAN_MEMORY

# What a user reads on the way, in each language, and the suffix of the pictures.
TEXTS = {
    "zh": {"suffix": "", "port_dialog": "选择串口号", "ok": "确定", "main": "RK20/RK60参数设置软件",
           "done": "完成", "about": "关于", "save": "保存配置…", "save_title": "保存配置",
           "load": "加载配置…", "load_title": "打开配置", "file": "文件名", "diff": "加载配置",
           "cancel": "取消", "group": "组号", "trend": "趋势", "period": "周期", "rows": "已存 %d 行",
           "tabs": ["通讯参数", "服务器参数", "IO参数", "RTU参数", "调试功能", "LAN网口参数"]},
    "en": {"suffix": "-en", "port_dialog": "Select serial port", "ok": "OK",
           "main": "RK20/RK60 Configuration", "done": "Done", "about": "About",
           "save": "Save profile…", "save_title": "Save profile", "load": "Load profile…",
           "load_title": "Open profile", "file": "File name", "diff": "Load profile",
           "cancel": "Cancel", "group": "Group number", "trend": "Trend", "period": "Period",
           "rows": "%d rows kept",
           "tabs": ["Communication", "Server", "IO", "RTU", "Debug", "LAN port"]},
}
PAGES = ["page-comm", "page-server", "page-io", "page-rtu", "page-debug", "page-lan"]


def capture(node, path):
    """A screen capture of the window node, cropped to its extents, taken once two captures
    in a row are alike: the window is done repainting."""
    box = node.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    size = f"{box.width}x{box.height}"
    raw = path + ".rgb"  # bare pixels: a PNG carries its time of writing

    def grab():
        subprocess.run(["import", "-window", "root", "-crop", f"{size}+{box.x}+{box.y}",
                        "+repage", "-depth", "8", "rgb:" + raw], check=True)
        with open(raw, "rb") as f:
            return f.read()

    last = [grab()]

    def alike():
        now = grab()
        same, last[0] = now == last[0], now
        return same

    wait_for("the window to be done repainting", alike, 10, interval=0.05)
    subprocess.run(["convert", "-size", size, "-depth", "8", "rgb:" + raw, path], check=True)
    os.remove(raw)
    print(f"wrote {path} ({size})")


def dismiss(v, title, ok, timeout):
    box = v.box(title, timeout)
    box.press(ok)
    wait_for(f"box {title!r} to close", lambda: not _showing(box.acc) or box.acc.parent is None, 3)


def take(s, lang):
    t = TEXTS[lang]
    out = os.environ.get("VELQO_SHOTS", os.path.join(s.dir, "shots"))
    os.makedirs(out, exist_ok=True)

    def shot(node, name):
        capture(node, os.path.join(out, name + t["suffix"] + ".png"))

    dev = s.device(LAN_MEMORY)
    v = s.velqo("--lang", lang, "--port", dev.path)
    dialog = v.window(t["port_dialog"])
    shot(dialog, "port-dialog")
    dialog.press(t["ok"])
    win = v.window(t["main"], "dialog", 15)
    dismiss(v, t["done"], t["ok"], 15)
    for title, name in zip(t["tabs"], PAGES):
        win.select_tab(title)
        shot(win, name)
    win.press(t["about"])
    about = wait_for("the About box",
                     lambda: [w for w in v.windows() if w.name.startswith(t["about"] + " ")], 5)[0]
    shot(about, "about")
    about.press(t["ok"])

    # The diff dialog: a profile saved, the device changed behind the program's back, loaded.
    profile = os.path.join(s.dir, "unit.json")
    for button, title, path in ((t["save"], t["save_title"], profile),
                                (t["load"], t["load_title"], None)):
        if path is None:
            dev.control("write 1 134 6401A8C0")
            path = profile
        win.press(button)
        choose_file(v, title, path, t["file"])
        if button == t["save"]:
            dismiss(v, t["done"], t["ok"], 5)
    diff = v.window(t["diff"], "dialog", 10)
    shot(diff, "profile-diff")
    diff.press(t["cancel"])

    # A field typed and not yet written, beside the read-only ones.
    win.select_tab(t["tabs"][0])
    win.set_text(t["group"], "1002")
    wait_for("the changed marker", lambda: win.find(t["group"]).description, 3)
    shot(win, "changed-field")

    # The trend: the simulator's inputs follow their 20 s wave; 40 reads at 0.5 s show one turn.
    win.select_tab(t["tabs"][4])
    win.press(t["trend"])
    trend = v.window(t["trend"])
    trend.set_text(t["period"], "0.5")
    wait_for("40 rows in the trend",
             lambda: any(t["rows"] % 40 in x or t["rows"] % 41 in x for x in trend.labels()), 40)
    shot(trend, "trend")
    check(v.running(), "velqo ended")


@case
def screenshots(s):
    take(s, "zh")


@case
def screenshots_en(s):
    take(s, "en")


MONITOR_TEXTS = {
    "zh": {"read": "查询", "debug": "调试功能", "relay": "DO3 通", "on": "通",
           "monitor": "通信监视"},
    "en": {"read": "Read", "debug": "Debug", "relay": "DO3 On", "on": "On",
           "monitor": "Traffic monitor"},
}


def take_monitor(s, lang):
    """通信监视 beside the main window: a query with a damaged reply and its resend, then a relay
    switched on the debug page; the status bar counts the resend."""
    t, suffix = MONITOR_TEXTS[lang], TEXTS[lang]["suffix"]
    out = os.environ.get("VELQO_SHOTS", os.path.join(s.dir, "shots"))
    os.makedirs(out, exist_ok=True)
    dev = s.device(LAN_MEMORY)
    v = s.velqo("--lang", lang, "--port", dev.path)
    dialog = v.window(TEXTS[lang]["port_dialog"])
    dialog.press(TEXTS[lang]["ok"])
    win = v.window(TEXTS[lang]["main"], "dialog", 15)
    dismiss(v, TEXTS[lang]["done"], TEXTS[lang]["ok"], 15)
    dev.control("badcrc 1")
    query = win.find(t["read"], "push button")
    win.press(t["read"])
    wait_for("the query to start", lambda: not query.enabled, 2)
    wait_for("the query to end", lambda: query.enabled, 10)
    capture(win, os.path.join(out, "status-bar" + suffix + ".png"))
    win.select_tab(t["debug"])
    win.press(t["relay"])
    # The coil in the device, then its state in the window: the reply is in the monitor.
    wait_for("DO3 on the device", lambda: relays(dev) & 0x08, 10)
    wait_for("DO3 shown on", lambda: state(win, "DO3(Q3)") == t["on"], 10)
    win.press(t["monitor"])
    mon = v.window(t["monitor"])
    capture(mon, os.path.join(out, "monitor" + suffix + ".png"))
    check(v.running(), "velqo ended")


@case
def screenshots_monitor(s):
    take_monitor(s, "zh")


@case
def screenshots_monitor_en(s):
    take_monitor(s, "en")
