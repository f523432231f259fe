#pragma once

// What stops velqo-sim from outside: SIGINT, SIGTERM and SIGHUP here (stop_signals_posix.cpp),
// Ctrl+C, Ctrl+Break and the console closing on Windows (stop_signals_win.cpp). The function
// runs on the event loop's thread; the object returned keeps the watch.

#include <QObject>

#include <functional>
#include <memory>

namespace velqo::sim {

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop, QString* error);

} // namespace velqo::sim
