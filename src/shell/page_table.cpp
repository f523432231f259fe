/*
 * Lists the window's pages as data: tab text, registry key and a factory. Calling pageTable()
 * makes no page; each lambda builds its page and the dialog inside it only when make is called.
 */
#include "page_table.h"

#include "comm_sequence.h"
#include "debug_sequence.h"
#include "io_sequence.h"
#include "lan_sequence.h"
#include "rtu_sequence.h"
#include "server_sequence.h"
#include "tr.h"

namespace velqo {

// Tab texts are translated during the call, so a table already made keeps the wording of that
// moment.
std::vector<PageEntry> pageTable() {
    return {
        {Tr::tr("通讯参数"), QStringLiteral("comm"),
         [](Engine& e, Notifier& n) { return makeCommPage(e, n, new CDLG1(n)); }},
        {Tr::tr("服务器参数"), QStringLiteral("server"),
         [](Engine& e, Notifier& n) { return makeServerPage(e, n, new CDLG2(n)); }},
        {Tr::tr("IO参数"), QStringLiteral("io"),
         [](Engine& e, Notifier& n) { return makeIoPage(e, n, new CDLG3); }},
        {Tr::tr("RTU参数"), QStringLiteral("rtu"),
         [](Engine& e, Notifier& n) { return makeRtuPage(e, n, new CDLG4(n)); }},
        {Tr::tr("调试功能"), QString(),
         [](Engine& e, Notifier& n) { return makeDebugPage(e, n, new CDLG5); }},
        {Tr::tr("LAN网口参数"), QStringLiteral("lan"),
         [](Engine& e, Notifier& n) { return makeLanPage(e, n, new CDLG6(n)); }},
    };
}

} // namespace velqo
