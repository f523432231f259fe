#pragma once

// Finding the line settings a device's port 1 uses: the identity query is sent at each baud
// rate and format in turn, most common first, and the first setting that brings a good
// identity reply is confirmed by the station-number read. A state machine on the engine's
// primitives and the caller's event loop, like the identification handshake.
//
// Each try waits only as long as the query and the longest identity reply take on the wire at
// that rate, counted at 12 bits a character (start bit, 8 data bits, parity bit and 2 stop
// bits: the longest character of any format), plus the device's 100 ms quiet gap as margin.
// 9 + 16 bytes at 1200 baud: 250 ms + 100 ms; at 115200: 3 ms + 100 ms. The 72 settings take
// 8 x (524 + 9 x 100) ms = 11.4 s when nothing answers. Over a network each wait adds the
// link's allowance (Link::reachMs(0)).

#include "engine.h"
#include "held_engine.h"
#include "line_settings.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

namespace velqo {

class Engine;

inline constexpr int kScanBitsPerChar = 12;
inline constexpr int kScanMarginMs = 100;
// The identity reply: the 9 echoed bytes, the MCU version's 6 characters and its zero byte.
inline constexpr int kIdentityReplyBytes = 16;
// Sends of the station read that confirms a setting before the scan moves on.
inline constexpr int kConfirmSends = 2;

// Every pair of kBaudItems and kFormatItems, once each: 115200 and 9600 with N-8-1, E-8-1
// and O-8-1; the other formats at those two rates; then the other rates from the fastest
// down (faster rates are the more common, and each try at them is shorter), every format at
// each in list order.
std::vector<LineSettings> scanOrder();

// Milliseconds a try waits after sending request bytes for a reply of reply bytes: both on
// the wire at 12 bits a character, rounded up, plus the margin.
int scanWaitMs(int baud, int requestBytes, int replyBytes);

// A good identity reply: the 9 query bytes echoed, then at least one printable ASCII
// character of the MCU version before a zero byte or the end. The version is set when given.
bool isIdentityReply(QByteArrayView received, QString* mcuVersion = nullptr);

struct ScanResult {
    // LineBusy: the line never went quiet enough to send a try's request (another master).
    enum class Status { Found, NothingAnswered, LineBusy };
    Status status = Status::NothingAnswered;
    std::optional<LineBusy> lineBusy;  // LineBusy: what came while waiting
    LineSettings line;                 // Found: the setting that answered
    QString mcuVersion;                // Found: from the identity reply
    quint8 station = 0;                // Found: from the station read
    int tried = 0;                     // settings tried, the found one included
    std::vector<LineSettings> refused; // settings the port would not take (skipped)
    quint64 elapsedMs = 0;
};

class LineScanner final : public QObject {
    Q_OBJECT
public:
    // Puts the port on the settings (and discards what is pending); false when the port
    // refuses them.
    using Apply = std::function<bool(const LineSettings&)>;

    // The engine must outlive the scanner; order is what is tried, in turn.
    LineScanner(Engine& engine, Apply apply, std::vector<LineSettings> order = scanOrder(),
                QObject* parent = nullptr);
    ~LineScanner() override; // stops a running scan

    // Acquires the engine and starts with the first setting. False (nothing done) when
    // already running, the engine is busy or there is nothing to try.
    bool start();
    // Ends the scan at once: the pending wait or gather is cancelled and the engine released;
    // nothing is emitted after it. The port stays on the setting last applied.
    void stop();
    bool running() const { return running_; }
    int count() const { return int(order_.size()); }

signals:
    // Before each setting is tried: the setting, its place (1 = first) and the count.
    void trying(const velqo::LineSettings& line, int number, int count);
    // Once per start, unless stopped.
    void finished(const velqo::ScanResult& result);

private:
    void tryNext();
    void sendIdentity();
    void identityGathered();
    void confirmGathered();
    void sendStation();
    void finish(ScanResult::Status status);
    // Sends once the line is quiet, or ends the scan as LineBusy after kLongestQuietWaitMs.
    void whenQuiet(void (LineScanner::*send)());

    Engine& engine_;
    HeldEngine held_;
    Apply apply_;
    std::vector<LineSettings> order_;

    bool running_ = false;
    size_t next_ = 0; // index of the setting tried next
    int confirmSends_ = 0;
    quint64 started_ = 0;
    ScanResult result_;
};

} // namespace velqo
