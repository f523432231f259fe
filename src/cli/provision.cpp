// provision: one template, many units, each on its own port and engine, all at once.

#include "commands.h"
#include "exit_codes.h"
#include "profile_job.h"
#include "text.h"
#include "units_csv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>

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
    QString result; // "ok", or why not
    int fieldsChanged = 0;
    double seconds = 0;
    QString backup;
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
        progress(QStringLiteral("identifying"));
        if (!link_.open(r.port, cmd_.line))
            return fail(QStringLiteral("cannot open: %1").arg(link_.errorString()));
        engine_ = std::make_unique<Engine>(link_, scheduler_, notifier_);
        engine_->setTiming(cmd_.fixedTiming ? Timing::Fixed : Timing::Fast);
        connect(&link_, &SerialLink::failed, this, [this](const QString& reason) {
            engine_->abort();
            fail(QStringLiteral("port failed: %1").arg(reason));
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

    UnitResult r;

private:
    void identified(const IdentifyResult& id) {
        const DeviceIdentity device{id.mcuVersion, id.userProgramVersion, id.station};
        if (const QStringList why = profileMismatch(profile_, device, true); !why.isEmpty())
            return fail(why.join(QStringLiteral("; ")));
        progress(QStringLiteral("%1, station %2: reading, writing, verifying").arg(id.mcuVersion).arg(id.station));
        ApplyOptions options;
        options.dryRun = cmd_.dryRun;
        options.verify = !cmd_.noVerify;
        options.checkModel = true;
        applyProfile(*engine_, device, profile_, options, [this](const ApplyReport& report) {
            r.fieldsChanged = int(report.changes.size());
            if (report.after) // the station the unit has now
                r.station = atoi32(report.after->cloud.station);
            r.backup = report.backupPath;
            switch (report.result) {
            case ApplyReport::Result::Done:
                return succeed();
            case ApplyReport::Result::NotVerified: {
                QStringList fields;
                for (const FieldCheck& c : report.checks)
                    if (!c.held)
                        fields << c.path;
                return fail(QStringLiteral("not verified: %1").arg(fields.join(u' ')));
            }
            case ApplyReport::Result::Refused:
            case ApplyReport::Result::BackupFailed:
                return fail(report.refused.join(QStringLiteral("; ")));
            case ApplyReport::Result::NoAnswer:
                return fail(notifier_.last.isEmpty() ? QStringLiteral("no answer") : notifier_.last);
            }
        });
    }

    void succeed() {
        r.ok = true;
        r.result = QStringLiteral("ok");
        end(QStringLiteral("done, %1 fields changed").arg(r.fieldsChanged));
    }
    void fail(const QString& why) {
        if (ended_)
            return;
        r.result = why;
        end(QStringLiteral("FAILED: %1").arg(why));
    }
    void end(const QString& what) {
        if (std::exchange(ended_, true))
            return;
        r.seconds = clock_.elapsed() / 1000.0;
        progress(QStringLiteral("%1 (%2 s)").arg(what).arg(r.seconds, 0, 'f', 1));
        if (engine_)
            engine_->abort();
        identification_.reset();
        link_.close();
        done_();
    }
    void progress(const QString& what) {
        printLine(stderr, QStringLiteral("[%1] %2").arg(r.port, what));
    }

    const Command& cmd_;
    Profile profile_;
    std::function<void()> done_;
    SerialLink link_;
    QtScheduler scheduler_;
    UnitNotifier notifier_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<QObject> identification_;
    QElapsedTimer clock_;
    bool ended_ = false;
};

QByteArray readFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return f.readAll();
}

void refuse(Session& s, const QString& why) {
    s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(why));
    s.finish(BadArgs);
}

void report(Session& s, const std::vector<std::unique_ptr<Unit>>& units) {
    QStringList lines;
    QJsonArray list;
    QStringList csvOut{csvLine({"port", "station", "mcu", "result", "fields_changed", "seconds"})};
    int failed = 0;
    for (const auto& u : units) {
        const UnitResult& r = u->r;
        failed += !r.ok;
        const QString station = r.station ? QString::number(*r.station) : QString();
        const QString seconds = QString::number(r.seconds, 'f', 1);
        csvOut << csvLine({r.port, station, r.mcu, r.result, QString::number(r.fieldsChanged), seconds});
        lines << QStringLiteral("%1: %2 (station %3, %4, %5 fields changed, %6 s)")
                     .arg(r.port, r.result, station.isEmpty() ? "-" : station,
                          r.mcu.isEmpty() ? "-" : r.mcu)
                     .arg(r.fieldsChanged)
                     .arg(seconds);
        QJsonObject o{{"port", r.port}, {"ok", r.ok}, {"result", r.result}, {"mcu", r.mcu},
                      {"fields_changed", r.fieldsChanged}, {"seconds", r.seconds},
                      {"backup", r.backup}};
        o.insert("station", r.station ? QJsonValue(*r.station) : QJsonValue(QJsonValue::Null));
        list.append(o);
    }
    if (!s.command().report.isEmpty()) {
        QFile f(s.command().report);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write((csvOut.join(u'\n') + u'\n').toUtf8()) < 0)
            s.output().note(QStringLiteral("velqo-cli: cannot write %1: %2")
                                .arg(s.command().report, f.errorString()));
    }
    lines << QStringLiteral("%1 of %2 units provisioned").arg(units.size() - failed).arg(units.size());
    s.output().result(lines, {{"units", list}, {"failed", failed}});
    s.finish(failed ? Differs : Done);
}

} // namespace

void runProvision(Session& s) {
    const Command& cmd = s.command();
    QString error;
    const QByteArray templateJson = readFile(cmd.file, &error);
    if (!error.isEmpty())
        return refuse(s, error);
    const QByteArray csv = readFile(cmd.units, &error);
    if (!error.isEmpty())
        return refuse(s, error);
    auto rows = parseUnits(csv);
    if (auto* why = std::get_if<QString>(&rows))
        return refuse(s, QStringLiteral("%1: %2").arg(cmd.units, *why));

    // Every unit's profile is checked before any port is opened.
    auto units = std::make_shared<std::vector<std::unique_ptr<Unit>>>();
    auto oneDone = std::make_shared<std::function<void()>>();
    for (const UnitRow& row : std::get<std::vector<UnitRow>>(rows)) {
        auto read = readProfile(templateJson, row.values);
        if (auto* errors = std::get_if<QStringList>(&read))
            return refuse(s, QStringLiteral("%1 (unit %2): %3")
                                 .arg(cmd.units, row.port, errors->join(QStringLiteral("\n  "))));
        units->push_back(
            std::make_unique<Unit>(cmd, row, std::get<Profile>(read), [oneDone] { (*oneDone)(); }));
    }
    auto remaining = std::make_shared<int>(int(units->size()));
    *oneDone = [&s, units, remaining] {
        if (--*remaining == 0)
            report(s, *units);
    };
    for (auto& u : *units)
        u->start();
}

} // namespace velqo::cli
