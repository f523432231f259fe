#include "server_sequence.h"

#include "comm_sequence.h"
#include "profile_field.h"

#include "tr.h"

namespace velqo {

QString overlongWarning(const QString& fieldName, int capacity) {
    return Tr::tr("%1不允许超过%2个字节！").arg(fieldName).arg(capacity);
}

std::unique_ptr<Page> makeServerPage(Engine& engine, Notifier& notifier, CDLG2* view) {
    TableView<ServerPageRecord> mapping;
    // Q2 reads as the hex boxes stand when it arrives; each write reads the controls again
    // when it is sent.
    mapping.record = [view] { return ServerPageRecord{view->server(), view->packets()}; };
    mapping.show = [view](const ServerPageRecord& r, std::size_t read) {
        if (read == kServerQ1Read)
            view->showServer(r.server);
        else
            view->showPackets(r.packets);
    };
    mapping.queried = [view] { view->applyQueryRules(); };
    // Nothing is sent: a text is never cut or written past its field, and a name holds no
    // control character (a pasted tab or line break).
    mapping.refusal = [view](const ServerPageRecord& r) -> std::optional<QString> {
        if (const auto field = firstOverlong(r.server, r.packets))
            return overlongWarning(view->fieldName(*field), capacity(*field));
        const struct {
            TextField field;
            const QString* text;
        } names[] = {
            {TextField::MainDomain, &r.server.mainDomain},
            {TextField::Apn, r.packets.apnEnabled ? &r.packets.apn : nullptr},
            {TextField::BackupDomain, &r.server.backupDomain},
        };
        for (const auto& n : names)
            if (n.text)
                if (const QString why = reasons::controlCharacter(*n.text); !why.isEmpty())
                    return Tr::tr("%1：%2").arg(view->fieldName(n.field), why);
        return std::nullopt;
    };
    PageHooks hooks;
    hooks.receive = [view](const SyncTick& tick) {
        if (const auto optOut = tick.get(kCloudOptOutShared))
            view->SetServerEditable(*optOut);
    };
    return makeTablePage(engine, notifier, view, kServerTable, std::move(mapping), std::move(hooks));
}

} // namespace velqo
