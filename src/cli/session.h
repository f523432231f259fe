#pragma once

// One velqo-cli run: the command, its output, and (once opened) the port and the engine on the
// program's event loop. A run ends with finish(code); the first code counts.

#include "cli_args.h"
#include "engine.h"
#include "output.h"
#include "scheduler.h"
#include "port_link.h"

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace velqo::cli {

// Why the link did not open: "串口被占用" for a port another program holds, else the
// link's own reason.
QString openFailureText(const DeviceLink& link);

class Session {
public:
    Session(const Command& command, Output& output);
    ~Session();

    const Command& command() const { return command_; }
    Output& output() { return output_; }

    // Opens --port with --line, starts an engine on it and calls then; a port that fails
    // later ends the run with exit 4. A port that cannot be opened ends it with exit 3.
    void open(std::function<void()> then);
    Engine& engine() { return *engine_; }
    PortLink& link() { return link_; }

    // Runs the exchange; its give-up ends the run with exit 5 (the message is on stderr).
    void run(Exchange exchange, std::function<void()> done);

    // Keeps obj (an identifier, a timer) until the session ends, before the engine goes.
    template <class T> T* keep(std::unique_ptr<T> obj) {
        T* raw = obj.get();
        kept_.push_back(std::move(obj));
        return raw;
    }

    // SIGINT and SIGTERM reach handler on the event loop (through a pipe the signal handler
    // writes to). Without one, a signal aborts the exchange and ends the run with exit 6. A
    // second signal ends the program at once.
    void onInterrupt(std::function<void()> handler) { interrupt_ = std::move(handler); }
    // A port that fails while in use reaches handler with the reason (the engine aborted)
    // instead of the plain failure with exit 4; the handler ends the run.
    void onPortFailure(std::function<void(const QString&)> handler) {
        portFailure_ = std::move(handler);
    }
    bool interrupted() const { return interrupted_; }
    // What stopped an interrupted run: "velqo-cli: interrupted", or the passed --deadline.
    QString interruptText() const;

    void finish(int code);
    bool finished() const { return finished_; }
    // The event loop until finish; the exit code.
    int exec();

private:
    void interrupt();

    const Command& command_;
    Output& output_;
    PortLink link_;
    QtScheduler scheduler_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::unique_ptr<QObject>> kept_; // destroyed first
    std::unique_ptr<QObject> signals_;           // SIGINT, SIGTERM (Ctrl+C, Ctrl+Break on Windows)
    std::unique_ptr<QTimer> deadline_;           // --deadline: an interrupt of its own
    std::function<void()> interrupt_;
    std::function<void(const QString&)> portFailure_;
    bool interrupted_ = false;
    bool deadlinePassed_ = false;
    bool finished_ = false;
    int code_ = 0;
};

} // namespace velqo::cli
