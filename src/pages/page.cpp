#include "page.h"

namespace velqo {

Step readStep(Area area, quint16 offset, quint16 length,
              std::function<void(QByteArrayView payload)> accepted) {
    return {
        [=] { return readBlock(area, offset, length); },
        [accepted = std::move(accepted)](QByteArrayView rx) { accepted(rx.sliced(kHeaderSize)); }};
}

Step writeStep(Area area, quint16 offset, std::function<QByteArray()> payload) {
    return {[=] { return writeBlock(area, offset, payload()); }, nullptr};
}

} // namespace velqo

namespace velqo {

bool Page::StartQuery(std::function<void(const Outcome&)> done) {
    return start(query_, std::move(done));
}

bool Page::StartSet(std::function<void(const Outcome&)> done) {
    return start(set_, std::move(done));
}

bool Page::start(const Sequence& sequence, std::function<void(const Outcome&)> done) {
    if (!sequence || engine_.busy())
        return false;
    Exchange e = sequence();
    if (done)
        e.finished = [inner = std::move(e.finished), done = std::move(done)](const Outcome& o) {
            if (inner)
                inner(o);
            done(o);
        };
    return engine_.start(std::move(e));
}

} // namespace velqo
