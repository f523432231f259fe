#include "debug_sequence.h"

#include "comm_sequence.h"
#include "outcome_texts.h"

#include "tr.h"
#include "trend_window.h"

#include <QPointer>

#include <memory>

namespace velqo {

QString noStationWarning() {
    return Tr::tr("缺少站点号，请先在通讯参数页查询站点号！");
}

QString invalidClockWarning() {
    return Tr::tr("请输入有效的日期和时间，年份为2000～2255！");
}

namespace {

class DebugActions final : public QObject {
public:
    DebugActions(Engine& engine, Notifier& notifier, CDLG5* view)
        : QObject(view), engine_(engine), notifier_(notifier), view_(view) {
        connect(view, &CDLG5::relayPressed, this, &DebugActions::switchRelay);
        connect(view, &CDLG5::readRelaysPressed, this, &DebugActions::readRelays);
        connect(view, &CDLG5::readInputsPressed, this, &DebugActions::readInputs);
        connect(view, &CDLG5::readAnaloguePressed, this, &DebugActions::readAnalogue);
        connect(view, &CDLG5::readClockPressed, this, &DebugActions::readClock);
        connect(view, &CDLG5::setClockPressed, this, &DebugActions::setClock);
        connect(view, &CDLG5::trendPressed, this, &DebugActions::openTrend);
        // Locked during every exchange, the other pages' and the start-up chain's too: they
        // all share one transaction state.
        connect(&engine, &Engine::busyChanged, view,
                [view](bool busy) { view->setButtonsEnabled(!busy); });
        view->setButtonsEnabled(!engine.busy());
    }

private:
    // The exchange of row's request, a write's values taken from what the page shows at each
    // send; none while the engine is busy or (after a warning) when the station edit gives 0.
    std::optional<Exchange> prepare(const DebugRequest& row,
                                    std::function<void(QByteArrayView)> accepted,
                                    std::function<void(bool)> finished = {},
                                    std::function<QByteArray()> values = {}, quint16 offset = 0) {
        const auto station = stationNow();
        if (!station)
            return std::nullopt;
        Exchange e = toldOnFailure(
            modbusExchange(row, *station, std::move(accepted), std::move(values), offset),
            notifier_, row.failure);
        if (finished)
            alsoWhenFinished(e, [finished = std::move(finished)](const Outcome& o) {
                finished(o.accepted);
            });
        return e;
    }

    // The station the edit gives at each send, or none while the engine is busy or (after a
    // warning) when the edit gives 0.
    std::optional<std::function<quint8()>> stationNow() {
        if (engine_.busy())
            return std::nullopt;
        const auto first = stationAddress(view_->stationText());
        if (!first) {
            notifier_.notify(messages::warning(noStationWarning()));
            return std::nullopt;
        }
        return followStation([view = view_] { return view->stationText(); }, *first);
    }

    void switchRelay(int k, bool on) {
        auto e = prepare(
            kRelaySwitch, nullptr,
            [view = view_, k](bool ok) {
                if (!ok)
                    view->setRelay(k, IoState::Unknown);
            },
            [on] { return relayValue(on); }, quint16(k));
        if (!e)
            return;
        view_->setRelay(k, on ? IoState::On : IoState::Off);
        engine_.start(std::move(*e));
    }

    // A read of on/off states: grey while it runs, then each as the reply has it.
    template <size_t N>
    void readStates(const DebugRequest& row, std::array<bool, N> (*decode)(QByteArrayView),
                    void (CDLG5::*show)(int, IoState)) {
        auto e = prepare(row, [view = view_, decode, show](QByteArrayView rx) {
            const auto on = decode(rx);
            for (size_t i = 0; i < N; ++i)
                (view->*show)(int(i), on[i] ? IoState::On : IoState::Off);
        });
        if (!e)
            return;
        for (size_t i = 0; i < N; ++i)
            (view_->*show)(int(i), IoState::Unknown);
        engine_.start(std::move(*e));
    }

    void readRelays() { readStates(kReadRelays, relayStates, &CDLG5::setRelay); }

    void readInputs() { readStates(kReadInputs, inputStates, &CDLG5::setInput); }

    void readAnalogue() {
        const auto station = stationNow();
        if (!station)
            return;
        for (int k = 0; k < kAnalogueCount; ++k)
            view_->setAnalogueText(k, QStringLiteral("0.0"));
        engine_.start(toldOnFailure(
            analogueExchange(*station,
                             [view = view_](const AnalogueValues& values) {
                                 for (int k = 0; k < kAnalogueCount; ++k)
                                     view->setAnalogueText(k, analogueText(values[k]));
                             }),
            notifier_, kReadAnalogue.failure));
    }

    void readClock() {
        auto e = prepare(kReadClock, [view = view_](QByteArrayView rx) {
            view->setClockTexts(clockTexts(clockFields(rx)));
        });
        if (!e)
            return;
        // The PC clock stops first, so that the device's time stays in the edits.
        view_->setShowsPcClock(false);
        engine_.start(std::move(*e));
    }

    void setClock() {
        // A time that does not exist is refused before anything is sent; a resend takes the
        // edits as they are then, or the last good time should they no longer give one.
        const auto time = parseClock(view_->clockTexts());
        if (!time) {
            if (!engine_.busy())
                notifier_.notify(messages::warning(invalidClockWarning()));
            return;
        }
        auto e = prepare(kSetClock, nullptr, {}, [view = view_, last = *time]() mutable {
            last = parseClock(view->clockTexts()).value_or(last);
            return clockValues(last);
        });
        if (e)
            engine_.start(std::move(*e));
    }

    // One trend window for the page, made at its first opening; it keeps its rows when closed.
    void openTrend() {
        if (!trend_)
            trend_ = new TrendWindow(
                engine_, [view = view_] { return view->stationText(); }, view_);
        trend_->open();
    }

    Engine& engine_;
    Notifier& notifier_;
    CDLG5* view_;
    QPointer<TrendWindow> trend_;
};

} // namespace

std::unique_ptr<Page> makeDebugPage(Engine& engine, Notifier& notifier, CDLG5* view) {
    new DebugActions(engine, notifier, view); // owned by the view
    PageHooks hooks;
    hooks.identified = [view](const DeviceIdentity& device) {
        if (view->stationText().isEmpty() && device.station != 0)
            view->setStationText(QString::number(device.station));
    };
    hooks.receive = [view](const SyncTick& tick) {
        if (const auto station = tick.get(kStationShared); station && view->stationText() != *station)
            view->setStationText(*station);
    };
    return std::make_unique<Page>(engine, view, Page::Sequence{}, Page::Sequence{},
                                  std::move(hooks));
}

} // namespace velqo
