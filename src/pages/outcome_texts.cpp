/*
 * Turns engine outcomes, handshake results and port errors into user messages. Query and set
 * exchanges get their resend limits here, together with a finish handler that reports through the
 * notifier. Further handlers are chained with alsoWhenFinished, so a caller can add work without
 * losing the report. The handlers hold the notifier by reference, so it must outlive the exchange.
 */
#include "outcome_texts.h"

#include "modbus_map.h"
#include "tr.h"

#include <utility>

namespace velqo {

namespace messages {
Message error(const QString& text) {
    return {text, Tr::tr("错误"), Message::Icon::Critical};
}
Message warning(const QString& text) {
    return {text, Tr::tr("警告"), Message::Icon::Warning};
}
Message queryFailed() {
    return error(Tr::tr("无法查询参数！"));
}
Message setFailed() {
    return error(Tr::tr("设置参数失败！"));
}
Message setDone() {
    return {Tr::tr("设置参数完成！"), Tr::tr("设置完成"), Message::Icon::Information};
}
} // namespace messages

QString lineBusyText(const LineBusy& busy) {
    QString seen = QString::fromLatin1(busy.first.toHex(' ').toUpper());
    // busy.first may hold only the beginning of what came in; the ellipsis shows that the total
    // count is larger.
    if (busy.bytes > busy.first.size())
        seen += QStringLiteral(" …");
    return Tr::tr("线路一直繁忙：%1秒内线路没有%2毫秒的空闲，收到%3字节（%4），请求未发送。")
        .arg(busy.waitedMs / 1000.0, 0, 'f', 1)
        .arg(kQuietBeforeRequestMs)
        .arg(busy.bytes)
        .arg(seen);
}

void alsoWhenFinished(Exchange& e, std::function<void(const Outcome&)> then) {
    if (!e.finished) {
        e.finished = std::move(then);
        return;
    }
    // The old handler is moved into the new one, which then takes its place. Repeated calls nest,
    // so handlers run in the order they were added.
    e.finished = [first = std::move(e.finished), then = std::move(then)](const Outcome& o) {
        first(o);
        then(o);
    };
}

// A handler already in e runs before the message; one added to the returned exchange, such as a
// page's done, runs after it.
Exchange toldOnGiveUp(Exchange e, Notifier& notifier, Message message) {
    alsoWhenFinished(e, [&notifier, message = std::move(message)](const Outcome& o) {
        // Checked before accepted, so an exchange that ended unsent tells its real cause and not
        // the general message.
        if (o.lineBusy)
            notifier.notify(messages::error(lineBusyText(*o.lineBusy)));
        else if (!o.accepted)
            notifier.notify(message);
    });
    return e;
}

Exchange queryExchange(std::vector<Step> steps, Notifier& notifier) {
    return toldOnGiveUp(exchangeOf(std::move(steps), kQueryResends), notifier,
                        messages::queryFailed());
}

Exchange setExchange(std::vector<Step> steps, Notifier& notifier) {
    Exchange e = exchangeOf(std::move(steps), kSetResends);
    // Unlike a query, a set also reports success. Code that changes finished later must chain onto
    // this handler, because assigning a new one drops the result message.
    e.finished = [&notifier](const Outcome& o) {
        if (o.lineBusy)
            notifier.notify(messages::error(lineBusyText(*o.lineBusy)));
        else
            notifier.notify(o.accepted ? messages::setDone() : messages::setFailed());
    };
    return e;
}

std::optional<Message> messageFor(const IdentifyResult& result, const QString& codesSetIn) {
    switch (result.status) {
    case IdentifyResult::Status::Identified:
        return std::nullopt;
    case IdentifyResult::Status::McuRejected:
        return messages::warning(
            Tr::tr("连接PLC失败！") + u'\n' +
            Tr::tr("设备的单片机版本为“%1”，不是可接受的型号（%2）之一。可接受的型号在 %3 中设置。")
                .arg(result.mcuVersion, result.acceptedCodes.join(u','), codesSetIn));
    case IdentifyResult::Status::UserVersionMissing:
    case IdentifyResult::Status::UserVersionUnreadable:
        return messages::warning(Tr::tr("无法读取用户程序的版本号！"));
    case IdentifyResult::Status::LineBusy:
        // value_or gives a zero-filled text when the result carries no details, where
        // dereferencing an empty optional would be undefined.
        return messages::warning(lineBusyText(result.lineBusy.value_or(LineBusy{})));
    }
    // Reached only by a status value outside the cases above; it gives no message.
    return std::nullopt;
}

QString modbusWriteSkippedText() {
    return Tr::tr("站号的低字节为0：Modbus地址0是广播地址，总线上每台从站都会执行，"
                  "因此未写寄存器0x%1。")
        .arg(QString::number(kHandshakeRegister.start, 16).toUpper());
}

QString portLostText(const QString& port) {
    return Tr::tr("通信串口已断开：%1").arg(port);
}

QString portBusyText() {
    return Tr::tr("串口被占用");
}

// The order of the tests decides the text: busy wins over denied, and the system's own text is
// used only when neither holds.
QString portOpenFailureText(bool busy, bool denied, const QString& group,
                            const QString& systemText) {
    if (busy)
        return portBusyText();
    if (!denied)
        return systemText;
    // A port of group root is for root alone: no group to join.
    if (group.isEmpty() || group == QLatin1String("root"))
        return Tr::tr("没有使用该串口的权限。");
    // One arg(group) fills both %1 places, so the group named and the one in the command are the
    // same.
    return Tr::tr("没有使用该串口的权限：%1 组的用户才能打开它。执行 sudo usermod -aG %1 $USER "
                  "加入该组，然后注销并重新登录。")
        .arg(group);
}

} // namespace velqo
