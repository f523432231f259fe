#include "comm_sequence.h"

#include "tr.h"

namespace velqo {

std::vector<Step> commSetSteps(CDLG1* view) {
    std::vector<Step> steps{
        writeStep(kCommArea, kCloudHeadOffset,
                  [view] {
                      const CloudRecord r = view->cloud();
                      view->showModbusAddress(r.station);
                      return encodeCloudHead(r);
                  }),
        writeStep(kCommArea, kGroupOffset, [view] { return encodeGroup(view->cloud()); }),
        writeStep(kCommArea, kProtocolOffset, [view] { return encodeProtocol(view->cloud()); }),
        writeStep(kCommArea, kNetSetOffset, [view] { return encodeNetSettings(view->net()); }),
        writeStep(kCommArea, kTargetsOffset, [view] { return encodeTargets(view->net()); }),
    };
    if (writesTargetName(view->net()))
        steps.push_back(
            writeStep(kCommArea, kTargetNameOffset, [view] { return encodeTargetName(view->net()); }));
    steps.push_back(writeStep(kCommArea, kPortsOffset, [view] { return encodePorts(view->port()); }));
    steps.push_back(
        writeStep(kCommArea, kOptOutOffset, [view] { return encodeOptOut(view->port()); }));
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
