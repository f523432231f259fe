#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace velqo {

// A settings text such as "9600,E,8,1": baud, parity letter (N, O, E, M), data bits, stop bits.
struct LineSettings {
    enum class Parity { None, Odd, Even, Mark };
    int baud = 115200;
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;

    bool operator==(const LineSettings&) const = default;

    // Characters on the wire: start bit, data bits, parity bit, stop bits.
    int bitsPerChar() const { return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits; }
    // Whole milliseconds (rounded up) that the bytes take on the wire.
    int wireTimeMs(qsizetype bytes) const;
    QString text() const;
};

// Parses the settings text; nullopt for text it cannot parse (unknown parity, data bits
// outside 5..8, stop bits other than 1 or 2, a baud that is not a positive number).
std::optional<LineSettings> parseLineSettings(QStringView text);

} // namespace velqo
