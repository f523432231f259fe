"""The window in English (--lang en, or an English locale without it): every window a user
reaches shows no Chinese; and every window of either language fits a 1024x768 screen."""

import json
import os
import re
import subprocess

import pyatspi

from e2e import (BIN, _display, _role, _showing, _walk, case, check, check_equal, choose_file, keys,
                 wait_for)
from debug_cases import STATION_42
from lan_cases import LAN_MEMORY

CHINESE = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef]")

ENGLISH_TABS = ["Communication", "Server", "IO", "RTU", "Debug", "LAN port"]


# The screen the English cases run on (tests/e2e/CMakeLists.txt gives them this Xvfb screen).
SCREEN = (1024, 768)


def check_screen():
    root = _display().screen().root.get_geometry()
    check_equal((root.width, root.height), SCREEN, "the virtual screen")

# Roles whose text is shown apart from their name (a label's name may be its accessible name).
TEXT_ROLES = ("label", "table cell", "list item", "table column header", "heading")


def _text_of(n):
    try:
        t = n.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return ""


def _place(n, top):
    """Where n is under top: its ancestors' roles and names, the window first."""
    parts = []
    while n is not None:
        parts.append(f"{_role(n)} {n.name!r}" if n.name else _role(n))
        if n == top:
            break
        n = n.parent
    return " > ".join(reversed(parts))


def shown_texts(node, data=()):
    """What a user reads or a screen reader announces under node, with where it is: every
    control's name, description (its tooltip) and shown text, on every page of a tab list (not
    only the showing one), every item of every list, every cell of every table, and the
    window's title. The texts of data (names of edits that hold what a user typed into the
    device) are left out."""
    out = []
    for n in _walk(node.acc, only_showing=False):
        role = _role(n)
        place = _place(n, node.acc)
        out += [(place, n.name), (place + " (description)", n.description)]
        if role in TEXT_ROLES or (role == "text" and n.name not in data):
            out.append((place + " (text)", _text_of(n)))
    return out


# Names the settings file itself is written in, shown as they are in either language: the
# file's name and its section and key (a user finds them so in the file).
FILE_NAMES = ("系统配置.ini", "[单片机]", "版本=")


def chinese_in(text):
    for name in FILE_NAMES:
        text = text.replace(name, "")
    return CHINESE.search(text)


def check_fits(node, what):
    """The window node lies wholly on the 1024x768 screen."""
    box = node.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(box.width > 0 and box.height > 0, f"{what} has no extents")
    check(box.x >= 0 and box.y >= 0 and box.x + box.width <= SCREEN[0]
          and box.y + box.height <= SCREEN[1],
          f"{what} is {box.width}x{box.height} at {box.x},{box.y}: not within "
          f"{SCREEN[0]}x{SCREEN[1]}")
    return box


def check_english(node, what, data=()):
    """node shows no Chinese (see shown_texts) and lies wholly on the 1024x768 screen."""
    texts = shown_texts(node, data)
    check(len(texts) > 3, f"{what}: only {texts} read")
    chinese = sorted({f"{place}: {text!r}" for place, text in texts
                      if text and chinese_in(text)})
    check(not chinese, f"{what} shows Chinese:\n  " + "\n  ".join(chinese))
    box = check_fits(node, what)
    print(f"{what}: {len(texts)} texts, {box.width}x{box.height} at {box.x},{box.y}")


def press_ok(box, button="OK"):
    box.press(button)
    wait_for(f"box {box.name!r} to close",
             lambda: not _showing(box.acc) or box.acc.parent is None, 3)


def english_box(v, title, what, says=None, timeout=10):
    """The message box titled title: it says says (a part of one of its texts), shows no
    Chinese and fits the screen; then its OK."""
    box = v.box(title, timeout)
    if says is not None:
        check(any(says in t for t in box.labels()), f"{what} says {box.labels()}, not {says!r}")
    check_english(box, what)
    press_ok(box)


def top_windows(v):
    return [w for w in v.windows() if w.role in ("dialog", "alert", "frame", "window")]


def choose_english_file(v, title, path, what):
    """The system's file dialog titled title, in English and on the screen, path typed into it
    and accepted. The folder's file list holds the case's files (系统配置.ini among them): data,
    not the window's texts."""
    d = v.window(title, "dialog", 5)
    lists = [n.name for n in _walk(d.acc) if _role(n) in ("list", "tree", "table")]
    check_english(d, what, data=lists)
    choose_file(v, title, path, "File name")


# A folder name as long as users make them (xdotool types ASCII only).
LONG_FOLDER = "a-folder-with-a-long-name-as-users-make-them-" * 3


def english_export(v, window, title, path):
    """Export… in window, path chosen in the file dialog titled title (English and on the
    screen), until the window says it has exported."""
    window.press("Export…")
    choose_english_file(v, title, path, f"the file dialog {title!r}")
    wait_for(f"the export of {window.name!r}",
             lambda: any(t.startswith("Exported") for t in window.labels()), 10)


@case
def english_window(s):
    """Every window a user reaches from a connected device, in English: no Chinese in its
    names, texts, descriptions, lists and tables, and wholly on a 1024x768 screen."""
    check_screen()
    dev = s.device(LAN_MEMORY, ["--line-match"])
    v = s.velqo("--lang", "en", "--port", dev.path)
    dialog = v.window("Select serial port")
    check_english(dialog, "the port dialog")
    dialog.press("OK")
    win = v.window("RK20/RK60 Configuration", "dialog", 15)
    english_box(v, "Done", "the box that ends the start-up chain", "Read complete", 15)

    tabs = [n.name for n in _walk(win.acc, only_showing=False) if _role(n) == "page tab"]
    check_equal(tabs, ENGLISH_TABS, "the tabs")
    for title in ENGLISH_TABS:
        win.select_tab(title)
        check_english(win, f"the main window on its {title} tab")

    # The close question, cancelled (before other windows cover the tabs: no window manager
    # raises the main window for the click that focuses its tab).
    win.find("Communication", "page tab").focus()
    keys("Escape")
    box = v.box("Quit", 5)
    check_english(box, "the close question")
    press_ok(box, "Cancel")

    # A write's confirmation comes from below the window (the engine) and is translated where
    # the box shows it.
    win.select_tab("IO")
    before = dev.requests()
    win.press("Write")
    wait_for("the device to hear the write", lambda: dev.requests() > before, 10)
    english_box(v, "Written", "the write's confirmation", "Parameters written!")

    # A value past its edit's bound, and a set refused before anything is sent (a domain
    # longer than the device holds).
    win.select_tab("LAN port")
    win.set_text("LAN channel 2 Port", "")
    win.type_keys("LAN channel 2 Port", "70000")
    english_box(v, "Warning", "the bound's warning", "65535")
    win.select_tab("Server")
    domain = win.find("Main server domain")
    if not domain.editable:
        win.select_tab("Communication")
        win.toggle("Do not use Lanxu Cloud")
        win.select_tab("Server")
        wait_for("the server page open", lambda: domain.editable, 3)
    win.set_text("Main server domain", "d" * 60)
    before = dev.requests()
    win.press("Write")
    english_box(v, "Warning", "the refused set", "59")
    check_equal(dev.requests(), before, "requests after the refused set")
    win.set_text("Main server domain", "d")

    # A set that moves the line the window talks on: the warning first, then where the
    # device is now.
    win.select_tab("Communication")
    win.pick("Serial port 1 (TTL) Baud rate", "9600")
    win.press("Write")
    english_box(v, "Warning", "the warning before moving the line", "9600")
    english_box(v, "Written", "the set that moved the line", "9600", 20)
    check_english(win, "the main window on its new line")

    # The windows beside the main window.
    win.press("Traffic monitor")
    monitor = v.window("Traffic monitor", timeout=5)
    rows = [n.name for n in _walk(monitor.acc, only_showing=False) if _role(n) == "table cell"]
    check(any("Parameter write" in r for r in rows), f"no decoded write among {rows[:20]}")
    check_english(monitor, "the traffic monitor")

    win.select_tab("Debug")
    win.press("Trend")
    trend = v.window("Trend", timeout=5)
    wait_for("the trend's first read", lambda: any("rows kept" in t for t in trend.labels()), 15)
    check_english(trend, "the trend window")

    win.press("About")
    about = v.window("About RK20/RK60", timeout=5)
    check_english(about, "the About box")
    about.press("OK")

    # Profiles: the file dialogs, the save's box, the refusal of a bad file, the diff dialog.
    saved = os.path.join(s.dir, "unit.json")
    win.press("Save profile…")
    choose_english_file(v, "Save profile", saved, "the save dialog")
    english_box(v, "Done", "the saved profile's box", saved)
    bad = os.path.join(s.dir, "bad.json")
    with open(bad, "w") as f:
        json.dump({"format": "velqo-profile", "version": 1,
                   "lan": {"own_ip": "300.1.1.1"}, "comm": {"colour": 1}}, f)
    win.press("Load profile…")
    # The edits above are not written: the load asks first.
    english_box(v, "Load profile", "the question before a load", None, 5)
    choose_english_file(v, "Open profile", bad, "the open dialog")
    english_box(v, "Warning", "the refused profile", None)
    dev.control("write 1 134 6401A8C0")  # 192.168.1.100 behind the program's back
    choose_file(v, "Open profile", saved, "File name")
    diff = v.window("Load profile", "dialog", 10)
    check_equal(diff.find("rtu.period control", "label").description,
                "RTU · Active upload · Upload period", "where the diff dialog shows rtu.period")
    # Every field is named by its page and control (the packet groups that are off too).
    unnamed = [n.name for n in _walk(diff.acc, only_showing=False) if _role(n) == "label"
               and re.fullmatch(r"[a-z_0-9]+(\.[a-z_0-9]+)+ control", n.name or "")
               and not n.description]
    check_equal(unnamed, [], "the diff dialog's rows with no page and control")
    check_english(diff, "the diff dialog")
    diff.press("Cancel")
    wait_for("the diff dialog to close", lambda: not _showing(diff.acc) or diff.acc.parent is None,
             3)

    # The port lost: the warning, then the window that says so.
    dev.control("hangup")
    english_box(v, "Warning", "the lost port's warning", dev.path, 5)
    wait_for("the window to say it is disconnected",
             lambda: win.find("Reconnect", "push button"), 5)
    check_english(win, "the disconnected main window")
    for w in top_windows(v):
        check_english(w, f"the window {w.name!r} after the port was lost")
    check(v.running(), "velqo ended")


@case
def english_start(s):
    """The port dialog's states and the boxes of a connection that fails, in English and on a
    1024x768 screen: a silent device, 自动检测 finding a device on another line, a rejected
    MCU version, a busy port, and offline editing."""
    check_screen()
    silent = s.device(args=["--silent"], name="silent")
    other = s.device(LAN_MEMORY, ["--line-match", "--line", "9600,O,8,2"], name="other")
    v = s.velqo("--lang", "en", "--port", silent.path, "--port", other.path)
    dialog = v.window("Select serial port")
    dialog.press("OK")
    wait_for("the unanswered count", lambda: any("unanswered" in t for t in dialog.labels()), 8)
    check_english(dialog, "the port dialog waiting for a silent device")
    dialog.press("Stop")
    wait_for("OK enabled again", lambda: dialog.find("OK", "push button").enabled, 3)
    dialog.pick("Serial port", other.path)
    dialog.press("Auto-detect")
    wait_for("the found line",
             lambda: any(t.startswith("Device found") for t in dialog.labels()), 20)
    check_english(dialog, "the port dialog after Auto-detect")
    dialog.press("OK")
    v.window("RK20/RK60 Configuration", "dialog", 15)
    english_box(v, "Done", "the box that ends the start-up chain", "Read complete", 15)

    # The same device from a second program: the port is busy.
    second = s.velqo("--lang", "en", "--port", other.path)
    second.window("Select serial port").press("OK")
    english_box(second, "Warning", "the busy port's warning", None)
    second.stop()

    # A device whose MCU version the settings do not accept.
    odd = s.device(LAN_MEMORY, ["--mcu", "X99V99"], name="odd")
    third = s.velqo("--lang", "en", "--port", odd.path)
    third.window("Select serial port").press("OK")
    box = wait_for("a box", lambda: third.boxes(), 15)[0]
    check_english(box, f"the box {box.name!r} for a rejected MCU version")
    third.stop()

    # Offline editing from a saved profile.
    profile = os.path.join(s.dir, "offline.json")
    with open(profile, "w") as f:
        json.dump({"format": "velqo-profile", "version": 1, "taken": {"mcu": "M12V21"},
                   "comm": {"group": 42}}, f)
    fourth = s.velqo("--lang", "en", "--offline", profile)
    win = wait_for("the offline window", lambda: [
        w for w in top_windows(fourth) if w.name.startswith("RK20/RK60")], 10)[0]
    check_english(win, "the offline window")


@case
def english_failures(s):
    """The windows of exchanges that give up and of the files a user exports, in English and on
    a 1024x768 screen: a read and a write that the device never answers, the debug page's
    request, the trend's give-up, the monitor's and the trend's export, the diagnostics bundle,
    and the diff dialog after 写入所选."""
    check_screen()
    dev = s.device({**LAN_MEMORY, **STATION_42})
    v = s.velqo("--lang", "en", "--port", dev.path)
    v.window("Select serial port").press("OK")
    win = v.window("RK20/RK60 Configuration", "dialog", 15)
    english_box(v, "Done", "the box that ends the start-up chain", "Read complete", 15)
    saved = os.path.join(s.dir, "unit.json")
    win.press("Save profile…")
    choose_file(v, "Save profile", saved, "File name")
    english_box(v, "Done", "the saved profile's box", saved)

    # The device stops answering: each exchange gives up.
    dev.control("silent on")
    win.select_tab("LAN port")
    for button in ("Read", "Write"):
        win.press(button)
        box = wait_for(f"the give-up of {button}", lambda: v.boxes(), 15)[0]
        check_english(box, f"the give-up of {button} ({box.name!r})")
        press_ok(box)
    check_english(win, "the main window after the give-ups")
    win.select_tab("Debug")
    win.press("DO3 On")
    box = wait_for("the debug page's give-up", lambda: v.boxes(), 15)[0]
    check_english(box, f"the debug page's give-up ({box.name!r})")
    press_ok(box)
    check_english(win, "the debug page after its give-up")
    win.press("Trend")
    trend = v.window("Trend", timeout=5)
    wait_for("the trend's give-up", lambda: any("next period" in t for t in trend.labels()), 20)
    check_english(trend, "the trend after a give-up")
    dev.control("silent off")
    wait_for("a read in the trend", lambda: any("rows kept" in t for t in trend.labels()), 20)
    # A long folder: what the windows say of a file there must not widen them.
    deep = os.path.join(s.dir, LONG_FOLDER)
    os.makedirs(deep)
    english_export(v, trend, "Export trend", os.path.join(deep, "trend.csv"))
    check_english(trend, "the trend after its export")

    win.press("Traffic monitor")
    monitor = v.window("Traffic monitor", timeout=5)
    english_export(v, monitor, "Export traffic log", os.path.join(deep, "traffic.jsonl"))
    check_english(monitor, "the monitor with its give-ups")

    win.press("About")
    about = v.window("About RK20/RK60", timeout=5)
    about.press("Export diagnostics…")
    choose_english_file(v, "Export diagnostics", os.path.join(deep, "bundle.zip"),
                        "the bundle's dialog")
    english_box(v, "Export diagnostics", "the bundle's box", "bundle.zip")
    about.press("OK")

    # 写入所选 in the diff dialog: each row's result.
    dev.control("write 1 134 6401A8C0")
    win.press("Load profile…")
    choose_file(v, "Open profile", saved, "File name")
    diff = v.window("Load profile", "dialog", 10)
    diff.press("Write selected")
    english_box(v, "Done", "the diff dialog's write", None, 15)
    check_english(diff, "the diff dialog after its write")
    check(v.running(), "velqo ended")


@case
def english_more(s):
    """More of what a user meets, in English and on a 1024x768 screen: the debug page's refused
    request and a device's exception, the close question with edits not written, the
    disconnected window and a device that comes back as another."""
    check_screen()
    dev = s.device({**LAN_MEMORY, **STATION_42}, name="dev0")
    v = s.velqo("--lang", "en", "--port", dev.path)
    v.window("Select serial port").press("OK")
    win = v.window("RK20/RK60 Configuration", "dialog", 15)
    english_box(v, "Done", "the box that ends the start-up chain", "Read complete", 15)

    win.select_tab("Debug")
    win.set_text("Modbus request Count", "126")
    before = dev.requests()
    win.press("Modbus request Send")
    english_box(v, "Warning", "the refused Modbus request", "125")
    check_equal(dev.requests(), before, "requests after the refused request")
    dev.control("exception 2")
    win.press("Digital inputs (first 8 shared with analogue) Read")
    box = wait_for("the exception's box", lambda: v.boxes(), 10)[0]
    check_english(box, f"the device's exception ({box.name!r})")
    press_ok(box)
    dev.control("clear")
    check_english(win, "the debug page after an exception")

    # The close question with edits not yet written.
    win.select_tab("LAN port")
    win.set_text("Device IP", "192.168.1.77")
    win.find("About", "push button").focus()  # Escape inside a page does nothing
    keys("Escape")
    box = v.box("Quit", 5)
    check(any("not yet written" in t for t in box.labels()),
          f"the close question says {box.labels()}")
    check_english(box, "the close question with edits")
    press_ok(box, "Cancel")
    win.set_text("Device IP", "192.168.1.10")

    # The device goes and comes back as another station: another device, read again.
    dev.control("hangup")
    english_box(v, "Warning", "the lost port's warning", dev.path, 5)
    dev.stop()
    memory = {**LAN_MEMORY, (1, 0x0008): bytes([0x01, 0x07])}
    again = s.device(memory, name="dev0")
    win.press("Reconnect")
    dialog = v.window("Select serial port")
    check_english(dialog, "the port dialog of Reconnect")
    dialog.press("OK")
    english_box(v, "Note", "the box for another device", None, 15)
    english_box(v, "Done", "the read of the other device", "Read complete", 15)
    win.press("Disconnect")
    wait_for("the window disconnected", lambda: "disconnected" in win.name, 5)
    check_english(win, "the window after Disconnect")
    check(v.running(), "velqo ended")


@case
def chinese_windows_fit(s):
    """The Chinese windows on a 1024x768 screen: the port dialog, the main window, 通信监视,
    趋势 after an export to a long folder, 关于 and the diff dialog."""
    check_screen()
    dev = s.device({**LAN_MEMORY, **STATION_42})
    v = s.velqo("--port", dev.path)
    dialog = v.window("选择串口号")
    check_fits(dialog, "选择串口号")
    win = v.connect()
    check_fits(win, "the main window")
    win.press("通信监视")
    check_fits(v.window("通信监视"), "通信监视")
    win.select_tab("调试功能")
    win.press("趋势")
    trend = v.window("趋势")
    wait_for("the trend's first read", lambda: any("已存" in t for t in trend.labels()), 15)
    deep = os.path.join(s.dir, LONG_FOLDER)
    os.makedirs(deep)
    trend.press("导出…")
    choose_file(v, "导出趋势", os.path.join(deep, "trend.csv"))
    wait_for("the trend's export",
             lambda: any(t.startswith("已导出") for t in trend.labels()), 10)
    check_fits(trend, "趋势 after an export")
    win.press("关于")
    about = v.window("关于 RK20/RK60", timeout=5)
    check_fits(about, "关于")
    about.press("确定")
    saved = os.path.join(s.dir, "unit.json")
    win.press("保存配置…")
    choose_file(v, "保存配置", saved)
    v.dismiss("完成")
    dev.control("write 1 134 6401A8C0")
    win.press("加载配置…")
    choose_file(v, "打开配置", saved)
    check_fits(v.window("加载配置", "dialog", 10), "加载配置")


@case
def language_from_locale(s):
    """Without --lang the locale chooses: English for an English one, Chinese for any other;
    --lang overrides it."""
    dev = s.device()
    for lang, args, title in (("en_US.UTF-8", (), "Select serial port"),
                              ("en_GB.UTF-8", ("--lang", "zh"), "选择串口号"),
                              ("de_DE.UTF-8", (), "选择串口号"),
                              ("zh_CN.UTF-8", ("--lang", "en"), "Select serial port")):
        os.environ["LANG"] = lang  # Velqo starts with this environment
        v = s.velqo(*args, "--port", dev.path)
        v.window(title, timeout=10)
        v.stop()
    os.environ["LANG"] = "C.UTF-8"

    refused = subprocess.run([os.path.join(BIN, "velqo"), "--lang", "fr"], capture_output=True,
                             text=True, timeout=10)
    check_equal(refused.returncode, 1, "velqo --lang fr exit status")
    check("--lang takes en or zh, not 'fr'" in refused.stderr, f"stderr: {refused.stderr!r}")
