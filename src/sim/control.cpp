/*
 * Carries out one line of text as a command on the simulated device and says what came of it. The
 * line is cut at its first space into a command word and an argument, and a chain of comparisons
 * picks the branch, which returns at once. An argument is checked before the device is touched, so
 * a refused line changes nothing. What concerns the pty or the pacing of bytes is not done here
 * but handed back as an Action for the caller.
 */
#include "control.h"

#include "device.h"

#include <QDateTime>

namespace velqo::sim {
namespace {

ControlResult done(const QString& message,
                   ControlResult::Action action = ControlResult::Action::None) {
    return {true, message, action, false};
}

ControlResult refused(const QString& message) {
    // The empty braces give Action its zero value, None, so a refusal asks nothing of the
    // transport.
    return {false, message, {}, false};
}

// Any other text yields nullopt, not false, so a caller can refuse a typing error instead of
// switching something off. An empty argument is refused the same way.
std::optional<bool> onOff(QStringView s) {
    if (s == u"on" || s == u"1")
        return true;
    if (s == u"off" || s == u"0")
        return false;
    return std::nullopt;
}

// Base 0 reads the number as C does: 16, 0x10 and 020 are the same. Text that is no number, a
// negative one and one above max all give nullopt.
std::optional<int> count(QStringView s, int max = 1000000) {
    bool ok = false;
    const int v = s.toInt(&ok, 0);
    if (!ok || v < 0 || v > max)
        return std::nullopt;
    return v;
}

} // namespace

ControlResult applyControl(Device& device, QStringView line, qint64 nowMs) {
    const QStringView text = line.trimmed();
    // A space alone parts the two; a tab between them stays in the command word, which then
    // matches nothing.
    const qsizetype space = text.indexOf(u' ');
    const QStringView cmd = space < 0 ? text : text.left(space);
    const QStringView arg = space < 0 ? QStringView() : text.mid(space + 1).trimmed();
    using A = ControlResult::Action;

    if (cmd == u"silent") {
        const auto on = arg.isEmpty() ? std::optional<bool>(true) : onOff(arg);
        if (!on)
            return refused(QStringLiteral("silent on|off"));
        device.setSilent(*on);
        return done(*on ? QStringLiteral("silent") : QStringLiteral("answering"));
    }
    if (cmd == u"drop" || cmd == u"badcrc" || cmd == u"nocrc" || cmd == u"split" ||
        cmd == u"delay" || cmd == u"short" || cmd == u"header" || cmd == u"late") {
        const auto n = count(arg);
        if (!n)
            return refused(cmd.toString() + QStringLiteral(" needs a number"));
        // The last else belongs to delay: a name added to the condition above without a branch of
        // its own here would set the reply delay.
        if (cmd == u"drop")
            device.dropReplies(*n);
        else if (cmd == u"badcrc")
            device.damageCrc(*n);
        else if (cmd == u"nocrc")
            device.omitCrc(*n);
        else if (cmd == u"split")
            device.splitNextReply(*n);
        else if (cmd == u"short")
            device.shortenReplies(*n);
        else if (cmd == u"header")
            device.damageHeaders(*n);
        else if (cmd == u"late")
            device.delayReplies(*n);
        else
            device.setReplyDelay(*n);
        return done(QStringLiteral("%1 %2").arg(cmd).arg(*n));
    }
    if (cmd == u"station") {
        if (arg == u"off") {
            device.setReplyStation(std::nullopt);
            return done(QStringLiteral("station off"));
        }
        const auto n = count(arg, 255);
        // The limit keeps the cast to quint8 exact: 256 is refused here, where the cast would make
        // it 0.
        if (!n)
            return refused(QStringLiteral("station 0..255|off"));
        device.setReplyStation(quint8(*n));
        return done(QStringLiteral("station %1").arg(*n));
    }
    if (cmd == u"mute") {
        if (arg == u"off") {
            device.muteArea(std::nullopt);
            return done(QStringLiteral("mute off"));
        }
        const auto n = count(arg, 255);
        if (!n)
            return refused(QStringLiteral("mute AREA|off"));
        device.muteArea(quint8(*n));
        return done(QStringLiteral("mute %1").arg(*n));
    }
    if (cmd == u"exception") {
        const auto n = count(arg, 255);
        if (!n)
            return refused(QStringLiteral("exception 0..255"));
        device.setExceptionCode(quint8(*n));
        return done(QStringLiteral("exception %1").arg(*n));
    }
    if (cmd == u"clear") {
        device.clearFaults();
        return done(QStringLiteral("faults cleared"));
    }
    if (cmd == u"hangup")
        return done(QStringLiteral("hangup"), A::HangUp);
    if (cmd == u"reopen")
        return done(QStringLiteral("reopen"), A::Reopen);
    if (cmd == u"pace" || cmd == u"linematch") {
        const auto on = onOff(arg);
        if (!on)
            return refused(cmd.toString() + QStringLiteral(" on|off"));
        if (cmd == u"linematch") {
            device.setRequireLineMatch(*on);
            return done(QStringLiteral("linematch %1").arg(arg));
        }
        // Pacing belongs to the transport, so the device is left alone and the choice travels in
        // the Action.
        return done(QStringLiteral("pace %1").arg(arg), *on ? A::PaceOn : A::PaceOff);
    }
    if (cmd == u"mcu") {
        device.setMcuVersion(arg.toString());
        return done(QStringLiteral("mcu ") + arg.toString());
    }
    if (cmd == u"upv") {
        // The version text lives in area 3, and setting it clears the rest of that area, hence
        // memoryWritten.
        device.setUserProgramVersion(arg.toString());
        ControlResult r = done(QStringLiteral("upv ") + arg.toString());
        r.memoryWritten = true;
        return r;
    }
    if (cmd == u"inputs") {
        if (arg == u"off") {
            device.io().pinDigitalInputs(std::nullopt);
            return done(QStringLiteral("inputs follow time"));
        }
        bool ok = false;
        const uint bits = arg.toUInt(&ok, 16);
        if (!ok || bits > 0xFFFF)
            return refused(QStringLiteral("inputs HEX|off"));
        device.io().pinDigitalInputs(quint16(bits));
        return done(QStringLiteral("inputs %1").arg(bits, 4, 16, QLatin1Char('0')));
    }
    if (cmd == u"analog") {
        const auto parts = arg.split(u' ', Qt::SkipEmptyParts);
        // The size test comes first so that parts[0] and parts[1] exist; a missing value ends in
        // the same refusal as a bad K.
        const auto k = parts.size() == 2 ? count(parts[0], kAnalogueCount - 1) : std::nullopt;
        if (!k)
            return refused(QStringLiteral("analog K VALUE|off"));
        if (parts[1] == u"off") {
            device.io().pinAnalogue(*k, std::nullopt);
            return done(QStringLiteral("analog %1 follows time").arg(*k));
        }
        bool ok = false;
        const float v = parts[1].toFloat(&ok);
        if (!ok)
            return refused(QStringLiteral("analog K VALUE|off"));
        device.io().pinAnalogue(*k, v);
        return done(QStringLiteral("analog %1 %2").arg(*k).arg(v));
    }
    if (cmd == u"requests")
        return done(QStringLiteral("requests %1").arg(device.requestsHeard()));
    if (cmd == u"relays") {
        if (!arg.isEmpty()) {
            bool ok = false;
            const uint bits = arg.toUInt(&ok, 16);
            if (!ok || bits > 0xFF)
                return refused(QStringLiteral("relays [HEX]"));
            device.io().setRelays(quint8(bits));
        }
        // Read back from the device in both cases, so after a set the answer shows the state it
        // now holds.
        return done(QStringLiteral("relays %1").arg(device.io().relays(), 2, 16, QLatin1Char('0')));
    }
    if (cmd == u"clock" && arg.isEmpty())
        return done(QStringLiteral("clock ") +
                    device.io().clock(nowMs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    if (cmd == u"clock") {
        const QDateTime t = QDateTime::fromString(arg.toString(), Qt::ISODate);
        if (!t.isValid())
            return refused(QStringLiteral("clock YYYY-MM-DDTHH:MM:SS"));
        device.io().setClock(t, nowMs);
        return done(QStringLiteral("clock ") + t.toString(Qt::ISODate));
    }
    if (cmd == u"write") {
        const auto parts = arg.split(u' ', Qt::SkipEmptyParts);
        bool okArea = false, okOffset = false;
        const uint a = parts.size() >= 3 ? parts[0].toUInt(&okArea, 16) : 0;
        const uint offset = parts.size() >= 3 ? parts[1].toUInt(&okOffset, 16) : 0;
        QString digits;
        // Byte groups may be spaced or run together: "0A 0B" and "0A0B" store the same two bytes.
        for (qsizetype i = 2; i < parts.size(); ++i)
            digits += parts[i];
        const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
        // a > 0xFF needs its own test because the cast would turn area 0x101 into area 1. fromHex
        // pads an odd digit, so "ABC" gives two bytes, and 4 against 3 refuses it. An offset equal
        // to the area size passes the first comparison but leaves no room for even one byte.
        if (!okArea || !okOffset || Device::areaSize(quint8(a)) == 0 || a > 0xFF ||
            bytes.isEmpty() || bytes.size() * 2 != digits.size() ||
            // Compared apart: offset + size in 32 bits wraps for an offset near 2^32.
            offset > uint(Device::areaSize(quint8(a))) ||
            uint(bytes.size()) > uint(Device::areaSize(quint8(a))) - offset)
            return refused(QStringLiteral("write AREA OFFSET HEX, inside the area"));
        device.setMemory(quint8(a), quint16(offset), bytes);
        ControlResult r = done(QStringLiteral("write %1 bytes").arg(bytes.size()));
        r.memoryWritten = true;
        return r;
    }
    // An empty line ends here too, as does a known word in capitals, since the comparisons are
    // exact.
    return refused(QStringLiteral("unknown command: ") + text.toString());
}

} // namespace velqo::sim
