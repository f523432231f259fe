#pragma once

// Links to a serial device server over TCP: raw (the bytes as they are; the far line is set at
// the server) and RFC 2217 (telnet with COM-PORT-OPTION: the far line set from here).

#include "device_link.h"
#include "telnet.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <array>

namespace velqo {

// An RFC 2217 server that has not answered a line change after this is taken to have made it:
// some servers never answer some options. One that left the opening's settings unanswered is
// not waited for again. The telnet stream is in order, so a server takes the settings before
// the data after them in any case; ser2net on this machine answers within 2 ms.
inline constexpr int kLineAnswerWaitMs = 300;

// What both share: the connection, its timeouts and failures, and the timing.
class NetLink : public DeviceLink {
    Q_OBJECT
public:
    NetLink(PortSpec spec, LinkOptions options, QObject* parent = nullptr);
    ~NetLink() override;

    void open(const QString& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    QString description() const override { return spec_.text; }
    QByteArray read(qsizetype max) override;
    // The far line's time for the bytes, the network allowance, and any hold still running.
    int reachMs(qsizetype bytes) const override;
    // The far line's quiet and half the allowance: a reply's bytes may cross the network in
    // more than one segment.
    int quietGapMs() const override;
    // Takes s for the timing and drops bytes not yet read; the link then tells the server
    // (onLineChanged) where it can.
    bool setLine(const LineSettings& s) final;

protected:
    // The connection is made: the link may talk to the server before calling connected().
    virtual void onConnected() = 0;
    // setLine took s while connected.
    virtual void onLineChanged(const LineSettings& s) { Q_UNUSED(s); }
    // Bytes from the server, as they came.
    virtual void onReceived(QByteArrayView bytes) = 0;
    void connected(); // opened: emits opened()
    void openFailedWith(OpenError error, const QString& reason);
    void sendRaw(QByteArrayView bytes);
    void appendData(QByteArrayView data); // bytes of the device, readable now
    void clearData() { rx_.clear(); }
    bool opening() const { return opening_; }
    // Holds written bytes back until releaseHold() or the ms have passed.
    void holdFor(int ms);
    void releaseHold();
    bool holding() const { return holdTimer_.isActive(); }
    // The hold ran out before releaseHold().
    virtual void onHoldExpired() {}
    virtual void writeNow(QByteArrayView bytes) = 0;
    void write(QByteArrayView bytes) override;

    PortSpec spec_;
    LinkOptions options_;

private:
    void onSocketError(QAbstractSocket::SocketError error);
    void lost(const QString& reason);

    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer holdTimer_;
    QElapsedTimer holdClock_;
    int holdMs_ = 0;
    QByteArray held_;
    QByteArray rx_;
    bool open_ = false;
    bool opening_ = false;
    quint64 serial_ = 0;
};

// tcp://host:port: the bytes as they are; the settings give the far line's timing only.
class TcpLink final : public NetLink {
    Q_OBJECT
public:
    using NetLink::NetLink;
    LineControl lineControl() const override { return LineControl::TimingOnly; }

protected:
    void onConnected() override { connected(); }
    void onReceived(QByteArrayView bytes) override { appendData(bytes); }
    void writeNow(QByteArrayView bytes) override { sendRaw(bytes); }
};

// rfc2217://host:port: BINARY both ways, COM-PORT-OPTION, the line set from here; the server's
// line-state notifications go to the link's line-state listener.
class Rfc2217Link final : public NetLink {
    Q_OBJECT
public:
    using NetLink::NetLink;
    LineControl lineControl() const override { return LineControl::Sets; }

protected:
    void onConnected() override;
    void onLineChanged(const LineSettings& s) override { sendLine(s); }
    void onReceived(QByteArrayView bytes) override;
    void writeNow(QByteArrayView bytes) override { sendRaw(telnet::escape(bytes)); }

private:
    void handle(const telnet::Event& e);
    void sendLine(const LineSettings& s);
    void answered(quint8 command);
    void answersDone();
    void onHoldExpired() override;

    telnet::Decoder decoder_;
    LineSettings pending_;
    int unanswered_ = 0;     // SET commands of the last line change not yet answered
    bool serverAnswers_ = true; // false once the opening's settings went unanswered
    std::array<bool, 256> declined_{}; // options this link has said no to
};

} // namespace velqo
