"""The RTU page (tab "RTU参数"): the grid of 40 cells, the friendly controls that show its named
bytes, and which of them the firmware lets the user edit."""

from e2e import case, check, check_equal, wait_for

RTU = (2, 0)

# Flags off/on, master address 4660 low byte first, channel "网络通道1", AI/DI/DO 8/16/4,
# period 600 high byte first, the unnamed bytes numbered.
RTU_BYTES = bytes([9, 0, 1, 0x34, 0x12, 3] + list(range(10, 19)) + [8, 16, 4, 2, 88]
                  + list(range(100, 120)))
RTU_MEMORY = {RTU: RTU_BYTES}

B7706 = ("--upv", "W42-2B7706-V1.03")
OTHER = ("--upv", "W43-2B7707-V1.03")

FRIENDLY_EDITS = ["主站地址", "上传周期", "上传AI数量", "上传DI数量", "上传DO数量"]
FRIENDLY_BOXES = ["激活IO扩展", "开启主动上传"]


def cell(i):
    return f"自定义参数 {i}"


def cells(win):
    found = win.group("自定义参数").controls("text")
    check_equal([c.name for c in found], [cell(i) for i in range(40)], "cells in 自定义参数")
    return found


def check_cells(win, block):
    for i, (c, b) in enumerate(zip(cells(win), block)):
        check_equal(c.text, str(b), f"cell {i}")


def check_friendly(win, shown):
    for name, value in shown.items():
        if name in FRIENDLY_BOXES:
            check_equal(win.find(name).checked, value, name)
        elif name == "上传通道":
            check_equal(win.find(name, "combo box").text, value, name)
        else:
            check_equal(win.find(name).text, value, name)


def friendly_controls(win):
    return [win.find(n) for n in FRIENDLY_EDITS + FRIENDLY_BOXES] + \
        [win.find("上传通道", "combo box")]


SHOWN = {"激活IO扩展": False, "开启主动上传": True, "上传通道": "网络通道1", "主站地址": "4660",
         "上传周期": "600", "上传AI数量": "8", "上传DI数量": "16", "上传DO数量": "4"}


def changed(at):
    """The prepared block with the bytes at (byte: value) written."""
    out = bytearray(RTU_BYTES)
    for i, value in at.items():
        out[i] = value
    return {RTU: bytes(out)}


@case
def rtu_other_firmware(s):
    dev, v, win = s.connected(RTU_MEMORY, "RTU参数", OTHER)
    check_cells(win, RTU_BYTES)
    check_friendly(win, SHOWN)
    for c in friendly_controls(win):
        check(not c.enabled, f"{c.name!r} enabled on W43 firmware")
    for c in cells(win):
        check(c.enabled and not c.read_only, f"{c.name!r} read-only on W43 firmware")
    # The grid is edited; the friendly controls follow.
    win.set_text(cell(5), "12")
    win.set_text(cell(3), "1")
    win.set_text(cell(30), "200")
    win.set_text(cell(1), "1")
    check_friendly(win, {"上传通道": "无", "主站地址": "4609", "激活IO扩展": True})
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    dev.expect_memory(changed({1: 1, 3: 1, 5: 12, 30: 200}))


@case
def rtu_b7706_firmware(s):
    dev, v, win = s.connected(RTU_MEMORY, "RTU参数", B7706)
    check_cells(win, RTU_BYTES)
    check_friendly(win, SHOWN)
    for c in cells(win):
        check(not c.enabled and c.read_only, f"{c.name!r} editable on B7706 firmware")
    for c in friendly_controls(win):
        check(c.enabled, f"{c.name!r} disabled on B7706 firmware")
    win.toggle("激活IO扩展")
    win.set_text("主站地址", "513")
    win.set_text("上传周期", "65535")
    win.set_text("上传DO数量", "0")
    win.pick("上传通道", "无")
    # The locked grid keeps up.
    wait_for("cell 1 to follow the box", lambda: win.find(cell(1)).text == "1", 3)
    for i, text in {3: "1", 4: "2", 5: "10", 17: "0", 18: "255", 19: "255"}.items():
        check_equal(win.find(cell(i)).text, text, f"cell {i}")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    dev.expect_memory(changed({1: 1, 3: 1, 4: 2, 5: 10, 17: 0, 18: 255, 19: 255}))


@case
def rtu_bounds(s):
    dev, v, win = s.connected(RTU_MEMORY, "RTU参数", OTHER)
    # A cell without a friendly control refuses a value past a byte, as the others do: what it
    # shows is what a set sends.
    win.set_text(cell(30), "")
    win.type_keys(cell(30), "256")
    v.dismiss("警告", "当前值不允许超过255！")
    check_equal(win.find(cell(30)).text, "25", "cell 30 after 256 was typed")
    win.set_text(cell(18), "")
    win.type_keys(cell(18), "300")
    v.dismiss("警告", "当前值不允许超过255！")
    check_equal(win.find(cell(18)).text, "30", "cell 18 after 300 was typed")
    check_equal(win.find("上传周期").text, str(30 * 256 + 88), "上传周期 after cell 18")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    dev.expect_memory(changed({18: 30, 30: 25}))


@case
def rtu_friendly_bound(s):
    dev, v, win = s.connected(RTU_MEMORY, "RTU参数", B7706)
    win.set_text("主站地址", "")
    win.type_keys("主站地址", "70000")
    v.dismiss("警告", "当前值不允许超过65535！")
    check_equal(win.find("主站地址").text, "7000", "主站地址 after 70000 was typed")
    check_equal(win.find(cell(3)).text, str(7000 % 256), "cell 3")
    check_equal(win.find(cell(4)).text, str(7000 // 256), "cell 4")


@case
def rtu_query_again(s):
    dev, v, win = s.connected(RTU_MEMORY, "RTU参数", OTHER)
    # Byte 1 stored as 7 reads as 1; byte 5 past the list picks "无" and keeps its number.
    dev.control("write 2 0 00 07 00 01 00 0c")
    win.press("查询")
    wait_for("the page to show the new memory", lambda: win.find(cell(5)).text == "12", 10)
    check_friendly(win, {"激活IO扩展": True, "开启主动上传": False, "上传通道": "无",
                         "主站地址": "1"})
    check_equal(win.find(cell(1)).text, "1", "cell 1")
    check_equal(win.find(cell(39)).text, "119", "cell 39")
