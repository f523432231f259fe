/*
 * Builds the link that a port text names and keeps one lasting object in front of it, which
 * forwards to the link of the moment. Opening retires the previous link, makes the new one, wires
 * its callbacks and signals, and opens it last, so that no result is missed. Results update the
 * front's copies of settings and errors before its own signals go out. With no link, the
 * description and timing queries fall back on the stored text and settings.
 */
#include "port_link.h"
#include "tr.h"

#include "net_link.h"
#include "serial_link.h"

namespace velqo {

std::unique_ptr<DeviceLink> makeLink(const QString& spec, const LinkOptions& options,
                                     QString* why) {
    const std::optional<PortSpec> parsed = parsePortSpec(spec, why);
    if (!parsed)
        return nullptr;
    switch (parsed->kind) {
    case PortSpec::Kind::Serial:
        return std::make_unique<SerialLink>(parsed->device);
    case PortSpec::Kind::Tcp:
        return std::make_unique<TcpLink>(*parsed, options);
    case PortSpec::Kind::Rfc2217:
        return std::make_unique<Rfc2217Link>(*parsed, options);
    }
    return nullptr;
}

QString portLocation(const QString& spec) {
    return isNetworkPort(spec) ? spec : SerialLink::portLocation(spec);
}

PortLink::PortLink(LinkOptions options, QObject* parent)
    : DeviceLink(parent), options_(options) {}

PortLink::~PortLink() {
    // The callback captures this, so it is cleared before the link goes.
    if (link_)
        link_->onBytesArrived(nullptr);
    link_.reset();
}

void PortLink::drop() {
    if (!link_)
        return;
    link_->close();
    link_->onBytesArrived(nullptr);
    link_->onLineState(nullptr);
    // The old link lives on until the event loop deletes it. A late signal would run handlers that
    // read link_, by then null or the new link.
    link_->disconnect(this);
    // Later: the open may come from inside one of the old link's own signals.
    link_.release()->deleteLater();
}

void PortLink::open(const QString& spec, const QString& settings) {
    drop();
    spec_ = spec;
    error_.clear();
    openError_ = OpenError::Other;
    // Text that does not parse leaves the earlier settings in place; it still goes to the link,
    // which judges it for itself.
    if (const auto s = parseLineSettings(settings))
        settings_ = *s;
    QString why;
    link_ = makeLink(spec, options_, &why);
    if (!link_) {
        error_ = why;
        // Queued, so the caller has returned from open() before openFailed arrives.
        QMetaObject::invokeMethod(
            this,
            [this, spec, why] {
                // An open made meanwhile that produced a link or named another port makes this
                // report stale.
                if (!link_ && spec_ == spec)
                    emit openFailed(why);
            },
            Qt::QueuedConnection);
        return;
    }
    DeviceLink* l = link_.get();
    l->onBytesArrived([this] { bytesArrived(); });
    l->onLineState([this](quint8 state) { lineStateReported(state); });
    connect(l, &DeviceLink::opened, this, [this] {
        settings_ = link_->settings();
        emit opened();
    });
    connect(l, &DeviceLink::openFailed, this, [this](const QString& reason) {
        error_ = link_->errorString();
        openError_ = link_->openError();
        accessGroup_ = link_->accessGroup();
        emit openFailed(reason);
    });
    connect(l, &DeviceLink::failed, this, &DeviceLink::failed);
    l->open(settings);
}

void PortLink::open(const QString& settings) {
    open(spec_, settings);
}

void PortLink::close() {
    if (link_)
        link_->close();
}

bool PortLink::isOpen() const {
    return link_ && link_->isOpen();
}

bool PortLink::setLine(const LineSettings& s) {
    if (!link_) {
        error_ = Tr::tr("未打开");
        return false;
    }
    const bool ok = link_->setLine(s);
    error_ = link_->errorString();
    if (ok)
        settings_ = s;
    return ok;
}

DeviceLink::LineControl PortLink::lineControl() const {
    if (link_)
        return link_->lineControl();
    const auto parsed = parsePortSpec(spec_);
    return parsed && parsed->kind == PortSpec::Kind::Tcp ? LineControl::TimingOnly
                                                         : LineControl::Sets;
}

QString PortLink::description() const {
    return link_ ? link_->description() : spec_;
}

QString PortLink::location() const {
    return link_ ? link_->location() : spec_;
}

void PortLink::write(QByteArrayView bytes) {
    if (link_)
        link_->write(bytes);
}

QByteArray PortLink::read(qsizetype max) {
    return link_ ? link_->read(max) : QByteArray();
}

int PortLink::reachMs(qsizetype bytes) const {
    return link_ ? link_->reachMs(bytes) : settings_.wireTimeMs(bytes);
}

int PortLink::quietGapMs() const {
    return link_ ? link_->quietGapMs() : settings_.quietGapMs();
}

} // namespace velqo
