#pragma once

// velqo-cli's exit codes, the same for every command.

namespace velqo::cli {

enum Exit : int {
    Done = 0,         // done; diff: the device equals the profile
    Differs = 1,      // diff: differences; apply: a field not verified; provision: a unit failed
    BadArgs = 2,      // bad arguments, profile or CSV: nothing was sent
    OpenFailed = 3,   // the port could not be opened (missing, or busy: "串口被占用")
    PortFailed = 4,   // the port failed while in use
    NoAnswer = 5,     // no answer, a refusal (Modbus exception) or a failed identification
    Interrupted = 6,  // SIGINT or SIGTERM: stopped between exchanges, what was written is said
    OutputFailed = 7, // stdout or the report could not be written
};

} // namespace velqo::cli
