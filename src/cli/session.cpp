#include "session.h"

#include "exit_codes.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velqo::cli {

namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe; the event loop does the rest. SA_RESETHAND makes
// the second signal end the program.
void onSignal(int number) {
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

Session::Session(const Command& command, Output& output) : command_(command), output_(output) {
#ifdef Q_OS_UNIX
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    signals_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signals_.get(), &QSocketNotifier::activated, [this] {
        char byte;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        interrupt();
    });
#endif
}

Session::~Session() {
    if (engine_)
        engine_->abort();
}

void Session::interrupt() {
    if (std::exchange(interrupted_, true) || finished_)
        return;
    if (interrupt_)
        return interrupt_();
    if (engine_)
        engine_->abort();
    output_.failure(Interrupted, QStringLiteral("velqo-cli: interrupted"));
    finish(Interrupted);
}

bool Session::open() {
    if (!link_.open(command_.port, command_.line)) {
        output_.failure(OpenFailed, QStringLiteral("velqo-cli: cannot open %1: %2")
                                        .arg(link_.location(), link_.errorString()));
        finish(OpenFailed);
        return false;
    }
    engine_ = std::make_unique<Engine>(link_, scheduler_, output_);
    QObject::connect(&link_, &SerialLink::failed, engine_.get(), [this](const QString& reason) {
        engine_->abort();
        output_.failure(PortFailed, QStringLiteral("velqo-cli: port failed: %1").arg(reason));
        finish(PortFailed);
    });
    return true;
}

void Session::run(Exchange exchange, std::function<void()> done) {
    exchange.finished = [this, done = std::move(done)](const Outcome& o) {
        if (finished_)
            return;
        if (!o.accepted) {
            output_.failure(NoAnswer);
            finish(NoAnswer);
            return;
        }
        done();
    };
    engine_->start(std::move(exchange));
}

void Session::finish(int code) {
    if (finished_)
        return;
    finished_ = true;
    code_ = code;
    QCoreApplication::exit(code);
}

int Session::exec() {
    if (finished_)
        return code_;
    return QCoreApplication::exec();
}

} // namespace velqo::cli
