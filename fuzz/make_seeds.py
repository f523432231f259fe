"""Writes the seed inputs of fuzz/corpus from the protocol's documented example frames."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = bytes.fromhex("4f3f2f1f5f6ffffe")


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return data + struct.pack("<H", crc)


def param(area, cmd, offset, length, payload=b""):
    return crc16(MAGIC + bytes([area, cmd]) + struct.pack("<HH", offset, length) + payload)


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


lan = bytes.fromhex("0004c800a8c0f6010000000000000a00a8c000ffffff0100a8c0")
for mode in (0, 1):
    write("reply", f"read-{mode}", bytes([mode, 0, 0x26, 25]) + param(1, 3, 0x0126, 26, lan))
    write("reply", f"write-{mode}", bytes([mode, 1, 0x26, 25]) + param(2, 4, 0x0126, 26))
    write("reply", f"coils-{mode}", bytes([mode, 2, 0, 0]) + crc16(bytes.fromhex("01010105")))
    write("reply", f"analog-{mode}", bytes([mode, 3, 0, 0]) +
          crc16(bytes.fromhex("010410") + bytes.fromhex("0000803f") * 4))

cloud = bytes.fromhex("0b02012c010000303900010000000000000001")
net = (bytes.fromhex("025651200001 86 c0a80164 ffffff00 c0a80101 72727272 00 01 00 00000000 5000"
                     "c0a80114 401f 000000000000 0b") + b"example.com").ljust(104, b"\0")
write("blocks", "lan", lan)
write("blocks", "cloud", cloud)
write("blocks", "net", net)
write("blocks", "short", bytes.fromhex("0b02"))

bom = b"\xff\xfe"
write("settings", "utf16", bom + "[通信口]\r\n串口号=COM3\r\n波特率=9600\r\n[单片机]\r\n版本=M11,M12\r\n"
      .encode("utf-16-le"))
write("settings", "utf16-odd", bom + "[其他]\r\n键=值".encode("utf-16-le") + b"x")
write("settings", "gbk", "[单片机]\n版本 = 'M12'\n; note\n".encode("gbk"))
write("settings", "utf8bom", b"\xef\xbb\xbf" + "[通信口]\r串口号=ttyUSB0".encode())

write("sim_input", "read", b"\x01" + param(1, 2, 0x0126, 26))
write("sim_input", "write", b"\x01" + param(1, 1, 0x0018, 1, b"\x01"))
write("sim_input", "identity", b"\x01" + bytes.fromhex("4f3f2f1f5f6f0007fa"))
write("sim_input", "modbus", b"\x01" + crc16(bytes.fromhex("030f0003000101 01")))
write("sim_input", "coils", b"\x01" + crc16(bytes.fromhex("010100000008")))
write("sim_input", "control", b"\x00write 1 126 0a01a8c0")
write("sim_input", "control2", b"\x00analog 3 1.5")

write("packet_text", "hex", bytes([31]) + b"01 02 0A ff")
write("packet_text", "mixed", bytes([7]) + b"1,2,3 0x12 ABC")
write("packet_text", "gbk", bytes([15]) + "心跳包".encode())
write("modbus_reply", "relay", bytes([0, 0]) + crc16(bytes.fromhex("070f00000001")))
write("modbus_reply", "coils", bytes([0, 1]) + crc16(bytes.fromhex("07010105")))
write("modbus_reply", "inputs", bytes([0, 2]) + crc16(bytes.fromhex("0702020080")))
write("modbus_reply", "analog", bytes([1, 3]) + crc16(bytes.fromhex("070420") + bytes.fromhex("0000803f") * 8))
write("modbus_reply", "clock", bytes([0, 4]) + crc16(bytes.fromhex("070306180c1f173b3b")))
write("modbus_reply", "exception", bytes([0, 1]) + crc16(bytes.fromhex("078102")))
