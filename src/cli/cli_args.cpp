#include "cli_args.h"
#include "tr.h"

#include "engine.h"
#include "identification.h"
#include "line_scan.h"
#include "line_settings.h"
#include "modbus_map.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace velqo::cli {

namespace {

using Kind = Command::Kind;

struct Verb {
    const char* name;
    Kind kind;
    const char* operands; // what follows the word, for messages; empty when nothing
};

const Verb kVerbs[] = {
    {"read", Kind::Read, "AREA OFFSET LENGTH"},
    {"write", Kind::Write, "AREA OFFSET HEX"},
    {"identify", Kind::Identify, ""},
    {"dump", Kind::Dump, ""},
    {"diff", Kind::Diff, "FILE"},
    {"apply", Kind::Apply, "FILE"},
    {"provision", Kind::Provision, "TEMPLATE.json"},
    {"relay", Kind::Relay, "K on|off"},
    {"inputs", Kind::Inputs, ""},
    {"analog", Kind::Analog, ""},
    {"clock", Kind::Clock, ""},
    {"detect", Kind::Detect, ""},
    {"modbus", Kind::Modbus, "FC ADDRESS COUNT|on|off|VALUE..."},
    {"bundle", Kind::Bundle, "FILE.zip"},
};

const Verb* verbNamed(const QString& name) {
    for (const Verb& v : kVerbs)
        if (name == QLatin1String(v.name))
            return &v;
    return nullptr;
}

const Verb& verbOf(Kind kind) {
    return *std::find_if(std::begin(kVerbs), std::end(kVerbs),
                         [kind](const Verb& v) { return v.kind == kind; });
}

constexpr std::initializer_list<Kind> kOnPort = {
    Kind::Read,  Kind::Write,  Kind::Identify, Kind::Dump,  Kind::Diff,  Kind::Apply,
    Kind::Relay, Kind::Inputs, Kind::Analog,   Kind::Clock, Kind::Detect, Kind::Modbus};
constexpr std::initializer_list<Kind> kModbus = {Kind::Relay, Kind::Inputs, Kind::Analog,
                                                 Kind::Clock, Kind::Modbus};

// Checks an option's value into the command; the reason when it is no good.
using OptionParse = std::optional<QString> (*)(Command& c, const QString& value);

struct Option {
    const char* name;
    bool takesValue;
    std::initializer_list<Kind> commands; // empty: every command
    OptionParse parse;
};

std::optional<QString> parsePort(Command& c, const QString& value) {
    if (value.isEmpty())
        return Tr::tr("--port 需要串口名或路径");
    QString why;
    if (!parsePortSpec(value, &why))
        return QStringLiteral("--port %1").arg(why);
    c.port = value;
    return std::nullopt;
}

std::optional<QString> parseNetLatency(Command& c, const QString& value) {
    const auto n = parseNumber(value, kMaxNetLatencyMs);
    if (!n)
        return Tr::tr("--net-latency 需要 0..%1 的毫秒数，而不是“%2”")
            .arg(kMaxNetLatencyMs)
            .arg(value);
    c.netLatencyMs = int(*n);
    return std::nullopt;
}

std::optional<QString> parseLine(Command& c, const QString& value) {
    if (!parseLineSettings(value))
        return Tr::tr("无效的串口设置“%1”（应如 9600,E,8,1）").arg(value);
    c.line = value;
    return std::nullopt;
}

std::optional<QString> parseTimeout(Command& c, const QString& value) {
    const auto n = parseNumber(value, kMaxTimeoutSeconds);
    if (!n || *n == 0)
        return Tr::tr("--timeout 需要秒数 1..%1").arg(kMaxTimeoutSeconds);
    c.timeoutSeconds = int(*n);
    return std::nullopt;
}

std::optional<QString> parseDeadline(Command& c, const QString& value) {
    const auto n = parseNumber(value, kMaxTimeoutSeconds);
    if (!n || *n == 0)
        return Tr::tr("--deadline 需要秒数 1..%1，而不是“%2”")
            .arg(kMaxTimeoutSeconds)
            .arg(value);
    c.deadlineSeconds = int(*n);
    return std::nullopt;
}

std::optional<QString> parseStation(Command& c, const QString& value) {
    const auto n = parseNumber(value, 255);
    if (n && *n == 0)
        return Tr::tr("--station 0 是广播地址，没有设备应答：请给出 1..%1")
            .arg(kModbusLastStation);
    if (!n || *n > kModbusLastStation)
        return Tr::tr("--station 需要 Modbus 站号 1..%1，而不是“%2”")
            .arg(kModbusLastStation)
            .arg(value);
    c.station = quint8(*n);
    return std::nullopt;
}

// A file the option names, which must not be empty; need is marked with QT_TRANSLATE_NOOP.
template <QString Command::*field>
std::optional<QString> fileOption(Command& c, const QString& value, const char* need) {
    if (value.isEmpty())
        return trShown(QString::fromUtf8(need));
    c.*field = value;
    return std::nullopt;
}

std::optional<QString> parseClockSet(Command& c, const QString& value) {
    if (value == QLatin1String("now")) {
        c.clockSet = Command::ClockSet::Now;
    } else if (const auto t = parseIsoClock(value)) {
        c.clockSet = Command::ClockSet::At;
        c.clockTime = *t;
    } else {
        return Tr::tr("--set 需要 now 或一个存在的时间 YYYY-MM-DDTHH:MM:SS，年份 %1..%2，而不是“%3”")
            .arg(kYearBase)
            .arg(kYearLast)
            .arg(value);
    }
    return std::nullopt;
}

// --line on provision is the line of the units whose row names none.
const Option kOptions[] = {
    {"--port", true, kOnPort, parsePort},
    {"--line",
     true,
     {Kind::Read, Kind::Write, Kind::Identify, Kind::Dump, Kind::Diff, Kind::Apply, Kind::Provision,
      Kind::Relay, Kind::Inputs, Kind::Analog, Kind::Clock, Kind::Modbus},
     parseLine},
    {"--json", false, {}, [](Command& c, const QString&) -> std::optional<QString> {
         c.json = true;
         return std::nullopt;
     }},
    {"--spec-timing", false, {}, [](Command& c, const QString&) -> std::optional<QString> {
         c.fixedTiming = true;
         return std::nullopt;
     }},
    {"--net-latency", true, kOnPort, parseNetLatency},
    {"--deadline", true, kOnPort, parseDeadline},
    {"--timeout",
     true,
     {Kind::Identify, Kind::Dump, Kind::Diff, Kind::Apply, Kind::Provision},
     parseTimeout},
    {"--station", true, kModbus, parseStation},
    {"--dry-run", false, {Kind::Apply}, [](Command& c, const QString&) -> std::optional<QString> {
         c.dryRun = true;
         return std::nullopt;
     }},
    {"--no-verify", false, {Kind::Apply}, [](Command& c, const QString&) -> std::optional<QString> {
         c.noVerify = true;
         return std::nullopt;
     }},
    {"--units", true, {Kind::Provision}, [](Command& c, const QString& v) {
         return fileOption<&Command::units>(c, v, QT_TRANSLATE_NOOP("velqo", "--units 需要一个 CSV 文件"));
     }},
    {"--report", true, {Kind::Provision}, [](Command& c, const QString& v) {
         return fileOption<&Command::report>(c, v, QT_TRANSLATE_NOOP("velqo", "--report 需要一个要写入的 CSV 文件"));
     }},
    {"--set", true, {Kind::Clock}, parseClockSet},
    // Not on bundle: it sends nothing, and takes the last trace in.
    {"--trace",
     true,
     {Kind::Read, Kind::Write, Kind::Identify, Kind::Dump, Kind::Diff, Kind::Apply, Kind::Provision,
      Kind::Relay, Kind::Inputs, Kind::Analog, Kind::Clock, Kind::Detect},
     [](Command& c, const QString& v) {
         return fileOption<&Command::trace>(c, v, QT_TRANSLATE_NOOP("velqo", "--trace 需要一个要写入的文件，或 - 表示标准错误"));
     }},
};

const Option* optionNamed(const QString& name) {
    for (const Option& o : kOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

bool applies(const Option& o, Kind kind) {
    return o.commands.size() == 0 ||
           std::find(o.commands.begin(), o.commands.end(), kind) != o.commands.end();
}

Parsed fail(const QString& why) {
    return Parsed{std::nullopt, why};
}

// The operands of read and write: AREA OFFSET, then LENGTH or HEX.
std::optional<QString> parseBlock(Command& c, const QStringList& operands) {
    const auto area = parseNumber(operands[0], 255);
    if (!area || *area < 1 || *area > 3)
        return Tr::tr("AREA 必须是 1、2 或 3，而不是“%1”").arg(operands[0]);
    const auto offset = parseNumber(operands[1], 0xFFFF);
    if (!offset)
        return Tr::tr("OFFSET 必须是 0..65535（十进制或 0x 十六进制），而不是“%1”")
            .arg(operands[1]);
    c.area = quint8(*area);
    c.offset = quint16(*offset);
    qsizetype length = 0;
    if (c.kind == Kind::Read) {
        const auto n = parseNumber(operands[2], kMaxPayload);
        if (!n || *n == 0)
            return Tr::tr("LENGTH 必须是 1..%1（十进制或 0x 十六进制），而不是“%2”")
                .arg(kMaxPayload)
                .arg(operands[2]);
        c.length = quint16(*n);
        length = c.length;
    } else {
        const auto payload = parseHexBytes(operands[2]);
        if (!payload)
            return Tr::tr("HEX 必须是偶数个十六进制数字，而不是“%1”")
                .arg(operands[2]);
        if (payload->size() > kMaxPayload)
            return Tr::tr("HEX 超过 %1 字节").arg(kMaxPayload);
        c.payload = *payload;
        length = payload->size();
    }
    if (c.offset + length > 0x10000)
        return Tr::tr("OFFSET 加长度超出 64 KiB 区的末尾");
    return std::nullopt;
}

std::optional<QString> parseRelay(Command& c, const QStringList& operands) {
    const auto k = parseNumber(operands[0], kRelayCount - 1);
    if (!k)
        return Tr::tr("K 必须是继电器编号 0..%1（DO0..DO%1），而不是“%2”")
            .arg(kRelayCount - 1)
            .arg(operands[0]);
    if (operands[1] != QLatin1String("on") && operands[1] != QLatin1String("off"))
        return Tr::tr("继电器 %1 需要 on 或 off，而不是“%2”").arg(*k).arg(operands[1]);
    c.relay = int(*k);
    c.relayOn = operands[1] == QLatin1String("on");
    return std::nullopt;
}

// "bits" or "registers": what a function's quantity counts.
QString itemsOf(quint8 function) {
    return bitFunction(function) ? Tr::tr("位") : Tr::tr("寄存器");
}

// The operands of modbus: FC ADDRESS, then COUNT (01..04), on|off (05), VALUE (06), BIT...
// (0F) or VALUE... (10). Each is checked, and the quantity against the protocol's limit for
// the function, before anything is sent.
std::optional<QString> parseModbus(Command& c, const QStringList& operands) {
    if (operands.size() < 3)
        return Tr::tr("modbus 需要 FC ADDRESS，然后是 COUNT（FC 1..4）、on|off（5）、VALUE（6）、BIT...（15）或 VALUE...（16）");
    ModbusCall call;
    const auto fc = parseNumber(operands[0], 255);
    if (!fc || modbusQuantityLimit(quint8(*fc)) == 0)
        return Tr::tr("FC 必须是 1、2、3、4、5、6、15 或 16（十进制或 0x 十六进制），而不是“%1”")
            .arg(operands[0]);
    call.function = quint8(*fc);
    const auto address = parseNumber(operands[1], 0xFFFF);
    if (!address)
        return Tr::tr("ADDRESS 必须是 0..65535（十进制或 0x 十六进制），而不是“%1”")
            .arg(operands[1]);
    call.address = quint16(*address);
    const QStringList rest = operands.mid(2);
    const int limit = modbusQuantityLimit(call.function);
    const QString fn = QString::number(call.function);
    if (!call.writes()) {
        if (rest.size() != 1)
            return Tr::tr("modbus %1 需要 ADDRESS COUNT，一个数").arg(fn);
        const auto n = parseNumber(rest[0], 0xFFFF);
        if (!n || *n == 0)
            return Tr::tr("COUNT 必须是 1..%1（十进制或 0x 十六进制），而不是“%2”")
                .arg(limit)
                .arg(rest[0]);
        if (*n > quint32(limit))
            return Tr::tr("COUNT %1 超过协议每次读取 %2 %3 的上限（功能码 %4）")
                .arg(*n)
                .arg(limit)
                .arg(itemsOf(call.function), fn);
        call.count = int(*n);
    } else if (call.function == kWriteSingleCoil) {
        if (rest.size() != 1 || (rest[0] != QLatin1String("on") && rest[0] != QLatin1String("off")))
            return Tr::tr("modbus 5 需要 ADDRESS on|off，而不是“%1”").arg(rest.join(u' '));
        call.values = {quint16(rest[0] == QLatin1String("on") ? 1 : 0)};
    } else {
        const bool bits = bitFunction(call.function);
        if (call.function == kWriteSingleRegister && rest.size() != 1)
            return Tr::tr("modbus 6 需要 ADDRESS VALUE，一个 0..65535 的值（多个值用功能码 16）");
        if (rest.size() > limit)
            return Tr::tr("%1 个值超过协议每次写入 %2 %3 的上限（功能码 %4）")
                .arg(rest.size())
                .arg(limit)
                .arg(itemsOf(call.function), fn);
        QStringList bad;
        for (const QString& v : rest) {
            const auto n = parseNumber(v, bits ? 1 : 0xFFFF);
            if (!n)
                bad << QStringLiteral("'%1'").arg(v);
            else
                call.values.push_back(quint16(*n));
        }
        if (!bad.isEmpty())
            return (bits ? Tr::tr("每个 BIT 必须是 0 或 1，而不是 %1")
                         : Tr::tr("每个 VALUE 必须是 0..65535（十进制或 0x 十六进制），而不是 %1"))
                .arg(bad.join(QStringLiteral(", ")));
    }
    if (checkCall(call) == CallFault::PastEnd)
        return Tr::tr("ADDRESS %1 加 %2 %3 超出最后的地址 65535")
            .arg(call.address)
            .arg(call.quantity())
            .arg(itemsOf(call.function));
    c.modbus = call;
    return std::nullopt;
}

} // namespace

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

std::optional<ClockFields> parseIsoClock(const QString& text) {
    static const QRegularExpression iso(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    std::array<QString, kClockFieldCount> fields;
    for (int i = 0; i < kClockFieldCount; ++i)
        fields[i] = m.captured(i + 1);
    return parseClock(fields);
}

QString isoClockText(const ClockFields& time) {
    const auto t = clockTexts(time);
    return QStringLiteral("%1-%2-%3T%4:%5:%6").arg(t[0], t[1], t[2], t[3], t[4], t[5]);
}

QString commandName(Command::Kind kind) {
    return kind == Kind::Help ? QString() : QLatin1String(verbOf(kind).name);
}

QString usage() {
    const auto n = [](qint64 v) { return QString::number(v); };
    // A scan of a silent device: every setting waits out its whole try.
    qint64 scanMs = 0;
    const std::vector<LineSettings> order = scanOrder();
    for (const LineSettings& line : order)
        scanMs += scanWaitMs(line.baud, int(identityQuery().size()), kIdentityReplyBytes);
    return QStringLiteral(
        "Usage: velqo-cli COMMAND [OPERANDS] [OPTIONS]   (options before or after the command)\n"
        "\n"
        "Parameter blocks, over the device's own frames:\n"
        "  read AREA OFFSET LENGTH      print LENGTH bytes of AREA from OFFSET, in hex\n"
        "  write AREA OFFSET HEX        write the bytes; prints \"设置参数完成！\"\n"
        "  identify                     the handshake: station, MCU and user-program versions\n"
        "  dump                         every page's fields, one \"path: value\" a line; with\n"
        "                               --json the profile itself, ready for diff and apply\n"
        "  diff FILE                    list the fields of the profile the device does not\n"
        "                               hold, by dotted path with both values\n"
        "  apply FILE [--dry-run] [--no-verify]\n"
        "                               back up the device, write only the ranges that\n"
        "                               hold a change, read back and verify every field\n"
        "  provision TEMPLATE.json --units CSV [--report CSV]   (report columns: port, station,\n"
        "                               mcu, result (succeeded|failed), error, fields_changed,\n"
        "                               seconds, backup)\n"
        "                               apply a template to every unit the CSV lists (the CSV\n"
        "                               names the ports; no --port): each unit is\n"
        "                               identified, checked against the template's model,\n"
        "                               backed up, written and verified, all at once\n"
        "Live I/O, over Modbus RTU:\n"
        "  relay K on|off               switch relay DOK (K 0..%1), then print DO0..DO%1\n"
        "  inputs                       print the digital inputs DI0..DI%2\n"
        "  analog                       print the analogue inputs AI0..AI%3 (\"%4\")\n"
        "  clock [--set now|YYYY-MM-DDTHH:MM:SS]\n"
        "                               set the device clock (now: the PC's local time),\n"
        "                               then print the device clock\n"
        "  modbus FC ADDRESS COUNT      any read: FC 1 coils, 2 discrete inputs (COUNT 1..%19),\n"
        "                               3 holding, 4 input registers (COUNT 1..%20)\n"
        "  modbus 5 ADDRESS on|off      write one coil\n"
        "  modbus 6 ADDRESS VALUE       write one register\n"
        "  modbus 15 ADDRESS BIT...     write coils (0 or 1 each, at most %21)\n"
        "  modbus 16 ADDRESS VALUE...   write registers (at most %22)\n"
        "                               prints one line per address: the address, its value\n"
        "                               in decimal and in hex (for a write, what was sent);\n"
        "                               a refusal names the exception code\n"
        "Line settings:\n"
        "  detect                       find the port's line settings: the identity query at\n"
        "                               every baud rate and format of the port dialog, most\n"
        "                               common first (at most %5 tries, about %6 s), the\n"
        "                               answer confirmed by the station read; prints the line\n"
        "                               as --line takes it and the MCU version (no --line)\n"
        "Diagnostics:\n"
        "  bundle FILE.zip              write a zip for a developer: the version and system,\n"
        "                               \"系统配置.ini\", the newest backup, the last --trace\n"
        "                               file and the settings in use, with a README saying\n"
        "                               what each is (no --port; nothing is sent anywhere)\n"
        "\n"
        "Options:\n"
        "  --port PATH       serial port: with a slash a path from the current folder\n"
        "                    (s1/tty, /dev/pts/3), else a device name (ttyUSB0 is\n"
        "                    /dev/ttyUSB0; COM3 on Windows); or a serial device server:\n"
        "                    tcp://HOST:PORT (raw: the server's line settings decide, --line\n"
        "                    gives the far line's speed for the timing only) or\n"
        "                    rfc2217://HOST:PORT (--line sets the far line)\n"
        "  --line SETTINGS   baud,parity,data bits,stop bits; parity N, O, E or M\n"
        "                    (default %7)\n"
        "  --json            stdout holds exactly one JSON document, {\"ok\": true, ...} or\n"
        "                    {\"ok\": false, \"exit\": N, \"error\": TEXT}; messages go to stderr\n"
        "  --timeout SECONDS identification gives up after this long (identify, dump, diff,\n"
        "                    apply: default %8; provision: default %9 per unit)\n"
        "  --deadline SECONDS the whole run ends by then, whatever the line does, as an\n"
        "                    interrupt ends it (exit 6; default %23)\n"
        "  --station N       Modbus commands: address station N (1..%10) directly, with no\n"
        "                    handshake; without it the station is the one the device reports\n"
        "  --trace FILE      every frame sent, every reply with its verdict, and no reply,\n"
        "                    resend and give-up, as JSON Lines to FILE (- for stderr);\n"
        "                    provision adds each unit's \"port\"\n"
        "  AREA              1, 2 or 3\n"
        "  OFFSET, LENGTH    decimal or 0x-hex; LENGTH 1..%11\n"
        "  HEX               payload bytes in hex, with or without spaces (one argument)\n"
        "  --lang en|zh      the language of every line a run prints (default: English for\n"
        "                    an English or the C locale, Chinese otherwise); --json keys,\n"
        "                    profiles and backups are the same in either\n"
        "  --help, -h        print this text and exit\n"
        "  --version         print the version and exit\n"
        "\n"
        "  --net-latency MS  over tcp:// and rfc2217://, the time a request and its reply may\n"
        "                    spend on the network, added to their time on the line\n"
        "                    (default 100, 0..60000)\n"
        "  --spec-timing     the tool's fixed timers: first send %12 ms after start, a poll\n"
        "                    every %13 ms, %14 ms per handshake step (for a device that needs\n"
        "                    them; by default a reply is taken as soon as it is whole)\n"
        "\n"
        "Every exchange keeps the tool's rules: a request goes at least %15 ms after the last\n"
        "reply, a resend when no good reply came within %16 ms of the request leaving the\n"
        "port; a read or Modbus request is sent at most %17 times, a write at most %18 times.\n"
        "No command reads stdin.\n"
        "\n"
        "Backups: apply and provision save the device's profile before their first write to\n"
        "$XDG_DATA_HOME/velqo/backups (default ~/.local/share/velqo/backups), one file per\n"
        "device and time; apply such a file to undo.\n"
        "\n"
        "Exit codes:\n"
        "  0  done (diff: the device equals the profile)\n"
        "  1  diff: differences found; apply: a field not verified on read-back;\n"
        "     provision: at least one unit failed\n"
        "  2  bad arguments, a bad profile or CSV (nothing was sent), or a profile that\n"
        "     does not fit the device (nothing was written)\n"
        "  3  the port could not be opened (missing, or busy: \"串口被占用\")\n"
        "  4  the port failed while in use\n"
        "  5  the device did not answer, refused the request (Modbus exception) or failed\n"
        "     identification\n"
        "  6  interrupted (SIGINT, SIGTERM, --deadline): stopped between exchanges; what was\n"
        "     written, what was not and the backup are named\n"
        "  7  stdout, the report or the trace could not be written\n")
        .arg(n(kRelayCount - 1), n(kDigitalInputCount - 1), n(kAnalogueCount - 1),
             QStringLiteral("%0.02f"), n(qint64(order.size())), n((scanMs + 999) / 1000),
             Command{}.line, n(kDefaultTimeoutSeconds), n(kProvisionTimeoutSeconds),
             n(kModbusLastStation), n(kMaxPayload), n(kStartDelayMs), n(kPollMs),
             n(kIdentifyWaitMs), n(kQuietBeforeRequestMs), n(kResendAfterMs),
             n(kQueryResends + 1), n(kSetResends + 1),
             // One call for every figure: "%0.02f" put in by a first call would be taken for
             // a placeholder by a second.
             n(modbusQuantityLimit(kReadCoils)), n(modbusQuantityLimit(kReadHoldingRegisters)),
             n(modbusQuantityLimit(kWriteMultipleCoils)),
             n(modbusQuantityLimit(kWriteMultipleRegisters)), n(kDefaultDeadlineSeconds));
}

Parsed parseArgs(const QStringList& args) {
    QStringList operands;
    std::vector<std::pair<const Option*, QString>> given;
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")))
        return {Command{}, {}};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            operands << a;
            continue;
        }
        const qsizetype eq = a.indexOf(u'=');
        const QString name = eq < 0 ? a : a.left(eq);
        const Option* o = optionNamed(name);
        if (!o)
            return fail(Tr::tr("未知选项“%1”").arg(a));
        if (std::any_of(given.begin(), given.end(), [o](const auto& g) { return g.first == o; }))
            return fail(Tr::tr("%1 给出了两次").arg(name));
        QString value;
        if (!o->takesValue) {
            if (eq >= 0)
                return fail(Tr::tr("%1 不带值").arg(name));
        } else if (eq >= 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
            value = args[++i];
        } else {
            return fail(Tr::tr("%1 需要一个值").arg(name));
        }
        given.emplace_back(o, value);
    }
    if (operands.isEmpty())
        return fail(Tr::tr("没有给出命令（请看 --help）"));
    const QString word = operands.takeFirst();
    const Verb* verb = verbNamed(word);
    if (!verb)
        return fail(Tr::tr("未知命令“%1”（请看 --help）").arg(word));

    Command c;
    c.kind = verb->kind;
    if (c.kind == Kind::Provision)
        c.timeoutSeconds = kProvisionTimeoutSeconds;
    for (const auto& [o, value] : given) {
        if (!applies(*o, c.kind))
            return fail(
                Tr::tr("%1 不适用于 %2").arg(QLatin1String(o->name), word));
        if (const auto why = o->parse(c, value))
            return fail(*why);
    }

    const QString wanted = QLatin1String(verb->operands);
    const qsizetype count = wanted.isEmpty() ? 0 : wanted.count(u' ') + 1;
    if (c.kind == Kind::Modbus) {
        if (const auto why = parseModbus(c, operands))
            return fail(*why);
    } else if (operands.size() != count)
        return fail(count == 0 ? Tr::tr("%1 不带操作数").arg(word)
                               : Tr::tr("%1 需要 %2").arg(word, wanted));
    std::optional<QString> why;
    switch (c.kind) {
    case Kind::Read:
    case Kind::Write:
        why = parseBlock(c, operands);
        break;
    case Kind::Relay:
        why = parseRelay(c, operands);
        break;
    case Kind::Diff:
    case Kind::Apply:
    case Kind::Provision:
    case Kind::Bundle:
        c.file = operands[0];
        break;
    default:
        break;
    }
    if (why)
        return fail(*why);
    if (c.kind == Kind::Provision && c.units.isEmpty())
        return fail(Tr::tr("provision 需要 --units CSV"));
    if (c.kind != Kind::Provision && c.kind != Kind::Bundle && c.port.isEmpty())
        return fail(Tr::tr("必须给出 --port"));
    return {c, {}};
}

} // namespace velqo::cli
