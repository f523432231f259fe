#pragma once

// The port text a user gives: a serial port or a serial device server's address.

#include <QString>

#include <optional>

namespace velqo {

// What a port text names: "tcp://host:port" and "rfc2217://host:port" a serial device server;
// anything else a serial port, by path ("/dev/pts/4", "s1/tty") or device name ("ttyUSB0",
// "COM3").
struct PortSpec {
    enum class Kind { Serial, Tcp, Rfc2217 };
    Kind kind = Kind::Serial;
    QString text;   // as given
    QString device; // Serial: the path or name
    QString host;   // Tcp, Rfc2217: a name or an address
    quint16 port = 0;

    bool network() const { return kind != Kind::Serial; }
};

// The port spec of the text; nullopt, with why set, for a network address whose host or port is
// not one (the scheme's letters are taken in any case).
std::optional<PortSpec> parsePortSpec(const QString& text, QString* why = nullptr);
// Whether the text begins with a network scheme (tcp:// or rfc2217://, any case).
bool isNetworkPort(const QString& text);

} // namespace velqo
