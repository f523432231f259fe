#pragma once

// A page as the main window drives it: a passive view, the sequences that read and write its
// blocks through the engine, and hooks for what the window passes to particular pages.

#include "block_steps.h"
#include "device_identity.h"
#include "engine.h"
#include "outcome_texts.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velqo {

// A value one page shares with the others every 100 ms, named by the page that owns it. With
// onChangeOnly the others get it only on a tick where it changed (and on the first).
template <class T> struct SyncKey {
    const char* name;
    bool onChangeOnly = false;
};

// The values the window carries between pages every 100 ms: a page that owns a value puts it
// in (publish), the window drops the on-change values that have not changed since the last
// tick, and then every page takes what it needs (receive).
class SyncTick {
public:
    template <class T> void put(const SyncKey<T>& key, const T& value) {
        values_[key.name] = {QVariant::fromValue(value), key.onChangeOnly};
    }
    template <class T> std::optional<T> get(const SyncKey<T>& key) const {
        const auto it = values_.find(key.name);
        if (it == values_.end())
            return std::nullopt;
        return it->second.value.template value<T>();
    }
    // Drops each on-change value equal to the one last holds for it; last then holds what
    // this tick passes on.
    void dropUnchanged(std::map<std::string, QVariant>& last) {
        for (auto it = values_.begin(); it != values_.end();) {
            if (!it->second.onChangeOnly) {
                ++it;
                continue;
            }
            const auto before = last.find(it->first);
            if (before != last.end() && before->second == it->second.value) {
                it = values_.erase(it);
                continue;
            }
            last[it->first] = it->second.value;
            ++it;
        }
    }

private:
    struct Value {
        QVariant value;
        bool onChangeOnly;
    };
    std::map<std::string, Value> values_;
};

// What a page does beyond query and set; each hook may be empty.
struct PageHooks {
    std::function<void(const DeviceIdentity&)> identified; // once, before the start-up chain
    std::function<void()> selected;                        // its tab became the current one
    std::function<void(SyncTick&)> publish;
    std::function<void(const SyncTick&)> receive;
};

class Page {
public:
    using Sequence = std::function<Exchange()>;
    // query and set may be empty: the page then has no such exchange (the debug page).
    // The view becomes an id scope of its own (ctrl_id.h).
    Page(Engine& engine, QWidget* view, Sequence query, Sequence set, PageHooks hooks = {});

    // False (nothing started) while another exchange runs or when the page has no such
    // exchange. done receives the exchange's outcome.
    bool StartQuery(std::function<void(const Outcome&)> done = {});
    bool StartSet(std::function<void(const Outcome&)> done = {});
    // The set as it would start now, changed by adjust before it starts (the order of its
    // writes, what it does when finished); nothing starts when adjust returns false.
    bool StartSet(std::function<void(const Outcome&)> done, std::function<bool(Exchange&)> adjust);
    // The set exchange as it would start now (a refusal is told and gives no steps).
    Exchange describeSet() const { return set_ ? set_() : Exchange{}; }
    bool hasQuery() const { return bool(query_); }
    // The query exchange as it would start now (for the benchmark's floor); empty without one.
    Exchange describeQuery() const { return query_ ? query_() : Exchange{}; }
    bool hasSet() const { return bool(set_); }
    QWidget* view() const { return view_; }
    const PageHooks& hooks() const { return hooks_; }

private:
    bool start(const Sequence& sequence, std::function<void(const Outcome&)> done,
               std::function<bool(Exchange&)> adjust = {});

    Engine& engine_;
    QWidget* view_;
    Sequence query_;
    Sequence set_;
    PageHooks hooks_;
};

// How a page run by its table maps its view. show gets the record with the block of one read
// decoded into it (read: the read's index in the table) and shows that block.
template <class R> struct TableView {
    std::function<R()> record; // what the view holds now
    std::function<void(const R& record, std::size_t read)> show;
    // The warning a set is refused with before anything is sent; none: the set goes.
    std::function<std::optional<QString>(const R& record)> refusal = {};
    // After a query whose every block was accepted (the page's enable rules).
    std::function<void()> queried = {};
    // Each time the first write is built, with the record it encodes.
    std::function<void(const R& record)> firstWriteBuilt = {};
};

// A page run by its table: the query reads each block into the record the view holds and
// shows it; the set writes what the table calls for, the record taken from the view at every
// send.
template <class R>
std::unique_ptr<Page> makeTablePage(Engine& engine, Notifier& notifier, QWidget* view,
                                    const BlockTable<R>& table, TableView<R> mapping,
                                    PageHooks hooks = {}) {
    auto query = [&table, mapping, &notifier] {
        std::vector<Step> steps;
        for (std::size_t i = 0; i < table.reads.size(); ++i)
            steps.push_back(readStep(table.reads[i].area, table.reads[i].offset,
                                     table.reads[i].length,
                                     [mapping, i, decode = table.reads[i].decode](QByteArrayView p) {
                                         R now = mapping.record();
                                         decode(now, p);
                                         mapping.show(now, i);
                                     }));
        Exchange e = queryExchange(std::move(steps), notifier);
        if (mapping.queried)
            alsoWhenFinished(e, [queried = mapping.queried](const Outcome& o) {
                if (o.accepted)
                    queried();
            });
        return e;
    };
    auto set = [&table, mapping, &notifier] {
        if (mapping.refusal)
            if (const auto warning = mapping.refusal(mapping.record())) {
                notifier.notify(messages::warning(*warning));
                return Exchange{};
            }
        std::vector<Step> steps = tableWriteSteps(table, mapping.record);
        if (mapping.firstWriteBuilt && !steps.empty())
            steps.front().build = [mapping, build = std::move(steps.front().build)] {
                mapping.firstWriteBuilt(mapping.record());
                return build();
            };
        return setExchange(std::move(steps), notifier);
    };
    return std::make_unique<Page>(engine, view, query, set, std::move(hooks));
}

} // namespace velqo
