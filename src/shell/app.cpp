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
#include <QDir>

#include <cstdio>

namespace velqo {

int CVelqoApp::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velqo"));
    QApplication::setApplicationVersion(QStringLiteral(VELQO_VERSION));
    QApplication::setWindowIcon(appIcon());
    // The port dialog closes before the main window shows, and message boxes come and go: the
    // program ends when the window says so (cancel in the port dialog, or closing confirmed).
    QApplication::setQuitOnLastWindowClosed(false);
    WindowBehaviour behaviour;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("RK20/RK60 configuration and debugging tool"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Add PATH to the port list (repeatable; the first is selected)."),
        QStringLiteral("PATH"));
    parser.addOption(portOption);
    const QCommandLineOption langOption(
        QStringLiteral("lang"),
        QStringLiteral("Language of the window: en or zh (default: English for an English "
                       "locale, Chinese otherwise)."),
        QStringLiteral("LANG"));
    parser.addOption(langOption);
#ifdef VELQO_WITH_SIMULATOR
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("Start a simulated device and select its port."));
    parser.addOption(demoOption);
#endif
    const QCommandLineOption fixedTimingOption(
        QStringLiteral("spec-timing"),
        QStringLiteral("Run the tool's fixed timers (start delay, 100 ms polls, 600 ms handshake "
                       "waits) instead of taking each reply as soon as it is whole."));
    parser.addOption(fixedTimingOption);
    parser.process(app);

    Language language = systemLanguage();
    if (parser.isSet(langOption)) {
        const auto chosen = parseLanguage(parser.value(langOption));
        if (!chosen) {
            std::fprintf(stderr, "velqo: --lang takes en or zh, not '%s'\n",
                         qPrintable(parser.value(langOption)));
            return 1;
        }
        language = *chosen;
    }
    if (!installTranslators(language))
        std::fprintf(stderr, "velqo: the English translation is missing from this build\n");

    CDLGUart::Options options;
    options.settingsPath = settingsFilePath();
    options.extraPorts = parser.values(portOption);
    if (!options.extraPorts.isEmpty())
        options.selectPort = options.extraPorts.first();

#ifdef VELQO_WITH_SIMULATOR
    // The simulated device answers from a thread of its own, as a real device would.
    std::unique_ptr<sim::SimThread> device;
    if (parser.isSet(demoOption)) {
        device = std::make_unique<sim::SimThread>();
        QString error;
        if (!device->start(&error)) {
            std::fprintf(stderr, "velqo: cannot start the simulated device: %s\n",
                         qPrintable(error));
            return 1;
        }
        options.extraPorts.prepend(device->portPath());
        options.selectPort = device->portPath();
    }
#endif

    MessageBoxNotifier notifier;
    // One main window for the run: a lost port leaves it up, locked until 重新连接.
    auto* window = new CVelqoDlg(notifier, options);
    window->engine().setTiming(parser.isSet(fixedTimingOption) ? Timing::Fixed : Timing::Fast);
    notifier.setParentWidget(window);
    QObject::connect(window, &CVelqoDlg::ended, &app, [] { QApplication::quit(); });
    window->start();
    const int status = app.exec();
    delete window;
    return status;
}

} // namespace velqo
