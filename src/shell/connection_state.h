#pragma once

// Whether the main window has its device. After a lost port the window stays as it was, every
// page with what it shows and what was typed; it says so in its title and a line beside
// 重新连接, and holds the engine meanwhile, so that everything that follows busy (设置, 查询,
// the profile and debug buttons) is locked. Also remembers the MAC the device's network block
// last showed, to tell the same device from another one after reconnecting.

#include "elided_label.h"
#include "engine.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velqo {

class ConnectionState final : public QObject {
    Q_OBJECT
public:
    // The label and the button are children of window, hidden until the port is lost; the
    // window lays them out.
    ConnectionState(Engine& engine, QWidget* window);

    QLabel* label() const { return label_; }
    // 重新连接 after a lost port, 连接设备 after 断开: either opens the port dialog.
    QPushButton* button() const { return button_; }
    // "断开": shown while connected, enabled while no exchange runs.
    QPushButton* disconnectButton() const { return disconnect_; }
    bool connected() const { return connected_; }
    const QString& lostPort() const { return lostPort_; }
    // The 6 MAC bytes of the last network block read; empty before one.
    const QByteArray& mac() const { return mac_; }

    // The port went: the window says so and is locked (the engine must be idle).
    void setLost(const QString& port);
    // 断开 closed the port: the same lock, said as the user's own doing.
    void setDisconnected(const QString& port);
    // Offline editing: the same lock, the title ending in "（离线编辑）".
    void setOffline();
    // The port dialog is about to identify a device on the engine: the hold is let go.
    void letGo();
    // The port dialog was cancelled: locked again.
    void holdAgain();
    // A device was identified: the window is unlocked and says nothing more about it.
    void setConnected();

    // The network block's read request, whose reply carries the MAC first.
    static QByteArray macRequest();
    // The MAC in a network block read reply (the whole receive buffer); empty when too short.
    static QByteArray macInReply(QByteArrayView reply);

signals:
    void reconnectRequested();
    void disconnectRequested();

private:
    void lock(const QString& port, const QString& line, const QString& button);

    Engine& engine_;
    QWidget* window_;
    QString title_; // the window's own title
    ElidedLabel* label_;
    QPushButton* button_;
    QPushButton* disconnect_;
    bool connected_ = true;
    bool held_ = false;
    QString lostPort_;
    QByteArray mac_;
};

} // namespace velqo
