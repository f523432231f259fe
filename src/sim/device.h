#pragma once

// The simulated RK20/RK60 device as a pure model: bytes in with a timestamp, replies out.
// No I/O and no timers: the transport feeds what arrived and sends what comes back, at the
// times given.

#include "frames.h"
#include "line_settings.h"
#include "station.h"
#include "live_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace velqo::sim {

class Replayer;

// Area sizes. Area 01 covers every block of the tool (the last, the data header, ends at
// 0x01EC); area 02 is the RTU block; area 03 holds the user-program version text.
inline constexpr int kParamsSize = 0x200;
inline constexpr int kRtuSize = 40;
inline constexpr int kUserProgramSize = 0x20;

// Device addresses in area 01. Each port's format code follows its baud code.
inline constexpr quint16 kPort1BaudAddr = 0x0006;
inline constexpr quint16 kPort1FormatAddr = 0x0007;
inline constexpr quint16 kPortBaudAddr[] = {kPort1BaudAddr, 0x0140, 0x0142}; // ports 1, 2, 3
inline constexpr int kPorts = 3;
inline constexpr quint16 kIoRangeAddr = 0x010F; // range codes of IN0..IN7, 2 = 0~20mA

// An incomplete frame is dropped when no byte follows it for this long. The tool writes a
// frame in one piece; its resends come 600 ms (handshake) or 1000 ms apart.
inline constexpr int kPendingGapMs = 200;

// How long a late reply is held back: past the tool's 1000 ms reply window and the 100 ms
// before its resend, so that the reply lands clearly after the resend has gone out.
inline constexpr int kLateReplyMs = 1500;

// Fault switches. The counted ones are used up by the replies they change.
struct Faults {
    bool silent = false;      // hears nothing, answers nothing
    int dropReplies = 0;      // the next N requests are carried out but their replies are lost
    int badCrcReplies = 0;    // the next N replies that carry a CRC carry a damaged one
    int noCrcReplies = 0;     // the next N replies that carry a CRC go out without it
    int shortReplies = 0;     // the next N such replies lose 3 bytes before a good CRC
    int badHeaderReplies = 0; // the next N such replies carry a wrong byte 1, with a good CRC
    int splitGapMs = 0;       // the next reply goes out in two halves this many ms apart (0 off)
    int delayMs = 0;          // every reply waits this long
    int lateReplies = 0;      // the next N replies wait kLateReplyMs more (and those after them)
    std::optional<quint8> replyStation; // Modbus replies carry this station number
    quint8 exceptionCode = 0;           // Modbus requests get this exception code (0 off)
    std::optional<quint8> mutedArea;    // parameter requests for this area get no reply

    bool operator==(const Faults&) const = default;
};

// One piece of a reply: it goes on the line at atMs at the earliest, and no sooner than
// gapMs after the previous piece has left the line.
struct Transmission {
    QByteArray bytes;
    qint64 atMs = 0;
    int gapMs = 0;
};

// What the device made of its input, for the log.
struct Event {
    enum class Kind { Request, Ignored };
    Kind kind = Kind::Request;
    QByteArray bytes; // the request, or the bytes ignored
    QString what;     // "read 01 0x0006+19", "other station 2", "garbage", ...
    QByteArray reply; // the whole reply as sent, faults applied; empty when none
    QString fault;    // the fault that changed or suppressed the reply
    QString report;   // a replayed request the trace does not hold: where it differs
};

struct FeedResult {
    QList<Transmission> out;
    QList<Event> events;
    bool memoryWritten = false;
};

// What a pty shows of the parity the tool set: PARODD and CMSPAR, so odd, mark and space are
// told apart and none from even is not.
enum class LineParity { Unknown, NoneOrEven, Odd, Mark, Space };
LineParity lineParityOf(LineSettings::Parity parity);
LineParity lineParityOf(bool parOdd, bool cmspar);

// The line as the tool set it on the pty: speed, stop bits and parity as a pty keeps them;
// 0 and Unknown: not known.
struct LineState {
    int baud = 0;
    int stopBits = 0;
    LineParity parity = LineParity::Unknown;
    bool operator==(const LineState&) const = default;
};

// The baud list of the tool: code = index + 3.
std::optional<int> baudForCode(int code);
std::optional<int> codeForBaud(int baud);

class Device {
public:
    Device(); // the default memory

    // Bytes that arrived at nowMs. Feeding nothing lets an incomplete frame expire.
    FeedResult feed(QByteArrayView bytes, qint64 nowMs);
    // Bytes of an incomplete frame wait for the rest (until kPendingGapMs of quiet).
    bool hasPending() const { return !rx_.isEmpty(); }

    // Parameter memory. Areas 01, 02 and 03; any other area is empty.
    static int areaSize(quint8 area);
    QByteArray memory(quint8 area) const;
    // Stores bytes from offset on, clipped to the area.
    void setMemory(quint8 area, quint16 offset, QByteArray bytes);
    void resetMemory();

    // The MCU version the identity reply carries (default "M12V21").
    QString mcuVersion() const { return mcuVersion_; }
    void setMcuVersion(QString text) { mcuVersion_ = std::move(text); }
    // The user-program version text, the zero-padded content of area 03.
    QString userProgramVersion() const;
    void setUserProgramVersion(const QString& text);

    // The Modbus station: the low byte of the station number.
    quint8 station() const;
    // Port N's settings (1..3) from its baud and format codes; nullopt for a code outside the
    // lists or another N.
    std::optional<LineSettings> portSettings(int port) const;
    bool setPortSettings(int port, const LineSettings& s);
    // The device's port the line stands for (1 unless set): the one whose settings it keeps.
    int pcPort() const { return pcPort_; }
    bool setPcPort(int port);
    std::optional<LineSettings> pcPortSettings() const { return portSettings(pcPort_); }
    bool setPcPortSettings(const LineSettings& s) { return setPortSettings(pcPort_, s); }

    // When required, the device hears only a line whose speed, stop bits and parity (as far as
    // a pty tells it) are the settings of the port it stands for, as a real device at another
    // setting would.
    void setRequireLineMatch(bool on) { requireLineMatch_ = on; }
    bool requireLineMatch() const { return requireLineMatch_; }
    void setLine(LineState line) { line_ = line; }
    LineState line() const { return line_; }
    bool lineMatches() const;

    const Faults& faults() const { return faults_; }
    void setFaults(const Faults& f) { faults_ = f; }
    void clearFaults() { faults_ = Faults{}; }
    void setSilent(bool on) { faults_.silent = on; }
    void dropReplies(int n) { faults_.dropReplies = qMax(0, n); }
    void damageCrc(int n) { faults_.badCrcReplies = qMax(0, n); }
    void omitCrc(int n) { faults_.noCrcReplies = qMax(0, n); }
    void shortenReplies(int n) { faults_.shortReplies = qMax(0, n); }
    void damageHeaders(int n) { faults_.badHeaderReplies = qMax(0, n); }
    void splitNextReply(int gapMs) { faults_.splitGapMs = qMax(0, gapMs); }
    void setReplyDelay(int ms) { faults_.delayMs = qMax(0, ms); }
    void delayReplies(int n) { faults_.lateReplies = qMax(0, n); }
    void setReplyStation(std::optional<quint8> st) { faults_.replyStation = st; }
    void setExceptionCode(quint8 code) { faults_.exceptionCode = code; }
    void muteArea(std::optional<quint8> area) { faults_.mutedArea = area; }

    // Answers every whole request from a recorded trace instead of the memory (nullptr: the
    // memory again). Silence and the line match still apply; the faults do not, as the trace
    // holds what came back.
    void setReplayer(Replayer* replayer) { replayer_ = replayer; }
    Replayer* replayer() const { return replayer_; }

    // Requests heard and answered (or their reply dropped by a fault) since the start.
    qint64 requestsHeard() const { return requestsHeard_; }

    LiveIo& io() { return io_; }
    const LiveIo& io() const { return io_; }
    // The analogue value the device reports for input k at nowMs.
    float analogue(int k, qint64 nowMs) const;

private:
    void scan(FeedResult& r, qint64 nowMs);
    void handle(FeedResult& r, QByteArrayView frame, int kind, qint64 nowMs);
    void handleParam(FeedResult& r, QByteArrayView frame, qint64 nowMs);
    void handleModbus(FeedResult& r, QByteArrayView frame, qint64 nowMs);
    QByteArray modbusReply(QByteArrayView frame, qint64 nowMs);
    void reply(FeedResult& r, Event ev, QByteArray bytes, bool hasCrc, bool modbus, qint64 nowMs);
    static void ignore(FeedResult& r, QByteArrayView bytes, const QString& why);
    QByteArray* area(quint8 a);
    const QByteArray* area(quint8 a) const;

    QByteArray params_;
    QByteArray rtu_;
    QByteArray userProgram_;
    QString mcuVersion_;
    qint64 requestsHeard_ = 0;
    LiveIo io_;
    quint16 handshakeRegister_ = 0; // what the handshake last wrote to its register

    Faults faults_;
    Replayer* replayer_ = nullptr;
    bool requireLineMatch_ = false;
    int pcPort_ = 1;
    LineState line_;

    QByteArray rx_;
    qint64 lastRxMs_ = 0;
};

// The default memory of each area.
QByteArray defaultMemory(quint8 area);
inline const QString kDefaultMcuVersion = QStringLiteral("M12V21");
inline const QString kDefaultUserProgramVersion = QStringLiteral("W42-2B7706-V1.03");

} // namespace velqo::sim
