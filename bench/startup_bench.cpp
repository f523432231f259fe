// From OK in the port dialog to the end of the start-up query chain, against the simulated
// device on its own thread, as a ratio to the protocol floor; and the worst event-loop stall
// on the GUI thread over the same run.

#include "ctrl_id.h"
#include "engine.h"
#include "identification.h"
#include "line_settings.h"
#include "main_window.h"
#include "page_table.h"
#include "scheduler.h"
#include "port_link.h"
#include "sim_thread.h"
#include "simulator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace velqo;

namespace {

class NullNotifier final : public Notifier {
public:
    void notify(const Message&) override {}
};

// The floors: the least time each timing can take, with the time on the wire.
//
// Fixed timers: the fixed delays on the critical path, plus the time on the wire where it is
// not hidden inside a wait.
//   handshake: station read, Modbus write, identity, user-program version; each is a send,
//     the 600 ms wait, then the reply and one 100 ms quiet look; then timer 1 (100 ms);
//     a request and its reply that take longer on the wire than the 600 ms wait add the rest;
//   each block of the chain: 100 ms start delay, the request's time on the wire, the 100 ms
//     poll, one 100 ms quiet look; a reply longer on the wire than the poll adds the rest.
// Fast: every request after the first goes 100 ms after the last byte of the previous reply;
//   each request and its reply are on the wire, and the device takes its latency to answer.
//   Timer 1 and the chain's own steps run inside those 100 ms.
struct WireExchange {
    int requestBytes;
    int replyBytes;
};
constexpr WireExchange kHandshake[] = {{16, 17}, {11, 8}, {9, 9 + 7}, {16, 34}};
constexpr int kDeviceLatencyMs = 5; // the simulated device's delay before every reply

// The reads of the start-up chain, from the pages' own query sequences.
std::vector<WireExchange> chainBlocks() {
    NullNotifier notifier;
    PortLink link;
    QtScheduler scheduler;
    Engine engine(link, scheduler);
    std::vector<WireExchange> blocks;
    for (const PageEntry& entry : pageTable()) {
        if (!entry.inChain() || !entry.make)
            continue;
        const auto page = entry.make(engine, notifier);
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

Floor fixedFloor(const LineSettings& line) {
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

Floor fastFloor(const LineSettings& line) {
    std::vector<WireExchange> all(std::begin(kHandshake), std::end(kHandshake));
    for (const auto& e : chainBlocks())
        all.push_back(e);
    Floor f;
    f.fixedMs = double(kQuietBeforeRequestMs) * double(all.size() - 1) +
                double(kDeviceLatencyMs) * double(all.size());
    for (const auto& e : all) {
        // Exact bit times, not the whole milliseconds wireTimeMs rounds each frame up to.
        f.wireMs += 1000.0 * (e.requestBytes + e.replyBytes) * line.bitsPerChar() / line.baud;
    }
    f.exposedWireMs = f.wireMs;
    return f;
}

struct Run {
    double ms = 0;
    double worstStallMs = 0;
    double worstStallAtMs = 0; // when it ended, from OK
    bool completed = false;
};

Run runOnce(const QString& port, const QString& settingsPath, Timing timing, bool monitor) {
    NullNotifier notifier;
    CDLGUart::Options o;
    o.extraPorts = {port};
    o.selectPort = port;
    o.settingsPath = settingsPath;
    CVelqoDlg window(notifier, o);
    window.engine().setTiming(timing);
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

struct Mode {
    Timing timing;
    const char* name;
    Floor floor;
    double goal; // the ratio to the floor a median should keep to
};

// Runs the mode's start-ups; false when one did not complete.
bool measure(const Mode& mode, int runs, const QString& port, const QString& settings,
             bool monitor, double* worstStall) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce(port, settings, mode.timing, monitor);
        if (!r.completed) {
            std::fprintf(stderr, "%s, run %d: the start-up chain did not complete\n", mode.name,
                         i + 1);
            return false;
        }
        times.push_back(r.ms);
        *worstStall = std::max(*worstStall, r.worstStallMs);
        std::printf("%s, run %d: %.1f ms, worst stall %.2f ms (ending %.0f ms after OK)\n",
                    mode.name, i + 1, r.ms, r.worstStallMs, r.worstStallAtMs);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    const Floor& f = mode.floor;
    std::printf("%s floor: %.0f ms = fixed delays %.0f ms + %.0f ms on the wire outside the "
                "waits (%.0f ms in all)\n",
                mode.name, f.total(), f.fixedMs, f.exposedWireMs, f.wireMs);
    std::printf("%s median %.1f ms: ratio %.3f to the floor (goal <= %.2f)\n", mode.name, median,
                median / f.total(), mode.goal);
    std::printf("%s worst  %.1f ms: ratio %.3f to the floor\n\n", mode.name, worst,
                worst / f.total());
    return true;
}

} // namespace

// velqo-bench-startup [RUNS] [--fast | --spec-timing] [--monitor]: both timings unless one is
// named; --monitor keeps 通信监视 open through every start-up.
// velqo-bench-startup --floor [--spec-timing]: the floor in ms, for the end-to-end case.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const LineSettings line; // 115200,N,8,1, the dialog's default
    const QStringList args = app.arguments().mid(1);
    const Mode fast{Timing::Fast, "fast", fastFloor(line), 1.15};
    const Mode fixed{Timing::Fixed, "fixed timers (--spec-timing)", fixedFloor(line), 1.03};
    std::vector<Mode> modes;
    if (!args.contains(QStringLiteral("--spec-timing")))
        modes.push_back(fast);
    if (!args.contains(QStringLiteral("--fast")))
        modes.push_back(fixed);
    if (args.contains(QStringLiteral("--floor"))) {
        std::printf("%.3f\n", modes.front().floor.total());
        return 0;
    }
    int runs = 5;
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("--")))
            runs = std::max(1, a.toInt());

    QTemporaryDir dir;
    sim::SimThread device;
    QString error;
    if (!device.start(&error, [](sim::Simulator& s) {
            s.setPacing(true);
            s.device().setReplyDelay(kDeviceLatencyMs);
        })) {
        std::fprintf(stderr, "cannot start the simulated device: %s\n", qPrintable(error));
        return 1;
    }
    const bool monitor = args.contains(QStringLiteral("--monitor"));
    std::printf("OK to end of the start-up chain, %d runs a timing, simulator paced at %s, "
                "%d ms latency%s\n\n",
                runs, qPrintable(line.text()), kDeviceLatencyMs, monitor ? ", 通信监视 open" : "");
    double worstStall = 0;
    for (const Mode& m : modes)
        if (!measure(m, runs, device.portPath(), dir.filePath("settings.ini"), monitor,
                     &worstStall))
            return 1;
    // The longest the window may not answer: one frame at 60 Hz. The stalls seen are paints
    // (the main window's first, a page's after its blocks are shown), never waits on the port.
    std::printf("worst event-loop stall: %.2f ms (goal <= 16.7 ms, one frame at 60 Hz)\n",
                worstStall);
    return 0;
}
