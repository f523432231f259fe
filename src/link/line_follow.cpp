/*
 * Chains a line scan, a reopening of the port and an identification into one run that ends in a
 * single result. Each step starts from the callback of the one before: the scan's result leads to
 * the reopen, and its completion to the handshake under a time limit. The engine passes between
 * them, so it must be free whenever the scanner or the identifier starts. running_ gates the late
 * callbacks.
 */
#include "line_follow.h"

#include "engine.h"
#include "scheduler.h"

#include <QPointer>

#include <utility>



namespace velqo {

LineFollower::LineFollower(Engine& engine, std::vector<LineSettings> lines, Apply tryLine,
                           Reopen reopen, QString acceptedCodes, QObject* parent)
    : QObject(parent), engine_(engine), lines_(std::move(lines)), tryLine_(std::move(tryLine)),
      reopen_(std::move(reopen)), codes_(std::move(acceptedCodes)) {}

LineFollower::~LineFollower() {
    stop();
}

bool LineFollower::start() {
    if (running_ || lines_.empty() || engine_.busy())
        return false;
    std::vector<LineSettings> order;
    // Whole rounds, not repeats of one line: lines A and B are tried as A, B, A, B and so on.
    for (int round = 0; round < kFollowRounds; ++round)
        order.insert(order.end(), lines_.begin(), lines_.end());
    scanner_ = std::make_unique<LineScanner>(engine_, tryLine_, std::move(order));
    connect(scanner_.get(), &LineScanner::trying, this, &LineFollower::trying);
    connect(scanner_.get(), &LineScanner::finished, this, &LineFollower::scanned);
    result_ = FollowResult{};
    // Set before the scanner starts, because a scan whose lines are all refused finishes inside
    // start(), and finish() drops a result while running_ is false.
    running_ = true;
    if (!scanner_->start()) {
        running_ = false;
        return false;
    }
    return true;
}

void LineFollower::stop() {
    if (!running_)
        return;
    running_ = false;
    if (limitTimer_)
        engine_.scheduler().cancel(limitTimer_);
    limitTimer_ = 0;
    if (scanner_)
        scanner_->stop();
    if (identifier_)
        identifier_->stop();
    if (std::exchange(holding_, false))
        engine_.release();
}

// The scanner has released the engine before it emits, so it can be acquired again here.
void LineFollower::scanned(const ScanResult& r) {
    if (r.status != ScanResult::Status::Found)
        return finish(FollowResult::Status::NotFound);
    result_.line = r.line;
    // Held meanwhile, so that nothing else is sent while the link is closed and opened again.
    holding_ = engine_.acquire();
    reopen_(r.line, [this, guard = QPointer<LineFollower>(this)](const QString& error) {
        // guard comes first: running_ may be read only while this object still exists. A stop
        // meanwhile makes the answer void.
        if (guard && running_)
            reopened(error);
    });
}

void LineFollower::reopened(const QString& error) {
    // The identifier acquires the engine itself and would fail to start if it were still held
    // here.
    if (std::exchange(holding_, false))
        engine_.release();
    if (!error.isEmpty()) {
        result_.error = error;
        return finish(FollowResult::Status::ReopenFailed);
    }
    identifier_ = std::make_unique<Identifier>(engine_, codes_);
    connect(identifier_.get(), &Identifier::finished, this, &LineFollower::identified);
    // The handshake's first three stages have no send limit and would repeat for as long as the
    // device stays silent; this timer ends them.
    limitTimer_ = engine_.scheduler().after(kFollowIdentifyMs, [this] {
        limitTimer_ = 0;
        identifier_->stop();
        finish(FollowResult::Status::NotIdentified);
    });
    if (!identifier_->start())
        finish(FollowResult::Status::NotIdentified);
}

void LineFollower::identified(const IdentifyResult& r) {
    result_.identity = r;
    // A missing user-program version still counts as followed: that read comes after the MCU
    // version was accepted.
    const bool ok = r.status == IdentifyResult::Status::Identified ||
                    r.status == IdentifyResult::Status::UserVersionMissing;
    finish(ok ? FollowResult::Status::Followed : FollowResult::Status::NotIdentified);
}

void LineFollower::finish(FollowResult::Status status) {
    if (!running_)
        return;
    running_ = false;
    if (limitTimer_)
        engine_.scheduler().cancel(limitTimer_);
    limitTimer_ = 0;
    if (std::exchange(holding_, false))
        engine_.release();
    result_.status = status;
    const FollowResult result = result_; // a receiver may destroy this follower
    emit finished(result);
}

} // namespace velqo
