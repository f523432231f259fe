// detect: the line settings of the device's port 1, found by the line scan on the port given.
// The port is opened for the scan and closed after it, its own settings restored.

#include "commands.h"
#include "tr.h"
#include "exit_codes.h"
#include "line_scan.h"
#include "outcome_texts.h"
#include "output.h"
#include "scheduler.h"
#include "port_link.h"
#include "session.h"
#include "trace.h"

#include <QJsonObject>

#include <memory>

namespace velqo::cli {

namespace {

// Takes the second comma-separated field: "115200,N,8,1" gives "N".
QString parityLetter(const LineSettings& line) {
    return line.text().section(u',', 1, 1);
}

// What the scan went through, for the message when nothing answered.
QString triedText(const ScanResult& r, int count) {
    // arg() fills the lowest-numbered placeholder, not the leftmost, so r.tried goes to %1
    // although %2 stands first in the sentence. The time is shown with one decimal: 12340 ms reads
    // 12.3.
    QString text = Tr::tr("已尝试 %2 种串口设置中的 %1 种（波特率 %3，格式 %4），%5 秒")
                       .arg(r.tried)
                       .arg(count)
                       .arg(kBaudItems.join(u' '), kFormatItems.join(u' '))
                       .arg(double(r.elapsedMs) / 1000, 0, 'f', 1);
    if (!r.refused.empty()) {
        QStringList refused;
        for (const LineSettings& l : r.refused)
            refused << l.text();
        text += Tr::tr("；串口不接受 %1").arg(refused.join(u' '));
    }
    return text;
}

// The port, the engine and the scanner of one run.
class DetectRun final : public QObject {
public:
    explicit DetectRun(Session& s) : session_(s) {}
    // Torn down from the user to the used: the scanner works on the engine and the engine on the
    // link, so the link is closed only when neither is left.
    ~DetectRun() override {
        scanner_.reset();
        engine_.reset();
        link_.close();
    }

    void start() {
        // The same list opens the port and drives the scan, so the port starts on the first
        // setting to be tried. front() below needs the list to be non-empty.
        const std::vector<LineSettings> order = scanOrder();
        Session& s = session_;
        const auto spec = parsePortSpec(s.command().port);
        // Refused before any connection is made, because a raw TCP stream gives no way to change
        // the line settings. A port text that does not parse goes on to open().
        if (spec && spec->kind == PortSpec::Kind::Tcp) {
            s.output().failure(BadArgs,
                               Tr::tr("velqo-cli: detect 无法经原始 TCP（%1）设置线路：由服务器的串口设置决定；请在服务器上设置，或使用 rfc2217://")
                                   .arg(s.command().port));
            s.finish(BadArgs);
            return;
        }
        link_.setOptions({s.command().netLatencyMs});
        // Both outcomes are connected before open(), so one that is signalled during the call is
        // not missed.
        connect(&link_, &DeviceLink::openFailed, this, [this] {
            Session& s = session_;
            s.output().failure(OpenFailed, Tr::tr("velqo-cli: 无法打开 %1：%2")
                                               .arg(s.command().port, openFailureText(link_)));
            s.finish(OpenFailed);
        });
        // The list is captured by copy, since the local one may be gone when the port opens.
        connect(&link_, &DeviceLink::opened, this, [this, order] { scan(order); });
        link_.open(s.command().port, order.front().text());
    }

private:
    void scan(const std::vector<LineSettings>& order) {
        engine_ = std::make_unique<Engine>(link_, scheduler_);
        // Tracing is attached before the scanner starts, so the first exchange is in the trace
        // too.
        traceEngine(*engine_);
        // Connected only once the port is open, so a loss during the scan ends with PortFailed and
        // a port that never opened with OpenFailed. The scanner goes first, so it cannot report a
        // result for a session that is already finished.
        connect(&link_, &DeviceLink::failed, this, [this](const QString&) {
            scanner_.reset();
            session_.output().failure(
                PortFailed, QStringLiteral("velqo-cli: %1").arg(portLostText(link_.location())));
            session_.finish(PortFailed);
        });
        // The scanner changes settings through this callback on the open link, and its return
        // value tells whether the port took them.
        scanner_ = std::make_unique<LineScanner>(
            *engine_, [this](const LineSettings& l) { return link_.setLine(l); }, order);
        connect(scanner_.get(), &LineScanner::finished, this, &DetectRun::finished);
        scanner_->start();
    }

    void finished(const ScanResult& r) {
        // Closed before anything is printed: a script that reads the result may open the port
        // at once.
        link_.close();
        Session& s = session_;
        // A busy line shares the exit code of a silent one, NoAnswer; only the message tells them
        // apart.
        if (r.status == ScanResult::Status::LineBusy) {
            s.output().failure(NoAnswer, QStringLiteral("velqo-cli: %1: %2")
                                             .arg(link_.location(),
                                                  lineBusyText(r.lineBusy.value_or(LineBusy{}))));
            s.finish(NoAnswer);
            return;
        }
        // scanner_ must still exist here: it is the sender of the signal being handled, and
        // count() is read from it for the message.
        if (r.status != ScanResult::Status::Found) {
            s.output().failure(NoAnswer,
                               Tr::tr("velqo-cli: %1 上没有设备应答：%2")
                                   .arg(s.command().port, triedText(r, scanner_->count())));
            s.finish(NoAnswer);
            return;
        }
        const QString line = r.line.text();
        s.output().result({Tr::tr("串口设置：%1").arg(line),
                           Tr::tr("单片机版本：%1").arg(r.mcuVersion),
                           Tr::tr("站点号：%1").arg(r.station)},
                          {{QStringLiteral("baud"), r.line.baud},
                           {QStringLiteral("parity"), parityLetter(r.line)},
                           {QStringLiteral("data_bits"), r.line.dataBits},
                           {QStringLiteral("stop_bits"), r.line.stopBits},
                           {QStringLiteral("line"), line},
                           {QStringLiteral("mcu"), r.mcuVersion},
                           {QStringLiteral("station"), r.station},
                           {QStringLiteral("tried"), r.tried},
                           {QStringLiteral("seconds"), double(r.elapsedMs) / 1000}});
        s.finish(Done);
    }

    // The declaration order matters: the engine refers to the link and the scheduler, and the
    // scanner to the engine, so each is declared after what it uses and destroyed before it.
    Session& session_;
    PortLink link_;
    QtScheduler scheduler_;
    // Null until the port has opened, like the scanner.
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LineScanner> scanner_;
};

} // namespace

// Detect does not use s.open(), as the line settings are what it is looking for. The session takes
// ownership before start() runs, because start() may finish the session at once.
void runDetect(Session& s) {
    s.keep(std::make_unique<DetectRun>(s))->start();
}

} // namespace velqo::cli
