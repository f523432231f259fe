#pragma once

// The one factory of links, and the link the program's owners hold: the window, the port
// dialog, velqo-cli's session, detect and provisioning open port specs through it and name no
// kind of link.

#include "device_link.h"

#include <memory>

namespace velqo {

// The link a port spec names: a serial port, tcp://host:port or rfc2217://host:port. Null, with
// why set, for a network address that is not one.
std::unique_ptr<DeviceLink> makeLink(const QString& spec, const LinkOptions& options,
                                     QString* why = nullptr);

// What a serial port spec opens (SerialLink::portLocation): a path, or a device name's
// device; a network address as it is.
QString portLocation(const QString& spec);

// The engine's link for whatever port spec was opened last: each open makes its link with
// makeLink (the one before is closed and dropped) and this forwards to it, so the engine and
// everything that holds the engine keep one link across reconnections to other ports.
class PortLink final : public DeviceLink {
    Q_OBJECT
public:
    explicit PortLink(LinkOptions options = {}, QObject* parent = nullptr);
    ~PortLink() override;

    void setOptions(const LinkOptions& options) { options_ = options; }
    const LinkOptions& options() const { return options_; }

    // Makes the port spec's link and opens it with the settings text; opened() or openFailed()
    // follows.
    void open(const QString& spec, const QString& settings);
    // Opens the port spec last given again.
    void open(const QString& settings) override;
    void close() override;
    bool isOpen() const override;
    bool setLine(const LineSettings& s) override;
    LineControl lineControl() const override;
    QString description() const override;
    QString location() const override;
    // The port spec last given to open, as given.
    QString spec() const { return spec_; }
    // The port spec names a network link.
    bool network() const { return isNetworkPort(spec_); }

    void write(QByteArrayView bytes) override;
    QByteArray read(qsizetype max) override;
    int reachMs(qsizetype bytes) const override;
    int quietGapMs() const override;

private:
    void drop();

    LinkOptions options_;
    QString spec_;
    std::unique_ptr<DeviceLink> link_;
};

} // namespace velqo
