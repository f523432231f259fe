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

#include <QPointer>

#include <cstdio>
#include <functional>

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
    options.settingsPath = QDir::current().filePath(kSettingsFileName);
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
    // A lost port takes its main window with it: a fresh one starts at the port dialog, with
    // the lost port selected, and the message about the loss comes up over it.
    QPointer<CVelqoDlg> window;
    std::function<void(const CDLGUart::Options&)> open = [&](const CDLGUart::Options& o) {
        auto* w = new CVelqoDlg(notifier, o);
        window = w;
        notifier.setParentWidget(w);
        QObject::connect(w, &CVelqoDlg::ended, &app, [] { QApplication::quit(); });
        QObject::connect(w, &CVelqoDlg::portLost, &app, [&, w, o](const Message& lost) {
            CDLGUart::Options again = o;
            again.selectPort = w->link().portName();
            if (!again.extraPorts.contains(again.selectPort))
                again.extraPorts.prepend(again.selectPort); // a typed path, or a port gone
            w->deleteLater();
            open(again);
            notifier.notify(lost);
        });
        w->start();
    };
    open(options);
    const int status = app.exec();
    delete window.data();
    return status;
}

} // namespace velqo
