/*
 * Turns a traffic record into text in two forms: translated phrases for a reader (directionText,
 * kindText, decodedText, resultText) and fixed English words (directionWord, kindWord,
 * verdictWord). decodedText works from the bytes and tries the formats in turn: line-state report,
 * identity, parameter frame, then Modbus through decodeModbus. It explains the content only; the
 * judgement comes from the record's event and verdict, where an event takes precedence. The
 * functions keep no state between calls.
 */
#include "traffic_decode.h"

#include "crc.h"
#include "frames.h"
#include "modbus_map.h"
#include "text.h"
#include "tr.h"

namespace velqo {

namespace {

QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// The prefix stays outside toUpper, so its x remains small: 8 gives 0x0008, 11485 gives 0x2CDD.
QString hex4(int v) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// Needs at + 2 bytes in b and does not check; decodeModbus tests the body's size before each use.
// The inner casts keep a byte of 0x80 or more from being sign-extended.
quint16 be16(QByteArrayView b, qsizetype at) {
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

} // namespace

// Expects the exception flag to be removed already, as decodeModbus does; with it set no case
// matches and the bare code is shown.
QString modbusFunctionName(quint8 fn) {
    switch (fn) {
    case kReadCoils:
        return Tr::tr("读线圈");
    case kReadDiscreteInputs:
        return Tr::tr("读离散输入");
    case kReadHoldingRegisters:
        return Tr::tr("读保持寄存器");
    case kReadInputRegisters:
        return Tr::tr("读输入寄存器");
    case kWriteSingleCoil:
        return Tr::tr("写单线圈");
    case kWriteSingleRegister:
        return Tr::tr("写单寄存器");
    case kWriteMultipleCoils:
        return Tr::tr("写多个线圈");
    case kWriteMultipleRegisters:
        return Tr::tr("写多个寄存器");
    }
    return Tr::tr("功能码%1").arg(hex2(fn));
}

namespace {

// Data bytes shown in the decoded line; the hex column has every byte.
constexpr int kDataShown = 16;

// Sixteen bytes are shown whole; seventeen give the first sixteen and an ellipsis. The qMin is
// needed because first() must not be asked for more than the view holds.
QString dataText(QByteArrayView data) {
    QString t = hexText(data.first(qMin<qsizetype>(data.size(), kDataShown)));
    if (data.size() > kDataShown)
        t += QStringLiteral(" …");
    return t;
}

// Initialised before main runs, when no translator can be installed yet, so the macro just marks
// the source text and trShown is applied at each use.
const QString kIncomplete = QStringLiteral(QT_TRANSLATE_NOOP("velqo", "（不完整）"));

// Station, function, the fields the function carries. The CRC is not judged here (the result
// column does that); bytes missing for a field end the line with （不完整）.
QString decodeModbus(QByteArrayView b, bool reply) {
    // b must hold at least one byte, which decodedText ensures by returning early on empty input.
    if (b.size() < 2)
        return Tr::tr("站%1 %2").arg(quint8(b[0])).arg(trShown(kIncomplete));
    // From four bytes up the last two are taken as the CRC: 01 03 00 08 00 01 and two CRC bytes
    // leave the body 00 08 00 01. A frame of two or three bytes keeps everything after the
    // function as body.
    const quint8 station = quint8(b[0]);
    const quint8 fn = quint8(b[1]);
    // The fields lie between the function and the CRC.
    const QByteArrayView body = b.size() >= 4 ? b.sliced(2, b.size() - 4) : b.sliced(2);
    // With the flag removed, an exception reply still names the function it refuses: 0x83 reads as
    // function 03.
    QString line = Tr::tr("站%1 %2").arg(station).arg(modbusFunctionName(fn & ~kModbusExceptionFlag));
    if (reply && (fn & kModbusExceptionFlag)) {
        if (body.isEmpty())
            return line + QLatin1Char(' ') + trShown(kIncomplete);
        return line + Tr::tr(" 异常码%1").arg(hex2(quint8(body[0])));
    }
    // Call it only once the body is known to hold its address, that is after the size checks
    // below.
    const auto address = [&] { return Tr::tr(" 地址%1").arg(hex4(be16(body, 0))); };
    switch (modbusShape(fn)) {
    case ModbusShape::Read:
        if (!reply) {
            if (body.size() < 4)
                return line + QLatin1Char(' ') + trShown(kIncomplete);
            return line + address() + Tr::tr(" 数量%1").arg(be16(body, 2));
        }
        // A read reply carries no address: its body is a byte count, then the data.
        if (body.isEmpty())
            return line + QLatin1Char(' ') + trShown(kIncomplete);
        line += Tr::tr(" 字节数%1").arg(quint8(body[0]));
        if (body.size() > 1)
            line += Tr::tr(" 数据 ") + dataText(body.sliced(1));
        // Fewer data bytes than the count promises mark the line incomplete: a count of 4 followed
        // by 2 bytes shows those 2 and the mark. Surplus bytes are shown without one.
        if (body.size() - 1 < quint8(body[0]))
            line += trShown(kIncomplete);
        return line;
    case ModbusShape::Single:
        if (body.size() < 4)
            return line + QLatin1Char(' ') + trShown(kIncomplete);
        // A register's value is a plain number, so it must leave before the coil test below, which
        // would show 0xFF00 as on and 0 as off.
        if (fn == kWriteSingleRegister)
            return line + address() + Tr::tr(" 值%1").arg(hex4(be16(body, 2)));
        switch (be16(body, 2)) {
        case 0xFF00:
            return line + address() + Tr::tr(" 通");
        case 0x0000:
            return line + address() + Tr::tr(" 断");
        default:
            return line + address() + Tr::tr(" 值%1").arg(hex4(be16(body, 2)));
        }
    case ModbusShape::Multiple: {
        if (body.size() < 4)
            return line + QLatin1Char(' ') + trShown(kIncomplete);
        const quint16 count = be16(body, 2);
        line += address() + Tr::tr(" 数量%1").arg(count);
        // The reply ends after address and quantity; only the request goes on with a byte count
        // and data.
        if (reply)
            return line;
        // A byte count of zero is treated as incomplete too, which guarantees that data[0] exists
        // below.
        if (body.size() < 5 || body.size() - 5 < quint8(body[4]) || quint8(body[4]) == 0)
            return line + QLatin1Char(' ') + trShown(kIncomplete);
        // Cut to the stated count, so surplus bytes are not shown. Body 00 08 00 01 02 12 34 gives
        // address 0x0008, quantity 1 and data 12 34.
        const QByteArrayView data = body.sliced(5, quint8(body[4]));
        // A lone coil is bit 0 of the first data byte, so it can be shown as on or off like a
        // single-coil write.
        if (fn == kWriteMultipleCoils && count == 1)
            return line + ((quint8(data[0]) & 1) ? Tr::tr(" 通") : Tr::tr(" 断"));
        return line + Tr::tr(" 数据 ") + dataText(data);
    }
    case ModbusShape::Unknown:
        break;
    }
    // For a function of unknown layout the whole body is shown as data.
    return body.isEmpty() ? line : line + Tr::tr(" 数据 ") + dataText(body);
}

// Takes the raw byte because a received frame may hold a value that is no Command; such a value is
// shown as its number.
QString commandText(quint8 command) {
    switch (Command(command)) {
    case Command::WriteRequest:
        return Tr::tr("写");
    case Command::ReadRequest:
        return Tr::tr("读");
    case Command::ReadReply:
        return Tr::tr("读应答");
    case Command::WriteReply:
        return Tr::tr("写应答");
    }
    return Tr::tr("命令%1").arg(hex2(command));
}

// Compares as much of the magic as has arrived, so a frame cut off inside it still matches; even
// one equal byte is enough. Empty input does not match.
bool beginsLikeParamFrame(QByteArrayView b) {
    const QByteArrayView magic = paramMagic();
    const qsizetype n = qMin(b.size(), magic.size());
    return n > 0 && b.first(n) == magic.first(n);
}

} // namespace

QString directionText(Direction direction) {
    switch (direction) {
    case Direction::Tx:
        return Tr::tr("发送");
    case Direction::Rx:
        return Tr::tr("接收");
    case Direction::Event:
        break;
    }
    return Tr::tr("事件");
}

QString hexText(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

bool isParameterKind(TrafficKind kind) {
    return kind == TrafficKind::ParamRead || kind == TrafficKind::ParamWrite ||
           kind == TrafficKind::Identity;
}

// The function code is the second byte, hence the size test. The mask drops the exception flag, so
// request 03 and its exception reply 83 both read as Modbus 03.
QString kindText(const TrafficRecord& r) {
    switch (r.kind) {
    case TrafficKind::ParamRead:
        return Tr::tr("参数读");
    case TrafficKind::ParamWrite:
        return Tr::tr("参数写");
    case TrafficKind::Identity:
        return Tr::tr("识别");
    case TrafficKind::Modbus:
        if (r.bytes.size() >= 2)
            return QStringLiteral("Modbus %1").arg(hex2(quint8(r.bytes[1]) & 0x7F));
        return QStringLiteral("Modbus");
    case TrafficKind::Unknown:
        break;
    }
    return Tr::tr("未知");
}

QString decodedText(const TrafficRecord& r) {
    const QByteArrayView b = r.bytes;
    // Events without bytes end here; the code below relies on b[0].
    if (b.isEmpty())
        return {};
    // Comes before the frame formats because the byte here is a set of status bits, not the start
    // of a frame. Bits combine: 0x06 lists overrun and parity.
    if (r.event == TrafficEvent::LineState) {
        const quint8 state = quint8(b[0]);
        QStringList errors;
        if (state & 0x02)
            errors << Tr::tr("溢出错误");
        if (state & 0x04)
            errors << Tr::tr("奇偶校验错误");
        if (state & 0x08)
            errors << Tr::tr("帧错误");
        if (state & 0x10)
            errors << Tr::tr("中断信号");
        return Tr::tr("串口服务器报告：%1").arg(errors.join(Tr::tr("、")));
    }
    const bool reply = r.direction != Direction::Tx;
    const QByteArray identity = identityQuery();
    // Query and reply begin with the same bytes, so the direction tells them apart. What follows
    // in the reply is the version text, read up to its first zero byte.
    if (b.startsWith(identity)) {
        if (!reply)
            return Tr::tr("识别查询");
        const QString version = fromAnsiZ(b.sliced(identity.size()));
        return Tr::tr("识别应答 版本 %1").arg(version.isEmpty() ? Tr::tr("（空）") : version);
    }
    ParamHeader h;
    // Area, command and offset go into one arg call, which fills its places in a single pass; the
    // numeric length follows separately.
    if (parseParamHeader(b, &h))
        return Tr::tr("区%1 %2 偏移%3 长度%4")
            .arg(hex2(h.area), commandText(h.command), hex4(h.offset))
            .arg(h.length);
    // Reached when no header could be parsed, so a matching start means the frame was cut short.
    if (beginsLikeParamFrame(b))
        return Tr::tr("参数帧不完整（%1字节）").arg(b.size());
    // A record already known as Modbus is decoded even when short or damaged. Other bytes must
    // first prove themselves with a matching CRC, and the size test has to precede that check.
    if (r.kind == TrafficKind::Modbus || (b.size() >= 4 && crcOk(b)))
        return decodeModbus(b, reply);
    return Tr::tr("无法解读（%1字节）").arg(b.size());
}

QString resultText(const TrafficRecord& r) {
    switch (r.event) {
    case TrafficEvent::NoReply:
        return Tr::tr("无应答");
    // With send 2 and sends 3 this reads as resend 1 of 2. With sends 0, an exchange without a
    // limit, the total is left out.
    case TrafficEvent::Resend:
        // send counts the first send: the second send is the first resend.
        return r.sends > 1 ? Tr::tr("第%1次重发（共%2次）").arg(r.send - 1).arg(r.sends - 1)
                           : Tr::tr("第%1次重发").arg(r.send - 1);
    case TrafficEvent::GaveUp:
        return Tr::tr("放弃（已发送%1次）").arg(r.send);
    case TrafficEvent::LineState:
        return Tr::tr("线路错误");
    case TrafficEvent::LineBusy:
        return Tr::tr("线路一直繁忙，未发送");
    case TrafficEvent::Skipped:
        return Tr::tr("未写0x2CDD：站号低字节为0，是广播地址");
    case TrafficEvent::None:
        break;
    default:
        return Tr::tr("事件%1").arg(int(r.event));
    }
    switch (r.verdict) {
    case Verdict::None:
        return {};
    case Verdict::Accepted:
        return Tr::tr("正确");
    case Verdict::Short:
        return Tr::tr("长度不足");
    case Verdict::Long:
        return Tr::tr("长度过长");
    case Verdict::BadCrc:
        return Tr::tr("CRC错误");
    case Verdict::WrongHeader:
        return Tr::tr("帧头不符");
    case Verdict::WrongStation:
        return Tr::tr("站号不符");
    case Verdict::Exception:
        return Tr::tr("异常码 %1").arg(hex2(r.exceptionCode));
    case Verdict::AfterGap:
        return Tr::tr("间隔后到达");
    case Verdict::Unexpected:
        // Only a merged record has batches above 0. Its size must come from totalBytes, since
        // bytes keeps no more than the first kMergedBytesKept.
        return r.batches > 0
                   ? Tr::tr("无请求时收到（%1批，共%2字节）").arg(r.batches).arg(r.totalBytes)
                   : Tr::tr("无请求时收到");
    }
    return Tr::tr("结果%1").arg(int(r.verdict));
}

bool isFault(const TrafficRecord& r) {
    // Resend and Skipped are missing here on purpose of the rule: with direction Event they fail
    // the Rx test below as well, so they do not count as faults.
    if (r.event == TrafficEvent::NoReply || r.event == TrafficEvent::GaveUp ||
        r.event == TrafficEvent::LineState || r.event == TrafficEvent::LineBusy)
        return true;
    // Received bytes with verdict None have not been judged and are no fault; Unexpected and
    // Exception are.
    return r.direction == Direction::Rx && r.verdict != Verdict::Accepted &&
           r.verdict != Verdict::None;
}

// These words bypass Tr::tr, so they stay the same in every interface language.
QString directionWord(Direction direction) {
    switch (direction) {
    case Direction::Tx:
        return QStringLiteral("tx");
    case Direction::Rx:
        return QStringLiteral("rx");
    case Direction::Event:
        break;
    }
    return QStringLiteral("event");
}

QString kindWord(TrafficKind kind) {
    switch (kind) {
    case TrafficKind::ParamRead:
        return QStringLiteral("param-read");
    case TrafficKind::ParamWrite:
        return QStringLiteral("param-write");
    case TrafficKind::Identity:
        return QStringLiteral("identity");
    case TrafficKind::Modbus:
        return QStringLiteral("modbus");
    case TrafficKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Follows the same precedence as resultText, so a new event or verdict needs a case in both. The
// exception code, send numbers and batch counts are not in the word; a caller has to take them
// from the record.
QString verdictWord(const TrafficRecord& r) {
    switch (r.event) {
    case TrafficEvent::NoReply:
        return QStringLiteral("no-reply");
    case TrafficEvent::Resend:
        return QStringLiteral("resend");
    case TrafficEvent::GaveUp:
        return QStringLiteral("gave-up");
    case TrafficEvent::LineState:
        return QStringLiteral("line-state");
    case TrafficEvent::LineBusy:
        return QStringLiteral("line-busy");
    case TrafficEvent::Skipped:
        return QStringLiteral("skipped");
    case TrafficEvent::None:
        break;
    // A value without a case of its own still gets a distinct word, made from its number.
    default:
        return QStringLiteral("event-%1").arg(int(r.event));
    }
    switch (r.verdict) {
    case Verdict::None:
        return {};
    case Verdict::Accepted:
        return QStringLiteral("accepted");
    case Verdict::Short:
        return QStringLiteral("short");
    case Verdict::Long:
        return QStringLiteral("long");
    case Verdict::BadCrc:
        return QStringLiteral("bad-crc");
    case Verdict::WrongHeader:
        return QStringLiteral("wrong-header");
    case Verdict::WrongStation:
        return QStringLiteral("wrong-station");
    case Verdict::Exception:
        return QStringLiteral("exception");
    case Verdict::AfterGap:
        return QStringLiteral("after-gap");
    case Verdict::Unexpected:
        return QStringLiteral("unexpected");
    }
    return QStringLiteral("verdict-%1").arg(int(r.verdict));
}

} // namespace velqo
