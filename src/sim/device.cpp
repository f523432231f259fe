/*
 * Plays the device's end of the serial line: bytes go into feed(), and a FeedResult comes back
 * with the replies to send and events telling what was heard. feed() buffers, scan() cuts the
 * buffer into frames, handle() picks the protocol, and the handlers answer from the three memory
 * areas or the live IO. Their answers go through reply(), which applies its faults last, so a
 * fault there spoils the answer but not the work done. Nothing here waits; a delay is a time
 * written into the output.
 */
#include "device.h"

#include "crc.h"
#include "frames.h"
#include "modbus_map.h"
#include "replay.h"
#include "scanner.h"
#include "text.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace velqo::sim {
namespace {

// The position gives the code stored in the parameters: 9600 is at index 3, so its code is 6, and
// 115200 is 11. A new speed may go at the end; elsewhere it would shift the codes after it.
constexpr std::array<int, 9> kBauds = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
constexpr int kBaudCodeOffset = 3;

// Input buffer limit: far beyond any request, so only a flood of garbage reaches it.
constexpr qsizetype kMaxPending = 4096;

// Modbus exception codes.
constexpr quint8 kIllegalFunction = 0x01;
constexpr quint8 kIllegalAddress = 0x02;
constexpr quint8 kIllegalValue = 0x03;

quint16 be16(QByteArrayView b, qsizetype at) {
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

QString hex16(quint16 v) {
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(4, u'0');
}

QByteArray exception(quint8 st, quint8 fn, quint8 code) {
    return modbusRequest(st, quint8(fn | 0x80), QByteArray(1, char(code)));
}

// Bits from bit first on, packed least significant first, as Modbus reads coils and inputs.
QByteArray packBits(quint32 bits, int first, int count) {
    // Rounded up to whole bytes, unused high bits 0. Bits 1010 from first 1 with count 3 give 101,
    // one byte 0x05.
    QByteArray out((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i)
        if (bits >> (first + i) & 1u)
            out[i / 8] = char(quint8(out[i / 8]) | 1u << (i % 8));
    return out;
}

} // namespace

std::optional<int> baudForCode(int code) {
    const int i = code - kBaudCodeOffset;
    if (i < 0 || i >= int(kBauds.size()))
        return std::nullopt;
    return kBauds[i];
}

std::optional<int> codeForBaud(int baud) {
    for (size_t i = 0; i < kBauds.size(); ++i)
        if (kBauds[i] == baud)
            return int(i) + kBaudCodeOffset;
    return std::nullopt;
}

Device::Device() : mcuVersion_(kDefaultMcuVersion) {
    resetMemory();
}

void Device::resetMemory() {
    params_ = defaultMemory(0x01);
    rtu_ = defaultMemory(0x02);
    userProgram_ = defaultMemory(0x03);
}

int Device::areaSize(quint8 a) {
    switch (a) {
    case 0x01:
        return kParamsSize;
    case 0x02:
        return kRtuSize;
    case 0x03:
        return kUserProgramSize;
    }
    return 0;
}

QByteArray* Device::area(quint8 a) {
    switch (a) {
    case 0x01:
        return &params_;
    case 0x02:
        return &rtu_;
    case 0x03:
        return &userProgram_;
    }
    return nullptr;
}

const QByteArray* Device::area(quint8 a) const {
    return const_cast<Device*>(this)->area(a);
}

QByteArray Device::memory(quint8 a) const {
    const QByteArray* m = area(a);
    return m ? *m : QByteArray();
}

void Device::setMemory(quint8 a, quint16 offset, QByteArray bytes) {
    QByteArray* m = area(a);
    if (!m || offset >= m->size())
        return;
    // What passes the end of the area is cut off: 4 bytes at 2 before the end store 2. The area
    // keeps its size, which the fixed addresses read elsewhere count on.
    const qsizetype n = qMin<qsizetype>(bytes.size(), m->size() - offset);
    // data() detaches the array from the shared default image, so other devices keep theirs.
    std::memcpy(m->data() + offset, bytes.constData(), size_t(n));
}

QString Device::userProgramVersion() const {
    return fromAnsiZ(userProgram_);
}

void Device::setUserProgramVersion(const QString& text) {
    QByteArray bytes = toAnsi(text).left(kUserProgramSize);
    bytes.append(QByteArray(kUserProgramSize - bytes.size(), '\0'));
    userProgram_ = bytes;
}

// Read from the parameters at each call, so a write to that byte counts from the next request on.
quint8 Device::station() const {
    return quint8(params_[kModbusAddressOffset]);
}

std::optional<LineSettings> Device::portSettings(int port) const {
    if (port < 1 || port > kPorts)
        return std::nullopt;
    const quint16 at = kPortBaudAddr[port - 1];
    const auto baud = baudForCode(quint8(params_[at]));
    // Codes 0 to 3 are a parity with one stop bit, 4 to 7 the same parities with two: 6 is even, 8
    // data bits, 2 stop bits.
    const int format = quint8(params_[at + 1]);
    if (!baud || format > 7)
        return std::nullopt;
    LineSettings s;
    s.baud = *baud;
    s.parity = LineSettings::Parity(format % 4); // N, O, E, M
    s.dataBits = 8;
    s.stopBits = format < 4 ? 1 : 2;
    return s;
}

bool Device::setPortSettings(int port, const LineSettings& s) {
    const auto code = codeForBaud(s.baud);
    if (port < 1 || port > kPorts || !code || s.dataBits != 8 ||
        (s.stopBits != 1 && s.stopBits != 2))
        return false;
    // Nothing is stored before this point, so a refused call leaves both bytes as they were. 9600
    // E-8-2 stores 6 and 6.
    const quint16 at = kPortBaudAddr[port - 1];
    params_[at] = char(*code);
    params_[at + 1] = char(int(s.parity) + (s.stopBits == 2 ? 4 : 0));
    return true;
}

bool Device::setPcPort(int port) {
    if (port < 1 || port > kPorts)
        return false;
    pcPort_ = port;
    return true;
}

namespace {
QString parityName(LineParity p) {
    switch (p) {
    case LineParity::NoneOrEven:
        return QStringLiteral("none or even");
    case LineParity::Odd:
        return QStringLiteral("odd");
    case LineParity::Mark:
        return QStringLiteral("mark");
    case LineParity::Space:
        return QStringLiteral("space");
    case LineParity::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
} // namespace

// None and even share a value because the line flags read by the other overload do not tell them
// apart.
LineParity lineParityOf(LineSettings::Parity parity) {
    switch (parity) {
    case LineSettings::Parity::None:
    case LineSettings::Parity::Even:
        return LineParity::NoneOrEven;
    case LineSettings::Parity::Odd:
        return LineParity::Odd;
    case LineSettings::Parity::Mark:
        return LineParity::Mark;
    }
    return LineParity::Unknown;
}

LineParity lineParityOf(bool parOdd, bool cmspar) {
    if (cmspar)
        return parOdd ? LineParity::Mark : LineParity::Space;
    return parOdd ? LineParity::Odd : LineParity::NoneOrEven;
}

// Whatever is still unknown about the line counts as a match; own port settings that cannot be
// decoded match nothing.
bool Device::lineMatches() const {
    const auto own = pcPortSettings();
    if (!own)
        return false;
    // The line is unknown until the transport has read it.
    if (line_.baud > 0 && line_.baud != own->baud)
        return false;
    if (line_.stopBits > 0 && line_.stopBits != own->stopBits)
        return false;
    if (line_.parity != LineParity::Unknown && line_.parity != lineParityOf(own->parity))
        return false;
    return true;
}

float Device::analogue(int k, qint64 nowMs) const {
    // k is checked before it indexes the parameters. Range code 2 is the 0~20mA one in the default
    // memory, so io_ is asked for a current.
    const bool current = k >= 0 && k < kAnalogueCount && quint8(params_[kIoRangeAddr + k]) == 2;
    return io_.analogue(k, nowMs, current);
}

FeedResult Device::feed(QByteArrayView bytes, qint64 nowMs) {
    FeedResult r;
    // Done before the new bytes are added, so the remains of a broken frame are not glued to the
    // next one. A call with no bytes still gets this far, which lets a caller flush by time alone.
    if (!rx_.isEmpty() && nowMs - lastRxMs_ > kPendingGapMs) {
        ignore(r, rx_, QStringLiteral("incomplete frame, quiet gap"));
        rx_.clear();
    }
    if (bytes.isEmpty())
        return r;
    lastRxMs_ = nowMs;
    if (faults_.silent) {
        // A half frame heard before must not be completed by bytes that come after the silence.
        rx_.clear();
        ignore(r, bytes, QStringLiteral("silent"));
        return r;
    }
    if (requireLineMatch_ && !lineMatches()) {
        rx_.clear();
        const auto own = pcPortSettings();
        ignore(r, bytes,
               QStringLiteral("line at %1 baud, %2 stop bits, parity %3; port %4 is %5")
                   .arg(line_.baud)
                   .arg(line_.stopBits)
                   .arg(parityName(line_.parity))
                   .arg(pcPort_)
                   .arg(own ? own->text() : QStringLiteral("invalid")));
        return r;
    }
    rx_.append(bytes.data(), bytes.size());
    scan(r, nowMs);
    return r;
}

void Device::ignore(FeedResult& r, QByteArrayView bytes, const QString& why) {
    // Runs of garbage come byte by byte; one event per run.
    if (!r.events.isEmpty() && r.events.back().kind == Event::Kind::Ignored &&
        r.events.back().what == why) {
        r.events.back().bytes.append(bytes.data(), bytes.size());
        return;
    }
    Event ev;
    ev.kind = Event::Kind::Ignored;
    ev.bytes = bytes.toByteArray();
    ev.what = why;
    r.events.append(ev);
}

void Device::scan(FeedResult& r, qint64 nowMs) {
    const QString garbage = QStringLiteral("garbage");
    while (!rx_.isEmpty()) {
        const Scan s = scanFrame(rx_);
        if (s.status == Scan::Status::Frame) {
            // A copy, since the next line moves the buffer under any view of it.
            const QByteArray frame = rx_.first(s.size);
            rx_.remove(0, s.size);
            handle(r, frame, int(s.kind), nowMs);
            continue;
        }
        if (s.status == Scan::Status::Garbage) {
            // One byte at a time, so a frame that starts at the very next byte is still found.
            ignore(r, rx_.first(1), garbage);
            rx_.remove(0, 1);
            continue;
        }
        // Waiting for more; but a whole frame further on shows the front to be garbage.
        const qsizetype next = nextWholeFrame(rx_);
        if (next < 0)
            break;
        ignore(r, rx_.first(next), garbage);
        rx_.remove(0, next);
    }
    // What is left here is the start of an unfinished frame and stays for the next feed(), unless
    // it has outgrown the limit.
    if (rx_.size() > kMaxPending) {
        ignore(r, rx_, garbage);
        rx_.clear();
    }
}

void Device::handle(FeedResult& r, QByteArrayView frame, int kind, qint64 nowMs) {
    // The replayer answers in place of the handlers. The request is counted here because reply(),
    // which counts otherwise, is not reached.
    if (replayer_) {
        ++requestsHeard_;
        replayer_->answer(r, frame, nowMs);
        return;
    }
    switch (FrameKind(kind)) {
    case FrameKind::Param:
        handleParam(r, frame, nowMs);
        return;
    case FrameKind::Modbus:
        handleModbus(r, frame, nowMs);
        return;
    case FrameKind::Identity: {
        Event ev;
        ev.bytes = frame.toByteArray();
        ev.what = QStringLiteral("identity");
        QByteArray out = identityQuery() + toAnsi(mcuVersion_);
        out.append('\0');
        // Sent without a CRC, so the CRC, short and header faults pass it by; drop, delay, late
        // and split still apply.
        reply(r, ev, out, false, false, nowMs);
        return;
    }
    }
}

void Device::handleParam(FeedResult& r, QByteArrayView frame, qint64 nowMs) {
    ParamHeader h;
    parseParamHeader(frame, &h);
    Event ev;
    ev.bytes = frame.toByteArray();
    const QString range = QStringLiteral("%1 %2+%3")
                              .arg(h.area, 2, 16, QLatin1Char('0'))
                              .arg(hex16(h.offset))
                              .arg(h.length);
    QByteArray* m = area(h.area);
    // Added as int, so 0xFFF0 + 0x20 is 0x10010 and outside, where 16 bits would wrap to 0x0010.
    const bool inside = m && int(h.offset) + int(h.length) <= m->size();
    // Tested before the command, so a write to a muted area is not stored, unlike one whose reply
    // is dropped; nor is it counted in requestsHeard_.
    if (faults_.mutedArea == h.area) {
        ev.what = QStringLiteral("request ") + range;
        ev.fault = QStringLiteral("area %1 muted").arg(h.area);
        r.events.append(ev);
        return;
    }
    // A finished case returns; break means the range lies outside the area, and leads to an event
    // without a reply.
    switch (Command(h.command)) {
    case Command::ReadRequest:
        ev.what = QStringLiteral("read ") + range;
        if (!inside)
            break;
        reply(r, ev, readReply(Area(h.area), h.offset, m->mid(h.offset, h.length)), true, false,
              nowMs);
        return;
    case Command::WriteRequest:
        ev.what = QStringLiteral("write ") + range;
        if (!inside)
            break;
        // Copies on the word of the header: scanFrame has to pass on a write request only with all
        // its data present.
        std::memcpy(m->data() + h.offset, frame.data() + kHeaderSize, h.length);
        r.memoryWritten = true;
        reply(r, ev, writeReply(Area(h.area), h.offset, h.length), true, false, nowMs);
        return;
    default:
        ev.kind = Event::Kind::Ignored;
        ev.what = QStringLiteral("not a request, command %1").arg(h.command);
        r.events.append(ev);
        return;
    }
    ev.kind = Event::Kind::Ignored;
    ev.what += QStringLiteral(": outside the area");
    r.events.append(ev);
}

void Device::handleModbus(FeedResult& r, QByteArrayView frame, qint64 nowMs) {
    Event ev;
    ev.bytes = frame.toByteArray();
    const quint8 st = quint8(frame[0]);
    if (st != station()) {
        ev.kind = Event::Kind::Ignored;
        ev.what = QStringLiteral("modbus to station %1").arg(st);
        r.events.append(ev);
        return;
    }
    const quint8 fn = quint8(frame[1]);
    ev.what = QStringLiteral("modbus %1 %2 x%3")
                  .arg(fn, 2, 16, QLatin1Char('0'))
                  .arg(hex16(be16(frame, 2)))
                  .arg(be16(frame, 4));
    QByteArray out;
    if (faults_.exceptionCode != 0) {
        // Refused, so not carried out.
        out = exception(st, fn, faults_.exceptionCode);
        ev.fault = QStringLiteral("exception %1").arg(faults_.exceptionCode);
    } else {
        out = modbusReply(frame, nowMs);
    }
    reply(r, ev, out, true, true, nowMs);
}

// Checks run in the same order for reads and coil writes: the quantity first, exception 0x03, then
// the addresses, 0x02. A request wrong in both is answered with 0x03.
QByteArray Device::modbusReply(QByteArrayView f, qint64 nowMs) {
    const quint8 st = quint8(f[0]);
    const quint8 fn = quint8(f[1]);
    const quint16 addr = be16(f, 2);
    const quint16 qty = be16(f, 4);
    auto fail = [&](quint8 code) { return exception(st, fn, code); };
    auto readBits = [&](quint32 bits, const ModbusItem& item) {
        // bits: the item's, bit 0 at its start.
        if (qty == 0)
            return fail(kIllegalValue);
        if (!item.covers(addr, qty))
            return fail(kIllegalAddress);
        const QByteArray data = packBits(bits, addr - item.start, qty);
        return modbusRequest(st, fn, QByteArray(1, char(data.size())) + data);
    };
    // 125 registers are 250 bytes, the Modbus limit, so the byte count fits its one byte.
    auto readRegisters = [&](const QByteArray& image, const ModbusItem& item) {
        // image: the item's registers, two bytes each, in wire order.
        if (qty == 0 || qty > 125)
            return fail(kIllegalValue);
        if (!item.covers(addr, qty))
            return fail(kIllegalAddress);
        // Two bytes a register: 2 registers from start + 2 are bytes 4 to 7 of the image.
        const QByteArray data = image.mid(2 * (addr - item.start), 2 * qty);
        return modbusRequest(st, fn, QByteArray(1, char(data.size())) + data);
    };

    switch (fn) {
    case kReadCoils:
        return readBits(io_.relays(), kRelayCoils);
    case kReadDiscreteInputs:
        return readBits(io_.digitalInputs(nowMs), kDigitalInputBits);
    case kReadHoldingRegisters: {
        const QDateTime c = io_.clock(nowMs);
        const QDate d = c.date();
        const QTime t = c.time();
        if (addr == kHandshakeRegister.start) {
            QByteArray image(2, '\0');
            qToBigEndian(handshakeRegister_, image.data());
            return readRegisters(image, kHandshakeRegister);
        }
        // Six plain bytes fill three registers, two values in each: 2025-03-09 starts 19 03 09 in
        // hex. An address that belongs to neither item also comes here, and covers() refuses it.
        QByteArray image;
        for (int v : {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()})
            image.append(char(v));
        return readRegisters(image, kClockReadRegisters);
    }
    case kReadInputRegisters: {
        // Each value is an IEEE-754 single, least significant byte first, input 0 first.
        QByteArray image(4 * kAnalogueCount, '\0');
        for (int k = 0; k < kAnalogueCount; ++k)
            qToLittleEndian(analogue(k, nowMs), image.data() + 4 * k);
        return readRegisters(image, kAnalogueRegisters);
    }
    case kWriteMultipleCoils: {
        const int count = quint8(f[6]);
        if (qty == 0 || count != modbusDataBytes(fn, qty))
            return fail(kIllegalValue);
        if (!kRelayCoils.covers(addr, qty))
            return fail(kIllegalAddress);
        // Starts from the present state, so relays outside the written range keep theirs. Writing
        // 3 coils from start + 2 with data 0x05 switches relays 2 and 4 on and 3 off.
        quint8 relays = io_.relays();
        for (int i = 0; i < qty; ++i) {
            const bool on = quint8(f[7 + i / 8]) >> (i % 8) & 1u;
            const quint8 bit = quint8(1u << (addr - kRelayCoils.start + i));
            relays = on ? quint8(relays | bit) : quint8(relays & ~bit);
        }
        io_.setRelays(relays);
        return modbusRequest(st, fn, f.sliced(2, 4));
    }
    case kWriteMultipleRegisters: {
        const int count = quint8(f[6]);
        if (qty == 0 || count != modbusDataBytes(fn, qty))
            return fail(kIllegalValue);
        const QByteArrayView data = f.sliced(7, count);
        // A register write has to match an item exactly, start and quantity; a part of one is
        // refused as an illegal address.
        const auto is = [&](const ModbusItem& item) {
            return addr == item.start && qty == item.quantity;
        };
        if (is(kHandshakeRegister)) {
            handshakeRegister_ = be16(data, 0);
        } else if (is(kClockSetRegisters)) {
            // Y M D h m s as plain bytes, the year counted from 2000; the fourth register
            // (0x0100) carries nothing the device keeps.
            const QDateTime set =
                LiveIo::clockFromFields(2000 + quint8(data[0]), quint8(data[1]), quint8(data[2]),
                                        quint8(data[3]), quint8(data[4]), quint8(data[5]));
            if (!set.isValid())
                return fail(kIllegalValue);
            io_.setClock(set, nowMs);
        } else {
            return fail(kIllegalAddress);
        }
        return modbusRequest(st, fn, f.sliced(2, 4));
    }
    default:
        return fail(kIllegalFunction);
    }
}

void Device::reply(FeedResult& r, Event ev, QByteArray bytes, bool hasCrc, bool modbus,
                   qint64 nowMs) {
    // Counted before the faults, so a dropped reply still counts as a request heard.
    ++requestsHeard_;
    auto addFault = [&ev](const QString& f) {
        ev.fault = ev.fault.isEmpty() ? f : ev.fault + QStringLiteral(", ") + f;
    };
    // Returns ahead of the other faults, so a dropped reply uses up none of their counts.
    if (faults_.dropReplies > 0) {
        --faults_.dropReplies;
        addFault(QStringLiteral("reply dropped"));
        r.events.append(ev);
        return;
    }
    if (modbus && faults_.replyStation) {
        bytes[0] = char(*faults_.replyStation);
        // The CRC is made anew, so the station is the one thing wrong.
        bytes = withCrc(QByteArrayView(bytes).chopped(kCrcSize));
        addFault(QStringLiteral("as station %1").arg(*faults_.replyStation));
    }
    // A reply too short to lose 3 bytes is sent whole and leaves the count for a later one; 10
    // bytes become 7.
    if (hasCrc && faults_.shortReplies > 0 && bytes.size() > kCrcSize + 3) {
        --faults_.shortReplies;
        bytes = withCrc(QByteArrayView(bytes).chopped(kCrcSize + 3));
        addFault(QStringLiteral("short, good CRC"));
    }
    if (hasCrc && faults_.badHeaderReplies > 0 && bytes.size() > kCrcSize + 1) {
        --faults_.badHeaderReplies;
        bytes[1] = char(bytes[1] ^ 0x10);
        bytes = withCrc(QByteArrayView(bytes).chopped(kCrcSize));
        addFault(QStringLiteral("wrong header, good CRC"));
    }
    // After the steps above, each of which makes a good CRC and would undo the damage.
    if (hasCrc && faults_.badCrcReplies > 0) {
        --faults_.badCrcReplies;
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0xFF);
        addFault(QStringLiteral("bad CRC"));
    }
    if (hasCrc && faults_.noCrcReplies > 0) {
        --faults_.noCrcReplies;
        bytes.chop(kCrcSize);
        addFault(QStringLiteral("no CRC"));
    }
    qint64 at = nowMs + faults_.delayMs;
    if (faults_.delayMs > 0)
        addFault(QStringLiteral("delay %1 ms").arg(faults_.delayMs));
    if (faults_.lateReplies > 0) {
        // Replies leave in order: the ones after this wait behind it on the line.
        --faults_.lateReplies;
        at += kLateReplyMs;
        addFault(QStringLiteral("late by %1 ms").arg(kLateReplyMs));
    }
    ev.reply = bytes;
    // Both halves carry the same due time, the second with the gap beside it: 5 bytes leave as 2
    // and 3. The gap is then cleared, so one reply is split; a reply of one byte leaves it set.
    if (faults_.splitGapMs > 0 && bytes.size() >= 2) {
        const qsizetype half = bytes.size() / 2;
        r.out.append({bytes.first(half), at, 0});
        r.out.append({bytes.sliced(half), at, faults_.splitGapMs});
        addFault(QStringLiteral("split, gap %1 ms").arg(faults_.splitGapMs));
        faults_.splitGapMs = 0;
    } else {
        r.out.append({bytes, at, 0});
    }
    r.events.append(ev);
}

} // namespace velqo::sim
