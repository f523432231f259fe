/*
 * Gathers the version, the settings, the newest backup and the traffic into a zip in memory, and
 * writes that zip to disk as a separate step. buildDiagnosticsBundle fills two parallel lists, one
 * describing the entries and one holding their bytes; a settings file or backup that cannot be
 * read becomes a line in the README instead of stopping the bundle. The README is composed last,
 * when the other sizes are known, yet goes in front. The zip bytes it returns are what
 * writeDiagnosticsBundle takes, and the two share no other state.
 */
#include "diagnostics_bundle.h"

#include "backup_store.h"
#include "input_file.h"
#include "settings_file.h"
#include "velqo_version.h"
#include "zip_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSysInfo>

namespace velqo {
namespace {

QByteArray lines(const QStringList& l) {
    return (l.join(u'\n') + u'\n').toUtf8();
}

// A local QDateTime prints without its offset, so it is first given a fixed one: the text then
// reads like 2027-01-04T10:15:00.000+08:00 and names the same moment in any time zone.
QString stamp(const QDateTime& t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// qVersion() is the Qt loaded at run time and QT_VERSION_STR the one compiled against; they can
// differ when Qt is a shared library.
QByteArray versionText(const BundleSource& s, const QDateTime& now) {
    return lines({
        QStringLiteral("program: %1 %2").arg(s.program, QStringLiteral(VELQO_VERSION)),
        QStringLiteral("qt: %1 (built with %2)").arg(QString::fromLatin1(qVersion()),
                                                     QStringLiteral(QT_VERSION_STR)),
        QStringLiteral("system: %1").arg(QSysInfo::prettyProductName()),
        QStringLiteral("kernel: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()),
        QStringLiteral("cpu: %1").arg(QSysInfo::currentCpuArchitecture()),
        QStringLiteral("locale: %1").arg(QLocale::system().name()),
        QStringLiteral("made: %1").arg(stamp(now)),
    });
}

} // namespace

QByteArray boundedTraffic(const QByteArray& text) {
    if (text.size() <= kMaxBundledTraffic)
        return text;
    const qsizetype from = text.size() - kMaxBundledTraffic;
    // The search starts one byte before the tail, so a tail that begins exactly at a line start is
    // kept whole. With a limit of 4 and the text ab\ncde\n, from is 3, the newline at 2 is found
    // and cde\n is returned; a search from 3 would find the last newline and return nothing.
    const qsizetype line = text.indexOf('\n', from - 1);
    return line < 0 ? QByteArray() : text.mid(line + 1);
}

QString bundleFileName(const QDateTime& now) {
    return QStringLiteral("velqo-diagnostics-%1.zip")
        .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

Bundle buildDiagnosticsBundle(const BundleSource& source, const QDateTime& now) {
    QList<BundleEntry> entries;
    QList<QByteArray> data;
    QStringList absent;
    // Appends to both lists at once: entries[i] must describe data[i], as the zip loop at the end
    // pairs them by index.
    auto add = [&](const QString& name, const QByteArray& bytes, const QString& what) {
        entries.append({name, what, bytes.size()});
        data.append(bytes);
    };

    add(QStringLiteral("version.txt"), versionText(source, now),
        QStringLiteral("the program, its version, the Qt it runs on, the system, the locale and "
                       "when the bundle was made"));
    add(QStringLiteral("settings.txt"), lines(source.settings),
        QStringLiteral("the settings in use when the bundle was made"));

    const QString settingsFile =
        source.settingsFile.isEmpty() ? settingsFilePath() : source.settingsFile;
    if (const InputFile ini = readInputFile(settingsFile); ini.error.isEmpty())
        add(kSettingsFileName, ini.bytes,
            QStringLiteral("the settings file as it is on disk, byte for byte (%1)")
                .arg(QDir::toNativeSeparators(settingsFile)));
    else
        absent << QStringLiteral("%1: not included (%2: %3)")
                      .arg(kSettingsFileName, QDir::toNativeSeparators(settingsFile), ini.error);

    const QString folder = source.backupFolder.isEmpty() ? backupFolder() : source.backupFolder;
    const QFileInfoList backups =
        QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
    // QDir::Time sorts the newest first. An empty folder gets a made-up error, so it takes the
    // same branch as a failed read, and backups.first() below is reached with a non-empty list.
    const InputFile backup = backups.isEmpty() ? InputFile{{}, QStringLiteral("none there")}
                                               : readInputFile(backups.first().filePath());
    if (backup.error.isEmpty())
        add(QStringLiteral("backup/") + backups.first().fileName(), backup.bytes,
            QStringLiteral("the newest backup profile: the device as it was before the last "
                           "write (%1)")
                .arg(QDir::toNativeSeparators(backups.first().filePath())));
    else
        absent << QStringLiteral("backup: not included (%1: %2)")
                      .arg(QDir::toNativeSeparators(folder), backup.error);

    if (!source.traffic.isEmpty()) {
        const QByteArray traffic = boundedTraffic(source.traffic);
        QString what = QStringLiteral("the traffic records as JSON Lines (the schema of "
                                      "velqo-cli --trace): %1")
                           .arg(source.trafficFrom);
        // The README says when the records were cut, as a replay would then start in the middle of
        // the session.
        if (traffic.size() < source.traffic.size())
            what += QStringLiteral("; its last %1 of %2 bytes").arg(traffic.size()).arg(
                source.traffic.size());
        add(QStringLiteral("traffic.jsonl"), traffic, what);
    } else {
        absent << QStringLiteral("traffic.jsonl: not included (%1)").arg(source.trafficFrom);
    }

    QStringList readme = {
        QStringLiteral("Velqo diagnostics bundle, made by %1 %2 on %3.")
            .arg(source.program, QStringLiteral(VELQO_VERSION), stamp(now)),
        QString(),
        QStringLiteral("Nothing was sent anywhere: this file is all there is, where you saved "
                       "it. It holds your device's configuration as read (servers, APN, "
                       "packets, addresses) and the bytes exchanged with it, in the clear: "
                       "hand it only to whom you would show the device's settings."),
        QString(),
        QStringLiteral("Files:"),
    };
    for (const BundleEntry& e : entries)
        readme << QStringLiteral("  %1 (%2 bytes): %3").arg(e.name).arg(e.bytes).arg(e.what);
    for (const QString& a : absent)
        readme << QStringLiteral("  ") + a;
    readme << QString()
           << QStringLiteral("traffic.jsonl replays as the device: velqo-sim --link PATH "
                             "--replay traffic.jsonl (see velqo-sim(1)).");
    // Prepended after the listing above, so the README does not list itself; its size is set once
    // its text exists. Both lists are prepended to keep their indexes in step.
    entries.prepend({QStringLiteral("README.txt"), QStringLiteral("what each file is"), 0});
    data.prepend(lines(readme));
    entries.front().bytes = data.front().size();

    ZipWriter zip;
    for (int i = 0; i < entries.size(); ++i)
        zip.add(entries[i].name, data[i], now, 0600);
    return {zip.finish(), entries};
}

QString writeDiagnosticsBundle(const QString& path, const QByteArray& zip) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The device's servers, APN and packets are in it: the owner's alone, whatever the umask.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file and replaces the target in commit(). After a short
    // write commit() is skipped, so a file already at path stays as it was.
    if (file.write(zip) != zip.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace velqo
