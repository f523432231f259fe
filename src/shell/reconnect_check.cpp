/*
 * Compares model and station first, and reads the MAC over the line only when both match and an
 * earlier MAC is known.
 */
#include "reconnect_check.h"

#include "block_steps.h"
#include "comm_block.h"
#include "outcome_texts.h"

#include <memory>

namespace velqo {

void checkSameDevice(Engine& engine, Notifier& notifier, const DeviceIdentity& before,
                     const QByteArray& macBefore, const DeviceIdentity& now,
                     std::function<void(bool same)> done) {
    const bool sameModel = now.mcuVersion == before.mcuVersion;
    const bool sameStation = now.station == before.station;
    if (!sameModel || !sameStation || macBefore.isEmpty()) {
        done(sameModel && sameStation);
        return;
    }
    // Shared between the read step and the finish handler, which can both outlive this call.
    auto mac = std::make_shared<QByteArray>();
    Exchange e = queryExchange({readStep(kCommArea, kNetOffset, kNetLength,
                                         [mac](QByteArrayView payload) { *mac = macBytes(payload); })},
                               notifier);
    alsoWhenFinished(e, [mac, macBefore, done = std::move(done)](const Outcome& o) {
        // macBefore is not empty here, so an accepted reply that yields no MAC counts as another
        // device.
        done(!o.accepted || *mac == macBefore);
    });
    engine.start(std::move(e));
}

} // namespace velqo
