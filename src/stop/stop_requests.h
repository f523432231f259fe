#pragma once

// Requests to stop a console program from outside, delivered on the event loop: SIGINT and
// SIGTERM (and SIGHUP when asked) here (stop_requests_posix.cpp); Ctrl+C, Ctrl+Break and the
// console closing on Windows (stop_requests_win.cpp).

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace velqo {

struct StopRequests {
    // A second request, once the first has come, ends the program at once (the system's own
    // action) instead of calling again: for a program that may wait long after the first.
    bool secondEndsProgram = false;
    bool hangUp = false; // SIGHUP also asks (no such request on Windows)
};

// Calls onRequest on the thread that called this, once per request, for as long as the
// returned object lives; nullptr, with the reason in *error when given, if it cannot watch.
std::unique_ptr<QObject> watchStopRequests(std::function<void()> onRequest, StopRequests which,
                                           QString* error = nullptr);

} // namespace velqo
