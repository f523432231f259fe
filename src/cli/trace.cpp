#include "trace.h"
#include "translation.h"
#include "tr.h"

#include "engine.h"
#include "last_trace.h"
#include "output.h"
#include "output_file.h"
#include "traffic_json.h"
#include "traffic_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace velqo::cli {

namespace {

struct Trace {
    std::unique_ptr<QFile> file;
    QString path;
    QString failure;
};

Trace& trace() {
    static Trace t;
    return t;
}

void write(const QByteArray& line) {
    Trace& t = trace();
    if (!t.file)
        return;
    QFile& file = *t.file;
    // Unbuffered: a line reaches the file in one write, so a reader that follows it (tail -f)
    // or the run's end never sees half a record; one the disk took only part of is cut off.
    const qint64 at = file.isSequential() ? -1 : file.pos();
    qint64 written = 0;
    while (written < line.size()) {
        // A write the disk took only part of returns the part; the next one says why.
        const qint64 n = file.write(line.constData() + written, line.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == line.size())
        return;
    const QString why = systemErrorText(file.errorString());
    if (at >= 0)
        file.resize(at);
    t.failure = Tr::tr("velqo-cli: 无法写入跟踪文件 %1：%2").arg(t.path, why);
    t.file.reset();
    printLine(stderr, t.failure);
}

} // namespace

bool openTrace(const QString& path, QString* error) {
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>();
    if (path == QLatin1String("-")) {
        if (!file->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = systemErrorText(file->errorString());
            return false;
        }
    } else if (!openOutputFile(*file, path, error)) {
        return false;
    } else {
        // For `velqo-cli bundle`; a record that cannot be written costs the run nothing.
        rememberTrace({QFileInfo(path).absoluteFilePath(),
                       QCoreApplication::arguments().mid(1), QDateTime::currentDateTime()});
    }
    trace() = {std::move(file), path == QLatin1String("-") ? QStringLiteral("(stderr)") : path, {}};
    return true;
}

void traceEngine(Engine& engine, const QString& port) {
    if (!trace().file)
        return;
    auto clock = std::make_shared<TickClock>();
    QObject::connect(&engine, &Engine::traffic, &engine, [clock, port](const TrafficRecord& r) {
        write(trafficJsonLine(r, clock->wallMs(r.tick), port));
    });
}

QString traceFailure() {
    return trace().failure;
}

} // namespace velqo::cli
