#include "comm_sequence.h"
#include "profile_field.h"

#include "tr.h"

namespace velqo {

std::unique_ptr<Page> makeCommPage(Engine& engine, Notifier& notifier, CDLG1* view) {
    TableView<CommRecord> mapping;
    mapping.record = [view] { return CommRecord{view->cloud(), view->net(), view->port()}; };
    mapping.show = [view](const CommRecord& r, std::size_t read) {
        switch (read) {
        case kCloudRead:
            view->showCloud(r.cloud);
            break;
        case kNetRead:
            view->showNet(r.net);
            break;
        case kPortRead:
            view->showPort(r.port);
            break;
        }
    };
    mapping.queried = [view] { view->applyQueryRules(); };
    // Refused before anything is sent: the field holds 59 bytes and is never cut.
    mapping.refusal = [](const CommRecord& r) -> std::optional<QString> {
        if (!targetNameFits(r.net))
            return Tr::tr("网络通道1 目标IP/域名不允许超过%1个字节！").arg(kTargetNameCapacity);
        // A host name holds no control character (a pasted tab or line break).
        if (const QString why = reasons::controlCharacter(r.net.target1); !why.isEmpty())
            return Tr::tr("%1：%2").arg(Tr::tr("网络通道1 目标IP/域名"), why);
        return std::nullopt;
    };
    // The first write carries the station: the Modbus address shown beside it follows it.
    mapping.firstWriteBuilt = [view](const CommRecord& r) {
        view->showModbusAddress(r.cloud.station);
    };
    PageHooks hooks;
    hooks.publish = [view](SyncTick& tick) {
        tick.put(kCloudOptOutShared, view->cloudOptOut());
        tick.put(kStationShared, view->stationText());
    };
    return makeTablePage(engine, notifier, view, kCommTable, std::move(mapping), std::move(hooks));
}

} // namespace velqo
