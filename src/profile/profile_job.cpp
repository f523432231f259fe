/*
 * Carries profiles to a device and back: it reads a device into a snapshot, writes byte ranges,
 * and runs the whole application of a profile. A run goes through checks, reading, planning, an
 * optional backup, writing and an optional read-back, and each stage that needs the device
 * continues from the callback of its exchange. Those callbacks hold the run alive, and its
 * findings gather in one ApplyReport that is handed to done at the end. Ranges are written in the
 * planned order, so the report's count of written ranges tells which of them went through. The
 * functions at the end work out from the report what changed on the device.
 */
#include "profile_job.h"

#include "text.h"

#include "block_steps.h"
#include "outcome_texts.h"

#include <algorithm>
#include <memory>

namespace velqo {

void readDevice(Engine& engine, Notifier& notifier, const PageSet& pages,
                std::function<void(std::optional<DeviceSnapshot>)> done) {
    // The steps decode into this one snapshot after the function has returned, so they and the
    // finishing callback share its ownership. It is passed on only when the whole exchange was
    // accepted; a partly filled one is dropped.
    auto snapshot = std::make_shared<DeviceSnapshot>();
    std::vector<Step> steps;
    for (const BlockRead& r : snapshotReads(pages))
        steps.push_back(
            readStep(r.area, r.offset, r.length,
                     [snapshot, decode = r.decode](QByteArrayView p) { decode(*snapshot, p); }));
    Exchange e = queryExchange(std::move(steps), notifier);
    alsoWhenFinished(e, [snapshot, done = std::move(done)](const Outcome& o) {
        done(o.accepted ? std::optional<DeviceSnapshot>(*snapshot) : std::nullopt);
    });
    if (!engine.start(std::move(e)))
        done(std::nullopt);
}

// The indexes given to sending and wrote are positions in ranges. With nothing to write,
// done(true) is called before this returns.
void writeDevice(Engine& engine, Notifier& notifier, const std::vector<WriteRange>& ranges,
                 std::function<void(bool)> done, std::function<void(size_t)> wrote,
                 std::function<void(size_t)> sending) {
    if (ranges.empty()) {
        done(true);
        return;
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < ranges.size(); ++i) {
        Step step = writeStep(ranges[i].area, ranges[i].offset,
                              [bytes = ranges[i].bytes] { return bytes; });
        // However often build is called for a step, sending hears of its range once, before the
        // bytes are built. The lambda is mutable because it clears its own flag.
        if (sending)
            step.build = [sending, i, build = std::move(step.build), first = true]() mutable {
                if (std::exchange(first, false))
                    sending(i);
                return build();
            };
        // The step's own handler is kept and runs first, so wrote hears of a range only after that
        // handler has dealt with the reply.
        if (wrote)
            step.accepted = [wrote, i, then = std::move(step.accepted)](QByteArrayView rx) {
                if (then)
                    then(rx);
                wrote(i);
            };
        steps.push_back(std::move(step));
    }
    // The apply job says when it is done.
    Exchange e =
        toldOnGiveUp(exchangeOf(std::move(steps), kSetResends), notifier, messages::setFailed());
    // done is copied, not moved, because it is needed again below when the engine does not start
    // the exchange.
    alsoWhenFinished(e, [done](const Outcome& o) { done(o.accepted); });
    if (!engine.start(std::move(e)))
        done(false);
}

ProfileSource sourceOf(const DeviceIdentity& device, const DeviceSnapshot& values,
                       const QDateTime& when) {
    return {when.toString(Qt::ISODate), device.mcuVersion, device.userProgramVersion,
            atoi32(values.cloud.station), values.net.mac};
}

// Both sides are compared by key in the device's form: the file's value is first put into a
// default snapshot, so a different spelling of the same value still holds. Fields with a
// representation are left out of the result and cannot fail the check.
std::vector<FieldCheck> verify(const DeviceSnapshot& readBack, const Profile& profile) {
    std::vector<FieldCheck> out;
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        out.push_back({v.field->path, v.field->keyOf(readBack) == v.field->keyOf(profile.alone(v)),
                       v.field->get(readBack), v.value});
    }
    return out;
}

// Without an open line the ranges keep the order of changedRanges and moves stays empty. With one,
// the ranges that move that line go last, since the device may stop answering on the old line
// after them.
WritePlan planWrites(const DeviceSnapshot& before, const DeviceSnapshot& wanted,
                     const PageSet& pages, const std::optional<LineSettings>& openLine) {
    WritePlan plan{changedRanges(before, wanted, pages), {}};
    if (!openLine)
        return plan;
    std::vector<PlannedWrite> writes;
    for (const WriteRange& w : plan.ranges)
        writes.push_back({w.area, w.offset, w.bytes});
    plan.moves = lineMoves(PortLines::of(before), *openLine, writes);
    std::vector<WriteRange> ordered;
    // The indexes refer to writes, which runs parallel to plan.ranges, so neither may be reordered
    // before this loop.
    for (size_t i : movesLast(writes, plan.moves))
        ordered.push_back(plan.ranges[i]);
    plan.ranges = std::move(ordered);
    return plan;
}

namespace {

// One run of applyProfile; it owns itself until done is called.
struct ApplyRun : std::enable_shared_from_this<ApplyRun> {
    // The engine and the notifier are held by reference and must outlive the run; the device,
    // profile and options are its own copies.
    Engine& engine;
    Notifier& notifier;
    DeviceIdentity device;
    Profile profile;
    ApplyOptions options;
    std::function<void(ApplyReport)> done;
    ApplyReport report;
    bool movingSent = false; // a range of report.moves was sent
    // Set before the line is followed, so that written, entered a second time, does not follow it
    // again.
    bool followed = false;

    ApplyRun(Engine& e, Notifier& n, DeviceIdentity d, Profile p, ApplyOptions o,
             std::function<void(ApplyReport)> f)
        : engine(e), notifier(n), device(std::move(d)), profile(std::move(p)),
          options(std::move(o)), done(std::move(f)) {}

    void tell(ApplyStep::Kind kind, size_t range = 0) {
        if (options.progress)
            options.progress({kind, report, range});
    }

    void finish(ApplyReport::Result r) {
        report.result = r;
        done(report);
    }

    // The model check needs no exchange, so a mismatch ends the run before the device is
    // contacted. Values already known take the place of the first read.
    void start() {
        report.refused = profileMismatch(profile, device, options.checkModel);
        if (!report.refused.isEmpty())
            return finish(ApplyReport::Result::Refused);
        if (options.known)
            return plan(options.known);
        readDevice(engine, notifier, PageSet::of(device),
                   [self = shared_from_this()](std::optional<DeviceSnapshot> s) { self->plan(s); });
    }

    // Conflicts are judged against the values the device holds now, so the same profile may pass
    // on one device and be refused on another.
    void plan(const std::optional<DeviceSnapshot>& before) {
        if (!before)
            return finish(ApplyReport::Result::NoAnswer);
        report.before = before;
        report.refused = conflicts(*before, profile);
        if (!report.refused.isEmpty())
            return finish(ApplyReport::Result::Refused);
        report.changes = differences(*before, profile);
        report.wanted = overlay(*before, profile);
        WritePlan writes = planWrites(*before, *report.wanted, PageSet::of(device), options.openLine);
        report.ranges = std::move(writes.ranges);
        report.moves = std::move(writes.moves);
        tell(ApplyStep::Kind::Planned);
        // A dry run and a profile that changes nothing both end here as Done, with the plan in the
        // report and no backup made.
        if (options.dryRun || report.ranges.empty())
            return finish(ApplyReport::Result::Done);
        if (options.backup) {
            // One time is taken for both the profile's text and the saved backup, so the two
            // cannot differ.
            const QDateTime now = QDateTime::currentDateTime();
            const SavedBackup saved = saveBackup(
                profileJson(*before, sourceOf(device, *before, now), PageSet::of(device)),
                sourceOf(device, *before, now), now, options.backupFolder);
            // A backup that was asked for but could not be saved stops the run before the first
            // write; the reason goes into refused.
            if (saved.path.isEmpty()) {
                report.refused << saved.error;
                return finish(ApplyReport::Result::BackupFailed);
            }
            report.backupPath = saved.path;
            tell(ApplyStep::Kind::BackedUp);
        }
        auto self = shared_from_this();
        writeDevice(
            engine, notifier, report.ranges, [self](bool ok) { self->written(ok); },
            [self](size_t i) {
                // A count, not an index: once range 2 is accepted it is 3, and changesWritten
                // takes the first three ranges as done.
                self->report.written = i + 1;
                self->tell(ApplyStep::Kind::Wrote, i);
            },
            [self](size_t i) {
                const WriteRange& w = self->report.ranges[i];
                // Noted when the range is sent and not when it is accepted, because the reply to a
                // range that moves the line may never arrive.
                if (holdsMove({w.area, w.offset, w.bytes}, self->report.moves))
                    self->movingSent = true;
                self->tell(ApplyStep::Kind::Sending, i);
            });
    }

    void written(bool ok) {
        // Once a range moving the line went out, the device may be on its new line even
        // without its reply: it is reached there before anything else.
        if (movingSent && options.follow && !followed) {
            followed = true;
            tell(ApplyStep::Kind::Following);
            options.follow(report.moves,
                           [self = shared_from_this(), ok](std::optional<LineSettings> at) {
                               self->report.followedTo = at;
                               self->tell(ApplyStep::Kind::Followed);
                               // Without a line to reach the device on, the run ends as NoAnswer
                               // even when all the writes were accepted.
                               if (!at)
                                   return self->finish(ApplyReport::Result::NoAnswer);
                               // Enters this method again with the first result. A failed write
                               // therefore still ends as NoAnswer, but only after the line was
                               // followed.
                               self->written(ok);
                           });
            return;
        }
        if (!ok)
            return finish(ApplyReport::Result::NoAnswer);
        // Done without verification means the device accepted the writes, not that its values were
        // read back.
        if (!options.verify)
            return finish(ApplyReport::Result::Done);
        tell(ApplyStep::Kind::Verifying);
        readDevice(
            engine, notifier, PageSet::of(device),
            [self = shared_from_this()](std::optional<DeviceSnapshot> s) { self->check(s); });
    }

    void check(const std::optional<DeviceSnapshot>& after) {
        if (!after)
            return finish(ApplyReport::Result::NoAnswer);
        report.after = after;
        report.checks = verify(*after, profile);
        // One field that does not hold decides the result, while report.checks keeps the outcome
        // of all the checked fields.
        for (const FieldCheck& c : report.checks)
            if (!c.held)
                return finish(ApplyReport::Result::NotVerified);
        finish(ApplyReport::Result::Done);
    }
};

} // namespace

// Compares the station read before with the planned one and does not look at report.written. A run
// that ended before planning gives nullopt.
std::optional<QString> broadcastStationWritten(const ApplyReport& report) {
    if (!report.before || !report.wanted)
        return std::nullopt;
    const QString& station = report.wanted->cloud.station;
    if (station == report.before->cloud.station || !broadcastAddress(QStringView(station)))
        return std::nullopt;
    return station;
}

// The run must be made by make_shared, since start relies on shared_from_this. done may be called
// before this returns, as when the profile is refused.
void applyProfile(Engine& engine, Notifier& notifier, const DeviceIdentity& device,
                  const Profile& profile, const ApplyOptions& options,
                  std::function<void(ApplyReport)> done) {
    std::make_shared<ApplyRun>(engine, notifier, device, profile, options, std::move(done))
        ->start();
}

// Tells which changes reached the device when writing stopped partway. With three ranges and
// written at 2, a field whose bytes lie in the first two is listed, and one that also touches the
// third is not.
std::vector<FieldDifference> changesWritten(const ApplyReport& report, const Profile& profile,
                                            const PageSet& pages) {
    if (report.written >= report.ranges.size())
        return report.changes;
    if (report.written == 0 || !report.before)
        return {};
    auto written = [&](const WriteRange& w) {
        // A range is recognised by area and offset alone: its bytes may differ, as the planned
        // range can carry changes of several fields and the one tested here carries a single
        // field's.
        for (size_t i = 0; i < report.written; ++i)
            if (report.ranges[i].area == w.area && report.ranges[i].offset == w.offset)
                return true;
        return false;
    };
    std::vector<FieldDifference> out;
    for (const FieldDifference& change : report.changes) {
        // The ranges this one field's value changes, put alone on the device as read.
        for (const ProfileValue& v : profile.values) {
            if (v.field->path != change.path)
                continue;
            DeviceSnapshot alone = *report.before;
            v.field->put(alone, v.value, v.parent);
            const auto touched = changedRanges(*report.before, alone, pages);
            // all_of is true for an empty list, so a field that changes no bytes has to be
            // excluded first.
            if (!touched.empty() && std::all_of(touched.begin(), touched.end(), written))
                out.push_back(change);
            break;
        }
    }
    return out;
}

} // namespace velqo
