"""The IO page (tab "IO参数"): what a query shows and the bytes a set writes."""

from e2e import case, check, check_equal, hex_bytes

IO = (1, 0x0107)

# Types IN0..IN7, then ranges IN0..IN7.
IO_MEMORY = {IO: hex_bytes("01 02 03 00 02 01 01 01  01 02 01 01 01 00 00 02")}

TYPES = ["请选择", "开关量", "模拟量", "计数器"]
RANGES = ["请选择", "0~10V", "0~20mA"]


def io_lists(win):
    """The sixteen lists of "IO设置" as (type, range) for IN0..IN7: row by row, type first."""
    lists = win.group("IO设置").controls("combo box")
    check_equal(len(lists), 16, "lists in IO设置")
    return [(lists[2 * i], lists[2 * i + 1]) for i in range(8)]


def check_io_page(win, shown):
    """shown: for IN0..IN7 (type, range, range enabled)."""
    for i, ((type_list, range_list), (t, r, enabled)) in enumerate(zip(io_lists(win), shown)):
        check_equal(type_list.text, t, f"IN{i} type")
        check_equal(range_list.text, r, f"IN{i} range")
        check_equal(range_list.enabled, enabled, f"IN{i} range enabled")
        check(type_list.enabled, f"IN{i} type list disabled")


@case
def io_query(s):
    dev, v, win = s.connected(IO_MEMORY, "IO参数")
    # The type lists are also named by their rows.
    check_equal(win.find("IN3通道", "combo box").text, "请选择", "the list named IN3通道")
    check_io_page(win, [
        ("开关量", "0~10V", False),  # IN0 keeps its range, disabled
        ("模拟量", "0~20mA", True),
        ("计数器", "请选择", False),
        ("请选择", "请选择", False),
        ("模拟量", "0~10V", True),
        ("开关量", "请选择", False),
        ("开关量", "请选择", False),
        ("开关量", "请选择", False),
    ])


@case
def io_set(s):
    dev, v, win = s.connected(IO_MEMORY, "IO参数")
    lists = io_lists(win)
    lists[3][0].choose("模拟量")
    lists[3][1].choose("0~20mA")
    lists[4][0].choose("计数器")  # IN4's range goes back to "请选择"
    lists[7][0].choose("模拟量")
    check_equal(lists[4][1].text, "请选择", "IN4 range after 计数器")
    check(not lists[4][1].enabled, "IN4 range still enabled")
    check(lists[7][1].enabled, "IN7 range disabled after 模拟量")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    # The ranges the query reset are written as 请选择 too.
    dev.expect_memory({IO: hex_bytes("01 02 03 02 03 01 01 02  01 02 00 02 00 00 00 00")})
