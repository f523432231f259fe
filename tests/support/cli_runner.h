#pragma once

// velqo-cli as child processes, with stdin closed as a script may leave it: what each printed
// and how it ended.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velqo::test {

struct CliRun {
    int code = -1; // -1: killed or crashed
    QString out;   // stdout, trimmed
    QString err;
};

// Runs the processes side by side and waits for all of them.
inline std::vector<CliRun> runCli(const QString& program,
                                  const std::vector<QStringList>& argLists) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const auto& args : argLists) {
        auto p = std::make_unique<QProcess>();
        p->setStandardInputFile(QProcess::nullDevice());
        p->start(program, args);
        procs.push_back(std::move(p));
    }
    std::vector<CliRun> runs;
    for (auto& p : procs) {
        CliRun r;
        if (p->waitForFinished(15000) && p->exitStatus() == QProcess::NormalExit)
            r.code = p->exitCode();
        else
            p->kill(), p->waitForFinished(1000);
        r.out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(p->readAllStandardError());
        runs.push_back(r);
    }
    return runs;
}

// What the Modbus commands print for a state word: "DO0 on", "DO1 off", ... one a line.
inline QString stateLines(const char* prefix, quint32 bits, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1%2 %3")
                     .arg(QLatin1String(prefix))
                     .arg(i)
                     .arg(bits >> i & 1 ? QStringLiteral("on") : QStringLiteral("off"));
    return lines.join(u'\n');
}

} // namespace velqo::test
