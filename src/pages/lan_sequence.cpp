#include "lan_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeLanPage(Engine& engine, CDLG6* view) {
    auto query = [view] {
        return queryExchange({readStep(kLanArea, kLanOffset, kLanLength,
                                       [view](QByteArrayView p) { view->show(decodeLan(p)); })});
    };
    auto set = [view] {
        return setExchange(
            {writeStep(kLanArea, kLanOffset, [view] { return encodeLan(view->record()); })});
    };
    return std::make_unique<Page>(engine, view, query, set);
}

} // namespace velqo
