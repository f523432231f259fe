#pragma once

// A page as the main window drives it: a passive view, the sequences that read and write its
// blocks through the engine, and hooks for what the window passes to particular pages.

#include "block_steps.h"
#include "device_identity.h"
#include "engine.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velqo {

// The values the window carries between pages every 100 ms. A page that owns a value fills it
// in (publish); the window drops cloudOptOut when it has not changed since the last tick, and
// then every page takes what it needs (receive).
struct SyncTick {
    std::optional<bool> cloudOptOut; // "不使用澜序云" on the communication page
    std::optional<QString> station;  // the station number text on the communication page
};

// What a page does beyond query and set; each hook may be empty.
struct PageHooks {
    std::function<void(const DeviceIdentity&)> identified; // once, before the start-up chain
    std::function<void()> selected;                         // its tab became the current one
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
    bool hasQuery() const { return bool(query_); }
    // The query exchange as it would start now (for the benchmark's floor); empty without one.
    Exchange describeQuery() const { return query_ ? query_() : Exchange{}; }
    bool hasSet() const { return bool(set_); }
    QWidget* view() const { return view_; }
    const PageHooks& hooks() const { return hooks_; }

private:
    bool start(const Sequence& sequence, std::function<void(const Outcome&)> done);

    Engine& engine_;
    QWidget* view_;
    Sequence query_;
    Sequence set_;
    PageHooks hooks_;
};

// A page whose query reads one block and whose set writes it back: show gets the reply's
// payload, gather builds the payload at every send.
std::unique_ptr<Page> makeBlockPage(Engine& engine, QWidget* view, Area area, quint16 offset,
                                    quint16 length, std::function<void(QByteArrayView)> show,
                                    std::function<QByteArray()> gather, PageHooks hooks = {});

} // namespace velqo
