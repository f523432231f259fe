#include "stop_requests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velqo {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe; the event loop does the rest.
void onSignal(int number) {
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onRequest, StopRequests which,
                                           QString* error) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [onRequest = std::move(onRequest)] {
                         char byte;
                         while (::read(signalPipe[0], &byte, 1) > 0) {
                         }
                         onRequest();
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a pipe nobody reads returns (EINTR) at the signal, so
    // the event loop sees it; Qt retries its own calls on EINTR. SA_RESETHAND gives the second
    // signal its default action, which ends the program.
    action.sa_flags = which.secondEndsProgram ? SA_RESETHAND : 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    if (which.hangUp)
        ::sigaction(SIGHUP, &action, nullptr);
    return notifier;
}

} // namespace velqo
