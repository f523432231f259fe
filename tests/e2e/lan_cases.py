"""The LAN page (tab "LAN网口参数"): what a query shows and the bytes a set writes."""

from e2e import case, check_equal, hex_bytes, wait_for

LAN = (1, 0x0126)

# UDP-Client to 10.1.2.3:502, TCP-Client to 192.168.1.11:8080, own 192.168.1.10/24 via .1.
LAN_MEMORY = {LAN: hex_bytes("02 00 03020 10A F601 0B01A8C0 901F 0A01A8C0 00FFFFFF 0101A8C0")}

LAN_SHOWN = {
    "LAN网络通道1 协议类型": "UDP-Client",
    "LAN网络通道1 目标IP": "10.1.2.3",
    "LAN网络通道1 端口": "502",
    "LAN网络通道2 协议类型": "TCP-Client",
    "LAN网络通道2 目标IP": "192.168.1.11",
    "LAN网络通道2 端口": "8080",
    "本机IP": "192.168.1.10",
    "子网掩码": "255.255.255.0",
    "默认网关": "192.168.1.1",
}


def check_lan_page(win, shown=LAN_SHOWN):
    for name, value in shown.items():
        check_equal(win.find(name).text, value, name)


@case
def lan_set(s):
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    win.pick("LAN网络通道1 协议类型", "TCP-Server")
    win.set_text("LAN网络通道1 目标IP", "172.16.0.9")
    win.set_text("LAN网络通道1 端口", "65535")
    win.pick("LAN网络通道2 协议类型", "关闭通道")
    win.set_text("本机IP", "10.0.0.2")
    win.set_text("子网掩码", "255.0.0.0")
    win.set_text("默认网关", "10.0.0.1")
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 10)
    dev.expect_memory({LAN: hex_bytes(
        "01 04 090010AC FFFF 0B01A8C0 901F 0200000A 000000FF 0100000A")})


@case
def lan_query(s):
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    check_lan_page(win)
    dev.control("write 1 126 03 04 04030201 0100 08080808 3500 6401A8C0 0000FFFF FE01A8C0")
    win.press("查询")
    wait_for("the page to show the new memory",
             lambda: win.find("本机IP").text == "192.168.1.100", 10)
    check_lan_page(win, {
        "LAN网络通道1 协议类型": "UDP-Server",
        "LAN网络通道1 目标IP": "1.2.3.4",
        "LAN网络通道1 端口": "1",
        "LAN网络通道2 协议类型": "关闭通道",
        "LAN网络通道2 目标IP": "8.8.8.8",
        "LAN网络通道2 端口": "53",
        "本机IP": "192.168.1.100",
        "子网掩码": "255.255.0.0",
        "默认网关": "192.168.1.254",
    })


@case
def lan_port_bound(s):
    dev, v, win = s.connected(LAN_MEMORY, "LAN网口参数")
    win.set_text("LAN网络通道2 端口", "")
    win.type_keys("LAN网络通道2 端口", "70000")
    v.dismiss("警告", "当前值不允许超过65535！")
    check_equal(win.find("LAN网络通道2 端口").text, "7000", "port after 70000 was typed")
