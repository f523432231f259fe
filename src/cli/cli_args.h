#pragma once

// velqo-cli's argument grammar, as a pure function of the argument list.

#include "debug_modbus.h"
#include "device_link.h"
#include "frames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo::cli {

// Largest payload one exchange can carry: a read reply must fit the 1000-byte receive buffer.
inline constexpr int kMaxPayload = kRxFrameSize - kHeaderSize - kCrcSize;
// A silent device is given up after about as long as a query's five sends take (4.9 s).
inline constexpr int kDefaultTimeoutSeconds = 5;
inline constexpr int kMaxTimeoutSeconds = 86400; // a day
inline constexpr int kProvisionTimeoutSeconds = 5;
// Every run ends by then whatever the line does: 10 minutes, far past any command's own
// limits (a provision of many units runs them side by side).
inline constexpr int kDefaultDeadlineSeconds = 600;

struct Command {
    enum class Kind {
        Help,
        Read,
        Write,
        Identify,
        Dump,
        Diff,
        Apply,
        Provision,
        Relay,
        Inputs,
        Analog,
        Clock,
        Detect,
        Modbus,
        Bundle,
    };
    // What clock sets before it reads: nothing, the PC's local time, or the time given.
    enum class ClockSet { None, Now, At };

    Kind kind = Kind::Help;
    QString port;
    QString line = QStringLiteral("115200,N,8,1");
    bool json = false;
    bool fixedTiming = false; // --spec-timing: the fixed start delay, polls and waits
    int netLatencyMs = kDefaultNetLatencyMs; // --net-latency: tcp:// and rfc2217:// allowance
    int timeoutSeconds = kDefaultTimeoutSeconds; // identification limit
    int deadlineSeconds = kDefaultDeadlineSeconds; // --deadline: the whole run's limit
    std::optional<quint8> station; // Modbus commands: address it directly, with no handshake
    quint8 area = 1;
    quint16 offset = 0;
    quint16 length = 0;  // read
    QByteArray payload;  // write
    QString file;        // diff, apply: the profile; provision: the template; bundle: the zip
    bool dryRun = false; // apply
    bool noVerify = false;
    QString units;  // provision: the CSV of units
    QString report; // provision: where the report CSV goes (empty: none)
    int relay = 0;  // relay
    bool relayOn = false;
    ClockSet clockSet = ClockSet::None;
    ClockFields clockTime; // ClockSet::At
    QString trace;         // where the traffic records go as JSON Lines ("-": stderr); empty: none
    ModbusCall modbus;     // modbus

    bool operator==(const Command&) const = default;
};

struct Parsed {
    std::optional<Command> command;
    QString error; // set when command is empty
};


// Parses the arguments after the program name. Options may stand before or after the command,
// as --opt value or --opt=value.
Parsed parseArgs(const QStringList& args);

// The command's word on the command line ("read", "relay", ...); empty for Help.
QString commandName(Command::Kind kind);

// "123" or "0x7B"; nullopt for anything else or a value above max.
std::optional<quint32> parseNumber(const QString& text, quint32 max);
// Hex bytes with or without spaces ("01 0a", "010A"); nullopt for odd digits or other text.
std::optional<QByteArray> parseHexBytes(const QString& text);
// "YYYY-MM-DDTHH:MM:SS" naming a time the device clock can keep; nullopt otherwise.
std::optional<ClockFields> parseIsoClock(const QString& text);
// The clock fields as "YYYY-MM-DDTHH:MM:SS", whatever their values.
QString isoClockText(const ClockFields& time);

QString usage();

} // namespace velqo::cli
