#pragma once

// One request and one reply at a time over the device link, on injected time.
// Fast timing (the default): a reply is judged the moment its bytes are whole, and the next
// request goes out 100 ms after the last byte of the previous reply.
// Fixed timing: start delay 100 ms, send, poll every 100 ms, gather a reply until a 100 ms
// quiet gap, accept or resend after a 1000 ms window.
// Both: a resend 1200 ms after the request left the port, the last send waits one 100 ms poll,
// give up after the resend limit.

#include "frames.h"
#include "traffic.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace velqo {

class Link;
class Scheduler;

inline constexpr int kStartDelayMs = 100;
inline constexpr int kPollMs = 100;
inline constexpr int kQuietGapMs = 100;
inline constexpr int kReplyWindowMs = 1000;
inline constexpr int kQueryResends = 4; // a query is sent at most 5 times
inline constexpr int kSetResends = 2;   // a set at most 3 times
// Fixed timing resends at the first poll more than the 1000 ms window after the request left
// the port (its 11th, at 1100 ms), after the 100 ms start delay: 1200 ms. Fast timing keeps it.
inline constexpr int kResendAfterMs = kReplyWindowMs + kPollMs + kStartDelayMs;
// The least quiet after a reply's last byte before the next request (fast timing): the
// shortest the fixed timers can give, a reply that arrives just before a poll.
inline constexpr int kQuietBeforeRequestMs = kStartDelayMs;
// The longest a request waits for the line to be quiet (kQuietBeforeRequestMs without a byte):
// as long as a request waits for its reply before it is sent again. A line that never gives
// that much quiet is held by another sender (a master polling, a flood): the exchange ends
// unsent, as the line being busy.
inline constexpr int kLongestQuietWaitMs = kResendAfterMs;
// A run of unexpected batches is written as one record at least this often.
inline constexpr int kMergedRecordMs = 1000;
// Fast: judge replies when whole. Fixed: the fixed start delay, polls and quiet gaps.
enum class Timing { Fast, Fixed };

class Engine;

// What the two timings decide for an exchange and for a holder of the engine (engine.cpp has
// one of each): when a send goes, how its reply is waited for, and the quiet gap of a gather.
class TimingRules {
public:
    virtual ~TimingRules() = default;
    // The exchange's next send (its first, a resend, the next step's).
    virtual void toSend(Engine& engine) const = 0;
    // After a send of the exchange: the wait for its reply.
    virtual void afterSend(Engine& engine) const = 0;
    // The reply to a holder's frame just sent, within withinMs (Engine::awaitReply).
    virtual void await(Engine& engine, quint64 withinMs) const = 0;
    // The quiet gap that ends a gather.
    virtual int gatherGapMs(const Engine& engine) const = 0;
    // The least quiet after the last byte received before a request goes (0: none).
    virtual int quietBeforeRequestMs() const = 0;
    // Whether bytes arriving while the engine is held and nothing waits stay for the next
    // poll (else they are read at once, as bytes nobody waited for).
    virtual bool bytesWaitForPoll() const = 0;
};

// One request and how its reply is judged.
struct Request {
    enum class Check { HeaderAndCrc, HeaderOnly };
    QByteArray frame;
    QByteArray replyPrefix;
    Check check = Check::HeaderAndCrc;
    // The whole reply's size when it is known from the request (a read reply, a Modbus reply):
    // a reply of any other size is refused, even with a good CRC over what came. 0: any size.
    int replySize = 0;
};

// The verdict on the bytes received into buffer (count of them, the buffer zero-filled past
// them) as the request's reply: its leading bytes, its size when the request states one, and
// its CRC (a write reply: its header alone). None when nothing was received. A Modbus
// exception reply sets *exceptionCode when given.
Verdict judgeReply(const Request& request, QByteArrayView buffer, qsizetype count,
                   quint8* exceptionCode = nullptr);
// Whether they are the request's good reply (judgeReply gives Accepted).
bool acceptReply(const Request& request, QByteArrayView buffer, qsizetype count);
// Where the request's good reply lies in bytes received that hold more than one frame: a late
// reply and the resend's in one read, a reply and bytes after it, the rest of a reply cut short
// and a whole one after it. The first frame that judgeReply accepts on its own (its size as
// replyWholeSize tells it; a write reply on its 14 header bytes); none when no frame in them is.
struct ReplySpan {
    qsizetype at = 0;
    qsizetype size = 0;
};
std::optional<ReplySpan> findReply(const Request& request, QByteArrayView received);
// The size of the request's whole reply, as far as the bytes received so far tell it: a read
// reply's size; a Modbus reply's from its function code and byte count (5 for an exception); 16
// for a write reply (its header and CRC); an identity reply's up to and with its zero byte.
// 0 while they cannot tell (the reply then ends at a quiet gap).
int replyWholeSize(const Request& request, QByteArrayView received);

Request readBlock(Area area, quint16 offset, quint16 length);
Request writeBlock(Area area, quint16 offset, QByteArrayView payload);
// A Modbus request whose good reply begins with the prefix, is replySize bytes long (when not
// 0) and has a good CRC.
Request modbus(quint8 station, quint8 function, QByteArrayView data, QByteArrayView replyPrefix,
               int replySize = 0);
// A Modbus read of quantity bits or registers from address; its good reply carries their data
// bytes (modbusDataBytes) after station, function and the byte count.
Request modbusRead(quint8 station, quint8 function, quint16 address, quint16 quantity);
// A Modbus write of quantity bits or registers from address, values being their data bytes;
// its good reply echoes station, function, address and quantity.
Request modbusWrite(quint8 station, quint8 function, quint16 address, quint16 quantity,
                    QByteArrayView values);
// A single write (function 05 or 06) of value at address; its good reply echoes the request.
Request modbusWriteSingle(quint8 station, quint8 function, quint16 address, quint16 value);

// One block of a sequence. build is called at every send, so a resend re-reads the controls.
// accepted receives the whole receive buffer (1000 bytes, zero past the received count).
struct Step {
    std::function<Request()> build;
    std::function<void(QByteArrayView rx)> accepted;
};

// A reply judged during an exchange.
struct Judged {
    int step = 0; // the step it answered
    int send = 0; // the send of that step it followed (1 = the first)
    Verdict verdict = Verdict::None;
    quint8 exceptionCode = 0; // a Modbus exception's code
    bool operator==(const Judged&) const = default;
};

// The line never went quiet before a send: what came meanwhile.
struct LineBusy {
    int waitedMs = 0;
    qint64 bytes = 0; // bytes received while waiting
    QByteArray first; // the first of them, at most kBusySampleBytes
    bool operator==(const LineBusy&) const = default;
};
inline constexpr int kBusySampleBytes = 16;

// How an exchange ended: accepted, or gave up after sends sends of step; and every reply
// judged on the way.
struct Outcome {
    bool accepted = false;
    int step = 0;  // the step that ended the exchange
    int sends = 0; // sends of that step
    std::vector<Judged> judged;
    // Set when the exchange ended because the line never went quiet enough to send.
    std::optional<LineBusy> lineBusy;
    // The code of the last Modbus exception among the replies to the ending step.
    std::optional<quint8> lastException() const;
};

struct Exchange {
    std::vector<Step> steps;
    int resendLimit = kQueryResends;
    // The outcome, to whoever started the exchange.
    std::function<void(const Outcome&)> finished;
};

// The steps with a resend limit.
Exchange exchangeOf(std::vector<Step> steps, int resendLimit);

class Engine final : public QObject {
    Q_OBJECT
public:
    Engine(Link& link, Scheduler& scheduler, QObject* parent = nullptr);
    ~Engine() override;

    void setTiming(Timing timing);
    Timing timing() const { return timing_; }

    // Starts the exchange (fixed timing: after the start delay; fast: as soon as the line has
    // been quiet 100 ms); false (and nothing done) while busy.
    bool start(Exchange exchange);
    // Ends a running exchange or gather without an outcome.
    void abort();
    bool busy() const { return busy_; }

    // Primitives for the identification handshake, which has its own wait rule.
    // Busy is held by whoever acquired it; an exchange cannot start meanwhile.
    bool acquire();
    void release();
    // Writes the frame: RxCount 0, SendTick now plus the frame's time on the wire.
    // Outside an exchange the caller numbers its sends for the traffic records: sendNumber
    // counts the first send as 1, sendLimit is the most it makes (0: no limit).
    void send(QByteArrayView frame, int sendNumber = 0, int sendLimit = 0);
    // An event between frames of whoever holds the engine (the handshake's no reply, resend,
    // give-up), numbered as its sends are.
    void recordEvent(TrafficEvent event, int sendNumber, int sendLimit);
    // Clears RxFrame and gathers input until a quiet gap or a full buffer, then calls done.
    void gather(std::function<void()> done);
    // The reply to the frame just sent, then done. Fast timing: clears RxFrame and gathers
    // until the reply is whole (as replyWholeSize tells from shape), a quiet gap ends bytes
    // that cannot become whole, or withinMs pass (bytes still arriving then are waited for).
    // Fixed timing: gathers what came once withinMs have passed.
    void awaitReply(Request shape, int withinMs, std::function<void()> done);
    // When the next request may go out (fast timing: 100 ms after the last byte received);
    // 0 with fixed timing.
    quint64 quietUntil() const;
    // The bytes received since the last send or the start of a wait for quiet (or since the
    // engine was made), over waitedMs: what a request waiting for quiet has seen.
    LineBusy idleBytes(int waitedMs) const;
    // Starts the count idleBytes gives afresh (a holder's wait for quiet begins).
    void countIdleBytesFromNow();
    // The verdict of whoever judged the bytes gathered (the handshake judges its own): a
    // traffic record of them.
    void recordReceived(Verdict verdict, quint8 exceptionCode = 0);
    // The bytes gathered were nobody's reply (input pending before a send): recorded as
    // unexpected, merged with the run they continue.
    void recordUnexpected();

    // The shared transaction state.
    const QByteArray& txFrame() const { return txFrame_; }
    const QByteArray& rxFrame() const { return rxFrame_; }
    QByteArrayView received() const { return QByteArrayView(rxFrame_).first(rxCount_); }
    qint32 rxCount() const { return rxCount_; }
    qint32 retryCount() const { return retryCount_; }
    quint64 sendTick() const { return sendTick_; }

    Link& link() { return link_; }
    Scheduler& scheduler() { return scheduler_; }

signals:
    void busyChanged(bool busy);
    // A step's reply was accepted: the request as sent and the whole receive buffer.
    void replyAccepted(const QByteArray& request, const QByteArray& reply);
    // Every frame sent, every reply judged and every event between them, as it happens.
    void traffic(const velqo::TrafficRecord& record);

private:
    friend class FastRules;
    friend class FixedRules;
    enum class WaitEnd { Whole, Gap, Deadline };
    void arm(int ms, void (Engine::*step)());
    void sendStep();
    void pollStep();
    void judge();
    void stepAccepted();
    // Bytes received that judgeReply refuses as a whole but that hold the request's good
    // reply: the bytes before it are judged and recorded on their own, the reply is moved to
    // the start of RxFrame as if it had come alone, and the bytes after it are returned (to be
    // recorded after the reply as unexpected). False when they hold no good reply.
    bool takeReplyWithin(QByteArray* after);
    void finish(bool accepted, std::optional<LineBusy> busy = std::nullopt);
    void gatherMore();
    void gatherAwaited(); // fixed timing: a holder's wait is over
    // Fast timing.
    void sendWhenQuiet();
    void waitForQuiet();
    void lineBusy();
    void flushUnexpected();
    void beginWait(quint64 deadline);
    void onArrived();
    void takeArrived();
    void waitEnded(WaitEnd why);
    void replyEnded(WaitEnd why);
    void timeUp();
    void drainUnexpected();
    void recordUnexpected(const QByteArray& bytes, bool continues);
    int quietMs() const;
    void cancelTimers();
    // Bytes read from the link: when, and what a request waiting for quiet has seen.
    void noteReceived(QByteArrayView bytes);
    // Every record goes out here: a merged run of unexpected bytes first.
    void publish(const TrafficRecord& r);
    void emitTraffic(Direction direction, QByteArray bytes, Verdict verdict = Verdict::None,
                     TrafficEvent event = TrafficEvent::None, quint8 exceptionCode = 0);

    Link& link_;
    Scheduler& scheduler_;

    QByteArray txFrame_;
    QByteArray rxFrame_;
    qint32 rxCount_ = 0;
    qint32 retryCount_ = 0;
    quint64 sendTick_ = 0;

    bool busy_ = false;
    bool running_ = false;
    Exchange current_;
    size_t stepIndex_ = 0;
    int sends_ = 0;
    Request request_;
    quint64 timer_ = 0; // the one pending timer, 0 when none
    quint64 due_ = 0;   // when the current step was due
    std::function<void()> gatherDone_;
    std::vector<Judged> judged_;              // the replies judged in the running exchange
    TrafficKind kind_ = TrafficKind::Unknown; // of the request last sent
    bool rxSinceSend_ = false;                // a reply was judged since the last send
    int outsideSend_ = 0;                     // outside an exchange: the number of the last send
    int outsideLimit_ = 0;                    // and the most sends its caller makes
    bool shortBefore_ = false; // the last bytes judged since the send were a reply cut short
    bool afterGap_ = false;    // the last reply was taken at a quiet gap: more may follow

    Timing timing_ = Timing::Fast;
    const TimingRules* rules_;
    quint64 lastRx_ = 0;   // when bytes were last received
    bool anyRx_ = false;   // bytes were ever received
    bool waiting_ = false; // a reply wait is open: arriving bytes are its
    bool timeUp_ = false;  // the wait's deadline has passed
    Request waitShape_;    // what the awaited reply looks like
    quint64 deadlineTimer_ = 0;
    quint64 quietTimer_ = 0;
    std::function<void()> awaitDone_; // a handshake's wait; empty for an exchange's
    quint64 quietWaitFrom_ = 0;       // when the request now waiting for quiet became due

    // Bytes received since the last send, for a request that waits for quiet.
    qint64 idleCount_ = 0;
    QByteArray idleFirst_;
    // A run of unexpected batches: the first is recorded as it comes, the rest merged here and
    // recorded when the run ends (a quiet gap, any other record) or kMergedRecordMs after the
    // merge began.
    bool unexpectedRun_ = false; // the last record was unexpected bytes, the run still open
    TrafficRecord merged_;       // batches == 0: nothing merged yet
    quint64 mergedTimer_ = 0;
};

} // namespace velqo
