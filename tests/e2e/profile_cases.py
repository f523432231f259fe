"""Profiles in the window: 保存配置…, 加载配置…, the diff dialog before a write, the backup."""

import glob
import json
import subprocess
import os
import time

from e2e import (BIN, case, check, choose_file, check_equal, hex_bytes, marker_exchange,
                 press_and_settle, wait_for)
from lan_cases import LAN, LAN_MEMORY

OWN_IP = (1, 0x0134)  # the LAN page's own address, 192.168.1.10 in LAN_MEMORY


def open_file(v, win, button, dialog, path):
    win.press(button)
    choose_file(v, dialog, path)


def backups():
    return sorted(glob.glob(os.path.join(os.environ["XDG_DATA_HOME"], "velqo", "backups", "*.json")))


def diff_dialog(v, win, path):
    open_file(v, win, "加载配置…", "打开配置", path)
    return v.window("加载配置", "dialog", 10)


def saved_profile(s):
    """Connected to a device with the LAN page, its profile saved; the device then changed."""
    dev, v, win = s.connected(LAN_MEMORY)
    saved = os.path.join(s.dir, "unit.json")
    open_file(v, win, "保存配置…", "保存配置", saved)
    box = v.box("完成")
    check(any(saved in t for t in box.labels()), f"the save box says {box.labels()}")
    box.press("确定")
    with open(saved) as f:
        check_equal(json.load(f)["lan"]["own_ip"], "192.168.1.10", "the saved lan.own_ip")
    dev.control("write 1 134 6401A8C0")  # 192.168.1.100 behind the program's back
    return dev, v, win, saved


@case
def profile_refused_and_cancelled(s):
    dev, v, win, saved = saved_profile(s)
    changed = {OWN_IP: hex_bytes("6401A8C0")}

    # The system's file dialog opens at once at the last profile file used: its folder, the
    # file's name in the file box.
    win.press("加载配置…")
    d = v.window("打开配置", "dialog")
    check_equal(d.find("文件名").text, os.path.basename(saved), "the file 加载配置… offers")
    check_equal(d.controls("combo box")[0].name, os.path.dirname(saved),
                "the folder 加载配置… opens (查找范围)")

    # A file with a bad value and an unknown field: one warning naming both, nothing sent, and
    # the dialog stays for another file.
    bad = os.path.join(s.dir, "bad.json")
    with open(bad, "w") as f:
        json.dump({"format": "velqo-profile", "version": 1,
                   "lan": {"own_ip": "300.1.1.1"}, "comm": {"colour": 1}}, f)
    choose_file(v, "打开配置", bad)
    text = "\n".join(v.box("警告").labels())
    check("lan.own_ip" in text and "comm.colour" in text, f"the refusal says {text!r}")
    v.dismiss("警告")
    # A file that is not there: the dialog itself does not take it.
    d = v.window("打开配置", "dialog")
    d.set_text("文件名", os.path.join(s.dir, "none.json"))
    wait_for("打开 disabled for a file that is not there",
             lambda: not d.find("打开(O)", "push button").enabled, 3)
    # A file that cannot be read: said in the window's own words, the dialog stays.
    unreadable = os.path.join(s.dir, "unreadable.json")
    with open(unreadable, "w") as f:
        f.write("{}")
    os.chmod(unreadable, 0)
    if os.access(unreadable, os.R_OK):  # root reads it all the same
        os.remove(unreadable)
    else:
        choose_file(v, "打开配置", unreadable)
        box = v.box("警告")
        said = " ".join(box.labels())
        check(f"无法打开文件：{unreadable}" in said, f"the warning says {said!r}")
        box.press("确定")

    # Cancel: the changed field is listed checked, an unchanged one unchecked; nothing written.
    choose_file(v, "打开配置", saved)
    d = v.window("加载配置", "dialog", 10)
    check(d.find("lan.own_ip", "check box").checked, "lan.own_ip is not checked")
    check(not d.find("lan.mask", "check box").checked, "lan.mask is checked")
    check_equal(d.find("lan.own_ip 设备的值", "label").description, "192.168.1.100", "device value")
    check_equal(d.find("lan.own_ip 文件的值", "label").description, "192.168.1.10", "file value")
    # Beside each path, its page and its control as the window shows them.
    for path, where in (("lan.own_ip", "LAN网口参数 · LAN网口自身参数 · 本机IP"),
                        ("comm.port2.baud", "通讯参数 · 串口2（TTL/485） · 波特率")):
        check_equal(d.find(path + " 控件", "label").description, where, f"where {path} is shown")
    d.press("取消")
    dev.expect_memory(changed)
    check_equal(backups(), [], "backups after a cancel")


@case
def profile_write_selected(s):
    dev, v, win, saved = saved_profile(s)
    # 写入所选: the backup of the device as it was, then the file's value read back.
    d = diff_dialog(v, win, saved)
    check(d.find("lan.own_ip", "check box").checked, "lan.own_ip is not checked")
    d.press("写入所选")
    wait_for("the read-back",
             lambda: d.find("lan.own_ip 结果", "label").description == "设备已保存", 15)
    dev.expect_memory({})
    files = backups()
    check_equal(len(files), 1, f"backup files {files}")
    with open(files[0]) as f:
        check_equal(json.load(f)["lan"]["own_ip"], "192.168.1.100", "the backup's lan.own_ip")
    # One box says what was written; the pages then read the device again without another.
    v.dismiss("完成", "已写入1项，设备已保存。", 15)
    d.press("关闭")
    win.select_tab("LAN网口参数")
    wait_for("the LAN page read again", lambda: win.find("本机IP").text == "192.168.1.10", 15)
    button = win.find("查询", "push button")
    wait_for("the pages' read to end", lambda: button.enabled, 15)
    # A box of that read would have come before the end of an exchange after it.
    marker_exchange(win, dev)
    check_equal([b.name for b in v.boxes()], [], "boxes after the pages were read again")


@case
def profile_write_moves_line(s):
    """写入所选 of a profile giving port 1, the port the window talks on, other settings: asked
    as for 设置, written, the device followed to its new line; the next 查询 works there."""
    dev, v, win = s.connected(device_args=["--line-match"])
    path = os.path.join(s.dir, "moves.json")
    with open(path, "w") as f:
        json.dump({"format": "velqo-profile", "version": 1,
                   "comm": {"port1": {"baud": 9600, "format": "O-8-2"}, "group": 4242}}, f)
    d = diff_dialog(v, win, path)
    d.press("写入所选")
    box = v.box("警告", 10)
    check(any("将从 115200 N-8-1 改为 9600 O-8-2" in t for t in box.labels()),
          f"the warning says {box.labels()}")
    box.press("确定")
    v.dismiss("完成", "已写入3项，设备已保存。\n"
              f"设备现在在 9600 O-8-2 上应答，本软件已跟随到该设置（{dev.path}）。", 20)
    dev.expect_memory({(1, 0x0006): hex_bytes("06 05"), (1, 0x000F): hex_bytes("00001092")})
    d.press("关闭")
    wait_for("the status bar at 9600,O,8,2",
             lambda: any("9600,O,8,2" in t for t in win.labels()), 3)
    win.select_tab("通讯参数")
    wait_for("the pages read again on the new line",
             lambda: win.find("串口1（TTL） 格式").text == "O-8-2", 15)
    wait_for("the pages' read to end", lambda: win.find("查询", "push button").enabled, 15)
    press_and_settle(win, dev, "查询")
    check(not v.boxes(), f"a box came up after 查询: {[b.name for b in v.boxes()]}")
    check_equal(win.find("串口1（TTL） 波特率").text, "9600", "port 1 read back")


OFFLINE_TITLE = "RK20/RK60参数设置软件（离线编辑）"


def write_profile(path, doc):
    with open(path, "w") as f:
        json.dump(dict({"format": "velqo-profile", "version": 1}, **doc), f)


@case
def offline_edit(s):
    """velqo --offline PROFILE: the pages from the file, no device; 保存配置 writes them;
    连接设备 identifies the device and the diff dialog writes what differs."""
    dev = s.device(LAN_MEMORY)
    # The device's whole profile (velqo-cli dump), 本机IP changed in it.
    dump = subprocess.run([os.path.join(BIN, "velqo-cli"), "dump", "--json", "--port", dev.path],
                          capture_output=True, text=True, timeout=30)
    check(dump.returncode == 0, f"velqo-cli dump: {dump.stderr}")
    doc = json.loads(dump.stdout)
    doc.pop("ok", None)
    doc.pop("command", None)
    doc["lan"]["own_ip"] = "192.168.1.77"
    path = os.path.join(s.dir, "offline.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    before = dev.requests()
    v = s.velqo("--offline", path, "--port", dev.path)
    win = v.window(OFFLINE_TITLE, "dialog", 10)
    check(win.name.endswith("（离线编辑）"), f"the title {win.name!r}")
    win.select_tab("LAN网口参数")  # the profile's model has the LAN page
    check_equal(win.find("本机IP").text, "192.168.1.77", "本机IP from the profile")
    for name in ("设置", "查询", "加载配置…"):
        button = win.find(name, "push button")
        check(not button.enabled, f"{name} enabled offline")
        check("离线编辑：没有连接设备" in button.description, f"{name} says {button.description!r}")
    win.set_text("LAN网络通道1 端口", "1234")
    check_equal(dev.requests(), before, "requests while offline")

    # 保存配置 writes what the pages show.
    saved = os.path.join(s.dir, "edited.json")
    open_file(v, win, "保存配置…", "保存配置", saved)
    v.dismiss("完成", None, 5)
    with open(saved) as f:
        doc = json.load(f)
    check_equal(doc["lan"]["own_ip"], "192.168.1.77", "the saved lan.own_ip")
    check_equal(doc["taken"]["mcu"], "M12V21", "the saved model")

    # 连接设备: identified, then the diff dialog with the changed fields ticked.
    win.press("连接设备")
    v.window("选择串口号").press("确定")
    d = v.window("加载配置", "dialog", 15)
    check(d.find("lan.own_ip", "check box").checked, "lan.own_ip is not checked")
    d.press("写入所选")
    v.dismiss("完成", "已写入2项，设备已保存。", 15)
    d.press("关闭")
    dev.expect_memory({LAN: hex_bytes(
        "02 00 0302010A D204 0B01A8C0 901F 4D01A8C0 00FFFFFF 0101A8C0")})
    wait_for("the window connected", lambda: win.name == "RK20/RK60参数设置软件", 5)


@case
def offline_other_model(s):
    """A profile of another model: its pages (no LAN tab), and the device refused with the
    reason; 离线编辑 in the port dialog opens the window with empty pages."""
    dev = s.device(LAN_MEMORY)
    path = os.path.join(s.dir, "m11.json")
    write_profile(path, {"taken": {"mcu": "M11V10"}, "comm": {"group": 42}})
    v = s.velqo("--offline", path, "--port", dev.path)
    win = v.window(OFFLINE_TITLE, "dialog", 10)
    check(not win.has("LAN网口参数", "page tab"), "a LAN tab for an M11 profile")
    check_equal(win.find("组号").text, "42", "组号 from the profile")
    win.press("连接设备")
    v.window("选择串口号").press("确定")
    box = v.box("警告", 15)
    said = " ".join(box.labels())
    check("设备的型号（单片机：M12V21）与离线编辑的型号（M11V10）不同" in said, f"the refusal says {said!r}")
    box.press("确定")
    check(win.name.endswith("（离线编辑）"), "no longer offline after the refusal")
    check_equal(win.find("组号").text, "42", "组号 after the refusal")
    check(not win.find("设置", "push button").enabled, "设置 enabled after the refusal")

    # 离线编辑 in the port dialog: empty pages; its 取消 (the close box) still ends the program.
    other = s.velqo("--port", dev.path)
    other.window("选择串口号").press("离线编辑")
    win2 = other.window(OFFLINE_TITLE, "dialog", 10)
    check(win2.name.endswith("（离线编辑）"), f"the title {win2.name!r}")
    check_equal(win2.find("组号").text, "", "组号 with no profile")
