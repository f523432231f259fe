#pragma once

// velqo-sim as a child process: started with arguments, its stdout read line by line with
// deadlines, stopped by its process id (SIGTERM) and killed if it does not go.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velqo::test {

// Where velqo-sim and velqo-cli are: VELQO_BIN_DIR, else the build's own bin directory.
inline QString binDir() {
    const QByteArray dir = qgetenv("VELQO_BIN_DIR");
    return dir.isEmpty() ? QStringLiteral(VELQO_SIM_TEST_BIN_DIR) : QString::fromLocal8Bit(dir);
}

class SimProcess {
public:
    explicit SimProcess(const QStringList& args,
                        const QString& program = QStringLiteral("velqo-sim")) {
        process_.setProgram(binDir() + u'/' + program);
        process_.setArguments(args);
        process_.start();
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The next stdout line, or an empty text after ms.
    QString line(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine()) {
            const int left = int(ms - t.elapsed());
            if (left <= 0 || process_.state() == QProcess::NotRunning)
                break;
            process_.waitForReadyRead(left);
        }
        if (!process_.canReadLine())
            return {};
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    // Sends SIGTERM and waits; kills after ms. The exit code, or -1 when it had to be killed.
    int stop(int ms = 3000) {
        if (process_.state() == QProcess::NotRunning)
            return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        process_.terminate();
        if (!process_.waitForFinished(ms)) {
            process_.kill();
            process_.waitForFinished(ms);
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Waits for the process to end by itself.
    int finish(int ms = 5000) {
        if (!process_.waitForFinished(ms))
            return stop();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString errorOutput() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

} // namespace velqo::test
