// provision: one template, many units, each on its own port and engine, all at once.

#include "commands.h"
#include "translation.h"
#include "tr.h"
#include "exit_codes.h"
#include "outcome_texts.h"
#include "output_file.h"
#include "profile_job.h"
#include "text.h"
#include "trace.h"
#include "units_csv.h"

#include "input_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <memory>

namespace velqo::cli {

namespace {

// Keeps the last failure message of a unit's engine for its report.
class UnitNotifier final : public Notifier {
public:
    void notify(const Message& m) override {
        if (m.icon != Message::Icon::Information)
            last = m.text;
    }
    QString last;
};

struct UnitResult {
    QString port;
    std::optional<int> station;
    QString mcu;
    bool ok = false;
    QString error;         // why not, when not ok
    int fieldsChanged = 0; // the fields written (0 when nothing was)
    double seconds = 0;
    QString backup;
    QString line; // where the unit is after a write that moved its line; empty: not moved
};

// One unit's run: open, identify, check the model, apply (backup, write, verify).
class Unit : public QObject {
public:
    Unit(const Command& cmd, UnitRow row, Profile profile, std::function<void()> done)
        : cmd_(cmd), profile_(std::move(profile)), done_(std::move(done)) {
        r.port = row.port;
    }

    void start() {
        clock_.start();
        progress(Tr::tr("正在识别"));
        link_.setOptions({cmd_.netLatencyMs});
        // The first open's answers only: a reopen on the line the unit moved to is the
        // follower's.
        refused_ = connect(&link_, &DeviceLink::openFailed, this, [this] {
            fail(Tr::tr("无法打开 %1：%2").arg(link_.location(), openFailureText(link_)));
        });
        connect(
            &link_, &DeviceLink::opened, this,
            [this] {
                disconnect(refused_);
                opened();
            },
            Qt::SingleShotConnection);
        link_.open(r.port, cmd_.line);
    }

    // The port is open: the engine on it, then the identification.
    void opened() {
        engine_ = std::make_unique<Engine>(link_, scheduler_);
        engine_->setTiming(cmd_.fixedTiming ? Timing::Fixed : Timing::Fast);
        traceEngine(*engine_, r.port);
        connect(&link_, &DeviceLink::failed, this, [this](const QString&) {
            engine_->abort();
            failPartWay(portLostText(link_.location()));
        });
        identification_ = identifyOn(*engine_, cmd_.timeoutSeconds,
                                     [this](const IdentifyResult* id, const QString& failure) {
                                         if (id) {
                                             r.station = id->station;
                                             r.mcu = id->mcuVersion;
                                         }
                                         if (!failure.isEmpty())
                                             return fail(failure);
                                         identified(*id);
                                     });
    }

    // SIGINT or SIGTERM: stops now, or once a write sent and not yet answered is answered.
    void interrupt() {
        if (ended_)
            return;
        if (writing_)
            stopPending_ = true;
        else
            stop();
    }

    UnitResult r;
    // As far as the apply came: its ranges, and how many of them were written.
    const ApplyReport& applied() const { return last_; }

private:
    void identified(const IdentifyResult& id) {
        const DeviceIdentity device{id.mcuVersion, id.userProgramVersion, id.station};
        pages_ = PageSet::of(device);
        if (const QStringList why = profileMismatch(profile_, device, true); !why.isEmpty())
            return fail(why.join(QStringLiteral("; ")));
        progress(Tr::tr("%1，站点号 %2：正在读取").arg(id.mcuVersion).arg(id.station));
        ApplyOptions options;
        options.dryRun = cmd_.dryRun;
        options.verify = !cmd_.noVerify;
        options.checkModel = true;
        options.progress = [this](const ApplyStep& step) { stepped(step); };
        options.openLine = link_.settings();
        options.follow = followOn(*engine_, link_, this,
                                  [this](const QString& why) { followFailure_ = why; });
        applyProfile(*engine_, notifier_, device, profile_, options, [this](const ApplyReport& report) {
            writing_ = false;
            last_ = report;
            if (report.after) // the station the unit has now
                r.station = atoi32(report.after->cloud.station);
            r.backup = report.backupPath;
            const bool written = !cmd_.dryRun && report.written == report.ranges.size();
            switch (report.result) {
            case ApplyReport::Result::Done:
                r.fieldsChanged = written ? int(report.changes.size()) : 0;
                return succeed();
            case ApplyReport::Result::NotVerified: {
                r.fieldsChanged = int(report.changes.size());
                QStringList fields;
                for (const FieldCheck& c : report.checks)
                    if (!c.held)
                        fields << c.path;
                return fail(Tr::tr("未校验通过：%1").arg(fields.join(u' ')));
            }
            case ApplyReport::Result::Refused:
            case ApplyReport::Result::BackupFailed:
                return fail(report.refused.join(QStringLiteral("; ")));
            case ApplyReport::Result::NoAnswer:
                if (stopPending_)
                    return stop();
                if (!report.moves.empty() && !report.followedTo && !followFailure_.isEmpty())
                    return failPartWay(
                        Tr::tr("改变串口设置后：%1").arg(followFailure_));
                return failPartWay(notifier_.last.isEmpty() ? Tr::tr("无应答")
                                                            : notifier_.last);
            }
        });
    }

    void stepped(const ApplyStep& step) {
        last_ = step.report;
        switch (step.kind) {
        case ApplyStep::Kind::Planned:
            progress(Tr::tr("要修改 %1 项，要写入 %2 段")
                         .arg(step.report.changes.size())
                         .arg(step.report.ranges.size()));
            if (const auto station = broadcastStationWritten(step.report))
                progress(broadcastWarning(*station));
            for (const QString& w : lineMoveWarnings(r.port, step.report))
                progress(w);
            return;
        case ApplyStep::Kind::Following:
            progress(Tr::tr("正在连接设备：先用 %1，再用 %2")
                         .arg(step.report.moves.front().from.text(),
                              step.report.moves.front().to.text()));
            return;
        case ApplyStep::Kind::Followed:
            if (step.report.followedTo) {
                r.line = step.report.followedTo->text();
                progress(Tr::tr("设备现在以 %1 应答").arg(r.line));
            }
            return;
        case ApplyStep::Kind::BackedUp:
            r.backup = step.report.backupPath;
            progress(Tr::tr("备份：%1").arg(step.report.backupPath));
            return;
        case ApplyStep::Kind::Sending:
            writing_ = true;
            return;
        case ApplyStep::Kind::Wrote:
            progress(Tr::tr("已写入 %1")
                         .arg(rangeText(step.report.ranges[step.range])));
            writing_ = false;
            // Inside the engine's reply handling: stopped right after it, before the next
            // write is due.
            if (stopPending_)
                QTimer::singleShot(0, this, [this] { stop(); });
            return;
        case ApplyStep::Kind::Verifying:
            progress(Tr::tr("正在校验"));
            return;
        }
    }

    void stop() {
        if (ended_)
            return;
        if (engine_)
            engine_->abort();
        failPartWay(Tr::tr("已中断"));
    }

    // A failure after the plan: what was written and what was not, with the fields written
    // counted in fields_changed.
    void failPartWay(const QString& what) {
        const size_t done = last_.written;
        QString why = what;
        if (!last_.ranges.empty() && !cmd_.dryRun) {
            why += Tr::tr("；已写入：%1")
                       .arg(done ? rangesText(last_.ranges, 0, done) : Tr::tr("无", "an empty list"));
            if (done < last_.ranges.size())
                why += Tr::tr("；未写入：%1")
                           .arg(rangesText(last_.ranges, done, last_.ranges.size()));
            r.fieldsChanged = int(changesWritten(last_, profile_, pages_).size());
        } else {
            why += Tr::tr("；未写入任何内容");
        }
        fail(why);
    }

    void succeed() {
        r.ok = true;
        end(Tr::tr("完成，修改了 %1 项").arg(r.fieldsChanged));
    }
    void fail(const QString& why) {
        if (ended_)
            return;
        r.error = why;
        end(Tr::tr("失败：%1").arg(why));
    }
    void end(const QString& what) {
        if (std::exchange(ended_, true))
            return;
        r.seconds = clock_.elapsed() / 1000.0;
        progress(Tr::tr("%1（%2 秒）").arg(what).arg(r.seconds, 0, 'f', 1));
        if (engine_)
            engine_->abort();
        identification_.reset();
        link_.close();
        // The last unit's report may end the program: not from inside the engine's handling.
        QTimer::singleShot(0, this, [this] { done_(); });
    }
    void progress(const QString& what) {
        printLine(stderr, QStringLiteral("[%1] %2").arg(r.port, what));
    }

    const Command& cmd_;
    Profile profile_;
    std::function<void()> done_;
    PortLink link_;
    QtScheduler scheduler_;
    UnitNotifier notifier_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<QObject> identification_;
    QElapsedTimer clock_;
    ApplyReport last_; // as far as the apply has come
    PageSet pages_ = PageSet::every();
    QString followFailure_; // why the device was not reached after a write moved the line
    QMetaObject::Connection refused_; // the first open's failure
    bool writing_ = false;
    bool stopPending_ = false;
    bool ended_ = false;
};

void refuse(Session& s, const QString& why) {
    s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(why));
    s.finish(BadArgs);
}

std::optional<QByteArray> readOrRefuse(Session& s, const QString& path) {
    const InputFile f = readInputFile(path);
    if (!f.error.isEmpty()) {
        refuse(s, Tr::tr("无法读取 %1：%2").arg(path, systemErrorText(f.error)));
        return std::nullopt;
    }
    return f.bytes;
}

const QStringList kReportColumns = {"port",  "station",        "mcu",     "result",
                                    "error", "fields_changed", "seconds", "backup"};

// The report file, opened and its header written before any port opens.
class ReportFile {
public:
    explicit ReportFile(const QString& path) : path_(path) {}
    QString open() {
        if (QString why; !openOutputFile(file_, path_, &why))
            return systemErrorText(why);
        return write({csvLine(kReportColumns)});
    }
    QString write(const QStringList& lines) {
        const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
        if (file_.write(bytes) != bytes.size() || !file_.flush())
            return systemErrorText(file_.errorString());
        return {};
    }
    QString close() {
        file_.close();
        return file_.error() == QFileDevice::NoError ? QString() : systemErrorText(file_.errorString());
    }
    QString path() const { return path_; }

private:
    QString path_;
    QFile file_;
};

void report(Session& s, const std::vector<std::unique_ptr<Unit>>& units, ReportFile* file) {
    QStringList lines;
    OrderedJson list = OrderedJson::array();
    QStringList csvOut;
    int failed = 0;
    for (const auto& u : units) {
        const UnitResult& r = u->r;
        failed += !r.ok;
        const QString station = r.station ? QString::number(*r.station) : QString();
        const QString seconds = QString::number(r.seconds, 'f', 1);
        const QString result = r.ok ? QStringLiteral("succeeded") : QStringLiteral("failed");
        csvOut << csvLine({r.port, station, r.mcu, result, r.error,
                           QString::number(r.fieldsChanged), seconds, r.backup});
        lines << Tr::tr("%1：%2%3（站点号 %4，%5，修改了 %6 项，%7 秒）")
                     .arg(r.port, r.ok ? Tr::tr("成功") : Tr::tr("失败"), r.ok ? QString() : Tr::tr("：%1").arg(r.error),
                          station.isEmpty() ? "-" : station, r.mcu.isEmpty() ? "-" : r.mcu)
                     .arg(r.fieldsChanged)
                     .arg(seconds);
        if (!r.line.isEmpty())
            lines.back() += Tr::tr("，现在以 %1 应答").arg(r.line);
        list.append(
            {{"port", r.port},
             {"ok", r.ok},
             {"result", result},
             {"error", r.ok ? QJsonValue(QJsonValue::Null) : QJsonValue(r.error)},
             {"station", r.station ? QJsonValue(*r.station) : QJsonValue(QJsonValue::Null)},
             {"mcu", r.mcu},
             {"fields_changed", r.fieldsChanged},
             {"seconds", r.seconds},
             {"backup", r.backup.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backup)},
             {"written", rangesJson(u->applied().ranges, 0, u->applied().written)},
             {"not_written", rangesJson(u->applied().ranges, u->applied().written,
                                        u->applied().ranges.size())},
             {"line", r.line.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.line)}});
    }
    QString reportError;
    if (file) {
        reportError = file->write(csvOut);
        if (const QString closed = file->close(); reportError.isEmpty())
            reportError = closed;
    }
    lines << Tr::tr("%2 台设备中 %1 台配置完成")
                 .arg(units.size() - failed)
                 .arg(units.size());
    const OrderedJson data{{"units", list}, {"failed", failed}};
    int code = failed ? Differs : Done;
    if (s.interrupted() || !reportError.isEmpty()) {
        // The summary stays on stderr; the one document says why the run failed.
        for (const QString& line : lines)
            s.output().note(line);
        code = s.interrupted() ? int(Interrupted) : int(OutputFailed);
        QStringList why;
        if (s.interrupted())
            why << s.interruptText();
        if (!reportError.isEmpty())
            why << Tr::tr("velqo-cli: 无法写入 %1：%2").arg(file->path(), reportError);
        s.output().failure(code, why.join(u'\n'), data);
    } else {
        s.output().result(lines, data);
    }
    s.finish(code);
}

} // namespace

void runProvision(Session& s) {
    const Command& cmd = s.command();
    const auto templateJson = readOrRefuse(s, cmd.file);
    if (!templateJson)
        return;
    const auto csv = readOrRefuse(s, cmd.units);
    if (!csv)
        return;
    // The template on its own first: its faults are its own, not a unit's.
    const auto base = readProfile(*templateJson);
    if (auto* errors = std::get_if<QStringList>(&base))
        return refuse(s,
                      QStringLiteral("%1: %2").arg(cmd.file, errors->join(QStringLiteral("\n  "))));
    auto rows = parseUnits(*csv);
    if (auto* why = std::get_if<QString>(&rows))
        return refuse(s, QStringLiteral("%1: %2").arg(cmd.units, *why));

    // One port under two spellings (./s1.tty and its absolute path, a link and the /dev/pts/N
    // behind it) would be opened twice: one unit then finds it busy, and which row lands is a
    // race. Ports are told apart by the device they lead to, a server's by its host and port
    // (tcp:// and rfc2217:// to one server are one port).
    {
        const auto& list = std::get<std::vector<UnitRow>>(rows);
        QStringList why;
        std::vector<QString> keys;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto spec = parsePortSpec(list[i].port);
            keys.push_back(spec && spec->network()
                               ? QStringLiteral("%1:%2").arg(spec->host.toLower()).arg(spec->port)
                               : identifyFile(portLocation(list[i].port)).key);
            for (size_t j = 0; j < i; ++j)
                if (keys[j] == keys[i]) {
                    why << Tr::tr("第%1行：串口 %2 就是第%3行的串口（%4）")
                               .arg(list[i].line)
                               .arg(quoted(list[i].port))
                               .arg(list[j].line)
                               .arg(quoted(list[j].port));
                    break;
                }
        }
        if (!why.isEmpty())
            return refuse(
                s, QStringLiteral("%1: %2").arg(cmd.units, why.join(QStringLiteral("\n  "))));
    }
    // Every unit's profile is checked before any port is opened.
    auto units = std::make_shared<std::vector<std::unique_ptr<Unit>>>();
    auto oneDone = std::make_shared<std::function<void()>>();
    for (const UnitRow& row : std::get<std::vector<UnitRow>>(rows)) {
        auto unit = withValues(std::get<Profile>(base), row.values);
        if (auto* errors = std::get_if<QStringList>(&unit))
            return refuse(s, Tr::tr("%1 第%2行（设备 %3）：%4")
                                 .arg(cmd.units)
                                 .arg(row.line)
                                 .arg(row.port, errors->join(QStringLiteral("\n  "))));
        units->push_back(
            std::make_unique<Unit>(cmd, row, std::get<Profile>(unit), [oneDone] { (*oneDone)(); }));
    }
    // So is the report's path: a missing folder or a full disk is found before any write.
    std::shared_ptr<ReportFile> file;
    if (!cmd.report.isEmpty()) {
        file = std::make_shared<ReportFile>(cmd.report);
        if (const QString error = file->open(); !error.isEmpty())
            return refuse(s, Tr::tr("无法写入 %1：%2").arg(cmd.report, error));
    }
    auto remaining = std::make_shared<int>(int(units->size()));
    *oneDone = [&s, units, remaining, file] {
        if (--*remaining == 0)
            report(s, *units, file.get());
    };
    s.onInterrupt([units] {
        for (auto& u : *units)
            u->interrupt();
    });
    for (auto& u : *units)
        u->start();
}

} // namespace velqo::cli
