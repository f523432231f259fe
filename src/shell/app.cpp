/*
 * Turns the command line into window options, then creates the window and runs the event loop.
 * Arguments are parsed twice with the same option set: once without any application object, to
 * settle help and errors, and once for the real run. Values are checked before the window exists,
 * so a refused one ends with a line on stderr and exit code 1. The notifier, the application and
 * the optional simulated device are locals of the run, and the window is deleted before they go.
 */
#include "app.h"

#include "app_icon.h"
#ifdef VELQO_WITH_SIMULATOR
#include "sim_thread.h"
#endif
#include "main_window.h"
#include "message_box_notifier.h"
#include "settings_file.h"
#include "translation.h"
#include "velqo_version.h"
#include "window_behaviour.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace velqo {

namespace {

// The option set, declared once so that both parsers accept the same arguments. Constructing it
// registers everything on the given parser; the members then serve as the keys for isSet() and
// value(), so the object is kept while its parser is queried.
struct Options {
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Add PATH to the port list (repeatable; the first is "
                                           "selected): a serial port, or a serial device "
                                           "server's tcp://HOST:PORT or rfc2217://HOST:PORT."),
                            QStringLiteral("PATH")};
    QCommandLineOption netLatency{
        QStringLiteral("net-latency"),
        QStringLiteral("Over tcp:// and rfc2217://, the milliseconds a request and its reply may "
                       "spend on the network, added to their time on the line (default 100)."),
        QStringLiteral("MS")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("Language of the window: en or zh (default: English "
                                           "for an English locale, Chinese otherwise)."),
                            QStringLiteral("LANG")};
#ifdef VELQO_WITH_SIMULATOR
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Start a simulated device and select its port.")};
#endif
    QCommandLineOption fixedTiming{
        QStringLiteral("spec-timing"),
        QStringLiteral("Run the tool's fixed timers (start delay, 100 ms polls, 600 ms handshake "
                       "waits) instead of taking each reply as soon as it is whole.")};
    QCommandLineOption offline{
        QStringLiteral("offline"),
        QStringLiteral("Edit without a device: the pages from PROFILE (empty without one); "
                       "connect later to write what differs.")};
    // Placeholders, because QCommandLineOption has no default constructor. The constructor
    // replaces both with the options the parser itself creates, which are the ones to test for.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, {}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, {}};

    explicit Options(QCommandLineParser& parser) {
        parser.setApplicationDescription(
            QStringLiteral("RK20/RK60 configuration and debugging tool"));
        help = parser.addHelpOption();
        version = parser.addVersionOption();
        parser.addOption(port);
        parser.addOption(netLatency);
        parser.addOption(lang);
#ifdef VELQO_WITH_SIMULATOR
        parser.addOption(demo);
#endif
        parser.addOption(fixedTiming);
        parser.addOption(offline);
        parser.addPositionalArgument(QStringLiteral("PROFILE"),
                                     QStringLiteral("With --offline: the profile to edit."),
                                     QStringLiteral("[PROFILE]"));
    }
};

void nameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("velqo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELQO_VERSION));
}

} // namespace

int CVelqoApp::run(int argc, char** argv) {
    // --help, --version and a bad option are answered before the window's QApplication, which
    // aborts where there is no display: a QCoreApplication prints them and ends the program.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QCommandLineParser early;
        const Options options(early);
        // parse() only reports a failure, whereas process() prints and exits. It works on a plain
        // list, so no application object is needed until there is something to print. An ordinary
        // start falls through and leaves this block without having created one.
        if (!early.parse(arguments) || early.isSet(options.help) || early.isSet(options.version)) {
            QCoreApplication console(argc, argv);
            nameTheApplication();
            early.process(console); // exits: 0 for help and version, 1 for a bad option
            return 1;
        }
    }

    QApplication app(argc, argv);
    nameTheApplication();
    // Has to follow the QApplication, since pixmaps cannot be painted before it exists.
    QApplication::setWindowIcon(appIcon());
    // The port dialog closes before the main window shows, and message boxes come and go: the
    // program ends when the window says so (cancel in the port dialog, or closing confirmed).
    QApplication::setQuitOnLastWindowClosed(false);
    WindowBehaviour behaviour;

    QCommandLineParser parser;
    const Options opts(parser);
    parser.process(app);
    const QCommandLineOption& portOption = opts.port;
    const QCommandLineOption& langOption = opts.lang;
#ifdef VELQO_WITH_SIMULATOR
    const QCommandLineOption& demoOption = opts.demo;
#endif
    const QCommandLineOption& fixedTimingOption = opts.fixedTiming;
    const bool offline = parser.isSet(opts.offline);
    const QStringList positional = parser.positionalArguments();
    // A profile is accepted only together with --offline. One positional argument is refused
    // without it (1 > 0) and passes with it (1 > 1 is false); two are refused either way.
    if (positional.size() > (offline ? 1 : 0)) {
        std::fprintf(stderr, "velqo: %s\n",
                     offline ? "--offline takes at most one profile"
                             : "a profile is opened with --offline PROFILE");
        return 1;
    }

    Language language = systemLanguage();
    if (parser.isSet(langOption)) {
        const auto chosen = parseLanguage(parser.value(langOption));
        if (!chosen) {
            std::fprintf(stderr, "velqo: --lang takes en or zh, not '%s'\n",
                         qPrintable(parser.value(langOption)));
            return 1;
        }
        // Replaces the system's language only once the given name has been recognised; an unknown
        // one has already ended the run.
        language = *chosen;
    }
    // A failure here is reported but does not end the run.
    if (!installTranslators(language))
        std::fprintf(stderr, "velqo: the English translation is missing from this build\n");

    CDLGUart::Options options;
    options.settingsPath = settingsFilePath();
    options.extraPorts = parser.values(portOption);
    if (!options.extraPorts.isEmpty())
        options.selectPort = options.extraPorts.first();
    // Checks every given port, not just the selected one, so a mistake in a later --port also
    // stops the start. The simulated device's path is added after this loop and does not pass
    // through it.
    for (const QString& p : options.extraPorts) {
        QString why;
        if (!parsePortSpec(p, &why)) {
            std::fprintf(stderr, "velqo: --port %s\n", qPrintable(why));
            return 1;
        }
    }
    if (parser.isSet(opts.netLatency)) {
        bool ok = false;
        const int ms = parser.value(opts.netLatency).toInt(&ok);
        // toInt() clears ok for text that is not wholly a number, so "20ms" is refused just like
        // -1 or a value above the limit. 0 is allowed. Without the option the link keeps its own
        // default.
        if (!ok || ms < 0 || ms > kMaxNetLatencyMs) {
            std::fprintf(stderr, "velqo: --net-latency takes milliseconds 0..%d, not '%s'\n",
                         kMaxNetLatencyMs, qPrintable(parser.value(opts.netLatency)));
            return 1;
        }
        options.link.netLatencyMs = ms;
    }

#ifdef VELQO_WITH_SIMULATOR
    // The simulated device answers from a thread of its own, as a real device would.
    std::unique_ptr<sim::SimThread> device;
    // The device must be started before its path is used below. It is declared outside this block
    // so that it keeps running until the end of the run, after the window has been deleted.
    if (parser.isSet(demoOption)) {
        device = std::make_unique<sim::SimThread>();
        QString error;
        if (!device->start(&error)) {
            std::fprintf(stderr, "velqo: cannot start the simulated device: %s\n",
                         qPrintable(error));
            return 1;
        }
        // Goes ahead of the ports given with --port and overrides their selection: with both
        // options the simulated port is first in the list and selected.
        options.extraPorts.prepend(device->portPath());
        options.selectPort = device->portPath();
    }
#endif

    MessageBoxNotifier notifier;
    // One main window for the run: a lost port leaves it up, locked until 重新连接.
    auto* window = new CVelqoDlg(notifier, options);
    // Set before either start call, so that the engine has its timing from the first exchange on.
    window->engine().setTiming(parser.isSet(fixedTimingOption) ? Timing::Fixed : Timing::Fast);
    // The window's constructor needs the notifier, so the notifier is made first and learns its
    // parent only now.
    notifier.setParentWidget(window);
    QObject::connect(window, &CVelqoDlg::ended, &app, [] { QApplication::quit(); });
    if (offline)
        window->startOffline(positional.value(0));
    else
        window->start();
    const int status = app.exec();
    // The window has no parent to delete it, and widgets must be destroyed while the QApplication
    // is still alive. Deleting it here also ends it before the notifier it was given.
    delete window;
    return status;
}

} // namespace velqo
