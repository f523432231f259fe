/*
 * Keeps the program in touch with the device when a write changes the serial line the two are
 * talking over. Accepted replies feed ports_, from which movesOf works out which planned writes
 * would move the open line. ask puts those moves to the user, and guard reorders the exchange and
 * takes over its finished callback. Once a moving write may have gone out, follow calls reach,
 * which looks for the device on the old and new lines and ends in either followed or lost.
 */
#include "line_guard.h"

#include "file_writer.h"
#include "outcome_texts.h"
#include "question_box.h"
#include "settings_file.h"
#include "tr.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace velqo {

LineGuard::LineGuard(Engine& engine, PortLink& link, Notifier& notifier, QString settingsPath,
                     QWidget* window)
    : QObject(window), engine_(engine), link_(link), notifier_(notifier),
      settingsPath_(std::move(settingsPath)), window_(window) {
    connect(&engine_, &Engine::replyAccepted, this,
            [this](const QByteArray& request, const QByteArray& reply) {
                ports_.note(request, reply);
            });
}

LineGuard::~LineGuard() = default;

QString LineGuard::shown(const LineSettings& line) {
    return QStringLiteral("%1 %2").arg(line.baud).arg(formatItem(line));
}

std::optional<LineSettings> LineGuard::openLine() const {
    // Without control over the line's settings there is nothing to follow, and movesOf then
    // returns no moves.
    if (link_.lineControl() != DeviceLink::LineControl::Sets)
        return std::nullopt;
    return link_.settings();
}

std::vector<LineMove> LineGuard::movesOf(const Exchange& e) const {
    const std::optional<LineSettings> open = openLine();
    if (!open)
        return {};
    return lineMoves(ports_, *open, plannedWrites(e.steps));
}

// moves must not be empty here, nor in foundNowhere and reach: all three take the old line from
// its first element.
QString LineGuard::answersAt(const std::vector<LineMove>& moves, const LineSettings& at) const {
    return at == moves.front().from
               ? Tr::tr("设备仍在原设置 %1 上应答（%2）。").arg(shown(at), link_.description())
               : Tr::tr("设备现在在 %1 上应答，本软件已跟随到该设置（%2）。")
                     .arg(shown(at), link_.description());
}

QString LineGuard::foundNowhere(const std::vector<LineMove>& moves) const {
    QStringList tried;
    // The same list reach searches, so the message names the lines that were tried.
    for (const LineSettings& l : linesToFollow(moves.front().from, moves))
        tried << shown(l);
    return Tr::tr("在 %1 上都没有找到设备。请按“重新连接”，用“自动检测”查找设备。")
        .arg(tried.join(Tr::tr("、")));
}

void LineGuard::ask(const std::vector<LineMove>& moves, std::function<void()> yes) {
    QStringList lines;
    for (const LineMove& m : moves)
        lines << Tr::tr("设备的串口%1（本软件正在%2上使用的通信口）将从 %3 改为 %4。")
                     .arg(m.port)
                     .arg(link_.description(), shown(m.from), shown(m.to));
    velqo::ask(window_,
               {QMessageBox::Warning, Tr::tr("警告"),
                lines.join(u'\n') + u'\n' +
                    Tr::tr("这些设置将最后写入；写入后本软件先在原设置、再在新设置上查找设备，"
                           "并跟随设备。是否写入？"),
                {}, true},
               std::move(yes));
}

void LineGuard::guard(Exchange& e, const std::vector<LineMove>& moves) {
    // Taken before the steps are moved out below. order holds indices into this original sequence,
    // so writes[i] and e.steps[i] must describe the same step.
    const std::vector<PlannedWrite> writes = plannedWrites(e.steps);
    const std::vector<size_t> order = movesLast(writes, moves);
    std::vector<Step> steps;
    for (size_t i : order)
        steps.push_back(std::move(e.steps[i]));
    e.steps = std::move(steps);
    const auto first = std::find_if(order.begin(), order.end(),
                                    [&](size_t i) { return holdsMove(writes[i], moves); });
    // Position in the new order, not the old one. With order 0, 2, 3, 1 and write 1 the moving
    // one, firstMoving is 3: an outcome at step 2 goes straight to tell, one at step 3 goes to
    // follow. If no write holds a move, it equals the number of steps.
    const int firstMoving = int(first - order.begin());
    // The exchange's own message waits for the follow when a moving write went out.
    e.finished = [this, moves, firstMoving, tell = std::move(e.finished)](const Outcome& o) {
        if (o.step < firstMoving) {
            if (tell)
                tell(o);
            return;
        }
        follow(moves, o);
    };
}

void LineGuard::remember(const LineSettings& line) {
    // The next start opens where the device is now, as after 确定 in the port dialog; written
    // off the UI thread by the port dialog's writer, so saves stay in order.
    ProfileFile settings = ProfileFile::load(settingsPath_);
    settings.setValue(kPortSection, kBaudKey, QString::number(line.baud));
    settings.setValue(kPortSection, kFormatKey, formatItem(line));
    // The lambda works on its own copy of settings, so it does not depend on this object while the
    // writer runs it.
    fileWriter().start([settings] {
        QString error;
        QDir().mkpath(QFileInfo(settings.path()).absolutePath());
        if (!settings.save(&error))
            qWarning("settings file not written: %s", qPrintable(error));
    });
}

void LineGuard::follow(const std::vector<LineMove>& moves, const Outcome& outcome) {
    // The search ends after this call returns, so accepted is copied out of outcome. It decides
    // only the first line of the message; where the device answers is told separately, since a
    // failed write may still have moved it.
    reach(moves, [this, moves, accepted = outcome.accepted](std::optional<LineSettings> at) {
        const QString head = accepted ? Tr::tr("设置参数完成！") : Tr::tr("设置参数失败！");
        if (!at) {
            notifier_.notify(messages::warning(head + u'\n' + foundNowhere(moves)));
            return;
        }
        const QString where = answersAt(moves, *at);
        notifier_.notify(accepted ? Message{head + u'\n' + where, Tr::tr("设置完成"),
                                            Message::Icon::Information}
                                  : messages::error(head + u'\n' + where));
    });
}

void LineGuard::reach(const std::vector<LineMove>& moves,
                      std::function<void(std::optional<LineSettings>)> done) {
    const LineSettings old = moves.front().from;
    const std::vector<LineSettings> lines = linesToFollow(old, moves);
    const QString codes = ProfileFile::load(settingsPath_).value(kMcuSection, kMcuVersionKey);
    // Assigning here destroys a follower that is still present, so one search exists at a time.
    follower_ = std::make_unique<LineFollower>(
        engine_, lines, [this](const LineSettings& l) { return link_.setLine(l); },
        [this](const LineSettings& l, std::function<void(const QString&)> opened) {
            // Both connections hang on this object, so whichever answer comes first removes the
            // two together and a later open cannot call an old callback. They are made before
            // open, which may answer at once.
            auto* once = new QObject(this); // this open's two answers only
            connect(&link_, &DeviceLink::opened, once, [once, opened] {
                once->deleteLater();
                opened({});
            });
            connect(&link_, &DeviceLink::openFailed, once, [once, opened](const QString& why) {
                once->deleteLater();
                // An empty text means success to the callback, so a failure without a reason is
                // given a placeholder.
                opened(why.isEmpty() ? QStringLiteral("?") : why);
            });
            link_.open(l.text());
        },
        codes);
    connect(follower_.get(), &LineFollower::finished, this,
            [this, old, done](const FollowResult& r) {
                // The follower is still emitting this signal, so it is deleted later and not here.
                // Releasing it first leaves follower_ empty before done runs.
                follower_.release()->deleteLater();
                if (r.status == FollowResult::Status::Followed) {
                    // A device found on its old line needs no save.
                    if (r.line != old)
                        remember(r.line);
                    emit followed(r.line, r.identity);
                    done(r.line);
                    return;
                }
                link_.close();
                emit lost();
                done(std::nullopt);
            });
    // No search began, so finished is not awaited and the same ending as for a device not found is
    // given here.
    if (!follower_->start()) {
        follower_.reset();
        link_.close();
        emit lost();
        done(std::nullopt);
    }
}

} // namespace velqo
