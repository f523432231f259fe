#include "page_table.h"

#include "comm_sequence.h"
#include "debug_sequence.h"
#include "io_sequence.h"
#include "lan_sequence.h"
#include "rtu_sequence.h"
#include "server_sequence.h"
#include "tr.h"

namespace velqo {

std::vector<PageEntry> pageTable() {
    return {
        {Tr::tr("通讯参数"),
         {},
         true,
         [](Engine& e) { return makeCommPage(e, new CDLG1(e.notifier())); }},
        {Tr::tr("服务器参数"),
         {},
         true,
         [](Engine& e) { return makeServerPage(e, new CDLG2(e.notifier())); }},
        {Tr::tr("IO参数"), {}, true, [](Engine& e) { return makeIoPage(e, new CDLG3); }},
        {Tr::tr("RTU参数"),
         {},
         true,
         [](Engine& e) { return makeRtuPage(e, new CDLG4(e.notifier())); }},
        {Tr::tr("调试功能"), {}, false, [](Engine& e) { return makeDebugPage(e, new CDLG5); }},
        {Tr::tr("LAN网口参数"), hasLanPort, true,
         [](Engine& e) { return makeLanPage(e, new CDLG6(e.notifier())); }},
    };
}

} // namespace velqo
