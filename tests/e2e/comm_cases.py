"""The communication page (tab "通讯参数"): what a query shows and the bytes a set writes."""

from e2e import case, check, check_equal, hex_bytes, press_and_settle, wait_for

# Cloud block, network block and the port bytes of a prepared device.
COMM_MEMORY = {
    (1, 0x0006): hex_bytes("09 02 012C 01 0000 3039 00010000 0000000000 01"),
    (1, 0x009E): hex_bytes("025651200001 02 c0a80164 ffffff00 c0a80101 72727272 03 00 00"
                           "0a000005 5000 c0a80114 401f 000000000000 00") + bytes(59),
    (1, 0x0140): hex_bytes("04 07 0a 03"),
    (1, 0x0184): hex_bytes("00"),
}

COMM_SHOWN = {
    "串口1（TTL） 波特率": "38400",
    "串口1（TTL） 格式": "E-8-1",
    "串口2（TTL/485） 波特率": "2400",
    "串口2（TTL/485） 格式": "M-8-2",
    "串口3（485） 波特率": "57600",
    "串口3（485） 格式": "M-8-1",
    "组号": "65536",
    "站点号": "300",
    "MODBUS地址": "44",
    "终端ID": "12345",
    "本机IP": "192.168.1.100",
    "子网掩码": "255.255.255.0",
    "默认网关": "192.168.1.1",
    "DNS服务器": "114.114.114.114",
    "MAC地址": "02-56-51-20-00-01",
    "网络通道1 协议类型": "UDP-Client",
    "网络通道1 目标IP/域名": "10.0.0.5",
    "网络通道1 目标端口": "80",
    "网络通道2 协议类型": "TCP-Server",
    "网络通道2 目标IP/域名": "192.168.1.20",
    "网络通道2 目标端口": "8000",
}
COMM_CHECKED = {"启用云服务器": True, "不使用澜序云": False, "TCP": False, "UDP": True,
                "自动获取IP": False, "网络通道1": True, "网络通道2": False}


@case
def comm_query(s):
    dev, v, win = s.connected(COMM_MEMORY)
    for name, value in COMM_SHOWN.items():
        check_equal(win.find(name).text, value, name)
    for name, checked in COMM_CHECKED.items():
        check_equal(win.find(name).checked, checked, name)
    for name in ("MODBUS地址", "终端ID", "MAC地址", "子网掩码"):
        node = win.find(name)
        check_equal((node.enabled, node.editable), (True, False), f"{name} read-only, not disabled")
    # Channel 2 is off: its fields are disabled.
    check_equal(win.find("网络通道2 目标IP/域名").enabled, False, "channel 2 target enabled")


@case
def comm_set(s):
    dev, v, win = s.connected(COMM_MEMORY)
    win.set_text("站点号", "513")
    check_equal(win.find("MODBUS地址").text, "1", "Modbus address of station 513")
    win.pick("串口2（TTL/485） 波特率", "115200")
    win.set_text("网络通道1 目标IP/域名", "rtu.example.net")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 15)
    dev.expect_memory({
        (1, 0x0006): hex_bytes("09 02 0201 01"),
        (1, 0x000F): hex_bytes("00010000"),
        (1, 0x0018): hex_bytes("01"),
        (1, 0x00A4): hex_bytes("02 c0a80164 ffffff00 c0a80101 72727272 03 00"),
        # A host name: 0.0.0.0 as the address, then the name.
        (1, 0x00B8): hex_bytes("00000000 5000 c0a80114 401f"),
        (1, 0x00CA): bytes([15]) + b"rtu.example.net" + bytes(44),
        (1, 0x0140): hex_bytes("0b 07 0a 03"),
        (1, 0x0184): hex_bytes("00"),
    })


@case
def comm_station_bound(s):
    dev, v, win = s.connected(COMM_MEMORY)
    win.set_text("站点号", "")
    win.type_keys("站点号", "25")
    wait_for("MODBUS地址 25", lambda: win.find("MODBUS地址").text == "25", 2)
    win.type_keys("站点号", "6")
    wait_for("MODBUS地址 0", lambda: win.find("MODBUS地址").text == "0", 2)
    win.set_text("站点号", "")
    win.type_keys("站点号", "65536")
    v.dismiss("警告", "站点号不允许大于65535。")
    check_equal(win.find("站点号").text, "6553", "station after 65536 was typed")
    check_equal(win.find("MODBUS地址").text, "153", "Modbus address of 6553")


BROADCAST = "MODBUS地址将为0（广播地址），调试功能无法访问该设备。"


@case
def comm_station_broadcast(s):
    """A station whose low byte is 0 (256) gives the Modbus address 0: said under it while it
    is typed, and 设置 writes it all the same."""
    dev, v, win = s.connected(COMM_MEMORY)
    check(BROADCAST not in win.labels(), "the broadcast warning shown for station 300")
    win.set_text("站点号", "256")
    wait_for("the broadcast warning", lambda: BROADCAST in win.labels(), 2)
    check_equal(win.find("MODBUS地址").text, "0", "Modbus address of station 256")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 15)
    dev.expect_memory({(1, 0x0006): hex_bytes("09 02 0100 01")})
    win.set_text("站点号", "257")
    wait_for("the warning gone", lambda: BROADCAST not in win.labels(), 2)


def _set_moves_line(s, port, number, address, device_args):
    """设置 giving the port the window talks on other settings: the window says so first,
    writes it last, follows the device to its new line and says where it is; the status bar
    shows the new line and the next 查询 works."""
    dev, v, win = s.connected(device_args=["--line-match", *device_args])
    win.pick(f"{port} 波特率", "9600")
    win.pick(f"{port} 格式", "O-8-2")
    win.set_text("组号", "4242")
    win.press("设置")
    box = v.box("警告", 10)
    check(any(f"设备的串口{number}（本软件正在{dev.path}上使用的通信口）将从 115200 N-8-1 改为 9600 O-8-2"
              in t for t in box.labels()), f"the warning says {box.labels()}")
    box.press("确定")
    v.dismiss("设置完成", f"设置参数完成！\n设备现在在 9600 O-8-2 上应答，本软件已跟随到该设置（{dev.path}）。",
              20)
    dev.expect_memory({(1, address): hex_bytes("06 05"), (1, 0x000F): hex_bytes("00001092")})
    wait_for("the status bar at 9600,O,8,2",
             lambda: any("9600,O,8,2" in t for t in win.labels()), 3)
    press_and_settle(win, dev, "查询")
    check(not v.boxes(), f"a box came up after 查询: {[b.name for b in v.boxes()]}")
    check_equal(win.find(f"{port} 格式").text, "O-8-2", f"{port} read back")


@case
def comm_set_moves_line(s):
    _set_moves_line(s, "串口1（TTL）", 1, 0x0006, [])


@case
def comm_set_moves_line_port2(s):
    """The same with the PC on the device's port 2; port 1, at the same settings, is not changed."""
    _set_moves_line(s, "串口2（TTL/485）", 2, 0x0140,
                    ["--pc-port", "2", "--line", "115200,N,8,1"])
