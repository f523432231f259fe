#include "session.h"

#include "exit_codes.h"
#include "outcome_texts.h"
#include "trace.h"

#include "interrupt_signals.h"
#include "tr.h"

#include <QCoreApplication>

namespace velqo::cli {

Session::Session(const Command& command, Output& output) : command_(command), output_(output) {
    signals_ = watchInterrupts([this] { interrupt(); });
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
        output_.failure(OpenFailed,
                        QStringLiteral("velqo-cli: cannot open %1: %2")
                            .arg(link_.location(),
                                 link_.heldElsewhere() ? portBusyText() : link_.errorString()));
        finish(OpenFailed);
        return false;
    }
    engine_ = std::make_unique<Engine>(link_, scheduler_);
    engine_->setTiming(command_.fixedTiming ? Timing::Fixed : Timing::Fast);
    traceEngine(*engine_);
    QObject::connect(&link_, &SerialLink::failed, engine_.get(), [this](const QString& reason) {
        engine_->abort();
        if (portFailure_)
            return portFailure_(reason);
        output_.failure(PortFailed,
                        QStringLiteral("velqo-cli: %1").arg(portLostText(link_.location())));
        finish(PortFailed);
    });
    return true;
}

void Session::run(Exchange exchange, std::function<void()> done) {
    alsoWhenFinished(exchange, [this, done = std::move(done)](const Outcome& o) {
        if (finished_)
            return;
        if (!o.accepted) {
            output_.failure(NoAnswer);
            finish(NoAnswer);
            return;
        }
        done();
    });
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
