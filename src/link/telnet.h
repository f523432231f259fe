#pragma once

// Telnet framing with the COM-PORT-OPTION of RFC 2217, as pure bytes: what a client sends to
// set a serial device server's line, and a decoder that splits what arrives into data and
// commands. The client link and the simulator's listener share it.
//
// Data: every 0xFF (IAC) is sent twice. Commands: IAC WILL|WONT|DO|DONT option. A
// subnegotiation: IAC SB option payload IAC SE, its payload's 0xFF doubled too. RFC 2217's
// option is 44; a client's commands are 1..12, the server's answers the same plus 100.

#include "line_settings.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace velqo::telnet {

inline constexpr quint8 kIac = 255;
inline constexpr quint8 kDont = 254;
inline constexpr quint8 kDo = 253;
inline constexpr quint8 kWont = 252;
inline constexpr quint8 kWill = 251;
inline constexpr quint8 kSb = 250;
inline constexpr quint8 kSe = 240;

inline constexpr quint8 kBinary = 0;
inline constexpr quint8 kComPortOption = 44;

// COM-PORT-OPTION commands, client to server; the server answers with the command + 100.
inline constexpr quint8 kSetBaudRate = 1;
inline constexpr quint8 kSetDataSize = 2;
inline constexpr quint8 kSetParity = 3;
inline constexpr quint8 kSetStopSize = 4;
inline constexpr quint8 kSetControl = 5;
inline constexpr quint8 kNotifyLineState = 6;
inline constexpr quint8 kSetLineStateMask = 10;
inline constexpr quint8 kPurgeData = 12;
inline constexpr quint8 kServerOffset = 100;

// SET-CONTROL 1: no flow control. PURGE-DATA 3: both buffers.
inline constexpr quint8 kControlNoFlow = 1;
inline constexpr quint8 kPurgeBoth = 3;

// Line-state bits a server reports (NOTIFY-LINESTATE).
inline constexpr quint8 kLineOverrun = 0x02;
inline constexpr quint8 kLineParity = 0x04;
inline constexpr quint8 kLineFraming = 0x08;
inline constexpr quint8 kLineBreak = 0x10;
// The bits this program asks for: the line's errors and a break.
inline constexpr quint8 kLineErrorMask = kLineOverrun | kLineParity | kLineFraming | kLineBreak;

// The data with every 0xFF doubled.
QByteArray escape(QByteArrayView data);
// IAC verb option.
QByteArray command(quint8 verb, quint8 option);
// IAC SB option payload IAC SE, the payload's 0xFF doubled.
QByteArray subnegotiation(quint8 option, QByteArrayView payload);
// A COM-PORT-OPTION subnegotiation: the command byte, then its value.
QByteArray comPort(quint8 command, QByteArrayView value);

// The four commands that set a line: baud rate (4 bytes, most significant first), data size,
// parity (1 none, 2 odd, 3 even, 4 mark) and stop size (1 or 2), in this order.
QByteArray setLineCommands(const LineSettings& line);
// The parity code of the settings and back; 0 for a code no setting has.
quint8 parityCode(LineSettings::Parity p);
std::optional<LineSettings::Parity> parityOfCode(quint8 code);

// What arrived, taken apart: data bytes in order, and the commands among them.
struct Event {
    enum class Kind { Negotiation, Subnegotiation };
    Kind kind = Kind::Negotiation;
    quint8 verb = 0;    // Negotiation: WILL, WONT, DO or DONT
    quint8 option = 0;
    QByteArray payload; // Subnegotiation: its bytes, 0xFF pairs made single
    bool operator==(const Event&) const = default;
};

// Keeps its place across reads: an IAC pair, a command or a subnegotiation may be split
// anywhere between two reads.
class Decoder {
public:
    // Appends the data bytes of in to data and the commands completed in it to events.
    void feed(QByteArrayView in, QByteArray* data, std::vector<Event>* events);
    // A subnegotiation longer than this is dropped (its bytes counted as nothing).
    static constexpr int kMaxPayload = 64;

private:
    enum class State { Data, Iac, Verb, Sb, SbIac };
    State state_ = State::Data;
    quint8 verb_ = 0;
    QByteArray payload_;
    bool sbOption_ = false; // the option byte of the subnegotiation has come
    quint8 option_ = 0;
    bool overlong_ = false;
};

} // namespace velqo::telnet
