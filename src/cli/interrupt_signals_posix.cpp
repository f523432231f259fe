#include "interrupt_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velqo::cli {

namespace {

int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe; the event loop does the rest. SA_RESETHAND makes
// the second signal end the program.
void onSignal(int number) {
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

std::unique_ptr<QObject> watchInterrupts(std::function<void()> onInterrupt) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a pipe nobody reads returns (EINTR) at the signal, so
    // the event loop sees it and the run ends; Qt retries its own calls on EINTR.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [onInterrupt = std::move(onInterrupt)] {
                         char byte;
                         while (::read(signalPipe[0], &byte, 1) > 0) {
                         }
                         onInterrupt();
                     });
    return notifier;
}

} // namespace velqo::cli
