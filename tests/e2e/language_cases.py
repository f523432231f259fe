"""The window in English: --lang en, or an English locale without it."""

import os
import re
import subprocess

from e2e import BIN, _role, _showing, _walk, case, check, check_equal, wait_for
from lan_cases import LAN_MEMORY

CHINESE = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef]")

ENGLISH_TABS = ["Communication", "Server", "IO", "RTU", "Debug", "LAN port"]


def shown_texts(node):
    """What a user reads or a screen reader announces under node: every showing control's name
    and description, and every item of every list (not only the one it shows)."""
    out = []
    for n in _walk(node.acc):
        role = _role(n)
        out += [(role, n.name), (role + " description", n.description)]
        if role == "combo box":
            out += [("list item", c.name) for c in _walk(n, only_showing=False)
                    if _role(c) == "list item"]
    return out


def check_no_chinese(node, what):
    texts = shown_texts(node)
    check(len(texts) > 3, f"{what}: only {texts} read")
    chinese = sorted({f"{role}: {text!r}" for role, text in texts if text and CHINESE.search(text)})
    check(not chinese, f"{what} shows Chinese:\n  " + "\n  ".join(chinese))


def press_ok(box):
    box.press("OK")
    wait_for(f"box {box.name!r} to close",
             lambda: not _showing(box.acc) or box.acc.parent is None, 3)


@case
def english_window(s):
    dev = s.device(LAN_MEMORY)
    v = s.velqo("--lang", "en", "--port", dev.path)
    dialog = v.window("Select serial port")
    check_no_chinese(dialog, "the port dialog")
    dialog.press("OK")
    win = v.window("RK20/RK60 Configuration", "dialog", 15)
    done = v.box("Done", 15)
    check("Read complete" in done.labels(), f"the box says {done.labels()}")
    check_no_chinese(done, "the box that ends the start-up chain")
    press_ok(done)

    tabs = [n.name for n in _walk(win.acc, only_showing=False) if _role(n) == "page tab"]
    check_equal(tabs, ENGLISH_TABS, "the tabs")
    for title in ENGLISH_TABS:
        win.select_tab(title)
        check_no_chinese(win, f"the {title} tab")

    # A write's confirmation comes from below the window (the engine) and is translated where
    # the box shows it.
    win.select_tab("IO")
    before = dev.requests()
    win.press("Write")
    wait_for("the device to hear the write", lambda: dev.requests() > before, 10)
    written = v.box("Written", 10)
    check("Parameters written!" in written.labels(), f"the box says {written.labels()}")
    check_no_chinese(written, "the write's confirmation")
    press_ok(written)

    # The traffic monitor: its table holds the decoded exchanges of the start-up chain and the
    # write.
    win.press("Traffic monitor")
    monitor = v.window("Traffic monitor", timeout=5)
    check_no_chinese(monitor, "the traffic monitor")
    rows = [n.name for n in _walk(monitor.acc, only_showing=False) if _role(n) == "table cell"]
    check(any("Parameter write" in r for r in rows), f"no decoded write among {rows[:20]}")

    win.press("About")
    about = v.window("About RK20/RK60", timeout=5)
    check_no_chinese(about, "the About box")
    about.press("OK")
    check(v.running(), "velqo ended")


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
