// velqo-cli: raw parameter-block work on a device, on the same engine as the GUI.

#include "cli_args.h"
#include "engine.h"
#include "identification.h"
#include "scheduler.h"
#include "serial_link.h"
#include "settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaEnum>
#include <QTimer>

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

    if (cmd.kind == cli::Command::Kind::Identify) {
        // The accepted MCU codes come from the settings file in the current directory, as the
        // port dialog reads them.
        const QString codes = ProfileFile::load(QDir::current().filePath(kSettingsFileName))
                                  .value(kMcuSection, kMcuVersionKey);
        Identifier identifier(engine, codes);
        QObject::connect(&identifier, &Identifier::finished, &app, [&](const IdentifyResult& r) {
            out(stdout, QStringLiteral("station: %1").arg(r.station));
            out(stdout, QStringLiteral("mcu: %1").arg(r.mcuVersion));
            if (r.status == IdentifyResult::Status::Identified ||
                r.status == IdentifyResult::Status::UserVersionMissing)
                out(stdout, QStringLiteral("user program: %1").arg(r.userProgramVersion));
            const auto message = messageFor(r);
            if (message)
                out(stderr, message->text);
            app.exit(message ? NoAnswer : Done);
        });
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer); // a coarse timer may end a stated limit 5% early
        QObject::connect(&limit, &QTimer::timeout, &app, [&] {
            const char* what =
                QMetaEnum::fromType<Identifier::Stage>().valueToKey(int(identifier.stage()));
            identifier.stop();
            out(stderr,
                QStringLiteral("velqo-cli: the device did not complete identification within "
                               "%1 s (waiting at %2)")
                    .arg(cmd.timeoutSeconds)
                    .arg(QLatin1String(what)));
            app.exit(NoAnswer);
        });
        limit.start(cmd.timeoutSeconds * 1000);
        identifier.start();
        return app.exec();
    }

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
