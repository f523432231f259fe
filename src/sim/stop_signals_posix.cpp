/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call of onStop on the event loop, by way of a pipe whose
 * read end a socket notifier watches.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velqo::sim {

namespace {

// A signal handler may only write(): the byte wakes the event loop through the pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop, QString* error) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = QStringLiteral("pipe");
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [onStop = std::move(onStop)] {
                         char c;
                         // Draining first lets several signals that came before this ran share one
                         // onStop(); O_NONBLOCK ends the loop once the pipe is empty.
                         while (::read(signalPipe[0], &c, 1) > 0) {
                         }
                         onStop();
                     });
    // Installed last: onSignal writes to signalPipe[1], which must exist by then.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &sa, nullptr);
    return notifier;
}

} // namespace velqo::sim
