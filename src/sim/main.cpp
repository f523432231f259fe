// velqo-sim: the simulated RK20/RK60 device on a pseudo-terminal, or behind a simulated serial
// device server (--listen).
//
// The first line on stdout is the path (or address) to open; then one line per control command,
// "ok <what was done>" or "error <command>: <reason>". SIGINT and SIGTERM stop the device
// and remove the link and the control FIFO.

#include "replay.h"
#include "simulator.h"
#include "stop_requests.h"

#include "line_settings.h"
#include "velqo_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using velqo::sim::Simulator;

namespace {

// Flushes after each line because stdout is block-buffered when it is a pipe: a program waiting
// for the address would otherwise see nothing until the buffer filled.
void say(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns the exit code so that a failed check in main can be written as one return statement. The
// reason goes to stderr, which leaves stdout to the address and the command results.
int fail(const QString& why) {
    std::fprintf(stderr, "velqo-sim: %s\n", why.toLocal8Bit().constData());
    return 2;
}

} // namespace

// Works in stages that build on each other: parse the options, fill the device's memory and
// settings, set the faults, attach the log and save files, start the line, open the control FIFO,
// print the address, run the event loop. A check that fails along the way returns 2 before an
// address is printed, so a caller that reads no first line knows the start failed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velqo-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELQO_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated RK20/RK60 device on a pseudo-terminal."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Symbolic link to the pty at PATH."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Serve as a serial device server instead of a pty: tcp://HOST:PORT (raw) or "
                       "rfc2217://HOST:PORT (PORT 0: a free one); the first line is the address."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Control FIFO at PATH (one command a line)."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption load(QStringLiteral("load"),
                                  QStringLiteral("Load the memory from a JSON file."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption save(QStringLiteral("save"),
                                  QStringLiteral("Save the memory to FILE after every write."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption logFile(QStringLiteral("log"),
                                     QStringLiteral("Log every request and reply to FILE."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Send bytes at line speed."));
    const QCommandLineOption lineMatch(
        QStringLiteral("line-match"),
        QStringLiteral("Stay silent unless the line matches the --pc-port's settings."));
    const QCommandLineOption line(
        QStringLiteral("line"),
        QStringLiteral("Settings of the --pc-port, such as 9600,E,8,1."),
        QStringLiteral("SETTINGS"));
    // The parser is given no default value; the 1 comes from the device's own initial port, which
    // stays when the option is absent.
    const QCommandLineOption pcPort(
        QStringLiteral("pc-port"),
        QStringLiteral("The device's port (1..3) the line stands for; default 1."),
        QStringLiteral("N"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Station number (Modbus address = low byte)."),
                                     QStringLiteral("N"));
    const QCommandLineOption mcu(QStringLiteral("mcu"), QStringLiteral("MCU version text."),
                                 QStringLiteral("TEXT"));
    const QCommandLineOption upv(QStringLiteral("upv"),
                                 QStringLiteral("User-program version text."),
                                 QStringLiteral("TEXT"));
    const QCommandLineOption clock(QStringLiteral("clock"),
                                   QStringLiteral("Device clock at start, YYYY-MM-DDTHH:MM:SS."),
                                   QStringLiteral("TIME"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Fault: answer nothing."));
    const QCommandLineOption drop(QStringLiteral("drop"),
                                  QStringLiteral("Fault: lose the next N replies."),
                                  QStringLiteral("N"));
    const QCommandLineOption badcrc(QStringLiteral("badcrc"),
                                    QStringLiteral("Fault: damage the CRC of the next N replies."),
                                    QStringLiteral("N"));
    const QCommandLineOption split(
        QStringLiteral("split"), QStringLiteral("Fault: split the next reply with a gap of G ms."),
        QStringLiteral("G"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Fault: wait MS before every reply."),
                                   QStringLiteral("MS"));
    const QCommandLineOption station(QStringLiteral("reply-station"),
                                     QStringLiteral("Fault: Modbus replies as station N."),
                                     QStringLiteral("N"));
    const QCommandLineOption exception(
        QStringLiteral("exception"),
        QStringLiteral("Fault: Modbus exception code N to every request."), QStringLiteral("N"));
    const QCommandLineOption mute(
        QStringLiteral("mute"),
        QStringLiteral("Fault: no reply to parameter requests for AREA (1, 2 or 3)."),
        QStringLiteral("AREA"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Answer as the device of a recorded trace (JSON Lines of velqo-cli --trace "
                       "or the traffic monitor's export)."),
        QStringLiteral("TRACE"));
    const QCommandLineOption match(
        QStringLiteral("match"),
        QStringLiteral("With --replay: 'order' takes the requests in recorded order (default); "
                       "'keyed' finds a request by its bytes anywhere in the trace."),
        QStringLiteral("order|keyed"));
    const QCommandLineOption replayPort(
        QStringLiteral("replay-port"),
        QStringLiteral("With --replay: the unit's records of a trace of several ports."),
        QStringLiteral("PORT"));
    p.addOptions({link,   listen,  control, load,  save,    logFile,   pace,   lineMatch,
                  pcPort, line,   address, mcu,   upv,     clock,     silent, drop,
                  badcrc, split,   delay, station, exception, mute,   replay,
                  match,  replayPort});
    // Prints the help or version text, or an error for an unknown option, and exits the process
    // itself in those cases. What is left to check here is stray positional arguments.
    p.process(app);
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first()));

    Simulator sim;
    QString why;
    if (p.isSet(replay)) {
        // The trace holds what came back: the memory, the identity and the faults are not used.
        QStringList unused;
        // The options that a replay cannot honour are collected first, so that one message names
        // them all. --silent, --line-match, --pc-port and --line are not in the list, because
        // silence and the line match still apply to a replayed device.
        for (const QCommandLineOption* o : {&load, &save, &address, &mcu, &upv, &clock, &drop,
                                            &badcrc, &split, &delay, &station, &exception, &mute})
            if (p.isSet(*o))
                unused << QStringLiteral("--") + o->names().first();
        if (!unused.isEmpty())
            return fail(QStringLiteral("--replay answers what the trace holds; %1 cannot be used "
                                       "with it")
                            .arg(unused.join(QStringLiteral(", "))));
        auto mode = velqo::sim::ReplayMatch::Order;
        if (p.isSet(match)) {
            if (p.value(match) == QLatin1String("keyed"))
                mode = velqo::sim::ReplayMatch::Keyed;
            else if (p.value(match) != QLatin1String("order"))
                return fail(QStringLiteral("--match: 'order' or 'keyed', not '%1'")
                                .arg(p.value(match)));
        }
        QStringList reasons;
        // Reading can fail for several reasons at once, so each is printed on its own line with
        // the trace's path, and the exit code is the same 2 that fail returns.
        auto trace = velqo::sim::readReplayTrace(p.value(replay), p.value(replayPort), &reasons);
        if (!trace) {
            for (const QString& r : reasons)
                std::fprintf(stderr, "velqo-sim: --replay %s: %s\n",
                             p.value(replay).toLocal8Bit().constData(),
                             r.toLocal8Bit().constData());
            return 2;
        }
        // The records are moved out of the optional, so trace must not be read after this.
        sim.setReplayer(std::make_unique<velqo::sim::Replayer>(std::move(*trace), mode));
    } else if (p.isSet(match) || p.isSet(replayPort)) {
        return fail(QStringLiteral("--match and --replay-port go with --replay"));
    }
    // Loading comes before the options that change single values, so those win over the file:
    // --line, --address and --upv write into the same memory that the file has just filled.
    if (p.isSet(load) && !sim.loadMemory(p.value(load), &why))
        return fail(why);
    if (p.isSet(pcPort) && !sim.device().setPcPort(p.value(pcPort).toInt()))
        return fail(QStringLiteral("--pc-port: 1, 2 or 3, not %1").arg(p.value(pcPort)));
    if (p.isSet(line)) {
        const auto s = velqo::parseLineSettings(p.value(line));
        // Two things can go wrong and share one message: the text does not parse, or it parses but
        // the port has no code for such a setting, for instance a speed outside the baud list.
        if (!s || !sim.device().setPcPortSettings(*s))
            return fail(QStringLiteral("--line: no port %1 setting %2")
                            .arg(sim.device().pcPort())
                            .arg(p.value(line)));
    }
    if (p.isSet(address)) {
        bool ok = false;
        // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is octal 8. The range is
        // checked before the cast to quint16, since 65536 would otherwise wrap to 0. A number
        // above 255 is allowed, but Modbus sees only its low byte: 0x0102 answers as station 2.
        const uint n = p.value(address).toUInt(&ok, 0);
        if (!ok || n > 0xFFFF)
            return fail(QStringLiteral("--address: 0..65535"));
        sim.device().setMemory(0x01, velqo::kStationNumberOffset, velqo::stationBytes(quint16(n)));
    }
    if (p.isSet(mcu))
        sim.device().setMcuVersion(p.value(mcu));
    if (p.isSet(upv))
        sim.device().setUserProgramVersion(p.value(upv));
    if (p.isSet(clock)) {
        const QDateTime t = QDateTime::fromString(p.value(clock), Qt::ISODate);
        if (!t.isValid())
            return fail(QStringLiteral("--clock: YYYY-MM-DDTHH:MM:SS"));
        // The fields are tied to the simulator's present time, and the clock runs on from there.
        // setClock takes only the date and the time of day, so a zone given in the text does not
        // shift them.
        sim.device().io().setClock(t, sim.now());
    }
    sim.device().setRequireLineMatch(p.isSet(lineMatch));
    sim.setPacing(p.isSet(pace));
    // Fault flags take the control channel's way in.
    const std::pair<const QCommandLineOption*, const char*> faults[] = {
        {&drop, "drop"},       {&badcrc, "badcrc"},       {&split, "split"}, {&delay, "delay"},
        {&station, "station"}, {&exception, "exception"}, {&mute, "mute"}};
    // Kept out of the table below because this flag has no value to append.
    if (p.isSet(silent))
        sim.control(QStringLiteral("silent on"));
    for (const auto& [option, command] : faults) {
        if (!p.isSet(*option))
            continue;
        // The flag is turned into a command line, so --drop 3 becomes "drop 3" and the value is
        // judged in one place for both ways in. The command word can differ from the flag:
        // --reply-station 5 becomes "station 5". The error therefore uses the option's own name,
        // which is what the user typed.
        const auto r = sim.control(QLatin1String(command) + u' ' + p.value(*option));
        if (!r.ok)
            return fail(QStringLiteral("--%1: %2").arg(option->names().first(), r.message));
    }
    if (p.isSet(logFile) && !sim.setLogFile(p.value(logFile), &why))
        return fail(why);
    // Saving once at the start makes the file hold the state after --load and the options above,
    // even if no write ever arrives, and shows a path that cannot be written before the line
    // opens. With the same file for --load and --save this is harmless in order: it has been read
    // by now.
    if (p.isSet(save)) {
        sim.setSaveFile(p.value(save));
        if (!sim.saveMemory(p.value(save), &why))
            return fail(why);
    }
    if (p.isSet(link))
        sim.setLinkPath(p.value(link));
    if (p.isSet(listen) && !sim.setListen(p.value(listen), &why))
        return fail(QStringLiteral("--listen: %1").arg(why));

    // Every request stops it (a hang-up too): stopping takes no time.
    const auto stopWatch = velqo::watchStopRequests(
        [&] {
            // The simulator is stopped here and again after exec returns, so stop must bear a
            // second call. The references stay valid because app and sim are declared before
            // stopWatch and so are destroyed after it.
            sim.stop();
            app.quit();
        },
        {.secondEndsProgram = false, .hangUp = true}, &why);
    if (!stopWatch)
        return fail(why);

    // Comes after the configuration, so that the first request already meets the chosen memory,
    // faults, pacing and log.
    if (!sim.start(&why))
        return fail(why);
    if (p.isSet(control) && !sim.listenControl(p.value(control), &why)) {
        // The line is already running at this point, so it has to be taken down before leaving.
        sim.stop();
        return fail(why);
    }
    // Connected only after the fault flags have gone through control, so that their results cannot
    // reach stdout ahead of the address. A flag's failure is reported by fail instead.
    QObject::connect(&sim, &Simulator::controlApplied, &app,
                     [](const QString& l, const velqo::sim::ControlResult& r) {
                         say(r.ok ? QStringLiteral("ok ") + r.message
                                  : QStringLiteral("error %1: %2").arg(l, r.message));
                     });
    // A request the trace does not hold: said on stderr as it happens (the log has it too).
    QObject::connect(&sim, &Simulator::replayMissed, &app, [](const QString& report) {
        std::fprintf(stderr, "velqo-sim: %s\n", report.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    // Printed once the line and the control FIFO are both open, so a caller that has read it can
    // use either at once. It cannot come earlier: with port 0 the real port is known only after
    // start.
    say(sim.portPath());
    const int rc = app.exec();
    sim.stop();
    return rc;
}
