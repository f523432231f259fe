#include "page_table.h"

#include "lan_sequence.h"
#include "server_sequence.h"

namespace velqo {

bool hasLanPort(const DeviceIdentity& device) {
    return device.mcuVersion.left(3) == QLatin1String("M12");
}

std::vector<PageEntry> pageTable() {
    return {
        {QStringLiteral("通讯参数"), {}, true, {}},
        {QStringLiteral("服务器参数"), {}, true,
         [](Engine& e) { return makeServerPage(e, new CDLG2(e.notifier())); }},
        {QStringLiteral("IO参数"), {}, true, {}},
        {QStringLiteral("RTU参数"), {}, true, {}},
        {QStringLiteral("调试功能"), {}, false, {}},
        {QStringLiteral("LAN网口参数"), hasLanPort, true,
         [](Engine& e) { return makeLanPage(e, new CDLG6(e.notifier())); }},
    };
}

} // namespace velqo
