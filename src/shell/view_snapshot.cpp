#include "view_snapshot.h"

#include "comm_page.h"
#include "io_page.h"
#include "lan_page.h"
#include "rtu_page.h"
#include "server_page.h"

namespace velqo {

DeviceSnapshot snapshotFromViews(const std::vector<QWidget*>& views) {
    DeviceSnapshot s;
    for (QWidget* view : views) {
        if (auto* comm = qobject_cast<CDLG1*>(view)) {
            s.cloud = comm->cloud();
            s.net = comm->net();
            s.port = comm->port();
        } else if (auto* server = qobject_cast<CDLG2*>(view)) {
            s.server = server->server();
            s.packets = packetsInHexForm(server->packets());
        } else if (auto* io = qobject_cast<CDLG3*>(view)) {
            s.io = io->record();
        } else if (auto* rtu = qobject_cast<CDLG4*>(view)) {
            s.rtu = rtu->cells();
        } else if (auto* lan = qobject_cast<CDLG6*>(view)) {
            s.lan = lan->record();
        }
    }
    return s;
}

} // namespace velqo
