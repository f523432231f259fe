/*
 * Switches the main window between connected and locked, and keeps the engine held for as long as
 * it is locked. setLost, setDisconnected and setOffline all go through lock, which takes the
 * engine as its last step; setConnected undoes this. held_ records whether this object really has
 * the engine, so acquire and release stay paired over repeated calls. Accepted replies update mac_
 * independently of that state.
 */
#include "connection_state.h"

#include "comm_block.h"
#include "elided_label.h"
#include "tr.h"

#include <QLabel>
#include <QPushButton>

namespace velqo {

QByteArray ConnectionState::macRequest() {
    return readBlock(kCommArea, kNetOffset, kNetLength).frame;
}

QByteArray ConnectionState::macInReply(QByteArrayView reply) {
    // sliced needs the whole header to be present, so the length is checked before it.
    return reply.size() < kHeaderSize ? QByteArray() : macBytes(reply.sliced(kHeaderSize));
}

ConnectionState::ConnectionState(Engine& engine, QWidget* window)
    : QObject(window), engine_(engine), window_(window), title_(window->windowTitle()),
      label_(new ElidedLabel(window)), button_(new QPushButton(Tr::tr("重新连接"), window)),
      disconnect_(new QPushButton(Tr::tr("断开"), window)) {
    label_->setObjectName(QStringLiteral("connectionLabel"));
    label_->hide();
    button_->setObjectName(QStringLiteral("reconnectButton"));
    button_->setAutoDefault(false);
    button_->hide();
    connect(button_, &QPushButton::clicked, this, &ConnectionState::reconnectRequested);
    disconnect_->setObjectName(QStringLiteral("disconnectButton"));
    disconnect_->setAutoDefault(false);
    disconnect_->setToolTip(Tr::tr("关闭串口，页面保留所显示的值；点击\"连接设备\"再连接"));
    connect(disconnect_, &QPushButton::clicked, this, &ConnectionState::disconnectRequested);
    // No port to close while an exchange runs on it.
    connect(&engine_, &Engine::busyChanged, disconnect_, [this](bool busy) {
        disconnect_->setEnabled(!busy);
    });
    connect(&engine_, &Engine::replyAccepted, this,
            [this](const QByteArray& request, const QByteArray& reply) {
                // Requests are compared byte for byte, so only this exact block read updates mac_.
                // A reply shorter than the header empties it rather than keeping the old value.
                if (request == macRequest())
                    mac_ = macInReply(reply);
            });
}

void ConnectionState::setLost(const QString& port) {
    lock(port, Tr::tr("通信串口已断开：%1").arg(port), Tr::tr("重新连接"));
}

void ConnectionState::setDisconnected(const QString& port) {
    // No line beside the button: the status bar names the port, and the row keeps its width.
    lock(port, QString(), Tr::tr("连接设备"));
}

void ConnectionState::setOffline() {
    lock(QString(), QString(), Tr::tr("连接设备"));
    // Must follow lock, which sets the title for a closed port.
    window_->setWindowTitle(Tr::tr("%1（离线编辑）").arg(title_));
}

void ConnectionState::lock(const QString& port, const QString& line, const QString& button) {
    connected_ = false;
    lostPort_ = port;
    label_->setFullText(line);
    label_->setVisible(!line.isEmpty());
    button_->setText(button);
    button_->setAccessibleName(button);
    button_->show();
    button_->setEnabled(true);
    disconnect_->hide();
    window_->setWindowTitle(Tr::tr("%1（已断开）").arg(title_));
    holdAgain();
}

void ConnectionState::letGo() {
    if (std::exchange(held_, false))
        engine_.release();
}

void ConnectionState::holdAgain() {
    // A second acquire is skipped because letGo releases just once. If acquire is refused, held_
    // stays false and letGo leaves the engine alone.
    if (!held_)
        held_ = engine_.acquire();
}

void ConnectionState::setConnected() {
    // Released first, so that busy below does not count this object's own hold.
    letGo();
    connected_ = true;
    label_->hide();
    button_->hide();
    disconnect_->show();
    disconnect_->setEnabled(!engine_.busy());
    window_->setWindowTitle(title_);
}

} // namespace velqo
