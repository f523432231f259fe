#include "cli_args.h"

#include "line_settings.h"

namespace velqo::cli {

std::optional<quint32> parseNumber(const QString& text, quint32 max) {
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, base);
    if (!ok || v > max)
        return std::nullopt;
    return quint32(v);
}

std::optional<QByteArray> parseHexBytes(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return std::nullopt;
        digits += c;
    }
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

QString usage() {
    return QStringLiteral(
        "Usage:\n"
        "  velqo-cli --port PATH [--line SETTINGS] read AREA OFFSET LENGTH\n"
        "  velqo-cli --port PATH [--line SETTINGS] write AREA OFFSET HEX\n"
        "  velqo-cli --port PATH [--line SETTINGS] [--timeout SECONDS] identify\n"
        "\n"
        "Raw parameter-block work on an RK20/RK60 device, with the tool's own exchange rules:\n"
        "first send 100 ms after start, a poll every 100 ms, a resend when no good reply came\n"
        "within 1000 ms of the request leaving the port; a read is sent at most 5 times, a\n"
        "write at most 3 times.\n"
        "\n"
        "  --port PATH       serial port name or path (ttyUSB0, /dev/ttyUSB0, /dev/pts/3, COM3)\n"
        "  --line SETTINGS   baud,parity,data bits,stop bits; parity N, O, E or M\n"
        "                    (default 115200,N,8,1)\n"
        "  --timeout SECONDS identify gives up after this long (default 30)\n"
        "  AREA              1, 2 or 3\n"
        "  OFFSET, LENGTH    decimal or 0x-hex; LENGTH 1..984\n"
        "  HEX               payload bytes in hex, with or without spaces (one argument)\n"
        "\n"
        "read prints the payload in hex. write prints \"设置参数完成！\".\n"
        "identify prints the station number, MCU version and user-program version.\n"
        "\n"
        "Exit codes: 0 done; 1 the device did not answer (message on stderr); 2 bad arguments;\n"
        "3 the port could not be opened; 4 the port failed while in use.\n");
}

Parsed parseArgs(const QStringList& args) {
    Command c;
    QStringList positional;
    auto fail = [](const QString& why) { return Parsed{std::nullopt, why}; };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto takeValue = [&](QString* out) {
            const int eq = a.indexOf(u'=');
            if (a.startsWith(QLatin1String("--")) && eq > 0) {
                *out = a.mid(eq + 1);
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        const QString name = a.section(u'=', 0, 0);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            c.kind = Command::Kind::Help;
            return {c, {}};
        } else if (name == QLatin1String("--port")) {
            if (!takeValue(&c.port) || c.port.isEmpty())
                return fail(QStringLiteral("--port needs a port name or path"));
        } else if (name == QLatin1String("--line")) {
            if (!takeValue(&c.line))
                return fail(QStringLiteral("--line needs settings such as 9600,E,8,1"));
            if (!parseLineSettings(c.line))
                return fail(QStringLiteral("invalid line settings '%1' (expected e.g. 9600,E,8,1)")
                                .arg(c.line));
        } else if (name == QLatin1String("--timeout")) {
            QString v;
            const auto n = takeValue(&v) ? parseNumber(v, 86400) : std::nullopt;
            if (!n || *n == 0)
                return fail(QStringLiteral("--timeout needs a number of seconds, 1..86400"));
            c.timeoutSeconds = int(*n);
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty())
        return fail(QStringLiteral("no command given (read, write or identify)"));
    if (c.port.isEmpty())
        return fail(QStringLiteral("--port is required"));

    const QString verb = positional.takeFirst();
    if (verb == QLatin1String("identify")) {
        if (!positional.isEmpty())
            return fail(QStringLiteral("identify takes no arguments"));
        c.kind = Command::Kind::Identify;
        return {c, {}};
    }
    if (verb != QLatin1String("read") && verb != QLatin1String("write"))
        return fail(QStringLiteral("unknown command '%1' (read, write or identify)").arg(verb));
    if (positional.size() != 3)
        return fail(QStringLiteral("%1 needs AREA OFFSET %2")
                        .arg(verb, verb == QLatin1String("read") ? "LENGTH" : "HEX"));
    const auto area = parseNumber(positional[0], 255);
    if (!area || *area < 1 || *area > 3)
        return fail(QStringLiteral("AREA must be 1, 2 or 3, not '%1'").arg(positional[0]));
    const auto offset = parseNumber(positional[1], 0xFFFF);
    if (!offset)
        return fail(QStringLiteral("OFFSET must be 0..65535 (decimal or 0x-hex), not '%1'")
                        .arg(positional[1]));
    c.area = quint8(*area);
    c.offset = quint16(*offset);
    if (verb == QLatin1String("read")) {
        const auto length = parseNumber(positional[2], kMaxPayload);
        if (!length || *length == 0)
            return fail(QStringLiteral("LENGTH must be 1..%1 (decimal or 0x-hex), not '%2'")
                            .arg(kMaxPayload)
                            .arg(positional[2]));
        c.kind = Command::Kind::Read;
        c.length = quint16(*length);
    } else {
        const auto payload = parseHexBytes(positional[2]);
        if (!payload)
            return fail(QStringLiteral("HEX must be an even number of hex digits, not '%1'")
                            .arg(positional[2]));
        if (payload->size() > kMaxPayload)
            return fail(QStringLiteral("HEX is longer than %1 bytes").arg(kMaxPayload));
        c.kind = Command::Kind::Write;
        c.payload = *payload;
    }
    if (quint32(c.offset) + quint32(c.kind == Command::Kind::Read ? c.length : c.payload.size()) >
        0x10000)
        return fail(QStringLiteral("OFFSET plus length passes the end of the 64 KiB area"));
    return {c, {}};
}

} // namespace velqo::cli
