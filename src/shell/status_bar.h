#pragma once

// The main window's status bar: what is happening on the line, from the engine's traffic and
// busy signals and what the window tells it (the connection, the start-up chain's steps, the
// backup). Left: the message (the chain's page n/5 and the resends while waiting; after a
// give-up, what failed and where to look; the backup's place after the first write). Right:
// the last reply or give-up with its time, the resends and failures since the connection, the
// station and MCU version, the port and its line settings.

#include "device_identity.h"
#include "line_settings.h"
#include "traffic.h"

#include <QStatusBar>

class QHBoxLayout;


namespace velqo {

class Engine;
class ElidedLabel;

class StatusBar final : public QStatusBar {
    Q_OBJECT
public:
    StatusBar(Engine& engine, QWidget* parent = nullptr);

    // The port dialog closed with OK: the counters start from 0.
    void setConnection(const QString& port, const LineSettings& line, const DeviceIdentity& device);
    // The port went, said until the next connection (byUser: 断开 closed it, and 连接设备
    // connects again).
    void setDisconnected(const QString& port, bool byUser = false);
    // Offline editing: no device yet, 连接设备 connects.
    void setOffline();
    // The start-up chain reads page n of total.
    void chainStep(int n, int total, const QString& page);
    void chainEnded();
    // The session's backup was saved (before the first write).
    void backupSaved(const QString& path);

    // Puts widget at the end of the message row (the window's lost-port line and 重新连接);
    // a widget with a stretch shares the row's free room with the message.
    void addToMessageRow(QWidget* widget, int stretch = 0);

    QString messageText() const;
    QString lastText() const;
    QString countersText() const;
    QString deviceText() const;
    QString portText() const;

private:
    void onTraffic(const TrafficRecord& r);
    void onBusy(bool busy);
    void showMessage();
    void showCounters();

    ElidedLabel* message_;
    ElidedLabel* last_;
    ElidedLabel* counters_;
    ElidedLabel* device_;
    ElidedLabel* port_;
    QHBoxLayout* messageRow_;

    QString chain_;   // the chain's step while it runs
    QString waiting_; // the resend of the exchange under way
    QString failure_; // a give-up's hint or the lost port, until an exchange goes through
    QString backup_;  // the backup's place, once the connection's first write saved it
    bool disconnected_ = false;
    Verdict lastRefusal_ = Verdict::None; // of the exchange under way
    bool acceptedSinceBusy_ = false;
    bool gaveUpSinceBusy_ = false;
    int resends_ = 0;
    int failures_ = 0;
};

} // namespace velqo
