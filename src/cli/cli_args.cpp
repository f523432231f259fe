/*
 * Turns the command line into a checked Command or a message saying why it was refused, without
 * opening a port or a file. parseArgs first splits the words into operands and options, then finds
 * the verb, runs each option's parser from kOptions, and last checks the operands for that verb.
 * The order matters: which options apply and some defaults depend on the verb, and the verb may
 * come after the options. The parsers share one convention: nullopt means accepted and written
 * into the Command, text is the reason for refusal. The usage text takes its figures from the same
 * constants the parsers check against.
 */
#include "cli_args.h"
#include "tr.h"

#include "engine.h"
#include "identification.h"
#include "line_scan.h"
#include "line_settings.h"
#include "modbus_map.h"
#include "settings_file.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace velqo::cli {

namespace {

using Kind = Command::Kind;

// operands is more than message text: parseArgs counts its space-separated words to learn how many
// operands the verb takes, so "K on|off" means two. modbus is the exception and counts its own.
struct Verb {
    const char* name;
    Kind kind;
    const char* operands; // what follows the word, for messages; empty when nothing
};

// A Kind passed to verbOf needs a row here, as its search result is dereferenced without a check
// for the end.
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

// The match is exact, case included; an unknown word gives a null pointer, which parseArgs
// reports.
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

// The commands that open one port named on the command line. Provision and Bundle are left out, in
// step with the check at the end of parseArgs that demands --port of the others.
constexpr std::initializer_list<Kind> kOnPort = {
    Kind::Read,  Kind::Write,  Kind::Identify, Kind::Dump,  Kind::Diff,  Kind::Apply,
    Kind::Relay, Kind::Inputs, Kind::Analog,   Kind::Clock, Kind::Detect, Kind::Modbus};
constexpr std::initializer_list<Kind> kModbus = {Kind::Relay, Kind::Inputs, Kind::Analog,
                                                 Kind::Clock, Kind::Modbus};

// Checks an option's value into the command; the reason when it is no good.
using OptionParse = std::optional<QString> (*)(Command& c, const QString& value);

// name includes the leading dashes, as it is compared with the word typed. For an option with
// takesValue false, parse is called with an empty string.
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
    // The port is kept as typed; parsePortSpec serves here just to refuse a bad one early, with
    // its reason.
    c.port = value;
    return std::nullopt;
}

// 0 is accepted here, unlike for --timeout and --deadline, where it would leave no time at all.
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
    // The text is stored, not the parsed settings, so whoever uses it has to parse it again.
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
    // The bound is 255 rather than the last station so that 0 gets its own message. What is no
    // number, is above 255, or lies between the last station and 255 ends in the second message.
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
    // need arrives as untranslated source text and is turned into the shown language here, when
    // the message is really wanted.
    if (value.isEmpty())
        return trShown(QString::fromUtf8(need));
    // The member is a template argument, not a function argument, so the lambdas in kOptions
    // capture nothing and convert to the plain function pointer OptionParse.
    c.*field = value;
    return std::nullopt;
}

std::optional<QString> parseClockSet(Command& c, const QString& value) {
    if (value == QLatin1String("now")) {
        // Only the mode is recorded: the time itself is not read here, so clockTime is left alone
        // for "now".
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
         // A lone "-" reaches this as an ordinary value, because parseArgs treats just words that
         // begin with two dashes as options.
         return fileOption<&Command::trace>(c, v, QT_TRANSLATE_NOOP("velqo", "--trace 需要一个要写入的文件，或 - 表示标准错误"));
     }},
};

// Returns a pointer into kOptions, so two mentions of one option give the same address; parseArgs
// relies on that to find duplicates.
const Option* optionNamed(const QString& name) {
    for (const Option& o : kOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// An empty list means every command, so an option meant for none cannot be expressed by leaving
// its list empty.
bool applies(const Option& o, Kind kind) {
    return o.commands.size() == 0 ||
           std::find(o.commands.begin(), o.commands.end(), kind) != o.commands.end();
}

Parsed fail(const QString& why) {
    return Parsed{std::nullopt, why};
}

// The operands of read and write: AREA OFFSET, then LENGTH or HEX.
std::optional<QString> parseBlock(Command& c, const QStringList& operands) {
    // Indexes 0 to 2 exist because parseArgs has already compared the operand count with the
    // verb's.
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
        // An empty HEX is refused by parseHexBytes, so a write carries at least one byte, as a
        // read asks for at least one.
        const auto payload = parseHexBytes(operands[2]);
        if (!payload)
            return Tr::tr("HEX 必须是偶数个十六进制数字，而不是“%1”")
                .arg(operands[2]);
        if (payload->size() > kMaxPayload)
            return Tr::tr("HEX 超过 %1 字节").arg(kMaxPayload);
        c.payload = *payload;
        length = payload->size();
    }
    // The sum is made in qsizetype, so it does not wrap at 16 bits. Offset 65535 with length 1
    // gives 65536 and passes; with length 2 it gives 65537 and is refused.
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
    // The words are matched exactly, so "ON" or "1" is refused rather than taken for off by the
    // comparison below.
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
    // The operand count varies by function, so parseArgs leaves it to this function. Three is the
    // least: FC, ADDRESS and one more, which also means rest is not empty below.
    if (operands.size() < 3)
        return Tr::tr("modbus 需要 FC ADDRESS，然后是 COUNT（FC 1..4）、on|off（5）、VALUE（6）、BIT...（15）或 VALUE...（16）");
    ModbusCall call;
    const auto fc = parseNumber(operands[0], 255);
    // A limit of 0 marks a function this tool does not offer. The bound of 255 keeps the cast to
    // quint8 from folding a larger number into a valid code, such as 259 into 3.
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
        // Read against 65535 and not against limit, so that a count that is a proper number but
        // too large gets the message about the protocol's limit below.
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
        // on and off are kept as 1 and 0, the same form the bits of function 15 take.
        call.values = {quint16(rest[0] == QLatin1String("on") ? 1 : 0)};
    } else {
        // Functions 6, 15 and 16 arrive here. Function 6 shares the value loop below but must have
        // exactly one value.
        const bool bits = bitFunction(call.function);
        if (call.function == kWriteSingleRegister && rest.size() != 1)
            return Tr::tr("modbus 6 需要 ADDRESS VALUE，一个 0..65535 的值（多个值用功能码 16）");
        if (rest.size() > limit)
            return Tr::tr("%1 个值超过协议每次写入 %2 %3 的上限（功能码 %4）")
                .arg(rest.size())
                .arg(limit)
                .arg(itemsOf(call.function), fn);
        // Unusable values are collected and not reported one by one, so a long list can be put
        // right in one go.
        QStringList bad;
        for (const QString& v : rest) {
            // For bits the largest number allowed is 1, which makes 0 and 1 the sole values; 0x1
            // passes too, as parseNumber reads it as 1.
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
    // This needs the address and the quantity together, so it comes after both are known: address
    // 65535 with a quantity of 2 would run past the last address.
    if (checkCall(call) == CallFault::PastEnd)
        return Tr::tr("ADDRESS %1 加 %2 %3 超出最后的地址 65535")
            .arg(call.address)
            .arg(call.quantity())
            .arg(itemsOf(call.function));
    c.modbus = call;
    return std::nullopt;
}

} // namespace

// Reads an unsigned number, decimal or with a 0x prefix, and gives nullopt for what is malformed
// or above max. A leading zero does not mean octal: 010 is 10, and 0x10 is 16.
std::optional<quint32> parseNumber(const QString& text, quint32 max) {
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    // Catches blank text and a bare 0x.
    if (t.isEmpty())
        return std::nullopt;
    // Each character is checked first because toULongLong by itself would take a leading plus
    // sign. isDigit also accepts digits of other scripts, hence the test for below 128.
    for (QChar c : t) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, base);
    // ok is false when the digits overflow 64 bits; smaller numbers are held against max, and as
    // max is 32 bits wide the cast below loses nothing.
    if (!ok || v > max)
        return std::nullopt;
    return quint32(v);
}

std::optional<QByteArray> parseHexBytes(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // Spaces are dropped wherever they stand, even inside a byte: "0 1 23" becomes 0123 and
        // gives the bytes 01 and 23.
        if (c.isSpace())
            continue;
        // QByteArray::fromHex skips characters that are not hex digits, so without this check a
        // typing error would silently shift the bytes. A 0x prefix is refused here as well, for
        // its x.
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return std::nullopt;
        digits += c;
    }
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

std::optional<ClockFields> parseIsoClock(const QString& text) {
    // The pattern settles the shape alone, so 2027-02-31T00:00:00 matches; whether such a time is
    // accepted is left to parseClock.
    static const QRegularExpression iso(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    std::array<QString, kClockFieldCount> fields;
    // captured(0) is the whole match, so the groups start at 1: year, month, day, hour, minute,
    // second.
    for (int i = 0; i < kClockFieldCount; ++i)
        fields[i] = m.captured(i + 1);
    return parseClock(fields);
}

// Writes the form parseIsoClock reads, relying on clockTexts to give the fields in the same order,
// year first.
QString isoClockText(const ClockFields& time) {
    const auto t = clockTexts(time);
    return QStringLiteral("%1-%2-%3T%4:%5:%6").arg(t[0], t[1], t[2], t[3], t[4], t[5]);
}

QString commandName(Command::Kind kind) {
    // Help has no row in kVerbs, so it must not reach verbOf.
    return kind == Kind::Help ? QString() : QLatin1String(verbOf(kind).name);
}

QString usage() {
    // Turns each figure into a QString so that all go into one arg() call. That call matches its
    // arguments to the markers by number, not by their place in the text: a new figure takes the
    // next free number and goes at the end of the argument list, wherever it appears in the help.
    const auto n = [](qint64 v) { return QString::number(v); };
    // A scan of a silent device: every setting waits out its whole try.
    qint64 scanMs = 0;
    const std::vector<LineSettings> order = scanOrder();
    // Adds up the wait of each try. The text shows seconds rounded up by (scanMs + 999) / 1000, so
    // 12001 ms is shown as 13.
    for (const LineSettings& line : order)
        scanMs += scanWaitMs(line.baud, int(identityQuery().size()), kIdentityReplyBytes);
    // The English is the translation in velqo_en.ts.
    return Tr::tr(
        "用法：velqo-cli 命令 [操作数] [选项]   （选项可在命令之前或之后）\n"
        "\n"
        "参数块，经设备自己的帧：\n"
        "  read AREA OFFSET LENGTH      以十六进制打印 AREA 中从 OFFSET 起的 LENGTH 个字节\n"
        "  write AREA OFFSET HEX        写入这些字节；打印“设置参数完成！”\n"
        "  identify                     握手：站点号、单片机版本和用户程序版本\n"
        "  dump                         每页的字段，每行一个“路径: 值”；加 --json 时\n"
        "                               输出配置文件本身，可直接用于 diff 和 apply\n"
        "  diff FILE                    列出配置文件中设备未保存的字段，按点分路径，\n"
        "                               并给出两边的值\n"
        "  apply FILE [--dry-run] [--no-verify]\n"
        "                               备份设备，只写入含有修改的区段，读回并校验\n"
        "                               每个字段\n"
        "  provision TEMPLATE.json --units CSV [--report CSV]   （报告列：port、station、\n"
        "                               mcu、result（succeeded|failed）、error、fields_changed、\n"
        "                               seconds、backup）\n"
        "                               把模板应用到 CSV 列出的每台设备（CSV 给出串口；\n"
        "                               不用 --port）：每台设备都经识别、按模板的型号\n"
        "                               检查、备份、写入和校验，同时进行\n"
        "实时输入输出，经 Modbus RTU：\n"
        "  relay K on|off               切换继电器 DOK（K 0..%1），然后打印 DO0..DO%1\n"
        "  inputs                       打印开关量输入 DI0..DI%2\n"
        "  analog                       打印模拟量输入 AI0..AI%3（“%4”）\n"
        "  clock [--set now|YYYY-MM-DDTHH:MM:SS]\n"
        "                               设置设备时钟（now：电脑的本地时间），\n"
        "                               然后打印设备时钟\n"
        "  modbus FC ADDRESS COUNT      任意读取：FC 1 线圈、2 离散输入（COUNT 1..%19），\n"
        "                               3 保持寄存器、4 输入寄存器（COUNT 1..%20）\n"
        "  modbus 5 ADDRESS on|off      写一个线圈\n"
        "  modbus 6 ADDRESS VALUE       写一个寄存器\n"
        "  modbus 15 ADDRESS BIT...     写多个线圈（每个 0 或 1，最多 %21 个）\n"
        "  modbus 16 ADDRESS VALUE...   写多个寄存器（最多 %22 个）\n"
        "                               每个地址打印一行：地址、其值的十进制和十六进制\n"
        "                               （写入时为发送的值）；被拒绝时给出异常码\n"
        "串口设置：\n"
        "  detect                       查找串口的设置：以串口对话框的每种波特率和格式\n"
        "                               发送身份查询，常用的在前（最多 %5 次，约 %6 秒），\n"
        "                               应答经读取站点号确认；按 --line 的写法打印\n"
        "                               串口设置和单片机版本（不用 --line）\n"
        "诊断：\n"
        "  bundle FILE.zip              为开发人员写一个 zip：版本和系统、\n"
        "                               “%24”、最新的备份、上次的 --trace\n"
        "                               文件和所用的设置，附 README 说明每个文件\n"
        "                               （不用 --port；不向任何地方发送）\n"
        "\n"
        "选项：\n"
        "  --port PATH       串口：含斜杠时为从当前文件夹起的路径\n"
        "                    （s1/tty、/dev/pts/3），否则为设备名（ttyUSB0 即\n"
        "                    /dev/ttyUSB0；Windows 上为 COM3）；或串口服务器：\n"
        "                    tcp://HOST:PORT（原始：由服务器的串口设置决定，--line\n"
        "                    只给出远端线路的速率用于计时）或\n"
        "                    rfc2217://HOST:PORT（--line 设置远端线路）\n"
        "  --line SETTINGS   波特率,校验,数据位,停止位；校验为 N、O、E 或 M\n"
        "                    （默认 %7）\n"
        "  --json            标准输出恰好是一个 JSON 文档，{\"ok\": true, ...} 或\n"
        "                    {\"ok\": false, \"exit\": N, \"error\": TEXT}；消息写到标准错误\n"
        "  --timeout SECONDS 识别在这么长时间后放弃（identify、dump、diff、\n"
        "                    apply：默认 %8；provision：每台设备默认 %9）\n"
        "  --deadline SECONDS 整个运行到此时结束，无论线路如何，如同被中断\n"
        "                    （退出码 6；默认 %23）\n"
        "  --station N       Modbus 命令：直接访问站号 N（1..%10），不握手；\n"
        "                    不给出时为设备报告的站号\n"
        "  --trace FILE      发送的每一帧、每个应答及其判定，以及无应答、\n"
        "                    重发和放弃，以 JSON Lines 写入 FILE（- 表示标准错误）；\n"
        "                    provision 加上每台设备的“port”\n"
        "  AREA              1、2 或 3\n"
        "  OFFSET, LENGTH    十进制或 0x 十六进制；LENGTH 1..%11\n"
        "  HEX               十六进制的数据字节，可带或不带空格（一个参数）\n"
        "  --lang en|zh      运行时打印的每一行所用的语言（默认：英文区域设置或\n"
        "                    C 区域设置为英文，其他为中文）；--json 的键、\n"
        "                    配置文件和备份在两种语言下相同\n"
        "  --help, -h        打印本说明并退出\n"
        "  --version         打印版本并退出\n"
        "\n"
        "  --net-latency MS  经 tcp:// 和 rfc2217:// 时，请求及其应答在网络上可用的\n"
        "                    时间，加在它们在线路上的时间之上\n"
        "                    （默认 100，0..60000）\n"
        "  --spec-timing     本工具的固定计时：启动后 %12 ms 第一次发送，每 %13 ms\n"
        "                    轮询一次，每个握手步骤 %14 ms（用于需要它们的设备；\n"
        "                    默认应答一完整即被接受）\n"
        "\n"
        "每次通信都遵守本工具的规则：请求在上一个应答后至少 %15 ms 发出，\n"
        "请求离开串口后 %16 ms 内没有正确应答则重发；读取或 Modbus 请求最多\n"
        "发送 %17 次，写入最多 %18 次。\n"
        "没有命令读取标准输入。\n"
        "\n"
        "备份：apply 和 provision 在第一次写入前把设备的配置保存到\n"
        "$XDG_DATA_HOME/velqo/backups（默认 ~/.local/share/velqo/backups），每台\n"
        "设备每次一个文件；apply 该文件即可撤销。\n"
        "\n"
        "退出码：\n"
        "  0  完成（diff：设备与配置文件相同）\n"
        "  1  diff：有差异；apply：有字段读回校验未通过；\n"
        "     provision：至少一台设备失败\n"
        "  2  参数错误、配置文件或 CSV 有误（未发送任何内容），或配置文件\n"
        "     不适合该设备（未写入任何内容）\n"
        "  3  无法打开串口（不存在，或被占用：“串口被占用”）\n"
        "  4  使用中串口出错\n"
        "  5  设备无应答、拒绝了请求（Modbus 异常）或识别失败\n"
        "  6  被中断（SIGINT、SIGTERM、--deadline）：在两次通信之间停止；\n"
        "     指明已写入、未写入的内容和备份\n"
        "  7  无法写入标准输出、报告或跟踪文件\n")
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
             n(modbusQuantityLimit(kWriteMultipleRegisters)), n(kDefaultDeadlineSeconds),
             kSettingsFileName);
}

Parsed parseArgs(const QStringList& args) {
    QStringList operands;
    std::vector<std::pair<const Option*, QString>> given;
    // Help wins wherever it stands, even beside mistakes or in the place of an option's value,
    // because this runs before anything is checked.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")))
        return {Command{}, {}};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Words with a single dash count as operands.
        if (!a.startsWith(QLatin1String("--"))) {
            operands << a;
            continue;
        }
        // Split at the first equals sign, so a value may contain more of them.
        const qsizetype eq = a.indexOf(u'=');
        const QString name = eq < 0 ? a : a.left(eq);
        const Option* o = optionNamed(name);
        if (!o)
            return fail(Tr::tr("未知选项“%1”").arg(a));
        // Compares the table rows, so --port=a and --port b count as the same option given twice.
        if (std::any_of(given.begin(), given.end(), [o](const auto& g) { return g.first == o; }))
            return fail(Tr::tr("%1 给出了两次").arg(name));
        QString value;
        if (!o->takesValue) {
            if (eq >= 0)
                return fail(Tr::tr("%1 不带值").arg(name));
        } else if (eq >= 0) {
            // This form can carry a value that is empty or begins with two dashes; the option's
            // own parser judges it.
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
            // Advances i past the value so that the loop does not also take it as an operand. A
            // following word that begins with two dashes is not consumed, so "--port --json"
            // reports that --port has no value.
            value = args[++i];
        } else {
            return fail(Tr::tr("%1 需要一个值").arg(name));
        }
        // Kept for later instead of parsed now, since the command may not have been met yet.
        given.emplace_back(o, value);
    }
    if (operands.isEmpty())
        return fail(Tr::tr("没有给出命令"));
    // The first operand is the command; what remains are its own operands.
    const QString word = operands.takeFirst();
    const Verb* verb = verbNamed(word);
    if (!verb)
        return fail(Tr::tr("未知命令“%1”").arg(word));

    Command c;
    c.kind = verb->kind;
    // Set before the options are run, so that a --timeout the user gives overrides it.
    if (c.kind == Kind::Provision)
        c.timeoutSeconds = kProvisionTimeoutSeconds;
    // Applied in the order given, so the first option that does not fit or does not parse is the
    // one reported.
    for (const auto& [o, value] : given) {
        if (!applies(*o, c.kind))
            return fail(
                Tr::tr("%1 不适用于 %2").arg(QLatin1String(o->name), word));
        if (const auto why = o->parse(c, value))
            return fail(*why);
    }

    const QString wanted = QLatin1String(verb->operands);
    // The words are counted by their spaces: "AREA OFFSET LENGTH" has two, so three operands.
    const qsizetype count = wanted.isEmpty() ? 0 : wanted.count(u' ') + 1;
    if (c.kind == Kind::Modbus) {
        if (const auto why = parseModbus(c, operands))
            return fail(*why);
    } else if (operands.size() != count)
        return fail(count == 0 ? Tr::tr("%1 不带操作数").arg(word)
                               : Tr::tr("%1 需要 %2").arg(word, wanted));
    std::optional<QString> why;
    // The operand count has been checked by now, so operands[0] exists in the cases below. Modbus
    // was handled above and falls to the default.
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
        // Just the name is kept; whether the file exists or can be read is not looked at here.
        c.file = operands[0];
        break;
    default:
        break;
    }
    if (why)
        return fail(*why);
    // What a command cannot do without is checked after everything else, so a wrong word or value
    // is reported before something left out.
    if (c.kind == Kind::Provision && c.units.isEmpty())
        return fail(Tr::tr("provision 需要 --units CSV"));
    // Provision takes its ports from the CSV and bundle talks to no device; the rest need one
    // port, detect included.
    if (c.kind != Kind::Provision && c.kind != Kind::Bundle && c.port.isEmpty())
        return fail(Tr::tr("必须给出 --port"));
    return {c, {}};
}

} // namespace velqo::cli
