#include "session.h"
#include "translation.h"

#include "exit_codes.h"
#include "outcome_texts.h"
#include "trace.h"

#include "stop_requests.h"
#include "tr.h"

#include <QCoreApplication>
#include <QTimer>

namespace velqo::cli {

Session::Session(const Command& command, Output& output) : command_(command), output_(output) {
    // Between exchanges, so that the run can say what it wrote; a second request while the
    // first is handled ends the program at once.
    signals_ = watchStopRequests([this] { interrupt(); }, {.secondEndsProgram = true});
    // However the line behaves, the run ends: as an interrupt does, between exchanges.
    deadline_ = std::make_unique<QTimer>();
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    QObject::connect(deadline_.get(), &QTimer::timeout, [this] {
        deadlinePassed_ = true;
        interrupt();
    });
    deadline_->start(std::chrono::seconds(command_.deadlineSeconds));
}

QString Session::interruptText() const {
    return deadlinePassed_
               ? Tr::tr("velqo-cli: 已停止：本次运行的 %1 秒期限已过（--deadline）")
                     .arg(command_.deadlineSeconds)
               : Tr::tr("velqo-cli: 已中断");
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
    output_.failure(Interrupted, interruptText());
    finish(Interrupted);
}

QString openFailureText(const DeviceLink& link) {
    return portOpenFailureText(link.openError() == DeviceLink::OpenError::HeldElsewhere,
                               link.openError() == DeviceLink::OpenError::NoPermission,
                               link.accessGroup(), systemErrorText(link.errorString()));
}

void Session::open(std::function<void()> then) {
    link_.setOptions({command_.netLatencyMs});
    // The first open's answers only: a later open (the link reopened on the line a device
    // moved to) is its opener's.
    auto refused = std::make_shared<QMetaObject::Connection>();
    *refused = QObject::connect(&link_, &DeviceLink::openFailed, &link_, [this, refused] {
        QObject::disconnect(*refused);
        output_.failure(OpenFailed, Tr::tr("velqo-cli: 无法打开 %1：%2")
                                        .arg(link_.location(), openFailureText(link_)));
        finish(OpenFailed);
    });
    QObject::connect(&link_, &DeviceLink::opened, &link_, [this, refused, then = std::move(then)] {
        QObject::disconnect(*refused);
        engine_ = std::make_unique<Engine>(link_, scheduler_);
        engine_->setTiming(command_.fixedTiming ? Timing::Fixed : Timing::Fast);
        traceEngine(*engine_);
        QObject::connect(&link_, &DeviceLink::failed, engine_.get(),
                         [this](const QString& reason) {
                             engine_->abort();
                             if (portFailure_)
                                 return portFailure_(reason);
                             output_.failure(PortFailed, QStringLiteral("velqo-cli: %1")
                                                             .arg(portLostText(link_.location())));
                             finish(PortFailed);
                         });
        then();
    }, Qt::SingleShotConnection);
    link_.open(command_.port, command_.line);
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
