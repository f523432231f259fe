#pragma once

// Files the window writes (the settings file, backups, profiles) are written off the UI thread,
// one at a time and in order: a write ends with fsync, which can take tens of milliseconds.

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

namespace velqo {

// One thread; the program's end waits for a pending write.
QThreadPool& fileWriter();

// Runs job on the writer, then done(its result) on context's thread; nothing when context is
// gone by then.
template <class Job, class Done> void writeOffThread(QObject* context, Job job, Done done) {
    using Result = std::invoke_result_t<Job>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context,
                     [watcher, done = std::move(done)] {
                         done(watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(&fileWriter(), std::move(job)));
}

} // namespace velqo
