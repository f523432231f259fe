/*
 * Finds the baud rate and format a device listens on by trying settings in order. On each line the
 * port accepts, the scanner waits for quiet, sends the identity query and, if the answer looks
 * right, confirms it with a station-number read before reporting the line. A failed check moves on
 * to the next setting, while a line that never goes quiet ends the whole scan. The engine is held
 * from start to finish or stop, and next_ ties the steps of one try together.
 */
#include "line_scan.h"

#include "engine.h"
#include "frames.h"
#include "identification.h"
#include "link.h"
#include "scheduler.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcScan, "velqo.link.scan", QtWarningMsg)

namespace velqo {

namespace {

const QStringList kFirstBauds = {QStringLiteral("115200"), QStringLiteral("9600")};
const QStringList kFirstFormats = {QStringLiteral("N-8-1"), QStringLiteral("E-8-1"),
                                   QStringLiteral("O-8-1")};

} // namespace

// Three passes, from the likeliest settings to the rest. Later passes walk the full tables again,
// since add drops a line already in the order as well as a pair that gives no line.
std::vector<LineSettings> scanOrder() {
    std::vector<LineSettings> order;
    auto add = [&order](const QString& baud, const QString& format) {
        const auto line = lineFromItems(baud, format);
        if (line && std::find(order.begin(), order.end(), *line) == order.end())
            order.push_back(*line);
    };
    // The first six tries at most: three formats at 115200, then the same three at 9600.
    for (const QString& baud : kFirstBauds)
        for (const QString& format : kFirstFormats)
            add(baud, format);
    for (const QString& baud : kFirstBauds)
        for (const QString& format : kFormatItems)
            add(baud, format);
    // The remaining rates, from the end of the table to its start.
    for (qsizetype b = kBaudItems.size() - 1; b >= 0; --b)
        for (const QString& format : kFormatItems)
            add(kBaudItems[b], format);
    return order;
}

// Time for request and reply on the wire, rounded up to a whole millisecond, plus the margin. At
// 9600 baud, 96 bits give 10 ms and 97 bits give 11. baud must not be zero.
int scanWaitMs(int baud, int requestBytes, int replyBytes) {
    const qint64 bits = qint64(requestBytes + replyBytes) * kScanBitsPerChar;
    return int((bits * 1000 + baud - 1) / baud) + kScanMarginMs;
}

// Stricter than a prefix match: printable text must follow the echo, so the bare query coming back
// is no reply. mcuVersion is written only on success.
bool isIdentityReply(QByteArrayView received, QString* mcuVersion) {
    const QByteArray query = identityQuery();
    if (received.size() <= query.size() || !received.startsWith(query))
        return false;
    QString version;
    for (qsizetype i = query.size(); i < received.size() && received[i] != '\0'; ++i) {
        const char c = received[i];
        // Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned (above 0x7E).
        if (c < 0x20 || c > 0x7E)
            return false;
        version += QLatin1Char(c);
    }
    if (version.isEmpty())
        return false;
    if (mcuVersion)
        *mcuVersion = version.left(kMcuVersionChars);
    return true;
}

LineScanner::LineScanner(Engine& engine, Apply apply, std::vector<LineSettings> order,
                         QObject* parent)
    : QObject(parent), engine_(engine), held_(engine), apply_(std::move(apply)),
      order_(std::move(order)) {}

LineScanner::~LineScanner() {
    stop();
}

// The first try runs inside this call, so trying, and even finished if the port refuses all lines,
// can be emitted before it returns.
bool LineScanner::start() {
    if (running_ || order_.empty() || !held_.acquire())
        return false;
    running_ = true;
    next_ = 0;
    result_ = ScanResult{};
    started_ = engine_.scheduler().now();
    tryNext();
    return true;
}

void LineScanner::stop() {
    if (!running_)
        return;
    running_ = false;
    held_.stop();
}

void LineScanner::tryNext() {
    while (next_ < order_.size()) {
        // next_ already points past the line being tried, so the later steps find it at next_ - 1.
        const LineSettings& line = order_[next_++];
        result_.tried = int(next_);
        // Last in this turn: a receiver may stop or destroy this scanner.
        emit trying(line, int(next_), int(order_.size()));
        if (!running_)
            return;
        if (apply_(line)) {
            whenQuiet(&LineScanner::sendIdentity);
            return;
        }
        qCDebug(lcScan) << "port refused" << line.text();
        result_.refused.push_back(line);
    }
    finish(ScanResult::Status::NothingAnswered);
}

void LineScanner::sendIdentity() {
    // Bytes left from the try before (a late reply, noise at another rate) are no answer to
    // this one.
    while (!engine_.link().read(kRxFrameSize).isEmpty()) {
    }
    const QByteArray query = identityQuery();
    engine_.send(query);
    // The device echoes the query, so the query doubles as the expected prefix; the version text
    // after it is checked in identityGathered.
    held_.awaitReply(Request{query, query, Request::Check::HeaderAndCrc, 0},
                     scanWaitMs(order_[next_ - 1].baud, int(query.size()), kIdentityReplyBytes) +
                         engine_.link().reachMs(0),
                     [this] { identityGathered(); });
}

void LineScanner::identityGathered() {
    const bool ok = isIdentityReply(engine_.received(), &result_.mcuVersion);
    engine_.recordReceived(ok ? Verdict::Accepted : Verdict::WrongHeader);
    if (!ok) {
        tryNext();
        return;
    }
    qCDebug(lcScan) << "identity reply at" << order_[next_ - 1].text();
    // Each line that answers gets its own full count of confirming sends.
    confirmSends_ = 0;
    whenQuiet(&LineScanner::sendStation);
}

void LineScanner::sendStation() {
    const Request station = stationQuery();
    engine_.send(station.frame);
    ++confirmSends_;
    held_.awaitReply(
        station,
        scanWaitMs(order_[next_ - 1].baud, int(station.frame.size()), station.replySize) +
            engine_.link().reachMs(0),
        [this] { confirmGathered(); });
}

// Only a station reply that judgeReply accepts makes the line Found. Otherwise the read is
// repeated on the same line until kConfirmSends sends are used up.
void LineScanner::confirmGathered() {
    {
        const Request station = stationQuery();
        const Verdict verdict = judgeReply(station, engine_.rxFrame(), engine_.rxCount());
        engine_.recordReceived(verdict);
        if (verdict == Verdict::Accepted) {
            result_.line = order_[next_ - 1];
            result_.station = stationInReply(engine_.rxFrame());
            finish(ScanResult::Status::Found);
            return;
        }
        if (confirmSends_ >= kConfirmSends) {
            // An identity echo that the station read does not bear out: not this setting.
            result_.mcuVersion.clear();
            tryNext();
            return;
        }
        whenQuiet(&LineScanner::sendStation);
    }
}

// The limit runs from this call, so each send gets a fresh kLongestQuietWaitMs. The idle-byte
// count restarts at the same moment, so a LineBusy result describes just this wait.
void LineScanner::whenQuiet(void (LineScanner::*send)()) {
    const quint64 from = engine_.scheduler().now();
    engine_.countIdleBytesFromNow();
    held_.whenQuiet([this, send] { (this->*send)(); }, from + quint64(kLongestQuietWaitMs),
                    [this, from] {
                        result_.lineBusy = engine_.idleBytes(int(engine_.scheduler().now() - from));
                        engine_.recordEvent(TrafficEvent::LineBusy, 0, 0);
                        finish(ScanResult::Status::LineBusy);
                    });
}

void LineScanner::finish(ScanResult::Status status) {
    running_ = false;
    result_.status = status;
    result_.elapsedMs = engine_.scheduler().now() - started_;
    // The version may be set already when the line turns busy between the identity reply and its
    // confirmation.
    if (status != ScanResult::Status::Found)
        result_.mcuVersion.clear();
    // Released before the signal, so that a receiver can acquire the engine at once, as
    // LineFollower::scanned does.
    held_.release();
    const ScanResult result = result_; // a receiver may destroy this scanner
    emit finished(result);
}

} // namespace velqo
