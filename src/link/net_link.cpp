/*
 * Carries the device's bytes over a TCP connection, with a telnet layer that sets the far serial
 * port by RFC 2217. Opening ends when connected() reports it, which for RFC 2217 comes after the
 * line settings are answered or their wait runs out. Received data collects in rx_ for read(),
 * while writes made during a line change wait in held_ and go out in order afterwards. Every
 * close() raises serial_, which lets queued reports see that their connection is gone.
 */
#include "net_link.h"
#include "tr.h"

#include "port_os.h"

#include <QLoggingCategory>

// With the threshold at warning, the qCInfo lines here stay silent until the category is enabled.
Q_LOGGING_CATEGORY(lcNet, "velqo.link.net", QtWarningMsg)

namespace velqo {

NetLink::NetLink(PortSpec spec, LinkOptions options, QObject* parent)
    : DeviceLink(parent), spec_(std::move(spec)), options_(options) {
    connectTimer_.setSingleShot(true);
    holdTimer_.setSingleShot(true);
    holdTimer_.setTimerType(Qt::PreciseTimer);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        openFailedWith(OpenError::NoAnswer,
                       Tr::tr("%1:%2 在 %3 秒内无应答")
                           .arg(spec_.host)
                           .arg(spec_.port)
                           .arg(kConnectTimeoutMs / 1000));
    });
    // The hook runs before the release, so the answer count is settled and the link reported open
    // by the time the held bytes are sent.
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        onHoldExpired();
        releaseHold();
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        connectTimer_.stop();
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); // TCP_NODELAY
        socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        port_os::keepAliveTimes(socket_.socketDescriptor());
        qCInfo(lcNet) << "connected" << spec_.text;
        onConnected();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket_.readAll();
        if (!bytes.isEmpty())
            onReceived(bytes);
    });
    connect(&socket_, &QAbstractSocket::errorOccurred, this, &NetLink::onSocketError);
    connect(&socket_, &QAbstractSocket::disconnected, this,
            [this] { lost(Tr::tr("服务器关闭了连接")); });
}

NetLink::~NetLink() {
    close();
}

void NetLink::open(const QString& settings) {
    close();
    error_.clear();
    openError_ = OpenError::Other;
    const auto parsed = parseLineSettings(settings);
    if (!parsed) {
        // The failure is reported from the event loop, so open() returns before openFailed is
        // emitted. A close() or another open() in between changes serial_ and drops the report.
        const quint64 serial = serial_;
        QMetaObject::invokeMethod(
            this,
            [this, serial, settings] {
                if (serial == serial_)
                    openFailedWith(OpenError::Other,
                                   Tr::tr("无效的串口设置：%1").arg(settings));
            },
            Qt::QueuedConnection);
        return;
    }
    // Stored before connecting because the line commands are built from it once the socket is up.
    settings_ = *parsed;
    opening_ = true;
    connectTimer_.start(kConnectTimeoutMs);
    socket_.connectToHost(spec_.host, spec_.port);
}

void NetLink::close() {
    ++serial_;
    const bool was = open_ || opening_;
    // Both flags fall before abort(), which can emit disconnected at once: lost() then finds
    // nothing open and reports nothing.
    open_ = false;
    opening_ = false;
    connectTimer_.stop();
    holdTimer_.stop();
    held_.clear();
    rx_.clear();
    socket_.abort();
    if (was)
        qCInfo(lcNet) << "closed" << spec_.text;
}

// Does nothing unless an open is under way, so the answers to a later line change, which also end
// here, do not emit opened again.
void NetLink::connected() {
    if (!opening_)
        return;
    opening_ = false;
    open_ = true;
    emit opened();
}

void NetLink::openFailedWith(OpenError error, const QString& reason) {
    if (!opening_ && !open_)
        opening_ = true; // a failure found before the connection was tried
    close();
    // Set after the teardown and before the signal, so a slot can read the reason or call open()
    // again.
    error_ = reason;
    openError_ = error;
    qCInfo(lcNet) << "open failed" << spec_.text << reason;
    emit openFailed(reason);
}

// While opening, an error ends the attempt with a reason of its own kind; afterwards it counts as
// a lost connection. A server's close can arrive both here and through disconnected, and lost()
// reports the first.
void NetLink::onSocketError(QAbstractSocket::SocketError error) {
    if (opening_) {
        switch (error) {
        case QAbstractSocket::HostNotFoundError:
            return openFailedWith(OpenError::NoAnswer,
                                  Tr::tr("找不到主机 %1").arg(spec_.host));
        case QAbstractSocket::ConnectionRefusedError:
            return openFailedWith(OpenError::Refused,
                                  Tr::tr("%1:%2 拒绝了连接")
                                      .arg(spec_.host)
                                      .arg(spec_.port));
        default:
            return openFailedWith(OpenError::Other, QStringLiteral("%1:%2: %3")
                                                        .arg(spec_.host)
                                                        .arg(spec_.port)
                                                        .arg(socket_.errorString()));
        }
    }
    if (error == QAbstractSocket::RemoteHostClosedError)
        lost(Tr::tr("服务器关闭了连接"));
    else
        lost(socket_.errorString());
}

void NetLink::lost(const QString& reason) {
    if (opening_) {
        openFailedWith(OpenError::Other, reason);
        return;
    }
    if (!open_)
        return;
    open_ = false; // reported once
    qCWarning(lcNet) << "connection lost:" << spec_.text << reason;
    // Writes are refused from here on, but bytes already in rx_ can be read until the queued
    // close() clears them. Queuing also keeps failed from being emitted inside the socket's own
    // signal.
    const quint64 serial = serial_;
    QMetaObject::invokeMethod(
        this,
        [this, reason, serial] {
            if (serial != serial_)
                return; // closed meanwhile: nothing is emitted after close
            close();
            emit failed(reason);
        },
        Qt::QueuedConnection);
}

// Bypasses the hold and the open_ check, since the telnet commands must go out while the link is
// still opening.
void NetLink::sendRaw(QByteArrayView bytes) {
    if (socket_.state() == QAbstractSocket::ConnectedState)
        socket_.write(bytes.data(), bytes.size());
}

// Data arriving before the link is reported open is dropped.
void NetLink::appendData(QByteArrayView data) {
    if (data.isEmpty() || !open_)
        return;
    rx_.append(data.data(), data.size());
    bytesArrived();
}

QByteArray NetLink::read(qsizetype max) {
    if (max <= 0 || rx_.isEmpty())
        return {};
    const QByteArray out = rx_.left(max);
    rx_.remove(0, out.size());
    return out;
}

// The timer ends the hold; the clock and holdMs_ let reachMs() tell how much of it is left.
void NetLink::holdFor(int ms) {
    holdMs_ = ms;
    holdClock_.start();
    holdTimer_.start(ms);
}

void NetLink::releaseHold() {
    holdTimer_.stop();
    // held_ is emptied before the write, so the same bytes cannot be sent twice.
    const QByteArray held = std::exchange(held_, {});
    if (!held.isEmpty())
        writeNow(held);
}

void NetLink::write(QByteArrayView bytes) {
    if (!open_)
        return;
    if (holding())
        held_.append(bytes.data(), bytes.size());
    else
        writeNow(bytes);
}

int NetLink::reachMs(qsizetype bytes) const {
    // With 380 ms of a hold left, an allowance of 50 ms and 9 bytes at 9600,N,8,1 (10 ms), the
    // result is 440. The floor of 0 covers a timer that fires late.
    const int held = holding() ? qMax(0, holdMs_ - int(holdClock_.elapsed())) : 0;
    return held + options_.netLatencyMs + settings_.wireTimeMs(bytes);
}

int NetLink::quietGapMs() const {
    // At 9600,N,8,1 with an allowance of 100 ms this gives 20 + 50 = 70 ms.
    return settings_.quietGapMs() + options_.netLatencyMs / 2;
}

bool NetLink::setLine(const LineSettings& s) {
    error_.clear();
    if (!isOpen()) {
        error_ = Tr::tr("未连接");
        return false;
    }
    clearData();
    // Timing is counted at the new rate from here on. True means that the link was open and the
    // change was passed on; a server's answers come later.
    settings_ = s;
    onLineChanged(s);
    return true;
}

// RFC 2217.

void Rfc2217Link::onConnected() {
    using namespace telnet;
    // What was learnt about the previous server is forgotten, so a new connection declines options
    // afresh and waits for answers again.
    declined_.fill(false);
    serverAnswers_ = true;
    sendRaw(command(kWill, kBinary) + command(kDo, kBinary) + command(kWill, kComPortOption));
    sendLine(settings_);
    sendRaw(comPort(kSetLineStateMask, QByteArray(1, char(kLineErrorMask))));
}

void Rfc2217Link::sendLine(const LineSettings& s) {
    sendRaw(telnet::setLineCommands(s));
    if (!serverAnswers_)
        return;
    // One answer each is expected for baud rate, data size, parity and stop size. Writes are held
    // meanwhile, so that they do not reach the port ahead of its new settings.
    unanswered_ = 4;
    holdFor(kLineAnswerWaitMs);
}

void Rfc2217Link::onReceived(QByteArrayView bytes) {
    QByteArray data;
    std::vector<telnet::Event> events;
    decoder_.feed(bytes, &data, &events);
    appendData(data);
    for (const telnet::Event& e : events) {
        handle(e);
        if (!isOpen() && !opening())
            return; // refused: closed
    }
}

void Rfc2217Link::handle(const telnet::Event& e) {
    using namespace telnet;
    if (e.kind == Event::Kind::Negotiation) {
        const bool needed = e.option == kBinary || e.option == kComPortOption;
        // Refusing either option fails an open in progress; on an open link it just records the
        // reason.
        if (needed && (e.verb == kWont || e.verb == kDont)) {
            const QString what = e.option == kBinary ? QStringLiteral("BINARY")
                                                     : QStringLiteral("COM-PORT-OPTION");
            const QString reason =
                Tr::tr("%1 不接受 telnet %2（RFC 2217）").arg(spec_.text, what);
            if (opening())
                openFailedWith(OpenError::Other, reason);
            else
                error_ = reason;
            return;
        }
        // Any other option the server offers or asks for is declined, once.
        if (!needed && (e.verb == kWill || e.verb == kDo) && !declined_[e.option]) {
            // Remembering the refusal keeps a server that repeats its offer from drawing an
            // endless exchange.
            declined_[e.option] = true;
            sendRaw(command(e.verb == kWill ? kDont : kWont, e.option));
        }
        return;
    }
    if (e.option != kComPortOption || e.payload.isEmpty())
        return;
    const quint8 cmd = quint8(e.payload[0]);
    // The server answers with the client's command code plus an offset, so this range covers the
    // four line settings.
    if (cmd >= kServerOffset + kSetBaudRate && cmd <= kServerOffset + kSetStopSize) {
        answered(cmd);
    } else if (cmd == kServerOffset + kNotifyLineState && e.payload.size() >= 2) {
        const quint8 state = quint8(e.payload[1]);
        if (state & kLineErrorMask)
            lineStateReported(state & kLineErrorMask);
    }
}

void Rfc2217Link::answered(quint8) {
    // Answers that come after the wait has expired find the count at 0 and are ignored.
    if (unanswered_ <= 0)
        return;
    if (--unanswered_ == 0)
        answersDone();
}

void Rfc2217Link::answersDone() {
    releaseHold();
    connected();
}

void Rfc2217Link::onHoldExpired() {
    // Silence during the opening turns waiting off for this connection, so later line changes are
    // sent without a hold. Silence after a later change leaves it on. The link opens in either
    // case.
    if (unanswered_ > 0 && opening()) {
        qCInfo(lcNet) << spec_.text << "left the line settings unanswered; not waited for again";
        serverAnswers_ = false;
    }
    unanswered_ = 0;
    connected();
}

} // namespace velqo
