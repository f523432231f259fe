// velqo-cli: parameter blocks and live I/O of a device from scripts, on the GUI's engine.

#include "cli_args.h"
#include "tr.h"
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
    printLine(stderr, velqo::Tr::tr("velqo-cli: 无法写入输出：%1").arg(outputFailed()));
    return code == Done || code == Differs ? int(OutputFailed) : code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    useUtf8Console();
    // System errors (strerror, Qt's file and port errors) come in the C locale's English and
    // are shown in the run's language by systemErrorText.
    useCMessages();
    QStringList args = app.arguments().mid(1);
    // --lang is the program's, not a command's: taken out before the command line is read.
    velqo::Language language = velqo::commandLineLanguage();
    const qsizetype at = args.indexOf(QLatin1String("--lang"));
    const auto chosen = at >= 0 && at + 1 < args.size() ? velqo::parseLanguage(args[at + 1])
                                                        : std::nullopt;
    if (chosen)
        language = *chosen;
    velqo::installTranslators(language);
    if (at >= 0 && !chosen) {
        Output out(args.contains(QStringLiteral("--json")), QString());
        out.failure(BadArgs, velqo::Tr::tr("velqo-cli: --lang 取 en 或 zh，而不是“%1”")
                                 .arg(at + 1 < args.size() ? args[at + 1] : QString()));
        return BadArgs;
    }
    if (at >= 0)
        args.remove(at, 2);
    if (args.contains(QLatin1String("--version"))) {
        std::fputs("velqo-cli " VELQO_VERSION "\n", stdout);
        return Done;
    }
    const Parsed parsed = parseArgs(args);
    if (!parsed.command) {
        // A bad command line still owes a --json caller its one document.
        Output out(args.contains(QStringLiteral("--json")), QString());
        out.failure(BadArgs, QStringLiteral("velqo-cli: %1").arg(parsed.error));
        out.note(velqo::Tr::tr("请看“velqo-cli --help”。"));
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
                    velqo::Tr::tr("velqo-cli: --trace：无法写入 %1：%2").arg(cmd.trace, why));
        return BadArgs;
    }
    Session session(cmd, out);
    for (const Entry& e : kCommands)
        if (e.kind == cmd.kind)
            e.run(session);
    return ended(session.exec());
}
