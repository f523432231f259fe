#include "server_sequence.h"
#include "outcome_texts.h"

#include "tr.h"

namespace velqo {

QString overlongWarning(const QString& fieldName, int capacity) {
    return Tr::tr("%1不允许超过%2个字节！").arg(fieldName).arg(capacity);
}

std::unique_ptr<Page> makeServerPage(Engine& engine, CDLG2* view) {
    auto query = [view] {
        // PageStatus stays 0 between the blocks: the start-up chain moves on after Q2 only.
        return queryExchange({
            readStep(kServerArea, kServerQ1Offset, kServerQ1Length,
                     [view](QByteArrayView p) { view->showServer(decodeServer(p)); }),
            readStep(kServerArea, kServerQ2Offset, kServerQ2Length,
                     [view](QByteArrayView p) {
                         view->showPackets(decodePackets(p, view->hexModes()));
                         view->applyQueryRules();
                     }),
        });
    };
    auto set = [view, &engine] {
        if (const auto field = firstOverlong(view->server(), view->packets())) {
            // Nothing is sent: a text is never cut or written past its field.
            engine.notifier().notify(
                messages::warning(overlongWarning(view->fieldName(*field), capacity(*field))));
            return Exchange{};
        }
        // Each block reads the controls again when it is sent.
        return setExchange(tableWriteSteps<ServerPageRecord>(kServerTable, [view] {
            return ServerPageRecord{view->server(), view->packets()};
        }));
    };
    PageHooks hooks;
    hooks.receive = [view](const SyncTick& tick) {
        if (tick.cloudOptOut)
            view->SetServerEditable(*tick.cloudOptOut);
    };
    return std::make_unique<Page>(engine, view, query, set, std::move(hooks));
}

} // namespace velqo
