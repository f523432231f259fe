#include "engine.h"

#include "crc.h"
#include "link.h"
#include "modbus_map.h"
#include "scheduler.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcEngine, "velqo.link.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrames, "velqo.link.frames", QtWarningMsg)

namespace velqo {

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
        if (count == kModbusExceptionSize && modbusException(quint8(request.frame[1]), got) &&
            crcOk(got)) {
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

std::optional<ReplySpan> findReply(const Request& request, QByteArrayView received) {
    const QByteArrayView prefix = request.replyPrefix;
    // Without a prefix a frame can only be told where the bytes begin.
    const qsizetype last = prefix.isEmpty() ? 0 : received.size() - prefix.size();
    for (qsizetype at = 0; at <= last; ++at) {
        const QByteArrayView rest = received.sliced(at);
        if (!rest.startsWith(prefix))
            continue;
        const int whole = replyWholeSize(request, rest);
        qsizetype size = whole > 0 ? whole : rest.size();
        if (size > rest.size()) {
            // Cut short by the end of the bytes: only a write reply is whole without its CRC.
            if (request.check != Request::Check::HeaderOnly)
                continue;
            size = rest.size();
        }
        if (judgeReply(request, rest.first(size), size) == Verdict::Accepted)
            return ReplySpan{at, size};
    }
    return std::nullopt;
}

int replyWholeSize(const Request& request, QByteArrayView received) {
    switch (trafficKindOf(request.frame)) {
    case TrafficKind::Modbus: {
        const quint8 function = quint8(request.frame[1]);
        if (modbusException(function, received))
            return kModbusExceptionSize;
        if (request.replySize != 0)
            return request.replySize;
        return qMax(0, modbusReplySize(function, received));
    }
    case TrafficKind::ParamWrite:
        return kHeaderSize + kCrcSize;
    case TrafficKind::Identity: {
        const qsizetype zero =
            received.size() > kIdentitySize ? received.sliced(kIdentitySize).indexOf('\0') : -1;
        return zero < 0 ? 0 : int(kIdentitySize + zero + 1);
    }
    case TrafficKind::ParamRead:
    case TrafficKind::Unknown:
        return request.replySize;
    }
    return request.replySize;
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

namespace {

// Address and quantity, big-endian: what a read or a write begins with, and a write's echo.
QByteArray span(quint16 address, quint16 quantity) {
    QByteArray out(4, '\0');
    qToBigEndian(address, out.data());
    qToBigEndian(quantity, out.data() + 2);
    return out;
}

QByteArray stationAndFunction(quint8 station, quint8 function) {
    return QByteArray().append(char(station)).append(char(function));
}

} // namespace

Request modbusRead(quint8 station, quint8 function, quint16 address, quint16 quantity) {
    const int dataBytes = modbusDataBytes(function, quantity);
    return modbus(station, function, span(address, quantity),
                  stationAndFunction(station, function).append(char(quint8(dataBytes))),
                  3 + dataBytes + kCrcSize);
}

Request modbusWrite(quint8 station, quint8 function, quint16 address, quint16 quantity,
                    QByteArrayView values) {
    const QByteArray echo = span(address, quantity);
    QByteArray data = echo;
    data.append(char(quint8(values.size()))).append(values.data(), values.size());
    return modbus(station, function, data, stationAndFunction(station, function) + echo,
                  2 + int(echo.size()) + kCrcSize);
}

Request modbusWriteSingle(quint8 station, quint8 function, quint16 address, quint16 value) {
    const QByteArray fields = span(address, value);
    return modbus(station, function, fields, stationAndFunction(station, function) + fields,
                  kModbusFixedSize);
}

std::optional<quint8> Outcome::lastException() const {
    for (auto it = judged.rbegin(); it != judged.rend(); ++it)
        if (it->step == step && it->verdict == Verdict::Exception)
            return it->exceptionCode;
    return std::nullopt;
}

// Fast timing: a request goes once the line has been quiet 100 ms after the last byte
// received, and a reply is judged the moment it is whole.
class FastRules final : public TimingRules {
public:
    void toSend(Engine& e) const override { e.sendWhenQuiet(); }
    void afterSend(Engine& e) const override {
        // The last send waits one poll, as with fixed timing; the others until their resend.
        e.waitShape_ = e.request_;
        e.awaitDone_ = nullptr;
        e.beginWait(e.sendTick_ + quint64(e.retryCount_ >= e.current_.resendLimit
                                              ? kPollMs
                                              : kResendAfterMs));
    }
    void await(Engine& e, quint64 withinMs) const override {
        e.beginWait(e.scheduler_.now() + withinMs);
    }
    int gatherGapMs(const Engine& e) const override { return e.quietMs(); }
    int quietBeforeRequestMs() const override { return kQuietBeforeRequestMs; }
    bool bytesWaitForPoll() const override { return false; }
};

// Fixed timing: the start delay before each send, a poll every 100 ms, a reply gathered until
// a 100 ms quiet gap.
class FixedRules final : public TimingRules {
public:
    void toSend(Engine& e) const override { e.arm(kStartDelayMs, &Engine::sendStep); }
    void afterSend(Engine& e) const override {
        // Polls count from when the request has left the port: at 1200 baud a 150-byte request
        // is 1.25 s on the wire, and a poll before that could only ever find nothing.
        e.arm(e.link_.reachMs(e.request_.frame.size()) + kPollMs, &Engine::pollStep);
    }
    void await(Engine& e, quint64 withinMs) const override {
        e.due_ = e.scheduler_.now();
        e.arm(int(withinMs), &Engine::gatherAwaited);
    }
    int gatherGapMs(const Engine&) const override { return kQuietGapMs; }
    int quietBeforeRequestMs() const override { return 0; }
    bool bytesWaitForPoll() const override { return true; }
};

namespace {
const FastRules kFastRules;
const FixedRules kFixedRules;
} // namespace

Exchange exchangeOf(std::vector<Step> steps, int resendLimit) {
    Exchange e;
    e.steps = std::move(steps);
    e.resendLimit = resendLimit;
    return e;
}

Engine::Engine(Link& link, Scheduler& scheduler, QObject* parent)
    : QObject(parent), link_(link), scheduler_(scheduler), txFrame_(kTxFrameSize, '\0'),
      rxFrame_(kRxFrameSize, '\0'), rules_(&kFastRules) {
    link_.onBytesArrived([this] { onArrived(); });
    // The far line's errors, as they are reported, between the frames they spoiled.
    link_.onLineState([this](quint8 state) {
        TrafficRecord r;
        r.tick = scheduler_.now();
        r.direction = Direction::Event;
        r.event = TrafficEvent::LineState;
        r.bytes = QByteArray(1, char(state));
        emit traffic(r);
    });
}

Engine::~Engine() {
    link_.onBytesArrived(nullptr);
    link_.onLineState(nullptr);
    cancelTimers();
    if (mergedTimer_)
        scheduler_.cancel(mergedTimer_);
}

void Engine::cancelTimers() {
    for (quint64* t : {&timer_, &deadlineTimer_, &quietTimer_}) {
        if (*t)
            scheduler_.cancel(*t);
        *t = 0;
    }
}

void Engine::setTiming(Timing timing) {
    timing_ = timing;
    rules_ = timing == Timing::Fast ? static_cast<const TimingRules*>(&kFastRules) : &kFixedRules;
}

quint64 Engine::quietUntil() const {
    const int quiet = rules_->quietBeforeRequestMs();
    if (quiet == 0 || !anyRx_)
        return 0;
    return lastRx_ + quint64(quiet);
}

LineBusy Engine::idleBytes(int waitedMs) const {
    return {waitedMs, idleCount_, idleFirst_};
}

void Engine::countIdleBytesFromNow() {
    idleCount_ = 0;
    idleFirst_.clear();
}

void Engine::noteReceived(QByteArrayView bytes) {
    lastRx_ = scheduler_.now();
    anyRx_ = true;
    idleCount_ += bytes.size();
    if (idleFirst_.size() < kBusySampleBytes)
        idleFirst_.append(
            bytes.first(qMin<qsizetype>(bytes.size(), kBusySampleBytes - idleFirst_.size())));
}

int Engine::quietMs() const {
    return link_.quietGapMs();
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
    judged_.clear();
    due_ = scheduler_.now();
    rules_->toSend(*this);
    return true;
}

void Engine::abort() {
    flushUnexpected();
    cancelTimers();
    waiting_ = false;
    awaitDone_ = nullptr;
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

void Engine::send(QByteArrayView frame, int sendNumber, int sendLimit) {
    outsideSend_ = sendNumber;
    outsideLimit_ = sendLimit;
    // TxFrame is cleared and holds at least the 150 bytes of the longest request.
    txFrame_.fill('\0', qMax<qsizetype>(kTxFrameSize, frame.size()));
    std::copy(frame.begin(), frame.end(), txFrame_.begin());
    link_.write(frame);
    kind_ = trafficKindOf(frame);
    rxSinceSend_ = false;
    shortBefore_ = false;
    afterGap_ = false;
    idleCount_ = 0;
    idleFirst_.clear();
    emitTraffic(Direction::Tx, frame.toByteArray());
    rxCount_ = 0;
    // The reply window opens when the last byte has left the port, not when the driver took
    // the bytes: at 1200 baud a 150-byte request is 1.25 s on the wire.
    sendTick_ = scheduler_.now() + quint64(link_.reachMs(frame.size()));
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
    } else {
        r.send = outsideSend_;
        r.sends = outsideLimit_;
    }
    publish(r);
}

void Engine::publish(const TrafficRecord& r) {
    flushUnexpected();
    unexpectedRun_ = false;
    emit traffic(r);
}

void Engine::flushUnexpected() {
    if (mergedTimer_)
        scheduler_.cancel(mergedTimer_);
    mergedTimer_ = 0;
    if (merged_.batches == 0)
        return;
    emit traffic(std::exchange(merged_, TrafficRecord{}));
}

void Engine::recordEvent(TrafficEvent event, int sendNumber, int sendLimit) {
    TrafficRecord r;
    r.tick = scheduler_.now();
    r.direction = Direction::Event;
    r.kind = kind_;
    r.event = event;
    r.send = sendNumber;
    r.sends = sendLimit;
    publish(r);
}

void Engine::recordReceived(Verdict verdict, quint8 exceptionCode) {
    if (rxCount_ > 0)
        emitTraffic(Direction::Rx, received().toByteArray(), verdict, TrafficEvent::None,
                    exceptionCode);
}

void Engine::sendStep() {
    if (sends_ > 0) {
        TrafficRecord r;
        r.tick = scheduler_.now();
        r.kind = kind_;
        r.event = TrafficEvent::Resend;
        r.send = sends_ + 1;
        r.sends = current_.resendLimit + 1;
        publish(r);
    }
    request_ = current_.steps[stepIndex_].build();
    ++sends_; // the Tx record carries the number of this send
    send(request_.frame);
    rules_->afterSend(*this);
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
    if (!chunk.isEmpty()) {
        due_ = qMax(due_, scheduler_.now()); // the quiet gap counts from this read, however late
        noteReceived(chunk);
    }
    if (chunk.isEmpty() || rxCount_ >= kRxFrameSize) {
        if (rxCount_ > 0)
            qCDebug(lcFrames) << "rx" << received().toByteArray().toHex(' ');
        auto done = std::move(gatherDone_);
        gatherDone_ = nullptr;
        done();
        return;
    }
    arm(rules_->gatherGapMs(*this), &Engine::gatherMore);
}

void Engine::pollStep() {
    gather([this] { judge(); });
}

bool Engine::takeReplyWithin(QByteArray* after) {
    const std::optional<ReplySpan> span = findReply(request_, received());
    if (!span)
        return false;
    const QByteArray bytes = received().toByteArray();
    if (span->at > 0) {
        quint8 code = 0;
        const QByteArrayView before = QByteArrayView(bytes).first(span->at);
        const Verdict verdict = judgeReply(request_, before, before.size(), &code);
        judged_.push_back({int(stepIndex_), sends_, verdict, code});
        emitTraffic(Direction::Rx, before.toByteArray(), shortBefore_ ? Verdict::AfterGap : verdict,
                    TrafficEvent::None, code);
    }
    *after = bytes.sliced(span->at + span->size);
    rxFrame_.fill('\0');
    std::copy_n(bytes.begin() + span->at, span->size, rxFrame_.begin());
    rxCount_ = qint32(span->size);
    return true;
}

void Engine::judge() {
    quint8 code = 0;
    Verdict verdict = judgeReply(request_, rxFrame_, rxCount_, &code);
    QByteArray after;
    if (verdict != Verdict::Accepted && rxCount_ > 0 && takeReplyWithin(&after)) {
        verdict = Verdict::Accepted;
        code = 0;
    }
    if (rxCount_ > 0) {
        rxSinceSend_ = true;
        // The rest of a reply that an earlier quiet gap cut short.
        const Verdict shown =
            verdict != Verdict::Accepted && shortBefore_ ? Verdict::AfterGap : verdict;
        shortBefore_ = verdict == Verdict::Short;
        judged_.push_back({int(stepIndex_), sends_, verdict, code});
        emitTraffic(Direction::Rx, received().toByteArray(), shown, TrafficEvent::None, code);
    }
    if (verdict == Verdict::Accepted) {
        if (!after.isEmpty())
            recordUnexpected(after, false);
        stepAccepted();
        return;
    }
    if (rxCount_ > 0)
        qCDebug(lcEngine) << "reply not accepted," << rxCount_ << "bytes";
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
        rules_->toSend(*this);
    } else {
        arm(kPollMs, &Engine::pollStep);
    }
}

void Engine::stepAccepted() {
    const Step& step = current_.steps[stepIndex_];
    retryCount_ = 0;
    emit replyAccepted(request_.frame, rxFrame_);
    if (step.accepted)
        step.accepted(rxFrame_);
    if (stepIndex_ + 1 < current_.steps.size()) {
        ++stepIndex_;
        sends_ = 0;
        rules_->toSend(*this);
        return;
    }
    finish(true);
}

// Fast timing.

void Engine::sendWhenQuiet() {
    quietWaitFrom_ = scheduler_.now();
    idleCount_ = 0;
    idleFirst_.clear();
    waitForQuiet();
}

void Engine::waitForQuiet() {
    const quint64 now = scheduler_.now();
    const quint64 limit = quietWaitFrom_ + quint64(kLongestQuietWaitMs);
    const quint64 at = qMax(now, qMin(quietUntil(), limit));
    timer_ = scheduler_.after(int(at - now), [this, limit] {
        timer_ = 0;
        // Bytes that came meanwhile (a late reply, the rest of one) push the request later,
        // up to the limit.
        if (scheduler_.now() >= quietUntil())
            sendStep();
        else if (scheduler_.now() >= limit)
            lineBusy();
        else
            waitForQuiet();
    });
}

void Engine::lineBusy() {
    const LineBusy busy = idleBytes(int(scheduler_.now() - quietWaitFrom_));
    qCDebug(lcEngine) << "line busy:" << busy.bytes << "bytes in" << busy.waitedMs << "ms";
    TrafficRecord r;
    r.tick = scheduler_.now();
    r.kind = trafficKindOf(current_.steps[stepIndex_].build().frame);
    r.event = TrafficEvent::LineBusy;
    r.send = sends_ + 1;
    r.sends = current_.resendLimit + 1;
    publish(r);
    finish(false, busy);
}

void Engine::awaitReply(Request shape, int withinMs, std::function<void()> done) {
    waitShape_ = std::move(shape);
    awaitDone_ = std::move(done);
    rules_->await(*this, quint64(qMax(0, withinMs)));
}

void Engine::gatherAwaited() {
    gather(std::exchange(awaitDone_, nullptr));
}

void Engine::beginWait(quint64 deadline) {
    rxFrame_.fill('\0');
    rxCount_ = 0;
    waiting_ = true;
    timeUp_ = false;
    const quint64 now = scheduler_.now();
    deadlineTimer_ = scheduler_.after(int(deadline > now ? deadline - now : 0), [this] {
        deadlineTimer_ = 0;
        timeUp_ = true;
        // Bytes still arriving: their wholeness or their quiet gap ends the wait.
        if (!quietTimer_)
            waitEnded(WaitEnd::Deadline);
    });
    takeArrived();
}

void Engine::onArrived() {
    if (waiting_) {
        takeArrived();
        return;
    }
    // A gather reads on its own timer; with fixed timing, bytes during an exchange or the
    // handshake wait for its next poll or step.
    if (gatherDone_ || (busy_ && rules_->bytesWaitForPoll()))
        return;
    drainUnexpected();
}

void Engine::drainUnexpected() {
    const QByteArray bytes = link_.read(kRxFrameSize);
    if (bytes.isEmpty())
        return;
    // A batch within the quiet gap of the last unexpected one, with nothing recorded between,
    // continues its run.
    const bool continues =
        unexpectedRun_ && scheduler_.now() < lastRx_ + quint64(kQuietBeforeRequestMs);
    noteReceived(bytes);
    recordUnexpected(bytes, continues);
}

void Engine::recordUnexpected() {
    if (rxCount_ > 0)
        recordUnexpected(received().toByteArray(), unexpectedRun_);
}

void Engine::recordUnexpected(const QByteArray& bytes, bool continues) {
    const quint64 now = scheduler_.now();
    qCDebug(lcFrames) << "rx, nothing waiting" << bytes.toHex(' ');
    if (!continues) {
        // The rest of a reply taken at a quiet gap (a write reply's CRC), or a late reply.
        const bool rest = std::exchange(afterGap_, false);
        emitTraffic(Direction::Rx, bytes, rest ? Verdict::AfterGap : Verdict::Unexpected);
        unexpectedRun_ = !rest;
        return;
    }
    if (merged_.batches == 0) {
        merged_.tick = now;
        merged_.direction = Direction::Rx;
        merged_.kind = kind_;
        merged_.verdict = Verdict::Unexpected;
        if (!running_) {
            merged_.send = outsideSend_;
            merged_.sends = outsideLimit_;
        } else {
            merged_.send = sends_;
            merged_.sends = current_.resendLimit + 1;
        }
    }
    ++merged_.batches;
    merged_.totalBytes += bytes.size();
    if (merged_.bytes.size() < kMergedBytesKept)
        merged_.bytes +=
            bytes.first(qMin<qsizetype>(bytes.size(), kMergedBytesKept - merged_.bytes.size()));
    // Recorded at the run's quiet gap, and at least every kMergedRecordMs while it goes on (the
    // run stays open: its next batches merge into the next record).
    if (mergedTimer_)
        scheduler_.cancel(mergedTimer_);
    const quint64 at = qMin(now + quint64(kQuietBeforeRequestMs), merged_.tick + kMergedRecordMs);
    mergedTimer_ = scheduler_.after(int(at - now), [this] {
        mergedTimer_ = 0;
        flushUnexpected();
    });
}

void Engine::takeArrived() {
    const QByteArray chunk = link_.read(kRxFrameSize - rxCount_);
    if (chunk.isEmpty())
        return;
    std::copy(chunk.begin(), chunk.end(), rxFrame_.begin() + rxCount_);
    rxCount_ += qint32(chunk.size());
    noteReceived(chunk);
    if (quietTimer_)
        scheduler_.cancel(quietTimer_);
    quietTimer_ = 0;
    const int whole = replyWholeSize(waitShape_, received());
    if ((whole > 0 && rxCount_ >= whole) || rxCount_ >= kRxFrameSize) {
        waitEnded(WaitEnd::Whole);
        return;
    }
    quietTimer_ = scheduler_.after(quietMs(), [this] {
        quietTimer_ = 0;
        waitEnded(WaitEnd::Gap);
    });
}

void Engine::waitEnded(WaitEnd why) {
    if (rxCount_ > 0)
        qCDebug(lcFrames) << "rx" << received().toByteArray().toHex(' ');
    if (!awaitDone_) {
        replyEnded(why);
        return;
    }
    // A handshake's wait: bytes cut short wait for the rest until the deadline.
    if (why == WaitEnd::Gap && !timeUp_ &&
        judgeReply(waitShape_, rxFrame_, rxCount_) == Verdict::Short)
        return;
    waiting_ = false;
    cancelTimers();
    auto done = std::move(awaitDone_);
    awaitDone_ = nullptr;
    done();
}

void Engine::replyEnded(WaitEnd why) {
    quint8 code = 0;
    Verdict verdict =
        rxCount_ > 0 ? judgeReply(request_, rxFrame_, rxCount_, &code) : Verdict::None;
    // A reply cut short that is not yet due waits for the rest.
    if (verdict == Verdict::Short && why == WaitEnd::Gap && !timeUp_)
        return;
    QByteArray after;
    if (verdict != Verdict::Accepted && rxCount_ > 0 && takeReplyWithin(&after)) {
        verdict = Verdict::Accepted;
        code = 0;
    }
    if (rxCount_ > 0) {
        rxSinceSend_ = true;
        judged_.push_back({int(stepIndex_), sends_, verdict, code});
        emitTraffic(Direction::Rx, received().toByteArray(), verdict, TrafficEvent::None, code);
    }
    if (verdict == Verdict::Accepted) {
        waiting_ = false;
        cancelTimers();
        if (!after.isEmpty())
            recordUnexpected(after, false);
        // A reply taken at a quiet gap may have more to come; one found among other bytes has not.
        afterGap_ = why == WaitEnd::Gap && after.isEmpty();
        stepAccepted();
        return;
    }
    if (rxCount_ > 0) {
        qCDebug(lcEngine) << "reply not accepted," << rxCount_ << "bytes";
        // A refused reply is dropped; the wait goes on for another until its deadline.
        rxFrame_.fill('\0');
        rxCount_ = 0;
    }
    if (timeUp_)
        timeUp();
}

void Engine::timeUp() {
    waiting_ = false;
    cancelTimers();
    if (retryCount_ >= current_.resendLimit) {
        emitTraffic(Direction::Event, {}, Verdict::None, TrafficEvent::GaveUp);
        finish(false);
        return;
    }
    if (!rxSinceSend_)
        emitTraffic(Direction::Event, {}, Verdict::None, TrafficEvent::NoReply);
    ++retryCount_;
    rules_->toSend(*this);
}

void Engine::finish(bool accepted, std::optional<LineBusy> busy) {
    Exchange done = std::move(current_);
    current_ = Exchange{};
    running_ = false;
    const Outcome outcome{accepted, int(stepIndex_), sends_, std::exchange(judged_, {}),
                          std::move(busy)};
    retryCount_ = 0;
    if (!accepted)
        qCDebug(lcEngine) << "gave up after" << sends_ << "sends";
    release();
    if (done.finished)
        done.finished(outcome);
}

} // namespace velqo
