/*
 * Runs the steps as a loop of callbacks: startStep asks a page for its query, the outcome
 * schedules stepEnded, and that starts the next step or emits ended.
 */
#include "startup_chain.h"

#include <utility>

namespace velqo {

StartupChain::StartupChain(Engine& engine, Scheduler& scheduler, QObject* parent)
    : QObject(parent), engine_(engine), scheduler_(scheduler) {}

StartupChain::~StartupChain() {
    cancelWaits();
}

void StartupChain::cancelWaits() {
    if (timer_)
        scheduler_.cancel(timer_);
    timer_ = 0;
    disconnect(idle_);
}

void StartupChain::start(std::vector<Step> steps) {
    stop();
    if (steps.empty())
        return;
    steps_ = std::move(steps);
    pos_ = 0;
    running_ = true;
    startStep();
}

void StartupChain::stop() {
    cancelWaits();
    running_ = false;
    // A query still in flight captured the old number, so its late outcome returns at the check in
    // startStep.
    ++run_;
}

void StartupChain::startStep() {
    emit stepStarted(int(pos_) + 1, int(steps_.size()), steps_[pos_].name);
    Page* page = steps_[pos_].page;
    const bool started = page->StartQuery([this, page, run = run_](const Outcome& o) {
        if (run != run_)
            return;
        if (o.accepted)
            emit pageRead(page);
        timer_ = scheduler_.after(0, [this, accepted = o.accepted] {
            timer_ = 0;
            stepEnded(accepted);
        });
    });
    if (started)
        return;
    // The engine runs an exchange the user started: this step follows it.
    idle_ = connect(&engine_, &Engine::busyChanged, this, [this](bool busy) {
        if (busy)
            return;
        // One wait per idle: a later busyChanged must not schedule a second startStep.
        disconnect(idle_);
        timer_ = scheduler_.after(0, [this] {
            timer_ = 0;
            startStep();
        });
    });
}

void StartupChain::stepEnded(bool accepted) {
    // A give-up leaves pos_ alone; with 5 steps, the last acceptance makes it 5 and ends the
    // chain.
    if (accepted && ++pos_ < steps_.size()) {
        startStep();
        return;
    }
    running_ = false;
    emit ended(accepted);
}

} // namespace velqo
