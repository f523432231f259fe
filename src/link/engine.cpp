#include "engine.h"

#include "crc.h"
#include "link.h"
#include "scheduler.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcEngine, "velqo.link.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrames, "velqo.link.frames", QtWarningMsg)

namespace velqo {

namespace messages {
Message error(const QString& text) {
    return {text, QStringLiteral(QT_TRANSLATE_NOOP("velqo", "错误")), Message::Icon::Critical};
}
Message warning(const QString& text) {
    return {text, QStringLiteral(QT_TRANSLATE_NOOP("velqo", "警告")), Message::Icon::Warning};
}
Message queryFailed() {
    return error(QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法查询参数！")));
}
Message setFailed() {
    return error(QStringLiteral(QT_TRANSLATE_NOOP("velqo", "设置参数失败！")));
}
Message setDone() {
    return {QStringLiteral(QT_TRANSLATE_NOOP("velqo", "设置参数完成！")),
            QStringLiteral(QT_TRANSLATE_NOOP("velqo", "设置完成")), Message::Icon::Information};
}
} // namespace messages

TrafficKind trafficKindOf(QByteArrayView request) {
    if (request == identityQuery())
        return TrafficKind::Identity;
    ParamHeader h;
    if (parseParamHeader(request, &h))
        return h.command == quint8(Command::WriteRequest) ||
                       h.command == quint8(Command::WriteReply)
                   ? TrafficKind::ParamWrite
                   : TrafficKind::ParamRead;
    if (request.size() >= 4 && crcOk(request))
        return TrafficKind::Modbus;
    return TrafficKind::Unknown;
}

Verdict judgeReply(const Request& request, QByteArrayView buffer, qsizetype count,
                   quint8* exceptionCode) {
    if (count <= 0)
        return Verdict::None;
    if (count > buffer.size())
        return Verdict::Long;
    const QByteArrayView got = buffer.first(count);
    const QByteArray& prefix = request.replyPrefix;
    if (trafficKindOf(request.frame) == TrafficKind::Modbus && !request.frame.isEmpty()) {
        if (got[0] != request.frame[0])
            return Verdict::WrongStation;
        // Station, function | 0x80, code, CRC.
        if (count >= 5 && quint8(got[1]) == (quint8(request.frame[1]) | 0x80) &&
            crcOk(got.first(5))) {
            if (exceptionCode)
                *exceptionCode = quint8(got[2]);
            return Verdict::Exception;
        }
    }
    // The compare runs over the buffer: the zeros past a short reply stand in for its bytes.
    if (!replyBeginsWith(buffer, count, prefix))
        return count < prefix.size() && prefix.startsWith(got) ? Verdict::Short
                                                               : Verdict::WrongHeader;
    if (request.check == Request::Check::HeaderOnly)
        return count < prefix.size() ? Verdict::Short : Verdict::Accepted;
    if (request.replySize != 0 && count < request.replySize)
        return Verdict::Short;
    if (request.replySize != 0 && count > request.replySize)
        return Verdict::Long;
    return crcOk(got) ? Verdict::Accepted : Verdict::BadCrc;
}

bool acceptReply(const Request& request, QByteArrayView buffer, qsizetype count) {
    return judgeReply(request, buffer, count) == Verdict::Accepted;
}

Request readBlock(Area area, quint16 offset, quint16 length) {
    return {readRequest(area, offset, length),
            expectedReplyHeader(area, Command::ReadReply, offset, length),
            Request::Check::HeaderAndCrc, kHeaderSize + length + kCrcSize};
}

Request writeBlock(Area area, quint16 offset, QByteArrayView payload) {
    // Judged on its 14 header bytes alone, as the device firmware was built against: devices
    // answer a write with no CRC or a wrong one, and have written the data all the same.
    return {writeRequest(area, offset, payload),
            expectedReplyHeader(area, Command::WriteReply, offset, quint16(payload.size())),
            Request::Check::HeaderOnly, 0};
}

Request modbus(quint8 station, quint8 function, QByteArrayView data, QByteArrayView replyPrefix,
               int replySize) {
    return {modbusRequest(station, function, data), replyPrefix.toByteArray(),
            Request::Check::HeaderAndCrc, replySize};
}

Exchange queryExchange(std::vector<Step> steps) {
    Exchange e;
    e.kind = Exchange::Kind::Query;
    e.steps = std::move(steps);
    e.resendLimit = kQueryResends;
    e.failure = messages::queryFailed();
    return e;
}

Exchange setExchange(std::vector<Step> steps) {
    Exchange e;
    e.kind = Exchange::Kind::Set;
    e.steps = std::move(steps);
    e.resendLimit = kSetResends;
    e.failure = messages::setFailed();
    e.success = messages::setDone();
    return e;
}

Exchange debugExchange(Step step, const QString& failureText) {
    Exchange e;
    e.kind = Exchange::Kind::Debug;
    e.steps.push_back(std::move(step));
    e.resendLimit = kQueryResends;
    e.failure = messages::error(failureText);
    return e;
}

Engine::Engine(Link& link, Scheduler& scheduler, Notifier& notifier, QObject* parent)
    : QObject(parent), link_(link), scheduler_(scheduler), notifier_(notifier),
      txFrame_(kTxFrameSize, '\0'), rxFrame_(kRxFrameSize, '\0') {}

Engine::~Engine() {
    if (timer_)
        scheduler_.cancel(timer_);
}

bool Engine::acquire() {
    if (busy_)
        return false;
    busy_ = true;
    emit busyChanged(true);
    return true;
}

void Engine::release() {
    if (!busy_)
        return;
    busy_ = false;
    emit busyChanged(false);
}

bool Engine::start(Exchange exchange) {
    if (exchange.steps.empty() || !acquire())
        return false;
    current_ = std::move(exchange);
    running_ = true;
    stepIndex_ = 0;
    sends_ = 0;
    retryCount_ = 0;
    failureNote_.clear();
    if (current_.kind != Exchange::Kind::Debug)
        pageStatus_ = 0;
    due_ = scheduler_.now();
    arm(kStartDelayMs, &Engine::sendStep);
    return true;
}

void Engine::abort() {
    if (timer_)
        scheduler_.cancel(timer_);
    timer_ = 0;
    gatherDone_ = nullptr;
    running_ = false;
    current_ = Exchange{};
    release();
}

void Engine::arm(int ms, void (Engine::*step)()) {
    // Steps keep to a grid from the exchange's start: a timer that fires late does not push
    // the next one later. With the lateness added up instead, the tenth 100 ms poll would
    // come more than 1000 ms after the send and end the reply window one poll early.
    due_ += quint64(ms);
    const qint64 delay = qMax<qint64>(0, qint64(due_) - qint64(scheduler_.now()));
    timer_ = scheduler_.after(int(delay), [this, step] {
        timer_ = 0;
        (this->*step)();
    });
}

void Engine::send(QByteArrayView frame) {
    // TxFrame is cleared and holds at least the 150 bytes of the longest request.
    txFrame_.fill('\0', qMax<qsizetype>(kTxFrameSize, frame.size()));
    std::copy(frame.begin(), frame.end(), txFrame_.begin());
    link_.write(frame);
    kind_ = trafficKindOf(frame);
    rxSinceSend_ = false;
    emitTraffic(Direction::Tx, frame.toByteArray());
    rxCount_ = 0;
    // The reply window opens when the last byte has left the port, not when the driver took
    // the bytes: at 1200 baud a 150-byte request is 1.25 s on the wire.
    sendTick_ = scheduler_.now() + quint64(link_.wireTimeMs(frame.size()));
    qCDebug(lcFrames) << "tx" << frame.toByteArray().toHex(' ');
}

void Engine::emitTraffic(Direction direction, QByteArray bytes, Verdict verdict, TrafficEvent event,
                         quint8 exceptionCode) {
    TrafficRecord r;
    r.tick = scheduler_.now();
    r.direction = direction;
    r.kind = kind_;
    r.bytes = std::move(bytes);
    r.verdict = verdict;
    r.exceptionCode = exceptionCode;
    r.event = event;
    if (running_) {
        r.send = sends_;
        r.sends = current_.resendLimit + 1;
    }
    emit traffic(r);
}

void Engine::recordReceived(Verdict verdict) {
    if (rxCount_ > 0)
        emitTraffic(Direction::Rx, received().toByteArray(), verdict);
}

void Engine::sendStep() {
    if (sends_ > 0) {
        TrafficRecord r;
        r.tick = scheduler_.now();
        r.kind = kind_;
        r.event = TrafficEvent::Resend;
        r.send = sends_ + 1;
        r.sends = current_.resendLimit + 1;
        emit traffic(r);
    }
    request_ = current_.steps[stepIndex_].build();
    ++sends_; // the Tx record carries the number of this send
    send(request_.frame);
    // Polls count from when the request has left the port: at 1200 baud a 150-byte request is
    // 1.25 s on the wire, and a poll before that could only ever find nothing.
    arm(link_.wireTimeMs(request_.frame.size()) + kPollMs, &Engine::pollStep);
}

void Engine::gather(std::function<void()> done) {
    if (!running_)
        due_ = scheduler_.now(); // a gather of its own, outside an exchange
    rxFrame_.fill('\0');
    rxCount_ = 0;
    gatherDone_ = std::move(done);
    gatherMore();
}

void Engine::gatherMore() {
    const QByteArray chunk = link_.read(kRxFrameSize - rxCount_);
    if (!chunk.isEmpty()) {
        std::copy(chunk.begin(), chunk.end(), rxFrame_.begin() + rxCount_);
        rxCount_ += qint32(chunk.size());
    }
    if (!chunk.isEmpty())
        due_ = qMax(due_, scheduler_.now()); // the quiet gap counts from this read, however late
    if (chunk.isEmpty() || rxCount_ >= kRxFrameSize) {
        if (rxCount_ > 0)
            qCDebug(lcFrames) << "rx" << received().toByteArray().toHex(' ');
        auto done = std::move(gatherDone_);
        gatherDone_ = nullptr;
        done();
        return;
    }
    arm(kQuietGapMs, &Engine::gatherMore);
}

void Engine::pollStep() {
    gather([this] { judge(); });
}

void Engine::judge() {
    const Step& step = current_.steps[stepIndex_];
    quint8 code = 0;
    const Verdict verdict = judgeReply(request_, rxFrame_, rxCount_, &code);
    if (rxCount_ > 0) {
        rxSinceSend_ = true;
        emitTraffic(Direction::Rx, received().toByteArray(), verdict, TrafficEvent::None, code);
    }
    if (verdict == Verdict::Accepted) {
        retryCount_ = 0;
        failureNote_.clear(); // a refusal counts for its own step only
        emit replyAccepted(request_.frame, rxFrame_);
        if (step.accepted)
            step.accepted(rxFrame_);
        if (stepIndex_ + 1 < current_.steps.size()) {
            ++stepIndex_;
            sends_ = 0;
            arm(kStartDelayMs, &Engine::sendStep);
            return;
        }
        finish(true);
        return;
    }
    if (rxCount_ > 0) {
        qCDebug(lcEngine) << "reply not accepted," << rxCount_ << "bytes";
        if (step.rejected)
            if (QString note = step.rejected(request_.frame, received()); !note.isEmpty())
                failureNote_ = std::move(note);
    }
    // The poll's own time on the grid; SendTick is the real time of the send (never earlier
    // than its grid time), so lateness cannot make the window look longer than it is.
    const qint64 sinceSend = qint64(due_) - qint64(sendTick_);
    if (retryCount_ >= current_.resendLimit) {
        emitTraffic(Direction::Event, {}, Verdict::None, TrafficEvent::GaveUp);
        finish(false);
        return;
    }
    if (sinceSend > kReplyWindowMs) {
        if (!rxSinceSend_)
            emitTraffic(Direction::Event, {}, Verdict::None, TrafficEvent::NoReply);
        ++retryCount_;
        arm(kStartDelayMs, &Engine::sendStep);
    } else {
        arm(kPollMs, &Engine::pollStep);
    }
}

void Engine::finish(bool accepted) {
    Exchange done = std::move(current_);
    current_ = Exchange{};
    done.failure.text += std::exchange(failureNote_, QString());
    running_ = false;
    const Outcome outcome{accepted, int(stepIndex_), sends_};
    if (!accepted)
        pageStatus_ = -1;
    else if (done.kind == Exchange::Kind::Query)
        pageStatus_ = 1;
    else if (done.kind == Exchange::Kind::Set)
        pageStatus_ = -1;
    retryCount_ = 0;
    if (!accepted)
        qCDebug(lcEngine) << "gave up after" << sends_ << "sends";
    release();
    if (!accepted && !done.quiet)
        notifier_.notify(done.failure);
    else if (done.success)
        notifier_.notify(*done.success);
    if (done.finished)
        done.finished(outcome);
}

} // namespace velqo
