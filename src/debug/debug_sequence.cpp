#include "debug_sequence.h"

#include "comm_sequence.h"
#include "outcome_texts.h"

#include "tr.h"
#include "trend_window.h"

#include <QPointer>
#include <QTimer>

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
        connect(view, &CDLG5::relayPressed, this,
                [this](int k, bool on) { whenFree([this, k, on] { switchRelay(k, on); }); });
        connect(view, &CDLG5::readRelaysPressed, this, [this] { whenFree([this] { readRelays(); }); });
        connect(view, &CDLG5::readInputsPressed, this, [this] { whenFree([this] { readInputs(); }); });
        connect(view, &CDLG5::readAnaloguePressed, this,
                [this] { whenFree([this] { readAnalogue(); }); });
        connect(view, &CDLG5::readClockPressed, this, [this] { whenFree([this] { readClock(); }); });
        connect(view, &CDLG5::setClockPressed, this, [this] { whenFree([this] { setClock(); }); });
        connect(view, &CDLG5::trendPressed, this, &DebugActions::openTrend);
        connect(view, &CDLG5::modbusSendPressed, this, [this] { whenFree([this] { sendCall(); }); });
        connect(view, &CDLG5::autoRefreshToggled, this, &DebugActions::applyAutoRefresh);
        refresh_.setSingleShot(true);
        refresh_.setTimerType(Qt::PreciseTimer);
        connect(&refresh_, &QTimer::timeout, this, &DebugActions::refreshNext);
        // Locked during every exchange, the other pages' and the start-up chain's too: they
        // all share one transaction state. The refresh's own reads are the exception: a press
        // during one waits for it to end and goes before the next, so none is lost to a read
        // that happened to be running (at 9600 baud a read holds the line 60 ms of every 500).
        connect(&engine, &Engine::busyChanged, this, [this](bool busy) {
            if (!busy)
                refreshing_ = false;
            view_->setButtonsEnabled(!busy || refreshing_);
            // After every other listener has heard that the engine is free.
            if (!busy && !waiting_.empty())
                QTimer::singleShot(0, this, &DebugActions::runWaiting);
        });
        view->setButtonsEnabled(!engine.busy());
    }

private:
    // A button's action now, or after the refresh read that holds the engine.
    void whenFree(std::function<void()> action) {
        if (refreshing_ && engine_.busy())
            waiting_.push_back(std::move(action));
        else
            action();
    }

    // The first press that waited, once the engine is free; the end of whatever holds it now
    // runs it otherwise.
    void runWaiting() {
        if (engine_.busy() || waiting_.empty())
            return;
        auto next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        next();
    }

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
    // A read of on/off states: grey while it runs, then each as the reply has it. done, when
    // given, gets whether it was accepted; false when nothing was started.
    template <size_t N>
    bool readStates(const DebugRequest& row, std::array<bool, N> (*decode)(QByteArrayView),
                    void (CDLG5::*show)(int, IoState), std::function<void(bool)> done) {
        auto e = prepare(
            row,
            [view = view_, decode, show](QByteArrayView rx) {
                const auto on = decode(rx);
                for (size_t i = 0; i < N; ++i)
                    (view->*show)(int(i), on[i] ? IoState::On : IoState::Off);
            },
            std::move(done));
        if (!e)
            return false;
        for (size_t i = 0; i < N; ++i)
            (view_->*show)(int(i), IoState::Unknown);
        engine_.start(std::move(*e));
        return true;
    }

    bool readRelays(std::function<void(bool)> done = {}) {
        return readStates(kReadRelays, relayStates, &CDLG5::setRelay, std::move(done));
    }

    bool readInputs(std::function<void(bool)> done = {}) {
        return readStates(kReadInputs, inputStates, &CDLG5::setInput, std::move(done));
    }

    bool readAnalogue(std::function<void(bool)> done = {}) {
        const auto station = stationNow();
        if (!station)
            return false;
        // A manual read blanks the values while it runs; the live refresh keeps the last ones
        // until the new ones come.
        if (!done)
            for (int k = 0; k < kAnalogueCount; ++k)
                view_->setAnalogueText(k, QStringLiteral("0.0"));
        Exchange e = toldOnFailure(
            analogueExchange(*station,
                             [view = view_](const AnalogueValues& values) {
                                 for (int k = 0; k < kAnalogueCount; ++k)
                                     view->setAnalogueText(k, analogueText(values[k]));
                             }),
            notifier_, kReadAnalogue.failure);
        if (done)
            alsoWhenFinished(e, [done = std::move(done)](const Outcome& o) { done(o.accepted); });
        engine_.start(std::move(e));
        return true;
    }

    bool readClock(std::function<void(bool)> done = {}) {
        auto e = prepare(
            kReadClock,
            [view = view_](QByteArrayView rx) {
                view->setClockTexts(clockTexts(clockFields(rx)));
            },
            std::move(done));
        if (!e)
            return false;
        // The PC clock stops first, so that the device's time stays in the edits.
        view_->setShowsPcClock(false);
        engine_.start(std::move(*e));
        return true;
    }

    // "发送" of the "Modbus请求" group: the texts checked whole (every fault named, nothing
    // sent), then the one request; the table shows each address and its value.
    void sendCall() {
        if (engine_.busy())
            return;
        const CallFromTexts parsed =
            callFromTexts(view_->modbusFunction(), view_->modbusAddressText(),
                          view_->modbusCountText(), view_->modbusValuesText());
        if (!parsed.call) {
            notifier_.notify(messages::warning(
                Tr::tr("Modbus请求未发送：") + u'\n' + parsed.problems.join(u'\n')));
            return;
        }
        const auto station = stationNow();
        if (!station)
            return;
        const ModbusCall call = *parsed.call;
        view_->showModbusResult({}, false);
        engine_.start(toldCallFailure(
            callExchange(call, *station,
                         [view = view_, bits = bitFunction(call.function)](
                             const std::vector<CallValue>& values) {
                             view->showModbusResult(values, bits);
                         }),
            notifier_));
    }

    // "自动刷新": the relays, inputs, analogue values and clock read in turn, one each interval
    // after the previous read ended; a tick that finds the engine busy (another button's
    // exchange) waits for the next. A give-up (its message says why) or a station of 0 stops it.
    void applyAutoRefresh(bool on) {
        if (!on) {
            refresh_.stop();
            return;
        }
        refreshTurn_ = 0;
        refresh_.start(0);
    }

    void refreshNext() {
        if (!view_->autoRefresh())
            return;
        if (engine_.busy()) {
            refresh_.start(view_->autoRefreshIntervalMs());
            return;
        }
        auto done = [this, self = QPointer<DebugActions>(this)](bool accepted) {
            if (!self)
                return;
            if (!accepted) {
                // The device gave no answer: a press waiting behind the read goes with it.
                waiting_.clear();
                view_->setAutoRefresh(false);
                return;
            }
            if (view_->autoRefresh())
                refresh_.start(view_->autoRefreshIntervalMs());
        };
        const int turn = refreshTurn_;
        refreshTurn_ = (refreshTurn_ + 1) % 4;
        refreshing_ = true;
        const bool started = turn == 0   ? readRelays(done)
                             : turn == 1 ? readInputs(done)
                             : turn == 2 ? readAnalogue(done)
                                         : readClock(done);
        if (!started) {
            refreshing_ = false;
            view_->setAutoRefresh(false);
        }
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
    QTimer refresh_;
    int refreshTurn_ = 0; // 0 relays, 1 inputs, 2 analogue, 3 clock
    bool refreshing_ = false; // the running exchange is a refresh read
    std::vector<std::function<void()>> waiting_; // presses made during it, in their order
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
