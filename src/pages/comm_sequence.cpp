#include "comm_sequence.h"
#include "outcome_texts.h"

#include "tr.h"

namespace velqo {

std::vector<Step> commSetSteps(CDLG1* view) {
    std::vector<Step> steps = tableWriteSteps<CommRecord>(kCommTable, [view] {
        return CommRecord{view->cloud(), view->net(), view->port()};
    });
    // The first write carries the station: the Modbus address shown beside it follows it.
    steps.front().build = [view, build = std::move(steps.front().build)] {
        view->showModbusAddress(view->cloud().station);
        return build();
    };
    return steps;
}

std::unique_ptr<Page> makeCommPage(Engine& engine, CDLG1* view) {
    auto query = [view] {
        Exchange e = queryExchange({
            readStep(kCommArea, kCloudOffset, kCloudLength,
                     [view](QByteArrayView p) { view->showCloud(decodeCloud(p)); }),
            readStep(kCommArea, kNetOffset, kNetLength,
                     [view](QByteArrayView p) { view->showNet(decodeNet(p)); }),
            readStep(kCommArea, kPortOffset, kPortLength,
                     [view](QByteArrayView p) { view->showPort(decodePort(p)); }),
        });
        e.finished = [view](const Outcome& o) {
            if (o.accepted)
                view->applyQueryRules();
        };
        return e;
    };
    auto set = [view, &engine] {
        if (!targetNameFits(view->net())) {
            // Refused before anything is sent: the field holds 59 bytes and is never cut.
            engine.notifier().notify(messages::warning(
                Tr::tr("网络通道1 目标IP/域名不允许超过%1个字节！").arg(kTargetNameCapacity)));
            return Exchange{};
        }
        return setExchange(commSetSteps(view));
    };
    PageHooks hooks;
    hooks.publish = [view](SyncTick& tick) {
        tick.cloudOptOut = view->cloudOptOut();
        tick.station = view->stationText();
    };
    return std::make_unique<Page>(engine, view, query, set, std::move(hooks));
}

} // namespace velqo
