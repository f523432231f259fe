#pragma once

// --trace FILE: the engine's traffic records of the run as JSON Lines (the schema of
// traffic_json.h), to a file or, for "-", to stderr. One trace a run; every engine of the run
// writes to it, provision's with each unit's port in its records.

#include <QString>

namespace velqo {
class Engine;
}

namespace velqo::cli {

// Opens the run's trace (emptying the file); an empty path opens none. False with the reason
// when it cannot be opened for writing or is no regular file (a FIFO, a terminal).
bool openTrace(const QString& path, QString* error);
// The engine's records go to the run's trace, if one is open; port, when given, in each.
void traceEngine(Engine& engine, const QString& port = {});
// Why the trace stopped (a full disk), as a message; empty while it takes every record. The
// first record that cannot be written whole is cut off the file and ends the trace.
QString traceFailure();

} // namespace velqo::cli
