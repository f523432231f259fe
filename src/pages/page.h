#pragma once

// A parameter page as the main window drives it: a passive view and the two sequences that
// read and write its blocks through the engine.

#include "engine.h"

#include <QWidget>

#include <functional>

namespace velqo {

// A read of one block; accepted hands over the payload (bytes from 14 on of the zero-filled
// receive buffer, so a short reply reads as zeros past its end).
Step readStep(Area area, quint16 offset, quint16 length,
              std::function<void(QByteArrayView payload)> accepted);
// A write of one block; payload is called at every send, so a resend re-reads the controls.
Step writeStep(Area area, quint16 offset, std::function<QByteArray()> payload);

class Page {
public:
    using Sequence = std::function<Exchange()>;
    Page(Engine& engine, QWidget* view, Sequence query, Sequence set)
        : engine_(engine), view_(view), query_(std::move(query)), set_(std::move(set)) {}

    // False (nothing started) while another exchange runs.
    bool StartQuery() { return engine_.start(query_()); }
    bool StartSet() { return engine_.start(set_()); }
    QWidget* view() const { return view_; }

private:
    Engine& engine_;
    QWidget* view_;
    Sequence query_;
    Sequence set_;
};

} // namespace velqo
