#include "connection_state.h"

#include "comm_block.h"
#include "tr.h"

#include <QLabel>
#include <QPushButton>

namespace velqo {

QByteArray ConnectionState::macRequest() {
    return readBlock(kCommArea, kNetOffset, kNetLength).frame;
}

QByteArray ConnectionState::macInReply(QByteArrayView reply) {
    return reply.size() < kHeaderSize ? QByteArray() : macBytes(reply.sliced(kHeaderSize));
}

ConnectionState::ConnectionState(Engine& engine, QWidget* window)
    : QObject(window), engine_(engine), window_(window), title_(window->windowTitle()),
      label_(new QLabel(window)), button_(new QPushButton(Tr::tr("重新连接"), window)) {
    label_->setObjectName(QStringLiteral("connectionLabel"));
    label_->hide();
    button_->setObjectName(QStringLiteral("reconnectButton"));
    button_->setAutoDefault(false);
    button_->hide();
    connect(button_, &QPushButton::clicked, this, &ConnectionState::reconnectRequested);
    connect(&engine_, &Engine::replyAccepted, this,
            [this](const QByteArray& request, const QByteArray& reply) {
                if (request == macRequest())
                    mac_ = macInReply(reply);
            });
}

void ConnectionState::setLost(const QString& port) {
    connected_ = false;
    lostPort_ = port;
    label_->setText(Tr::tr("通信串口已断开：%1").arg(port));
    label_->show();
    button_->show();
    button_->setEnabled(true);
    window_->setWindowTitle(Tr::tr("%1（已断开）").arg(title_));
    holdAgain();
}

void ConnectionState::letGo() {
    if (std::exchange(held_, false))
        engine_.release();
}

void ConnectionState::holdAgain() {
    if (!held_)
        held_ = engine_.acquire();
}

void ConnectionState::setConnected() {
    letGo();
    connected_ = true;
    label_->hide();
    button_->hide();
    window_->setWindowTitle(title_);
}

} // namespace velqo
