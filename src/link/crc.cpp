#include "crc.h"

#include <array>

namespace velqo {
namespace {

// The two classic 256-entry tables (high and low byte of the CRC after one input byte),
// generated at compile time from the reflected polynomial 0xA001.
struct CrcTables {
    std::array<quint8, 256> hi{};
    std::array<quint8, 256> lo{};
};

constexpr CrcTables makeTables() {
    CrcTables t;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int b = 0; b < 8; ++b)
            c = (c & 1u) ? (c >> 1) ^ 0xA001u : c >> 1;
        t.lo[i] = quint8(c & 0xFF);
        t.hi[i] = quint8(c >> 8);
    }
    return t;
}

constexpr CrcTables kTables = makeTables();

} // namespace

quint16 crc16Modbus(QByteArrayView data) {
    quint8 lo = 0xFF;
    quint8 hi = 0xFF;
    for (char ch : data) {
        const quint8 idx = lo ^ quint8(ch);
        lo = hi ^ kTables.lo[idx];
        hi = kTables.hi[idx];
    }
    return quint16(hi) << 8 | lo;
}

QByteArray withCrc(QByteArrayView frame) {
    QByteArray out(frame.data(), frame.size());
    const quint16 crc = crc16Modbus(frame);
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}

bool crcOk(QByteArrayView frame) {
    if (frame.size() < 2)
        return false;
    const qsizetype n = frame.size();
    const quint16 crc = crc16Modbus(frame.first(n - 2));
    return quint8(frame[n - 2]) == (crc & 0xFF) && quint8(frame[n - 1]) == (crc >> 8);
}

} // namespace velqo
