// velqo-cli: raw parameter-block work on a device, on the same engine as the GUI.

#include "cli_args.h"
#include "engine.h"
#include "scheduler.h"
#include "serial_link.h"

#include <QCoreApplication>

#include <cstdio>

using namespace velqo;

namespace {

enum Exit { Done = 0, NoAnswer = 1, BadArgs = 2, OpenFailed = 3, PortFailed = 4 };

void out(FILE* f, const QString& text) {
    std::fputs(text.toUtf8().constData(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

// Failures go to stderr, the set confirmation to stdout.
class StreamNotifier final : public Notifier {
public:
    void notify(const Message& m) override {
        out(m.icon == Message::Icon::Information ? stdout : stderr, m.text);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const cli::Parsed parsed = cli::parseArgs(app.arguments().mid(1));
    if (!parsed.command) {
        out(stderr, QStringLiteral("velqo-cli: %1\nTry 'velqo-cli --help'.").arg(parsed.error));
        return BadArgs;
    }
    const cli::Command cmd = *parsed.command;
    if (cmd.kind == cli::Command::Kind::Help) {
        std::fputs(cli::usage().toUtf8().constData(), stdout);
        return Done;
    }

    SerialLink link;
    if (!link.open(cmd.port, cmd.line)) {
        out(stderr,
            QStringLiteral("velqo-cli: cannot open %1: %2").arg(cmd.port, link.errorString()));
        return OpenFailed;
    }
    QtScheduler scheduler;
    StreamNotifier notifier;
    Engine engine(link, scheduler, notifier);
    QObject::connect(&link, &SerialLink::failed, &app, [&](const QString& reason) {
        engine.abort();
        out(stderr, QStringLiteral("velqo-cli: port failed: %1").arg(reason));
        app.exit(PortFailed);
    });

    const Area area = Area(cmd.area);
    Exchange exchange;
    if (cmd.kind == cli::Command::Kind::Read) {
        exchange = queryExchange({Step{
            [=] { return readBlock(area, cmd.offset, cmd.length); },
            [=](QByteArrayView rx) {
                out(stdout,
                    QString::fromLatin1(
                        rx.sliced(kHeaderSize, cmd.length).toByteArray().toHex(' ').toUpper()));
            }}});
    } else {
        exchange =
            setExchange({Step{[=] { return writeBlock(area, cmd.offset, cmd.payload); }, nullptr}});
    }
    exchange.finished = [&](const Outcome& o) { app.exit(o.accepted ? Done : NoAnswer); };
    engine.start(std::move(exchange));
    return app.exec();
}
