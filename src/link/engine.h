#pragma once

// One request and one reply at a time over the device link, on injected time:
// start delay 100 ms, send, poll every 100 ms, gather a reply until a 100 ms quiet gap,
// accept or resend after a 1000 ms window, give up after the resend limit.

#include "frames.h"
#include "notifier.h"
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

Request readBlock(Area area, quint16 offset, quint16 length);
Request writeBlock(Area area, quint16 offset, QByteArrayView payload);
// A Modbus request whose good reply begins with the prefix, is replySize bytes long (when not
// 0) and has a good CRC.
Request modbus(quint8 station, quint8 function, QByteArrayView data, QByteArrayView replyPrefix,
               int replySize = 0);

// One block of a sequence. build is called at every send, so a resend re-reads the controls.
// accepted receives the whole receive buffer (1000 bytes, zero past the received count).
struct Step {
    std::function<Request()> build;
    std::function<void(QByteArrayView rx)> accepted;
    // Something arrived that was not accepted: the frame as sent and the bytes received. A text
    // it returns is added to the give-up message (the last such text of the step).
    std::function<QString(QByteArrayView request, QByteArrayView received)> rejected = {};
};

struct Outcome {
    bool accepted = false;
    int step = 0;  // the step that ended the exchange
    int sends = 0; // sends of that step
};

struct Exchange {
    // Query: accepted sets PageStatus 1. Set: accepted sets -1. Debug: accepted leaves it.
    // Every give-up sets -1. Query and Set start with PageStatus 0.
    enum class Kind { Query, Set, Debug };
    Kind kind = Kind::Query;
    std::vector<Step> steps;
    int resendLimit = kQueryResends;
    Message failure;
    // A give-up is told to finished only: for a read repeated on a timer, whose caller shows
    // the outcome in place (one box per period would bury the window).
    bool quiet = false;
    std::optional<Message> success;
    std::function<void(const Outcome&)> finished;
};

// The standard parameter-page exchanges with their limits and messages.
Exchange queryExchange(std::vector<Step> steps);
Exchange setExchange(std::vector<Step> steps);
// A debug-page exchange: limit 4 resends, its own failure text, no success message.
Exchange debugExchange(Step step, const QString& failureText);

class Engine final : public QObject {
    Q_OBJECT
public:
    Engine(Link& link, Scheduler& scheduler, Notifier& notifier, QObject* parent = nullptr);
    ~Engine() override;

    // Starts the exchange after the start delay; false (and nothing done) while busy.
    bool start(Exchange exchange);
    // Ends a running exchange or gather without an outcome or message.
    void abort();
    bool busy() const { return busy_; }

    // Primitives for the identification handshake, which has its own wait rule.
    // Busy is held by whoever acquired it; an exchange cannot start meanwhile.
    bool acquire();
    void release();
    // Writes the frame: RxCount 0, SendTick now plus the frame's time on the wire.
    void send(QByteArrayView frame);
    // Clears RxFrame and gathers input until a quiet gap or a full buffer, then calls done.
    void gather(std::function<void()> done);
    // The verdict of whoever judged the bytes gathered (the handshake judges its own): a
    // traffic record of them.
    void recordReceived(Verdict verdict);

    // The shared transaction state.
    const QByteArray& txFrame() const { return txFrame_; }
    const QByteArray& rxFrame() const { return rxFrame_; }
    QByteArrayView received() const { return QByteArrayView(rxFrame_).first(rxCount_); }
    qint32 rxCount() const { return rxCount_; }
    qint32 retryCount() const { return retryCount_; }
    qint32 pageStatus() const { return pageStatus_; }
    void setPageStatus(qint32 s) { pageStatus_ = s; }
    quint64 sendTick() const { return sendTick_; }

    Link& link() { return link_; }
    Scheduler& scheduler() { return scheduler_; }
    Notifier& notifier() { return notifier_; }

signals:
    void busyChanged(bool busy);
    // A step's reply was accepted: the request as sent and the whole receive buffer.
    void replyAccepted(const QByteArray& request, const QByteArray& reply);
    // Every frame sent, every reply judged and every event between them, as it happens.
    void traffic(const velqo::TrafficRecord& record);

private:
    void arm(int ms, void (Engine::*step)());
    void sendStep();
    void pollStep();
    void judge();
    void finish(bool accepted);
    void gatherMore();
    void emitTraffic(Direction direction, QByteArray bytes, Verdict verdict = Verdict::None,
                     TrafficEvent event = TrafficEvent::None, quint8 exceptionCode = 0);

    Link& link_;
    Scheduler& scheduler_;
    Notifier& notifier_;

    QByteArray txFrame_;
    QByteArray rxFrame_;
    qint32 rxCount_ = 0;
    qint32 retryCount_ = 0;
    qint32 pageStatus_ = 0;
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
    QString failureNote_;                     // added to the give-up message
    TrafficKind kind_ = TrafficKind::Unknown; // of the request last sent
    bool rxSinceSend_ = false;                // a reply was judged since the last send
};

} // namespace velqo
