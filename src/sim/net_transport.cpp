/*
 * Gives one TCP client at a time the far end of a simulated serial line. Bytes read from the
 * socket go out through received(), in RFC 2217 mode after the decoder has split off the telnet
 * events, which handle() answers and applies to line_. In the other direction send() queues
 * pieces, and pump() writes each when its delay, its gap and the pacing allow, arming a timer for
 * the rest. dropClient() is the one way a client is let go, whether it left by itself or close()
 * was called.
 */
#include "net_transport.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcSimNet, "velqo.sim.net", QtWarningMsg)

namespace velqo::sim {

using namespace telnet;

// The timers and the server are children, so that moveToThread() takes them along.
NetTransport::NetTransport(QObject* parent)
    : Transport(parent), server_(this), pumpTimer_(this) {
    // Never restarted, since the times in queue_ and lineFreeMs_ are all counted from this start.
    clock_.start();
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pumpTimer_, &QTimer::timeout, this, &NetTransport::pump);
    connect(&server_, &QTcpServer::newConnection, this, &NetTransport::onConnection);
}

NetTransport::~NetTransport() {
    close();
}

bool NetTransport::listen(Mode mode, const QHostAddress& address, quint16 port,
                          const LineState& initial, QString* error) {
    // Lets go of an earlier client and port first, as a QTcpServer that already listens refuses to
    // listen again.
    close();
    mode_ = mode;
    initial_ = initial;
    line_ = initial;
    if (!server_.listen(address, port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(server_.errorString());
        return false;
    }
    return true;
}

QString NetTransport::address() const {
    if (!server_.isListening())
        return {};
    return QStringLiteral("%1://%2:%3")
        .arg(mode_ == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("rfc2217"),
             server_.serverAddress().toString())
        .arg(server_.serverPort());
}

void NetTransport::close() {
    dropClient();
    server_.close();
}

void NetTransport::onConnection() {
    // One newConnection signal may stand for several waiting clients, so take them until none is
    // left.
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        if (client_) { // the port is in use
            s->abort();
            s->deleteLater();
            continue;
        }
        client_ = s;
        // Turns off Nagle's algorithm, which could hold back small pieces and blur the delays that
        // pump() keeps.
        client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Decoder state, answered options and line settings belong to one client; the next starts
        // afresh.
        decoder_ = telnet::Decoder();
        said_ = {};
        line_ = initial_;
        connect(client_, &QTcpSocket::readyRead, this, &NetTransport::onReadable);
        connect(client_, &QTcpSocket::disconnected, this, [this, s] {
            if (client_ != s)
                return;
            // Dropped before the signal, so that receivers of peerClosed() already find no client
            // and an empty queue.
            dropClient();
            emit peerClosed();
        });
        emit peerOpened();
    }
}

void NetTransport::dropClient() {
    pumpTimer_.stop();
    for (const Piece& p : queue_)
        emit discarded(p.bytes);
    queue_.clear();
    if (!client_)
        return;
    // client_ is cleared first, so that code reached from here on sees no client. The signals are
    // cut before abort(), which emits disconnected() at once and would otherwise report
    // peerClosed() for a close from our side. deleteLater() is needed because this can run inside
    // one of the socket's own signals.
    QTcpSocket* c = std::exchange(client_, nullptr);
    c->disconnect(this);
    c->abort();
    c->deleteLater();
}

void NetTransport::onReadable() {
    if (!client_)
        return;
    const QByteArray in = client_->readAll();
    if (mode_ == Mode::Raw) {
        emit received(in);
        return;
    }
    QByteArray data;
    std::vector<telnet::Event> events;
    decoder_.feed(in, &data, &events);
    // Events come before the data of the same read, so a receiver that asks line() sees the new
    // settings.
    for (const telnet::Event& e : events)
        handle(e);
    if (!data.isEmpty())
        emit received(data);
}

void NetTransport::handle(const telnet::Event& e) {
    if (!client_)
        return;
    if (e.kind == telnet::Event::Kind::Negotiation) {
        bool& said = said_[e.verb == kWill || e.verb == kWont ? 0 : 1][e.option];
        // One answer per option and direction keeps the two ends from answering each other without
        // end. WONT and DONT get no reply.
        if (said || e.verb == kWont || e.verb == kDont)
            return;
        said = true;
        // The client may use BINARY and COM-PORT-OPTION (WILL gets DO), but this side offers only
        // BINARY: DO COM-PORT-OPTION gets WONT.
        const bool taken = e.option == kBinary || e.option == kComPortOption;
        if (e.verb == kWill)
            client_->write(command(taken ? kDo : kDont, e.option));
        else if (e.verb == kDo)
            client_->write(command(taken && e.option == kBinary ? kWill : kWont, e.option));
        return;
    }
    if (e.option != kComPortOption || e.payload.isEmpty())
        return;
    const quint8 cmd = quint8(e.payload[0]);
    const QByteArrayView value = QByteArrayView(e.payload).sliced(1);
    switch (cmd) {
    case kSetBaudRate:
        if (value.size() == 4) {
            // Most significant byte first: 00 00 25 80 is 0x2580, 9600 baud. The reply below is
            // packed the same way and carries the rate now in force.
            const quint32 baud = quint32(quint8(value[0])) << 24 | quint32(quint8(value[1])) << 16 |
                                 quint32(quint8(value[2])) << 8 | quint32(quint8(value[3]));
            if (baud != 0) // 0 asks for the current rate
                line_.baud = int(baud);
            const quint32 now = quint32(line_.baud);
            const char out[4] = {char(now >> 24), char(now >> 16), char(now >> 8), char(now)};
            answer(cmd, QByteArrayView(out, 4));
        }
        return;
    case kSetStopSize:
        if (value.size() == 1) {
            // Other values change nothing, and the reply names the stop bits still in force.
            if (value[0] == 1 || value[0] == 2)
                line_.stopBits = value[0];
            answer(cmd, QByteArray(1, char(line_.stopBits)));
        }
        return;
    case kSetParity:
        if (value.size() == 1) {
            if (const auto parity = parityOfCode(quint8(value[0])))
                line_.parity = lineParityOf(*parity);
            answer(cmd, value);
        }
        return;
    case kSetDataSize:
    case kSetControl:
    case kSetLineStateMask:
    case kPurgeData:
        // Taken as asked: the device reads 8 data bits whatever it is told.
        answer(cmd, value);
        return;
    default:
        return;
    }
}

void NetTransport::answer(quint8 cmd, QByteArrayView value) {
    client_->write(comPort(quint8(cmd + kServerOffset), value));
}

void NetTransport::send(const QByteArray& bytes, int delayMs, int gapMs) {
    if (!client_) {
        emit discarded(bytes);
        return;
    }
    // The delay counts from this call; a negative delay or gap counts as 0. pump() runs at once,
    // so a piece that is due goes out before send() returns.
    queue_.push_back({bytes, clock_.elapsed() + qMax(0, delayMs), qMax(0, gapMs)});
    pump();
}

void NetTransport::pump() {
    while (!queue_.empty() && client_) {
        const Piece& p = queue_.front();
        const qint64 now = clock_.elapsed();
        // The later of the two limits holds: not before 90, line free at 100 and a gap of 5 give
        // 105, so at 98 the timer is set to 7 ms. Only the front piece is looked at, so a later
        // one with a shorter delay still waits its turn.
        const qint64 at = qMax(p.notBeforeMs, lineFreeMs_ + p.gapMs);
        if (at > now) {
            pumpTimer_.start(int(at - now));
            return;
        }
        emit sending(p.bytes);
        writeOut(p.bytes);
        // Paced: the next piece waits until these bytes would have left the serial line.
        lineFreeMs_ = pacing_ ? now + pace_.wireTimeMs(p.bytes.size()) : now;
        // Removed last, as p refers to the piece inside the queue.
        queue_.pop_front();
    }
}

// Escaping happens only here, so the pacing counts the bytes of the serial line and not the
// doubled 0xFF.
void NetTransport::writeOut(const QByteArray& data) {
    client_->write(mode_ == Mode::Raw ? data : escape(data));
}

} // namespace velqo::sim
