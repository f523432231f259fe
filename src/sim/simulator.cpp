/*
 * Connects the simulated device with the line it is reached by, a pseudo-terminal or a network
 * socket. Bytes from the transport go through onReceived() and feed() to the device, and the
 * result comes back as log lines, a saved memory file and timed sends. control() changes the
 * device by text commands and may close, pace or reopen the line. The transports are made and
 * connected in the constructor; transport() picks the one in use by whether a listen address was
 * set.
 */
#include "simulator.h"

#include "memory_file.h"
#include "net_transport.h"
#include "port_spec.h"
#include "replay.h"
#ifdef VELQO_SIM_PTY
#include "control_fifo.h"
#include "pty_transport.h"
#endif

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSim, "velqo.sim", QtWarningMsg)

namespace velqo::sim {

// Everything with a thread affinity is a child, so that moveToThread() after start() works.
Simulator::Simulator(QObject* parent)
    : QObject(parent), logFile_(this), pendingTimer_(this) {
    clock_.start();
    pendingTimer_.setSingleShot(true);
    pendingTimer_.setTimerType(Qt::PreciseTimer); // a coarse one fires up to 5 % early
    // A feed without bytes brings only the current time, so the device can settle pending input
    // when the line stays quiet.
    connect(&pendingTimer_, &QTimer::timeout, this, [this] { feed({}); });
    // The clock runs from the PC's time at start, taken as plain fields.
    device_.io().setClock(QDateTime::currentDateTime(), 0);
    net_ = new NetTransport(this);
    QList<Transport*> transports = {net_};
#ifdef VELQO_SIM_PTY
    pty_ = new PtyTransport(this);
    transports.prepend(pty_);
#endif
    for (Transport* t : transports) {
        connect(t, &Transport::received, this, &Simulator::onReceived);
        connect(t, &Transport::sending, this,
                [this](const QByteArray& b) { log(QStringLiteral("TX"), b); });
        connect(t, &Transport::discarded, this, [this](const QByteArray& b) {
            log(QStringLiteral("LOST"), b, QStringLiteral("tool side closed"));
        });
        connect(t, &Transport::peerClosed, this,
                [this] { log(QStringLiteral("--"), {}, QStringLiteral("tool closed the port")); });
        connect(t, &Transport::peerOpened, this,
                [this] { log(QStringLiteral("--"), {}, QStringLiteral("tool opened the port")); });
    }
}

bool Simulator::setListen(const QString& address, QString* error) {
    // Port 0 (a free one, chosen at listen) is no port to connect to: checked as port 1.
    const bool anyPort = address.endsWith(QLatin1String(":0"));
    const auto spec = parsePortSpec(anyPort ? address.chopped(1) + u'1' : address, error);
    if (!spec || !spec->network()) {
        if (error && spec)
            *error = QStringLiteral("%1: expected tcp://HOST:PORT or rfc2217://HOST:PORT")
                         .arg(address);
        return false;
    }
    // Stored only once all checks have passed, so a refused address leaves the former choice in
    // force.
    listenHost_ = spec->host;
    listenPort_ = anyPort ? 0 : spec->port;
    listenRfc2217_ = spec->kind == PortSpec::Kind::Rfc2217;
    return true;
}

// stop(), feed() and isRunning() go through this choice, so a listen address must not be set while
// the pty is open: stop() would then no longer reach the pty.
Transport* Simulator::transport() const {
#ifdef VELQO_SIM_PTY
    if (listenHost_.isEmpty())
        return pty_;
#endif
    return net_;
}

Simulator::~Simulator() {
    stop();
}

void Simulator::setPacing(bool on) {
    pacing_ = on;
#ifdef VELQO_SIM_PTY
    pty_->setPacing(on);
#endif
    net_->setPacing(on);
}

bool Simulator::setLogFile(const QString& path, QString* error) {
    // The former log is closed first, so after a failure there is no log at all and log() writes
    // nothing.
    logFile_.close();
    logFile_.setFileName(path);
    if (!logFile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, logFile_.errorString());
        return false;
    }
    return true;
}

bool Simulator::loadMemory(const QString& path, QString* error) {
    return loadMemoryFile(device_, path, error);
}

bool Simulator::saveMemory(const QString& path, QString* error) const {
    return saveMemoryFile(device_, path, error);
}

void Simulator::setReplayer(std::unique_ptr<Replayer> replayer) {
    // The device gets a bare pointer to what is owned here, so the two lines belong together:
    // after the first, the replaced replayer is already destroyed, and the device must not be fed
    // until it has the new pointer. Null lifts the filter in control().
    replayer_ = std::move(replayer);
    device_.setReplayer(replayer_.get());
}

bool Simulator::listenControl(const QString& fifoPath, QString* error) {
#ifdef VELQO_SIM_PTY
    // Made and connected once; connecting again on a second call would apply each line twice.
    if (!fifo_) {
        fifo_ = new ControlFifo(this);
        connect(fifo_, &ControlFifo::lineReceived, this, [this](const QString& l) { control(l); });
        connect(fifo_, &ControlFifo::lineDropped, this, [this](const QString& start) {
            const ControlResult r{
                false,
                QStringLiteral("a line longer than %1 bytes, dropped").arg(ControlFifo::kMaxLine),
                {},
                false};
            log(QStringLiteral("CTL"), {}, start + QStringLiteral("…: ") + r.message);
            emit controlApplied(start + QStringLiteral("…"), r);
        });
    }
    return fifo_->open(fifoPath, error);
#else
    if (error)
        *error = QStringLiteral("%1: no named pipes on this system").arg(fifoPath);
    return false;
#endif
}

bool Simulator::start(QString* error) {
    LineState initial;
    if (const auto own = device_.pcPortSettings())
        initial = {own->baud, own->stopBits, lineParityOf(own->parity)};
    if (!listenHost_.isEmpty()) {
        const QHostAddress host(listenHost_);
        // QHostAddress takes literal addresses only: localhost gives null and is refused here
        // rather than looked up.
        if (host.isNull()) {
            if (error)
                *error = QStringLiteral("listen: %1 is not an IP address").arg(listenHost_);
            return false;
        }
        if (!net_->listen(listenRfc2217_ ? NetTransport::Mode::Rfc2217 : NetTransport::Mode::Raw,
                          host, listenPort_, initial, error))
            return false;
        log(QStringLiteral("--"), {}, QStringLiteral("listening %1").arg(portPath()));
        return true;
    }
#ifdef VELQO_SIM_PTY
    if (!pty_->open(initial, linkPath_, error))
        return false;
    log(QStringLiteral("--"), {}, QStringLiteral("pty %1").arg(portPath()));
    return true;
#else
    if (error)
        *error = QStringLiteral("this system has no pseudo-terminals: --listen tcp://127.0.0.1:PORT");
    return false;
#endif
}

void Simulator::stop() {
    // Stopped before the transport closes, so no late feed() runs on a closed line.
    pendingTimer_.stop();
    if (transport()->isOpen()) {
        transport()->close();
        log(QStringLiteral("--"), {}, QStringLiteral("stopped"));
    }
#ifdef VELQO_SIM_PTY
    if (fifo_)
        fifo_->close();
#endif
}

void Simulator::hangUp() {
    if (!transport()->isOpen())
        return;
    // The control pipe stays open, unlike in stop(), so a reopen command can still arrive after a
    // hangup.
    transport()->close();
    log(QStringLiteral("--"), {}, QStringLiteral("hung up"));
    emit hungUp();
}

bool Simulator::isRunning() const {
    return transport()->isOpen();
}

QString Simulator::portPath() const {
    if (!transport()->isOpen())
        return {};
    if (transport() == net_)
        return net_->address();
#ifdef VELQO_SIM_PTY
    return pty_->linkPath().isEmpty() ? pty_->slavePath() : pty_->linkPath();
#else
    return {};
#endif
}

QString Simulator::slavePath() const {
#ifdef VELQO_SIM_PTY
    return pty_->slavePath();
#else
    return {};
#endif
}

namespace {

// While a trace is replayed, the commands that act on the line; the others change the faults,
// the memory or the live values, which a replay does not use.
bool actsOnTheLine(const QString& line) {
    // Only the first word counts, in exact case; whatever follows pace, for instance, is not
    // looked at here.
    const QString word = line.trimmed().section(u' ', 0, 0);
    for (const char* w : {"silent", "hangup", "reopen", "pace", "linematch", "requests", "clear"})
        if (word == QLatin1String(w))
            return true;
    return false;
}

} // namespace

ControlResult Simulator::control(const QString& line) {
    // Refused before applyControl(), so the device stays untouched; the refusal is still logged
    // and signalled like any other result.
    if (replayer_ && !actsOnTheLine(line)) {
        const ControlResult r{false,
                              QStringLiteral("the trace's replies are replayed as recorded; this "
                                             "command acts on the simulated device only"),
                              ControlResult::Action::None, false};
        log(QStringLiteral("CTL"), {}, line + QStringLiteral(": ") + r.message);
        emit controlApplied(line, r);
        return r;
    }
    ControlResult r = applyControl(device_, line, now());
    log(QStringLiteral("CTL"), {}, line + (r.ok ? QString() : QStringLiteral(": ") + r.message));
    if (r.ok) {
        switch (r.action) {
        case ControlResult::Action::None:
            break;
        case ControlResult::Action::HangUp:
            hangUp();
            break;
        case ControlResult::Action::PaceOn:
            setPacing(true);
            break;
        case ControlResult::Action::PaceOff:
            setPacing(false);
            break;
        case ControlResult::Action::Reopen: {
            QString why;
            // r is replaced on failure, so controlApplied() and the caller get the outcome of the
            // reopening, not of the command that asked for it.
            if (transport()->isOpen()) {
                r = {false, QStringLiteral("the pty is open"), r.action, false};
            } else if (!start(&why)) {
                r = {false, why, r.action, false};
            } else {
                r.message = QStringLiteral("reopen ") + portPath();
                // With listen port 0 each start may get another port, so listeners are given the
                // new path.
                emit portChanged(portPath());
            }
            break;
        }
        }
        if (r.memoryWritten)
            memoryChanged();
    }
    emit controlApplied(line, r);
    return r;
}

LineSettings Simulator::paceSettings() const {
    // The line runs at what the tool set; a pty keeps no parity, so the device's own.
    LineSettings s = device_.pcPortSettings().value_or(LineSettings{});
    const LineState line = transport()->line();
    // Zero or less leaves the device's value: a device at 9600 is paced at 19200 when the line
    // says 19200, and at 9600 when it says 0.
    if (line.baud > 0)
        s.baud = line.baud;
    if (line.stopBits > 0)
        s.stopBits = line.stopBits;
    return s;
}

void Simulator::onReceived(const QByteArray& bytes) {
    // The line settings go first, so the device already has the current ones when it takes these
    // bytes.
    device_.setLine(transport()->line());
    feed(bytes);
}

void Simulator::feed(const QByteArray& bytes) {
    // Taken once: the device gets t, and the same t is subtracted from the send times below, so
    // time spent on logging and saving does not alter the delays handed over.
    const qint64 t = now();
    const FeedResult r = device_.feed(bytes, t);
    // One millisecond past the gap, so that it is over when the timer fires. Each feed that leaves
    // something pending starts the wait anew.
    if (device_.hasPending())
        pendingTimer_.start(kPendingGapMs + 1);
    else
        pendingTimer_.stop();
    for (const Event& ev : r.events) {
        if (ev.kind == Event::Kind::Ignored) {
            log(QStringLiteral("IGN"), ev.bytes, ev.what);
            continue;
        }
        if (!ev.report.isEmpty()) {
            log(QStringLiteral("MISS"), ev.bytes, ev.report);
            emit replayMissed(ev.report);
            continue;
        }
        QString note = ev.what;
        if (ev.reply.isEmpty())
            note += QStringLiteral(", no reply");
        if (!ev.fault.isEmpty())
            note += QStringLiteral(" [") + ev.fault + QStringLiteral("]");
        log(QStringLiteral("RX"), ev.bytes, note);
    }
    // The memory file is written before the reply goes out, so whoever sees the reply finds
    // the write in the file.
    if (r.memoryWritten)
        memoryChanged();
    if (!r.out.isEmpty())
        transport()->setPaceSettings(paceSettings());
    // With t at 1000 a transmission due at 1250 is handed over with a delay of 250 ms.
    for (const Transmission& tx : r.out)
        transport()->send(tx.bytes, int(tx.atMs - t), tx.gapMs);
}

void Simulator::memoryChanged() {
    if (!saveFile_.isEmpty()) {
        QString why;
        if (!saveMemoryFile(device_, saveFile_, &why))
            qCWarning(lcSim) << "cannot save memory:" << why;
    }
    emit memoryWritten();
}

void Simulator::log(const QString& kind, QByteArrayView bytes, const QString& note) {
    if (!logFile_.isOpen())
        return;
    // An entry is the time, the kind padded to four characters, the bytes in hex such as 01 03,
    // then a bar and the note; without bytes the note follows with no bar.
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += kind.toUtf8().leftJustified(4, ' ');
    if (!bytes.isEmpty()) {
        line += ' ';
        line += bytes.toByteArray().toHex(' ').toUpper();
    }
    if (!note.isEmpty()) {
        line += bytes.isEmpty() ? " " : " | ";
        line += note.toUtf8();
    }
    line += '\n';
    logFile_.write(line);
    // Flushed per line, so the log can be followed while the simulator runs.
    logFile_.flush();
}

} // namespace velqo::sim
