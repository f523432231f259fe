#include "page_table.h"

#include "comm_sequence.h"
#include "debug_sequence.h"
#include "io_sequence.h"
#include "lan_sequence.h"
#include "rtu_sequence.h"
#include "server_sequence.h"

namespace velqo {

std::vector<PageEntry> pageTable() {
    return {
        {QStringLiteral("通讯参数"), {}, true,
         [](Engine& e) { return makeCommPage(e, new CDLG1(e.notifier())); }},
        {QStringLiteral("服务器参数"), {}, true,
         [](Engine& e) { return makeServerPage(e, new CDLG2(e.notifier())); }},
        {QStringLiteral("IO参数"), {}, true,
         [](Engine& e) { return makeIoPage(e, new CDLG3); }},
        {QStringLiteral("RTU参数"), {}, true,
         [](Engine& e) { return makeRtuPage(e, new CDLG4(e.notifier())); }},
        {QStringLiteral("调试功能"), {}, false,
         [](Engine& e) { return makeDebugPage(e, new CDLG5); }},
        {QStringLiteral("LAN网口参数"), hasLanPort, true,
         [](Engine& e) { return makeLanPage(e, new CDLG6(e.notifier())); }},
    };
}

} // namespace velqo
