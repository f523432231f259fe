/*
 * Saves the values shown on the pages as a JSON profile and writes ticked values of a profile to
 * the device. A load starts from a file that readFile accepts or from the shown pages themselves;
 * both meet in compareWithDevice, which reads the device and opens the diff dialog, whose request
 * runs through write to apply. The device snapshot behind the dialog's rows travels along to
 * apply. Time passes between these steps, so the engine is tested for being busy before the read
 * and again before the write. folder_ and lastFile_ change after a successful save or an accepted
 * load and fill in the next path dialog.
 */
#include "profile_actions.h"
#include "outcome_texts.h"

#include "field_labels.h"
#include "file_errors.h"
#include "file_writer.h"
#include "input_file.h"
#include "line_guard.h"
#include "path_dialog.h"
#include "question_box.h"
#include "profile_job.h"
#include "text.h"
#include "tr.h"
#include "view_snapshot.h"

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QMessageBox>
#include <QSaveFile>

namespace velqo {

// Keeps the profile's order. Representation fields are carried along whatever was ticked, because
// compare gives them no row and their paths can never be in the list. An empty list can therefore
// still give a profile with values, which is why write tests the paths and not this result.
Profile selectedValues(const Profile& profile, const QStringList& paths) {
    Profile out{profile.source, {}};
    for (const ProfileValue& v : profile.values)
        if (v.field->representation || paths.contains(v.field->path))
            out.values.push_back(v);
    return out;
}

// The window is also the QObject parent and deletes this object with its other children. The
// engine, notifier and backup are held by reference and must outlive it.
ProfileActions::ProfileActions(Engine& engine, Notifier& notifier, SessionBackup& backup,
                               QWidget* window, Hooks hooks)
    : QObject(window), engine_(engine), notifier_(notifier), backup_(backup), window_(window), hooks_(std::move(hooks)) {
    folder_ = defaultFileFolder();
}

void ProfileActions::warn(const QString& text) {
    notifier_.notify(messages::warning(text));
}

// Joins the parts that are known with hyphens: without a model code, a station text of 7 gives
// st7- and then the time. The time stamp has no colons, which Windows does not allow in file
// names.
QString ProfileActions::defaultName(const QDateTime& when) const {
    QStringList parts;
    if (const QString model = modelCode(backup_.device().mcuVersion); !model.isEmpty())
        parts << model;
    // The station is the one on the page, so an edit not yet written to the device already shows
    // in the name.
    const DeviceSnapshot shown = snapshotFromViews(hooks_.views());
    if (const auto station = atoi32(shown.cloud.station); !shown.cloud.station.isEmpty())
        parts << QStringLiteral("st%1").arg(station);
    parts << when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return parts.join(u'-') + QStringLiteral(".json");
}

void ProfileActions::save() {
    auto* dialog = new PathDialog(PathDialog::Mode::Save, Tr::tr("保存配置"),
                                  QDir(folder_).filePath(defaultName(QDateTime::currentDateTime())),
                                  profileFileType(), window_);
    // open() returns at once, so the dialog lives on the heap and frees itself. Qt defers that
    // deletion, so the accepted handler can still ask it for its path.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A path that cannot be written keeps the dialog open with the reason.
    dialog->setCheck([this](const QString& path) {
        const QString error = openForWritingError(path);
        if (!error.isEmpty())
            warn(error);
        return error.isEmpty();
    });
    connect(dialog, &QDialog::accepted, this, [this, dialog] { saveTo(dialog->path()); });
    dialog->open();
}

void ProfileActions::saveTo(const QString& path) {
    // The pages are read and the JSON is built before the work is handed over; edits made while
    // the file is being written do not get into it.
    const DeviceSnapshot shown = snapshotFromViews(hooks_.views());
    const DeviceIdentity& device = backup_.device();
    const QByteArray json = profileJson(
        shown, sourceOf(device, shown, QDateTime::currentDateTime()), PageSet::of(device));
    // The first function gets copies of the path and bytes and touches no member. It returns an
    // empty string for success, and the second function takes any other text as the failure.
    writeOffThread(
        this,
        [path, json]() -> QString {
            // QSaveFile replaces the target on commit, so a failure before that leaves an existing
            // file as it was. A short write counts as a failure too.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() ||
                !file.commit())
                return file.errorString();
            return {};
        },
        [this, path](const QString& error) {
            if (!error.isEmpty()) {
                // The path is tested again for a reason in the program's own words. If it can be
                // opened now, as when the write itself failed, the text from QSaveFile is shown
                // instead.
                const QString ours = openForWritingError(path);
                warn(Tr::tr("无法保存配置文件 %1：%2")
                         .arg(QDir::toNativeSeparators(path), ours.isEmpty() ? error : ours));
                return;
            }
            folder_ = QFileInfo(path).absolutePath();
            lastFile_ = path;
            notifier_.notify(
                {Tr::tr("配置已保存到 %1").arg(QDir::toNativeSeparators(path)), Tr::tr("完成"),
                 Message::Icon::Information});
        });
}

void ProfileActions::load() {
    // A load ends in the pages read again: edits not yet written would go without a word.
    const int unsaved = hooks_.unsaved ? hooks_.unsaved() : 0;
    if (unsaved == 0) {
        openLoadDialog();
        return;
    }
    ask(window_,
        {QMessageBox::Warning, Tr::tr("加载配置"), Tr::tr("有%1项修改尚未写入设备。").arg(unsaved),
         Tr::tr("加载配置后各页面将重新读取设备，这些修改将被丢弃。是否继续？"), true},
        [this] { openLoadDialog(); });
}

void ProfileActions::openLoadDialog() {
    // The last profile file used, or nothing: a folder alone is no file to open.
    auto* dialog = new PathDialog(PathDialog::Mode::Open, Tr::tr("打开配置"), lastFile_,
                                  profileFileType(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Carries the profile parsed by the check to the accepted handler. The file is not read a
    // second time, so what is compared is what was checked, even if the file changes in between.
    auto checked = std::make_shared<std::optional<Profile>>();
    // A file that cannot be used keeps the dialog open with every reason.
    dialog->setCheck([this, checked](const QString& path) {
        auto read = readFile(path);
        if (std::holds_alternative<QString>(read)) {
            warn(std::get<QString>(read));
            return false;
        }
        *checked = std::get<Profile>(std::move(read));
        return true;
    });
    connect(dialog, &QDialog::accepted, this, [this, dialog, checked] {
        folder_ = QFileInfo(dialog->path()).absolutePath();
        lastFile_ = dialog->path();
        if (*checked)
            compareWithDevice(**checked);
    });
    dialog->open();
}

// Gives the profile, or one text ready to show. The steps run from cheap to specific: can the file
// be opened, can it be read, does it parse, does it fit the connected device; the first that fails
// ends it.
std::variant<Profile, QString> ProfileActions::readFile(const QString& path) const {
    if (const QString error = openForReadingError(path); !error.isEmpty())
        return error;
    const InputFile file = readInputFile(path);
    if (!file.error.isEmpty())
        return Tr::tr("无法读取配置文件 %1：%2").arg(QDir::toNativeSeparators(path), file.error);
    auto read = readProfile(file.bytes);
    // Parse errors and device mismatches end up in one list, so both are reported alike. The last
    // line needs a Profile in read, which relies on a failed readProfile giving at least one
    // reason.
    QStringList errors = std::holds_alternative<QStringList>(read)
                             ? std::get<QStringList>(read)
                             : profileMismatch(std::get<Profile>(read), backup_.device(), false);
    if (!errors.isEmpty())
        return Tr::tr("配置文件 %1 不能使用，未写入设备：\n%2")
            .arg(QDir::toNativeSeparators(path), errors.join(u'\n'));
    return std::get<Profile>(std::move(read));
}

// For a path already known: the same checks as the dialog makes, but no question here about edits
// not yet written.
void ProfileActions::loadFrom(const QString& path) {
    auto read = readFile(path);
    if (std::holds_alternative<QString>(read)) {
        warn(std::get<QString>(read));
        return;
    }
    folder_ = QFileInfo(path).absolutePath();
    lastFile_ = path;
    compareWithDevice(std::get<Profile>(read));
}

namespace {

// Takes the member at the dotted path out of the object (and nothing else).
void removePath(QJsonObject& object, const QStringList& path) {
    if (path.isEmpty() || !object.contains(path.first()))
        return;
    if (path.size() == 1) {
        object.remove(path.first());
        return;
    }
    // toObject gives a copy, so the inner object has to be put back after the removal. For the
    // path a.b, b is taken out of the copy of a, and a is inserted again, even if it is now empty.
    QJsonObject inner = object.value(path.first()).toObject();
    removePath(inner, path.mid(1));
    object.insert(path.first(), inner);
}

} // namespace

void ProfileActions::compareShownWithDevice() {
    const DeviceSnapshot shown = snapshotFromViews(hooks_.views());
    const DeviceIdentity& device = backup_.device();
    // The shown values go through the same JSON as a saved file, so readProfile judges them by the
    // rules that hold for files.
    QJsonObject doc = QJsonDocument::fromJson(profileJson(
                                                  shown,
                                                  sourceOf(device, shown,
                                                           QDateTime::currentDateTime()),
                                                  PageSet::of(device)))
                          .object();
    // A field the pages leave without a value (an address never typed offline) is no value
    // to write: it leaves the device's as it is, as a field a file leaves out does.
    for (int round = 0; round < 2; ++round) {
        // The first round collects the refused fields and takes them out; the second reads what is
        // left. If that is refused as well, the loop ends and the warning below is shown.
        auto read = readProfile(QJsonDocument(doc).toJson());
        if (std::holds_alternative<Profile>(read)) {
            compareWithDevice(std::get<Profile>(read));
            return;
        }
        for (const QString& error : std::get<QStringList>(read)) {
            // Each reason leads with its field's path and a colon (full-width U+FF1A in Chinese).
            static const QRegularExpression colon(QStringLiteral(u"[:\uFF1A]"));
            // An error starting with "a.b:" gives the path a, b. This ties the loop to the wording
            // of readProfile's reasons: the field's path must stay in front of the first colon.
            const QStringList path = error.section(colon, 0, 0).trimmed().split(u'.');
            removePath(doc, path);
        }
    }
    warn(Tr::tr("页面的值不能组成配置。"));
}

void ProfileActions::compareWithDevice(const Profile& profile) {
    if (engine_.busy()) {
        warn(Tr::tr("正在与设备通信，请稍后再加载配置。"));
        return;
    }
    // The callback holds its own copy of the profile and does not depend on the caller's
    // reference.
    readDevice(engine_, notifier_, PageSet::of(backup_.device()),
               [this, profile](std::optional<DeviceSnapshot> s) {
                   if (s) // a give-up has shown its own message
                       compare(profile, *s);
               });
}

void ProfileActions::compare(const Profile& profile, const DeviceSnapshot& device) {
    std::vector<DiffDialog::Row> rows;
    const std::vector<FieldDifference> diffs = differences(device, profile);
    std::vector<const ProfileField*> fields;
    for (const ProfileValue& v : profile.values)
        if (!v.field->representation)
            fields.push_back(v.field);
    const QHash<QString, QString> labels = fieldLabels(hooks_.views(), fields);
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        // A row starts as equal, with the device's value from the snapshot. A matching entry in
        // diffs then marks it as differing and supplies the device text to show.
        DiffDialog::Row row{v.field->path, v.field->get(device), v.value, false,
                            labels.value(v.field->path)};
        for (const FieldDifference& d : diffs)
            if (d.path == row.path) {
                row.device = d.device;
                row.differs = true;
            }
        rows.push_back(std::move(row));
    }
    // The changes first, each part in the file's order.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const DiffDialog::Row& r) { return r.differs; });
    // An earlier diff dialog goes first, so a write request cannot come from rows based on an
    // older reading.
    delete diff_;
    diff_ = new DiffDialog(std::move(rows), window_);
    diff_->setAttribute(Qt::WA_DeleteOnClose);
    // The profile and the snapshot are captured by value, because the request comes long after
    // compare has returned.
    connect(diff_, &DiffDialog::writeRequested, this,
            [this, profile, device](const QStringList& paths) { write(profile, device, paths); });
    diff_->open();
}

void ProfileActions::write(const Profile& profile, const DeviceSnapshot& device,
                           const QStringList& paths) {
    if (paths.isEmpty()) {
        warn(Tr::tr("未勾选任何字段。"));
        return;
    }
    if (engine_.busy()) {
        warn(Tr::tr("正在与设备通信，请稍后再写入。"));
        return;
    }
    // The session's backup first, as for every write of the window; the apply then makes none.
    // A backup that cannot be saved shows its warning and nothing is written.
    const Profile chosen = selectedValues(profile, paths);
    // Kept as a function so that it can run at once or after the question about the line. The
    // order is question, backup, apply: refusing the question makes no backup either.
    auto write = [this, chosen, device] {
        backup_.beforeWrite([this, chosen, device] { apply(chosen, device); });
    };
    const std::vector<LineMove> moves = movesOf(chosen, device);
    // hooks_.line needs no test in the else branch, since movesOf returns no moves without it.
    if (moves.empty())
        write();
    else // it moves the line the window talks on: asked first (取消 writes nothing)
        hooks_.line->ask(moves, write);
}

std::vector<LineMove> ProfileActions::movesOf(const Profile& chosen,
                                              const DeviceSnapshot& device) const {
    const std::optional<LineSettings> open = hooks_.line ? hooks_.line->openLine() : std::nullopt;
    if (!open || !conflicts(device, chosen).isEmpty())
        return {}; // nothing to ask: the apply refuses such a profile
    // Plans the step from the device's values to the same values with the chosen ones laid over
    // them. Just the moves are used here; apply has the writes carried out.
    return planWrites(device, overlay(device, chosen), PageSet::of(backup_.device()), open).moves;
}

void ProfileActions::apply(const Profile& chosen, const DeviceSnapshot& device) {
    ApplyOptions options;
    options.backup = false;
    options.known = device; // as the diff dialog shows it, read just before
    // Written last and followed as for 设置; lost: the device answered on no line tried.
    auto lost = std::make_shared<bool>(false);
    if (LineGuard* line = hooks_.line) {
        options.openLine = line->openLine();
        options.follow = [line, lost](const std::vector<LineMove>& moves,
                                      std::function<void(std::optional<LineSettings>)> done) {
            // The flag is set before done is called, because done may lead straight to the report
            // that reads it.
            line->reach(moves, [lost, done](std::optional<LineSettings> at) {
                *lost = !at;
                done(at);
            });
        };
    }
    if (diff_)
        diff_->setWriting(true);
    // The dialog can be closed and deleted while the write runs, so diff_ is tested again in each
    // branch. Where the write did not go through, setWriting(false) makes the dialog usable again;
    // otherwise showChecks takes over.
    applyProfile(engine_, notifier_, backup_.device(), chosen, options, [this, chosen, lost](ApplyReport report) {
        using Result = ApplyReport::Result;
        switch (report.result) {
        case Result::Refused:
        case Result::BackupFailed:
            if (diff_)
                diff_->setWriting(false);
            warn(Tr::tr("未写入设备：\n%1").arg(report.refused.join(u'\n')));
            return;
        case Result::NoAnswer: // the engine's give-up message has been shown
            if (diff_)
                diff_->setWriting(false);
            // lost can be true only if the guard's callback ran, so hooks_.line is there. Whether
            // all ranges were written before contact was lost picks the first line of the text.
            if (*lost) { // the window is disconnected: nothing to read again
                notifier_.notify(messages::warning(
                    (report.written == report.ranges.size() ? Tr::tr("设置参数完成！")
                                                            : Tr::tr("设置参数失败！")) +
                    u'\n' + hooks_.line->foundNowhere(report.moves)));
                return;
            }
            // Some ranges may have reached the device before it stopped answering, so the pages
            // are read again. With no ranges there is nothing to refresh.
            if (!report.ranges.empty() && hooks_.requery)
                hooks_.requery();
            return;
        case Result::Done:
        case Result::NotVerified: {
            // Without ranges nothing had to be written, so the chosen values are checked against
            // the snapshot in the report instead of a reading after the write.
            const std::vector<FieldCheck> checks = report.ranges.empty() && report.before
                                                       ? verify(*report.before, chosen)
                                                       : report.checks;
            if (diff_)
                diff_->showChecks(checks);
            // What was written first; the pages then read the device without a box of their own.
            const auto held = std::count_if(checks.begin(), checks.end(),
                                            [](const FieldCheck& c) { return c.held; });
            // With 5 checks of which 4 held, missed is 1: the message names 5 written and 1 not
            // kept, with the warning icon. With all 5 held it names 5, with the information icon.
            const qsizetype missed = qsizetype(checks.size()) - held;
            QString text = missed == 0
                               ? Tr::tr("已写入%1项，设备已保存。").arg(held)
                               : Tr::tr("已写入%1项，%2项设备未保存。").arg(checks.size()).arg(missed);
            if (report.followedTo)
                text += u'\n' + hooks_.line->answersAt(report.moves, *report.followedTo);
            notifier_.notify(
                {text,
                 Tr::tr("完成"),
                 missed == 0 ? Message::Icon::Information : Message::Icon::Warning});
            if (!report.ranges.empty() && hooks_.requery)
                hooks_.requery();
            return;
        }
        }
    });
}

} // namespace velqo
