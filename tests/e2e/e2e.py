"""Drives the real programs from outside, as a user and a screen reader see them.

velqo-sim runs on a pty with a prepared memory; velqo runs as its own process, and the window
is read and driven through the accessibility tree (AT-SPI). Controls are found by their
accessible names: an edit or a button by its name, a list by the label that names it, led by
its group box's title where the label repeats ("LAN网络通道1 协议类型").

Run under dbus-run-session and xvfb-run (the run-case script does both).
"""

import errno
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
import Xlib.display
from Xlib import X
from Xlib.ext import xtest

BIN = os.environ.get("VELQO_BIN", "build/bin")


class Failure(AssertionError):
    pass


def wait_for(what, probe, timeout=5.0, interval=0.02):
    """Polls probe until it returns something true; Failure naming what after timeout."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Failure:
            raise
        except Exception:  # a node that went away while being read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def press_and_settle(win, dev, action, button=None, timeout=10.0):
    """Presses action and returns once the device has heard a request and button (the
    pressed one unless named) is enabled again. Waiting for an enabled button alone can end
    before the press is handled: the button has not gone yet."""
    before = dev.requests()
    win.press(action)
    wait_for(f"the device to hear {action!r}", lambda: dev.requests() > before, timeout)
    node = win.find(button or action, "push button")
    wait_for(f"{action!r} to end", lambda: node.enabled, timeout)


DEBUG = "调试功能"
INPUTS = "开关量输入（前8路与模拟量共用）"


def marker_exchange(win, dev, timeout=10.0):
    """A harmless exchange the program sends after everything it was given before: the debug
    page's read of its inputs, pressed on the debug tab, then the tab shown before shown again.
    Returns once the read has reached the device and ended. Whatever an earlier action made
    the program send or show has then been sent or shown: the program runs one exchange at a
    time, in order, and its 查询 buttons stay disabled while one runs."""
    tabs = win.controls("page tab list")
    check(len(tabs) == 1, f"{len(tabs)} tab lists in the window")
    back = tabs[0].name
    if back != DEBUG:
        win.select_tab(DEBUG)
    press_and_settle(win, dev, f"{INPUTS} 查询", timeout=timeout)
    if back != DEBUG:
        win.select_tab(back)


def check_heard_only(dev, mark, expected, what):
    """After what (an action that must send nothing), then an exchange the program does send:
    the device heard that exchange (its requests' notes start with expected: "modbus 02",
    "read ") and nothing else since mark."""
    heard = dev.heard_since(mark)
    check(heard, f"the device heard nothing after {what}, not even the exchange after it")
    others = [f"{kind} {note}" for kind, note in heard
              if kind != "RX" or not note.startswith(expected)]
    check(not others, f"the device heard {others} after {what}")


def program_seconds(win, seconds=1):
    """Returns once the program's own timers have run for seconds after the call: the debug
    page's 系统时间 shows the PC clock from a 100 ms timer, and its 秒 has turned over
    seconds + 1 times.
    The wait for something the program must not do on a timer of its own (a periodic read
    once stopped, a box a period): a loaded machine delays those timers as it delays this one,
    and a fixed sleep ends regardless. 系统时间 is left as it was."""
    box = win.find("系统时间")
    was = box.checked
    if not was:
        box._action(("Toggle", "toggle", "Press", "press", "click"))
        wait_for("系统时间 checked", lambda: box.checked, 3)
    # The last turnover comes seconds after the first, all after the call. The first change
    # after checking it may be the PC clock taking the edits over.
    edit = win.find("秒")
    shown = edit.text
    for n in range(seconds + (1 if was else 2)):
        last = shown
        shown = wait_for(f"the PC clock's change {n + 1}", lambda: edit.text != last and
                         edit.text, 5)
    if not was and box.checked:  # a clock read meanwhile unchecks it
        box._action(("Toggle", "toggle", "Press", "press", "click"))
        wait_for("系统时间 unchecked", lambda: not box.checked, 3)


# The accept button of the system's file dialog (Qt's own under Xvfb), in either language.
FILE_ACCEPT = ("保存(S)", "打开(O)", "Save", "Open")


def choose_file(v, title, path, name="文件名", timeout=5.0):
    """In the file dialog titled title: path typed into its file box, then its 保存 or 打开.
    Returns the dialog."""
    d = v.window(title, "dialog", timeout)
    d.set_text(name, path)
    buttons = [n for n in _walk(d.acc) if _role(n) == "push button" and n.name in FILE_ACCEPT]
    check(buttons, f"the file dialog {title!r} has no 保存 or 打开 button")
    Node(v, buttons[0]).press()
    return d


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


# ---------------------------------------------------------------------------------------------
# The device


AREAS = (1, 2, 3)


def hex_bytes(text):
    return bytes.fromhex(re.sub(r"\s+", "", text))


class Device:
    """velqo-sim on a pty. memory maps (area, offset) to bytes stored before the device starts."""

    def __init__(self, workdir, memory=None, args=(), name="dev", replay=None, listen=None):
        """replay: a trace the device answers from (velqo-sim --replay) instead of a memory.
        listen: behind a simulated serial device server (velqo-sim --listen) instead of a pty;
        path is then the address it listens on."""
        self.dir = workdir
        self.link = os.path.join(workdir, name + ".tty")
        self.fifo = os.path.join(workdir, name + ".ctl")
        self.save_file = os.path.join(workdir, name + ".mem.json")
        self.log = os.path.join(workdir, name + ".log")
        cmd = [os.path.join(BIN, "velqo-sim"), "--control", self.fifo, "--log", self.log]
        cmd += ["--listen", listen] if listen else ["--link", self.link]
        if replay:
            cmd += ["--replay", replay]
        else:
            cmd += ["--save", self.save_file]
        if memory:
            load = os.path.join(workdir, name + ".load.json")
            with open(load, "w") as f:
                json.dump(memory_json(memory), f)
            cmd += ["--load", load]
        cmd += list(args)
        # stderr goes to a file: a pipe nobody reads could fill and stop the device, and a
        # sanitizer's report must outlive the case.
        self.stderr = open(os.path.join(workdir, name + ".stderr"), "w+", encoding="utf-8")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=self.stderr)
        self._out = b""  # what the device printed past the last line taken
        first = self._line(30.0)
        if not first:
            raise Failure("velqo-sim did not start: " + self.errors())
        self.path = first if listen else self.link
        self.initial = None if replay else self.memory()

    def _line(self, timeout):
        """The device's next line on stdout, stripped; "" once it has ended, None when no line
        came within timeout."""
        end = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self._out:
            ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                return None
            chunk = os.read(fd, 4096)
            if not chunk:
                return ""
            self._out += chunk
        line, self._out = self._out.split(b"\n", 1)
        return line.decode("utf-8", "replace").strip()

    def errors(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()

    def _gone(self, what):
        """Failure for a device that has ended or stopped answering its control."""
        code = self.proc.poll()
        state = f"ended with {code}" if code is not None else "still running"
        return Failure(f"velqo-sim {what} ({state}); its stderr: {self.errors().strip()!r}")

    def control(self, command, timeout=10.0):
        """One control command; returns the simulator's "ok ..." line. A device that has
        ended or does not answer within timeout fails the case instead of blocking it (a FIFO
        opened for writing waits for its reader without end)."""
        end = time.monotonic() + timeout
        while True:
            try:
                fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO:  # ENXIO: no reader yet
                    raise
                if self.proc.poll() is not None or time.monotonic() > end:
                    raise self._gone(f"does not read its control FIFO for {command!r}")
                time.sleep(0.01)
        try:
            os.write(fd, (command + "\n").encode())
        finally:
            os.close(fd)
        line = self._line(max(0.0, end - time.monotonic()))
        if line is None:
            raise self._gone(f"did not answer {command!r} within {timeout} s")
        if not line:
            raise self._gone(f"ended before answering {command!r}")
        check(line.startswith("ok"), f"control {command!r}: {line}")
        return line

    def requests(self):
        """How many requests the device has heard and answered so far."""
        return int(self.control("requests").split()[-1])

    def _log(self):
        """The device's log as (kind, note) per whole line: RX a request it took, IGN bytes it
        ignored (silent, garbage, another station), MISS a request a replayed trace lacks, CTL
        a control command, -- the port's events."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        out = []
        for line in text.split("\n")[:-1]:  # a line still being written has no newline yet
            parts = line.split(None, 2)
            if len(parts) < 2:
                continue
            rest = parts[2] if len(parts) > 2 else ""
            out.append((parts[1], rest.split(" | ", 1)[1] if " | " in rest else rest))
        return out

    def log_mark(self):
        """A place in the device's log for heard_since and wait_heard."""
        return len(self._log())

    def heard_since(self, mark):
        """What reached the device from the line after mark, one (kind, note) each: a request
        answered or not ("read 01 0x0000+12", "modbus 01 0x0000 x8"), ignored bytes."""
        return [e for e in self._log()[mark:] if e[0] in ("RX", "IGN", "MISS")]

    def wait_heard(self, mark, what, n=1, timeout=10.0):
        """Waits until n things have reached the device from the line after mark (a silent
        device hears them too); returns them."""
        return wait_for(f"the device to hear {what}",
                        lambda: len(self.heard_since(mark)) >= n and self.heard_since(mark),
                        timeout)

    def memory(self):
        with open(self.save_file) as f:
            return memory_from_json(json.load(f))

    def expect_memory(self, writes, timeout=5.0, base=None):
        """Waits until the memory is base (the memory at start) with exactly writes applied."""
        expected = apply_writes(base or self.initial, writes)
        last = {}

        def matches():
            last["m"] = self.memory()
            return last["m"] == expected

        try:
            wait_for("the device's memory", matches, timeout)
        except Failure:
            raise Failure("device memory differs:\n" + memory_diff(expected, last.get("m", {})))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        return self.errors()


def memory_json(memory):
    out = {}
    for (area, offset), data in memory.items():
        out.setdefault(f"area{area:02x}", []).append(
            f"0x{offset:04x}: " + " ".join(f"{b:02x}" for b in data))
    return out


def memory_from_json(doc):
    mem = {}
    for area in AREAS:
        buf = bytearray()
        for line in doc.get(f"area{area:02x}", []):
            offset, _, data = line.partition(":")
            offset = int(offset, 16)
            data = hex_bytes(data)
            if len(buf) < offset + len(data):
                buf.extend(bytes(offset + len(data) - len(buf)))
            buf[offset:offset + len(data)] = data
        mem[area] = bytes(buf)
    return mem


def apply_writes(memory, writes):
    out = {a: bytearray(m) for a, m in memory.items()}
    for (area, offset), data in writes.items():
        out[area][offset:offset + len(data)] = data
    return {a: bytes(m) for a, m in out.items()}


def memory_diff(expected, actual):
    lines = []
    for area in AREAS:
        e, a = expected.get(area, b""), actual.get(area, b"")
        for i in range(max(len(e), len(a))):
            eb = e[i] if i < len(e) else None
            ab = a[i] if i < len(a) else None
            if eb != ab:
                lines.append(f"  area {area:02x} offset 0x{i:04x}: expected {eb}, got {ab}")
    return "\n".join(lines[:40]) or "  (no difference)"


# ---------------------------------------------------------------------------------------------
# The accessibility tree


def _role(node):
    return node.getRoleName()


def _showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


_CJK = "\u3000-\u9fff\uff00-\uffef"


def _norm(text):
    # Labels carry layout spaces and a trailing colon ("格    式："); names do not. Spaces
    # between words of English stay, one of a run ("Baud rate").
    text = re.sub(rf"(?<=[{_CJK}])\s+|\s+(?=[{_CJK}])", "", (text or "").strip())
    return re.sub(r"\s+", " ", text).rstrip("：:").rstrip()


def names_of(node):
    """The names a screen reader announces for node. A list (combo box) shows its value as its
    name; it is announced by the labels that name it, led by its group's title."""
    role = _role(node)
    if role != "combo box":
        return {node.name} if node.name else set()
    labels, groups = [], []
    for rel in node.getRelationSet():
        if rel.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(rel.getNTargets()):
            target = rel.getTarget(i)
            (groups if _role(target) == "panel" else labels).append(_norm(target.name))
    names = set(labels)
    names |= {g + " " + label for g in groups for label in labels}
    return names


def _walk(node, only_showing=True):
    stack = [node]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        try:
            if only_showing and n is not node and not _showing(n):
                continue
            yield n
            stack.extend(n.getChildAtIndex(i) for i in reversed(range(n.childCount)))
        except Exception:
            continue


class Node:
    """A window or control in the tree, with what a user does to it."""

    def __init__(self, app, acc):
        self.app = app
        self.acc = acc

    # --- reading
    @property
    def name(self):
        return self.acc.name

    @property
    def role(self):
        return _role(self.acc)

    @property
    def description(self):
        return self.acc.description

    def states(self):
        return self.acc.getState()

    @property
    def enabled(self):
        return self.states().contains(pyatspi.STATE_ENABLED)

    @property
    def editable(self):
        """An edit the user can type into: not read-only (Qt reports read-only edits as
        editable and read-only both)."""
        st = self.states()
        return st.contains(pyatspi.STATE_EDITABLE) and not st.contains(pyatspi.STATE_READ_ONLY)

    @property
    def read_only(self):
        return self.states().contains(pyatspi.STATE_READ_ONLY)

    @property
    def read_only(self):
        """A read-only edit: Qt's edits report editable either way, and read-only beside it."""
        return self.states().contains(pyatspi.STATE_READ_ONLY)

    @property
    def checked(self):
        return self.states().contains(pyatspi.STATE_CHECKED)

    @property
    def text(self):
        """An edit's text, a list's current item, a label's or button's text."""
        if self.role == "combo box":
            return self.acc.name
        try:
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return self.acc.name

    def labels(self):
        """Texts of every showing label under this node."""
        return [n.name for n in _walk(self.acc) if _role(n) == "label"]

    # --- finding
    def find_all(self, name, role=None):
        out = []
        for n in _walk(self.acc):
            if (role and _role(n) != role) or (not role and _role(n) in ("label", "panel")):
                continue
            if name in names_of(n):
                out.append(Node(self.app, n))
        return out

    def find(self, name, role=None, timeout=5.0):
        """The one showing control named name (and of role, if given) under this node."""
        def one():
            found = self.find_all(name, role)
            if len(found) > 1:
                raise Failure(f"{len(found)} controls named {name!r}; qualify it by its group")
            return found[0] if found else None

        return wait_for(f"a control named {name!r}", one, timeout)

    def has(self, name, role=None):
        return bool(self.find_all(name, role))

    def group(self, title):
        """The group box titled title."""
        return self.find(title, "panel")

    def controls(self, role):
        """The showing controls of role under this node, in the order of the tree (a form's
        creation order: row by row)."""
        return [Node(self.app, n) for n in _walk(self.acc) if n is not self.acc
                and _role(n) == role]

    # --- doing
    def _action(self, names):
        action = self.acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in names:
                action.doAction(i)
                return
        raise Failure(f"{self.name!r} has no action among {names}")

    def press(self, name=None):
        """Presses the button name under this node, or this node itself."""
        target = self.find(name, "push button") if name else self
        check(target.enabled, f"button {target.name!r} is disabled")
        target._action(("Press", "press", "click"))

    def press_handled(self, name=None, timeout=5.0):
        """Presses as press does and returns once the program has run the click. Qt's
        accessible Press animates it: the button is held down 100 ms and clicks as it comes up
        (a modal box its handler opens shows with the button up)."""
        target = self.find(name, "push button") if name else self
        target.press()

        def up():
            try:
                return not target.states().contains(pyatspi.STATE_PRESSED)
            except Exception:  # the button went with its window
                return True

        wait_for(f"{target.name!r} to come up", up, timeout)

    def toggle(self, name):
        box = self.find(name)
        box._action(("Toggle", "toggle", "Press", "press", "click"))

    def focus(self):
        """Focus as a user gives it: a click on the control (grabFocus does not reach every
        control through Qt's bridge)."""
        if self.states().contains(pyatspi.STATE_FOCUSED):
            return
        self.acc.queryComponent().grabFocus()
        try:
            wait_for("focus", lambda: self.states().contains(pyatspi.STATE_FOCUSED), 0.3)
            return
        except Failure:
            pass
        self.click()
        wait_for(f"focus on {self.name!r}",
                 lambda: self.states().contains(pyatspi.STATE_FOCUSED), 3)

    def click(self):
        """A left click at the control's centre; returns once the X server has the release."""
        box = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        d = _display()
        xtest.fake_input(d, X.MotionNotify, x=box.x + box.width // 2, y=box.y + box.height // 2)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()

    def set_text(self, name, text):
        """Types text into the edit name, replacing what it holds, with real key events."""
        edit = self.find(name)
        edit.focus()
        keys("ctrl+a", "BackSpace")
        type_text(text)
        # Each key may run the edit's handlers (a filter over a table): slow in a sanitizer
        # build on a busy machine. The wait ends as soon as the text is there.
        try:
            wait_for(f"{name!r} to read {text!r}", lambda: edit.text == text, 10)
        except Failure as e:
            raise Failure(f"{e}; it reads {edit.text!r}")

    def type_keys(self, name, text):
        """Types text at the end of the edit name, as a user adds to what is there."""
        edit = self.find(name)
        edit.focus()
        keys("End")
        type_text(text)

    def pick(self, name, item):
        """Picks item in the list name: its menu opened, then real keys to the item."""
        self.find(name, "combo box").choose(item)

    def choose(self, item):
        """Picks item in this list: its menu opened, then real keys to the item (the first of
        equal items)."""
        items = [c.name for c in _walk(self.acc, only_showing=False) if _role(c) == "list item"]
        check(item in items, f"{self.text!r} list has no item {item!r} (items: {items})")
        check(self.enabled, f"the list showing {self.text!r} is disabled")
        self._action(("ShowMenu", "showMenu", "Press"))
        # The keys go to the popup once it shows (Qt gives an open popup every key).
        popup = [c for c in _walk(self.acc, only_showing=False) if _role(c) == "list"]
        check(popup, f"the list showing {self.text!r} has no popup list")
        wait_for("the list's popup to show", lambda: _showing(popup[0]), 3)
        keys("Home", *["Down"] * items.index(item), "Return")
        wait_for(f"the list to show {item!r}", lambda: self.text == item, 3)

    def select_tab(self, title):
        tab = self.find(title, "page tab")
        tab._action(("Press",))
        # The tab list is named by its current tab.
        wait_for(f"tab {title!r}", lambda: tab.acc.parent.name == title, 3)


_DISPLAY = []


def _display():
    if not _DISPLAY:
        _DISPLAY.append(Xlib.display.Display())
    return _DISPLAY[0]


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "15", *names], check=True)


_BOUND = {}  # a character the keyboard map had no key for -> the spare keycode given it


def _bind_keys(text):
    """Gives each character of text that no key types a spare keycode of its own, for the
    rest of the case. xdotool would bind a scratch key for each such character and unbind it
    after the key went: a program that reads its key events later (a loaded machine) reads
    them against the map of another moment and loses the character."""
    d = _display()
    first = d.display.info.min_keycode
    count = d.display.info.max_keycode - first + 1
    keymap = d.get_keyboard_mapping(first, count)
    known = {ks for row in keymap for ks in row if ks}
    spare = [first + i for i, row in enumerate(keymap) if not any(row)]
    changed = False
    for c in dict.fromkeys(text):
        keysym = 0x01000000 | ord(c)  # the keysym of a Unicode character
        if ord(c) < 0x80 or c in _BOUND or keysym in known:
            continue
        used = set(_BOUND.values())
        free = [k for k in spare if k not in used]
        check(free, "no spare keycode left to type " + repr(c))
        d.change_keyboard_mapping(free[0], [(keysym,) * len(keymap[0])])
        _BOUND[c] = free[0]
        changed = True
    if changed:
        d.sync()


def type_text(text):
    if text:
        _bind_keys(text)
        subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


# ---------------------------------------------------------------------------------------------
# The program


class Velqo:
    """velqo started as a user starts it, in its own directory (its settings file lands there)."""

    def __init__(self, workdir, args):
        self.registry_desktop = pyatspi.Registry.getDesktop(0)  # the registry runs before velqo
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.stderr = open(os.path.join(workdir, "velqo.stderr"), "w+")
        self.proc = subprocess.Popen([os.path.abspath(os.path.join(BIN, "velqo")), *args],
                                     cwd=workdir, env=env, stderr=self.stderr)
        self.acc = wait_for("velqo on the accessibility bus", self._find_app, 15)

    def _find_app(self):
        desk = self.registry_desktop
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and a.get_process_id() == self.proc.pid:
                return a
        return None

    def windows(self):
        return [Node(self, w) for w in _walk(self.acc) if w is not self.acc
                and w.parent == self.acc]

    def window(self, title, role=None, timeout=5.0):
        """The showing top-level window (dialog or message box) titled title."""
        def probe():
            check(self.proc.poll() is None, f"velqo ended (status {self.proc.returncode}) "
                  f"while waiting for {title!r}")
            for i in range(self.acc.childCount):
                w = self.acc.getChildAtIndex(i)
                if w is not None and w.name == title and (role is None or _role(w) == role) \
                        and _showing(w):
                    return Node(self, w)
            return None

        return wait_for(f"the window {title!r}", probe, timeout, interval=0.005)

    def box(self, title, timeout=5.0):
        """A message box (role alert) titled title."""
        return self.window(title, "alert", timeout)

    def boxes(self):
        return [Node(self, self.acc.getChildAtIndex(i)) for i in range(self.acc.childCount)
                if _role(self.acc.getChildAtIndex(i)) == "alert"
                and _showing(self.acc.getChildAtIndex(i))]

    def dismiss(self, title, text=None, timeout=5.0):
        """Waits for the box titled title, checks its text, and presses its 确定."""
        box = self.box(title, timeout)
        if text is not None:
            check(text in box.labels(), f"box {title!r} says {box.labels()}, not {text!r}")
        box.press("确定")
        wait_for(f"box {title!r} to close", lambda: not _showing(box.acc) or box.acc.parent is None, 3)
        return box

    def main_window(self, timeout=10.0):
        return self.window("RK20/RK60参数设置软件", "dialog", timeout)

    def connect(self, timeout=15.0):
        """OK in the port dialog, then the start-up chain through to its 完成 box."""
        self.window("选择串口号").press("确定")
        win = self.main_window(timeout)
        self.dismiss("完成", "已完成查询", timeout)
        return win

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"velqo still running {timeout} s later")

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(5)
        self.stderr.seek(0)
        return self.stderr.read()


# ---------------------------------------------------------------------------------------------
# Cases


CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


class Session:
    """The devices and programs of one case, stopped at its end."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="velqo-e2e-")
        self.devices, self.programs = [], []

    def device(self, memory=None, args=(), name=None, replay=None, listen=None):
        d = Device(self.dir, memory, args, name or f"dev{len(self.devices)}", replay, listen)
        self.devices.append(d)
        return d

    def velqo(self, *args):
        v = Velqo(self.dir, [str(a) for a in args])
        self.programs.append(v)
        return v

    def connected(self, memory=None, tab=None, device_args=()):
        """A device with memory, velqo on its port through the start-up chain, on tab."""
        dev = self.device(memory, device_args)
        v = self.velqo("--port", dev.path)
        win = v.connect()
        if tab:
            win.select_tab(tab)
        return dev, v, win

    def close(self, failed):
        for v in self.programs:
            err = v.stop()
            if failed and err.strip():
                print("--- velqo stderr\n" + err, file=sys.stderr)
        for d in self.devices:
            err = d.stop()
            if failed and err.strip():
                print(f"--- velqo-sim stderr ({os.path.basename(d.link)})\n" + err,
                      file=sys.stderr)
        if not failed:
            shutil.rmtree(self.dir, ignore_errors=True)
        else:
            print(f"case files kept in {self.dir}", file=sys.stderr)


def main(argv):
    if len(argv) != 2 or argv[1] not in CASES:
        print("usage: CASE, one of: " + " ".join(sorted(CASES)), file=sys.stderr)
        return 2
    session = Session()
    failed = True
    try:
        CASES[argv[1]](session)
        failed = False
        print(f"{argv[1]}: passed")
        return 0
    except Failure as e:
        print(f"{argv[1]}: FAILED: {e}", file=sys.stderr)
        return 1
    finally:
        session.close(failed)
