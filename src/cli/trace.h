#pragma once

// --trace FILE: the engine's traffic records of the run as JSON Lines (the schema of
// traffic_json.h), to a file or, for "-", to stderr. One trace a run; every engine of the run
// writes to it, provision's with each unit's port in its records.

#include <QString>

namespace velqo {
class Engine;
}

namespace velqo::cli {

// Opens the run's trace (truncating the file); an empty path opens none. False with the reason
// when the file cannot be opened for writing.
bool openTrace(const QString& path, QString* error);
// The engine's records go to the run's trace, if one is open; port, when given, in each.
void traceEngine(Engine& engine, const QString& port = {});

} // namespace velqo::cli
