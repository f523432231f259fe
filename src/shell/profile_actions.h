#pragma once

// The window's profile buttons: "保存配置…" writes what the pages show to a file, "加载配置…"
// reads one, compares it with a fresh read of the device in the diff dialog and writes the
// checked fields through applyProfile, after the session's backup.

#include "diff_dialog.h"
#include "line_move.h"
#include "notifier.h"
#include "profile.h"
#include "session_backup.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <variant>

namespace velqo {

class LineGuard;

class ProfileActions final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<std::vector<QWidget*>()> views; // the pages' views
        std::function<void()> requery;                // the pages read the device again
        std::function<int()> unsaved;                 // fields changed and not yet written
        // Writes that move the line the window talks on are asked about, go last and are
        // followed through it, as for 设置; none: the line is not watched.
        LineGuard* line = nullptr;
    };
    ProfileActions(Engine& engine, Notifier& notifier, SessionBackup& backup, QWidget* window,
                   Hooks hooks);

    // The file dialogs; on OK the same as saveTo and loadFrom.
    void save();
    void load();

    // Written off the UI thread; then a "完成" box naming the file, or a "警告" when it cannot
    // be written.
    void saveTo(const QString& path);
    // Refusals in one "警告"; else the device is read and the diff dialog opens.
    void loadFrom(const QString& path);
    // The file's profile, or every reason it cannot be used in one text.
    std::variant<Profile, QString> readFile(const QString& path) const;

    // What the pages show as a profile, compared with a fresh read of the device in the diff
    // dialog (offline editing, once connected): the fields that differ are ticked for
    // 写入所选. A device of another model than the pages' is refused with the reason.
    void compareShownWithDevice();

    // The name a saved profile gets by default: model, station and time.
    QString defaultName(const QDateTime& when) const;
    DiffDialog* diffDialog() const { return diff_; }

private:
    void compare(const Profile& profile, const DeviceSnapshot& device);
    void write(const Profile& profile, const DeviceSnapshot& device, const QStringList& paths);
    void apply(const Profile& chosen, const DeviceSnapshot& device);
    // The moves the chosen values would make on the open line.
    std::vector<LineMove> movesOf(const Profile& chosen, const DeviceSnapshot& device) const;
    void warn(const QString& text);
    void openLoadDialog();
    void compareWithDevice(const Profile& profile);

    Engine& engine_;
    Notifier& notifier_;
    SessionBackup& backup_;
    QWidget* window_;
    Hooks hooks_;
    QString folder_;   // where the last profile was saved or loaded
    QString lastFile_; // the last profile file saved or loaded
    QPointer<DiffDialog> diff_;
};

// The profile with only the values of these paths (and the fields that say how the file
// writes its siblings, which are never compared).
Profile selectedValues(const Profile& profile, const QStringList& paths);

} // namespace velqo
