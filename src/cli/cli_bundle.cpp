// velqo-cli bundle FILE.zip: the diagnostics bundle of the command line, with its last trace.

#include "commands.h"
#include "translation.h"
#include "tr.h"

#include "backup_store.h"
#include "diagnostics_bundle.h"
#include "exit_codes.h"
#include "last_trace.h"
#include "output_file.h"
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace velqo::cli {
namespace {

// The trace's last kMaxBundledTraffic bytes at most, from a regular file only.
QByteArray traceTail(const QString& path, QString* error) {
    // The size and seek arithmetic below needs a regular file, so a directory or a pipe at the
    // recorded path is turned down before it is opened. Each refusal sets *error; an empty trace
    // file also gives an empty result but leaves *error alone, which is how the caller tells them
    // apart.
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("it is gone");
        return {};
    }
    if (!info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const qint64 size = f.size();
    if (size <= kMaxBundledTraffic)
        return f.readAll();
    // One byte before the tail, so that a whole first line is known to be whole.
    f.seek(size - kMaxBundledTraffic - 1);
    // If the limit were 100 and the file 1000 bytes, this would read the 101 bytes from position
    // 899. A newline at 899 means the tail starts on a line boundary, and all 100 bytes after it
    // are kept; otherwise the cut line is dropped up to its newline.
    const QByteArray tail = f.read(kMaxBundledTraffic + 1);
    const qsizetype line = tail.indexOf('\n');
    // With no newline in the tail, the last line alone is longer than the limit, and nothing is
    // returned rather than a fragment.
    return line < 0 ? QByteArray() : tail.mid(line + 1);
}

} // namespace

// Works on files alone, without opening the port, and runs straight through. Each path out calls
// s.finish() exactly once.
void runBundle(Session& s) {
    const Command& c = s.command();
    const QString settingsFile = settingsFilePath();
    // Looked up once, so the check of FILE, the settings lines and the traffic all speak of the
    // same run.
    const std::optional<LastTrace> trace = lastTrace();

    // FILE is compared with the bundle's own sources before anything is written, since writing
    // over the settings or the trace would destroy what is to be collected. Without a last trace
    // its path is passed as an empty string.
    const QStringList refused = outputRefusals(
        {{Tr::tr("设置文件"), settingsFile},
         {Tr::tr("上次的跟踪文件"), trace ? trace->path : QString()}},
        {{QStringLiteral("FILE"), c.file}});
    if (!refused.isEmpty()) {
        s.output().failure(BadArgs,
                           QStringLiteral("velqo-cli: %1").arg(refused.join(QStringLiteral("\n  "))));
        s.finish(BadArgs);
        return;
    }

    BundleSource src;
    src.program = QStringLiteral("velqo-cli");
    const ProfileFile ini = ProfileFile::load(settingsFile);
    src.settings = {
        QStringLiteral("settings file: %1%2")
            .arg(QDir::toNativeSeparators(settingsFile),
                 QFileInfo::exists(settingsFile) ? QString() : QStringLiteral(" (none there)")),
        QStringLiteral("accepted MCU codes ([%1] %2=): %3")
            .arg(kMcuSection, kMcuVersionKey,
                 ini.value(kMcuSection, kMcuVersionKey).isEmpty()
                     ? QStringLiteral("not set (the built-in codes)")
                     : ini.value(kMcuSection, kMcuVersionKey)),
        QStringLiteral("backup folder: %1").arg(QDir::toNativeSeparators(backupFolder())),
        QStringLiteral("timing: %1")
            .arg(c.fixedTiming ? QStringLiteral("fixed timers (--spec-timing)")
                               : QStringLiteral("fast (a reply taken when whole)")),
    };
    if (trace) {
        src.settings << QStringLiteral("last traced run: velqo-cli %1").arg(trace->command.join(u' '))
                     << QStringLiteral("last traced run started: %1")
                            .arg(trace->started.toString(Qt::ISODateWithMs))
                     << QStringLiteral("last trace: %1").arg(QDir::toNativeSeparators(trace->path));
        // An unreadable trace does not stop the bundle. The reason goes into trafficFrom, for
        // example "the last trace, PATH: it is gone", and the traffic stays empty.
        QString why;
        src.traffic = traceTail(trace->path, &why);
        src.trafficFrom =
            why.isEmpty()
                ? QStringLiteral("the trace of the last velqo-cli run with --trace (velqo-cli %1, "
                                 "%2)")
                      .arg(trace->command.join(u' '), QDir::toNativeSeparators(trace->path))
                : QStringLiteral("the last trace, %1: %2")
                      .arg(QDir::toNativeSeparators(trace->path), why);
    } else {
        src.trafficFrom = QStringLiteral("no velqo-cli run has written a --trace file");
    }

    // The zip is complete in memory before FILE is touched, so its size is known for the report.
    const Bundle bundle = buildDiagnosticsBundle(src, QDateTime::currentDateTime());
    // An empty string means the file was written; anything else is the reason it was not.
    if (const QString why = writeDiagnosticsBundle(c.file, bundle.zip); !why.isEmpty()) {
        s.output().failure(OutputFailed,
                           Tr::tr("velqo-cli: 无法写入 %1：%2").arg(c.file, systemErrorText(why)));
        s.finish(OutputFailed);
        return;
    }
    QStringList lines = {Tr::tr("诊断包：%1（%2 字节）")
                             .arg(QDir::toNativeSeparators(c.file))
                             .arg(bundle.zip.size())};
    OrderedJson entries = OrderedJson::array();
    // One loop fills both the text lines and the JSON array, so the two forms list the same
    // entries in the same order.
    for (const BundleEntry& e : bundle.entries) {
        lines << Tr::tr("  %1（%2 字节）").arg(e.name).arg(e.bytes);
        entries.append(OrderedJson{{QStringLiteral("name"), e.name},
                                   {QStringLiteral("bytes"), e.bytes},
                                   {QStringLiteral("what"), e.what}});
    }
    s.output().result(lines, OrderedJson{{QStringLiteral("file"), c.file},
                                         {QStringLiteral("bytes"), qint64(bundle.zip.size())},
                                         {QStringLiteral("entries"), entries}});
    s.finish(Done);
}

} // namespace velqo::cli
