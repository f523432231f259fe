#pragma once

// Whether the device identified after a lost port is the one the window shows. Another model
// (MCU version) or another station number is another device, and nothing is sent to tell. The
// same model and station is the same unit when the network block's MAC is the one last read:
// one read of the block, on its own (no page shows it); with no MAC read before, or when that
// read gives up ("无法查询参数！"), it is taken for the same unit.

#include "device_identity.h"
#include "engine.h"
#include "notifier.h"

#include <QByteArray>

#include <functional>

namespace velqo {

// Decides; done(same) is called once, at once or when the read has ended. The engine must be
// idle.
void checkSameDevice(Engine& engine, Notifier& notifier, const DeviceIdentity& before,
                     const QByteArray& macBefore, const DeviceIdentity& now,
                     std::function<void(bool same)> done);

} // namespace velqo
