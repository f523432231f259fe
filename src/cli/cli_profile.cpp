// dump, diff, apply and provision: profiles of the pages' records, on the same codecs and
// engine as the window.

#include "commands.h"
#include "exit_codes.h"
#include "profile_job.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace velqo::cli {

namespace {

QJsonValue orNull(const QJsonValue& v) { return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v; }


// Reads and checks the command's profile; a refusal ends the run with exit 2 before anything
// is opened.
std::optional<Profile> loadProfile(Session& s) {
    QFile f(s.command().file);
    if (!f.open(QIODevice::ReadOnly)) {
        s.output().failure(BadArgs, QStringLiteral("velqo-cli: cannot read %1: %2")
                                        .arg(s.command().file, f.errorString()));
        s.finish(BadArgs);
        return std::nullopt;
    }
    auto read = readProfile(f.readAll());
    if (auto* errors = std::get_if<QStringList>(&read)) {
        s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1: %2")
                                        .arg(s.command().file, errors->join(QStringLiteral("\n  "))));
        s.finish(BadArgs);
        return std::nullopt;
    }
    return std::get<Profile>(read);
}

DeviceIdentity identityOf(const IdentifyResult& r) {
    return {r.mcuVersion, r.userProgramVersion, r.station};
}

// Opens the port, identifies the device and reads every block.
void withDevice(Session& s, std::function<void(const DeviceIdentity&, const DeviceSnapshot&)> then) {
    if (!s.open())
        return;
    identifyDevice(s, [&s, then = std::move(then)](const IdentifyResult& r) {
        const DeviceIdentity id = identityOf(r);
        readDevice(s.engine(), hasLanPort(id), [&s, id, then](std::optional<DeviceSnapshot> snap) {
            if (!snap) {
                s.output().failure(NoAnswer);
                s.finish(NoAnswer);
                return;
            }
            then(id, *snap);
        });
    });
}

QJsonArray differenceJson(const std::vector<FieldDifference>& d) {
    QJsonArray out;
    for (const FieldDifference& f : d)
        out.append(QJsonObject{{"path", f.path}, {"device", orNull(f.device)}, {"file", orNull(f.file)}});
    return out;
}

QStringList differenceLines(const std::vector<FieldDifference>& d) {
    QStringList out;
    for (const FieldDifference& f : d)
        out << QStringLiteral("%1: device %2, file %3").arg(f.path, jsonText(f.device), jsonText(f.file));
    return out;
}

QString rangeText(const WriteRange& w) {
    return QStringLiteral("%1 area %2 offset 0x%3, %4 bytes")
        .arg(QLatin1String(w.page))
        .arg(int(w.area))
        .arg(w.offset, 4, 16, QLatin1Char('0'))
        .arg(w.bytes.size());
}

QStringList applyLines(const ApplyReport& r, bool dryRun) {
    QStringList lines;
    if (!r.backupPath.isEmpty())
        lines << QStringLiteral("backup: %1").arg(r.backupPath);
    for (const FieldDifference& f : r.changes)
        lines << QStringLiteral("change %1: %2 -> %3").arg(f.path, jsonText(f.device), jsonText(f.file));
    for (const WriteRange& w : r.ranges)
        lines << QStringLiteral("%1 %2").arg(dryRun ? QStringLiteral("would write") : QStringLiteral("wrote"), rangeText(w));
    if (r.ranges.empty())
        lines << QStringLiteral("nothing to write: the device holds the profile");
    for (const FieldCheck& c : r.checks)
        if (!c.held)
            lines << QStringLiteral("NOT verified %1: device %2, file %3").arg(c.path, jsonText(c.device), jsonText(c.file));
    if (!r.checks.empty())
        lines << QStringLiteral("verified %1 of %2 fields")
                     .arg(std::count_if(r.checks.begin(), r.checks.end(), [](const FieldCheck& c) { return c.held; }))
                     .arg(r.checks.size());
    return lines;
}

QJsonObject applyData(const ApplyReport& r, bool dryRun) {
    QJsonArray ranges;
    for (const WriteRange& w : r.ranges)
        ranges.append(QJsonObject{{"page", QLatin1String(w.page)}, {"area", int(w.area)},
                                  {"offset", w.offset}, {"length", int(w.bytes.size())}});
    QJsonArray checks;
    for (const FieldCheck& c : r.checks)
        checks.append(QJsonObject{{"path", c.path}, {"held", c.held}, {"device", orNull(c.device)},
                                  {"file", orNull(c.file)}});
    return {{"dry_run", dryRun},
            {"backup", r.backupPath.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backupPath)},
            {"changes", differenceJson(r.changes)},
            {"written", ranges},
            {"verified", r.result == ApplyReport::Result::Done && !r.checks.empty()},
            {"checks", checks}};
}

} // namespace

void runDump(Session& s) {
    withDevice(s, [&s](const DeviceIdentity& id, const DeviceSnapshot& snap) {
        const QByteArray json =
            profileJson(snap, sourceOf(id, snap, QDateTime::currentDateTime()), hasLanPort(id));
        if (s.command().json) {
            // The document is the profile itself, ready for apply and diff.
            std::fputs(json.constData(), stdout);
            std::fflush(stdout);
        } else {
            QStringList lines;
            for (const ProfileField& f : profileFields()) {
                if (f.page() == u"lan" && !hasLanPort(id))
                    continue;
                lines << QStringLiteral("%1: %2").arg(f.path, jsonText(f.get(snap)));
            }
            s.output().result(lines, {});
        }
        s.finish(Done);
    });
}

void runDiff(Session& s) {
    const auto profile = loadProfile(s);
    if (!profile)
        return;
    withDevice(s, [&s, p = *profile](const DeviceIdentity& id, const DeviceSnapshot& snap) {
        if (const QStringList why = profileMismatch(p, id, false); !why.isEmpty()) {
            s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(why.join("\n  ")));
            s.finish(BadArgs);
            return;
        }
        const auto d = differences(snap, p);
        s.output().result(differenceLines(d), {{"equal", d.empty()}, {"differences", differenceJson(d)}});
        s.finish(d.empty() ? Done : Differs);
    });
}

void runApply(Session& s) {
    const auto profile = loadProfile(s);
    if (!profile || !s.open())
        return;
    identifyDevice(s, [&s, p = *profile](const IdentifyResult& r) {
        ApplyOptions options;
        options.dryRun = s.command().dryRun;
        options.verify = !s.command().noVerify;
        applyProfile(s.engine(), identityOf(r), p, options, [&s](const ApplyReport& report) {
            const bool dry = s.command().dryRun;
            switch (report.result) {
            case ApplyReport::Result::Done:
            case ApplyReport::Result::NotVerified:
                s.output().result(applyLines(report, dry), applyData(report, dry));
                s.finish(report.result == ApplyReport::Result::Done ? Done : Differs);
                return;
            case ApplyReport::Result::Refused:
            case ApplyReport::Result::BackupFailed:
                s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(report.refused.join("\n  ")));
                s.finish(BadArgs);
                return;
            case ApplyReport::Result::NoAnswer:
                s.output().failure(NoAnswer);
                s.finish(NoAnswer);
                return;
            }
        });
    });
}

} // namespace velqo::cli
