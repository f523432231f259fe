#pragma once

// What exchanges and the handshake say to the user: the engine ends every exchange with an
// outcome and the handshake with a result; these turn them into the program's messages, the
// same in the window and on the command line.

#include "engine.h"
#include "identification.h"
#include "notifier.h"

#include <optional>
#include <vector>

namespace velqo {

namespace messages {
Message queryFailed();                // "无法查询参数！"
Message setFailed();                  // "设置参数失败！"
Message setDone();                    // "设置参数完成！"
Message error(const QString& text);   // title "错误", error icon
Message warning(const QString& text); // title "警告", warning icon
} // namespace messages

// "线路一直繁忙" with how long the request waited for quiet and the bytes that came meanwhile.
QString lineBusyText(const LineBusy& busy);
// Why the handshake did not write its register: the station's Modbus address is 0.
QString modbusWriteSkippedText();

// Runs then with the outcome after what the exchange already does when it finishes.
void alsoWhenFinished(Exchange& e, std::function<void(const Outcome&)> then);
// The exchange, message told through notifier when it gives up (first, before what it does
// when finished; the line busy text when it ended unsent); nothing told when it is accepted.
Exchange toldOnGiveUp(Exchange e, Notifier& notifier, Message message);

// The parameter pages' exchanges, their outcome told through notifier: a query (at most 5
// sends of a block) whose give-up says "无法查询参数！"; a set (at most 3 sends) that says
// "设置参数失败！" or "设置参数完成！".
Exchange queryExchange(std::vector<Step> steps, Notifier& notifier);
// A port that went away while in use (unplugged, closed at its other end), in one wording
// whatever the system said: "通信串口已断开：/dev/ttyUSB0".
QString portLostText(const QString& port);
// Why a port did not open when another program holds it: "串口被占用".
QString portBusyText();
// Why a port did not open, for the window and velqo-cli: portBusyText() when another program
// holds it; when the user has no right to it, the group that gives it and how to join it;
// otherwise the system's text.
QString portOpenFailureText(bool busy, bool denied, const QString& group,
                            const QString& systemText);

Exchange setExchange(std::vector<Step> steps, Notifier& notifier);
// The warning the port dialog shows for a handshake's result; none when the device was
// identified. A rejected MCU version adds the version read, the accepted codes and where they
// are set (codesSetIn: the settings file and its key, mcuCodesPlace()).
std::optional<Message> messageFor(const IdentifyResult& result, const QString& codesSetIn);

} // namespace velqo
