#pragma once

// The diagnostics bundle: one zip a user hands a developer when a device misbehaves. It holds
// what the programs already keep or show, with a README saying what each file is:
//
//   README.txt      what each file is, and what the bundle holds that is the user's
//   version.txt     the program, its version, Qt, the system and the locale
//   settings.txt    the settings in use (port, line, timing, language, folders)
//   系统配置.ini     the settings file as it is on disk (when there is one)
//   backup/NAME     the newest backup profile (the device as it was before the last write)
//   traffic.jsonl   the traffic records: 通信监视's, or the CLI's last --trace
//
// Nothing is sent anywhere: the bundle is a file where the user chose, 0600 like a backup, as
// it holds the device's configuration (servers, APN, packets) in the clear.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velqo {

// A trace larger than this goes in as its last lines that fit (a window's 100 000 records are
// about 25 MB).
inline constexpr qint64 kMaxBundledTraffic = 32 * 1024 * 1024;

struct BundleSource {
    QString program;      // "velqo" or "velqo-cli"
    QStringList settings; // the settings in use, "name: value" each
    QByteArray traffic;   // JSON Lines; empty for none
    QString trafficFrom;  // where the records come from, for the README
    // The files the programs keep; empty: the usual places (settingsFilePath, backupFolder).
    QString settingsFile;
    QString backupFolder;
};

struct BundleEntry {
    QString name;
    QString what;
    qint64 bytes = 0;
};

struct Bundle {
    QByteArray zip;
    QList<BundleEntry> entries; // README.txt first
};

Bundle buildDiagnosticsBundle(const BundleSource& source, const QDateTime& now);

// Writes the zip whole (a save file) with mode 0600; the error text, empty when written.
QString writeDiagnosticsBundle(const QString& path, const QByteArray& zip);

// The last kMaxBundledTraffic bytes of JSON Lines, from the first whole line in them.
QByteArray boundedTraffic(const QByteArray& lines);

// The name a bundle is offered under: velqo-diagnostics-20270104-101500.zip.
QString bundleFileName(const QDateTime& now);

} // namespace velqo
