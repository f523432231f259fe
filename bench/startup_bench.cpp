// From OK in the port dialog to the end of the start-up query chain, against the simulated
// device on its own thread, as a ratio to the protocol floor; and the worst event-loop stall
// on the GUI thread over the same run.

#include "ctrl_id.h"
#include "sim_thread.h"
#include "engine.h"
#include "identification.h"
#include "line_settings.h"
#include "main_window.h"
#include "page_table.h"
#include "scheduler.h"
#include "serial_link.h"
#include "simulator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

using namespace velqo;

namespace {

class NullNotifier final : public Notifier {
public:
    void notify(const Message&) override {}
};

// The protocol floor: the fixed delays on the critical path, plus the time on the wire where it
// is not hidden inside a wait.
//   handshake: station read, Modbus write, identity, user-program version; each is a send,
//     the 600 ms wait, then the reply and one 100 ms quiet look; then timer 1 (100 ms);
//     a request and its reply that take longer on the wire than the 600 ms wait add the rest;
//   each block of the chain: 100 ms start delay, the request's time on the wire, the 100 ms
//     poll, one 100 ms quiet look; a reply longer on the wire than the poll adds the rest.
struct WireExchange {
    int requestBytes;
    int replyBytes;
};
constexpr WireExchange kHandshake[] = {{16, 17}, {11, 8}, {9, 9 + 7}, {16, 34}};

// The reads of the start-up chain, from the pages' own query sequences.
std::vector<WireExchange> chainBlocks() {
    NullNotifier notifier;
    SerialLink link;
    QtScheduler scheduler;
    Engine engine(link, scheduler, notifier);
    std::vector<WireExchange> blocks;
    for (const PageEntry& entry : pageTable()) {
        if (!entry.inChain || !entry.make)
            continue;
        const auto page = entry.make(engine);
        for (const Step& step : page->describeQuery().steps) {
            const QByteArray frame = step.build().frame;
            ParamHeader h;
            if (parseParamHeader(frame, &h))
                blocks.push_back({int(frame.size()), kHeaderSize + h.length + kCrcSize});
        }
        delete page->view();
    }
    return blocks;
}

struct Floor {
    double fixedMs = 0;
    double wireMs = 0;        // every byte's time on the wire
    double exposedWireMs = 0; // the part of it not covered by a wait
    double total() const { return fixedMs + exposedWireMs; }
};

Floor protocolFloor(const LineSettings& line) {
    Floor f;
    for (const auto& e : kHandshake) {
        const double wire = line.wireTimeMs(e.requestBytes + e.replyBytes);
        f.fixedMs += kIdentifyWaitMs + kQuietGapMs;
        f.wireMs += wire;
        f.exposedWireMs += std::max(0.0, wire - kIdentifyWaitMs);
    }
    f.fixedMs += 100; // timer 1 closes the dialog
    for (const auto& e : chainBlocks()) {
        // The poll waits for the request to leave the port; the reply then comes within it.
        const double request = line.wireTimeMs(e.requestBytes);
        const double reply = line.wireTimeMs(e.replyBytes);
        f.fixedMs += kStartDelayMs + kPollMs + kQuietGapMs;
        f.wireMs += request + reply;
        f.exposedWireMs += request + std::max(0.0, reply - kPollMs);
    }
    return f;
}

struct Run {
    double ms = 0;
    double worstStallMs = 0;
    double worstStallAtMs = 0; // when it ended, from OK
    bool completed = false;
};

Run runOnce(const QString& port, const QString& settingsPath, bool monitor) {
    NullNotifier notifier;
    CDLGUart::Options o;
    o.extraPorts = {port};
    o.selectPort = port;
    o.settingsPath = settingsPath;
    CVelqoDlg window(notifier, o);
    window.start();
    if (monitor)
        window.trafficMonitor().show(); // 通信监视 open through the whole start-up
    // A user reads the dialog before pressing OK: let its first layout and paint finish.
    {
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }

    Run run;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ticker; // a 1 ms tick: any gap beyond it is time the event loop was not free
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double stall = (now - last) / 1e6 - 1.0;
        if (stall > run.worstStallMs) {
            run.worstStallMs = stall;
            run.worstStallAtMs = now / 1e6;
        }
        last = now;
    });
    QEventLoop loop;
    QObject::connect(&window, &CVelqoDlg::startupChainEnded, [&](bool completed) {
        run.ms = clock.nsecsElapsed() / 1e6;
        run.completed = completed;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start(1);
    findCtrl<QPushButton>(window.portDialog(), 1)->click();
    loop.exec();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const LineSettings line; // 115200,N,8,1, the dialog's default
    const Floor floor = protocolFloor(line);
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) {
        // For the end-to-end timing through the real program: the same floor, in ms.
        std::printf("%.3f\n", floor.total());
        return 0;
    }
    // velqo-bench-startup [RUNS] [--monitor]
    const bool monitor = argc > 2 && std::strcmp(argv[2], "--monitor") == 0;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    sim::SimThread device;
    QString error;
    if (!device.start(&error, [](sim::Simulator& s) { s.setPacing(true); })) {
        std::fprintf(stderr, "cannot start the simulated device: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<double> times;
    double worstStall = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce(device.portPath(), dir.filePath("settings.ini"), monitor);
        if (!r.completed) {
            std::fprintf(stderr, "run %d: the start-up chain did not complete\n", i + 1);
            return 1;
        }
        times.push_back(r.ms);
        worstStall = std::max(worstStall, r.worstStallMs);
        std::printf("run %d: %.1f ms, worst stall %.2f ms (ending %.0f ms after OK)\n", i + 1, r.ms,
                    r.worstStallMs, r.worstStallAtMs);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    std::printf("\nOK to end of the start-up chain, %d runs, simulator paced at %s%s\n", runs,
                qPrintable(line.text()), monitor ? ", 通信监视 open" : "");
    std::printf("protocol floor: %.0f ms = fixed delays %.0f ms + %.0f ms on the wire outside the "
                "waits (%.0f ms in all)\n",
                floor.total(), floor.fixedMs, floor.exposedWireMs, floor.wireMs);
    std::printf("median %.1f ms: ratio %.3f to the floor (goal <= 1.03)\n", median,
                median / floor.total());
    std::printf("worst  %.1f ms: ratio %.3f to the floor\n", worst, worst / floor.total());
    std::printf("worst event-loop stall: %.2f ms (goal <= 5 ms)\n", worstStall);
    return 0;
}
