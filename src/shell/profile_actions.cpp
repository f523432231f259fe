#include "profile_actions.h"

#include "file_writer.h"
#include "path_dialog.h"
#include "profile_job.h"
#include "text.h"
#include "tr.h"
#include "view_snapshot.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace velqo {

Profile selectedValues(const Profile& profile, const QStringList& paths) {
    Profile out{profile.source, {}};
    for (const ProfileValue& v : profile.values)
        if (v.field->representation || paths.contains(v.field->path))
            out.values.push_back(v);
    return out;
}

ProfileActions::ProfileActions(Engine& engine, SessionBackup& backup, QWidget* window, Hooks hooks)
    : QObject(window), engine_(engine), backup_(backup), window_(window), hooks_(std::move(hooks)) {
    folder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir())
        folder_ = QDir::homePath();
}

void ProfileActions::warn(const QString& text) {
    engine_.notifier().notify(messages::warning(text));
}

QString ProfileActions::defaultName(const QDateTime& when) const {
    QStringList parts;
    if (const QString model = modelCode(backup_.device().mcuVersion); !model.isEmpty())
        parts << model;
    const DeviceSnapshot shown = snapshotFromViews(hooks_.views());
    if (const auto station = atoi32(shown.cloud.station); !shown.cloud.station.isEmpty())
        parts << QStringLiteral("st%1").arg(station);
    parts << when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return parts.join(u'-') + QStringLiteral(".json");
}

void ProfileActions::save() {
    auto* dialog =
        new PathDialog(PathDialog::Mode::Save, Tr::tr("保存配置"),
                       QDir(folder_).filePath(defaultName(QDateTime::currentDateTime())), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { saveTo(dialog->path()); });
    dialog->open();
}

void ProfileActions::saveTo(const QString& path) {
    const DeviceSnapshot shown = snapshotFromViews(hooks_.views());
    const DeviceIdentity& device = backup_.device();
    const QByteArray json =
        profileJson(shown, sourceOf(device, shown, QDateTime::currentDateTime()), hasLanPort(device));
    writeOffThread(
        this,
        [path, json]() -> QString {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
                return file.errorString();
            return {};
        },
        [this, path](const QString& error) {
            if (!error.isEmpty()) {
                warn(Tr::tr("无法保存配置文件 %1：%2").arg(QDir::toNativeSeparators(path), error));
                return;
            }
            folder_ = QFileInfo(path).absolutePath();
            engine_.notifier().notify(
                {Tr::tr("配置已保存到 %1").arg(QDir::toNativeSeparators(path)), Tr::tr("完成"),
                 Message::Icon::Information});
        });
}

void ProfileActions::load() {
    auto* dialog = new PathDialog(PathDialog::Mode::Open, Tr::tr("打开配置"),
                                  QDir(folder_).path() + u'/', window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { loadFrom(dialog->path()); });
    dialog->open();
}

void ProfileActions::loadFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(Tr::tr("无法读取配置文件 %1：%2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    folder_ = QFileInfo(path).absolutePath();
    auto read = readProfile(file.readAll());
    QStringList errors = std::holds_alternative<QStringList>(read)
                             ? std::get<QStringList>(read)
                             : profileMismatch(std::get<Profile>(read), backup_.device(), false);
    if (!errors.isEmpty()) {
        warn(Tr::tr("配置文件 %1 不能使用，未写入设备：\n%2")
                 .arg(QDir::toNativeSeparators(path), errors.join(u'\n')));
        return;
    }
    if (engine_.busy()) {
        warn(Tr::tr("正在与设备通信，请稍后再加载配置。"));
        return;
    }
    readDevice(engine_, hasLanPort(backup_.device()),
               [this, profile = std::get<Profile>(std::move(read))](std::optional<DeviceSnapshot> s) {
                   if (s) // a give-up has shown its own message
                       compare(profile, *s);
               });
}

void ProfileActions::compare(const Profile& profile, const DeviceSnapshot& device) {
    std::vector<DiffDialog::Row> rows;
    const std::vector<FieldDifference> diffs = differences(device, profile);
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        DiffDialog::Row row{v.field->path, v.field->get(device), v.value, false};
        for (const FieldDifference& d : diffs)
            if (d.path == row.path) {
                row.device = d.device;
                row.differs = true;
            }
        rows.push_back(std::move(row));
    }
    // The changes first, each part in the file's order.
    std::stable_partition(rows.begin(), rows.end(), [](const DiffDialog::Row& r) { return r.differs; });
    delete diff_;
    diff_ = new DiffDialog(std::move(rows), window_);
    diff_->setAttribute(Qt::WA_DeleteOnClose);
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
    backup_.beforeWrite(
        [this, chosen = selectedValues(profile, paths), device] { apply(chosen, device); });
}

void ProfileActions::apply(const Profile& chosen, const DeviceSnapshot& device) {
    ApplyOptions options;
    options.backup = false;
    options.known = device; // as the diff dialog shows it, read just before
    if (diff_)
        diff_->setWriting(true);
    applyProfile(engine_, backup_.device(), chosen, options, [this, chosen](ApplyReport report) {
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
            if (!report.ranges.empty() && hooks_.requery)
                hooks_.requery();
            return;
        case Result::Done:
        case Result::NotVerified:
            if (diff_)
                diff_->showChecks(report.ranges.empty() && report.before
                                      ? verify(*report.before, chosen)
                                      : report.checks);
            if (!report.ranges.empty() && hooks_.requery)
                hooks_.requery();
            return;
        }
    });
}

} // namespace velqo
