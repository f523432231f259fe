#include "trace.h"

#include "engine.h"
#include "traffic_json.h"
#include "traffic_store.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace velqo::cli {

namespace {

std::unique_ptr<QFile>& traceFile() {
    static std::unique_ptr<QFile> file;
    return file;
}

} // namespace

bool openTrace(const QString& path, QString* error) {
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>();
    const bool ok =
        path == QLatin1String("-")
            ? file->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (file->setFileName(path), file->open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!ok) {
        *error = file->errorString();
        return false;
    }
    traceFile() = std::move(file);
    return true;
}

void traceEngine(Engine& engine, const QString& port) {
    if (!traceFile())
        return;
    auto clock = std::make_shared<TickClock>();
    QObject::connect(&engine, &Engine::traffic, &engine, [clock, port](const TrafficRecord& r) {
        QFile& file = *traceFile();
        // A line is written whole and flushed, so that a reader that follows
        // the file (tail -f) or the run's end never sees half a record.
        file.write(trafficJsonLine(r, clock->wallMs(r.tick), port));
        file.flush();
    });
}

} // namespace velqo::cli
