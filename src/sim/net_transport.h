#pragma once

// The simulated device behind a serial device server: a TCP listener on the caller's event
// loop that takes one client at a time (a second is closed at once, as a server whose port is
// in use does). Raw: the bytes as they are. RFC 2217: telnet BINARY and COM-PORT-OPTION, the
// client's SET commands answered and taken as the line's speed, parity and stop bits, 0xFF
// doubled.

#include "telnet.h"
#include "transport.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <array>
#include <deque>

class QTcpSocket;

namespace velqo::sim {

class NetTransport final : public Transport {
    Q_OBJECT
public:
    enum class Mode { Raw, Rfc2217 };
    explicit NetTransport(QObject* parent = nullptr);
    ~NetTransport() override;

    // Listens on the address and port (0: one the system picks); initial is the line until a
    // client sets another. False with a reason when the port cannot be had.
    bool listen(Mode mode, const QHostAddress& address, quint16 port, const LineState& initial,
                QString* error);
    // The client goes and the listener stops: a server switched off.
    void close() override;
    bool isOpen() const override { return server_.isListening(); }
    // "tcp://127.0.0.1:4001" or "rfc2217://127.0.0.1:4001", with the port listened on.
    QString address() const;

    LineState line() const override { return line_; }
    void setPacing(bool on) override { pacing_ = on; }
    void setPaceSettings(const LineSettings& s) override { pace_ = s; }
    void send(const QByteArray& bytes, int delayMs, int gapMs) override;

private:
    struct Piece {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        int gapMs = 0;
    };
    void onConnection();
    void onReadable();
    void dropClient();
    void handle(const telnet::Event& e);
    void answer(quint8 command, QByteArrayView value);
    void pump();
    void writeOut(const QByteArray& data);

    Mode mode_ = Mode::Raw;
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    telnet::Decoder decoder_;
    // Options already answered, once each: [0] to WILL/WONT, [1] to DO/DONT.
    std::array<std::array<bool, 256>, 2> said_{};
    LineState line_;
    LineState initial_;
    bool pacing_ = false;
    LineSettings pace_;
    std::deque<Piece> queue_;
    QTimer pumpTimer_;
    QElapsedTimer clock_;
    qint64 lineFreeMs_ = 0;
};

} // namespace velqo::sim
