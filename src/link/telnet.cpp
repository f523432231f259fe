/*
 * Builds the byte sequences that set a serial line over Telnet, and takes an incoming stream apart
 * again. On the way out, setLineCommands passes each value through comPort, subnegotiation and
 * escape, so the builders double 0xFF in one place. On the way in, Decoder::feed moves a state
 * machine on by one byte at a time. Its state, verb, option and payload live in the object, so one
 * decoder has to see the reads of one connection, in order.
 */
#include "telnet.h"

namespace velqo::telnet {

QByteArray escape(QByteArrayView data) {
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        // The cast matters where char is signed: 0xFF would be -1 there and never equal 255.
        if (quint8(c) == kIac)
            out.append(c);
    }
    return out;
}

QByteArray command(quint8 verb, quint8 option) {
    return QByteArray().append(char(kIac)).append(char(verb)).append(char(option));
}

QByteArray subnegotiation(quint8 option, QByteArrayView payload) {
    QByteArray out;
    out.append(char(kIac)).append(char(kSb)).append(char(option));
    out.append(escape(payload));
    out.append(char(kIac)).append(char(kSe));
    return out;
}

// The command byte joins the value before escaping, so both are covered. Command 1 with value 00
// 00 00 FF goes out as FF FA 2C 01 00 00 00 FF FF FF F0.
QByteArray comPort(quint8 cmd, QByteArrayView value) {
    QByteArray payload(1, char(cmd));
    payload.append(value.data(), value.size());
    return subnegotiation(kComPortOption, payload);
}

quint8 parityCode(LineSettings::Parity p) {
    switch (p) {
    case LineSettings::Parity::None:
        return 1;
    case LineSettings::Parity::Odd:
        return 2;
    case LineSettings::Parity::Even:
        return 3;
    case LineSettings::Parity::Mark:
        return 4;
    }
    return 0;
}

// Codes outside 1..4 give nullopt, so parityCode's 0 does not turn back into a setting.
std::optional<LineSettings::Parity> parityOfCode(quint8 code) {
    switch (code) {
    case 1:
        return LineSettings::Parity::None;
    case 2:
        return LineSettings::Parity::Odd;
    case 3:
        return LineSettings::Parity::Even;
    case 4:
        return LineSettings::Parity::Mark;
    default:
        return std::nullopt;
    }
}

QByteArray setLineCommands(const LineSettings& line) {
    const quint32 baud = quint32(line.baud);
    // Shifts give the byte order whatever the host's: 9600 is 0x2580 and becomes 00 00 25 80.
    const char rate[4] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    // The length is given because the rate usually starts with zero bytes, where a view made from
    // the bare array would end.
    QByteArray out = comPort(kSetBaudRate, QByteArrayView(rate, 4));
    out += comPort(kSetDataSize, QByteArray(1, char(line.dataBits)));
    out += comPort(kSetParity, QByteArray(1, char(parityCode(line.parity))));
    out += comPort(kSetStopSize, QByteArray(1, char(line.stopBits)));
    return out;
}

void Decoder::feed(QByteArrayView in, QByteArray* data, std::vector<Event>* events) {
    for (const char ch : in) {
        const quint8 c = quint8(ch);
        switch (state_) {
        case State::Data:
            if (c == kIac)
                state_ = State::Iac;
            else
                data->append(ch);
            break;
        case State::Iac:
            if (c == kIac) { // a doubled 0xFF: one data byte
                data->append(ch);
                state_ = State::Data;
            } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
                verb_ = c;
                state_ = State::Verb;
            } else if (c == kSb) {
                // The start clears what the last subnegotiation left; overlong_ is reset nowhere
                // else.
                payload_.clear();
                sbOption_ = false;
                overlong_ = false;
                state_ = State::Sb;
            } else {
                state_ = State::Data; // NOP, GA and the other two-byte commands: nothing to do
            }
            break;
        case State::Verb:
            events->push_back({Event::Kind::Negotiation, verb_, c, {}});
            state_ = State::Data;
            break;
        case State::Sb:
            if (c == kIac) {
                state_ = State::SbIac;
            } else if (!sbOption_) {
                // The first byte after SB is the option and does not count towards kMaxPayload. In
                // a COM-PORT-OPTION answer the payload therefore begins with the command byte.
                option_ = c;
                sbOption_ = true;
            } else if (payload_.size() < kMaxPayload) {
                payload_.append(ch);
            } else {
                // The state stays Sb, so the excess is swallowed up to IAC SE and does not leak
                // into the data.
                overlong_ = true;
            }
            break;
        case State::SbIac:
            if (c == kSe) {
                // IAC SB IAC SE, with no option byte, yields no event.
                if (sbOption_ && !overlong_)
                    events->push_back({Event::Kind::Subnegotiation, 0, option_, payload_});
                payload_.clear();
                state_ = State::Data;
            } else if (c == kIac) { // a doubled 0xFF inside the payload
                if (!sbOption_) {
                    option_ = c;
                    sbOption_ = true;
                } else if (payload_.size() < kMaxPayload) {
                    payload_.append(ch);
                } else {
                    overlong_ = true;
                }
                state_ = State::Sb;
            } else {
                // IAC and anything but SE or IAC inside a subnegotiation ends it unfinished.
                payload_.clear();
                state_ = State::Data;
            }
            break;
        }
    }
}

} // namespace velqo::telnet
