"""The server page (tab "服务器参数"): what a query shows, the bytes a set writes, the refused
overlong text, and the lock that follows the communication page's "不使用澜序云"."""

import time

from e2e import case, check, check_equal, check_heard_only, hex_bytes, press_and_settle, wait_for


def field(length_byte_at, text, capacity):
    """A length byte and its zero-padded content area, text in code page 936."""
    data = text.encode("gbk") if isinstance(text, str) else text
    return {(1, length_byte_at): bytes([len(data)]) + data + bytes(capacity - len(data))}


# Station 300; registration 5 times every 30 s, heartbeat 4 times every 60 s; UDP to
# 10.20.30.40:5000 rtu.example.net; backup 8.8.4.4:6000 备用.example.net; APN CMIOT; every
# packet group filled in as text; 0x0184 = 1: "不使用澜序云", so the server fields are open.
SERVER_MEMORY = {
    (1, 0x0008): hex_bytes("01 2C"),
    (1, 0x0013): hex_bytes("05 1E 04 3C"),
    (1, 0x0018): hex_bytes("01 281E140A 8813"),
    **field(0x001F, "rtu.example.net", 59),
    (1, 0x005B): hex_bytes("01 0404 0808 7017"),
    **field(0x0062, "备用.example.net", 59),
    **field(0x0148, "CMIOT", 59),
    (1, 0x0184): hex_bytes("01"),
    **field(0x0185, "REG-300", 31),
    **field(0x01A5, "OK", 7),
    **field(0x01AD, "HB", 15),
    **field(0x01BD, "ACK", 7),
    **field(0x01C5, "Q?", 15),
    **field(0x01D5, "A!", 7),
    **field(0x01DD, "##", 15),
}

SERVER_SHOWN = {
    "站点号": "300",
    "主服务器IP": "10.20.30.40",
    "主服务器 端口": "5000",
    "主服务器域名": "rtu.example.net",
    "APN": "CMIOT",
    "备服务器IP": "8.8.4.4",
    "备服务器 端口": "6000",
    "备服务器域名": "备用.example.net",
    "登录包内容": "REG-300",
    "登录/注册参数 响应包内容": "OK",
    "注册失败次数": "5",
    "注册间隔时间": "30",
    "心跳包内容": "HB",
    "心跳参数 响应包内容": "ACK",
    "心跳失败次数": "4",
    "心跳间隔时间": "60",
    "数据包加头": "##",
    "应答包内容": "Q?",
    "应答参数 响应包内容": "A!",
}

SERVER_CHECKED = {
    "TCP": False,
    "UDP": True,
    "启用APN": True,
    "备用服务器": True,
    "登录/注册参数 启用": True,
    "心跳参数 启用": True,
    "指定数据头 启用": True,
    "应答参数 启用": True,
    "登录/注册参数 16进制": False,
    "心跳参数 16进制": False,
    "指定数据头 16进制": False,
    "应答参数 16进制": False,
}


def check_server_page(win, shown=SERVER_SHOWN, checked=SERVER_CHECKED):
    for name, value in shown.items():
        check_equal(win.find(name).text, value, name)
    for name, value in checked.items():
        check_equal(win.find(name).checked, value, f"{name} checked")


@case
def server_query(s):
    dev, v, win = s.connected(SERVER_MEMORY, "服务器参数")
    check_server_page(win)
    # The byte counts beside the text fields.
    labels = win.labels()
    for count in ("15/59", "5/59", "16/59", "7/31", "2/7", "3/7"):
        check(count in labels, f"no byte count {count!r} among {labels}")

    # A new domain and heartbeat in the device, the heartbeat group switched to hex: 查询 shows
    # the domain as text and the heartbeat bytes as hex.
    dev.control("write 1 1f 03616263")
    win.toggle("心跳参数 16进制")
    wait_for("the heartbeat in hex", lambda: win.find("心跳包内容").text == "48 42", 3)
    dev.control("write 1 1ad 03 010280")
    win.press("查询")
    wait_for("the page to show the new domain",
             lambda: win.find("主服务器域名").text == "abc", 10)
    wait_for("the new heartbeat in hex", lambda: win.find("心跳包内容").text == "01 02 80", 3)
    check_equal(win.find("心跳参数 响应包内容").text, "41 43 4B", "heartbeat response in hex")
    check_equal(win.find("登录包内容").text, "REG-300", "login packet, still text")
    check(v.running() and not v.boxes(), "a query shows no message")


@case
def server_set(s):
    dev, v, win = s.connected(SERVER_MEMORY, "服务器参数")
    win.set_text("主服务器域名", "cloud.rk-iot.cn")
    win.set_text("备服务器 端口", "8080")
    win.toggle("登录/注册参数 16进制")
    wait_for("the login packet in hex",
             lambda: win.find("登录包内容").text == "52 45 47 2D 33 30 30", 3)
    check_equal(win.find("登录/注册参数 响应包内容").text, "4F 4B", "login response in hex")
    win.set_text("登录包内容", "01 02 03 ab")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 15)
    # Exactly these bytes changed; everything else the five writes carry is as it was.
    dev.expect_memory({
        (1, 0x001F): bytes([15]) + b"cloud.rk-iot.cn",
        (1, 0x0060): hex_bytes("90 1F"),
        (1, 0x0185): hex_bytes("04 010203AB 000000"),
    })


@case
def server_overlong_domain(s):
    dev, v, win = s.connected(SERVER_MEMORY, "服务器参数")
    win.set_text("主服务器域名", "d" * 60)
    check("60/59" in win.labels(), "the count shows 60/59")
    mark = dev.log_mark()
    win.press("设置")
    v.dismiss("警告", "主服务器域名不允许超过59个字节！")
    check(win.find("设置", "push button").enabled, "设置 is enabled again")
    # Nothing was sent: the page's query after it is all the device hears.
    press_and_settle(win, dev, "查询")
    check_heard_only(dev, mark, "read ", "the refused set")
    check(not v.boxes(), f"no other message: {[b.name for b in v.boxes()]}")
    dev.expect_memory({})


def _wait_lock(nodes, locked, what):
    """Waits until the server fields are locked (or open); returns the seconds it took."""
    start = time.monotonic()

    def state():
        edits_ok = all(n.read_only == locked for n in nodes["edits"])
        boxes_ok = all(n.enabled != locked for n in nodes["boxes"])
        return edits_ok and boxes_ok

    wait_for(what, state, 3)
    return time.monotonic() - start


# Needs the communication page's "不使用澜序云" box on tab 0.
@case
def server_lock(s):
    dev, v, win = s.connected(SERVER_MEMORY, "服务器参数")
    # The nodes are kept while their tab is hidden: their states stay readable.
    nodes = {
        "edits": [win.find(n) for n in ("站点号", "主服务器IP", "主服务器 端口", "主服务器域名",
                                        "APN", "备服务器IP", "备服务器 端口", "备服务器域名")],
        "boxes": [win.find(n) for n in ("TCP", "UDP", "启用APN", "备用服务器", "登录/注册参数 启用",
                                        "心跳参数 启用", "指定数据头 启用", "应答参数 启用")],
    }
    login = win.find("登录包内容")
    _wait_lock(nodes, False, "the server fields open (不使用澜序云 is checked)")
    win.select_tab("通讯参数")
    opt_out = win.find("不使用澜序云")
    check(opt_out.checked, "不使用澜序云 is checked for 0x0184 = 1")
    for locked in (True, False):
        win.toggle("不使用澜序云")
        took = _wait_lock(nodes, locked, "the server fields " + ("locked" if locked else "open"))
        # One sync tick is 100 ms; the rest allows for the accessibility bus.
        check(took < 0.3, f"the lock took {took:.3f} s")
        check(not login.read_only, "the login group follows its own enable box")
