#pragma once

// The texts of a traffic record, as pure functions: what kind of frame it is, what its bytes
// say, and what became of it. The traffic window, the status bar and the command line's trace
// all show these; none of them decodes a frame itself.

#include "traffic.h"

#include <QString>

namespace velqo {

// 发送, 接收, or 事件 for the records between frames.
QString directionText(Direction direction);
// 参数读, 参数写, 识别, "Modbus 03" (the function from the bytes when there are any), 未知.
QString kindText(const TrafficRecord& r);
// The bytes as spaced upper-case hex ("4F 3F 2F").
QString hexText(QByteArrayView bytes);
// A Modbus function's name (读保持寄存器, 写多个线圈, ...; 功能码 0x41 for one not listed).
QString modbusFunctionName(quint8 function);
// What the bytes say: a parameter frame's area, command, offset and length ("区01 读
// 偏移0x0126 长度26"), a Modbus frame's station, function and fields ("站1 写单线圈 地址0x0002
// 通"), the identity query, the identity reply's version text. Empty for events.
QString decodedText(const TrafficRecord& r);
// The verdict of received bytes (正确, CRC错误, 长度不足, 帧头不符, 站号不符, 异常码 02, ...) or
// the event (无应答, 第1次重发（共4次）, 放弃（已发送5次）); empty for a request.
QString resultText(const TrafficRecord& r);

// Received bytes that were refused, no reply, and give-ups: what a user looking for the fault
// wants to see.
bool isFault(const TrafficRecord& r);
// Parameter frames and the identity exchange, as opposed to Modbus.
bool isParameterKind(TrafficKind kind);

// Stable words for files: tx, rx, event; param-read, param-write, identity, modbus, unknown;
// accepted, short, long, bad-crc, wrong-header, wrong-station, exception, after-gap,
// unexpected, no-reply, resend, gave-up, line-busy, skipped. Empty for a request's verdict.
QString directionWord(Direction direction);
QString kindWord(TrafficKind kind);
QString verdictWord(const TrafficRecord& r);

} // namespace velqo
