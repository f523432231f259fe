/*
 * Starts a page's query or set on the shared engine. Every start goes through start(), which
 * builds the exchange afresh, lets the caller adjust it and chains done behind its own finish
 * handler.
 */
#include "page.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "group_names.h"

namespace velqo {

Page::Page(Engine& engine, QWidget* view, Sequence query, Sequence set, PageHooks hooks)
    : engine_(engine), view_(view), query_(std::move(query)), set_(std::move(set)),
      hooks_(std::move(hooks)) {
    if (view_) {
        setCtrlScope(view_);
        nameGroupBoxesByTitle(view_);
    }
}

bool Page::StartQuery(std::function<void(const Outcome&)> done) {
    return start(query_, std::move(done));
}

bool Page::StartSet(std::function<void(const Outcome&)> done) {
    return start(set_, std::move(done));
}

bool Page::StartSet(std::function<void(const Outcome&)> done,
                    std::function<bool(Exchange&)> adjust) {
    return start(set_, std::move(done), std::move(adjust));
}

bool Page::start(const Sequence& sequence, std::function<void(const Outcome&)> done,
                 std::function<bool(Exchange&)> adjust) {
    // Tested before sequence() runs, because building a set can already tell the user a refusal.
    if (!sequence || engine_.busy())
        return false;
    Exchange e = sequence();
    // A refused set has no steps, so adjust may rely on at least one.
    if (adjust && !e.steps.empty() && !adjust(e))
        return false;
    if (done)
        alsoWhenFinished(e, std::move(done));
    return engine_.start(std::move(e));
}

} // namespace velqo
