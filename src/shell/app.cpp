#include "app.h"

#include "demo_device.h"
#include "main_window.h"
#include "message_box_notifier.h"
#include "settings_file.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace velqo {

namespace {

QIcon makeAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1F, 0x5F, 0xAF));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(size * 7 / 16);
        p.setFont(f);
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("RK"));
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

int CVelqoApp::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velqo"));
    QApplication::setApplicationVersion(QStringLiteral(VELQO_VERSION));
    QApplication::setWindowIcon(makeAppIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("RK20/RK60 configuration and debugging tool"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Add PATH to the port list and select it."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("Start a simulated device and select its port."));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.process(app);

    CDLGUart::Options options;
    options.settingsPath = QDir::current().filePath(kSettingsFileName);
    if (parser.isSet(portOption)) {
        options.extraPorts << parser.value(portOption);
        options.selectPort = parser.value(portOption);
    }

    // The simulated device answers from a thread of its own, as a real device would.
    std::unique_ptr<DemoDevice> device;
    if (parser.isSet(demoOption)) {
        device = std::make_unique<DemoDevice>();
        QString error;
        if (!device->start(&error)) {
            std::fprintf(stderr, "velqo: cannot start the simulated device: %s\n",
                         qPrintable(error));
            return 1;
        }
        options.extraPorts << device->portPath();
        options.selectPort = device->portPath();
    }

    MessageBoxNotifier notifier;
    CVelqoDlg window(notifier, options);
    notifier.setParentWidget(&window);
    QObject::connect(&window, &CVelqoDlg::ended, &app, [] { QApplication::quit(); });
    window.start();
    return app.exec();
}

} // namespace velqo
