#pragma once

// A set that moves the line the window talks on: the PC is on the device's port whose settings
// are the open line, as the accepted frames last showed them. Before such a set the window
// says which port goes from which settings to which and that it will follow (确定 writes,
// 取消 writes nothing); the range holding them goes last; once it has been sent the device is
// reached on the old line, then on the new one, the port reopened where it answers and the
// device identified there, and the window says where it is now.

#include "line_follow.h"
#include "line_move.h"
#include "notifier.h"
#include "port_link.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace velqo {

class Engine;

class LineGuard final : public QObject {
    Q_OBJECT
public:
    // settingsPath: the settings file with the accepted MCU codes.
    LineGuard(Engine& engine, PortLink& link, Notifier& notifier, QString settingsPath,
              QWidget* window);
    ~LineGuard() override;

    // The line a write can move: the open one, none over raw TCP (the server's line is the one
    // the tool talks on).
    std::optional<LineSettings> openLine() const;
    // The moves the exchange's writes would make on the open line.
    std::vector<LineMove> movesOf(const Exchange& e) const;
    // Asks before writing; yes is called on 确定.
    void ask(const std::vector<LineMove>& moves, std::function<void()> yes);
    // Puts the writes holding a move last, and once one was sent follows the device before the
    // exchange's own message (which then says where the device is).
    void guard(Exchange& e, const std::vector<LineMove>& moves);
    // After writes that made the moves: the device reached on the old line, then the new
    // ones, the port reopened where it answers and the device identified there (followed; the
    // settings file keeps a new line). done gets that line, or none when it answered nowhere
    // (the link is then closed: lost).
    void reach(const std::vector<LineMove>& moves,
               std::function<void(std::optional<LineSettings>)> done);
    bool following() const { return follower_ != nullptr; }

    // Texts, for the window's own use.
    static QString shown(const LineSettings& line); // "9600 O-8-2"
    // Where the device answers after the moves: "设备现在在 … 上应答…" or "设备仍在原设置 …".
    QString answersAt(const std::vector<LineMove>& moves, const LineSettings& at) const;
    // The device answered on none of the lines tried after the moves, and what to do.
    QString foundNowhere(const std::vector<LineMove>& moves) const;

signals:
    // The device answered and was identified on line (the link is open there).
    void followed(const velqo::LineSettings& line, const velqo::IdentifyResult& identity);
    // It answered on none of the lines: the link is closed.
    void lost();

private:
    void follow(const std::vector<LineMove>& moves, const Outcome& outcome);
    // The settings file's 波特率 and 通信格式 become the line.
    void remember(const LineSettings& line);

    Engine& engine_;
    PortLink& link_;
    Notifier& notifier_;
    QString settingsPath_;
    QWidget* window_;
    PortLines ports_;
    std::unique_ptr<LineFollower> follower_;
};

} // namespace velqo
