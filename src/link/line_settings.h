#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velqo {

// A reply whose size its bytes cannot tell (a write reply without its CRC, an identity reply
// without its zero) ends after this many character times without a byte...
inline constexpr int kQuietChars = 4;
// ...and never less than this: USB serial adapters hand over bytes in batches up to 16 ms apart.
inline constexpr int kMinQuietMs = 20;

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
    // The quiet on this line that ends a reply whose size its bytes cannot tell.
    int quietGapMs() const;
    QString text() const;
};

// The baud rates and formats a port of the device can be set to, as the port dialog and the
// communication page list them. An item's index is the device's wire code for it (a baud code
// is the index + 3); a format is parity-data bits-stop bits.
inline const QStringList kBaudItems = {"1200",  "2400",  "4800",  "9600",  "14400",
                                       "19200", "38400", "57600", "115200"};
inline const QStringList kFormatItems = {"N-8-1", "O-8-1", "E-8-1", "M-8-1",
                                         "N-8-2", "O-8-2", "E-8-2", "M-8-2"};

// A baud item and a format item ("9600", "O-8-2") as settings; nullopt when either is not one.
std::optional<LineSettings> lineFromItems(QStringView baud, QStringView format);
// The format item of the settings ("O-8-2"), whether it is listed or not.
QString formatItem(const LineSettings& s);

// Parses the settings text; nullopt for text it cannot parse (unknown parity, data bits
// outside 5..8, stop bits other than 1 or 2, a baud that is not a positive number).
std::optional<LineSettings> parseLineSettings(QStringView text);

} // namespace velqo
