// Renders the windows of the program against the simulated device into PNG files:
//   velqo-screenshots DIR
// Run under a display (scripts/screenshots uses Xvfb) with a CJK font installed.

#include "about_dialog.h"
#include "app_icon.h"
#include "ctrl_id.h"
#include "demo_device.h"
#include "main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velqo;

namespace {

// Drops each message, so reporting one never holds up the run.
class NullNotifier final : public Notifier {
public:
    void notify(const Message&) override {}
};

// Runs a nested event loop, so painting, timers and the start-up chain go on while main() waits.
void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reports a failed write and returns false instead of ending the run, so the remaining pictures
// are still attempted.
bool save(QWidget* w, const QString& path) {
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(appIcon());
    if (argc < 2) {
        std::fprintf(stderr, "usage: velqo-screenshots DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Holds the settings file and removes it at exit; declared before the window so that it
    // outlives it.
    QTemporaryDir scratch;

    DemoDevice device;
    QString error;
    if (!device.start(&error)) {
        std::fprintf(stderr, "cannot start the simulated device: %s\n", qPrintable(error));
        return 1;
    }
    NullNotifier notifier;
    CDLGUart::Options o;
    o.extraPorts = {device.portPath()};
    o.selectPort = device.portPath();
    o.settingsPath = scratch.filePath("settings.ini");
    CVelqoDlg window(notifier, o);
    bool chainDone = false;
    // Connected before start() so that an early end is not missed. The bool is ignored: the wait
    // below is over whichever value the signal carries.
    QObject::connect(&window, &CVelqoDlg::startupChainEnded, [&](bool) { chainDone = true; });
    window.start();
    pump(500);
    bool ok = save(window.portDialog(), out.filePath("port-dialog.png"));

    findCtrl<QPushButton>(window.portDialog(), 1)->click();
    QElapsedTimer t;
    t.start();
    while (!chainDone && t.elapsed() < 15000)
        pump(50);
    if (!chainDone) {
        std::fprintf(stderr, "the start-up chain did not end\n");
        return 1;
    }
    pump(300);
    // Indexed by tab position, so it needs one entry per tab in tab order: tab 2 is saved as
    // page-io.png.
    static const char* const names[] = {"comm", "server", "io", "rtu", "debug", "lan"};
    for (int i = 0; i < window.tabs()->count(); ++i) {
        if (i != CVelqoDlg::CommTab && !window.page(CVelqoDlg::Tab(i)))
            continue; // a tab whose page is not there yet
        window.tabs()->setCurrentIndex(i);
        pump(200);
        // The &= still calls save() after an earlier failure, and one failure is enough to make
        // the exit code 1.
        ok &= save(&window, out.filePath(QStringLiteral("page-%1.png").arg(names[i])));
    }
    CAboutDlg about(&window);
    about.show();
    pump(200);
    ok &= save(&about, out.filePath("about.png"));
    return ok ? 0 : 1;
}
