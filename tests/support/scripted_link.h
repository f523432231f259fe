#pragma once

#include "link.h"
#include "scheduler.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace velqo::test {

// A link whose device is a script: every write is recorded with its time, and the test
// (or a responder) queues bytes that become readable at given times.
class ScriptedLink final : public Link {
public:
    explicit ScriptedLink(Scheduler& clock) : clock_(clock) {}

    struct Sent {
        quint64 at;
        QByteArray bytes;
    };
    // Called on every write; may queue a reply with deliver().
    std::function<void(const QByteArray&)> responder;
    int wireMs = 0;   // what reachMs reports for any frame
    int quietMs = 20; // what quietGapMs reports

    void write(QByteArrayView bytes) override {
        sent.push_back({clock_.now(), bytes.toByteArray()});
        if (responder)
            responder(bytes.toByteArray());
    }
    QByteArray read(qsizetype max) override {
        QByteArray out;
        while (!pending_.empty() && pending_.front().at <= clock_.now() && out.size() < max) {
            auto& p = pending_.front();
            const qsizetype take = qMin<qsizetype>(max - out.size(), p.bytes.size());
            out += p.bytes.left(take);
            p.bytes.remove(0, take);
            if (p.bytes.isEmpty())
                pending_.erase(pending_.begin());
        }
        return out;
    }
    int reachMs(qsizetype) const override { return wireMs; }
    int quietGapMs() const override { return quietMs; }

    // Bytes that arrive delayMs from now (after anything queued before them); the link reports
    // their arrival when they come due, as a serial port's readyRead does.
    void deliver(QByteArray bytes, quint64 delayMs = 0) {
        pending_.push_back({clock_.now() + delayMs, std::move(bytes)});
        clock_.after(int(delayMs), [this] { bytesArrived(); });
    }

    std::vector<Sent> sent;

private:
    Scheduler& clock_;
    std::vector<Sent> pending_;
};

} // namespace velqo::test
