// read, write and identify: parameter blocks and the handshake, on the GUI's engine.

#include "commands.h"
#include "tr.h"
#include "debug_modbus.h"
#include "exit_codes.h"
#include "modbus_map.h"
#include "outcome_texts.h"
#include "settings_file.h"

#include <QDir>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTimer>

namespace velqo::cli {

namespace {

// The length is a parameter because the two callers take it from different places: a read from the
// command's length, a write from the size of its payload.
OrderedJson blockJson(const Command& c, int length) {
    return {{QStringLiteral("area"), int(c.area)},
            {QStringLiteral("offset"), int(c.offset)},
            {QStringLiteral("length"), length}};
}

} // namespace

// The reply handler puts the block into a shared string, and the completion handler prints that
// string, so the reply must be handled first. The block starts right after the header. sliced()
// does not clamp, so rx must hold at least kHeaderSize + length bytes. Two data bytes 0x01 0x0A
// come out as "01 0A".
void runRead(Session& s) {
    s.open([&s] {
    const Command& c = s.command();
    auto hex = std::make_shared<QString>();
    Exchange e = queryExchange(
        {Step{[area = Area(c.area), offset = c.offset, length = c.length] {
                  return readBlock(area, offset, length);
              },
              [hex, length = c.length](QByteArrayView rx) {
                  *hex = QString::fromLatin1(
                      rx.sliced(kHeaderSize, length).toByteArray().toHex(' ').toUpper());
              }}},
        s.output());
    s.run(std::move(e), [&s, hex] {
        OrderedJson data = blockJson(s.command(), s.command().length);
        data.insert(QStringLiteral("hex"), *hex);
        s.output().result({*hex}, data);
        s.finish(Done);
    });
    });
}

// The step has no reply handler, since a write has no data to bring back. The lambda holds its own
// copy of the payload, so building the frame does not depend on the local reference to the
// command.
void runWrite(Session& s) {
    s.open([&s] {
    const Command& c = s.command();
    Exchange e = setExchange({Step{[area = Area(c.area), offset = c.offset, payload = c.payload] {
                                       return writeBlock(area, offset, payload);
                                   },
                                   nullptr}},
                             s.output());
    s.run(std::move(e), [&s] {
        // In text the confirmation, a message, is on stdout already.
        s.output().result({}, blockJson(s.command(), int(s.command().payload.size())));
        s.finish(Done);
    });
    });
}

namespace {

// The handshake's step as the user knows it from the port dialog.
QString stageText(Identifier::Stage stage) {
    // There is no default label, so a compiler that checks enum switches can report a stage added
    // without a text. The return after the switch covers a value outside the enumerators.
    switch (stage) {
    case Identifier::Stage::StationNumber:
        return Tr::tr("读取站点号");
    case Identifier::Stage::ModbusWrite:
        return Tr::tr("向寄存器 0x2CDD 的 Modbus 写入");
    case Identifier::Stage::Identity:
        return Tr::tr("身份查询（单片机版本）");
    case Identifier::Stage::UserProgramVersion:
        return Tr::tr("读取用户程序版本");
    }
    return {};
}

} // namespace

// The caller owns the returned object, and destroying it ends both the handshake and its time
// limit, because the timer is its child. done gets a result with an empty text on success, a
// result with a text when the handshake ended in failure, and a null result with a text when the
// limit ran out.
std::unique_ptr<QObject>
identifyOn(Engine& engine, int seconds,
           std::function<void(const IdentifyResult*, const QString&)> done) {
    // The accepted MCU codes come from the settings file the port dialog reads.
    const QString settingsFile = settingsFilePath();
    const QString codes = ProfileFile::load(settingsFile).value(kMcuSection, kMcuVersionKey);
    auto identifier = std::make_unique<Identifier>(engine, codes);
    auto* limit = new QTimer(identifier.get());
    // The unique_ptr is returned to the caller, so the handlers use this plain pointer. It is also
    // the context object of both connections, which therefore end with the identifier.
    Identifier* raw = identifier.get();
    QObject::connect(raw, &Identifier::finished, raw,
                     [limit, done, settingsFile](const IdentifyResult& r) {
        // Without this the timer could still fire after the handshake ended and call done a second
        // time.
        limit->stop();
        const auto message = messageFor(r, mcuCodesPlace(settingsFile));
        done(&r, message ? message->text : QString());
    });
    limit->setSingleShot(true);
    limit->setTimerType(Qt::PreciseTimer); // a coarse timer may end a stated limit 5% early
    QObject::connect(limit, &QTimer::timeout, raw, [raw, seconds, done] {
        // Stage and exception are read before stop(), so the message describes the handshake as it
        // stood when the limit ran out. A refusal during the register write reads as refused;
        // during another stage that stage is named as unanswered and the refusal is appended.
        const Identifier::Stage stage = raw->stage();
        const auto refused = raw->lastException();
        raw->stop();
        // A device that refuses the handshake register's write answers it with a Modbus
        // exception, named by its code as the debug requests name theirs.
        QString why = stage == Identifier::Stage::ModbusWrite && refused
                          ? Tr::tr("%1被拒绝%2").arg(stageText(stage),
                                                               exceptionNote(*refused))
                          : Tr::tr("%1无应答").arg(stageText(stage));
        // After five refusals the handshake reads the station again: the refusal still counts.
        if (refused && stage != Identifier::Stage::ModbusWrite)
            why += Tr::tr("；%1被拒绝%2")
                       .arg(stageText(Identifier::Stage::ModbusWrite), exceptionNote(*refused));
        done(nullptr, Tr::tr("设备未在 %1 秒内完成识别（%2）")
                          .arg(seconds)
                          .arg(why));
    });
    // Even kMaxTimeoutSeconds fits an int here: 86400 * 1000 = 86,400,000 ms.
    limit->start(seconds * 1000);
    // Started last, with both signals connected and the limit running, so an early finish is heard
    // and stops the timer.
    raw->start();
    return identifier;
}

// identified is called for a successful handshake only. A failure is printed here and ends the
// session with NoAnswer, so callers must not finish it again for that case.
void identifyDevice(Session& s, std::function<void(const IdentifyResult&)> identified) {
    s.keep(identifyOn(
        s.engine(), s.command().timeoutSeconds,
        [&s, identified = std::move(identified)](const IdentifyResult* r, const QString& failure) {
            // The text decides, not r: a handshake that failed on its own still passes its result,
            // and what it read is worth printing.
            if (!failure.isEmpty()) {
                // What the handshake read before it failed.
                if (r && r->status != IdentifyResult::Status::LineBusy) {
                    s.output().note(Tr::tr("站点号：%1").arg(r->station));
                    s.output().note(Tr::tr("单片机版本：%1").arg(r->mcuVersion));
                }
                // The timeout text comes without the program's name, so it is added here; a text
                // that came with a result is printed as it stands.
                s.output().failure(NoAnswer,
                                   r ? failure : QStringLiteral("velqo-cli: %1").arg(failure));
                s.finish(NoAnswer);
                return;
            }
            if (r->modbusWriteSkipped)
                s.output().note(QStringLiteral("velqo-cli: %1").arg(modbusWriteSkippedText()));
            // r cannot be null here, because a null result comes only with the timeout text, which
            // is never empty.
            identified(*r);
        }));
}

void runIdentify(Session& s) {
    s.open([&s] {
    identifyDevice(s, [&s](const IdentifyResult& r) {
        s.output().result({Tr::tr("站点号：%1").arg(r.station),
                           Tr::tr("单片机版本：%1").arg(r.mcuVersion),
                           Tr::tr("用户程序版本：%1").arg(r.userProgramVersion)},
                          {{QStringLiteral("station"), int(r.station)},
                           {QStringLiteral("mcu"), r.mcuVersion},
                           {QStringLiteral("user_program"), r.userProgramVersion}});
        s.finish(Done);
    });
    });
}

} // namespace velqo::cli
