#pragma once

// The start-up chain: every parameter page's query in the table's order, each started when
// the one before has ended (on the next turn, after the other listeners of its outcome), the
// next after an accepted one and none after a give-up. A step the engine is busy for (a Set the
// user started meanwhile) starts once that exchange has ended; such an exchange neither ends
// the chain nor counts as a step.

#include "engine.h"
#include "page.h"
#include "scheduler.h"

#include <QObject>
#include <QString>

#include <vector>

namespace velqo {

class StartupChain final : public QObject {
    Q_OBJECT
public:
    struct Step {
        Page* page;
        QString name; // what the status bar calls it (the tab text)
    };

    StartupChain(Engine& engine, Scheduler& scheduler, QObject* parent = nullptr);
    ~StartupChain() override;

    // Starts with the first step, a chain still running given up; an empty list does nothing.
    void start(std::vector<Step> steps);
    // Ends the chain where it is, saying nothing; the step's query, if running, is the
    // caller's to abort.
    void stop();
    bool running() const { return running_; }

signals:
    // As each step starts (number 1 = the first).
    void stepStarted(int number, int count, const QString& name);
    // A step's query was accepted: its page shows what the device holds.
    void pageRead(velqo::Page* page);
    // Once per start, unless stopped: completed (every page read) or ended at a give-up.
    void ended(bool completed);

private:
    void startStep();
    void stepEnded(bool accepted);
    void cancelWaits();

    Engine& engine_;
    Scheduler& scheduler_;
    std::vector<Step> steps_;
    size_t pos_ = 0;
    bool running_ = false;
    quint64 run_ = 0;   // counts starts and stops: an outcome of an earlier run is dropped
    quint64 timer_ = 0; // the turn after an outcome or after busy ended, 0 when none
    QMetaObject::Connection idle_; // waiting for the engine to end another exchange
};

} // namespace velqo
