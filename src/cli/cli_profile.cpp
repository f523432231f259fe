// dump, diff, apply and provision: profiles of the pages' records, on the same codecs and
// engine as the window.

#include "commands.h"
#include "translation.h"
#include "tr.h"
#include "exit_codes.h"
#include "input_file.h"
#include "line_follow.h"
#include "port_link.h"
#include "outcome_texts.h"
#include "profile_job.h"
#include "settings_file.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace velqo::cli {

namespace {

// Reads and checks the command's profile; a refusal ends the run with exit 2 before anything
// is opened.
std::optional<Profile> loadProfile(Session& s) {
    // Both refusals below finish the session themselves and return nullopt, so a caller that gets
    // nullopt only has to return. runDiff and runApply call this before the port is opened, so a
    // bad file never touches the device.
    const InputFile f = readInputFile(s.command().file);
    if (!f.error.isEmpty()) {
        s.output().failure(
            BadArgs,
            Tr::tr("velqo-cli: 无法读取 %1：%2").arg(s.command().file, systemErrorText(f.error)));
        s.finish(BadArgs);
        return std::nullopt;
    }
    auto read = readProfile(f.bytes);
    // The result holds either the list of errors or the profile. The whole list goes into one
    // failure, each error after the first on its own line indented by two spaces, so the user can
    // mend the file in one go.
    if (auto* errors = std::get_if<QStringList>(&read)) {
        s.output().failure(BadArgs,
                           QStringLiteral("velqo-cli: %1: %2")
                               .arg(s.command().file, errors->join(QStringLiteral("\n  "))));
        s.finish(BadArgs);
        return std::nullopt;
    }
    return std::get<Profile>(read);
}

// Keeps just the three values that choose the pages and match a profile to a device. The order
// follows the members of DeviceIdentity, since this is aggregate-style initialisation: swapping
// two would still compile if their types agree.
DeviceIdentity identityOf(const IdentifyResult& r) {
    return {r.mcuVersion, r.userProgramVersion, r.station};
}

// Opens the port, identifies the device and reads every block.
void withDevice(Session& s,
                std::function<void(const DeviceIdentity&, const DeviceSnapshot&)> then) {
    // The session, the engine and the output are used from callbacks that run later, so s is held
    // by reference and must outlive the run, while then is copied into each callback.
    s.open([&s, then = std::move(then)] {
    identifyDevice(s, [&s, then](const IdentifyResult& r) {
        const DeviceIdentity id = identityOf(r);
        // The page set comes from the identity, so identification has to come first: it decides
        // which blocks are read at all.
        readDevice(s.engine(), s.output(), PageSet::of(id),
                   [&s, id, then](std::optional<DeviceSnapshot> snap) {
                       // Without a snapshot the run ends here with NoAnswer and then is not
                       // called, so runDump and runDiff never see a partial read.
                       if (!snap) {
                           s.output().failure(NoAnswer);
                           s.finish(NoAnswer);
                           return;
                       }
                       then(id, *snap);
                   });
    });
    });
}

// Keeps the order of the differences. An empty list gives an empty array, not null, so a reader of
// the JSON can loop over it without a check.
OrderedJson differenceJson(const std::vector<FieldDifference>& d) {
    OrderedJson out = OrderedJson::array();
    for (const FieldDifference& f : d)
        out.append({{"path", f.path}, {"device", f.device}, {"file", f.file}});
    return out;
}

QStringList differenceLines(const std::vector<FieldDifference>& d) {
    QStringList out;
    // The three texts go into one arg call, which replaces all places in a single pass. Chained
    // calls would search the inserted text again, and a device value containing "%3" would be
    // filled in as if it were a place.
    for (const FieldDifference& f : d)
        out << Tr::tr("%1：设备 %2，文件 %3")
                   .arg(f.path, jsonText(f.device), jsonText(f.file));
    return out;
}

// The lines of the end of an apply; the steps before were printed as they happened.
QStringList applyLines(const ApplyReport& r, bool dryRun) {
    QStringList lines;
    if (dryRun)
        for (const WriteRange& w : r.ranges)
            lines << Tr::tr("将写入 %1").arg(rangeText(w));
    // Tested on the ranges, not on dryRun, so a dry run with nothing to do prints this line too.
    if (r.ranges.empty())
        lines << Tr::tr("无需写入：设备已保存该配置");
    for (const FieldCheck& c : r.checks)
        if (!c.held)
            lines << Tr::tr("未校验通过 %1：设备 %2，文件 %3")
                         .arg(c.path, jsonText(c.device), jsonText(c.file));
    // Where the device is now, as --line takes it, after a write that moved the line.
    if (r.followedTo)
        lines << Tr::tr("串口设置：%1").arg(r.followedTo->text());
    // Left out when nothing was read back, as an empty count would look like a result. With 5
    // checks of which 4 held, one line above names the field that did not, and this one says 4 of
    // 5.
    if (!r.checks.empty())
        lines << Tr::tr("已校验 %2 项中的 %1 项")
                     .arg(std::count_if(r.checks.begin(), r.checks.end(),
                                        [](const FieldCheck& c) { return c.held; }))
                     .arg(r.checks.size());
    return lines;
}

OrderedJson applyData(const ApplyReport& r, bool dryRun) {
    OrderedJson checks = OrderedJson::array();
    for (const FieldCheck& c : r.checks)
        checks.append({{"path", c.path}, {"held", c.held}, {"device", c.device}, {"file", c.file}});
    // A dry run passes 0 as the end of the range, so "written" is an empty array even though
    // ranges were planned. "verified" needs at least one check besides Done: a run that ended well
    // without reading back reports false, not true.
    return {{"dry_run", dryRun},
            {"backup",
             r.backupPath.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backupPath)},
            {"changes", differenceJson(r.changes)},
            {"written", rangesJson(r.ranges, 0, dryRun ? 0 : r.written)},
            {"verified", r.result == ApplyReport::Result::Done && !r.checks.empty()},
            {"line", r.followedTo ? QJsonValue(r.followedTo->text()) : QJsonValue(QJsonValue::Null)},
            {"checks", checks}};
}

} // namespace

// The offset is padded with zeros to four hex digits, so offset 26 shows as 0x001a. The same text
// is used for planned, written and unwritten ranges, which lets a user match the lines.
QString rangeText(const WriteRange& w) {
    return Tr::tr("%1（区%2，偏移0x%3，%4 字节）")
        .arg(QLatin1String(w.page))
        .arg(int(w.area))
        .arg(w.offset, 4, 16, QLatin1Char('0'))
        .arg(w.bytes.size());
}

QString rangesText(const std::vector<WriteRange>& ranges, size_t from, size_t to) {
    // Takes the half-open part from..to, with to cut to the size: of 3 ranges, from 1 and to 9
    // give the ranges 1 and 2. A from past the end gives an empty text.
    QStringList out;
    for (size_t i = from; i < to && i < ranges.size(); ++i)
        out << rangeText(ranges[i]);
    return out.join(QStringLiteral(", "));
}

OrderedJson rangesJson(const std::vector<WriteRange>& ranges, size_t from, size_t to) {
    OrderedJson out = OrderedJson::array();
    // Same half-open bounds as rangesText. endApply relies on this to split one list at r.written
    // without repeating or losing a range.
    for (size_t i = from; i < to && i < ranges.size(); ++i) {
        const WriteRange& w = ranges[i];
        out.append({{"page", QLatin1String(w.page)},
                    {"area", int(w.area)},
                    {"offset", int(w.offset)},
                    {"length", int(w.bytes.size())}});
    }
    return out;
}

QStringList lineMoveWarnings(const QString& port, const ApplyReport& report) {
    // One line per move, and an empty list when the write moves no line, so the caller needs no
    // test of its own.
    QStringList out;
    for (const LineMove& m : report.moves)
        out << Tr::tr("警告：%2 以 %3 连接的设备串口%1将改为 %4：最后写入，然后 velqo-cli 跟随设备到 %4")
                   .arg(m.port)
                   .arg(port, m.from.text(), m.to.text());
    return out;
}

std::function<void(const std::vector<LineMove>&, std::function<void(std::optional<LineSettings>)>)>
followOn(Engine& engine, DeviceLink& link, QObject* owner, std::function<void(const QString&)> say) {
    // The returned function keeps references to the engine and the link, so both must outlive it.
    // It reports through done: the line the device was found on, or nullopt, with the reason
    // passed to say beforehand in the cases handled in the finished handler.
    return [&engine, &link, owner, say](const std::vector<LineMove>& moves,
                                        std::function<void(std::optional<LineSettings>)> done) {
        // front() needs a non-empty list: the function may be called only when the write moves a
        // line. The first move's from is taken as the line the port is open on now.
        const LineSettings open = moves.front().from;
        const std::vector<LineSettings> lines = linesToFollow(open, moves);
        // Read when a follow begins, not when followOn is called, so it is the value saved at that
        // moment.
        const QString codes =
            ProfileFile::load(settingsFilePath()).value(kMcuSection, kMcuVersionKey);
        // The follower does not touch the link itself. It gets two ways to change the line:
        // setLine on the open port, and a reopen that answers later through its own callback.
        auto* follower = new LineFollower(
            engine, lines, [&link](const LineSettings& l) { return link.setLine(l); },
            [&link, owner](const LineSettings& l, std::function<void(const QString&)> done) {
                // The object is the context of both connections, so deleting it drops both.
                // Otherwise the handlers of an earlier open would still fire on the next one and
                // call a done that is already used.
                auto* once = new QObject(owner); // the two answers of this open only
                QObject::connect(&link, &DeviceLink::opened, once, [once, done] {
                    once->deleteLater();
                    done({});
                });
                // An empty text passed to done means the port opened. A failure that comes without
                // a reason is therefore given one, or it would be taken for success.
                QObject::connect(&link, &DeviceLink::openFailed, once,
                                 [once, done](const QString& why) {
                                     once->deleteLater();
                                     done(why.isEmpty() ? Tr::tr("未打开") : why);
                                 });
                // Called after both connections are made, so an answer emitted from inside open is
                // not missed.
                link.open(l.text());
            },
            codes, owner);
        QObject::connect(
            follower, &LineFollower::finished, owner,
            [follower, done, say, lines](const FollowResult& r) {
                // deleteLater and not delete, because this handler runs inside a signal of the
                // follower itself.
                follower->deleteLater();
                if (r.status == FollowResult::Status::Followed)
                    return done(r.line);
                // Names every line that was a candidate, for the message when none of them
                // answered.
                QStringList tried;
                for (const LineSettings& l : lines)
                    tried << l.text();
                switch (r.status) {
                case FollowResult::Status::NotFound:
                    say(Tr::tr("设备在 %1 上都没有应答（%2 轮）")
                            .arg(tried.join(QStringLiteral(", ")))
                            .arg(kFollowRounds));
                    break;
                case FollowResult::Status::ReopenFailed:
                    say(Tr::tr("无法以 %1 重新打开串口：%2")
                            .arg(r.line.text(), systemErrorText(r.error)));
                    break;
                default:
                    // The milliseconds are divided as integers, so the message shows whole
                    // seconds, rounded down.
                    say(Tr::tr("设备在 %1 上应答，但未在 %2 秒内完成识别")
                            .arg(r.line.text())
                            .arg(kFollowIdentifyMs / 1000));
                    break;
                }
                done(std::nullopt);
            });
        // On this path nothing is passed to say. In runApply followFailure then stays empty, and
        // the end of the run falls back to the message already shown.
        if (!follower->start()) {
            follower->deleteLater();
            done(std::nullopt);
        }
    };
}

QString broadcastWarning(const QString& station) {
    return Tr::tr("警告：站点号 %1 的 Modbus 地址为 0，即广播地址：调试功能和 velqo-cli 的 Modbus 命令无法访问该设备（设备接受此站点号）")
        .arg(station);
}

namespace {

// Where an apply is, for a signal: while a write is out (sent, not yet answered), the run
// stops once it is answered; else at once.
struct ApplyState {
    Profile profile;
    PageSet pages;
    ApplyReport report; // as far as it has come
    // Set at the Sending step, cleared at Wrote and again by the final report, so that a write
    // that got no answer does not leave it set.
    bool writing = false;
    // Set by a signal that arrives while writing is true, and acted on at the next Wrote step. If
    // the final report comes first, its test of interrupted() stops the run instead.
    bool stopPending = false;
};

} // namespace

void runDump(Session& s) {
    withDevice(s, [&s](const DeviceIdentity& id, const DeviceSnapshot& snap) {
        const QByteArray json =
            profileJson(snap, sourceOf(id, snap, QDateTime::currentDateTime()), PageSet::of(id));
        // With JSON output the profile bytes go out raw, not wrapped in a result object, since any
        // added key would change the document.
        if (s.command().json) {
            // The document is the profile itself, ready for apply and diff.
            s.output().raw(json);
        } else {
            QStringList lines;
            // Fields on pages this device does not have are skipped: their blocks are outside the
            // page set that was read, so the snapshot has no device value for them.
            for (const ProfileField& f : profileFields()) {
                if (!PageSet::of(id).has(f.page()))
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
        // Checked after identification, as it compares the profile with the device actually
        // connected. Every reason found goes into one message, and no differences are worked out.
        if (const QStringList why = profileMismatch(p, id, false); !why.isEmpty()) {
            s.output().failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(why.join("\n  ")));
            s.finish(BadArgs);
            return;
        }
        const auto d = differences(snap, p);
        s.output().result(differenceLines(d),
                          {{"equal", d.empty()}, {"differences", differenceJson(d)}});
        // Differences are a result and not a failure: they are printed as usual, and only the exit
        // code tells a script whether the two are equal.
        s.finish(d.empty() ? Done : Differs);
    });
}

namespace {

// Ends an apply that stopped part way (a signal, a give-up, a lost port): what was written,
// what was not, which fields that changed and where the backup is. headline, when given, is
// the first line; else the give-up's message (already shown) leads.
void endApply(Session& s, const ApplyState& st, int code, const QString& headline) {
    // A signal, a lost port and the final report can each lead here for the same run. The first
    // one ends it, and later ones must not print a second ending.
    if (s.finished())
        return;
    s.engine().abort();
    const ApplyReport& r = st.report;
    QStringList lines;
    if (!headline.isEmpty())
        lines << headline;
    // Ranges are written in list order, so r.written is also the index of the first one not
    // written: with 3 ranges and written 1, range 0 is listed as written, 1 and 2 as not.
    for (size_t i = 0; i < r.ranges.size(); ++i)
        lines << QStringLiteral("  %1 %2").arg(i < r.written ? Tr::tr("已写入：  ")
                                                             : Tr::tr("未写入：  "),
                                               rangeText(r.ranges[i]));
    if (r.ranges.empty())
        lines << Tr::tr("  未写入任何内容");
    // Worked out from the ranges written, the profile and the pages, because a range is bytes and
    // the user thinks in fields.
    const auto fields = changesWritten(r, st.profile, st.pages);
    OrderedJson fieldsJson = OrderedJson::array();
    QStringList paths;
    for (const FieldDifference& f : fields) {
        fieldsJson.append(f.path);
        paths << f.path;
    }
    if (!r.ranges.empty())
        lines << Tr::tr("  已写入的字段：%1")
                     .arg(paths.isEmpty() ? Tr::tr("无", "an empty list") : paths.join(u' '));
    if (!r.backupPath.isEmpty())
        lines << Tr::tr("  备份：%1（apply 此文件即可撤销）").arg(r.backupPath);
    const OrderedJson data{{"backup", r.backupPath.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                             : QJsonValue(r.backupPath)},
                           {"written", rangesJson(r.ranges, 0, r.written)},
                           {"not_written", rangesJson(r.ranges, r.written, r.ranges.size())},
                           {"fields_written", fieldsJson}};
    if (headline.isEmpty())
        s.output().failureAfter(code, lines.join(u'\n'), data);
    else
        s.output().failure(code, lines.join(u'\n'), data);
    s.finish(code);
}

void stopApply(Session& s, const ApplyState& st) {
    endApply(s, st, Interrupted, s.interruptText());
}

} // namespace

void runApply(Session& s) {
    const auto profile = loadProfile(s);
    if (!profile)
        return;
    s.open([&s, profile] {
    // Shared by the port, signal, progress and final callbacks, so it lives as long as the last of
    // them. Whichever ends the run sees the same, latest report.
    auto state = std::make_shared<ApplyState>();
    state->profile = *profile;
    // This and the signal handler are set before identification, so an early loss or stop is told
    // too. The report is still empty then, and endApply says that nothing was written.
    s.onPortFailure([&s, state](const QString&) {
        endApply(s, *state, PortFailed,
                 QStringLiteral("velqo-cli: %1")
                     .arg(portLostText(portLocation(s.command().port))));
    });
    s.onInterrupt([&s, state] {
        if (state->writing)
            state->stopPending = true; // stopped once the write out now is answered
        else
            stopApply(s, *state);
    });
    identifyDevice(s, [&s, state, p = *profile](const IdentifyResult& r) {
        state->pages = PageSet::of(identityOf(r));
        ApplyOptions options;
        options.dryRun = s.command().dryRun;
        options.verify = !s.command().noVerify;
        // The settings the port is open with now, against which a change of line in the profile
        // can be judged.
        options.openLine = s.link().settings();
        // The reason is kept instead of printed at once, because the final callback uses it as the
        // headline of the one failure message.
        auto followFailure = std::make_shared<QString>();
        options.follow = followOn(s.engine(), s.link(), &s.engine(),
                                  [followFailure](const QString& why) { *followFailure = why; });
        options.progress = [&s, state](const ApplyStep& step) {
            // Copied before the step is handled, so a signal or a lost port between two steps
            // finds what has been planned, backed up and written so far.
            state->report = step.report;
            Output& out = s.output();
            switch (step.kind) {
            // The warnings about the station and the line come out here, with the planned changes,
            // and so in a dry run as well if this step is reported.
            case ApplyStep::Kind::Planned:
                for (const FieldDifference& f : step.report.changes)
                    out.step(Tr::tr("修改 %1：%2 -> %3")
                                 .arg(f.path, jsonText(f.device), jsonText(f.file)));
                if (const auto station = broadcastStationWritten(step.report))
                    out.note(broadcastWarning(*station));
                for (const QString& w : lineMoveWarnings(s.link().location(), step.report))
                    out.note(w);
                return;
            case ApplyStep::Kind::Following:
                out.note(Tr::tr("正在连接设备：先用 %1，再用 %2")
                             .arg(step.report.moves.front().from.text(),
                                  step.report.moves.front().to.text()));
                return;
            case ApplyStep::Kind::Followed:
                // followedTo is empty when the device was not found, and then no step is printed
                // here; the final report tells that failure.
                if (step.report.followedTo)
                    out.step(Tr::tr("设备现在在 %2 上以 %1 应答")
                                 .arg(step.report.followedTo->text(), s.link().location()));
                return;
            case ApplyStep::Kind::BackedUp:
                out.step(Tr::tr("备份：%1").arg(step.report.backupPath));
                return;
            case ApplyStep::Kind::Sending:
                // From here until Wrote a signal only sets stopPending, so the run does not end
                // with the fate of a sent write unknown.
                state->writing = true;
                return;
            case ApplyStep::Kind::Wrote:
                out.step(Tr::tr("已写入 %1").arg(rangeText(step.report.ranges[step.range])));
                state->writing = false;
                // The engine is inside its reply handling: the stop comes right after it, before
                // the next write is due (100 ms after this reply).
                if (state->stopPending)
                    QTimer::singleShot(0, &s.engine(), [&s, state] { stopApply(s, *state); });
                return;
            case ApplyStep::Kind::Verifying:
                out.note(Tr::tr("正在读回校验"));
                return;
            }
        };
        applyProfile(s.engine(), s.output(), identityOf(r), p, options, [&s, state, followFailure](const ApplyReport& report) {
            state->writing = false;
            // The run may have been ended already by a signal or a lost port, and then this report
            // has no one left to tell.
            if (s.finished())
                return;
            // A signal wins over the report's own result: even a finished apply ends as
            // Interrupted, with the final report copied first so that the list of written ranges
            // is complete.
            if (s.interrupted()) {
                state->report = report;
                return stopApply(s, *state);
            }
            const bool dry = s.command().dryRun;
            switch (report.result) {
            case ApplyReport::Result::Done:
            case ApplyReport::Result::NotVerified:
                s.output().result(applyLines(report, dry), applyData(report, dry));
                // NotVerified prints the same lines and data as Done. The write itself went
                // through, so only the exit code and the failed checks tell them apart.
                s.finish(report.result == ApplyReport::Result::Done ? Done : Differs);
                return;
            case ApplyReport::Result::Refused:
            case ApplyReport::Result::BackupFailed:
                s.output().failure(
                    BadArgs, QStringLiteral("velqo-cli: %1").arg(report.refused.join("\n  ")));
                s.finish(BadArgs);
                return;
            case ApplyReport::Result::NoAnswer:
                state->report = report;
                // The follow's reason leads only if the write moved a line, the device was not
                // found again and a reason was given. In other cases the headline is empty, and
                // endApply adds its list after the message already shown.
                if (!report.moves.empty() && !report.followedTo && !followFailure->isEmpty())
                    endApply(s, *state, NoAnswer,
                             Tr::tr("velqo-cli: 改变串口设置后：%1")
                                 .arg(*followFailure));
                else
                    endApply(s, *state, NoAnswer, {});
                return;
            }
        });
    });
    });
}

} // namespace velqo::cli
