// velqo-cli: parameter blocks and live I/O of a device from scripts, on the GUI's engine.

#include "cli_args.h"
#include "commands.h"
#include "console.h"
#include "exit_codes.h"
#include "output.h"
#include "output_file.h"
#include "session.h"
#include "trace.h"
#include "translation.h"
#include "velqo_version.h"

#include <QCoreApplication>

#include <cstdio>

using namespace velqo::cli;

namespace {

using Kind = Command::Kind;

struct Entry {
    Kind kind;
    void (*run)(Session&);
};

const Entry kCommands[] = {
    {Kind::Read, runRead},           {Kind::Write, runWrite}, {Kind::Identify, runIdentify},
    {Kind::Dump, runDump},           {Kind::Diff, runDiff},   {Kind::Apply, runApply},
    {Kind::Provision, runProvision}, {Kind::Relay, runRelay}, {Kind::Inputs, runInputs},
    {Kind::Analog, runAnalog},       {Kind::Clock, runClock}, {Kind::Detect, runDetect},
    {Kind::Modbus, runModbus},
    {Kind::Bundle, runBundle},
};

// The run's code, or exit 7 when stdout or the trace could not take what was written (a full
// disk, a closed pipe): a script must not take an empty or cut file for a result.
int ended(int code) {
    const bool traced = traceFailure().isEmpty(); // its message is on stderr already
    if (closeOutput())
        return traced || (code != Done && code != Differs) ? code : int(OutputFailed);
    printLine(stderr, QStringLiteral("velqo-cli: cannot write the output: %1").arg(outputFailed()));
    return code == Done || code == Differs ? int(OutputFailed) : code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    useUtf8Console();
    QStringList args = app.arguments().mid(1);
    // --lang is the program's, not a command's: taken out before the command line is read.
    velqo::Language language = velqo::systemLanguage();
    if (const qsizetype at = args.indexOf(QLatin1String("--lang")); at >= 0) {
        const auto chosen =
            at + 1 < args.size() ? velqo::parseLanguage(args[at + 1]) : std::nullopt;
        if (!chosen) {
            Output out(args.contains(QStringLiteral("--json")), QString());
            out.failure(BadArgs, QStringLiteral("velqo-cli: --lang takes en or zh, not '%1'")
                                     .arg(at + 1 < args.size() ? args[at + 1] : QString()));
            return BadArgs;
        }
        language = *chosen;
        args.remove(at, 2);
    }
    velqo::installTranslators(language);
    if (args.contains(QLatin1String("--version"))) {
        std::fputs("velqo-cli " VELQO_VERSION "\n", stdout);
        return Done;
    }
    const Parsed parsed = parseArgs(args);
    if (!parsed.command) {
        // A bad command line still owes a --json caller its one document.
        Output out(args.contains(QStringLiteral("--json")), QString());
        out.failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(parsed.error));
        out.note(QStringLiteral("Try 'velqo-cli --help'."));
        return ended(BadArgs);
    }
    const Command& cmd = *parsed.command;
    if (cmd.kind == Kind::Help) {
        std::fputs(usage().toUtf8().constData(), stdout);
        return ended(Done);
    }
    Output out(cmd.json, commandName(cmd.kind));
    // The files the run writes are checked against those it reads before any is opened.
    const QStringList refused = outputRefusals(
        {{cmd.kind == Kind::Provision ? QStringLiteral("TEMPLATE") : QStringLiteral("FILE"),
          cmd.file},
         {QStringLiteral("--units"), cmd.units}},
        {{QStringLiteral("--trace"), cmd.trace}, {QStringLiteral("--report"), cmd.report}});
    if (!refused.isEmpty()) {
        out.failure(BadArgs,
                    QStringLiteral("velqo-cli: %1").arg(refused.join(QStringLiteral("\n  "))));
        return ended(BadArgs);
    }
    if (QString why; !openTrace(cmd.trace, &why)) {
        out.failure(BadArgs,
                    QStringLiteral("velqo-cli: --trace: cannot write %1: %2").arg(cmd.trace, why));
        return BadArgs;
    }
    Session session(cmd, out);
    for (const Entry& e : kCommands)
        if (e.kind == cmd.kind)
            e.run(session);
    return ended(session.exec());
}
