// Profiles of the pages' records: not built yet. The arguments are parsed and checked; the
// run refuses before it opens anything.

#include "commands.h"
#include "exit_codes.h"

namespace velqo::cli {

namespace {

void notBuilt(Session& s) {
    s.output().failure(
        BadArgs, QStringLiteral("velqo-cli: %1: not built yet").arg(commandName(s.command().kind)));
    s.finish(BadArgs);
}

} // namespace

void runDump(Session& s) {
    notBuilt(s);
}

void runDiff(Session& s) {
    notBuilt(s);
}

void runApply(Session& s) {
    notBuilt(s);
}

void runProvision(Session& s) {
    notBuilt(s);
}

} // namespace velqo::cli
